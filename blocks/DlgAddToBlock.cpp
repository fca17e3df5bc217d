/*
 * Lets the user pick, create, rename, empty and delete stock blocks, and edit which securities a
 * block holds. Filling runs in a chain: FillCategoryList loads the categories and calls
 * FillBlockList, which calls FillCodeList, and each step works from the selection made by the step
 * before. UpdateButtons reads the item counts and currentCategory, so it has to run after that
 * chain. The bits of mode decide which lists, captions and edits are offered. Block contents go
 * through the shared public data object to files, while category membership is kept in a user and
 * a system catalogue. OnOK hands the chosen name to the parent window.
 */
#include "blocks/DlgAddToBlock.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "blocks/BlockMessages.h"
#include "blocks/BlockWizard.h"
#include "blocks/DlgSelectStock.h"
#include "blocks/res/BlockIds.h"
#include "chartlib/data/DataProvider.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/display/WatchListCodes.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/info/BlockFileReader.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/securities/DragData.h"
#include "chartlib/display/DisplayTemplates.h"

namespace {

#define SECTION_HEADINGS "\xB1\xA8\xB1\xED" "TAB\xB6\xD4\xD3\xA6\xB5\xC4\xCC\xA7\xCD\xB7"  // 报表TAB对应的抬头
#define TEXT_DEFAULT_HEADING "\xC8\xB1\xCA\xA1"                                          // 缺省
// Takes the block name and then the count, in the order ShowCount passes them. The count is padded
// to four columns, so 12 appears with two spaces before it.
#define TEXT_COUNT "%s \xB9\xC9\xC6\xB1\xCA\xFD:%4d\xD6\xBB"                             // %s 股票数:%4d只
#define TEXT_COUNT_NAMES "%s \xB9\xC9\xC6\xB1\xC3\xFB\xB3\xC6:%4d"                       // %s 股票名称:%4d
#define TEXT_NO_RENAME "\xB6\xD4\xB2\xBB\xC6\xF0,\xD7\xD4\xD1\xA1\xB0\xE5\xBF\xE9\xB2\xBB\xC4\xDC\xBD\xF8\xD0\xD0\xB8\xC4\xC3\xFB!"  // 对不起,自选板块不能进行改名!
#define TEXT_RENAME_REPEAT                                                                                            \
  "\xB0\xE5\xBF\xE9\xC3\xFB\xD6\xD8\xB8\xB4\xA3\xAC\xB8\xC4\xC3\xFB\xB2\xBB\xC6\xF0\xD0\xA7\xA3\xAC\xCA\xE4\xC8\xEB\xBD\xAB" \
  "\xB1\xBB\xD7\xD4\xB6\xAF\xC8\xA1\xCF\xFB!"  // 板块名重复，改名不起效，输入将被自动取消!
#define TEXT_TOO_LONG                                                                                                    \
  " \xB0\xE5\xBF\xE9\xC3\xFB\xB3\xC6\xB3\xA4\xB6\xC8\xB3\xAC\xB9\xFD\xD7\xEE\xB4\xF3\xCA\xFD: %i \xB8\xF6\xD7\xD6\xB7\xFB," \
  "\xCA\xE4\xC8\xEB\xBD\xAB\xB1\xBB\xD7\xD4\xB6\xAF\xC8\xA1\xCF\xFB! "  // 板块名称长度超过最大数: %i 个字符,输入将被自动取消!
#define TEXT_RENAME_FAILED "\xB0\xE5\xBF\xE9\xB8\xC4\xC3\xFB\xCA\xA7\xB0\xDC: %s"  // 板块改名失败: %s
#define TEXT_ASK_EMPTY "\xC7\xEB\xC8\xB7\xC8\xCF\xCA\xC7\xB7\xF1\xC7\xE5\xBF\xD5 \xA3\xBF"  // 请确认是否清空 ？
#define TEXT_ASK_DELETE "\xC7\xEB\xC8\xB7\xC8\xCF\xCA\xC7\xB7\xF1\xC9\xBE\xB3\xFD\xA3\xBF"  // 请确认是否删除？
#define TEXT_NO_DELETE "\xB6\xD4\xB2\xBB\xC6\xF0,\xD7\xD4\xD1\xA1\xB0\xE5\xBF\xE9\xB2\xBB\xC4\xDC\xC9\xBE\xB3\xFD!"  // 对不起,自选板块不能删除!
#define TEXT_WARNING "\xBE\xAF\xB8\xE6\xA3\xBA"  // 警告：
#define TEXT_CATEGORY_KEPT "\xB6\xD4\xB2\xBB\xC6\xF0\xA3\xAC\xA1\xB0%s\xA1\xB1\xB7\xD6\xC0\xE0\xB2\xBB\xC4\xDC\xC9\xBE\xB3\xFD\xA3\xA1"  // 对不起，“%s”分类不能删除！
#define TEXT_ASK_DELETE_CATEGORY "\xC7\xEB\xC8\xB7\xC8\xCF\xCA\xC7\xB7\xF1\xC9\xBE\xB3\xFD \"%s\" \xB7\xD6\xC0\xE0\xA3\xBF"  // 请确认是否删除 "%s" 分类？
#define TEXT_NEW_BLOCK_CAPTION "\xD0\xC2\xBD\xA8\xB0\xE5\xBF\xE9"  // 新建板块
#define TEXT_NEW_BLOCK_NAME "\xB0\xE5\xBF\xE9"  // 板块


// OnInitDialog compares the whole mode with each row, not single bits: mode 2 finds its caption,
// but a combination such as 0x42 finds none and gets kOtherCaption.
struct ModeCaption {
  int mode;
  LPCSTR caption;
};
const ModeCaption kCaptions[] = {
    {2, "\xCC\xED\xBC\xD3\xB5\xBD\xB0\xE5\xBF\xE9..."},    // 添加到板块...
    {4, "\xB2\xE9\xBF\xB4\xCF\xB5\xCD\xB3\xB0\xE5\xBF\xE9"},  // 查看系统板块
    {8, BLOCK_TEXT_USER_CATEGORY},
    {0x10, "\xB1\xA3\xB4\xE6\xB5\xBD\xB0\xE5\xBF\xE9..."},  // 保存到板块...
    {0x20, "\xD1\xA1\xD4\xF1\xB0\xE5\xBF\xE9..."},          // 选择板块...
    {0x40, "\xD1\xA1\xB9\xC9\xD6\xC1\xB0\xE5\xBF\xE9"},      // 选股至板块
};
// OnInitDialog also uses the address of this array as the sign that no row matched, so it must
// stay a single object and not be repeated as a literal.
const char kOtherCaption[] = "\xB0\xE5\xBF\xE9\xC9\xE8\xD6\xC3";  // 板块设置

// Windows gives the same number for the same string wherever it is registered, so this equals
// s_nBlockDragMessage below. The static keeps it to one registration, on first use.
UINT BlockDragMessage() {
  static const UINT message = RegisterWindowMessage("Compile Drag Data");
  return message;
}
UINT DownloadMessage() {
  static const UINT message = RegisterWindowMessage("DOWNLOAD_KP_MESSAGE");
  return message;
}





// An empty result means that no heading is stored for the block, or that there is no application
// object; FillCodeList then shows the first entry of the combo.
CString HeadingOf(const CString& strBlock) {
  CWinApp* pApp = AfxGetApp();
  return pApp ? pApp->GetProfileString(SECTION_HEADINGS, strBlock, "") : CString();
}

// A null heading removes the block's entry, because WriteProfileString deletes a key when its
// value is null. RenameBlock uses this to drop the old name.
void WriteHeading(const CString& strBlock, LPCSTR pszHeading) {
  if (CWinApp* pApp = AfxGetApp()) pApp->WriteProfileString(SECTION_HEADINGS, strBlock, pszHeading);
}


}  // namespace

// ON_REGISTERED_MESSAGE needs a variable that holds the number, so the message map cannot call
// BlockDragMessage() instead.
static const UINT s_nBlockDragMessage = RegisterWindowMessage("Compile Drag Data");

// ---- The name dialog -------------------------------------------------------------------------

CDlgNewName::CDlgNewName(CWnd* pParent) : CQevBaseDialog(IDD_NEW_NAME, pParent) {}

// The length check has to follow the DDX call of the same control directly, since MFC points the
// user back to the control exchanged last when a DDV check fails.
void CDlgNewName::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_NEW_NAME_EDIT, name);
  DDV_MaxChars(pDX, name, kMaxBlockNameBytes);
}

// The base call has already moved the then empty name into the edit control, so the default name
// is set in both afterwards. The whole text is selected, so the first key typed replaces it. FALSE
// tells Windows to leave the focus where SetFocus put it.
BOOL CDlgNewName::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  GetDlgItem(IDC_NEW_NAME_OWN)->ShowWindow(SW_HIDE);
  GetDlgItem(IDC_NEW_NAME_BLOCK)->ShowWindow(SW_HIDE);
  CWnd* pEdit = GetDlgItem(IDC_NEW_NAME_EDIT);
  pEdit->SendMessage(EM_LIMITTEXT, kMaxBlockNameBytes, 0);
  name = TEXT_NEW_BLOCK_NAME;
  pEdit->SetWindowText(name);
  pEdit->SendMessage(EM_SETSEL, 0, -1);
  pEdit->SetFocus();
  SetWindowText(TEXT_NEW_BLOCK_CAPTION);
  return FALSE;
}

// ---- The dialog ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgAddToBlock, CQevBaseDialog)
  ON_MESSAGE(CQevListCtrlBase::kReportMessage, OnListNotify)
  ON_REGISTERED_MESSAGE(s_nBlockDragMessage, OnDragData)
  ON_NOTIFY(LVN_BEGINLABELEDIT, IDC_ATB_BLOCKS, OnBeginLabelEdit)
  ON_NOTIFY(LVN_ENDLABELEDIT, IDC_ATB_BLOCKS, OnEndLabelEdit)
  ON_NOTIFY(LVN_BEGINLABELEDIT, IDC_ATB_CATEGORIES, OnCategoryBeginEdit)
  ON_NOTIFY(LVN_BEGINLABELEDIT, IDC_ATB_CODES, OnCategoryBeginEdit)
  ON_CBN_SELCHANGE(IDC_ATB_HEADING, OnHeadingChange)
  ON_BN_CLICKED(IDC_ATB_NEW, OnNewBlock)
  ON_BN_CLICKED(IDC_ATB_RENAME, OnRenameBlock)
  ON_BN_CLICKED(IDC_ATB_EMPTY, OnEmptyBlock)
  ON_BN_CLICKED(IDC_ATB_DELETE, OnDeleteBlock)
  ON_BN_CLICKED(IDC_ATB_ADD_CODES, OnAddCodes)
  ON_BN_CLICKED(IDC_ATB_REMOVE_CODE, OnRemoveCode)
  ON_BN_CLICKED(IDC_ATB_WIZARD, OnBlockWizard)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgAddToBlock::CDlgAddToBlock(int nMode, CWnd* pParent)
    : CQevBaseDialog(IDD_ADD_TO_BLOCK, pParent), modeKind(nMode), modeIsAll(nMode == -1), parent(pParent), mode(nMode) {}

CDlgAddToBlock::~CDlgAddToBlock() = default;

void CDlgAddToBlock::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ATB_BLOCKS, blockList);
  DDX_Control(pDX, IDC_ATB_CODES, codeList);
  DDX_Control(pDX, IDC_ATB_CATEGORIES, categoryList);
  DDX_Control(pDX, IDC_ATB_HEADING, headingCombo);
}

// Looks at currentCategory, not at the list, so whoever changes the category has to set that
// member before calling UpdateButtons.
BOOL CDlgAddToBlock::IsUserCategory() const { return currentCategory.CompareNoCase(BLOCK_TEXT_USER_CATEGORY) == 0; }

// Exact comparison, upper and lower case included, unlike the user category test above.
BOOL CDlgAddToBlock::IsSystemCategory(const CString& strName) const {
  for (INT_PTR i = 0; i < systemCategories.GetSize(); ++i)
    if (systemCategories[i] == strName) return TRUE;
  return FALSE;
}

// The base call runs DoDataExchange, which attaches the list and combo members to their windows,
// so nothing may touch them before it. The system categories have to be read before
// FillCategoryList, which lists them.
BOOL CDlgAddToBlock::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  FillHeadingCombo();
  headingCombo.SetCurSel(0);
  // The style types are also the numbers OnListNotify tells the lists apart by: 2 for codes, 0x10
  // for categories, 8 for blocks. UpdateButtons changes the last to 1 when mode has bit 0x40.
  codeList.SetStyleType(2);
  categoryList.SetStyleType(0x10);
  // With bit 4 the blocks are sorted by name; otherwise both sort styles are removed and the rows
  // keep the order in which they are added.
  if (mode & 4)
    blockList.ModifyStyle(LVS_SORTDESCENDING, LVS_SORTASCENDING);
  else
    blockList.ModifyStyle(LVS_SORTASCENDING | LVS_SORTDESCENDING, 0);
  blockList.ModifyStyle(0, LVS_EDITLABELS);
  blockList.SetStyleType(8);
  FitListColumn(blockList);
  FitListColumn(codeList);
  FitListColumn(categoryList);
  CPublicData::ReadSectionKeys(nullptr, systemCategories, SystemCataloguePath(), "");

  LPCSTR pszCaption = kOtherCaption;
  for (const ModeCaption& row : kCaptions)
    if (row.mode == mode) pszCaption = row.caption;
  SetWindowText(pszCaption);
  // Compares pointers, not text: the caption still points to kOtherCaption when no row of
  // kCaptions matched. The hint is shown then, and also in mode 8.
  const BOOL bKnown = pszCaption != kOtherCaption;
  GetDlgItem(IDC_ATB_HINT)->ShowWindow(mode == 8 || !bKnown ? SW_SHOW : SW_HIDE);

  FillCategoryList();
  UpdateButtons();
  EnsureWatchListFile();
  return TRUE;
}

void CDlgAddToBlock::OnDestroy() {
  systemCategories.RemoveAll();
  CQevBaseDialog::OnDestroy();
}

// The default heading goes in first because the rest of the dialog uses index 0 for "no heading of
// its own".
void CDlgAddToBlock::FillHeadingCombo() {
  headingCombo.ResetContent();
  headingCombo.AddString(TEXT_DEFAULT_HEADING);
  CStringArray names;
  GetTemplateNames(names, TEMPLATE_COLUMN_GROUP);
  for (INT_PTR i = 0; i < names.GetSize(); ++i) headingCombo.AddString(names[i]);
}

// The user category comes first and the system ones follow, without empty names or a second user
// category. Mode 0 has none of the 0x7F bits, so its list stays empty; mode -1 has them all.
void CDlgAddToBlock::FillCategoryList() {
  categoryList.DeleteAllItems();
  if (mode & 0x7F) {
    AddBlockRow(categoryList, BLOCK_TEXT_USER_CATEGORY);
    for (INT_PTR i = 0; i < systemCategories.GetSize(); ++i)
      if (!systemCategories[i].IsEmpty() && systemCategories[i] != BLOCK_TEXT_USER_CATEGORY)
        AddBlockRow(categoryList, systemCategories[i]);
  }
  SelectListRow(categoryList, 0);
  const int nMark = categoryList.GetSelectionMark();
  currentCategory = nMark >= 0 ? categoryList.GetItemText(nMark, 0) : CString();
  FillBlockList(currentCategory);
}

// An empty argument stands for the category at the selection mark. If that gives no name either,
// the method returns before clearing, so the rows shown stay.
void CDlgAddToBlock::FillBlockList(CString strCategory) {
  if (strCategory.IsEmpty()) {
    const int nMark = categoryList.GetSelectionMark();
    if (nMark >= 0) strCategory = categoryList.GetItemText(nMark, 0);
  }
  if (strCategory.IsEmpty()) return;
  blockList.DeleteAllItems();
  CStringArray keys;
  if (strCategory.CompareNoCase(BLOCK_TEXT_USER_CATEGORY) == 0) {
    // 0x7B is 0x7F without bit 4, so a mode of exactly 4 leaves out the user's own block while
    // modes such as 2 or 8 list it. It is added by hand at the top, which is why the loop skips it
    // among the catalogue's keys.
    if (mode & 0x7B) AddBlockRow(blockList, BLOCK_TEXT_OWN);
    CPublicData::ReadSectionKeys(BLOCK_TEXT_USER_CATEGORY, keys, UserCataloguePath(), "");
    for (INT_PTR i = 0; i < keys.GetSize(); ++i)
      if (!keys[i].IsEmpty() && keys[i].CompareNoCase(BLOCK_TEXT_OWN) != 0) AddBlockRow(blockList, keys[i]);
  } else {
    CPublicData::ReadSectionKeys(strCategory, keys, SystemCataloguePath(), "");
    for (INT_PTR i = 0; i < keys.GetSize(); ++i)
      if (!keys[i].IsEmpty()) AddBlockRow(blockList, keys[i]);
  }
  // The null argument makes FillCodeList ask SelectedBlock for the name, so the first row must be
  // selected before the call.
  SelectListRow(blockList, 0);
  FillCodeList(nullptr);
}

// Follows the selection mark, not the selected state. The mark can point past the end after rows
// were deleted, hence the check against the item count; the result is then empty.
CString CDlgAddToBlock::SelectedBlock() {
  const int nMark = blockList.GetSelectionMark();
  return nMark >= 0 && nMark < blockList.GetItemCount() ? blockList.GetItemText(nMark, 0) : CString();
}

// The format must take a string and then an int, as TEXT_COUNT and TEXT_COUNT_NAMES do; Format
// cannot check this.
void CDlgAddToBlock::ShowCount(LPCSTR pszFormat) {
  countText.Format(pszFormat, SelectedBlock().GetString(), codeList.GetItemCount());
  SetDlgItemText(IDC_ATB_COUNT, countText);
}

// Null or empty text means the selected block. The codes are cleared before the name is checked,
// so without a block the list ends up empty while the count text stays as it was.
void CDlgAddToBlock::FillCodeList(LPCSTR pszBlock) {
  codeList.DeleteAllItems();
  const CString strBlock = pszBlock && *pszBlock ? CString(pszBlock) : SelectedBlock();
  if (strBlock.IsEmpty()) return;
  GetPublicData()->ReadBlockFile(nullptr, strBlock, FALSE, nullptr, &codeList, nullptr);
  countText.Format(TEXT_COUNT, strBlock.GetString(), codeList.GetItemCount());
  SetDlgItemText(IDC_ATB_COUNT, countText);
  SelectListRow(codeList, 0);
  const CString strHeading = HeadingOf(strBlock);
  // FindString starts after the given index, so it tries item 1 first and comes back to item 0
  // last. It returns -1 when nothing matches, which the next line turns into the first entry.
  const int nFound = strHeading.IsEmpty() ? 0 : headingCombo.FindString(0, strHeading);
  headingCombo.SetCurSel(nFound < 0 ? 0 : nFound);
  if (mode & 0x40) ShowCount(TEXT_COUNT_NAMES);
}

// Starts with the block and category buttons disabled and enables them by mode, category and item
// counts, then lays out the two lists. Call it after the lists have been filled or changed.
void CDlgAddToBlock::UpdateButtons() {
  static const UINT kButtons[] = {IDC_ATB_NEW_CATEGORY, IDC_ATB_DELETE_CATEGORY, IDC_ATB_NEW, IDC_ATB_RENAME,
                                  IDC_ATB_EMPTY, IDC_ATB_DELETE, IDC_ATB_ADD_CODES, IDC_ATB_REMOVE_CODE};
  GetDlgItem(IDC_ATB_NEW_CATEGORY)->ShowWindow(SW_HIDE);
  GetDlgItem(IDC_ATB_DELETE_CATEGORY)->ShowWindow(SW_HIDE);
  for (UINT id : kButtons) GetDlgItem(id)->EnableWindow(FALSE);
  if (mode != 0) {
    blockList.ModifyStyle(0, LVS_SINGLESEL);
    const BOOL bBlocks = blockList.GetItemCount() > 0;
    // Of these TRUE values just those for New and Delete last, because the lines below set the
    // other four again. For a user category with no blocks, New and Delete stay enabled while
    // Empty, Rename and the two code buttons go grey.
    if (IsUserCategory())
      for (UINT id : {IDC_ATB_NEW, IDC_ATB_RENAME, IDC_ATB_EMPTY, IDC_ATB_DELETE, IDC_ATB_ADD_CODES, IDC_ATB_REMOVE_CODE})
        GetDlgItem(id)->EnableWindow(TRUE);
    GetDlgItem(IDC_ATB_EMPTY)->EnableWindow(codeList.GetItemCount() > 0 && (!IsUserCategory() || bBlocks));
    if (!IsUserCategory()) GetDlgItem(IDC_ATB_DELETE)->EnableWindow(FALSE);
    for (UINT id : {IDC_ATB_RENAME, IDC_ATB_ADD_CODES, IDC_ATB_REMOVE_CODE}) GetDlgItem(id)->EnableWindow(bBlocks);
    GetDlgItem(IDCANCEL)->EnableWindow(TRUE);
  }
  // MoveWindow expects client coordinates of the dialog, so both window rectangles are converted
  // from screen coordinates first.
  CRect codes, blocks;
  codeList.GetWindowRect(&codes);
  ScreenToClient(&codes);
  blockList.GetWindowRect(&blocks);
  ScreenToClient(&blocks);
  // With bit 0x40 the codes are hidden and the block list stretches down over their place.
  // Otherwise it ends 6 pixels above them: if the codes start at 200, the block list ends at 194.
  if (mode & 0x40) {
    codeList.ShowWindow(SW_HIDE);
    GetDlgItem(IDC_ATB_ADD_CODES)->ShowWindow(SW_HIDE);
    GetDlgItem(IDC_ATB_REMOVE_CODE)->ShowWindow(SW_HIDE);
    blocks.bottom = codes.bottom;
    blockList.SetStyleType(1);
  } else {
    codeList.ShowWindow(SW_SHOW);
    GetDlgItem(IDC_ATB_ADD_CODES)->ShowWindow(SW_SHOW);
    GetDlgItem(IDC_ATB_REMOVE_CODE)->ShowWindow(SW_SHOW);
    blocks.bottom = codes.top - 6;
  }
  blockList.MoveWindow(&blocks);
  for (CListCtrl* pList : {static_cast<CListCtrl*>(&blockList), static_cast<CListCtrl*>(&codeList)})
    pList->ModifyStyle((mode & 4) ? LVS_EDITLABELS : 0, (mode & 4) ? 0 : LVS_EDITLABELS);
  GetDlgItem(IDOK)->EnableWindow(mode != 0);
}

// The existence check must come before Open, because modeCreate cuts an existing file to zero
// length and would wipe the user's own block. The folder path is joined to the name as it is, so
// it has to end with a separator.
void CDlgAddToBlock::EnsureWatchListFile() {
  const CString strFolder = BlockFolderPath();
  if (strFolder.IsEmpty()) return;
  CString strPath;
  strPath.Format("%s%s.blk", strFolder.GetString(), BLOCK_TEXT_OWN);
  if (PathExists(strPath)) return;
  CFile file;
  if (file.Open(strPath, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) {
    file.Close();
    return;
  }
  // 自选板块文件%s无法建立
  CString strLine;
  strLine.Format("\xD7\xD4\xD1\xA1\xB0\xE5\xBF\xE9\xCE\xC4\xBC\xFE%s\xCE\xDE\xB7\xA8\xBD\xA8\xC1\xA2", strPath.GetString());
  WriteQuelboError("DlgAddToBlock", __LINE__, strLine);
}

// Tells the active frame that the set of blocks has changed; creating, renaming and deleting a
// block end with it. SendMessage waits, so the frame has handled it on return.
void CDlgAddToBlock::Announce() {
  CWnd* pFrame = GetHookedActiveFrame();
  if (pFrame && pFrame->GetSafeHwnd()) pFrame->SendMessage(DownloadMessage(), 2, 0);
}

BOOL CDlgAddToBlock::ShowSecurityInActivePage(StockRecord* pStock) {
  CWnd* pFrame = GetHookedActiveFrame();
  if (!pStock || !pFrame) return FALSE;
  // The record may live on the stack because SendMessage returns after the receiver has finished
  // with it. TRUE means that the message was sent, whatever the frame answered.
  DragData record;
  record.SetData(&pStock->m_Key);
  pFrame->SendMessage(BlockDragMessage(), 0x1000, reinterpret_cast<LPARAM>(&record));
  return TRUE;
}

// ---- Notifications ---------------------------------------------------------------------------

LRESULT CDlgAddToBlock::OnListNotify(WPARAM wParam, LPARAM lParam) {
  // What lParam holds depends on wParam: a security for 2, a plain number for a double-click, a
  // pointer to a CString otherwise. The double-click cases must therefore return before the cast
  // to CString below, or the number 10 would be read as an address.
  if (!lParam) return 0;
  if (wParam == 2) return ShowSecurityInActivePage(reinterpret_cast<StockRecord*>(lParam));
  if (wParam == WM_LBUTTONDBLCLK && lParam == 10) {
    // Mode 2 closes the dialog as if OK were pressed. Mode 0xF2 also contains bit 2, so it has to
    // be shut out by its low word, and -1, which has every bit set, by its own test.
    if ((mode & 2) && modeKind != -1 && LOWORD(modeKind) != 0xF1 && LOWORD(modeKind) != 0xF2) OnOK();
    return 0;
  }
  if (wParam == WM_LBUTTONDBLCLK) return 0;
  const CString strText = *reinterpret_cast<const CString*>(lParam);
  switch (LOWORD(wParam)) {
    case 0x10:
      // The member is set before UpdateButtons, which decides by it whether the category is the
      // user's.
      currentCategory = strText;
      FillBlockList(currentCategory);
      UpdateButtons();
      break;
    case 8:
      FillCodeList(strText);
      UpdateButtons();
      break;
    case 1:
      // The block list has style type 1 when its codes are hidden; the codes are still loaded
      // here, because the count text is made from the hidden list.
      if (mode & 0x40) FillCodeList(strText);
      break;
    default:
      break;
  }
  return 0;
}

LRESULT CDlgAddToBlock::OnDragData(WPARAM wParam, LPARAM lParam) {
  // 0 and 1 carry a screen point: 0 moves the focus mark to the category under it and answers
  // whether there is one, 1 drops the selected blocks there. Other values carry a DragData whose
  // security joins the selected block.
  if (wParam == 0 || wParam == 1) {
    if (!lParam) return 0;
    const CPoint point = *reinterpret_cast<const POINT*>(lParam);
    if (wParam == 1) return DropOnCategory(point);
    categoryList.SetFocus();
    CPoint client = point;
    categoryList.ScreenToClient(&client);
    const int nItem = categoryList.HitTest(client);
    if (nItem >= 0) categoryList.SetItemState(nItem, LVIS_FOCUSED, LVIS_FOCUSED);
    return nItem >= 0;
  }
  if (!lParam) return 0;
  if (!GetHookedActiveFrame()) return 1;
  return AddHandedOver(reinterpret_cast<const DragData*>(lParam)->stock);
}

LRESULT CDlgAddToBlock::AddHandedOver(const StockKey& key) {
  StockRecord* pStock = FindStockByCodeText(&key);
  if (!pStock) return 0;
  const CString strBlock = SelectedBlock();
  if (strBlock.IsEmpty()) {
    UpdateButtons();
    return 0;
  }
  CPtrArray records;
  records.Add(pStock);
  // The file is written before the list changes, so after a failed write the list does not show a
  // security that was not stored.
  if (!GetPublicData()->SaveBlockFile(strBlock, BLOCK_ADD_RECORDS, &records, "", FALSE)) {
    ReportBlockWriteFailure(this, strBlock);
    return 0;
  }
  SelectCode(pStock);
  UpdateButtons();
  return 0;
}

// Moves the selected blocks from the category at the selection mark to the one under the point.
// System categories accept no drop; the answer is 0 for them and for a point outside the rows.
LRESULT CDlgAddToBlock::DropOnCategory(CPoint screenPoint) {
  CPoint client = screenPoint;
  categoryList.ScreenToClient(&client);
  const int nItem = categoryList.HitTest(client);
  if (nItem < 0) return 0;
  const CString strTarget = categoryList.GetItemText(nItem, 0);
  if (IsSystemCategory(strTarget)) return 0;
  const int nMark = categoryList.GetSelectionMark();
  const CString strSource = nMark >= 0 ? categoryList.GetItemText(nMark, 0) : CString();
  for (int i = 0; i < blockList.GetItemCount(); ++i) {
    if (!(blockList.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED)) continue;
    const CString strBlock = blockList.GetItemText(i, 0);
    // Removal comes first: if source and target are the same category, the opposite order would
    // take out the entry just added.
    GetPublicData()->SaveBlockFile(strBlock, BLOCK_REMOVE_FROM_CATEGORY, nullptr, strSource, FALSE);
    GetPublicData()->SaveBlockFile(strBlock, BLOCK_ADD_TO_CATEGORY, nullptr, strTarget, FALSE);
  }
  SelectListRow(categoryList, nItem);
  return 1;
}

// ---- Blocks ----------------------------------------------------------------------------------

void CDlgAddToBlock::OnNewBlock() {
  CDlgNewName dialog(this);
  if (dialog.DoModal() != IDOK) return;
  CString strName = dialog.name;
  strName.Trim();
  if (strName.IsEmpty()) return;
  // The names on screen go to the check so that a name already listed can be told from a new one.
  CStringArray shown;
  for (int i = 0; i < blockList.GetItemCount(); ++i) shown.Add(blockList.GetItemText(i, 0));
  if (!CheckNewBlockName(this, strName, shown)) return;
  // The block is written empty through a new file, so that a failure keeps whatever was there.
  if (!GetPublicData()->ReplaceBlockFile(strName, nullptr)) {
    ReportBlockWriteFailure(this, strName);
    return;
  }
  GetPublicData()->SaveBlockFile(strName, BLOCK_ADD_TO_CATEGORY, nullptr, currentCategory, FALSE);
  AddBlockRow(blockList, strName);
  const int nRow = blockList.GetItemCount() - 1;
  // OnEmptyBlock and OnDeleteBlock act on selected rows, not on the mark, so a row left selected
  // here would be included in the next such command.
  for (int i = 0; i < nRow; ++i) blockList.SetItemState(i, 0, LVIS_SELECTED);
  SelectListRow(blockList, nRow);
  FillCodeList(strName);
  Announce();
  GetDlgItem(IDC_ATB_EMPTY)->EnableWindow(TRUE);
  GetDlgItem(IDC_ATB_DELETE)->EnableWindow(TRUE);
  GetDlgItem(IDOK)->EnableWindow(TRUE);
  // FillCodeList has just set the combo from any heading stored earlier under this name. A new
  // block starts from the default, so both the combo and the stored entry are reset.
  headingCombo.SetCurSel(0);
  WriteHeading(strName, TEXT_DEFAULT_HEADING);
}

void CDlgAddToBlock::OnRenameBlock() {
  // A list view opens a label editor only while it has the focus. EditLabel then leads through
  // OnBeginLabelEdit and OnEndLabelEdit to RenameBlock.
  blockList.SetFocus();
  const int nMark = blockList.GetSelectionMark();
  if (nMark < 0) return;
  if (blockList.GetItemText(nMark, 0).CompareNoCase(BLOCK_TEXT_OWN) == 0) {
    BlockMessageBox(this, TEXT_NO_RENAME, BLOCK_TEXT_PROMPT, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  blockList.EditLabel(nMark);
}

void CDlgAddToBlock::OnBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult) {
  const auto* pInfo = reinterpret_cast<const NMLVDISPINFO*>(pNMHDR);
  // RenameBlock needs the old name for the file, the catalogue and the heading, so it is kept here
  // while the edit is open. A nonzero result below cancels the edit: with bit 4 of mode, and for
  // the user's own block.
  editOldName = blockList.GetItemText(pInfo->item.iItem, 0);
  *pResult = (mode & 4) || editOldName == BLOCK_TEXT_OWN;
}

void CDlgAddToBlock::OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult) {
  const auto* pInfo = reinterpret_cast<const NMLVDISPINFO*>(pNMHDR);
  *pResult = 0;
  // The text is null when the user cancelled the edit. The result stays 0, so the control does not
  // take the new text itself; RenameBlock sets it once the file has been renamed.
  if (pInfo->item.pszText) RenameBlock(pInfo->item.iItem, pInfo->item.pszText);
}

// Checks the name, then changes file, row, catalogue and heading in that order; a failure on the
// way returns FALSE before the later ones are touched. An empty or unchanged name ends quietly.
// editOldName must hold the name from before the edit.
BOOL CDlgAddToBlock::RenameBlock(int nItem, CString strNew) {
  strNew.Trim();
  if (strNew.IsEmpty() || strNew == editOldName) return FALSE;
  // The limit counts bytes, not characters, so a Chinese character uses up two of them.
  if (strNew.GetLength() > kMaxBlockNameBytes) {
    CString strText;
    strText.Format(TEXT_TOO_LONG, kMaxBlockNameBytes);
    BlockMessageBox(this, strText, BLOCK_TEXT_PROMPT, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  if (!CheckBlockNameCharacters(this, strNew)) return FALSE;
  for (int i = 0; i < blockList.GetItemCount(); ++i) {
    // The edited row is skipped, since it is not a rival to itself.
    if (i == nItem || blockList.GetItemText(i, 0) != strNew) continue;
    BlockMessageBox(this, TEXT_RENAME_REPEAT, BLOCK_TEXT_PROMPT, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  const CString strOldPath = BlockFolderPath() + editOldName + ".blk";
  const CString strNewPath = BlockFolderPath() + strNew + ".blk";
  if (PathExists(strNewPath) || !MoveFile(strOldPath, strNewPath)) {
    // The list keeps the old name: nothing was renamed.
    blockList.SetItemText(nItem, 0, editOldName);
    CString strText;
    strText.Format(TEXT_RENAME_FAILED, strOldPath.GetString());
    WriteQuelboError("DlgAddToBlock", __LINE__, strText);
    BlockMessageBox(this, strText, BLOCK_TEXT_PROMPT, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  blockList.SetItemText(nItem, 0, strNew);
  const int nMark = categoryList.GetSelectionMark();
  const CString strCategory = nMark >= 0 ? categoryList.GetItemText(nMark, 0) : CString();
  // The catalogue to edit follows from the category at the selection mark. The user category goes
  // to the user catalogue even if its name also appears among the system ones, and so does a name
  // found in neither.
  const CString strFile =
      strCategory.CompareNoCase(BLOCK_TEXT_USER_CATEGORY) != 0 && IsSystemCategory(strCategory) ? SystemCataloguePath()
                                                                                                 : UserCataloguePath();
  CPublicData::EditProfileKey(editOldName, nullptr, strFile, 6, strNew, "");
  // The block's report heading goes with it.
  const CString strHeading = HeadingOf(editOldName);
  // The heading is copied to the new name before the null deletes the old entry. Without a stored
  // heading there is nothing to move.
  if (!strHeading.IsEmpty()) {
    WriteHeading(strNew, strHeading);
    WriteHeading(editOldName, nullptr);
  }
  Announce();
  return TRUE;
}

void CDlgAddToBlock::OnEmptyBlock() {
  const CString strBlock = SelectedBlock();
  if (strBlock.IsEmpty()) return;
  if (BlockMessageBox(this, TEXT_ASK_EMPTY, BLOCK_TEXT_PROMPT_COLON, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // Each selected block is replaced by an empty one; its catalogue entry and heading are not
  // touched here. The count text below names just the block at the selection mark.
  for (int i = 0; i < blockList.GetItemCount(); ++i) {
    if (!(blockList.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED)) continue;
    const CString strName = blockList.GetItemText(i, 0);
    if (!GetPublicData()->ReplaceBlockFile(strName, nullptr)) ReportBlockWriteFailure(this, strName);
  }
  codeList.DeleteAllItems();
  countText.Format(TEXT_COUNT, strBlock.GetString(), 0);
  SetDlgItemText(IDC_ATB_COUNT, countText);
  UpdateButtons();
}

void CDlgAddToBlock::OnDeleteBlock() {
  if (BlockMessageBox(this, TEXT_ASK_DELETE, BLOCK_TEXT_PROMPT_COLON, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // The index moves on only past unselected rows, because deleting a row brings the next one to
  // the same index. With rows A, B, C and B, C selected, B goes at index 1, C moves to 1 and goes
  // too, and the loop ends with one row left.
  for (int i = 0; i < blockList.GetItemCount();) {
    if (!(blockList.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED)) {
      ++i;
      continue;
    }
    const CString strName = blockList.GetItemText(i, 0);
    // The user's own block cannot be deleted, and meeting it ends the loop: selected blocks above
    // it are already gone, those below it stay.
    if (strName.CompareNoCase(BLOCK_TEXT_OWN) == 0) {
      BlockMessageBox(this, TEXT_NO_DELETE, TEXT_WARNING, MB_OKCANCEL | MB_ICONEXCLAMATION);
      break;
    }
    GetPublicData()->SaveBlockFile(strName, BLOCK_DELETE, nullptr, "", FALSE);
    blockList.DeleteItem(i);
  }
  SetDlgItemText(IDC_ATB_COUNT, "");
  codeList.DeleteAllItems();
  SelectListRow(blockList, 0);
  UpdateButtons();
  Announce();
}

void CDlgAddToBlock::DeleteCategory() {
  const int nMark = categoryList.GetSelectionMark();
  if (nMark < 0) return;
  const CString strName = categoryList.GetItemText(nMark, 0);
  static const LPCSTR kKept[] = {"\xC8\xAB\xB2\xBF\xD7\xD4\xB6\xA8\xB0\xE5\xBF\xE9",  // 全部自定板块
                                 "\xC8\xAB\xB2\xBF\xCF\xB5\xCD\xB3\xB0\xE5\xBF\xE9",  // 全部系统板块
                                 "\xB3\xA3\xD3\xC3\xB0\xE5\xBF\xE9"};                 // 常用板块
  // System categories and the three fixed names are refused with a message before anything is
  // asked or changed.
  BOOL bKept = IsSystemCategory(strName);
  for (LPCSTR pszKept : kKept) bKept |= strName.CompareNoCase(pszKept) == 0;
  CString strText;
  if (bKept) {
    strText.Format(TEXT_CATEGORY_KEPT, strName.GetString());
    BlockMessageBox(this, strText, BLOCK_TEXT_PROMPT_COLON, MB_OK | MB_ICONINFORMATION);
    return;
  }
  strText.Format(TEXT_ASK_DELETE_CATEGORY, strName.GetString());
  if (BlockMessageBox(this, strText, BLOCK_TEXT_PROMPT_COLON, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  categoryList.DeleteItem(nMark);
  blockList.DeleteAllItems();
  codeList.DeleteAllItems();
  // A null key makes Windows delete the whole section, so the category loses its list of blocks.
  // FillCategoryList then adds the user category again, so it comes back without those entries.
  if (strName.CompareNoCase(BLOCK_TEXT_USER_CATEGORY) == 0)
    WritePrivateProfileString(BLOCK_TEXT_USER_CATEGORY, nullptr, nullptr, UserCataloguePath());
  systemCategories.RemoveAll();
  CPublicData::ReadSectionKeys(nullptr, systemCategories, SystemCataloguePath(), "");
  FillCategoryList();
  UpdateButtons();
}

// ---- Securities ------------------------------------------------------------------------------

void CDlgAddToBlock::SelectCode(StockRecord* pStock) {
  // Finds the row by the record pointer in its item data and appends one if the security is not
  // listed yet, so adding a listed security just selects it. The pointer must not be null.
  // OnRemoveCode reads the same item data.
  int nRow = -1;
  for (int i = 0; i < codeList.GetItemCount() && nRow < 0; ++i)
    if (reinterpret_cast<StockRecord*>(codeList.GetItemData(i)) == pStock) nRow = i;
  if (nRow < 0) {
    nRow = codeList.GetItemCount();
    codeList.InsertItem(LVIF_TEXT | LVIF_PARAM, nRow, pStock->GetName(), 0, 0, 0, LPARAM(pStock));
  }
  for (int i = 0; i < codeList.GetItemCount(); ++i) codeList.SetItemState(i, 0, LVIS_SELECTED);
  SelectListRow(codeList, nRow);
  ShowCount(TEXT_COUNT);
}

void CDlgAddToBlock::OnAddCodes() {
  CPtrArray chosen;
  CDlgSelectStock dialog(this);
  dialog.m_flags = SELECT_SEVERAL;
  dialog.m_pResult = &chosen;
  if (dialog.DoModal() != IDOK || chosen.IsEmpty()) return;
  const CString strBlock = SelectedBlock();
  if (strBlock.IsEmpty()) return;
  // The whole choice is written in one call before any row is added, so a failed write leaves the
  // list as it was.
  if (!GetPublicData()->SaveBlockFile(strBlock, BLOCK_ADD_RECORDS, &chosen, "", FALSE)) {
    ReportBlockWriteFailure(this, strBlock);
    return;
  }
  // Each call clears the selection made by the one before, so after adding three securities the
  // last one is selected.
  for (INT_PTR i = 0; i < chosen.GetSize(); ++i)
    if (auto* pStock = static_cast<StockRecord*>(chosen[i])) SelectCode(pStock);
  UpdateButtons();
}

void CDlgAddToBlock::OnRemoveCode() {
  const CString strBlock = SelectedBlock();
  const int nMark = codeList.GetSelectionMark();
  if (strBlock.IsEmpty() || nMark < 0 || nMark >= codeList.GetItemCount()) return;
  const auto* pStock = reinterpret_cast<const StockRecord*>(codeList.GetItemData(nMark));
  // Only this security's key leaves the file: keys the security list does not know stay.
  CByteArray bytes;
  const int nKeys = ReadBlockKeys(bytes, strBlock);
  std::vector<StockKey> keys;
  for (int i = 0; i < nKeys; ++i) {
    StockKey key;
    // The block is a plain run of keys, key i starting at i times the key size. Copying the bytes
    // avoids reading a StockKey at an address that may not be aligned for it.
    std::memcpy(&key, bytes.GetData() + i * sizeof(StockKey), sizeof key);
    // Every key equal to the security's is left out, so a security stored twice disappears from
    // the file in one go.
    if (!pStock || !(key == pStock->m_Key)) keys.push_back(key);
  }
  if (!GetPublicData()->ReplaceBlockKeys(strBlock, keys)) {
    ReportBlockWriteFailure(this, strBlock);
    return;
  }
  codeList.DeleteItem(nMark);
  // Selects the row that moved up, or the new last row if the last was removed: taking row 4 of
  // five leaves four rows, and min(4, 3) gives 3. An emptied list gives -1.
  SelectListRow(codeList, std::min(nMark, codeList.GetItemCount() - 1));
  ShowCount(TEXT_COUNT);
  UpdateButtons();
}

// Windows sends this notification for a choice by the user and not for SetCurSel, so FillCodeList
// can set the combo without writing a heading back. The text is read by index because the combo's
// own window text may not have changed yet.
void CDlgAddToBlock::OnHeadingChange() {
  const int nSel = headingCombo.GetCurSel();
  const CString strBlock = SelectedBlock();
  if (nSel < 0 || strBlock.IsEmpty()) return;
  CString strHeading;
  headingCombo.GetLBText(nSel, strHeading);
  if (!strHeading.IsEmpty()) WriteHeading(strBlock, strHeading);
}

void CDlgAddToBlock::OnBlockWizard() {
  MEKBlockWIZDlg wizard(this);
  const int nCategory = categoryList.GetSelectionMark();
  if (nCategory >= 0) wizard.m_strCategory = categoryList.GetItemText(nCategory, 0);
  wizard.m_strBlock = SelectedBlock();
  // The wizard starts from the current category and block. After OK everything is loaded again
  // from the categories down; after Cancel the lists stay as they are.
  if (wizard.DoModal() == IDOK) FillCategoryList();
}

// ---- OK and keys -----------------------------------------------------------------------------

void CDlgAddToBlock::OnOK() {
  // A copy of the name is sent by address, which holds because SendMessage waits for the answer.
  // An answer of 1 means that the parent dealt with the block itself. With no block selected the
  // dialog still closes with IDOK.
  CString strBlock = SelectedBlock();
  if (!strBlock.IsEmpty()) {
    LRESULT nAnswer = 0;
    if (parent && parent->GetSafeHwnd())
      nAnswer = parent->SendMessage(BlockCompileDataMessage(), 2, reinterpret_cast<LPARAM>(&strBlock));
    // Adding to a block without a caller that takes the name: the current view's securities.
    if (mode == 2 && nAnswer != 1) GetPublicData()->SaveBlockFile(strBlock, BLOCK_ADD_RECORD, nullptr, "", FALSE);
  }
  // Runs after the possible write above, so the code set is loaded with the block's new content in
  // place.
  LoadWatchListCodeSet(0);
  EndDialog(IDOK);
}

BOOL CDlgAddToBlock::PreTranslateMessage(MSG* pMsg) {
  // Delete acts on the list that has the focus. While a label is being edited the focus is in its
  // edit control, so the key matches no list and erases text as usual. Other keys are offered to
  // the keyboard wizard, but not during a block's label edit, where the letters belong to the
  // name.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_DELETE) {
    HWND hFocus = ::GetFocus();
    if (hFocus == blockList.GetSafeHwnd() && blockList.GetSelectedCount() > 0) OnDeleteBlock();
    else if (hFocus == categoryList.GetSafeHwnd() && categoryList.GetSelectedCount() > 0) DeleteCategory();
    else if (hFocus == codeList.GetSafeHwnd() && codeList.GetSelectedCount() > 0) OnRemoveCode();
  } else if (pMsg->message == WM_KEYDOWN && !blockList.GetEditControl() && ::IsChild(m_hWnd, pMsg->hwnd) &&
             OfferKeyToKeyboardWizard(this, pMsg)) {
    return TRUE;
  }
  return CQevBaseDialog::PreTranslateMessage(pMsg);
}
