/*
 * Runs the popup that turns typed text into one choice and sends it to the calling window. Each
 * change in the edit starts a new search of the index, and the list shows the matches found,
 * position by position. Enter or a double click posts a message to the popup, whose handler notes
 * the choice, destroys the popup and only then sends the record. The window is made on the heap
 * and deletes itself when it is destroyed, so a pointer to it is good only until Close.
 */
#include "quarn/kestrom/KeyWizardWnd.h"

#include <algorithm>

#include "core/base/Paths.h"
#include "core/securities/DragData.h"
#include "formula/evaluation/Expression.h"
#include "quarn/kestrom/FormulaStore.h"
#include "quarn/kestrom/KestromComponent.h"

namespace {

CKeyWizardWnd* s_pOpenWizard = nullptr;

constexpr int kWizardWidth = 260;
constexpr int kWizardHeight = 240;
constexpr int kEditHeight = 22;
constexpr int kPageStep = 10;

// "键盘精灵"
constexpr char kWizardTitle[] = "\xBC\xFC\xC5\xCC\xBE\xAB\xC1\xE9";
// "页面", "命令", "指标"
constexpr char kPageColumn[] = "\xD2\xB3\xC3\xE6";
constexpr char kCommandColumn[] = "\xC3\xFC\xC1\xEE";
constexpr char kIndicatorColumn[] = "\xD6\xB8\xB1\xEA";

// Codes of "Compile Drag Data" the owner understands: a security or a typed command, a page,
// an indicator for the chart shown.
constexpr WPARAM kDragSecurityCode = 0x1000;
constexpr WPARAM kDragPageCode = 4104;
constexpr WPARAM kDragIndicatorCode = 4098;
// Used both to list the indicators and to find the chosen one again by name, so the two lookups
// must keep the same type.
constexpr int kIndicatorType = 1;

// The indicator formulas the wizard offers, as the formula store has them now.
void OfferIndicators(CKeyWizardIndex& index) {
  // Only texts are copied, no formula pointer: Choose looks the formula up again by name, because
  // the store may have dropped it meanwhile.
  std::vector<std::pair<CString, CString>> indicators;
  for (const CFormulaStore::Entry& e : CFormulaStore::Get().List(kIndicatorType))
    indicators.emplace_back(e.formula->name, e.formula->description);
  index.SetIndicators(indicators);
}

// The SHORT is negative while the key is down. The state belongs to the message being handled, so
// it is read when the choice is posted and carried in wParam; when the posted message arrives,
// Ctrl may be up already.
WPARAM IsCtrlHeld() { return ::GetKeyState(VK_CONTROL) < 0 ? 1 : 0; }

UINT CompileDragDataMessage() {
  static const UINT nMessage = ::RegisterWindowMessage("Compile Drag Data");
  return nMessage;
}

// Where the wizard stands: inside the bottom-right corner of a window large enough to hold
// it, else just right of the window; always on the screen.
CRect PlaceWizard(const KestromWindowInfo* pInfo) {
  const int cxScreen = ::GetSystemMetrics(SM_CXSCREEN);
  const int cyScreen = ::GetSystemMetrics(SM_CYSCREEN);
  CRect rc(0, 0, kWizardWidth, kWizardHeight);
  if (pInfo && (pInfo->options & KWI_PLACE_BESIDE)) {
    const CRect rcCaller(pInfo->rect);
    // The wizard covers at most half of the caller's width. A caller 1000 wide and 700 high at the
    // origin puts it at 740, 460. One that spans 1500 to 1800 is only 300 wide, less than 520, so
    // the wizard starts at its right edge, 1800.
    if (rcCaller.Width() >= 2 * kWizardWidth && rcCaller.Height() >= kWizardHeight)
      rc.OffsetRect(rcCaller.right - kWizardWidth, rcCaller.bottom - kWizardHeight);
    else
      rc.OffsetRect(rcCaller.right, rcCaller.top);
  } else {
    rc.OffsetRect((cxScreen - kWizardWidth) / 2, (cyScreen - kWizardHeight) / 2);
  }
  // Right and bottom are pulled in first, left and top last, so on a screen smaller than the
  // wizard its top left corner stays visible. On a screen 1920 wide, a wizard from 1800 to 2060
  // moves left by 140, to 1660.
  if (rc.right > cxScreen) rc.OffsetRect(cxScreen - rc.right, 0);
  if (rc.bottom > cyScreen) rc.OffsetRect(0, cyScreen - rc.bottom);
  if (rc.left < 0) rc.OffsetRect(-rc.left, 0);
  if (rc.top < 0) rc.OffsetRect(0, -rc.top);
  return rc;
}

}  // namespace

// ---- The edit ----

BEGIN_MESSAGE_MAP(CKeyWizardEdit, CEdit)
  ON_WM_KEYDOWN()
  ON_WM_CHAR()
  ON_WM_KILLFOCUS()
  ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

UINT CKeyWizardEdit::OnGetDlgCode() { return DLGC_WANTALLKEYS; }

void CKeyWizardEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // Close clears the back pointer before the window goes; a key handled without it is plain edit
  // input.
  if (!m_pWizard) {
    CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
    return;
  }
  switch (nChar) {
    case VK_DOWN: m_pWizard->MoveSelection(1); return;
    case VK_UP: m_pWizard->MoveSelection(-1); return;
    case VK_NEXT: m_pWizard->MoveSelection(kPageStep); return;
    case VK_PRIOR: m_pWizard->MoveSelection(-kPageStep); return;
    // The wizard closes with its edit: it does so after this key's handling.
    case VK_RETURN: m_pWizard->PostMessage(CKeyWizardWnd::WM_WIZARD_CHOOSE, IsCtrlHeld()); return;
    case VK_ESCAPE: m_pWizard->PostMessage(WM_CLOSE); return;
    default: CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
  }
}

void CKeyWizardEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // Enter and Esc were taken as keys; their characters would only beep.
  if (nChar == VK_RETURN || nChar == VK_ESCAPE) return;
  CEdit::OnChar(nChar, nRepCnt, nFlags);
}

// Focus that goes to the wizard or its list keeps it open; focus that goes elsewhere, or to no
// known window (null), closes it. WM_CLOSE is posted, since closing at once would destroy the edit
// inside its own handler.
void CKeyWizardEdit::OnKillFocus(CWnd* pNewWnd) {
  CEdit::OnKillFocus(pNewWnd);
  if (!m_pWizard) return;
  const HWND hWizard = m_pWizard->GetSafeHwnd();
  const HWND hNew = pNewWnd ? pNewWnd->GetSafeHwnd() : nullptr;
  if (hNew && (hNew == hWizard || ::IsChild(hWizard, hNew))) return;
  m_pWizard->PostMessage(WM_CLOSE);
}

// ---- The wizard ----

BEGIN_MESSAGE_MAP(CKeyWizardWnd, CWnd)
  ON_EN_CHANGE(IDC_WIZARD_EDIT, OnEditChange)
  ON_LBN_DBLCLK(IDC_WIZARD_LIST, OnListDblClk)
  ON_LBN_SELCHANGE(IDC_WIZARD_LIST, OnListSelChange)
  ON_WM_ACTIVATE()
  ON_WM_CTLCOLOR()
  ON_WM_CLOSE()
  ON_MESSAGE(WM_WIZARD_CHOOSE, OnChooseMessage)
END_MESSAGE_MAP()

CKeyWizardWnd* CKeyWizardWnd::GetOpen() { return s_pOpenWizard; }

void CKeyWizardWnd::CloseOpen() {
  if (s_pOpenWizard) s_pOpenWizard->Close();
}

// The old wizard is closed before the indicators are replaced, because its matches hold positions
// in the very list that changes. The index is kept by reference, so it must outlive the window.
CKeyWizardWnd* CKeyWizardWnd::Open(CKeyWizardIndex& index, const KestromWindowInfo* pInfo, LPCSTR pszText) {
  CloseOpen();
  OfferIndicators(index);
  auto* pWizard = new CKeyWizardWnd(index);
  if (!pWizard->CreateAt(pInfo, pszText)) {
    // A window that was never created is deleted here; one that was is deleted by its
    // PostNcDestroy.
    if (!pWizard->GetSafeHwnd()) delete pWizard;
    return nullptr;
  }
  s_pOpenWizard = pWizard;
  return pWizard;
}

BOOL CKeyWizardWnd::CreateAt(const KestromWindowInfo* pInfo, LPCSTR pszText) {
  m_hOwner = pInfo && pInfo->owner && ::IsWindow(pInfo->owner) ? pInfo->owner : nullptr;
  const CRect rc = PlaceWizard(pInfo);
  const CString strClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
  if (!CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, strClass, kWizardTitle, WS_POPUP | WS_CAPTION | WS_BORDER, rc,
                m_hOwner ? CWnd::FromHandle(m_hOwner) : nullptr, 0))
    return FALSE;
  CRect rcClient;
  GetClientRect(&rcClient);
  m_font.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "\xCB\xCE\xCC\xE5");  // 宋体
  m_edit.m_pWizard = this;
  if (!m_edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                     CRect(0, 0, rcClient.Width(), kEditHeight), this, IDC_WIZARD_EDIT) ||
      !m_list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT,
                     CRect(0, kEditHeight, rcClient.Width(), rcClient.Height()), this, IDC_WIZARD_LIST)) {
    DestroyWindow();
    return FALSE;
  }
  m_edit.SetFont(&m_font, FALSE);
  m_list.SetFont(&m_font, FALSE);
  int tabs[] = {36, 92};
  m_list.SetTabStops(2, tabs);
  m_edit.SetWindowText(pszText ? pszText : "");
  // The caret goes behind the text handed in, so the next key extends it: opened with 6, typing 0
  // gives 60.
  const int nLength = m_edit.GetWindowTextLength();
  m_edit.SetSel(nLength, nLength);
  Refill();
  ShowWindow(SW_SHOW);
  m_edit.SetFocus();
  return TRUE;
}

CString CKeyWizardWnd::GetInput() const {
  CString strText;
  if (m_edit.GetSafeHwnd()) m_edit.GetWindowText(strText);
  return strText;
}

// The list is created without LBS_SORT and emptied before it is filled, so row i shows
// m_matches[i]; GetRowText and Choose depend on that. While the list does not exist yet, only the
// matches are renewed.
void CKeyWizardWnd::Refill() {
  m_index.Find(GetInput(), m_matches, kMaxRows);
  if (!m_list.GetSafeHwnd()) return;
  m_list.SetRedraw(FALSE);
  m_list.ResetContent();
  for (int i = 0; i < GetRowCount(); ++i)
    m_list.AddString(GetRowText(i, 0) + "\t" + GetRowText(i, 1) + "\t" + GetRowText(i, 2));
  if (GetRowCount() > 0) m_list.SetCurSel(0);
  m_list.SetRedraw(TRUE);
  m_list.Invalidate();
}

CString CKeyWizardWnd::GetRowText(int nRow, int nColumn) const {
  if (nRow < 0 || nRow >= GetRowCount()) return CString();
  const CKeyWizardIndex::Match& m = m_matches[nRow];
  if (m.kind == CKeyWizardIndex::MATCH_PAGE) {
    const CKeyWizardIndex::Page& p = m_index.GetPage(m.index);
    return nColumn == 0 ? p.shortcut : nColumn == 1 ? p.name : CString(kPageColumn);
  }
  if (m.kind == CKeyWizardIndex::MATCH_COMMAND) {
    const CKeyWizardIndex::Command& c = m_index.GetCommand(m.index);
    return nColumn == 0 ? c.shortcut : nColumn == 1 ? c.name : CString(kCommandColumn);
  }
  if (m.kind == CKeyWizardIndex::MATCH_INDICATOR) {
    const CKeyWizardIndex::Indicator& i = m_index.GetIndicator(m.index);
    return nColumn == 0 ? i.name : nColumn == 1 ? i.description : CString(kIndicatorColumn);
  }
  const CKeyWizardIndex::Security& s = m_index.GetSecurity(m.index);
  return nColumn == 0 ? CString(s.code) : nColumn == 1 ? CString(s.name) : m_index.GetGroupName(s.group);
}

// Gives -1 only when there are no rows; rows without a selection count as row 0.
int CKeyWizardWnd::GetCurrentRow() const {
  const int nSel = m_list.GetSafeHwnd() ? m_list.GetCurSel() : LB_ERR;
  return nSel == LB_ERR ? (GetRowCount() > 0 ? 0 : -1) : nSel;
}

void CKeyWizardWnd::MoveSelection(int nDelta) {
  if (GetRowCount() == 0) return;
  // The target is held to the ends of the list: with 4 rows and row 1 current, a step of 10 gives
  // 3 and a step of -10 gives 0.
  const int nRow = std::clamp(GetCurrentRow() + nDelta, 0, GetRowCount() - 1);
  m_list.SetCurSel(nRow);
}

void CKeyWizardWnd::Choose(BOOL bOverlay) {
  const int nRow = GetCurrentRow();
  if (nRow < 0) {
    Close();
    return;
  }
  // The choice is copied and the wizard closed first: the owner may open pages and move the
  // focus while it handles the record.
  const CKeyWizardIndex::Match m = m_matches[nRow];
  DragData data;
  WPARAM nCode;
  LPARAM lParam = reinterpret_cast<LPARAM>(&data);
  CString strLog;
  if (m.kind == CKeyWizardIndex::MATCH_INDICATOR) {
    // The catalogue's formula, compiled, as the chart pages take it; a formula that no longer
    // compiles (or was deleted since the list was made) is not sent.
    const CString strName = m_index.GetIndicator(m.index).name;
    CExpression* pFormula = CFormulaStore::Get().Find(strName, kIndicatorType);
    // A formula in the middle of compiling is passed over; one not compiled yet is compiled here,
    // and a result other than 0 counts as failure. The choice is still logged, with a remark, but
    // nothing is sent.
    if (pFormula && (pFormula->compiling || (!pFormula->IsCompiled() && pFormula->Compile() != 0))) pFormula = nullptr;
    HWND hTarget = m_hOwner;
    if (!hTarget || !::IsWindow(hTarget)) hTarget = CKestromComponent::Get().GetMainWindow();
    Close();
    strLog.Format("\xBC\xFC\xC5\xCC\xBE\xAB\xC1\xE9: %s%s", strName.GetString(),
                  pFormula ? "" : " (\xB9\xAB\xCA\xBD\xB4\xED\xCE\xF3)");  // 键盘精灵, 公式错误
    WriteRunLog(strLog);
    if (pFormula && hTarget && ::IsWindow(hTarget))
      ::SendMessage(hTarget, CompileDragDataMessage(), kDragIndicatorCode, reinterpret_cast<LPARAM>(pFormula));
    return;
  }
  if (m.kind == CKeyWizardIndex::MATCH_COMMAND) {
    // The command goes as typed text without a security: the owner's page reads the digits.
    const CKeyWizardIndex::Command& c = m_index.GetCommand(m.index);
    data.SetText(c.shortcut);
    nCode = kDragSecurityCode;
    strLog.Format("\xBC\xFC\xC5\xCC\xBE\xAB\xC1\xE9: %s %s", c.shortcut.GetString(), c.name.GetString());
  } else if (m.kind == CKeyWizardIndex::MATCH_PAGE) {
    const CKeyWizardIndex::Page& p = m_index.GetPage(m.index);
    data.SetText(p.name);
    nCode = kDragPageCode;
    strLog.Format("\xBC\xFC\xC5\xCC\xBE\xAB\xC1\xE9: %s", p.name.GetString());  // 键盘精灵
  } else {
    const CKeyWizardIndex::Security& s = m_index.GetSecurity(m.index);
    data.SetData(&s.key);
    if (bOverlay) data.command = KEY_WIZARD_OVERLAY;
    nCode = kDragSecurityCode;
    strLog.Format("\xBC\xFC\xC5\xCC\xBE\xAB\xC1\xE9: %04X %s %s", s.key.m_wMarketType, s.code, s.name);
  }
  // The owner may have been destroyed while the wizard was open, hence the second test and the
  // main window as a substitute.
  HWND hTarget = m_hOwner;
  if (!hTarget || !::IsWindow(hTarget)) hTarget = CKestromComponent::Get().GetMainWindow();
  // Close deletes this object, so from here on only locals are used. SendMessage returns after the
  // target has handled the message, so the record on the stack lives long enough.
  Close();
  WriteRunLog(strLog);
  if (hTarget && ::IsWindow(hTarget))
    ::SendMessage(hTarget, CompileDragDataMessage(), nCode, lParam);
}

// Destroying the window takes its focus and activation away, which would ask for another close;
// the flag and the cleared back pointer stop that. After DestroyWindow the object is gone, so no
// member may be used.
void CKeyWizardWnd::Close() {
  if (m_bClosing) return;
  m_bClosing = TRUE;
  m_edit.m_pWizard = nullptr;
  if (GetSafeHwnd()) DestroyWindow();
}

void CKeyWizardWnd::OnClose() { Close(); }

void CKeyWizardWnd::PostNcDestroy() {
  if (s_pOpenWizard == this) s_pOpenWizard = nullptr;
  delete this;
}

void CKeyWizardWnd::OnEditChange() { Refill(); }

void CKeyWizardWnd::OnListDblClk() { PostMessage(WM_WIZARD_CHOOSE, IsCtrlHeld()); }

LRESULT CKeyWizardWnd::OnChooseMessage(WPARAM wParam, LPARAM) {
  Choose(wParam != 0);
  return 0;
}

void CKeyWizardWnd::OnListSelChange() {
  // The typing goes on in the edit after a click in the list.
  if (m_edit.GetSafeHwnd()) m_edit.SetFocus();
}

// Covers a switch to another window or program; the close is posted so that the activation change
// can end first.
void CKeyWizardWnd::OnActivate(UINT nState, CWnd* pOther, BOOL bMinimized) {
  CWnd::OnActivate(nState, pOther, bMinimized);
  if (nState == WA_INACTIVE && !m_bClosing) PostMessage(WM_CLOSE);
}

HBRUSH CKeyWizardWnd::OnCtlColor(CDC* pDC, CWnd* /*pWnd*/, UINT /*nCtlColor*/) {
  return CKestromComponent::Get().PaintControl(pDC);
}
