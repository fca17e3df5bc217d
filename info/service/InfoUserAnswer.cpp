/*
 * Parses a reply block into a table and copies the table's first row into the shared info user
 * record, then sets the current department and grade from it. FillInfoUserRecordFromAnswer builds
 * and parses the table and passes it to FillInfoUserRecord. The record is reset only once the
 * table is known to hold a row, so an answer that fails to parse leaves the earlier values
 * standing.
 */
#include "info/service/InfoUserAnswer.h"

#include <cstdlib>
#include <memory>

#include "chartlib/info/InfoUserRecord.h"
#include "core/base/Paths.h"
#include "info/service/InfoServicePage.h"
#include "info/service/InfoServiceRequests.h"

BOOL FillInfoUserRecord(const InfoReplyTable& table) {
  if (!table.IsValid() || table.GetRowCount() < 1) return FALSE;
  InfoUserRecord& r = GetInfoUserRecord();
  r.Reset();
  auto text = [&](LPCSTR name) { return table.GetAnswerValue(0, name); };
  // strtol gives 0 for text that does not start with a number, so an empty column reads as 0.
  auto number = [&](LPCSTR name) { return INT32(strtol(text(name), nullptr, 10)); };
  r.m_nDepartment = number("l_depart_no");
  r.m_nDepartment2 = number("l_hq_depart");
  r.m_strUserNo = text("vc_user_no");
  r.m_strUserName = text("vc_user_name");
  r.m_strDisplayName = text("vc_display_name");
  if (r.m_strDisplayName.IsEmpty()) r.m_strDisplayName = r.m_strUserName;
  r.m_strDepartName = text("vc_depart_name");
  r.m_strGradeNo = text("vc_rank_no");
  r.m_strGradeName = text("vc_rank_name");
  r.m_strGradeText = text("vc_applicate_rank");
  r.m_bAssetsMethod = number("l_zb_appliction") == 1;
  r.m_bMemberMethod = number("l_vip_appliction") == 1;
  r.m_nGradeSwitch = number("l_open_star");
  r.m_dwFlags = DWORD(strtoul(text("l_falg"), nullptr, 10));
  r.m_nPublisherKey = number("l_publisher_key");
  r.m_strWebHost = text("vc_web_host");
  r.m_nReportSearchLimit = number("l_report_limit");
  r.m_nReportSearchCount = number("l_report_count");
  r.m_nStockReportLimit = number("l_stock_limit");
  r.m_nStockReportCount = number("l_stock_count");
  // Here every non-zero number counts as on and is stored as 1, while the two method flags above
  // accept exactly 1.
  r.m_cRightsSwitch = BYTE(number("l_rights_switch") != 0);
  r.m_nGradeColumnSwitch = number("l_grade_column");
  r.m_nItemRequestSwitch = number("l_item_request");
  // "id:value;id:value"
  CStringArray rights;
  // For example "3:1;7:0" sets the right 3 to 1 and the right 7 to 0. A piece that does not split
  // or has an empty id is skipped.
  SplitToStringArray(text("vc_column_rights"), rights, ";");
  for (INT_PTR i = 0; i < rights.GetSize(); ++i) {
    CString strId, strValue;
    if (SplitFirst(rights[i], strId, strValue, ":") && !strId.IsEmpty())
      r.m_ColumnRights[INT32(atoi(strId))] = INT32(atoi(strValue));
  }
  r.m_bFilled = 1;
  InfoCurrentDepartment() = r.m_nDepartment;
  // The grade number is kept as text in the record, so it is converted here; this must come before
  // SetInfoGradePrefix, which reads the converted value.
  InfoCurrentGrade() = atoi(r.m_strGradeNo);
  // The service table that follows names the grade's own left page.
  SetInfoGradePrefix(InfoCurrentGrade());
  return TRUE;
}

BOOL FillInfoUserRecordFromAnswer(const BYTE* pBlock, size_t nBlock) {
  std::unique_ptr<InfoReplyTable> table(CreateInfoReplyTable(kFnUserInfoQuery));
  if (!table->ParseReply(pBlock, nBlock)) {
    WriteRunLog("info service: the user answer does not read: " + table->GetErrorText());
    return FALSE;
  }
  return FillInfoUserRecord(*table);
}
