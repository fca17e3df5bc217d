// The device context that all chart drawing goes through. On screen it is a plain CDC;
// when it prints in black and white it replaces backgrounds, brushes, pens and text colours
// so that a dark-scheme chart comes out as black lines on white paper. Printing in colour
// only replaces white pens and texts and black brushes and fills.
#pragma once

#include "platform/platform.h"

class CViewObject;

class CChartDC : public CDC {
 public:
  // An owning object: the caller creates a DC for it, which is deleted with the object.
  CChartDC();
  // Borrows another DC's handles and printing flag; they are left alone on destruction.
  explicit CChartDC(CDC* pDC);
  ~CChartDC() override;

  // 1 colour output, 0 black and white.
  void SetColorMode(int nMode) { m_nColorMode = nMode; }
  int GetColorMode() const { return m_nColorMode; }
  BOOL OwnsDC() const { return m_bOwnsDC; }
  // Printing with colour mode 0.
  BOOL IsMonochromePrinting() const { return IsPrinting() && m_nColorMode == 0; }

  COLORREF SetBkColor(COLORREF crColor) override;
  COLORREF SetTextColor(COLORREF crColor) override;
  CPen* SelectPen(CPen* pPen);
  CBrush* SelectBrush(CBrush* pBrush);
  void FillRect(LPCRECT lpRect, CBrush* pBrush);
  void FillSolidRect(LPCRECT lpRect, COLORREF crColor);
  BOOL FillRgn(CRgn* pRgn, CBrush* pBrush);
  // Selects a raw graphics-object handle into the output DC.
  HGDIOBJ SelectGdiObject(HGDIOBJ hObject);
  using CDC::SelectObject;
  using CDC::SelectStockObject;

 private:
  // The brush to use instead of the given one, or the given one.
  CBrush* SubstituteBrush(CBrush* pBrush) const;

  BYTE m_bOwnsDC;
  int m_nColorMode = 1;
};

// Creates the process-wide substitutes once (white background and brush, black foreground
// and 1-pixel pen); later calls do nothing.
void CreateChartDCSubstitutes();
// Frees them (shut-down and tests); CreateChartDCSubstitutes makes them again.
void DestroyChartDCSubstitutes();
CPen* GetChartDCSubstitutePen();
CBrush* GetChartDCSubstituteBrush();

// The display options of the right-hand bottom panel (which of its tabs are shown), driven
// by commands 40001-40034: -1 when the command's option is on, 0 when off or when the
// command has none; 1 for a view with style 0x800000.
int GetDisplayOptionState(UINT nCommand, CViewObject* pView);
// Sets the command's option to bit 0 of nValue; commands without an option change nothing.
void SetDisplayOption(UINT nCommand, int nValue, CViewObject* pView);
// The two option bytes the panel keeps.
BYTE* GetPanelDisplayOptionBytes();
