/*
 * Paints a tool bar wholly by hand and bends its size calculation for vertical docking. OnPaint
 * first places the embedded controls, then asks the control for button records, rectangles, hot
 * item and image list, and draws background, separators, boxes, arrows and icons from them.
 * CalcDynamicLayout and DefWindowProc work as a pair: the first sets m_nLayoutMode while the base
 * class calculates, the second reads it to alter the button records handed out meanwhile. The
 * arrow geometry in OnPaint counts on the extended style set in LoadToolBar.
 */
#include "controls/bars/ToolBarXP.h"

#include "controls/periphery/BufferedDC.h"
#include "controls/bars/MenuXP.h"

BEGIN_MESSAGE_MAP(CToolBarXP, CPageToolBar)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {

COLORREF Face(int l) { return AdjustColorHls(::GetSysColor(COLOR_BTNFACE), l, 0); }
COLORREF Highlight(int l, int s) { return AdjustColorHls(::GetSysColor(COLOR_HIGHLIGHT), l, s); }

// Rectangle leaves out the right and bottom edges, so with rc.right = 100 the frame's last column
// is 99.
void Box(HDC hdc, const RECT& rc, COLORREF frame, COLORREF fill) {
  CPenSelector pen(hdc, frame);
  CBrushSelector brush(hdc, fill);
  ::Rectangle(hdc, rc.left, rc.top, rc.right, rc.bottom);
}

// LineTo does not draw the end point: a line from x 10 to 15 covers 10 to 14.
void Line(HDC hdc, int x1, int y1, int x2, int y2, COLORREF cr) {
  CPenSelector pen(hdc, cr);
  ::MoveToEx(hdc, x1, y1, nullptr);
  ::LineTo(hdc, x2, y2);
}

}  // namespace

BOOL CToolBarXP::LoadToolBar(UINT nIDResource) {
  if (!CPageToolBar::LoadToolBar(nIDResource)) return FALSE;
  SetBorders(0, 0, 0, 0);
  // With a zero mask the message replaces the whole extended style, so a further style must be
  // added to this same value.
  SendMessage(TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
  return TRUE;
}

CSize CToolBarXP::CalcDynamicLayout(int nLength, DWORD nMode) {
  // The mode holds only during the base call; once it is back to 0, TB_GETBUTTON answers
  // unchanged, as OnPaint needs.
  m_nLayoutMode = (nMode & LM_VERTDOCK) ? 1 : 2;
  CSize size = CPageToolBar::CalcDynamicLayout(nLength, nMode);
  m_nLayoutMode = 0;
  return size;
}

LRESULT CToolBarXP::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The control fills the caller's record first; only that copy is then altered, not the button
  // inside the control.
  LRESULT lResult = CPageToolBar::DefWindowProc(message, wParam, lParam);
  if (message == TB_GETBUTTON && m_nLayoutMode != 0 && lParam) {
    auto* pButton = reinterpret_cast<TBBUTTON*>(lParam);
    // A separator with a command id holds an embedded control: no room for it in a vertical bar.
    if ((pButton->fsStyle & TBSTYLE_SEP) && pButton->idCommand != 0) {
      // Mode 1 hides the placeholder from the calculation; mode 2 clears the flag, so the
      // placeholder counts again when the bar is no longer docked vertically.
      if (m_nLayoutMode == 1) pButton->fsState |= TBSTATE_HIDDEN;
      else pButton->fsState &= BYTE(~TBSTATE_HIDDEN);
    }
  }
  return lResult;
}

void CToolBarXP::OnPaint() {
  Layout();
  CPaintDC paint(this);
  RECT rcClip{};
  ::GetClipBox(paint.GetSafeHdc(), &rcClip);
  CBufferedDC dc(paint.GetSafeHdc(), RECT{});
  {
    HBRUSH back = ::CreateSolidBrush(Face(20));
    ::FillRect(dc, &rcClip, back);
    ::DeleteObject(back);
  }
  CStockSelector font(dc, DEFAULT_GUI_FONT);
  ::SetBkMode(dc, TRANSPARENT);
  CPoint ptCursor;
  ::GetCursorPos(&ptCursor);
  ScreenToClient(&ptCursor);
  HIMAGELIST hImages = reinterpret_cast<HIMAGELIST>(SendMessage(TB_GETIMAGELIST));
  int nCount = int(SendMessage(TB_BUTTONCOUNT));
  // The index is -1 when no button is hot, which matches no i below.
  int nHot = int(SendMessage(TB_GETHOTITEM));
  bool bMouseDown = ::GetKeyState(VK_LBUTTON) < 0;
  CRect rcBar;
  GetClientRect(&rcBar);

  for (int i = 0; i < nCount; ++i) {
    TBBUTTON b{};
    SendMessage(TB_GETBUTTON, WPARAM(i), LPARAM(&b));
    if (b.fsState & TBSTATE_HIDDEN) continue;
    CRect rc;
    SendMessage(TB_GETITEMRECT, WPARAM(i), LPARAM(&rc));
    RECT rcMeet{};
    if (!::IntersectRect(&rcMeet, &rc, &rcClip)) continue;

    bool bSep = (b.fsStyle & TBSTYLE_SEP) != 0;
    if (bSep) {
      if (b.idCommand != 0) continue;  // the embedded control paints itself
      // A separator that ends a row becomes a line across the bar, another one an upright line at
      // its middle.
      if (b.fsState & TBSTATE_WRAP)
        Line(dc, rcBar.left + 2, rc.bottom - 4, rcBar.right - 2, rc.bottom - 4, Face(-15));
      else
        Line(dc, rc.CenterPoint().x - 1, rc.top + 2, rc.CenterPoint().x - 1, rc.bottom - 2, Face(-15));
      continue;
    }
    bool bEnabled = (b.fsState & TBSTATE_ENABLED) != 0;
    bool bChecked = (b.fsState & TBSTATE_CHECKED) != 0;
    bool bIndeterminate = (b.fsState & TBSTATE_INDETERMINATE) != 0;
    bool bDropDown = (b.fsStyle & BTNS_DROPDOWN) != 0;
    bool bHot = i == nHot && bEnabled;
    CRect rcMain = rc;
    // The arrow part is the last 13 pixels. With rc.right = 100 the main box's last column is 86,
    // where the arrow box or dividing line also starts, so the two share one frame column.
    if (bDropDown) rcMain.right -= 13;
    // Pressed is worked out from the left key and the cursor, not from the button's state; a press
    // on the arrow part does not count.
    bool bPressed = bMouseDown && rcMain.PtInRect(ptCursor);

    if (bIndeterminate) {
      Box(dc, rc, ::GetSysColor(COLOR_3DDKSHADOW), COLORREF(-1));
      // Treated as hot from here on, even when disabled, so that the icon is lifted over its
      // shadow.
      bHot = true;
    } else if (bHot || bChecked) {
      COLORREF fill = (bPressed || (bHot && bChecked)) ? Highlight(50, -50)
                      : bHot                            ? Highlight(70, -57)
                                                        : Highlight(80, -66);
      Box(dc, rcMain, ::GetSysColor(COLOR_HIGHLIGHT), fill);
      if (bDropDown) {
        if (bPressed) {
          Box(dc, CRect(rc.right - 14, rc.top, rc.right, rc.bottom), ::GetSysColor(COLOR_HIGHLIGHT),
              Highlight(70, -66));
        } else {
          Line(dc, rc.right - 14, rc.top, rc.right - 14, rc.bottom, ::GetSysColor(COLOR_HIGHLIGHT));
        }
      }
    }

    CRect rcImage = rc;
    if (bDropDown) {
      COLORREF arrow = !bEnabled ? ::GetSysColor(COLOR_GRAYTEXT)
                       : (bHot && !bIndeterminate) ? RGB(0, 0, 0)
                                                   : ::GetSysColor(COLOR_BTNTEXT);
      int mid = rc.CenterPoint().y;
      // The arrow is three rows of 5, 3 and 1 pixels: with rc.right = 100 they cover 91 to 95, 92
      // to 94 and 93.
      Line(dc, rc.right - 9, mid - 1, rc.right - 4, mid - 1, arrow);
      Line(dc, rc.right - 8, mid, rc.right - 5, mid, arrow);
      ::SetPixel(dc, rc.right - 7, mid + 1, arrow);
      rcImage.right -= 14;
    }
    if (hImages && b.iBitmap >= 0) {
      // A disabled button gets only the one-colour silhouette. A hot one gets it at offset 4 with
      // the icon at 2, which looks lifted; pressing drops the shadow and puts the icon back at 3.
      if (!bEnabled || (bHot && !bPressed)) {
        int k = bHot ? 4 : 3;
        COLORREF shadow = bIndeterminate ? Face(-20) : bHot ? Highlight(50, -66) : Face(-27);
        HBRUSH hShadow = ::CreateSolidBrush(shadow);
        // ImageList_GetIcon makes a new icon on each call, so it has to be destroyed here or every
        // paint would leak one.
        if (HICON hIcon = ImageList_GetIcon(hImages, b.iBitmap, ILD_NORMAL)) {
          ::DrawState(dc, hShadow, nullptr, reinterpret_cast<LPARAM>(hIcon), 0, rcImage.left + k, rcImage.top + k, 0, 0,
                      DST_ICON | DSS_MONO);
          ::DestroyIcon(hIcon);
        }
        ::DeleteObject(hShadow);
      }
      if (bEnabled) {
        int m = bHot && !bPressed ? 2 : 3;
        ImageList_Draw(hImages, b.iBitmap, dc, rcImage.left + m, rcImage.top + m, ILD_TRANSPARENT);
      }
    }
  }
}
