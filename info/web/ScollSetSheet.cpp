/*
 * Edits the news ticker's look on one property page that works straight on the record returned by
 * GetDynNewsSettings, without a private copy. A new speed, colour or font is stored and followed
 * by RestartDynNewsTimers, while a new click mode is only stored. Colour swatches are child
 * windows: OnLButtonDown finds the one under the pointer, ChooseSwatchColor runs the dialog, and
 * OnCtlColor paints the stored colour. The sheet holds the page as a member and adds it in its
 * constructor.
 */
#include "info/web/ScollSetSheet.h"

#include <algorithm>
#include <cstdlib>

#include "info/web/DynNewsSettings.h"
#include "info/web/QevDynNews.h"
#include "info/web/res/NewsTickerIds.h"

namespace {
constexpr int kMinInterval = 10;
// The index of an id here is also the index of its brush in m_swatchBrushes. SwatchColor must know
// each id listed, since OnCtlColor dereferences its result unchecked.
constexpr UINT kSwatchIds[3] = {IDC_DYNNEWS_STRIP_COLOR, IDC_DYNNEWS_TEXT_COLOR, IDC_DYNNEWS_WINDOW_COLOR};
}  // namespace

IMPLEMENT_DYNCREATE(CSetProperty, CQevPropertyPage)

BEGIN_MESSAGE_MAP(CSetProperty, CQevPropertyPage)
  ON_WM_CTLCOLOR()
  ON_WM_LBUTTONDOWN()
  ON_BN_CLICKED(IDC_DYNNEWS_FONT, OnFont)
  ON_BN_CLICKED(IDC_DYNNEWS_SINGLE_CLICK, OnSingleClick)
  ON_BN_CLICKED(IDC_DYNNEWS_DOUBLE_CLICK, OnDoubleClick)
  ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_DYNNEWS_SPEED, OnSpeedReleased)
END_MESSAGE_MAP()

CSetProperty::CSetProperty() : CQevPropertyPage(IDD_DYNNEWS_LOOK) {}

void CSetProperty::DoDataExchange(CDataExchange* pDX) {
  CQevPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_DYNNEWS_SPEED, m_speed);
  DDX_Control(pDX, IDC_DYNNEWS_FONT, m_font);
}

BOOL CSetProperty::OnInitDialog() {
  // The base call comes first because its data exchange attaches m_speed and m_font, which the
  // lines below use.
  CQevPropertyPage::OnInitDialog();
  DynNewsSettings& settings = GetDynNewsSettings();
  m_speed.SetRange(0, 100);
  // A stored 0 is replaced in the record itself; 51 puts the thumb at 101 - 51 = 50, the middle.
  if (settings.m_nInterval == 0) settings.m_nInterval = 51;
  m_speed.SetPos(std::clamp(101 - settings.m_nInterval, 0, 100));
  LOGFONT font;
  if (CFont* pFont = GetDynNewsFont(); pFont && pFont->GetLogFont(&font)) m_font.SetWindowText(FontButtonText(font));
  CheckRadioButton(IDC_DYNNEWS_SINGLE_CLICK, IDC_DYNNEWS_DOUBLE_CLICK,
                   settings.m_nClickMode == 1 ? IDC_DYNNEWS_SINGLE_CLICK : IDC_DYNNEWS_DOUBLE_CLICK);
  return TRUE;
}

CString CSetProperty::FontButtonText(const LOGFONT& font) {
  CString text;
  text.Format("%s,%i", font.lfFaceName, std::abs(static_cast<int>(font.lfHeight)));
  return text;
}

// On a 0 to 100 bar, position 50 gives 100 - 0 - 50 + 1 = 51, the inverse of the sum in
// OnInitDialog. Positions 91 to 100 all give 10, because the lower bound takes over.
int CSetProperty::IntervalOfPosition(int nPosition, int nMin, int nMax) {
  if (nPosition == 0) return 0;
  return std::max(nMax - nMin - nPosition + 1, kMinInterval);
}

void CSetProperty::ApplySpeed(int nPosition) {
  int nMin = 0, nMax = 100;
  // Without a window the range stays 0 to 100, so a speed can be applied before the page exists on
  // screen.
  if (m_speed.GetSafeHwnd()) m_speed.GetRange(nMin, nMax);
  const int nInterval = IntervalOfPosition(nPosition, nMin, nMax);
  GetDynNewsSettings().m_nInterval = nInterval;
  RestartDynNewsTimers(nInterval != 0);
}

void CSetProperty::OnSpeedReleased(NMHDR*, LRESULT* pResult) {
  ApplySpeed(m_speed.GetPos());
  if (pResult) *pResult = 0;
}

void CSetProperty::OnSingleClick() { GetDynNewsSettings().m_nClickMode = 1; }

void CSetProperty::OnDoubleClick() { GetDynNewsSettings().m_nClickMode = 0; }

COLORREF* CSetProperty::SwatchColor(UINT nId) {
  DynNewsSettings& settings = GetDynNewsSettings();
  switch (nId) {
    case IDC_DYNNEWS_STRIP_COLOR: return &settings.m_crStrip;
    case IDC_DYNNEWS_TEXT_COLOR: return &settings.m_crText;
    case IDC_DYNNEWS_WINDOW_COLOR: return &settings.m_crWindow;
    default: return nullptr;
  }
}

// The brush is a member because the window manager uses the returned handle after this method
// ends. Text and background get the same colour, so a swatch's caption does not show.
HBRUSH CSetProperty::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH hBrush = CQevPropertyPage::OnCtlColor(pDC, pWnd, nCtlColor);
  for (int i = 0; i < 3; ++i) {
    if (!pWnd || pWnd->GetDlgCtrlID() != int(kSwatchIds[i])) continue;
    const COLORREF color = *SwatchColor(kSwatchIds[i]);
    pDC->SetTextColor(color);
    pDC->SetBkColor(color);
    // The old brush is released first, as a brush object holds one handle at a time.
    m_swatchBrushes[i].DeleteObject();
    m_swatchBrushes[i].CreateSolidBrush(color);
    CRect rc;
    pWnd->GetClientRect(&rc);
    pDC->FillSolidRect(&rc, color);
    return static_cast<HBRUSH>(m_swatchBrushes[i].GetSafeHandle());
  }
  return hBrush;
}

BOOL CSetProperty::PickColor(COLORREF& color) {
  CColorDialog dialog(color, CC_FULLOPEN, this);
  if (dialog.DoModal() != IDOK) return FALSE;
  color = dialog.GetColor();
  return TRUE;
}

BOOL CSetProperty::ChooseSwatchColor(UINT nId) {
  COLORREF* pColor = SwatchColor(nId);
  if (!pColor) return FALSE;
  // The dialog edits a copy, so the record changes only on OK; the timers restart after a cancel
  // too.
  COLORREF color = *pColor;
  const BOOL bChosen = PickColor(color);
  if (bChosen) {
    *pColor = color;
    if (GetSafeHwnd())
      if (CWnd* pSwatch = GetDlgItem(int(nId))) pSwatch->Invalidate();
  }
  RestartDynNewsTimers(TRUE);
  return bChosen;
}

void CSetProperty::OnLButtonDown(UINT nFlags, CPoint point) {
  CPoint screen = point;
  // GetWindowRect gives screen coordinates, so the click is converted before the comparison.
  ClientToScreen(&screen);
  for (UINT nId : kSwatchIds) {
    CWnd* pSwatch = GetDlgItem(int(nId));
    if (!pSwatch) continue;
    CRect rc;
    pSwatch->GetWindowRect(&rc);
    if (rc.PtInRect(screen)) {
      ChooseSwatchColor(nId);
      return;
    }
  }
  CQevPropertyPage::OnLButtonDown(nFlags, point);
}

BOOL CSetProperty::PickFont(LOGFONT& font) {
  CFontDialog dialog(&font, CF_SCREENFONTS | CF_EFFECTS, nullptr, this);
  if (dialog.DoModal() != IDOK) return FALSE;
  dialog.GetCurrentFont(&font);
  return TRUE;
}

void CSetProperty::OnFont() {
  DynNewsSettings& settings = GetDynNewsSettings();
  LOGFONT font = settings.m_font;
  if (!PickFont(font)) return;
  // The record takes the font, and the timers restart, only when SetDynNewsFont succeeds.
  if (SetDynNewsFont(font)) {
    settings.m_font = font;
    RestartDynNewsTimers(TRUE);
  }
  m_font.SetWindowText(FontButtonText(font));
}

IMPLEMENT_DYNAMIC(CScollSetSheet, CKPPropertySheetBase)

BEGIN_MESSAGE_MAP(CScollSetSheet, CKPPropertySheetBase)
END_MESSAGE_MAP()

CScollSetSheet::CScollSetSheet(LPCSTR pszCaption, CWnd* pParentWnd) : CKPPropertySheetBase(pszCaption, pParentWnd) {
  // The flag removes the Apply button and has to be set before the sheet is created.
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
  AddPage(&m_page);
}

BOOL CScollSetSheet::OnInitDialog() {
  const BOOL bResult = CKPPropertySheetBase::OnInitDialog();
  if (!(GetStyle() & WS_CHILD)) CenterWindow();
  return bResult;
}
