/*
 * Runs a popup in which the user picks one formula for the window that asked. Open closes an
 * earlier chooser, loads the store, builds the controls and fills the tree; a change of selection
 * then rewrites the note. Choose closes the popup and sends the formula to the receiver in a
 * registered message. The object lives on the heap and deletes itself when its window is gone, so
 * nothing may touch it after DestroyWindow.
 */
#include "quarn/kestrom/IndicatorChooserWnd.h"

#include "core/base/ComponentRecords.h"
#include "formula/evaluation/Expression.h"
#include "quarn/kestrom/FormulaStore.h"
#include "quarn/kestrom/KestromComponent.h"
#include "quarn/kestrom/KestromPopup.h"

namespace {

// The one open chooser, or null: set by Open once the window exists and cleared in PostNcDestroy.
CIndicatorChooserWnd* s_pChooser = nullptr;

#define TEXT_PICK_INDICATOR "\xC7\xEB\xD1\xA1\xD4\xF1\xBC\xBC\xCA\xF5\xD6\xB8\xB1\xEA"  // 请选择技术指标

// The kinds of a request's window type: its low four bits.
constexpr int kKindMask = 0x0F;

}  // namespace

BEGIN_MESSAGE_MAP(CIndicatorChooserWnd, CWnd)
  ON_BN_CLICKED(IDOK, OnOK)
  ON_BN_CLICKED(IDCANCEL, OnCancel)
  ON_NOTIFY(TVN_SELCHANGED, IDC_TREE, OnTreeSelChanged)
  ON_NOTIFY(NM_DBLCLK, IDC_TREE, OnTreeDblClk)
  ON_WM_CLOSE()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CIndicatorChooserWnd* CIndicatorChooserWnd::GetOpen() { return s_pChooser; }

void CIndicatorChooserWnd::CloseOpen() {
  if (s_pChooser) s_pChooser->DestroyWindow();
}

CIndicatorChooserWnd* CIndicatorChooserWnd::Open(const KestromOpenInfo& info) {
  // Higher bits are ignored: 0x21 asks for kind 1, while 0x20 leaves 0 and returns null with an
  // open chooser untouched.
  const int nKinds = int(info.windowType) & kKindMask;
  if (!nKinds) return nullptr;
  CloseOpen();
  CFormulaStore::Get().Load();
  // The receiver is the window of the frame that asked.
  auto* pTarget = static_cast<CWnd*>(info.window);
  const HWND hReceiver = pTarget ? pTarget->GetSafeHwnd() : nullptr;
  const CString strTitle = info.text && !info.text->IsEmpty() ? *info.text : CString(TEXT_PICK_INDICATOR);
  auto* pChooser = new CIndicatorChooserWnd;
  CWnd* pParent = hReceiver && ::IsWindow(hReceiver) ? CWnd::FromHandle(hReceiver) : nullptr;
  if (!CreateKestromPopup(pChooser, strTitle, CentredPopupRect(hReceiver, 360, 400), pParent, pChooser->m_font))
    return nullptr;
  s_pChooser = pChooser;
  // Kept as a handle, not as a CWnd pointer, so that Choose can still test it with IsWindow if the
  // receiver has gone meanwhile.
  pChooser->m_hReceiver = hReceiver && ::IsWindow(hReceiver) ? hReceiver : nullptr;
  pChooser->m_tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES |
                              TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                          CRect(8, 8, 344, 270), pChooser, IDC_TREE);
  pChooser->m_note.Create("", WS_CHILD | WS_VISIBLE, CRect(8, 276, 344, 330), pChooser, IDC_NOTE);
  const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
  pChooser->m_ok.Create("\xC8\xB7\xB6\xA8", button | BS_DEFPUSHBUTTON, CRect(160, 336, 244, 360), pChooser, IDOK);  // 确定
  pChooser->m_cancel.Create("\xC8\xA1\xCF\xFB", button, CRect(256, 336, 340, 360), pChooser, IDCANCEL);  // 取消
  CWnd* controls[] = {&pChooser->m_tree, &pChooser->m_note, &pChooser->m_ok, &pChooser->m_cancel};
  for (CWnd* pControl : controls) pControl->SetFont(&pChooser->m_font, FALSE);
  // Filled after the note control exists, because a selection change writes into it.
  pChooser->m_tree.Fill(nKinds);
  pChooser->m_tree.SetFocus();
  return pChooser;
}

std::vector<int> CIndicatorChooserWnd::GetKinds() const { return m_tree.GetKinds(); }

std::vector<CString> CIndicatorChooserWnd::GetNames(int nType) const { return m_tree.GetNames(nType); }

BOOL CIndicatorChooserWnd::Select(const CString& strName, int nType) { return m_tree.Select(strName, nType); }

CExpression* CIndicatorChooserWnd::GetSelectedFormula() const { return m_tree.GetSelectedFormula(); }

BOOL CIndicatorChooserWnd::Choose() {
  // Read while the tree still exists. A kind or no selection gives null, and the chooser then
  // stays open.
  CExpression* pFormula = GetSelectedFormula();
  if (!pFormula) return FALSE;
  static const UINT s_nMsgDragData = ::RegisterWindowMessage("Compile Drag Data");
  // Copied to a local because DestroyWindow ends in PostNcDestroy, which deletes this object and
  // its members.
  const HWND hReceiver = m_hReceiver;
  // Closed first: the receiver may open windows of its own for the formula.
  DestroyWindow();
  // Tested again, since the receiver may have closed while the chooser was up. SendMessage returns
  // only after the receiver has dealt with the formula.
  if (hReceiver && ::IsWindow(hReceiver))
    ::SendMessage(hReceiver, s_nMsgDragData, DRAG_FORMULA, reinterpret_cast<LPARAM>(pFormula));
  return TRUE;
}

void CIndicatorChooserWnd::OnTreeSelChanged(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  m_note.SetWindowText(FormulaNoteText(GetSelectedFormula()));
}

void CIndicatorChooserWnd::OnTreeDblClk(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  Choose();
}

// Takes Enter and Escape before the focused control sees them, so Enter chooses even when the
// focus is on the cancel button. After Choose it must return at once without calling the base
// class, as the object may already be deleted.
BOOL CIndicatorChooserWnd::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
    Choose();
    return TRUE;
  }
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
    // Posted, so the window closes only after this key message has been dealt with.
    PostMessage(WM_CLOSE);
    return TRUE;
  }
  return CWnd::PreTranslateMessage(pMsg);
}

HBRUSH CIndicatorChooserWnd::OnCtlColor(CDC* pDC, CWnd*, UINT) {
  return CKestromComponent::Get().PaintControl(pDC);
}

// The comparison keeps the pointer to another chooser intact when this one was never registered as
// the open one.
void CIndicatorChooserWnd::PostNcDestroy() {
  if (s_pChooser == this) s_pChooser = nullptr;
  delete this;
}
