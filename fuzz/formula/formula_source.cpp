// Formula source: the input compiled as a formula's text (GBK) with the built-in library and,
// when it compiles, calculated over the day bars of one security, so that the walks of the
// finished tree and the library's functions see what a text can make of them.
#include <cstdint>
#include <vector>

#include "formula/values/AllocHooks.h"
#include "formula/compiler/CompileErrors.h"
#include "formula/evaluation/Expression.h"
#include "formula/evaluation/FunctionLibrary.h"
#include "formula/values/FormulaLines.h"
#include "formula/values/KPDataSource.h"

#include "fuzz/FuzzTarget.h"

namespace {

// Sixty day bars that rise, fall and stand still, a bar without trades among them.
struct FormulaBars {
  std::vector<KLineRecord> bars;

  FormulaBars() {
    DWORD date = 20240102;
    for (int i = 0; i < 60; ++i) {
      KLineRecord r{};
      r.m_dwTime = date++;
      r.m_lClose = 10000 + 500 * ((i * 7) % 11) - 200 * (i / 20);
      r.m_lOpen = r.m_lClose - 300 + 100 * (i % 5);
      r.m_lHigh = r.m_lClose + 800;
      r.m_lLow = r.m_lClose - 600;
      r.m_lVolume = i == 30 ? 0 : 1000 * (i + 1);
      r.m_lAmount = r.m_lVolume * 10;
      bars.push_back(r);
    }
  }

  // A source of each input's own: its series go back to the series allocator before the
  // allocator's per-thread cache ends at exit.
  void Calculate(CExpression& formula) const {
    CKPDataSource source;
    source.BuildSeries(bars.data(), static_cast<int>(bars.size()), 1, 1, 0, 1000, 2, SeriesAll, false);
    CFormulaLines lines;
    lines.Calculate(&formula, &source);
  }
};

}  // namespace

QUELBO_FUZZ_TARGET(formula_source)(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    InstallDefaultAllocHooks();
    return InstallFormulaLibrary() == 0;
  }();
  if (!ready) __builtin_trap();
  static const FormulaBars bars;
  CExpression formula;
  formula.source = CString(reinterpret_cast<const char*>(data), static_cast<int>(size));
  if (formula.Compile() == 0 && formula.IsCompiled()) bars.Calculate(formula);
  ClearCompileErrors();
  return 0;
}
