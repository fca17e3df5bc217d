// CTkPaintManagerXP: the flat look. No 3D edges, one-pixel selection frames, a light menu
// background with a darker icon column, hovered faces in a pale selection colour, and the
// program's skin pictures on push buttons. The default paint manager, and the base of the
// gradient style.
#pragma once

#include "toolkit/bars/paint/TkPaintManager.h"

class CTkPaintManagerXP : public CTkPaintManager {
  DECLARE_DYNCREATE(CTkPaintManagerXP)
 public:
  CTkPaintManagerXP();

  COLORREF GetMenuFrameFillColor() override;
  void RebuildColorMap() override;
  CSize GetPushedOffset() override;
  void PaintChevronButton(CDC& dc, const CRect& rect, bool bHorizontal, bool bAllVisible, bool bEnabled,
                          bool bPushed, bool bHover, CObject* pButton, int nReserved, bool bTransparent) override;
  void PaintMenuExpandButton(CDC& dc, const CRect& rect, bool bHover, LPARAM unused, CTkPopupMenuWnd* pMenu,
                             LPARAM unused2) override;
  void PaintTabItem(CDC& dc, const CRect& rect, bool bHorizontal, bool bTop, bool bSelected, bool bFirst,
                    bool bLast, bool bHot, bool bCenterText, int nTextOffset, HFONT hFont, LPCSTR text,
                    CTkCommandIcon* pIcon) override;
  void PaintTabClientArea(CDC& dc, const CRect& rect, LPARAM unused, const CRect& tabRect, int nSide,
                          bool bFlat) override;
  void PaintTabPaneFrame(CDC& dc, const CRect& rect, LPARAM unused, LPARAM unused2) override;
  void PaintTabPaneFrameAlt(CDC& dc, const CRect& rect, LPARAM unused, LPARAM unused2) override;
  void PaintIcon(CDC& dc, bool bHorizontal, const CString& text, CTkCommandIcon* pIcon, const CRect& rect,
                 CRect& rectText, bool bPushed, bool bEnabled, bool bHover, int nAlignment) override;
  void PaintNcAreaButton(CDC& dc, const NcButtonPaintData& data) override;
  void PaintSysCommandGlyph(CDC& dc, UINT nSysCmd, const CRect& rect, bool bHover, bool bPushed,
                            bool bEnabled) override;
  void PaintPushButton(CDC& dc, const PaintButtonData& data) override;
  void PaintMenuItem(CDC& dc, const MenuItemPaintData& data) override;
  void PaintMenuSeparator(CDC& dc, const CRect& rect, int nGutterWidth, bool bRarelyUsed) override;
  void PaintBarSeparator(CDC& dc, const CRect& rect, bool bHorizontal, bool bTransparent, CControlBar* pBar,
                         LPARAM unused) override;
  void PaintGripper(CDC& dc, GripperPaintData& data) override;
  void PaintDockingFrame(CDC& dc, const DockingFramePaintData& data) override;
  void PaintControlFrame(CDC& dc, const ControlFramePaintData& data) override;
  void PaintComboFrame(CDC& dc, const ControlFramePaintData& data) override;
  int GetMenuBorderSize() override;
  void PaintMenuBorder(CDC& dc, const CRect& rect, LPARAM unused, LPARAM unused2) override;
  bool IsMenuCombinedWithButton() override;
  void PaintMenuCombinedArea(CDC& dc, const CRect& rectArea, const CRect& rectMenu, int nSide,
                             CTkPopupMenuWnd* pMenu, LPARAM unused) override;
  void PaintControlBarBorders(CDC& dc, const BarBordersPaintData& data) override;
  void PaintToolbarTextField(CDC& dc, const TextFieldPaintData& data) override;

 protected:
  // Fills `rect` with the gradient between two logical colours, or answers false when the
  // pair is not set (either number -1).
  bool FillGradientPair(CDC& dc, const CRect& rect, int nFrom, int nTo, bool bVertical);
  // The menu's expand row behind its glyph: two empty menu items (the upper one a pixel
  // higher), or a flat pushed-in button while hovered.
  void PaintExpandRowBackground(CDC& dc, const CRect& rect, bool bHover, int nGutter);
  // The gutter width of a popup menu's last item, for the expand row; 0 without a menu.
  // The popup menu sets this hook when it is built (the menus depend on the bars, not back).
  static int (*s_pfnMenuGutterWidth)(CTkPopupMenuWnd* pMenu);

 public:
  static void SetMenuGutterWidthHook(int (*pfn)(CTkPopupMenuWnd*)) { s_pfnMenuGutterWidth = pfn; }

 protected:
  BYTE m_styleFlags;  // bit 0 lifted hover icons, bit 1 square outlines, bit 2 vertical chevron parts swapped
  const CTkGlyph* m_chevronGlyphs[4];  // horizontal arrow, horizontal mark, vertical arrow, vertical mark
  int m_gutterGradient[4];             // normal start, end; rarely used start, end; -1 none
  int m_reserved[2];
  int m_buttonGradient[6];  // hover start, end; pushed start, end; hover and pushed start, end; -1 solid
};
