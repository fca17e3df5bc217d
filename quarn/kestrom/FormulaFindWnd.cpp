/*
 * Searches the formula store by text and passes the chosen hit to the formula manager. Open builds
 * the popup and lists the whole store; after that a change in the text field runs Find, which
 * rebuilds the list box and m_found together. The two run in parallel, so a row number of the list
 * box is also the index of its name and kind in m_found, and OpenLine relies on that. s_pWindow
 * holds the one live window from its creation until PostNcDestroy, where the object deletes
 * itself.
 */
#include "quarn/kestrom/FormulaFindWnd.h"

#include "formula/evaluation/Expression.h"
#include "quarn/kestrom/FormulaManagerWnd.h"
#include "quarn/kestrom/FormulaStore.h"
#include "quarn/kestrom/KestromComponent.h"
#include "quarn/kestrom/KestromPopup.h"

namespace {

CFormulaFindWnd* s_pWindow = nullptr;

#define TEXT_FIND_TITLE "\xB9\xAB\xCA\xBD\xB2\xE9\xD5\xD2"  // 公式查找
#define TEXT_OPEN "\xB4\xF2\xBF\xAA"                        // 打开

// Whether a text holds another, any case.
BOOL Holds(CString text, CString part) {
  // Both arguments are copies, so upper-casing them leaves the caller's strings as they were.
  text.MakeUpper();
  part.MakeUpper();
  return text.Find(part) >= 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(CFormulaFindWnd, CWnd)
  ON_EN_CHANGE(IDC_TEXT, OnTextChange)
  ON_BN_CLICKED(IDC_OPEN, OnOpen)
  ON_LBN_DBLCLK(IDC_LIST, OnListDblClk)
  ON_WM_CLOSE()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CFormulaFindWnd* CFormulaFindWnd::GetOpen() { return s_pWindow; }

void CFormulaFindWnd::CloseOpen() {
  // PostNcDestroy clears s_pWindow during this call, so the pointer needs no reset here.
  if (s_pWindow) s_pWindow->DestroyWindow();
}

CFormulaFindWnd* CFormulaFindWnd::Open(HWND hParent) {
  if (s_pWindow) {
    s_pWindow->ShowWindow(SW_SHOW);
    s_pWindow->m_text.SetFocus();
    return s_pWindow;
  }
  // The store must be loaded before Find reads its lists at the end of this method.
  CFormulaStore::Get().Load();
  auto* pWnd = new CFormulaFindWnd;
  CWnd* pParent = hParent && ::IsWindow(hParent) ? CWnd::FromHandle(hParent) : nullptr;
  if (!CreateKestromPopup(pWnd, TEXT_FIND_TITLE, CentredPopupRect(hParent, 360, 340), pParent, pWnd->m_font))
    return nullptr;
  s_pWindow = pWnd;
  // Stays null when the given handle was no window; OpenLine then falls back to the main window.
  pWnd->m_hParent = pParent ? hParent : nullptr;
  pWnd->m_text.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, CRect(8, 8, 260, 30), pWnd,
                      IDC_TEXT);
  pWnd->m_open.Create(TEXT_OPEN, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, CRect(268, 7, 344, 31), pWnd,
                      IDC_OPEN);
  // The style leaves out LBS_SORT, so AddString appends and the rows keep the order of m_found. A
  // sorted list would make rows open the wrong formulas.
  pWnd->m_list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, CRect(8, 38, 344, 300),
                      pWnd, IDC_LIST);
  for (CWnd* pControl : {static_cast<CWnd*>(&pWnd->m_text), static_cast<CWnd*>(&pWnd->m_open),
                         static_cast<CWnd*>(&pWnd->m_list)})
    pControl->SetFont(&pWnd->m_font, FALSE);
  pWnd->Find("");
  pWnd->m_text.SetFocus();
  return pWnd;
}

int CFormulaFindWnd::Find(const CString& strText) {
  m_found.clear();
  m_list.ResetContent();
  for (const FormulaKind& kind : kFormulaKinds) {
    for (const CFormulaStore::Entry& e : CFormulaStore::Get().List(kind.type)) {
      // An empty text passes every formula; otherwise a match in either the name or the
      // description is enough.
      if (!strText.IsEmpty() && !Holds(e.formula->name, strText) && !Holds(e.formula->description, strText)) continue;
      CString line = e.formula->name;
      if (!e.formula->description.IsEmpty()) line += " - " + e.formula->description;
      line += CString(" [") + kind.title + "]";
      m_list.AddString(line);
      m_found.push_back(Found{e.formula->name, kind.type});
    }
  }
  if (!m_found.empty()) m_list.SetCurSel(0);
  return int(m_found.size());
}

std::vector<CString> CFormulaFindWnd::GetLines() const {
  std::vector<CString> lines;
  for (int i = 0; i < m_list.GetCount(); ++i) {
    CString line;
    m_list.GetText(i, line);
    lines.push_back(line);
  }
  return lines;
}

BOOL CFormulaFindWnd::OpenLine(int nLine) {
  if (nLine < 0 || nLine >= int(m_found.size())) return FALSE;
  const Found found = m_found[size_t(nLine)];
  const HWND hParent = m_hParent ? m_hParent : CKestromComponent::Get().GetMainWindow();
  CFormulaManagerWnd* pManager = CFormulaManagerWnd::Open(hParent);
  if (!pManager) return FALSE;
  pManager->Select(found.name, found.type);
  // Destroying the window deletes this object, so no member may be touched after this line.
  DestroyWindow();
  return TRUE;
}

void CFormulaFindWnd::OnTextChange() {
  CString text;
  m_text.GetWindowText(text);
  // Spaces around the text do not count, and a text of nothing but spaces lists everything.
  Find(text.Trim());
}

BOOL CFormulaFindWnd::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
    PostMessage(WM_CLOSE);
    return TRUE;
  }
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
    OnOpen();
    return TRUE;
  }
  // Up and Down in the text move through the list.
  if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == m_text.GetSafeHwnd() &&
      (pMsg->wParam == VK_UP || pMsg->wParam == VK_DOWN)) {
    const int n = m_list.GetCount();
    if (n > 0) {
      const int nNext = m_list.GetCurSel() + (pMsg->wParam == VK_DOWN ? 1 : -1);
      // Clamped to the list: with 3 rows, Down on row 2 gives 3 and stays at 2, Up on row 0 gives
      // -1 and stays at 0. Without a selection GetCurSel is -1, so Down goes to row 0.
      m_list.SetCurSel(nNext < 0 ? 0 : nNext >= n ? n - 1 : nNext);
    }
    return TRUE;
  }
  return CWnd::PreTranslateMessage(pMsg);
}

HBRUSH CFormulaFindWnd::OnCtlColor(CDC* pDC, CWnd*, UINT) {
  return CKestromComponent::Get().PaintControl(pDC);
}

void CFormulaFindWnd::PostNcDestroy() {
  if (s_pWindow == this) s_pWindow = nullptr;
  delete this;
}
