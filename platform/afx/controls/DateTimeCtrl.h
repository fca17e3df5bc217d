// The framework's wrapper of the date and time picker: the time as CTime or SYSTEMTIME,
// the allowed range and the display format.
#pragma once

#include "platform/afx/wnd/Wnd.h"
#include "platform/controls/edits/DateTimeDefs.h"

class CDateTimeCtrl : public CWnd {
  DECLARE_DYNAMIC(CDateTimeCtrl)
 public:
  CDateTimeCtrl() = default;
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  // GDT_VALID with the time, GDT_NONE when a DTS_SHOWNONE picker is unchecked.
  DWORD GetTime(CTime& timeDest) const;
  DWORD GetTime(LPSYSTEMTIME pTimeDest) const;
  // A null time unchecks a DTS_SHOWNONE picker.
  BOOL SetTime(const CTime& timeNew);
  BOOL SetTime(const CTime* pTimeNew);
  BOOL SetTime(const SYSTEMTIME* pTimeNew = nullptr);
  // A null end leaves that side open.
  BOOL SetRange(const CTime* pMinRange, const CTime* pMaxRange);
  BOOL SetRange(const SYSTEMTIME* pMinRange, const SYSTEMTIME* pMaxRange);
  DWORD GetRange(CTime* pMinRange, CTime* pMaxRange) const;
  DWORD GetRange(LPSYSTEMTIME pMinRange, LPSYSTEMTIME pMaxRange) const;
  BOOL SetFormat(LPCSTR pstrFormat) { return static_cast<BOOL>(SendMessage(DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>(pstrFormat))); }
  COLORREF GetMonthCalColor(int iColor) const { return static_cast<COLORREF>(SendMessage(DTM_GETMCCOLOR, static_cast<WPARAM>(iColor))); }
  COLORREF SetMonthCalColor(int iColor, COLORREF ref) {
    return static_cast<COLORREF>(SendMessage(DTM_SETMCCOLOR, static_cast<WPARAM>(iColor), static_cast<LPARAM>(ref)));
  }
  void SetMonthCalFont(HFONT hFont, BOOL bRedraw = TRUE) { SendMessage(DTM_SETMCFONT, reinterpret_cast<WPARAM>(hFont), bRedraw); }
  CFont* GetMonthCalFont() const;
  // The drop-down calendar while it is open, else null.
  CWnd* GetMonthCalCtrl() const { return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(DTM_GETMONTHCAL))); }
};
