// What the tests of the web browser control share: a window to host it, a listener that
// writes the events down, files of fixture pages and a loopback HTTP server.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/html/WebBrowser.h"

// Every event as a line: "Before <url> post=<bytes>", "Complete <url>", "Document <url>",
// "Error <url> <status>", "Title <text>", "State <cmd> <0|1>", "DownloadBegin",
// "DownloadComplete", "NewWindow". Status texts only when asked for.
struct EventLog : CWebBrowserEvents {
  std::vector<std::string> lines;
  bool statusTexts = false;
  bool cancelBefore = false;      // cancel every BeforeNavigate2
  bool cancelError = false;       // cancel every NavigateError
  std::string lastPost, lastHeaders, lastTarget;
  std::vector<std::string> statuses;
  int documents = 0;
  void BeforeNavigate2(CWebBrowser2*, LPCSTR url, DWORD flags, LPCSTR target, const CByteArray& post, LPCSTR headers,
                       BOOL* cancel) override;
  void NavigateComplete2(CWebBrowser2*, LPCSTR url) override { lines.push_back(std::string("Complete ") + url); }
  void DocumentComplete(CWebBrowser2*, LPCSTR url) override {
    ++documents;
    lines.push_back(std::string("Document ") + url);
  }
  void NewWindow2(CWebBrowser2** pp, BOOL* cancel) override;
  void NavigateError(CWebBrowser2*, LPCSTR url, LPCSTR, DWORD status, BOOL* cancel) override;
  void TitleChange(LPCSTR text) override { lines.push_back(std::string("Title ") + text); }
  void StatusTextChange(LPCSTR text) override {
    statuses.push_back(text);
    if (statusTexts) lines.push_back(std::string("Status ") + text);
  }
  void CommandStateChange(long cmd, BOOL enable) override {
    lines.push_back("State " + std::to_string(cmd) + " " + std::to_string(enable ? 1 : 0));
  }
  void DownloadBegin() override { lines.push_back("DownloadBegin"); }
  void DownloadComplete() override { lines.push_back("DownloadComplete"); }
  CWebBrowser2* newWindowAnswer = nullptr;
  BOOL newWindowCancel = FALSE;
};

// A visible top-level window with a browser control filling its client area.
struct BrowserHost {
  explicit BrowserHost(int w = 400, int h = 300);
  ~BrowserHost();
  HWND top = nullptr;
  CWebBrowser2* browser = nullptr;
  EventLog log;
  // Navigates and waits until the document is complete (or an error ended the load).
  bool Go(const std::string& url);
  bool WaitDocuments(int count, DWORD ms = 10000);
  HWND Doc() const { return browser->GetDocumentWnd(); }
};

// Pumps the loop until `done` holds or `ms` passed.
bool WaitFor(const std::function<bool()>& done, DWORD ms = 10000);

// A folder of fixture files for one test, removed afterwards.
struct TempDir {
  TempDir();
  ~TempDir();
  std::string path;  // Linux path, no trailing slash
  std::string Write(const std::string& name, const std::string& bytes) const;  // returns the path
};

// An HTTP server on 127.0.0.1 that answers from a table of paths and keeps the requests.
struct HttpFixture {
  struct Answer {
    int status = 200;
    std::string contentType = "text/html";
    std::string body;
  };
  HttpFixture();
  ~HttpFixture();
  std::string Url(const std::string& path) const;
  void Set(const std::string& path, Answer a);
  // Requests as received: the request line, the headers and the body.
  struct Request {
    std::string method, target, headers, body;
  };
  std::vector<Request> Requests();

 private:
  void Serve();
  int m_fd = -1;
  int m_port = 0;
  std::thread m_thread;
  std::mutex m_mutex;
  std::map<std::string, Answer> m_routes;
  std::vector<Request> m_requests;
  bool m_stop = false;
};

// A server on 127.0.0.1 that takes connections and never answers: a stalled web load. It
// counts the connections made and those the client closed.
struct StallingServer {
  StallingServer();
  ~StallingServer();
  std::string Url(const std::string& path) const;
  int Accepted();
  int ClosedByClient();

 private:
  void Serve();
  int m_fd = -1, m_wake[2] = {-1, -1};
  int m_port = 0;
  std::thread m_thread;
  std::mutex m_mutex;
  int m_accepted = 0, m_closed = 0;
};

// A GBK page: the text given in UTF-8 is written in GBK.
std::string Gbk(const std::string& utf8);
