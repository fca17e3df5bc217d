// The preview view: lays out the pages shown, draws each through the printed view's
// OnPrepareDC and OnPrint into the preview DC, and answers the preview tool bar.
#include "platform/afx/docview/PreviewView.h"

#include <algorithm>

#include "platform/afx/AfxRes.h"
#include "platform/afx/frames/DialogBar.h"
#include "platform/afx/frames/FrameWnd.h"
#include "platform/afx/docview/PrintInfo.h"
#include "platform/platform.h"

// Shows a view's printed pages on the screen by running its printing callbacks against a
// CPreviewDC. SetPrintView must succeed first: it prepares the print info, attaches the printer DC
// and starts the print pass. PositionPages then turns paper size, window size and zoom state into
// a rectangle and a scale fraction for each page slot, which OnDraw, hit testing and zooming all
// read. Commands change the current page, page count or zoom state, lay out again where needed and
// invalidate; painting does the rest. OnDraw may also lower the last page when the printed view
// reports that a page does not exist.
IMPLEMENT_DYNCREATE(CPreviewView, CScrollView)

namespace {
constexpr int kGap = 8;     // pixels around and between the pages
constexpr int kShadow = 3;  // the pages' shadow
}  // namespace

CPreviewView::CPreviewView() = default;

CPreviewView::~CPreviewView() {
  delete m_pPreviewDC;
  delete m_pPreviewInfo;  // and the printer DC with it
  delete m_pPreviewState;
}

int CPreviewView::OnCreate(LPCREATESTRUCT lpcs) {
  if (CScrollView::OnCreate(lpcs) == -1) return -1;
  // Gives the scroll view a mapping mode from the start; PositionPages sets the real size once
  // there is a layout.
  SetScrollSizes(MM_TEXT, CSize(1, 1));
  return 0;
}

// The stored handle is tested before the pointer is used, because the printed view may already be
// destroyed, and the handle must still map to that same view. The flag is cleared first so that
// the end is not announced twice from here.
void CPreviewView::OnDestroy() {
  // Closed as a window (not through the tool bar): the printed view still hears the end.
  if (m_bPrintingBegun && m_pPrintView && ::IsWindow(m_hWndPrintView) &&
      CWnd::FromHandlePermanent(m_hWndPrintView) == m_pPrintView) {
    m_bPrintingBegun = FALSE;
    m_pPrintView->OnEndPrinting(m_pPreviewDC, m_pPreviewInfo);
  }
  CScrollView::OnDestroy();
}

BOOL CPreviewView::SetPrintView(CView* pPrintView) {
  if (!pPrintView) return FALSE;
  m_pPrintView = pPrintView;
  m_hWndPrintView = pPrintView->m_hWnd;
  delete m_pPreviewInfo;
  m_pPreviewInfo = new CPrintInfo;
  m_pPreviewInfo->m_bPreview = TRUE;
  // The printed view fills in the page range and the printer DC here. On failure the print pass
  // has not begun, so m_bPrintingBegun is left alone and no OnEndPrinting is owed for this call.
  if (!pPrintView->OnPreparePrinting(m_pPreviewInfo) || !m_pPreviewInfo->m_pPD->m_pd.hDC) return FALSE;

  delete m_pPreviewDC;
  m_pPreviewDC = new CPreviewDC;
  m_pPreviewDC->SetAttribDC(m_pPreviewInfo->m_pPD->m_pd.hDC);
  {
    // The view measures what it needs against the printer, with a screen DC to draw on.
    CClientDC dcScreen(this);
    // The screen DC lives only to the end of this block, so it must be released from the preview
    // DC before the block closes.
    m_pPreviewDC->SetOutputDC(dcScreen.m_hDC);
    pPrintView->OnBeginPrinting(m_pPreviewDC, m_pPreviewInfo);
    m_pPreviewDC->ReleaseOutputDC();
  }
  m_bPrintingBegun = TRUE;

  UINT nPages = m_pPreviewInfo->m_nNumPreviewPages;
  // A page count of zero or above m_nMaxPages falls back to one page.
  m_nPages = nPages >= 1 && nPages <= m_nMaxPages ? nPages : 1;
  if (m_pPreviewInfo->GetMaxPage() <= m_pPreviewInfo->GetMinPage()) m_nPages = 1;
  m_nZoomState = ZOOM_OUT;
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires.
  m_nCurrentPage = std::clamp(m_pPreviewInfo->m_nCurPage, m_pPreviewInfo->GetMinPage(),
                              std::max(m_pPreviewInfo->GetMinPage(), m_pPreviewInfo->GetMaxPage()));
  PositionPages();
  Invalidate(TRUE);
  return TRUE;
}

// ---- Layout ----

CSize CPreviewView::PaperSize() const {
  // Until a printer DC is attached a 1 by 1 paper stands in; the sizes returned here are used as
  // divisors, so they must not be zero.
  if (!m_pPreviewDC || !m_pPreviewDC->m_hAttribDC) return CSize(1, 1);
  int cx = m_pPreviewDC->GetDeviceCaps(PHYSICALWIDTH), cy = m_pPreviewDC->GetDeviceCaps(PHYSICALHEIGHT);
  // A device that reports no physical page size is measured by its printable area instead.
  if (cx <= 0 || cy <= 0) {
    cx = m_pPreviewDC->GetDeviceCaps(HORZRES);
    cy = m_pPreviewDC->GetDeviceCaps(VERTRES);
  }
  return CSize(std::max(cx, 1), std::max(cy, 1));
}

CPoint CPreviewView::PrintableOffset() const {
  if (!m_pPreviewDC || !m_pPreviewDC->m_hAttribDC) return CPoint(0, 0);
  return CPoint(m_pPreviewDC->GetDeviceCaps(PHYSICALOFFSETX), m_pPreviewDC->GetDeviceCaps(PHYSICALOFFSETY));
}

void CPreviewView::PositionPages() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  const CSize paper = PaperSize();
  // Zoomed out: the pages shown fit the window side by side.
  const int n = int(GetPagesShown());
  // Each page gets an equal share of what the gaps and shadows leave: a client 1000 wide with two
  // pages gives (1000 - 24 - 6) / 2 = 485.
  int availW = std::max(1, (client.Width() - kGap * (n + 1) - kShadow * n) / std::max(n, 1));
  int availH = std::max(1, client.Height() - 2 * kGap - kShadow);
  int num = availW, den = paper.cx;
  // Picks the smaller of the width and height ratios by cross-multiplying in 64 bits. Paper of
  // 5100 x 6600 in 485 x 700: 485 * 6600 = 3201000 is below 700 * 5100 = 3570000, so width
  // decides, the scale is 485/5100 and the page comes out 485 x 627.
  if ((long long)availW * paper.cy > (long long)availH * paper.cx) {
    num = availH;
    den = paper.cy;
  }
  if (m_nZoomState != ZOOM_OUT) {
    // Zoomed in: the paper's real size on the screen; halfway between for the middle step.
    CClientDC dcScreen(nullptr);
    int screenDpi = dcScreen.GetDeviceCaps(LOGPIXELSX);
    int printerDpi = std::max(1, m_pPreviewDC ? m_pPreviewDC->GetDeviceCaps(LOGPIXELSX) : 1);
    int outW = int((long long)paper.cx * num / den);
    // Never narrower than the fitted page, so zooming in cannot shrink it. Paper 5100 wide at 600
    // dpi on a 96 dpi screen gives 816; with a fitted width of 540 the middle step is (540 + 816)
    // / 2 = 678.
    int inW = std::max(outW, int((long long)paper.cx * screenDpi / printerDpi));
    num = m_nZoomState == ZOOM_IN ? inW : (outW + inW) / 2;
    den = paper.cx;
  }
  num = std::max(num, 1);
  const int pageW = std::max(1, int((long long)paper.cx * num / den));
  const int pageH = std::max(1, int((long long)paper.cy * num / den));
  if (m_nZoomState == ZOOM_OUT) {
    SetScrollSizes(MM_TEXT, CSize(1, 1));
    int totalW = n * pageW + (n - 1) * (kGap + kShadow);
    int x = std::max(kGap, (client.Width() - totalW) / 2);
    int y = std::max(kGap, (client.Height() - pageH) / 2);
    // Both slots are filled even when one page is shown; GetPagesShown decides how many are drawn
    // or hit.
    for (int i = 0; i < 2; ++i) {
      m_pageInfo[i].rectScreen.SetRect(x, y, x + pageW, y + pageH);
      m_pageInfo[i].nScaleNum = num;
      m_pageInfo[i].nScaleDen = den;
      x += pageW + kGap + kShadow;
    }
  } else {
    CSize total(pageW + 2 * kGap + kShadow, pageH + 2 * kGap + kShadow);
    SetScrollSizes(MM_TEXT, total);
    int x = std::max(kGap, (client.Width() - pageW) / 2);
    m_pageInfo[0].rectScreen.SetRect(x, kGap, x + pageW, kGap + pageH);
    m_pageInfo[0].nScaleNum = num;
    m_pageInfo[0].nScaleDen = den;
    // Only one page shows when zoomed in, but the second slot is kept valid for code that reads
    // it.
    m_pageInfo[1] = m_pageInfo[0];
  }
}

void CPreviewView::OnSize(UINT nType, int cx, int cy) {
  CScrollView::OnSize(nType, cx, cy);
  // The fitted scale and the centring depend on the client size, so each resize needs a new
  // layout.
  PositionPages();
  Invalidate(TRUE);
}

// ---- Drawing ----

BOOL CPreviewView::OnEraseBkgnd(CDC*) { return TRUE; }  // OnDraw paints everything

void CPreviewView::OnDraw(CDC* pDC) {
  CRect clip;
  pDC->GetClipBox(&clip);
  pDC->FillSolidRect(&clip, ::GetSysColor(COLOR_APPWORKSPACE));
  if (!m_pPreviewDC || !m_pPrintView || !m_pPreviewInfo) return;

  const UINT nShown = GetPagesShown();
  for (UINT i = 0; i < nShown; ++i) {
    const UINT nPage = m_nCurrentPage + i;
    if (nPage > m_pPreviewInfo->GetMaxPage()) break;
    const PAGE_INFO& page = m_pageInfo[i];
    CRect rect = page.rectScreen;
    pDC->FillSolidRect(rect.left + kShadow, rect.top + kShadow, rect.Width(), rect.Height(), RGB(0, 0, 0));
    pDC->FillSolidRect(&rect, RGB(255, 255, 255));

    // The preview DC places and clips pages in device points, so the logical rectangle is
    // converted first, which takes in the scroll position.
    CRect rectDevice = rect;
    pDC->LPtoDP(&rectDevice);
    m_pPreviewDC->SetOutputDC(pDC->m_hDC);
    // Saved after the output is attached, so both DCs are covered, and before ClipToPage, which
    // narrows the existing clip: the restore lifts this page's clip again.
    const int nSaved = m_pPreviewDC->SaveDC();
    // Each page starts from a plain mapping. SetScaleRatio comes after the origins and mirrors the
    // result to the output.
    m_pPreviewDC->SetMapMode(MM_TEXT);
    m_pPreviewDC->SetViewportOrg(0, 0);
    m_pPreviewDC->SetWindowOrg(0, 0);
    m_pPreviewDC->SetScaleRatio(page.nScaleNum, page.nScaleDen);
    // The printer's device origin is the corner of the printable area, not of the paper. An offset
    // of 100 printer pixels at 485/5100 moves the drawing 9 screen pixels in from the paper's
    // edge.
    CPoint offset = PrintableOffset();
    m_pPreviewDC->SetTopLeftOffset(
        CSize(rectDevice.left + int((long long)offset.x * page.nScaleNum / page.nScaleDen),
              rectDevice.top + int((long long)offset.y * page.nScaleNum / page.nScaleDen)));
    m_pPreviewDC->ClipToPage(&rectDevice);

    m_pPreviewInfo->m_nCurPage = nPage;
    // Set before OnPrepareDC, since the printed view clears it there to say that this page does
    // not exist.
    m_pPreviewInfo->m_bContinuePrinting = TRUE;
    m_pPrintView->OnPrepareDC(m_pPreviewDC, m_pPreviewInfo);
    const BOOL bPageExists = m_pPreviewInfo->m_bContinuePrinting;
    if (bPageExists) {
      m_pPreviewInfo->m_rectDraw.SetRect(0, 0, m_pPreviewDC->GetDeviceCaps(HORZRES),
                                         m_pPreviewDC->GetDeviceCaps(VERTRES));
      // Converted only after OnPrepareDC, so that the rectangle is in the logical units the view
      // has just chosen.
      m_pPreviewDC->DPtoLP(&m_pPreviewInfo->m_rectDraw);
      m_pPrintView->OnPrint(m_pPreviewDC, m_pPreviewInfo);
    }
    // Must precede the release, because RestoreDC skips an output DC that is no longer attached.
    m_pPreviewDC->RestoreDC(nSaved);
    m_pPreviewDC->ReleaseOutputDC();
    if (!bPageExists) {
      // The document ends before this page: it is the end from now on.
      UINT nLast = std::max(m_pPreviewInfo->GetMinPage(), nPage - 1);
      // If page 4 turns out missing, page 3 becomes the last; the minimum page is kept as the
      // floor.
      m_pPreviewInfo->SetMaxPage(nLast);
      if (m_nCurrentPage > nLast) {
        m_nCurrentPage = nLast;
        Invalidate(TRUE);
      }
      break;
    }
  }
  // The loop left the number of the last page tried here; the first page shown is put back.
  m_pPreviewInfo->m_nCurPage = m_nCurrentPage;
  ShowPageDescription();
}

void CPreviewView::ShowPageDescription() {
  if (!m_pPreviewInfo || m_pPreviewInfo->m_strPageDesc.IsEmpty()) return;
  // The description holds the one-page form, a new line, the two-page form.
  CString desc = m_pPreviewInfo->m_strPageDesc;
  int nl = desc.Find('\n');
  CString one = nl >= 0 ? desc.Left(nl) : desc;
  CString two = nl >= 0 ? desc.Mid(nl + 1) : one;
  if (int nl2 = two.Find('\n'); nl2 >= 0) two = two.Left(nl2);
  CString text;
  // On the last page a two-page layout has only one page to show, so the one-page form is used.
  if (GetPagesShown() == 2 && m_nCurrentPage < m_pPreviewInfo->GetMaxPage())
    text.Format(two, m_nCurrentPage, m_nCurrentPage + 1);
  else
    text.Format(one, m_nCurrentPage);
  // Painting calls this each time; unchanged text is not sent to the frame again.
  if (text == m_strShownDesc) return;
  m_strShownDesc = text;
  CWnd* pFrame = GetParentFrame();
  if (pFrame && pFrame->IsKindOf(RUNTIME_CLASS(CFrameWnd))) static_cast<CFrameWnd*>(pFrame)->SetMessageText(text);
}

// ---- Pages and zoom ----

void CPreviewView::SetCurrentPage(UINT nPage, BOOL bClearRatios) {
  // Out-of-range pages are clamped, so callers may step past either end; landing on the same page
  // does nothing.
  if (!m_pPreviewInfo) return;
  nPage = std::clamp(nPage, m_pPreviewInfo->GetMinPage(),
                     std::max(m_pPreviewInfo->GetMinPage(), m_pPreviewInfo->GetMaxPage()));
  if (nPage == m_nCurrentPage) return;
  m_nCurrentPage = nPage;
  if (bClearRatios) PositionPages();
  if (m_nZoomState != ZOOM_OUT) ScrollToPosition(CPoint(0, 0));
  Invalidate(TRUE);
}

void CPreviewView::SetZoomState(UINT nNewState, UINT nPage, CPoint point) {
  if (nNewState > ZOOM_IN || nNewState == m_nZoomState) return;
  // The page clicked (0 or 1 of those shown) becomes the current one.
  const CRect before = m_pageInfo[std::min(nPage, 1u)].rectScreen;
  // Zoomed in, only the current page is shown, so a click on the second page has to advance to it.
  if (nPage == 1 && m_pPreviewInfo && m_nCurrentPage < m_pPreviewInfo->GetMaxPage()) ++m_nCurrentPage;
  m_nZoomState = nNewState;
  PositionPages();
  if (m_nZoomState != ZOOM_OUT && before.Width() > 0 && before.Height() > 0) {
    // The point clicked stays in view: its place on the paper goes to the window's middle.
    const CRect after = m_pageInfo[0].rectScreen;
    CRect client;
    GetClientRect(&client);
    // Scales the distance from the page's edge: a click 242 into a page 485 wide lands 338 into
    // one 678 wide.
    int x = after.left + int((long long)(point.x - before.left) * after.Width() / before.Width());
    int y = after.top + int((long long)(point.y - before.top) * after.Height() / before.Height());
    ScrollToPosition(CPoint(std::max(0, x - client.Width() / 2), std::max(0, y - client.Height() / 2)));
  }
  Invalidate(TRUE);
}

void CPreviewView::OnLButtonDown(UINT, CPoint point) {
  // A click zooms in one step at the page clicked; past the closest view, out again.
  UINT nHit = 0;
  if (m_nZoomState == ZOOM_OUT) {
    bool bHit = false;
    for (UINT i = 0; i < GetPagesShown() && !bHit; ++i)
      if (m_pageInfo[i].rectScreen.PtInRect(point)) {
        nHit = i;
        bHit = true;
      }
    // A click on the background between or around the pages is ignored.
    if (!bHit) return;
  } else {
    // The page rectangles are in scrolled coordinates, so the client point needs the scroll
    // position added.
    point += GetDeviceScrollPosition();
  }
  SetZoomState(m_nZoomState == ZOOM_IN ? UINT(ZOOM_OUT) : m_nZoomState + 1, nHit, point);
}

// ---- Commands ----

void CPreviewView::OnPreviewClose() {
  if (m_pToolBar) {
    CDialogBar* pBar = m_pToolBar;
    // Cleared before the window goes, so that no pointer to the deleted bar remains.
    m_pToolBar = nullptr;
    pBar->DestroyWindow();  // deletes itself
  }
  if (m_pPreviewInfo) m_pPreviewInfo->m_nCurPage = m_nCurrentPage;
  if (m_pOrigView)
    m_pOrigView->OnEndPrintPreview(m_pPreviewDC, m_pPreviewInfo, CPoint(0, 0), this);
  else
    DestroyWindow();
}

void CPreviewView::OnPreviewPrint() {
  // The preview closes; the main window prints the view that is active again.
  CWnd* pMain = AfxGetMainWnd();
  if (!pMain) pMain = GetTopLevelFrame();
  // The handle is taken before closing, as this object may not be touched afterwards; only locals
  // are used from there on.
  HWND hWndMain = pMain ? pMain->GetSafeHwnd() : nullptr;
  OnPreviewClose();  // this view is gone
  if (hWndMain && ::IsWindow(hWndMain)) ::SendMessage(hWndMain, WM_COMMAND, ID_FILE_PRINT, 0);
}

// Moves by one page even when two are shown: pages 1 and 2 become 2 and 3. SetCurrentPage stops it
// at the end.
void CPreviewView::OnNextPage() { SetCurrentPage(m_nCurrentPage + 1, TRUE); }
void CPreviewView::OnPrevPage() {
  if (m_nCurrentPage > 1) SetCurrentPage(m_nCurrentPage - 1, TRUE);
}

void CPreviewView::OnNumPageChange() {
  if (m_nZoomState != ZOOM_OUT) return;
  // Stays at one page when m_nMaxPages is 1.
  m_nPages = m_nPages == 1 ? std::min(2u, m_nMaxPages) : 1;
  PositionPages();
  Invalidate(TRUE);
}

void CPreviewView::OnZoomIn() {
  if (m_nZoomState == ZOOM_IN) return;
  CRect rect = m_pageInfo[0].rectScreen;
  SetZoomState(m_nZoomState + 1, 0, rect.CenterPoint());
}

void CPreviewView::OnZoomOut() {
  if (m_nZoomState == ZOOM_OUT) return;
  // The point (0, 0) leaves the middle step scrolled to its top left corner.
  SetZoomState(m_nZoomState - 1, 0, CPoint(0, 0));
}

void CPreviewView::OnUpdateNumPageChange(CCmdUI* pCmdUI) {
  // The button offers the other layout.
  CString text;
  AfxLoadString(m_nPages == 1 ? AFX_IDS_TWOPAGE : AFX_IDS_ONEPAGE, text);
  pCmdUI->SetText(text);
  pCmdUI->Enable(m_nZoomState == ZOOM_OUT && m_nMaxPages != 1 && m_pPreviewInfo &&
                 m_pPreviewInfo->GetMaxPage() > m_pPreviewInfo->GetMinPage());
}

void CPreviewView::OnUpdateNextPage(CCmdUI* pCmdUI) {
  // Compares the last page on show: with pages 4 and 5 of 5 visible, 4 + 2 - 1 is not below 5, so
  // the button is disabled.
  pCmdUI->Enable(m_pPreviewInfo && m_nCurrentPage + GetPagesShown() - 1 < m_pPreviewInfo->GetMaxPage());
}

void CPreviewView::OnUpdatePrevPage(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_pPreviewInfo && m_nCurrentPage > m_pPreviewInfo->GetMinPage());
}

void CPreviewView::OnUpdateZoomIn(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nZoomState != ZOOM_IN); }
void CPreviewView::OnUpdateZoomOut(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nZoomState != ZOOM_OUT); }

BEGIN_MESSAGE_MAP(CPreviewView, CScrollView)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_COMMAND(AFX_ID_PREVIEW_CLOSE, OnPreviewClose)
  ON_COMMAND(AFX_ID_PREVIEW_PRINT, OnPreviewPrint)
  ON_COMMAND(AFX_ID_PREVIEW_NEXT, OnNextPage)
  ON_COMMAND(AFX_ID_PREVIEW_PREV, OnPrevPage)
  ON_COMMAND(AFX_ID_PREVIEW_NUMPAGE, OnNumPageChange)
  ON_COMMAND(AFX_ID_PREVIEW_ZOOMIN, OnZoomIn)
  ON_COMMAND(AFX_ID_PREVIEW_ZOOMOUT, OnZoomOut)
  ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_NUMPAGE, OnUpdateNumPageChange)
  ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_NEXT, OnUpdateNextPage)
  ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_PREV, OnUpdatePrevPage)
  ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_ZOOMIN, OnUpdateZoomIn)
  ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_ZOOMOUT, OnUpdateZoomOut)
END_MESSAGE_MAP()
