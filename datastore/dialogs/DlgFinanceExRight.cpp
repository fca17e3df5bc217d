/*
 * Shows and edits the ex-rights entries of one security, m_Key. ShowSecurity fills the entry list,
 * and each row carries a pointer to its entry as item data, so a handler gets from the selected
 * row straight to the entry. Adding, changing and deleting update table and row together and then
 * announce the change; whatever frees entries has to drop their rows first. Another security
 * arrives from the list of securities in mode 1 or as a drag record, and both ways end in
 * ShowSecurity.
 */
#include "datastore/dialogs/DlgFinanceExRight.h"

#include <algorithm>
#include <cstring>

#include "controls/dialogs/QevFileDialogBase.h"
#include "core/tables/FinanceData.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "datastore/dialogs/ActivePageFrame.h"
#include "datastore/dialogs/DlgExRight.h"
#include "datastore/dialogs/KeyboardWizardHook.h"
#include "datastore/res/DataMaintainIds.h"
#include "core/securities/DragData.h"

namespace {

const char kWarning[] = "\xBE\xAF\xB8\xE6";  // 警告
// A drag record's sender that is not a security (the list's double click).
constexpr WPARAM kListDoubleClick = WM_LBUTTONDBLCLK;

// Windows gives the same message number to whoever registers this text, so sender and receiver
// need to share only the string.
const UINT s_nMsgExRightDragData = ::RegisterWindowMessage("Compile Drag Data");

// A market's index securities: an exchange named in the type, sub-type 0 or 0xE.
bool IsIndexType(WORD wType) { return (wType & 0x0F00) != 0 && ((wType & 0xF) == 0 || (wType & 0xF) == 0xE); }

// The edited entry with its factor and cash part made as the loaders make them: an entry
// whose ratios would erase the shares is kept switched off, any other keeps its state.
ExRightEntry EditedEntryWithTerms(const ExRightEntry& edited) {
  const float values[4] = {edited.m_fBonusRatio, edited.m_fRightsRatio, edited.m_fRightsPrice, edited.m_fDividend};
  ExRightEntry entry = MakeExRightEntry(edited.m_nDate, values);
  // MakeExRightEntry decides whether the entry can be used at all; the user's own switch counts
  // only when it can.
  if (entry.m_bValid) entry.m_bValid = edited.m_bValid;
  return entry;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgFinanceExRight, CQevBaseDialog)
  ON_BN_CLICKED(IDC_EXRIGHT_ADD, OnAdd)
  ON_BN_CLICKED(IDC_EXRIGHT_CHANGE, OnChange)
  ON_BN_CLICKED(IDC_EXRIGHT_DELETE, OnDelete)
  ON_BN_CLICKED(IDC_EXRIGHT_IMPORT, OnImportExRights)
  ON_BN_CLICKED(IDC_FINANCE_IMPORT, OnImportFinance)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_EXRIGHT_STOCKS, OnStockChanged)
  ON_REGISTERED_MESSAGE(s_nMsgExRightDragData, OnDragData)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CDlgFinanceExRight::CDlgFinanceExRight(CWnd* pParent, int nMode, const StockKey* pKey, CDlgFinanceExRight** ppOwner)
    : CQevBaseDialog(IDD_FINANCE_EXRIGHT, pParent), m_nMode(nMode) {
  if (pKey) m_Key = *pKey;
  // Only the modeless windows leave a pointer with their opener that has to be cleared; mode 1
  // ignores ppOwner.
  if (nMode != 1 && ppOwner) SetOwnerReference(ppOwner);
}

BOOL CDlgFinanceExRight::CreateModeless() {
  if (!Create(IDD_FINANCE_EXRIGHT, m_pParentWnd)) return FALSE;
  SetWindowText("\xB8\xDF\xBC\xB6\xB8\xB4\xC8\xA8");  // 高级复权
  ShowWindow(SW_SHOW);
  return TRUE;
}

void CDlgFinanceExRight::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  // OnInitDialog uses both lists directly after its base call, so they must be attached during
  // that call.
  DDX_Control(pDX, IDC_EXRIGHT_LIST, m_Entries);
  DDX_Control(pDX, IDC_EXRIGHT_STOCKS, m_Stocks);
}

BOOL CDlgFinanceExRight::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  m_Entries.SetStyleType(m_nMode == 2 ? 20 : 19);
  // 除权日 送股 配股 配股价 红利
  const char* const columns[] = {"\xB3\xFD\xC8\xA8\xC8\xD5", "\xCB\xCD\xB9\xC9", "\xC5\xE4\xB9\xC9",
                                 "\xC5\xE4\xB9\xC9\xBC\xDB", "\xBA\xEC\xC0\xFB"};
  for (int i = 0; i < 5; ++i) m_Entries.InsertColumn(i, columns[i], LVCFMT_RIGHT, i == 0 ? 87 : 48);
  if (m_nMode != 2) m_Entries.SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);

  // GetWindowRect gives screen coordinates. The union of both rectangles is therefore turned into
  // client coordinates before MoveWindow, which places a child relative to its parent.
  CRect rcEntries, rcStocks;
  m_Entries.GetWindowRect(&rcEntries);
  m_Stocks.GetWindowRect(&rcStocks);
  if (m_nMode == 1) {
    FillSecurityList();
    // Without a given security the dialog opens on the first one listed.
    if (m_Key.m_wMarketType == 0 && m_Stocks.GetItemCount() > 0)
      m_Key = reinterpret_cast<StockRecord*>(m_Stocks.GetItemData(0))->m_Key;
  } else {
    m_Stocks.ShowWindow(SW_HIDE);
    if (m_nMode == 2) {
      CRect rcClient;
      GetClientRect(&rcClient);
      m_Entries.MoveWindow(&rcClient);
    } else {
      // The entry list takes the place of both lists.
      rcEntries.UnionRect(&rcEntries, &rcStocks);
      ScreenToClient(&rcEntries);
      m_Entries.MoveWindow(&rcEntries);
    }
  }
  ShowSecurity(m_Key);
  CenterWindow();
  return TRUE;
}

void CDlgFinanceExRight::FillSecurityList() {
  m_Stocks.InsertColumn(0, "", LVCFMT_LEFT, 120);
  std::vector<StockRecord*> stocks;
  CollectStocksOfGroup(&stocks, 0x1000);
  int nRow = 0;
  for (StockRecord* pStock : stocks) {
    // With an exchange named, a last hex digit of 0 or E is left out: 0x0100 and 0x010E are
    // skipped, 0x0101 is listed. nRow advances only for inserted rows, so skipped securities leave
    // no gaps.
    if (!pStock || IsIndexType(pStock->m_Key.m_wMarketType)) continue;
    m_Stocks.InsertItem(nRow, pStock->GetName());
    // The row borrows the record's pointer; the dialog reads key and identity through it and never
    // frees it.
    m_Stocks.SetItemData(nRow, reinterpret_cast<DWORD_PTR>(pStock));
    ++nRow;
  }
}

void CDlgFinanceExRight::SetRowTexts(int nRow, const ExRightEntry* pEntry) {
  CString text;
  // The date is one decimal number: 20240315 / 10000 is 2024, 20240315 / 100 % 100 is 3 and
  // 20240315 % 100 is 15, shown as 2024/03/15.
  text.Format("%04d/%02d/%02d", pEntry->m_nDate / 10000, pEntry->m_nDate / 100 % 100, pEntry->m_nDate % 100);
  m_Entries.SetItemText(nRow, 0, text);
  const float values[] = {pEntry->m_fBonusRatio * 10, pEntry->m_fRightsRatio * 10, pEntry->m_fRightsPrice,
                          pEntry->m_fDividend * 10};
  for (int i = 0; i < 4; ++i) {
    text.Format("%.3f", values[i]);
    m_Entries.SetItemText(nRow, i + 1, text);
  }
  LVITEM lv{};
  lv.mask = LVIF_IMAGE;
  lv.iItem = nRow;
  // The image doubles as the on/off state: OnDragData writes the image number of a switched row
  // back into m_bValid.
  lv.iImage = pEntry->m_bValid == 1 ? 1 : 0;
  m_Entries.SetItem(&lv);
}

void CDlgFinanceExRight::InsertRow(int nRow, ExRightEntry* pEntry) {
  // The list reports where the row really went, and the pointer and the texts must go to that row.
  nRow = m_Entries.InsertItem(nRow, "");
  m_Entries.SetItemData(nRow, reinterpret_cast<DWORD_PTR>(pEntry));
  SetRowTexts(nRow, pEntry);
}

void CDlgFinanceExRight::ShowSecurity(const StockKey& key) {
  // The previous security's rows go first, so they are gone even when the new key names no
  // security and the method stops early.
  m_Entries.DeleteAllItems();
  m_Key = key;
  // Market type 0 stands for no security: the name is blanked and the list stays empty. A key that
  // is not found still becomes m_Key.
  StockRecord* pStock = key.m_wMarketType ? FindStockByCode(&key, FALSE) : nullptr;
  SetDlgItemText(IDC_EXRIGHT_NAME, pStock ? pStock->GetName() : CString());
  if (m_nMode == 1) {
    for (int i = 0; i < m_Stocks.GetItemCount(); ++i) {
      if (reinterpret_cast<StockRecord*>(m_Stocks.GetItemData(i)) != pStock) continue;
      m_Stocks.SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      m_Stocks.EnsureVisible(i, FALSE);
      break;
    }
  }
  if (key.m_wMarketType == 0) return;
  ExRightList entries;
  CopyExRightData(&m_Key, entries);
  // Rows follow the order of the copied list, so row i belongs to entry i. OnAdd relies on this
  // when it uses a list index as the row number.
  for (size_t i = 0; i < entries.size(); ++i) InsertRow(int(i), entries[i]);
}

ExRightEntry* CDlgFinanceExRight::SelectedEntry(int* pRow) {
  const int nRow = m_Entries.GetNextItem(-1, LVNI_SELECTED);
  if (pRow) *pRow = nRow;
  return nRow < 0 ? nullptr : reinterpret_cast<ExRightEntry*>(m_Entries.GetItemData(nRow));
}

void CDlgFinanceExRight::OnAdd() {
  if (m_Key.m_wMarketType == 0) return;
  // A security without entries gets its list here, so that its first entry can be added.
  ExRightList* pList = FindExRightList(&m_Key);
  if (!pList) return;
  // The new entry starts switched on and with date 0, for which the edit dialog leaves its date
  // control alone.
  ExRightEntry item{};
  item.m_bValid = 1;
  CDlgExRight dialog(this, EXRIGHT_MODE_ADD, item);
  if (dialog.DoModal() != IDOK) return;
  ExRightEntry edited = dialog.GetItem();
  if (edited.m_nDate == 0) return;
  // The list is kept in ascending date order, and this finds the first entry not earlier than the
  // new one. With 20200601 and 20220601 present, 20210601 stops at index 1 and is inserted there,
  // in the list and as row 1.
  auto later = std::find_if(pList->begin(), pList->end(),
                            [&](const ExRightEntry* e) { return e->m_nDate >= edited.m_nDate; });
  // A date occurs once in the list: choosing one that is already there ends the adding without any
  // change.
  if (later != pList->end() && (*later)->m_nDate == edited.m_nDate) return;
  auto* pEntry = new ExRightEntry(EditedEntryWithTerms(edited));
  // The index is taken before the insertion, which may invalidate the iterator.
  const int nIndex = int(later - pList->begin());
  pList->insert(later, pEntry);
  InsertRow(nIndex, pEntry);
  AnnounceExRightChange(reinterpret_cast<LPARAM>(pEntry));
}

void CDlgFinanceExRight::OnChange() {
  int nRow = -1;
  ExRightEntry* pEntry = SelectedEntry(&nRow);
  if (!pEntry || m_Key.m_wMarketType == 0) return;
  CDlgExRight dialog(this, EXRIGHT_MODE_CHANGE, *pEntry);
  if (dialog.DoModal() != IDOK) return;
  ExRightEntry edited = dialog.GetItem();
  // The entry keeps its date, so it also keeps its place in the sorted list and its row.
  edited.m_nDate = pEntry->m_nDate;
  edited = EditedEntryWithTerms(edited);
  // The comparison comes after factor and cash part have been made anew, so it covers them too. An
  // identical entry is neither written nor announced, which spares the charts a recomputation.
  if (memcmp(&edited, pEntry, sizeof edited) == 0) return;
  *pEntry = edited;
  SetRowTexts(nRow, pEntry);
  AnnounceExRightChange(reinterpret_cast<LPARAM>(pEntry));
}

void CDlgFinanceExRight::OnDelete() {
  int nRow = -1;
  ExRightEntry* pEntry = SelectedEntry(&nRow);
  if (!pEntry || m_Key.m_wMarketType == 0) return;
  ExRightList* pList = FindExRightList(&m_Key);
  if (!pList) return;
  // 您确认要删除该项数据吗(Y/N)？
  if (::MessageBox(m_hWnd, "\xC4\xFA\xC8\xB7\xC8\xCF\xD2\xAA\xC9\xBE\xB3\xFD\xB8\xC3\xCF\xEE\xCA\xFD\xBE\xDD\xC2\xF0(Y/N)\xA3\xBF",
                 kWarning, MB_OKCANCEL | MB_ICONWARNING) != IDOK)
    return;
  // The row goes before the entry is freed, so that no row is left holding a dead pointer.
  m_Entries.DeleteItem(nRow);
  auto it = std::find(pList->begin(), pList->end(), pEntry);
  // Only an entry found in this security's list is freed; the list holds the entries that OnAdd
  // creates with new.
  if (it != pList->end()) {
    pList->erase(it);
    delete pEntry;
  }
  // The list is passed here because the entry itself may already be freed.
  AnnounceExRightChange(reinterpret_cast<LPARAM>(pList));
}

CString CDlgFinanceExRight::AskImportFile(LPCSTR pszFilter) {
  CQevFileDialogBase dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, pszFilter, this);
  dialog.m_ofn.lpstrTitle = "\xD2\xFD\xC8\xEB\xCA\xFD\xBE\xDD";  // 引入数据
  if (dialog.DoModal() != IDOK) return CString();
  return dialog.GetPathName();
}

void CDlgFinanceExRight::OnImportExRights() {
  const CString path = AskImportFile("\xB3\xFD\xC8\xA8\xCA\xFD\xBE\xDD (*.PWR)|*.PWR||");  // 除权数据
  if (path.IsEmpty()) return;
  // The loader replaces the whole table (an unreadable file leaves it empty): neither the
  // rows nor the charts may keep pointing into the old one, so the charts hear of it before
  // the message box lets anything repaint.
  m_Entries.DeleteAllItems();
  int nCount = LoadExRightData(path);
  AnnounceExRightChange(reinterpret_cast<LPARAM>(&nCount));
  // m_Key is a copy and outlives the replaced table, so the same security is shown again with
  // whatever the file brought for it.
  ShowSecurity(m_Key);
  CString text;
  text.Format("\xB5\xBC\xC8\xEB\xC1\xCB %i \xD7\xE9\xB3\xFD\xC8\xA8\xCA\xFD\xBE\xDD!", nCount);  // 导入了 %i 组除权数据!
  ::MessageBox(m_hWnd, text, AfxGetAppName(), MB_OK);
}

void CDlgFinanceExRight::OnImportFinance() {
  const CString path = AskImportFile("\xB2\xC6\xCE\xF1\xCA\xFD\xBE\xDD (*.FIN)|*.FIN||");  // 财务数据
  if (path.IsEmpty()) return;
  // No rows are rebuilt here, as the dialog shows none of the finance figures.
  const int nCount = LoadCurrentFinance(path);
  CString text;
  text.Format("\xB5\xBC\xC8\xEB\xC1\xCB %i \xD7\xE9\xB2\xC6\xCE\xF1\xCA\xFD\xBE\xDD!", nCount);  // 导入了 %i 组财务数据!
  ::MessageBox(m_hWnd, text, AfxGetAppName(), MB_OK);
}

LRESULT CDlgFinanceExRight::OnDragData(WPARAM wParam, LPARAM lParam) {
  if (!lParam) return 0;
  // wParam tells the senders apart and so decides what lParam points to: an LVITEM when it is this
  // window, a DragData record in the last case. The special values must be sorted out before that
  // final cast.
  if (wParam == reinterpret_cast<WPARAM>(this)) {
    // The entry list switched an entry on or off.
    const auto* pItem = reinterpret_cast<const LVITEM*>(lParam);
    auto* pEntry = reinterpret_cast<ExRightEntry*>(m_Entries.GetItemData(pItem->iItem));
    if (!pEntry) return 0;
    pEntry->m_bValid = BYTE(pItem->iImage);
    AnnounceExRightChange(reinterpret_cast<LPARAM>(pEntry));
    return 0;
  }
  if (wParam == kListDoubleClick) {
    OnChange();
    return 0;
  }
  if (wParam == 0 || wParam == 1) return 0;  // the list's own drags
  const auto* pDrag = reinterpret_cast<const DragData*>(lParam);
  ShowSecurity(pDrag->stock);
  return reinterpret_cast<LRESULT>(m_hWnd);
}

void CDlgFinanceExRight::OnStockChanged(NMHDR* pNotify, LRESULT* pResult) {
  *pResult = 0;
  const auto* pView = reinterpret_cast<const NMLISTVIEW*>(pNotify);
  const UINT nBoth = LVIS_SELECTED | LVIS_FOCUSED;
  // A list view sends several notices while the selection moves. Only the one that makes a row
  // both selected and focused, when it was not both before, switches the security.
  if ((pView->uNewState & nBoth) != nBoth || (pView->uOldState & nBoth) == nBoth) return;
  if (auto* pStock = reinterpret_cast<StockRecord*>(m_Stocks.GetItemData(pView->iItem))) ShowSecurity(pStock->m_Key);
}

void CDlgFinanceExRight::OnSize(UINT nType, int cx, int cy) {
  CQevBaseDialog::OnSize(nType, cx, cy);
  // WM_SIZE can arrive while the window is still being created, before the list is attached. Only
  // mode 2 lets the list follow the window's size.
  if (m_nMode == 2 && ::IsWindow(m_Entries.m_hWnd)) m_Entries.MoveWindow(0, 0, cx, cy);
}

// Enter opens the selected entry for changing. The base OnOK is not called, so the window stays
// open.
void CDlgFinanceExRight::OnOK() { OnChange(); }

BOOL CDlgFinanceExRight::PreTranslateMessage(MSG* pMsg) {
  // Passing the entry list as the check-mark list keeps its space key away from the wizard.
  if (OfferKeyToWizard(this, pMsg, m_Entries.GetSafeHwnd())) return TRUE;
  return CQevBaseDialog::PreTranslateMessage(pMsg);
}
