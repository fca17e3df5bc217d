/*
 * Keeps a bar on one side of its frame and changes its extent, side and visibility. Menu choices,
 * ShowBar and page changes lead to OnBarCommand, which sets the new extent, has the frame lay
 * itself out and then places the children; dragging the inner edge reaches the same state through
 * TrackSizing. m_nDockFlags holds the side and options, m_sizeDefault the present extent, and
 * m_sizePrev the extent remembered for docking again. Create must come before the commands,
 * because it derives the flags from the style.
 */
#include "app/bars/DlgToolBarBase.h"

#include <algorithm>

#include "app/bars/DialogBarMap.h"
#include "app/bars/DlgToolBarStatus.h"
#include "app/mainframe/MainFrame.h"
#include "chartlib/display/PublicData.h"
#include "frames/KPChildFrame.h"

IMPLEMENT_DYNAMIC(CDlgToolBarBase, CDialogBarBase)

int g_nLastBarPageKind = 0;

namespace {

constexpr int kSizingStrip = 5;
constexpr short kBackgroundColour = 4;  // the public background
constexpr short kFrameColour = 21;      // the figures' frame line
constexpr short kLineColour = 17;       // the horizontal lines

COLORREF PublicColour(short nId, COLORREF crFallback) {
  CPublicData* pData = GetPublicData();
  return pData ? pData->GetColorOf(nId, crFallback) : crFallback;
}

// The first matching pair wins, in the order top, bottom, left, right. A style of 0x8208 contains
// 0x8000 and docks at the bottom, 0x4108 contains 0x4000 and docks on the right; without such a
// bit the bar has no side.
DWORD DockSideOfStyle(DWORD dwStyle) {
  if (dwStyle & (0x2000 | 0x0800)) return BARDOCK_TOP;
  if (dwStyle & (0x8000 | 0x0200)) return BARDOCK_BOTTOM;
  if (dwStyle & (0x1000 | 0x0400)) return BARDOCK_LEFT;
  if (dwStyle & (0x4000 | 0x0100)) return BARDOCK_RIGHT;
  return 0;
}

// "关闭", "打开", the zooms and the sides.
constexpr char kCloseText[] = "\xb9\xd8\xb1\xd5";
constexpr char kOpenText[] = "\xb4\xf2\xbf\xaa";
constexpr const char* kZoomTexts[4] = {"\xb7\xc5\xb4\xf3\xb5\xbd\x33\x30\x25", "\xb7\xc5\xb4\xf3\xb5\xbd\x35\x30\x25",
                                       "\xb7\xc5\xb4\xf3\xb5\xbd\x37\x35\x25", "\xb7\xc5\xb4\xf3\xb5\xbd\x31\x30\x30\x25"};
constexpr const char* kSideTexts[4] = {"\xce\xbb\xd3\xda\xc9\xcf\xb2\xbf", "\xce\xbb\xd3\xda\xcf\xc2\xb2\xbf",
                                       "\xce\xbb\xd3\xda\xd7\xf3\xb1\xdf", "\xce\xbb\xd3\xda\xd3\xd2\xb1\xdf"};
// Indexed by command id minus BARCMD_ZOOM30, in step with kZoomTexts, so both tables must keep the
// same order.
constexpr double kZoomShares[4] = {0.3, 0.5, 0.75, 1.0};

}  // namespace

BEGIN_MESSAGE_MAP(CDlgToolBarBase, CDialogBarBase)
  ON_WM_LBUTTONDOWN()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_CREATE()
  ON_WM_MOUSEMOVE()
  ON_WM_PAINT()
  ON_WM_DESTROY()
  ON_COMMAND_RANGE(100, 116, OnBarCommandRange)
  ON_WM_CHAR()
END_MESSAGE_MAP()

CDlgToolBarBase::CDlgToolBarBase() { m_sizeDefault = CSize(1, 1); }

BOOL CDlgToolBarBase::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID) {
  // CDialogBar::Create overwrites m_sizeDefault with the template's size, so the size the caller
  // chose is put back afterwards.
  const CSize sizeKept = m_sizeDefault;
  if (!CDialogBar::Create(pParentWnd, nIDTemplate, nStyle, nID)) return FALSE;
  m_sizeDefault = sizeKept;
  m_nDockFlags = DockSideOfStyle(nStyle) | (nStyle & BARDOCK_SIZABLE);
  return TRUE;
}

int CDlgToolBarBase::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  // The call goes straight to CControlBar and passes over the classes between; a result other than
  // -1 becomes 0.
  return CControlBar::OnCreate(lpCreateStruct) == -1 ? -1 : 0;
}

void CDlgToolBarBase::OnDestroy() {
  // The children go first, while the bar's own window still exists.
  DestroyChildren();
  CDialogBarBase::OnDestroy();
}

// ---- Extents ----

int CDlgToolBarBase::GetExtent() const { return IsVerticalDock() ? m_sizeDefault.cx : m_sizeDefault.cy; }

// Only the dimension across the docked side changes: the width on the left or right, the height
// otherwise.
void CDlgToolBarBase::SetExtent(int nExtent) {
  if (IsVerticalDock())
    m_sizeDefault.cx = nExtent;
  else
    m_sizeDefault.cy = nExtent;
}

CSize CDlgToolBarBase::GetParentClientSize(CWnd* pFrame) {
  CWnd* pWnd = pFrame ? pFrame : GetParent();
  // A parent that is no frame yields an empty size, which makes the zoom extents 0 as well.
  if (!pWnd || !pWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return CSize(0, 0);
  CRect rc;
  pWnd->GetClientRect(&rc);
  return rc.Size();
}

CSize CDlgToolBarBase::GetDefaultSize() { return GetParentClientSize(nullptr); }

void CDlgToolBarBase::RelayoutFrame() {
  if (CFrameWnd* pFrame = DYNAMIC_DOWNCAST(CFrameWnd, GetParent())) pFrame->RecalcLayout();
}

// An extent of 1 or less counts as collapsed, matching what BARCMD_CLOSE sets.
BOOL CDlgToolBarBase::IsOpened() { return GetSafeHwnd() && IsWindowVisible() && GetExtent() > 1; }

int CDlgToolBarBase::ShowBar(int nHow) {
  switch (nHow) {
    // -1 toggles, 0 closes and 5 opens. A bar already in the wanted state is left alone, and the
    // argument comes back unchanged.
    case -1: OnBarCommand(IsOpened() ? BARCMD_CLOSE : BARCMD_OPEN); return nHow;
    case 0: if (IsOpened()) OnBarCommand(BARCMD_CLOSE); return nHow;
    case 5: if (!IsOpened()) OnBarCommand(BARCMD_OPEN); return nHow;
    default: return nHow;
  }
}

BOOL CDlgToolBarBase::ApplyDisplaySettings(int, int) { return FALSE; }

// ---- Commands ----

void CDlgToolBarBase::OnBarCommand(UINT nID) {
  if (!GetSafeHwnd()) return;
  CWnd* pParent = GetParent();
  const CSize client = GetParentClientSize(nullptr);
  // The zooms are shares of this extent, cut to whole pixels: in a frame 801 wide, 75% of a left
  // or right bar is 600.75 and becomes 600.
  const int nParentExtent = IsVerticalDock() ? client.cx : client.cy;
  if (nID >= BARCMD_CLOSE && nID <= BARCMD_ZOOM100) {
    int nNew = 0;
    // A sizable bar closes to 1 instead of 0, so an edge stays that the mouse can grab to pull it
    // open again.
    if (nID == BARCMD_CLOSE)
      nNew = (m_nDockFlags & BARDOCK_SIZABLE) ? 1 : 0;
    else if (nID == BARCMD_OPEN)
      nNew = IsVerticalDock() ? GetDefaultSize().cx : GetDefaultSize().cy;
    else
      nNew = int(nParentExtent * kZoomShares[nID - BARCMD_ZOOM30]);
    // A bar without a docked side has no extent to change, so only its children are placed anew.
    if (!(m_nDockFlags & BARDOCK_SIDES)) {
      LayoutChildren();
      return;
    }
    // An unchanged extent needs no layout, except when opening a hidden bar: BARCMD_HIDE_ALL hides
    // windows without touching their extents, so such a bar must still be shown.
    if (nNew == GetExtent() && (nID != BARCMD_OPEN || IsWindowVisible())) return;
    SetExtent(nNew);
    if (nID == BARCMD_OPEN) ShowWindow(SW_SHOW);
  } else if (nID >= BARCMD_TOP && nID <= BARCMD_RIGHT) {
    // The order must follow the ids from BARCMD_TOP to BARCMD_RIGHT, as the command picks its side
    // by offset.
    static const DWORD kSides[4] = {BARDOCK_TOP, BARDOCK_BOTTOM, BARDOCK_LEFT, BARDOCK_RIGHT};
    const DWORD dwSide = kSides[nID - BARCMD_TOP];
    ShowWindow(SW_SHOW);
    SetBarStyle((GetBarStyle() & ~(CBRS_ALIGN_ANY | CBRS_BORDER_ANY)) | dwSide);
    // The remembered extent is read along the old side's axis, before the flags change.
    // OnPageChanged, which sets BARDOCK_KEEP_EXTENT, docks the bar on its present side again, so
    // the axis stays the same there.
    const int nRemembered = IsVerticalDock() ? m_sizePrev.cx : m_sizePrev.cy;
    const BOOL bKeep = (m_nDockFlags & BARDOCK_KEEP_EXTENT) != 0;
    m_nDockFlags = (m_nDockFlags & ~BARDOCK_SIDES) | dwSide;
    const CSize def = GetDefaultSize();
    SetExtent(bKeep ? nRemembered : (IsVerticalDock() ? def.cx : def.cy));
  } else if (nID >= BARCMD_TOGGLE_INFOTAB && nID <= 114) {
    DialogBarMap* pMap = GetBarMapOfParent(this);
    // Bar types follow the command ids: BARCMD_TOGGLE_INFOTAB itself gives 0x1001 and the next id
    // 0x1002. A missing map, an absent type and a bar of another class all end as null.
    auto* pBar = DYNAMIC_DOWNCAST(CDlgToolBarBase, LookupPtrMap(pMap, WORD(0x1001 + nID - BARCMD_TOGGLE_INFOTAB)));
    if (pBar)
      pBar->ToggleBar();
    else if (nID == BARCMD_TOGGLE_INFOTAB)
      if (CKPChildFrame* pFrame = GetActiveChildFrame()) pFrame->OnMainCommand(29875);
    return;
  } else if (nID == BARCMD_HIDE_ALL) {
    if (DialogBarMap* pMap = GetBarMapOfParent(this)) {
      POSITION pos = pMap->GetStartPosition();
      while (pos) {
        WORD wType = 0;
        void* pBar = nullptr;
        pMap->GetNextAssoc(pos, wType, pBar);
        // The map may hold a bar whose window is already gone, hence the handle test.
        if (auto* pWnd = static_cast<CWnd*>(pBar); pWnd && pWnd->GetSafeHwnd()) pWnd->ShowWindow(SW_HIDE);
      }
    }
    RelayoutFrame();
    return;
  } else if (nID != BARCMD_RELAYOUT) {
    return;
  }
  if (pParent && pParent->IsKindOf(RUNTIME_CLASS(CFrameWnd))) static_cast<CFrameWnd*>(pParent)->RecalcLayout();
  // Saved after each accepted change, so a later docking that keeps the extent finds the latest
  // one.
  m_sizePrev = m_sizeDefault;
  LayoutChildren();
}

UINT CDlgToolBarBase::GetBarMenuItemState(UINT nID) {
  if (nID >= BARCMD_TOP && nID <= BARCMD_RIGHT) {
    static const DWORD kSides[4] = {BARDOCK_TOP, BARDOCK_BOTTOM, BARDOCK_LEFT, BARDOCK_RIGHT};
    return (m_nDockFlags & kSides[nID - BARCMD_TOP]) ? MF_CHECKED : 0;
  }
  if (nID <= BARCMD_ZOOM100) {
    const CSize client = GetParentClientSize(nullptr);
    double share = IsVerticalDock() ? client.cx : client.cy;
    if (nID >= BARCMD_ZOOM30 && nID <= BARCMD_ZOOM75) share *= kZoomShares[nID - BARCMD_ZOOM30];
    // The share is cut to an integer just as OnBarCommand does it; otherwise 600 would not match
    // 600.75 and the chosen zoom would lose its mark.
    return GetExtent() == int(share) ? MF_CHECKED : 0;
  }
  if (nID >= BARCMD_TOGGLE_INFOTAB && nID <= 114) {
    auto* pBar = DYNAMIC_DOWNCAST(CDlgToolBarBase,
                                  LookupPtrMap(GetBarMapOfParent(this), WORD(0x1001 + nID - BARCMD_TOGGLE_INFOTAB)));
    return pBar && pBar->IsOpened() ? MF_CHECKED : 0;
  }
  return 0;
}

void CDlgToolBarBase::ShowBarMenu(int, int) {
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  auto add = [&](UINT nID, LPCSTR pszText) { menu.AppendMenu(MF_STRING | GetBarMenuItemState(nID), nID, pszText); };
  if (IsOpened())
    add(BARCMD_CLOSE, kCloseText);
  else
    add(BARCMD_OPEN, kOpenText);
  menu.AppendMenu(MF_SEPARATOR);
  if (m_nDockFlags & BARDOCK_SIZABLE) {
    for (int i = 0; i < 4; ++i) add(BARCMD_ZOOM30 + i, kZoomTexts[i]);
    menu.AppendMenu(MF_SEPARATOR);
  }
  // The status strip is offered only the first two sides, top and bottom.
  const BOOL bStatus = IsKindOf(RUNTIME_CLASS(CDlgToolBarStatus));
  for (int i = 0; i < (bStatus ? 2 : 4); ++i) add(BARCMD_TOP + i, kSideTexts[i]);
  CPoint pt;
  ::GetCursorPos(&pt);
  // The choice returns to this window as a command, where the message map takes the range 100 to
  // 116.
  menu.TrackPopupMenu(TPM_RIGHTBUTTON, pt.x, pt.y, this);
}

// ---- Edges and sizing ----

HCURSOR CDlgToolBarBase::GetEdgeRect(CRect& rect, int nWidth, int nMode) {
  // Mode 1 gives the sizing strip on the edge facing the page and its cursor, mode 2 the area left
  // beside the strip, and other modes a square at a corner of that edge. For a bar docked left,
  // 200 wide, width 5 in mode 1 gives 195 to 200. Without a side the whole client area comes back.
  GetClientRect(&rect);
  const DWORD dwSide = m_nDockFlags & BARDOCK_SIDES;
  switch (nMode) {
    case 1:
      switch (dwSide) {
        case BARDOCK_LEFT: rect.left = rect.right - nWidth; break;
        case BARDOCK_RIGHT: rect.right = rect.left + nWidth; break;
        case BARDOCK_TOP: rect.top = rect.bottom - nWidth; break;
        case BARDOCK_BOTTOM: rect.bottom = rect.top + nWidth; break;
        default: return ::LoadCursor(nullptr, IDC_ARROW);
      }
      return ::LoadCursor(nullptr, IsVerticalDock() ? IDC_SIZEWE : IDC_SIZENS);
    case 2:
      switch (dwSide) {
        case BARDOCK_LEFT: rect.right -= 1 + nWidth; break;
        case BARDOCK_RIGHT: rect.left += 1 + nWidth; break;
        case BARDOCK_TOP: rect.bottom -= 1 + nWidth; break;
        case BARDOCK_BOTTOM: rect.top += 1 + nWidth; break;
        default: break;
      }
      return nullptr;
    default:
      switch (dwSide) {
        case BARDOCK_LEFT: rect.SetRect(rect.right - nWidth, rect.top, rect.right, rect.top + nWidth); break;
        case BARDOCK_RIGHT: rect.SetRect(rect.left, rect.top, rect.left + nWidth, rect.top + nWidth); break;
        case BARDOCK_TOP: rect.SetRect(rect.left, rect.bottom - nWidth, rect.left + nWidth, rect.bottom); break;
        case BARDOCK_BOTTOM: rect.SetRect(rect.left, rect.top, rect.left + nWidth, rect.top + nWidth); break;
        default: break;
      }
      return nullptr;
  }
}

void CDlgToolBarBase::OnMouseMove(UINT nFlags, CPoint point) {
  Default();
  (void)nFlags;
  // Only a bar that is both sizable and docked has an edge to drag.
  if (!(m_nDockFlags & BARDOCK_SIZABLE) || !(m_nDockFlags & BARDOCK_SIDES)) return;
  CRect strip;
  HCURSOR hCursor = GetEdgeRect(strip, kSizingStrip, 1);
  if (strip.PtInRect(point)) ::SetCursor(hCursor);
}

void CDlgToolBarBase::OnLButtonDown(UINT nFlags, CPoint point) {
  Default();
  (void)nFlags;
  if (!(m_nDockFlags & BARDOCK_SIZABLE) || !(m_nDockFlags & BARDOCK_SIDES)) return;
  CRect strip;
  GetEdgeRect(strip, kSizingStrip, 1);
  if (!strip.PtInRect(point)) return;
  CPoint ptScreen = point;
  ClientToScreen(&ptScreen);
  TrackSizing(ptScreen);
}

// Runs its own message loop until the drag ends, so the caller gets control back only then; the
// returned offset is 0, 0 if the mouse did not move.
CPoint CDlgToolBarBase::TrackSizing(CPoint ptStart) {
  CRect strip;
  ::SetCursor(GetEdgeRect(strip, kSizingStrip, 1));
  SetCapture();
  CWnd* pMain = AfxGetMainWnd();
  if (!pMain) pMain = GetParent();
  CWindowDC dc(pMain);
  CPen pen(PS_SOLID, 1, PublicColour(kLineColour, 0x000080));
  CPen* pOldPen = dc.SelectObject(&pen);
  // With XOR, drawing the same line twice restores the pixels, which is how the line is moved and
  // finally removed.
  const int nOldRop = dc.SetROP2(R2_XORPEN);
  CRect rcBar, rcMain;
  GetWindowRect(&rcBar);
  pMain->GetWindowRect(&rcMain);
  // A window DC starts at the main window's corner, so the bar's screen position is shifted by
  // that corner; drawLine does the same with the mouse point.
  rcBar.OffsetRect(-rcMain.left, -rcMain.top);
  const BOOL bVertical = IsVerticalDock();
  BOOL bLine = FALSE;
  CPoint ptLine;
  auto drawLine = [&](CPoint ptScreen) {
    const CPoint pt(ptScreen.x - rcMain.left, ptScreen.y - rcMain.top);
    if (bVertical) {
      dc.MoveTo(pt.x, rcBar.top);
      dc.LineTo(pt.x, rcBar.bottom);
    } else {
      dc.MoveTo(rcBar.left, pt.y);
      dc.LineTo(rcBar.right, pt.y);
    }
  };
  CPoint offset(0, 0);
  BOOL bMoved = FALSE;
  MSG msg;
  while (::GetMessage(&msg, nullptr, 0, 0)) {
    if (msg.message == WM_MOUSEMOVE) {
      CPoint pt;
      ::GetCursorPos(&pt);
      // The old line has to be erased at its old place before ptLine takes the new point.
      if (bLine) drawLine(ptLine);
      drawLine(pt);
      ptLine = pt;
      bLine = TRUE;
      offset = CPoint(pt.x - ptStart.x, pt.y - ptStart.y);
      bMoved = TRUE;
      continue;
    }
    // Further presses and other keys are swallowed, so nothing else reacts to them during the
    // drag.
    if (msg.message == WM_LBUTTONDOWN) continue;
    if (msg.message == WM_KEYDOWN && msg.wParam != VK_ESCAPE) continue;
    if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP || (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE))
      break;
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  ::ReleaseCapture();
  if (bLine) drawLine(ptLine);
  dc.SetROP2(nOldRop);
  dc.SelectObject(pOldPen);
  // A click without movement leaves the extent as it was.
  if (!bMoved) return CPoint(0, 0);
  int nExtent = GetExtent();
  // The extent grows as the edge moves away from the docked side: a bottom bar of 200 dragged up
  // by 30 has an offset of -30 and becomes 230.
  switch (m_nDockFlags & BARDOCK_SIDES) {
    case BARDOCK_BOTTOM: nExtent -= offset.y; break;
    case BARDOCK_TOP: nExtent += offset.y; break;
    case BARDOCK_LEFT: nExtent += offset.x; break;
    case BARDOCK_RIGHT: nExtent -= offset.x; break;
    default: break;
  }
  // The lower limit of 1 keeps an edge for the next drag, however far the mouse went.
  SetExtent(std::max(1, nExtent));
  m_sizePrev = m_sizeDefault;
  LayoutChildren();
  RelayoutFrame();
  return offset;
}

// ---- Painting and layout ----

void CDlgToolBarBase::OnPaint() {
  CPaintDC dc(this);
  dc.SetBkMode(TRANSPARENT);
  CRect rc;
  GetClientRect(&rc);
  DrawDecoration(&dc, rc);
}

void CDlgToolBarBase::OnSize(UINT nType, int cx, int cy) {
  CDialogBarBase::OnSize(nType, cx, cy);
  // A size of 0 by 0 leaves no room to place children in.
  if (cx || cy) LayoutChildren();
}

BOOL CDlgToolBarBase::OnEraseBkgnd(CDC* pDC) {
  CRect rc;
  GetClientRect(&rc);
  pDC->FillSolidRect(&rc, PublicColour(kBackgroundColour, 0));
  // A bar collapsed to a height of 1 gets no frame, which would cover it completely.
  if (rc.Height() > 1) {
    const COLORREF cr = PublicColour(kFrameColour, 0x000080);
    pDC->Draw3dRect(&rc, cr, cr);
  }
  return TRUE;
}

// ---- Page changes and keys ----

void CDlgToolBarBase::OnPageChanged(int nMode, int nPageKind, const void*) {
  // The last page kind is one global for the bars, so it is compared before this call overwrites
  // it.
  const BOOL bSameKind = g_nLastBarPageKind == nPageKind;
  g_nLastBarPageKind = nPageKind;
  const DWORD dwSide = m_nDockFlags & BARDOCK_SIDES;
  // A bar without a side records the page kind but is neither opened nor closed.
  if (!dwSide) return;
  if (nMode) {
    if (bSameKind && IsOpened()) return;
    // Re-docked on its side: open bars get their remembered extent back, collapsed ones the
    // default.
    if (IsOpened()) m_nDockFlags |= BARDOCK_KEEP_EXTENT;
    const UINT nSide = dwSide == BARDOCK_TOP ? BARCMD_TOP : dwSide == BARDOCK_BOTTOM ? BARCMD_BOTTOM
                       : dwSide == BARDOCK_LEFT ? BARCMD_LEFT : BARCMD_RIGHT;
    OnBarCommand(nSide);
    // The flag holds for this one command; left set, it would make a later side change from the
    // menu keep the old extent as well.
    m_nDockFlags &= ~BARDOCK_KEEP_EXTENT;
    return;
  }
  if (bSameKind && GetExtent() <= 1) return;
  OnBarCommand(BARCMD_CLOSE);
}

BOOL CDlgToolBarBase::PreTranslateMessage(MSG* pMsg) {
  // Up and down stay with the bar, as for moving in its own controls; characters and other keys go
  // to the page's view.
  const BOOL bKey = pMsg->message == WM_CHAR ||
                    (pMsg->message == WM_KEYDOWN && pMsg->wParam != VK_UP && pMsg->wParam != VK_DOWN);
  if (bKey) {
    CKPChildFrame* pFrame = GetActiveChildFrame();
    CWnd* pView = pFrame ? pFrame->GetCurrentView() : nullptr;
    if (!pView && pFrame) pView = pFrame->GetActiveView();
    if (pView && pView->GetSafeHwnd()) {
      // The view becomes the active one without being notified, before it receives the key.
      if (auto* pAsView = dynamic_cast<CView*>(pView)) pFrame->SetActiveView(pAsView, FALSE);
      pView->SendMessage(pMsg->message, pMsg->wParam, pMsg->lParam);
      // TRUE ends the handling here, so the bar's own controls do not act on the same key.
      return TRUE;
    }
  }
  return CDialogBarBase::PreTranslateMessage(pMsg);
}
