// Process-wide values and helpers of the page frames' command handling: the synthetic-key
// marks that pages read, the quick report keys, the worker jobs' busy flag and progress
// window, the frame timers, and the menu builders of the dynamic menus.
#pragma once

#include <vector>

#include "platform/platform.h"

class CDlgCalcProgress;
class StockRecord;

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
// A value of the program's profile file (at most 2047 bytes), else the default.
CString ReadProgramProfileString(LPCSTR pszSection, LPCSTR pszKey, LPCSTR pszDefault);
// A link of a settings file of the settings folder: with a name, the first key of that name
// (case ignored); without, the index-th key over all sections. Only keys with a value count.
// The value, with its key and section; empty when there is none.
CString FindIniLink(LPCSTR pszFile, int nIndex, CString& strKey, CString& strSection, LPCSTR pszName = nullptr);
// The same over the keys of one section ("ZindleStar.ini" is the program's profile).
CString FindProfileLink(LPCSTR pszFile, int nIndex, CString& strKey, LPCSTR pszSection, LPCSTR pszName = nullptr);
// A link's text for the page: the first "%%USER" and "%%PASSWORD" (any case) replaced by the
// login's, the first "%s" by the security's code; at most 255 characters.
CString SubstituteLinkText(const CString& strLink, const CString& strUser, const CString& strPassword,
                           const StockRecord* pStock);
// The keyboard wizard's last choice; Enter in a page frame clears it.
struct DragData;
DragData& LastKeyboardEntry();
// Whether a keyboard entry asks for its security to be overlaid on the chart shown: chosen
// with Ctrl held (the wizard marks its record so), or Ctrl held now.
BOOL IsOverlayEntry(const DragData* pData);
// The record of drag code 0x100C: the data tip's title and text.
struct TipDialogRecord {
  int nKind;
  LPCSTR pszTitle;
  LPCSTR pszText;
};

void AppendHistoryText(LPCSTR pszText);
const CStringArray& HistoryTexts();

// ---- Menu builders: each replaces the placeholder item of a menu-update record ----
// The user pages of the page settings file: ids 29116 upwards, "%i、%s\t%s".
void BuildPageListMenu(CCmdUI* pCmdUI);
// The open page frames: ids 29158 upwards, "%i、%s" or "%i、[%s]%s"; the active one checked.
void BuildWindowListMenu(CCmdUI* pCmdUI);
// The text of a window-list item: "[before]rest" around the first "-".
CString WindowListItemText(int nNumber, const CString& strTitle);

// The securities of the Hong Kong index menu in its order (ids 40831 upwards).
std::vector<StockRecord*> HongKongIndexList();
// Loads the display templates again when the colour (font) template is no longer pszPrevious,
// and every page re-applies its settings; FALSE when nothing changed.
BOOL ApplyDisplayTemplates(LPCSTR pszPrevious, BOOL bFont);

// The market menus: Shanghai's sub-types (without its all-securities classes), a separator and
// Shenzhen's; Hong Kong's main board and growth board; the futures market's sub-types with its
// special block classes. Ids 471 + the sub-type's place (futures: 26576 + place); "无" (or
// "服务端不支持期货数据源") when there is nothing to list.
void BuildAShareMarketMenu(CCmdUI* pCmdUI);
void BuildHongKongMarketMenu(CCmdUI* pCmdUI);
void BuildFuturesMarketMenu(CCmdUI* pCmdUI);
// The report tables' market menus of every market group (securities, Hong Kong, futures,
// overseas, foreign exchange) after the first three items of the menu.
void BuildMarketGroupMenu(CCmdUI* pCmdUI);

// The screen rectangle in which a floating chart box may move: the main window without its
// sizing frame, its docked menu and tool bars, the status bar and the left-hand bars.
CRect GetMainWorkArea();

// ---- "Compile Data" (KPChildFrameCompileData.cpp) ----
class CDlgCalcProgress;
// The progress window of formula jobs, and the general one of block statistics and import.
CDlgCalcProgress*& JobProgressWindow();
CDlgCalcProgress*& GeneralProgressWindow();
// The formula component's stock-selection window (0x900): the frame keeps its handle, the
// window being the component's to destroy. And the alarm monitor window (0xE00).
void SetStockSelectionWindow(CWnd* pWnd);
CWnd*& AlarmMonitorWindow();
// The alarm sound plays (started by an alarm hit, stopped by code 29).
BOOL IsAlarmSoundPlaying();
// The block-statistics tree: its categories, and the values computed of one (-1: none such).
int BlockStatisticsCategoryCount();
int BlockStatisticsValueCount(int nCategory);
// The compile-data state ends with the page frames: its progress windows closed, the alarm
// sound stopped, the block statistics and block names forgotten.
void CloseCompileData();

// ---- Report and block menus (KPChildFrameReportCommands.cpp) ----
// The names of the page history, oldest first; the switch that keeps the next name out of the
// history text.
const CStringArray& PageHistory();
BOOL& SkipPageHistoryTextOnce();
// The pages are closed: their history and its switch are forgotten.
void ForgetPageHistory();
// "MM-DD hh:mm" of an alarm record whose first 32-bit field is the packed time MMDDhhmm.
void FormatAlarmTime(const void* pAlarmRecord, CString& strText);
// Asks the server for a block file (0x0408) through the active page frame.
void RequestServerBlock(LPCSTR pszName, INT32 nRequester);
// Replaces a block by the securities of a text file of lines "market-type code": the number
// of securities written, 0 for an empty file (the block is kept), -1 when the file cannot be
// read or the block not written.
int ImportBlockTextFile(LPCSTR pszPath, LPCSTR pszBlock);

// The commands' process-wide state ends with the page frames: the worker's progress window
// closed, the key switches, history texts and started flags forgotten.
void CloseFrameCommands();
