/*
 * Removes, inserts and checks menu items according to settings files, while the framework is
 * walking the menu being opened. The builders change the menu under that walk, so each one also
 * corrects the record's index and item count before it returns. InfoTree.ini is read afresh for
 * each build and each lookup, and no table of ids is kept: FindInfoMenuLink gets from an id back
 * to its entry by counting the sections and keys again as the builders did. FilterMarketMenus
 * shares one set of hidden sub-types with IsMarketSubTypeFiltered, so the filter must have run
 * before that query says anything useful.
 */
#include "app/mainframe/MainMenuBuilders.h"

#include <cstdlib>
#include <set>
#include <vector>

#include "chartlib/display/ProfileHelpers.h"
#include "chartlib/display/PublicData.h"
#include "controls/bars/QevMenu.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/securities/StockManager.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "tools/settings/ExternalPrograms.h"

namespace {

// The texts are written as GBK bytes and compared byte for byte with section and key names, so
// they match only settings files in the same encoding.
#define TEXT_MAIN_MENU "\xD6\xF7\xB2\xCB\xB5\xA5"                      // 主菜单
#define TEXT_MARKET_MENU "\xCA\xD0\xB3\xA1\xB2\xCB\xB5\xA5"            // 市场菜单
#define TEXT_ADD_MAIN_MENU "\xCC\xED\xBC\xD3\xD6\xF7\xB2\xCB\xB5\xA5"  // 添加主菜单
#define TEXT_SYSTEM_INFO "_\xCF\xB5\xCD\xB3\xD0\xC5\xCF\xA2_"          // _系统信息_
#define TEXT_ADD_INFO_SUBMENU "\xCC\xED\xBC\xD3\xD7\xCA\xC1\xCF\xD7\xD3\xB2\xCB\xB5\xA5"  // 添加资料子菜单
#define TEXT_SEPARATOR_KEY "\xB2\xCB\xB5\xA5\xB7\xD6\xB8\xEE\xCC\xF5"  // 菜单分割条
#define TEXT_EXTERNAL_PROGRAMS "\xCD\xE2\xB2\xBF\xB3\xCC\xD0\xF2"      // 外部程序
#define TEXT_NONE "\xCE\xDE"                                           // 无

// Ids are handed out upwards from each First value. News items have 28514 to 28572, 59 ids, before
// the custom placeholder, and FindInfoMenuLink tells the two menus apart only by whether the id
// reaches kCustomFirst.
constexpr UINT kNewsPlaceholder = 28513;
constexpr UINT kNewsFirst = 28514;
constexpr UINT kCustomPlaceholder = 28573;
constexpr UINT kCustomFirst = 28574;
constexpr UINT kToolsFirst = 28902;
constexpr UINT kToolsLast = 28911;
constexpr UINT kColourPlaceholder = 28879;
constexpr UINT kColourFirst = 28880;
constexpr UINT kFontFirst = 28890;

// Rebuilt by each FilterMarketMenus call. As a function-local static it is constructed on first
// use, whatever the order of other static objects.
std::set<WORD>& FilteredSubTypes() {
  static std::set<WORD> types;
  return types;
}

BOOL StartsWith(const CString& s, LPCSTR pszPrefix) { return s.Left(int(strlen(pszPrefix))) == pszPrefix; }

// The cast selects the GetMenuString of CQevMenu when the object is one; other menus are asked
// through CMenu.
CString MenuItemText(CMenu* pMenu, int nPos) {
  CString strText;
  if (auto* pQev = dynamic_cast<CQevMenu*>(pMenu)) pQev->GetMenuString(UINT(nPos), strText, MF_BYPOSITION);
  else pMenu->GetMenuString(UINT(nPos), strText, MF_BYPOSITION);
  return strText;
}

// The popup under an item of that text, made when the menu has none (or an item of that
// text without a popup). A new popup goes to nInsertAt (-1: at the end).
CMenu* FindOrAddPopup(CMenu* pMenu, const CString& strText, int nInsertAt, BOOL* pbAdded) {
  *pbAdded = FALSE;
  for (int i = 0, n = int(pMenu->GetMenuItemCount()); i < n; ++i) {
    CString strItem = MenuItemText(pMenu, i);
    strItem.Trim();
    if (strItem.CompareNoCase(strText) != 0) continue;
    if (CMenu* pSub = pMenu->GetSubMenu(i)) return pSub;
    // An item with this text but no popup ends the search. It stays in the menu, and the new popup
    // is added next to it.
    break;
  }
  CMenu popup;
  if (!popup.CreatePopupMenu()) return nullptr;
  // Detach keeps the destructor of the local CMenu from destroying the handle; once inserted, the
  // popup belongs to its parent menu.
  const HMENU hPopup = popup.Detach();
  const UINT nFlags = MF_POPUP | MF_STRING;
  if (nInsertAt < 0) pMenu->AppendMenu(nFlags, reinterpret_cast<UINT_PTR>(hPopup), strText);
  else pMenu->InsertMenu(UINT(nInsertAt), MF_BYPOSITION | nFlags, reinterpret_cast<UINT_PTR>(hPopup), strText);
  *pbAdded = TRUE;
  // FromHandle may give a temporary object that the framework discards at idle time, so callers
  // use the pointer at once and do not store it.
  return CMenu::FromHandle(hPopup);
}

// The framework adds one to m_nIndex after the handler returns, so nIndex is the last item already
// dealt with, not the next one. Setting m_nIndexMax to the real count keeps the framework from
// shifting the index a second time for deleted items.
void SetWalk(CCmdUI* pCmdUI, int nIndex) {
  pCmdUI->m_nIndexMax = pCmdUI->m_pMenu->GetMenuItemCount();
  // An index before the first item wraps, as the framework's walk expects: it steps to 0.
  pCmdUI->m_nIndex = UINT(nIndex);
}

}  // namespace

BOOL RemoveMenuItemByText(CMenu* pMenu, LPCSTR pszText, int nPopup) {
  if (!pMenu || !pMenu->GetSafeHmenu() || !pszText) return FALSE;
  if (nPopup < 0 || nPopup >= int(pMenu->GetMenuItemCount())) return FALSE;
  CMenu* pPopup = pMenu->GetSubMenu(nPopup);
  if (!pPopup) return FALSE;
  for (int i = 0, n = int(pPopup->GetMenuItemCount()); i < n; ++i) {
    CString strItem = MenuItemText(pPopup, i);
    strItem.Trim();
    // Returning right after the deletion matters: n was taken before the loop and would be too
    // large for a further pass.
    if (strItem.CompareNoCase(pszText) == 0) return pPopup->DeleteMenu(UINT(i), MF_BYPOSITION);
  }
  return FALSE;
}

BOOL ApplyFilterMenuTo(CMenu* pMenu) {
  const CString strFile = GetFilterMenuCfgPath();
  if (!PathExists(strFile)) return FALSE;
  CStringArray keys;
  ReadIniSectionKeys(TEXT_MAIN_MENU, keys, strFile);
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    char szValue[64] = "";
    ::GetPrivateProfileString(TEXT_MAIN_MENU, keys[i], "", szValue, sizeof szValue, strFile);
    // The value is the zero-based position of the top-level popup, so "2" searches the third one.
    // An empty or non-numeric value reads as 0 and means the first popup.
    RemoveMenuItemByText(pMenu, keys[i], int(atol(szValue)));
  }
  FilterMarketMenus();
  return TRUE;
}

BOOL FilterMarketMenus() {
  // The hidden sub-types are those of the filter as it reads now.
  FilteredSubTypes().clear();
  const CString strFile = GetFilterMenuCfgPath();
  if (!PathExists(strFile)) return FALSE;
  CStringArray keys;
  ReadIniSectionKeys(TEXT_MARKET_MENU, keys, strFile);
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    // Keys and listed sub-types are hexadecimal without needing a prefix. A key that does not
    // parse gives 0 and is skipped.
    const WORD wKey = WORD(strtoul(keys[i], nullptr, 16));
    if (wKey == 0) continue;
    char szValue[1024] = "";
    ::GetPrivateProfileString(TEXT_MARKET_MENU, keys[i], "", szValue, sizeof szValue, strFile);
    CStringArray parts;
    SplitString(szValue, ",", parts);
    std::set<WORD> keep;
    for (INT_PTR k = 0; k < parts.GetSize(); ++k) {
      CString strPart = parts[k];
      strPart.Trim();
      if (!strPart.IsEmpty()) keep.insert(WORD(strtoul(strPart, nullptr, 16)));
    }
    // Taken anew for each key and held until the end of the pass, so the market record is looked
    // up and changed under one lock.
    CStockListLock lock;
    MarketInfo* pMarket = GetMarketInfoOfType(wKey);
    if (!pMarket) continue;
    // A key whose last hex digit is 0 covers the whole market, any other key just its own
    // sub-type. So 1000 with "1001,1002" hides every sub-type but those two, while 1003 with an
    // empty value hides 1003 alone.
    const BOOL bWholeMarket = (wKey & 0xF) == 0;
    BOOL bChanged = FALSE;
    for (int s = 0; s < MARKET_MAX_SUBTYPES && s < pMarket->m_nSubTypeCount; ++s) {
      MarketSubType& sub = pMarket->m_SubTypes[s];
      if (keep.count(sub.m_wType)) continue;
      if (!bWholeMarket && sub.m_wType != wKey) continue;
      pMarket->m_szDisplayNames[s][0] = 0;
      sub.m_nFirstIndex = 0;
      FilteredSubTypes().insert(sub.m_wType);
      bChanged = TRUE;
    }
    // The sub-type commands follow the names that are left.
    if (bWholeMarket && bChanged) AssignSubTypeCommands(pMarket->GetTableType());
  }
  return TRUE;
}

int GetDisplayTemplateNames(CStringArray& names, BOOL bFonts) {
  names.RemoveAll();
  ReadIniSectionKeys(nullptr, names, GetPathOfType(PATH_SETTING) + (bFonts ? "FontTempl.cfg" : "ColorTempl.cfg"));
  return int(names.GetSize());
}

BOOL IsMarketSubTypeFiltered(WORD wType) { return FilteredSubTypes().count(wType) != 0; }

void RemoveMissingMarketItems(CMenu* pMenu) {
  static const struct {
    WORD wGroup;
    const char* pszText;
  } kItems[] = {
      {0x4000, "\xB9\xFA\xC4\xDA\xC6\xDA\xBB\xF5"},              // 国内期货
      {0x4000, "\xB9\xC9\xD6\xB8\xC6\xDA\xBB\xF5"},              // 股指期货
      {0x1000, "\xBB\xA6\xC9\xEE\xC5\xC5\xC3\xFB"},              // 沪深排名
      {0x5000, "\xB9\xFA\xBC\xCA\xCA\xD0\xB3\xA1"},              // 国际市场
      {0x8000, "\xCD\xE2\xBB\xE3\xCA\xD0\xB3\xA1"},              // 外汇市场
      {0x2000, "\xCF\xE3\xB8\xDB\xB9\xC9\xCA\xD0"},              // 香港股市
      {0x2000, "\xB8\xDB\xB9\xC9\xD7\xDB\xBA\xCF\xC5\xC5\xC3\xFB"},  // 港股综合排名
  };
  for (const auto& item : kItems) {
    std::vector<MarketInfo*> markets;
    // Only the first top-level popup is searched. Groups 0x4000 and 0x2000 have two rows each, so
    // a missing group takes both of its items away.
    if (GetMarketInfosOfGroup(item.wGroup, markets) == 0) RemoveMenuItemByText(pMenu, item.pszText, 0);
  }
}

// ---------------------------------------------------------------------------------------------
// InfoTree.ini

namespace {
struct InfoSection {
  CString strName;
  std::vector<CString> keys;
};

// Sections and keys stay in file order, separators and empty sections included, because item ids
// are derived from that order. A null or unreadable file gives an empty list.
std::vector<InfoSection> ReadInfoTree(LPCSTR pszFile) {
  std::vector<InfoSection> sections;
  CStringArray names;
  if (!pszFile || !ReadIniSectionKeys(nullptr, names, pszFile)) return sections;
  for (INT_PTR i = 0; i < names.GetSize(); ++i) {
    InfoSection section;
    section.strName = names[i];
    CStringArray keys;
    ReadIniSectionKeys(names[i], keys, pszFile);
    for (INT_PTR k = 0; k < keys.GetSize(); ++k) section.keys.push_back(keys[k]);
    sections.push_back(std::move(section));
  }
  return sections;
}

// Adds a section's keys to a popup: separators for "菜单分割条", items with the next ids.
// Items placed at the walk's position advance it.
void AddSectionKeys(CMenu* pMenu, const std::vector<CString>& keys, UINT& nNextId, CCmdUI* pCmdUI, BOOL bAtWalk) {
  for (size_t k = 0; k < keys.size(); ++k) {
    const BOOL bSeparator = keys[k] == TEXT_SEPARATOR_KEY;
    const UINT nFlags = bSeparator ? MF_SEPARATOR : MF_STRING;
    // Separators use up no id. Keys A, separator, B starting at 28514 give A 28514 and B 28515;
    // FindInfoMenuLink skips separators to match.
    const UINT_PTR nId = bSeparator ? 0 : nNextId++;
    if (bAtWalk) {
      pMenu->InsertMenu(pCmdUI->m_nIndex, MF_BYPOSITION | nFlags, nId, bSeparator ? nullptr : LPCSTR(keys[k]));
      ++pCmdUI->m_nIndex;
    } else {
      pMenu->AppendMenu(nFlags, nId, bSeparator ? nullptr : LPCSTR(keys[k]));
    }
  }
}

// The sections of InfoTree.ini that each menu lists: the news menu takes the plain sections,
// the custom popups the "添加主菜单-..." ones with a path below the main menu. The builders and
// the lookup of an item's link walk the same sections, so that ids agree.
bool IsNewsSection(const InfoSection& section) {
  return !section.keys.empty() && !StartsWith(section.strName, TEXT_ADD_MAIN_MENU) &&
         !StartsWith(section.strName, TEXT_SYSTEM_INFO) && !StartsWith(section.strName, "$$$$$$");
}

bool IsCustomSection(const InfoSection& section) {
  if (section.keys.empty() || !StartsWith(section.strName, TEXT_ADD_MAIN_MENU)) return false;
  CStringArray parts;
  SplitString(section.strName, "-", parts);
  return parts.GetSize() >= 2;
}
}  // namespace

void BuildNewsMenu(CCmdUI* pCmdUI, LPCSTR pszInfoTree) {
  CMenu* pMenu = pCmdUI->m_pMenu;
  // The framework also calls the handler with m_pSubMenu set, when a parent menu updates the entry
  // of a popup whose first item has this id. Building must wait until the popup itself opens.
  if (!pMenu || pCmdUI->m_pSubMenu) return;
  const std::vector<InfoSection> sections = ReadInfoTree(pszInfoTree);
  // Without the file the resource's placeholder stays.
  if (sections.empty()) return;
  pMenu->DeleteMenu(kNewsPlaceholder, MF_BYCOMMAND);
  while (pMenu->GetMenuItemCount() > pCmdUI->m_nIndex) pMenu->DeleteMenu(pCmdUI->m_nIndex, MF_BYPOSITION);
  UINT nNextId = kNewsFirst;
  // From here on m_nIndex is the position where the next item of this menu goes, one past the last
  // item placed.
  pMenu->InsertMenu(pCmdUI->m_nIndex, MF_BYPOSITION | MF_SEPARATOR);
  ++pCmdUI->m_nIndex;
  for (const InfoSection& section : sections) {
    if (!IsNewsSection(section)) continue;
    CMenu* pTarget = pMenu;
    // Keys of this one section go straight into the news menu; other section names are split into
    // a path of nested popups.
    if (section.strName.CompareNoCase(TEXT_ADD_INFO_SUBMENU) != 0) {
      CStringArray parts;
      SplitString(section.strName, "-", parts);
      for (INT_PTR p = 0; p < parts.GetSize() && pTarget; ++p) {
        BOOL bAdded = FALSE;
        const BOOL bTop = pTarget == pMenu;
        pTarget = FindOrAddPopup(pTarget, parts[p], bTop ? int(pCmdUI->m_nIndex) : -1, &bAdded);
        // Only a popup newly made in the news menu itself moves the position. One that was found
        // again, or lies deeper, takes no new place there.
        if (bAdded && bTop) ++pCmdUI->m_nIndex;
      }
      if (!pTarget) continue;
    }
    AddSectionKeys(pTarget, section.keys, nNextId, pCmdUI, pTarget == pMenu);
  }
  // Back from the insert position to the last item. With the placeholder at 0 and one section
  // "A-B", the separator lands at 0 and A at 1, the index is 2, and the walk resumes from 1.
  SetWalk(pCmdUI, int(pCmdUI->m_nIndex) - 1);
}

void BuildCustomMenus(CCmdUI* pCmdUI, CMenu* pRoot, LPCSTR pszInfoTree) {
  CMenu* pMenu = pCmdUI->m_pMenu;
  if (!pMenu || pCmdUI->m_pSubMenu) return;
  std::vector<InfoSection> sections = ReadInfoTree(pszInfoTree);
  // These pointers refer into sections, which must not be changed while they are in use.
  std::vector<const InfoSection*> custom;
  for (const InfoSection& section : sections)
    if (StartsWith(section.strName, TEXT_ADD_MAIN_MENU)) custom.push_back(&section);
  if (custom.empty()) return;
  // Unlike in BuildNewsMenu, m_nIndex now means the last item placed, and insertion happens at
  // m_nIndex + 1. A placeholder at 0 wraps the index, and the addition brings it back to 0.
  if (pMenu->DeleteMenu(kCustomPlaceholder, MF_BYCOMMAND)) --pCmdUI->m_nIndex;
  if (!pRoot) pRoot = pMenu;
  UINT nNextId = kCustomFirst;
  for (const InfoSection* pSection : custom) {
    if (!IsCustomSection(*pSection)) continue;
    CStringArray parts;
    SplitString(pSection->strName, "-", parts);
    CMenu* pTarget = pRoot;
    // Part 0 is the section prefix, so the popup path starts at part 1.
    for (INT_PTR p = 1; p < parts.GetSize() && pTarget; ++p) {
      BOOL bAdded = FALSE;
      // Handles are compared because different CMenu objects can stand for the same menu.
      const BOOL bHere = pTarget->GetSafeHmenu() == pMenu->GetSafeHmenu();
      pTarget = FindOrAddPopup(pTarget, parts[p], bHere ? int(pCmdUI->m_nIndex + 1) : 0, &bAdded);
      if (bAdded && bHere) ++pCmdUI->m_nIndex;
    }
    if (!pTarget || pTarget == pRoot) continue;
    if (pTarget->GetSafeHmenu() == pMenu->GetSafeHmenu()) {
      // AddSectionKeys expects an insert position, so the index is moved forward for the call and
      // back afterwards. From 3, two keys go to 4 and 5, the index becomes 6 and ends at 5, the
      // last one placed.
      ++pCmdUI->m_nIndex;
      AddSectionKeys(pTarget, pSection->keys, nNextId, pCmdUI, TRUE);
      --pCmdUI->m_nIndex;
    } else {
      AddSectionKeys(pTarget, pSection->keys, nNextId, pCmdUI, FALSE);
    }
  }
  pCmdUI->m_nIndexMax = pMenu->GetMenuItemCount();
}

BOOL FindInfoMenuLink(UINT nID, LPCSTR pszInfoTree, CString& strSection, CString& strKey, CString& strValue) {
  const BOOL bCustom = nID >= kCustomFirst;
  if (nID < kNewsFirst) return FALSE;
  // The sections each builder lists, in file order, and their keys but the separators, with
  // ids from the builder's first one: the same walk that numbered the items.
  UINT nNextId = bCustom ? kCustomFirst : kNewsFirst;
  for (const InfoSection& section : ReadInfoTree(pszInfoTree)) {
    if (!(bCustom ? IsCustomSection(section) : IsNewsSection(section))) continue;
    for (const CString& strEntry : section.keys) {
      if (strEntry == TEXT_SEPARATOR_KEY) continue;
      // The counter advances for each key passed, so 28516 stops at the third news key. When
      // nothing matches, the output strings are left untouched.
      if (nNextId++ != nID) continue;
      char szValue[2048] = "";
      ::GetPrivateProfileString(section.strName, strEntry, "", szValue, sizeof szValue, pszInfoTree);
      strSection = section.strName;
      strKey = strEntry;
      strValue = szValue;
      return TRUE;
    }
  }
  return FALSE;
}

// ---------------------------------------------------------------------------------------------
// External programs and templates

BOOL ReadExternalProgramEntry(UINT nID, ExternalProgramEntry& entry) {
  ProgramEntry program;
  // An empty result means there is no such program, and entry keeps what the caller had in it.
  if (GetExternalProgramEntryById(nID, &program).IsEmpty()) return FALSE;
  // "无" stands for an empty field.
  auto field = [](const CString& s) { return s == TEXT_NONE ? CString() : s; };
  entry.strTitle = field(program.title);
  entry.strCommand = field(program.command);
  entry.strParameters = field(program.parameters);
  entry.strIdentifier = field(program.identifier);
  entry.strFolder = field(program.folder);
  entry.dwFlags = program.flags;
  return TRUE;
}

void BuildToolsMenu(CCmdUI* pCmdUI) {
  CMenu* pMenu = pCmdUI->m_pMenu;
  if (!pMenu || pCmdUI->m_pSubMenu) return;
  // Clears the whole id range, so programs added at an earlier opening are not listed twice.
  for (UINT nID = kToolsFirst; nID <= kToolsLast; ++nID) pMenu->DeleteMenu(nID, MF_BYCOMMAND);
  const int nAdded = FillExternalProgramMenu(pMenu);
  if (nAdded > 0) {
    // The added items take the place of the removed one: from index 2, three programs leave the
    // walk at 4.
    SetWalk(pCmdUI, int(pCmdUI->m_nIndex) + nAdded - 1);
    return;
  }
  // No program: the separator before the placeholder goes too.
  const int nCount = int(pMenu->GetMenuItemCount());
  // GetMenuItemID gives 0 for a separator, so a last item of another kind is kept.
  if (nCount > 0 && pMenu->GetMenuItemID(nCount - 1) == 0) pMenu->DeleteMenu(UINT(nCount - 1), MF_BYPOSITION);
  SetWalk(pCmdUI, int(pCmdUI->m_nIndex) - 2);
}

void BuildStyleMenu(CCmdUI* pCmdUI, UINT nPlaceholder) {
  CMenu* pMenu = pCmdUI->m_pMenu;
  if (!pMenu || pCmdUI->m_pSubMenu) return;
  while (pMenu->GetMenuItemCount() > pCmdUI->m_nIndex) pMenu->DeleteMenu(pCmdUI->m_nIndex, MF_BYPOSITION);
  CString strColour, strFont, strKey;
  // Without the public data the names stay empty, and no named template gets a check mark.
  if (CPublicData* pData = GetPublicData()) pData->LoadTemplateChoice(strColour, strFont, strKey);
  const BOOL bColour = nPlaceholder == kColourPlaceholder;
  CStringArray names;
  GetDisplayTemplateNames(names, !bColour);
  if (bColour && names.GetSize() > 0) pMenu->AppendMenu(MF_SEPARATOR);
  // Nine colours use 28880 to 28888 and stay below the font ids, which run from 28890 to 28899.
  const INT_PTR nMax = bColour ? 9 : 10;
  const CString& strCurrent = bColour ? strColour : strFont;
  for (INT_PTR i = 0; i < names.GetSize() && i < nMax; ++i) {
    const UINT nFlags = MF_STRING | (names[i].CompareNoCase(strCurrent) == 0 ? MF_CHECKED : 0);
    pMenu->AppendMenu(nFlags, (bColour ? kColourFirst : kFontFirst) + UINT(i), names[i]);
  }
  SetWalk(pCmdUI, int(pMenu->GetMenuItemCount()) - 1);
}

void TrimWindowArrangeMenu(CCmdUI* pCmdUI) {
  CMenu* pMenu = pCmdUI->m_pMenu;
  if (!pMenu || pCmdUI->m_pSubMenu) return;
  // The pages are maximised in this frame: new window and cascade go, but only once, so that
  // opening the menu again does not eat the items after them.
  if (pMenu->GetMenuItemCount() < 2 || pMenu->GetMenuItemID(0) != 57613) return;
  pMenu->DeleteMenu(0, MF_BYPOSITION);
  // Position 0 again, since the second item moved up when the first was deleted.
  pMenu->DeleteMenu(0, MF_BYPOSITION);
  // Two items before the walk are gone. From index 1 this gives -1, which the framework steps to
  // 0, the item that is now first.
  SetWalk(pCmdUI, int(pCmdUI->m_nIndex) - 2);
}
