/*
 * Evaluates compiled formula trees and writes the outcome into formula lines. CalcLine starts at
 * the root, EvaluateNode hands nodes to DispatchNode, and the structural routines are entered in
 * the operator table for it, while ResolveName reads names. An answer is either a plain number or
 * SeriesResultMarker, which says that the series lies in the EvalResult. The result's dataSource
 * decides whose bars are read, so a routine that switches it must put it back.
 */
#include <algorithm>

#include "formula/compiler/CompileErrors.h"
#include "formula/evaluation/Expression.h"
#include "formula/values/FormulaLineData.h"
#include "formula/evaluation/FormulaRegistry.h"
#include "formula/evaluation/FunctionLibrary.h"
#include "formula/values/KPDataSource.h"
#include "formula/evaluation/NameTables.h"
#include "formula/compiler/NodeHolders.h"
#include "formula/evaluation/Operators.h"

namespace {

CExpression* AsFormula(CExpressionBase* expr) { return static_cast<CExpression*>(expr); }

// The data source of the security being evaluated: the one the chart library's hook
// points to when it names a security, else the result's own.
CKPDataSource* MainSource(const EvalResult* result) {
  if (auto** hook = static_cast<CKPDataSource**>(GetEngineDataHook());
      hook && *hook && (*hook)->request.key.m_wMarketType != 0)
    return *hook;
  return result ? result->dataSource : nullptr;
}

void PrepareOtherSource(CExprNode* otherNode, const EvalResult* result) {
  if (!otherNode || otherNode->op != OpOtherStock || !otherNode->object) return;
  CKPDataSource* source = static_cast<CSourceHolder*>(otherNode->object)->source;
  if (!source) return;
  CKPDataSource* main = MainSource(result);
  source->SetMainSource(main);
  // A period of the same security names no code of its own.
  const bool periodOnly = source->request.header.m_lRequester >= 1 && source->request.header.m_lRequester <= 8;
  // The key is copied before GetCodeText below reads it: a period-only source would otherwise
  // align with the code of its own key.
  if (periodOnly && main) source->request.key = main->request.key;
  char code[7];
  source->request.key.GetCodeText(code);
  source->AlignToMain(code);
}

// 167: a list. During compiling it attaches attributes to the last line.
double OpListRoutine(CExprNode* node, EvalResult* result, CExpressionBase* expr, double* L, double* R, EvalResult* ls,
                     EvalResult* rs) {
  CExpression* formula = AsFormula(expr);
  if (formula->lines && formula->lines->GetCount() > 0) {
    formula->AttachAttributes(node);
    return MissingValue;
  }
  *L = expr->EvaluateNode(node->left, ls);
  *R = expr->EvaluateNode(node->right, rs);
  // Two numbers: the left one wins unless it is missing, so 5 and 9 give 5, and missing and 9 give
  // 9.
  if (!ls->HasSeries() && !rs->HasSeries()) return *L != MissingValue ? *L : *R;
  if (!result) return MissingValue;
  // When both sides are series the left one is copied and the right one only counts for the
  // length: a left of 100 bars beside a right of 120 gives 120 positions, the last 20 missing.
  EvalResult* from = ls->HasSeries() ? ls : rs;
  result->Resize(std::max(ls->count, rs->count), MissingValue);
  for (int i = 0; i < from->count && i < result->count; ++i) result->series[i].Assign(from->series[i]);
  if (from->TestFlags(EvalResult::HandToLine)) result->SetFlags(EvalResult::HandToLine);
  return SeriesResultMarker;
}

// 168, 169: definitions, made during the compile pass only.
double OpDefineRoutine(CExprNode* node, EvalResult*, CExpressionBase* expr, double*, double*, EvalResult*,
                       EvalResult*) {
  if (node->kind & CExprNode::Evaluating) AsFormula(expr)->Define(node);
  return MissingValue;
}

double CallFunction(CExprNode* call, EvalResult* result, CExpression* formula) {
  auto* holder = static_cast<CCallHolder*>(call ? call->object : nullptr);
  if (!holder || !holder->function || !holder->function->routine) {
    RecordRuntimeError(result, -1009);
    return MissingValue;
  }
  if (double chained; EvaluateChainedCall(call, result, formula, chained)) return chained;
  SeriesValue value;
  // Starting at -1 makes a routine that leaves status alone, as the library's routines do, count
  // as successful.
  int status = -1;
  holder->function->routine(value, formula, &holder->args, result, &status);
  const double number = value.value;
  value.FreeExtra();
  return status < 0 ? number : MissingValue;
}

// 170: a function call.
double OpCallRoutine(CExprNode* node, EvalResult* result, CExpressionBase* expr, double*, double*, EvalResult*,
                     EvalResult*) {
  return CallFunction(node, result, AsFormula(expr));
}

// 172: a call on another security's data.
double OpOtherStockRoutine(CExprNode* node, EvalResult* result, CExpressionBase* expr, double*, double*, EvalResult*,
                           EvalResult*) {
  if (!node->right || node->right->op != OpCall) return MissingValue;
  CExpression* formula = AsFormula(expr);
  auto* holder = static_cast<CSourceHolder*>(node->object);
  if (holder && holder->source) PrepareOtherSource(node, result);
  // The arguments read the other security's series while the call runs.
  CSourceHolder* savedLink = formula->sourceLink;
  CKPDataSource* savedSource = result ? result->dataSource : nullptr;
  // A non-null sourceLink also keeps the function library from sharing this call's result with a
  // repeated call, since results are shared only on the security being calculated.
  formula->sourceLink = holder;
  if (result && holder && holder->source) result->dataSource = holder->source;
  const double value = CallFunction(node->right, result, formula);
  // Both are put back to the saved values, not to null, so that a call nested in another one's
  // arguments leaves the outer call its source.
  formula->sourceLink = savedLink;
  if (result) result->dataSource = savedSource;
  return value;
}

// 171: a line of another formula.
double OpReferenceRoutine(CExprNode* node, EvalResult* result, CExpressionBase*, double*, double*, EvalResult*,
                          EvalResult*) {
  auto* holder = static_cast<CReferenceHolder*>(node->object);
  CExpression* instance = holder && holder->instance ? holder->instance->GetCompiledExpression() : nullptr;
  if (!instance || !instance->lines || instance->lines->GetCount() == 0) {
    AddCompileError(-1037, -1, -1, nullptr, nullptr);
    return MissingValue;
  }
  OrderedValueMap* table = instance->lines;
  CValue* target = holder->lineName.IsEmpty() ? table->GetLast() : table->Lookup(holder->lineName);
  if (!target) return MissingValue;
  CKPDataSource* source = result ? result->dataSource : nullptr;
  if (node->right && node->right->op == OpOtherStock && node->right->object) {
    PrepareOtherSource(node->right, result);
    source = static_cast<CSourceHolder*>(node->right->object)->source;
  }
  // Holds the calculated lines until the target is done: a later line reads an earlier one through
  // its cache, which may point into these buffers.
  std::vector<std::unique_ptr<FormulaLineData>> temporary;
  bool producedSeries = false;
  for (int i = 0; i < table->GetCount(); ++i) {
    CValue* value = table->GetAt(i);
    auto line = std::make_unique<FormulaLineData>();
    line->dataSource = source;
    FormulaLineData* raw = line.get();
    const bool isTarget = value == target;
    if (isTarget && result) result->Release();
    // An empty line with the range 0, 0 is what CalcLine takes as a request for every bar. Only
    // the target gets result; the lines before it are calculated just for the names that refer to
    // them.
    value->Calculate(&raw, 0, 0, isTarget ? result : nullptr);
    temporary.push_back(std::move(line));
    if (isTarget) {
      producedSeries = result && result->HasSeries();
      break;
    }
  }
  // The lines are gone: no value may point into them any more.
  for (int i = 0; i < table->GetCount(); ++i)
    if (table->GetAt(i)->TestFlags(CValue::FormulaValue)) static_cast<CExpValue*>(table->GetAt(i))->GetCache() = {};
  return producedSeries ? SeriesResultMarker : 0.0;
}

}  // namespace

void AddStructuralOperators(OperatorRoutine table[256]) {
  table[OpList] = OpListRoutine;
  table[OpDefine] = OpDefineRoutine;
  table[OpOutput] = OpDefineRoutine;
  table[OpCall] = OpCallRoutine;
  table[OpReference] = OpReferenceRoutine;
  table[OpOtherStock] = OpOtherStockRoutine;
}

double CExpression::EvaluateNode(CExprNode* node, EvalResult* result) {
  return DispatchNode(this, node, result);
}

double CExpression::ResolveName(CExprNode* node, EvalResult* result) {
  if (!node->HasText()) {
    RecordRuntimeError(result, -1032);
    return MissingValue;
  }
  // The lookup normalises the text and searches several tables: its answer is kept on
  // the node for as long as no table changes.
  const unsigned generation = NameTablesGeneration();
  // An answer holds for one formula and one generation of the tables. A failed lookup is kept as
  // well, so an unknown name is not searched for again until a table changes.
  if (node->resolvedBy != this || node->resolvedGeneration != generation) {
    int found = 0;
    node->resolvedValue = Lookup(*node->text, found, -1);
    node->resolvedKind = found;
    node->resolvedBy = this;
    node->resolvedGeneration = generation;
  }
  const int kind = node->resolvedKind;
  CValue* value = node->resolvedValue;
  if (!value || kind == 0) {
    RecordRuntimeError(result, -1003);
    return MissingValue;
  }
  // Kind 4 is a line of the formula, read from the cache its calculation filled. A line not
  // calculated yet has no values there and reads as missing, so a line must be calculated before
  // those that name it.
  if (kind == 4) {
    if (!value->TestFlags(CValue::FormulaValue)) return MissingValue;
    CExpValue::Cache& cache = static_cast<CExpValue*>(value)->GetCache();
    if (!cache.values || cache.count <= 0) return MissingValue;
    if (result && result->TestFlags(EvalResult::SinglePosition)) {
      if (result->index >= 0 && result->index < cache.count) return cache.values[result->index].value;
    }
    if (!result) return MissingValue;
    // Lent, not copied: the series stays with its line, and CalcLine copies a borrowed series
    // instead of taking it over.
    result->Lend(cache.values, cache.count);
    return SeriesResultMarker;
  }
  return value->GetValue(result);
}

int CExpression::EvaluateRoot(double& value, EvalResult* result) {
  if (!root) return -1;
  value = EvaluateNode(root, result);
  return 0;
}

// Answers 0 when there is nothing to work on (no line, a negative first, no root), else 1, even if
// the answer is missing and nothing is written. An empty line with first and end both 0 is filled
// for all bars; otherwise only positions from first up to, not including, end are rewritten. Only
// the full case fills outer and cache, and of cache it sets start and count, not the values
// pointer.
int CExpression::CalcLine(FormulaLineData** linePtr, int first, int end, EvalResult* outer, CExpValue::Cache* cache) {
  FormulaLineData* line = linePtr ? *linePtr : nullptr;
  if (!line || first < 0) return 0;
  EvalResult r;
  r.first = first;
  r.end = end;
  r.dataSource = static_cast<CKPDataSource*>(line->dataSource);
  r.start = line->first;
  if (!root) return 0;
  const double scalar = EvaluateNode(root, &r);
  if (r.TestFlags(EvalResult::HandToLine)) line->AddStyle(EvalResult::HandToLine);

  if (!r.HasSeries()) {
    // The missing-value marker 0x7FFFFFFF, and anything that truncates to it.
    if ((scalar >= 2147483647.0 && scalar < 2147483648.0) || scalar == MissingValue) return 1;
    const bool fresh = line->IsEmpty() && first == 0 && end == 0;
    if (fresh) {
      // A number over a fresh line stands for every bar of the security.
      const int bars = r.dataSource ? r.dataSource->convertedCount : 0;
      if (bars <= 0) return 1;
      line->Resize(bars, 0);
      if (!line->values) return 1;
      for (int i = 0; i < bars; ++i) line->values[i].value = scalar;
      if (cache) {
        cache->start = 0;
        cache->count = bars;
      }
      if (outer) outer->Resize(bars, scalar);
      return 1;
    }
    // With first 10, end 50 and 30 positions in the line, positions 10 to 29 are rewritten; the
    // line does not grow here.
    const int stop = std::min(end, line->count);
    for (int i = first; i < stop; ++i) {
      // Only the number is replaced below, so an extra left from the earlier value has to go
      // first.
      line->values[i].FreeExtra();
      line->values[i].value = scalar;
    }
    return 1;
  }

  if (!line->IsEmpty() || first != 0 || end != 0) {
    // Bars the series lacks are left as they were: for a series of 100, first 90 and end 120 stop
    // at 100, while first 110 stops at 110 and copies nothing.
    int stop = end == r.count ? end : (first < r.count ? std::min(end, r.count) : first);
    stop = std::min(stop, line->count);
    line->valuesOnly = false;
    for (int i = first; i < stop; ++i) line->values[i].Assign(r.series[i]);
    return 1;
  }
  if (outer) outer->Resize(r.count, MissingValue);
  if (cache) {
    cache->start = 0;
    cache->count = r.count;
  }
  if (!r.TestFlags(EvalResult::Borrowed)) {
    // The series is the root's own: the line takes it over instead of a copy.
    line->values = r.series;
    line->count = line->capacity = r.count;
    line->valuesOnly = r.TestFlags(EvalResult::ValuesOnly);
    // r has to let go of the block, or both it and the line would own it.
    r.series = nullptr;
    r.count = 0;
    if (outer && outer->series)
      for (int i = 0; i < line->count; ++i) outer->series[i].Assign(line->values[i]);
    return 1;
  }
  line->Resize(r.count, 0);
  line->valuesOnly = false;
  for (int i = 0; i < r.count; ++i) {
    if (outer && outer->series) outer->series[i].Assign(r.series[i]);
    if (line->values) line->values[i].Assign(r.series[i]);
  }
  return 1;
}
