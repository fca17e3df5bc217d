// CTkPopupMenuWnd: the frames of the opening and expanding animations, composed from the
// screen beneath the menu and the menu drawn once (TkPopupAnimation.h).
#include <algorithm>

#include "toolkit/bars/paint/TkPaintManagerHolder.h"
#include "toolkit/menus/popup/TkPopupAnimation.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"

namespace {

// Composes single frames of a menu's animation from three bitmaps: the finished content, a
// snapshot of the screen beneath, and a work bitmap into which the effects mix the two.
// PaintAnimationFrame chooses the effect by m_nAnimation, has the bitmaps made when they are first
// needed, and draws the state for m_nPercent; kinds it does not compose go to DoPaint. The work
// bitmap and the random engine both outlive a frame, which lets the noise effect build on what
// earlier frames left.
std::minstd_rand& NoiseRandom() {
  static std::minstd_rand random;
  return random;
}

}  // namespace

void CTkPopupMenuWnd::PaintAnimationFrame(CDC& dc) {
  const int kind = m_nAnimation;
  // Fading mixes colours, so at 8 bits per pixel or less the menu is painted directly instead. The
  // range test relies on the order of the TKANIM_ constants from TKANIM_SLIDE_DIAGONAL to
  // TKANIM_HOLES.
  const bool bComposed = kind == TKANIM_FADE ? CTkPaintManager::GetScreenBitsPerPixel() > 8
                                             : (kind >= TKANIM_SLIDE_DIAGONAL && kind <= TKANIM_HOLES) ||
                                                   kind == TKANIM_CONTENT_DISPLAY || kind == TKANIM_CONTENT_EXPAND;
  if (!bComposed) {
    DoPaint(dc, true);
    return;
  }
  // A bitmap that cannot be made leaves the frames blank until the animation ends.
  if (!m_pContentBits && !PrepareAnimationBitmaps(dc)) return;
  if (!m_pContentBits || !m_pSnapshotBits || !m_pWorkBits) return;
  CRect rcClient;
  GetClientRect(&rcClient);
  const int cx = rcClient.Width(), cy = rcClient.Height(), s = GetShadowSize();
  const size_t nPixels = size_t(cx) * size_t(cy);
  // m_nPercent may pass 100; the cap keeps the offsets and sizes below from overshooting the
  // content.
  const int P = std::min(m_nPercent, 100);
  CDC mem;
  if (!mem.CreateCompatibleDC(&dc)) return;
  CBitmap* pOld = mem.SelectObject(&m_bmpSnapshot);

  // The exclude area the menu joins keeps its look: copied from the screen and clipped out,
  // with its own shadow strips where they do not lie under the menu.
  if ((m_nPlacement & 2) && m_nCombinedEdge) {
    CRect rcEx = m_rcExclude;
    ScreenToClient(&rcEx);
    dc.BitBlt(rcEx.left, rcEx.top, rcEx.Width(), rcEx.Height(), &mem, rcEx.left, rcEx.top, SRCCOPY);
    // The strip on the side where the menu itself lies is left open: edge 4 has the menu at the
    // right, edge 1 below.
    if (m_nCombinedEdge != 4) rcEx.right += s;
    if (m_nCombinedEdge != 1) rcEx.bottom += s;
    dc.ExcludeClipRect(&rcEx);
  }
  const CRect A = GetContentArea();
  switch (kind) {
    case TKANIM_FADE:
      TkAnimation::Fade(m_pWorkBits, m_pContentBits, m_pSnapshotBits, nPixels, P);
      mem.SelectObject(&m_bmpWork);
      dc.BitBlt(0, 0, cx, cy, &mem, 0, 0, SRCCOPY);
      break;
    case TKANIM_NOISE:
    case TKANIM_BOXES:
    case TKANIM_CIRCLES:
    case TKANIM_HOLES:
      // A repaint at an unchanged percentage shows the work bitmap again. Noise gets the step
      // since the last frame, for example 10 when going from 30 to 40, while the other effects get
      // the total.
      if (m_nPercent != m_nPrevPercent) {
        if (kind == TKANIM_NOISE)
          TkAnimation::Noise(m_pWorkBits, m_pContentBits, nPixels, m_nPercent - m_nPrevPercent, NoiseRandom());
        else if (kind == TKANIM_BOXES)
          TkAnimation::Boxes(m_pWorkBits, m_pContentBits, m_pSnapshotBits, cx, cy, P);
        else
          TkAnimation::Circles(m_pWorkBits, m_pContentBits, m_pSnapshotBits, cx, cy, P, kind == TKANIM_HOLES);
      }
      mem.SelectObject(&m_bmpWork);
      dc.BitBlt(0, 0, cx - s, cy - s, &mem, 0, 0, SRCCOPY);
      break;
    case TKANIM_SLIDE_DIAGONAL:
    case TKANIM_SLIDE_DOWN: {
      // The content slides in from above, or from the upper left. At 25 percent, content of 200 by
      // 120 starts 150 to the left and 90 above its final place.
      const int M = kind == TKANIM_SLIDE_DIAGONAL ? (100 - P) * A.Width() / 100 : 0;
      mem.SelectObject(&m_bmpContent);
      dc.BitBlt(A.left - M, A.top - (100 - P) * A.Height() / 100, A.Width(), A.Height(), &mem, A.left, A.top,
                SRCCOPY);
      break;
    }
    case TKANIM_GROW:
    case TKANIM_UNROLL:
      mem.SelectObject(&m_bmpContent);
      dc.StretchBlt(A.left, A.top, kind == TKANIM_GROW ? A.Width() * P / 100 : A.Width(), A.Height() * P / 100, &mem,
                    A.left, A.top, A.Width(), A.Height(), SRCCOPY);
      break;
    case TKANIM_CONTENT_DISPLAY:
      mem.SelectObject(&m_bmpContent);
      dc.BitBlt(0, 0, cx, cy, &mem, 0, 0, SRCCOPY);
      break;
    case TKANIM_CONTENT_EXPAND: {
      mem.SelectObject(&m_bmpContent);
      PopupVisibleItemList list;
      BuildVisibleItemList(&mem, list);
      if (list.empty()) {
        dc.StretchBlt(A.left, A.top, A.Width(), A.Height() * P / 100, &mem, A.left, A.top, A.Width(), A.Height(),
                      SRCCOPY);
        break;
      }
      std::vector<TkAnimation::ExpandItem> items;
      items.reserve(list.size());
      for (const PopupVisibleItem& entry : list)
        items.push_back({entry.rcItem, (entry.nFlags & PopupVisibleItem::wasHidden) != 0});
      const bool bStretch = TkPopupMenuGlobalSettings().bStretchExpandedRows;
      for (const auto& band : TkAnimation::ExpandBands(items, A, P, m_nCombinedEdge == 2)) {
        // Nothing of this band shows yet; StretchBlt would also mirror the image for a negative
        // height.
        if (band.nDstHeight <= 0) continue;
        // Stretching squeezes the whole source band into the height reached so far; the plain copy
        // shows just its top rows.
        if (bStretch)
          dc.StretchBlt(A.left, band.nDstTop, A.Width(), band.nDstHeight, &mem, A.left, band.nSrcTop, A.Width(),
                        band.nSrcHeight, SRCCOPY);
        else
          dc.BitBlt(A.left, band.nDstTop, A.Width(), band.nDstHeight, &mem, A.left, band.nSrcTop, SRCCOPY);
      }
      break;
    }
    default:
      break;
  }
  // The member bitmaps must not stay selected in the DC, because GDI cannot delete a selected
  // bitmap.
  mem.SelectObject(pOld);
  dc.SelectClipRgn(nullptr);
}
