// Operator evaluation over 5000 securities of 2500 bars each.
#include <benchmark/benchmark.h>

#include <vector>

#include "formula/values/AllocHooks.h"
#include "formula/evaluation/ExpressionBase.h"
#include "formula/evaluation/Operators.h"

namespace {

constexpr int kSecurities = 5000;
constexpr int kBars = 2500;

// Name nodes stand for the close (value 0) and open (value 1) series of the security.
class BarsExpression : public CExpressionBase {
 public:
  // Borrowed arrays of at least kBars values; both must be set before the tree is evaluated and
  // outlive its results.
  SeriesValue* close = nullptr;
  SeriesValue* open = nullptr;
  double EvaluateNode(CExprNode* node, EvalResult* result) override { return DispatchNode(this, node, result); }
  // Lends the array itself rather than filling a new one; the returned marker says that the answer
  // is a series held in the result, not the number returned.
  double ResolveName(CExprNode* node, EvalResult* result) override {
    result->Lend(node->value == 0 ? close : open, kBars);
    return SeriesResultMarker;
  }
};

// The value is the constant of a number node or the series index of a name node; operator nodes
// leave it 0.
CExprNode* Node(BYTE op, CExprNode* left = nullptr, CExprNode* right = nullptr, double value = 0) {
  auto* n = new CExprNode(op, value);
  n->left = left;
  n->right = right;
  return n;
}

// (CLOSE - OPEN) / OPEN * 100 > 1 AND CLOSE > OPEN: six operators per bar.
void BM_OperatorsOverSecurities(benchmark::State& state) {
  InstallDefaultAllocHooks();
  std::vector<SeriesValue> close(kBars), open(kBars);
  for (int i = 0; i < kBars; ++i) {
    // At bar 24 the open is 10.7 and the close 10.8: the close is higher, but the rise of about
    // 0.93 percent fails the first comparison.
    open[i].value = 10.0 + (i % 17) * 0.1;
    close[i].value = open[i].value + ((i % 5) - 2) * 0.05;
  }
  // Leading gaps make the operators meet missing input too.
  for (int i = 0; i < 20; ++i) close[i].value = MissingValue;
  CExprNode* tree = Node(
      OpAnd,
      Node(OpGreater,
           Node(OpMul, Node(OpDiv, Node(OpSub, Node(OpName, 0, 0, 0), Node(OpName, 0, 0, 1)), Node(OpName, 0, 0, 1)),
                Node(OpNumber, 0, 0, 100)),
           Node(OpNumber, 0, 0, 1)),
      Node(OpGreater, Node(OpName, 0, 0, 0), Node(OpName, 0, 0, 1)));
  BarsExpression e;
  e.close = close.data();
  e.open = open.data();
  for (auto _ : state) {
    double sum = 0;
    for (int s = 0; s < kSecurities; ++s) {
      EvalResult r;
      e.EvaluateNode(tree, &r);
      // Reading the last bar relies on the result being a series, which the name nodes ensure.
      sum += r.series[kBars - 1].value;
    }
    benchmark::DoNotOptimize(sum);
  }
  // An item is one bar of one security, not one operator.
  state.SetItemsProcessed(state.iterations() * int64_t(kSecurities) * kBars);
  FreeTree(tree);
}
BENCHMARK(BM_OperatorsOverSecurities)->Unit(benchmark::kMillisecond);

}  // namespace
