/*
 * Searches menus by item text, builds the block choices of page menus and turns a chosen block
 * command back into page parameters. AppendBlockMenu works in two directions: with a menu it
 * numbers blocks from a base id, and without one it hands the id to ResolveBlockCommand, which
 * repeats the same count over the same lists. That round trip holds only while the block lists and
 * category files keep their order between showing the menu and handling the command. The remaining
 * functions walk built menus recursively, to update command states or to list items flat.
 */
#include "views/pagefiles/PageMenus.h"

#include "chartlib/display/PublicData.h"
#include "controls/bars/QevMenu.h"
#include "core/base/Paths.h"
#include "core/securities/PageParams.h"
#include "reports/tables/TableBaseWnd.h"

namespace {
#define TEXT_NONE "\xCE\xDE"                                           // 无
#define TEXT_CUSTOM_BLOCKS "\xD7\xD4\xB6\xA8\xD2\xE5\xB0\xE5\xBF\xE9"  // 自定义板块
#define TEXT_OWN_BLOCK "\xD7\xD4\xD1\xA1\xB0\xE5\xBF\xE9"              // 自选板块
#define TEXT_SYSTEM_BLOCKS "\xCF\xB5\xCD\xB3\xB0\xE5\xBF\xE9..."       // 系统板块...

// The 20th id is 26256 in the ordinary numbering, below BLOCK_CMD_ADD_FIRST, and 27495 in the
// alternative one, the last id that MapAlternativeBlockCommand maps back to a user block. A larger
// limit would run into other commands.
constexpr int kMaxUserBlocks = 20;
constexpr int kBlocksPerColumn = 20;
constexpr UINT kNewColumnWithBar = 0x60;

// The text of an item as shown (the program's menus keep their own texts), trimmed.
CString ItemText(CMenu* pMenu, int nPos) {
  // On a plain menu the string includes ampersands and any shortcut text after a tab, so an exact
  // search has to spell them too.
  CString text;
  if (auto* pQev = dynamic_cast<CQevMenu*>(pMenu))
    pQev->GetMenuString(UINT(nPos), text, MF_BYPOSITION);
  else
    pMenu->GetMenuString(UINT(nPos), text, MF_BYPOSITION);
  text.Trim();
  return text;
}

// The exact comparison ignores case, while the search for a part is case-sensitive.
BOOL TextMatches(const CString& text, LPCSTR pszText, BOOL bExact) {
  return bExact ? text.CompareNoCase(pszText) == 0 : text.Find(pszText) >= 0;
}

void AppendSeparator(CMenu* pMenu) {
  if (dynamic_cast<CQevMenu*>(pMenu))
    pMenu->AppendMenu(MF_SEPARATOR, 0, TEXT_NONE);
  else
    pMenu->AppendMenu(MF_SEPARATOR);
}

CString BlockFolderFile(LPCSTR pszFile) { return GetPathOfType(0) + pszFile; }

// The categories of a category file in file order, without the custom-block category.
void ReadCategories(LPCSTR pszFile, CStringArray& categories) {
  CStringArray all;
  // A null section yields the section names; these are the categories that ReadCategoryBlocks
  // later opens as sections.
  CPublicData::ReadSectionKeys(nullptr, all, BlockFolderFile(pszFile), "");
  for (INT_PTR i = 0; i < all.GetSize(); ++i)
    if (all[i] != TEXT_CUSTOM_BLOCKS) categories.Add(all[i]);
}

void ReadCategoryBlocks(LPCSTR pszFile, LPCSTR pszCategory, CStringArray& blocks) {
  CPublicData::ReadSectionKeys(pszCategory, blocks, BlockFolderFile(pszFile), "");
}

// Appends blocks with running ids from nId, a new column at every 20th after the first.
void AppendBlockItems(CMenu* pMenu, const CStringArray& blocks, UINT& nId, LPCSTR pszChecked) {
  // nId is a reference and moves on by one for each block, so the next category continues where
  // this one ended. With 45 blocks the new columns start at i = 20 and i = 40.
  for (INT_PTR i = 0; i < blocks.GetSize(); ++i) {
    UINT nFlags = MF_STRING;
    if (i > 0 && i % kBlocksPerColumn == 0) nFlags |= kNewColumnWithBar;
    if (pszChecked && blocks[i].CompareNoCase(pszChecked) == 0) nFlags |= MF_CHECKED;
    pMenu->AppendMenu(nFlags, nId++, blocks[i]);
  }
}

// The section that report-tab entries are read from: the market group of the key as "%hx".
CString ReportTabSection(const PageParams& params) {
  CString section;
  // Just the top four bits count: market type 0x1201 gives section "1000".
  section.Format("%hx", WORD(params.stock.m_wMarketType & 0xF000));
  return section;
}

// The market type of a block's report-tab entry: the third ";" part read as hexadecimal when
// it is a single value.
void ApplyReportTabEntry(PageParams& params, const CString& section, const CString& key, const CString& fallbackKey) {
  CString file = GetUserReportTabIniPath();
  CStringArray keys;
  CPublicData::ReadSectionKeys(section, keys, file, "");
  // The user's file is used as soon as it has any key in this section; the two files are not
  // merged key by key, and the fallback key is read from the same file.
  if (keys.GetSize() == 0) file = GetReportTabIniPath();
  CString value;
  CPublicData::ReadProfileString(section, key, value, file, "");
  if (value.IsEmpty() && !fallbackKey.IsEmpty()) CPublicData::ReadProfileString(section, fallbackKey, value, file, "");
  CStringArray parts;
  CPublicData::SplitText(value, ";", parts);
  // "a;b;1f00" sets market type 0x1F00. Fewer than three parts, an empty third part or a comma
  // list such as "1000,2000" leaves the market type as it was.
  if (parts.GetSize() < 3 || parts[2].Find(',') >= 0) return;
  CString third = parts[2];
  third.Trim();
  if (third.IsEmpty()) return;
  params.stock.m_wMarketType = WORD(strtoul(third, nullptr, 16));
}

// Expects a command in the ordinary numbering; an alternative id has to go through
// MapAlternativeBlockCommand first. When no block matches, pParams stays unchanged.
void ResolveBlockCommand(PageParams* pParams, UINT nCommand, WORD wKind, LPCSTR pszFile) {
  const CString section = ReportTabSection(*pParams);
  if (wKind == BLOCK_MENU_USER) {
    CStringArray blocks;
    if (CPublicData* pData = GetPublicData()) pData->GetBlockList(BLOCK_LIST_USER, &blocks, nullptr, "");
    const INT_PTR i = INT_PTR(nCommand) - BLOCK_CMD_USER_FIRST;
    if (i < 0 || i >= blocks.GetSize()) return;
    pParams->SetName(blocks[i]);
    ApplyReportTabEntry(*pParams, section, blocks[i], TEXT_OWN_BLOCK);
    return;
  }
  if (wKind != BLOCK_MENU_SYSTEM) return;
  CStringArray categories;
  ReadCategories(pszFile, categories);
  UINT nId = BLOCK_CMD_SYSTEM_FIRST;
  for (INT_PTR c = 0; c < categories.GetSize(); ++c) {
    CStringArray blocks;
    ReadCategoryBlocks(pszFile, categories[c], blocks);
    // nId is the first id of the current category. With categories of 3 and 5 blocks, command
    // 26269 passes the first (26265 to 26267) and is index 1 of the second, which starts at 26268.
    if (nCommand < nId + UINT(blocks.GetSize())) {
      const CString& block = blocks[INT_PTR(nCommand - nId)];
      pParams->SetName(block);
      ApplyReportTabEntry(*pParams, categories[c], block, "");
      return;
    }
    nId += UINT(blocks.GetSize());
  }
}
}  // namespace

// The returned position counts within the menu that holds the item, so a recursive caller needs
// ppFoundIn to use it. That handle is left untouched when nothing is found.
int FindMenuItemByText(CMenu* pMenu, LPCSTR pszText, BOOL bExact, BOOL bRecurse, HMENU* ppFoundIn) {
  if (!pMenu || !pszText || !::IsMenu(pMenu->GetSafeHmenu())) return -1;
  const int nCount = int(pMenu->GetMenuItemCount());
  for (int i = 0; i < nCount; ++i) {
    if (bRecurse)
      if (CMenu* pSub = pMenu->GetSubMenu(i)) {
        const int nFound = FindMenuItemByText(pSub, pszText, bExact, TRUE, ppFoundIn);
        if (nFound >= 0) return nFound;
      }
    if (TextMatches(ItemText(pMenu, i), pszText, bExact)) {
      if (ppFoundIn) *ppFoundIn = pMenu->GetSafeHmenu();
      return i;
    }
  }
  return -1;
}

// The search ends at the first matching text, so a plain command with that text gives null even if
// a later item opens a sub-menu. The pointer can be a temporary MFC object and should not be
// stored.
CMenu* FindSubMenuByText(CMenu* pMenu, LPCSTR pszText) {
  if (!pMenu || !pszText || !::IsMenu(pMenu->GetSafeHmenu())) return nullptr;
  const int nCount = int(pMenu->GetMenuItemCount());
  for (int i = 0; i < nCount; ++i)
    if (ItemText(pMenu, i).CompareNoCase(pszText) == 0) return pMenu->GetSubMenu(i);
  return nullptr;
}

// Each range is shifted by its own offset: 27476 becomes 26237, the first user block, and 27497
// becomes 26265, the first system block. These are the bases AppendBlockMenu uses when
// nAlternative is 1.
UINT MapAlternativeBlockCommand(UINT nID) {
  if (nID >= 27475 && nID <= 27495) return nID - 1239;
  if (nID >= 27496 && nID <= 27796) return nID - 1232;
  if (nID >= 27797 && nID <= 27817) return nID - 1221;
  if (nID >= 27818 && nID <= 27868) return nID - 1181;
  return nID;
}

void AppendBlockMenu(PageParams* pParams, CMenu* pMenu, UINT nBase, CPtrArray* pMadeMenus, WORD wKind,
                     LPCSTR pszChecked, int nAlternative, LPCSTR pszCategory, LPCSTR pszCategoryFile) {
  LPCSTR pszFile = pszCategoryFile && *pszCategoryFile ? pszCategoryFile : "block.def";
  if (!pMenu) {
    if (pParams) ResolveBlockCommand(pParams, nBase, wKind, pszFile);
    return;
  }
  if (!::IsMenu(pMenu->GetSafeHmenu())) return;
  const BOOL bQevMenu = dynamic_cast<CQevMenu*>(pMenu) != nullptr;
  if (nBase == BLOCK_CMD_USER_FIRST || nBase == BLOCK_CMD_ADD_FIRST) {
    if (nBase == BLOCK_CMD_USER_FIRST && nAlternative == 1) nBase = 27476;
    CStringArray blocks;
    if (CPublicData* pData = GetPublicData()) pData->GetBlockList(BLOCK_LIST_USER, &blocks, nullptr, "");
    if (blocks.GetSize() > kMaxUserBlocks) blocks.SetSize(kMaxUserBlocks);
    if (blocks.GetSize() > 0) AppendSeparator(pMenu);
    UINT nId = nBase;
    for (INT_PTR i = 0; i < blocks.GetSize(); ++i) {
      const BOOL bChecked = pszChecked && blocks[i].CompareNoCase(pszChecked) == 0;
      pMenu->AppendMenu(MF_STRING | (bChecked ? MF_CHECKED : 0), nId++, blocks[i]);
    }
    return;
  }
  const BOOL bSystemBase = nBase == BLOCK_CMD_SYSTEM_FIRST || nBase == 26566 || (nBase >= 41223 && nBase <= 41225);
  if (!bSystemBase) return;
  const BOOL bRenumbered = nBase == BLOCK_CMD_SYSTEM_FIRST && nAlternative == 1;
  if (bRenumbered) nBase = 27497;
  if (nBase >= 41223 && nBase <= 41225) nBase = 41237;
  CStringArray categories;
  ReadCategories(pszFile, categories);
  CString category = pszCategory ? pszCategory : "";
  if (!category.IsEmpty()) {
    CStringArray blocks;
    ReadCategoryBlocks(pszFile, category, blocks);
    if (blocks.GetSize() > 0) {
      UINT nId = nBase;
      // The blocks of the preceding categories are counted, so that an item has the same id here
      // as in the full menu and ResolveBlockCommand finds it. A category without blocks falls
      // through to the full list below.
      for (INT_PTR c = 0; c < categories.GetSize() && categories[c] != category; ++c) {
        CStringArray before;
        ReadCategoryBlocks(pszFile, categories[c], before);
        nId += UINT(before.GetSize());
      }
      AppendSeparator(pMenu);
      AppendBlockItems(pMenu, blocks, nId, pszChecked);
      return;
    }
  }
  if (categories.GetSize() > 0) {
    if (bQevMenu) {
      AppendSeparator(pMenu);
      pMenu->AppendMenu(MF_STRING, 29889, TEXT_SYSTEM_BLOCKS);
      AppendSeparator(pMenu);
    } else if (bRenumbered) {
      pMenu->AppendMenu(MF_SEPARATOR);
    }
  }
  UINT nId = nBase;
  for (INT_PTR c = 0; c < categories.GetSize(); ++c) {
    CStringArray blocks;
    ReadCategoryBlocks(pszFile, categories[c], blocks);
    // An empty category shows as a disabled heading and uses up no id, which matches the zero that
    // ResolveBlockCommand adds for it.
    if (blocks.GetSize() == 0) {
      pMenu->AppendMenu(MF_STRING | MF_GRAYED | MF_DISABLED, 0, categories[c]);
      continue;
    }
    CMenu* pPopup = bQevMenu ? new CQevMenu : new CMenu;
    pPopup->CreatePopupMenu();
    AppendBlockItems(pPopup, blocks, nId, pszChecked);
    pMenu->AppendMenu(MF_POPUP, UINT_PTR(pPopup->GetSafeHmenu()), categories[c]);
    // The popup now belongs to the menu; its object is kept for the caller (or dropped).
    if (pMadeMenus && !bQevMenu) {
      // The object is still attached to its handle, so the list must be emptied with
      // DeleteMadeMenus and not by deleting the entries directly.
      pMadeMenus->Add(pPopup);
    } else {
      // The CMenu destructor destroys an attached handle; without the detach the popup just
      // appended would vanish from its parent.
      pPopup->Detach();
      delete pPopup;
    }
  }
}

void DeleteMadeMenus(CPtrArray& menus) {
  for (INT_PTR i = 0; i < menus.GetSize(); ++i) {
    auto* pMenu = static_cast<CMenu*>(menus[i]);
    // The popups are destroyed with the menu they were appended to.
    pMenu->Detach();
    delete pMenu;
  }
  menus.RemoveAll();
}

void UpdateMenuCommandStates(CMenu* pMenu, CCmdTarget* pTarget, BOOL bAll) {
  if (!pTarget || !pMenu || !::IsMenu(pMenu->GetSafeHmenu())) return;
  const int nCount = int(pMenu->GetMenuItemCount());
  if (nCount <= 0) return;
  CCmdUI state;
  state.m_pMenu = pMenu;
  state.m_nIndexMax = UINT(nCount);
  const int nFirst = bAll ? 0 : nCount - 1;
  for (int i = nFirst; i < nCount; ++i) {
    // Separators report id 0 and sub-menu items report -1. A position that a handler has meanwhile
    // removed also reports -1 and is skipped.
    const UINT nID = pMenu->GetMenuItemID(i);
    if (nID == 0 || nID == UINT(-1)) continue;
    state.m_nIndex = UINT(i);
    state.m_nID = nID;
    // With a sub-menu set, CCmdUI would leave the enabled state of the item alone.
    state.m_pSubMenu = nullptr;
    state.DoUpdate(pTarget, TRUE);
  }
  if (!bAll) return;
  // The count is read afresh because update handlers may have added or removed items.
  for (int i = 0; i < int(pMenu->GetMenuItemCount()); ++i)
    if (CMenu* pSub = pMenu->GetSubMenu(i)) UpdateMenuCommandStates(pSub, pTarget, TRUE);
}

void FlattenMenu(CMenu* pMenu, int nLevel, CArray<MenuItemRecord, const MenuItemRecord&>& items) {
  if (!pMenu || !::IsMenu(pMenu->GetSafeHmenu())) return;
  const int nCount = int(pMenu->GetMenuItemCount());
  for (int i = 0; i < nCount; ++i) {
    MenuItemRecord record{};
    CString text;
    pMenu->GetMenuString(UINT(i), text, MF_BYPOSITION);
    // The record starts zeroed, so shorter texts end in a zero; a text of 64 bytes or more fills
    // the field without one, and readers must stop at the field size.
    memcpy(record.szText, LPCSTR(text), std::min<size_t>(size_t(text.GetLength()), sizeof record.szText));
    CMenu* pSub = pMenu->GetSubMenu(i);
    record.nId = pSub ? -1 : INT32(pMenu->GetMenuItemID(i));
    record.nLevel = INT16(pSub ? -1 : nLevel);
    // For a sub-menu item Windows puts the number of its items into the high byte of this value.
    record.nState = INT32(pMenu->GetMenuState(UINT(i), MF_BYPOSITION));
    items.Add(record);
    if (pSub) FlattenMenu(pSub, nLevel + 1, items);
  }
}
