// What one expression node yields during evaluation: a scalar, or a series written into
// the record (the node then answers SeriesResultMarker).
#pragma once

#include "formula/values/SeriesValue.h"

class CKPDataSource;

class EvalResult {
 public:
  // Flag bits.
  enum : DWORD {
    ReportErrors = 0x01,  // record run-time errors
    CompilePass = 0x02,   // set by the compiler while it evaluates definitions
    SinglePosition = 0x04, // a variable answers only the value at `index`
    HandToLine = 0x100,   // copied into the output line's style
    Borrowed = 0x10000,   // `series` is lent and never freed through this record
    // The routine that made `series` wrote numbers only: no element has an extension,
    // so that releasing it need not look for any.
    ValuesOnly = 0x20000,
  };

  int index = 0;
  SeriesValue scalar{0.0};
  DWORD flags = 0;
  SeriesValue* series = nullptr;
  int count = 0;
  // Context taken over from the parent result.
  int first = 0;
  int end = 0;
  CKPDataSource* dataSource = nullptr;
  int start = 0;

  explicit EvalResult(DWORD flagWord = 0) : flags(flagWord) {}
  // A scratch record for an operand: flags 0, the parent's context and start.
  explicit EvalResult(const EvalResult* parent) {
    if (!parent) return;
    first = parent->first;
    end = parent->end;
    dataSource = parent->dataSource;
    start = parent->start;
  }
  // Most operand records end without a series of their own or an extension.
  ~EvalResult() {
    if (series || scalar.extra) Release();
  }
  EvalResult(const EvalResult&) = delete;
  EvalResult& operator=(const EvalResult&) = delete;

  bool TestFlags(DWORD mask) const { return (flags & mask) != 0; }
  void SetFlags(DWORD mask) { flags |= mask; }
  void SetFlagWord(DWORD word) { flags = word; }
  bool HasSeries() const { return series != nullptr; }

  void Release();
  // Replaces the series by n positions whose value is fill (no extensions); n <= 0 only
  // releases. A borrowed series is never written: a fresh one replaces it.
  void Resize(int n, double fill);
  // Replaces the series by n positions without extensions whose numbers the caller
  // writes, every one of them and nothing else, before anything reads them; the series
  // is marked as holding numbers only (see ValuesOnly). Answers the series.
  SeriesValue* Prepare(int n);
  // When 0 < n < count, the first n values become fill.
  void FillHead(int n, double fill);
  // Lends a series owned elsewhere.
  void Lend(SeriesValue* values, int n);
  // Takes over a kind-4 series of n positions whose elements have no extensions.
  void Adopt(SeriesValue* values, int n);
  // Marks the owned series as holding numbers only (see ValuesOnly): only a routine that
  // wrote every element's number and nothing else says so (Prepare does it itself).
  void MarkValuesOnly() {
    if (series && !(flags & Borrowed)) flags |= ValuesOnly;
  }
  int StartIndex(int firstBar) const { return firstBar; }
  // The texts of the extensions of all elements, in order.
  CString JoinTexts() const;
  double ValueAt(int i) const { return i < count ? series[i].value : MissingValue; }
};

