/*
 * Evaluates selection conditions on one security: a condition compares formula lines, or a single
 * field value, and each bar where it holds becomes a hit. For a formula, PrepareConditionFormulas
 * must run first; it compiles a private copy once, calculates the lines over the source's bars and
 * finds lines A, B and C. EvaluateCondition then picks an evaluator by the condition's op, and the
 * evaluators in the table hand a test to Scan, which adds the hits to the item.
 * CombineConditionHits merges the hits of a set's items into its result and empties them.
 */
#include "formula/batch/ConditionItem.h"

#include <cstdlib>
#include <ctime>
#include <vector>

#include "core/tables/SmallTables.h"
#include "formula/batch/CalcWorker.h"
#include "formula/evaluation/ExpressionMap.h"
#include "formula/evaluation/Expression.h"
#include "formula/evaluation/FormulaRegistry.h"
#include "formula/batch/FormulaResultSet.h"
#include "formula/values/KPDataSource.h"
#include "formula/batch/SelectResult.h"

namespace {

// A null line or a bar outside it reads as MissingValue, so the evaluators can index lines shorter
// than the bar count without checks of their own.
double ValueAt(const FormulaLineData* line, int i) {
  return line && line->values && i >= 0 && i < line->count ? line->values[i].value : MissingValue;
}

// Succeeds only when strtod consumes the whole text: "12.5" passes, "12.5x" does not.
bool ParseNumber(const CString& text, double& out) {
  if (text.IsEmpty()) return false;
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end && *end == '\0';
}

// An operand: a line, else a number written in the condition.
struct Operand {
  const FormulaLineData* line = nullptr;
  double number = MissingValue;
  // A number stands at every bar, so the evaluators treat "line against line" and "line against
  // constant" alike.
  double At(int i) const { return line ? ValueAt(line, i) : number; }
};

Operand MakeOperand(const FormulaLineData* line, const CString& text) {
  Operand o;
  o.line = line;
  if (!line) ParseNumber(text, o.number);
  return o;
}

bool Known(double v) { return v != MissingValue; }

// The -1 for a bar without a date is the same value that an undated ConditionHit carries.
int DateAt(const ConditionItem* item, int i) {
  const SeriesValue* dates = item->source ? item->source->GetSeries(SeriesDate) : nullptr;
  const int n = item->source ? item->source->GetSeriesCount(SeriesDate) : 0;
  if (!dates || i < 0 || i >= n || !Known(dates[i].value)) return -1;
  return int(dates[i].value);
}

// Tests `holds` at the bars of the evaluation mode and records the hits.
template <class Test>
int Scan(ConditionItem* item, int first, int count, bool needsPrevious, bool needsDate, Test holds) {
  int from = item->everyBar ? first : count - 1;
  // A test that looks back reads bar i - 1, so bar 0 is left out; with a single bar nothing is
  // tested.
  if (needsPrevious && from < 1) from = 1;
  if (from < 0) from = 0;
  if (from >= count) return 0;
  // The bars that hold are listed first, each bar written over the slot after the last one
  // listed: hits are few and at no order a branch could follow, and the test then calls
  // nothing between the bars.
  thread_local std::vector<int> listed;
  // Sized for the case that every bar holds. The buffer is per thread and keeps its capacity
  // between calls, so a test must not call Scan itself.
  listed.resize(size_t(count - from));
  int* slot = listed.data();
  for (int i = from; i < count; ++i) {
    *slot = i;
    // With hits at bars 4 and 6 of 3 to 6, the 3 is overwritten by 4 and the 5 by 6, leaving two
    // entries.
    slot += holds(i) ? 1 : 0;
  }
  int n = 0;
  for (const int* p = listed.data(); p != slot; ++p) {
    const int date = DateAt(item, *p);
    if (needsDate && date < 0) continue;
    item->AddHit(date, *p);
    ++n;
  }
  return n;
}

// A field condition compares the field's value with the numbers only.
int EvalField(SelectParamItem* c, ConditionItem* item) {
  const double v = item->fieldValue;
  if (v == LowerMarker || !Known(v)) return 0;
  double a = 0, b = 0;
  if (!ParseNumber(c->left, a)) return 0;
  bool holds = false;
  switch (c->op) {
    case 0: holds = v > a; break;
    case 1: holds = v < a; break;
    case 2: holds = v == a; break;
    case 3:
      if (!ParseNumber(c->right, b)) return 0;
      // The limits may come in either order: 5 and 10 accept the same values as 10 and 5. Both
      // ends are excluded.
      holds = (v > a && v < b) || (v > b && v < a);
      break;
    default: return 0;
  }
  if (!holds) return 0;
  // A field has no bars, so the hit is the (-1, -1) that stands for every date.
  item->AddHit(-1, -1);
  return 1;
}

// The condition's left text serves twice: as the name of line B and, when no such line was found,
// as the number to compare with. A bar with a missing value on either side never holds, so two
// missing values do not count as equal.
int EvalCompare(SelectParamItem* c, ConditionItem* item, int first, int count, int kind) {
  const Operand a{item->lineA, MissingValue};
  const Operand b = MakeOperand(item->lineB, c->left);
  return Scan(item, first, count, false, false, [&](int i) {
    const double x = a.At(i), y = b.At(i);
    if (!Known(x) || !Known(y)) return false;
    return kind == 0 ? x > y : kind == 1 ? x < y : x == y;
  });
}

int EvalGreater(SelectParamItem* c, ConditionItem* item, int first, int count) {
  return EvalCompare(c, item, first, count, 0);
}
int EvalLess(SelectParamItem* c, ConditionItem* item, int first, int count) {
  return EvalCompare(c, item, first, count, 1);
}
int EvalEqual(SelectParamItem* c, ConditionItem* item, int first, int count) {
  return EvalCompare(c, item, first, count, 2);
}

int EvalBetween(SelectParamItem* c, ConditionItem* item, int first, int count) {
  const Operand a{item->lineA, MissingValue};
  const Operand lo = MakeOperand(item->lineB, c->left);
  const Operand hi = MakeOperand(item->lineC, c->right);
  return Scan(item, first, count, false, false, [&](int i) {
    const double x = a.At(i), p = lo.At(i), q = hi.At(i);
    if (!Known(x) || !Known(p) || !Known(q)) return false;
    // Tested both ways at each bar because the two limits may be lines that change places over
    // time.
    return (x > p && x < q) || (x > q && x < p);
  });
}

// Both bars are compared strictly: against 10, a move from 9.8 to 10.2 crosses above at the second
// bar, while a bar at exactly 10 lies on neither side.
int EvalCross(SelectParamItem* c, ConditionItem* item, int first, int count, bool above) {
  const Operand a{item->lineA, MissingValue};
  const Operand b = MakeOperand(item->lineB, c->left);
  return Scan(item, first, count, true, false, [&](int i) {
    const double a0 = a.At(i - 1), b0 = b.At(i - 1), a1 = a.At(i), b1 = b.At(i);
    if (!Known(a0) || !Known(b0) || !Known(a1) || !Known(b1)) return false;
    return above ? a0 < b0 && a1 > b1 : a0 > b0 && a1 < b1;
  });
}

int EvalCrossAbove(SelectParamItem* c, ConditionItem* item, int first, int count) {
  return EvalCross(c, item, first, count, true);
}
int EvalCrossBelow(SelectParamItem* c, ConditionItem* item, int first, int count) {
  return EvalCross(c, item, first, count, false);
}

bool IsTrue(double v) { return Known(v) && v != 0.0; }

int EvalTrue(SelectParamItem*, ConditionItem* item, int first, int count) {
  return Scan(item, first, count, false, false, [&](int i) { return IsTrue(ValueAt(item->lineA, i)); });
}

int EvalSignal(SelectParamItem*, ConditionItem* item, int first, int count) {
  return Scan(item, first, count, false, false,
              [&](int i) { return IsTrue(ValueAt(item->lineA, i)) || IsTrue(ValueAt(item->lineB, i)); });
}

int EvalTrueDated(SelectParamItem*, ConditionItem* item, int first, int count) {
  // Unlike EvalTrue this asks Scan for dates, so a bar whose date is missing gives no hit.
  return Scan(item, first, count, false, true, [&](int i) { return IsTrue(ValueAt(item->lineA, i)); });
}

// Indexed by op, so the order is fixed by the stored conditions' op values. Ops 6 and 7 have no
// evaluator and never hold.
const ConditionEvaluator kEvaluators[11] = {EvalGreater,    EvalLess, EvalEqual,  EvalBetween,
                                            EvalCrossAbove, EvalCrossBelow, nullptr, nullptr,
                                            EvalTrue,       EvalSignal, EvalTrueDated};

CExpression* FindFormula(const CString& name, int type) {
  // The map supplied by the requesting frame goes first; the general catalogue serves when there
  // is none.
  CExpressionMap* map = GetCalcJobContext().formulas;
  if (!map) map = GetFormulaCatalogue();
  CExpValue* value = nullptr;
  if (!map || !map->Lookup(name, type, value) || !value) return nullptr;
  return value->GetExpression();
}

// The default line names of a trading system's signals.
CString LineName(const SelectParamItem* c, int which) {
  const CString& text = which == 0 ? c->text : which == 1 ? c->left : c->right;
  if (c->op == 9 && text.IsEmpty()) return which == 0 ? CString("ENTERLONG") : which == 1 ? CString("EXITLONG") : text;
  return text;
}

time_t LocalMidnight(int ymd) {
  struct tm t = {};
  t.tm_year = ymd / 10000 - 1900;
  t.tm_mon = ymd / 100 % 100 - 1;
  t.tm_mday = ymd % 100;
  // A negative value lets mktime work out whether daylight saving applies on that day.
  t.tm_isdst = -1;
  return mktime(&t);
}

bool InJobRange(const ConditionHit& hit, int jobStart, int jobEnd) {
  // A start of 0 switches the limit off altogether, even if an end is given; an end of 0 leaves
  // the range open.
  if (jobStart == 0) return true;
  return hit.date >= jobStart && (jobEnd == 0 || hit.date <= jobEnd);
}

}  // namespace

ConditionItem::~ConditionItem() = default;

BOOL ConditionItem::SetPeriod(int period) {
  int multiplier = 1;
  WORD base = 0;
  // The request is rebuilt only after the period is known to be valid, so a failure leaves the
  // previous one as it was.
  if (!GetPeriodInfo(period, &multiplier, &base, nullptr, nullptr)) return FALSE;
  request = LocalKLineRequest{};
  request.m_Header.m_wType = REQ_LOCAL_KLINE;
  request.m_Header.m_nCount = 3;
  request.m_KLine.m_nPeriod = SHORT(multiplier);
  request.m_KLine.m_wDataType = base;
  return TRUE;
}

AlertHit::AlertHit(const StockKey& key, int groupIndex, const CString& description)
    : stock(key), text(description), group(groupIndex) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  // 5 March 14:07 becomes 3051407; there is no leading zero for months below 10.
  stamp = now.wMonth * 1000000 + now.wDay * 10000 + now.wHour * 100 + now.wMinute;
}

ConditionEvaluator GetConditionEvaluator(int op) { return op >= 0 && op <= 10 ? kEvaluators[op] : nullptr; }

int EvaluateCondition(ConditionItem* item, int first, int count) {
  // Only the count is reset here. Hits are appended to the item's list, which CombineConditionHits
  // empties afterwards.
  item->hitCount = 0;
  SelectParamItem* c = item->param;
  if (!c) return 0;
  try {
    if (c->formulaType == FieldConditionType)
      item->hitCount = c->op <= 3 ? EvalField(c, item) : 0;
    else if (ConditionEvaluator eval = GetConditionEvaluator(c->op))
      item->hitCount = eval(c, item, first, count);
  } catch (...) {
    item->hitCount = 0;
  }
  return item->hitCount;
}

CExpression* AttachFormulaOutputs(ConditionItem* item, const CString& name, int type) {
  // The first formula attached stays for the item's life; later calls return it without looking at
  // name or type.
  if (item->formula) return item->formula.get();
  CExpression* original = FindFormula(name, type);
  if (!original) return nullptr;
  // A copy of its own: the window's formulas may be evaluated on the user-interface
  // thread while the job runs.
  auto copy = std::make_unique<CExpression>();
  copy->CopyFrom(original);
  if (copy->Compile() != 0 || !copy->lines) return nullptr;
  item->formula = std::move(copy);
  CExpression* f = item->formula.get();
  item->formulaA = item->formulaB = item->formulaC = f;
  if (item->resultIds) {
    const int first = NextResultId();
    for (int i = 0; i < f->lines->GetCount(); ++i) {
      CValue* value = f->lines->GetAt(i);
      if (!value || !value->TestFlags(CValue::OutputLine)) continue;
      const CString lineName = f->lines->GetKeyAt(i);
      CString title;
      if (lineName == "NONE")
        title = name;
      else
        title.Format("%s.%s", static_cast<LPCSTR>(name), static_cast<LPCSTR>(lineName));
      const int id = NextResultId()++;
      item->lineIds[i] = id;
      item->resultIds->AddName(id, title);
    }
    // The last field is one past the final id: two output lines starting at 11364 give first 11364
    // and last 11366. The notice lives on this stack, so its address is good only during the call.
    ResultIdNotice notice{first, NextResultId(), item->resultIds};
    NotifyJobFrame(CalcNoticeResultIds, reinterpret_cast<LPARAM>(&notice));
  }
  return f;
}

int PrepareConditionFormulas(ConditionItem* item, SelectParamItem* condition, CKPDataSource* source, int first,
                             int count) {
  (void)first;
  item->source = source;
  if (!condition || count <= 0) return -1;
  // Compilation and numbering happen once per item, while the lines below are recalculated on each
  // call, so one item can serve many securities.
  if (!item->prepared) {
    if (!AttachFormulaOutputs(item, condition->name, condition->formulaType)) return -1;
    item->prepared = 1;
  }
  if (!item->formula) return -1;
  item->lines.Calculate(item->formula.get(), source);
  auto find = [&](int which) -> FormulaLineData* {
    const CString n = LineName(condition, which);
    return n.IsEmpty() ? nullptr : item->lines.Find(n);
  };
  item->lineA = find(0);
  item->lineB = find(1);
  item->lineC = find(2);
  if (item->resultIds)
    for (const auto& [index, id] : item->lineIds) {
      // The index was taken from the compiled formula's lines, so the calculated lines have to
      // keep the same order.
      const FormulaLineData* line = item->lines.GetAt(index);
      if (line && line->count > 0 && Known(ValueAt(line, line->count - 1)))
        item->resultIds->SetNumber(id, ValueAt(line, line->count - 1));
    }
  // One bar gives 0, which is success; callers must test for a negative answer.
  return count - 1;
}

void CombineConditionHits(ConditionSet* set, int jobStart, int jobEnd) {
  set->result.clear();
  auto dated = [](const ConditionItem* item) { return !item->param || item->param->formulaType != FieldConditionType; };
  if (!set->allMustHold) {
    // Hits are not merged by date: a date on which two items hold appears twice, the later item's
    // hits first.
    for (auto it = set->items.rbegin(); it != set->items.rend(); ++it)
      for (const ConditionHit& hit : (*it)->hits)
        if (!dated(it->get()) || InJobRange(hit, jobStart, jobEnd)) set->result.push_back(hit);
  } else if (!set->items.empty()) {
    // The base is the dated item with the fewest hits: an item that holds at every
    // date (a field condition) matches any date but names none.
    ConditionItem* base = nullptr;
    bool empty = false;
    auto everyDate = [](const ConditionItem* item) {
      return item->hits.size() == 1 && item->hits.front() == ConditionHit{-1, -1};
    };
    for (const auto& item : set->items) {
      if (item->hits.empty()) empty = true;
      // With a field condition's single every-date hit and items of 40 and 3 dated hits, the item
      // with 3 becomes the base although the field has fewer.
      if (!base || (everyDate(base) && !everyDate(item.get())) ||
          (everyDate(base) == everyDate(item.get()) && item->hits.size() < base->hits.size()))
        base = item.get();
    }
    if (!empty)
      for (const ConditionHit& hit : base->hits) {
        bool all = true;
        for (const auto& item : set->items)
          if (item.get() != base && !FindHit(hit, item->hits)) {
            all = false;
            break;
          }
        if (all && (!dated(base) || InJobRange(hit, jobStart, jobEnd))) set->result.push_back(hit);
      }
  }
  for (const auto& item : set->items) item->ClearHits();
}

const ConditionHit* FindHit(const ConditionHit& hit, const std::vector<ConditionHit>& list) {
  // Only dates are compared, so bar indexes may differ between items; an every-date entry in the
  // list matches whatever the date.
  for (const ConditionHit& h : list)
    if (h.date == hit.date || (h.date == -1 && h.index == -1)) return &hit;
  return nullptr;
}

bool IsWithinDays(const ConditionSet* set, int a, int b) {
  if (!set) return false;
  const time_t ta = LocalMidnight(a), tb = LocalMidnight(b);
  if (ta == time_t(-1) || tb == time_t(-1)) return false;
  // End is the farther bound: for a = 20240120, start 2 and end 5, b may run from 20240115 to
  // 20240118.
  return ta - time_t(set->end) * 86400 <= tb && tb <= ta - time_t(set->start) * 86400;
}

CString DescribeConditionSets(const std::vector<std::unique_ptr<ConditionSet>>& sets) {
  CString out;
  int i = 0;
  for (const auto& set : sets) {
    CString line;
    line.Format("%i.", ++i);
    out += line;
    out += set->allMustHold ? "\xCF\xC2\xC1\xD0\xCC\xF5\xBC\xFE\xCD\xAC\xCA\xB1\xB3\xC9\xC1\xA2"  // 下列条件同时成立
                            : "\xCF\xC2\xC1\xD0\xCC\xF5\xBC\xFE\xD6\xAE\xD2\xBB\xB3\xC9\xC1\xA2";  // 下列条件之一成立
    out += "\r\n";
    int j = 0;
    for (const auto& item : set->items) {
      line.Format("%i.%i", i, ++j);
      out += line;
      if (item->param) out += item->param->Describe(FormulaKindWord(item->param->formulaType));
      out += "\r\n";
    }
  }
  return out;
}

LPCSTR FormulaKindWord(int type) {
  switch (type) {
    case 1: return "\xBC\xBC\xCA\xF5\xD6\xB8\xB1\xEA";  // 技术指标
    case 2: return "\xCC\xF5\xBC\xFE\xD1\xA1\xB9\xC9";  // 条件选股
    case 4: return "\xBD\xBB\xD2\xD7\xCF\xB5\xCD\xB3";  // 交易系统
    case 8: return "\xCE\xE5\xB2\xCA\xA3\xCB\xCF\xDF";  // 五彩Ｋ线
    // Field conditions (type 18) end here too and are described without a kind word.
    default: return "";
  }
}

double ReadConditionField(CKPDataSource* source, int field, bool quoteFields) {
  if (!source) return LowerMarker;
  const double v = quoteFields && field >= 10000 && field <= 10151 ? source->GetQuoteField(field)
                                                                   : source->GetFinanceField(field);
  if (v == LowerMarker || !Known(v)) return LowerMarker;
  CString text;
  // Rounding through text lets the exact "equal" test in EvalField match a number typed with up to
  // three decimals: 12.3456 becomes 12.346.
  text.Format("%.3f", v);
  return std::atof(text);
}
