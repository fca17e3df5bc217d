// What the page opening, the page frame subclasses and the splitter use of the frame, its page
// views, the process-wide tool windows and the page menus, gathered in one place so that those
// callers need not know the view classes. The page calls can be noted in PageTrace(), which
// keeps nothing unless a test turns it on.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

class CKPChildFrame;
class CPageRecord;
class StockRecord;

// ---- Trace of the page calls, in order ----
// Kept only while a test has turned it on: the program keeps nothing.
std::vector<std::string>& PageTrace();
bool& PageTraceOn();
void NotePageCall(const std::string& text);

// ---- The system's message boxes of the page commands ----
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

// ---- Process-wide tool windows that any page frame's destruction closes ----
// The alarm list window and the stock calculator window, null when not open. A window that
// deletes itself when destroyed clears its pointer then; see CloseProcessToolWindow.
CWnd*& AlarmListWindow();
CWnd*& InvestCalcWindow();
// Destroys the window of a pointer and deletes the object unless it deleted itself; the
// pointer is cleared.
void CloseProcessToolWindow(CWnd*& pWnd);

// ---- Page views of other kinds ----
BOOL IsSplitViewBase(CWnd* pWnd);
void ShowSplitViewContextMenu(CWnd* pSplitView, UINT nFlags, CPoint ptScreen);
void SendSplitCommand(CWnd* pSplitView, UINT nCommand);
// The ranking page's panes (grid/RankingRowTaker.h):
BOOL IsRankingGrid(CWnd* pWnd);
BOOL TakeOverSelectedRow(CWnd* pGrid, CWnd* pFrom, UINT nKey);
// The info view shows a text (a link).
void ShowInfoPage(CWnd* pInfoView, LPCSTR pszText, BOOL bShow);
// The view object shows a table record: in the multi-chart page, or in the page of a
// template (recorded).
void ShowRecordInTablePage(CWnd* pView, const void* pRecord);
void ShowInTemplatePage(CWnd* pView, const void* pRecord, int nTemplateId, BOOL bFlag);
// Opens an address or a file with the desktop's shell; what the shell cannot open (nothing on
// this desktop opens it, or the file is missing) goes to the info browser page instead.
void OpenWithDesktop(LPCSTR pszText, BOOL bShow = FALSE);

// The page of a security for a keyboard entry in a frame, chosen as a grid row's security is:
// the page opened or activated for it, or null when none was chosen (a block's report, or a
// page that took the security itself).
CKPChildFrame* OpenStockInPage(CKPChildFrame* pFrame, StockRecord* pStock);

// ---- The page dialog, workspaces and window tabs ----
#include "views/pagefiles/DlgNewPage.h"
#include "views/tabs/WindowTabs.h"

// ---- Menus ----
// The page split menu ("插入内容"), or null.
HMENU CreatePageSplitMenu();
// The window operations popup (first submenu of menu 26012); a new menu.
HMENU CreateWindowOperationsMenu();
