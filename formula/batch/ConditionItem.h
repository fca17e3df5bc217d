// Selection conditions being evaluated for one security: a condition with the formula
// lines it compares (ConditionItem), conditions combined by "all" or "any"
// (ConditionSet), the bars where they hold (hits) and an alert hit to report.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "datastore/local/KLineRequest.h"
#include "formula/evaluation/Expression.h"
#include "formula/values/FormulaLines.h"
#include "formula/values/SeriesValue.h"

class CExpression;
class CKPDataSource;
class FormulaResultSet;
class SelectParamItem;

// A bar where a condition holds; (-1, -1) means every date.
struct ConditionHit {
  int date = -1;   // YYYYMMDD
  int index = -1;  // bar
  bool operator==(const ConditionHit&) const = default;
};

// Formula type of a condition on a field of the security instead of a formula.
constexpr int FieldConditionType = 18;

class ConditionItem {
 public:
  SelectParamItem* param = nullptr;
  FormulaLineData* lineA = nullptr;
  FormulaLineData* lineB = nullptr;
  FormulaLineData* lineC = nullptr;
  CExpression* formulaA = nullptr;  // the item's own compiled copy (owned through `formula`)
  CExpression* formulaB = nullptr;
  CExpression* formulaC = nullptr;
  int prepared = 0;
  FormulaResultSet* resultIds = nullptr;  // not owned
  CFormulaLines lines;
  LocalKLineRequest request{};
  int hitCount = 0;
  std::vector<ConditionHit> hits;
  // Evaluation inputs: the data source whose bars the lines cover (dates), and the field
  // value of a field condition.
  CKPDataSource* source = nullptr;
  double fieldValue = LowerMarker;
  // 1: the evaluators test every bar; 0: the last bar only. Each evaluation has its own (a
  // selection job's flag must not reach the alerts that run beside it).
  int everyBar = 0;

  ConditionItem() = default;
  explicit ConditionItem(SelectParamItem* item) : param(item) {}
  ~ConditionItem();
  ConditionItem(const ConditionItem&) = delete;
  ConditionItem& operator=(const ConditionItem&) = delete;

  // Fills the local K-line request from a known period (1-10); FALSE for an unknown one.
  BOOL SetPeriod(int period);
  void AddHit(int date, int index) { hits.push_back({date, index}); }
  void ClearHits() { hits.clear(); }
  FormulaLineData* GetLine(int i) const { return lines.GetAt(i); }
  // The result ids given to output lines, by line index.
  std::map<int, int> lineIds;
  std::unique_ptr<CExpression> formula;
};

class ConditionSet {
 public:
  int start = 0;  // days (a group's range) or the job's start date
  int end = 0;
  int allMustHold = 0;
  std::vector<std::unique_ptr<ConditionItem>> items;
  std::vector<ConditionHit> result;
};

// One reported alert.
struct AlertHit {
  int stamp = 0;  // MMDDhhmm, local time
  StockKey stock{};
  CString text;   // the description of a group's single condition
  CString text2;
  std::vector<double> values;
  int group = -1;
  WORD flags = 1;
  DWORD reserved = 0;

  AlertHit() = default;
  AlertHit(const StockKey& key, int groupIndex, const CString& description);
};

typedef int (*ConditionEvaluator)(SelectParamItem* condition, ConditionItem* item, int first, int count);
// The evaluator of an op (0-10), or null when the op never holds.
ConditionEvaluator GetConditionEvaluator(int op);
// Runs the condition's evaluator over bars first..count-1; the number of hits (0 for an
// op that never holds). The hits go to the item; hitCount is set.
int EvaluateCondition(ConditionItem* item, int first, int count);

// Copies the condition's formula into the item, compiles it and (with a result-id set)
// numbers its output lines. Answers the item's compiled formula or null.
CExpression* AttachFormulaOutputs(ConditionItem* item, const CString& name, int type);
// Calculates the formula's lines over the source's bars and finds the lines A, B and C.
// The last bar index, or -1 without bars or formula.
int PrepareConditionFormulas(ConditionItem* item, SelectParamItem* condition, CKPDataSource* source, int first,
                             int count);

// Combines the items' hits into the set's result (see the .cpp); the job's dates limit
// dated hits when start is not 0. The items' hits are emptied.
void CombineConditionHits(ConditionSet* set, int jobStart, int jobEnd);
const ConditionHit* FindHit(const ConditionHit& hit, const std::vector<ConditionHit>& list);
// b lies between end and start days before a (local calendar days, both ends included).
bool IsWithinDays(const ConditionSet* set, int a, int b);
// "1.下列条件同时成立\r\n1.1<condition>\r\n..." for the sets.
CString DescribeConditionSets(const std::vector<std::unique_ptr<ConditionSet>>& sets);
// "技术指标", "条件选股", "交易系统" or "五彩Ｋ线" for formula types 1, 2, 4 and 8, else "".
LPCSTR FormulaKindWord(int type);
// The value of a field condition's field ("%.3f" precision), or the lower marker.
double ReadConditionField(CKPDataSource* source, int field, bool quoteFields);
