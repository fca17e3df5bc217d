// The values of the analysis reports: every computed value of a security is kept as the text
// it is shown with and its unit (亿, 万, 千), formatted once when the result arrives; rows are
// filled from these texts and sorted by the numbers read back from them.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/platform.h"

class CArchive;

struct ReportCellValue {
  BYTE isText = 0;  // 1: a plain text without numeric value
  CString number;   // the digits as shown, possibly with a sign character first
  CString unit;     // "亿", "万", "千" or empty

  CString GetText() const { return number + unit; }
};

// The values of one security (or block), by column id. A security has a handful of values:
// they are kept inline in id order.
class CReportValueMap {
 public:
  struct Entry {
    UINT id;
    ReportCellValue value;
  };
  ReportCellValue* Find(UINT nId);
  const ReportCellValue* Find(UINT nId) const { return const_cast<CReportValueMap*>(this)->Find(nId); }
  ReportCellValue* FindOrAdd(UINT nId);
  int GetCount() const { return int(m_values.size()); }
  // Room for n values, so that storing a result's values grows the map once.
  void Reserve(int n) { m_values.reserve(size_t(std::max(0, n))); }
  void RemoveAll() { m_values.clear(); }
  const std::vector<Entry>& Entries() const { return m_values; }

  // u32 count, then per entry u32 id, u8 isText, counted texts number and unit. Loading
  // empties the map first. A truncated or corrupt archive throws the archive's exception;
  // what was read before it stays.
  void Serialize(CArchive& ar);

 private:
  std::vector<Entry> m_values;
};

// Sets the three fields of the column's value (made when missing).
void SetValue(CReportValueMap* pMap, UINT nId, LPCSTR text, LPCSTR unit, BYTE isText);
// A plain number with its unit and no sign: 1.00亿, -1.50千, 999.99. A missing value
// (0x7FFFFFFF) leaves both texts empty.
void SetNumberValue(CReportValueMap* pMap, UINT nId, double value);
// "%.2f" of a value, written into `out` (at least 32 characters); the length.
int FormatTwoDecimals(double value, char* out);
// The unit step of a magnitude: the scale (1e-8, 1e-4, 1e-3 or 1) and the unit text.
double UnitScaleOf(double value, LPCSTR* ppszUnit);
// The number a value sorts by: the time column (11000) without its ':' (09:35 -> 935); texts
// by nothing (0); numbers times their unit; an unknown unit 0.
double ValueForSort(const CReportValueMap* pMap, UINT nId);

// The missing-value marker of the batch results.
constexpr double kReportMissingValue = double(0x7FFFFFFF);
constexpr UINT kTimeColumnId = 11000;
