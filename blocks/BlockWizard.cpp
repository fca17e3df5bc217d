/*
 * Runs a two-step wizard that picks or names a block and then edits its list of securities. The
 * first page leaves the category, the block name and the new-block flag in its members; OnNext
 * reads the name and loads that block into the second page. There securities move between a found
 * list and a selected list, with m_selectedIndex mirroring the selected texts for quick lookup.
 * Nothing is written until OnOK, which checks a new name, replaces the block file and then enters
 * a new block in a catalogue.
 */
#include "blocks/BlockWizard.h"

#include <algorithm>

#include "blocks/BlockMessages.h"
#include "blocks/res/BlockIds.h"
#include "chartlib/data/DataProvider.h"
#include "chartlib/display/PublicData.h"
#include "core/base/Paths.h"
#include "core/info/BlockFileReader.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/securities/PageParams.h"

namespace {

#define TEXT_STEP_BLOCK "\xD1\xA1\xD4\xF1\xB0\xE5\xBF\xE9"    // 选择板块
#define TEXT_STEP_STOCKS "\xD1\xA1\xD4\xF1\xB9\xC9\xC6\xB1"   // 选择股票
#define TEXT_MAINTAIN "\xCE\xAC\xBB\xA4"                       // 维护
#define TEXT_NEW_BLOCK "\xD0\xC2\xBD\xA8\xB0\xE5\xBF\xE9"     // 新建板块
#define TEXT_ALL "\xC8\xAB\xB2\xBF"                            // 全部
#define TEXT_ASK_BLOCK "\xC7\xEB\xCA\xE4\xC8\xEB\xBB\xF2\xD1\xA1\xD4\xF1\xCE\xAC\xBB\xA4\xB5\xC4\xB0\xE5\xBF\xE9"  // 请输入或选择维护的板块

// The all-securities classes of the Shanghai record, offered after the markets' own sub-types.
constexpr WORD kClassesMarket = 0x1140;
constexpr int kFirstClass = 30;
// The limit is exclusive, so the classes run from 30 to 35. FillMarkets starts at the larger of 30
// and the market's own count: with a count of 33 it adds 33 to 35, and so repeats none already
// offered.
constexpr int kClassLimit = 36;

struct CategoryRow {
  LPCSTR text;
  WORD group;
};
const CategoryRow kCategories[] = {
    {"\xB9\xC9\xC6\xB1", 0x1000},  // 股票
    {"\xB8\xDB\xB9\xC9", 0x2000},  // 港股
    {"\xC6\xDA\xBB\xF5", 0x4000},  // 期货
    {"\xCD\xE2\xC5\xCC", 0x5000},  // 外盘
    {"\xCD\xE2\xBB\xE3", 0x8000},  // 外汇
};

// Folds only A to Z, without regard to locale. Keys put into an index and keys looked up both pass
// through here, so they compare alike.
std::string Lower(const CString& text) {
  std::string s(text.GetString(), size_t(text.GetLength()));
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

using TextIndex = std::multiset<std::string>;

// Whether a text of the index begins with the key (a list box's FindString); `at` is where
// the key goes in the index.
bool IndexHasPrefix(const TextIndex& index, const std::string& key, TextIndex::const_iterator* at) {
  // Markets list their securities in code order: a key after the last one needs no search,
  // as any text that begins with it would sort after it.
  if (index.empty() || *index.rbegin() < key) {
    *at = index.end();
    // With "600010 b" as the last text, the key "600011 c" ends here and belongs at the end.
    return false;
  }
  *at = index.lower_bound(key);
  // Texts that begin with the key sort together from its lower bound, so testing the first is
  // enough. With "600000 a" and "600010 b" in the index, "600000" matches; "600005" lands on
  // "600010 b", which does not match but marks the place to insert.
  return *at != index.end() && (*at)->compare(0, key.size(), key) == 0;
}


}  // namespace

// ---- Step 1: the block -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(MEKBlockPPageBlock, CQevBaseDialog)
  ON_MESSAGE(CQevListCtrlBase::kReportMessage, OnListNotify)
  ON_BN_CLICKED(IDC_WIZ_NEW_BLOCK, OnNewBlock)
END_MESSAGE_MAP()

MEKBlockPPageBlock::MEKBlockPPageBlock() : CQevBaseDialog(IDD_BLOCK_PAGE_BLOCK, nullptr) {}

void MEKBlockPPageBlock::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_WIZ_CATEGORIES, m_listCategories);
  DDX_Control(pDX, IDC_WIZ_BLOCKS, m_listBlocks);
  DDX_Text(pDX, IDC_WIZ_NAME, m_strBlock);
}

BOOL MEKBlockPPageBlock::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  // The same numbers, 0x10 and 8, tell the two lists apart in OnListNotify. The lists are not
  // filled here, because the wizard sets the category and block first and then calls
  // FillCategories.
  m_listCategories.SetStyleType(0x10);
  m_listBlocks.SetStyleType(8);
  FitListColumn(m_listCategories);
  FitListColumn(m_listBlocks);
  LoadBlockFiles();
  return TRUE;
}

void MEKBlockPPageBlock::LoadBlockFiles() {
  // Cleared first, so that a reload does not double the names; a folder without block files leaves
  // the array empty.
  m_blockFiles.RemoveAll();
  WIN32_FIND_DATA data;
  HANDLE search = FindFirstFile(BlockFolderPath() + "*.blk", &data);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    // In a do loop "continue" goes to the condition, so the next file is still fetched.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    CString name = data.cFileName;
    const int dot = name.ReverseFind('.');
    // Cuts at the last dot only: "a.b.blk" becomes "a.b".
    if (dot >= 0) name = name.Left(dot);
    // The own block is kept out of this list; FillBlocks shows it as the first row of the user
    // category instead.
    if (name.IsEmpty() || name.CompareNoCase(BLOCK_TEXT_OWN) == 0) continue;
    m_blockFiles.Add(name);
  } while (FindNextFile(search, &data));
  FindClose(search);
}

void MEKBlockPPageBlock::FillCategories() {
  m_listCategories.DeleteAllItems();
  AddBlockRow(m_listCategories, BLOCK_TEXT_USER_CATEGORY);
  AddBlockRow(m_listCategories, BLOCK_TEXT_ALL_BLOCKS);
  CStringArray sections;
  CPublicData::ReadSectionKeys(nullptr, sections, SystemCataloguePath(), "");
  for (INT_PTR i = 0; i < sections.GetSize(); ++i)
    if (!sections[i].IsEmpty() && sections[i] != BLOCK_TEXT_USER_CATEGORY && sections[i] != BLOCK_TEXT_ALL_BLOCKS)
      AddBlockRow(m_listCategories, sections[i]);
  // An empty or unknown category falls back to row 0, the user category. m_strCategory is then
  // read back from the row, so that the member and the list agree.
  int nRow = 0;
  for (int i = 0; i < m_listCategories.GetItemCount(); ++i)
    if (m_listCategories.GetItemText(i, 0) == m_strCategory) nRow = i;
  m_listCategories.SetItemState(nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_listCategories.SetSelectionMark(nRow);
  m_strCategory = m_listCategories.GetItemText(nRow, 0);
  FillBlocks(m_strCategory);
}

void MEKBlockPPageBlock::FillBlocks(CString strCategory) {
  // An empty argument means the marked category; the parameter is taken by value so that it can be
  // replaced here.
  if (strCategory.IsEmpty()) {
    const int nMark = m_listCategories.GetSelectionMark();
    if (nMark >= 0) strCategory = m_listCategories.GetItemText(nMark, 0);
  }
  m_listBlocks.DeleteAllItems();
  CStringArray names;
  if (strCategory.CompareNoCase(BLOCK_TEXT_USER_CATEGORY) == 0) {
    // Added by hand so that it comes first and is there even with an empty catalogue; the loop
    // below skips it to avoid a repeat.
    names.Add(BLOCK_TEXT_OWN);
    CStringArray keys;
    CPublicData::ReadSectionKeys(BLOCK_TEXT_USER_CATEGORY, keys, UserCataloguePath(), "");
    for (INT_PTR i = 0; i < keys.GetSize(); ++i)
      if (!keys[i].IsEmpty() && keys[i] != BLOCK_TEXT_OWN) names.Add(keys[i]);
  } else if (strCategory == BLOCK_TEXT_ALL_BLOCKS) {
    // Read again each time, so that block files made since the page opened are listed.
    LoadBlockFiles();
    names.Append(m_blockFiles);
  } else {
    CStringArray keys;
    CPublicData::ReadSectionKeys(strCategory, keys, SystemCataloguePath(), "");
    for (INT_PTR i = 0; i < keys.GetSize(); ++i)
      if (!keys[i].IsEmpty()) names.Add(keys[i]);
  }
  for (INT_PTR i = 0; i < names.GetSize(); ++i) AddBlockRow(m_listBlocks, names[i]);
  // Selects the current block again after the refill. If the category does not hold it, no row is
  // selected here and m_strBlock keeps its name.
  if (m_strBlock.IsEmpty()) return;
  for (int i = 0; i < m_listBlocks.GetItemCount(); ++i) {
    if (m_listBlocks.GetItemText(i, 0) != m_strBlock) continue;
    m_listBlocks.SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_listBlocks.SetSelectionMark(i);
    m_listBlocks.EnsureVisible(i, FALSE);
    break;
  }
}

// Appends to the caller's array without clearing it.
void MEKBlockPPageBlock::GetShownBlocks(CStringArray& names) {
  for (int i = 0; i < m_listBlocks.GetItemCount(); ++i) names.Add(m_listBlocks.GetItemText(i, 0));
}

LRESULT MEKBlockPPageBlock::OnListNotify(WPARAM wParam, LPARAM lParam) {
  // For a double-click lParam is not read as a string. The text stays empty, and the low word of
  // that message matches neither list below.
  const CString strText = lParam && wParam != WM_LBUTTONDBLCLK ? *reinterpret_cast<const CString*>(lParam) : CString();
  switch (LOWORD(wParam)) {
    case 0x10:
      if (strText.IsEmpty()) break;
      GetDlgItem(IDC_WIZ_NAME)->EnableWindow(FALSE);
      // Picking a category or an existing block ends new-block mode, so the category has to be
      // chosen before the new-block button is pressed.
      m_bNewBlock = 0;
      m_strCategory = strText;
      FillBlocks(m_strCategory);
      break;
    case 8:
      if (strText.IsEmpty()) break;
      GetDlgItem(IDC_WIZ_NAME)->EnableWindow(FALSE);
      m_bNewBlock = 0;
      m_strBlock = strText;
      // The edit box must show the same name, because the wizard's UpdateData(TRUE) reads it back
      // into m_strBlock.
      SetDlgItemText(IDC_WIZ_NAME, m_strBlock);
      break;
    default:
      break;
  }
  return 0;
}

void MEKBlockPPageBlock::OnNewBlock() {
  CWnd* pEdit = GetDlgItem(IDC_WIZ_NAME);
  pEdit->EnableWindow(TRUE);
  pEdit->SetWindowText(TEXT_NEW_BLOCK);
  pEdit->SetFocus();
  // Selects the whole suggested name, so that the first key typed replaces it.
  pEdit->SendMessage(EM_SETSEL, 0, -1);
  // The typed name reaches this member later, through UpdateData in OnNext or OnOK.
  m_strBlock.Empty();
  m_bNewBlock = 1;
}

// ---- Step 2: the securities ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(MEKBlockPPageT, CQevBaseDialog)
  ON_CBN_SELCHANGE(IDC_WIZ_CATEGORY, OnCategoryChange)
  ON_CBN_SELCHANGE(IDC_WIZ_MARKET, OnMarketSelChange)
  ON_EN_CHANGE(IDC_WIZ_FIND, OnFindChange)
  ON_BN_CLICKED(IDC_WIZ_FILTER, OnFilter)
  ON_LBN_DBLCLK(IDC_WIZ_FOUND, OnFoundDoubleClick)
  ON_LBN_DBLCLK(IDC_WIZ_SELECTED, OnSelectedDoubleClick)
  ON_BN_CLICKED(IDC_WIZ_ADD, OnAdd)
  ON_BN_CLICKED(IDC_WIZ_ADD_ALL, OnAddAll)
  ON_BN_CLICKED(IDC_WIZ_REMOVE, OnRemove)
  ON_BN_CLICKED(IDC_WIZ_REMOVE_ALL, OnRemoveAll)
  ON_BN_CLICKED(IDC_WIZ_UP, OnUp)
  ON_BN_CLICKED(IDC_WIZ_DOWN, OnDown)
END_MESSAGE_MAP()

MEKBlockPPageT::MEKBlockPPageT() : CQevBaseDialog(IDD_BLOCK_PAGE_STOCKS, nullptr) {}

void MEKBlockPPageT::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_WIZ_FILTER, m_buttonFilter);
  DDX_Control(pDX, IDC_WIZ_CATEGORY, m_comboCategory);
  DDX_Control(pDX, IDC_WIZ_MARKET, m_comboMarket);
  DDX_Control(pDX, IDC_WIZ_SEARCH_BY, m_comboSearchBy);
  DDX_Control(pDX, IDC_WIZ_FIND, m_editFind);
  DDX_Control(pDX, IDC_WIZ_SELECTED, m_listSelected);
  DDX_Control(pDX, IDC_WIZ_FOUND, m_listFound);
}

BOOL MEKBlockPPageT::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  for (const CategoryRow& row : kCategories)
    m_comboCategory.SetItemData(m_comboCategory.AddString(row.text), DWORD_PTR(INT_PTR(SHORT(row.group))));
  m_comboCategory.SetCurSel(0);
  // Set by hand, since SetCurSel sends no selection-change message. FillMarkets reads it, so it
  // must come first.
  m_nGroup = 0x1000;
  FillMarkets();
  m_comboSearchBy.SetItemData(m_comboSearchBy.AddString("\xB4\xFA\xC2\xEB"), 0);  // 代码
  m_comboSearchBy.SetItemData(m_comboSearchBy.AddString("\xC3\xFB\xB3\xC6"), 1);  // 名称
  m_comboSearchBy.SetCurSel(0);
  OnMarketChange();
  return TRUE;
}

void MEKBlockPPageT::FillMarkets() {
  m_comboMarket.ResetContent();
  // Row 0 stands for all markets; Refilter recognises it by its position and not by its data.
  m_comboMarket.SetItemData(m_comboMarket.AddString(TEXT_ALL), 0);
  auto offer = [&](const MarketInfo& market, int i) {
    const MarketSubType& sub = market.m_SubTypes[i];
    const CString strName = SubTypeDisplayName(market, i);
    if (strName.IsEmpty() || sub.m_nStockCount <= 0 || !IsSameMarket(m_nGroup, sub.m_wType) || market.m_nCommandIds[i] <= 0)
      return;
    m_comboMarket.SetItemData(m_comboMarket.AddString(strName), sub.m_wType);
  };
  // Covers both loops, as names, counts and types are read straight from the shared market
  // records.
  CStockListLock lock;
  for (MarketInfo* pMarket : GetAllMarketInfos()) {
    const WORD wTable = pMarket->GetTableType();
    if (wTable == 0x1400 || wTable == 0xF000) continue;
    for (int i = 0; i < pMarket->m_nSubTypeCount && i < MARKET_MAX_SUBTYPES; ++i) offer(*pMarket, i);
  }
  // The all-securities classes, where the market's own count did not reach them.
  if (MarketInfo* pClasses = GetMarketInfo(kClassesMarket))
    for (int i = std::max<int>(kFirstClass, pClasses->m_nSubTypeCount); i < kClassLimit; ++i) offer(*pClasses, i);
  m_comboMarket.SetCurSel(0);
}

// This text also identifies a security in both lists and in m_selectedIndex, so a change of its
// form must reach every place that compares it. A security without a name shows its code alone.
CString MEKBlockPPageT::DisplayText(const StockRecord* pStock) {
  const CString strCode = pStock->GetCode();
  const CString strName = pStock->GetName();
  return strName.IsEmpty() ? strCode : strCode + " " + strName;
}

void MEKBlockPPageT::AddFound(WORD wMarketType, BOOL bFilter, int nSearchBy, const CString& strText) {
  CPtrArray stocks;
  // A type that already carries the group's bit is unchanged by the OR: 0x1140 with 0x1000 stays
  // 0x1140.
  ExpandSubType(GetDataProvider(nullptr), WORD(wMarketType | m_nGroup), stocks);
  m_listFound.SetRedraw(FALSE);
  for (INT_PTR i = 0; i < stocks.GetSize(); ++i) {
    auto* pStock = static_cast<StockRecord*>(stocks[i]);
    if (!pStock) continue;
    const CString strDisplay = DisplayText(pStock);
    if (bFilter) {
      // A search by name looks through the whole shown text, so it matches the code as well. The
      // text may stand anywhere and its case counts.
      const CString strWhere = nSearchBy == 0 ? pStock->GetCode() : strDisplay;
      if (strWhere.Find(strText) < 0) continue;
    }
    m_listFound.SetItemDataPtr(m_listFound.AddString(strDisplay), pStock);
  }
  m_listFound.SetRedraw(TRUE);
}

void MEKBlockPPageT::OnMarketChange() { Refilter(); }

void MEKBlockPPageT::Refilter() {
  m_listFound.ResetContent();
  CString strText;
  m_editFind.GetWindowText(strText);
  const BOOL bFilter = !strText.IsEmpty();
  const int nSearchBy = m_comboSearchBy.GetCurSel() > 0 ? 1 : 0;
  const int nMarket = m_comboMarket.GetCurSel();
  if (nMarket > 0) {
    AddFound(WORD(m_comboMarket.GetItemData(nMarket)), bFilter, nSearchBy, strText);
    return;
  }
  // Goes through the real markets one after another. A security that belongs to two of them can be
  // added twice here; AppendSelected later takes it once.
  for (int i = 1; i < m_comboMarket.GetCount(); ++i)
    AddFound(WORD(m_comboMarket.GetItemData(i)), bFilter, nSearchBy, strText);
}

void MEKBlockPPageT::OnCategoryChange() {
  const int nSel = m_comboCategory.GetCurSel();
  if (nSel < 0) return;
  m_nGroup = WORD(m_comboCategory.GetItemData(nSel));
  // The group must be set before this call, which selects row 0 again. That raises no message, so
  // the found list is refreshed by hand.
  FillMarkets();
  OnMarketChange();
}

BOOL MEKBlockPPageT::AppendSelected(const CString& strText, StockRecord* pStock) {
  std::string key = Lower(strText);
  TextIndex::const_iterator it;
  // Refuses a text when a selected one equals it or begins with it: "600000" is refused while
  // "600000 A" is selected.
  if (IndexHasPrefix(m_selectedIndex, key, &it)) return FALSE;
  // The list and m_selectedIndex must change together, or later duplicate tests would answer for
  // rows that are not there.
  m_listSelected.SetItemDataPtr(m_listSelected.AddString(strText), pStock);
  m_selectedIndex.emplace_hint(it, std::move(key));  // it is the first key after this one
  return TRUE;
}

void MEKBlockPPageT::AddCurrent() {
  const int nCur = m_listFound.GetCurSel();
  if (nCur < 0) return;
  CString strText;
  m_listFound.GetText(nCur, strText);
  auto* pStock = static_cast<StockRecord*>(m_listFound.GetItemDataPtr(nCur));
  // Text and pointer are read before this line, because the row and its data go with it. The
  // security leaves the found list even when AppendSelected refuses it.
  m_listFound.DeleteString(nCur);
  // Removing row 4 of five leaves four, and min(4, 3) selects the new last row; removing the only
  // row gives -1, which clears the selection.
  m_listFound.SetCurSel(std::min(nCur, m_listFound.GetCount() - 1));
  AppendSelected(strText, pStock);
  // After a refusal this selects the entry that was already there.
  m_listSelected.SelectString(-1, strText);
}

void MEKBlockPPageT::AddAll() {
  m_listSelected.SetRedraw(FALSE);
  // When the list box offers its kept items they are read directly; otherwise each row is asked
  // from the control, with the same result in the selected list.
  if (const auto* pFound = m_listFound.KeptItems()) {
    // Reserves room for the rows up front, so that the list box need not grow again and again.
    m_listSelected.InitStorage(static_cast<int>(pFound->size()), 0);
    for (const CKeptListBox::Item& item : *pFound)
      AppendSelected(item.text, reinterpret_cast<StockRecord*>(item.data));
  } else {
    const int n = m_listFound.GetCount();
    m_listSelected.InitStorage(n, 0);
    CString strText;
    for (int i = 0; i < n; ++i) {
      m_listFound.GetText(i, strText);
      AppendSelected(strText, static_cast<StockRecord*>(m_listFound.GetItemDataPtr(i)));
    }
  }
  m_listSelected.SetRedraw(TRUE);
  // Empties the whole found list, duplicates that were refused included.
  m_listFound.ResetContent();
  m_listSelected.SetCurSel(0);
}

void MEKBlockPPageT::RemoveCurrent() {
  const int nCur = m_listSelected.GetCurSel();
  if (nCur < 0) return;
  CString strText;
  m_listSelected.GetText(nCur, strText);
  void* pStock = m_listSelected.GetItemDataPtr(nCur);
  m_listSelected.DeleteString(nCur);
  m_listSelected.SetCurSel(std::min(nCur, m_listSelected.GetCount() - 1));
  // The row and its index entry go together; otherwise the security could not be selected again.
  if (auto it = m_selectedIndex.find(Lower(strText)); it != m_selectedIndex.end()) m_selectedIndex.erase(it);
  // The security goes back regardless of the current market and search text, unless a found row
  // already begins with its text.
  if (m_listFound.FindString(-1, strText) < 0) m_listFound.SetItemDataPtr(m_listFound.AddString(strText), pStock);
  m_listFound.SelectString(-1, strText);
}

void MEKBlockPPageT::RemoveAll() {
  // What the found list shows, indexed once: each item goes back unless one begins with it.
  TextIndex shown;
  CString strText;
  for (int i = 0, n = m_listFound.GetCount(); i < n; ++i) {
    m_listFound.GetText(i, strText);
    shown.insert(Lower(strText));
  }
  m_listFound.SetRedraw(FALSE);
  for (int i = 0, n = m_listSelected.GetCount(); i < n; ++i) {
    m_listSelected.GetText(i, strText);
    std::string key = Lower(strText);
    TextIndex::const_iterator at;
    if (IndexHasPrefix(shown, key, &at)) continue;
    m_listFound.SetItemDataPtr(m_listFound.AddString(strText), m_listSelected.GetItemDataPtr(i));
    // Items just returned join the index too, so a later item is tested against them as well.
    shown.emplace_hint(at, std::move(key));
  }
  m_listFound.SetRedraw(TRUE);
  // Cleared only after the loop, which reads the texts and record pointers from this list.
  m_listSelected.ResetContent();
  m_selectedIndex.clear();
  m_listFound.SetCurSel(0);
}

void MEKBlockPPageT::MoveCurrent(int nStep) {
  const int nCur = m_listSelected.GetCurSel();
  const int nTo = nCur + nStep;
  // The test of nCur is needed as well: with nothing selected it is -1, and a step of +1 would
  // give the valid-looking row 0.
  if (nCur < 0 || nTo < 0 || nTo >= m_listSelected.GetCount()) return;
  CString strText;
  m_listSelected.GetText(nCur, strText);
  void* pStock = m_listSelected.GetItemDataPtr(nCur);
  m_listSelected.DeleteString(nCur);
  // nTo is right in both directions after the deletion: moving B down in A, B, C leaves A, C, and
  // inserting at 2 gives A, C, B. m_selectedIndex holds no row order, so it needs no change.
  m_listSelected.InsertString(nTo, strText);
  m_listSelected.SetItemDataPtr(nTo, pStock);
  m_listSelected.SetCurSel(nTo);
}

void MEKBlockPPageT::LoadBlock(const CString& strName) {
  // The list and its index are emptied together, even for an empty name, so nothing of the
  // previous block remains.
  m_listSelected.ResetContent();
  m_selectedIndex.clear();
  if (strName.IsEmpty()) return;
  CPtrArray stocks;
  ReadBlockStocks(&stocks, strName);
  for (INT_PTR i = 0; i < stocks.GetSize(); ++i) {
    auto* pStock = static_cast<StockRecord*>(stocks[i]);
    // Goes through AppendSelected, so a security repeated in the block is listed once.
    if (pStock) AppendSelected(DisplayText(pStock), pStock);
  }
}

// ---- The wizard ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(MEKBlockWIZDlg, CQevBaseDialog)
  ON_BN_CLICKED(IDC_WIZARD_NEXT, OnNext)
  ON_BN_CLICKED(IDC_WIZARD_BACK, OnBack)
END_MESSAGE_MAP()

MEKBlockWIZDlg::MEKBlockWIZDlg(CWnd* pParent) : CQevBaseDialog(IDD_BLOCK_WIZARD, pParent) {}

BOOL MEKBlockWIZDlg::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  m_nLastPage = 0;
  m_pageBlock.Create(IDD_BLOCK_PAGE_BLOCK, this);
  // The page's window must exist before its lists are filled, and its category and block must be
  // set before FillCategories, which selects them.
  m_pageBlock.m_strCategory = m_strCategory;
  m_pageBlock.m_strBlock = m_strBlock;
  m_pageBlock.SetDlgItemText(IDC_WIZ_NAME, m_strBlock);
  m_pageBlock.FillCategories();
  AddPage(&m_pageBlock, TEXT_STEP_BLOCK);
  m_nLastPage = 1;
  m_pageStocks.Create(IDD_BLOCK_PAGE_STOCKS, this);
  AddPage(&m_pageStocks, TEXT_STEP_STOCKS);
  // Loaded here because OnNext loads a block only when the name differs from m_strBlock.
  if (!m_strBlock.IsEmpty()) m_pageStocks.LoadBlock(m_strBlock);
  if (m_nCurPage != 0) {
    static_cast<CWnd*>(m_pages[m_nCurPage])->ShowWindow(SW_HIDE);
    m_pageBlock.ShowWindow(SW_SHOW);
    SetWindowText(m_titles[0]);
    m_nCurPage = 0;
  }
  SetWindowText(m_titles[0]);
  UpdateButtons();
  return TRUE;
}

void MEKBlockWIZDlg::AddPage(CWnd* pPage, LPCSTR pszTitle) {
  m_pages.Add(pPage);
  m_titles.Add(pszTitle);
  CRect client;
  GetClientRect(&client);
  // One margin is left above and four below, where the page does not reach. With a margin of 10
  // and a client area of 400 by 300 the page is 380 by 250 and leaves 40 below.
  pPage->MoveWindow(m_nMargin, m_nMargin, client.Width() - 2 * m_nMargin, client.Height() - 5 * m_nMargin);
  pPage->ShowWindow(m_pages.GetSize() == 1 ? SW_SHOW : SW_HIDE);
}

void MEKBlockWIZDlg::UpdateButtons() {
  GetDlgItem(IDC_WIZARD_BACK)->EnableWindow(m_nCurPage != 0);
  GetDlgItem(IDC_WIZARD_NEXT)->EnableWindow(m_nLastPage != m_nCurPage);
  // OK is enabled on the last page only, so the securities are seen before the block is saved.
  GetDlgItem(IDOK)->EnableWindow(m_nLastPage == m_nCurPage);
}

void MEKBlockWIZDlg::GoToPage(int nPage) {
  // Steps beyond either end are ignored, so OnNext and OnBack can pass their target unchecked.
  if (nPage == m_nCurPage || nPage < 0 || nPage >= m_pages.GetSize()) return;
  static_cast<CWnd*>(m_pages[m_nCurPage])->ShowWindow(SW_HIDE);
  static_cast<CWnd*>(m_pages[nPage])->ShowWindow(SW_SHOW);
  SetWindowText(m_titles[nPage]);
  m_nCurPage = nPage;
}

void MEKBlockWIZDlg::OnNext() {
  m_pageBlock.UpdateData(TRUE);
  CString strName = m_pageBlock.m_strBlock;
  strName.Trim();
  if (strName.IsEmpty()) {
    BlockMessageBox(this, TEXT_ASK_BLOCK, BLOCK_TEXT_PROMPT, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Going back and then on with the same name keeps the changes made to the selected list; another
  // name loads that block over them.
  if (strName != m_strBlock) m_pageStocks.LoadBlock(strName);
  m_strBlock = strName;
  // Set before GoToPage, which copies the title to the window.
  if (m_titles.GetSize() > m_nCurPage + 1) m_titles[m_nCurPage + 1] = strName + TEXT_MAINTAIN;
  GoToPage(m_nCurPage + 1);
  UpdateButtons();
}

void MEKBlockWIZDlg::OnBack() {
  GoToPage(m_nCurPage - 1);
  UpdateButtons();
}

void MEKBlockWIZDlg::OnOK() {
  m_pageBlock.UpdateData(TRUE);
  CString strName = m_pageBlock.m_strBlock;
  m_strCategory = m_pageBlock.m_strCategory;
  const BOOL bUserBlock = m_strCategory == BLOCK_TEXT_USER_CATEGORY || m_strCategory == BLOCK_TEXT_ALL_BLOCKS;
  if (m_pageBlock.m_bNewBlock) {
    // A new block follows the rules of every block name, and never empties a block of
    // another category unasked.
    CStringArray shown;
    m_pageBlock.GetShownBlocks(shown);
    // LoadBlockFiles leaves the own block out of the shown rows, so its name is added for the
    // repeat test.
    if (m_strCategory == BLOCK_TEXT_ALL_BLOCKS) shown.Add(BLOCK_TEXT_OWN);
    if (!CheckNewBlockName(this, strName, shown)) return;
  } else {
    strName.Trim();
    if (strName.IsEmpty()) {
      BlockMessageBox(this, TEXT_ASK_BLOCK, BLOCK_TEXT_PROMPT, MB_OK | MB_ICONEXCLAMATION);
      return;
    }
  }
  m_strBlock = strName;
  CPtrArray records;
  // The records are taken in row order, so the moves up and down decide the order handed to the
  // write.
  for (int i = 0; i < m_pageStocks.m_listSelected.GetCount(); ++i)
    records.Add(m_pageStocks.m_listSelected.GetItemDataPtr(i));
  // The block is written whole into a new file that replaces the old one: a failed write
  // keeps the old block, and an empty list gives an empty block.
  if (!GetPublicData()->ReplaceBlockFile(m_strBlock, &records)) {
    ReportBlockWriteFailure(this, m_strBlock);
    // The dialog stays open with its lists intact, so the user can try again.
    return;
  }
  if (m_pageBlock.m_bNewBlock) {
    // A new block of "全部板块" is the user's own: it joins the user category.
    const CString strCategory = m_strCategory == BLOCK_TEXT_ALL_BLOCKS ? CString(BLOCK_TEXT_USER_CATEGORY) : m_strCategory;
    // Runs only after the file is written, so a failed write adds no catalogue entry. No records
    // are passed, as this call is for the category; an existing block skips it.
    GetPublicData()->SaveBlockFile(m_strBlock, BLOCK_ADD_TO_CATEGORY, nullptr, strCategory, !bUserBlock);
  }
  CQevBaseDialog::OnOK();
}
