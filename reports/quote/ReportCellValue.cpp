#include "reports/quote/ReportCellValue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/sys/files/Archive.h"

namespace {

constexpr char kUnitYi[] = "\xD2\xDA";   // 亿
constexpr char kUnitWan[] = "\xCD\xF2";  // 万
constexpr char kUnitQian[] = "\xC7\xA7"; // 千

}  // namespace

ReportCellValue* CReportValueMap::Find(UINT nId) {
  auto it = std::lower_bound(m_values.begin(), m_values.end(), nId, [](const Entry& e, UINT id) { return e.id < id; });
  return it != m_values.end() && it->id == nId ? &it->value : nullptr;
}

ReportCellValue* CReportValueMap::FindOrAdd(UINT nId) {
  auto it = std::lower_bound(m_values.begin(), m_values.end(), nId, [](const Entry& e, UINT id) { return e.id < id; });
  if (it == m_values.end() || it->id != nId) it = m_values.insert(it, Entry{nId, ReportCellValue()});
  return &it->value;
}

void CReportValueMap::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << DWORD(m_values.size());
    for (const Entry& e : m_values) {
      ar << DWORD(e.id);
      ar << e.value.isText;
      ar << e.value.number;
      ar << e.value.unit;
    }
    return;
  }
  RemoveAll();
  DWORD nCount = 0;
  ar >> nCount;
  // Room for the values at once; a damaged count runs into the archive's end before it costs
  // more than this.
  m_values.reserve(std::min<DWORD>(nCount, 256));
  for (DWORD i = 0; i < nCount; ++i) {
    DWORD nId = 0;
    BYTE isText = 0;
    ar >> nId;
    ar >> isText;
    // A stored map lists its ids in ascending order: each value goes in at the end and its
    // texts are read into it where it lies. Another order (an id again, or a lower one)
    // goes where its id belongs, a repeated id's last value kept.
    if (m_values.empty() || m_values.back().id < nId) {
      Entry& e = m_values.emplace_back();
      e.id = nId;
      e.value.isText = isText;
      try {
        ar >> e.value.number;
        ar >> e.value.unit;
      } catch (...) {
        m_values.pop_back();  // a value broken off is not kept
        throw;
      }
      continue;
    }
    CString number, unit;
    ar >> number;
    ar >> unit;
    ReportCellValue* pValue = FindOrAdd(nId);
    pValue->isText = isText;
    pValue->number = std::move(number);
    pValue->unit = std::move(unit);
  }
}

void SetValue(CReportValueMap* pMap, UINT nId, LPCSTR text, LPCSTR unit, BYTE isText) {
  if (!pMap) return;
  ReportCellValue* pValue = pMap->FindOrAdd(nId);
  pValue->isText = isText;
  pValue->number = text ? text : "";
  pValue->unit = unit ? unit : "";
}

int FormatTwoDecimals(double value, char* out) {
  const double scaled = value * 100.0;
  const double hundredths = std::nearbyint(scaled);
  // Near a half the product's rounding may decide wrongly, and large numbers are not exact:
  // the C library writes those (it rounds the exact binary value).
  if (!std::isfinite(hundredths) || std::fabs(hundredths) >= 1.0e13 ||
      std::fabs(std::fabs(scaled - hundredths) - 0.5) < 1e-6)
    return std::snprintf(out, 32, "%.2f", value);
  long long n = static_cast<long long>(hundredths);
  char* p = out;
  if (n < 0 || (n == 0 && value < 0)) *p++ = '-';
  if (n < 0) n = -n;
  char digits[24];
  int k = 0;
  for (long long whole = n / 100; whole > 0 || k == 0; whole /= 10) digits[k++] = char('0' + whole % 10);
  while (k) *p++ = digits[--k];
  *p++ = '.';
  *p++ = char('0' + n / 10 % 10);
  *p++ = char('0' + n % 10);
  *p = 0;
  return int(p - out);
}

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
  if (value == kReportMissingValue) {
    SetValue(pMap, nId, "", "", 0);
    return;
  }
  LPCSTR pszUnit = "";
  const double scale = UnitScaleOf(value, &pszUnit);
  char szText[64];
  FormatTwoDecimals(value * scale, szText);
  SetValue(pMap, nId, szText, pszUnit, 0);
}

double ValueForSort(const CReportValueMap* pMap, UINT nId) {
  const ReportCellValue* pValue = pMap ? pMap->Find(nId) : nullptr;
  if (!pValue) return 0;
  if (nId == kTimeColumnId) {
    CString text = pValue->number;
    text.Remove(':');
    return std::strtod(text, nullptr);
  }
  // A text value sorts by its text, not by a number (see the analysis grid's sort).
  if (pValue->isText) return 0;
  const double number = std::strtod(pValue->number, nullptr);
  // The units are two-byte characters without letters: an exact comparison is the caseless one.
  const std::string& unit = pValue->unit.str();
  if (unit.empty()) return number;
  if (unit == kUnitYi) return number * 1e8;
  if (unit == kUnitWan) return number * 1e4;
  if (unit == kUnitQian) return number * 1e3;
  return 0;
}
