// CReBar: the bar is its rebar control; the bands' windows are its children.
#include "platform/afx/frames/ReBar.h"

#include "platform/afx/frames/FrameWnd.h"
#include "platform/afx/wnd/GdiObjects.h"

IMPLEMENT_DYNAMIC(CReBarCtrl, CWnd)
IMPLEMENT_DYNAMIC(CReBar, CControlBar)

BEGIN_MESSAGE_MAP(CReBar, CControlBar)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_NOTIFY_REFLECT(RBN_HEIGHTCHANGE, OnHeightChange)
END_MESSAGE_MAP()

CReBar::CReBar() {
  // The control draws its own edges.
  SetBorders(0, 0, 0, 0);
}

CReBar::~CReBar() { DestroyWindow(); }

BOOL CReBar::Create(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID) {
  if (pParentWnd == nullptr || m_hWnd != nullptr) return FALSE;
  m_dwStyle = dwStyle & CBRS_ALL;
  // The frame's layout places and sizes the bar; the control only reports its height.
  dwStyle &= ~CBRS_ALL;
  dwStyle |= dwCtrlStyle | CCS_NOPARENTALIGN | CCS_NODIVIDER | CCS_NORESIZE;
  return CWnd::Create(REBARCLASSNAME, nullptr, dwStyle, CRect(0, 0, 0, 0), pParentWnd, nID);
}

CReBarCtrl& CReBar::GetReBarCtrl() const {
  // The bar's window is the control: a wrapper of the same window speaks to it.
  return *CWnd::FromHandleAs<CReBarCtrl>(m_hWnd);
}

BOOL CReBar::AddBandFor(CWnd* pBar, REBARBANDINFO& rbbi) {
  if (m_hWnd == nullptr || pBar == nullptr || pBar->m_hWnd == nullptr) return FALSE;
  CSize size;
  if (pBar->IsKindOf(RUNTIME_CLASS(CControlBar))) {
    auto* pControlBar = static_cast<CControlBar*>(pBar);
    size = pControlBar->CalcFixedLayout(FALSE, (m_dwStyle & CBRS_ORIENT_HORZ) != 0);
  } else {
    CRect rect;
    pBar->GetWindowRect(&rect);
    size = rect.Size();
  }
  rbbi.cbSize = sizeof rbbi;
  rbbi.fMask |= RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_IDEALSIZE | RBBIM_ID;
  rbbi.hwndChild = pBar->m_hWnd;
  rbbi.cxMinChild = UINT(size.cx);
  rbbi.cyMinChild = UINT(size.cy);
  rbbi.cxIdeal = UINT(size.cx);
  rbbi.wID = UINT(pBar->GetDlgCtrlID());
  // Wide enough for the header the control puts before the window.
  rbbi.cx = 0;
  return GetReBarCtrl().InsertBand(UINT(-1), &rbbi);
}

BOOL CReBar::AddBar(CWnd* pBar, LPCSTR pszText, CBitmap* pbmp, DWORD dwStyle) {
  REBARBANDINFO rbbi{};
  rbbi.fMask = RBBIM_STYLE;
  rbbi.fStyle = dwStyle;
  if (pszText != nullptr) {
    rbbi.fMask |= RBBIM_TEXT;
    rbbi.lpText = const_cast<LPSTR>(pszText);
  }
  if (pbmp != nullptr) {
    rbbi.fMask |= RBBIM_BACKGROUND;
    rbbi.hbmBack = static_cast<HBITMAP>(pbmp->GetSafeHandle());
  }
  return AddBandFor(pBar, rbbi);
}

BOOL CReBar::AddBar(CWnd* pBar, COLORREF clrFore, COLORREF clrBack, LPCSTR pszText, DWORD dwStyle) {
  REBARBANDINFO rbbi{};
  rbbi.fMask = RBBIM_STYLE | RBBIM_COLORS;
  rbbi.fStyle = dwStyle;
  rbbi.clrFore = clrFore;
  rbbi.clrBack = clrBack;
  if (pszText != nullptr) {
    rbbi.fMask |= RBBIM_TEXT;
    rbbi.lpText = const_cast<LPSTR>(pszText);
  }
  return AddBandFor(pBar, rbbi);
}

CSize CReBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  // As high as the control's rows, across the whole edge.
  const int cy = m_hWnd != nullptr ? int(GetReBarCtrl().GetBarHeight()) : 0;
  if (bHorz) return CSize(bStretch ? 32767 : 0, cy);
  return CSize(cy, bStretch ? 32767 : 0);
}

CSize CReBar::CalcDynamicLayout(int, DWORD nMode) {
  return CalcFixedLayout((nMode & LM_STRETCH) != 0, (nMode & (LM_HORZ | LM_HORZDOCK)) != 0 && !(nMode & LM_VERTDOCK));
}

void CReBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  // Plain controls in the bands; bars in them update themselves on idle.
  UpdateDialogControls(pTarget, bDisableIfNoHndler);
}

void CReBar::OnHeightChange(NMHDR*, LRESULT* pResult) {
  // New rows, or rows gone: the frame gives the bar its new height.
  if (CWnd* pFrame = GetParentFrame(); pFrame != nullptr && pFrame->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
    static_cast<CFrameWnd*>(pFrame)->DelayRecalcLayout();
  *pResult = 0;
}

void CReBar::OnPaint() { Default(); }

BOOL CReBar::OnEraseBkgnd(CDC*) { return BOOL(Default()); }
