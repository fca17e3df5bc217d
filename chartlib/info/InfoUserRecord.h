// The logged-in info user as the info windows read it: the two department values, the
// rights switch with the column-rights map, and the switches of the grade column and of the
// item requests. The page frames fill it from the info service's user answer; until then
// every switch is off, so lists show everything and no column right is granted.
#pragma once

#include "platform/platform.h"

struct InfoUserRecord {
  INT32 m_lDepartment1 = 0;
  BYTE m_bRightsOn = 0;
  CMap<INT32, INT32, INT32, INT32> m_ColumnRights;  // column right id -> value
  INT32 m_lGradeColumn = 0;                         // non-zero shows the "星级" column
  INT32 m_lDepartment2 = 0;
  INT32 m_lItemRequests = 0;                        // 1: an opened item is reported to the service

  // A column right is granted only while the rights switch is on and the map holds a
  // non-zero value for the id.
  BOOL HasColumnRight(INT32 lRight) const {
    INT32 value = 0;
    return m_bRightsOn && m_ColumnRights.Lookup(lRight, value) && value != 0;
  }
  BOOL IsOwnDepartment(INT32 lDepartment) const {
    return lDepartment == m_lDepartment1 || lDepartment == m_lDepartment2;
  }
  void Reset();
};

// The process-wide record.
InfoUserRecord& GetInfoUserRecord();
