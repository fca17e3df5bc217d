// The flat style's drawing of the toolkit elements.
#include "toolkit/bars/TkDrawHelpers.h"
#include "toolkit/bars/TkGlyph.h"
#include "toolkit/bars/TkPaintManagerXP.h"

// The painters here do not call on to CTkPaintManager's functions of the same names, and they
// leave the DC's pixels and selected objects as they were.
void CTkPaintManagerXP::PaintChevronButton(CDC&, const CRect&, bool, bool, bool, bool, bool, CObject*, int, bool) {}
void CTkPaintManagerXP::PaintMenuExpandButton(CDC&, const CRect&, bool, LPARAM, CTkPopupMenuWnd*, LPARAM) {}
void CTkPaintManagerXP::PaintTabItem(CDC&, const CRect&, bool, bool, bool, bool, bool, bool, bool, int, HFONT, LPCSTR,
                                   CTkCommandIcon*) {}
void CTkPaintManagerXP::PaintTabClientArea(CDC&, const CRect&, LPARAM, const CRect&, int, bool) {}
void CTkPaintManagerXP::PaintTabPaneFrame(CDC&, const CRect&, LPARAM, LPARAM) {}
void CTkPaintManagerXP::PaintTabPaneFrameAlt(CDC&, const CRect&, LPARAM, LPARAM) {}
// The writable rectangle keeps the value the caller gave it, so it must be set before the call.
void CTkPaintManagerXP::PaintIcon(CDC&, bool, const CString&, CTkCommandIcon*, const CRect&, CRect&, bool, bool, bool,
                                int) {}
void CTkPaintManagerXP::PaintNcAreaButton(CDC&, const NcButtonPaintData&) {}
void CTkPaintManagerXP::PaintSysCommandGlyph(CDC&, UINT, const CRect&, bool, bool, bool) {}
void CTkPaintManagerXP::PaintPushButton(CDC&, const PaintButtonData&) {}
void CTkPaintManagerXP::PaintMenuItem(CDC&, const MenuItemPaintData&) {}
void CTkPaintManagerXP::PaintMenuSeparator(CDC&, const CRect&, int, bool) {}
void CTkPaintManagerXP::PaintBarSeparator(CDC&, const CRect&, bool, bool, CControlBar*, LPARAM) {}
// Nothing is written back into the data, although the reference would allow it.
void CTkPaintManagerXP::PaintGripper(CDC&, GripperPaintData&) {}
void CTkPaintManagerXP::PaintDockingFrame(CDC&, const DockingFramePaintData&) {}
void CTkPaintManagerXP::PaintControlFrame(CDC&, const ControlFramePaintData&) {}
void CTkPaintManagerXP::PaintComboFrame(CDC&, const ControlFramePaintData&) {}
void CTkPaintManagerXP::PaintMenuBorder(CDC&, const CRect&, LPARAM, LPARAM) {}
void CTkPaintManagerXP::PaintMenuCombinedArea(CDC&, const CRect&, const CRect&, int, CTkPopupMenuWnd*, LPARAM) {}
// The bar style in the data is not read, and PaintBarBorders is not called from here.
void CTkPaintManagerXP::PaintControlBarBorders(CDC&, const BarBordersPaintData&) {}
void CTkPaintManagerXP::PaintToolbarTextField(CDC&, const TextFieldPaintData&) {}
