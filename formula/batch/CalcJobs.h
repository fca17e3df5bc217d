// What the batch jobs share: their per-job lists, reading a security's K-lines for a
// condition, building the data source's series, bar search by date, and the records the
// jobs send to their frame.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "formula/batch/ConditionItem.h"
#include "formula/batch/FormulaResultSet.h"

class CLocalDataReader;
class StockRecord;
struct KLineBuffer;
struct KLineRecord;
struct SelectJobRecord;

// The per-job lists, emptied at the start and the end of every job.
std::vector<std::unique_ptr<ConditionSet>>& GetJobConditionSets();
std::vector<std::unique_ptr<FormulaResultSet>>& GetJobResultSets();
void ClearJobLists();
// The description of the last selection's conditions, shown with its result.
CString& GetSelectionDescription();

// The security's K-lines in the item's period through the reader, or null.
KLineBuffer* ReadItemKLines(CLocalDataReader* reader, ConditionItem* item, const StockKey& key, int flag);
// Gives the source the security, its finance record and all series over the records.
void LoadItemSeries(CKPDataSource* source, ConditionItem* item, const StockKey& key, const KLineRecord* records,
                    int count);
// First record dated on or after the date; count when there is none.
int FindFirstBarFrom(const KLineRecord* records, int count, int date);
// The record of the date; with `next`, the next record when the date is missing (0 when
// the date lies before the first record, -1 after the last); without it -1 when missing.
int FindBarByDate(const KLineRecord* records, int count, int date, bool next);
// The sets of a job: one set for the single condition, else one per group of the job's
// CSelectResult (none when the flags name neither).
void BuildJobConditionSets(const SelectJobRecord& job, bool single, std::vector<std::unique_ptr<ConditionSet>>& sets);
// Evaluates the sets for one security through a reader and data source of the caller's (a
// thread of the job's pool); the count of the selection rules and, in `hits`, the results to
// register (those of the first set).
int EvaluateStockSets(std::vector<std::unique_ptr<ConditionSet>>& sets, const StockKey& key,
                      const SelectJobRecord& job, std::vector<ConditionHit>& hits, CLocalDataReader* reader,
                      CKPDataSource* source);

// Sent with wParam 4 for every security of a condition selection.
struct SelectionProgress {
  int index;
  StockRecord* stock;
  int count;
  int selected;
  std::vector<StockRecord*>* selection;
  std::vector<std::unique_ptr<FormulaResultSet>>* resultSets;
  int* selectedCount;  // set only when this security was selected
};

// Sent with wParam 48 in place of the wParam 4 notices of a run of securities, so that the
// job's thread waits for the frame's thread once for many securities, not once for each.
// The receiver takes each notice as the wParam 4 it stands for, in order
// (DeliverSelectionBatch), and so sees every security as before.
struct SelectionProgressBatch {
  std::vector<SelectionProgress> items;
  std::deque<int> counts;  // what the items' selectedCount point at
  std::atomic<int>* state = nullptr;  // the job's state word
};
// Hands the batch's notices one after another to the receiver's handler of wParam 4 (given
// each notice's lParam); a receiver that stops the job meanwhile gets no more of them. The
// number of notices handed on.
LRESULT DeliverSelectionBatch(LPARAM lParam, const std::function<void(LPARAM)>& onNotice);

// Writes into "IntelligentSelect.ini": an empty value for key, or removes the section
// when key is empty. A missing file is created empty and nothing is written (0).
int WriteIntelligentSelectIni(LPCSTR section, LPCSTR key);
// Replaces the section with one empty-valued key per code in one write (an empty list
// removes it); the file is made when missing. 1 written.
int WriteIntelligentSelectSection(LPCSTR section, const std::vector<CString>& codes);

// A row of the indicator table (wParam 15); the closing row has index = count + 2.
struct IndicatorTableRow {
  int index = 0;
  std::vector<double> values;  // one per formula, then the tradable shares
  SeriesValue value;
  CString text;
  int recordCount = 0;  // K-line records of the last read
  int priceDecimals = 0;
  StockRecord* stock = nullptr;
  int count = 0;        // securities of the table
};

// Sent with wParam 4 for every security of a technical sort.
struct TechSortProgress {
  int index;
  StockRecord* stock;
  std::vector<std::unique_ptr<FormulaResultSet>>* resultSets;
};

// The value of the item's line A at its last bar; 0 without a line or for a missing value.
double LastLineValue(const ConditionItem* item);

// A block of a block report: its name and its securities.
struct ReportBlock {
  CString name;
  std::vector<StockKey> stocks;
};

// Sent with wParam 4 for every block of a block report.
struct BlockReportProgress {
  int index;
  const CString* description;
  std::vector<std::unique_ptr<FormulaResultSet>>* resultSets;
  std::vector<StockRecord*>* securities;
};
