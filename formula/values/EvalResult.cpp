/*
 * Looks after the series an evaluation record holds, which is either owned or borrowed. The
 * Borrowed and ValuesOnly bits decide how the old series is let go, so every replacement releases
 * first and changes those bits afterwards. A failed allocation leaves a null series with a count
 * of 0.
 */
#include "formula/values/EvalResult.h"

#include "formula/values/AllocHooks.h"

namespace {
void FreeOwned(SeriesValue* series, DWORD flags) {
  if (flags & EvalResult::Borrowed) return;
  if (flags & EvalResult::ValuesOnly)
    FreeSeriesWithoutExtras(series);
  else
    FreeSeries(series);
}
}  // namespace

void EvalResult::Release() {
  FreeOwned(series, flags);
  flags &= ~DWORD(Borrowed | ValuesOnly);
  series = nullptr;
  count = 0;
  scalar.FreeExtra();
}

void EvalResult::Resize(int n, double fill) {
  if (n <= 0) {
    Release();
    return;
  }
  // An owned series of 5 asked for 5 again is refilled in place; a borrowed one is replaced even
  // then.
  if (count != n || (flags & Borrowed)) {
    FreeOwned(series, flags);
    flags &= ~DWORD(Borrowed | ValuesOnly);
    series = AllocSeriesFilled(n, fill);
    count = series ? n : 0;
    return;
  }
  // Whoever writes the series next decides again whether it holds numbers only.
  flags &= ~DWORD(ValuesOnly);
  for (int i = 0; i < n; ++i) series[i].value = fill;
}

SeriesValue* EvalResult::Prepare(int n) {
  Release();
  if (n <= 0) return nullptr;
  series = AllocSeriesForWriting(n);
  count = series ? n : 0;
  // Without effect after a failed allocation, since it tests the series first.
  MarkValuesOnly();
  return series;
}

void EvalResult::FillHead(int n, double fill) {
  if (!series || n <= 0 || n >= count) return;
  for (int i = 0; i < n; ++i) series[i].value = fill;
}

CString EvalResult::JoinTexts() const {
  CString text;
  for (int i = 0; series && i < count; ++i)
    if (series[i].extra && series[i].extra->text) text += *series[i].extra->text;
  return text;
}

void EvalResult::Lend(SeriesValue* values, int n) {
  Release();
  series = values;
  count = values ? n : 0;
  flags |= Borrowed;
}

// values must not be the series this record already owns: Release would free it before it is taken
// over.
void EvalResult::Adopt(SeriesValue* values, int n) {
  Release();
  series = values;
  count = values ? n : 0;
  if (values) flags |= ValuesOnly;
}
