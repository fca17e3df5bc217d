/*
 * Runs the memo dialog: one security's notes in a list, with a date picker and two rich edit
 * controls for the note selected. m_Notes owns the records, each list row carries a pointer to one
 * of them, and m_pShown marks the note the editors hold. A note's text is written by SaveMemo,
 * while the index of notes is written by WriteMemoIndex from the rows still in the list. Leaving a
 * security therefore means saving the shown note, writing the index and only then calling
 * SwitchMemoSecurity, which replaces m_Key and frees the records. m_bFilling is set while code
 * fills the editors, so that those changes do not count as edits.
 */
#include "info/service/MemoInfoDataBrowseDlg.h"

#include <ctime>

#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/securities/StockManager.h"
#include "core/securities/DragData.h"
#include "chartlib/data/PageFrame.h"
#include "core/base/RegisteredMessages.h"
#include "chartlib/views/PageView.h"
#include "chartlib/views/ShellCommands.h"
#include "info/service/res/InfoNotesIds.h"

namespace {
const char kMemoCaption[] = "\xB1\xB8\xCD\xFC\xC2\xBC";  // 备忘录
// Stored as the text of a note that is saved with an empty content editor.
const char kEmptyContent[] = "\xC7\xEB\xCA\xE4\xC8\xEB";  // 请输入
const char kDeleteQuestion[] = "\xC4\xE3\xC8\xB7\xB6\xA8\xD2\xAA\xC9\xBE\xB3\xFD\xB4\xCB\xCF\xEE\xA3\xBF";  // 你确定要删除此项？
const char kMemoPromptCaption[] = "\xCC\xE1\xCA\xBE";  // 提示
const char kTitleHead[] = "\xB1\xEA\xCC\xE2";  // 标题
const char kDateHead[] = "\xCA\xB1\xBC\xE4";  // 时间

// Packs the local date into one decimal number: 5 March 2024 gives 20240305.
INT32 MemoToday() {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

// Unpacks the number by its digits, so 20240305 shows as "2024/03/05", while 0 fails the range
// test and shows as "0".
CString MemoDateText(INT32 lDate) {
  const int y = lDate / 10000, m = lDate / 100 % 100, d = lDate % 100;
  // A date the picker could not show is shown as it is stored.
  if (y < 1970 || y > 2037 || m < 1 || m > 12 || d < 1 || d > 31) {
    CString text;
    text.Format("%d", int(lDate));
    return text;
  }
  CString text;
  text.Format("%04d/%02d/%02d", y, m, d);
  return text;
}
}  // namespace

// The one dialog opened through ShowStockMemoDialog. It is passed as the owner pointer, which the
// constructor sets and the destructor clears.
CMemoInfoDataBrowseDlg* CMemoInfoDataBrowseDlg::s_pWindow = nullptr;

BEGIN_MESSAGE_MAP(CMemoInfoDataBrowseDlg, CQevBaseDialog)
  ON_MESSAGE(CQevListCtrlBase::kReportMessage, OnListReport)
  ON_REGISTERED_MESSAGE(g_nMsgCompileDragData, OnDragData)
  ON_EN_CHANGE(IDC_MEMO_TITLE_PLACE, OnEdited)
  ON_EN_CHANGE(IDC_MEMO_CONTENT, OnEdited)
  ON_EN_CHANGE(IDC_MEMO_TITLE, OnEdited)
  ON_NOTIFY(DTN_DATETIMECHANGE, IDC_MEMO_DATE, OnDateChanged)
  ON_CBN_SELCHANGE(IDC_MEMO_CODES, OnCodeChosen)
  ON_BN_CLICKED(IDC_MEMO_NEW, OnNewButton)
  ON_BN_CLICKED(IDC_MEMO_SAVE, OnSaveButton)
  ON_BN_CLICKED(IDC_MEMO_DELETE, OnDeleteButton)
  ON_BN_CLICKED(IDC_MEMO_PREV, OnPrevButton)
  ON_BN_CLICKED(IDC_MEMO_NEXT, OnNextButton)
  ON_BN_CLICKED(IDC_MEMO_MORE, OnMoreButton)
END_MESSAGE_MAP()

CMemoInfoDataBrowseDlg::CMemoInfoDataBrowseDlg(CWnd* pParent, CMemoInfoDataBrowseDlg** ppOwner)
    : CQevBaseDialog(IDD_MEMO_BROWSE, pParent), m_ppOwner(ppOwner) {
  // A starting security, so that the dialog has a valid key before SwitchMemoSecurity brings
  // another.
  m_Key.Set(0x1201, "000001");
  if (ppOwner) {
    *ppOwner = this;
    SetOwnerReference(ppOwner);
  }
  // A failed creation clears the owner's pointer again; ShowStockMemoDialog tests that pointer to
  // learn whether it has a dialog.
  if (!Create(IDD_MEMO_BROWSE, pParent) && ppOwner && *ppOwner == this) *ppOwner = nullptr;
}

CMemoInfoDataBrowseDlg::~CMemoInfoDataBrowseDlg() {
  FreeMemoNotes(m_Notes);
  // The comparison keeps a dialog from clearing a pointer that has meanwhile been given to another
  // one.
  if (m_ppOwner && *m_ppOwner == this) *m_ppOwner = nullptr;
}

void CMemoInfoDataBrowseDlg::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_MEMO_LIST, m_List);
  DDX_Control(pDX, IDC_MEMO_DATE, m_DatePicker);
  DDX_Control(pDX, IDC_MEMO_CODES, m_CodeBox);
}

BOOL CMemoInfoDataBrowseDlg::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  CTime from(1978, 1, 1, 0, 0, 0), to(2038, 1, 1, 0, 0, 0);
  // A stored date outside this range can be refused by the picker; SetPickerDate then falls back
  // to today.
  m_DatePicker.SetRange(&from, &to);
  m_DatePicker.SetFormat("yyyy-MM-dd dddd");
  m_List.SetStyleType(21);
  m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  CFont* pFont = GetFont();
  // The editors are made in code with a token size, and Layout moves them over the placeholder
  // controls of the dialog template.
  m_ContentView.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
                       CRect(0, 0, 10, 10), this, IDC_MEMO_CONTENT);
  m_TitleView.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | ES_WANTRETURN, CRect(0, 0, 10, 10), this, IDC_MEMO_TITLE);
  for (CRichEditCtrl* pView : {&m_ContentView, &m_TitleView}) {
    pView->ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
    if (pFont) pView->SetFont(pFont);
    // A rich edit control sends no change notice until its event mask asks for it; without this
    // OnEdited would not hear of typing.
    pView->SetEventMask(pView->GetEventMask() | ENM_CHANGE);
  }
  FillCodeBox();
  Layout();
  UpdateButtons(nullptr);
  return TRUE;
}

// Each subfolder of the memo folder stands for one entry, named by the folder; plain files are
// skipped.
void CMemoInfoDataBrowseDlg::FillCodeBox() {
  m_CodeBox.ResetContent();
  CFileFind find;
  for (BOOL more = find.FindFile(GetPathOfType(PATH_MEMO) + "*.*"); more;) {
    // CFileFind gives the details of a file only after FindNextFile has moved to it. The result
    // says whether another one follows, so the current one is still handled when it is FALSE.
    more = find.FindNextFile();
    if (find.IsDots() || !find.IsDirectory()) continue;
    AddCodeToBox(find.GetFileName());
  }
}

void CMemoInfoDataBrowseDlg::AddCodeToBox(const CString& strCode) {
  if (!m_CodeBox.GetSafeHwnd()) return;
  CString entry = strCode;
  StockKey key{};
  key.Set(0, strCode);
  if (StockRecord* pStock = FindStock(strCode, 0, 0, FALSE)) entry += " " + pStock->GetName();
  (void)key;
  for (int i = 0; i < m_CodeBox.GetCount(); ++i) {
    CString existing;
    m_CodeBox.GetLBText(i, existing);
    // Entries are compared by their first six characters, so "600000" and "600000 Name" count as
    // the same one.
    if (existing.Left(6) == entry.Left(6)) return;
  }
  m_CodeBox.AddString(entry);
}

// Shows the notes of another security, or reloads the present one when the key is null. It saves
// nothing itself, so callers with edits to keep must save before calling it.
void CMemoInfoDataBrowseDlg::SwitchMemoSecurity(const StockKey* pKey) {
  m_bFilling = TRUE;
  if (pKey) {
    m_Key = *pKey;
    CString code = m_Key.GetCode();
    code.Trim();
    CString text = code + " ";
    if (StockRecord* pStock = FindStockByCode(&m_Key, FALSE)) text += pStock->GetName();
    if (m_CodeBox.GetSafeHwnd()) m_CodeBox.SetWindowText(text);
    SetWindowText(CString(kMemoCaption) + " [ " + text + " ] ");
  }
  m_List.DeleteAllItems();
  // Cleared before ReadIndex frees the records, as it would otherwise point to a deleted note.
  m_pShown = nullptr;
  m_TitleView.SetWindowText("");
  m_ContentView.SetWindowText("");
  SetDlgItemText(IDC_MEMO_TITLE_PLACE, "");
  m_strShownText.Empty();
  // The columns are made at the first call only. A client width of 320 leaves 300, split into 240
  // for the title and 60 for the date.
  if (CHeaderCtrl* pHeader = m_List.GetHeaderCtrl(); pHeader && pHeader->GetItemCount() == 0) {
    CRect rc;
    m_List.GetClientRect(&rc);
    const int nWidth = rc.Width() - 20;
    // Each head stands over its data: the title in sub-item 0, the date in sub-item 1.
    m_List.InsertColumn(0, kTitleHead, LVCFMT_LEFT, nWidth * 80 / 100, 0);
    m_List.InsertColumn(1, kDateHead, LVCFMT_LEFT, nWidth * 20 / 100, 1);
  }
  m_bFilling = FALSE;
  ReadIndex();
}

void CMemoInfoDataBrowseDlg::SetRowTexts(int nRow, const MemoNoteRecord& record) {
  m_List.SetItemText(nRow, 0, record.GetTitle());
  m_List.SetItemText(nRow, 1, MemoDateText(record.m_lDate));
}

// The row keeps a plain pointer to the record while m_Notes stays its owner. A failed insertion
// returns a negative row.
int CMemoInfoDataBrowseDlg::InsertNoteRow(MemoNoteRecord* pRecord) {
  const int nRow = m_List.InsertItem(m_List.GetItemCount(), pRecord->GetTitle());
  if (nRow < 0) return nRow;
  SetRowTexts(nRow, *pRecord);
  m_List.SetItemData(nRow, reinterpret_cast<DWORD_PTR>(pRecord));
  return nRow;
}

// The old rows must be gone before this runs, because their data points to the records freed here.
// Selecting the first row then shows its note.
void CMemoInfoDataBrowseDlg::ReadIndex() {
  FreeMemoNotes(m_Notes);
  ReadMemoNotes(&m_Key, m_Notes);
  for (INT_PTR i = 0; i < m_Notes.GetSize(); ++i) InsertNoteRow(static_cast<MemoNoteRecord*>(m_Notes[i]));
  if (m_List.GetItemCount() > 0) SelectRow(0);
  else UpdateButtons(nullptr);
}

int CMemoInfoDataBrowseDlg::GetSelectedRow() const {
  return m_List.GetSafeHwnd() ? m_List.GetNextItem(-1, LVNI_SELECTED) : -1;
}

MemoNoteRecord* CMemoInfoDataBrowseDlg::GetRowNote(int nRow) const {
  if (nRow < 0 || nRow >= GetRowCount()) return nullptr;
  return reinterpret_cast<MemoNoteRecord*>(m_List.GetItemData(nRow));
}

CString CMemoInfoDataBrowseDlg::GetTitleText() const {
  CString text;
  if (m_TitleView.GetSafeHwnd()) m_TitleView.GetWindowText(text);
  return text;
}

CString CMemoInfoDataBrowseDlg::GetContentText() const {
  CString text;
  if (m_ContentView.GetSafeHwnd()) m_ContentView.GetWindowText(text);
  return text;
}

// The title goes into the visible editor and also into the placeholder control; GetTitleText reads
// the editor.
void CMemoInfoDataBrowseDlg::SetTitleText(LPCSTR pszText) {
  m_TitleView.SetWindowText(pszText);
  SetDlgItemText(IDC_MEMO_TITLE_PLACE, pszText);
}

void CMemoInfoDataBrowseDlg::SetContentText(LPCSTR pszText) { m_ContentView.SetWindowText(pszText); }

void CMemoInfoDataBrowseDlg::SelectRow(int nRow) {
  if (nRow < 0 || nRow >= GetRowCount()) return;
  // The list reports the new selection (which shows the note).
  m_List.SetItemState(nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_List.EnsureVisible(nRow, FALSE);
  // A row already selected sends no report: show its note all the same.
  if (m_pShown != GetRowNote(nRow)) OnListReport(21, reinterpret_cast<LPARAM>(GetRowNote(nRow)));
}

// Gives 0 when the picker has no valid date; callers treat 0 as no date.
INT32 CMemoInfoDataBrowseDlg::PickerDate() {
  SYSTEMTIME st{};
  if (m_DatePicker.GetTime(&st) != GDT_VALID) return 0;
  return st.wYear * 10000 + st.wMonth * 100 + st.wDay;
}

void CMemoInfoDataBrowseDlg::SetPickerDate(INT32 lDate) {
  if (lDate <= 0) lDate = MemoToday();
  SYSTEMTIME st{};
  st.wYear = WORD(lDate / 10000);
  st.wMonth = WORD(lDate / 100 % 100);
  st.wDay = WORD(lDate % 100);
  // When the picker refuses the stored date, it shows today instead; the record itself is not
  // changed here.
  if (!m_DatePicker.SetTime(&st)) {
    const INT32 lToday = MemoToday();
    st.wYear = WORD(lToday / 10000);
    st.wMonth = WORD(lToday / 100 % 100);
    st.wDay = WORD(lToday % 100);
    m_DatePicker.SetTime(&st);
  }
}

// Makes a record the shown note and fills the editors from it. With null the texts are cleared
// only if no row is selected, so a selected row keeps its text.
void CMemoInfoDataBrowseDlg::ShowNote(MemoNoteRecord* pRecord) {
  m_bFilling = TRUE;
  m_pShown = pRecord;
  if (pRecord) {
    // A new note has no text yet: its editors start empty.
    m_strShownText = pRecord->m_bState == MEMO_NEW ? CString() : ReadMemoContent(&m_Key, *pRecord);
    SetContentText(m_strShownText);
    SetTitleText(pRecord->GetTitle());
    SetPickerDate(pRecord->m_lDate);
  } else {
    if (GetSelectedRow() < 0) {
      SetTitleText("");
      SetContentText("");
    }
    SetPickerDate(0);
  }
  m_bFilling = FALSE;
  // Called after the texts are in place, because the save button depends on what the editors
  // contain.
  UpdateButtons(pRecord ? pRecord : GetRowNote(GetSelectedRow()));
}

LRESULT CMemoInfoDataBrowseDlg::OnListReport(WPARAM wParam, LPARAM lParam) {
  if (wParam != 21 && wParam != 0) return 0;
  auto* pRecord = reinterpret_cast<MemoNoteRecord*>(lParam);
  // The note the editors held is saved first, keeping its date: a click on another row would
  // otherwise lose its edits.
  if (m_pShown && m_pShown != pRecord) SaveShownWhenChanged();
  // Comes after the save, which still needs m_pShown and the editors to hold the previous note.
  ShowNote(pRecord);
  return 0;
}

// Saving needs text in at least one editor, deleting needs a note.
void CMemoInfoDataBrowseDlg::UpdateButtons(const MemoNoteRecord* pRecord) {
  const BOOL bText = !GetTitleText().IsEmpty() || !GetContentText().IsEmpty();
  if (CWnd* pSave = GetDlgItem(IDC_MEMO_SAVE)) pSave->EnableWindow(bText);
  if (CWnd* pDelete = GetDlgItem(IDC_MEMO_DELETE)) pDelete->EnableWindow(pRecord != nullptr);
}

void CMemoInfoDataBrowseDlg::OnEdited() {
  // Changes made by the code itself and notices that arrive before the editors exist are ignored.
  if (m_bFilling || !m_TitleView.GetSafeHwnd()) return;
  const CString strTitle = GetTitleText();
  if (strTitle.IsEmpty() && GetContentText().IsEmpty()) {
    UpdateButtons(GetRowNote(GetSelectedRow()));
    return;
  }
  // The pointer is used only while a row still carries it, so a note already taken out of the list
  // is left alone.
  MemoNoteRecord* pRecord = RowOf(m_pShown) >= 0 ? m_pShown : nullptr;
  // A new note keeps its own state, which already causes a save. For the others a difference in
  // title, date or text marks a change, and typing the old text back does not take the mark away.
  if (pRecord && pRecord->m_bState != MEMO_NEW &&
      (strTitle != pRecord->GetTitle() || PickerDate() != pRecord->m_lDate || GetContentText() != m_strShownText))
    pRecord->m_bState = MEMO_CHANGED;
  UpdateButtons(pRecord);
}

void CMemoInfoDataBrowseDlg::OnDateChanged(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  OnEdited();
}

// Writes the editors into the shown note, or else into the selected one, or else into a new
// record. The index is not written here. With bKeepDate the record's date stays, unless it is 0.
void CMemoInfoDataBrowseDlg::SaveMemo(BOOL bKeepDate) {
  CString strContent = GetContentText();
  if (strContent.IsEmpty()) strContent = kEmptyContent;
  m_strShownText = strContent;
  CString strTitle = GetTitleText();
  if (strTitle.IsEmpty()) {
    strTitle = MemoTitleFromText(strContent);
    // The title made from the content is shown to the user as well; the flag keeps this from
    // counting as an edit.
    m_bFilling = TRUE;
    SetTitleText(strTitle);
    m_bFilling = FALSE;
  }
  int nRow = RowOf(m_pShown);
  if (nRow < 0) nRow = GetSelectedRow();
  MemoNoteRecord* pRecord = GetRowNote(nRow);
  if (!pRecord) {
    pRecord = new MemoNoteRecord{};
    pRecord->m_lCreated = FreeMemoCreationTime(&m_Key, INT32(time(nullptr)), m_Notes);
    pRecord->m_bState = MEMO_NEW;
    m_Notes.Add(pRecord);
  }
  if (!bKeepDate || pRecord->m_lDate == 0) pRecord->m_lDate = PickerDate();
  pRecord->SetTitle(strTitle);
  // Asked before the write, since the answer is needed to tell whether this note is the first in
  // its folder; the code box then gets an entry for it.
  const bool bFolderMissing = !PathExists(MemoFolderOf(&m_Key));
  // When the write fails, the state is not set to saved, so a new or changed note is tried again
  // at the next save.
  if (WriteMemoContent(&m_Key, *pRecord, strContent)) {
    pRecord->m_bState = MEMO_SAVED;
    if (bFolderMissing) AddCodeToBox(MemoGroupOf(&m_Key));
  }
  // Set before the new row is selected below, so that OnListReport finds the same note and does
  // not start another save.
  m_pShown = pRecord;
  if (nRow >= 0) {
    SetRowTexts(nRow, *pRecord);
  } else {
    m_bFilling = TRUE;
    nRow = InsertNoteRow(pRecord);
    m_bFilling = FALSE;
    m_List.SetItemState(nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  m_pShown = pRecord;
  UpdateButtons(pRecord);
}

// Compares pointers and does not read the record, so it can be asked about a note that may no
// longer exist.
int CMemoInfoDataBrowseDlg::RowOf(const MemoNoteRecord* pRecord) const {
  if (!pRecord) return -1;
  for (int i = 0; i < GetRowCount(); ++i)
    if (GetRowNote(i) == pRecord) return i;
  return -1;
}

// Collects the records from the rows and not from m_Notes, which still holds deleted notes; this
// is how a deletion reaches the index.
void CMemoInfoDataBrowseDlg::WriteMemoIndex() {
  CPtrArray rows;
  for (int i = 0; i < GetRowCount(); ++i) rows.Add(GetRowNote(i));
  const BOOL bHadFolder = PathExists(MemoFolderOf(&m_Key));
  const BOOL bWritten = WriteMemoNotes(&m_Key, rows);
  if (!bHadFolder && PathExists(MemoFolderOf(&m_Key))) AddCodeToBox(MemoGroupOf(&m_Key));
  if (bWritten) RefreshActivePage();
}

void CMemoInfoDataBrowseDlg::RefreshActivePage() {
  // The chart marks the days with notes: the page of this security reads the index again.
  CPageFrame* pFrame = GetActivePageFrame();
  if (!pFrame) return;
  IPageView* pView = pFrame->GetCurrentPageView();
  const StockRecord* pStock = pFrame->GetCurrentStock();
  if (!pView || !pStock) return;
  // The codes are compared without padding, so surrounding blanks do not make the same security
  // look different.
  CString code = pStock->GetCode(), own = m_Key.GetCode();
  code.Trim();
  own.Trim();
  if (code == own) pView->GetPageWnd()->SendMessage(g_nMsgCompileUpdateData, 0, 0);
}

void CMemoInfoDataBrowseDlg::SaveShownWhenChanged() {
  UpdateData(TRUE);
  // Prefers the note in the editors. The selected row may already be the next one when the list
  // reports a change.
  MemoNoteRecord* pRecord = RowOf(m_pShown) >= 0 ? m_pShown : GetRowNote(GetSelectedRow());
  if (!pRecord) return;
  // Edits count whether or not the editors reported them.
  if (pRecord->m_bState == MEMO_SAVED &&
      (GetContentText() != m_strShownText || GetTitleText() != pRecord->GetTitle()))
    pRecord->m_bState = MEMO_CHANGED;
  // An unchanged note is not written again. The record's own date is kept unless it is 0.
  if (pRecord->m_bState == MEMO_CHANGED || pRecord->m_bState == MEMO_NEW) SaveMemo(TRUE);
}

// With no rows, text already typed is saved as a note of its own first, as there is no record yet
// that could hold it.
void CMemoInfoDataBrowseDlg::NewMemo() {
  if (GetRowCount() == 0 && (!GetTitleText().IsEmpty() || !GetContentText().IsEmpty())) SaveMemo(FALSE);
  SaveShownWhenChanged();
  auto* pRecord = new MemoNoteRecord{};
  pRecord->m_lCreated = FreeMemoCreationTime(&m_Key, INT32(time(nullptr)), m_Notes);
  INT32 lDate = PickerDate();
  // An invalid picker is set to today and read again, so the new note does not start with date 0.
  if (lDate == 0) {
    SetPickerDate(0);
    lDate = PickerDate();
  }
  pRecord->m_lDate = lDate;
  pRecord->m_bState = MEMO_NEW;
  // The array takes ownership before the row is made. Selecting the row then shows the note with
  // empty content, because its state is new.
  m_Notes.Add(pRecord);
  SelectRow(InsertNoteRow(pRecord));
}

// Adds a note dated today with the given text; null texts count as empty, and an empty title is
// made from the content.
void CMemoInfoDataBrowseDlg::AddMemoFromText(LPCSTR pszTitle, LPCSTR pszContent) {
  SaveShownWhenChanged();
  const CString strContent = pszContent ? pszContent : "";
  CString strTitle = pszTitle ? pszTitle : "";
  if (strTitle.IsEmpty()) strTitle = MemoTitleFromText(strContent);
  auto* pRecord = new MemoNoteRecord{};
  pRecord->m_lCreated = FreeMemoCreationTime(&m_Key, INT32(time(nullptr)), m_Notes);
  pRecord->m_lDate = MemoToday();
  pRecord->SetTitle(strTitle);
  pRecord->m_bState = MEMO_NEW;
  m_Notes.Add(pRecord);
  SelectRow(InsertNoteRow(pRecord));
  // Selecting the new row has just emptied the content editor, so the text must go in afterwards.
  // It stays in the editor until the next save, which the note's new state brings about.
  m_bFilling = TRUE;
  SetContentText(strContent);
  m_bFilling = FALSE;
  UpdateButtons(pRecord);
}

void CMemoInfoDataBrowseDlg::DeleteSelectedMemo(BOOL bAsk) {
  const int nRow = GetSelectedRow();
  if (nRow < 0) return;
  if (bAsk && ::MessageBox(GetSafeHwnd(), kDeleteQuestion, kMemoPromptCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  MemoNoteRecord* pRecord = GetRowNote(nRow);
  // Forgotten before another row is selected, because OnListReport would otherwise try to save the
  // note being deleted.
  if (pRecord == m_pShown) m_pShown = nullptr;
  m_List.DeleteItem(nRow);
  // The record stays with the array until the dialog goes; its file goes at the index write.
  if (pRecord) pRecord->m_bState = MEMO_SAVED;
  if (GetRowCount() == 0) {
    m_bFilling = TRUE;
    SetTitleText("");
    SetContentText("");
    m_bFilling = FALSE;
    m_strShownText.Empty();
    UpdateButtons(nullptr);
    return;
  }
  // Moves to the row above: after deleting row 3 row 2 is selected, and after row 0 the new first
  // row.
  SelectRow(nRow > 0 ? nRow - 1 : 0);
}

void CMemoInfoDataBrowseDlg::OnPrevButton() {
  const int nRow = GetSelectedRow();
  if (nRow > 0) {
    // Saved before the selection moves, while the editors and the selected row still belong to the
    // same note.
    SaveShownWhenChanged();
    SelectRow(nRow - 1);
  }
  m_List.SetFocus();
}

void CMemoInfoDataBrowseDlg::OnNextButton() {
  const int nRow = GetSelectedRow();
  // With nothing selected the first note is shown; on the last row the button does nothing but set
  // the focus.
  if (nRow < 0) SelectRow(0);
  else if (nRow + 1 < GetRowCount()) {
    SaveShownWhenChanged();
    SelectRow(nRow + 1);
  }
  m_List.SetFocus();
}

void CMemoInfoDataBrowseDlg::ToggleList() {
  m_bCollapsed = m_bCollapsed ? 0 : 1;
  Layout();
}

// Puts the editors over their placeholders, hides those, and sizes the window to end just above
// the list when collapsed or 32 pixels below it when not.
void CMemoInfoDataBrowseDlg::Layout() {
  auto clientRectOf = [this](int nId) {
    CRect rc;
    if (CWnd* pItem = GetDlgItem(nId)) {
      pItem->GetWindowRect(&rc);
      ScreenToClient(&rc);
    }
    return rc;
  };
  const CRect rcTitle = clientRectOf(IDC_MEMO_TITLE_PLACE);
  const CRect rcContent = clientRectOf(IDC_MEMO_CONTENT_PLACE);
  if (m_TitleView.GetSafeHwnd()) m_TitleView.MoveWindow(rcTitle);
  if (m_ContentView.GetSafeHwnd()) m_ContentView.MoveWindow(rcContent);
  for (int nId : {IDC_MEMO_TITLE_PLACE, IDC_MEMO_CONTENT_PLACE})
    if (CWnd* pItem = GetDlgItem(nId)) pItem->ShowWindow(SW_HIDE);
  if (!m_List.GetSafeHwnd()) return;
  CRect rcList;
  m_List.GetWindowRect(&rcList);
  CRect rcWindow;
  GetWindowRect(&rcWindow);
  if (m_bCollapsed) {
    rcWindow.bottom = rcList.top - 2;
  } else {
    rcWindow.bottom = rcList.bottom + 32;
    CClientDC dc(&m_List);
    CFont* pOld = dc.SelectObject(m_List.GetFont());
    const int w = dc.GetTextExtent("A").cx;
    dc.SelectObject(pOld);
    CRect rcClient;
    m_List.GetClientRect(&rcClient);
    // The widths follow the list's font: with a letter width of 7 and a client width of 400 the
    // title gets 400 - 182 - 20 = 198 and the date 105. The title column does not go below 20.
    m_List.SetColumnWidth(0, std::max(20, int(rcClient.Width() - 26 * w - 20)));
    m_List.SetColumnWidth(1, 15 * w);
  }
  // The flags keep position, stacking and focus, so only the size changes.
  SetWindowPos(nullptr, 0, 0, rcWindow.Width(), rcWindow.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CMemoInfoDataBrowseDlg::OnDragData(WPARAM, LPARAM lParam) {
  const auto* pData = reinterpret_cast<const DragData*>(lParam);
  if (!pData) return 0;
  // The note and the index are written under the old key, so both calls must come before the
  // switch.
  SaveShownWhenChanged();
  WriteMemoIndex();
  SwitchMemoSecurity(&pData->stock);
  m_CodeBox.SetFocus();
  return 1;
}

void CMemoInfoDataBrowseDlg::OnCodeChosen() {
  const int nAt = m_CodeBox.GetCurSel();
  if (nAt < 0) return;
  CString entry;
  m_CodeBox.GetLBText(nAt, entry);
  // The first six characters of an entry are its code; an entry that matches no security is
  // ignored.
  StockRecord* pStock = FindStock(entry.Left(6), 0, 0, FALSE);
  if (!pStock) return;
  StockKey key{};
  key.SetFromRecord(pStock);
  // The key is zeroed before it is filled, which lets the bytes be compared. Choosing the present
  // security again changes nothing, so text being edited stays.
  if (std::memcmp(&key, &m_Key, sizeof key) == 0) return;
  SaveShownWhenChanged();
  WriteMemoIndex();
  SwitchMemoSecurity(&key);
}

BOOL CMemoInfoDataBrowseDlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN) {
    const bool bCtrl = ::GetKeyState(VK_CONTROL) < 0;
    const HWND hFocus = pMsg->hwnd;
    // Tested before the plain Enter key, which has the same key code. Ctrl+Enter closes the dialog
    // through OnCancel, which saves.
    if (pMsg->wParam == VK_RETURN && bCtrl) {
      OnCancel();
      return TRUE;
    }
    if (pMsg->wParam == VK_RETURN) {
      // Enter steps through the dialog: from the date to the content, and from the list to the
      // title.
      if (hFocus == m_DatePicker.GetSafeHwnd()) {
        m_ContentView.SetFocus();
        return TRUE;
      }
      if (hFocus == m_List.GetSafeHwnd()) {
        m_TitleView.SetFocus();
        return TRUE;
      }
      if (CWnd* pPlace = GetDlgItem(IDC_MEMO_TITLE_PLACE); pPlace && hFocus == pPlace->GetSafeHwnd()) {
        GetNextDlgTabItem(pPlace)->SetFocus();
        return TRUE;
      }
    }
    if (pMsg->wParam == VK_DELETE && hFocus == m_List.GetSafeHwnd()) {
      DeleteSelectedMemo(TRUE);
      return TRUE;
    }
  }
  // A character typed into the code box or its inner edit is offered to the shell's keyboard
  // wizard first, and goes on as usual when that declines it.
  if (pMsg->message == WM_CHAR && m_CodeBox.GetSafeHwnd() &&
      (pMsg->hwnd == m_CodeBox.GetSafeHwnd() || ::GetParent(pMsg->hwnd) == m_CodeBox.GetSafeHwnd()))
    if (IShellCommands* pShell = GetShellCommands(); pShell && pShell->ShowKeyboardWizardForKey(this, pMsg)) return TRUE;
  return CQevBaseDialog::PreTranslateMessage(pMsg);
}

// Closing saves rather than discards: a shown note is written when it is new, changed or has text,
// and text without a note becomes a new one.
void CMemoInfoDataBrowseDlg::OnCancel() {
  UpdateData(TRUE);
  MemoNoteRecord* pRecord = RowOf(m_pShown) >= 0 ? m_pShown : GetRowNote(GetSelectedRow());
  const BOOL bText = !GetTitleText().IsEmpty() || !GetContentText().IsEmpty();
  if (pRecord) {
    if (pRecord->m_bState == MEMO_CHANGED || pRecord->m_bState == MEMO_NEW || bText) SaveMemo(TRUE);
  } else if (bText) {
    SaveMemo(FALSE);
  }
  WriteMemoIndex();
  // The rows go before the records they point to are freed, and m_pShown is cleared with them. The
  // index must be written earlier, since it is read from these rows.
  m_List.DeleteAllItems();
  m_pShown = nullptr;
  FreeMemoNotes(m_Notes);
  m_ContentView.DestroyWindow();
  m_TitleView.DestroyWindow();
  // Must stay last, because the object is deleted when its window is destroyed.
  DestroyWindow();
}

void CMemoInfoDataBrowseDlg::PostNcDestroy() {
  if (m_ppOwner && *m_ppOwner == this) {
    CQevBaseDialog::PostNcDestroy();  // clears the pointer and deletes the dialog
    return;
  }
  // Without an owner pointer the base class's own handling is bypassed, and the dialog deletes
  // itself here.
  CDialog::PostNcDestroy();
  delete this;
}

CMemoInfoDataBrowseDlg* ShowStockMemoDialog(CWnd* pParent, const StockKey* pKey, BOOL bHide) {
  CMemoInfoDataBrowseDlg*& pDialog = CMemoInfoDataBrowseDlg::s_pWindow;
  if (!pDialog) {
    // The result of new is not kept, since the constructor stores the object through the owner
    // pointer. pDialog refers to s_pWindow, so the test below sees null when creation failed.
    new CMemoInfoDataBrowseDlg(pParent, &pDialog);
    if (!pDialog) return nullptr;
    if (pParent) pDialog->CenterWindow(pParent);
    pDialog->SwitchMemoSecurity(nullptr);
  }
  if (pKey) {
    // A switch from outside saves the shown note first, as the switches inside do.
    if (std::memcmp(pKey, &pDialog->GetKey(), sizeof *pKey) != 0) {
      pDialog->SaveShownWhenChanged();
      pDialog->WriteMemoIndex();
    }
    pDialog->SwitchMemoSecurity(pKey);
  }
  if (bHide) {
    pDialog->ShowWindow(SW_HIDE);
  } else {
    // A minimized window is restored first, so that showing it really brings it into view.
    if (pDialog->IsIconic()) pDialog->ShowWindow(SW_RESTORE);
    pDialog->ShowWindow(SW_SHOW);
  }
  return pDialog;
}
