// The row feed of the report tables (see grid/RowFeed.h).
#include "grid/RowFeed.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "core/base/RegisteredMessages.h"
#include "chartlib/display/PublicData.h"
#include "core/securities/StockManager.h"
#include "formula/evaluation/Expression.h"
#include "formula/values/FormulaLineData.h"
#include "formula/values/FormulaLines.h"
#include "formula/values/KPDataSource.h"
#include "formula/values/NumericValue.h"
#include "formula/values/OrderedValueMap.h"
#include "formula/values/Value.h"
#include "grid/KPGridTable.h"
#include "platform/sys/sys.h"

namespace {

// Pages of this object type and market class name their rows by the row record's own text.
constexpr int kNamedRowsPageType = 162;
constexpr int kNamedRowsSelector = 30789;
// A formula column is never narrower than its definition, capped at this many characters.
constexpr int kFeedColumnStartChars = 12;
constexpr int kFeedCodeChars = 6;

// "%.3f" without trailing zeros and a trailing point.
CString TrimmedNumber(double value) {
  // 5 gives "5.000" and then "5"; 0.25 gives "0.250" and then "0.25". The zero loop stops at the
  // point, so 10 stays "10" and does not become "1".
  CString text;
  text.Format("%.3f", value);
  int n = text.GetLength();
  while (n > 0 && text[n - 1] == '0') --n;
  if (n > 0 && text[n - 1] == '.') --n;
  return text.Left(n);
}

// A drawing parameter as a whole number within bounds (the formula may hand any double).
int BoundedParam(double value, int lo, int hi) {
  // The upper bound is tested before the cast, because converting a double beyond the range of int
  // is undefined. Fractions are cut off: 2.9 becomes 2.
  if (!(value >= lo)) return lo;  // also NaN
  return value > hi ? hi : int(value);
}

// Null entries are skipped. FeedFormulas uses the result as the number of progress steps each
// formula takes.
int CountFeedOutputLines(const CPtrArray& lines) {
  int n = 0;
  for (INT_PTR i = 0; i < lines.GetSize(); ++i)
    if (auto* line = static_cast<FormulaLineData*>(lines[i]); line && line->TestStyle(FEED_LINE_OUTPUT)) ++n;
  return n;
}

// Tests the definition, not the line records. PrepareFormula takes the output style off a REFLINE
// record, so here that line has to be left out by name.
BOOL HasFeedOutputLine(const RowFeedFormulaDef& def) {
  for (const RowFeedLineDef& line : def.lines)
    if ((line.style & FEED_LINE_OUTPUT) && line.name.CompareNoCase("REFLINE") != 0) return TRUE;
  return FALSE;
}

// ---- The formula library's formulas ----

class CLibraryFeedFormulas : public CRowFeedFormulas {
 public:
  // Copies the formula into plain values, so the caller holds no pointer into the library. The
  // lines' drawing parameters are not filled in, which leaves their colours to PrepareFormula's
  // defaults. Parameters that are not numeric are skipped.
  BOOL FindFormula(const CString& name, int kind, RowFeedFormulaDef* pDef) override {
    CExpression* formula = Find(name, kind);
    if (!formula || !pDef) return FALSE;
    pDef->name = formula->GetName();
    pDef->shortName = formula->GetName();
    pDef->type = formula->type;
    pDef->params.clear();
    if (OrderedValueMap* params = formula->GetParamTable())
      for (int i = 0; i < params->GetCount(); ++i)
        if (auto* number = dynamic_cast<CNumericValue*>(params->GetAt(i))) pDef->params.push_back(number->GetValue(nullptr));
    pDef->lines.clear();
    if (OrderedValueMap* lines = formula->lines)
      for (int i = 0; i < lines->GetCount(); ++i) {
        RowFeedLineDef line;
        line.name = lines->GetKeyAt(i);
        if (CValue* value = lines->GetAt(i)) line.style = value->flags & (FEED_LINE_OUTPUT | FEED_LINE_NAMELESS);
        // Added even when the line has no value object: the position in this list is the index
        // FillLine is later asked for.
        pDef->lines.push_back(line);
      }
    return TRUE;
  }

  void FillLine(const CString& name, int kind, int nLine, const PageParams& row, CKPDataSource* pSource,
                FormulaLineData* pLine) override {
    if (!pSource || !pLine) return;
    // The whole formula is calculated once per row (with its first line); the other lines
    // take their values from that calculation.
    thread_local CFormulaLines s_lines;
    if (nLine == 0) {
      CExpression* formula = Find(name, kind);
      // Cleared before the formula is checked, so that a failed lookup does not leave the previous
      // row's results for the lines that follow.
      s_lines = CFormulaLines();
      if (!formula) return;
      DataSourceRequest request{};
      request.key = row.stock;
      // The source must point at the row's security before the calculation reads from it.
      pSource->SetStock(&request, 0);
      s_lines.Calculate(formula, pSource);
    }
    const FormulaLineData* computed = s_lines.GetAt(nLine);
    // A line without results leaves pLine untouched; FeedOneRow has emptied it beforehand, so it
    // then counts as having no values.
    if (!computed || !computed->values || computed->count <= 0) return;
    pLine->Resize(computed->count, 0);
    // Only the numbers are taken over. Name, pen and style in pLine stay as PrepareFormula set
    // them.
    for (int i = 0; i < computed->count; ++i) pLine->values[i].value = computed->values[i].value;
    pLine->first = computed->first;
  }

 private:
  static CExpression* Find(const CString& name, int kind) {
    CPublicData* data = GetPublicData();
    return data ? static_cast<CExpression*>(data->FindNamedItem(name, kind)) : nullptr;
  }
};

}  // namespace

UINT g_nMsgRowFeedHandOver = ::RegisterWindowMessage("QEV_ROWFEED_HANDOVER");

// One shared object that lives until the program ends; callers must not delete it.
CRowFeedFormulas* GetLibraryFeedFormulas() {
  static CLibraryFeedFormulas s_formulas;
  return &s_formulas;
}

// ---- The feed state and its worker ----

CRowFeedSource::CRowFeedSource() = default;

// The worker must have ended before the lines and the data source go, since its job reads and
// writes both.
CRowFeedSource::~CRowFeedSource() {
  Stop();
  DropLines();
  delete m_pSource;
}

// Ends the worker and waits for it; FALSE when there is none. Clearing the running flag stops the
// loops over entries and lines, and the event answers StopRequested.
BOOL CRowFeedSource::Stop() {
  if (!m_hThread) return FALSE;
  if (m_pRunning) *m_pRunning = 0;
  if (m_pStopEvent) m_pStopEvent->SetEvent();
  m_dwState = STATE_STOPPING;
  // The worker may be blocked in a SendMessage to a window of this thread, as in RunOnGridThread,
  // and a plain wait would then never end. The wait therefore also wakes for sent messages, and
  // PeekMessage lets them be handled; PM_NOREMOVE leaves posted messages in the queue.
  while (::MsgWaitForMultipleObjects(1, &m_hThread, FALSE, INFINITE, QS_SENDMESSAGE) != WAIT_OBJECT_0) {
    MSG msg;
    ::PeekMessage(&msg, NULL, 0, 0, PM_NOREMOVE);
  }
  CloseHandle(m_hThread);
  m_hThread = NULL;
  delete m_pStopEvent;
  m_pStopEvent = nullptr;
  m_dwWorkerId = 0;
  m_dwState = STATE_IDLE;
  return TRUE;
}

BOOL CRowFeedSource::StartJob(std::function<void()> job) {
  // A finished worker is only collected here or by Stop.
  if (m_hThread && WaitForSingleObject(m_hThread, 0) == WAIT_OBJECT_0) Stop();
  // A job still running is not replaced: the new one is dropped and the caller gets FALSE.
  if (m_hThread) return FALSE;
  // Stored before the thread starts, because Run reads it from the new thread.
  m_job = std::move(job);
  return Start(nullptr);
}

// The worker's id is set only while the job runs; OnWorker, and through it RunOnGridThread,
// decides by it. The job is released before the id is cleared, so whatever it captured is still
// destroyed as worker code.
DWORD CRowFeedSource::Run() {
  m_dwWorkerId = ::GetCurrentThreadId();
  if (m_job) m_job();
  m_job = nullptr;
  m_dwWorkerId = 0;
  return 0;
}

// By the id alone: the worker may run before the starter has stored the thread's handle.
BOOL CRowFeedSource::OnWorker() const {
  const DWORD id = m_dwWorkerId;
  return id != 0 && id == ::GetCurrentThreadId();
}

// Without a stop event the answer is FALSE at once, and the feed then ends early only through the
// running flag.
BOOL CRowFeedSource::StopRequested() const { return m_pStopEvent && WaitForStop(20); }

void CRowFeedSource::DropLines() { TrimLines(0); }

// The list owns its records, so each is deleted before its entry goes. Running from the end keeps
// the remaining indexes valid: with 5 lines and nCount 3, entries 4 and 3 go. A count of 0 empties
// the list.
void CRowFeedSource::TrimLines(int nCount) {
  for (INT_PTR i = m_lines.GetSize() - 1; i >= nCount; --i) {
    delete static_cast<FormulaLineData*>(m_lines[i]);
    m_lines.RemoveAt(i);
  }
}

// ---- The table's side ----

void CKPGridTable::RunOnGridThread(const std::function<void()>& fn) {
  // SendMessage returns only after the grid's thread has run the function, so callers may capture
  // locals by reference and the function's address stays valid. Called from any thread but the
  // worker, the function runs directly.
  if (m_feed.OnWorker()) {
    // A window that is gone takes nothing more.
    if (::IsWindow(GetSafeHwnd()))
      ::SendMessage(GetSafeHwnd(), g_nMsgRowFeedHandOver, 0, reinterpret_cast<LPARAM>(&fn));
    return;
  }
  fn();
}

LRESULT CKPGridTable::OnRowFeedHandOver(WPARAM, LPARAM lParam) {
  if (auto* fn = reinterpret_cast<const std::function<void()>*>(lParam)) (*fn)();
  return 0;
}

BOOL CKPGridTable::StopFeed() { return m_feed.Stop(); }

// With null, removes the data rows and all formula columns. With a list, gives each output line a
// column, reusing one that already has the line's id.
void CKPGridTable::SetLineColumns(const CPtrArray* pLines) {
  if (!pLines) {
    DeleteDataRows();
    ClearRowStocks();
    // From the right, so that a deletion does not shift the columns still to be checked.
    for (int nCol = m_nCols - 1; nCol >= 0; --nCol) {
      CGridColumn* column = GetColumnDefAt(nCol);
      if (column && column->id >= kFirstFeedColumn && column->id <= kLastFeedColumn) DeleteColumn(nCol, FALSE);
    }
    CGridStyleInfo info{GSI_REBUILD_COLUMNS, 1, 1, 1, 3, nullptr, CString()};
    ApplyStyleInfo(&info);
    return;
  }
  // A placeholder in the last fixed column gives way to the formula columns, and the first of
  // them takes its fixed place. The code and name columns stay: the rows are named by them.
  BOOL bTookFixed = FALSE;
  if (m_nFixedCols > 0) {
    CGridColumn* last = GetColumnDefAt(m_nFixedCols - 1);
    if (last && last->id != 10058 && last->id != 10047 && (last->id < kFirstFeedColumn || last->id > kLastFeedColumn)) {
      DeleteColumn(m_nFixedCols - 1, FALSE);
      bTookFixed = TRUE;
    }
  }
  for (INT_PTR i = 0; i < pLines->GetSize(); ++i) {
    auto* line = static_cast<FormulaLineData*>(pLines->GetAt(i));
    if (!line || !line->TestStyle(FEED_LINE_OUTPUT)) continue;
    const WORD wId = WORD(kFirstFeedColumn + i);
    if (wId > kLastFeedColumn) break;
    // FillColumnFromList finds the line's column again by this id.
    line->index = wId;
    if (ColumnIndexOfId(wId) < 0 && InsertColumnWithItem(wId, -1, FALSE) < 0) continue;
    int nCol = -1;
    CGridColumn* column = FindColumnById(wId, &nCol);
    if (!column) continue;
    column->title = line->name;
    if (CGridCell* header = GetCell(0, ColumnIndexOfId(wId))) header->text = line->name;
    // The column keeps the address of this entry, not a copy of the colour, so the entry must stay
    // in place as long as the column uses it.
    m_feed.m_colours[wId] = line->pen.colour;
    column->textColour = &m_feed.m_colours[wId];
    DWORD* flags = column->GetFlagsWord();
    // A column that still points at the default format word is left alone; only a word of its own
    // is changed.
    if (flags && flags != &DefaultColumnFormat) {
      *flags |= 0x1000;
      if (wId == kFirstFeedColumn) *flags = (*flags & ~DWORD(0x60000)) | 0x80000;
    }
    if (CColumnDef* def = GetColumnDef(wId)) {
      def->name = line->name;
      // Width in characters with one to spare: "CLOSE" gives 6. The cap of 127 is the most a
      // signed char holds.
      def->width = (signed char)std::min(line->name.GetLength() + 1, 127);
    }
    SetColumnWidthFromId(wId);
  }
  ReshapeForFeedColumns();
  // Done last, when the formula columns exist: the fixed part grows by one to take in the first of
  // them, but not beyond the number of columns.
  if (bTookFixed) SetFixedColumnCount(std::min(m_nFixedCols + 1, m_nCols));
}

void CKPGridTable::ReshapeForFeedColumns() {
  // The columns changed: the rows are laid out (and paged) again for the rows the grid holds.
  // That is none after a formula was prepared, so the fed rows start right under the heading;
  // rows that are held keep their code and name, which the reshaping would blank.
  const int nHeld = std::max(0, (IsPaged() ? m_nPagedRows : m_nRows) - m_nFixedRows);
  std::vector<CString> fixedTexts;
  if (!IsPaged())
    for (int r = m_nFixedRows; r < m_nRows; ++r)
      for (int c = 0; c < m_nFixedCols; ++c) {
        const CGridCell* cell = GetCell(r, c);
        // A missing cell still adds an empty text, because the texts are put back by counting
        // through rows and columns in this same order.
        fixedTexts.push_back(cell ? cell->text : CString());
      }
  CGridStyleInfo info{0x200000, nHeld, 1, 3, 0, nullptr, CString()};
  ApplyStyleInfo(&info);
  if (IsPaged()) return;
  size_t i = 0;
  // The index moves on for blank texts too, which keeps it in step with the cells; its bound ends
  // the loop if the table now has more fixed cells than were saved.
  for (int r = m_nFixedRows; r < m_nRows && i < fixedTexts.size(); ++r)
    for (int c = 0; c < m_nFixedCols && i < fixedTexts.size(); ++c, ++i)
      if (!fixedTexts[i].IsEmpty()) SetItemText(r, c, fixedTexts[i], 0, 0);
}

// Writes one line's values into its column and returns 1, or 0 when no cell was written. *pState
// is shared by all lines of one entry: 0 until rows exist for it, then the first row plus one.
// With 5 rows and 3 values, the first line grows the table to 8 and sets *pState to 6; the next
// line starts at row 5 as well and adds none.
int CKPGridTable::FillColumnFromList(int nOutput, FormulaLineData* pLine, PageParams* pRow, int* pState, int nPageHint,
                                     UINT flags) {
  (void)nOutput, (void)nPageHint;
  if (!pLine || !pRow || !pState) return 0;
  // Values before first are left out: count 10 and first 4 give 6 rows.
  const int nValues = pLine->values ? pLine->count - pLine->first : 0;
  if (nValues < 0) return 0;
  // A paged table only has its page layout set for the new number of rows; no cells are written
  // here.
  if (IsPaged()) {
    Paginate(nValues + m_nFixedRows, -1, 0);
    return 0;
  }
  BOOL bAddsRows = FALSE;
  if (*pState == 0) {
    // A line without values leaves the state at 0, so a later line of the same entry can still
    // make the rows.
    if (!(flags & (FEED_STEP | FEED_ONE_SHOT)) || nValues == 0) return 0;
    // A step appends below the present rows, while a one-shot fill starts right under the heading
    // and reuses the rows there. The row count is never lowered.
    const int nStart = (flags & FEED_ONE_SHOT) ? m_nFixedRows : m_nRows;
    if (!SetRowCount(std::max(m_nRows, nStart + nValues))) return 0;
    *pState = nStart + 1;
    bAddsRows = TRUE;
  }
  const int nStart = *pState - 1;
  const WORD wId = WORD(pLine->index);
  const int nCol = ColumnIndexOfId(wId);
  if (nCol < 0) return 0;
  const int nCodeCol = ColumnIndexOfId(10058);
  const int nNameCol = ColumnIndexOfId(10047);
  CColumnDef* def = GetColumnDef(wId);
  int nWidth = 0;
  // The widest text so far in this pass wins. Without one, the definition's width is the start,
  // capped: 20 counts as 12, 8 stays 8.
  if (auto it = m_feed.m_widths.find(wId); it != m_feed.m_widths.end())
    nWidth = it->second;
  else if (def)
    nWidth = std::min<int>(def->width, kFeedColumnStartChars);
  const BOOL bNamedRows = pRow->type == kNamedRowsPageType && pRow->selector == kNamedRowsSelector;
  // Rows named by the record's own text are not looked up as securities, so they are not listed
  // with AddStock either.
  StockRecord* stock = bNamedRows ? nullptr : FindStockByCode(&pRow->stock, FALSE);
  const CString code = pRow->stock.GetCode().Left(kFeedCodeChars);
  const CString name = bNamedRows ? pRow->GetName() : (stock ? stock->GetName() : CString());
  for (int k = 0; k < nValues; ++k) {
    // A one-shot fill runs upwards from the bottom: with 10 rows, value 0 goes to row 9 and value
    // 1 to row 8.
    const int nRow = (flags & FEED_ONE_SHOT) ? m_nRows - 1 - k : nStart + k;
    // A later line with more values than the line that made the rows is cut off at the end of the
    // table.
    if (nRow < m_nFixedRows || nRow >= m_nRows) break;
    const CString text = pLine->FormatValue(pLine->values[pLine->first + k]);
    SetItemText(nRow, nCol, text, 0, 0);
    nWidth = std::max(nWidth, text.GetLength() + 1);
    if (nCodeCol >= 0) SetItemText(nRow, nCodeCol, code, 0, 0);
    if (nNameCol >= 0) SetItemText(nRow, nNameCol, name, 0, 0);
    // Only the line that made the rows lists their security, once per row.
    if (bAddsRows && stock) AddStock(stock);
  }
  if (def) def->width = (signed char)std::min(nWidth, 127);
  m_feed.m_widths[wId] = nWidth;
  SetColumnWidthFromDef(nCol);
  if (bNamedRows && IsLive()) RedrawRow(m_nRows - 1);
  return 1;
}

// Has two uses: with an output number and a line it fills that column; with -1 or no line it opens
// or closes the pass, depending on the flags.
void CKPGridTable::RedrawFeed(int nOutput, FormulaLineData* pLine, PageParams* pRow, int* pState, UINT flags) {
  if (nOutput >= 0 && pLine) {
    FillColumnFromList(nOutput, pLine, pRow, pState, 0, flags);
    return;
  }
  const BOOL bWindow = ::IsWindow(GetSafeHwnd());
  if ((flags & FEED_FIRST) && !(flags & FEED_ONE_SHOT)) {
    m_bFeedPassOpen = TRUE;
    // A feed on this thread fills many rows at once: the grid is shown again when it ends.
    if (bWindow && !m_feed.IsRunning()) ShowWindow(SW_HIDE);
  }
  if (flags & (FEED_LAST | FEED_ONE_SHOT)) {
    m_bFeedPassOpen = FALSE;
    // Runs even when there is no window; only the drawing steps below need one.
    OnSortDone();
    if (!bWindow) return;
    const CGridCellPos focus = GetFocusCell();
    if (focus.row >= m_nFixedRows && focus.row < m_nRows) RedrawRow(focus.row);
    if (m_nFixedRows > 0) AutoSizeRow(0, FALSE);
    ResetScrollBars();
    ShowWindow(SW_SHOW);
  }
}

void CKPGridTable::PrepareFormula(const CString& name, int kind) {
  // Any other kind leaves the present formula, columns and rows as they are.
  if (kind != 1 && kind != 2 && kind != 4 && kind != 8) return;
  SetLineColumns(nullptr);
  if (name.IsEmpty()) return;
  RowFeedLink& link = m_feed.m_link;
  // Cleared before the lookup, so that the next pass does not prepare the formula again, whether
  // or not it is found.
  link.flags &= WORD(~FEED_LINK_CHANGED);
  RowFeedFormulaDef def;
  CRowFeedFormulas* formulas = m_feed.Formulas();
  const BOOL bFound = formulas && formulas->FindFormula(name, kind, &def);
  if (bFound) {
    link.flags |= WORD(kind & 0x0F);
    link.kind = BYTE(kind);
    if (def.type == 1) {
      link.caption = def.shortName;
      link.flags |= FEED_LINK_INDICATOR;
    }
  }
  // The name is kept although nothing can be shown, so FeedOneRow looks for it again on later
  // rows. The old columns are already gone.
  if (!bFound || def.lines.empty()) {
    m_feed.DropLines();
    link.name = name;
    return;
  }
  const int nLines = int(def.lines.size());
  // Only surplus records are deleted; the others are reused and set anew below.
  m_feed.TrimLines(nLines);
  // Each line's default colour is the next of the public indicator colours; lines beyond them
  // take random colours, from a generator seeded by the clock so that they differ per run.
  CPublicData* pPublic = GetPublicData();
  int nListed = 0;
  while (pPublic && pPublic->GetEntryAt(nListed)) ++nListed;
  if (nLines > nListed) std::srand(unsigned(std::time(nullptr)));
  int nNextDefault = 0;
  auto takeDefaultColour = [&]() -> COLORREF {
    // A listed colour is used up only when a line asks for one: if the second of three lines
    // brings its own, the others get listed colours 0 and 1.
    if (const ColorItem* pListed = pPublic ? pPublic->GetEntryAt(nNextDefault++) : nullptr) return pListed->colour;
    const int r = std::rand() & 0xFF, g = std::rand() & 0xFF, b = std::rand() & 0xFF;
    return RGB(r, g, b);
  };
  for (int i = 0; i < nLines; ++i) {
    const RowFeedLineDef& src = def.lines[size_t(i)];
    // The parameters belong to the formula, so their text is built once: 5 and 10 give "(5,10)",
    // none gives an empty text.
    if (i == 0) {
      CString joined;
      for (size_t p = 0; p < def.params.size(); ++p) {
        if (p) joined += ",";
        joined += TrimmedNumber(def.params[p]);
      }
      link.params = joined.IsEmpty() ? CString() : "(" + joined + ")";
    }
    if (i >= m_feed.m_lines.GetSize()) m_feed.m_lines.Add(new FormulaLineData());
    auto* line = static_cast<FormulaLineData*>(m_feed.m_lines[i]);
    line->SetStyle(src.style & (FEED_LINE_OUTPUT | FEED_LINE_NAMELESS));
    line->name = (src.style & FEED_LINE_NAMELESS) ? CString() : src.name;
    line->pen = ColorItem();
    const std::vector<double>& d = src.drawing;
    if (d.size() > 0) line->pen.penStyle = BoundedParam(d[0], 0, 0xFFFF);
    // The drawing parameters are, in order, pen style, colour, pen width and line type. A missing
    // or negative colour means the next default one.
    line->pen.colour = (d.size() < 2 || d[1] < 0) ? takeDefaultColour() : COLORREF(BoundedParam(d[1], 0, 0xFFFFFF));
    if (d.size() > 2) line->pen.penWidth = BoundedParam(d[2], 0, 5);
    if (d.size() > 3) line->lineType = WORD(BoundedParam(d[3], 0, 10));
    if (!src.valueText.IsEmpty()) line->SetNote(&src.valueText);
    // A reference line is drawn in charts but makes no column.
    if (src.name.CompareNoCase("REFLINE") == 0) line->RemoveStyle(FEED_LINE_OUTPUT);
  }
  link.name = def.name;
  // Columns come last, because the loop above settles which lines still have the output style.
  SetLineColumns(&m_feed.m_lines);
}

// Feeds one entry in three stages: open the pass if this is the first, calculate the lines on the
// calling thread, then write the cells on the grid's thread.
void CKPGridTable::FeedOneRow(int nIndex, PageParams* pRow, UINT step) {
  (void)nIndex;
  if (!pRow) return;
  RowFeedLink& link = m_feed.m_link;
  // A pending formula change is applied before the definition is looked up below, since it
  // replaces the line records and the link's name.
  if (step & FEED_FIRST) RunOnGridThread([&] {
      RedrawFeed(-1, nullptr, pRow, nullptr, step);
      if (link.flags & FEED_LINK_CHANGED) PrepareFormula(link.name, link.kind);
    });
  RowFeedFormulaDef def;
  CRowFeedFormulas* formulas = m_feed.Formulas();
  // If the formula is gone or has nothing to show, the records are dropped and this entry writes
  // no cells. The closing step below still runs.
  if (!formulas || !formulas->FindFormula(link.name, link.kind, &def) || !HasFeedOutputLine(def)) {
    RunOnGridThread([&] { m_feed.DropLines(); });
  } else {
    // Made with the first entry that needs it and kept for the following ones; the destructor
    // deletes it.
    if (!m_feed.m_pSource) m_feed.m_pSource = new CKPDataSource(nullptr, CKPDataSource::DefaultOptions);
    // Evaluation only: the line records are the feed's own and no window is touched here.
    const int nLines = std::min<int>(int(def.lines.size()), int(m_feed.m_lines.GetSize()));
    int nDone = 0;
    // The running flag is read before each line, so a stop takes effect between lines; those
    // already calculated are still written.
    for (; nDone < nLines && *m_feed.m_pRunning != 0; ++nDone) {
      auto* line = static_cast<FormulaLineData*>(m_feed.m_lines[nDone]);
      // The previous entry's values must go first, as FillLine may return without giving any.
      line->FreeValues();
      line->count = 0;
      line->first = 0;
      formulas->FillLine(link.name, link.kind, nDone, *pRow, m_feed.m_pSource, line);
    }
    RunOnGridThread([&] {
      // One state for all lines of the entry, so that they share the same rows.
      int nState = 0, nOutput = 0;
      for (int i = 0; i < nDone && i < m_feed.m_lines.GetSize(); ++i) {
        auto* line = static_cast<FormulaLineData*>(m_feed.m_lines[i]);
        if (line->TestStyle(FEED_LINE_OUTPUT)) RedrawFeed(nOutput++, line, pRow, &nState, step);
      }
    });
  }
  if (step & (FEED_LAST | FEED_ONE_SHOT)) RunOnGridThread([&] { RedrawFeed(-1, nullptr, pRow, nullptr, step); });
}

// Runs a whole pass: prepare fills the row for entry i or returns FALSE to skip it, and the owner
// window is told of start, steps and end.
void CKPGridTable::FeedList(int nCount, int nLinesPerItem, const PageParams* pTemplate,
                            const std::function<BOOL(int, PageParams&, RowFeedProgress&)>& prepare) {
  // Column widths are measured afresh in each pass.
  m_feed.m_widths.clear();
  if (nCount <= 0) return;
  PageParams row{};
  if (pTemplate) row = *pTemplate;
  const HWND hOwner = m_feed.m_hOwner;
  auto send = [&](RowFeedProgress& progress) -> LRESULT {
    return ::IsWindow(hOwner) ? ::SendMessage(hOwner, g_nMsgDownloadData, 2, reinterpret_cast<LPARAM>(&progress))
                              : 0;
  };
  RowFeedProgress progress;
  progress.kind = FEED_PROGRESS_START;
  const LRESULT answer = send(progress);
  // The owner may answer the start message with the address of its own flag, and can then cancel
  // by setting it to 0. Without an answer the feed's own flag serves.
  m_feed.m_pRunning = answer ? reinterpret_cast<INT32*>(answer) : &m_feed.m_nOwnRunning;
  *m_feed.m_pRunning = 1;
  progress.kind = FEED_PROGRESS_STEP;
  // Progress counts lines, not entries: 10 formulas of 3 lines make 30, and entry 4 reports index
  // 12.
  progress.total = nCount * std::max(1, nLinesPerItem);
  int nReached = -1;
  BOOL bFirst = TRUE;
  for (int i = 0; i < nCount; ++i) {
    if (*m_feed.m_pRunning == 0 || m_feed.StopRequested()) break;
    // A skipped entry sends no progress and leaves bFirst set, so the pass opens with the first
    // usable entry.
    if (!prepare(i, row, progress)) continue;
    UINT step = FEED_STEP | FEED_FIRST;
    // Three usable entries get FIRST, a plain step and LAST. A single entry gets only FIRST, and
    // the call after the loop closes the pass.
    if (!bFirst) step = (i == nCount - 1) ? (FEED_STEP | FEED_LAST) : FEED_STEP;
    bFirst = FALSE;
    FeedOneRow(0, &row, step);
    progress.index = i * std::max(1, nLinesPerItem);
    send(progress);
    nReached = i;
  }
  // A pass that ended early (cancelled, one entry, trailing empty entries) still shows the
  // grid again and renumbers its rows.
  if (m_bFeedPassOpen) RunOnGridThread([&] { RedrawFeed(-1, nullptr, &row, nullptr, FEED_STEP | FEED_LAST); });
  progress.kind = FEED_PROGRESS_FINISHED;
  // Stays -1 when no entry was fed.
  progress.index = nReached;
  send(progress);
  // The source itself is kept for the next pass; only its cached data goes.
  if (m_feed.m_pSource) m_feed.m_pSource->ClearCache();
  // The host's flag may not outlive the feed.
  m_feed.m_pRunning = &m_feed.m_nOwnRunning;
}

// Only the key changes from row to row; the other fields keep the template's values. Null entries
// are skipped.
void CKPGridTable::FeedSecurities(const CPtrArray& stocks, const PageParams* pTemplate) {
  FeedList(int(stocks.GetSize()), 1, pTemplate, [&](int i, PageParams& row, RowFeedProgress&) {
    auto* stock = static_cast<StockRecord*>(stocks[i]);
    if (!stock) return FALSE;
    row.stock = stock->m_Key;
    return TRUE;
  });
}

void CKPGridTable::FeedFormulas(const CStringArray& names, const PageParams* pTemplate) {
  // The number of lines is taken once, from the records as they stand before the pass begins.
  FeedList(int(names.GetSize()), CountFeedOutputLines(m_feed.m_lines), pTemplate,
           [&](int i, PageParams& row, RowFeedProgress& progress) {
             const CString& name = names[i];
             if (name.IsEmpty()) return FALSE;
             // Cleared first, so that a shorter name leaves nothing of the one before it.
             std::memset(row.name, 0, sizeof(row.name));
             std::memcpy(row.name, (LPCSTR)name, std::min<size_t>(name.GetLength(), sizeof(row.name)));
             std::memset(progress.text, 0, sizeof(progress.text));
             // Copies one byte less than the field holds, so the cleared last byte always ends the
             // text.
             std::strncpy(progress.text, name, sizeof(progress.text) - 1);
             return TRUE;
           });
}
