/*
 * Wraps a flat tool bar control as a control bar: Create makes the window, SetButtons and
 * LoadBitmap fill it, and the layout functions measure it button by button. Both layout entry
 * points end in CalcDynamicLayout, which asks the control through window messages and adds the
 * bar's borders. Create must come first, since the rest sends messages to the window.
 */
#include "controls/bars/PageToolBarStandIn.h"

#include <vector>

BEGIN_MESSAGE_MAP(CToolBarEx, CControlBar)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CToolBarEx::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  // CBRS flags describe the bar object, so they are kept in m_dwStyle and masked out of the window
  // style.
  m_dwStyle = dwStyle & CBRS_ALL;
  DWORD wndStyle = (dwStyle & ~CBRS_ALL) | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NOPARENTALIGN | CCS_NORESIZE |
                   CCS_NODIVIDER;
  if (!CWnd::CreateEx(0, TOOLBARCLASSNAME, nullptr, wndStyle, 0, 0, 0, 0, pParentWnd->GetSafeHwnd(),
                      reinterpret_cast<HMENU>(UINT_PTR(nID))))
    return FALSE;
  // The control must know the structure size before the first button is added.
  SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  return TRUE;
}

// Replaces the buttons on the bar. Separators take no image number: ids 10, 0, 11 give image 0, an
// 8-pixel gap and image 1.
BOOL CToolBarEx::SetButtons(const UINT* lpIDArray, int nIDCount) {
  while (SendMessage(TB_BUTTONCOUNT) > 0) SendMessage(TB_DELETEBUTTON, 0);
  std::vector<TBBUTTON> buttons(size_t(std::max(nIDCount, 0)));
  int image = 0;
  for (int i = 0; i < nIDCount; ++i) {
    TBBUTTON& b = buttons[size_t(i)];
    b.idCommand = int(lpIDArray[i]);
    b.fsState = TBSTATE_ENABLED;
    if (lpIDArray[i] == 0) b.fsStyle = BTNS_SEP, b.iBitmap = 8;
    else b.fsStyle = BTNS_BUTTON, b.iBitmap = image++;
  }
  m_nCount = nIDCount;
  return nIDCount == 0 || SendMessage(TB_ADDBUTTONS, WPARAM(nIDCount), LPARAM(buttons.data())) != 0;
}

void CToolBarEx::SetPlaceholder(int nIndex, UINT nID, int cxWidth) {
  TBBUTTONINFO tbi{};
  tbi.cbSize = sizeof tbi;
  // A separator's width is its image field.
  tbi.dwMask = TBIF_BYINDEX | TBIF_COMMAND | TBIF_STYLE | TBIF_IMAGE;
  // The command id lets the placeholder be found again.
  tbi.idCommand = int(nID);
  tbi.iImage = cxWidth;
  tbi.fsStyle = BTNS_SEP;
  SendMessage(TB_SETBUTTONINFO, WPARAM(nIndex), LPARAM(&tbi));
}

BOOL CToolBarEx::LoadBitmap(UINT nIDResource) {
  HBITMAP hBitmap = ::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource));
  if (!hBitmap) return FALSE;
  HIMAGELIST hList = ImageList_Create(16, 15, ILC_COLOR24 | ILC_MASK, 8, 8);
  ImageList_AddMasked(hList, hBitmap, RGB(255, 0, 255));
  ::DeleteObject(hBitmap);
  // The control hands back the list it used before, which is freed here.
  if (HIMAGELIST hOld = reinterpret_cast<HIMAGELIST>(SendMessage(TB_SETIMAGELIST, 0, LPARAM(hList))))
    ImageList_Destroy(hOld);
  return TRUE;
}

CSize CToolBarEx::CalcFixedLayout(BOOL, BOOL bHorz) { return CalcDynamicLayout(-1, bHorz ? LM_HORZDOCK : LM_VERTDOCK); }

CSize CToolBarEx::CalcDynamicLayout(int, DWORD nMode) {
  bool bVert = (nMode & LM_VERTDOCK) != 0;
  DWORD dwSize = DWORD(SendMessage(TB_GETBUTTONSIZE));
  int cxButton = LOWORD(dwSize), cyButton = HIWORD(dwSize);
  int along = 0, across = 0;
  int nCount = int(SendMessage(TB_BUTTONCOUNT));
  for (int i = 0; i < nCount; ++i) {
    TBBUTTON b{};
    SendMessage(TB_GETBUTTON, WPARAM(i), LPARAM(&b));  // through the bar: derived bars may filter
    if (b.fsState & TBSTATE_HIDDEN) continue;
    bool bSep = (b.fsStyle & BTNS_SEP) != 0;
    RECT rcItem{};
    SendMessage(TB_GETITEMRECT, WPARAM(i), LPARAM(&rcItem));
    // In a row, two buttons 23 wide and a separator of 8 give 54 along and the button height
    // across, before borders.
    int extent = bVert ? (bSep ? 8 : cyButton) : int(rcItem.right - rcItem.left);
    along += extent;
    across = std::max(across, bSep ? 0 : (bVert ? cxButton : cyButton));
  }
  CRect borders = GetBorders();
  CSize size = bVert ? CSize(across, along) : CSize(along, across);
  return CSize(size.cx + borders.left + borders.right, size.cy + borders.top + borders.bottom);
}

BOOL CPageToolBar::LoadToolBar(UINT nIDResource) {
  m_nResourceId = nIDResource;
  BOOL bLoaded = LoadBitmap(nIDResource);
  Layout();
  return bLoaded;
}
