// The lines of one formula over one security's bars, kept so that a change of the last
// bars computes only those bars again. Every node of the lines keeps its values and the
// state it carries from bar to bar (a moving sum, the last recursive average, where the
// first value stood), so that a later run goes on from the first changed bar with the
// state of the bar before it.
//
// Only lines made of these nodes are taken: numbers and parameters, the basic series
// (OPEN, HIGH, LOW, CLOSE, VOL, AMOUNT), earlier lines of the formula, + - * /,
// comparisons, AND, OR, MAX, MIN, ABS, and MA, EMA/EXPMA, SMA, DMA, HHV, LLV, REF and SUM
// with periods that are numbers. Every value is computed by the same operations, in the same order, as
// the engine computes it over every bar, so that both give the same bits; a formula with
// any other node is left to the engine.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class CExpression;
class CExprNode;
class CKPDataSource;
class CValue;

class CIncrementalLines {
 public:
  CIncrementalLines();
  ~CIncrementalLines();
  CIncrementalLines(const CIncrementalLines&) = delete;
  CIncrementalLines& operator=(const CIncrementalLines&) = delete;

  // Makes the steps of the formula's lines, with no bars computed; false, keeping
  // nothing, when a line holds a node that only the engine computes.
  bool Build(CExpression* formula);
  // Whether the steps stand for the formula as it is now: the same trees, the same
  // names and the same parameter values.
  bool Holds(CExpression* formula) const;
  // Computes bars [from, n) of every line over the source's n bars, from the state of
  // bar from - 1 that the last run left; bars before `from` must be those of the last
  // run (from is taken no later than the bars it computed, and 0 for another source).
  // False, keeping nothing computed, when the run cannot give the engine's bits (the
  // caller then has the engine compute the bars).
  bool Run(CKPDataSource* source, int from);
  // The bars of the last run (0 after Build or a failed run).
  int Bars() const { return m_bars; }
  // The first bar the last run computed.
  int LastFrom() const { return m_from; }
  // The values of the formula's table entry k after a run; null for none.
  const double* Values(int k) const;
  void Clear();

 private:
  struct Step;
  struct Operand;
  struct RecursiveChain;
  struct MovingSum;
  int Node(CExprNode* node, CExpression* line, Operand& out);
  int Call(CExprNode* node, CExpression* line, Operand& out);
  int AddStep(Step&& step);
  bool Compute(Step& step, CKPDataSource* source, int from, int n);
  bool ExtremesByBlocks(Step& step, const double* x, int n, int first);
  void RecursivePair(Step& a, Step& b, int from, int n);
  bool RecursivePairAndFollower(size_t k, int from, int n);
  bool MovingSumPair(Step& a, Step& b, int from, int n);

  CExpression* m_formula = nullptr;
  unsigned m_generation = 0;
  std::vector<const CValue*> m_entries;    // the table's values when built
  std::vector<const CExprNode*> m_roots;   // their trees' roots
  std::vector<std::pair<CValue*, double>> m_params;  // parameters read, with their values
  std::vector<int> m_lineStep;             // per table entry: its step, -1 for none
  std::vector<Step> m_steps;
  CKPDataSource* m_source = nullptr;
  int m_bars = 0;
  int m_from = 0;
};
