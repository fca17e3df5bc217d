/*
 * Paints the window caption inside the menu bar and turns mouse input there into button commands
 * or window moves. Paint lays the skin, the middle and edge pictures and then the centred texts
 * over each other, while LayoutButtons places the button row at the right end. Pictures, buttons
 * and the sub-title setting sit in one State, filled on first use. OnButtonMouse works on the
 * group that Buttons creates, so it reports nothing taken until a layout or another call has made
 * it. The free functions and hooks pass their calls to one program-wide object, except for
 * dragging and maximising, which act on the main window directly.
 */
#include "app/mainframe/MenuBarCaption.h"

#include <memory>

#include "app/mainframe/MainFrame.h"
#include "app/mainframe/MainFrmTopTitle.h"
#include "app/views/StatusWnd.h"
#include "chartlib/display/PublicData.h"
#include "core/base/Paths.h"
#include "core/connections/CommDataManager.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "frames/KPChildFrame.h"
#include "toolkit/bars/paint/TkSkinBitmaps.h"
#include "toolkit/menus/toolbars/TkToolControlBar.h"

namespace {

constexpr int kMenuSkin = 2;
constexpr char kSubTitleOffKey[] = "\xd7\xd3\xb1\xea\xcc\xe2\xb2\xbb\xcf\xd4\xca\xbe";  // 子标题不显示

// The public data's caption and box-title fonts and colours.
constexpr short kCaptionFont = 2020, kSubTitleFont = 2004, kBoxTitleFontB = 2013, kBoxTitleFontA = 2001;
constexpr short kCaptionColour = 2, kSubTitleColour = 3, kBoxTitleColourB = 8, kBoxTitleColourA = 46;

// A picture of the settings folder, read once; empty when it is missing.
struct CaptionPicture {
  // Only the pointer is kept, so the name must outlive the object; State passes string literals.
  explicit CaptionPicture(LPCSTR pszName) : name(pszName) {}
  LPCSTR name;
  CBitmap bitmap;
  bool loaded = false;
  // The flag is set before the load, so a missing file is tried once and not again at every paint.
  // Callers get null for it.
  CBitmap* Get() {
    if (!loaded) {
      loaded = true;
      LoadBitmapFile(bitmap, GetPathOfType(PATH_SETTING) + name);
    }
    return bitmap.GetSafeHandle() ? &bitmap : nullptr;
  }
  void Reset() {
    bitmap.DeleteObject();
    loaded = false;
  }
};


// Gives 0 x 0 for a null or unreadable bitmap, so layout sums need no separate check.
CSize BitmapSize(CBitmap* pBitmap) {
  BITMAP bm{};
  if (!pBitmap || !pBitmap->GetBitmap(&bm)) return CSize(0, 0);
  return CSize(bm.bmWidth, bm.bmHeight);
}

// Scales the whole picture into the target rectangle. The old bitmap is selected back because the
// callers use the same memory DC for several pictures in a row.
void StretchPicture(CDC* pDC, CDC& mem, CBitmap* pBitmap, int x, int y, int cx, int cy) {
  const CSize size = BitmapSize(pBitmap);
  CBitmap* pOld = mem.SelectObject(pBitmap);
  pDC->StretchBlt(x, y, cx, cy, &mem, 0, 0, size.cx, size.cy, SRCCOPY);
  mem.SelectObject(pOld);
}

// Null when the public data or the entry is missing; the text helpers then use whatever font the
// DC already holds.
CFont* PublicFont(short id) {
  CPublicData* pData = GetPublicData();
  FontItem* pItem = pData ? pData->FindListEntry(id) : nullptr;
  return pItem ? pItem->font : nullptr;
}

COLORREF CaptionColour(short id, COLORREF fallback) {
  CPublicData* pData = GetPublicData();
  return pData ? pData->GetColorOf(id, fallback) : fallback;
}

// Measures with the same font choice as DrawTextAt. The two must stay in step, or the centring and
// the fit tests in Paint and DrawBoxTitleStrip go wrong.
CSize TextSize(CDC* pDC, CFont* pFont, const CString& str) {
  CFont* pOld = pFont ? pDC->SelectObject(pFont) : nullptr;
  const CSize size = str.IsEmpty() ? CSize(0, 0) : pDC->GetTextExtent(str);
  if (pOld) pDC->SelectObject(pOld);
  return size;
}

// Starts at x and is cut at the bar's right edge. DT_NOPREFIX makes an ampersand in a title show
// as itself instead of underlining the next letter.
void DrawTextAt(CDC* pDC, CFont* pFont, COLORREF colour, const CString& str, int x, const CRect& rcBar) {
  if (str.IsEmpty()) return;
  CFont* pOld = pFont ? pDC->SelectObject(pFont) : nullptr;
  pDC->SetTextColor(colour);
  CRect rc(x, rcBar.top, rcBar.right, rcBar.bottom);
  pDC->DrawText(str, &rc, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
  if (pOld) pDC->SelectObject(pOld);
}

}  // namespace

struct CMenuBarCaption::State {
  CaptionPicture mid{"title_Mid.bmp"}, leftRight{"title_LeftRight.bmp"}, caption{"title_Caption.bmp"};
  CaptionPicture chart{"title_Chart.bmp"}, chartMax{"title_Chart_Max.bmp"}, chartNormal{"title_Chart_Normal.bmp"};
  std::unique_ptr<CTitleButtonGroup> top;
  // -1 means the setting has not been read yet.
  int nSubTitleOff = -1;
};

CMenuBarCaption::CMenuBarCaption() : m_pState(std::make_unique<State>()) {}
// Defaulted here and not in the header, because unique_ptr needs the complete State type to delete
// it.
CMenuBarCaption::~CMenuBarCaption() = default;

CMenuBarCaption& ProgramMenuBarCaption() {
  static CMenuBarCaption caption;
  return caption;
}

// Sub-titles are off when the setting is non-zero or when the caption picture exists: a setting of
// 0 with title_Caption.bmp loaded still answers true. The setting is kept after the first read, so
// a later edit of the profile file is not noticed.
bool CMenuBarCaption::SubTitlesOff() {
  State& state = *m_pState;
  if (state.nSubTitleOff < 0)
    state.nSubTitleOff = ReadIniIntDefault("system", kSubTitleOffKey, 0, GetProgramProfileFile());
  return state.nSubTitleOff != 0 || state.caption.Get() != nullptr;
}

// The group is stored before it is loaded, so a file that yields no buttons leaves an empty group
// that is not loaded again.
CTitleButtonGroup& CMenuBarCaption::Buttons() {
  State& state = *m_pState;
  if (!state.top) {
    state.top = std::make_unique<CTitleButtonGroup>();
    LoadTitleButtonGroup(*state.top, "Top", GetTopTitleFile());
  }
  return *state.top;
}

LRESULT CMenuBarCaption::Paint(CDC* pDC, const CRect& rcBarIn, LPCSTR pszTitle, LPCSTR pszSubTitle) {
  if (!pDC) return 0;
  CRect rcBar = rcBarIn;
  // The picture covers the bar from its very top even when the free area begins lower: a top of 3
  // and a bottom of 30 give a height of 30, not 27.
  rcBar.top = 0;
  // The skin goes first, so the bar still has a background when the return below finds a caption
  // picture missing.
  DrawSkinBitmap(*pDC, rcBar.left, rcBar.top, rcBar.Width(), rcBar.Height(), "menu_back.bmp", kMenuSkin);
  State& state = *m_pState;
  CBitmap* pMid = state.mid.Get();
  CBitmap* pLeftRight = state.leftRight.Get();
  if (!pMid || !pLeftRight) return 0;
  CBitmap* pCaption = state.caption.Get();

  CDC mem;
  if (!mem.CreateCompatibleDC(pDC)) return 0;
  const int nOldMode = pDC->SetStretchBltMode(HALFTONE);
  StretchPicture(pDC, mem, pMid, rcBar.left, rcBar.top, rcBar.Width(), rcBar.Height());
  // The edge picture keeps its own width and is stretched in height only. It covers both ends of
  // the middle picture, so it has to be drawn after it.
  const int cxEdge = BitmapSize(pLeftRight).cx;
  StretchPicture(pDC, mem, pLeftRight, rcBar.left, rcBar.top, cxEdge, rcBar.Height());
  StretchPicture(pDC, mem, pLeftRight, rcBar.right - cxEdge, rcBar.top, cxEdge, rcBar.Height());

  // The texts: the overrides, else the client title and the active page's name.
  CString strTitle, strSub;
  // One override switches off both defaults: a title alone shows no page name, and a sub-title
  // alone leaves the title text empty.
  if (pszTitle) {
    strTitle = pszTitle;
    if (pszSubTitle) strSub = pszSubTitle;
  } else if (pszSubTitle) {
    strSub = pszSubTitle;
  } else {
    strTitle = g_strClientTitle;
    if (CKPChildFrame* pFrame = GetActiveChildFrame()) {
      const CString strPage = pFrame->m_strDisplayTitle.IsEmpty() ? pFrame->m_strPageName : pFrame->m_strDisplayTitle;
      if (!strPage.IsEmpty()) strSub.Format("[%s]", static_cast<LPCSTR>(strPage));
    }
  }
  // This comes after the choice above, so it also drops a sub-title that the caller passed in.
  if (SubTitlesOff()) strSub.Empty();

  CFont* pTitleFont = PublicFont(kCaptionFont);
  CFont* pSubFont = PublicFont(kSubTitleFont);
  // With a caption picture, its width stands in for the title text in all the sums below.
  const CSize sizeTitle = pCaption ? BitmapSize(pCaption) : TextSize(pDC, pTitleFont, strTitle);
  const CSize sizeSub = TextSize(pDC, pSubFont, strSub);
  const int nOldBk = pDC->SetBkMode(TRANSPARENT);
  auto drawTitle = [&](int x) {
    if (pCaption) {
      CBitmap* pOld = mem.SelectObject(pCaption);
      pDC->BitBlt(x, rcBar.top + (rcBar.Height() - sizeTitle.cy) / 2, sizeTitle.cx, sizeTitle.cy, &mem, 0, 0, SRCCOPY);
      mem.SelectObject(pOld);
    } else {
      DrawTextAt(pDC, pTitleFont, CaptionColour(kCaptionColour, 0xFFFFFF), strTitle, x, rcBar);
    }
  };
  // Title and sub-title are centred as one block. In a bar 400 wide, a title of 120 and a
  // sub-title of 80 start at 100 and 220 from the left. In a bar of 150 the pair does not fit, so
  // the title stands alone at 15; below 120 neither is drawn.
  const int cxPair = sizeTitle.cx + sizeSub.cx;
  if (cxPair <= rcBar.Width()) {
    const int x = rcBar.left + (rcBar.Width() - cxPair) / 2;
    drawTitle(x);
    DrawTextAt(pDC, pSubFont, CaptionColour(kSubTitleColour, 0xFFFFFF), strSub, x + sizeTitle.cx, rcBar);
  } else if (sizeTitle.cx <= rcBar.Width()) {
    drawTitle(rcBar.left + (rcBar.Width() - sizeTitle.cx) / 2);
  }
  pDC->SetBkMode(nOldBk);
  pDC->SetStretchBltMode(nOldMode);
  return 1;
}

int CMenuBarCaption::LayoutButtons(CDC* pDC, const CRect& rcBar) {
  CTitleButtonGroup& group = Buttons();
  CRect rcArea = rcBar;
  rcArea.top = 0;
  // The area is handed over before the early return, so a call without a DC still passes the new
  // area to the group.
  group.SetArea(rcArea);
  if (group.IsEmpty() || !pDC) return 0;
  return group.DrawFromRight(pDC, rcArea.left, rcArea.top, rcArea.right);
}

// Reads the group directly and not through Buttons, so a mouse message never triggers loading. A
// move is passed to the group but reported as not taken.
bool CMenuBarCaption::OnButtonMouse(CPoint point, CWnd* pBar, UINT message) {
  State& state = *m_pState;
  if (!state.top || !pBar) return false;
  CTitleButtonGroup& group = *state.top;
  switch (message) {
    case WM_MOUSEMOVE:
      group.OnMouseMove(pBar, point);
      return false;
    case WM_LBUTTONDOWN:
      if (CTitleButton* pButton = group.HitTest(point)) {
        pButton->Execute(AfxGetMainWnd(), CPoint());
        return true;
      }
      return false;
    case WM_LBUTTONDBLCLK:
      // Windows sends a button press before the double click, and that press has already run the
      // command. The second click is therefore taken without running it again.
      return group.HitTest(point) != nullptr;
    default:
      return false;
  }
}

bool OnMenuBarMouse(CWnd* pBar, CPoint point, UINT message) {
  CWnd* pMain = AfxGetMainWnd();
  if (!pMain || !pMain->GetSafeHwnd()) return false;
  if (message == WM_LBUTTONDOWN) {
    // A maximised window is not dragged; the press is left to the caller.
    if (pMain->IsZoomed()) return false;
    CPoint screen = point;
    if (pBar) pBar->ClientToScreen(&screen);
    // A caption press makes Windows start its own move loop. That message carries screen
    // coordinates, hence the conversion first, and posting it lets this handler return before the
    // loop begins.
    pMain->PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
    return true;
  }
  if (message == WM_LBUTTONDBLCLK) {
    pMain->ShowWindow(pMain->IsZoomed() ? SW_RESTORE : SW_MAXIMIZE);
    if (pBar) pBar->Invalidate();
    return true;
  }
  return false;
}

LRESULT MenuBarPaintHook(CDC* pDC, const CRect& rcFree, UINT, LPARAM, LPARAM) {
  return PaintMenuBarCaption(pDC, rcFree);
}

LRESULT MenuBarLayoutHook(CDC* pDC, const CRect& rcFree, UINT, LPARAM, LPARAM) {
  return LayoutMenuBarButtons(pDC, rcFree);
}

LRESULT MenuBarButtonMouseHook(CTkToolControlBar* pBar, UINT, int x, int y, const CRect&, UINT message) {
  return OnMenuBarButtonMouse(CPoint(x, y), pBar, message) ? 1 : 0;
}

LRESULT MenuBarMouseHook(CTkToolControlBar* pBar, UINT, int x, int y, const CRect&, UINT message) {
  return OnMenuBarMouse(pBar, CPoint(x, y), message) ? 1 : 0;
}

int CMenuBarCaption::DrawBoxTitleStrip(CDC* pDC, const CRect& rc, DWORD dwFlags, LPCSTR pszTextA,
                                       LPCSTR pszTextB) {
  State& state = *m_pState;
  CBitmap* pStrip = state.chart.Get();
  if (!pDC || !pStrip) return 0;
  CDC mem;
  if (!mem.CreateCompatibleDC(pDC)) return 0;
  const int nOldMode = pDC->SetStretchBltMode(HALFTONE);
  StretchPicture(pDC, mem, pStrip, rc.left, rc.top, rc.Width(), rc.Height());
  // 0x2000 is tested first and wins when both flags are set.
  CBitmap* pMark = (dwFlags & 0x2000) ? state.chartMax.Get() : (dwFlags & 0x1000) ? state.chartNormal.Get() : nullptr;
  if (pMark) {
    const CSize size = BitmapSize(pMark);
    const CRect rcSquare(rc.right - 32, rc.top, rc.right, rc.top + 32);
    CBitmap* pOld = mem.SelectObject(pMark);
    // Centres the mark at its own size: a 20 x 20 picture starts 6 pixels in, and one of 40 x 40
    // would start at -4 and overhang the square.
    pDC->BitBlt(rcSquare.left + (32 - size.cx) / 2, rcSquare.top + (32 - size.cy) / 2, size.cx, size.cy, &mem, 0, 0,
                SRCCOPY);
    mem.SelectObject(pOld);
  }
  const CString strA(pszTextA ? pszTextA : ""), strB(pszTextB ? pszTextB : "");
  CFont* pFontB = PublicFont(kBoxTitleFontB);
  CFont* pFontA = PublicFont(kBoxTitleFontA);
  const CSize sizeB = TextSize(pDC, pFontB, strB), sizeA = TextSize(pDC, pFontA, strA);
  const int nOldBk = pDC->SetBkMode(TRANSPARENT);
  const int x = rc.left + 1;
  // One pixel is kept free at the left, hence Width() - 1. In a strip 200 wide, B of 120 and A of
  // 70 need 190 of 199, so A follows at 121; with A at 90 only B is drawn. When B itself is too
  // wide, A is not tried.
  if (sizeB.cx <= rc.Width() - 1) {
    DrawTextAt(pDC, pFontB, CaptionColour(kBoxTitleColourB, 0x00FFFF), strB, x, rc);
    if (sizeB.cx + sizeA.cx <= rc.Width() - 1)
      DrawTextAt(pDC, pFontA, CaptionColour(kBoxTitleColourA, 0xC0C000), strA, x + sizeB.cx, rc);
  }
  pDC->SetBkMode(nOldBk);
  pDC->SetStretchBltMode(nOldMode);
  return 1;
}

// ---- The program's caption ----

CTitleButtonGroup& GetMenuBarButtons() { return ProgramMenuBarCaption().Buttons(); }

LRESULT PaintMenuBarCaption(CDC* pDC, const CRect& rcBar, LPCSTR pszTitle, LPCSTR pszSubTitle) {
  return ProgramMenuBarCaption().Paint(pDC, rcBar, pszTitle, pszSubTitle);
}

int LayoutMenuBarButtons(CDC* pDC, const CRect& rcBar) { return ProgramMenuBarCaption().LayoutButtons(pDC, rcBar); }

bool OnMenuBarButtonMouse(CPoint point, CWnd* pBar, UINT message) {
  return ProgramMenuBarCaption().OnButtonMouse(point, pBar, message);
}

int DrawBoxTitleStrip(CDC* pDC, const CRect& rc, DWORD dwFlags, LPCSTR pszTextA, LPCSTR pszTextB) {
  return ProgramMenuBarCaption().DrawBoxTitleStrip(pDC, rc, dwFlags, pszTextA, pszTextB);
}
