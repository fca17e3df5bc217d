// CTkPaintManagerOffice2003: the gradient style that the program installs. It keeps the flat
// drawing of buttons and menu items and adds colour gradients: three 256 x 256 gradient
// bitmaps, computed once per colour rebuild and stretched over bars and the frame's dock area,
// and a colour set that follows the task bar's visual-styles theme when one is active. At 8 bits
// per pixel or less it falls back to the flat look.
#pragma once

#include "toolkit/bars/paint/TkPaintManagerXP.h"

class CTkControlBar;

// The gradient style's logical colours.
enum {
  TKCLR_2003_BAR_LIGHT = 3000,  // light end of bar gradients; the frame gradient's far end
  TKCLR_2003_BAR_DARK = 3001,   // dark end; the frame gradient's top-left
  TKCLR_2003_GRIPPER_LIGHT = 3002,
  TKCLR_2003_GRIPPER_DARK = 3003,
  TKCLR_2003_CHEVRON_LIGHT = 3004,
  TKCLR_2003_BAR_SHADOW = 3005,  // the shadow line under docked bars
  TKCLR_2003_CHEVRON_HOVER = 3006,
  TKCLR_2003_CHEVRON_HOVER_END = 3007,
  TKCLR_2003_CHEVRON_PUSHED_END = 3008,
  TKCLR_2003_CHEVRON_PUSHED = 3009,
  TKCLR_2003_MENUBAR_TOP = 3010,
  TKCLR_2003_SEPARATOR_DARK = 3011,
  TKCLR_2003_GLYPH_LIGHT = 3012,
  TKCLR_2003_GLYPH_DARK = 3013,
  TKCLR_2003_BORDER = 3014,
  TKCLR_2003_GUTTER_START = 3015,
  TKCLR_2003_MENUBAR_BOTTOM = 3016,
  TKCLR_2003_RARE_GUTTER_START = 3017,
  TKCLR_2003_RARE_GUTTER_END = 3018,
  TKCLR_2003_EXPAND_OCTAGON = 3025,
};

class CTkPaintManagerOffice2003 : public CTkPaintManagerXP {
  DECLARE_DYNCREATE(CTkPaintManagerOffice2003)
 public:
  enum { barHorz = 0, barVert = 1, frame = 2 };  // the gradient bitmaps
  enum { kBitmapSize = 256 };

  CTkPaintManagerOffice2003();
  ~CTkPaintManagerOffice2003() override;

  COLORREF GetThemeAccentColor() override;
  void DeflateToolbarRect(CControlBar* pBar, CRect& rect) override;
  void RebuildColorMap() override;
  void PaintMenuBarBackground(CDC& dc, CWnd* pWnd, int nFlag, const CRect& rect) override;
  int GetMenuCheckSize() override;
  bool IsBarBackgroundPainted(CControlBar* pBar, LPARAM unused) override;
  CSize GetBarCornerSize() override;
  int GetBarGripperGap(CControlBar* pBar) override;
  bool IsToolbarShaded(CControlBar* pBar) override;
  int GetFixedBarGripperExtent(CControlBar* pBar) override;
  void PaintChevronButton(CDC& dc, const CRect& rect, bool bHorizontal, bool bAllVisible, bool bEnabled, bool bPushed,
                          bool bHover, CObject* pButton, int nReserved, bool bTransparent) override;
  void PaintMenuExpandButton(CDC& dc, const CRect& rect, bool bHover, LPARAM unused, CTkPopupMenuWnd* pMenu,
                             LPARAM unused2) override;
  void PaintBarSeparator(CDC& dc, const CRect& rect, bool bHorizontal, bool bTransparent, CControlBar* pBar,
                         LPARAM unused) override;
  void PaintGripper(CDC& dc, GripperPaintData& data) override;
  void PaintDockingFrame(CDC& dc, const DockingFramePaintData& data) override;
  void PaintComboFrame(CDC& dc, const ControlFramePaintData& data) override;
  void PaintMenuCombinedArea(CDC& dc, const CRect& rectArea, const CRect& rectMenu, int nSide, CTkPopupMenuWnd* pMenu,
                             LPARAM unused) override;
  void PaintControlBarBorders(CDC& dc, const BarBordersPaintData& data) override;
  bool PaintDockerBackground(CDC& dc, CWnd* pWnd, LPARAM unused) override;
  void PaintControlBarClientArea(CDC& dc, const CRect& rect, CWnd* pWnd, LPARAM unused) override;
  void PaintDockBarClientArea(CDC& dc, const CRect& rect, CWnd* pWnd, LPARAM unused) override;
  COLORREF GetIconBlendColor() override;
  double GetIconBlendRatio() override;

  // Stretches gradient bitmap nWhich over the rectangle; false when it is not built.
  bool StretchGradient(CDC& dc, int nWhich, const CRect& rect);
  bool HasGradientBitmaps() const;
  // The pixels of a built bitmap (0x00RRGGBB, rows from the top), or null.
  const DWORD* GetGradientBits(int nWhich) const { return m_pBits[nWhich]; }
  int GetShadowColor() const { return m_nShadowColor; }

  // The bar gradients of the themed and the plain colour sets, and the frame gradient, as
  // 256 x 256 pixels with rows from the top.
  static void FillThemedBarPixels(DWORD* pBits, COLORREF c1, COLORREF c2, bool bVertical);
  static void FillPlainBarPixels(DWORD* pBits, COLORREF c0, COLORREF c1, bool bVertical);
  static void FillFramePixels(DWORD* pBits, COLORREF base, COLORREF topLeft);

 protected:
  void BuildThemedSet();
  void BuildPlainSet();
  void DeleteGradientBitmaps();
  // The gradients are drawn: the bitmaps are built and the screen has more than 8 bits.
  bool UsesGradients() const;
  // The bar bitmap of the bar's orientation over rcPaint; a docked bar's trailing end rounded,
  // with its shadow line.
  void PaintBarGradient(CDC& dc, CTkControlBar* pBar, const CRect& rcPaint);
  // A new 32-bit bitmap of the gradient size; null when it cannot be made.
  DWORD* CreateGradientBitmap(int nWhich);

  CBitmap m_bitmaps[3];
  DWORD* m_pBits[3] = {nullptr, nullptr, nullptr};
  CSize m_bitmapSizes[3];
  CSize m_iconAreaSize{16, 16};
  CRgn m_octagonRgn;
  int m_nShadowColor = -1;
  CSize m_cornerSize{4, 4};
};
