/*
 * Holds a profile's command items by id and their images in a separate vector, where an item names
 * its image by position (m_nIconIndex, negative for none). The importers for menus, tool-bar
 * resources and live tool bars build a template item and hand it to AddCommand, which either
 * stores a new item or merges into the known one; the tool-bar importers then add an image if the
 * item has none. Saving covers only usage counts, so the commands must be loaded before Serialize
 * or PersistToRegistry restores them. Nothing here takes a lock.
 */
#include "toolkit/menus/commands/TkCommandProfile.h"

#include "toolkit/menus/commands/TkCommandManager.h"
#include "toolkit/menus/commands/TkRegistryArchiver.h"

namespace {

const int kMaxItemText = 1024;

CString Trimmed(const CString& text) {
  CString copy = text;
  copy.Trim();
  return copy;
}

// The icon made from a tool bar's image, taken over by the profile's store.
std::unique_ptr<CTkProfileIcon> IconFromImageList(HIMAGELIST hList, int nImage) {
  if (!hList || nImage < 0) return nullptr;
  HICON hIcon = ::ImageList_GetIcon(hList, nImage, ILD_NORMAL);
  if (!hIcon) return nullptr;
  return std::make_unique<CTkProfileIcon>(hIcon, false);
}

}  // namespace

CTkCommandProfile::CTkCommandProfile(LPCSTR lpszName) : m_strName(lpszName ? lpszName : "") {}

CTkCommandProfile::~CTkCommandProfile() { RemoveAll(); }

void CTkCommandProfile::RemoveAll() {
  m_items.clear();
  m_icons.clear();
}

CTkProfileIcon* CTkCommandProfile::GetIcon(int nIndex) const {
  // Also catches the -1 of an item without an image, so GetCommandIcon can pass the index
  // unchecked.
  if (nIndex < 0 || nIndex >= GetIconCount()) return nullptr;
  return m_icons[nIndex].get();
}

int CTkCommandProfile::AddIcon(std::unique_ptr<CTkProfileIcon> icon) {
  m_icons.push_back(std::move(icon));
  return GetIconCount() - 1;
}

bool CTkCommandProfile::AddCommand(const CTkCommandItem& tmpl, bool bUpdate, bool* pbAdded) {
  if (pbAdded) *pbAdded = false;
  const UINT nCmdID = tmpl.m_nCmdID;
  if (nCmdID == 0 || (nCmdID & 0x80000000u)) return false;
  // A known item is changed in place, so pointers to it stay valid; *pbAdded stays false although
  // the call succeeds.
  if (CTkCommandItem* item = GetCommand(nCmdID)) {
    if (bUpdate)
      item->UpdateFrom(tmpl);
    else
      item->FillEmptyFrom(tmpl);
    return true;
  }
  CTkCommandItem* item = CreateItem(tmpl);
  item->m_pProfile = this;
  m_items[nCmdID].reset(item);
  if (pbAdded) *pbAdded = true;
  return true;
}

bool CTkCommandProfile::RemoveCommand(UINT nCmdID, bool* pbRemoved) {
  if (pbRemoved) *pbRemoved = false;
  if (nCmdID == 0 || (nCmdID & 0x80000000u)) return false;
  // An unknown id still gives true; only *pbRemoved tells whether an item went. Its image stays in
  // m_icons, so the other items' indexes hold.
  if (m_items.erase(nCmdID) && pbRemoved) *pbRemoved = true;
  return true;
}

void CTkCommandProfile::RemoveCommandsWithFlags(DWORD dwMask, bool bExact) {
  for (auto it = m_items.begin(); it != m_items.end();) {
    const DWORD masked = it->second->m_dwStateFlags & dwMask;
    // With flags 5 and mask 3 the masked value is 1: the plain test removes the item, the exact
    // one keeps it because 1 is not 3. A zero mask removes nothing in the plain form and
    // everything in the exact form.
    if (bExact ? masked == dwMask : masked != 0)
      it = m_items.erase(it);
    else
      ++it;
  }
}

CTkCommandItem* CTkCommandProfile::AllocateCommand(UINT nCmdID) {
  if (nCmdID == 0) {
    // Stops at the first free id: with 0xFFFE and 0xFFFD taken it settles on 0xFFFC.
    for (UINT id = 0xFFFE; id >= 1 && nCmdID == 0; --id)
      if (!IsCommandKnown(id)) nCmdID = id;
    if (nCmdID == 0) return nullptr;
  } else if (IsCommandKnown(nCmdID)) {
    return nullptr;
  }
  if (!AddCommand(CTkCommandItem(nCmdID))) return nullptr;
  return GetCommand(nCmdID);
}

CTkCommandItem* CTkCommandProfile::GetCommand(UINT nCmdID) const {
  auto it = m_items.find(nCmdID);
  return it == m_items.end() ? nullptr : it->second.get();
}

bool CTkCommandProfile::SetCommandIcon(UINT nCmdID, HICON hIcon, bool bCopy) {
  if (nCmdID == 0 || (nCmdID & 0x80000000u)) return false;
  CTkCommandItem* item = GetCommand(nCmdID);
  if (!item) return false;
  if (hIcon) {
    auto icon = std::make_unique<CTkProfileIcon>(hIcon, bCopy);
    // Tested before the store is touched, so an unusable icon leaves the old image in place.
    if (icon->IsEmpty()) return false;
    // Replacing in the same slot keeps every other item's index right.
    if (item->m_nIconIndex >= 0 && item->m_nIconIndex < GetIconCount())
      m_icons[item->m_nIconIndex] = std::move(icon);
    else
      item->m_nIconIndex = AddIcon(std::move(icon));
    return true;
  }
  const int removed = item->m_nIconIndex;
  if (removed < 0 || removed >= GetIconCount()) {
    item->m_nIconIndex = -1;
    return true;
  }
  m_icons.erase(m_icons.begin() + removed);
  // The erase moved later images down one place: after image 1 goes, an item at 2 must point to 1.
  // Without this the later commands would show their neighbour's image.
  for (auto& entry : m_items)
    if (entry.second->m_nIconIndex > removed) --entry.second->m_nIconIndex;
  item->m_nIconIndex = -1;
  return true;
}

CTkProfileIcon* CTkCommandProfile::GetCommandIcon(UINT nCmdID) const {
  const CTkCommandItem* item = GetCommand(nCmdID);
  return item ? GetIcon(item->m_nIconIndex) : nullptr;
}

bool CTkCommandProfile::LoadMenuResource(UINT nMenuID, bool bUpdate, bool bLoadTexts) {
  HMENU hMenu = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(nMenuID));
  if (!hMenu) return false;
  const bool ok = LoadMenuCommands(hMenu, bUpdate, true, bLoadTexts);
  ::DestroyMenu(hMenu);
  return ok;
}

bool CTkCommandProfile::LoadMenuCommands(HMENU hMenu, bool bUpdate, bool bRecursive, bool bLoadTexts) {
  if (!hMenu || !::IsMenu(hMenu)) return false;
  const int nCount = ::GetMenuItemCount(hMenu);
  for (int i = 0; i < nCount; ++i) {
    char text[kMaxItemText + 1] = "";
    MENUITEMINFO info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_TYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU;
    info.dwTypeData = text;
    info.cch = kMaxItemText;
    if (!::GetMenuItemInfo(hMenu, i, TRUE, &info)) continue;
    if (info.fType & MFT_SEPARATOR) continue;
    // A submenu entry only leads to its items and doesn't become a command itself; without
    // bRecursive its whole branch is left out.
    if (info.hSubMenu) {
      if (bRecursive) LoadMenuCommands(info.hSubMenu, bUpdate, bRecursive, bLoadTexts);
      continue;
    }
    if (info.wID == 0) continue;
    // For bitmap and owner-drawn items the system returns a handle or an application value in
    // dwTypeData, not characters in the buffer, so there is no text to take.
    CString itemText = (info.fType & (MFT_BITMAP | MFT_OWNERDRAW)) ? CString() : CString(text);
    itemText.Remove('\n');
    itemText.Remove('\r');
    itemText.Trim();
    CTkCommandItem tmpl(info.wID);
    // "Open\tCtrl+O" becomes menu text "Open" and accelerator text "Ctrl+O". The trim above has
    // already removed tabs at either end, so a trailing one isn't taken for a split.
    const int tab = itemText.ReverseFind('\t');
    if (tab >= 0) {
      tmpl.m_strMenuText = Trimmed(itemText.Left(tab));
      tmpl.m_strAccelText = Trimmed(itemText.Mid(tab + 1));
    } else {
      tmpl.m_strMenuText = itemText;
    }
    if (bLoadTexts) tmpl.LoadTextsFromResource();
    AddCommand(tmpl, bUpdate);
  }
  return true;
}

bool CTkCommandProfile::LoadToolBarResource(LPCSTR lpszName, UINT** ppIDs, int* pnCount, bool bUpdate,
                                            bool bLoadTexts, COLORREF clrTransparent) {
  // Set first, so a caller sees null and 0 after any failure.
  if (ppIDs) *ppIDs = nullptr;
  if (pnCount) *pnCount = 0;
  HINSTANCE hInst = AfxGetResourceHandle();
  const void* pData = nullptr;
  DWORD nSize = 0;
  if (!lpszName || !QFindResourceData(hInst, lpszName, TK_RT_TOOLBAR, &pData, &nSize)) return false;
  // Words: version, button width, button height, item count, then the ids.
  const BYTE* bytes = static_cast<const BYTE*>(pData);
  // Puts a word together from its bytes, low byte first, so the resource data needs no alignment.
  auto word = [bytes](DWORD i) { return static_cast<WORD>(bytes[2 * i] | (bytes[2 * i + 1] << 8)); };
  if (nSize < 8) return false;
  const int cx = word(1), cy = word(2), nItems = word(3);
  if (nSize < 8 + 2u * nItems) return false;  // a resource cut short names fewer buttons than it counts
  HBITMAP hBitmap = ::LoadBitmap(hInst, lpszName);
  if (!hBitmap) return false;

  UINT* pIDs = new UINT[nItems > 0 ? nItems : 1];
  int nButton = 0;
  for (int i = 0; i < nItems; ++i) {
    const UINT nCmdID = word(4 + i);
    pIDs[i] = nCmdID;
    if (nCmdID == 0) continue;
    // The bitmap has no cell for a separator, so cells are counted apart from items: for ids 10,
    // 0, 11 and a width of 16, id 11 is item 2 but cell 1, from x 16 to 32.
    const RECT part{nButton * cx, 0, (nButton + 1) * cx, cy};
    // Counted before AddCommand can refuse the id, so that the following buttons keep their own
    // cells.
    ++nButton;
    CTkCommandItem tmpl(nCmdID);
    if (bLoadTexts) tmpl.LoadTextsFromResource();
    if (!AddCommand(tmpl, bUpdate)) continue;
    CTkCommandItem* item = GetCommand(nCmdID);
    if (item && item->m_nIconIndex < 0) {
      auto icon = std::make_unique<CTkProfileIcon>(hBitmap, clrTransparent, &part);
      if (!icon->IsEmpty()) item->m_nIconIndex = AddIcon(std::move(icon));
    }
  }
  ::DeleteObject(hBitmap);
  if (ppIDs)
    *ppIDs = pIDs;
  else
    delete[] pIDs;
  if (pnCount) *pnCount = nItems;
  return true;
}

bool CTkCommandProfile::LoadToolBarCommands(CToolBarCtrl* pToolBar, bool bUpdate, bool bLoadTexts) {
  if (!pToolBar || !pToolBar->GetSafeHwnd()) return false;
  HIMAGELIST hImages = reinterpret_cast<HIMAGELIST>(pToolBar->SendMessage(TB_GETIMAGELIST));
  if (!hImages) return false;
  const int nCount = pToolBar->GetButtonCount();
  for (int i = 0; i < nCount; ++i) {
    TBBUTTON button{};
    if (!pToolBar->GetButton(i, &button) || button.idCommand <= 0 || (button.fsStyle & TBSTYLE_SEP)) continue;
    const UINT nCmdID = static_cast<UINT>(button.idCommand);
    char text[kMaxItemText + 1] = "";
    TBBUTTONINFO info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_TEXT | TBIF_IMAGE;
    info.pszText = text;
    info.cchText = kMaxItemText;
    // Used when GetButtonInfo fails; that call goes by command id and, when it works, supplies
    // both the text and the image number.
    int nImage = button.iBitmap;
    if (pToolBar->GetButtonInfo(static_cast<int>(nCmdID), &info))
      nImage = info.iImage;
    else
      text[0] = '\0';
    CTkCommandItem tmpl(nCmdID);
    tmpl.m_strShortText = text;
    if (bLoadTexts) tmpl.LoadTextsFromResource();
    if (!AddCommand(tmpl, bUpdate)) continue;
    CTkCommandItem* item = GetCommand(nCmdID);
    if (item && item->m_nIconIndex < 0)
      if (auto icon = IconFromImageList(hImages, nImage)) item->m_nIconIndex = AddIcon(std::move(icon));
  }
  return true;
}

bool CTkCommandProfile::SetBasicCommands(const UINT* pIDs, bool bOn) {
  bool ok = true;
  // An id that fails doesn't stop the loop; the rest are still set. A null or empty list gives
  // true.
  for (; pIDs && *pIDs; ++pIDs) {
    CTkCommandItem* item = IsSystemCommandId(*pIDs) ? nullptr : GetCommand(*pIDs);
    if (item)
      item->SetBasic(bOn);
    else
      ok = false;
  }
  return ok;
}

void CTkCommandProfile::OnSysColorChange() {
  for (auto& entry : m_items) entry.second->OnSysColorChange();
}

void CTkCommandProfile::OnSettingChange(UINT uFlags, LPCSTR lpszSection) {
  for (auto& entry : m_items) entry.second->OnSettingChange(uFlags, lpszSection);
}

void CTkCommandProfile::OnDisplayChange(int nBitsPerPixel, int cx, int cy) {
  for (auto& entry : m_items) entry.second->OnDisplayChange(nBitsPerPixel, cx, cy);
}

void CTkCommandProfile::OnThemeChanged(WPARAM wParam, LPARAM lParam) {
  for (auto& entry : m_items) entry.second->OnThemeChanged(wParam, lParam);
}

void CTkCommandProfile::ResetUsage() {
  for (auto& entry : m_items) entry.second->ResetUsage();
  m_nTotalUsage = 0;
}

void CTkCommandProfile::CopyFrom(const CTkCommandProfile& other) {
  // RemoveAll below would empty the source if it were this profile.
  if (&other == this) return;
  RemoveAll();
  m_strName = other.m_strName;
  m_nRarelyUsedPercent = other.m_nRarelyUsedPercent;
  m_nTotalUsage = other.m_nTotalUsage;
  for (const auto& entry : other.m_items) {
    CTkCommandItem* item = CreateItem(*entry.second);
    item->m_pProfile = this;
    m_items[entry.first].reset(item);
  }
  // Copied in the same order, so that an icon index means the same image in both profiles.
  for (const auto& icon : other.m_icons) m_icons.push_back(std::make_unique<CTkProfileIcon>(*icon));
}

// ---- The saved forms ----

bool CTkCommandProfile::Serialize(CArchive& ar) {
  try {
    if (ar.IsStoring()) {
      CString signature;
      signature.Format("Toolkit (v. %s) command profile",
                       static_cast<LPCSTR>(CTkCommandManager::GetToolkitVersionText('.')));
      // The load branch reads these fields in the same order and widths; a change here needs the
      // same change there.
      ar << signature;
      ar << CTkCommandManager::GetToolkitVersion(false) << CTkCommandManager::GetToolkitVersion(true);
      for (int i = 0; i < 4; ++i) ar << DWORD(0);
      ar << m_nTotalUsage;
      for (const auto& entry : m_items)
        if (entry.second->HasUsageToSave()) ar << DWORD(entry.first) << entry.second->m_nUsageCount;
      // Zero can end the list because AddCommand accepts no command with id 0.
      ar << DWORD(0);
      return true;
    }
    CString signature;
    DWORD dwVersion = 0, dwFormat = 0, dwReserved = 0, dwTotal = 0;
    ar >> signature >> dwVersion >> dwFormat;
    // Only the short version decides; the signature and the full version are read just to move
    // past them.
    if (dwFormat != CTkCommandManager::GetToolkitVersion(true)) return false;
    for (int i = 0; i < 4; ++i) ar >> dwReserved;
    ar >> dwTotal;
    // The counts are read whole before any is taken, so that a stream cut short leaves the
    // profile as it was.
    std::vector<std::pair<DWORD, DWORD>> counts;
    for (;;) {
      DWORD dwID = 0, dwCount = 0;
      ar >> dwID;
      if (dwID == 0) break;
      ar >> dwCount;
      counts.emplace_back(dwID, dwCount);
    }
    m_nTotalUsage = dwTotal;
    for (const auto& [dwID, dwCount] : counts)
      if (CTkCommandItem* item = GetCommand(dwID)) item->m_nUsageCount = dwCount;  // unknown ids are skipped
    return true;
  } catch (CException* e) {
    e->Delete();
    return false;
  }
}

CString CTkCommandProfile::GetRegistryPath(LPCSTR lpszKey1, LPCSTR lpszKey2) const {
  CString path;
  path.Format("Software\\%s\\%s\\%s\\%s\\%s\\%s", lpszKey1 ? lpszKey1 : "", lpszKey2 ? lpszKey2 : "", "Tk222",
              "Profiles", static_cast<LPCSTR>(m_strName), "CommandManager");
  // A profile named "a?b" is saved under "a_b".
  for (char c : {'\r', '\t', '\n', '?', '*'}) path.Replace(c, '_');
  return path;
}

bool CTkCommandProfile::PersistToRegistry(LPCSTR lpszKey1, LPCSTR lpszKey2, bool bSave) {
  const CString path = GetRegistryPath(lpszKey1, lpszKey2);
  try {
    CMemFile file(1024);
    if (bSave) {
      CArchive ar(&file, CArchive::store, 4096);
      if (!Serialize(ar)) return false;
      // Close empties the archive's 4096-byte buffer into the file; before that the end of the
      // data could be missing.
      ar.Close();
      file.SeekToBegin();
      return RegistryArchiveWrite(file, path);
    }
    if (!RegistryArchiveRead(file, path)) return false;
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load, 4096);
    return Serialize(ar);
  } catch (CException* e) {
    e->Delete();
    return false;
  }
}
