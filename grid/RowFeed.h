// The row feed of the report tables: a formula evaluated for one security (or one name) after
// the other, every output line becoming a user column (ids 11324 on) and the grid growing row
// by row, with progress messages to an owner window that may cancel.
//
// The feeders may run on the feed's worker thread. The worker only evaluates: every step that
// reads or changes the grid (the start and end of a pass, building the columns, filling a row)
// is handed to the thread that owns the grid window by a synchronous message, so the grid's
// arrays are never touched while the user-interface thread paints them.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <vector>

#include "core/base/WorkThread.h"
#include "platform/platform.h"

class CKPDataSource;
class FormulaLineData;
struct PageParams;

// The first user column; line i of the formula takes id kFirstFeedColumn + i.
constexpr WORD kFirstFeedColumn = 11324;
constexpr WORD kLastFeedColumn = 11523;

// Step flags of FeedOneRow: 0x10 a feed step, with 0x02 the first (18), with 0x04 the last (20),
// the others 16; 0x01 a one-shot fill without feeding.
enum : UINT {
  FEED_ONE_SHOT = 0x01,
  FEED_FIRST = 0x02,
  FEED_LAST = 0x04,
  FEED_STEP = 0x10,
};

// Style bits of a formula line record.
enum : DWORD {
  FEED_LINE_OUTPUT = 0x200000,    // an output line: it gets a column
  FEED_LINE_NAMELESS = 0x400000,  // an output line drawn without a name
};

// Flag bits of the feed's formula link besides the kind bits 1, 2, 4 and 8.
enum : WORD {
  FEED_LINK_INDICATOR = 0x800,
  FEED_LINK_CHANGED = 0x1000,  // the lines must be rebuilt before the next pass
};

// The progress record sent with "QEV_DOWNLOADDATA_MSG" (wParam 2): kind 0 start (total -1),
// 5 progress, 2 finished. The answer to the start message points to the host's running flag.
struct RowFeedProgress {
  INT32 kind = 0;
  INT32 total = -1;
  INT32 index = 0;
  char text[64] = {};
  WORD tag = 2;
};
enum : INT32 { FEED_PROGRESS_START = 0, FEED_PROGRESS_FINISHED = 2, FEED_PROGRESS_STEP = 5 };
// The message that hands a worker's step to the grid's own thread (lParam a std::function<void()>*).
extern UINT g_nMsgRowFeedHandOver;

// One line of a formula as the feed needs it.
struct RowFeedLineDef {
  CString name;  // its name in the formula's name map
  DWORD style = 0;
  // Drawing parameters in order: style bits, colour (-1 the default), width 0-5, a fourth
  // value 0-10; fewer than two leave the default colour.
  std::vector<double> drawing;
  CString valueText;
};

// A formula found by name and kind.
struct RowFeedFormulaDef {
  CString name;
  CString shortName;
  int type = 0;  // 1 an indicator formula
  std::vector<double> params;
  std::vector<RowFeedLineDef> lines;
};

// Where the feed finds formulas and evaluates their lines. The formula library answers it in
// the program; tests hand in their own.
class CRowFeedFormulas {
 public:
  virtual ~CRowFeedFormulas() = default;
  // FALSE when no formula of that name and kind exists.
  virtual BOOL FindFormula(const CString& name, int kind, RowFeedFormulaDef* pDef) = 0;
  // Evaluates line `nLine` of the formula for the row record's security (or name) into the
  // line record's values. Called on the feeding thread, never touching a window.
  virtual void FillLine(const CString& name, int kind, int nLine, const PageParams& row, CKPDataSource* pSource,
                        FormulaLineData* pLine) = 0;
};
// The formula library's answer (the catalogue of the public data).
CRowFeedFormulas* GetLibraryFeedFormulas();

// The feed's reference to its formula.
struct RowFeedLink {
  CString name;
  CString params;   // "(p1,p2)" of the formula's parameters
  CString caption;  // an indicator's short name
  BYTE kind = 0;
  WORD flags = 0;
};

// The row-feed interface every report table carries.
class CRowFeed {
 public:
  virtual ~CRowFeed() = default;
  // Ends a threaded feed: clears the running flag, signals the stop event, waits for the thread.
  virtual BOOL StopFeed() = 0;
  // Builds the formula columns from the line records (FormulaLineData*); null removes them.
  virtual void SetLineColumns(const CPtrArray* pLines) = 0;
  // With a line: fills its column (the table's FillColumnFromList). Without (-1): starts or
  // ends a feed pass.
  virtual void RedrawFeed(int nOutput, FormulaLineData* pLine, PageParams* pRow, int* pState, UINT flags) = 0;
  virtual void FeedOneRow(int nIndex, PageParams* pRow, UINT step) = 0;
  // Securities: StockRecord*, null entries skipped. The template may be null.
  virtual void FeedSecurities(const CPtrArray& stocks, const PageParams* pTemplate) = 0;
  virtual void FeedFormulas(const CStringArray& names, const PageParams* pTemplate) = 0;
};

// The state behind a table's row feed, and the worker a feed may run on.
class CRowFeedSource : public CWorkThread {
 public:
  CRowFeedSource();
  ~CRowFeedSource() override;

  // Unlike the plain worker's stop, the wait answers what the worker sends meanwhile: the
  // worker may be inside a synchronous hand-over to this thread.
  BOOL Stop() override;
  // Runs `job` (a feeder call) on the worker; FALSE when one already runs.
  BOOL StartJob(std::function<void()> job);
  // Whether the caller is the feed's worker thread.
  BOOL OnWorker() const;
  // With a stop event (a threaded feed): TRUE when a stop was asked for within 20 ms.
  BOOL StopRequested() const;

  HWND m_hOwner = NULL;                // receives the progress messages
  CRowFeedFormulas* m_pFormulas = nullptr;  // null: the formula library's
  CKPDataSource* m_pSource = nullptr;  // owned, option word 0x120000
  RowFeedLink m_link;
  CPtrArray m_lines;                   // FormulaLineData*, owned, one per formula line
  std::map<WORD, int> m_widths;        // column id -> width in characters, kept between passes
  std::map<WORD, COLORREF> m_colours;  // column id -> the line's colour, the cells' text colour
  INT32 m_nOwnRunning = 0;             // the running flag when the owner hands none
  INT32* m_pRunning = &m_nOwnRunning;

  CRowFeedFormulas* Formulas() const { return m_pFormulas ? m_pFormulas : GetLibraryFeedFormulas(); }
  void DropLines();
  void TrimLines(int nCount);

 protected:
  DWORD Run() override;

 private:
  std::function<void()> m_job;
  std::atomic<DWORD> m_dwWorkerId{0};  // read by the grid's thread while the worker runs
};
