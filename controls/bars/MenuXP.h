// The flat "XP" look of pop-up menus: the shared colour arithmetic, marking a window whose
// menus use the look, preparing a pop-up (items become owner-drawn and get their sizes),
// measuring and painting the items, and the keyboard mnemonics that owner-drawn items lose.
#pragma once

#include "platform/platform.h"

// The main frame's main tool bar, whose button images the menu items show (null until the
// main frame has made that bar). Any window answering TB_GETBUTTONINFO and TB_GETIMAGELIST.
extern CWnd* g_pMainToolBar;

// The colour with its lightness and saturation changed by percentages (>0 towards full, <0
// towards none), through a byte-scaled hue-lightness-saturation form.
COLORREF AdjustColorHls(COLORREF cr, int nLightPercent, int nSaturationPercent);

void SetMenuXPWindow(CWnd* pWnd, BOOL bOn);
void SetMenuXPWindow(HWND hWnd, BOOL bOn);
BOOL IsMenuXPWindow(CWnd* pWnd);
BOOL IsMenuXPWindow(HWND hWnd);

// Prepares the menu for the look; nothing when bEnabled is FALSE.
void InitMenuPopupXP(CWnd* pOwner, HMENU hMenu, BOOL bEnabled);
// The item height for a menu font whose text height is nTextHeight.
int MenuItemHeightXP(int nTextHeight);
BOOL MeasureItemXP(LPMEASUREITEMSTRUCT lpMis);
BOOL DrawMenuItemXP(LPDRAWITEMSTRUCT lpDis, CWnd* pOwner);
LRESULT MenuCharXP(HMENU hMenu, UINT nChar, UINT nFlags);
BOOL IsMenuOwnerDrawXP(HMENU hMenu);
// At shut-down: the item records that the preparations kept go.
void ReleaseMenuXPHook();
