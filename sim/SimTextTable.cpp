// Answers text-table requests (0x0C0A): the info service's business functions and its
// "Action=" business texts.
//
// A function's table comes from a fixture when there is one: "<function>.txt" of the folder
// given by --text-table-dir, else the file given by --text-table (for every function). A file holds the
// table as a request's format text does: fields separated by commas, line breaks ignored
// ("2,1,\r\nname,code,\r\nabc,5,\r\n"). Without a fixture the info service's own functions
// are answered from the synthetic service below: three grades with their fees, agreements and
// columns, the user of the request, departments, operators, reservations, and results with
// error_no 0. The user "refused" gets an error answer (return code -1, error number and text
// in fields 4 and 5) to every function. A business text "Action=doagreement" is answered with
// "errorno=1", and so are "Action=getservicedetail", "Action=getdepartment" and
// "Action=getrankinfo", which carry the columns, the department and the grades as a line
// "name=key|value" with the items separated by 0x02. The user may publish info items (kind
// bit 0x40000000) as publisher 88. Answers: the request's header (type, requester key), the
// payload length at 16 and the payload from 20 (reply head with its check word, the answer
// block, the table).
// A request that is too short, or one nothing answers, is logged and dropped.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/tables/TextTableRecords.h"
#include "platform/base/CodePage.h"
#include "sim/SimInfoSend.h"
#include "sim/SimServer.h"

namespace {

// The table text of a format text: line breaks dropped, commas turned into separators.
std::string TableText(const std::string& format) {
  std::string text;
  for (char ch : format) {
    if (ch == '\r' || ch == '\n') continue;
    text += ch == ',' ? TEXT_TABLE_SEPARATOR : ch;
  }
  return text;
}

// Fields of a table text, separated by 0x01 (a trailing separator adds none).
std::vector<std::string> Fields(const std::string& text) {
  std::vector<std::string> fields;
  std::string cur;
  for (char ch : text) {
    if (ch == TEXT_TABLE_SEPARATOR) {
      fields.push_back(cur);
      cur.clear();
    } else {
      cur += ch;
    }
  }
  if (!cur.empty()) fields.push_back(cur);
  return fields;
}

// A table from its column names and rows (UTF-8 in the source, GBK on the wire).
std::string Table(const std::vector<std::string>& columns, const std::vector<std::vector<std::string>>& rows) {
  std::string text = std::to_string(columns.size()) + TEXT_TABLE_SEPARATOR + std::to_string(rows.size()) +
                     TEXT_TABLE_SEPARATOR;
  for (const auto& c : columns) text += c + TEXT_TABLE_SEPARATOR;
  for (const auto& row : rows)
    for (const auto& cell : row) text += QUtf8ToGbk(cell) + TEXT_TABLE_SEPARATOR;
  return text;
}

std::string Result(const std::string& info) { return Table({"error_no", "error_info"}, {{"0", info}}); }

// The synthetic grades: number, name, index range (ten thousand yuan of average daily assets),
// monthly, quarter, half-year and year fees, commission, agreement.
struct SimGrade {
  int number;
  const char* name;
  int indexMin, indexMax;
  int fees[4];
  const char* commission;
  const char* agreement;
};
const SimGrade kGrades[] = {
    {1, "普通会员", 0, 10, {0, 0, 0, 0}, "千分之三", "普通会员可免费浏览资讯标题。"},
    {2, "银卡会员", 10, 50, {40, 100, 180, 300}, "千分之二点五", "银卡会员可浏览研究报告的全文。"},
    {3, "金卡会员", 50, 9999, {120, 300, 500, 900}, "千分之二", "金卡会员可浏览全部资讯的全文，并可预约专家服务。"},
};

// The synthetic info columns: number, site (a one-letter group, then the column), name and the
// access of each grade (0 not provided, 1 titles, 2 content).
struct SimColumn {
  int number;
  const char* site;
  const char* name;
  const char* content;
  int access[3];
};
const SimColumn kColumns[] = {
    {101, "A1", "盘中提示", "交易时段的重要提示", {1, 2, 2}},
    {102, "A2", "个股快讯", "上市公司的最新公告与快讯", {1, 2, 2}},
    {201, "B1", "行业研究", "研究机构的行业报告", {0, 1, 2}},
    {202, "B2", "专家诊股", "专家对个股的点评", {0, 0, 2}},
};

}  // namespace

int SimInfoColumnOfName(const std::string& gbkName) {
  for (const SimColumn& c : kColumns)
    if (QUtf8ToGbk(c.name) == gbkName) return c.number;
  return 0;
}

namespace {

class CSimTextTable : public CSimModule {
 public:
  bool Configure(const SimOptions& options, std::string& error) override {
    // The user's report service is the simulator's own web provider.
    const auto http = options.extra.find("--http-port");
    if (http != options.extra.end() && !http->second.empty()) m_webHost = "http://127.0.0.1:" + http->second;
    const auto dir = options.extra.find("--text-table-dir");
    if (dir != options.extra.end()) m_dir = dir->second;
    const auto it = options.extra.find("--text-table");
    if (it == options.extra.end()) return true;
    std::string format;
    if (!ReadSimFile(it->second, format)) {
      error = "cannot read the text table " + it->second;
      return false;
    }
    m_text = TableText(format);
    m_configured = true;
    return true;
  }

  void AddHandlers(CSimServer& server, std::map<WORD, Handler>& handlers) override {
    handlers[TEXT_TABLE_REQUEST_TYPE] = [this, &server](CSimConnection& c, ByteBuffer& r) { Answer(server, c, r); };
  }

 private:
  void Answer(CSimServer& server, CSimConnection& connection, const ByteBuffer& request) {
    if (request.size() < TEXT_TABLE_REQUEST_BLOCK_OFFSET + 2) {
      server.Log("text-table request too short");
      return;
    }
    WORD mark;
    std::memcpy(&mark, request.data() + TEXT_TABLE_REQUEST_BLOCK_OFFSET, 2);
    if (mark == BUSINESS_TEXT_MARK) {
      AnswerBusinessText(server, connection, request);
      return;
    }
    InfoServiceRecord block;
    if (!ReadRecordBytes(request.data() + TEXT_TABLE_REQUEST_BLOCK_OFFSET,
                         request.size() - TEXT_TABLE_REQUEST_BLOCK_OFFSET, block)) {
      server.Log("text-table request too short");
      return;
    }
    const size_t textStart = TEXT_TABLE_REQUEST_BLOCK_OFFSET + sizeof block;
    const std::string requestText(reinterpret_cast<const char*>(request.data() + textStart),
                                  std::min<size_t>(block.m_dwTextLength, request.size() - textStart));
    std::string format, text;
    INT32 returnCode = 0;
    if (!m_dir.empty() && ReadSimFile(m_dir + "/" + std::to_string(block.m_nFunction) + ".txt", format)) {
      text = TableText(format);
    } else if (m_configured) {
      text = m_text;
    } else if (!ServiceTable(block.m_nFunction, requestText, text, returnCode)) {
      server.Log("text-table request of function " + std::to_string(block.m_nFunction) + " without a fixture");
      return;
    }
    const std::vector<BYTE> answerBlock = MakeInfoServiceBlock(block.m_nFunction, block.m_lRequester, returnCode, text);
    ByteBuffer answer = MakeTextTableAnswerRecord(request.data(), MakeTextTableAnswerPayload(answerBlock, m_counter++));
    server.Log("text-table answer of function " + std::to_string(block.m_nFunction) + ", " +
               std::to_string(answer.size()) + " bytes");
    connection.SendRecord(std::move(answer));
  }

  void AnswerBusinessText(CSimServer& server, CSimConnection& connection, const ByteBuffer& request) {
    INT32 length = 0;
    if (request.size() >= BUSINESS_TEXT_OFFSET) std::memcpy(&length, request.data() + 26, 4);
    if (length < 0 || size_t(length) > request.size() - std::min<size_t>(request.size(), BUSINESS_TEXT_OFFSET)) {
      server.Log("business text too short");
      return;
    }
    const std::string text(reinterpret_cast<const char*>(request.data() + BUSINESS_TEXT_OFFSET), size_t(length));
    const std::string action = text.substr(0, text.find("\r\n"));
    std::string items;
    if (action == "Action=getservicedetail") {
      // Each column is a group with one item of its own: group|name|item|name|content.
      for (const SimColumn& c : kColumns)
        items += std::to_string(c.number) + "|" + QUtf8ToGbk(c.name) + "|" + std::to_string(c.number) + "|" +
                 QUtf8ToGbk(c.name) + "|" + QUtf8ToGbk(c.content) + "\x02";
      items = "getservicedetail=" + items;
    } else if (action == "Action=getdepartment") {
      items = std::to_string(kSimInfoDepartment) + "|" + QUtf8ToGbk("模拟营业部") + "|\x02";
      items = "getdepartment=" + items;
    } else if (action == "Action=getrankinfo") {
      // grade|name|index min|index max|year, half-year and quarter fees|commission|level|type|agreement
      for (const SimGrade& g : kGrades)
        items += std::to_string(g.number) + "|" + QUtf8ToGbk(g.name) + "|" + std::to_string(g.indexMin) + "|" +
                 std::to_string(g.indexMax) + "|" + std::to_string(g.fees[3]) + "|" + std::to_string(g.fees[2]) + "|" +
                 std::to_string(g.fees[1]) + "|" + QUtf8ToGbk(g.commission) + "|" + std::to_string(g.number) + "|1|" +
                 QUtf8ToGbk(g.agreement) + "\x02";
      items = "getrankinfo=" + items;
    } else if (action != "Action=doagreement") {
      server.Log("business text " + action + " not answered");
      return;
    }
    const std::string reply = action + "\r\nerrorno=1\r\nerrorinfo=\r\n" + (items.empty() ? "" : items + "\r\n");
    ByteBuffer answer = MakeTextTableAnswerRecord(request.data(), std::vector<BYTE>(reply.begin(), reply.end()));
    server.Log("business text answer " + action);
    connection.SendRecord(std::move(answer));
  }

  // The value of a request field by name.
  static std::string RequestValue(const std::string& requestText, const std::string& name) {
    const auto fields = Fields(requestText);
    if (fields.size() < 2) return {};
    const size_t count = size_t(std::max(0, std::atoi(fields[0].c_str())));
    for (size_t i = 0; i < count && 2 + i < fields.size(); ++i)
      if (fields[2 + i] == name && 2 + count + i < fields.size()) return fields[2 + count + i];
    return {};
  }

  bool ServiceTable(SHORT function, const std::string& requestText, std::string& text, INT32& returnCode) {
    const std::string user = RequestValue(requestText, "vc_user_no");
    if (user == "refused") {
      returnCode = -1;
      text = Table({"error_no", "error_info"}, {{"-101", "该用户未开通资讯服务"}});
      return true;
    }
    switch (function) {
      case 20012: {
        std::vector<std::vector<std::string>> rows;
        for (const SimGrade& g : kGrades)
          rows.push_back({"10000", std::to_string(g.number), "1", "3", g.name, std::to_string(g.indexMax),
                          std::to_string(g.indexMin), std::to_string(g.fees[0]), std::to_string(g.fees[1]),
                          std::to_string(g.fees[2]), std::to_string(g.fees[3]), "0", g.agreement, g.commission,
                          std::to_string(g.number)});
        text = Table({"l_depart_no", "l_rank_no", "c_index_type", "l_rank_type", "vc_rank_name", "en_index_max",
                      "en_index_min", "en_rank_fee", "en_rank_fee1", "en_rank_fee2", "en_rank_fee3", "l_rank_ts",
                      "vc_agreement", "en_commision", "l_level"},
                     rows);
        return true;
      }
      case 20037: {
        std::vector<std::vector<std::string>> rows;
        for (const SimGrade& g : kGrades)
          for (const SimColumn& c : kColumns)
            rows.push_back({"10000", std::to_string(g.number), g.name, std::to_string(c.number),
                            std::to_string(c.access[g.number - 1]), c.name, "", c.site, "1", c.content});
        text = Table({"l_depart_no", "l_rank_no", "vc_rank_name", "l_service_no", "l_title", "vc_service_name",
                      "vc_kind_link", "vc_service_site", "vc_service_type", "vc_service_content"},
                     rows);
        return true;
      }
      case 20018:
      case 20054: {
        std::vector<std::vector<std::string>> rows;
        for (const SimColumn& c : kColumns)
          if (function == 20018)
            rows.push_back({std::to_string(c.number), c.site, c.name, "1", c.content, "09:30", "quelbo-sim", "", "0"});
          else
            rows.push_back({std::to_string(c.number), c.site, c.name, "1", c.content, "0", "3", "1"});
        text = function == 20018 ? Table({"l_service_no", "vc_service_site", "vc_service_name", "vc_service_type",
                                          "vc_service_content", "vc_send_time", "vc_sources", "vc_link", "l_color"},
                                         rows)
                                 : Table({"l_service_no", "vc_service_site", "vc_service_name", "vc_service_type",
                                          "vc_service_content", "l_color", "l_crc_zx", "l_title"},
                                         rows);
        return true;
      }
      case 20056:
        // The columns of the function, then what the terminal also keeps of its user: the
        // current grade's name, the report service's host, limits, counts and column rights.
        text = Table({"l_depart_no", "vc_user_no", "vc_user_name", "vc_depart_name", "l_open_star", "l_date_zx",
                      "l_hq_depart", "l_getzx_count", "l_getzx_date", "vc_remind_info", "l_pass", "l_falg",
                      "l_zb_appliction", "l_vip_appliction", "vc_rank_no", "vc_applicate_rank", "vc_rank_name",
                      "vc_web_host", "l_publisher_key", "l_report_limit", "l_report_count", "l_stock_limit",
                      "l_stock_count", "l_rights_switch", "vc_column_rights", "l_grade_column", "l_item_request"},
                     {{"10000", user.empty() ? "tester" : user, "模拟用户", "模拟营业部", "1", "20260101", "10000", "0",
                       "0", "", "1", "1098907648", "1", "1", "1", "金卡会员\r\n银卡会员\r\n", "普通会员",
                       m_webHost, "88", "50", "20", "10", "20", "1", "101:1;102:1;201:1;202:0", "1", "0"}});
        return true;
      case 20027:
        text = Table({"l_company_no", "l_depart_no", "vc_branch_no", "vc_region_no", "vc_depart_name", "vc_manager",
                      "vc_address", "vc_tel_no", "vc_summary", "l_realcellindex"},
                     {{"1", "10000", "001", "01", "模拟营业部", "张经理", "模拟路1号", "01012345678", "", "0"}});
        return true;
      case 20003:
        text = Table({"vc_operator_no", "vc_operator_name", "l_depart_no", "c_operator_kind", "c_status",
                      "l_registe_date", "l_cancel_date", "vc_passwords", "l_login_times", "l_modipwd_date"},
                     {{"op1", "值班编辑", "10000", "1", "0", "20250101", "0", "", "12", "20250101"}});
        return true;
      case 20061:
        text = Table({"c_func_type", "vc_operator_no", "l_service_no", "vc_operator_name", "vc_service_name"},
                     {{"0", "op1", "101", "值班编辑", "盘中提示"}});
        return true;
      case 20020:
        text = Table({"l_depart_no", "vc_operator_no", "vc_operator_name", "c_status"},
                     {{"10000", RequestValue(requestText, "vc_operator_no"), "值班编辑", "0"}});
        return true;
      case 20105:
        text = Table({"l_reservation_no", "vc_reservation_name", "vc_comments"},
                     {{"301", "专家一对一", "专家按约定时间与您联系"}, {"302", "新股申购提醒", "新股申购日前一天提醒您"}});
        return true;
      case 20111: {
        // The highest grade whose index range the figure reaches; nothing for an unknown figure.
        const double figure = std::atof(RequestValue(requestText, "en_index").c_str());
        std::string rank;
        for (const SimGrade& g : kGrades)
          if (figure >= g.indexMin) rank = g.name;
        text = Table({"vc_answer", "vc_applicate_rank"}, {{figure < 0 ? "" : "1", figure < 0 ? "" : rank}});
        return true;
      }
      case 20030: text = Result("申请已受理，等待审核"); return true;
      case 20098: text = Result("感谢您的意见"); return true;
      case 20100: text = Result("预约已登记"); return true;
      case 20096: text = Result(""); return true;
      default: return false;
    }
  }

  bool m_configured = false;
  std::string m_text;
  std::string m_dir;
  std::string m_webHost = "http://127.0.0.1";
  UINT32 m_counter = 0x51A7;
};

}  // namespace

QUELBO_SIM_MODULE(CSimTextTable, "--text-table", "--text-table-dir");
