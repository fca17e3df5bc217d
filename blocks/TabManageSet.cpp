/*
 * Runs a dialog that pairs a source tree of markets and blocks with an ordered list of report
 * tabs, where each list item points to a ReportTabEntry. Opening it settles the category, builds
 * the tree and loads the list; a tree item's text and data then pass through OnAdd and
 * DefinitionFor to become a definition text. Adding, moving, deleting, restoring and property
 * changes touch memory alone, and OnOK turns the list, in its shown order, into m_arrTabs or a
 * section of the user's tab file. m_strCategory has to agree with the category box, because it
 * picks the section that is read and written.
 */
#include "blocks/TabManageSet.h"

#include <algorithm>

#include "blocks/BlockMessages.h"
#include "blocks/TabPropertySet.h"
#include "blocks/res/BlockIds.h"
#include "chartlib/display/PublicData.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/settings/WriteReadStandardConfig.h"

namespace {

// FillComboFrom compares this with section names read from the tab files, so the bytes must equal
// those stored there. A match keeps the section out of the category box.
#define TEXT_STYLE_SECTION "\xB9\xC9\xC6\xB1\xB7\xE7\xB8\xF1"  // 股票风格
#define TEXT_MARKET_NAME "\xCA\xD0\xB3\xA1\xC3\xFB"             // 市场名
#define TEXT_ALL "\xC8\xAB\xB2\xBF"                             // 全部
#define TEXT_ALL_BLOCKS "\xCB\xF9\xD3\xD0\xB0\xE5\xBF\xE9"      // 所有板块
#define TEXT_SYSTEM_BLOCKS "\xCF\xB5\xCD\xB3\xB0\xE5\xBF\xE9"   // 系统板块
#define TEXT_BLOCK_CATEGORIES "\xB0\xE5\xBF\xE9\xB7\xD6\xC0\xE0"  // 板块分类
#define TEXT_PICK_TAB "\xC7\xEB\xD1\xA1\xD4\xF1\xD2\xAA\xC9\xE8\xD6\xC3\xB5\xC4Tab"  // 请选择要设置的Tab
// 保存%s失败，原文件未改动。
#define TEXT_SAVE_FAILED "\xB1\xA3\xB4\xE6%s\xCA\xA7\xB0\xDC\xA3\xAC\xD4\xAD\xCE\xC4\xBC\xFE\xCE\xB4\xB8\xC4\xB6\xAF\xA1\xA3"

struct SectionName {
  LPCSTR section;
  LPCSTR shown;
};
// The section name in the tab files, then the text shown for it in the category box. DefinitionFor
// also reads the section name as a hexadecimal number, so 5000 gives group 0x5000.
const SectionName kCategories[] = {
    {"1000", "\xBB\xA6\xC9\xEE\xB9\xC9\xC6\xB1"},  // 沪深股票
    {"2000", "\xCF\xE3\xB8\xDB\xB9\xC9\xCA\xD0"},  // 香港股市
    {"4000", "\xB9\xFA\xC4\xDA\xC6\xDA\xBB\xF5"},  // 国内期货
    {"5000", "\xB9\xFA\xBC\xCA\xD6\xB8\xCA\xFD"},  // 国际指数
    {"8000", "\xCD\xE2\xBB\xE3\xCA\xD0\xB3\xA1"},  // 外汇市场
};

// The pieces DefinitionFor joins for a market group. The market text ends with a semicolon and the
// popup text starts with one, because the word goes between them. The word is also the text of a
// tree root and is searched for inside category names.
struct MarketRoot {
  LPCSTR word;
  int group;
  LPCSTR market;
  LPCSTR popup;
};
// The popup numbers are codes of the popup table in the properties dialog. The 0x8000 group is
// widened with its sign, like the item data of its sub-types, so comparisons mask with 0xF000,
// which gives 0x8000 in either form.
const MarketRoot kMarketRoots[] = {
    {"\xB9\xC9\xC6\xB1", 0x1000, "1101;", ";1"},  // 股票
    {"\xB8\xDB\xB9\xC9", 0x2000, "2300;", ";2"},  // 港股
    {"\xC6\xDA\xBB\xF5", 0x4000, "4100;", ";4"},  // 期货
    {"\xCD\xE2\xC5\xCC", 0x5000, "5100;", ";8"},  // 外盘
    {"\xCD\xE2\xBB\xE3", int(SHORT(0x8000)), "8100;", ";10"},  // 外汇
};

BOOL IsMarketWord(const CString& strText) {
  for (const MarketRoot& root : kMarketRoots)
    if (strText == root.word) return TRUE;
  return FALSE;
}

CString TrimmedName(const MarketSubType& sub) {
  // strnlen stops at the end of the array, so a name that fills it without a terminator is still
  // read within bounds.
  CString strName(sub.m_szName, int(strnlen(sub.m_szName, sizeof sub.m_szName)));
  return strName.Trim();
}

// Calls back with every offered sub-type (name, market type) of a market group (0: all),
// in the market map's order, then the index market's extra sub-types.
template <class F>
void ForEachOfferedSubType(int nGroup, F&& callback) {
  auto offer = [&](const MarketInfo& market, int k) {
    const MarketSubType& sub = market.m_SubTypes[k];
    const CString strName = TrimmedName(sub);
    if (strName.IsEmpty() || sub.m_nFirstIndex <= 0 || market.m_nCommandIds[k] <= 0) return;
    // The top hexadecimal digit decides: group 0x2000 accepts type 0x2300 and refuses 0x1101.
    if (nGroup != 0 && (sub.m_wType & 0xF000) != (nGroup & 0xF000)) return;
    callback(strName, sub.m_wType);
  };
  for (MarketInfo* pMarket : GetAllMarketInfos()) {
    if (!pMarket || pMarket->m_wType == 0x1400 || pMarket->m_wType == 0xF000) continue;
    // The clamp keeps a wrong count in the record from driving the loop past MARKET_MAX_SUBTYPES.
    const int nSubTypes = std::clamp<int>(pMarket->m_nSubTypeCount, 0, MARKET_MAX_SUBTYPES);
    for (int k = 0; k < nSubTypes; ++k) offer(*pMarket, k);
  }
  // These places are read by fixed number, not by the market's count, so the record must first
  // prove to be the 0x1140 one.
  const MarketInfo* pIndex = GetMarketInfo(0x1140);
  if (pIndex && pIndex->m_wType == 0x1140 && pIndex->m_nSubTypeCount > 0)
    for (int k = 30; k <= 35; ++k) offer(*pIndex, k);
}

}  // namespace

CString SystemReportTabPath() { return GetPathOfType(PATH_SETTING, 0) + "ReportTab.ini"; }
CString UserReportTabPath() { return GetPathOfType(PATH_SETTING, 0) + "ReportTabUsr.ini"; }

IMPLEMENT_DYNAMIC(CMekTabManageSet, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CMekTabManageSet, CQevBaseDialog)
  ON_BN_CLICKED(IDC_TABMAN_ADD, OnAdd)
  ON_BN_CLICKED(IDC_TABMAN_DELETE, OnDelete)
  ON_BN_CLICKED(IDC_TABMAN_DELETE_ALL, OnDeleteAll)
  ON_BN_CLICKED(IDC_TABMAN_UP, OnUp)
  ON_BN_CLICKED(IDC_TABMAN_DOWN, OnDown)
  ON_BN_CLICKED(IDC_TABMAN_PROPERTY, OnProperty)
  ON_BN_CLICKED(IDC_TABMAN_RESTORE, OnRestore)
  ON_BN_CLICKED(IDC_TABMAN_NEW, OnNewCategory)
  ON_CBN_SELCHANGE(IDC_TABMAN_CATEGORY, OnCategoryChange)
  ON_LBN_DBLCLK(IDC_TABMAN_LIST, OnDelete)
  ON_LBN_SETFOCUS(IDC_TABMAN_LIST, OnListFocus)
  ON_NOTIFY(NM_DBLCLK, IDC_TABMAN_TREE, OnTreeDblClk)
  ON_NOTIFY(NM_SETFOCUS, IDC_TABMAN_TREE, OnTreeFocus)
END_MESSAGE_MAP()

CMekTabManageSet::CMekTabManageSet(CWnd* pParent) : CQevBaseDialog(IDD_TAB_MANAGE, pParent) {}

CMekTabManageSet::~CMekTabManageSet() {
  // List items merely borrow these entries, and removing a tab leaves its entry in m_entries, so
  // this is the one place that frees them.
  for (INT_PTR i = 0; i < m_entries.GetSize(); ++i) delete static_cast<ReportTabEntry*>(m_entries[i]);
  m_entries.RemoveAll();
}

void CMekTabManageSet::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TABMAN_LIST, m_listTabs);
  DDX_Control(pDX, IDC_TABMAN_CATEGORY, m_comboCategory);
  DDX_Control(pDX, IDC_TABMAN_TREE, m_treeSource);
  // In list mode the box is hidden and never filled, so reading it would overwrite m_strCategory
  // with nothing useful.
  if (m_nMode == 0) DDX_CBString(pDX, IDC_TABMAN_CATEGORY, m_strCategory);
}

// A category outside kCategories is its own section name. Names made up by the user therefore pass
// through this and CategoryOfSection unchanged.
CString CMekTabManageSet::SectionOfCategory(const CString& strCategory) {
  for (const SectionName& entry : kCategories)
    if (strCategory == entry.shown) return entry.section;
  return strCategory;
}

CString CMekTabManageSet::CategoryOfSection(const CString& strSection) {
  for (const SectionName& entry : kCategories)
    if (strSection == entry.section) return entry.shown;
  return strSection;
}

// Builds fields separated by semicolons: 82, the page flag, the market, a word or block name and,
// for some items, a popup code. In 沪深股票 the word 股票 gives group 0x1000, so the item 全部 becomes
// 82;8100;1101;股票;1.
CString CMekTabManageSet::DefinitionFor(const CString& strText, int nData, const CString& strCategory) {
  // The category's market: by its market word, else by its section's number.
  int nGroup = -1;
  // The first matching word wins, because nGroup is then no longer -1. 国际指数 contains none of the
  // words, so its section 5000 is parsed instead and gives 0x5000.
  for (const MarketRoot& root : kMarketRoots)
    if (nGroup == -1 && strCategory.Find(root.word) >= 0) nGroup = root.group;
  if (nGroup == -1) nGroup = int(SHORT(WORD(strtoul(SectionOfCategory(strCategory), nullptr, 16))));
  // A category with neither a market word nor a number matches no group below and keeps this
  // market, with an empty word and popup.
  CString strMarket = "1101;", strWord, strPopup;
  for (const MarketRoot& root : kMarketRoots)
    if ((nGroup & 0xF000) == (root.group & 0xF000)) {
      strMarket = root.market;
      strWord = root.word;
      strPopup = root.popup;
    }
  if (strText == TEXT_ALL) return "82;8100;" + strMarket + strWord + strPopup;
  if (strText == BLOCK_TEXT_OWN) return "82;300;;40";
  if (strText == TEXT_SYSTEM_BLOCKS) return "82;200;" + strMarket + strWord + ";20";
  // BuildTree gives -1 to items that are not a market or sub-type, so such an item is identified
  // by its text in the fourth field.
  if (nData == -1) return "82;200;" + strMarket + strText;
  CString strType;
  // A type from 0x8000 up is negative here and prints with eight digits: 0x8100 becomes ffff8100,
  // which Right(4) cuts back to 8100.
  strType.Format("%0x", unsigned(int(SHORT(WORD(nData)))));
  return "82;8100;" + strType.Right(4) + ";" + strWord;
}

BOOL CMekTabManageSet::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  if (m_nMode == 0) {
    // Must run before FillList, since it may change m_strCategory to a category that the files
    // really hold.
    FillCategoryCombo();
  } else {
    for (int nId : {IDC_TABMAN_CATEGORY, IDC_TABMAN_RESTORE, IDC_TABMAN_NEW}) GetDlgItem(nId)->ShowWindow(SW_HIDE);
  }
  BuildTree();
  FillList();
  // Properties works on a list item, so the button stays off until OnListFocus turns it on;
  // OnTreeFocus turns it off again.
  GetDlgItem(IDC_TABMAN_PROPERTY)->EnableWindow(FALSE);
  return TRUE;
}

// The result counts the style section too, although it is not added, so a file can count as filled
// while the box stays empty.
int CMekTabManageSet::FillComboFrom(const CString& strFile) {
  m_comboCategory.ResetContent();
  CStringArray sections;
  ReadIniSectionKeys(nullptr, sections, strFile);
  for (INT_PTR i = 0; i < sections.GetSize(); ++i)
    if (sections[i] != TEXT_STYLE_SECTION) m_comboCategory.AddString(CategoryOfSection(sections[i]));
  return int(sections.GetSize());
}

// The user's file is preferred when it has a section at all. If the wanted category is not in it,
// the box is refilled from the system file, provided that one has sections; failing that too, the
// first item is taken.
void CMekTabManageSet::FillCategoryCombo() {
  const BOOL bUser = FillComboFrom(UserReportTabPath()) > 0;
  if (!bUser) FillComboFrom(SystemReportTabPath());
  int nFound = m_comboCategory.FindString(-1, m_strCategory);
  if (nFound == CB_ERR && bUser) {
    CStringArray sections;
    if (ReadIniSectionKeys(nullptr, sections, SystemReportTabPath()) && sections.GetSize() > 0) {
      FillComboFrom(SystemReportTabPath());
      nFound = m_comboCategory.FindString(-1, m_strCategory);
    }
  }
  if (nFound == CB_ERR && m_comboCategory.GetCount() > 0) nFound = 0;
  // The list shows the category the box shows, which is the one OK writes.
  if (nFound != CB_ERR) {
    m_comboCategory.SetCurSel(nFound);
    // FindString accepts a prefix, so the item's full text is read back to make m_strCategory name
    // an actual category.
    m_comboCategory.GetLBText(nFound, m_strCategory);
  }
}

// m_entries owns the new entry and the list item holds a plain pointer to it. InsertString does
// not sort, so the given position is kept and the item count as position appends.
int CMekTabManageSet::AddTab(int nPos, const CString& strText, const CString& strDefinition, const CString& strCaption) {
  const int nItem = m_listTabs.InsertString(nPos, strText);
  auto* pEntry = new ReportTabEntry{strDefinition, strCaption};
  m_entries.Add(pEntry);
  m_listTabs.SetItemDataPtr(nItem, pEntry);
  return nItem;
}

void CMekTabManageSet::FillList(BOOL bSystemOnly) {
  m_listTabs.ResetContent();
  std::vector<std::pair<CString, CString>> tabs;
  if (m_nMode == 0) {
    const CString strSection = SectionOfCategory(m_strCategory);
    CString strFile = UserReportTabPath();
    CStringArray keys;
    // A user section without keys is treated like a missing one. Saving an empty list therefore
    // brings the system tabs back the next time this category is loaded.
    if (bSystemOnly || !CPublicData::ReadSectionKeys(strSection, keys, strFile, "") || keys.GetSize() == 0) {
      keys.RemoveAll();
      strFile = SystemReportTabPath();
      CPublicData::ReadSectionKeys(strSection, keys, strFile, "");
    }
    for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
      CString strValue;
      if (CPublicData::ReadProfileString(strSection, keys[i], strValue, strFile, "")) tabs.emplace_back(keys[i], strValue);
    }
  } else {
    for (INT_PTR i = 0; i < m_arrTabs.GetSize(); ++i) {
      CStringArray parts;
      if (SplitString(m_arrTabs[i], "=", parts) >= 2) tabs.emplace_back(parts[0], parts[1]);
    }
  }
  int nPos = 0;
  for (const auto& [strCaption, strDefinition] : tabs) {
    CStringArray fields;
    if (CPublicData::SplitText(strDefinition, ";", fields) < 3) continue;
    CString strText = strCaption;
    // Such a caption is shown as the sub-type named by the third field: 1101 looks in market
    // 0x1100 for the place of 0x1101. A comma means several types, so there is no single name to
    // show. The original caption still goes to AddTab, which keeps the key unchanged when saving.
    if (strCaption.Find(TEXT_MARKET_NAME) >= 0 && fields[2].Find(',') < 0) {
      const WORD wType = WORD(strtoul(fields[2], nullptr, 16));
      const MarketInfo* pMarket = GetMarketInfo(WORD(wType & 0xFFF0));
      const int nIndex = GetSubTypeIndex(wType);
      if (pMarket && nIndex < std::clamp<int>(pMarket->m_nSubTypeCount, 0, MARKET_MAX_SUBTYPES))
        strText = TrimmedName(pMarket->m_SubTypes[nIndex]);
    }
    AddTab(nPos++, strText, strDefinition, strCaption);
  }
}

// Item data tells DefinitionFor what was picked: the market type widened with its sign for markets
// and sub-types, -1 for the rest. The order of the add calls is the order on screen, as items go
// in last.
void CMekTabManageSet::BuildTree() {
  CImageList* pImages = new CImageList;
  if (pImages->Create(28601, 16, 0, RGB(0, 128, 128))) {
    m_treeSource.SetImageList(pImages, TVSIL_NORMAL);
    // A tree control does not free its image list, so the dialog holds it. The new list is already
    // set when reset frees an earlier one.
    m_ownedImages.reset(pImages);
  } else {
    delete pImages;
  }
  auto add = [&](LPCSTR pszText, HTREEITEM hParent, int nData, int nImage = 0) {
    HTREEITEM hItem = m_treeSource.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, pszText, nImage,
                                              nImage, 0, 0, LPARAM(nData), hParent, TVI_LAST);
    return hItem;
  };
  CStringArray files, own;
  GetPublicData()->GetBlockList(BLOCK_LIST_FILES, &files, nullptr, "");
  GetPublicData()->GetBlockList(BLOCK_LIST_USER, &own, nullptr, "");
  HTREEITEM hAll = add(TEXT_ALL, TVI_ROOT, -1);
  add(BLOCK_TEXT_OWN, hAll, -1);
  add(TEXT_SYSTEM_BLOCKS, hAll, -1);
  ForEachOfferedSubType(0, [&](const CString& strName, WORD wType) { add(strName, hAll, int(SHORT(wType))); });
  for (INT_PTR i = 0; i < files.GetSize(); ++i) add(files[i], hAll, -1);
  HTREEITEM hBlocks = add(TEXT_ALL_BLOCKS, TVI_ROOT, -1);
  add(BLOCK_TEXT_OWN, hBlocks, -1);
  add(TEXT_SYSTEM_BLOCKS, hBlocks, -1);
  for (INT_PTR i = 0; i < files.GetSize(); ++i) add(files[i], hBlocks, -1);
  HTREEITEM hSystem = add(TEXT_SYSTEM_BLOCKS, TVI_ROOT, -1);
  CStringArray sections;
  CPublicData::ReadSectionKeys(nullptr, sections, SystemCataloguePath(), "");
  for (INT_PTR s = 0; s < sections.GetSize(); ++s) {
    if (sections[s] == BLOCK_TEXT_USER_CATEGORY) continue;
    HTREEITEM hSection = add(sections[s], hSystem, -1, 9);
    CStringArray keys;
    CPublicData::ReadSectionKeys(sections[s], keys, SystemCataloguePath(), "");
    for (INT_PTR k = 0; k < keys.GetSize(); ++k) add(keys[k], hSection, -1, 9);
  }
  HTREEITEM hOwn = add(BLOCK_TEXT_OWN, TVI_ROOT, -1);
  for (INT_PTR i = 0; i < own.GetSize(); ++i) add(own[i], hOwn, -1);
  for (const MarketRoot& root : kMarketRoots) {
    HTREEITEM hRoot = add(root.word, TVI_ROOT, root.group);
    ForEachOfferedSubType(root.group, [&](const CString& strName, WORD wType) { add(strName, hRoot, int(SHORT(wType))); });
  }
}

void CMekTabManageSet::OnAdd() {
  HTREEITEM hItem = m_treeSource.GetSelectedItem();
  if (!hItem) return;
  const BOOL bChildren = m_treeSource.ItemHasChildren(hItem);
  const CString strText = m_treeSource.GetItemText(hItem);
  const int nData = int(m_treeSource.GetItemData(hItem));
  // A market root is refused when it has no sub-types below it; with children it can be added and
  // carries its group number as data.
  if ((!bChildren && IsMarketWord(strText)) || strText == TEXT_ALL_BLOCKS || strText == TEXT_BLOCK_CATEGORIES) return;
  // The search ignores letter case. A tab already in the list is selected instead of being added
  // twice.
  const int nFound = m_listTabs.FindStringExact(-1, strText);
  if (nFound != LB_ERR) {
    m_listTabs.SetCurSel(nFound);
    return;
  }
  const int nItem = AddTab(m_listTabs.GetCount(), strText, "", strText);
  // Brings m_strCategory up to date from the box before DefinitionFor derives the market from it.
  UpdateData(TRUE);
  static_cast<ReportTabEntry*>(m_listTabs.GetItemDataPtr(nItem))->definition = DefinitionFor(strText, nData, m_strCategory);
  m_listTabs.SetCurSel(nItem);
}

void CMekTabManageSet::OnDelete() {
  const int k = m_listTabs.GetCurSel();
  if (k == LB_ERR) return;
  m_listTabs.DeleteString(k);
  // This is the count after the deletion. Removing the last of three items (k = 2) leaves n = 2
  // and selects item 1; an emptied list selects nothing.
  const int n = m_listTabs.GetCount();
  if (k + 1 < n) m_listTabs.SetCurSel(k + 1);
  else if (k + 1 == n) m_listTabs.SetCurSel(k);
  else if (k > 0) m_listTabs.SetCurSel(k - 1);
}

void CMekTabManageSet::OnDeleteAll() {
  if (m_listTabs.GetCount() > 0) m_listTabs.ResetContent();
}

// Texts and pointers are read first, because deleting an item loses both. Each deletion is
// followed by an insertion at the same place, so the count is restored and nSecond still names the
// right item.
void CMekTabManageSet::Swap(int nFirst, int nSecond) {
  CString strFirst, strSecond;
  m_listTabs.GetText(nFirst, strFirst);
  m_listTabs.GetText(nSecond, strSecond);
  void* pFirst = m_listTabs.GetItemDataPtr(nFirst);
  void* pSecond = m_listTabs.GetItemDataPtr(nSecond);
  m_listTabs.DeleteString(nFirst);
  m_listTabs.InsertString(nFirst, strSecond);
  m_listTabs.SetItemDataPtr(nFirst, pSecond);
  m_listTabs.DeleteString(nSecond);
  m_listTabs.InsertString(nSecond, strFirst);
  m_listTabs.SetItemDataPtr(nSecond, pFirst);
  // The selection follows the moved tab: OnUp on item 2 calls Swap(2, 1) and leaves item 1
  // selected, so repeated clicks keep moving it.
  m_listTabs.SetCurSel(nSecond);
}

void CMekTabManageSet::OnUp() {
  const int k = m_listTabs.GetCurSel();
  if (k != LB_ERR && k > 0) Swap(k, k - 1);
}

void CMekTabManageSet::OnDown() {
  const int k = m_listTabs.GetCurSel();
  if (k != LB_ERR && k + 1 < m_listTabs.GetCount()) Swap(k, k + 1);
}

void CMekTabManageSet::OnProperty() {
  UpdateData(TRUE);
  const int k = m_listTabs.GetCurSel();
  if (k == LB_ERR) {
    BlockMessageBox(this, TEXT_PICK_TAB, BLOCK_TEXT_PROMPT, MB_OK);
    return;
  }
  auto* pEntry = static_cast<ReportTabEntry*>(m_listTabs.GetItemDataPtr(k));
  MekTabPropertySet dialog(this);
  // The shown text, not the caption, goes in as the name, and the properties dialog writes it into
  // the fourth field.
  m_listTabs.GetText(k, dialog.m_strName);
  dialog.m_strDefinition = pEntry ? pEntry->definition : CString();
  if (dialog.DoModal() == IDOK && pEntry) pEntry->definition = dialog.m_strDefinition;
}

void CMekTabManageSet::OnCategoryChange() {
  const int nItem = m_comboCategory.GetCurSel();
  if (nItem == CB_ERR) return;
  // The text is fetched by index because an editable box may still hold the old text during this
  // notification. Reloading the list then drops unsaved changes to the previous category.
  m_comboCategory.GetLBText(nItem, m_strCategory);
  FillList();
}

void CMekTabManageSet::OnNewCategory() {
  CNewTabDlg dialog(this);
  if (dialog.DoModal() != IDOK) return;
  // Only the same name (letter case aside) is the same category: a new "沪深" is its own.
  int nItem = m_comboCategory.FindStringExact(-1, dialog.m_strNewName);
  if (nItem == CB_ERR) nItem = m_comboCategory.AddString(dialog.m_strNewName);
  m_comboCategory.SetCurSel(nItem);
  m_comboCategory.GetLBText(nItem, m_strCategory);
  // A name without a section in either file gives an empty list; its section comes into being when
  // OnOK writes it.
  FillList();
}

// Loads the system file's tabs into the list without touching the user's file, so Cancel still
// undoes it.
void CMekTabManageSet::OnRestore() {
  if (m_comboCategory.GetCurSel() == CB_ERR) return;
  FillList(TRUE);
}

// A zero result lets the tree also do its own double-click action, expanding or collapsing the
// item.
void CMekTabManageSet::OnTreeDblClk(NMHDR*, LRESULT* pResult) {
  OnAdd();
  *pResult = 0;
}

void CMekTabManageSet::OnTreeFocus(NMHDR*, LRESULT* pResult) {
  GetDlgItem(IDC_TABMAN_PROPERTY)->EnableWindow(FALSE);
  *pResult = 0;
}

void CMekTabManageSet::OnListFocus() { GetDlgItem(IDC_TABMAN_PROPERTY)->EnableWindow(TRUE); }

void CMekTabManageSet::OnOK() {
  UpdateData(TRUE);
  const int n = m_listTabs.GetCount();
  if (m_nMode != 0) {
    m_arrTabs.RemoveAll();
    for (int i = 0; i < n; ++i) {
      auto* pEntry = static_cast<ReportTabEntry*>(m_listTabs.GetItemDataPtr(i));
      if (!pEntry) continue;
      CString strText;
      strText.Format("%s=%s", pEntry->caption.GetString(), pEntry->definition.GetString());
      m_arrTabs.Add(strText);
    }
    EndDialog(IDOK);
    return;
  }
  // The section is replaced in one write: a failed write leaves the file as it was.
  std::string entries;
  for (int i = 0; i < n; ++i) {
    auto* pEntry = static_cast<ReportTabEntry*>(m_listTabs.GetItemDataPtr(i));
    // A tab with an empty definition is not saved here, whereas list mode above passes it back.
    if (!pEntry || pEntry->definition.IsEmpty()) continue;
    entries += std::string(pEntry->caption.GetString()) + "=" + pEntry->definition.GetString();
    entries += '\0';
  }
  // The section call expects a null after each key=value text and one more at the end: A=x, null,
  // B=y, null, null.
  entries += '\0';
  const CString strFile = UserReportTabPath();
  // Other sections of the file are left alone. On failure the dialog stays open with its list
  // intact, so OK can be tried again.
  if (!WritePrivateProfileSection(SectionOfCategory(m_strCategory), entries.data(), strFile)) {
    WriteQuelboError("TabManageSet", __LINE__, "report tabs not saved: " + strFile);
    CString strText;
    strText.Format(TEXT_SAVE_FAILED, "ReportTabUsr.ini");
    BlockMessageBox(this, strText, BLOCK_TEXT_PROMPT, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  EndDialog(IDOK);
}
