// The classic style's drawing of the toolkit elements.
#include "toolkit/bars/TkDrawHelpers.h"
#include "toolkit/bars/TkGlyph.h"
#include "toolkit/bars/TkPaintManager.h"

// The painters here leave the DC untouched: no pixel changes, and the selected pen, brush and font
// stay the caller's.
void CTkPaintManager::PaintChevronButton(CDC&, const CRect&, bool, bool, bool, bool, bool, CObject*, int, bool) {}
void CTkPaintManager::PaintMenuExpandButton(CDC&, const CRect&, bool, LPARAM, CTkPopupMenuWnd*, LPARAM) {}
void CTkPaintManager::PaintTabItem(CDC&, const CRect&, bool, bool, bool, bool, bool, bool, bool, int, HFONT, LPCSTR,
                                   CTkCommandIcon*) {}
void CTkPaintManager::PaintTabClientArea(CDC&, const CRect&, LPARAM, const CRect&, int, bool) {}
void CTkPaintManager::PaintTabPaneFrame(CDC&, const CRect&, LPARAM, LPARAM) {}
void CTkPaintManager::PaintTabPaneFrameAlt(CDC&, const CRect&, LPARAM, LPARAM) {}
// The second rectangle is passed by reference but comes back unchanged, so a caller must have set
// it before the call.
void CTkPaintManager::PaintIcon(CDC&, bool, const CString&, CTkCommandIcon*, const CRect&, CRect&, bool, bool, bool,
                                int) {}
void CTkPaintManager::PaintNcAreaButton(CDC&, const NcButtonPaintData&) {}
void CTkPaintManager::PaintSysCommandGlyph(CDC&, UINT, const CRect&, bool, bool, bool) {}
void CTkPaintManager::PaintPushButton(CDC&, const PaintButtonData&) {}
void CTkPaintManager::PaintMenuItem(CDC&, const MenuItemPaintData&) {}
void CTkPaintManager::PaintMenuSeparator(CDC&, const CRect&, int, bool) {}
void CTkPaintManager::PaintBarSeparator(CDC&, const CRect&, bool, bool, CControlBar*, LPARAM) {}
// The data is passed by writable reference, yet each of its fields keeps the caller's value.
void CTkPaintManager::PaintGripper(CDC&, GripperPaintData&) {}
void CTkPaintManager::PaintDockingFrame(CDC&, const DockingFramePaintData&) {}
void CTkPaintManager::PaintControlFrame(CDC&, const ControlFramePaintData&) {}
void CTkPaintManager::PaintComboFrame(CDC&, const ControlFramePaintData&) {}
void CTkPaintManager::PaintMenuBorder(CDC&, const CRect&, LPARAM, LPARAM) {}
void CTkPaintManager::PaintMenuCombinedArea(CDC&, const CRect&, const CRect&, int, CTkPopupMenuWnd*, LPARAM) {}
// Does not go through PaintBarBorders, so the bar style in the data has no effect here.
void CTkPaintManager::PaintControlBarBorders(CDC&, const BarBordersPaintData&) {}
void CTkPaintManager::PaintToolbarTextField(CDC&, const TextFieldPaintData&) {}
