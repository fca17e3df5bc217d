// CDateTimeCtrl: the picker's messages with CTime and SYSTEMTIME.
#include "platform/afx/controls/DateTimeCtrl.h"

#include "platform/platform.h"

// Turns calls on the picker into DTM_ messages to its window, which itself holds the time, the
// range and the calendar font, so nothing is cached here. The CTime overloads convert and then go
// through the SYSTEMTIME ones, which do the sending. A CTime that will not convert makes a setter
// return FALSE before any message goes out.
IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)

BOOL CDateTimeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(DATETIMEPICK_CLASS, nullptr, dwStyle, rect, pParentWnd, nID);
}

DWORD CDateTimeCtrl::GetTime(LPSYSTEMTIME pTimeDest) const {
  return static_cast<DWORD>(SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(pTimeDest)));
}

DWORD CDateTimeCtrl::GetTime(CTime& timeDest) const {
  SYSTEMTIME st{};
  DWORD r = GetTime(&st);
  // An unchecked picker leaves the time as it was.
  if (r == GDT_VALID) timeDest = CTime(st);
  return r;
}

BOOL CDateTimeCtrl::SetTime(const SYSTEMTIME* pTimeNew) {
  return static_cast<BOOL>(SendMessage(DTM_SETSYSTEMTIME, pTimeNew ? GDT_VALID : GDT_NONE, reinterpret_cast<LPARAM>(pTimeNew)));
}

BOOL CDateTimeCtrl::SetTime(const CTime* pTimeNew) {
  // The cast picks the SYSTEMTIME overload; a bare nullptr would fit both pointer overloads and
  // not compile.
  if (!pTimeNew) return SetTime(static_cast<const SYSTEMTIME*>(nullptr));
  return SetTime(*pTimeNew);
}

BOOL CDateTimeCtrl::SetTime(const CTime& timeNew) {
  SYSTEMTIME st{};
  if (!timeNew.GetAsSystemTime(st)) return FALSE;
  return SetTime(&st);
}

BOOL CDateTimeCtrl::SetRange(const SYSTEMTIME* pMinRange, const SYSTEMTIME* pMaxRange) {
  SYSTEMTIME range[2]{};
  WPARAM flags = 0;
  // The comma keeps both assignments under the if. With only pMaxRange given, flags is GDTR_MAX
  // alone and the zeroed range[0] is ignored.
  if (pMinRange) range[0] = *pMinRange, flags |= GDTR_MIN;
  if (pMaxRange) range[1] = *pMaxRange, flags |= GDTR_MAX;
  return static_cast<BOOL>(SendMessage(DTM_SETRANGE, flags, reinterpret_cast<LPARAM>(range)));
}

BOOL CDateTimeCtrl::SetRange(const CTime* pMinRange, const CTime* pMaxRange) {
  SYSTEMTIME lo{}, hi{};
  // Both ends are converted before sending, so a failure on either one leaves the old range in
  // force.
  if (pMinRange && !pMinRange->GetAsSystemTime(lo)) return FALSE;
  if (pMaxRange && !pMaxRange->GetAsSystemTime(hi)) return FALSE;
  return SetRange(pMinRange ? &lo : nullptr, pMaxRange ? &hi : nullptr);
}

DWORD CDateTimeCtrl::GetRange(LPSYSTEMTIME pMinRange, LPSYSTEMTIME pMaxRange) const {
  SYSTEMTIME range[2]{};
  DWORD flags = static_cast<DWORD>(SendMessage(DTM_GETRANGE, 0, reinterpret_cast<LPARAM>(range)));
  // Both ends are copied whatever the flags say; the caller must test GDTR_MIN and GDTR_MAX before
  // using them.
  if (pMinRange) *pMinRange = range[0];
  if (pMaxRange) *pMaxRange = range[1];
  return flags;
}

DWORD CDateTimeCtrl::GetRange(CTime* pMinRange, CTime* pMaxRange) const {
  SYSTEMTIME lo{}, hi{};
  DWORD flags = GetRange(&lo, &hi);
  // Unlike the SYSTEMTIME overload, an open end leaves the caller's CTime untouched.
  if (pMinRange && (flags & GDTR_MIN)) *pMinRange = CTime(lo);
  if (pMaxRange && (flags & GDTR_MAX)) *pMaxRange = CTime(hi);
  return flags;
}

CFont* CDateTimeCtrl::GetMonthCalFont() const {
  HFONT font = reinterpret_cast<HFONT>(SendMessage(DTM_GETMCFONT));
  return font ? CFont::FromHandle(font) : nullptr;
}
