/*
 * Hosts a browser control in a real window, gives it pages from a temporary folder or a loopback
 * server, and waits for the events it reports. Those events become text lines and counters in
 * EventLog; Go and WaitDocuments hand WaitFor a condition on that log, and WaitFor pumps messages
 * until it holds. Both servers run Serve on a thread of their own, started last in the constructor
 * and joined in the destructor, and share their state with the test under a mutex.
 */
#include "BrowserTestUtil.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "platform/backend/headless/HeadlessBackend.h"

// The post is copied by length, so zero bytes in it survive; a null target or headers becomes
// empty. *cancel keeps the caller's value unless cancelBefore is set.
void EventLog::BeforeNavigate2(CWebBrowser2*, LPCSTR url, DWORD, LPCSTR target, const CByteArray& post,
                               LPCSTR headers, BOOL* cancel) {
  lastPost.assign(reinterpret_cast<const char*>(post.GetData()), static_cast<size_t>(post.GetSize()));
  lastHeaders = headers ? headers : "";
  lastTarget = target ? target : "";
  lines.push_back(std::string("Before ") + url + (lastPost.empty() ? "" : " post=" + lastPost));
  if (cancelBefore) *cancel = TRUE;
}

void EventLog::NewWindow2(CWebBrowser2** pp, BOOL* cancel) {
  lines.push_back("NewWindow");
  *pp = newWindowAnswer;
  *cancel = newWindowCancel;
}

void EventLog::NavigateError(CWebBrowser2*, LPCSTR url, LPCSTR, DWORD status, BOOL* cancel) {
  char code[16];
  // Hexadecimal: status 404 is logged as 194. A 32-bit value needs at most eight digits, so the
  // buffer suffices.
  std::snprintf(code, sizeof code, "%X", status);
  lines.push_back(std::string("Error ") + url + " " + code);
  if (cancelError) *cancel = TRUE;
}

static LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SIZE) {
    // The constructor creates the control with this child id. A size message can come before the
    // control exists, hence the check.
    if (CWebBrowser2* b = CWebBrowser2::FromHandle(GetDlgItem(hwnd, AFX_IDW_PANE_FIRST)))
      MoveWindow(b->GetSafeHwnd(), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

BrowserHost::BrowserHost(int w, int h) {
  // A class name can be registered once per process, so the first host does it and later ones
  // reuse it.
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = "BrowserTestHost";
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    return RegisterClass(&wc) != 0;
  }();
  (void)registered;
  RECT rc{0, 0, w, h};
  top = CreateWindowEx(0, "BrowserTestHost", "host", WS_POPUP | WS_VISIBLE, 50, 50, w, h, nullptr, nullptr, nullptr,
                       nullptr);
  browser = CWebBrowser2::Create(WS_CHILD | WS_VISIBLE, rc, top, AFX_IDW_PANE_FIRST);
  // Listening starts before the first pump, so events raised during it are logged.
  if (browser) browser->Advise(&log);
  PumpUntilIdle();
}

BrowserHost::~BrowserHost() {
  // Detached first, so that events raised by the teardown no longer reach the log, which dies with
  // this object.
  if (browser) browser->Unadvise(&log);
  DestroyWindow(top);
  PumpUntilIdle();
}

bool BrowserHost::WaitDocuments(int count, DWORD ms) {
  // Counts from the creation of the host, not from this call: after one document, waiting for the
  // next takes a count of 2.
  return WaitFor([&] { return log.documents >= count; }, ms);
}

// True means the load ended, not that a document arrived; false means the wait timed out. Both
// marks are taken before Navigate, so events raised inside that call count too.
bool BrowserHost::Go(const std::string& url) {
  int before = log.documents;
  size_t lines = log.lines.size();
  browser->Navigate(url.c_str());
  return WaitFor(
      [&] {
        if (log.documents > before) return true;
        // A cancelled load ends with DownloadComplete and no document.
        for (size_t i = lines; i < log.lines.size(); ++i)
          if (log.lines[i] == "DownloadComplete" && !browser->GetBusy()) return true;
        return log.cancelBefore && log.lines.size() > lines;
      },
      10000);
}

bool WaitFor(const std::function<bool()>& done, DWORD ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    // Pumping comes before the test, so even a wait of 0 ms handles messages and checks once.
    PumpUntilIdle(50);
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

TempDir::TempDir() {
  char tmpl[] = "/tmp/quelbo_html_XXXXXX";
  // mkdtemp fills in the X characters in place, so the template must be a writable array.
  path = mkdtemp(tmpl);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::string p = path + "/" + name;
  FILE* f = std::fopen(p.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return p;
}

std::string Gbk(const std::string& utf8) { return QUtf8ToGbk(utf8); }

HttpFixture::HttpFixture() {
  m_fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port; getsockname reads it back for Url.
  a.sin_port = 0;
  bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  listen(m_fd, 16);
  socklen_t len = sizeof a;
  getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
  m_port = ntohs(a.sin_port);
  m_thread = std::thread([this] { Serve(); });
}

HttpFixture::~HttpFixture() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  // Makes the blocked accept fail, which is how Serve returns and the join can finish.
  shutdown(m_fd, SHUT_RDWR);
  close(m_fd);
  m_thread.join();
}

std::string HttpFixture::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void HttpFixture::Set(const std::string& path, Answer a) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_routes[path] = std::move(a);
}

std::vector<HttpFixture::Request> HttpFixture::Requests() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests;
}

void HttpFixture::Serve() {
  for (;;) {
    int c = accept(m_fd, nullptr, nullptr);
    if (c < 0) return;
    std::string in;
    char buf[4096];
    size_t headEnd = std::string::npos;
    size_t want = 0;
    for (;;) {
      ssize_t n = recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      in.append(buf, static_cast<size_t>(n));
      if (headEnd == std::string::npos) {
        headEnd = in.find("\r\n\r\n");
        if (headEnd == std::string::npos) continue;
        std::string low = in.substr(0, headEnd);
        for (char& ch : low) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        size_t cl = low.find("content-length:");
        // The name with its colon is 15 characters long, and stoul skips the space after it. With
        // headEnd 60 and a length of 5, reading stops at 69 bytes.
        want = cl == std::string::npos ? 0 : std::stoul(low.substr(cl + 15));
      }
      if (in.size() >= headEnd + 4 + want) break;
    }
    // Stays empty if the client closes before its headers are complete, but is still recorded.
    Request r;
    size_t sp1 = in.find(' '), sp2 = in.find(' ', sp1 + 1);
    if (sp1 != std::string::npos && sp2 != std::string::npos && headEnd != std::string::npos) {
      r.method = in.substr(0, sp1);
      r.target = in.substr(sp1 + 1, sp2 - sp1 - 1);
      r.headers = in.substr(0, headEnd);
      r.body = in.substr(headEnd + 4);
    }
    Answer a{404, "text/html", "<html><body>not here</body></html>"};
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_requests.push_back(r);
      // The query is left out of the lookup: /a?x=1 finds the route /a, while the recorded target
      // keeps it all.
      std::string path = r.target.substr(0, r.target.find('?'));
      auto it = m_routes.find(path);
      if (it != m_routes.end()) a = it->second;
    }
    std::string out = "HTTP/1.1 " + std::to_string(a.status) + " X\r\nContent-Type: " + a.contentType +
                      "\r\nContent-Length: " + std::to_string(a.body.size()) + "\r\nConnection: close\r\n\r\n" + a.body;
    // MSG_NOSIGNAL turns a client that has already gone into an error return instead of a SIGPIPE
    // that would end the process.
    send(c, out.data(), out.size(), MSG_NOSIGNAL);
    close(c);
  }
}

StallingServer::StallingServer() {
  m_fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  listen(m_fd, 16);
  socklen_t len = sizeof a;
  getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
  m_port = ntohs(a.sin_port);
  if (pipe(m_wake) != 0) m_wake[0] = m_wake[1] = -1;
  m_thread = std::thread([this] { Serve(); });
}

StallingServer::~StallingServer() {
  // The byte makes the wake pipe readable, which ends the endless poll in Serve before the join.
  if (m_wake[1] >= 0 && write(m_wake[1], "x", 1) < 0) {}
  m_thread.join();
  close(m_fd);
  if (m_wake[0] >= 0) close(m_wake[0]), close(m_wake[1]);
}

std::string StallingServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

int StallingServer::Accepted() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_accepted;
}

int StallingServer::ClosedByClient() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_closed;
}

void StallingServer::Serve() {
  std::vector<int> open;
  for (;;) {
    // Rebuilt each round: slot 0 is the wake pipe, slot 1 the listener, clients follow from 2. A
    // client accepted now is polled from the next round on.
    std::vector<pollfd> fds{{m_wake[0], POLLIN, 0}, {m_fd, POLLIN, 0}};
    for (int c : open) fds.push_back({c, POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0) continue;
    if (fds[0].revents) break;
    if (fds[1].revents & POLLIN) {
      int c = accept(m_fd, nullptr, nullptr);
      if (c >= 0) {
        open.push_back(c);
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_accepted;
      }
    }
    for (size_t i = 2; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      char buf[4096];
      if (recv(fds[i].fd, buf, sizeof buf, 0) > 0) continue;  // the request: read and never answered
      close(fds[i].fd);
      // Erasing here leaves the loop intact, since it walks fds, a separate list.
      open.erase(std::find(open.begin(), open.end(), fds[i].fd));
      std::lock_guard<std::mutex> lock(m_mutex);
      ++m_closed;
    }
  }
  // Connections still open at shutdown are closed without being counted in m_closed.
  for (int c : open) close(c);
}
