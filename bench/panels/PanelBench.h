// What the panel benchmarks share: a view with a data provider that redraws nothing, and the
// counters of a run (the project's and the reference's milliseconds per iteration and their
// ratio, the project's time over the reference's).
#pragma once

#include <benchmark/benchmark.h>

#include "chartlib/data/DataProvider.h"
#include "chartlib/views/ViewObject.h"
#include "studies/StudyViewObject.h"

class PanelBenchView : public CStudyViewObject {
 public:
  PanelBenchView() { SetDataProvider(&provider); }
  void RedrawObject(CKPBase*) override {}
  CDataProvider provider;
};

inline void ReportPanelRatio(benchmark::State& state, double dProjectSeconds, double dReferenceSeconds) {
  const double n = (double)state.iterations();
  state.counters["ms"] = dProjectSeconds / n * 1000.0;
  state.counters["reference_ms"] = dReferenceSeconds / n * 1000.0;
  state.counters["ratio"] = dReferenceSeconds > 0 ? dProjectSeconds / dReferenceSeconds : 0;
}
