// CTkPaintManager: the one object through which every toolkit element draws itself, here in
// the classic 3D look; the flat and gradient styles derive from it. It owns the drawing
// resources all styles share: the colour table with its map of logical colour numbers, the
// system brushes, the half-tone palette and brush, thirteen fonts and two cached memory DCs.
// The current manager is held by CTkPaintManagerHolder (TkPaintManagerHolder.h); callers ask
// it afresh for every paint and never keep the pointer.
#pragma once

#include "platform/platform.h"
#include "toolkit/bars/paint/TkPaintData.h"

class CTkGlyph;
class CTkCommandIcon;
class CTkPopupMenuWnd;

// Logical colour numbers (GetColor): below 1000 the colour table itself (0 to 49 are the
// system colours), 1000-1011 the classic set, 2000-2010 the flat set, 3000-3025 the gradient set.
enum {
  TKCLR_FACE = 1000,             // bar and button face
  TKCLR_FACE_HOT = 1001,         // face of a hovered or selected element
  TKCLR_LIGHT = 1002,            // 3D light edge, normal and hover
  TKCLR_LIGHT_HOT = 1003,
  TKCLR_HILIGHT = 1004,          // 3D highlight edge
  TKCLR_HILIGHT_HOT = 1005,
  TKCLR_SHADOW = 1006,           // 3D shadow edge
  TKCLR_SHADOW_HOT = 1007,
  TKCLR_DKSHADOW = 1008,         // 3D dark shadow edge
  TKCLR_DKSHADOW_HOT = 1009,
  TKCLR_TEXT = 1010,             // text and glyphs of flat elements and menu items
  TKCLR_TEXT_HOT = 1011,         // text of a hovered or pushed element
  TKCLR_XP_BAR = 2000,           // bar background
  TKCLR_XP_MENU = 2001,          // menu background
  TKCLR_XP_SEPARATOR = 2002,     // bar separator line; face of disabled icons
  TKCLR_XP_PUSHED = 2003,        // selected and pressed face
  TKCLR_XP_SELFRAME = 2004,      // selection frame
  TKCLR_XP_RARE_GUTTER = 2005,   // icon column of rarely used menu items
  TKCLR_XP_PUSHED_TEXT = 2006,   // text on a pushed face
  TKCLR_XP_MENU_BORDER = 2007,
  TKCLR_XP_FLAT_FLOAT = 2008,    // fill of a flat floating frame
  TKCLR_XP_FLOAT = 2009,         // fill of a floating frame
  TKCLR_XP_SHADOW = 2010,
};

// The thirteen fonts.
enum {
  TKFONT_NORMAL = 0,
  TKFONT_NORMAL_VERT = 1,    // escapement 2700
  TKFONT_NORMAL_VERT90 = 2,  // escapement 900
  TKFONT_BOLD = 3,
  TKFONT_BOLD_VERT = 4,
  TKFONT_BOLD_VERT90 = 5,
  TKFONT_SMALL = 6,          // 6 to 11: fonts 0 to 5 no taller than 11 pixels
  TKFONT_GLYPH = 12,         // the symbol face of menu arrows and drop-down buttons
  TKFONT_COUNT = 13
};

class CTkPaintManager : public CObject {
  DECLARE_DYNCREATE(CTkPaintManager)
 public:
  CTkPaintManager();
  ~CTkPaintManager() override;

  // ---- the virtual operations, in slot order ----
  void Serialize(CArchive& ar) override;
  virtual void ReleaseCachedDCs(CObject* pWnd, int nFlag);
  virtual HBRUSH GetSysBrush(int nIndex);
  virtual COLORREF GetColor(int nIndex);
  virtual COLORREF GetMenuFrameFillColor();
  virtual COLORREF GetThemeAccentColor();
  virtual void DeflateToolbarRect(CControlBar* pBar, CRect& rect);
  virtual int GetBarGripperGap(CControlBar* pBar);
  virtual bool IsToolbarShaded(CControlBar* pBar);
  virtual void RebuildColorMap();
  virtual CSize GetPushedOffset();
  virtual void PaintGlyph(CDC& dc, int x, int y, const CTkGlyph& glyph, const COLORREF* colors);
  virtual void PaintGlyphCentered(CDC& dc, const CRect& rect, const CTkGlyph& glyph, const COLORREF* colors);
  virtual void PaintMenuBarBackground(CDC& dc, CWnd* pWnd, int nFlag, const CRect& rect);
  // pButton: the content-expand button object (read only by the gradient style).
  virtual void PaintChevronButton(CDC& dc, const CRect& rect, bool bHorizontal, bool bAllVisible, bool bEnabled,
                                  bool bPushed, bool bHover, CObject* pButton, int nReserved, bool bTransparent);
  virtual void PaintMenuExpandButton(CDC& dc, const CRect& rect, bool bHover, LPARAM unused, CTkPopupMenuWnd* pMenu,
                                     LPARAM unused2);
  virtual int GetMenuCheckSize();
  virtual void PaintTabItem(CDC& dc, const CRect& rect, bool bHorizontal, bool bTop, bool bSelected, bool bFirst,
                            bool bLast, bool bHot, bool bCenterText, int nTextOffset, HFONT hFont, LPCSTR text,
                            CTkCommandIcon* pIcon);
  virtual void PaintTabClientArea(CDC& dc, const CRect& rect, LPARAM unused, const CRect& tabRect, int nSide,
                                  bool bFlat);
  virtual void PaintTabItemDecoration(CDC& dc, const CRect& rect, bool bHorizontal, bool bSelected);
  virtual void PaintTabPaneFrame(CDC& dc, const CRect& rect, LPARAM unused, LPARAM unused2);
  virtual void PaintTabPaneFrameAlt(CDC& dc, const CRect& rect, LPARAM unused, LPARAM unused2);
  // Places the icon in `rect` by `nAlignment` (PaintButtonData::align*) and draws it; when
  // there is text, `rectText` becomes the room left beside the icon.
  virtual void PaintIcon(CDC& dc, bool bHorizontal, const CString& text, CTkCommandIcon* pIcon, const CRect& rect,
                         CRect& rectText, bool bPushed, bool bEnabled, bool bHover, int nAlignment);
  virtual void PaintNcAreaButton(CDC& dc, const NcButtonPaintData& data);
  virtual void PaintSysCommandGlyph(CDC& dc, UINT nSysCmd, const CRect& rect, bool bHover, bool bPushed,
                                    bool bEnabled);
  virtual void PaintPushButton(CDC& dc, const PaintButtonData& data);
  virtual CSize GetDropMarkerSize();
  virtual void PaintDropMarker(CDC& dc, const CRect& rect, bool bAtStart, bool bVertical);
  virtual void PaintDragOutline(CDC& dc, const CRect& rect);
  virtual void PaintMenuItem(CDC& dc, const MenuItemPaintData& data);
  virtual void PaintMenuSeparator(CDC& dc, const CRect& rect, int nGutterWidth, bool bRarelyUsed);
  virtual void PaintBarSeparator(CDC& dc, const CRect& rect, bool bHorizontal, bool bTransparent, CControlBar* pBar,
                                 LPARAM unused);
  virtual void PaintGripper(CDC& dc, GripperPaintData& data);
  virtual void PaintDockingFrame(CDC& dc, const DockingFramePaintData& data);
  virtual void PaintControlFrame(CDC& dc, const ControlFramePaintData& data);
  virtual void PaintComboFrame(CDC& dc, const ControlFramePaintData& data);
  virtual int GetTextHeight(bool bHorizontal);
  virtual int GetPopupShadowSize();
  virtual int GetMenuBorderSize();
  virtual void PaintMenuBorder(CDC& dc, const CRect& rect, LPARAM unused, LPARAM unused2);
  virtual bool IsMenuCombinedWithButton();
  // nSide: the side of rectArea that joins the menu: 1 bottom, 2 top, 3 left, 4 right.
  virtual void PaintMenuCombinedArea(CDC& dc, const CRect& rectArea, const CRect& rectMenu, int nSide,
                                     CTkPopupMenuWnd* pMenu, LPARAM unused);
  virtual void PaintControlBarBorders(CDC& dc, const BarBordersPaintData& data);
  virtual bool IsBarBackgroundPainted(CControlBar* pBar, LPARAM unused);
  virtual bool PaintDockerBackground(CDC& dc, CWnd* pWnd, LPARAM unused);
  virtual void PaintControlBarClientArea(CDC& dc, const CRect& rect, CWnd* pWnd, LPARAM unused);
  virtual void PaintDockBarClientArea(CDC& dc, const CRect& rect, CWnd* pWnd, LPARAM unused);
  virtual void OnSysColorChange();
  virtual void OnSettingChange(UINT nFlags, LPCSTR lpszSection);
  virtual void OnDisplayChange(int nBitsPerPixel, int cx, int cy);
  virtual void OnThemeChanged(WPARAM wParam, LPARAM lParam);
  virtual CSize GetBarCornerSize();
  virtual void PaintToolbarTextField(CDC& dc, const TextFieldPaintData& data);
  virtual COLORREF GetIconBlendColor();
  virtual double GetIconBlendRatio();
  // Thickness of the gripper strip that a docked fixed-size bar keeps at its leading end (the
  // left of a horizontal bar, the top of a vertical one), wide enough for this style's gripper.
  virtual int GetFixedBarGripperExtent(CControlBar* pBar);

  // ---- shared resources and colour arithmetic ----
  // Rebuilds colours, brushes, fonts and the half-tone brush (and rebinds the theme library).
  void ReloadSystemColors();
  CFont& GetFont(int nIndex) { return m_fonts[(nIndex >= 0 && nIndex < TKFONT_COUNT) ? nIndex : 0]; }
  CBrush& GetHalftoneBrush() { return m_halftoneBrush; }
  CPalette& GetHalftonePalette() { return m_halftonePalette; }
  int GetDisabledTextStyle() const { return m_disabledTextStyle; }
  int GetColorTableSize() const { return int(m_colors.GetSize()); }
  // Memory DC 0 or 1 with `hBitmap` selected, made on first use.
  CDC* GetCachedDC(int nIndex, HBITMAP hBitmap);
  CRect GetTextExtentOf(CDC& dc, CFont* pFont, LPCSTR text);
  int GetTextWidthOf(CDC& dc, CFont* pFont, LPCSTR text);
  CSize MeasureFontHeights(bool bBold);

  // The screen's bits per pixel; above 8 the toolkit draws gradients, else flat colours.
  static int GetScreenBitsPerPixel();
  // Has the depth read again on the next question (after a display change).
  static void ForgetScreenBitsPerPixel();

  static void RgbToHls(COLORREF color, double& h, double& l, double& s);
  static COLORREF HlsToRgb(double h, double l, double s);
  static COLORREF HlsAdjust(COLORREF color, double dH, double dL, double dS);
  static void FillGradient(CDC& dc, const CRect& rect, COLORREF clrFrom, COLORREF clrTo, bool bVertical,
                           int nSteps = 256);

 protected:
  // What every change notification does: cached DCs, system colours and fonts, the map.
  void RefreshResources();
  // Appends a colour to the table, maps `nNumber` to it and answers the colour.
  COLORREF MapNewColor(int nNumber, COLORREF color);
  void MapColor(int nNumber, int nIndex) { m_colorMap[nNumber] = nIndex; }

  CArray<COLORREF, COLORREF> m_colors;
  CArray<HBRUSH, HBRUSH> m_brushes;
  CMap<int, int, int, int> m_colorMap;
  struct CachedDC {
    CDC dc;
    HGDIOBJ hOldBitmap = nullptr;
  };
  CachedDC m_cachedDC[2];
  CPalette m_halftonePalette;
  CBrush m_halftoneBrush;
  CFont m_fonts[TKFONT_COUNT];
  int m_disabledTextStyle = 32;  // DSS_DISABLED; the flat styles use DSS_MONO
  BYTE m_flags = 0;              // bit 0: prefer "Tahoma" for the menu font
};
