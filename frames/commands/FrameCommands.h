// Process-wide values and helpers of the page frames' command handling: the synthetic-key
// marks that pages read, the quick report keys, the worker jobs' busy flag and progress
// window, the frame timers, and the menu builders of the dynamic menus.
#pragma once

#include "platform/platform.h"

class CDlgCalcProgress;

// 1 only while a command sends a synthetic key or double click to a page.
int& SyntheticKeyFlag();
// The low word of the synthetic period keys (F5 and F8 with the period in the high word).
WORD& PeriodKeyTag();
// Set when a key-down has been consumed: the next character is dropped.
BOOL& SkipNextCharFlag();

// The first three fields of the page parameters that a quick report key opens.
struct QuickReportTarget {
  int nType;
  int nWord;
  WORD wMarket;
};
// 1 with the target filled for the numbers of the quick report keys, else 0.
int MapQuickReportKey(QuickReportTarget* pTarget, int n);
// TRUE for the numbers of the quick report keys.
inline BOOL MapQuickReportKey(int n) {
  QuickReportTarget target{};
  return MapQuickReportKey(&target, n);
}

// The busy flag of the running worker job (polled by the job; cleared when the user stops it)
// and the one progress window of download jobs.
volatile INT32& WorkerBusyFlag();
CDlgCalcProgress*& WorkerProgressWindow();

// Timers 8, 9 and 10 have been started (once per process).
BOOL& FrameTimersStarted();
// An update check has been started.
BOOL& UpdateCheckStarted();

// At most 21 texts: the oldest goes first.
void AppendHistoryText(LPCSTR pszText);
const CStringArray& HistoryTexts();

// ---- Menu builders: each replaces the placeholder item of a menu-update record ----
// The user pages of the page settings file: ids 29116 upwards, "%i、%s\t%s".
void BuildPageListMenu(CCmdUI* pCmdUI);
// The open page frames: ids 29158 upwards, "%i、%s" or "%i、[%s]%s"; the active one checked.
void BuildWindowListMenu(CCmdUI* pCmdUI);
// The text of a window-list item: "[before]rest" around the first "-".
CString WindowListItemText(int nNumber, const CString& strTitle);

// Forgets the process-wide values (tests).
void ResetFrameCommandsForTest();
