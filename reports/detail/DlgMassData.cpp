// The big-order window and the level settings dialog.
#include "reports/detail/DlgMassData.h"

#include "platform/afx/dialogs/DataExchange.h"

namespace {

// Provides two dialogs around the lower and upper limit of the big-order band. The first is a
// single modeless window with its own grid: OpenMassDataWindow creates it or shows it again,
// OnInitDialog fills the edits from the grid's band, and OnApply hands a changed band back to the
// grid. The second is a settings dialog that writes the band to its caller's target on OK and
// keeps a list of stock ranges, set and read through the "Compile Data" message. Both pass their
// values to CheckMassBand, whose nonzero result means the band is refused.
CDlgMassData* s_pMassData = nullptr;
const UINT s_nMsgCompileData = ::RegisterWindowMessage("Compile Data");

BOOL IsLiveMassWindow(const CWnd* pWnd) { return pWnd && ::IsWindow(pWnd->GetSafeHwnd()); }

}  // namespace

CDlgMassData* GetMassDataWindow() { return s_pMassData; }

// Returns null when the window cannot be created. When it already exists, pParent is not used and
// the window is only shown.
CDlgMassData* OpenMassDataWindow(CWnd* pParent) {
  if (!s_pMassData) {
    auto* pDialog = new CDlgMassData(pParent, &s_pMassData);
    // Set before Create, so GetMassDataWindow already finds the object while OnInitDialog runs; a
    // failed Create takes it back before the delete.
    s_pMassData = pDialog;
    if (!pDialog->Create(CDlgMassData::IDD, pParent)) {
      s_pMassData = nullptr;
      delete pDialog;
      return nullptr;
    }
  }
  s_pMassData->AnimateShowWindow(SW_SHOWNORMAL);
  return s_pMassData;
}

// ---- The big-order window ----

IMPLEMENT_DYNAMIC(CDlgMassData, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CDlgMassData, CQevBaseDialog)
  ON_COMMAND(IDC_APPLY, OnApplyCommand)
END_MESSAGE_MAP()

CDlgMassData::CDlgMassData(CWnd* pParent, CDlgMassData** ppInstance)
    : CQevBaseDialog(IDD, pParent), m_ppInstance(ppInstance) {
  // The list lives in the window's object, not on its own.
  m_grid.SetAutoDelete(FALSE);
  if (ppInstance) SetOwnerReference(ppInstance);
}

CDlgMassData::~CDlgMassData() {
  // Clears the shared pointer only while it still names this object, so another window's entry is
  // never wiped.
  if (m_ppInstance && *m_ppInstance == this) *m_ppInstance = nullptr;
}

void CDlgMassData::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_LOWER, m_nLower);
  DDX_Text(pDX, IDC_UPPER, m_nUpper);
}

BOOL CDlgMassData::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  // The size is provisional; MoveWindow below sets the real one once the edit's position is known.
  if (!m_grid.Create(CRect(0, 0, 100, 100), this, IDC_GRID, 0x50810000)) return FALSE;
  CRect rect;
  GetClientRect(&rect);
  rect.DeflateRect(8, 8);
  if (CWnd* pLower = GetDlgItem(IDC_LOWER)) {
    CRect edit;
    pLower->GetWindowRect(&edit);
    ScreenToClient(&edit);
    // The grid ends 24 pixels above the lower-limit edit: an edit top at 300 gives a bottom of
    // 276. Without that edit the 8-pixel margin stays.
    rect.bottom = edit.top - 24;
  }
  m_grid.MoveWindow(&rect, TRUE);
  m_grid.FitHeightToParent();
  CGridStyleInfo info;
  info.flags = GSI_REBUILD_COLUMNS;
  info.rowCount = 1;
  info.columnCount = 1;
  info.fixedRowCount = 1;
  info.fixedColumnCount = 1;
  m_grid.ApplyStyleInfo(&info);
  m_grid.RequestRowData(-1, -1, 2, 0);
  // The grid holds the band in effect; the edits only mirror it, and UpdateData(FALSE) puts the
  // values on screen.
  m_nLower = SHORT(m_grid.GetLower());
  m_nUpper = SHORT(m_grid.GetUpper());
  UpdateData(FALSE);
  m_grid.SetFocus();
  return TRUE;
}

void CDlgMassData::OnApply() {
  if (!UpdateData(TRUE)) return;
  // An unchanged band costs no save and no new request.
  if (m_nLower == m_grid.GetLower() && m_nUpper == m_grid.GetUpper()) return;
  CString message;
  if (CheckMassBand(m_nLower, m_nUpper, &message)) {
    ShowMassBandError(this, message);
    // A refused band is replaced in the edits by the one the grid still uses.
    m_nLower = SHORT(m_grid.GetLower());
    m_nUpper = SHORT(m_grid.GetUpper());
    UpdateData(FALSE);
    return;
  }
  // SetBand comes first, as saving and requesting rows both work from the grid's current band.
  m_grid.SetBand(m_nLower, m_nUpper);
  m_grid.SaveBand();
  m_grid.RequestRowData(-1, -1, 2, 0);
  m_grid.Invalidate();
}

BOOL CDlgMassData::PreTranslateMessage(MSG* pMsg) {
  // Keys pressed outside the two edits are meant for the grid, so the list can be worked without
  // clicking it first. Escape is left to the dialog.
  if (pMsg && pMsg->message >= WM_KEYDOWN && pMsg->message <= WM_KEYLAST && pMsg->wParam != VK_ESCAPE &&
      IsLiveMassWindow(&m_grid)) {
    CWnd* pLower = GetDlgItem(IDC_LOWER);
    CWnd* pUpper = GetDlgItem(IDC_UPPER);
    const bool bEdit = (pLower && pMsg->hwnd == pLower->GetSafeHwnd()) || (pUpper && pMsg->hwnd == pUpper->GetSafeHwnd());
    if (!bEdit) {
      if (pMsg->message == WM_KEYDOWN) {
        m_grid.SetFocus();
        // The message is readdressed, so if the grid does not consume it here, it is still
        // dispatched to the grid and not to the control that had the focus.
        pMsg->hwnd = m_grid.GetSafeHwnd();
        return m_grid.PreTranslateMessage(pMsg);
      }
      if (pMsg->wParam == VK_RETURN) {
        m_grid.OpenFocusStock(TRUE, CPoint(0, 0));
        return TRUE;
      }
    }
  }
  return CQevBaseDialog::PreTranslateMessage(pMsg);
}

// ---- The level settings ----

IMPLEMENT_DYNAMIC(CDlgMassSetting, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CDlgMassSetting, CQevBaseDialog)
  ON_REGISTERED_MESSAGE(s_nMsgCompileData, OnCompileDataMsg)
END_MESSAGE_MAP()

CDlgMassSetting::CDlgMassSetting(CWnd* pParent) : CQevBaseDialog(IDD, pParent) {}

CDlgMassSetting::~CDlgMassSetting() {
  // CPtrArray does not free what its pointers refer to, so the entries are deleted before the
  // array is emptied.
  for (INT_PTR i = 0; i < m_ranges.GetSize(); ++i) delete static_cast<StringIntPair*>(m_ranges[i]);
  m_ranges.RemoveAll();
}

// Only the two edits: the template has no date pickers, range text or range button, and the
// band does not depend on them.
void CDlgMassSetting::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_LOWER, m_nLower);
  DDX_Text(pDX, IDC_UPPER, m_nUpper);
}

BOOL CDlgMassSetting::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  return TRUE;
}

// Entries "A" and "B" give "A,B"; an empty list gives a fixed default text.
CString CDlgMassSetting::RangeText() const {
  CString text;
  for (INT_PTR i = 0; i < m_ranges.GetSize(); ++i) {
    if (!text.IsEmpty()) text += ",";
    text += static_cast<const StringIntPair*>(m_ranges[i])->text;
  }
  return text.IsEmpty() ? CString("\xC9\xCF\xBA\xA3\xA3\xC1\xB9\xC9,\xC9\xEE\xDB\xDA\xA3\xC1\xB9\xC9") : text;
}

// Value 1 replaces the list with copies of the caller's entries, skipping null ones; a null list
// just empties it. Value 3 returns the live list, which this dialog still owns and whose entries
// the next 1 deletes.
LRESULT CDlgMassSetting::OnCompileData(WPARAM wParam, LPARAM lParam) {
  if (wParam == 1) {
    for (INT_PTR i = 0; i < m_ranges.GetSize(); ++i) delete static_cast<StringIntPair*>(m_ranges[i]);
    m_ranges.RemoveAll();
    if (const auto* pList = reinterpret_cast<const CPtrArray*>(lParam))
      for (INT_PTR i = 0; i < pList->GetSize(); ++i)
        if (const auto* p = static_cast<const StringIntPair*>(pList->GetAt(i))) {
          auto* pCopy = new StringIntPair;
          pCopy->text.Format("%s", LPCSTR(p->text));
          pCopy->value = p->value;
          m_ranges.Add(pCopy);
        }
    return 0;
  }
  if (wParam == 3) return LRESULT(&m_ranges);
  return 0;
}

void CDlgMassSetting::OnOK() {
  if (!UpdateData(TRUE)) return;
  CString message;
  // A refused band keeps the dialog open with the typed values, unlike OnApply, which restores the
  // old ones.
  if (CheckMassBand(m_nLower, m_nUpper, &message)) {
    ShowMassBandError(this, message);
    return;
  }
  // The target must have room for two SHORTs, lower then upper. It is written only here, so
  // cancelling leaves it unchanged.
  if (m_pTarget) {
    m_pTarget[0] = SHORT(m_nLower);
    m_pTarget[1] = SHORT(m_nUpper);
  }
  CQevBaseDialog::OnOK();
}
