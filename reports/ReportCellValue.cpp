/*
 * Holds report cell values by column id as display text plus a unit, and turns them back into
 * numbers for sorting. SetNumberValue scales a number through UnitScaleOf and stores the text with
 * SetValue; ValueForSort multiplies it back by the unit. The two must therefore know the same
 * units, and sorting sees the rounded figure, not the original one.
 */
#include "reports/ReportCellValue.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/sys/Archive.h"

namespace {

constexpr char kUnitYi[] = "\xD2\xDA";   // 亿
constexpr char kUnitWan[] = "\xCD\xF2";  // 万
constexpr char kUnitQian[] = "\xC7\xA7"; // 千

}  // namespace

ReportCellValue* CReportValueMap::Find(UINT nId) const {
  auto it = m_values.find(nId);
  return it == m_values.end() ? nullptr : it->second.get();
}

ReportCellValue* CReportValueMap::FindOrAdd(UINT nId) {
  auto& slot = m_values[nId];
  if (!slot) slot = std::make_unique<ReportCellValue>();
  return slot.get();
}

// Both branches must keep the same field order. Loading replaces the old contents, and an id that
// occurs twice keeps its last value.
void CReportValueMap::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << DWORD(m_values.size());
    for (const auto& [id, value] : m_values) {
      ar << DWORD(id);
      ar << value->isText;
      ar << value->number;
      ar << value->unit;
    }
    return;
  }
  RemoveAll();
  DWORD nCount = 0;
  ar >> nCount;
  for (DWORD i = 0; i < nCount; ++i) {
    DWORD nId = 0;
    BYTE isText = 0;
    CString number, unit;
    ar >> nId;
    ar >> isText;
    ar >> number;
    ar >> unit;
    SetValue(this, nId, number, unit, isText);
  }
}

void SetValue(CReportValueMap* pMap, UINT nId, LPCSTR text, LPCSTR unit, BYTE isText) {
  if (!pMap) return;
  ReportCellValue* pValue = pMap->FindOrAdd(nId);
  pValue->isText = isText;
  pValue->number = text ? text : "";
  pValue->unit = unit ? unit : "";
}

// The size is judged without the sign, so -25000 becomes -2.50 with 万. Below 1000 the unit is
// empty and the scale 1.
double UnitScaleOf(double value, LPCSTR* ppszUnit) {
  const double a = std::fabs(value);
  if (a >= 1e8) {
    *ppszUnit = kUnitYi;
    return 1e-8;
  }
  if (a >= 10000) {
    *ppszUnit = kUnitWan;
    return 0.0001;
  }
  if (a >= 1000) {
    *ppszUnit = kUnitQian;
    return 0.001;
  }
  *ppszUnit = "";
  return 1;
}

void SetNumberValue(CReportValueMap* pMap, UINT nId, double value) {
  if (!pMap) return;
  // A missing value is stored as empty text, which ValueForSort reads as 0.
  if (value == kReportMissingValue) {
    SetValue(pMap, nId, "", "", 0);
    return;
  }
  LPCSTR pszUnit = "";
  const double scale = UnitScaleOf(value, &pszUnit);
  char szText[64];
  // Rounding comes after the unit is chosen, so 99999999 shows as 10000.00 万 and does not move up
  // to 亿.
  std::snprintf(szText, sizeof szText, "%.2f", value * scale);
  SetValue(pMap, nId, szText, pszUnit, 0);
}

double ValueForSort(const CReportValueMap* pMap, UINT nId) {
  const ReportCellValue* pValue = pMap ? pMap->Find(nId) : nullptr;
  if (!pValue) return 0;
  // Without its colons a time sorts as a plain number: 09:35 gives 935, 14:05 gives 1405.
  if (nId == kTimeColumnId) {
    CString text = pValue->number;
    text.Remove(':');
    return std::strtod(text, nullptr);
  }
  // A text value sorts by its text, not by a number (see the analysis grid's sort).
  if (pValue->isText) return 0;
  const double number = std::strtod(pValue->number, nullptr);
  if (pValue->unit.IsEmpty()) return number;
  if (pValue->unit.CompareNoCase(kUnitYi) == 0) return number * 1e8;
  if (pValue->unit.CompareNoCase(kUnitWan) == 0) return number * 1e4;
  if (pValue->unit.CompareNoCase(kUnitQian) == 0) return number * 1e3;
  // A unit that SetNumberValue never writes gives no usable size, so the value sorts as 0.
  return 0;
}
