// A parameter of a formula: a number with three further numbers and a note that the
// engine only stores, copies and saves.
#pragma once

#include <optional>

#include "formula/values/Value.h"

// A number as an int without undefined behaviour: beyond the range it saturates at
// +-limit, and a value that is not a number gives 0.
inline int SaturatedInt(double v, int limit = 2147483647) {
  if (!(v == v)) return 0;
  if (v >= double(limit)) return limit;
  if (v <= -double(limit)) return -limit;
  return int(v);
}

class CNumericValue : public CValue {
  DECLARE_DYNCREATE(CNumericValue)

 public:
  CNumericValue() { flags = NumericValueFlag; }
  explicit CNumericValue(double number) : CNumericValue() { m_number = number; }

  double GetValue(EvalResult*) override { return m_number.value_or(0.0); }
  // number, second, third (f64), note (CString), fourth (f64); unset cells as 0.
  void Serialize(CArchive& ar) override;
  double GetSecond() const { return m_second.value_or(0.0); }
  double GetThird() const { return m_third.value_or(0.0); }
  double GetFourth() const { return m_fourth.value_or(0.0); }
  CString GetNote() const { return m_note.value_or(CString()); }

  void SetValue(double v) { m_number = v; }
  void SetSecond(double v) { m_second = v; }
  void SetThird(double v) { m_third = v; }
  void SetFourth(double v) { m_fourth = v; }
  void SetNote(const CString& v) { m_note = v; }

  // From three 32-bit floats a, b, c at offsets 0, 4 and 8 of record: number c,
  // second b, third a.
  void SetFromTriple(const BYTE* record);
  // Takes the four numbers of other when it is a numeric value (not the note).
  void CopyNumbers(CValue* other);

 private:
  std::optional<double> m_number, m_second, m_third, m_fourth;
  std::optional<CString> m_note;
};
