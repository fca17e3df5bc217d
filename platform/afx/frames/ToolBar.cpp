// CToolBar: the bar keeps no buttons of its own; the tool bar control holds them.
#include "platform/afx/frames/ToolBar.h"

#include <algorithm>
#include <vector>

#include "platform/afx/AfxRes.h"
#include "platform/afx/frames/BarCtrls.h"
#include "platform/afx/frames/FrameWnd.h"
#include "platform/afx/app/WinApp.h"
#include "platform/res/res.h"

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

namespace {

// The tool bar resource: a version, the image size, then the buttons' commands.
#pragma pack(push, 1)
struct ToolBarData {
  WORD wVersion;
  WORD wWidth;
  WORD wHeight;
  WORD wItemCount;
};
#pragma pack(pop)
static_assert(sizeof(ToolBarData) == 8);

constexpr int kSeparatorWidth = 8;

// A button's update on idle: enabling, checking and the indeterminate state.
class CToolCmdUI : public CCmdUI {
 public:
  void Enable(BOOL bOn) override {
    m_bEnableChanged = TRUE;
    auto* pBar = static_cast<CToolBar*>(m_pOther);
    UINT nOld = pBar->GetButtonStyle(int(m_nIndex));
    UINT nNew = bOn ? (nOld & ~TBBS_DISABLED) : (nOld | TBBS_DISABLED);
    // A disabled button is never shown pressed.
    if (!bOn) nNew &= ~TBBS_PRESSED;
    if (nNew != nOld) pBar->SetButtonStyle(int(m_nIndex), nNew);
  }
  void SetCheck(int nCheck) override {
    auto* pBar = static_cast<CToolBar*>(m_pOther);
    UINT nOld = pBar->GetButtonStyle(int(m_nIndex));
    UINT nNew = nOld & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
    if (nCheck == 1) nNew |= TBBS_CHECKED;
    if (nCheck == 2) nNew |= TBBS_INDETERMINATE;
    // Only a check box can show a check; a push button becomes one.
    if (nCheck != 0) nNew |= TBBS_CHECKBOX;
    if (nNew != nOld) pBar->SetButtonStyle(int(m_nIndex), nNew);
  }
  void SetRadio(BOOL bOn) override { SetCheck(bOn ? 1 : 0); }
  void SetText(LPCSTR) override {}  // buttons keep their images
};

}  // namespace

CToolBar::CToolBar() {
  // Air around the buttons: one pixel at the sides, two above and below.
  m_cxLeftBorder = m_cxRightBorder = 1;
  m_cyTopBorder = m_cyBottomBorder = 2;
}

CToolBar::~CToolBar() { DestroyWindow(); }

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  return CreateEx(pParentWnd, 0, dwStyle, CRect(m_cxLeftBorder, m_cyTopBorder, m_cxRightBorder, m_cyBottomBorder), nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect rcBorders, UINT nID) {
  if (pParentWnd == nullptr || m_hWnd != nullptr) return FALSE;
  SetBorders(rcBorders);
  m_dwStyle = dwStyle & CBRS_ALL;
  // The frame's layout places the bar, never the control itself.
  dwStyle &= ~CBRS_ALL;
  dwStyle |= CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NODIVIDER | CCS_NORESIZE | dwCtrlStyle;
  if (m_dwStyle & CBRS_TOOLTIPS) dwStyle |= TBSTYLE_TOOLTIPS;
  if (!CWnd::Create(TOOLBARCLASSNAME, nullptr, dwStyle, CRect(0, 0, 0, 0), pParentWnd, nID)) return FALSE;
  SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
  SetSizes(m_sizeButton, m_sizeImage);
  return TRUE;
}

// ---- Resources ----

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage) {
  m_sizeButton = sizeButton;
  m_sizeImage = sizeImage;
  if (m_hWnd == nullptr) return;
  SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(sizeImage.cx, sizeImage.cy));
  SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(sizeButton.cx, sizeButton.cy));
  Invalidate();
}

BOOL CToolBar::LoadToolBar(LPCSTR lpszResourceName) {
  if (m_hWnd == nullptr || lpszResourceName == nullptr) return FALSE;
  HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, RT_TOOLBAR);
  const void* pv = nullptr;
  DWORD cb = 0;
  if (!QFindResourceData(hInst, lpszResourceName, RT_TOOLBAR, &pv, &cb)) return FALSE;
  ToolBarData head{};
  if (cb < sizeof head) return FALSE;
  memcpy(&head, pv, sizeof head);
  // A record that is not version 1 or whose buttons run past its end is refused whole.
  if (head.wVersion != 1 || head.wWidth == 0 || head.wHeight == 0 ||
      cb < sizeof head + size_t(head.wItemCount) * sizeof(WORD))
    return FALSE;
  std::vector<UINT> ids(head.wItemCount);
  const auto* items = static_cast<const BYTE*>(pv) + sizeof head;
  for (size_t i = 0; i < ids.size(); ++i) ids[i] = UINT(items[2 * i]) | (UINT(items[2 * i + 1]) << 8);
  if (!SetButtons(ids.data(), int(ids.size()))) return FALSE;
  SetSizes(CSize(head.wWidth + 7, head.wHeight + 7), CSize(head.wWidth, head.wHeight));
  return LoadBitmap(lpszResourceName);
}

BOOL CToolBar::LoadBitmap(LPCSTR lpszResourceName) {
  if (m_hWnd == nullptr || !IS_INTRESOURCE(lpszResourceName)) return FALSE;
  int nImages = 0;
  for (int i = 0; i < m_nCount; ++i)
    if (!(GetButtonStyle(i) & TBBS_SEPARATOR)) ++nImages;
  if (nImages == 0) return TRUE;
  HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, RT_BITMAP);
  TBADDBITMAP ab{hInst, UINT_PTR(lpszResourceName)};
  return SendMessage(TB_ADDBITMAP, WPARAM(nImages), reinterpret_cast<LPARAM>(&ab)) != -1;
}

// ---- Buttons ----

BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount) {
  if (m_hWnd == nullptr || nIDCount < 0) return FALSE;
  while (SendMessage(TB_BUTTONCOUNT) > 0) SendMessage(TB_DELETEBUTTON, 0);
  std::vector<TBBUTTON> buttons(static_cast<size_t>(nIDCount));
  int iImage = 0;
  for (size_t i = 0; i < buttons.size(); ++i) {
    TBBUTTON& b = buttons[i];
    b = TBBUTTON{};
    b.idCommand = lpIDArray ? int(lpIDArray[i]) : 0;
    b.iString = -1;
    b.fsState = TBSTATE_ENABLED;
    if (b.idCommand == 0) {
      b.fsStyle = TBSTYLE_SEP;
      b.iBitmap = kSeparatorWidth;
    } else {
      b.iBitmap = iImage++;
    }
  }
  if (nIDCount > 0 && !SendMessage(TB_ADDBUTTONS, WPARAM(nIDCount), reinterpret_cast<LPARAM>(buttons.data())))
    return FALSE;
  m_nCount = nIDCount;
  return TRUE;
}

BOOL CToolBar::GetButton(int nIndex, TBBUTTON* pButton) const {
  *pButton = TBBUTTON{};
  if (m_hWnd == nullptr || nIndex < 0 || nIndex >= m_nCount) return FALSE;
  return SendMessage(TB_GETBUTTON, WPARAM(nIndex), reinterpret_cast<LPARAM>(pButton)) != 0;
}

void CToolBar::SetButton(int nIndex, const TBBUTTON& button) {
  TBBUTTON old{};
  if (!GetButton(nIndex, &old)) return;
  if (old.idCommand == button.idCommand && old.iBitmap == button.iBitmap && old.fsStyle == button.fsStyle &&
      old.iString == button.iString) {
    // Only the state changed: the control keeps the button's place.
    if (old.fsState != button.fsState) SendMessage(TB_SETSTATE, WPARAM(button.idCommand), MAKELPARAM(button.fsState, 0));
    return;
  }
  TBBUTTON copy = button;
  SendMessage(TB_DELETEBUTTON, WPARAM(nIndex));
  SendMessage(TB_INSERTBUTTON, WPARAM(nIndex), reinterpret_cast<LPARAM>(&copy));
}

int CToolBar::CommandToIndex(UINT nIDFind) const {
  for (int i = 0; i < m_nCount; ++i)
    if (GetItemID(i) == nIDFind) return i;
  return -1;
}

UINT CToolBar::GetItemID(int nIndex) const {
  TBBUTTON b;
  return GetButton(nIndex, &b) ? UINT(b.idCommand) : 0;
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const {
  ::SetRectEmpty(lpRect);
  if (m_hWnd != nullptr && nIndex >= 0 && nIndex < m_nCount)
    SendMessage(TB_GETITEMRECT, WPARAM(nIndex), reinterpret_cast<LPARAM>(lpRect));
}

UINT CToolBar::GetButtonStyle(int nIndex) const {
  TBBUTTON b;
  if (!GetButton(nIndex, &b)) return 0;
  return MAKELONG(b.fsStyle, b.fsState) ^ TBBS_DISABLED;
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle) {
  TBBUTTON b;
  if (!GetButton(nIndex, &b)) return;
  nStyle ^= TBBS_DISABLED;
  b.fsStyle = BYTE(LOWORD(nStyle));
  b.fsState = BYTE(HIWORD(nStyle));
  SetButton(nIndex, b);
}

void CToolBar::GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const {
  TBBUTTON b;
  GetButton(nIndex, &b);
  nID = UINT(b.idCommand);
  nStyle = GetButtonStyle(nIndex);
  iImage = b.iBitmap;
}

void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage) {
  TBBUTTON b;
  if (!GetButton(nIndex, &b)) return;
  nStyle ^= TBBS_DISABLED;
  b.idCommand = int(nID);
  b.fsStyle = BYTE(LOWORD(nStyle));
  b.fsState = BYTE(HIWORD(nStyle));
  b.iBitmap = iImage;
  SetButton(nIndex, b);
}

BOOL CToolBar::SetButtonText(int nIndex, LPCSTR lpszText) {
  TBBUTTON b;
  if (!GetButton(nIndex, &b) || lpszText == nullptr) return FALSE;
  if (GetButtonText(nIndex) == lpszText) return TRUE;
  INT_PTR iString = -1;  // an empty text takes the text away
  if (*lpszText != '\0') {
    // The control takes a list of strings, each ended, the list ended by a second end.
    std::string list(lpszText);
    list.push_back('\0');
    list.push_back('\0');
    iString = SendMessage(TB_ADDSTRING, 0, reinterpret_cast<LPARAM>(list.data()));
    if (iString < 0) return FALSE;
  }
  b.iString = iString;
  SetButton(nIndex, b);
  return TRUE;
}

CString CToolBar::GetButtonText(int nIndex) const {
  if (m_hWnd == nullptr || nIndex < 0 || nIndex >= m_nCount) return CString();
  char buf[1024] = "";
  TBBUTTONINFO info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_BYINDEX | TBIF_TEXT;
  info.pszText = buf;
  info.cchText = int(sizeof buf);
  if (SendMessage(TB_GETBUTTONINFO, WPARAM(nIndex), reinterpret_cast<LPARAM>(&info)) < 0) return CString();
  return CString(buf);
}

CToolBarCtrl& CToolBar::GetToolBarCtrl() const {
  // The bar's window is the control: a wrapper of the same window speaks to it.
  return *CWnd::FromHandleAs<CToolBarCtrl>(m_hWnd);
}

// ---- Layout ----

namespace {

// Where rows must break so that none is wider than nWidth: the wrap bit of each button
// (it ends its row). A row holds at least one button; a separator that does not fit starts
// the next row, keeping its gap before the group that follows.
std::vector<bool> WrapToWidth(const std::vector<int>& widths, int nWidth, int* pRows) {
  std::vector<bool> wrap(widths.size(), false);
  int x = 0, rows = widths.empty() ? 0 : 1;
  size_t last = 0;  // the last button that takes room: a hidden one cannot end a row
  for (size_t i = 0; i < widths.size(); ++i) {
    if (widths[i] == 0) continue;
    if (x > 0 && x + widths[i] > nWidth) {
      wrap[last] = true;
      x = 0;
      ++rows;
    }
    x += widths[i];
    last = i;
  }
  if (pRows != nullptr) *pRows = rows;
  return wrap;
}

// The width of each button as the control lays it out in a row. A separator alone on a
// wrapped row lies across it, so its width is its own, not the rectangle's.
std::vector<int> ButtonWidths(const CToolBar& bar) {
  std::vector<int> widths(size_t(bar.GetCount()), 0);
  for (int i = 0; i < bar.GetCount(); ++i) {
    UINT nID = 0, nStyle = 0;
    int iImage = 0;
    bar.GetButtonInfo(i, nID, nStyle, iImage);
    CRect rect;
    bar.GetItemRect(i, &rect);
    int width = (nStyle & TBBS_SEPARATOR) ? (iImage > 0 ? iImage : kSeparatorWidth) : rect.Width();
    widths[size_t(i)] = (nStyle & TBBS_HIDDEN) ? 0 : width;  // a hidden button takes no room
  }
  return widths;
}

}  // namespace

BOOL CToolBar::IsHorzNow() const {
  return (m_dwStyle & CBRS_FLOATING) != 0 || (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
}

CSize CToolBar::CalcLayout(BOOL bHorz, int nWidth) {
  // A row: no button wraps. A column: every button ends its row, and a separator between
  // two buttons lies across. A width: rows that fit it.
  std::vector<bool> wrap(static_cast<size_t>(m_nCount), !bHorz);
  if (nWidth > 0 && m_nCount > 0) {
    wrap = WrapToWidth(ButtonWidths(*this), nWidth, nullptr);
  }
  for (int i = 0; i < m_nCount; ++i) {
    TBBUTTON b;
    GetButton(i, &b);
    BYTE fsState = wrap[size_t(i)] ? BYTE(b.fsState | TBSTATE_WRAP) : BYTE(b.fsState & ~TBSTATE_WRAP);
    if (fsState != b.fsState) SendMessage(TB_SETSTATE, WPARAM(b.idCommand), MAKELPARAM(fsState, 0));
  }
  CSize size(0, 0);
  for (int i = 0; i < m_nCount; ++i) {
    CRect rect;
    GetItemRect(i, &rect);
    size.cx = std::max<int>(size.cx, rect.right);
    size.cy = std::max<int>(size.cy, rect.bottom);
  }
  if (m_nCount == 0) size = bHorz ? CSize(0, m_sizeButton.cy) : CSize(m_sizeButton.cx, 0);
  // The borders and the gripper around the buttons.
  CRect rectInside(0, 0, 0, 0);
  CalcInsideRect(rectInside, bHorz);
  size.cx -= rectInside.Width();
  size.cy -= rectInside.Height();
  return size;
}

CSize CToolBar::CalcLayoutForHeight(int nHeight) {
  const std::vector<int> widths = ButtonWidths(*this);
  int total = 0, widest = 1;
  for (int w : widths) total += w, widest = std::max(widest, w);
  CRect rectInside(0, 0, 0, 0);
  CalcInsideRect(rectInside, TRUE);
  const int cyRows = nHeight + rectInside.Height();
  CRect first;
  GetItemRect(0, &first);
  const int cyRow = std::max<int>(first.Height(), 1);
  // Rows only grow as the width shrinks: the narrowest width whose rows still fit.
  int nWidth = total;
  for (int w = total - 1; w >= widest; --w) {
    int rows = 0;
    WrapToWidth(widths, w, &rows);
    if (rows * cyRow > cyRows) break;
    nWidth = w;
  }
  return CalcLayout(TRUE, std::max(nWidth, 1));
}

CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  CSize size = CalcLayout(bHorz);
  if (bStretch) (bHorz ? size.cx : size.cy) = 32767;
  return size;
}

CSize CToolBar::CalcDynamicLayout(int nLength, DWORD nMode) {
  // Docked left or right it stands up; docked along the top or bottom it lies along its edge.
  if (nMode & (LM_HORZDOCK | LM_VERTDOCK))
    return CalcFixedLayout((nMode & LM_STRETCH) != 0, (nMode & LM_VERTDOCK) == 0);
  if ((m_dwStyle & CBRS_SIZE_DYNAMIC) == 0 && (nMode & LM_MRUWIDTH) == 0 && nLength == -1)
    return CalcFixedLayout((nMode & LM_STRETCH) != 0, (nMode & LM_HORZ) != 0);
  // Floating: rows that fit the last width the user gave it, or the length asked for.
  CSize size;
  if ((nMode & LM_MRUWIDTH) || nLength == -1) {
    size = CalcLayout(TRUE, int(m_nMRUWidth));
  } else if (nMode & LM_LENGTHY) {
    size = CalcLayoutForHeight(nLength);
  } else {
    // nLength is the outer width; the rows get what the borders leave.
    CRect rectInside(0, 0, 0, 0);
    CalcInsideRect(rectInside, TRUE);
    size = CalcLayout(TRUE, std::max(1, nLength + rectInside.Width()));
  }
  if (nMode & LM_COMMIT) m_nMRUWidth = UINT(size.cx);
  return size;
}

void CToolBar::OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle) {
  CControlBar::OnBarStyleChange(dwOldStyle, dwNewStyle);
  // The borders and the gripper are non-client: a new side or floating remakes them.
  if (m_hWnd != nullptr && ((dwOldStyle ^ dwNewStyle) & (CBRS_ALIGN_ANY | CBRS_BORDER_ANY | CBRS_FLOATING | CBRS_GRIPPER)))
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  CToolCmdUI state;
  state.m_pOther = this;
  state.m_nIndexMax = UINT(m_nCount);
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    TBBUTTON b;
    GetButton(int(state.m_nIndex), &b);
    if (b.fsStyle & TBSTYLE_SEP) continue;
    state.m_nID = UINT(b.idCommand);
    // A command the bar itself handles (one of its own buttons' menus) needs no frame.
    if (CWnd::OnCmdMsg(state.m_nID, int(CN_UPDATE_COMMAND_UI), &state, nullptr)) continue;
    state.DoUpdate(pTarget, bDisableIfNoHndler);
  }
}

INT_PTR CToolBar::OnToolHitTest(CPoint point, tagTOOLINFO*) const {
  for (int i = 0; i < m_nCount; ++i) {
    CRect rect;
    GetItemRect(i, &rect);
    if (!rect.PtInRect(point)) continue;
    UINT nID = GetItemID(i);
    return nID == 0 ? -1 : INT_PTR(nID);  // a separator is the bar's own space
  }
  return -1;
}

// ---- Painting: the control draws the buttons, the bar its borders and gripper ----

void CToolBar::OnPaint() { Default(); }

void CToolBar::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* lpncsp) {
  CRect rect(0, 0, 0, 0);
  CalcInsideRect(rect, IsHorzNow());
  lpncsp->rgrc[0].left += rect.left;
  lpncsp->rgrc[0].top += rect.top;
  lpncsp->rgrc[0].right += rect.right;
  lpncsp->rgrc[0].bottom += rect.bottom;
  // A bar narrower than its borders keeps an empty client area, never a negative one.
  if (lpncsp->rgrc[0].right < lpncsp->rgrc[0].left) lpncsp->rgrc[0].right = lpncsp->rgrc[0].left;
  if (lpncsp->rgrc[0].bottom < lpncsp->rgrc[0].top) lpncsp->rgrc[0].bottom = lpncsp->rgrc[0].top;
}

void AfxPaintBarNonClient(CControlBar* pBar);  // ControlBar.cpp

void CToolBar::OnNcPaint() { AfxPaintBarNonClient(this); }

BOOL CToolBar::OnEraseBkgnd(CDC*) { return BOOL(Default()); }

// ---- Fly-by prompts ----

void CToolBar::SetFlyby(UINT nID) {
  if (nID == m_nFlybyID) return;
  m_nFlybyID = nID;
  if (CWnd* pOwner = GetBarOwner(); pOwner != nullptr && pOwner != this)
    pOwner->SendMessage(WM_SETMESSAGESTRING, nID != 0 ? nID : AFX_IDS_IDLEMESSAGE);
}

void CToolBar::OnMouseMove(UINT, CPoint pt) {
  if (m_dwStyle & CBRS_FLYBY) {
    INT_PTR nHit = OnToolHitTest(pt, nullptr);
    SetFlyby(nHit > 0 ? UINT(nHit) : 0);
    // Told when the mouse leaves, to take the prompt back.
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
    ::TrackMouseEvent(&track);
  }
  Default();
}

void CToolBar::OnMouseLeave() {
  SetFlyby(0);
  Default();
}

BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_NCCALCSIZE()
  ON_WM_NCPAINT()
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()
