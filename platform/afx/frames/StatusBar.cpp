// CStatusBar: panes kept by the bar, drawn by the status bar control.
#include "platform/afx/frames/StatusBar.h"

#include <algorithm>

#include "platform/controls/bars/StatusBarDefs.h"
#include "platform/afx/AfxRes.h"
#include "platform/afx/wnd/DC.h"
#include "platform/afx/frames/FrameWnd.h"
#include "platform/afx/wnd/GdiObjects.h"

// Keeps a list of panes in m_panes and mirrors it into the status bar control, which does the
// drawing. SetIndicators fills the list; later changes to text, style or width alter the stored
// pane first and then reach the control through SendPaneText or UpdateAllPanes. On idle,
// OnUpdateCmdUI runs a command update for each pane, and CStatusCmdUI turns the answers into style
// and text changes. The window text is redirected to the first separator pane, so frame prompts
// land there.
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

namespace {

// Space around a pane's text: its edge (one pixel each side) and two pixels of air.
constexpr int kPaneMargin = 3;
// The control's gap between neighbouring parts.
constexpr int kPartGap = 2;

// A pane's update on idle: enabling shows its text, checking pops it out.
class CStatusCmdUI : public CCmdUI {
 public:
  void Enable(BOOL bOn) override {
    m_bEnableChanged = TRUE;
    auto* pBar = static_cast<CStatusBar*>(m_pOther);
    UINT nOld = pBar->GetPaneStyle(int(m_nIndex));
    UINT nNew = bOn ? (nOld & ~SBPS_DISABLED) : (nOld | SBPS_DISABLED);
    if (nNew != nOld) pBar->SetPaneStyle(int(m_nIndex), nNew);
  }
  // Any nonzero check pops the pane out, so the indeterminate value 2 looks the same as 1.
  void SetCheck(int nCheck) override {
    auto* pBar = static_cast<CStatusBar*>(m_pOther);
    UINT nOld = pBar->GetPaneStyle(int(m_nIndex));
    UINT nNew = nCheck ? (nOld | SBPS_POPOUT) : (nOld & ~SBPS_POPOUT);
    if (nNew != nOld) pBar->SetPaneStyle(int(m_nIndex), nNew);
  }
  void SetRadio(BOOL bOn) override { SetCheck(bOn ? 1 : 0); }
  // Replaces the text only: the pane keeps the width measured in SetIndicators or given to
  // SetPaneInfo.
  void SetText(LPCSTR lpszText) override { static_cast<CStatusBar*>(m_pOther)->SetPaneText(int(m_nIndex), lpszText); }
};

}  // namespace

CStatusBar::CStatusBar() {
  // A line of space above the panes, none at the sides: the panes reach the frame's edges.
  m_cxLeftBorder = m_cxRightBorder = 0;
  m_cyTopBorder = 2;
  m_cyBottomBorder = 0;
}

// The window goes while this class is still whole, so messages sent during its destruction find
// m_panes alive.
CStatusBar::~CStatusBar() { DestroyWindow(); }

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  return CreateEx(pParentWnd, 0, dwStyle, nID);
}

BOOL CStatusBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID) {
  if (pParentWnd == nullptr || m_hWnd != nullptr) return FALSE;
  // The CBRS bits live on only in m_dwStyle; they are stripped below because the control would
  // read the same bits as window styles of its own.
  m_dwStyle = dwStyle & CBRS_ALL;
  // The bar places itself through the frame's layout, never on its own.
  dwStyle &= ~CBRS_ALL;
  dwStyle |= CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NODIVIDER | CCS_NORESIZE | dwCtrlStyle;
  // A sizable frame gets the size grip in the bar's corner.
  if (pParentWnd->GetStyle() & WS_THICKFRAME) dwStyle |= SBARS_SIZEGRIP;
  // Created empty: the first real size arrives with WM_SIZE, where OnSize works out the parts.
  return CWnd::Create(STATUSCLASSNAME, nullptr, dwStyle, CRect(0, 0, 0, 0), pParentWnd, nID);
}

BOOL CStatusBar::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CControlBar::PreCreateWindow(cs)) return FALSE;
  // The control draws its own edges: the bar adds none.
  m_dwStyle &= ~CBRS_BORDER_ANY;
  return TRUE;
}

// ---- Panes ----

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
  if (nIDCount < 0) return FALSE;
  // Old panes are dropped with their styles and texts, so nothing set earlier survives a new
  // array.
  m_panes.assign(size_t(nIDCount), Pane{});
  m_nCount = nIDCount;
  BOOL bResult = TRUE;
  CClientDC dcScreen(nullptr);
  CFont* pFont = GetFont();
  // Widths are measured in the bar's own font, or the default GUI font when it has none. The old
  // font must go back before the DC is released.
  HGDIOBJ hOld = dcScreen.SelectObject(pFont ? pFont->GetSafeHandle() : ::GetStockObject(DEFAULT_GUI_FONT));
  for (int i = 0; i < nIDCount; ++i) {
    Pane& pane = m_panes[size_t(i)];
    pane.nID = lpIDArray ? lpIDArray[i] : ID_SEPARATOR;
    if (pane.nID == ID_SEPARATOR) {
      // The message pane takes what the others leave and carries no edge.
      if (i == 0) pane.nStyle = SBPS_STRETCH | SBPS_NOBORDERS;
      continue;
    }
    CString strText;
    if (!AfxLoadString(pane.nID, strText)) {
      // The failing pane stays, with its id but no text or width, and the rest are cut: a missing
      // string at index 2 of 5 leaves three panes. m_nCount must follow the vector's size.
      m_panes.resize(size_t(i + 1));
      m_nCount = i + 1;
      bResult = FALSE;
      break;
    }
    pane.cxText = dcScreen.GetTextExtent(strText, strText.GetLength()).cx;
    pane.strText = strText;
  }
  ::SelectObject(dcScreen.GetSafeHdc(), hOld);
  // Runs after a failure too, so the control shows the panes that were kept.
  UpdateAllPanes(TRUE, TRUE);
  return bResult;
}

// Finds the first match only; with ID_SEPARATOR that is the pane the window text handlers use.
int CStatusBar::CommandToIndex(UINT nIDFind) const {
  for (size_t i = 0; i < m_panes.size(); ++i)
    if (m_panes[i].nID == nIDFind) return int(i);
  return -1;
}

// A bad index gives ID_SEPARATOR, which a caller can't tell from a real separator pane.
UINT CStatusBar::GetItemID(int nIndex) const {
  if (nIndex < 0 || nIndex >= int(m_panes.size())) return ID_SEPARATOR;
  return m_panes[size_t(nIndex)].nID;
}

void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const {
  ::SetRectEmpty(lpRect);
  if (m_hWnd == nullptr || nIndex < 0 || nIndex >= int(m_panes.size())) return;
  SendMessage(SB_GETRECT, WPARAM(nIndex), reinterpret_cast<LPARAM>(lpRect));
}

CString CStatusBar::GetPaneText(int nIndex) const {
  if (nIndex < 0 || nIndex >= int(m_panes.size())) return CString();
  return m_panes[size_t(nIndex)].strText;
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate) {
  if (nIndex < 0 || nIndex >= int(m_panes.size())) return FALSE;
  Pane& pane = m_panes[size_t(nIndex)];
  CString strNew(lpszNewText ? lpszNewText : "");
  // Equal text is not sent again, which spares a repaint on each idle pass. An owner-drawn pane is
  // always sent, since its look may change while the text does not.
  if (pane.strText == strNew && !(pane.nStyle & SBPS_OWNERDRAW)) return TRUE;
  pane.strText = strNew;
  if (bUpdate) SendPaneText(nIndex);
  return TRUE;
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const {
  if (nIndex < 0 || nIndex >= int(m_panes.size())) {
    nID = nStyle = 0;
    cxWidth = 0;
    return;
  }
  const Pane& pane = m_panes[size_t(nIndex)];
  nID = pane.nID;
  nStyle = pane.nStyle;
  // This is the text width without margins, the same measure SetPaneInfo takes, so the values can
  // be read, changed and written back.
  cxWidth = pane.cxText;
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth) {
  if (nIndex < 0 || nIndex >= int(m_panes.size())) return;
  Pane& pane = m_panes[size_t(nIndex)];
  // The exclusive or leaves just the bits that differ, so parts are laid out again only when the
  // width or the stretching changes.
  const bool bNewWidth = pane.cxText != cxWidth || ((pane.nStyle ^ nStyle) & SBPS_STRETCH);
  pane.nID = nID;
  pane.cxText = std::max(0, cxWidth);
  pane.nStyle = nStyle;
  UpdateAllPanes(bNewWidth, TRUE);
}

UINT CStatusBar::GetPaneStyle(int nIndex) const {
  if (nIndex < 0 || nIndex >= int(m_panes.size())) return 0;
  return m_panes[size_t(nIndex)].nStyle;
}

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle) {
  if (nIndex < 0 || nIndex >= int(m_panes.size())) return;
  Pane& pane = m_panes[size_t(nIndex)];
  if (pane.nStyle == nStyle) return;
  const bool bNewWidth = (pane.nStyle ^ nStyle) & SBPS_STRETCH;
  pane.nStyle = nStyle;
  if (bNewWidth)
    UpdateAllPanes(TRUE, TRUE);
  else
    SendPaneText(nIndex);
}

int CStatusBar::PaneWidth(const Pane& pane) { return pane.cxText + 2 * kPaneMargin; }

// Does not check the index against m_panes; callers must pass a valid one.
void CStatusBar::SendPaneText(int nIndex) {
  if (m_hWnd == nullptr) return;
  const Pane& pane = m_panes[size_t(nIndex)];
  // A disabled pane keeps its text but shows none.
  LPCSTR lpsz = (pane.nStyle & SBPS_DISABLED) ? "" : static_cast<LPCSTR>(pane.strText);
  // The index sits in the low byte and the drawing type above it: pane 2 popped out gives 0x0202.
  // SBPS_DISABLED and SBPS_STRETCH are the bar's own and are masked off.
  WPARAM wParam = WPARAM(nIndex) | (pane.nStyle & (SBPS_NOBORDERS | SBPS_POPOUT | SBPS_OWNERDRAW));
  ::SendMessage(m_hWnd, SB_SETTEXT, wParam, reinterpret_cast<LPARAM>(lpsz));
}

void CStatusBar::UpdateAllPanes(BOOL bUpdateRects, BOOL bUpdateText) {
  // The empty check also protects the gap count below, where size() - 1 would wrap around.
  if (m_hWnd == nullptr || m_panes.empty()) return;
  if (bUpdateRects) {
    CRect rect;
    GetClientRect(&rect);
    CalcInsideRect(rect, TRUE);
    // The stretched panes share what the fixed ones leave over, the first getting any rest.
    int nFixed = 0, nStretch = 0;
    for (const Pane& pane : m_panes) {
      if (pane.nStyle & SBPS_STRETCH)
        ++nStretch;
      else
        nFixed += PaneWidth(pane);
    }
    // Example: 300 pixels, a stretched pane and two fixed ones with texts of 40 and 30. Fixed
    // widths 46 and 36 plus two gaps make 86, leaving 214, so the right edges are 214, 262 and
    // 300.
    nFixed += kPartGap * int(m_panes.size() - 1);
    int nExtra = std::max(0, rect.Width() - nFixed);
    int nEach = nStretch ? nExtra / nStretch : 0, nRest = nStretch ? nExtra % nStretch : 0;
    std::vector<int> rights(m_panes.size());
    int x = rect.left;
    for (size_t i = 0; i < m_panes.size(); ++i) {
      const Pane& pane = m_panes[i];
      int cx = PaneWidth(pane);
      if (pane.nStyle & SBPS_STRETCH) {
        // A stretched pane never gets less than its own PaneWidth. With 215 pixels for two such
        // panes, the first gets 108 and the second 107.
        cx = std::max(cx, nEach + nRest);
        nRest = 0;
      }
      x += cx;
      rights[i] = x;
      x += kPartGap;
    }
    ::SendMessage(m_hWnd, SB_SETPARTS, WPARAM(rights.size()), reinterpret_cast<LPARAM>(rights.data()));
  }
  if (bUpdateText)
    for (int i = 0; i < int(m_panes.size()); ++i) SendPaneText(i);
}

// ---- Layout and updates ----

CSize CStatusBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  // As tall as a line of the bar's text inside the control's edges and borders.
  CClientDC dc(nullptr);
  CFont* pFont = GetFont();
  HGDIOBJ hOld = dc.SelectObject(pFont ? pFont->GetSafeHandle() : ::GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  ::SelectObject(dc.GetSafeHdc(), hOld);
  int rgBorders[3] = {0, 0, 0};
  if (m_hWnd != nullptr) SendMessage(SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(rgBorders));
  CRect rectInside(0, 0, 0, 0);
  // Starting from an empty rectangle, the insets give a negative height, so subtracting it below
  // adds the borders. A 13 pixel font, control borders of 2, a system border of 1 and an inset
  // height of -2 give 13 + 4 + 2 + 2 = 21.
  CalcInsideRect(rectInside, bHorz);
  CSize size(bStretch ? 32767 : 0, 0);
  size.cy = tm.tmHeight + 2 * rgBorders[1] + 2 * ::GetSystemMetrics(SM_CYBORDER) - rectInside.Height();
  return size;
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL) {
  CStatusCmdUI state;
  state.m_pOther = this;
  state.m_nIndexMax = UINT(m_panes.size());
  // m_nIndex must be the pane's index, because CStatusCmdUI uses it to find the pane to change.
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    state.m_nID = m_panes[state.m_nIndex].nID;
    // Panes are never disabled for want of a handler: an indicator has none.
    state.DoUpdate(pTarget, FALSE);
  }
}

// A separator pane counts as no hit, so the message pane reports -1 like empty space.
INT_PTR CStatusBar::OnToolHitTest(CPoint point, tagTOOLINFO*) const {
  for (int i = 0; i < int(m_panes.size()); ++i) {
    CRect rect;
    GetItemRect(i, &rect);
    if (rect.PtInRect(point)) return m_panes[size_t(i)].nID == ID_SEPARATOR ? -1 : INT_PTR(m_panes[size_t(i)].nID);
  }
  return -1;
}

// ---- Messages ----

void CStatusBar::OnPaint() {
  // The control paints its parts.
  Default();
}

BOOL CStatusBar::OnEraseBkgnd(CDC*) { return BOOL(Default()); }

void CStatusBar::OnSize(UINT, int, int) {
  // The stretched panes follow the bar's width.
  UpdateAllPanes(TRUE, FALSE);
  Invalidate();
}

LRESULT CStatusBar::OnSetText(WPARAM, LPARAM lParam) {
  // The window text is the message pane's.
  int nIndex = CommandToIndex(ID_SEPARATOR);
  if (nIndex < 0) return FALSE;
  return SetPaneText(nIndex, reinterpret_cast<LPCSTR>(lParam));
}

LRESULT CStatusBar::OnGetText(WPARAM wParam, LPARAM lParam) {
  int nIndex = CommandToIndex(ID_SEPARATOR);
  if (nIndex < 0 || wParam == 0 || lParam == 0) return 0;
  const CString& str = m_panes[size_t(nIndex)].strText;
  // wParam counts the terminator: a buffer of 5 gets "Read" from "Ready" and the result is 4. Zero
  // was refused above, as the subtraction would wrap.
  size_t n = std::min<size_t>(size_t(str.GetLength()), wParam - 1);
  memcpy(reinterpret_cast<char*>(lParam), static_cast<LPCSTR>(str), n);
  reinterpret_cast<char*>(lParam)[n] = '\0';
  return LRESULT(n);
}

LRESULT CStatusBar::OnGetTextLength(WPARAM, LPARAM) {
  int nIndex = CommandToIndex(ID_SEPARATOR);
  return nIndex < 0 ? 0 : m_panes[size_t(nIndex)].strText.GetLength();
}

// The three text messages are answered from m_panes and not passed on to the control, so a
// disabled message pane still reports its full text.
BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_MESSAGE(WM_SETTEXT, OnSetText)
  ON_MESSAGE(WM_GETTEXT, OnGetText)
  ON_MESSAGE(WM_GETTEXTLENGTH, OnGetTextLength)
END_MESSAGE_MAP()
