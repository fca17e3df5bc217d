// The web provider of the info pages: with --http-port N the simulator also answers HTTP GET
// on 127.0.0.1:N from the market model. "/f10/<code>.htm" is the company profile of the
// security as a page (GBK), each section with a link to its plain text that the terminal
// downloads and shows as a local file; "/f10/<code>-<n>.txt" is that section's text;
// "/f10/index.htm" lists the first shares of both exchanges; "/news/list.txt" is the market's
// news as a news list and "/reader/index.htm" the page of the PDF reader; "/index.htm",
// "/download/hqhelp/help.htm" and "/service/index.htm" are the help menu's pages; "/YCPJ/" is the
// report service (SimReportService.cpp). Anything else is 404. Each request is answered and the connection closed; a request that does not come
// within a second is dropped.
#include <arpa/inet.h>
#include <sys/time.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sim/SimMarketDay.h"
#include "sim/SimServer.h"

bool SimReportPage(CSimServer& server, const std::string& path, std::string& status, std::string& type,
                   std::string& body, std::string& location, bool& chunked);

namespace {

constexpr auto kHttpPollStep = std::chrono::milliseconds(20);
constexpr int kHttpRequestWaitMs = 1000;
constexpr size_t kHttpRequestMax = 8192;
// The most time a client has to take an answer.
constexpr auto kHttpAnswerTime = std::chrono::seconds(10);

std::string HttpEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else out += c;
  }
  return out;
}

class CSimInfoHttp : public CSimModule {
 public:
  ~CSimInfoHttp() override {
    if (m_listen >= 0) ::close(m_listen);
  }

  bool Configure(const SimOptions& options, std::string& error) override {
    const auto it = options.extra.find("--http-port");
    if (it == options.extra.end()) return true;
    char* end = nullptr;
    const long port = std::strtol(it->second.c_str(), &end, 10);
    if (it->second.empty() || *end || port < 0 || port > 65535) {
      error = "--http-port wants a port number, not " + it->second;
      return false;
    }
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0 ||
        ::listen(m_listen, 16) < 0) {
      // The terminal's quotes do not need the web pages: the simulator serves on without them.
      fprintf(stderr, "quelbo-sim: cannot listen for HTTP on port %s: %s\n", it->second.c_str(), strerror(errno));
      if (m_listen >= 0) ::close(m_listen);
      m_listen = -1;
      return true;
    }
    socklen_t len = sizeof addr;
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    // stdout's first line is the quotes port, which starters read.
    fprintf(stderr, "quelbo-sim: http-port %d\n", m_port);
    m_due = std::chrono::steady_clock::now();
    return true;
  }

  void AddHandlers(CSimServer& server, std::map<WORD, Handler>&) override { m_server = &server; }

  std::chrono::steady_clock::time_point NextDue() const override {
    return m_listen >= 0 ? m_due : std::chrono::steady_clock::time_point::max();
  }

  void RunDue(std::chrono::steady_clock::time_point now) override {
    m_due = now + kHttpPollStep;
    for (int fd; (fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
      Serve(fd);
      ::close(fd);
    }
  }

 private:
  void Serve(int fd) {
    // The pages are served one after the other on the server's own thread: a client gets the
    // wait for its whole request, and for each write of the answer, however it trickles, so
    // that no client holds the quotes and the other clients for longer.
    const timeval sendLimit{kHttpRequestWaitMs / 1000, (kHttpRequestWaitMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHttpRequestWaitMs);
    std::string request;
    char buffer[1024];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < kHttpRequestMax) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      pollfd p{fd, POLLIN, 0};
      if (left <= 0 || ::poll(&p, 1, int(left)) <= 0) return;
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      request.append(buffer, size_t(n));
    }
    std::string status = "404 Not Found", type = "text/html", body = "<html><body>404</body></html>";
    std::string location;
    bool chunked = false;
    if (request.compare(0, 4, "GET ") == 0) {
      const std::string path = request.substr(4, request.find(' ', 4) - 4);
      if (!SimReportPage(*m_server, path, status, type, body, location, chunked)) Page(path, status, type, body);
      m_server->Log("http " + path + " " + status.substr(0, 3));
    }
    std::string head = std::string(chunked ? "HTTP/1.1 " : "HTTP/1.0 ") + status + "\r\nContent-Type: " + type +
                       "; charset=gb2312\r\n";
    if (!location.empty()) head += "Location: http://127.0.0.1:" + std::to_string(m_port) + location + "\r\n";
    // A chunked answer carries no length: the reader goes to its end.
    head += chunked ? std::string("Transfer-Encoding: chunked\r\n")
                    : "Content-Length: " + std::to_string(body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    std::string all = head;
    if (chunked) {
      for (size_t at = 0; at < body.size(); at += 700) {
        const std::string piece = body.substr(at, 700);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        all += size + piece + "\r\n";
      }
      all += "0\r\n\r\n";
    } else {
      all += body;
    }
    const auto sendDeadline = std::chrono::steady_clock::now() + kHttpAnswerTime;
    for (size_t sent = 0; sent < all.size();) {
      if (std::chrono::steady_clock::now() > sendDeadline) return;
      const ssize_t n = ::send(fd, all.data() + sent, all.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += size_t(n);
    }
  }

  void Page(const std::string& path, std::string& status, std::string& type, std::string& body) {
    const std::string base = "http://127.0.0.1:" + std::to_string(m_port);
    if (path == "/f10/index.htm") {
      body = "<html><head><title>F10</title></head><body>";
      int n = 0;
      for (const StockKey& key : m_server->Market().Universe().AllKeys()) {
        const WORD exchange = key.m_wMarketType & 0xFF00;
        if ((exchange != 0x1100 && exchange != 0x1200) || (key.m_wMarketType & 0xF) != 1 || n++ >= 20) continue;
        const std::string code = SimCodeOfKey(key);
        const CSimMarketDay* day = m_server->Market().Day(key);
        body += "<P><a href=\"" + base + "/f10/" + code + ".htm\">" + code + " " +
                HttpEscape(day ? day->Security().name : "") + "</a></P>";
      }
      body += "</body></html>";
      status = "200 OK";
      return;
    }
    if (path == "/news/list.txt") {
      // The market's news as the info browser's news list: "YYYYMMDDhhmmss;title;body" and
      // the end marker with a line break, per item.
      body.clear();
      if (const CSimMarketDay* day = m_server->Market().MarketNewsDay()) {
        const auto items = day->InfoItems();
        const INT32 date = m_server->Market().Universe().Date();
        for (size_t i = 0; i < items.size(); ++i) {
          char stamp[32];
          std::snprintf(stamp, sizeof stamp, "%08d%06d", int(date), int(day->ClockTimeOf(items[i].second)));
          body += std::string(stamp) + ";" + items[i].title + ";" + day->InfoItemText(i) + "<!--NewsEnd-->\r\n";
        }
      }
      type = "text/plain";
      status = "200 OK";
      return;
    }
    if (path == "/reader/index.htm") {
      // 阅读器下载: 请从软件供应商处安装 PDF 阅读器。
      body = "<html><head><title>\xD4\xC4\xB6\xC1\xC6\xF7\xCF\xC2\xD4\xD8</title></head><body><P>"
             "\xC7\xEB\xB4\xD3\xC8\xED\xBC\xFE\xB9\xA9\xD3\xA6\xC9\xCC\xB4\xA6\xB0\xB2\xD7\xB0 PDF "
             "\xD4\xC4\xB6\xC1\xC6\xF7\xA1\xA3</P></body></html>";
      status = "200 OK";
      return;
    }
    if (HelpPage(path, base, body)) {
      status = "200 OK";
      return;
    }
    if (path.compare(0, 5, "/f10/") != 0) return;
    const std::string file = path.substr(5);
    const size_t dot = file.rfind('.');
    if (dot == std::string::npos) return;
    std::string code = file.substr(0, dot);
    const std::string ext = file.substr(dot);
    long section = -1;
    if (const size_t dash = code.find('-'); dash != std::string::npos) {
      char* end = nullptr;
      section = std::strtol(code.c_str() + dash + 1, &end, 10);
      if (*end || section < 0) return;
      code = code.substr(0, dash);
    }
    const CSimMarketDay* day = m_server->Market().DayOfCode(code);
    if (!day) return;
    const auto sections = day->ProfileSections();
    if (ext == ".txt" && section >= 0) {
      if (size_t(section) >= sections.size()) return;
      body = sections[size_t(section)].title + "\r\n\r\n" + sections[size_t(section)].text;
      type = "text/plain";
      status = "200 OK";
      return;
    }
    if (ext != ".htm" || section >= 0) return;
    body = "<html><head><title>" + HttpEscape(day->Security().name) + " F10</title></head><body><H2>" + code + " " +
           HttpEscape(day->Security().name) + "</H2>";
    for (size_t i = 0; i < sections.size(); ++i) {
      const std::string text = base + "/f10/" + code + "-" + std::to_string(i) + ".txt";
      // The link names the section's file and its type, as the info pages' attachment links do.
      body += "<H3><a href=\"" + text + "&KPINFOKPURL&" + code + "-" + std::to_string(i) + "&txt\">" +
              HttpEscape(sections[i].title) + "</a></H3>";
      const std::string& t = sections[i].text;
      body += t.compare(0, 2, "<P") == 0 || t.compare(0, 2, "<p") == 0 ? t : "<P>" + HttpEscape(t) + "</P>";
    }
    body += "</body></html>";
    status = "200 OK";
  }

  // The provider's help pages that the terminal's help menu opens: the online help, the
  // customer-service page and the home page, which leads to both.
  static bool HelpPage(const std::string& path, const std::string& base, std::string& body) {
    struct Page {
      const char* path;
      const char* title;
      const char* text;
    };
    static const Page kPages[] = {
        {"/download/hqhelp/help.htm", "\xCD\xF8\xC9\xCF\xB0\xEF\xD6\xFA",  // 网上帮助
         // 行情报价：在报价表中用上下键选择证券，回车进入分时走势，F5 在分时走势与技术分析之间切换。
         // 键盘精灵：直接键入证券代码或拼音首字母，回车打开该证券。
         "<P>\xD0\xD0\xC7\xE9\xB1\xA8\xBC\xDB\xA3\xBA\xD4\xDA\xB1\xA8\xBC\xDB\xB1\xED\xD6\xD0\xD3\xC3\xC9\xCF\xCF\xC2\xBC\xFC"
         "\xD1\xA1\xD4\xF1\xD6\xA4\xC8\xAF\xA3\xAC\xBB\xD8\xB3\xB5\xBD\xF8\xC8\xEB\xB7\xD6\xCA\xB1\xD7\xDF\xCA\xC6\xA3\xAC"
         "F5 \xD4\xDA\xB7\xD6\xCA\xB1\xD7\xDF\xCA\xC6\xD3\xEB\xBC\xBC\xCA\xF5\xB7\xD6\xCE\xF6\xD6\xAE\xBC\xE4\xC7\xD0\xBB\xBB\xA1\xA3</P>"
         "<P>\xBC\xFC\xC5\xCC\xBE\xAB\xC1\xE9\xA3\xBA\xD6\xB1\xBD\xD3\xBC\xFC\xC8\xEB\xD6\xA4\xC8\xAF\xB4\xFA\xC2\xEB\xBB\xF2"
         "\xC6\xB4\xD2\xF4\xCA\xD7\xD7\xD6\xC4\xB8\xA3\xAC\xBB\xD8\xB3\xB5\xB4\xF2\xBF\xAA\xB8\xC3\xD6\xA4\xC8\xAF\xA1\xA3</P>"},
        {"/service/index.htm", "\xBF\xCD\xB7\xFE\xD6\xD0\xD0\xC4",  // 客服中心
         // 客服热线：工作日 9:00-17:00。
         // 常见问题：连接不上主站时，请在“系统”菜单的“通讯设置”中检查主站地址与端口。
         "<P>\xBF\xCD\xB7\xFE\xC8\xC8\xCF\xDF\xA3\xBA\xB9\xA4\xD7\xF7\xC8\xD5 9:00-17:00\xA1\xA3</P>"
         "<P>\xB3\xA3\xBC\xFB\xCE\xCA\xCC\xE2\xA3\xBA\xC1\xAC\xBD\xD3\xB2\xBB\xC9\xCF\xD6\xF7\xD5\xBE\xCA\xB1\xA3\xAC"
         "\xC7\xEB\xD4\xDA\xA1\xB0\xCF\xB5\xCD\xB3\xA1\xB1\xB2\xCB\xB5\xA5\xB5\xC4\xA1\xB0\xCD\xA8\xD1\xB6\xC9\xE8\xD6\xC3\xA1\xB1"
         "\xD6\xD0\xBC\xEC\xB2\xE9\xD6\xF7\xD5\xBE\xB5\xD8\xD6\xB7\xD3\xEB\xB6\xCB\xBF\xDA\xA1\xA3</P>"},
        {"/index.htm", "Quelbo \xD6\xF7\xD2\xB3",  // Quelbo 主页
         "<P>\xBB\xB6\xD3\xAD\xCA\xB9\xD3\xC3 Quelbo \xD0\xD0\xC7\xE9\xB7\xD6\xCE\xF6\xCF\xB5\xCD\xB3\xA1\xA3</P>"},  // 欢迎使用 Quelbo 行情分析系统。
    };
    for (const Page& page : kPages) {
      if (path != page.path) continue;
      body = std::string("<html><head><title>") + page.title + "</title></head><body><H2>" + page.title + "</H2>" +
             page.text;
      if (path == "/index.htm")
        body += "<P><a href=\"" + base + kPages[0].path + "\">" + kPages[0].title + "</a> | <a href=\"" + base +
                kPages[1].path + "\">" + kPages[1].title + "</a></P>";
      body += "</body></html>";
      return true;
    }
    return false;
  }

  CSimServer* m_server = nullptr;
  int m_listen = -1;
  int m_port = 0;
  std::chrono::steady_clock::time_point m_due{};
};

}  // namespace

QUELBO_SIM_MODULE(CSimInfoHttp, "--http-port");
