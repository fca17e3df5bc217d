/*
 * Paints the tabs of an owner-drawn tab control as slanted shapes that hang from the top edge.
 * OnPaint draws the background and the top line into a buffer, then has DrawTab paint the tabs,
 * the pressed one last. Colours, pen, font and images are asked of query methods; those here give
 * no answer, so system colours and the window's own font apply. Without the owner-draw style the
 * base class paints.
 */
#include "controls/lists/QevDrawTabCtrl.h"

#include "controls/periphery/BufferedDC.h"

IMPLEMENT_DYNCREATE(CQevDrawTabCtrl, CQevTabCtrl)

BEGIN_MESSAGE_MAP(CQevDrawTabCtrl, CQevTabCtrl)
  ON_NOTIFY_REFLECT(TCN_SELCHANGE, OnSelChange)
END_MESSAGE_MAP()

int CQevDrawTabCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CQevTabCtrl::OnCreate(lpCreateStruct) == -1) return -1;
  // OnPaint and PositionSpin both test this style before doing their own work.
  ModifyStyle(0, TCS_OWNERDRAWFIXED);
  return 0;
}

void CQevDrawTabCtrl::OnSize(UINT nType, int cx, int cy) {
  // PositionSpin works from the spin control's current rectangle, so the base handles the resize
  // first.
  CQevTabCtrl::OnSize(nType, cx, cy);
  PositionSpin();
}

void CQevDrawTabCtrl::OnSelChange(NMHDR*, LRESULT* pResult) { *pResult = 0; }
// A null answer here and in the queries below means no choice was made, and Pick then falls back
// to the system colour.
COLORREF* CQevDrawTabCtrl::GetTextColor() { return nullptr; }
COLORREF* CQevDrawTabCtrl::GetTabColor() { return nullptr; }
COLORREF* CQevDrawTabCtrl::GetBackColor() { return nullptr; }
COLORREF* CQevDrawTabCtrl::GetSelTextColor() { return nullptr; }
COLORREF* CQevDrawTabCtrl::GetSelTabColor() { return nullptr; }
COLORREF* CQevDrawTabCtrl::GetExtraColor() { return nullptr; }
void CQevDrawTabCtrl::GetPen(CPen*) {}
CFont* CQevDrawTabCtrl::GetFont() { return nullptr; }
CImageList* CQevDrawTabCtrl::GetImageList() { return nullptr; }

COLORREF CQevDrawTabCtrl::Pick(const COLORREF* queried, int systemColour) {
  return queried ? *queried : ::GetSysColor(systemColour);
}

void CQevDrawTabCtrl::MakePen(CPen& pen) {
  GetPen(&pen);
  // A GetPen that leaves the pen without a handle gets a solid one-pixel pen.
  if (!pen.GetSafeHandle()) pen.CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_WINDOWFRAME));
}

void CQevDrawTabCtrl::PositionSpin() {
  if (!(GetStyle() & TCS_OWNERDRAWFIXED) || GetItemCount() == 0) return;
  for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
    char name[32] = "";
    ::GetClassName(child->m_hWnd, name, sizeof name);
    if (lstrcmpi(name, "msctls_updown32") != 0) continue;
    CRect rc;
    child->GetWindowRect(&rc);
    ScreenToClient(&rc);
    // With an offset of 0, a spin control spanning 100 to 140 shrinks to 108 to 132 and then moves
    // to 116 to 140: 16 narrower, with its right edge kept.
    rc.DeflateRect(8, 2);
    SIZE offset{};
    GetTabOffset(&offset);
    rc.OffsetRect(offset.cx + 8, 0);
    child->MoveWindow(&rc, TRUE);
    return;
  }
}

void CQevDrawTabCtrl::OnPaint() {
  if (!(GetStyle() & TCS_OWNERDRAWFIXED)) {
    CQevTabCtrl::OnPaint();
    return;
  }
  CPaintDC paint(this);
  CBufferedDC buffer(paint.m_hDC, paint.m_ps.rcPaint);
  CDC* pDC = CDC::FromHandle(buffer);
  // The matching RestoreDC takes the brush, pen and font out of the DC before the local objects
  // are destroyed.
  const int saved = pDC->SaveDC();
  pDC->SetBkMode(TRANSPARENT);
  CRect client;
  GetClientRect(&client);
  CBrush back(Pick(GetBackColor(), COLOR_BTNFACE));
  pDC->SelectObject(&back);
  pDC->Rectangle(&client);
  CPen pen;
  MakePen(pen);
  pDC->SelectObject(&pen);
  pDC->MoveTo(client.left, client.top);
  pDC->LineTo(client.right, client.top);
  CFont* font = GetFont();
  if (!font) font = CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
  if (font && font->GetSafeHandle()) pDC->SelectObject(font);

  const int count = GetItemCount();
  // The first pass draws the unpressed tabs and notes the first pressed one; the second draws that
  // one over its neighbours. With tab 1 of 3 pressed the order is 0, 2, 1.
  int pressed = -1;
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < count; ++i) {
      char text[129] = "";
      TCITEM item{};
      item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_STATE;
      item.pszText = text;
      item.cchTextMax = 128;
      item.dwStateMask = TCIS_BUTTONPRESSED;
      if (!GetItem(i, &item)) continue;
      const bool isPressed = (item.dwState & TCIS_BUTTONPRESSED) != 0;
      if (pass == 1 && i != pressed) continue;
      CRect rc;
      GetItemRect(i, &rc);
      // Every tab starts at the line along the top of the client area, whatever top the control
      // reports.
      rc.top = client.top;
      if (pass == 0) {
        if (isPressed) {
          if (pressed == -1) pressed = i;
          continue;
        }
        DrawTab(pDC, &item, &rc);
        if (i == 0) {
          pDC->SelectObject(&pen);
          pDC->MoveTo(client.left, client.top);
          // The left border stops above the slanted side's lower end: a tab 24 high gives a line
          // of 14. It is drawn only when tab 0 is not pressed.
          pDC->LineTo(client.left, client.top + rc.Height() * 7 / 12);
        }
      } else {
        DrawTab(pDC, &item, &rc);
      }
    }
    if (pressed == -1) break;
  }
  pDC->RestoreDC(saved);
}

void CQevDrawTabCtrl::DrawTab(CDC* pDC, TCITEM* pItem, RECT* pRect) {
  const CRect r(*pRect);
  const bool pressed = (pItem->dwState & TCIS_BUTTONPRESSED) != 0;
  const COLORREF fill = pressed ? Pick(GetSelTabColor(), COLOR_WINDOW) : Pick(GetTabColor(), COLOR_BTNFACE);
  // The shape is wider at the top than the tab's rectangle: 50 to 100 across and 0 to 20 down
  // gives (43,1), (55,19), (95,19), (107,1). Adjacent tabs therefore overlap, which is why drawing
  // order matters.
  const POINT corners[4] = {{r.left - 7, r.top + 1}, {r.left + 5, r.bottom - 1}, {r.right - 5, r.bottom - 1},
                            {r.right + 7, r.top + 1}};
  CPen pen;
  MakePen(pen);
  CBrush brush(fill);
  CPen* oldPen = pDC->SelectObject(&pen);
  CBrush* oldBrush = pDC->SelectObject(&brush);
  // Filled without an outline, then outlined on the left, bottom and right only.
  CPen none(PS_NULL, 0, RGB(0, 0, 0));
  pDC->SelectObject(&none);
  pDC->Polygon(corners, 4);
  pDC->SelectObject(&pen);
  pDC->Polyline(corners, 4);
  if (pressed) {
    // The pressed tab opens into the page: its top edge takes the tab's own colour.
    LOGPEN style{};
    pen.GetLogPen(&style);
    CPen open(style.lopnStyle, style.lopnWidth.x ? style.lopnWidth.x : 1, fill);
    pDC->SelectObject(&open);
    pDC->MoveTo(r.left - 7, r.top);
    pDC->LineTo(r.right + 7, r.top);
    // The pen named open is destroyed at the end of this block, so it must be deselected first.
    pDC->SelectObject(&pen);
    pDC->SetTextColor(Pick(GetSelTextColor(), COLOR_WINDOWTEXT));
  } else {
    pDC->MoveTo(r.left - 7, r.top);
    pDC->LineTo(r.right + 7, r.top);
    pDC->SetTextColor(Pick(GetTextColor(), COLOR_BTNTEXT));
  }
  const int height = pDC->GetTextExtent("A").cy;
  // Centres one line of text: a tab 20 high with text 12 high starts 4 below its top.
  const int y = r.top + (r.Height() - height) / 2;
  CRect textRect(r.left + 2, y, r.right + 2, y + height);
  CImageList* images = GetImageList();
  // An index outside the image list, such as -1 for no image, draws text only; otherwise the text
  // area gives up 16 pixels on the left.
  if (images && pItem->iImage >= 0 && pItem->iImage < images->GetImageCount()) {
    images->Draw(pDC, pItem->iImage, CPoint(r.left + 6, y), ILD_TRANSPARENT);
    textRect.left += 16;
  }
  pDC->DrawText(pItem->pszText, -1, &textRect, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
  // Both old objects go back before the local pen and brush are destroyed.
  pDC->SelectObject(oldPen);
  pDC->SelectObject(oldBrush);
}
