// How the page frames and the page view open the analysis windows.
#pragma once

#include "platform/platform.h"

class CPageFrame;
class CViewObject;
struct IntervalSelection;
class StockRecord;

// 30065 interval statistics, 30070 the replay player, 30071 the next-day forecast, each modal
// over the frame's current page view; 30060 the Hong Kong option window (one instance), 27191
// the screen capture, 29934 the program icon; FALSE for other commands.
BOOL OpenAnalysisWindow(UINT nID, CPageFrame* pFrame);
// The interval statistics of a page view: the K-line form on the main K-line pane of a page of
// kind 4 or 5 with bars, else the tick form of the view's security; a selection narrows it.
void RunAreaStatistics(CViewObject* pPage, const StockRecord* pStock, const IntervalSelection* pSelection);
// The page view's "阶段统计" of a K-line page: the bars marked on its main figure (all bars when
// none are marked) summed in the interval statistics.
class CKPBase;
void RunPeriodStatistics(CViewObject* pView, CKPBase* pPage);
