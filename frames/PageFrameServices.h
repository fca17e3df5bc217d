// What the page opening, the page frame subclasses and the splitter use of the frame
// operations, page views, dialogs and bars that come with later work. Each is a least form
// here: it does the smallest sound thing and records what it was asked in PageTrace(), so
// that tests see the calls. They go when the real classes land.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

class CKPChildFrame;
class CPageRecord;
class StockRecord;

// ---- Trace of the calls, in order ----
std::vector<std::string>& PageTrace();

// ---- The system's message boxes of the page commands (tests answer them) ----
extern std::function<int(LPCSTR pszText, UINT nType)> g_fnPageMessageBox;
int ShowPageMessage(LPCSTR pszText, UINT nType);

// ---- Frame operations ----
// TRUE when the frame's page has no record (its name is empty), or for no frame: the
// splitter bars may then be dragged.
BOOL HasNoPageRecord(CKPChildFrame* pFrame);
// The record's automatic-zoom option (1 for no frame): split boxes keep their proportions.
int GetPageRecordFlag(CKPChildFrame* pFrame);
// From the active view up through its parents to a split view (not past a splitter); null.
CWnd* GetActiveSplitView(CKPChildFrame* pFrame);
// On activation: the focus view again, else the current view.
void RestoreFocusView(CKPChildFrame* pFrame);
// The page history: a name after the last one it differs from, at most 21 names, the oldest
// going first (commands/KPChildFrameReportCommands.cpp).
void AddPageHistory(CKPChildFrame* pFrame, LPCSTR pszName);
// The frame's name of the page-name map into the history.
void AddFrameToPageHistory(CKPChildFrame* pFrame);
// A page command run in the frame's page (recorded, then the frame's own operation).
BOOL RunCommandInPage(CKPChildFrame* pFrame, UINT nCommand);
// The menu command id of a security's market sub-type; -1 when unknown.
extern std::function<int(const void* pKey)> g_fnSubTypeCommandId;

// ---- Process-wide tool windows that any page frame's destruction closes ----
// The alarm list window and the stock calculator window, null when not open. A window that
// deletes itself when destroyed clears its pointer then; see CloseProcessToolWindow.
CWnd*& AlarmListWindow();
CWnd*& InvestCalcWindow();
// The info-grade window while it is open; null otherwise.
CWnd*& InfoGradeWindow();
// Destroys the window of a pointer and deletes the object unless it deleted itself; the
// pointer is cleared.
void CloseProcessToolWindow(CWnd*& pWnd);

// ---- Page views of other kinds ----
BOOL IsSplitViewBase(CWnd* pWnd);
void ShowSplitViewContextMenu(CWnd* pSplitView, UINT nFlags, CPoint ptScreen);
void SendSplitCommand(CWnd* pSplitView, UINT nCommand);
// What a pane of the comprehensive ranking page does when the focus comes to it from another
// pane: it takes the focus mark over (the lists of reports/QevGridTableSpe.h); TRUE when it did.
class CRankingRowTaker {
 public:
  virtual ~CRankingRowTaker() = default;
  virtual BOOL MoveFocusMark(CWnd* pPrevious, UINT nKey) = 0;
};
BOOL IsRankingGrid(CWnd* pWnd);
BOOL TakeOverSelectedRow(CWnd* pGrid, CWnd* pFrom, UINT nKey);
// The info view shows a text (a link).
void ShowInfoPage(CWnd* pInfoView, LPCSTR pszText, BOOL bShow);
// The view object shows a table record: in the multi-chart page, or in the page of a
// template (recorded).
void ShowRecordInTablePage(CWnd* pView, const void* pRecord);
void ShowInTemplatePage(CWnd* pView, const void* pRecord, int nTemplateId, BOOL bFlag);
// Opens a text with the desktop's shell.
void ShellOpenText(LPCSTR pszText);

// The page of a security for a keyboard entry: the market's intraday page (the default page
// for an index), or null when the security is a block (its report was asked for instead).
CKPChildFrame* OpenStockInPage(CKPChildFrame* pFrame, StockRecord* pStock);

// ---- The page dialog, workspaces and window tabs ----
#include "views/DlgNewPage.h"
#include "views/WindowTabs.h"

// ---- Menus ----
// The page split menu ("插入内容"), or null.
HMENU CreatePageSplitMenu();
// The window operations popup (first submenu of menu 26012); a new menu.
HMENU CreateWindowOperationsMenu();
