/*
 * Converts between CTime's seconds since 1970 and calendar parts or text. The constructors here
 * build their value through MakeLocal, which leaves time zone and daylight saving to mktime. A
 * CTime stores no parts: each getter and Format call breaks the seconds down again, so answers
 * follow the process's current time zone. CTime text comes from strftime, whereas CTimeSpan
 * expands its own few codes.
 */
#include "platform/base/Time.h"

#include <string>

#include "platform/base/SysTime.h"

namespace {

time_t MakeLocal(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST) {
  struct tm tm = {};
  tm.tm_year = nYear - 1900;
  tm.tm_mon = nMonth - 1;
  tm.tm_mday = nDay;
  tm.tm_hour = nHour;
  tm.tm_min = nMin;
  tm.tm_sec = nSec;
  // A negative nDST lets mktime decide whether daylight saving applies; zero or positive states it
  // outright.
  tm.tm_isdst = nDST < 0 ? -1 : (nDST > 0 ? 1 : 0);
  return mktime(&tm);
}

// strftime with the platform's "%#" flag (no leading zeros) read as glibc's "%-".
CString FormatTm(LPCSTR pszFormat, const struct tm& tm) {
  if (!pszFormat || !*pszFormat) return CString();
  std::string fmt(pszFormat);
  // Codes are stepped over as pairs, so in "%%#d" the second percent sign does not start a new
  // code. A lone percent sign at the end is left alone.
  for (size_t i = 0; i + 1 < fmt.size(); ++i) {
    if (fmt[i] == '%') {
      if (fmt[i + 1] == '#') fmt[i + 1] = '-';
      ++i;
    }
  }
  std::string out(128 + fmt.size() * 4, '\0');
  // strftime returns 0 both for a buffer too small and for an empty result, so the buffer grows
  // until a size limit ends the search. For "%Y" it starts at 136 bytes and would give up, with an
  // empty string, at 139264.
  for (;;) {
    const size_t n = strftime(out.data(), out.size(), fmt.c_str(), &tm);
    if (n > 0 || out.size() > 65536) {
      out.resize(n);
      return CString(out);
    }
    out.resize(out.size() * 4);
  }
}

}  // namespace

// A span of 93784 seconds with "%D %H:%M:%S" gives "1 02:03:04".
CString CTimeSpan::Format(LPCSTR pszFormat) const {
  CString out;
  if (!pszFormat) return out;
  for (const char* p = pszFormat; *p; ++p) {
    // A percent sign that ends the format is copied as text; without this test the loop would step
    // past the terminating zero.
    if (*p != '%' || !p[1]) {
      out += *p;
      continue;
    }
    CString part;
    switch (*++p) {
      case 'D': part.Format("%I64d", GetDays()); break;
      case 'H': part.Format("%02d", GetHours()); break;
      case 'M': part.Format("%02d", GetMinutes()); break;
      case 'S': part.Format("%02d", GetSeconds()); break;
      case '%': part = "%"; break;
      // Unknown codes stay in the output, percent sign included.
      default: part = CString('%') + *p; break;
    }
    out += part;
  }
  return out;
}

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST)
    : m_time(MakeLocal(nYear, nMonth, nDay, nHour, nMin, nSec, nDST)) {}

CTime::CTime(const SYSTEMTIME& st, int nDST)
    : m_time(MakeLocal(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST)) {}

CTime::CTime(const FILETIME& ft, int nDST) {
  // A FILETIME handed to CTime is UTC; the parts are taken in local time.
  FILETIME local;
  SYSTEMTIME st;
  // If either conversion fails, m_time keeps its initial 0. Milliseconds are dropped.
  if (FileTimeToLocalFileTime(&ft, &local) && FileTimeToSystemTime(&local, &st))
    m_time = MakeLocal(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST);
}

// The date packs years since 1980, month and day in 7, 4 and 5 bits; the time packs hour, minute
// and two-second units in 5, 6 and 5. 0x5821 with 0x645C is 2024-01-01 12:34:56.
CTime::CTime(WORD wDosDate, WORD wDosTime, int nDST)
    : m_time(MakeLocal((wDosDate >> 9) + 1980, (wDosDate >> 5) & 0xF, wDosDate & 0x1F, wDosTime >> 11,
                       (wDosTime >> 5) & 0x3F, (wDosTime & 0x1F) * 2, nDST)) {}

CTime CTime::GetCurrentTime() { return CTime(time(nullptr)); }

struct tm* CTime::GetLocalTm(struct tm* ptm) const {
  return ptm ? localtime_r(&m_time, ptm) : nullptr;
}

struct tm* CTime::GetGmtTm(struct tm* ptm) const { return ptm ? gmtime_r(&m_time, ptm) : nullptr; }

BOOL CTime::GetAsSystemTime(SYSTEMTIME& st) const {
  struct tm tm;
  // On failure st is left untouched.
  if (!GetLocalTm(&tm)) return FALSE;
  st.wYear = (WORD)(tm.tm_year + 1900);
  st.wMonth = (WORD)(tm.tm_mon + 1);
  st.wDayOfWeek = (WORD)tm.tm_wday;
  st.wDay = (WORD)tm.tm_mday;
  st.wHour = (WORD)tm.tm_hour;
  st.wMinute = (WORD)tm.tm_min;
  st.wSecond = (WORD)tm.tm_sec;
  st.wMilliseconds = 0;
  return TRUE;
}

// Each generated getter does its own conversion; code that needs several parts can call GetLocalTm
// once.
#define QUELBO_TM_FIELD(name, expr) \
  int CTime::name() const {         \
    struct tm tm;                   \
    GetLocalTm(&tm);                \
    return expr;                    \
  }
QUELBO_TM_FIELD(GetYear, tm.tm_year + 1900)
QUELBO_TM_FIELD(GetMonth, tm.tm_mon + 1)
QUELBO_TM_FIELD(GetDay, tm.tm_mday)
QUELBO_TM_FIELD(GetHour, tm.tm_hour)
QUELBO_TM_FIELD(GetMinute, tm.tm_min)
QUELBO_TM_FIELD(GetSecond, tm.tm_sec)
QUELBO_TM_FIELD(GetDayOfWeek, tm.tm_wday + 1)
#undef QUELBO_TM_FIELD

CString CTime::Format(LPCSTR pszFormat) const {
  struct tm tm;
  GetLocalTm(&tm);
  return FormatTm(pszFormat, tm);
}

CString CTime::FormatGmt(LPCSTR pszFormat) const {
  struct tm tm;
  GetGmtTm(&tm);
  return FormatTm(pszFormat, tm);
}
