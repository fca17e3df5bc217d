/*
 * Shows up to ten label and value pairs in a small window beside a chart and lets the user drag or
 * collapse it. SetData takes in texts, layout bits and a record and invalidates the window; the
 * next paint runs through Paint to DrawPanel, which draws labels on even rows and values on odd
 * ones. Layout and state share m_nFlags, the low bits choosing the rows and 0xFF00 holding the
 * fixed and collapsed states. Create must come before SetData, since it ends in SizeToContent,
 * which measures the line height that SetLayout multiplies. Keys are forwarded to the main top
 * window or the current page.
 */
#include "views/pageview/CutPageBox.h"

#include <cstdlib>

#include "app/mainframe/MainFrame.h"
#include "app/res/resource.h"
#include "app/views/KPBaseView.h"
#include "views/pageview/ViewCutPage.h"
#include "chartlib/display/PublicData.h"
#include "controls/periphery/BufferedDC.h"
#include "controls/buttons/QevButton.h"
#include "core/securities/StockRecord.h"
#include "frames/DataSideServices.h"
#include "frames/KeyboardWizard.h"
#include "frames/KPChildFrame.h"

namespace {

constexpr char kClassName[] = "CCutPageBox";
constexpr UINT kBoxCursor = IDC_PAGE_BOX;
constexpr UINT kPinButtonId = 101;
constexpr UINT kPinOnBitmap = IDB_PAGE_BOX_PIN_ON;
constexpr UINT kPinOffBitmap = IDB_PAGE_BOX_PIN_OFF;
// Width at creation; SizeToContent replaces it with the measured text width before Create returns.
constexpr int kInitialWidth = 71;
constexpr int kTopGap = 30;
constexpr int kCornerSize = 16;
constexpr int kCollapsedWidth = 30;
constexpr int kCollapsedHeight = 20;
constexpr int kImageCollapsed = 100;
constexpr int kImageExpanded = 99;
const LPARAM kKeyLParam = LPARAM(0xFFFF0000u);

// Catalogue ids of the display options the box reads.
constexpr short kBackgroundColour = 4;
constexpr short kLabelColour = 5;
constexpr short kVolumeColour = 12;
constexpr short kTimeColour = 15;
constexpr short kFrameColour = 21;
constexpr short kBoxFont = 2015;
constexpr COLORREF kYellow = RGB(255, 255, 0);

// Looks a display option up in the public data; while there is no public data the fallback is
// used, so the box can be painted without it.
COLORREF Colour(short id, COLORREF fallback) {
  CPublicData* pData = GetPublicData();
  return pData ? pData->GetColorOf(id, fallback) : fallback;
}

// Null when the public data or its font entry is missing; callers then leave the font already
// selected in their DC.
CFont* BoxFont() {
  CPublicData* pData = GetPublicData();
  FontItem* pItem = pData ? pData->FindListEntry(kBoxFont) : nullptr;
  return pItem ? pItem->font : nullptr;
}

// FALSE for a null pointer and also for a CWnd object whose window was never created or has been
// destroyed.
BOOL IsLiveBox(const CWnd* pWnd) { return pWnd && ::IsWindow(pWnd->GetSafeHwnd()); }

// The labels of the even rows, by row / 2.
const char* const kKLineLabels[] = {
    "\xCA\xB1\xBC\xE4",  // 时间
    "\xBF\xAA\xC5\xCC",  // 开盘
    "\xD7\xEE\xB8\xDF",  // 最高
    "\xD7\xEE\xB5\xCD",  // 最低
    "\xCA\xD5\xC5\xCC",  // 收盘
    "\xD7\xDC\xC1\xBF",  // 总量
    "\xBD\xF0\xB6\xEE",  // 金额
    "\xD5\xC7\xB5\xF8",  // 涨跌
    "\xBB\xBB\xCA\xD6",  // 换手
};
// Indexed by item, so only 0 to 8 are valid; DrawPanel handles item 9 before it reaches the
// tables. Entry 4 also serves as the label of item 3 in the index layout.
const char* const kQuoteLabels[] = {
    "\xCA\xB1\xBC\xE4",  // 时间
    "\xD7\xEE\xD0\xC2",  // 最新
    "\xD5\xC7\xB5\xF8",  // 涨跌
    "\xBE\xF9\xBC\xDB",  // 均价
    "\xCA\xD6\xCA\xFD",  // 手数
    "\xD7\xDC\xC1\xBF",  // 总量
    "\xBD\xF0\xB6\xEE",  // 金额
    "\xD5\xC7\xB5\xF8",  // 涨跌
    "\xBB\xBB\xCA\xD6",  // 换手
};
constexpr char kIndexLabel[] = "\xD6\xB8\xCA\xFD";  // 指数
constexpr char kTickLabel[] = "\xCC\xF8\xB6\xAF\xC1\xBF";  // 跳动量
constexpr char kNetValueLabel[] = "\xBE\xBB\xD6\xB5";  // 净值
constexpr char kInterestLabel[] = "\xC0\xFB\xCF\xA2";  // 利息
constexpr char kFixedDisplay[] = "\xB9\xCC\xB6\xA8\xCF\xD4\xCA\xBE";  // 固定显示

}  // namespace

IMPLEMENT_DYNCREATE(CCutPageBox, CWnd)

BEGIN_MESSAGE_MAP(CCutPageBox, CWnd)
  ON_WM_CREATE()
  ON_COMMAND(kPinButtonId, OnPinButton)
  ON_WM_DESTROY()
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
  ON_WM_RBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_CHAR()
  ON_WM_KEYDOWN()
  ON_WM_SYSKEYDOWN()
  ON_WM_SYSCOMMAND()
  ON_WM_MOUSEMOVE()
  ON_WM_MOVING()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CCutPageBox::CCutPageBox() : CCutPageBox(nullptr, FALSE) {}

// Only a child box takes pParent as its parent view; a popup box gets one later through SetLayout.
// Fixed display starts switched on, and OnCreate picks the pin bitmap from that bit.
CCutPageBox::CCutPageBox(CWnd* pParent, BOOL bChild) {
  m_texts.SetSize(9);
  m_bChild = bChild ? 1 : 0;
  m_pRecord = new StockRecord;
  m_pParentView = bChild ? pParent : nullptr;
  RegisterBoxClass(pParent != nullptr);
  m_nFlags |= BOXSTATE_FIXED;
}

CCutPageBox::~CCutPageBox() {
  // The window goes first, while this is still a CCutPageBox: left to the CWnd destructor,
  // OnDestroy would no longer be reached. The button object must also outlive its window.
  if (GetSafeHwnd()) DestroyWindow();
  delete m_pPinButton;
  delete m_pRecord;
  delete m_pBackBrush;
}

void CCutPageBox::RegisterBoxClass(BOOL bWithParent) {
  delete m_pBackBrush;
  m_pBackBrush = new CBrush;
  m_pBackBrush->CreateSolidBrush(bWithParent ? Colour(kBackgroundColour, RGB(0, 0, 0)) : RGB(0, 0, 0));
  WNDCLASS wc{};
  HINSTANCE hInstance = AfxGetInstanceHandle();
  // The class is registered once per process, so a later box makes its own brush and returns here.
  if (::GetClassInfo(hInstance, kClassName, &wc)) return;
  wc.lpfnWndProc = ::DefWindowProc;
  wc.hInstance = hInstance;
  wc.hCursor = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(kBoxCursor));
  if (!wc.hCursor) wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(m_pBackBrush->GetSafeHandle());
  wc.lpszClassName = kClassName;
  if (!AfxRegisterClass(&wc)) AfxThrowResourceException();
}

BOOL CCutPageBox::Create(CWnd* pOwner, CWnd* pParent, LPCSTR lpszWindowName) {
  m_pOwnerWnd = pOwner ? pOwner : CWnd::GetDesktopWindow();
  CRect rc;
  DWORD dwStyle;
  // A child box is placed in the client coordinates of pParent, a popup box in screen coordinates.
  if (m_bChild) {
    if (pParent) pParent->GetClientRect(&rc);
    dwStyle = WS_CHILD | WS_CLIPSIBLINGS;
  } else {
    if (pParent) pParent->GetWindowRect(&rc);
    dwStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_BORDER;
  }
  // The bottom works out as rc.bottom: for a parent area from 100 to 500 the box runs from 130 to
  // 500, until SizeToContent gives it its real height.
  const CRect rcBox(rc.left, rc.top + kTopGap, rc.left + kInitialWidth, rc.top + kTopGap + (rc.Height() - kTopGap));
  HWND hParent = m_pOwnerWnd->GetSafeHwnd();
  BOOL bCreated;
  if (m_bChild)
    bCreated = CWnd::Create(kClassName, lpszWindowName, dwStyle, rcBox, m_pOwnerWnd, 0);
  else
    bCreated = CreateEx(0, kClassName, lpszWindowName, dwStyle, rcBox, CWnd::FromHandle(hParent), 0);
  if (!bCreated) return FALSE;
  if (CFont* pFont = BoxFont()) SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont->GetSafeHandle()), 0);
  // Neither style has WS_VISIBLE, and TRUE keeps the box hidden while it is measured; ShowBox
  // reveals it later.
  SizeToContent(TRUE);
  return TRUE;
}

int CCutPageBox::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  m_pPinButton = new CQevButton;
  // A failed button does not fail the box: OnCreate still returns 0, and OnPinButton checks that
  // the button has a window.
  if (m_pPinButton->Create("", WS_CHILD | BS_OWNERDRAW, m_rcPinButton, this, kPinButtonId)) {
    m_pPinButton->SetBitmaps((m_nFlags & BOXSTATE_FIXED) ? kPinOnBitmap : kPinOffBitmap);
    m_pPinButton->SetTooltipText(kFixedDisplay);
    m_pPinButton->ShowWindow(SW_HIDE);
  }
  return 0;
}

void CCutPageBox::OnPinButton() {
  // The bit lies in BOXSTATE_MASK, so it survives the layout changes made by SetData.
  m_nFlags ^= BOXSTATE_FIXED;
  if (IsLiveBox(m_pPinButton)) m_pPinButton->SetBitmaps((m_nFlags & BOXSTATE_FIXED) ? kPinOnBitmap : kPinOffBitmap);
}

void CCutPageBox::OnDestroy() {
  KillTimer(reinterpret_cast<UINT_PTR>(this));
  CWnd::OnDestroy();
}

// The first matching bit wins, so BOXLAYOUT_KLINE gives 18 lines even when others are set.
// BOXLAYOUT_TWENTY covers two bits and either is enough: BOXLAYOUT_NET_VALUE (0x10) alone already
// means 20 lines.
int CCutPageBox::LayoutLines(DWORD dwFlags) {
  if (dwFlags & BOXLAYOUT_KLINE) return 18;
  if (dwFlags & BOXLAYOUT_TEN) return 10;
  if (dwFlags & BOXLAYOUT_TWENTY) return 20;
  if (dwFlags & (BOXLAYOUT_INDEX | BOXLAYOUT_FUTURES)) return 8;
  return 0;
}

int CCutPageBox::ContentLines(DWORD dwFlags) {
  if (dwFlags & BOXLAYOUT_KLINE) return 18;
  if (dwFlags & BOXLAYOUT_TEN) return 10;
  if (dwFlags & BOXLAYOUT_INDEX) return 8;
  return 1;
}

void CCutPageBox::SetData(const CStringArray* pTexts, const StockRecord* pRecord, DWORD dwFlags, CWnd* pOwner,
                          LPARAM /*lExtra*/) {
  if (!GetSafeHwnd()) return;
  SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (!pTexts || pTexts->GetSize() == 0) {
    if (IsWindowVisible()) ShowBox(FALSE);
    return;
  }
  CWnd* pMain = AfxGetMainWnd();
  // While the main window is hidden or minimised nothing is taken over: texts, layout and record
  // keep their previous values.
  if (pMain && (!pMain->IsWindowVisible() || pMain->IsIconic())) return;
  SetLayout(dwFlags, pOwner);
  if (!IsWindowVisible()) ShowBox(TRUE);
  // GetTexts hands out m_texts itself, so a caller may pass the box its own array; copying it onto
  // itself is avoided.
  if (pTexts != &m_texts) m_texts.Copy(*pTexts);
  // Without a record the previous copy stays.
  if (pRecord) *m_pRecord = *pRecord;
  InvalidateRect(nullptr, FALSE);
}

void CCutPageBox::SetLayout(DWORD dwFlags, CWnd* pOwner) {
  // The view is taken over even when dwFlags carries no layout bits and the call ends at the next
  // line.
  if (pOwner && pOwner != m_pParentView) m_pParentView = pOwner;
  if (!(dwFlags & BOXLAYOUT_MASK)) return;
  // State bits come from the box, never from the caller: with m_nFlags at 0x101, a call with 0x204
  // gives 0x104, a fixed K-line box that is not collapsed.
  m_nFlags = (dwFlags & ~BOXSTATE_MASK) | (m_nFlags & BOXSTATE_MASK);
  // The 2 extra pixels are the margin SizeToContent adds as well: 18 lines of 12 pixels make a
  // height of 218.
  const int nHeight = m_nLineHeight * LayoutLines(dwFlags) + 2;
  if (!m_pParentView || !GetSafeHwnd()) return;
  CRect rc;
  GetWindowRect(&rc);
  if (rc.Height() != nHeight)
    SetWindowPos(nullptr, 0, 0, rc.Width(), nHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Sets m_nTextWidth and m_nLineHeight as well as the window size. Only the value texts are
// measured, not the labels. With bKeepHidden a hidden box stays hidden; without it a change of
// size also shows the box.
void CCutPageBox::SizeToContent(BOOL bKeepHidden) {
  if (!GetSafeHwnd()) return;
  CClientDC dc(this);
  CFont* pFont = BoxFont();
  CFont* pOld = pFont ? dc.SelectObject(pFont) : nullptr;
  int nWidest = 0;
  for (INT_PTR i = 0; i < m_texts.GetSize(); ++i) {
    const CSize size = dc.GetTextExtent(m_texts[i]);
    if (size.cx > nWidest) nWidest = size.cx;
  }
  // The box is never narrower than a date.
  const CSize sample = dc.GetTextExtent("19990909");
  if (sample.cx > nWidest) nWidest = sample.cx;
  m_nTextWidth = nWidest;
  m_nLineHeight = sample.cy;
  if (pOld) dc.SelectObject(pOld);
  const CSize size(m_nTextWidth + 2, m_nLineHeight * ContentLines(m_nFlags) + 2);
  CRect rc;
  GetWindowRect(&rc);
  // At an unchanged size the call ends here, so the box is not shown either, even with bKeepHidden
  // FALSE.
  if (rc.Size() == size) return;
  UINT nFlags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
  if (!(bKeepHidden && !IsWindowVisible())) nFlags |= SWP_SHOWWINDOW;
  SetWindowPos(nullptr, 0, 0, size.cx, size.cy, nFlags);
}

void CCutPageBox::ShowBox(BOOL bShow) {
  if (!GetSafeHwnd()) return;
  const BOOL bVisible = IsWindowVisible();
  if (bShow && !bVisible) {
    // Shown without activation, so the keyboard focus stays where the user is working.
    ShowWindow(SW_SHOWNOACTIVATE);
    SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  } else if (!bShow && bVisible) {
    ShowWindow(SW_HIDE);
  }
  // Asks Windows instead of trusting bShow: a child box inside a hidden parent still counts as not
  // visible, and m_bShown then stays 0.
  const BYTE bNow = IsWindowVisible() ? 1 : 0;
  if (bNow != m_bShown) Invalidate();
  m_bShown = bNow;
}

// Reads the number as month, day, hour and minute in pairs of digits: 3151030 gives "0315" and
// "1030". Anything above 12319999, such as 20240105, is a full date and returns FALSE. A null or
// empty text counts as 0 and gives "0000" twice.
BOOL CCutPageBox::SplitKLineTime(LPCSTR pszText, CString& strDay, CString& strTime) {
  const long n = std::strtol(pszText ? pszText : "", nullptr, 10);
  if (n > 12319999) return FALSE;
  strDay.Format("%04ld", n / 10000);
  strTime.Format("%04ld", n % 10000);
  return TRUE;
}

void CCutPageBox::DrawPanel(CDC* pDC, const CRect& rcPanel, int nFirstRow, int nRows) {
  if (!pDC || nRows <= 0) return;
  CPublicData* pData = GetPublicData();
  // The mask 0x34 includes both bits of the 20-line layouts, so these use the K-line labels too.
  const BOOL bKLine = (m_nFlags & BOXLAYOUT_KLINE_LABELS) != 0;
  // Whole pixels only: 18 rows in a panel of 212 get 11 pixels each, and the remaining 14 stay
  // empty at the bottom.
  const int nRowHeight = rcPanel.Height() / nRows;
  const COLORREF crLabel = Colour(kLabelColour, RGB(229, 229, 229));
  for (int row = nFirstRow; row < nFirstRow + nRows; ++row) {
    const int y = rcPanel.top + 2 + (row - nFirstRow) * nRowHeight;
    // A label and its value share one item number: rows 6 and 7 are both item 3.
    const int item = row / 2;
    if (row % 2 == 0) {
      const char* pszLabel;
      // Tested before the tables, which end at item 8; only the 20-line layouts have rows 18 and
      // 19 that lead here.
      if (item == 9)
        pszLabel = (m_nFlags & BOXLAYOUT_NET_VALUE) ? kNetValueLabel : kInterestLabel;
      else if (item > 9)
        continue;
      else if (bKLine)
        pszLabel = kKLineLabels[item];
      else if (item == 1 && (m_nFlags & BOXLAYOUT_INDEX))
        pszLabel = kIndexLabel;
      else if (item == 3 && (m_nFlags & BOXLAYOUT_INDEX))
        pszLabel = kQuoteLabels[4];
      else if (item == 3 && (m_nFlags & BOXLAYOUT_FUTURES))
        pszLabel = kTickLabel;
      else
        pszLabel = kQuoteLabels[item];
      pDC->SetTextColor(crLabel);
      pDC->TextOut(rcPanel.left + 1, y, pszLabel);
      continue;
    }
    // Fewer texts than the layout has rows is allowed: the label stays and its value is left
    // blank.
    if (item >= m_texts.GetSize()) continue;
    const CString& text = m_texts[item];
    // Paint moves the panel in from the client edge; at a client width of 71 it ends at 67 and
    // values end at 69.
    const int xRight = rcPanel.right + 2;
    if (item == 0) {
      if (text.IsEmpty()) continue;
      CString strDay, strTime;
      if (bKLine && SplitKLineTime(text, strDay, strTime)) {
        // Month and day at the right edge less the whole text, hour and minute in yellow.
        const int nFull = pDC->GetTextExtent(text).cx;
        pDC->SetTextColor(Colour(kTimeColour, RGB(255, 255, 255)));
        pDC->TextOut(xRight - nFull, y, strDay);
        pDC->SetTextColor(kYellow);
        const int nHalf = nFull / 2;
        pDC->TextOut(xRight - nHalf, y, strTime);
        continue;
      }
      const int cx = pDC->GetTextExtent(text).cx;
      pDC->SetTextColor(Colour(kTimeColour, RGB(255, 255, 255)));
      pDC->TextOut(xRight - cx, y, text);
      continue;
    }
    // Volumes in their fixed colour; every other value by its sign.
    const BOOL bFixed = !bKLine && (item == 4 || (item == 3 && (m_nFlags & BOXLAYOUT_INDEX)));
    const COLORREF colour = bFixed ? Colour(kVolumeColour, RGB(0, 196, 196)) : COLORREF(-1);
    if (pData) {
      pData->DrawValueText(pDC, text, xRight, y, colour, FALSE, TRUE, FALSE, TRUE, xRight, y + nRowHeight, 0,
                           COLORREF(-1));
    } else {
      // Without public data there is no colouring by sign; the value keeps the label colour set on
      // the row before.
      pDC->TextOut(xRight - pDC->GetTextExtent(text).cx, y, text);
    }
  }
}

void CCutPageBox::Paint(CDC* pDC) {
  CRect rc;
  GetClientRect(&rc);
  CBufferedDC buffer(pDC->GetSafeHdc(), rc);
  CDC* pDraw = CDC::FromHandle(buffer);
  auto* pView = dynamic_cast<CKPBaseView*>(m_pParentView);
  // A live parent view of the right class paints its own background into the box; otherwise a
  // plain fill is used.
  if (IsLiveBox(m_pParentView) && pView) {
    pView->DrawBackground(pDraw, &rc);
  } else {
    pDraw->FillSolidRect(&rc, Colour(kBackgroundColour, RGB(0, 0, 0)));
  }
  const COLORREF crFrame = Colour(kFrameColour, RGB(0, 0, 128));
  pDraw->Draw3dRect(&rc, crFrame, crFrame);
  pDraw->SetBkMode(TRANSPARENT);
  CFont* pFont = BoxFont();
  CFont* pOld = pFont ? pDraw->SelectObject(pFont) : nullptr;
  // A collapsed box draws no rows, just background, frame and corner glyph.
  if (!(m_nFlags & BOXSTATE_COLLAPSED)) {
    CRect rcPanel(rc);
    rcPanel.DeflateRect(3, 3);
    rcPanel.OffsetRect(-1, 0);
    int nRows;
    if (m_nFlags & BOXLAYOUT_KLINE)
      nRows = 18;
    else if (m_nFlags & BOXLAYOUT_INDEX)
      nRows = 8;
    else if (m_nFlags & BOXLAYOUT_TWENTY)
      nRows = 20;
    else
      nRows = (m_nFlags & BOXLAYOUT_FUTURES) ? 8 : 10;
    DrawPanel(pDraw, rcPanel, 0, nRows);
  }
  if (pOld) pDraw->SelectObject(pOld);
  CPublicData* pData = GetPublicData();
  if (pData && pData->m_pPictureList && pData->m_pPictureList->GetSafeHandle()) {
    const int nImage = (m_nFlags & BOXSTATE_COLLAPSED) ? kImageCollapsed : kImageExpanded;
    pData->m_pPictureList->Draw(pDraw, nImage, CPoint(rc.right - kCornerSize, rc.top), ILD_TRANSPARENT);
  }
}

void CCutPageBox::OnPaint() {
  CPaintDC dc(this);
  Paint(&dc);
}

void CCutPageBox::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  // Frame and corner glyph hang on the right and bottom edges, so the whole box is redrawn, not
  // just the newly exposed strip.
  Invalidate();
}

// Serves both the click test and the cursor choice, and matches the place where Paint draws the
// glyph: at a client width of 71 it covers x from 55 to 70.
CRect CCutPageBox::CornerRect() const {
  CRect rc;
  GetClientRect(&rc);
  return CRect(rc.right - kCornerSize, rc.top, rc.right, rc.top + kCornerSize);
}

void CCutPageBox::ToggleCollapsed() {
  CRect rcWindow;
  GetWindowRect(&rcWindow);
  CWnd* pParent = GetParent();
  if (m_bChild && pParent) pParent->ScreenToClient(&rcWindow);
  if (!(m_nFlags & BOXSTATE_COLLAPSED)) {
    // The remembered rectangle: in the parent view's client coordinates for a child box.
    if (m_bChild)
      m_rcExpanded = rcWindow;
    else
      GetClientRect(&m_rcExpanded);
    m_nFlags |= BOXSTATE_COLLAPSED;
    // The collapsed size still holds the 16-pixel corner, so the same click expands the box again.
    SetWindowPos(nullptr, 0, 0, kCollapsedWidth, kCollapsedHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    m_nFlags &= ~BOXSTATE_COLLAPSED;
    // Only the remembered size is used; SWP_NOMOVE leaves the box where it was dragged while
    // collapsed.
    SetWindowPos(nullptr, 0, 0, m_rcExpanded.Width(), m_rcExpanded.Height(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  Invalidate();
}

void CCutPageBox::OnButtonDown(UINT message, UINT nFlags, CPoint point) {
  // A click on the corner, with either button, is used up here and starts no drag.
  if (CornerRect().PtInRect(point)) {
    ToggleCollapsed();
    return;
  }
  if (message == WM_LBUTTONDOWN)
    CWnd::OnLButtonDown(nFlags, point);
  else
    CWnd::OnRButtonDown(nFlags, point);
  // The box is dragged by its body.
  PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}

void CCutPageBox::OnLButtonDown(UINT nFlags, CPoint point) { OnButtonDown(WM_LBUTTONDOWN, nFlags, point); }
void CCutPageBox::OnRButtonDown(UINT nFlags, CPoint point) { OnButtonDown(WM_RBUTTONDOWN, nFlags, point); }

void CCutPageBox::OnLButtonUp(UINT nFlags, CPoint point) {
  CWnd::OnLButtonUp(nFlags, point);
  CKPChildFrame* pFrame = GetActiveChildFrame();
  if (!pFrame) return;
  // Clicking the box hands activation back to the current page of the active frame.
  if (CViewCutPage* pPage = pFrame->GetCurrentCutPage()) pFrame->SetActiveView(pPage, TRUE);
}

// The character goes to the keyboard wizard as a hand-built message with just window, message and
// character filled in.
void CCutPageBox::OnChar(UINT nChar, UINT, UINT) {
  CKPChildFrame* pFrame = GetActiveChildFrame();
  if (!pFrame) return;
  MSG msg{};
  msg.hwnd = m_hWnd;
  msg.message = WM_CHAR;
  msg.wParam = nChar;
  ::ShowKeyboardWizardForKey(pFrame, &msg);
}

// The main top window comes first and takes the focus; bActivatePage matters only in the fallback
// to the current page. Without either the key is dropped. The receiver gets the fixed kKeyLParam
// in place of the original repeat count and key flags.
void CCutPageBox::GiveKeyAway(UINT message, UINT nChar, BOOL bActivatePage) {
  CWnd* pTarget = GetMainTopWindow();
  if (IsLiveBox(pTarget)) {
    pTarget->SetFocus();
  } else {
    CKPChildFrame* pFrame = GetActiveChildFrame();
    CViewCutPage* pPage = pFrame ? pFrame->GetCurrentCutPage() : nullptr;
    if (!pPage) return;
    if (bActivatePage) pFrame->SetActiveView(pPage, TRUE);
    pTarget = pPage;
  }
  pTarget->SendMessage(message, nChar, kKeyLParam);
}

void CCutPageBox::OnKeyDown(UINT nChar, UINT, UINT) { GiveKeyAway(WM_KEYDOWN, nChar, TRUE); }
// A system key also arrives as WM_KEYDOWN, but the page is not activated for it.
void CCutPageBox::OnSysKeyDown(UINT nChar, UINT, UINT) { GiveKeyAway(WM_KEYDOWN, nChar, FALSE); }

void CCutPageBox::OnSysCommand(UINT nID, LPARAM lParam) {
  // Restore acts on the active child frame, which is maximised, and not on the box.
  if (nID == SC_RESTORE) {
    if (CKPChildFrame* pFrame = GetActiveChildFrame()) pFrame->ShowWindow(SW_SHOWMAXIMIZED);
    return;
  }
  CWnd::OnSysCommand(nID, lParam);
}

void CCutPageBox::OnMouseMove(UINT nFlags, CPoint point) {
  if (m_pPinButton) {
    HCURSOR hCursor = nullptr;
    // Over the corner, or when the box cursor cannot be loaded, the arrow is used.
    if (!CornerRect().PtInRect(point)) hCursor = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(kBoxCursor));
    ::SetCursor(hCursor ? hCursor : ::LoadCursor(nullptr, IDC_ARROW));
  }
  CWnd::OnMouseMove(nFlags, point);
}

void CCutPageBox::OnMoving(UINT nSide, LPRECT lpRect) {
  CWnd::OnMoving(nSide, lpRect);
  if (m_bChild) {
    Invalidate();
    return;
  }
  CWnd* pMain = AfxGetMainWnd();
  if (!lpRect || !IsLiveBox(pMain)) return;
  // The box stays inside the main window's work area on the screen (its client area less
  // the docked bars); a left or top overflow is corrected before a right or bottom one.
  CRect rcArea;
  // reposQuery only calculates the area left by the docked bars and moves nothing.
  pMain->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, CWnd::reposQuery, &rcArea);
  if (rcArea.IsRectEmpty()) pMain->GetClientRect(&rcArea);
  pMain->ClientToScreen(&rcArea);
  // The rectangle is shifted, never resized: in an area from 0 to 800 a box at 780 to 851 moves to
  // 729 to 800. One wider than the area ends flush right, since that correction comes last.
  // Writing the result back through lpRect is what changes the drag.
  CRect rc(*lpRect);
  if (rc.left < rcArea.left) rc.OffsetRect(rcArea.left - rc.left, 0);
  if (rc.top < rcArea.top) rc.OffsetRect(0, rcArea.top - rc.top);
  if (rc.right > rcArea.right) rc.OffsetRect(rcArea.right - rc.right, 0);
  if (rc.bottom > rcArea.bottom) rc.OffsetRect(0, rcArea.bottom - rc.bottom);
  *lpRect = rc;
}

void CCutPageBox::OnTimer(UINT_PTR) {}
