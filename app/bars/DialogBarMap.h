// The dialog bars of a frame, by 16-bit bar type: every page frame keeps one map for the bars
// of its page and the main frame one for its own. The frame that owns a map owns its bars;
// the map is their registry (they are not in the frame's list of control bars).
#pragma once

#include "chartlib/data/RealTimeDataSize.h"
#include "controls/bars/DialogBarBase.h"
#include "platform/platform.h"

struct StockKey;
class CDlgToolBarBase;

using DialogBarMap = CMapWordToPtr;

// Bar types.
enum : WORD {
  BAR_RIGHT = 0x1000,      // CDlgToolBarRight: the right-hand small-chart pane of a page
  BAR_INFO_TABS = 0x1001,  // CDialogBarBaseEx
  BAR_TOOLS = 0x1002,      // CDlgToolBarMain
  BAR_STATUS = 0x1003,     // CDlgToolBarStatus: the main window's status strip
  BAR_STATUS2 = 0x1004,
  BAR_INFO_TREE = 0x1005,  // toolkit bars, built with their own parts of the program
  BAR_PAGE_TABS = 0x1006,  // CDlgToolBarPage
  BAR_TRADING = 0x1007,
};

// The control id every bar of a map gets: -1 of the 16-bit ids the frame's layout walks.
constexpr UINT kDialogBarId = 0xFFFF;
// The empty child template the dialog bars are made from.
constexpr UINT kDialogBarTemplate = 103;

// The bar stored under the type; null for a null map or an absent type.
CWnd* LookupPtrMap(DialogBarMap* pMap, WORD wType);
// Takes the type out of the map; with bDestroy its bar's windows are destroyed first.
void RemoveDialogBar(DialogBarMap* pMap, WORD wType, BOOL bDestroy);
void DestroyAllDialogBars(DialogBarMap* pMap, BOOL bDestroy);
// The map of the bar's parent frame (the main frame's for the main window), else null.
DialogBarMap* GetBarMapOfParent(CWnd* pBar);
// The bar of the type, built, docked and registered when the map lacks it or its window is
// gone; null for an unknown type or a failed creation.
CWnd* GetOrCreateDialogBar(DialogBarMap* pMap, CFrameWnd* pFrame, CWnd* pView, WORD wType);
// The main frame's bar of a type, or null.
CControlBar* GetMainFrameDialogBar(WORD wType);


// The caption strip of a page frame without a caption: dragging it drags the frame, a
// double click toggles the frame between filling the main window and its own rectangle.
class CPageCaptionBar : public CDialogBarBase {
  DECLARE_DYNAMIC(CPageCaptionBar)
 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
