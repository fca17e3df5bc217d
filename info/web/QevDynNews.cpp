// The news ticker's window: the shared resources, creation and destruction, the strip's layout,
// scrolling, painting, hit tests and the press loop.
#include "info/web/QevDynNews.h"

#include <algorithm>

#include "core/base/RegisteredMessages.h"
#include "controls/buttons/QevButton.h"
#include "core/base/Paths.h"
#include "core/connections/CommDataManager.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "info/web/DynNewsSettings.h"
#include "platform/win/Input.h"
#include "platform/win/TimerClock.h"

namespace {
// Provisional far end of an item's rectangle along the strip; MeasureOrDraw replaces it with the
// measured size.
constexpr int kFarEdge = 5000;
// Added once, after the last item, so the end of the strip and its wrapped start stay apart.
constexpr int kTailGap = 20;
constexpr int kButtonWidth = 17;
constexpr int kBandHeight = 20;
constexpr int kMinTimerInterval = 10;
constexpr DWORD kDragOpenLimit = 100;
constexpr UINT kImageBitmap = 28601;
constexpr COLORREF kImageMask = 0x808000;
constexpr UINT kOperationsBitmap = 10105;
constexpr UINT kWindowIcon = 10111;

// One instance serves every ticker, so a change made through one window, a pause for example,
// reaches them all. pDock and pPainter keep the first value given until CloseAllDynNews clears
// them.
struct DynNewsShared {
  BOOL bMade = FALSE;
  CFont* pFont = nullptr;
  CImageList images;
  HCURSOR hNormal = nullptr;
  HCURSOR hHand = nullptr;
  LPCSTR pszClass = nullptr;
  // CreateDynNews adds a ticker once it is laid out; DestroyAllDynNews or the destructor takes it
  // out.
  std::vector<CQevDynNews*> windows;
  CWnd* pMain = nullptr;
  CWnd* pDock = nullptr;
  DynNewsCaptionPainter pPainter = nullptr;
  CWnd* pOwner = nullptr;
  DynNewsFlags flags;
  // Not reset by CloseAllDynNews, so tickers made after a restart still get new ids.
  UINT nNextRequester = 1;
};

DynNewsShared& Shared() {
  static DynNewsShared s_shared;
  return s_shared;
}

// Made once per process: the font, the image list, the cursors and the window class.
void MakeSharedResources() {
  DynNewsShared& s = Shared();
  if (s.bMade) return;
  s.bMade = TRUE;
  // The font comes from the settings, so they must be loaded before this runs; the ticker's
  // constructor keeps that order.
  SetDynNewsFont(GetDynNewsSettings().m_font);
  s.images.Create(kImageBitmap, 16, 0, kImageMask);
  s.hNormal = ::LoadCursor(nullptr, IDC_ARROW);
  s.hHand = ::LoadCursor(nullptr, IDC_HAND);
  s.pszClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW);
}

// Makes the zero-sized popup on first use and never shows it. A floating ticker needs some owner
// window, and an owned popup gets no taskbar button of its own.
CWnd* HiddenOwner() {
  DynNewsShared& s = Shared();
  if (!s.pOwner) {
    s.pOwner = new CWnd;
    s.pOwner->CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr);
  }
  return s.pOwner;
}

// Windows destroys owned windows together with their owner, so this is called when no ticker is
// listed any more.
void DestroyHiddenOwner() {
  DynNewsShared& s = Shared();
  if (!s.pOwner) return;
  if (s.pOwner->GetSafeHwnd()) s.pOwner->DestroyWindow();
  delete s.pOwner;
  s.pOwner = nullptr;
}

BOOL IsHorizontal() { return !GetDynNewsSettings().IsVertical(); }

// Moves the rectangle without resizing it, on the primary monitor. On a 1920 by 1080 screen a 300
// by 26 rectangle lands at 810, 527.
void CentreOnScreen(CRect& rect) {
  const int cx = ::GetSystemMetrics(SM_CXSCREEN), cy = ::GetSystemMetrics(SM_CYSCREEN);
  rect.OffsetRect((cx - rect.Width()) / 2 - rect.left, (cy - rect.Height()) / 2 - rect.top);
}
}  // namespace

// ---- Process-wide ----

DynNewsFlags& GetDynNewsFlags() { return Shared().flags; }
const std::vector<CQevDynNews*>& GetDynNewsWindows() { return Shared().windows; }
CWnd* GetDynNewsMainWindow() { return Shared().pMain; }
CWnd* GetDynNewsDockParent() { return Shared().pDock; }
CWnd* GetDynNewsOwner() { return HiddenOwner(); }
CFont* GetDynNewsFont() { return Shared().pFont; }
// Null before the list is made and again after CloseAllDynNews.
CImageList* GetDynNewsImages() { return Shared().images.GetSafeHandle() ? &Shared().images : nullptr; }

// Builds the new font before dropping the old one. The old font is freed on failure too, so a
// pointer from GetDynNewsFont must not be kept across this call.
BOOL SetDynNewsFont(const LOGFONT& font) {
  DynNewsShared& s = Shared();
  auto* pFont = new CFont;
  if (!pFont->CreateFontIndirect(&font)) {
    delete pFont;
    delete s.pFont;
    s.pFont = nullptr;  // the ticker then draws with the device context's font
    return FALSE;
  }
  delete s.pFont;
  s.pFont = pFont;
  return TRUE;
}

int GetDynNewsPauseSeconds() {
  return ReadIniIntDefault("PauseTimeSec", "PauseTimeSec", 5, GetProgramProfileFile());
}

int GetDynNewsLineHeight(CWnd* pWnd) {
  // Without a window yet, the desktop's device context is good enough to measure text.
  CWnd* pFor = pWnd && pWnd->GetSafeHwnd() ? pWnd : CWnd::GetDesktopWindow();
  CClientDC dc(pFor);
  CFont* pOld = GetDynNewsFont() ? dc.SelectObject(GetDynNewsFont()) : nullptr;
  const int nHeight = dc.GetTextExtent("A", 1).cy + 8;
  if (pOld) dc.SelectObject(pOld);
  return nHeight;
}

CQevDynNews* CreateDynNews(CWnd* pDockParent, CWnd* pMainWnd, DynNewsCaptionPainter pPainter) {
  DynNewsShared& s = Shared();
  if (pMainWnd) s.pMain = pMainWnd;
  if (!s.pDock && pDockParent) s.pDock = pDockParent;
  if (!s.pPainter && pPainter) s.pPainter = pPainter;
  CWnd* pOwner = HiddenOwner();
  // The constructor loads the settings and makes the shared resources, so the settings and the
  // window class below may be used only after it.
  auto* pTicker = new CQevDynNews;
  DynNewsSettings& settings = GetDynNewsSettings();
  // Taken before the window exists, because OnWindowPosChanged writes m_rcFloat from then on.
  const BOOL bSaved = settings.HasFloatRect();
  CRect rect = bSaved ? CRect(settings.m_rcFloat) : CRect(0, 0, 300, 26);
  // Without a bar to dock in the ticker can only float.
  if (!s.pDock) settings.m_wFlags |= DYNNEWS_FLOATING;
  const BOOL bFloating = settings.IsFloating();
  BOOL bMade;
  if (bFloating)
    bMade = pTicker->CreateEx(WS_EX_TOPMOST, s.pszClass, "", WS_POPUP | WS_THICKFRAME, rect, pOwner, 0);
  else
    bMade = pTicker->CreateEx(0, s.pszClass, "", WS_CHILD | WS_VISIBLE, rect, s.pDock, 0);
  // CWnd does not delete itself when its window goes, so the object is freed here.
  if (!bMade) {
    delete pTicker;
    return nullptr;
  }
  // There are no items yet, so this only marks scrolling as on. LayoutStrip sees the mark and
  // restarts, which sets the real timer once items exist.
  pTicker->StartScrollTimer();
  if (bFloating) {
    if (!bSaved) {
      // The default height of 26 suits one row; a column gets four lines more. With a line height
      // of 24 that is 26 + 96 = 122 pixels.
      if (settings.IsVertical()) rect.bottom = rect.top + 26 + 4 * GetDynNewsLineHeight(pTicker);
      CentreOnScreen(rect);
      pTicker->MoveWindow(&rect);
    }
    pTicker->ShowWindow(SW_SHOW);
  }
  pTicker->RebuildItems();
  pTicker->LayoutStrip(nullptr);
  s.windows.push_back(pTicker);
  return pTicker;
}

// Tickers leave the shared list before they are destroyed, so code walking GetDynNewsWindows does
// not meet one that is half gone. The caller's pointer is dead afterwards.
void DestroyAllDynNews(CQevDynNews* pTicker) {
  SaveDynNewsSettings();
  std::vector<CQevDynNews*>& windows = Shared().windows;
  std::vector<CQevDynNews*> gone;
  if (pTicker) {
    auto it = std::find(windows.begin(), windows.end(), pTicker);
    if (it != windows.end()) windows.erase(it);
    gone.push_back(pTicker);
  } else {
    gone.swap(windows);
  }
  for (CQevDynNews* p : gone) {
    // The handle may already be null: with the list emptied, deleting the first ticker destroys
    // the hidden owner, and Windows takes the other floating tickers' windows with it.
    if (p->GetSafeHwnd()) p->DestroyWindow();
    delete p;
  }
}

// Stopping first and starting again makes each timer pick up the current interval; FALSE only
// stops them.
void RestartDynNewsTimers(BOOL bOn) {
  for (CQevDynNews* p : Shared().windows) {
    p->StopScrollTimer();
    if (bOn) p->StartScrollTimer();
  }
}

void CloseAllDynNews() {
  // Tickers go first because they still use the font, the images and the hidden owner released
  // below.
  DestroyAllDynNews(nullptr);
  DynNewsShared& s = Shared();
  DestroyHiddenOwner();
  delete s.pFont;
  s.pFont = nullptr;
  s.images.DeleteImageList();
  // Lets the next ticker's constructor make the font and the image list again.
  s.bMade = FALSE;
  s.pMain = s.pDock = nullptr;
  s.pPainter = nullptr;
  s.flags = DynNewsFlags();
}

// ---- The window ----

IMPLEMENT_DYNAMIC(CQevDynNews, CWnd)

BEGIN_MESSAGE_MAP(CQevDynNews, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_TIMER()
  ON_WM_SIZE()
  ON_WM_SIZING()
  ON_WM_WINDOWPOSCHANGED()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_RBUTTONDOWN()
  ON_WM_SETCURSOR()
  ON_BN_CLICKED(DYNNEWS_OPERATIONS_BUTTON, OnOperations)
  ON_REGISTERED_MESSAGE(g_nMsgCompileData, OnCompileData)
  ON_REGISTERED_MESSAGE(g_nMsgCommData, OnCommData)
END_MESSAGE_MAP()

CQevDynNews::CQevDynNews() {
  m_hIcon = AfxGetApp() ? AfxGetApp()->LoadIcon(kWindowIcon) : nullptr;
  // Must come before MakeSharedResources, which builds the font from these settings.
  LoadDynNewsSettings();
  // Replaces whatever step was loaded, for all tickers, since the settings record is shared: a
  // tick moves the strip by one pixel.
  GetDynNewsSettings().m_nStep = 1;
  MakeSharedResources();
  m_nRequesterId = Shared().nNextRequester++;
}

// Also covers a ticker deleted directly or one whose window was never made, so the list entry is
// looked up again and may be absent. The last ticker to go takes the hidden owner with it.
CQevDynNews::~CQevDynNews() {
  DynNewsShared& s = Shared();
  auto it = std::find(s.windows.begin(), s.windows.end(), this);
  if (it != s.windows.end()) s.windows.erase(it);
  if (s.windows.empty()) DestroyHiddenOwner();
  DeleteItems();
  FlushAnnouncements(TRUE);
  delete m_pStrip;
  delete m_pButton;
  if (m_hIcon) ::DestroyIcon(m_hIcon);
}

LRESULT CQevDynNews::SendToMain(UINT nMessage, WPARAM wParam, LPARAM lParam) {
  CWnd* pMain = Shared().pMain;
  // A main window that has been destroyed counts as none.
  if (!pMain || !::IsWindow(pMain->GetSafeHwnd())) return 0;
  return pMain->SendMessage(nMessage, wParam, lParam);
}

int CQevDynNews::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  m_pButton = new CQevButton;
  // The rectangle is only a starting value; OnSize places the button. If the button cannot be made
  // the ticker still opens, which is why later uses test its handle.
  if (m_pButton->Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(1, 0, 16, 16), this,
                        DYNNEWS_OPERATIONS_BUTTON)) {
    m_pButton->SetBitmaps(kOperationsBitmap);
    m_pButton->SetBorderStyle(CQevButton::BORDER_FLAT);
    m_pButton->SetTooltipText("\xB2\xD9\xD7\xF7");  // 操作
  }
  return 0;
}

void CQevDynNews::OnDestroy() {
  // Both timers are killed here while the window handle is still valid.
  StopScrollTimer();
  KillTimer(DYNNEWS_PAUSE_TIMER);
  if (m_pButton && m_pButton->GetSafeHwnd()) m_pButton->DestroyWindow();
  delete m_pButton;
  m_pButton = nullptr;
  CWnd::OnDestroy();
}

void CQevDynNews::StartScrollTimer() {
  if (m_nScrollTimer && GetSafeHwnd()) KillTimer(DYNNEWS_SCROLL_TIMER);  // the interval may have changed
  // Forgetting the old timer makes SyncScrollTimer set a new one with the current interval. An
  // interval of 0 leaves scrolling off.
  m_nScrollTimer = 0;
  m_bScrollOn = GetDynNewsSettings().m_nInterval != 0 && GetSafeHwnd();
  SyncScrollTimer();
}

void CQevDynNews::StopScrollTimer() {
  m_bScrollOn = FALSE;
  SyncScrollTimer();
}

// Brings the real timer in line with what is wanted: scrolling on, at least one item, and a
// window. Calling it again when nothing changed does nothing, so it can follow any change to the
// items.
void CQevDynNews::SyncScrollTimer() {
  const BOOL bWanted = m_bScrollOn && !m_items.empty() && GetSafeHwnd();
  if (bWanted && !m_nScrollTimer) {
    // A one-millisecond timer keeps a core busy for nothing the eye can follow.
    const int nInterval = std::max(GetDynNewsSettings().m_nInterval, kMinTimerInterval);
    m_nScrollTimer = SetTimer(DYNNEWS_SCROLL_TIMER, nInterval, nullptr);
  } else if (!bWanted && m_nScrollTimer) {
    if (GetSafeHwnd()) KillTimer(DYNNEWS_SCROLL_TIMER);
    m_nScrollTimer = 0;
  }
}

int CQevDynNews::GetLineHeight() { return GetDynNewsLineHeight(this); }

// Empty for a docked ticker, so the mouse handlers' grip tests then fail. A floating column uses
// its caption band left of the button, 0 to 283 in a client 300 wide; a floating row uses a
// 30-pixel square at its left end.
CRect CQevDynNews::GetGripRect() const {
  if (!GetDynNewsSettings().IsFloating() || !GetSafeHwnd()) return CRect(0, 0, 0, 0);
  CRect client;
  GetClientRect(&client);
  if (GetDynNewsSettings().IsVertical()) return CRect(client.left, 0, client.right - kButtonWidth, kBandHeight);
  return CRect(client.left, client.top, client.left + 30, client.top + 30);
}

DynNewsItem* CQevDynNews::ItemAtCenter() const {
  // Probes halfway across the area but only 3 pixels below its top, so in a column this finds the
  // topmost item, not the middle one. A gap there gives null.
  const int n = HitTest((m_rcArea.left + m_rcArea.right) / 2, m_rcArea.top + 3);
  return n >= 0 ? m_items[n] : nullptr;
}

// ---- Layout ----

void CQevDynNews::LayoutStrip(DynNewsItem* pKeep) {
  // Remembered so that the restart at the end can also give a timer to a strip that has just
  // received its first items.
  const BOOL bRan = IsScrolling();
  StopScrollTimer();
  const DynNewsSettings& settings = GetDynNewsSettings();
  const BOOL bHorizontal = IsHorizontal();
  // The size across the strip is fixed by the area; the size along it stays open until an item is
  // measured.
  const CRect start = bHorizontal ? CRect(0, 0, kFarEdge, m_rcArea.Height()) : CRect(0, 0, m_rcArea.Width(), kFarEdge);
  m_nPosition = 0;
  m_nLength = 0;
  CClientDC dc(GetSafeHwnd() ? this : CWnd::GetDesktopWindow());
  CFont* pOld = GetDynNewsFont() ? dc.SelectObject(GetDynNewsFont()) : nullptr;
  CRect next = start;
  for (size_t i = 0; i < m_items.size(); ++i) {
    DynNewsItem* pItem = m_items[i];
    pItem->m_rect = next;
    pItem->MeasureOrDraw(&dc, DYNNEWS_MEASURE);
    int nExtent;
    if (bHorizontal) {
      next.left = pItem->m_rect.right + settings.m_nGap;
      nExtent = pItem->m_rect.Width() + settings.m_nGap;
    } else {
      next.top = pItem->m_rect.bottom + settings.m_nGap;
      nExtent = pItem->m_rect.Height() + settings.m_nGap;
    }
    // Items 100 and 60 wide with a gap of 10 give 110 + 70 + 20 = 200. Keeping the first item
    // leaves the position at 110, where the second begins; keeping the last leaves it at 200,
    // which paints like 0.
    m_nLength += nExtent;
    if (i + 1 == m_items.size()) m_nLength += kTailGap;
    // Only the pointer is compared, so an item that is no longer in the list just leaves the
    // position at 0.
    if (pItem == pKeep) m_nPosition = m_nLength;
  }
  // Centres the row, judged by the last item: an area 26 high and an item 20 high give 3. The
  // offset is negative when the item is taller than the area. Items are drawn at the top of the
  // bitmap, and painting and hit tests apply the offset.
  if (bHorizontal && !m_items.empty()) m_nRowOffset = SHORT((m_rcArea.Height() - m_items.back()->m_rect.Height()) / 2);
  delete m_pStrip;
  m_pStrip = nullptr;
  const int cx = bHorizontal ? m_nLength : m_rcArea.Width();
  const int cy = bHorizontal ? m_rcArea.Height() : m_nLength;
  // With no items or no area there is no bitmap, and PaintStrip fills the area with the plain
  // colour.
  if (cx > 0 && cy > 0) {
    m_pStrip = new CBitmap;
    m_pStrip->CreateCompatibleBitmap(&dc, cx, cy);
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap* pOldBitmap = mem.SelectObject(m_pStrip);
    CFont* pOldMemFont = GetDynNewsFont() ? mem.SelectObject(GetDynNewsFont()) : nullptr;
    mem.FillSolidRect(0, 0, cx, cy, settings.m_crStrip);
    mem.SetBkMode(TRANSPARENT);
    for (DynNewsItem* pItem : m_items) pItem->MeasureOrDraw(&mem, bHorizontal ? DYNNEWS_HORIZONTAL : DYNNEWS_VERTICAL);
    if (pOldMemFont) mem.SelectObject(pOldMemFont);
    // A bitmap can be selected into only one device context at a time, and PaintStrip selects this
    // one into its own.
    mem.SelectObject(pOldBitmap);
  }
  if (pOld) dc.SelectObject(pOld);
  // Keeps the length usable as the divisor when TrackPress wraps a position.
  if (m_nLength == 0) m_nLength = 1;
  if (bRan) StartScrollTimer();
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// ---- Scrolling ----

void CQevDynNews::ScrollTick() {
  DynNewsFlags& flags = GetDynNewsFlags();
  const DynNewsSettings& settings = GetDynNewsSettings();
  const int nStep = settings.m_nStep;
  // The position runs from 1 to the length. With a length of 200, going forward 200 is followed by
  // 1, and going backward 1 is followed by 200. Positions 0 and 200 show the same picture, so the
  // wrap does not jump.
  if (flags.bMoving) {
    if (settings.m_nDirection == DYNNEWS_FORWARD) {
      m_nPosition += nStep;
      if (m_nPosition > m_nLength) m_nPosition = 1;
    } else {
      m_nPosition -= nStep;
      if (m_nPosition < 1) m_nPosition = m_nLength;
    }
  }
  // A row halts when an item is about to reach the edge it is moving to. Forward with step 1, an
  // item starting at 110 hits at position 109. Backward in an area 500 wide, an item ending at 559
  // hits at position 60. The first step after the pause leaves that range, so the same item does
  // not halt the row twice.
  if (IsHorizontal() && !flags.bPaused) {
    for (const DynNewsItem* pItem : m_items) {
      BOOL bHit;
      if (settings.m_nDirection == DYNNEWS_FORWARD) {
        const int d = m_nPosition - pItem->m_rect.left;
        bHit = -nStep <= d && d < 0;
      } else {
        const int d = m_rcArea.Width() - pItem->m_rect.right + m_nPosition;
        bHit = 0 < d && d <= nStep;
      }
      if (bHit) {
        flags.bPaused = TRUE;
        flags.bMoving = FALSE;
        // The flags are shared, so all tickers hold still, while the timer belongs to this window
        // and its OnTimer releases them. A pause of 5 seconds gives 5000 milliseconds.
        SetTimer(DYNNEWS_PAUSE_TIMER, UINT(GetDynNewsPauseSeconds()) * 1000, nullptr);
        break;
      }
    }
  }
  CPoint point;
  ::GetCursorPos(&point);
  ScreenToClient(&point);
  CPoint screen = point;
  ClientToScreen(&screen);
  // The second test rules out a window lying over the strip at that point, the operations button
  // included.
  if (m_rcArea.PtInRect(point) && CWnd::WindowFromPoint(screen) == this) {
    if (!GetGripRect().PtInRect(point)) {
      const int n = HitTest(point.x, point.y);
      if (n < 0) {
        ::SetCursor(Shared().hNormal);
        // Over a gap the strip moves on, unless a pause is still running.
        if (!flags.bPaused) flags.bMoving = TRUE;
      } else {
        // An item under the cursor holds the strip still so that it can be read and clicked.
        flags.bMoving = FALSE;
        ::SetCursor(Shared().hHand);
        m_rcHover = m_items[n]->m_rect;
      }
    }
    if (flags.bMoving) InvalidateRect(&m_rcArea, FALSE);
  } else if (flags.bPaused) {
    if (flags.bMoving) InvalidateRect(&m_rcArea, FALSE);
  } else {
    // The position was already handled above, so movement resumes with the next tick.
    flags.bMoving = TRUE;
    InvalidateRect(&m_rcArea, FALSE);
  }
}

void CQevDynNews::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == DYNNEWS_SCROLL_TIMER) {
    // A hidden ticker keeps its timer but neither moves nor repaints.
    if (IsWindowVisible()) ScrollTick();
  } else if (nIDEvent == DYNNEWS_PAUSE_TIMER) {
    DynNewsFlags& flags = GetDynNewsFlags();
    flags.bMoving = TRUE;
    flags.bPaused = FALSE;
    // Windows timers repeat; killing this one on its first message makes the pause a single wait.
    KillTimer(DYNNEWS_PAUSE_TIMER);
  } else {
    CWnd::OnTimer(nIDEvent);
  }
}

// ---- Painting ----

BOOL CQevDynNews::OnEraseBkgnd(CDC*) { return TRUE; }

void CQevDynNews::PaintStrip(CDC* pDC) {
  const DynNewsSettings& settings = GetDynNewsSettings();
  const int w = m_rcArea.Width(), h = m_rcArea.Height();
  if (w <= 0 || h <= 0) return;
  // The strip bitmap goes straight to the window in at most two pieces; only what they leave
  // is filled. A tick then costs about one copy of the area.
  const int x0 = m_rcArea.left, y0 = m_rcArea.top;
  int nCovered = 0;
  if (m_pStrip) {
    CDC strip;
    strip.CreateCompatibleDC(pDC);
    CBitmap* pOldStrip = strip.SelectObject(m_pStrip);
    // What is left of the strip from the position to its end. Length 200, position 150 and width
    // 120 give a first piece of 50 and a second of 70 from the strip's start.
    const int nRest = std::max(m_nLength - m_nPosition, 0);
    if (IsHorizontal()) {
      const int nFirst = std::min(nRest, w);
      // Limited to one whole strip: length 100, position 30 and width 300 give 70 + 100 = 170, and
      // the remaining 130 pixels are filled.
      const int nSecond = nRest < w ? std::min(w - nRest, m_nLength) : 0;
      // For an area 26 high, an offset of 3 copies 23 rows below a filled margin. An offset of -2
      // copies 26 rows starting 2 above the area, and the last 2 rows are filled.
      const int nBand = std::min(h - m_nRowOffset, h);
      if (m_nRowOffset > 0) pDC->FillSolidRect(x0, y0, w, m_nRowOffset, settings.m_crStrip);
      pDC->BitBlt(x0, y0 + m_nRowOffset, nFirst, nBand, &strip, m_nPosition, 0, SRCCOPY);
      if (nSecond > 0) pDC->BitBlt(x0 + nRest, y0 + m_nRowOffset, nSecond, nBand, &strip, 0, 0, SRCCOPY);
      if (m_nRowOffset < 0) pDC->FillSolidRect(x0, y0 + h + m_nRowOffset, w, -m_nRowOffset, settings.m_crStrip);
      nCovered = nFirst + nSecond;
      if (nCovered < w) pDC->FillSolidRect(x0 + nCovered, y0, w - nCovered, h, settings.m_crStrip);
    } else {
      const int nFirst = std::min(nRest, h);
      const int nSecond = nRest < h ? std::min(h - nRest, m_nLength) : 0;
      pDC->BitBlt(x0, y0, w, nFirst, &strip, 0, m_nPosition, SRCCOPY);
      if (nSecond > 0) pDC->BitBlt(x0, y0 + nRest, w, nSecond, &strip, 0, 0, SRCCOPY);
      nCovered = nFirst + nSecond;
      if (nCovered < h) pDC->FillSolidRect(x0, y0 + nCovered, w, h - nCovered, settings.m_crStrip);
    }
    // The bitmap must be deselected before LayoutStrip can delete it.
    strip.SelectObject(pOldStrip);
  } else {
    pDC->FillSolidRect(x0, y0, w, h, settings.m_crStrip);
  }
  // Drawn last, over the strip, in the corner that serves as the grip.
  if (settings.IsFloating() && IsHorizontal() && m_hIcon) pDC->DrawIcon(x0, y0, m_hIcon);
}

void CQevDynNews::OnPaint() {
  CPaintDC dc(this);
  const DynNewsSettings& settings = GetDynNewsSettings();
  if (settings.IsFloating() && settings.IsVertical() && Shared().pPainter) {
    // OnSize keeps this band free above the strip area. Scroll ticks invalidate only the strip
    // area, so they do not redraw the band on screen.
    CRect band(m_rcArea.left, m_rcArea.top - kBandHeight, m_rcArea.right - 16, m_rcArea.top);
    dc.FillSolidRect(&band, ::GetSysColor(COLOR_BTNFACE));
    Shared().pPainter(&dc, band, 1);
  }
  PaintStrip(&dc);
}

// ---- Hit tests ----

int CQevDynNews::HitTest(int x, int y) const {
  // Turns the client point into strip coordinates by adding the position along the strip and
  // taking the row offset off across it.
  const BOOL bHorizontal = IsHorizontal();
  const int nAlong = bHorizontal ? x - m_rcArea.left + m_nPosition : y - m_rcArea.top + m_nPosition;
  const int nAcross = bHorizontal ? y - m_rcArea.top - m_nRowOffset : x - m_rcArea.left;
  if (!m_rcArea.PtInRect(CPoint(x, y))) return -1;
  for (size_t i = 0; i < m_items.size(); ++i) {
    const CRect& r = m_items[i]->m_rect;
    const int nStart = bHorizontal ? r.left : r.top, nEnd = bHorizontal ? r.right : r.bottom;
    const int nFrom = bHorizontal ? r.top : r.left, nTo = bHorizontal ? r.bottom : r.right;
    if (nAcross < nFrom || nAcross >= nTo) continue;
    // The second candidate covers the piece painted after the wrap. With length 200 and position
    // 150, x = 70 gives 220, which misses, then 20, which finds an item spanning 0 to 100. Two
    // candidates are enough because PaintStrip draws at most two pieces.
    for (int s : {nAlong, nAlong - m_nLength})
      if (s >= nStart && s < nEnd) return int(i);
  }
  return -1;
}

// ---- Mouse ----

void CQevDynNews::TrackPress(CPoint point) {
  DynNewsSettings& settings = GetDynNewsSettings();
  DynNewsFlags& flags = GetDynNewsFlags();
  const BOOL bHorizontal = IsHorizontal();
  const DWORD dwStart = QGetTimerClock().Now();
  const BOOL bRan = IsScrolling();
  int nStart = 0;
  if (settings.m_bDrag) {
    StopScrollTimer();
    // The strip coordinate under the mouse at the press; keeping it under the mouse is what drags
    // the strip. Position 150 pressed at 40 gives 190, so moving to 60 sets the position to 130.
    if (bHorizontal && m_nLength > m_rcArea.Width()) nStart = m_nPosition + point.x;
    else if (!bHorizontal && m_nLength > m_rcArea.Height()) nStart = m_nPosition + point.y;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
  int dx = 0, dy = 0;
  BOOL bDragged = FALSE;
  // Kept as an index, because messages dispatched in the loop may change the items before the item
  // is opened.
  int nOpen = -1;
  SetCapture();
  const HWND hWnd = GetSafeHwnd();
  MSG msg;
  BOOL bDone = FALSE;
  // Also ends when another window takes the capture, since the button's release might then never
  // arrive here.
  while (!bDone && ::GetCapture() == hWnd) {
    // WM_QUIT is posted again so that the program's outer message loop sees it too.
    if (!::GetMessage(&msg, nullptr, 0, 0)) {
      ::PostQuitMessage(int(msg.wParam));
      break;
    }
    switch (msg.message) {
      case WM_KEYDOWN:
        if (msg.wParam == VK_ESCAPE) bDone = TRUE;
        break;
      // Keys and further presses are swallowed so that they start nothing else during the press.
      case WM_KEYUP:
      case WM_CHAR:
      case WM_SYSKEYDOWN:
      case WM_SYSKEYUP:
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        break;
      case WM_MOUSEMOVE: {
        // The signed macros matter: with the mouse captured, coordinates left of or above the
        // window are negative.
        const CPoint at(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
        dx = at.x - point.x;
        dy = at.y - point.y;
        if (settings.m_bDrag && (msg.wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == MK_LBUTTON && m_nLength) {
          int nPos = (nStart - (bHorizontal ? at.x : at.y)) % m_nLength;
          // The remainder of a negative number is negative in C++. With length 200, a start of 50
          // and the mouse at 100 give -50, which becomes 150.
          if (nPos < 0) nPos += m_nLength;
          m_nPosition = nPos;
          RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
          bDragged = TRUE;
        }
        break;
      }
      case WM_LBUTTONUP:
        bDone = TRUE;
        // In click mode 0 the first release only arms and the next one opens, with no time limit
        // between them. The flag is shared by all tickers.
        if (settings.m_nClickMode == 0 && !flags.bArmed) {
          flags.bArmed = TRUE;
          break;
        }
        flags.bArmed = FALSE;
        // A drag that lasted is not a click; one shorter than the limit still counts as a click
        // and opens the item.
        if (settings.m_bDrag && bDragged && QGetTimerClock().Now() - dwStart >= kDragOpenLimit) break;
        nOpen = HitTest(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
        break;
      case WM_RBUTTONUP:
        bDone = TRUE;
        break;
      // Everything else is dispatched as usual, so painting and timers go on while the button is
      // held.
      default:
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
  }
  if (::GetCapture() == hWnd) ::ReleaseCapture();
  if (bRan) StartScrollTimer();
  // The strip goes on scrolling the way the mouse moved: right or down is backward, because the
  // content moves that way as the position falls. In a row, a purely vertical movement counts as
  // backward.
  if (dx || dy) settings.m_nDirection = (bHorizontal ? dx >= 0 : dy > 0) ? DYNNEWS_BACKWARD : DYNNEWS_FORWARD;
  // Opened once the capture is gone: opening may show a dialog of its own.
  if (nOpen >= 0 && nOpen < int(m_items.size())) m_items[nOpen]->Open(this);
}

void CQevDynNews::OnLButtonDown(UINT nFlags, CPoint point) {
  if (GetGripRect().PtInRect(point)) {
    // The grip moves a floating ticker as its caption would.
    SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
    return;
  }
  (void)nFlags;
  TrackPress(point);
}

void CQevDynNews::OnRButtonDown(UINT, CPoint) { ShowContextMenu(); }

void CQevDynNews::OnOperations() { ShowContextMenu(); }

void CQevDynNews::OnMouseMove(UINT nFlags, CPoint point) {
  CWnd::OnMouseMove(nFlags, point);
  if (GetGripRect().PtInRect(point)) return;
  // Only a strip that fits its area has its hover item and cursor set from here.
  const BOOL bFits = IsHorizontal() ? m_nLength <= m_rcArea.Width() : m_nLength <= m_rcArea.Height();
  if (bFits && m_rcArea.PtInRect(point)) {
    const int n = HitTest(point.x, point.y);
    if (n >= 0) {
      m_rcHover = m_items[n]->m_rect;
      ::SetCursor(Shared().hHand);
    } else {
      ::SetCursor(Shared().hNormal);
    }
  } else if (!bFits && IsScrolling()) {
    // The scroll timer sets the cursor.
  } else {
    ::SetCursor(Shared().hNormal);
  }
}

BOOL CQevDynNews::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  // Elsewhere, as on the sizing frame, the default handling supplies the resize cursors. Returning
  // TRUE below keeps it from replacing the cursor chosen here.
  if (nHitTest == HTCLIENT) {
    CPoint point;
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    if (GetGripRect().PtInRect(point)) {
      ::SetCursor(::LoadCursor(nullptr, IDC_SIZEALL));
      return TRUE;
    }
    const int n = m_rcArea.PtInRect(point) ? HitTest(point.x, point.y) : -1;
    ::SetCursor(n >= 0 ? Shared().hHand : Shared().hNormal);
    return TRUE;
  }
  return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

// ---- Size ----

void CQevDynNews::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  // Must run before m_rcArea changes, because the hit test relies on the old area matching the old
  // layout.
  DynNewsItem* pKeep = ItemAtCenter();
  GetClientRect(&m_rcArea);
  const DynNewsSettings& settings = GetDynNewsSettings();
  if (settings.IsFloating() && settings.IsVertical()) {
    // A floating column gives up its top 20 pixels to the caption band and the button. Otherwise
    // the button takes a 17-pixel column at the right, leaving 283 of a client 300 wide.
    m_rcArea.top += kBandHeight;
    if (m_pButton && m_pButton->GetSafeHwnd())
      m_pButton->SetWindowPos(nullptr, m_rcArea.right - kButtonWidth, 0, kButtonWidth, kBandHeight,
                              SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  } else {
    m_rcArea.right -= kButtonWidth;
    if (m_pButton && m_pButton->GetSafeHwnd())
      m_pButton->SetWindowPos(nullptr, m_rcArea.right, 0, kButtonWidth, cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
  // The strip bitmap is as high as a row's area or as wide as a column's, so a new size needs a
  // new bitmap.
  LayoutStrip(pKeep);
}

void CQevDynNews::OnSizing(UINT fwSide, LPRECT pRect) {
  CWnd::OnSizing(fwSide, pRect);
  const DynNewsSettings& settings = GetDynNewsSettings();
  if (!settings.IsFloating()) return;
  const int nLine = GetLineHeight();
  // A column may be any height from one line up; a row is held at exactly one line, whichever edge
  // is dragged.
  if (settings.IsVertical()) {
    if (pRect->bottom - pRect->top < nLine) pRect->bottom = pRect->top + nLine;
  } else {
    pRect->bottom = pRect->top + nLine;
  }
  // The width limit always pushes the right edge out, even when the left edge is being dragged.
  if (pRect->right - pRect->left < 300) pRect->right = pRect->left + 300;
}

void CQevDynNews::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
  // The default handling sends WM_SIZE and WM_MOVE; without this call OnSize would not run.
  CWnd::OnWindowPosChanged(lpwndpos);
  DynNewsSettings& settings = GetDynNewsSettings();
  // The style is tested as well as the flag, since the rectangle of a child window is no floating
  // position.
  if (!settings.IsFloating() || (GetStyle() & WS_CHILD)) return;
  CRect rect;
  GetWindowRect(&rect);
  settings.m_rcFloat = rect;
}
