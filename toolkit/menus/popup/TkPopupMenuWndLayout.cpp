// CTkPopupMenuWnd: placement against the exclude area inside the monitor's work area, the
// rectangles of items and buttons, hit testing and painting.
#include <algorithm>

#include "toolkit/bars/paint/TkDrawHelpers.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"
#include "toolkit/menus/commands/TkCommandItem.h"
#include "toolkit/menus/commands/TkMemoryDC.h"
#include "toolkit/menus/popup/TkPopupMenuTracker.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"

// Computes where a popup menu goes and what lies where inside it, then hit-tests and paints from
// the same rectangles. CalcWindowRect turns the content size, the tracking point and the exclude
// area into the window rectangle, and sets m_rcContent, the scrolling flag and the combined edge
// on the way. RecalcButtonRects and GetItemRect derive from these, so they hold good only after it
// has run. HitTest, BuildVisibleItemList and DoPaint all go through GetItemRect, which keeps
// clicks and drawing in step. Sizes include the drop shadow, while m_rcContent leaves it out.
CSize CTkPopupMenuWnd::CalcContentSize() const {
  CTkPaintManager* pm = ToolkitAutoPtrGet();
  const int s = GetShadowSize(), B = pm->GetMenuBorderSize();
  int w = m_nContentWidth + s + 2 * B + m_nLeftAreaWidth;
  int h = m_nContentHeight + s + 2 * B;
  if (m_nMenuFlags & TKPM_HIDDEN_ITEMS) h += pm->GetMenuCheckSize();
  return CSize(std::max(w, 2 * s + 10), std::max(h, 2 * s + 10));
}

// The lowest scroll position, zero or negative when the total exceeds the visible height. With a
// shadow of 4, borders of 2 and items 500 high, the total is 508; in a content area 300 high the
// result is -208. HitTest and DoPaint treat the down button as inactive at exactly this value.
int CTkPopupMenuWnd::GetMinScrollPos() const {
  CTkPaintManager* pm = ToolkitAutoPtrGet();
  int total = GetShadowSize() + m_nContentHeight + 2 * pm->GetMenuBorderSize();
  if (m_nMenuFlags & TKPM_HIDDEN_ITEMS) total += pm->GetMenuCheckSize();
  return -(total - m_rcContent.Height());
}

// Besides item indices this takes the codes HitTest returns for the buttons: -2 scroll up, -3
// scroll down, -4 expand. On failure the rectangle is empty, which GetItemRectOrEmpty relies on.
bool CTkPopupMenuWnd::GetItemRect(int nIndex, CRect& rect) const {
  rect.SetRectEmpty();
  if (nIndex == -2) {
    if (!(m_nMenuFlags & TKPM_SCROLLING)) return false;
    rect = m_rcScrollUp;
    return true;
  }
  if (nIndex == -3) {
    if (!(m_nMenuFlags & TKPM_SCROLLING)) return false;
    rect = m_rcScrollDown;
    return true;
  }
  if (nIndex == -4) {
    if (!(m_nMenuFlags & TKPM_HIDDEN_ITEMS)) return false;
    rect = m_rcExpand;
    return true;
  }
  if (nIndex < 0 || nIndex >= GetItemCount() || !m_items[size_t(nIndex)].IsDisplayed()) return false;
  const int B = ToolkitAutoPtrGet()->GetMenuBorderSize();
  CRect A = m_rcContent;
  A.OffsetRect(m_nLeftAreaWidth, 0);
  // Items stack from the upper border, moved by the scroll position, and undisplayed ones take no
  // room. With a border of 2, a scroll position of -20 and two items of 18 before it, an item
  // starts 18 below the top of the content.
  int top = A.top + B + m_nScrollPos;
  for (int i = 0; i < nIndex; ++i)
    if (m_items[size_t(i)].IsDisplayed()) top += m_items[size_t(i)].m_nHeight;
  const CTkPopupMenuItem& item = m_items[size_t(nIndex)];
  // A button-style item is as wide as its own width asks; other items fill the whole column.
  if (item.IsButtonStyle())
    rect.SetRect(A.left + B + 3, top, A.left + item.m_nWidth, top + item.m_nHeight);
  else
    rect.SetRect(A.left + B + 1, top, A.left + m_nContentWidth + B - 1, top + item.m_nHeight);
  return true;
}

// Works from m_rcContent and the menu flags, so it must run again whenever CalcWindowRect has
// changed them. A button the flags do not ask for keeps an empty rectangle, which no point can
// hit.
void CTkPopupMenuWnd::RecalcButtonRects() {
  CTkPaintManager* pm = ToolkitAutoPtrGet();
  const int B = pm->GetMenuBorderSize(), E = pm->GetMenuCheckSize();
  const CRect& A = m_rcContent;
  // The buttons span the item column, right of the target's left band.
  auto place = [&](CRect& rc, int top, int bottom) {
    rc.SetRect(A.left + B, top, A.right - B, bottom);
    rc.DeflateRect(1, 0);
    rc.left += m_nLeftAreaWidth;
  };
  m_rcExpand.SetRectEmpty();
  m_rcScrollUp.SetRectEmpty();
  m_rcScrollDown.SetRectEmpty();
  const bool bHidden = (m_nMenuFlags & TKPM_HIDDEN_ITEMS) != 0;
  if (bHidden) place(m_rcExpand, A.bottom - B - E, A.bottom - B);
  if (m_nMenuFlags & TKPM_SCROLLING) {
    place(m_rcScrollUp, A.top + B, A.top + B + E);
    place(m_rcScrollDown, A.bottom - B - E, A.bottom - B);
    // The expand button keeps the bottom place and the scroll button moves above it. With the
    // content ending at 300, a border of 2 and a button height of 16, expand takes 282 to 298 and
    // scroll down 266 to 282.
    if (bHidden) m_rcScrollDown.OffsetRect(0, -E);
  }
}

// Returns an item index, a button code from -2 to -4, or -1 for nothing. The two optional outputs
// are cleared first, so they are valid on every return.
int CTkPopupMenuWnd::HitTest(const CPoint& point, bool* pbInEditField, bool* pbInArrowPart) const {
  if (pbInEditField) *pbInEditField = false;
  if (pbInArrowPart) *pbInArrowPart = false;
  if (!m_hWnd || !::IsWindow(m_hWnd) || !m_rcContent.PtInRect(point)) return -1;
  if (m_nMenuFlags & TKPM_SCROLLING) {
    if (m_rcScrollUp.PtInRect(point)) {
      // At the end of the scroll range the button is not drawn and items show in its place, so the
      // point falls through to the item search below.
      if (m_nScrollPos != 0) return -2;
    } else if (m_rcScrollDown.PtInRect(point)) {
      if (m_nScrollPos != GetMinScrollPos()) return -3;
    }
  }
  if ((m_nMenuFlags & TKPM_HIDDEN_ITEMS) && m_rcExpand.PtInRect(point)) return -4;
  const int thumb = ::GetSystemMetrics(SM_CXHTHUMB);
  for (int i = 0; i < GetItemCount(); ++i) {
    const CTkPopupMenuItem& item = m_items[size_t(i)];
    CRect rc;
    if (!item.IsDisplayed() || !GetItemRect(i, rc) || !rc.PtInRect(point)) continue;
    if (item.IsInplaceEdit()) {
      CRect edit = GetEditFieldRect(i);
      if (pbInEditField) *pbInEditField = edit.PtInRect(point) != FALSE;
      // The drop-down arrow of an edit item is the strip one scroll thumb wide just right of its
      // field, the room GetEditFieldRect leaves free.
      if (pbInArrowPart && item.IsSubMenu())
        *pbInArrowPart = CRect(edit.right, edit.top, edit.right + thumb, edit.bottom).PtInRect(point) != FALSE;
    }
    return i;
  }
  return -1;
}

// The field is measured from the item's right edge. With the item ending at 200 and a thumb of 17,
// the field of a sub-menu item ends at 182 and starts m_nEditWidth before that. An item that has
// no edit value or is not displayed gives an empty rectangle.
CRect CTkPopupMenuWnd::GetEditFieldRect(int nIndex) const {
  CRect rc;
  if (nIndex < 0 || nIndex >= GetItemCount() || !m_items[size_t(nIndex)].m_pEditValue || !GetItemRect(nIndex, rc))
    return CRect(0, 0, 0, 0);
  const CTkPopupMenuItem& item = m_items[size_t(nIndex)];
  CRect edit(rc.left, rc.top + 2, rc.right - 1, rc.bottom - 3);
  if (item.IsSubMenu()) edit.right -= ::GetSystemMetrics(SM_CXHTHUMB);
  edit.left = edit.right - item.m_nEditWidth;
  return edit;
}

void CTkPopupMenuWnd::FreeResources() {
  m_rgnWnd.DeleteObject();
  FreeAnimationBitmaps();
  m_shadow.Destroy();
  m_shadowExclude.Destroy();
  // The timer belongs to the window, so it can be stopped only while the window exists.
  if (m_hWnd && ::IsWindow(m_hWnd)) KillTimer(TKPOPUP_TIMER_ANIMATION);
}

// Picks the monitor by the exclude area if there is one, else by the parent menu's window, else by
// the tracking point, so that a sub-menu without an exclude area stays on its parent's monitor.
CRect CTkPopupMenuWnd::GetPlacementArea() const {
  TkMonitorArea area;
  if (m_nPlacement & 1)
    GetMonitorAreaFromRect(area, m_rcExclude);
  else if (m_pParentMenu && m_pParentMenu->GetSafeHwnd())
    GetMonitorAreaFromWindow(area, m_pParentMenu->GetSafeHwnd());
  else
    GetMonitorAreaFromPoint(area, m_ptTrack);
  return TkPopupMenuGlobalSettings().bPlaceInWorkArea ? area.rcWork : area.rcMonitor;
}

// Gives the window rectangle in screen coordinates. It starts over by calling itself when the menu
// turns from below to above the exclude area, or when joining fails; each time it first changes
// the alignment or clears the joining bit, so the same path is not taken twice. It returns false,
// with an empty rectangle, if the window is destroyed while messages are pumped.
bool CTkPopupMenuWnd::CalcWindowRect(CRect& rect) {
  CTkPaintManager* pm = ToolkitAutoPtrGet();
  const CRect M = GetPlacementArea();
  const CSize size = CalcContentSize();
  const int w = size.cx, h = size.cy;
  const int s = GetShadowSize(), B = pm->GetMenuBorderSize();
  const CRect ex = m_rcExclude;
  const bool bExclude = (m_nPlacement & 1) != 0;
  bool bCombined = (m_nPlacement & 2) != 0;
  const int extra = bCombined ? 0 : s + B;
  int adj = 0;
  // Scrolling is decided afresh in step 10, so a menu that now fits loses its scroll buttons.
  m_nMenuFlags &= ~TKPM_SCROLLING;
  // 1, 2: the combined edge is found again; a sub-menu takes its side from its parents.
  m_nCombinedEdge = 0;
  if (m_pParentMenu && !(m_dwTrackFlags & PMTF_ALIGN_MASK) && !bCombined && m_pParentMenu->GetSafeHwnd()) {
    const DWORD parentFlags = m_pParentMenu->m_dwTrackFlags;
    if (parentFlags & PMTF_ALIGN_MASK) {
      m_dwTrackFlags = (m_dwTrackFlags & PMTF_ALIGN_MASK) | (parentFlags & ~DWORD(PMTF_ALIGN_MASK));
    } else {
      // Without a side given by the parent, a cascade keeps its direction: if the parent lies left
      // of the grandparent, this menu opens to the left too. With no grandparent window it opens
      // to the right.
      CTkPopupMenuWnd* grand = m_pParentMenu->m_pParentMenu;
      bool bLeft = false;
      if (grand && grand->GetSafeHwnd()) {
        CRect rcParent, rcGrand;
        ::GetWindowRect(m_pParentMenu->m_hWnd, &rcParent);
        ::GetWindowRect(grand->m_hWnd, &rcGrand);
        bLeft = rcParent.CenterPoint().x < rcGrand.CenterPoint().x;
      }
      m_dwTrackFlags |= bLeft ? PMTF_ALIGN_LEFT : PMTF_ALIGN_RIGHT;
    }
  }
  const int align = int(m_dwTrackFlags & PMTF_ALIGN_MASK);
  // 3, 4
  CRect R(m_ptTrack.x, m_ptTrack.y, m_ptTrack.x + w, m_ptTrack.y + h);
  // Joined rectangles overlap by one pixel. Above or at the left, the menu's own shadow strip lies
  // between, so the shift grows by s. With a shadow of 4 and the exclude area starting at 100, a
  // menu above ends at 105 and its content at 101. The variable adj holds the same shift for steps
  // 9 and 12.
  if (bCombined) {
    if (align == PMTF_ALIGN_BOTTOM) R.OffsetRect(0, -1), adj = 1;
    if (align == PMTF_ALIGN_RIGHT) R.OffsetRect(-1, 0), adj = 1;
    if (align == PMTF_ALIGN_TOP) R.OffsetRect(0, s + 1), adj = -(s + 1);
    if (align == PMTF_ALIGN_LEFT) R.OffsetRect(s + 1, 0), adj = -(s + 1);
  }
  // 5, 6: below the work area: level with the bottom of the exclude area, else upwards.
  if (R.bottom > M.bottom) {
    const int formerTop = R.top;
    // For a sub-menu starting at the top of its item this levels the last row with the item. With
    // the item from 700 to 720, a height of 300, a shadow of 4 and a border of 2, the bottom goes
    // from 1000 to 726, which is 720 without shadow and border.
    if (bExclude) R.OffsetRect(0, (bCombined ? s : 0) + ex.Height() + R.top - R.bottom + extra);
    // With no exclude area the menu opens upwards, its bottom at the tracking point.
    if (R.bottom > M.bottom) R.OffsetRect(0, (bExclude ? M.bottom : formerTop) - R.bottom);
  }
  if (R.top < M.top) R.OffsetRect(0, M.top - R.top);
  // 7, 8: beyond the sides: a sub-menu flips to the other side of its item.
  if (R.right > M.right) {
    const int formerLeft = R.left;
    // A menu that started at the item's right edge now ends at its left edge.
    if (!IsTopLevel() && bExclude) R.OffsetRect(ex.left - ex.right - R.Width(), 0);
    if (R.right > M.right) R.OffsetRect((bExclude ? M.right : formerLeft) - R.right, 0);
  }
  if (R.left < M.left) {
    // There was no room at the left either, so the menu goes back to the item's right edge;
    // whatever still sticks out is pushed inside by step 10.
    if (!IsTopLevel() && bExclude) R.OffsetRect(ex.right - R.left, 0);
    if (R.left < M.left) R.OffsetRect(M.left - R.left, 0);
  }
  // 9: beside the exclude area on the asked side, where there is room.
  if ((bExclude || bCombined) && (CRect().IntersectRect(&R, &ex) || bCombined)) {
    const int roomLeft = std::max(0, int(ex.left - M.left)), roomAbove = std::max(0, int(ex.top - M.top));
    const int roomRight = std::max(0, int(M.right - ex.right)), roomBelow = std::max(0, int(M.bottom - ex.bottom));
    const int a = bCombined ? adj : 0;
    if (align == PMTF_ALIGN_RIGHT && roomRight > w) {
      R.OffsetRect(ex.right - a - R.left, 0);
    } else if (align == PMTF_ALIGN_LEFT && roomLeft > w) {
      R.OffsetRect(ex.left - a - R.right, 0);
    } else if (align == PMTF_ALIGN_BOTTOM) {
      // Below is the one side with a fallback of its own; for the others, too little room leaves R
      // as it is.
      if (roomBelow <= h) {
        // Re-placed above the exclude area.
        CRect rcOld(0, 0, 0, 0);
        // The menu may already be on the screen, for example when it is placed again. It is hidden
        // and messages are pumped so that the windows beneath can repaint before it appears
        // elsewhere.
        if (m_hWnd && ::IsWindow(m_hWnd) && IsWindowVisible()) {
          GetWindowRect(&rcOld);
          ShowWindow(SW_HIDE);
        }
        FreeResources();
        // The handle is copied because pumping can destroy the window, after which m_hWnd no
        // longer tells that there was one.
        const HWND hWnd = m_hWnd;
        CTkPopupMenuTracker::PumpWaitingMessages(TkPopupMenuGlobalSettings().bIdleWhilePumping);
        if (hWnd && !::IsWindow(hWnd)) {
          rect.SetRectEmpty();
          return false;
        }
        if (!rcOld.IsRectEmpty()) {
          HWND hBelow = ::WindowFromPoint(rcOld.CenterPoint());
          // Forces the repaint now for the window that the old place has uncovered.
          if (hBelow) ::UpdateWindow(::GetAncestor(hBelow, GA_ROOT));
        }
        m_dwTrackFlags = (m_dwTrackFlags & ~DWORD(PMTF_ALIGN_MASK)) | PMTF_ALIGN_TOP;
        return CalcWindowRect(rect);
      }
      R.OffsetRect(0, ex.bottom - a - R.top);
    } else if (align == PMTF_ALIGN_TOP && roomAbove > h) {
      R.OffsetRect(0, ex.top - a - R.bottom);
    }
  }
  // 10: inside the work area; a top-level menu moved there no longer joins its exclude area.
  auto clamp = [&](int dx, int dy) {
    R.OffsetRect(dx, dy);
    if (IsTopLevel()) {
      m_nPlacement &= ~3;
      bCombined = false;
    }
  };
  if (R.right > M.right) clamp(M.right - R.right, 0);
  if (R.left < M.left) clamp(M.left - R.left, 0);
  if (R.bottom > M.bottom) clamp(0, M.bottom - R.bottom);
  // The top is corrected last, so a menu too tall for the area starts at its upper edge and is
  // then cut at the bottom.
  if (R.top < M.top) clamp(0, M.top - R.top);
  if (R.Height() > M.Height()) {
    R.bottom = M.bottom;
    m_nMenuFlags |= TKPM_SCROLLING;
  }
  // 11: alone.
  if (!bCombined) {
    // Content coordinates are relative to the window, and the strips of width s at the right and
    // bottom are left for the shadow.
    m_rcContent.SetRect(0, 0, R.Width() - s, R.Height() - s);
    m_rcCombine.SetRectEmpty();
    rect = R;
    return true;
  }
  // 12: joined to the exclude area on one edge, as one window with a region.
  if (R.bottom == ex.top - adj) m_nCombinedEdge = 2;
  if (R.top == ex.bottom - adj) m_nCombinedEdge = 1;
  if (R.left == ex.right - adj) m_nCombinedEdge = 4;
  if (R.right == ex.left - adj) m_nCombinedEdge = 3;
  // An earlier step moved the menu off the exclude area. Placement starts again without joining.
  if (!m_nCombinedEdge) {
    m_nPlacement &= ~2;
    return CalcWindowRect(rect);
  }
  CRect exs = ex;
  exs.right += s;
  exs.bottom += s;
  // A sub-menu joined at the side gets no shadow strip below its item; DoPaint draws the exclude
  // area's shadow for top-level menus alone.
  if (!IsTopLevel() && (m_nCombinedEdge == 3 || m_nCombinedEdge == 4)) exs.bottom = ex.bottom;
  CRect bounds;
  // One window has to cover both rectangles, and the region cuts away the corners that belong to
  // neither. If GDI cannot build the region, the menu is placed unjoined instead.
  bounds.UnionRect(&R, &exs);
  CRgn rgnMenu, rgnArea;
  m_rgnWnd.DeleteObject();
  if (!rgnMenu.CreateRectRgn(R.left - bounds.left, R.top - bounds.top, R.right - bounds.left, R.bottom - bounds.top) ||
      !rgnArea.CreateRectRgn(exs.left - bounds.left, exs.top - bounds.top, exs.right - bounds.left,
                             exs.bottom - bounds.top) ||
      !m_rgnWnd.CreateRectRgn(0, 0, 0, 0) || m_rgnWnd.CombineRgn(&rgnMenu, &rgnArea, RGN_OR) == ERROR) {
    m_rgnWnd.DeleteObject();
    m_nPlacement &= ~2;
    return CalcWindowRect(rect);
  }
  // From screen to window coordinates: everything moves by the corner of the union, which becomes
  // the window's origin.
  m_rcContent.SetRect(R.left - bounds.left, R.top - bounds.top, R.right - bounds.left - s, R.bottom - bounds.top - s);
  m_rcCombine = ex;
  m_rcCombine.OffsetRect(-bounds.left, -bounds.top);
  rect = bounds;
  return true;
}

// The rectangle is computed before the window exists, since that also sets the content area; the
// button rectangles and the edit controls come after and build on it. An empty rectangle counts as
// failure.
bool CTkPopupMenuWnd::CreateMenuWindow(HWND hWndParent) {
  CRect rc;
  if (!CalcWindowRect(rc) || rc.IsRectEmpty()) return false;
  static LPCSTR s_className = nullptr;
  if (!s_className)
    s_className = AfxRegisterWndClass(CS_SAVEBITS, ::LoadCursor(nullptr, IDC_ARROW), ::GetSysColorBrush(COLOR_3DFACE));
  // A display-only menu is not made topmost.
  const DWORD dwExStyle = IsDisplayOnly() ? 0 : WS_EX_TOPMOST;
  if (!CreateEx(dwExStyle, s_className, "", WS_POPUP, rc.left, rc.top, rc.Width(), rc.Height(), hWndParent, nullptr))
    return false;
  RecalcButtonRects();
  CreateInplaceEdits();
  if (!IsContextHelpMode()) ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  return true;
}

// Collects the displayed items with their rectangles and look. With a DC, items outside its clip
// region are left out; with a null pointer that test is skipped. Neighbour flags refer to entries
// of this list, not to neighbouring indices of m_items.
void CTkPopupMenuWnd::BuildVisibleItemList(CDC* pDC, PopupVisibleItemList& list) const {
  list.clear();
  const bool bDisplayOnly = IsDisplayOnly();
  for (int i = 0; i < GetItemCount(); ++i) {
    const CTkPopupMenuItem& item = m_items[size_t(i)];
    CRect rc;
    if (!item.IsDisplayed() || !GetItemRect(i, rc) || rc.IsRectEmpty()) continue;
    if (pDC && !pDC->RectVisible(&rc)) continue;
    PopupVisibleItem entry;
    entry.nIndex = i;
    entry.rcItem = rc;
    entry.nCmdID = item.IsCommand() ? item.m_nCmdID : -1;
    if (item.IsSeparator()) {
      entry.nFlags |= PopupVisibleItem::separator;
    } else if (item.IsSubMenu()) {
      entry.nFlags |= PopupVisibleItem::subMenu;
      // A sub-menu counts as hidden when it has no displayed item itself, unless it is flagged to
      // be displayed always.
      if (!bDisplayOnly && !item.IsOwn() && !(item.m_nFlags & TKPMI_ALWAYS_DISPLAYED) && item.m_pSubMenu &&
          item.m_pSubMenu->HasNoDisplayedItem())
        entry.nFlags |= PopupVisibleItem::wasHidden;
    } else if (!bDisplayOnly && !item.m_pfnToggle && !item.IsOwn()) {
      const CTkCommandItem* cmd = item.GetCommand();
      if (cmd && cmd->IsRarelyUsed()) entry.nFlags |= PopupVisibleItem::wasHidden;
    }
    list.push_back(entry);
  }
  const size_t n = list.size();
  for (size_t k = 0; k < n; ++k) {
    if (k > 0 && (list[k - 1].nFlags & PopupVisibleItem::wasHidden)) list[k].nFlags |= PopupVisibleItem::prevWasHidden;
    if (k + 1 < n && (list[k + 1].nFlags & PopupVisibleItem::wasHidden))
      list[k].nFlags |= PopupVisibleItem::nextWasHidden;
  }
  if (bDisplayOnly) return;
  // A separator between two hidden entries takes on their look, and both neighbours learn of it,
  // so that the three form one unbroken block. Starting at 1 and testing k + 1 keeps both
  // neighbours inside the list, also when it is empty.
  for (size_t k = 1; k + 1 < n; ++k) {
    if (!(list[k].nFlags & PopupVisibleItem::separator)) continue;
    if ((list[k - 1].nFlags & PopupVisibleItem::wasHidden) && (list[k + 1].nFlags & PopupVisibleItem::wasHidden)) {
      list[k].nFlags |= PopupVisibleItem::wasHidden;
      list[k - 1].nFlags |= PopupVisibleItem::nextWasHidden;
      list[k + 1].nFlags |= PopupVisibleItem::prevWasHidden;
    }
  }
}

// The request is read from the top menu's flags, but the command target must be set on this menu.
bool CTkPopupMenuWnd::IsOwnerDrawRequested() {
  CTkPopupMenuWnd* top = GetTopMenu();
  return (top->m_dwTrackFlags & PMTF_OWNERDRAW) != 0 && m_hWndCmdTarget;
}

void CTkPopupMenuWnd::PaintItem(const PopupDrawItemInfo& info) {
  CTkPopupMenuItem& item = *info.pItem;
  CTkPaintManager* pm = ToolkitAutoPtrGet();
  CDC& dc = *info.pDC;
  const bool bChildVisible = item.m_pSubMenu && item.m_pSubMenu->GetSafeHwnd() && item.m_pSubMenu->IsWindowVisible();
  CTkCommandIcon* icon = item.GetIcon();
  // Declared outside the block because icon may point to it until painting is done. If scaling
  // fails, the original icon is used.
  CTkCommandIcon large;
  if (icon && TkPopupMenuGlobalSettings().bLargeIcons) {
    const CSize size = icon->GetSize();
    if (large.AssignScaled(*icon, size.cx * 2, size.cy * 2)) icon = &large;
  }
  if (item.IsButtonStyle()) {
    // While the item's own sub-menu is open the button is not drawn hot.
    const bool bHot = (item.m_nFlags & TKPMI_CURRENT) && !bChildVisible;
    PaintButtonData data(this, 0, *info.pRect, item.m_strText, icon,
                         PaintButtonData::alignLeft | PaintButtonData::alignVCenter,
                         static_cast<HFONT>(pm->GetFont(TKFONT_NORMAL).GetSafeHandle()), 0, true, true, bHot, bHot,
                         false, item.IsEnabled(), false, false, false, item.IsSubMenu(), false);
    pm->PaintPushButton(dc, data);
    return;
  }
  CRect rcEdit(0, 0, 0, 0);
  CString editText;
  if (item.m_pEditValue) {
    rcEdit = GetEditFieldRect(item.m_nIndex);
    // The item may be drawn away from its own place, as PaintParentItem does, so the edit field
    // moves by the same distance. An item at 40 drawn at 0 has its field moved up by 40.
    rcEdit.OffsetRect(info.pRect->left - GetItemRectOrEmpty(item.m_nIndex).left,
                      info.pRect->top - GetItemRectOrEmpty(item.m_nIndex).top);
    // Bit 2 of the edit flags selects the text held in the item over the shared edit value.
    editText = (item.m_nEditFlags & 2) ? item.m_strEdited : *item.m_pEditValue;
  }
  MenuItemPaintData data(
      this, 0, *info.pRect, item.m_nIconAreaWidth, item.IsSeparator() ? "" : LPCSTR(item.m_strText),
      item.IsSeparator() ? "" : LPCSTR(item.m_strAccelText), icon, UINT(item.IsCommand() ? item.m_nCmdID : 0),
      item.IsSubMenu(), (item.m_nFlags & TKPMI_CURRENT) != 0, (item.m_nFlags & TKPMI_CHECKED) != 0,
      (item.m_nFlags2 & TKPMI2_RADIO) != 0, (item.m_nFlags2 & TKPMI2_INDETERMINATE) != 0, item.IsEnabled(),
      (info.nFlags & PopupDrawItemInfo::rarelyUsed) != 0, (info.nFlags & PopupDrawItemInfo::prevRarelyUsed) != 0,
      (info.nFlags & PopupDrawItemInfo::nextRarelyUsed) != 0, rcEdit, editText);
  data.m_bEditDropped = bChildVisible && item.m_pEditValue;
  pm->PaintMenuItem(dc, data);
}

CRect CTkPopupMenuWnd::GetItemRectOrEmpty(int nIndex) const {
  CRect rc;
  GetItemRect(nIndex, rc);
  return rc;
}

// Offers the item to the command target first when owner drawing is asked for; a nonzero answer
// means it has been painted. The info structure lives on the stack, so the receiver must not keep
// its address.
void CTkPopupMenuWnd::PaintItemOrOffer(CDC& dc, const PopupVisibleItem& entry) {
  const bool bRareLook = TkPopupMenuGlobalSettings().bHighlightRarelyUsed;
  PopupDrawItemInfo info{&dc, &entry.rcItem, &m_items[size_t(entry.nIndex)], this, 0};
  if (entry.nFlags & PopupVisibleItem::subMenu) info.nFlags |= PopupDrawItemInfo::subMenu;
  // The low three bits of the entry move to bits 2 to 4 of the draw flags, so 5 becomes 20. The
  // two sets of flags must keep matching positions.
  if (bRareLook) info.nFlags |= BYTE((entry.nFlags & 7) << 2);
  if (IsOwnerDrawRequested()) {
    info.nFlags |= PopupDrawItemInfo::ownerDraw;
    if (::SendMessage(m_hWndCmdTarget, g_nMsgPopupDrawItem, 0, reinterpret_cast<LPARAM>(&info))) return;
  }
  PaintItem(info);
}

// Paints in a fixed order: background and border, items under a clip, buttons, the target's band,
// the joint, then the copy to the target and last the shadows. Later parts draw over earlier ones,
// and the shadows need the finished screen around the menu.
void CTkPopupMenuWnd::DoPaint(CDC& dcTarget, bool bUseBackBuffer) {
  CTkPaintManager* pm = ToolkitAutoPtrGet();
  const int B = pm->GetMenuBorderSize();
  ExcludeChildrenFromClip(&dcTarget, this);
  CRect rcClient;
  GetClientRect(&rcClient);
  const CRect A = m_rcContent;
  // The back buffer covers what the menu paints: the content and its joint with the exclude
  // area; the shadow strips keep what lies beneath.
  CRect rcPainted = A;
  if ((m_nPlacement & 2) && m_nCombinedEdge) rcPainted.UnionRect(&rcPainted, &m_rcCombine);
  CTkMemoryDC mem(&dcTarget, &rcPainted, bUseBackBuffer ? CTkMemoryDC::useBitmap : 0);
  CDC& dc = mem;
  CFont* pOldFont = dc.SelectObject(&pm->GetFont(TKFONT_NORMAL));
  dc.FillSolidRect(&A, pm->GetMenuFrameFillColor());
  pm->PaintMenuBorder(dc, A, reinterpret_cast<LPARAM>(this), 0);

  // The items, clipped to the room between the buttons and the borders. Without buttons the
  // items fit between the borders, and text drawn without a clip region is much cheaper.
  if (m_nMenuFlags & (TKPM_HIDDEN_ITEMS | TKPM_SCROLLING))
    dc.IntersectClipRect(rcClient.left, A.top + B, rcClient.right, A.bottom - B);
  if (m_nMenuFlags & TKPM_HIDDEN_ITEMS)
    dc.ExcludeClipRect(rcClient.left, m_rcExpand.top - 1, rcClient.right, m_rcExpand.bottom + 1);
  if (m_nMenuFlags & TKPM_SCROLLING) {
    // Just the visible scroll buttons are cut out; an inactive one gives its place to the items,
    // as HitTest expects.
    if (m_nScrollPos != 0) dc.ExcludeClipRect(&m_rcScrollUp);
    if (m_nScrollPos != GetMinScrollPos()) dc.ExcludeClipRect(&m_rcScrollDown);
  }
  PopupVisibleItemList list;
  // Built after the clipping, so that items scrolled out of view are left out.
  BuildVisibleItemList(&dc, list);
  const bool bRareLook = TkPopupMenuGlobalSettings().bHighlightRarelyUsed;
  for (size_t k = 0; k < list.size(); ++k) {
    const PopupVisibleItem& entry = list[k];
    const CTkPopupMenuItem& item = m_items[size_t(entry.nIndex)];
    if (!(entry.nFlags & PopupVisibleItem::separator)) {
      PaintItemOrOffer(dc, entry);
      continue;
    }
    // After a button-style item the separator is a bar two pixels high around the middle: an entry
    // from 10 to 18 gets 13 to 15.
    if (entry.nIndex > 0 && m_items[size_t(entry.nIndex - 1)].IsButtonStyle()) {
      const int mid = entry.rcItem.CenterPoint().y;
      pm->PaintBarSeparator(dc, CRect(entry.rcItem.left, mid - 1, entry.rcItem.right, mid + 1), false, false, nullptr,
                            reinterpret_cast<LPARAM>(this));
    } else {
      pm->PaintMenuSeparator(dc, entry.rcItem, item.m_nIconAreaWidth,
                             bRareLook && (entry.nFlags & PopupVisibleItem::wasHidden));
    }
  }
  // The clip kept items out of the button areas; it has to go before the buttons can be drawn
  // there.
  dc.SelectClipRgn(nullptr);

  // The expand and scroll buttons.
  CPoint ptCursor;
  ::GetCursorPos(&ptCursor);
  // Hover is found from the cursor's present position, not from stored state.
  ScreenToClient(&ptCursor);
  if (m_nMenuFlags & TKPM_HIDDEN_ITEMS)
    pm->PaintMenuExpandButton(dc, m_rcExpand, m_rcExpand.PtInRect(ptCursor) != FALSE, 0, this, 0);
  if (m_nMenuFlags & TKPM_SCROLLING) {
    const HFONT hGlyphFont = static_cast<HFONT>(pm->GetFont(TKFONT_GLYPH).GetSafeHandle());
    const struct {
      const CRect& rc;
      // The arrow being held is known by the sign of the scroll step: positive moves the items
      // down towards position 0, negative towards the minimum.
      bool bShown;
      bool bPressed;
      LPCSTR glyph;
    } buttons[] = {{m_rcScrollUp, m_nScrollPos != 0, m_nScrollStep > 0, "t"},
                   {m_rcScrollDown, m_nScrollPos != GetMinScrollPos(), m_nScrollStep < 0, "u"}};
    for (const auto& b : buttons) {
      if (!b.bShown) continue;
      pm->PaintPushButton(dc, PaintButtonData(this, 0, b.rc, b.glyph, nullptr, 0, hGlyphFont, 0, true, true,
                                              b.rc.PtInRect(ptCursor) != FALSE, b.bPressed, false, true, false, false,
                                              false, false, false));
    }
  }
  // The command target's band at the left.
  if (m_nLeftAreaWidth && m_hWndCmdTarget) {
    CRect band(A.left + B, A.top + B, A.left + B + m_nLeftAreaWidth, A.bottom - B);
    PopupDrawLeftAreaInfo info{&dc, &band, this};
    ::SendMessage(m_hWndCmdTarget, g_nMsgPopupDrawLeftArea, 0, reinterpret_cast<LPARAM>(&info));
  }
  // The joint with the exclude area.
  if ((m_nPlacement & 2) && m_nCombinedEdge) {
    // Drawn after the border, so the joint can cover the border line between the menu and the
    // exclude area. The painter callback then puts its own content on top.
    pm->PaintMenuCombinedArea(dc, m_rcCombine, A, m_nCombinedEdge, this, 0);
    if (m_pfnCombinePainter) m_pfnCombinePainter(m_nCombineCookie, dc, *this, m_rcCombine, m_nCombinedEdge);
  }
  // The font belongs to the paint manager and must leave the DC before the back buffer is
  // released.
  dc.SelectObject(pOldFont);
  // Only what was painted goes back: the back buffer spans the menu and the joint as one
  // rectangle, and its corners beside the joint hold nothing drawn. Copied over the window they
  // would blacken the screen the shadow strips are about to darken.
  const int nSavedTarget = dcTarget.SaveDC();
  CRgn rgnPainted, rgnJoint;
  // Without a back buffer nothing is copied, so no region is needed.
  if (mem.IsActive() && (m_nPlacement & 2) && m_nCombinedEdge && rgnPainted.CreateRectRgnIndirect(&A) &&
      rgnJoint.CreateRectRgnIndirect(&m_rcCombine) && rgnPainted.CombineRgn(&rgnPainted, &rgnJoint, RGN_OR) != ERROR)
    dcTarget.SelectClipRgn(&rgnPainted, RGN_AND);
  mem.Release(true);
  dcTarget.RestoreDC(nSavedTarget);
  // The drop shadows, onto the screen beside the menu (the strips the menu leaves unpainted).
  const int s = GetShadowSize();
  // While an animation runs, the shadows wait until it has finished.
  if (s <= 0 || !IsAnimationFinished()) return;
  dcTarget.SelectClipRgn(nullptr);
  CRect rcContentScreen = A, rcExcludeScreen(0, 0, 0, 0);
  ClientToScreen(&rcContentScreen);
  if ((m_nPlacement & 2) && m_nCombinedEdge) {
    rcExcludeScreen = m_rcExclude;
    CRect rcEx = m_rcExclude;
    ScreenToClient(&rcEx);
    if (IsTopLevel()) {
      // The button's shadow never darkens the menu it continues into.
      const int nSaved = dcTarget.SaveDC();
      dcTarget.ExcludeClipRect(&A);
      m_shadowExclude.Paint(dcTarget, rcEx, rcExcludeScreen, rcContentScreen, UINT(s));
      dcTarget.RestoreDC(nSaved);
    }
    // The menu's own shadow must not fall on the area it is joined to.
    dcTarget.ExcludeClipRect(&rcEx);
  }
  m_shadow.Paint(dcTarget, A, rcContentScreen, rcExcludeScreen, UINT(s));
  dcTarget.SelectClipRgn(nullptr);
}

// A painter for the joint of a sub-menu: it draws the parent's item again inside this window. The
// cookie is the item's index in the parent, and nothing is drawn if the popup is of another class,
// has no parent or the index is out of range.
void CTkPopupMenuWnd::PaintParentItem(LPARAM nCookie, CDC& dc, CTkPopupBaseWnd& popup, const CRect& rcExclude,
                                      int /*nEdge*/) {
  CTkPopupMenuWnd* pMenu = DYNAMIC_DOWNCAST(CTkPopupMenuWnd, &popup);
  CTkPopupMenuWnd* pParent = pMenu ? pMenu->m_pParentMenu : nullptr;
  const int nIndex = int(nCookie);
  if (!pParent || nIndex < 0 || nIndex >= pParent->GetItemCount()) return;
  CRect rcItem;
  if (!pParent->GetItemRect(nIndex, rcItem)) return;
  // From the parent's coordinates to this window's: right edges and tops are made to meet. An item
  // ending at 180 and starting at 40, with an area ending at 178 and starting at 0, moves by -2
  // and -40.
  rcItem.OffsetRect(rcExclude.right - rcItem.right, rcExclude.top - rcItem.top);
  const int nSaved = dc.SaveDC();
  // The item may be wider than the joint, so the menu's content is protected from it.
  dc.ExcludeClipRect(&pMenu->m_rcContent);
  PopupVisibleItem entry;
  entry.nIndex = nIndex;
  entry.rcItem = rcItem;
  entry.nFlags = pParent->m_items[size_t(nIndex)].IsSubMenu() ? PopupVisibleItem::subMenu : 0;
  pParent->PaintItemOrOffer(dc, entry);
  dc.RestoreDC(nSaved);
}
