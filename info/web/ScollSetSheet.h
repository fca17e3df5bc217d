// The news ticker's settings sheet: one page of colours, font, speed and click mode. Each
// change goes into the shared settings record at once and reaches every ticker, so the ticker
// keeps it whichever button closes the sheet.
#pragma once

#include "controls/dialogs/KPPropertySheetBase.h"
#include "controls/dialogs/QevPropertyPage.h"

class CSetProperty : public CQevPropertyPage {
  DECLARE_DYNCREATE(CSetProperty)
 public:
  CSetProperty();

  BOOL OnInitDialog() override;
  // The track bar's position as an interval: 0 stops the tickers, the far right is the
  // quickest the timers are allowed to go.
  static int IntervalOfPosition(int nPosition, int nMin, int nMax);
  // Stores the speed of a track-bar position and restarts every ticker with it.
  void ApplySpeed(int nPosition);
  // Opens the colour dialog on a swatch (1004, 1010, 1014); TRUE when a colour was chosen.
  BOOL ChooseSwatchColor(UINT nId);
  // The record's colour of a swatch; null for another id.
  static COLORREF* SwatchColor(UINT nId);
  // The font button's text: "%s,%i" with the face and the absolute height.
  static CString FontButtonText(const LOGFONT& font);

  CSliderCtrl m_speed;
  CButton m_font;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  // The colour dialog; tests answer it themselves.
  virtual BOOL PickColor(COLORREF& color);
  virtual BOOL PickFont(LOGFONT& font);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnFont();
  afx_msg void OnSingleClick();
  afx_msg void OnDoubleClick();
  afx_msg void OnSpeedReleased(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

 private:
  CBrush m_swatchBrushes[3];
};

class CScollSetSheet : public CKPPropertySheetBase {
  DECLARE_DYNAMIC(CScollSetSheet)
 public:
  CScollSetSheet(LPCSTR pszCaption, CWnd* pParentWnd);
  BOOL OnInitDialog() override;

  CSetProperty m_page;

 protected:
  DECLARE_MESSAGE_MAP()
};
