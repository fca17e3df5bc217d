/*
 * Draws the status strip (index tickers, market breadth, connection icons, clock and title) and
 * carries out its clicks. LayoutFields computes the rectangles that painting and the mouse
 * handlers share, but the tickers' width is known only once they are drawn. DrawIndexTickers
 * therefore records their ends in g_nTickerX, and OnPaint posts a WM_SIZE for a new layout when
 * the last end has moved. A one-second timer drives the clock, the first subscriptions and the
 * main menu's market, and a second one rotates the ticker groups. The ticker settings in
 * g_pIndexTickerConfig are made by the constructor when there are none and deleted in OnDestroy.
 * Helpers for copying menus and drawing bitmaps close the code.
 */
#include "app/views/StatusWnd.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

#include "app/bars/DlgToolBarStatus.h"
#include "app/mainframe/MainFrame.h"
#include "core/base/RegisteredMessages.h"
#include "info/service/InfoPromptList.h"
#include "app/res/resource.h"
#include "app/startup/app/PageTemplateMap.h"
#include "app/views/IndexTicker.h"
#include "chartlib/display/ProfileHelpers.h"
#include "chartlib/display/PublicData.h"
#include "controls/bars/MenuXP.h"
#include "controls/bars/QevMenu.h"
#include "controls/periphery/AnimPicture.h"
#include "controls/periphery/BufferedDC.h"
#include "core/base/Paths.h"
#include "core/connections/CommDataManager.h"
#include "core/securities/StockManager.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "core/securities/DragData.h"
#include "frames/DataSide.h"
#include "frames/FrameUtilities.h"
#include "frames/KPChildFrame.h"
#include "frames/comm/PushQuotes.h"
#include "tools/settings/DlgIndexUserDef.h"
#include "toolkit/menus/popup/TkTrackPopupMenu.h"

// Client x of the ends of the first three ticker positions, then in the last entry the end of the
// whole ticker row, however many positions are shown. Written by DrawIndexTickers while painting
// and read by the layout and the hit tests.
SHORT g_nTickerX[4] = {};
CString g_strClientTitle, g_strStatusTitle;
// Set only when the picture was created and loaded; DrawInfoBox takes a non-null pointer as the
// sign that the animation stands in its place.
CAnimPicture* g_pHomeAnimation = nullptr;
CStatusWnd* g_pStatusWnd = nullptr;

namespace {

constexpr COLORREF kShadow = 0x808080;
constexpr int kTickerTextColour = 75;  // the status strip's text
constexpr short kStatusFont = 2001;    // the index strip's font
constexpr DWORD kOptionFullScreen = 0x100;
constexpr char kMenuText[] = "\xB2\xCB\xB5\xA5";  // 菜单


// May be null; callers then leave the DC's own font selected.
CFont* StatusFont() {
  CPublicData* pData = GetPublicData();
  FontItem* pItem = pData ? pData->FindListEntry(kStatusFont) : nullptr;
  return pItem ? pItem->font : nullptr;
}

COLORREF TextColour() {
  CPublicData* pData = GetPublicData();
  return pData ? pData->GetColorOf(kTickerTextColour, 0) : 0;
}

// Measured on a memory DC: a DC of the window would make the main frame's screen image while the
// frame is still being built at its first size, only for it to be made again when it is shown.
int CharWidth(LPCSTR pszText) {
  CDC dc;
  if (!dc.CreateCompatibleDC(nullptr)) return 0;
  CFont* pOld = StatusFont() ? dc.SelectObject(StatusFont()) : nullptr;
  const int cx = dc.GetTextExtent(pszText, int(std::strlen(pszText))).cx;
  // The font must be out of the DC before the DC is destroyed.
  if (pOld) dc.SelectObject(pOld);
  return cx;
}

// Positions count from 1, the flags from 0. Without settings each position counts as off.
BOOL IsTickerOn(int nPosition) { return g_pIndexTickerConfig && g_pIndexTickerConfig->m_bShow[nPosition - 1]; }
BOOL AreLastTickersOff() { return !IsTickerOn(3) && !IsTickerOn(4); }

// A 3-D rectangle whose edges are both the shadow colour, over the shared vertical band.
void FrameBand(CDC* pDC, int left, int right, int bottom) {
  // Neighbouring ends that leave no room, as for a position that is not shown, draw nothing.
  // Otherwise the band runs from y = 3 to bottom - 4: a bottom of 23 gives a frame 16 high.
  if (right <= left) return;
  pDC->Draw3dRect(left, 3, right - left, bottom - 4 - 3, kShadow, kShadow);
}

CWnd* NewsTicker() { return GetNewsTickerWindow(); }

}  // namespace

// Answers 1 to 3 when w24 is at least w26, judged by how w26 moved, and 4 to 6 otherwise, judged
// by w28. Within each group the order is not the same: growth is 1 or 5, no change 3 or 6, a fall
// 2 or 4. For example (10, 8, 5, 7, 5) gives 1, because 8 is above 7, and (5, 9, 6, 4, 6) gives 6.
// DrawMarketBreadth uses the number to pick a picture, so the values must keep matching the
// picture strip.
int CompareBreadthState(int w24, int w26, int w28, int prevW26, int prevW28) {
  if (w24 >= w26) return w26 > prevW26 ? 1 : w26 == prevW26 ? 3 : 2;
  return w28 > prevW28 ? 5 : w28 == prevW28 ? 6 : 4;
}

BEGIN_MESSAGE_MAP(CStatusWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_TIMER()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONDOWN()
  ON_WM_DESTROY()
  ON_WM_GETDLGCODE()
  ON_WM_ENABLE()
  ON_REGISTERED_MESSAGE(g_nMsgCompileData, OnCompileData)
  ON_WM_INITMENUPOPUP()
  ON_WM_MEASUREITEM()
  ON_WM_DRAWITEM()
  ON_WM_MENUCHAR()
END_MESSAGE_MAP()

CStatusWnd::CStatusWnd() {
  if (!g_pIndexTickerConfig) g_pIndexTickerConfig = new IndexTickerConfig;
  // The function pointer can be called when the window is gone, so it captures nothing and checks
  // the global pointer and the window handle on each call.
  g_pfnInvalidateTickers = [] {
    if (g_pStatusWnd && ::IsWindow(g_pStatusWnd->GetSafeHwnd())) g_pStatusWnd->InvalidateRect(&g_pStatusWnd->m_rcTickers, FALSE);
  };
}

CStatusWnd::~CStatusWnd() {
  FreeTickerFields();
  delete m_pInfoMax;
  delete m_pInfoMin;
  // Cleared only when it still names this window, so that a newer strip's pointer survives the end
  // of an older one.
  if (g_pStatusWnd == this) g_pStatusWnd = nullptr;
}

BOOL CStatusWnd::Create(CWnd* pParent, UINT nID, const RECT& rect) {
  // CS_DBLCLKS is what makes Windows send double clicks, and with them OnLButtonDblClk.
  // WS_CLIPCHILDREN keeps the strip's painting off its child windows, the news ticker and the home
  // animation.
  LPCSTR pszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
  return CWnd::Create(pszClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, pParent, nID);
}

int CStatusWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  SetMenuXPWindow(this, TRUE);
  SetWindowText("\xc0\xeb\xcf\xdf\xd7\xb4\xcc\xac");  // 离线状态
  // The object's address plus 1 and plus 2 serve as the two timer ids, which keeps them apart in
  // OnTimer.
  m_nClockTimer = SetTimer(reinterpret_cast<UINT_PTR>(this) + 1, 1000, nullptr);
  const CString strProfile = GetProgramProfileFile();
  // The profile comes first, then the string resource. The title is global, so a strip created
  // later does not read it again.
  if (g_strClientTitle.IsEmpty()) {
    g_strClientTitle = ReadIniStringDefault("CLIENT_TITLE", "POSTFIX_TITLE", "", strProfile);
    if (g_strClientTitle.IsEmpty()) AfxLoadString(26113, g_strClientTitle);
  }
  if (g_strStatusTitle.IsEmpty())
    g_strStatusTitle = ReadIniStringDefault("CLIENT_TITLE", "\xd7\xb4\xcc\xac\xcc\xf5", "", strProfile);  // 状态条
  if (g_pIndexTickerConfig) {
    // A reference, so a raised value also replaces the one in the shared settings: 500 becomes
    // 2000. With 0 no rotation timer is started.
    int& nRotation = g_pIndexTickerConfig->m_nRotation;
    // A rotation faster than the pushes only flickers.
    if (nRotation > 0 && nRotation < 1000) nRotation = 2000;
    if (nRotation != 0) m_nRotationTimer = SetTimer(reinterpret_cast<UINT_PTR>(this) + 2, nRotation, nullptr);
  }
  const CString strSetting = GetPathOfType(PATH_SETTING);
  if (!g_pHomeAnimation && ::GetFileAttributes(strSetting + "home.gif") != INVALID_FILE_ATTRIBUTES) {
    CRect rc;
    GetClientRect(&rc);
    const int cx = CharWidth("A");
    auto* pAnim = new CAnimPicture;
    // Both steps must succeed before the global is set; otherwise the object is deleted here and
    // the info box is drawn in the ordinary way.
    if (pAnim->Create("", 0x10000007, CRect(rc.left + 2, rc.top + 5, 7 * cx + 4, rc.bottom + 1), this, 0xFFFF) &&
        pAnim->LoadFromFile(strSetting + "home.gif")) {
      pAnim->Draw();
      g_pHomeAnimation = pAnim;
    } else {
      delete pAnim;
    }
  }
  ResetTickerFields(0);
  // Answers null for a missing file as well as for one that cannot be loaded. The caller owns the
  // bitmap; the destructor deletes both.
  auto loadInfo = [&](LPCSTR pszName) -> CBitmap* {
    if (::GetFileAttributes(strSetting + pszName) == INVALID_FILE_ATTRIBUTES) return nullptr;
    auto* pBitmap = new CBitmap;
    if (LoadBitmapFromFile(pBitmap, strSetting + pszName, nullptr)) return pBitmap;
    delete pBitmap;
    return nullptr;
  };
  m_pInfoMax = loadInfo("status_InfoMax.bmp");
  m_pInfoMin = loadInfo("status_InfoMin.bmp");
  return 0;
}

void CStatusWnd::OnDestroy() {
  // The settings are handed to TickerConfigFile before they are deleted. The pointer is then
  // cleared, because IsTickerOn and the handlers take null as "no tickers".
  if (g_pIndexTickerConfig) {
    TickerConfigFile(g_pIndexTickerConfig, FALSE);
    delete g_pIndexTickerConfig;
    g_pIndexTickerConfig = nullptr;
  }
  if (m_nClockTimer) KillTimer(m_nClockTimer);
  if (m_nRotationTimer) KillTimer(m_nRotationTimer);
  // OnTimer treats an id of 0 as a timer that is not running.
  m_nClockTimer = m_nRotationTimer = 0;
  if (g_pHomeAnimation) {
    g_pHomeAnimation->DestroyWindow();
    delete g_pHomeAnimation;
    g_pHomeAnimation = nullptr;
  }
  CWnd::OnDestroy();
}

void CStatusWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  LayoutFields();
}

BOOL CStatusWnd::OnEraseBkgnd(CDC*) { return TRUE; }

// ---- Layout ----

void CStatusWnd::LayoutFields() {
  // Menu, info box, title and tickers are placed from the left, clock and icons from the right,
  // and the news gets the room between. The ticker end comes from the last paint and is 0 before
  // the first one, so the first layout is provisional until OnPaint asks for another.
  if (!GetSafeHwnd()) return;
  CRect C;
  GetClientRect(&C);
  const int t = C.top + 2, b = C.bottom + 1;
  const int cx = CharWidth("A");
  const int H = GetStatusStripHeight();
  CWnd* pNews = NewsTicker();
  // The news window counts only while it is a child of this strip; it is then moved and sized from
  // here.
  const BOOL bNewsChild = pNews && ::IsWindow(pNews->GetSafeHwnd()) && ::IsChild(m_hWnd, pNews->GetSafeHwnd());
  const BOOL N = bNewsChild && pNews->IsWindowVisible() && AreLastTickersOff();

  // Full screen hides the menu bar: its menus open from "菜单" at the strip's left end.
  const BOOL bFullScreen = GetPublicData() && GetPublicData()->TestOptionBits(kOptionFullScreen);
  // Outside full screen the width is 0 and m_rcMenu is empty, so it is neither drawn nor hit.
  const int menu = bFullScreen ? CharWidth(kMenuText) + 12 : 0;
  m_rcMenu.SetRect(C.left, t, C.left + menu, b);
  if (g_strStatusTitle.IsEmpty()) {
    m_rcTitle.SetRect(0, t, 0, b);
    m_rcInfo.SetRect(0, t, H ? 52 : 0, b);
  } else {
    const int h = H ? 52 : 0;
    // The length is in bytes. With "A" 6 pixels wide, a 4-byte title and the info box shown, the
    // right end is 24 + 52 + 4 = 80; the info box then takes 0 to 52 and the title 52 to 80.
    m_rcTitle.SetRect(C.left, t, g_strStatusTitle.GetLength() * cx + h + 4, b);
    if (h == 52) {
      m_rcInfo.SetRect(m_rcTitle.left, t, m_rcTitle.left + 52, b);
      m_rcTitle.left += 52;
    } else {
      m_rcInfo.SetRectEmpty();
    }
  }
  // Both boxes were placed as if there were no menu and now move right by its width.
  m_rcTitle.OffsetRect(menu, 0);
  m_rcInfo.OffsetRect(menu, 0);
  // The sum of the menu, info and title widths. With a menu of 30 and the boxes above, the title
  // lies at 82 to 110, so s = 30 + 110 + 52 - 82 = 110, right after the title.
  const int s = menu + m_rcTitle.right + (m_rcInfo.right - m_rcInfo.left) - m_rcTitle.left;
  m_rcTickers.SetRect(s, C.top, g_nTickerX[3], b);
  // When the news takes this place the rectangle is emptied, and its right of 0 is what tells
  // OnPaint to draw no breadth.
  if (N)
    m_rcBreadth.SetRectEmpty();
  else
    m_rcBreadth.SetRect(g_nTickerX[3], t + 3, g_nTickerX[3] + 126, b);
  // Nine characters' room for the eight of "HH:MM:SS".
  m_rcClock.SetRect(C.right - 9 * cx, -3, C.right, b);
  m_rcIcons.SetRect(m_rcClock.left - 20, t + 1, m_rcClock.left - 1, b - 1);
  m_rcNews.SetRect(g_nTickerX[3], 4, m_rcIcons.left - 2, b - 5);
  // With the tickers off the news also takes their place.
  if (!IsTickerOn(1)) m_rcNews.left = s;
  if (bNewsChild) pNews->MoveWindow(&m_rcNews, TRUE);
  Invalidate(TRUE);
}

// ---- Painting ----

void CStatusWnd::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  // The whole picture is built on the buffer over a full fill, which is why OnEraseBkgnd can
  // report the background as done.
  CBufferedDC dcBuffer(paint.GetSafeHdc(), client);
  CDC* pDC = &dcBuffer;
  pDC->FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
  pDC->SetBkMode(TRANSPARENT);
  CFont* pOldFont = StatusFont() ? pDC->SelectObject(StatusFont()) : nullptr;

  CRect K = m_rcTickers;
  // The tickers may draw on through the breadth area; when they end before it, the breadth is
  // painted over that part later.
  if (m_rcBreadth.right > 0) K.right = m_rcBreadth.right - 2;
  // A copy, because DrawIndexTickers changes the rectangle and uses its left side to answer: 1
  // means that the end of the row has moved.
  CRect rcDraw = K;
  DrawIndexTickers(pDC, rcDraw, FALSE);
  const BOOL bRelayout = rcDraw.left == 1;
  const int bottom = m_rcTickers.bottom;
  // Each frame stops one pixel before the next begins. The ends used here are the ones just
  // written by DrawIndexTickers.
  FrameBand(pDC, m_rcTickers.left, g_nTickerX[0] - 1, bottom);
  FrameBand(pDC, g_nTickerX[0], g_nTickerX[1] - 1, bottom);
  FrameBand(pDC, g_nTickerX[1], g_nTickerX[2] - 1, bottom);
  FrameBand(pDC, g_nTickerX[2], g_nTickerX[3] - 1, bottom);

  CWnd* pNews = NewsTicker();
  const BOOL bNewsShown = pNews && ::IsWindow(pNews->GetSafeHwnd()) && ::IsChild(m_hWnd, pNews->GetSafeHwnd()) &&
                          pNews->IsWindowVisible();
  const int w = AreLastTickersOff() ? m_nBreadthWidth + 4 : 0;
  FrameBand(pDC, g_nTickerX[3] - (bNewsShown ? 2 : 0), m_rcIcons.left - w - 1, bottom);

  // The breadth appears only with the last two positions off. The second comparison fails for the
  // emptied rectangle.
  if (AreLastTickersOff() && g_nTickerX[1] < m_rcBreadth.right) {
    // Moved from the ticker end, where the layout put it, to a fixed place 129 pixels left of the
    // icons.
    m_rcBreadth.left = m_rcIcons.left - 129;
    DrawMarketBreadth(pDC, m_rcBreadth.left, m_rcBreadth.top);
    FrameBand(pDC, m_rcIcons.left - 129, m_rcIcons.left - 1, bottom);
  }
  DrawStatusIcons(pDC);
  FrameBand(pDC, m_rcIcons.left, m_rcIcons.right, bottom);
  DrawClockBox(pDC);
  FrameBand(pDC, m_rcClock.left, m_rcClock.right, bottom);
  DrawInfoBox(pDC);
  FrameBand(pDC, m_rcTitle.left, m_rcTitle.right - 1, bottom);
  if (!m_rcMenu.IsRectEmpty()) {
    CRect rc = m_rcMenu;
    pDC->SetTextColor(TextColour());
    pDC->DrawText(kMenuText, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    FrameBand(pDC, m_rcMenu.left, m_rcMenu.right - 1, bottom);
  }
  if (pOldFont) pDC->SelectObject(pOldFont);
  // Posted, not called, so that the rectangles do not change during this paint. The zero sizes do
  // not matter, since LayoutFields reads the client area itself. The exchange ends by itself: once
  // the row keeps its width, the next paint finds the same end and asks for nothing.
  if (bRelayout) PostMessage(WM_SIZE, 0, 0);
}

// R goes in as the drawing area and comes back with its left changed. After drawing, left is 1
// when the end of the row differs from the last one and 0 when it does not; when only measuring,
// left is the end itself and g_nTickerX stays as it was. Without fields, or with position 1 off,
// left is 0 in both cases.
void CStatusWnd::DrawIndexTickers(CDC* pDC, CRect& R, BOOL bMeasureOnly) {
  std::vector<TickerField*>& fields = GetTickerFields();
  if (fields.empty() || !IsTickerOn(1)) {
    R.left = 0;
    return;
  }
  // Each position has five fields. The row stops at the first position that is off: with 2 off and
  // 3 on, just the first five fields are drawn.
  int n = TICKER_FIELDS;
  if (!IsTickerOn(2))
    n = 5;
  else if (!IsTickerOn(3))
    n = 10;
  else if (!IsTickerOn(4))
    n = 15;
  n = std::min<int>(n, int(fields.size()));
  R.left += 3;
  R.top -= 2;
  CPublicData* pData = GetPublicData();
  for (int i = 0; i < n; ++i) {
    TickerField* pField = fields[i];
    // The fourth field of each position (3, 8, 13, 18) is held but not shown.
    if (!pField || i % 5 == 3) continue;
    const CString& text = pField->strText;
    // The order decides: a leading minus makes the text green even when the field has a colour of
    // its own, then comes the field's colour, and only then the sign. A COLORREF holds blue,
    // green, red from the top byte down, so 0x0000FF is red.
    COLORREF colour;
    if (!text.IsEmpty() && text[0] == '-')
      colour = 0x008000;
    else if (pField->pColour)
      colour = pField->pColour->colour;
    else if (text.IsEmpty())
      colour = COLORREF(-1);
    else
      colour = text[0] == '+' ? 0x0000FF : 0x000000;
    int nWidth = 0;
    if (!text.IsEmpty() && pData) {
      // The marker is not drawn; a sign marker still chooses the arrow.
      const char marker = text[0];
      // For instance "x3012.5" is passed on as "3012.5", while "-0.8" keeps its sign.
      const CString shown = marker == '+' || marker == '-' ? text : text.Mid(1);
      nWidth = pData->DrawValueText(pDC, shown, R.left, R.top, colour, pField->bArrow, TRUE, FALSE,
                                    FALSE, R.right, R.bottom, 0x24, COLORREF(-1));
    }
    // The name is followed by a gap of 2, other fields by 7. An empty field still adds its gap.
    R.left += nWidth + (i % 5 == 0 ? 2 : 7);
    // After the last field of positions 1 to 3 the end is noted (4, 9, 14 go to entries 0, 1, 2),
    // and 3 more pixels leave room for the next frame.
    if (!bMeasureOnly && (i == 4 || i == 9 || i == 14)) {
      g_nTickerX[i / 5] = SHORT(R.left);
      R.left += 3;
    }
  }
  if (!bMeasureOnly) {
    // Cut to SHORT before comparing, so that the new end is compared in the form in which the old
    // one was stored.
    const SHORT nEnd = SHORT(R.left);
    R.left = g_nTickerX[3] != nEnd ? 1 : 0;
    g_nTickerX[3] = nEnd;
  }
}

CBitmap* CStatusWnd::BreadthStatePictures() {
  // Loaded at the first call and kept for the program's life. A failed load is remembered too:
  // later calls answer null without trying again.
  static CBitmap* s_pPictures = [] {
    auto* p = new CBitmap;
    if (!p->LoadBitmap(IDB_BREADTH_STATES)) {
      delete p;
      return static_cast<CBitmap*>(nullptr);
    }
    return p;
  }();
  return s_pPictures;
}

// Draws two bars side by side, one for each index, and under each its last eight states as small
// pictures. Without the picture resource the bars are still drawn.
void CStatusWnd::DrawMarketBreadth(CDC* pDC, int X, int Y) {
  struct Bar {
    int left, width;
  };
  const Bar bars[2] = {{X + 4, 54}, {X + 64, 56}};
  CBitmap* pStates = BreadthStatePictures();
  CDC memDC;
  CBitmap* pOld = nullptr;
  if (pStates && memDC.CreateCompatibleDC(pDC)) pOld = memDC.SelectObject(pStates);
  for (int k = 0; k < 2; ++k) {
    const Bar& bar = bars[k];
    const MarketBreadth& b = m_Breadth[k];
    // The black ground shows as a border, 2 pixels wide at the sides and 1 above and below the bar
    // of 5.
    pDC->FillSolidRect(bar.left - 2, Y - 1, bar.width + 4, 5 + 2, 0x000000);
    const int w = bar.width;
    const int w20 = b.nWords[0], w22 = b.nWords[1], w30 = b.nWords[5];
    // Scales a count to pixels of the bar. A total of 0 would divide by zero and negative counts
    // would run backwards, so both give 0.
    auto part = [&](int value) {
      if (w30 == 0) return 0;
      const SHORT v = SHORT(value);
      return v < 0 ? 0 : w * v / w30;
    };
    const int red = part(w20);
    const int white = part(w30 - w22 - w20);
    // Green takes what is left, so rounding leaves no gap. With a width of 54, a total of 100, w20
    // = 50 and w22 = 30, red is 27, white 54 * 20 / 100 = 10 and green 17.
    const int green = std::max(0, w - red - white);
    int x = bar.left;
    if (red) pDC->FillSolidRect(x, Y, red, 5, 0x0000FF);
    x += red;
    if (white) pDC->FillSolidRect(x, Y, white, 5, 0xFFFFFF);
    x += white;
    if (green) pDC->FillSolidRect(x, Y, std::min(green, bar.left + w - x), 5, 0x00FF00);
    if (pOld)
      for (int i = 0; i < 8; ++i) {
        // Entry 0 is the oldest and stands on the left. State 3, for example, is copied from x =
        // 12 of the strip; a number outside 1 to 6 leaves its place blank.
        const int state = b.nStates[i];
        if (state < 1 || state > 6) continue;
        pDC->BitBlt(bar.left + 7 * i, Y + 7, 6, 6, &memDC, 6 * (state - 1), 0, SRCCOPY);
      }
  }
  // The pictures are shared and outlive this DC. A bitmap can be selected into only one DC at a
  // time, so it must be released for the next paint.
  if (pOld) memDC.SelectObject(pOld);
}

void CStatusWnd::DrawStatusIcons(CDC* pDC) {
  if (m_rcIcons.IsRectEmpty()) return;
  int nUnconnected = 0;
  const BOOL bLit = IsLinkLightLit(&nUnconnected);
  const int nImage = LinkLightPicture(bLit, nUnconnected, m_fActivity);
  const int y = (m_rcIcons.bottom - 16) / 2;
  CPublicData* pData = GetPublicData();
  CImageList* pList = pData ? pData->m_pPictureList : nullptr;
  // 104 is the highest picture number that the fallback below tells apart, so the list must reach
  // that far before it is used.
  if (pList && pList->GetSafeHandle() && pList->GetImageCount() > 104) {
    pList->Draw(pDC, nImage, CPoint(m_rcIcons.left + 2, y), ILD_TRANSPARENT);
    pList->Draw(pDC, 9, CPoint(m_rcIcons.left + 2 + 19, y), ILD_TRANSPARENT);
    return;
  }
  // The public pictures are not loaded: the connection state as a lamp of its colour
  // (connected green, receiving light green, partly connected orange, none red).
  const COLORREF colour = nImage == 73 ? 0x0000D0 : nImage == 104 ? 0x0080FF : nImage == 72 ? 0x80FF80 : 0x00A000;
  CBrushSelector brush(pDC->GetSafeHdc(), colour);
  CPenSelector pen(pDC->GetSafeHdc(), 0x404040);
  pDC->Ellipse(m_rcIcons.left + 4, y + 2, m_rcIcons.left + 16, y + 14);
}

void CStatusWnd::DrawClockBox(CDC* pDC) {
  // The layout puts the top at -3; from 0 the rectangle's upper edge is inside the window and gets
  // drawn.
  m_rcClock.top = 0;
  {
    CBrushSelector brush(pDC->GetSafeHdc(), 0xFFFFFF);
    pDC->Rectangle(&m_rcClock);
  }
  // From 0 up the value is the share of the box to fill: 0.25 of a 54-pixel box fills 13 pixels. A
  // negative value fills the whole box.
  if (m_fActivity >= 0) {
    const int right = m_rcClock.left + int(m_fActivity * m_rcClock.Width());
    if (right > m_rcClock.left) {
      CBrushSelector brush(pDC->GetSafeHdc(), 0x818181);
      pDC->Rectangle(m_rcClock.left, m_rcClock.top, right, m_rcClock.bottom);
    }
  } else {
    CBrushSelector brush(pDC->GetSafeHdc(), 0x818181);
    pDC->Rectangle(&m_rcClock);
  }
  CRect rc = m_rcClock;
  pDC->SetTextColor(0x000000);
  pDC->DrawText(m_strClock, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CStatusWnd::DrawInfoBox(CDC* pDC) {
  if (g_pHomeAnimation) return;
  CPublicData* pData = GetPublicData();
  CImageList* pList = pData ? pData->m_pPictureList : nullptr;
  if (!m_rcInfo.IsRectEmpty()) {
    // The two pictures are used only as a pair, so that a click on the box cannot switch to one
    // that failed to load.
    if (m_pInfoMax && m_pInfoMin) {
      CBitmap* pBitmap = IsStatusStripLarge(0) ? m_pInfoMax : m_pInfoMin;
      BITMAP bm{};
      pBitmap->GetBitmap(&bm);
      BlitBitmap(nullptr, pBitmap, pDC, m_rcInfo.left + (m_rcInfo.Width() - bm.bmWidth) / 2,
                 m_rcInfo.top + (m_rcInfo.Height() - bm.bmHeight) / 2);
    } else if (pList && pList->GetSafeHandle() && pList->GetImageCount() > 56) {
      pList->Draw(pDC, 56, CPoint(m_rcInfo.left + (m_rcInfo.Width() - 16) / 2, m_rcInfo.top + (m_rcInfo.Height() - 16) / 2),
                  ILD_TRANSPARENT);
    }
  }
  if (!m_rcTitle.IsRectEmpty()) {
    CRect rc = m_rcTitle;
    pDC->SetTextColor(TextColour());
    pDC->DrawText(g_strStatusTitle, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

// ---- Data ----

void CStatusWnd::UpdateMarketBreadth(const BYTE* pAnswer, int nLength) {
  // A call without an answer asks only for a repaint of the tickers.
  if (!pAnswer) {
    if (GetSafeHwnd()) InvalidateRect(&m_rcTickers, FALSE);
    return;
  }
  const StockRecord* pIndex[2] = {GetIndexStockOfKind(18), GetIndexStockOfKind(27)};
  PushQuoteFields fresh[2];
  for (int k = 0; k < 2; ++k)
    if (!pIndex[k] || !CopyPushQuoteForCode(pIndex[k]->GetCode(), &fresh[k], pAnswer, nLength)) return;
  // Words 2 to 4 alone decide whether anything is new. A change in the words behind the bars (0, 1
  // and 5) waits until one of these moves too. A change in one index adds a state to both, so
  // their histories stay in step.
  BOOL bSame = TRUE;
  for (int k = 0; k < 2; ++k)
    for (int w = 2; w <= 4; ++w) bSame = bSame && fresh[k].shorts[w] == m_Breadth[k].nWords[w];
  if (bSame) return;
  for (int k = 0; k < 2; ++k) {
    MarketBreadth& b = m_Breadth[k];
    // The old words 3 and 4 must be saved before the copy overwrites words 0 to 5;
    // CompareBreadthState needs them as the previous values.
    b.nWords[6] = b.nWords[3];
    b.nWords[7] = b.nWords[4];
    std::copy(fresh[k].shorts, fresh[k].shorts + 6, b.nWords);
    // Shifts the history one place left, dropping the oldest state, and the new one goes in at the
    // end. Copying towards the front is allowed for overlapping ranges.
    std::copy(b.nStates + 1, b.nStates + 8, b.nStates);
    b.nStates[7] = SHORT(CompareBreadthState(b.nWords[2], b.nWords[3], b.nWords[4], b.nWords[6], b.nWords[7]));
  }
  if (GetSafeHwnd()) InvalidateRect(&m_rcTickers, FALSE);
}

void CStatusWnd::SetConnectionActivity(float fValue) {
  // Repeated reports of no activity cause no repaint.
  if (fValue == 0.0f && m_fActivity == 0.0f) return;
  m_fActivity = fValue;
  if (m_rcIcons.IsRectEmpty() || !GetSafeHwnd()) return;
  CRect rc = m_rcIcons;
  rc.right = rc.left + rc.Width() / 3;
  InvalidateRect(&rc, TRUE);
  InvalidateRect(&m_rcClock, TRUE);
}

void CStatusWnd::SetBarHeight(int nHeight) {
  CWnd* pParent = GetParent();
  // The strip sits in a control bar, whose default size must be changed before the frame above it
  // lays out its bars; the strip's own fields follow last.
  if (auto* pBar = dynamic_cast<CControlBar*>(pParent)) pBar->m_sizeDefault.cy = nHeight;
  if (auto* pFrame = DYNAMIC_DOWNCAST(CFrameWnd, pParent ? pParent->GetParent() : nullptr)) pFrame->RecalcLayout();
  LayoutFields();
}

// ---- Mouse ----

int CStatusWnd::HitTestTickerName(CPoint point) {
  const CRect& K = m_rcTickers;
  if (point.y < K.top + 2 || point.y >= K.bottom - 4) return -1;
  if (point.x >= 0 && point.x < K.left) return 3;
  const int a = CharWidth("\xc9\xe8\xd6\xc3");  // 设置
  std::vector<TickerField*>& fields = GetTickerFields();
  auto width = [&](int i) {
    if (i >= int(fields.size()) || !fields[i]) return 0;
    const int w = CharWidth(fields[i]->strText);
    // A name no wider than "设置" gets twice that width, to leave a target that can be hit: with
    // "设置" at 24 pixels, a name of 20 counts as 48, one of 36 as 36.
    return w > a ? w : 2 * a;
  };
  const int starts[3] = {K.left, g_nTickerX[0], g_nTickerX[1]};
  for (int p = 0; p < 3; ++p)
    if (point.x >= starts[p] && point.x < starts[p] + width(p * 5)) return p;
  return -1;
}

void CStatusWnd::OnMouseMove(UINT nFlags, CPoint point) {
  CWnd::OnMouseMove(nFlags, point);
  if (HitTestTickerName(point) != -1 || !m_rcIcons.PtInRect(point)) return;
  static const LPCSTR kTips[3][2] = {
      {"\xc1\xac\xbd\xd3\x2f\xb6\xcf\xbf\xaa", nullptr},  // 连接/断开
      {"\xd0\xc5\xcf\xa2\xcc\xe1\xca\xbe",  // 信息提示: 鼠标单击图标，打开信息提示列表。
       "\xca\xf3\xb1\xea\xb5\xa5\xbb\xf7\xcd\xbc\xb1\xea\xa3\xac\xb4\xf2\xbf\xaa\xd0\xc5\xcf\xa2\xcc\xe1\xca\xbe\xc1\xd0"
       "\xb1\xed\xa1\xa3"},
      {"\xd4\xa4\xbe\xaf",  // 预警: 鼠标单击图标，打开当前预警信息。
       "\xca\xf3\xb1\xea\xb5\xa5\xbb\xf7\xcd\xbc\xb1\xea\xa3\xac\xb4\xf2\xbf\xaa\xb5\xb1\xc7\xb0\xd4\xa4\xbe\xaf\xd0\xc5"
       "\xcf\xa2\xa1\xa3"},
  };
  for (int p = 0; p < 3; ++p) {
    CRect square(m_rcIcons.left + 19 * p, m_rcIcons.top, m_rcIcons.left + 19 * p + 16, m_rcIcons.bottom);
    if (!square.PtInRect(point)) continue;
    CPoint ptScreen = point;
    ClientToScreen(&ptScreen);
    // The tip is placed by the icon's top edge, not the pointer, so it needs the square in screen
    // coordinates as well.
    RectClientToScreen(this, square);
    // The connection's tip is asked for at the moment of showing, because its text follows the
    // state.
    const CString strText = p == 0 ? GetCommDataManager()->GetStatusText() : CString(kTips[p][1]);
    ShowTipDialog(ptScreen.x, square.top - 3, kTips[p][0], strText, 0x52000000, FALSE);
    return;
  }
}

UINT CStatusWnd::TrackConnectionMenu(HMENU hMenu, CPoint ptScreen) {
  return TrackToolkitPopupMenu(this, hMenu, ptScreen.x, ptScreen.y, kTrackAnswersChoice);
}

void CStatusWnd::RunConnectionCommand(UINT nCommand, HMENU hMenu) {
  CKPChildFrame* pFrame = GetActiveChildFrame();
  switch (nCommand) {
    // 0 means that the menu was closed without a choice.
    case 0: return;
    case COMM_MENU_SETTINGS:
      if (pFrame) pFrame->SendMessage(WM_COMMAND, 30022, 0);
      return;
    case COMM_MENU_RECONNECT_ALL:
      if (pFrame) pFrame->ConnectMainStation();
      return;
    default:
      // Gets the menu handle as well, so the menu must not be destroyed before this returns.
      GetCommDataManager()->OnConnectionsMenuCommand(nCommand, hMenu);
      return;
  }
}

void CStatusWnd::OnConnectionIcon(CPoint ptScreen) {
  HMENU hConnections = nullptr;
  GetCommDataManager()->BuildConnectionsMenu(&hConnections, TRUE);
  if (!hConnections) return;
  // Without a page in front RunConnectionCommand has no frame to send these two to, so they are
  // greyed.
  if (!GetActiveChildFrame()) {
    ::EnableMenuItem(hConnections, COMM_MENU_SETTINGS, MF_BYCOMMAND | MF_GRAYED);
    ::EnableMenuItem(hConnections, COMM_MENU_RECONNECT_ALL, MF_BYCOMMAND | MF_GRAYED);
  }
  HMENU hOuter = ::CreatePopupMenu();
  ::AppendMenu(hOuter, MF_POPUP, reinterpret_cast<UINT_PTR>(hConnections), "__");
  const UINT nChosen = TrackConnectionMenu(hOuter, ptScreen);
  // Runs before the menu is destroyed, because the command may still use its handle.
  RunConnectionCommand(nChosen, hConnections);
  ::DestroyMenu(hOuter);  // with the connections popup
}

// The menu bar's menus in one pop-up at the point, their commands carried out by the main
// frame as from the bar.
void CStatusWnd::ShowMainMenu(CPoint ptScreen) {
  CMainFrame* pMain = GetMainFrame();
  CMenu* pBarMenu = pMain ? pMain->GetMenuBarMenu() : nullptr;
  if (!pBarMenu) return;
  HMENU hPopup = ::CreatePopupMenu();
  const int n = pBarMenu->GetMenuItemCount();
  for (int i = 0; i < n; ++i) {
    HMENU hSub = ::GetSubMenu(pBarMenu->GetSafeHmenu(), i);
    // Entries of the bar without a sub-menu are left out.
    if (!hSub) continue;
    char text[256] = {};
    ::GetMenuString(pBarMenu->GetSafeHmenu(), UINT(i), text, int(sizeof text), MF_BYPOSITION);
    ::AppendMenu(hPopup, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(hSub), text);
  }
  // With TPM_RETURNCMD and TPM_NONOTIFY the choice comes back as the result and no WM_COMMAND is
  // sent, so the command is sent below, after the sub-menus are back with the bar alone. The menu
  // opens upwards from the point.
  const UINT nId = UINT(::TrackPopupMenu(hPopup, TPM_LEFTALIGN | TPM_BOTTOMALIGN | TPM_RETURNCMD | TPM_NONOTIFY,
                                         ptScreen.x, ptScreen.y, 0, pMain->GetSafeHwnd(), nullptr));
  // The sub-menus stay the bar's: they are taken out before the pop-up goes.
  while (::GetMenuItemCount(hPopup) > 0) ::RemoveMenu(hPopup, 0, MF_BYPOSITION);
  ::DestroyMenu(hPopup);
  if (nId) pMain->SendMessage(WM_COMMAND, nId, 0);
}

void CStatusWnd::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_rcMenu.PtInRect(point)) {
    CPoint ptScreen(m_rcMenu.left, m_rcMenu.top);
    ClientToScreen(&ptScreen);
    ShowMainMenu(ptScreen);
    return;
  }
  if (GetActiveChildFrame()) {
    if (m_rcInfo.PtInRect(point)) {
      if (IsStatusStripLarge(0)) {
        // The large strip is GetStatusStripHeight() + 20 high, the small one 20. The flag is
        // switched before the resize, so that the repaint already shows the new state's picture.
        SetStatusStripLarge(FALSE);
        SetBarHeight(20);
      } else {
        SetStatusStripLarge(TRUE);
        SetBarHeight(GetStatusStripHeight() + 20);
      }
    }
  }
  for (int p = 0; p < 3; ++p) {
    // The targets are 16 wide and 19 apart: with the icons at 500 they start at 500, 519 and 538.
    CRect square(m_rcIcons.left + 19 * p, m_rcIcons.top, m_rcIcons.left + 19 * p + 16, m_rcIcons.bottom);
    if (!square.PtInRect(point)) continue;
    CPoint ptScreen = point;
    ClientToScreen(&ptScreen);
    if (p == 0) {
      OnConnectionIcon(ptScreen);
    } else if (p == 1) {
      CMekPrompList dialog(nullptr);
      dialog.DoModal();
    } else if (p == 2) {
      if (CKPChildFrame* pFrame = GetActiveChildFrame()) pFrame->OnMainCommand(29814);
    }
    return;
  }
  // A press on a ticker name, or left of the tickers, ends here and is not passed to the base
  // class.
  if (HitTestTickerName(point) == -1) CWnd::OnLButtonDown(nFlags, point);
}

void CStatusWnd::OnLButtonDblClk(UINT nFlags, CPoint point) {
  OpenTickerSecurity(point);
  CWnd::OnLButtonDblClk(nFlags, point);
}

void CStatusWnd::OpenTickerSecurity(CPoint point) {
  if (!GetActiveChildFrame() || !g_pIndexTickerConfig || !m_rcTickers.PtInRect(point)) return;
  const int g = g_pIndexTickerConfig->m_nCurrentGroup;
  // The group can be negative after a change of the settings in OnRButtonDown; there is no slot to
  // read then.
  if (g < 0 || g >= TICKER_GROUPS) return;
  const int bounds[5] = {m_rcTickers.left, g_nTickerX[0], g_nTickerX[1], g_nTickerX[2], g_nTickerX[3]};
  int nPosition = 0;
  for (int p = 0; p < 4; ++p) {
    if (p == 3 && g_nTickerX[2] == 0) break;
    // A position includes its left bound and not its right one, so a point on a border belongs to
    // the later position.
    if (point.x >= bounds[p] && point.x < bounds[p + 1]) nPosition = p + 1;
  }
  if (!nPosition) return;
  DragData record;
  record.Reset();
  // A position with no security in the current group falls back to the nearest lower group that
  // has one: with group 2 empty and group 1 filled, group 1's security opens.
  for (int k = g; k >= 0; --k) {
    record.SetData(&g_pIndexTickerConfig->Slot(nPosition, k).stock.m_Key);
    if (!IsEmptySelectCondition(&record)) break;
  }
  if (IsEmptySelectCondition(&record)) return;
  if (CKPChildFrame* pFrame = OpenPageByTemplate(-1, TRUE, nullptr, nullptr, nullptr))
    pFrame->SendMessage(g_nMsgCompileDragData, 4096, reinterpret_cast<LPARAM>(&record));
}

void CStatusWnd::OnRButtonDown(UINT nFlags, CPoint point) {
  if (point.y >= m_rcTickers.top + 2 && point.y < m_rcTickers.bottom - 4 && point.x >= m_rcTickers.left &&
      point.x < m_rcTickers.right && g_pIndexTickerConfig) {
    IndexTickerConfig& config = *g_pIndexTickerConfig;
    // The dialog works in whole seconds, the settings in milliseconds, so 5500 is shown as 5 and
    // becomes 5000 on OK.
    int nSeconds = config.m_nRotation / 1000;
    CDlgIndexUserDef dialog(this);
    dialog.m_pConfig = &config;
    dialog.m_pSeconds = &nSeconds;
    dialog.m_bShow1 = config.m_bShow[0];
    dialog.m_bShow2 = config.m_bShow[1];
    dialog.m_bShow3 = config.m_bShow[2];
    dialog.m_bShow4 = config.m_bShow[3];
    if (dialog.DoModal() != IDOK) return;
    // A rotation of more than a day is taken as a slip of the keyboard.
    nSeconds = std::clamp(nSeconds, 0, 86400);
    // The old timer goes first, and its id becomes 0 in case the new setting starts none.
    if (m_nRotationTimer) KillTimer(m_nRotationTimer);
    m_nRotationTimer = 0;
    // The limit of a day keeps the product at 86,400,000, well within an int.
    config.m_nRotation = nSeconds * 1000;
    config.m_nCurrentGroup = config.m_nCurrentGroup % TICKER_GROUPS - TICKER_GROUPS;
    if (config.m_nRotation > 0) {
      m_nRotationTimer = SetTimer(reinterpret_cast<UINT_PTR>(this) + 2, config.m_nRotation, nullptr);
    } else {
      // Without rotation no timer would bring a valid group back, so group 0 is set here and each
      // position is updated from its first slot.
      config.m_nCurrentGroup = 0;
      for (int p = 1; p <= TICKER_POSITIONS; ++p) {
        const StockKey key = config.Slot(p, 0).stock.m_Key;
        UpdateIndexTicker(&key, nullptr);
      }
    }
    TickerConfigFile(&config, FALSE);
    RequestTickerData();
    // Switching positions on or off changes where the news and the breadth go.
    LayoutFields();
  }
  CWnd::OnRButtonDown(nFlags, point);
}

void CStatusWnd::OnTimer(UINT_PTR nIDEvent) {
  if (g_bMainFrameClosing) return;
  // The second test keeps an id of 0 from matching a timer that is not running.
  if (nIDEvent == m_nRotationTimer && m_nRotationTimer) {
    if (g_pIndexTickerConfig) RotateTickerGroup(-1);
    return;
  }
  if (nIDEvent == m_nClockTimer && m_nClockTimer) {
    SubscribeDefaultTickers();
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    char text[16];
    strftime(text, sizeof text, "%H:%M:%S", &local);
    m_strClock = text;
    InvalidateRect(&m_rcClock, FALSE);
    InvalidateRect(&m_rcIcons, FALSE);
    // The main menu follows the market of the page in front (a Hong Kong page gets the Hong
    // Kong menu with its broker-name items) and the markets the servers have delivered: the
    // market items of 系统 come as their markets arrive.
    const int nMarket = GetCurrentMarketType(-1);
    const DWORD dwGroups = MarketGroupsPresent();
    // The pair last applied is remembered, so the menu is set again only on a change and not every
    // second. A market of 0 leaves the present menu as it is.
    if (nMarket != 0 && (nMarket != m_nMenuMarket || dwGroups != m_dwMenuGroups)) {
      if (CKPChildFrame* pFrame = GetActiveChildFrame()) pFrame->ApplyPageMenu();
      m_nMenuMarket = nMarket;
      m_dwMenuGroups = dwGroups;
    }
  }
}

void CStatusWnd::SubscribeDefaultTickers() {
  // A fresh installation knows no securities when the login sends the first subscriptions;
  // as soon as the default indices are known the tickers take them and subscribe.
  if (!g_pIndexTickerConfig || !g_pIndexTickerConfig->Slot(1, 0).stock.IsBlank()) return;
  // Called each second, this waits for both a known index and a live connection. Once slot 0 of
  // position 1 is filled, the test above ends the work early.
  if (!GetIndexStockOfKind(18) || GetCommDataManager()->GetConnectedCount() <= 0) return;
  RequestTickerData();
  ResetTickerFields(0);
}

void CStatusWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) {
  CWnd::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
  if (pPopupMenu) InitMenuPopupXP(this, pPopupMenu->GetSafeHmenu(), IsMenuXPWindow(this));
}

void CStatusWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  // The menu code is asked first; what it does not handle, such as another control's item, goes to
  // the base class. OnDrawItem works the same way.
  if (!MeasureItemXP(lpMeasureItemStruct)) CWnd::OnMeasureItem(nIDCtl, lpMeasureItemStruct);
}

void CStatusWnd::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) {
  if (!DrawMenuItemXP(lpDrawItemStruct, this)) CWnd::OnDrawItem(nIDCtl, lpDrawItemStruct);
}

LRESULT CStatusWnd::OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu) {
  // Windows cannot match a typed letter to owner-drawn items, so the menu code looks for it.
  if (pMenu && IsMenuOwnerDrawXP(pMenu->GetSafeHmenu())) return MenuCharXP(pMenu->GetSafeHmenu(), nChar, nFlags);
  return CWnd::OnMenuChar(nChar, nFlags, pMenu);
}

// ---- Helpers ----

void CopyMenuItems(CPtrArray* pOwners, CMenu* pTarget, CMenu* pSource, int nMode, BOOL bKeepFutures) {
  // Appends copies of the source's items to the target, calling itself for sub-menus. The copies'
  // menu objects go into pOwners when it is given. Only the caller's mode -1 first destroys what
  // an earlier copy left there; the recursion passes 1, since otherwise it would delete the menus
  // just being built.
  if (!pTarget || !pSource || !pTarget->GetSafeHmenu() || !pSource->GetSafeHmenu()) return;
  if (nMode == -1 && pOwners) {
    for (INT_PTR i = 0; i < pOwners->GetSize(); ++i) {
      auto* pMenu = static_cast<CMenu*>(pOwners->GetAt(i));
      pMenu->DestroyMenu();
      delete pMenu;
    }
    pOwners->RemoveAll();
  }
  auto* pQevSource = dynamic_cast<CQevMenu*>(pSource);
  // Entries naming futures are dropped only from a CQevMenu source; the test is made anew on each
  // level.
  const BOOL bFilter = pQevSource && !bKeepFutures;
  constexpr char kFutures[] = "\xc6\xda\xbb\xf5";  // 期货
  for (UINT i = 0; i < pSource->GetMenuItemCount(); ++i) {
    CString strText;
    pSource->GetMenuString(i, strText, MF_BYPOSITION);
    if (strText.GetLength() > 1024) strText = strText.Left(1024);
    const BOOL bFutures = bFilter && strText.Find(kFutures) >= 0;
    if (CMenu* pSub = pSource->GetSubMenu(int(i))) {
      if (bFutures) continue;
      auto* pCopy = new CQevMenu;
      if (pOwners) pOwners->Add(pCopy);
      pCopy->CreatePopupMenu();
      CopyMenuItems(pOwners, pCopy, pSub, 1, bKeepFutures);
      pTarget->AppendMenu(MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(pCopy->GetSafeHmenu()), strText);
      // Without an owner list only the wrapper object is deleted. Detach keeps the handle alive,
      // and it now belongs to the target menu, which destroys it along with itself.
      if (!pOwners) pCopy->Detach(), delete pCopy;
      continue;
    }
    const UINT nId = pSource->GetMenuItemID(int(i));
    // An id of 0 marks a separator. Separators are copied even when the entries beside them were
    // dropped.
    if (nId == 0) {
      pTarget->AppendMenu(MF_SEPARATOR);
    } else if (!bFutures) {
      // Only the id and text are carried over; check marks and greying are not.
      pTarget->AppendMenu(MF_STRING, nId, strText);
    }
  }
}

void RectClientToScreen(CWnd* pWnd, CRect& rect) {
  // Without a window the rectangle stays in client coordinates.
  if (!pWnd) return;
  CPoint tl = rect.TopLeft(), br = rect.BottomRight();
  pWnd->ClientToScreen(&tl);
  pWnd->ClientToScreen(&br);
  rect.SetRect(tl.x, tl.y, br.x, br.y);
}

void BlitBitmap(CSize* pSize, CBitmap* pBitmap, CDC* pDC, int x, int y) {
  if (!pBitmap || !pBitmap->GetSafeHandle() || !pDC) return;
  BITMAP bm{};
  pBitmap->GetBitmap(&bm);
  // The size is answered before the drawing is tried, so the caller has it even when no memory DC
  // can be made.
  if (pSize) *pSize = CSize(bm.bmWidth, bm.bmHeight);
  CDC memDC;
  if (!memDC.CreateCompatibleDC(pDC)) return;
  CBitmap* pOld = memDC.SelectObject(pBitmap);
  pDC->BitBlt(x, y, bm.bmWidth, bm.bmHeight, &memDC, 0, 0, SRCCOPY);
  // The bitmap belongs to the caller, who could not delete it or draw it elsewhere while it was
  // still selected here.
  memDC.SelectObject(pOld);
}
