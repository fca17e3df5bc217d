// The logged-in user of the info service: department, user, grade and the rights that decide
// which info columns and windows the user sees. One process-wide record, filled after login
// from the info service's user answer and read by the info windows.
#pragma once

#include <map>

#include "platform/platform.h"

struct InfoUserRecord {
  INT32 m_nDepartment = 0;    // the first department value, sent with every request
  INT32 m_nDepartment2 = 0;   // the second (head-office) department value
  CString m_strUserNo;
  CString m_strUserName;
  CString m_strDisplayName;
  CString m_strDepartName;
  CString m_strGradeNo;       // the current grade number, as text
  CString m_strGradeName;
  CString m_strGradeText;     // lines ending "\r\n"; the first names the highest grade to apply for
  INT32 m_bAssetsMethod = 0;  // 1: the average-daily-assets method may be offered
  INT32 m_bMemberMethod = 0;  // 1: the membership method may be offered
  INT32 m_nGradeSwitch = 0;   // 0 hides grades
  DWORD m_dwFlags = 0;        // kind bits 0xF0000000, star-grade bits 0x0F800000
  INT32 m_nPublisherKey = 0;
  CString m_strWebHost;       // scheme and host of the research-report service
  INT32 m_nReportSearchLimit = 0;
  INT32 m_nReportSearchCount = 0;
  INT32 m_nStockReportLimit = 0;
  INT32 m_nStockReportCount = 0;
  BYTE m_cRightsSwitch = 0;
  std::map<INT32, INT32> m_ColumnRights;  // column right id -> value
  INT32 m_nGradeColumnSwitch = 0;         // non-zero shows the grade column
  INT32 m_nItemRequestSwitch = 0;         // 1 reports an opened item to the info service
  INT32 m_bFilled = 0;                    // set once an answer filled the record

  DWORD GetKindBits() const { return m_dwFlags & 0xF0000000u; }
  // A right is granted only when the switch is set and the map holds a non-zero value.
  BOOL HasColumnRight(INT32 nId) const;
  BOOL IsDepartment(INT32 nId) const { return nId == m_nDepartment2; }
  // Either department value of the user.
  BOOL IsOwnDepartment(INT32 nId) const { return nId == m_nDepartment || nId == m_nDepartment2; }
  // The first line of the grade text (the whole text without a line end).
  CString GetTopGradeLine() const;
  void Reset() { *this = InfoUserRecord(); }
};

InfoUserRecord& GetInfoUserRecord();
// The process-wide department and current grade numbers that the grade wizard sets.
INT32& InfoCurrentDepartment();
INT32& InfoCurrentGrade();
