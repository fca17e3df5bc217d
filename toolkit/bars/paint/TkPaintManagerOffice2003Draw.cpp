// The gradient style's drawing of bars and their surroundings: the frame and bar gradients
// behind tool bars, dock bars and the windows on them, grippers, separators, chevrons, the
// menu's expand row, combo frames and the area a drop-down menu joins.
#include <algorithm>

#include "toolkit/bars/paint/TkCommandIcon.h"
#include "toolkit/bars/docking/TkDockOuterBar.h"
#include "toolkit/bars/paint/TkDrawHelpers.h"
#include "toolkit/bars/paint/TkGlyph.h"
#include "toolkit/bars/docking/TkMiniDockFrameWnd.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"
#include "toolkit/bars/paint/TkPaintManagerOffice2003.h"
#include "toolkit/bars/paint/TkStyleDrawing.h"
#include "toolkit/menus/buttons/TkBarContentExpandButton.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"
#include "toolkit/menus/toolbars/TkToolControlBar.h"

namespace {

// Giving Draw3dRect the same colour for both edge pairs turns the bevel into a plain frame one
// pixel wide, just inside rc.
void FrameRect(CDC& dc, const CRect& rc, COLORREF color) { dc.Draw3dRect(&rc, color, color); }

bool IsMenuBar(const CObject* pObject) { return TkIsKindOfClassNamed(pObject, "CTkMenuControlBar"); }

// These two kinds of bar take no bar gradient: the painting methods below leave them on the
// frame's gradient, even when they have a dock site.
bool IsPanelOrMenuBar(const CTkToolControlBar* pBar) {
  return (pBar->m_nBarOptions & CTkToolControlBar::optPanel) || IsMenuBar(pBar);
}

// A floating bar other than a tool bar in panel mode, on a screen that shows the gradients.
bool IsFloatingToolRows(CControlBar* pBar, int nScreenBits) {
  // A null bar or one that is not a toolkit bar fails the downcast and gives false. Callers rely
  // on this: after a true result they use pBar without another null check.
  auto* pTkBar = DYNAMIC_DOWNCAST(CTkControlBar, pBar);
  if (nScreenBits <= 8 || !pTkBar || !pTkBar->IsFloating()) return false;
  auto* pToolBar = DYNAMIC_DOWNCAST(CTkToolControlBar, pBar);
  // A floating toolkit bar that is not a tool bar passes as well; only the panel option of a real
  // tool bar rules it out.
  return !pToolBar || !(pToolBar->m_nBarOptions & CTkToolControlBar::optPanel);
}

// `pFrom`'s client rectangle in `pInto`'s client coordinates (window coordinates with bWindow).
CRect ClientRectIn(CWnd* pFrom, CWnd* pInto, bool bWindow = false) {
  // Goes through screen coordinates, so the two windows need not be related. If pFrom's client
  // area starts at screen (100, 100) and pInto's at (130, 150), the result starts at (-30, -50). A
  // negative origin is normal: stretching a gradient over that rectangle makes pInto show just its
  // own part of it. Use bWindow when the DC's origin is the window's corner, as in
  // PaintDockingFrame.
  CRect rc;
  pFrom->GetClientRect(&rc);
  pFrom->ClientToScreen(&rc);
  if (bWindow) {
    CRect rcWindow;
    pInto->GetWindowRect(&rcWindow);
    rc.OffsetRect(-rcWindow.left, -rcWindow.top);
  } else {
    pInto->ScreenToClient(&rc);
  }
  return rc;
}

// The frame whose gradient shows behind a tool bar outside the docking: its owner (its parent
// when no owner is set) when that is a frame, else that window's frame, provided that frame
// floats bars of the toolkit or docks them in toolkit dock bars.
CWnd* OwnerFrameOf(CTkToolControlBar* pBar) {
  CWnd* pOwner = pBar->GetOwner();
  if (!pOwner) pOwner = pBar->GetParent();
  if (!pOwner) return nullptr;
  // Both branches yield a CFrameWnd, which is what makes the static_cast below valid.
  CWnd* pFrame = pOwner->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? pOwner : pOwner->GetParentFrame();
  if (!pFrame) return nullptr;
  if (pFrame->IsKindOf(RUNTIME_CLASS(CTkMiniDockFrameWnd))) return pFrame;
  // The top dock bar alone decides whether the frame docks with toolkit dock bars; the other sides
  // are not looked at.
  auto* pDock = static_cast<CFrameWnd*>(pFrame)->GetControlBar(AFX_IDW_DOCKBAR_TOP);
  return pDock && pDock->IsKindOf(RUNTIME_CLASS(CTkDockOuterBar)) ? pFrame : nullptr;
}

}  // namespace

// Needed by methods that stretch a bitmap. Those that work from colours alone, such as
// PaintBarSeparator, test just the screen depth.
bool CTkPaintManagerOffice2003::UsesGradients() const {
  return HasGradientBitmaps() && GetScreenBitsPerPixel() > 8;
}

// Clips to the bar's shape, stretches the bitmap and then adds the shadow line. rcPaint must be
// the bar's whole window rectangle in the DC's coordinates: client painting and gripper painting
// both pass that full extent, so the two parts show one continuous gradient. If a region cannot be
// made, the gradient is still drawn, with square corners.
void CTkPaintManagerOffice2003::PaintBarGradient(CDC& dc, CTkControlBar* pBar, const CRect& rcPaint) {
  const bool bVertical = pBar->IsDockedVertically();
  const bool bRounded = pBar->IsDocked() && m_cornerSize.cx > 0 && m_cornerSize.cy > 0;
  const int nSaved = dc.SaveDC();
  if (bRounded) {
    // Only the trailing end is rounded: the leading end joins the gripper.
    const int w = rcPaint.Width(), h = rcPaint.Height();
    // The union of a rounded rectangle and a plain one over the leading end squares the leading
    // corners again. For a horizontal bar of 200 x 26 with 4 x 4 corners, the plain rectangle is
    // (0, 0, 6, 25), so the two left corners are filled and the right ones stay round. A vertical
    // bar gets the same at its top.
    CRgn round, lead;
    if (round.CreateRoundRectRgn(0, 0, w, h, m_cornerSize.cx, m_cornerSize.cy) &&
        lead.CreateRectRgn(0, 0, bVertical ? w - 1 : m_cornerSize.cx + 2, bVertical ? m_cornerSize.cy + 2 : h - 1) &&
        round.CombineRgn(&round, &lead, RGN_OR) != ERROR) {
      // Clip regions are in device units while rcPaint is logical, so the region is built at zero
      // and moved by the converted corner. RGN_AND keeps whatever clip the caller had set.
      CPoint origin = rcPaint.TopLeft();
      dc.LPtoDP(&origin);
      round.OffsetRgn(origin);
      dc.SelectClipRgn(&round, RGN_AND);
    }
  }
  StretchGradient(dc, bVertical ? barVert : barHorz, rcPaint);
  // The rounded clip must be gone before the shadow is drawn, or it would cut the line at the
  // corners.
  dc.RestoreDC(nSaved);
  if (bRounded && m_nShadowColor != -1) {
    CRect rcClient;
    pBar->GetClientRect(&rcClient);
    // The line lies on the last pixel row but one: at y = 24 for a client height of 26. A vertical
    // bar has it on the last column but one. A shadow colour of -1 means there is no line.
    const COLORREF shadow = GetColor(m_nShadowColor);
    if (bVertical)
      dc.FillSolidRect(rcClient.right - 2, rcClient.top, 1, rcClient.Height(), shadow);
    else
      dc.FillSolidRect(rcClient.left, rcClient.bottom - 2, rcClient.Width(), 1, shadow);
  }
}

// Paints in two layers: first the frame's gradient, placed as if the bar were a window onto the
// frame, then the bar's own gradient over it. The order matters, because the corners that
// PaintBarGradient clips away must show the frame's gradient. Panels, menu bars and bars without a
// dock site stop after the first layer.
void CTkPaintManagerOffice2003::PaintControlBarClientArea(CDC& dc, const CRect& rect, CWnd* pWnd, LPARAM unused) {
  if (rect.IsRectEmpty() || !dc.RectVisible(&rect)) return;
  auto* pBar = DYNAMIC_DOWNCAST(CTkToolControlBar, pWnd);
  if (!pBar || pBar->IsFloating() || !UsesGradients()) {
    CTkPaintManagerXP::PaintControlBarClientArea(dc, rect, pWnd, unused);
    return;
  }
  const bool bSpecial = IsPanelOrMenuBar(pBar);
  CWnd* pFrame = nullptr;
  if (bSpecial)
    pFrame = pBar->m_pDockSite ? pBar->GetParentFrame() : pBar->GetTopLevelFrame();
  else if (pBar->m_pDockSite)
    pFrame = pBar->GetParentFrame();
  else if (!(pFrame = OwnerFrameOf(pBar))) {
    // A tool bar with no dock site and no suitable owner frame has no gradient to continue, so it
    // gets the XP background.
    CTkPaintManagerXP::PaintControlBarClientArea(dc, rect, pWnd, unused);
    return;
  }
  if (!pFrame) return;
  const CRect rcFrame = ClientRectIn(pFrame, pBar);
  if (rcFrame.IsRectEmpty() || !dc.RectVisible(&rcFrame)) return;
  StretchGradient(dc, frame, rcFrame);
  if (bSpecial || !pBar->m_pDockSite) return;
  // The window rectangle in client coordinates usually begins at negative values, as it takes in
  // the borders and the gripper. Using the client rectangle here would restart the gradient beside
  // the gripper.
  CRect rcWindow;
  pBar->GetWindowRect(&rcWindow);
  pBar->ScreenToClient(&rcWindow);
  PaintBarGradient(dc, pBar, rcWindow);
}

// Stretches the frame bitmap over the parent frame's full client area, as
// PaintControlBarClientArea does, so that dock bars and the bars on them join without a seam.
// Without a toolkit dock bar, a parent frame or a usable bitmap it fills with the button face
// colour.
void CTkPaintManagerOffice2003::PaintDockBarClientArea(CDC& dc, const CRect& rect, CWnd* pWnd, LPARAM unused) {
  if (rect.IsRectEmpty() || !dc.RectVisible(&rect)) return;
  if (pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CTkDockOuterBar)) && pWnd->GetParentFrame()) {
    const CRect rcFrame = ClientRectIn(pWnd->GetParentFrame(), pWnd);
    if (rcFrame.IsRectEmpty() || !dc.RectVisible(&rcFrame)) return;
    // Only the frame bitmap is used here, so only that one is tested.
    if (m_pBits[frame] && GetScreenBitsPerPixel() > 8) {
      StretchGradient(dc, frame, rcFrame);
      return;
    }
  }
  (void)unused;
  dc.FillSolidRect(&rect, GetColor(COLOR_BTNFACE));
}

// Lets a window inside a bar or frame paint the background that lies behind it. False means that
// nothing was painted and the caller has to draw its own, as PaintComboFrame does. True is also
// returned when the background lies outside the clip, since then there is nothing left to paint.
bool CTkPaintManagerOffice2003::PaintDockerBackground(CDC& dc, CWnd* pWnd, LPARAM) {
  if (!pWnd || !IsBarBackgroundPainted(nullptr, 0) || !m_pBits[frame]) return false;
  CWnd* pChosen = nullptr;
  int nBitmap = frame;
  bool bFloatingGradient = false;
  // Climbs the parents to the nearest tool bar, or to the first window that is not a child, which
  // must be a frame window. Running out of parents gives false.
  for (CWnd* p = pWnd->GetParent(); !pChosen; p = p->GetParent()) {
    if (!p) return false;
    if (auto* pBar = DYNAMIC_DOWNCAST(CTkToolControlBar, p)) {
      // Only a docked bar with the ordinary look replaces the frame bitmap by the bar bitmap of
      // its orientation. A floating one has no bitmap and gets a gradient computed on the spot.
      if (pBar->m_pDockSite && !IsPanelOrMenuBar(pBar)) {
        if (pBar->IsFloating())
          bFloatingGradient = true;
        else
          nBitmap = pBar->IsDockedVertically() ? barVert : barHorz;
      }
      pChosen = p;
    } else if (!(p->GetStyle() & WS_CHILD)) {
      if (!p->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return false;
      pChosen = p;
    }
  }
  const CRect rc = ClientRectIn(pChosen, pWnd);
  if (rc.IsRectEmpty() || !dc.RectVisible(&rc)) return true;
  if (bFloatingGradient) {
    // With the vertical flag the second colour is at the top, so this runs from
    // TKCLR_2003_MENUBAR_TOP down to TKCLR_2003_MENUBAR_BOTTOM.
    FillGradient(dc, rc, GetColor(TKCLR_2003_MENUBAR_BOTTOM), GetColor(TKCLR_2003_MENUBAR_TOP), true, 256);
    return true;
  }
  return StretchGradient(dc, nBitmap, rc);
}

void CTkPaintManagerOffice2003::PaintControlBarBorders(CDC& dc, const BarBordersPaintData& d) {
  if (d.m_nKind == 2)
    FrameRect(dc, d.m_rect, GetColor(TKCLR_2003_BORDER));
  else
    PaintBarBorders(dc, d, GetColor(TKCLR_FACE), GetColor(TKCLR_FACE));
}

// On a horizontal bar the separator is an upright line, on a vertical bar a level one. Owners
// other than tool bars and bar buttons, and screens of 8 bits or less, get the XP separator.
void CTkPaintManagerOffice2003::PaintBarSeparator(CDC& dc, const CRect& rect, bool bHorizontal, bool bTransparent,
                                                  CControlBar* pBar, LPARAM unused) {
  const bool bBarOwner = pBar && (pBar->IsKindOf(RUNTIME_CLASS(CTkToolControlBar)) ||
                                  TkIsKindOfClassNamed(pBar, "CTkBarButton"));
  if (!bBarOwner || GetScreenBitsPerPixel() <= 8) {
    CTkPaintManagerXP::PaintBarSeparator(dc, rect, bHorizontal, bTransparent, pBar, unused);
    return;
  }
  if (!bTransparent) dc.FillSolidRect(&rect, GetColor(TKCLR_FACE));
  const COLORREF dark = GetColor(TKCLR_2003_SEPARATOR_DARK), light = GetColor(TKCLR_2003_MENUBAR_TOP);
  if (bHorizontal) {
    // The rectangle is two pixels wide, so the bevel shrinks to a dark column with a light one
    // beside it. For a rectangle from 40 to 46 the middle is 43, giving dark at 42 and light at
    // 43.
    const int middle = (rect.left + rect.right) / 2;
    dc.Draw3dRect(CRect(middle - 1, rect.top + 3, middle + 1, rect.bottom - 4), dark, light);
  } else {
    const int middle = (rect.top + rect.bottom) / 2;
    dc.Draw3dRect(CRect(rect.left + 4, middle - 1, rect.right - 5, middle + 1), dark, light);
  }
}

// Has two looks for a docked bar: dots when there is no caption, and a gradient band behind the XP
// caption when there is one and it is inactive. An active caption goes to the XP drawing
// unchanged. Coordinates are relative to the bar's window corner, hence the offsets by the window
// rectangle.
void CTkPaintManagerOffice2003::PaintGripper(CDC& dc, GripperPaintData& d) {
  auto* pBar = DYNAMIC_DOWNCAST(CTkControlBar, d.m_pOwner);
  if (d.m_bHighlighted || !pBar || pBar->IsFloating() || !UsesGradients()) {
    CTkPaintManagerXP::PaintGripper(dc, d);
    return;
  }
  auto* pToolBar = DYNAMIC_DOWNCAST(CTkToolControlBar, pBar);
  const bool bBarLook = pBar->m_pDockSite && !(pToolBar && IsPanelOrMenuBar(pToolBar)) && !IsMenuBar(pBar);
  if (!d.m_bCaption) {
    if (bBarLook) {
      // The same extent that PaintControlBarClientArea uses, here with the window corner at (0,
      // 0), so the gradient runs on from the gripper into the client area.
      CRect rcWindow;
      pBar->GetWindowRect(&rcWindow);
      rcWindow.OffsetRect(-rcWindow.left, -rcWindow.top);
      PaintBarGradient(dc, pBar, rcWindow);
    }
    // Dots of 2 x 2 with a pitch of 4 along the client side, each with a light shadow.
    CRect rcClient;
    pBar->GetClientRect(&rcClient);
    pBar->ClientToScreen(&rcClient);
    CRect rcWindow;
    pBar->GetWindowRect(&rcWindow);
    rcClient.OffsetRect(-rcWindow.left, -rcWindow.top);
    const COLORREF light = GetColor(TKCLR_2003_GRIPPER_LIGHT), dark = GetColor(TKCLR_2003_GRIPPER_DARK);
    // The light square goes first and the dark one covers its overlapping pixel; the other way
    // round the dark dot would lose a corner. Together they take up 3 x 3 pixels.
    auto dot = [&](int x, int y) {
      dc.FillSolidRect(x + 1, y + 1, 2, 2, light);
      dc.FillSolidRect(x, y, 2, 2, dark);
    };
    if (d.m_bHorizontalBar) {
      const int x = d.m_rect.left + (d.m_rect.Width() - 2) / 2 + 1;
      const int top = rcClient.top + 4, bottom = rcClient.bottom - 4;
      // The dots are counted back from the far end, so a remainder widens the gap at the near end.
      // With a client side from 0 to 30 the limits are 4 and 26, which gives 22 / 4 = 5 dots at 6,
      // 10, 14, 18 and 22. A bar too short for the margins gets none.
      const int count = std::max(0, bottom - top) / 4;
      for (int k = 0; k < count; ++k) dot(x, bottom - 4 * count + 4 * k);
    } else {
      const int y = d.m_rect.top + (d.m_rect.Height() - 2) / 2 + 1;
      const int left = rcClient.left + 4, right = rcClient.right - 4;
      const int count = std::max(0, right - left) / 4;
      for (int k = 0; k < count; ++k) dot(right - 4 * count + 4 * k, y);
    }
    return;
  }
  if (!d.m_bActive) {
    CRect rcClient;
    pBar->GetClientRect(&rcClient);
    pBar->ClientToScreen(&rcClient);
    CRect rcWindow;
    pBar->GetWindowRect(&rcWindow);
    // The band reaches four pixels past the top of the client area, measured from the window's top
    // edge.
    CRect band(d.m_rect.left, d.m_rect.top, d.m_rect.right, rcClient.top - rcWindow.top + 4);
    FillGradient(dc, band, GetColor(TKCLR_2003_BAR_LIGHT), GetColor(TKCLR_2003_BAR_DARK), false, 256);
    // Must be set before the XP method is called with the same data. The structure is the caller's
    // own, so the flag is still set after the return.
    d.m_bKeepBackground = true;
  }
  CTkPaintManagerXP::PaintGripper(dc, d);
}

// Paints the frame's gradient into the border around the bar. The inner rectangle is clipped out,
// so what is drawn there stays untouched.
void CTkPaintManagerOffice2003::PaintDockingFrame(CDC& dc, const DockingFramePaintData& d) {
  auto* pBar = DYNAMIC_DOWNCAST(CTkControlBar, d.m_pOwner);
  if (d.m_bFloating || !pBar || !UsesGradients()) {
    CTkPaintManagerXP::PaintDockingFrame(dc, d);
    return;
  }
  CWnd* pFrame = nullptr;
  auto* pToolBar = DYNAMIC_DOWNCAST(CTkToolControlBar, pBar);
  if (pBar->m_pDockSite)
    pFrame = pBar->GetParentFrame();
  else if (pToolBar && !IsPanelOrMenuBar(pToolBar))
    pFrame = OwnerFrameOf(pToolBar);
  // Catches both the bars that matched neither case above and those for which the lookup found no
  // frame.
  if (!pFrame) pFrame = pBar->GetTopLevelFrame();
  if (!pFrame) return;
  const CRect rc = ClientRectIn(pFrame, pBar, true);
  if (rc.IsRectEmpty() || !dc.RectVisible(&rc)) return;
  const int nSaved = dc.SaveDC();
  dc.ExcludeClipRect(&d.m_rectInner);
  StretchGradient(dc, frame, rc);
  dc.RestoreDC(nSaved);
}

// Draws the button as the rounded end piece of a docked bar, larger than the rectangle passed in.
// Everything else, such as a disabled button, a floating bar, a panel or a menu bar, goes to the
// XP method with the original rectangle.
void CTkPaintManagerOffice2003::PaintChevronButton(CDC& dc, const CRect& rect, bool bHorizontal, bool bAllVisible,
                                                   bool bEnabled, bool bPushed, bool bHover, CObject* pButton,
                                                   int nReserved, bool bTransparent) {
  auto* pChevron = DYNAMIC_DOWNCAST(CTkBarContentExpandButton, pButton);
  CTkToolControlBar* pBar = pChevron ? pChevron->GetBar() : nullptr;
  const bool bOwnLook = pBar && bEnabled && IsBarBackgroundPainted(pBar, 0) && GetScreenBitsPerPixel() > 8 &&
                        !(pBar->m_nBarOptions & CTkToolControlBar::optPanel) && pBar->m_pDockSite &&
                        !pBar->IsFloating() && !IsPanelOrMenuBar(pBar) && !(pBar->m_dwStyle & CBRS_HIDE_INPLACE);
  CRect rcClient;
  if (bOwnLook) pBar->GetClientRect(&rcClient);
  CRgn clip, before;
  CRect rc = rect;
  if (bOwnLook) {
    // Moved to the bar's far end and across the whole bar, beginning a corner earlier.
    if (bHorizontal) {
      rc.OffsetRect(rcClient.right - rc.right, 0);
      rc.top = rcClient.top;
      rc.bottom = rcClient.bottom - 1;
      rc.left -= 1 + m_cornerSize.cx;
    } else {
      rc.OffsetRect(0, rcClient.bottom - rc.bottom);
      rc.left = rcClient.left;
      rc.right = rcClient.right - 1;
      rc.top -= 1 + m_cornerSize.cy;
    }
  }
  // The clip is the bar's rounded outline less a rounded piece that ends where rc begins, so the
  // button's near edge curves around the part before it. The test of bOwnLook must come first:
  // without it rcClient and rc are not set up for the regions. A region that fails also leads to
  // the XP drawing, before anything has been painted.
  if (!bOwnLook ||
      !clip.CreateRoundRectRgn(rcClient.left, rcClient.top, rcClient.right, rcClient.bottom, m_cornerSize.cx,
                               m_cornerSize.cy) ||
      !before.CreateRoundRectRgn(rcClient.left, rcClient.top, bHorizontal ? rc.left : rcClient.right,
                                 bHorizontal ? rcClient.bottom : rc.top, m_cornerSize.cx, m_cornerSize.cy) ||
      clip.CombineRgn(&clip, &before, RGN_DIFF) == ERROR) {
    CTkPaintManagerXP::PaintChevronButton(dc, rect, bHorizontal, bAllVisible, bEnabled, bPushed, bHover, pButton,
                                          nReserved, bTransparent);
    return;
  }
  // The regions were built from logical client coordinates and are moved here by the DC's origin
  // in device units.
  CPoint origin(0, 0);
  dc.LPtoDP(&origin);
  clip.OffsetRgn(origin);
  dc.SelectClipRgn(&clip);
  const bool bThemed = TkCurrentPaintManagerHolder() && TkCurrentPaintManagerHolder()->HasThemeColors();
  // From the side where the bar begins (its top, or the left of a vertical bar) to the other;
  // a vertical gradient runs from its second colour at the top.
  auto gradient = [&](const CRect& area, int nBegin, int nEnd) {
    if (bHorizontal)
      FillGradient(dc, area, GetColor(nEnd), GetColor(nBegin), true, 256);
    else
      FillGradient(dc, area, GetColor(nBegin), GetColor(nEnd), false, 256);
  };
  if (bHover || bPushed) {
    // One pixel is added on each side, and the clip trims what goes beyond the bar's shape. Pushed
    // wins when the button is both pushed and hovered.
    CRect area = rc;
    area.InflateRect(1, 1);
    gradient(area, bPushed ? TKCLR_2003_CHEVRON_PUSHED : TKCLR_2003_CHEVRON_HOVER,
             bPushed ? TKCLR_2003_CHEVRON_PUSHED_END : TKCLR_2003_CHEVRON_HOVER_END);
  } else if (bThemed) {
    gradient(rc, TKCLR_2003_CHEVRON_LIGHT, TKCLR_2003_BAR_SHADOW);
  } else {
    // The gradient over the first three fifths, the dark end over the rest.
    CRect first = rc, rest = rc;
    // With a height of 25 the gradient takes 15 rows and the solid part 10. The gradient ends in
    // the colour of the solid part, so no edge shows between them.
    if (bHorizontal)
      first.bottom = rest.top = rc.top + TkMulDiv(rc.Height(), 3, 5);
    else
      first.right = rest.left = rc.left + TkMulDiv(rc.Width(), 3, 5);
    gradient(first, TKCLR_2003_CHEVRON_LIGHT, TKCLR_2003_BAR_SHADOW);
    dc.FillSolidRect(&rest, GetColor(TKCLR_2003_BAR_SHADOW));
  }
  // The glyph table holds arrow and mark for horizontal bars at 0 and 1, and for vertical bars at
  // 2 and 3.
  const CTkGlyph& arrow = *m_chevronGlyphs[bHorizontal ? 0 : 2];
  const CTkGlyph& mark = *m_chevronGlyphs[bHorizontal ? 1 : 3];
  const int w = rc.Width(), h = rc.Height();
  const CSize pushed = GetPushedOffset();
  // Kept at one or more, so a pushed offset of zero does not move the glyphs against the edges.
  const int t = std::max(1, int(bHorizontal ? pushed.cy : pushed.cx));
  CPoint ptArrow, ptMark;
  if (bHorizontal) {
    // The arrow sits near the bottom and the mark near the top, equally far from the edges. With t
    // = 1 and a height of 25 the mark starts at 4 and the arrow ends at 21.
    ptArrow = CPoint((w - arrow.GetWidth()) / 2 + 1, h - arrow.GetHeight() - 3 * t - 1);
    ptMark = CPoint((w - mark.GetWidth()) / 2 + 1, 3 * t + 1);
  } else {
    ptArrow = CPoint(w - mark.GetWidth() - 3 * t - 1, (h - mark.GetHeight()) / 2 + 1);
    ptMark = CPoint(3 * t + 1, (h - arrow.GetHeight()) / 2 + 1);
  }
  auto glyph = [&](const CTkGlyph& g, CPoint at) {
    const COLORREF light[2] = {0, GetColor(TKCLR_2003_GLYPH_LIGHT)}, dark[2] = {0, GetColor(TKCLR_2003_GLYPH_DARK)};
    PaintGlyph(dc, rc.left + at.x + 1, rc.top + at.y + 1, g, light);
    PaintGlyph(dc, rc.left + at.x, rc.top + at.y, g, dark);
  };
  glyph(arrow, ptArrow);
  // The mark signals hidden buttons, so it is left out when the whole bar fits.
  if (!bAllVisible) glyph(mark, ptMark);
  dc.SelectClipRgn(nullptr);
}

void CTkPaintManagerOffice2003::PaintMenuExpandButton(CDC& dc, const CRect& rect, bool bHover, LPARAM unused,
                                                      CTkPopupMenuWnd* pMenu, LPARAM unused2) {
  if (!UsesGradients()) {
    CTkPaintManagerXP::PaintMenuExpandButton(dc, rect, bHover, unused, pMenu, unused2);
    return;
  }
  CRect row = rect;
  // An even width lets the 16-pixel octagon be centred exactly: 121 becomes 120, with 52 pixels on
  // either side.
  if (row.Width() % 2) row.right -= 1;
  int gutter = 0;
  // The gutter is painted only when the menu's last item is not in button style and a width
  // callback is installed; otherwise its width is 0.
  if (pMenu && pMenu->GetItemCount() > 0 && !pMenu->GetItem(pMenu->GetItemCount() - 1).IsButtonStyle())
    gutter = s_pfnMenuGutterWidth ? s_pfnMenuGutterWidth(pMenu) : 0;
  PaintExpandRowBackground(dc, row, bHover, gutter);
  // The octagon in the middle of the row, the double chevron on it.
  const CPoint at(row.left + (row.Width() - 16) / 2, row.top + (row.Height() - 16) / 2);
  CRgn octagon;
  // CopyRgn needs an existing region as its target, hence the empty one. The work is done on a
  // copy because OffsetRgn changes the region itself: moving m_octagonRgn would add up from one
  // paint to the next.
  octagon.CreateRectRgn(0, 0, 0, 0);
  octagon.CopyRgn(&m_octagonRgn);
  CPoint origin = at;
  dc.LPtoDP(&origin);
  octagon.OffsetRgn(origin);
  CBrush fill(GetColor(TKCLR_2003_EXPAND_OCTAGON));
  ::FillRgn(dc.m_hDC, static_cast<HRGN>(octagon.GetSafeHandle()), static_cast<HBRUSH>(fill.GetSafeHandle()));
  CRect glyphRect(at.x, at.y, at.x + 16, at.y + 16);
  // Only the chevron moves on hover; the octagon stays in place.
  if (bHover) glyphRect.OffsetRect(GetPushedOffset());
  const COLORREF colors[2] = {0, GetColor(TKCLR_TEXT)};
  PaintGlyphCentered(dc, glyphRect, TkChevronGlyphOf(TKCHEVRON_MARK_CW), colors);
}

// Draws the join between a drop-down menu and the item it opened from. A chevron button gets small
// corner blocks, or nothing at all with theme colours. An item with the bar look gets a gradient,
// and the others get a plain fill. Without a menu, without gradients, or for a bar that is
// undocked or hides in-place, the XP method does the work.
void CTkPaintManagerOffice2003::PaintMenuCombinedArea(CDC& dc, const CRect& rectArea, const CRect& rectMenu, int nSide,
                                                      CTkPopupMenuWnd* pMenu, LPARAM unused) {
  auto* pBar = pMenu ? DYNAMIC_DOWNCAST(CTkToolControlBar, pMenu->GetCombineOwner()) : nullptr;
  if (!pMenu || !UsesGradients() || (pBar && (!pBar->m_pDockSite || (pBar->m_dwStyle & CBRS_HIDE_INPLACE)))) {
    CTkPaintManagerXP::PaintMenuCombinedArea(dc, rectArea, rectMenu, nSide, pMenu, unused);
    return;
  }
  CTkBarButton* pButton =
      pBar && pBar->GetTrackingIndex() >= 0 ? pBar->GetButton(pBar->GetTrackingIndex()) : nullptr;
  if (pButton && pButton->IsKindOf(RUNTIME_CLASS(CTkBarContentExpandButton)) && !IsMenuBar(pBar)) {
    const CTkPaintManagerHolder* holder = TkCurrentPaintManagerHolder();
    if (holder && holder->HasThemeColors()) return;
    const int cx = m_cornerSize.cx, cy = m_cornerSize.cy;
    const CRect& a = rectArea;
    // The end colour of the pushed chevron gradient, so the blocks match the button that
    // PaintChevronButton drew while pushed.
    const COLORREF block = GetColor(TKCLR_2003_CHEVRON_PUSHED_END);
    switch (nSide) {
      case 1:
        dc.FillSolidRect(a.right - cx - 2, a.bottom - cy - 1, cx + 2, cy, block);
        break;
      case 2:
        dc.FillSolidRect(a.right - cx - 2, a.top + 1, cx + 2, cy, block);
        dc.FillSolidRect(a.right - cx, a.bottom - cy - 1, cx, cy, block);
        break;
      case 3:
        dc.FillSolidRect(a.right - cx, a.bottom - cy - 1, cx, cy, block);
        break;
      case 4:
        dc.FillSolidRect(a.right - cx - 2, a.bottom - cy, cx + 1, cy, block);
        break;
      default:
        break;
    }
    return;
  }
  // The menu is narrowed by one pixel at both ends before it is clipped out, which leaves its
  // outermost pixels there open to the drawing below.
  CRect menu = rectMenu;
  if (nSide == 1 || nSide == 2)
    menu.DeflateRect(1, 0);
  else
    menu.DeflateRect(0, 1);
  const bool bBarLook = !pMenu->IsOpenedFromParentItem() || IsMenuBar(pBar) ||
                        (pButton && pButton->GetButtonIcon() && !pButton->GetButtonIcon()->IsEmpty());
  if (bBarLook) {
    // Fills the area before the menu is excluded, so it also stays as the background if no source
    // DC can be had for the gradient.
    dc.FillSolidRect(&rectArea, GetColor(TKCLR_XP_MENU));
    dc.ExcludeClipRect(&menu);
    CDC* src = GetCachedDC(0, static_cast<HBITMAP>(m_bitmaps[barHorz].GetSafeHandle()));
    if (src) {
      const int oldMode = dc.SetStretchBltMode(COLORONCOLOR);
      // Only the top-left quarter of the bitmap, 128 x 128 pixels, is stretched, so just the first
      // half of the gradient's run appears.
      dc.StretchBlt(rectArea.left, rectArea.top, rectArea.Width(), rectArea.Height(), src, 0, 0, kBitmapSize / 2,
                    kBitmapSize / 2, SRCCOPY);
      dc.SetStretchBltMode(oldMode);
    }
    // The menu is still clipped out here, so the border stays open towards it. The plain branch
    // below lifts the clip first and draws the border closed.
    FrameRect(dc, rectArea, GetColor(TKCLR_XP_MENU_BORDER));
  } else {
    CRect area = rectArea;
    if (nSide == 4) area.right -= 1;
    dc.ExcludeClipRect(&menu);
    dc.FillSolidRect(&area, GetColor(TKCLR_XP_BAR));
    dc.SelectClipRgn(nullptr);
    FrameRect(dc, rectArea, GetColor(TKCLR_XP_MENU_BORDER));
  }
  dc.SelectClipRgn(nullptr);
}

// Applies to enabled combo boxes and bar buttons without colours of their own; a colour of -1
// means not set. It paints the background behind a real combo box, then the frame in the window
// colour, and finally the drop-down button.
void CTkPaintManagerOffice2003::PaintComboFrame(CDC& dc, const ControlFramePaintData& d) {
  const bool bOwner = d.m_pOwner && (d.m_pOwner->IsKindOf(RUNTIME_CLASS(CComboBox)) ||
                                     TkIsKindOfClassNamed(d.m_pOwner, "CTkBarButton"));
  const bool bOverrides = d.m_clrWindow != COLORREF(-1) || d.m_clrFace != COLORREF(-1) || d.m_clrFrame != COLORREF(-1);
  if (!d.m_bEnabled || bOverrides || !bOwner || !IsBarBackgroundPainted(nullptr, 0) || !UsesGradients()) {
    CTkPaintManagerXP::PaintComboFrame(dc, d);
    return;
  }
  const int thumb = ::GetSystemMetrics(SM_CXHTHUMB);
  const CRect& rc = d.m_rect;
  // Drawing stays on the frame ring; the drop-down button lies inside it.
  CRgn ring, interior;
  ring.CreateRectRgn(rc.left, rc.top, rc.right, rc.bottom);
  // With a 100 x 22 rectangle and a thumb of 17 the interior is (2, 2, 80, 20). The text area is
  // thus protected, while the strip from 80 to 100 stays open for the drop-down button.
  interior.CreateRectRgn(rc.left + 2, rc.top + 2, rc.right - thumb - 3, rc.bottom - 2);
  ring.CombineRgn(&ring, &interior, RGN_DIFF);
  CPoint origin(0, 0);
  dc.LPtoDP(&origin);
  ring.OffsetRgn(origin);
  dc.SelectClipRgn(&ring);
  // A bar button is no window of its own and skips this step. For a combo box with no background
  // to continue, the clip has to be lifted before the XP method draws the whole control.
  if (d.m_pOwner->IsKindOf(RUNTIME_CLASS(CComboBox)) &&
      !PaintDockerBackground(dc, static_cast<CWnd*>(d.m_pOwner), 0)) {
    dc.SelectClipRgn(nullptr);
    CTkPaintManagerXP::PaintComboFrame(dc, d);
    return;
  }
  const int nSaved = dc.SaveDC();
  const COLORREF window = GetColor(COLOR_WINDOW);
  CRect frameRect = rc;
  frameRect.DeflateRect(1, 1);
  FrameRect(dc, frameRect, window);
  CRect inner(frameRect.left, frameRect.top + 1, frameRect.right - (thumb - 1), frameRect.bottom - 1);
  FrameRect(dc, inner, window);
  // Moves the right edge inwards one pixel at a time to thicken the divider before the button. In
  // the example above the edges fall on columns 82, 81, 80 and 79, and the last is cut off by the
  // interior.
  for (int k = 1; k <= 3; ++k) FrameRect(dc, CRect(inner.left, inner.top, inner.right - k, inner.bottom), window);
  const bool bHot = d.m_bHover || d.m_bDroppedDown;
  // Drawn over the window-coloured frame, so it has to come after it.
  if (bHot) FrameRect(dc, frameRect, GetColor(TKCLR_XP_SELFRAME));
  // The button data carries only the raw font handle, so this object must live until
  // PaintPushButton has returned.
  CFont glyphFont;
  TkCreateComboGlyphFont(glyphFont, dc);
  CRect button(frameRect.right - thumb, frameRect.top, frameRect.right, frameRect.bottom);
  PaintPushButton(dc, PaintButtonData(d.m_pOwner, 0, button, "6", nullptr, 5,
                                      static_cast<HFONT>(glyphFont.GetSafeHandle()), 0, true, true, bHot,
                                      d.m_bDroppedDown, false, true, true, false, false, false, !bHot));
  dc.SelectClipRgn(nullptr);
  dc.RestoreDC(nSaved);
}

// Floating rows sit edge to edge: the shaded row backgrounds keep them apart, not a gap.
int CTkPaintManagerOffice2003::GetBarGripperGap(CControlBar* pBar) {
  if (IsFloatingToolRows(pBar, GetScreenBitsPerPixel())) return 0;
  return CTkPaintManagerXP::GetBarGripperGap(pBar);
}

// One column of dots with their shadows, a gap on either side; the flat look keeps the XP strip.
int CTkPaintManagerOffice2003::GetFixedBarGripperExtent(CControlBar* pBar) {
  if (!UsesGradients()) return CTkPaintManagerXP::GetFixedBarGripperExtent(pBar);
  // PaintGripper centres its dots in this width: of the columns 0 to 7 the dark squares take 4 and
  // 5 and their shadows 5 and 6.
  return 8;
}

bool CTkPaintManagerOffice2003::IsToolbarShaded(CControlBar* pBar) {
  // The floating test comes first because it also rejects a null bar, which makes the member
  // access after it valid.
  if (!IsFloatingToolRows(pBar, GetScreenBitsPerPixel()) || !pBar->m_pDockSite) return false;
  if (IsMenuBar(pBar) || TkIsKindOfClassNamed(pBar, "CTkPanelControlBar")) return false;
  return !(pBar->GetBarStyle() & CBRS_HIDE_INPLACE);
}
