#include "chartlib/info/InfoUserRecord.h"

BOOL InfoUserRecord::HasColumnRight(INT32 nId) const {
  if (!m_cRightsSwitch) return FALSE;
  const auto it = m_ColumnRights.find(nId);
  return it != m_ColumnRights.end() && it->second != 0;
}

CString InfoUserRecord::GetTopGradeLine() const {
  const int nEnd = m_strGradeText.Find("\r\n");
  return nEnd < 0 ? m_strGradeText : m_strGradeText.Left(nEnd);
}

InfoUserRecord& GetInfoUserRecord() {
  static InfoUserRecord record;
  return record;
}

INT32& InfoCurrentDepartment() {
  static INT32 n = 0;
  return n;
}

INT32& InfoCurrentGrade() {
  static INT32 n = 0;
  return n;
}
