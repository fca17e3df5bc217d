// The provider's report web service on the simulator's web port: lists of research reports
// ("/YCPJ/YJBGByCodes.aspx") and company announcements ("/YCPJ/GSGGBycodes.aspx") of the
// securities asked for, as comma-separated text (GBK) made from the market model, and each
// report's text and attachment. The lists are what the real service sends: titles with commas
// in double quotes, a line that the service breaks in two, attachment types 0-4 and one it
// does not know (7). A list without codes is sent to the login page (302); report texts come
// in chunks, without a length.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sim/SimMarketDay.h"
#include "sim/SimServer.h"

namespace {

std::string QueryValue(const std::string& query, const std::string& name) {
  size_t at = 0;
  while (at < query.size()) {
    size_t end = query.find('&', at);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(at, end - at);
    const size_t eq = pair.find('=');
    if (eq != std::string::npos && pair.compare(0, eq, name) == 0) return pair.substr(eq + 1);
    at = end + 1;
  }
  return {};
}

std::string UrlDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += char(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      out += text[i] == '+' ? ' ' : text[i];
    }
  }
  return out;
}

std::vector<std::string> SplitCodes(const std::string& codes) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at <= codes.size()) {
    size_t end = codes.find(',', at);
    if (end == std::string::npos) end = codes.size();
    if (end > at) out.push_back(codes.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// The kinds of report the seeded lists carry, by the security's position.
const char* const kReportTopics[] = {
    "\xD2\xB5\xBC\xA8\xB5\xE3\xC6\xC0",          // 业绩点评
    "\xC9\xEE\xB6\xC8\xB1\xA8\xB8\xE6",          // 深度报告
    "\xB7\xC7\xB3\xA3\xB9\xE6\xB5\xF7\xD1\xD0",  // 非常规调研
};
const char* const kRatings[] = {"\xC2\xF2\xC8\xEB", "\xD4\xF6\xB3\xD6", "\xD6\xD0\xD0\xD4"};  // 买入 增持 中性
const char* const kAnnouncements[] = {
    "\xC4\xEA\xB6\xC8\xB1\xA8\xB8\xE6",                  // 年度报告
    "\xB6\xAD\xCA\xC2\xBB\xE1\xBE\xF6\xD2\xE9\xB9\xAB\xB8\xE6",  // 董事会决议公告
    "\xB9\xC9\xB6\xAB\xB4\xF3\xBB\xE1\xCD\xA8\xD6\xAA",  // 股东大会通知
};
const int kAttachmentTypes[] = {0, 1, 2, 3, 4, 7};

struct SimReport {
  std::string id, code, name, title, source, author, rating;
  int type = 0;
};

std::vector<SimReport> ReportsOf(CSimServer& server, const std::vector<std::string>& codes, size_t limit,
                                 bool announcements) {
  std::vector<SimReport> out;
  int n = 0;
  for (const std::string& code : codes) {
    const CSimMarketDay* day = server.Market().DayOfCode(code);
    if (!day) continue;
    for (int i = 0; i < 3 && out.size() < limit; ++i, ++n) {
      SimReport r;
      r.id = code + "-" + (announcements ? "G" : "R") + std::to_string(i);
      r.code = code;
      r.name = day->Security().name;
      // A comma inside the title makes the service quote it.
      r.title = r.name + (announcements ? std::string("\xA3\xBA") + kAnnouncements[i]  // ：
                                        : std::string(", ") + kReportTopics[i] + ", 2026");
      r.source = "Quelbo\xD1\xD0\xBE\xBF\xCB\xF9";  // 研究所
      r.author = "\xD5\xC5\xB7\xD6\xCE\xF6";        // 张分析
      r.rating = kRatings[i];
      r.type = kAttachmentTypes[n % 6];
      out.push_back(r);
    }
  }
  return out;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

// The report service's answer to a path of the web port; false when the path is not its own.
bool SimReportPage(CSimServer& server, const std::string& path, std::string& status, std::string& type,
                   std::string& body, std::string& location, bool& chunked) {
  if (path.compare(0, 6, "/YCPJ/") != 0) return false;
  const size_t q = path.find('?');
  const std::string page = path.substr(0, q);
  const std::string query = q == std::string::npos ? std::string() : path.substr(q + 1);
  type = "text/plain";
  char date[16];
  std::snprintf(date, sizeof date, "%d", int(server.Market().Universe().Date()));
  if (page == "/YCPJ/YJBGByCodes.aspx" || page == "/YCPJ/GSGGBycodes.aspx") {
    const std::vector<std::string> codes = SplitCodes(UrlDecode(QueryValue(query, "codes")));
    if (codes.empty()) {
      status = "302 Found";
      location = "/YCPJ/Login.aspx";
      body.clear();
      return true;
    }
    const int top = std::atoi(QueryValue(query, "topcount").c_str());
    const bool announcements = page == "/YCPJ/GSGGBycodes.aspx";
    const auto reports = ReportsOf(server, codes, top > 0 ? size_t(top) : 20, announcements);
    body = announcements ? "WJ,BBRQ,CODE,JC,BT,WZWJ,LX\r\n" : "WJ,BBRQ,CODE,JC,BT,CC,ZZ,PJ\r\n";
    for (size_t i = 0; i < reports.size(); ++i) {
      const SimReport& r = reports[i];
      std::string line = announcements ? r.id + "," + date + "," + r.code + "," + r.name + "," + Quoted(r.title) + "," +
                                             r.id + "A," + std::to_string(r.type)
                                       : r.id + "," + date + "," + r.code + "," + r.name + "," + Quoted(r.title) + "," +
                                             r.source + "," + r.author + "," + r.rating;
      // The service breaks its second line after the date.
      if (i == 1) line.insert(line.find(',', line.find(',') + 1) + 1, "\r\n");
      body += line + "\r\n";
    }
    status = "200 OK";
    return true;
  }
  if (page == "/YCPJ/YCPJYW.aspx" || page == "/YCPJ/GetContentWithHeader.aspx") {
    std::string id = UrlDecode(QueryValue(query, page == "/YCPJ/YCPJYW.aspx" ? "wjs" : "wj"));
    const bool attachment = QueryValue(query, "istext") == "no";
    if (attachment && !id.empty() && id.back() == 'A') id.pop_back();
    const std::string code = id.substr(0, id.find('-'));
    const CSimMarketDay* day = code.empty() ? nullptr : server.Market().DayOfCode(code);
    if (!day) return true;  // 404
    const std::string name = day->Security().name;
    if (attachment) {
      type = "application/octet-stream";
      body = "Quelbo attachment " + id + " (" + QueryValue(query, "lx") + ")\r\n" + name + "\r\n";
    } else {
      body = name + " " + id + "\r\n\r\n";
      for (int i = 0; i < 40; ++i)
        body += name + "\xB1\xBE\xC6\xDA\xD3\xAA\xD2\xB5\xCA\xD5\xC8\xEB\xCE\xC8\xB2\xBD\xD4\xF6\xB3\xA4\xA1\xA3\r\n";  // 本期营业收入稳步增长。
      chunked = true;
    }
    status = "200 OK";
    return true;
  }
  return true;  // another page of the service: 404
}
