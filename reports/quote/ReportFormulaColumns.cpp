// Formula references of the report columns: catalogue formulas with their parameter over
// the job's bars, and the block measures over the members' current quotes.
#include "reports/quote/ReportFormulaColumns.h"

#include <cstring>
#include <map>
#include <string>

#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/tables/FinanceData.h"
#include "formula/batch/CalcWorker.h"
#include "formula/batch/SelectResult.h"
#include "formula/evaluation/Expression.h"
#include "formula/evaluation/ExpressionMap.h"
#include "formula/evaluation/FormulaRegistry.h"
#include "formula/values/FormulaLineData.h"
#include "formula/values/FormulaLines.h"
#include "formula/values/OrderedValueMap.h"
#include "reports/analysis/BlockReportLists.h"

namespace {

// Codes of the block evaluation: a number, or an index into the block's securities.
constexpr int kBlockNumber = -10000;
constexpr int kBlockMember = 0;

// Formulas supplied by the running job take precedence over the general catalogue. The pointer is
// borrowed from the map; null means no such technical formula.
CExpression* CatalogueFormula(LPCSTR name) {
  CExpressionMap* map = GetCalcJobContext().formulas;
  if (!map) map = GetFormulaCatalogue();
  CExpValue* value = nullptr;
  if (!map || !map->Lookup(name, FormulaTech, value) || !value) return nullptr;
  return value->GetExpression();
}

// parts[0] holds the parameter and parts[1] the formula or block measure. The array stores untyped
// pointers, so the cast back must go through CObject, the type under which the parameter was
// added.
CNumericValue* ParameterOf(const FormulaRef* ref) {
  return dynamic_cast<CNumericValue*>(static_cast<CObject*>(ref->parts.GetAt(0)));
}

// A compiled copy of a catalogue formula per worker thread: the window's formulas may be
// evaluated on the user-interface thread while the job runs.
struct CompiledFormula {
  // Stays null when the copy failed to compile or has no output line.
  std::unique_ptr<CExpression> formula;
  // Results of the last calculation, overwritten by the next one on the same thread.
  CFormulaLines lines;
  int outputLine = -1;
};

// The slot is created before compiling, so a failure is remembered as well: later calls find the
// slot without a formula and return null instead of compiling again. The copies live until the
// thread ends.
CompiledFormula* CompiledCopy(CExpression* original) {
  thread_local std::map<CExpression*, std::unique_ptr<CompiledFormula>> s_compiled;
  auto& slot = s_compiled[original];
  if (slot) return slot->formula ? slot.get() : nullptr;
  slot = std::make_unique<CompiledFormula>();
  auto copy = std::make_unique<CExpression>();
  copy->CopyFrom(original);
  if (copy->Compile() != 0 || !copy->lines) return nullptr;
  for (int i = 0; i < copy->lines->GetCount(); ++i) {
    CValue* v = copy->lines->GetAt(i);
    if (v && v->TestFlags(CValue::OutputLine)) {
      slot->outputLine = i;
      break;
    }
  }
  if (slot->outputLine < 0) return nullptr;
  slot->formula = std::move(copy);
  return slot.get();
}

// The formula's first output line at the bar, with the reference's parameter as its first
// parameter.
double EvaluateCatalogueFormula(FormulaRef* ref, int bar, const std::vector<StockRecord*>*, int* code) {
  *code = 0;
  // A missing formula, a missing data source and a failed compilation all end in MissingValue.
  auto* original = static_cast<CExpression*>(ref->parts.GetAt(1));
  CKPDataSource* source = GetJobDataSource();
  CompiledFormula* compiled = original && source ? CompiledCopy(original) : nullptr;
  if (!compiled) return MissingValue;
  CExpression* f = compiled->formula.get();
  // Must come before Calculate. The value goes into this thread's copy, which several columns may
  // share with different parameters, so it is set anew on each call.
  if (CNumericValue* parameter = ParameterOf(ref))
    if (OrderedValueMap* params = f->GetParamTable(); params && params->GetCount() > 0)
      if (auto* first = dynamic_cast<CNumericValue*>(params->GetAt(0))) first->SetValue(parameter->GetValue(nullptr));
  // Calculates the whole line, although a single bar is read from it afterwards.
  compiled->lines.Calculate(f, source);
  const FormulaLineData* line = compiled->lines.GetAt(compiled->outputLine);
  // With 250 values, bars 0 to 249 can be read; any other gives MissingValue.
  if (!line || !line->values || bar < 0 || bar >= line->count) return MissingValue;
  return line->values[bar].value;
}

// ---- Block measures over the members' current quotes ----

struct MemberChange {
  double change = 0;  // per cent against the previous close
  const CurrentQuote* quote = nullptr;
};

// The members with a quote and a previous close, with their change.
std::vector<MemberChange> MemberChanges(const std::vector<StockRecord*>& securities, std::vector<int>* indexes) {
  std::vector<MemberChange> out;
  for (size_t i = 0; i < securities.size(); ++i) {
    const StockRecord* stock = securities[i];
    const CurrentQuote* quote = FindCurrentQuote(stock);
    if (!quote || quote->latest <= 0 || stock->m_lPrevClose <= 0) continue;
    // Both prices are whole numbers in the same unit, so the unit cancels out: 1100 against 1000
    // gives 100 * 100.0 / 1000 = 10. The previous close was checked above, so there is no division
    // by zero.
    out.push_back({(double(quote->latest) - stock->m_lPrevClose) * 100.0 / stock->m_lPrevClose, quote});
    // Members may have been skipped, so the position in the result differs from the position in
    // the block; this keeps the latter.
    if (indexes) indexes->push_back(int(i));
  }
  return out;
}

// The plain mean, each member counting the same: changes of 10 and -2 give 4. A block without a
// usable member gives MissingValue, not 0.
double BlockChange(const std::vector<StockRecord*>& s, int* code) {
  *code = kBlockNumber;
  const auto changes = MemberChanges(s, nullptr);
  if (changes.empty()) return MissingValue;
  double sum = 0;
  for (const MemberChange& m : changes) sum += m.change;
  return sum / double(changes.size());
}

// Weighted by each member's traded amount.
double BlockWeightedChange(const std::vector<StockRecord*>& s, int* code) {
  *code = kBlockNumber;
  // A change of 10 with an amount of 300 and one of -2 with 100 give (3000 - 200) / 400 = 7, where
  // the plain mean is 4. Without any traded amount there is no weight to divide by.
  double sum = 0, weights = 0;
  for (const MemberChange& m : MemberChanges(s, nullptr)) {
    sum += m.change * m.quote->amount;
    weights += m.quote->amount;
  }
  return weights > 0 ? sum / weights : MissingValue;
}

double BlockVolume(const std::vector<StockRecord*>& s, int* code) {
  *code = kBlockNumber;
  // Members without a quote add nothing, so a block without quotes gives 0 here, not MissingValue.
  double sum = 0;
  for (const StockRecord* p : s)
    if (const CurrentQuote* q = FindCurrentQuote(p)) sum += q->volume;
  return sum;
}

double BlockAmount(const std::vector<StockRecord*>& s, int* code) {
  *code = kBlockNumber;
  double sum = 0;
  for (const StockRecord* p : s)
    if (const CurrentQuote* q = FindCurrentQuote(p)) sum += q->amount;
  return sum;
}

// The share of members that traded today, in per cent.
double BlockDealRatio(const std::vector<StockRecord*>& s, int* code) {
  *code = kBlockNumber;
  if (s.empty()) return MissingValue;
  int traded = 0;
  for (const StockRecord* p : s)
    if (const CurrentQuote* q = FindCurrentQuote(p); q && q->volume > 0) ++traded;
  // Divides by all members, including those without a quote: 3 traded out of 4 give 75.
  return traded * 100.0 / double(s.size());
}

// The strict comparison keeps the earlier member on a tie. The result is an index into the block's
// securities: if member 1 has no quote, the second change belongs to member 2, and `indexes` turns
// 1 back into 2.
double BlockLeader(const std::vector<StockRecord*>& s, int* code, bool rising) {
  *code = kBlockMember;
  std::vector<int> indexes;
  const auto changes = MemberChanges(s, &indexes);
  int best = -1;
  for (size_t i = 0; i < changes.size(); ++i)
    if (best < 0 || (rising ? changes[i].change > changes[size_t(best)].change
                            : changes[i].change < changes[size_t(best)].change))
      best = int(i);
  return best < 0 ? MissingValue : double(indexes[size_t(best)]);
}

// Today's volume of the members against their tradable shares, in per cent; members without
// share figures are left out of both sums.
double BlockTurnover(const std::vector<StockRecord*>& s, int* code) {
  *code = kBlockNumber;
  double volume = 0, shares = 0;
  for (const StockRecord* p : s) {
    const CurrentQuote* q = FindCurrentQuote(p);
    const FinanceRecord* finance = q ? GetFinanceData(&p->m_Key) : nullptr;
    const double hands = finance ? GetCirculatingShares(finance, &p->m_Key) : FINANCE_INVALID_VALUE;
    // Skipping here leaves the member's volume out together with its shares, so the two sums cover
    // the same members.
    if (hands == FINANCE_INVALID_VALUE || !(hands > 0)) continue;
    volume += q->volume;
    shares += hands;
  }
  // A volume of 50,000 against 1,000,000 shares gives 5 per cent.
  return shares > 0 ? volume * 100.0 / shares : MissingValue;
}

// The block's price-earnings ratio: the members' market value over their earnings (both
// over the total shares), members with a loss or without figures left out.
double BlockPriceEarnings(const std::vector<StockRecord*>& s, int* code) {
  *code = kBlockNumber;
  double value = 0, earnings = 0;
  for (const StockRecord* p : s) {
    const CurrentQuote* q = FindCurrentQuote(p);
    const FinanceRecord* finance = q && q->latest > 0 ? GetFinanceData(&p->m_Key) : nullptr;
    if (!finance) continue;
    const double total = GetFinanceValue(finance, FINANCE_TOTAL_SHARES);
    const double eps = GetFinanceValue(finance, FINANCE_EARNINGS_PER_SHARE);
    // The number of price steps in one currency unit, used to turn the whole-number quote into a
    // price comparable with the earnings; 1000 stands in when it is not positive.
    const int unit = GetPriceUnit(p);
    if (total == FINANCE_INVALID_VALUE || eps == FINANCE_INVALID_VALUE || !(total > 0) || !(eps > 0)) continue;
    // A quote of 12340 with a unit of 1000 is a price of 12.34, multiplied by the total shares.
    value += double(q->latest) / (unit > 0 ? unit : 1000) * total;
    earnings += eps * total;
  }
  // Large members weigh more than in a mean of ratios. Price 10, earnings 0.5 and 100 shares with
  // price 20, earnings 2 and 300 shares give 7000 / 650 = 10.8, though the single ratios are 20
  // and 10.
  return earnings > 0 ? value / earnings : MissingValue;
}

// Counts every member, quoted or not; an empty block gives 0.
double BlockCount(const std::vector<StockRecord*>& s, int* code) {
  *code = kBlockNumber;
  return double(s.size());
}

struct BlockMeasure {
  const char* name;
  double (*measure)(const std::vector<StockRecord*>&, int*);
};
// References keep pointers to these entries, so the table must stay in static storage. The two
// leader entries use lambdas to fix the direction.
const BlockMeasure kBlockMeasures[] = {
    {"BK_ZHANGDIEFUDU", BlockChange},
    {"BK_Q_ZHANGDIEFUDU", BlockWeightedChange},
    {"BK_Vol", BlockVolume},
    {"BK_Amount", BlockAmount},
    {"BK_Deal", BlockDealRatio},
    {"BK_HuanShouLv", BlockTurnover},
    {"BK_ShiYing", BlockPriceEarnings},
    {"BK_LingZhang", [](const std::vector<StockRecord*>& s, int* c) { return BlockLeader(s, c, true); }},
    {"BK_LingDie", [](const std::vector<StockRecord*>& s, int* c) { return BlockLeader(s, c, false); }},
    {"BK_Num", BlockCount},
};

// Names are compared exactly, including case; an unknown or null name gives null.
const BlockMeasure* FindBlockMeasure(LPCSTR name) {
  for (const BlockMeasure& m : kBlockMeasures)
    if (name && std::strcmp(m.name, name) == 0) return &m;
  return nullptr;
}

double EvaluateBlockMeasure(FormulaRef* ref, int, const std::vector<StockRecord*>* securities, int* code) {
  // The bar is not used, since the measures work on current quotes. The code is set before the
  // checks so that an early return has one too; BlockLeader later changes it to kBlockMember.
  const auto* measure = static_cast<const BlockMeasure*>(ref->parts.GetAt(1));
  *code = kBlockNumber;
  if (!measure || !securities) return MissingValue;
  return measure->measure(*securities, code);
}

}  // namespace

ReportFormulaColumns::ReportFormulaColumns() : m_dayBars(std::make_unique<SelectParamItem>()) {
  m_dayBars->name = "ZHANGDIEFUDU";
  m_dayBars->formulaType = FormulaTech;
  m_dayBars->period = 6;  // day bars
}

ReportFormulaColumns::~ReportFormulaColumns() = default;

// Goes from the users to the owners: m_list points at the references in m_refs, and these point at
// the parameters in m_params.
void ReportFormulaColumns::Clear() {
  m_list.clear();
  m_refs.clear();
  m_params.clear();
}

BOOL ReportFormulaColumns::AddFormula(int nId, LPCSTR title, LPCSTR formulaName, double parameter) {
  // Looked up before anything is stored, so an unknown formula leaves the columns unchanged.
  CExpression* formula = CatalogueFormula(formulaName);
  if (!formula) return FALSE;
  auto ref = std::make_unique<FormulaRef>();
  ref->id = nId;
  ref->name = title;
  // m_params owns the parameter and the reference only points at it. Each one is allocated on its
  // own, so its address holds when the vector grows.
  m_params.push_back(std::make_unique<CNumericValue>(parameter));
  ref->parts.Add(static_cast<CObject*>(m_params.back().get()));
  ref->parts.Add(formula);
  ref->entry = EvaluateCatalogueFormula;
  m_list.push_back(ref.get());
  m_refs.push_back(std::move(ref));
  return TRUE;
}

BOOL ReportFormulaColumns::AddBlockMeasure(int nId, LPCSTR title, LPCSTR measureName) {
  const BlockMeasure* measure = FindBlockMeasure(measureName);
  if (!measure) return FALSE;
  auto ref = std::make_unique<FormulaRef>();
  ref->id = nId;
  ref->name = title;
  // A measure takes no parameter; the zero only fills parts[0] so that the measure lies at
  // parts[1], where EvaluateBlockMeasure reads it.
  m_params.push_back(std::make_unique<CNumericValue>(0.0));
  ref->parts.Add(static_cast<CObject*>(m_params.back().get()));
  // The cast serves only the untyped array; the measure is read back as const.
  ref->parts.Add(const_cast<BlockMeasure*>(measure));
  ref->entry = EvaluateBlockMeasure;
  m_list.push_back(ref.get());
  m_refs.push_back(std::move(ref));
  return TRUE;
}

BOOL ReportFormulaColumns::HasBlockMeasure(LPCSTR measureName) { return FindBlockMeasure(measureName) != nullptr; }

// The returned pointer refers to members of this object, which must outlive the job using it. It
// points at m_list itself, so columns added or cleared later show through it.
JobOutput* ReportFormulaColumns::Output() {
  // Replaces the contents instead of appending, so repeated calls still leave exactly one item.
  m_items.assign(1, m_dayBars.get());
  m_output.references = &m_list;
  m_output.formulas = &m_items;
  return &m_output;
}
