/*
 * Zeroes some fields of the user record and hands out one instance built on first use.
 */
#include "chartlib/info/InfoUserRecord.h"

void InfoUserRecord::Reset() {
  m_lDepartment1 = m_lDepartment2 = 0;
  m_bRightsOn = 0;
  m_ColumnRights.RemoveAll();
  m_lGradeColumn = 0;
  m_lItemRequests = 0;
}

InfoUserRecord& GetInfoUserRecord() {
  static InfoUserRecord record;
  return record;
}
