// What the main command switch asks of windows and page operations that other parts bring
// (page views, block and alert dialogs, calculators, analysis windows, settings pages). One
// process-wide object answers from the page views and opens the windows.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

class CKPChildFrame;
class CViewCutPage;
class StockRecord;

class CMainCommandServices {
 public:
  // ---- Page operations ----
  // The chart kind of the page's main chart (3 intraday, 4 and 5 technical analysis), 0 none,
  // -1 when the page does not tell.
  int GetChartKind(CViewCutPage* pPage);
  // 1 when the page shows several charts (multi-chart kind).
  int IsMultiChartPage(CViewCutPage* pPage);
  // The multi-chart page applies an ex-rights command to each of its charts.
  void ApplyMultiChartCommand(CViewCutPage* pPage, UINT nID);
  // Whether the page is in its chart mode or its second display mode.
  BOOL IsChartDisplay(CViewCutPage* pPage);
  // The page of the default template loads the page file of a security.
  void OpenSecurityPageFile(CViewCutPage* pPage, StockRecord* pStock);
  // The menu page for a text "group;kind".
  void OpenMenuPage(LPCSTR pszText);
  // Commands the page carries out itself: multi-day intraday, boxes and layout, automatic
  // turning, the right information bar, report-analysis and multi-chart set-up.
  void RunPageOperation(CViewCutPage* pPage, LPCSTR pszOperation, UINT nID);
  // 1 while the page turns automatically.
  int GetAutoTurnState(CViewCutPage* pPage);

  // ---- Windows of other parts ----
  // A dialog or tool window by its command (modal ones run and end here; modeless ones are
  // created once and shown again by their owner).
  void OpenWindow(UINT nID, LPCSTR pszClass, CKPChildFrame* pFrame);
  // The multi-day prompt before a multi-day chart: 0 when no prompt is configured, else the
  // prompt's answer (IDOK or IDCANCEL).
  int RunMultiDayPrompt(CWnd* pParent);
  // The automatic update's countdown prompt over the parent with its text: the prompt's answer
  // (IDOK from the button or the countdown's end, else IDCANCEL) and its no-repeat switch.
  int RunUpdatePrompt(CWnd* pParent, LPCSTR pszText, int* pnNoRepeat);
  // The change-password dialog, its user-name preset; on IDOK the 192-byte block of its three
  // 64-character fields.
  INT_PTR RunChangePassword(CWnd* pParent, LPCSTR pszUser, BYTE block[192]);
  // The system settings sheet at its start page; the sheet's result.
  INT_PTR RunSystemSettings(CWnd* pParent, UINT nStartPage);
  // A message box of the commands; the pressed button.
  int ShowMessage(CWnd* pOwner, LPCSTR pszText, LPCSTR pszCaption, UINT nType);
  // A popup menu tracked at a screen point for its owner; with TPM_RETURNCMD the chosen id.
  int TrackMenu(CMenu* pMenu, UINT nFlags, CPoint point, CWnd* pOwner);
  // The full-screen notice (with its switch against showing it again).
  void ShowFullScreenNotice(CWnd* pParent);
  // A window of the formula component with its prompt text and its target (the frame, or the
  // keyboard wizard's window record); null when the component is not loaded.
  void* OpenFormulaWindow(DWORD dwType, LPCSTR pszPrompt, void* pTarget, int nMode);
  // The formula management window (window handle, 0, 0).
  void OpenFormulaManagement(CWnd* pTarget);
  // The update-check thread.
  void StartUpdateCheck();
  // The data-download dialog and its thread.
  void StartDataDownload();
  // The file-open dialog with a default extension and a filter ("text|pattern||"); the path
  // chosen, empty when cancelled.
  CString ChooseOpenFile(CWnd* pParent, LPCSTR pszDefExt, LPCSTR pszFilter);
};

CMainCommandServices& GetMainCommandServices();
