/*
 * Keeps the caption and message of a page frame and draws them, plainly or inside the visual
 * style's tab pane. The setters store a value and invalidate the area it affects; the drawing
 * follows in OnPaint, which goes through PaintFrame to the virtual rectangle and paint methods.
 * CThemedPageFrame overrides the rectangles so that they fit the pane that OnEraseBkgnd draws
 * behind them. Theme data is opened and closed within one call, so no handle has to follow a
 * change of style.
 */
#include "commlib/windows/SheetPageFrame.h"

#include "commlib/windows/ThemeApi.h"

namespace {

// The content rectangle and the background use the same part, so the text area agrees with the
// pane that is drawn.
constexpr int kTabPanePart = 9;
const WCHAR kTabClass[] = {'T', 'a', 'b', 0};

}  // namespace

// ---- CSheetPageFrame ----

void CSheetPageFrame::InvalidateArea(const CRect& rect, BOOL bErase) {
  // The setters may run before the window exists. The value is then just stored, and the first
  // paint picks it up.
  CWnd* pWnd = FrameWindow();
  if (pWnd && pWnd->GetSafeHwnd() && ::IsWindow(pWnd->GetSafeHwnd())) pWnd->InvalidateRect(&rect, bErase);
}

void CSheetPageFrame::SetCaptionShown(BOOL bShown) {
  m_bCaptionShown = bShown;
  InvalidateArea(CaptionRect(), TRUE);
}

void CSheetPageFrame::SetCaptionBandHeight(int nHeight) {
  m_nCaptionBandHeight = nHeight;
  InvalidateArea(CaptionRect(), FALSE);
}

void CSheetPageFrame::SetCaptionText(LPCSTR lpszText, HICON hIcon) {
  m_strCaptionText = lpszText ? lpszText : "";
  m_hCaptionIcon = hIcon;
  InvalidateArea(CaptionRect(), FALSE);
}

void CSheetPageFrame::SetMessageText(LPCSTR lpszText) {
  m_strMessageText = lpszText ? lpszText : "";
  InvalidateArea(MessageRect(), FALSE);
}

void CSheetPageFrame::SetMessageFormat(UINT nFormat) {
  m_nMessageFormat = nFormat;
  InvalidateArea(MessageRect(), FALSE);
}

void CSheetPageFrame::PaintFrame(CDC* pDC) {
  if (m_bCaptionShown) PaintCaption(pDC, CaptionRect(), m_strCaptionText, m_hCaptionIcon);
  PaintMessage(pDC, MessageRect(), m_strMessageText, m_nMessageFormat);
}

CRect CSheetPageFrame::MessageRect() {
  CRect rect;
  if (CWnd* pWnd = FrameWindow(); pWnd && pWnd->GetSafeHwnd()) pWnd->GetClientRect(&rect);
  // With a client height of 200 and a band of 20, the caption takes 0 to 20 and the message 20 to
  // 200.
  if (m_bCaptionShown) rect.top += m_nCaptionBandHeight;
  return rect;
}

void CSheetPageFrame::PaintMessage(CDC* pDC, const CRect& rect, LPCSTR lpszText, UINT nFormat) {
  // The text is drawn without a background box so that the erased pane shows through; the old mode
  // goes back because the caller owns the DC.
  int oldMode = pDC->SetBkMode(TRANSPARENT);
  CRect rc = rect;
  pDC->DrawText(lpszText, -1, &rc, nFormat);
  pDC->SetBkMode(oldMode);
}

CRect CSheetPageFrame::CaptionRect() {
  CRect rect;
  if (CWnd* pWnd = FrameWindow(); pWnd && pWnd->GetSafeHwnd()) pWnd->GetClientRect(&rect);
  // A hidden caption gives an empty rectangle at the top edge.
  rect.bottom = m_bCaptionShown ? rect.top + m_nCaptionBandHeight : rect.top;
  return rect;
}

void CSheetPageFrame::PaintCaption(CDC*, const CRect&, LPCSTR, HICON) {}

// ---- CThemedPageFrame ----

BEGIN_MESSAGE_MAP(CThemedPageFrame, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CThemedPageFrame::~CThemedPageFrame() {
  // The window goes while this class is still whole; in the base destructor its overrides could no
  // longer be reached.
  if (m_hWnd) DestroyWindow();
}

BOOL CThemedPageFrame::CreateFrameWindow(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  LPCSTR lpszClass =
      AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW), ::GetSysColorBrush(COLOR_BTNFACE));
  return CWnd::Create(lpszClass, "Page Frame", dwStyle, rect, pParentWnd, nID);
}

bool CThemedPageFrame::ThemedPaneRect(CRect& rect) {
  const ThemeApi& theme = GetThemeApi();
  // On failure rect is left untouched, so the callers must test the result before they use it.
  if (!theme.IsActive() || !m_hWnd) return false;
  HTHEME hTheme = theme.pOpenThemeData(m_hWnd, kTabClass);
  if (!hTheme) return false;
  CRect client;
  GetClientRect(&client);
  CDC* pDC = GetDC();
  theme.pGetThemeBackgroundContentRect(hTheme, pDC->GetSafeHdc(), kTabPanePart, 0, &client, &rect);
  ReleaseDC(pDC);
  theme.pCloseThemeData(hTheme);
  return true;
}

CRect CThemedPageFrame::MessageRect() {
  CRect client;
  if (m_hWnd) GetClientRect(&client);
  if (!GetThemeApi().IsActive()) {
    // The extra pixel leaves a line between the caption and the message: a band of 20 puts the
    // message at 21.
    if (m_bCaptionShown) client.top += m_nCaptionBandHeight + 1;
    return client;
  }
  CRect pane;
  if (!ThemedPaneRect(pane)) return client;
  // The band is measured from the client's top, as in CaptionRect, not from the pane's. With a
  // pane top of 3 and a band of 20, the caption spans 3 to 20 and the message starts at 21.
  if (m_bCaptionShown) pane.top = client.top + m_nCaptionBandHeight + 1;
  return pane;
}

CRect CThemedPageFrame::CaptionRect() {
  CRect client;
  if (m_hWnd) GetClientRect(&client);
  if (!GetThemeApi().IsActive()) return CSheetPageFrame::CaptionRect();
  CRect pane;
  if (!ThemedPaneRect(pane)) return client;
  pane.bottom = m_bCaptionShown ? client.top + m_nCaptionBandHeight : pane.top;
  return pane;
}

void CThemedPageFrame::SetCaptionText(LPCSTR lpszText, HICON hIcon) {
  CSheetPageFrame::SetCaptionText(lpszText, hIcon);
  m_captionImages.DeleteImageList();
  ICONINFO info{};
  // Without an icon the image list stays empty, and PaintCaption then draws text alone.
  if (!hIcon || !::GetIconInfo(hIcon, &info)) return;
  BITMAP mask{};
  // An icon without a colour bitmap stacks two masks in one, so a 32 by 64 mask means a 32 by 32
  // icon and the height is halved.
  if (info.hbmMask && ::GetObject(info.hbmMask, sizeof mask, &mask) &&
      m_captionImages.Create(mask.bmWidth, info.hbmColor ? mask.bmHeight : mask.bmHeight / 2, ILC_COLOR32 | ILC_MASK, 0,
                             1) &&
      m_captionImages.Add(hIcon) < 0)
    m_captionImages.DeleteImageList();
  // GetIconInfo makes new bitmaps that the caller must delete.
  if (info.hbmMask) ::DeleteObject(info.hbmMask);
  if (info.hbmColor) ::DeleteObject(info.hbmColor);
}

void FillGradientColumns(CDC* pDC, const CRect& rect, COLORREF crLeft, COLORREF crRight) {
  int width = rect.right - rect.left;
  for (int x = rect.left; x <= rect.right; ++x) {
    auto channel = [&](BYTE start, BYTE end) {
      // At width 100, a channel going from 0 to 200 is 100 in column 50. A zero width takes the
      // left colour and avoids the division.
      return static_cast<int>(start + (width ? static_cast<double>(x - rect.left) * (end - start) / width : 0));
    };
    CPen pen(PS_SOLID, 1,
             RGB(channel(GetRValue(crLeft), GetRValue(crRight)), channel(GetGValue(crLeft), GetGValue(crRight)),
                 channel(GetBValue(crLeft), GetBValue(crRight))));
    CPen* pOld = pDC->SelectObject(&pen);
    pDC->MoveTo(x, rect.top);
    pDC->LineTo(x, rect.bottom);
    // The pen must be out of the DC before its destructor deletes it at the end of the pass.
    pDC->SelectObject(pOld);
  }
}

void CThemedPageFrame::PaintCaption(CDC* pDC, const CRect& rect, LPCSTR lpszText, HICON hIcon) {
  // The right colour is read from the background already on the DC, so the gradient runs out into
  // it.
  FillGradientColumns(pDC, rect, ::GetSysColor(COLOR_INACTIVECAPTION), pDC->GetPixel(rect.right - 1, rect.top));
  CRect text = rect;
  if (hIcon && m_captionImages.GetSafeHandle() && m_captionImages.GetImageCount() == 1) {
    int cx = 0, cy = 0;
    ImageList_GetIconSize(m_captionImages.GetSafeHandle(), &cx, &cy);
    // The icon is centred in the band: a height of 20 and an icon of 16 leave 2 pixels above it.
    m_captionImages.Draw(pDC, 0, CPoint(3, rect.top + (rect.Height() - cy) / 2), ILD_TRANSPARENT);
    text.left += cx + 3;
  }
  text.left += 2;
  COLORREF oldColor = pDC->SetTextColor(::GetSysColor(COLOR_CAPTIONTEXT));
  int oldMode = pDC->SetBkMode(TRANSPARENT);
  HGDIOBJ hOldFont = ::SelectObject(pDC->GetSafeHdc(), ::GetStockObject(SYSTEM_FIXED_FONT));
  pDC->DrawText(lpszText, -1, &text, DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  ::SelectObject(pDC->GetSafeHdc(), hOldFont);
  pDC->SetBkMode(oldMode);
  pDC->SetTextColor(oldColor);
}

void CThemedPageFrame::OnPaint() {
  CPaintDC dc(this);
  PaintFrame(&dc);
}

BOOL CThemedPageFrame::OnEraseBkgnd(CDC* pDC) {
  const ThemeApi& theme = GetThemeApi();
  if (!theme.IsActive()) return CWnd::OnEraseBkgnd(pDC);
  if (HTHEME hTheme = theme.pOpenThemeData(m_hWnd, kTabClass)) {
    CRect client;
    GetClientRect(&client);
    theme.pDrawThemeBackground(hTheme, pDC->GetSafeHdc(), kTabPanePart, 0, &client, nullptr);
    theme.pCloseThemeData(hTheme);
  }
  return TRUE;
}
