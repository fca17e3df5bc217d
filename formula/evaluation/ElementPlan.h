// Element-wise parts of a formula computed in one loop instead of one pass per node: a
// chain IF(c1, x, IF(c2, y, ... z)) whose conditions may be comparisons, over operands
// read in place where a pass would only copy or rearrange a series: a fixed shift
// (REF(X,1), REFX(X,2)), and a series combined with a number by +, - or * (-X, X*2,
// 100-X). Every value is computed by the same operations, in the same order, as the
// nodes would compute it one pass at a time, missing values and series of unequal
// length included; any other node is evaluated as usual and read as it comes.
#pragma once

#include <memory>
#include <vector>

#include "formula/values/EvalResult.h"
#include "formula/values/ValuePairs.h"

class CExprNode;
class CExpression;
class LazyPtrList;

// A value of every position as a node would compute it: a series of `length` positions
// (positions outside [from, to) are missing; inside, the value of position i is read at
// i - offset, or is `number` when there is no series to read, then transformed), or a
// number that stands for every position.
struct ElementOperand {
  bool series = false;
  int length = 0;
  const SeriesValue* values = nullptr;
  int from = 0, to = 0, offset = 0;
  bool transformed = false;
  double scale = 1.0, addend = -0.0;  // value * scale + addend: exact for one operation
  double number = MissingValue;      // the number, or the constant of a series without values
  double answered = MissingValue;    // what the node answered (SeriesResultMarker for a series)
  std::unique_ptr<EvalResult> owner;  // keeps the series read

  double At(int i) const {
    if (!series) return number;
    if (i < from || i >= to) return MissingValue;
    const double x = values ? values[i - offset].value : number;
    if (!PresentValue(x)) return MissingValue;
    return transformed ? x * scale + addend : x;
  }
  // Positions i and i + 1, both inside [from, to - 1).
  ValuePair PairAt(int i, ValuePairMask& present) const {
    const ValuePair x = values ? ValuePair{values[i - offset].value, values[i + 1 - offset].value}
                               : ValuePair{number, number};
    constexpr ValuePair missing = {MissingValue, MissingValue};
    present = x != missing;
    if (!transformed) return x;
    const ValuePair scales = {scale, scale}, addends = {addend, addend};
    const ValuePair t = x * scales + addends;
    present &= t != missing;
    return t;
  }
};

// A condition of the chain: a comparison of two operands (1.0, 0.0 or missing), or an
// operand whose value is tested.
struct ElementCondition {
  int compare = 0;  // the comparison's operator code, 0 for an operand
  ElementOperand a, b;
};

// One IF of the chain: its condition, the value where it holds, and its length.
struct ElementLevel {
  // Provided, so that a new level is not cleared whole before its members are set.
  ElementLevel() {}
  ElementCondition condition;
  ElementOperand yes;
  int length = 0;
};

// SUM(X, 0) of values taken two bars at a time, written to sums, and the moving average
// of `length` bars of the sums, written to averages: the same additions and divisions as
// SUM and MA make. Only for bars whose window lies wholly after the first summed bar. A
// sum can still come out as the missing marker itself, which MA takes for missing as it
// does any stored value: `missing` counts those in the window, and no average is written
// while it is not 0.
struct RunningSumPairs {
  SeriesValue* sums;      // at the next bar
  SeriesValue* averages;  // at the next bar
  int length;
  double sum;     // of X so far
  double window;  // of the present sums among the last `length`
  int missing;    // among the last `length` sums

  // Starts at bar i.
  void From(int i) {
    sums += i;
    averages += i;
  }
  // Takes the sum of the next bar in and the oldest out, by MA's steps: adding -0 leaves
  // any window as it is.
  __attribute__((always_inline)) void Slide(double in, double gone) {
    const bool added = PresentValue(in), removed = PresentValue(gone);
    window += (added & removed) ? in - gone : added ? in : removed ? -gone : -0.0;
    missing += int(!added) - int(!removed);
  }
  // Takes the values of the next two bars.
  __attribute__((always_inline)) void Put(ValuePair x) {
    constexpr ValuePair missingPair = {MissingValue, MissingValue}, zero = {0.0, 0.0};
    const ValuePair added = x != missingPair ? x : zero;
    const SeriesValue* old = sums - length;
    sum += added[0];
    const double first = sum;
    sum += added[1];
    sums[0].value = first;
    sums[1].value = sum;
    // Read after the new sums are written: with a window of one bar the oldest is one.
    const ValuePair in = {first, sum}, gone = {old[0].value, old[1].value};
    const ValuePair divisor = {double(length), double(length)};
    const ValuePairMask marked = (in == missingPair) | (gone == missingPair);
    if (__builtin_expect(missing == 0 && !(marked[0] | marked[1]), 1)) {
      // The common case: every sum the window takes in or lets out is present.
      window += first - gone[0];
      const double held = window;
      window += sum - gone[1];
      const ValuePair q = ValuePair{held, window} / divisor;
      averages[0].value = q[0];
      averages[1].value = q[1];
    } else {
      Slide(first, gone[0]);
      const double held = window;
      const bool heldAveraged = missing == 0;
      Slide(sum, gone[1]);
      const ValuePair q = ValuePair{held, window} / divisor;
      averages[0].value = heldAveraged ? q[0] : MissingValue;
      averages[1].value = missing == 0 ? q[1] : MissingValue;
    }
    sums += 2;
    averages += 2;
  }
};

class ElementPlan {
 public:
  // Evaluates the arguments of an IF call (a list of three argument trees) into a plan:
  // false, having evaluated nothing, when the call takes no part (the call is then
  // evaluated as usual).
  bool PlanIf(const LazyPtrList* args, CExpression* formula, EvalResult* parent);
  // Whether the IF computes a series, of Length() positions; else its number.
  bool IsSeries() const { return m_length > 0; }
  int Length() const { return m_length; }
  double Number() const { return m_number; }
  // Writes the n = Length() positions.
  void Write(SeriesValue* out) const;
  // Writes positions [from, to) of them.
  void Write(SeriesValue* out, int from, int to) const;
  // The value at position i < Length().
  double At(int i) const;
  // Hands the values of positions from, from + 1, ... two at a time to sum.Put (which
  // starts at from), as far as they are computed together (at most up to `to`); answers
  // the first position not handed.
  int PutPairs(int from, int to, RunningSumPairs& sum) const;
  // Where the values are computed two at a time.
  int SafeFrom() const { return m_safeFrom; }
  int SafeTo() const { return m_safeTo; }

 private:
  std::vector<ElementLevel> m_levels;
  ElementOperand m_no;
  int m_length = 0;
  double m_number = MissingValue;
  // Positions where every series read lies inside its range and every IF of the chain
  // inside its length: computed two at a time without bounds.
  int m_safeFrom = 0, m_safeTo = 0;
};

// A number, or a parameter of the formula: evaluating it reads nothing else.
bool IsFixedNumber(const CExprNode* node, CExpression* formula);

// Evaluates an IF call through a plan when it takes part: answers true with the call's
// value (SeriesResultMarker when result received the series).
bool EvaluateIfInPlace(const LazyPtrList* args, CExpression* formula, EvalResult* result, double& value);
