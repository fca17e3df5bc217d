/*
 * Keeps the value buffer of one output line, with room to grow, and prints its values. count is
 * the part in use and capacity the part allocated; a null values pointer means an empty line,
 * which is also what a failed allocation leaves.
 */
#include "formula/values/FormulaLineData.h"

#include <cstdint>

#include "formula/values/AllocHooks.h"

FormulaLineData::~FormulaLineData() {
  FreeValues();
  FreeNote();
}

void FormulaLineData::FreeValues() {
  if (valuesOnly)
    FreeSeriesWithoutExtras(values);
  else
    FreeSeries(values);
  values = nullptr;
  count = capacity = 0;
  valuesOnly = false;
}

void FormulaLineData::FreeNote() {
  HookFree(note, 5);
  note = nullptr;
}

void FormulaLineData::SetNote(const CString* text) {
  FreeNote();
  note = static_cast<CString*>(HookAlloc(1, 5));
  if (note && text) *note = *text;
}

double FormulaLineData::GetValue(int i) const {
  if (!values || i < 0 || i >= capacity) return 0.0;
  const double v = values[i].value;
  return v == MissingValue ? 0.0 : v;
}

void FormulaLineData::Resize(int n, int oldN) {
  if (n <= 0) {
    FreeValues();
    return;
  }
  if (n == oldN && values) return;
  // A line made for 100 values has capacity 1100: growing to 1100 only moves count, while 1101
  // frees the buffer and allocates 2101 without copying the old values.
  if (values && capacity >= n) {
    count = n;
    return;
  }
  FreeValues();
  values = AllocSeries(n + 1000);
  if (!values) return;
  capacity = n + 1000;
  count = n;
}

void FormulaLineData::ResetRange() {
  high.value = LowerMarker;
  low.value = MissingValue;
}

CString FormulaLineData::FormatValue(const SeriesValue& v) const {
  CString text;
  // An element's own text wins, even when its number is missing.
  if (v.extra && v.extra->text) return *v.extra->text;
  if (v.value == MissingValue) return text;
  if (note && note->Find('%') >= 0) {
    // A d or i in the format selects the integer argument, cutting 12.7 to 12; otherwise the
    // double is passed.
    if (note->FindOneOf("DdIi") >= 0)
      text.Format(*note, int64_t(v.value));
    else
      text.Format(*note, v.value);
    return text;
  }
  text.Format("%.3f", v.value);
  return text;
}

namespace {
void* g_engineDataHook = nullptr;
CFormulaEngineHelper g_engineHelper;
}  // namespace

// Stores the pointer without owning it.
CFormulaEngineHelper* SetEngineDataHook(void* hook) {
  g_engineDataHook = hook;
  return &g_engineHelper;
}

void* GetEngineDataHook() { return g_engineDataHook; }
