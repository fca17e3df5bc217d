// A page frame with a page view in a headless program whose boxes and dialogs are answered as a
// person would, and small helpers for files of the installation.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "chartlib/display/PublicData.h"
#include "core/base/Paths.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/securities/DragData.h"
#include "core/securities/PageParams.h"
#include "frames/commands/FrameCommands.h"
#include "frames/commands/MainCommandServices.h"
#include "frames/ReportPageCommands.h"
#include "tests/ModalAnswer.h"
#include "tests/frames/FrameTestUtil.h"

namespace cmdtest {

// A page view that records what reaches it and shows a security and page parameters.
class RecordingPage : public CViewCutPage {
 public:
  struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<Seen> seen;
  PageParams params{};
  StockRecord stock;
  BOOL hasStock = TRUE;
  int period = 0;

  // The kind the page tells and whether it shows a chart, when set (-1: as the page view
  // works it out).
  int pageKind = -1;
  int chartPage = -1;

  PageParams* GetPageParams() override { return &params; }
  int GetPageKind(const PageParams* pParams) override {
    return pageKind >= 0 && !pParams ? pageKind : CViewCutPage::GetPageKind(pParams);
  }
  BOOL IsChartPage() override { return chartPage >= 0 ? chartPage : CViewCutPage::IsChartPage(); }
  StockRecord* GetCurrentStock() override { return hasStock ? &stock : nullptr; }
  int GetPeriod() override { return period; }
  // The common indicators the page lists under a separator, from 28827 on.
  std::vector<CString> commonIndicators;
  void FillCommonIndicatorMenu(CMenu* pMenu) override {
    if (commonIndicators.empty()) return;
    pMenu->AppendMenu(MF_SEPARATOR);
    UINT nId = 28827;
    for (const CString& name : commonIndicators) pMenu->AppendMenu(MF_STRING, nId++, name);
  }
  std::vector<Seen> Of(UINT message) const {
    std::vector<Seen> out;
    for (const Seen& s : seen)
      if (s.message == message) out.push_back(s);
    return out;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND || message == WM_KEYDOWN || message == WM_LBUTTONDBLCLK || message == WM_USER + 101 ||
        message == WM_REPORT_SHOW_MARKET) {
      seen.push_back({message, wParam, lParam});
      return 0;
    }
    return CViewCutPage::WindowProc(message, wParam, lParam);
  }
};

// A page frame that keeps the requests it is asked to send.
class RecordingFrame : public CKPChildFrame {
 public:
  struct Sent {
    std::vector<BYTE> bytes;
    int flags, kind;
  };
  std::vector<Sent> sent;
  std::vector<std::pair<WPARAM, LPARAM>> jobs;  // "Compile Data"
  LRESULT OnCompileData(WPARAM w, LPARAM l) override {
    jobs.push_back({w, l});
    return 0;
  }
  // "Compile Drag Data" kept instead of handled: the code and, for 4096, the security's code,
  // else the record's text.
  bool keepDrags = false;
  std::vector<std::pair<WPARAM, std::string>> drags;
  LRESULT OnCompileDragData(WPARAM w, LPARAM l) override {
    if (!keepDrags) return CKPChildFrame::OnCompileDragData(w, l);
    std::string code;
    if (w == 4096 && l) code = reinterpret_cast<const DragData*>(l)->stock.GetCode().GetString();
    else if (l && w >= 4097) code = reinterpret_cast<const DragData*>(l)->text;
    drags.push_back({w, code});
    return 0;
  }
  void SendRequest(const void* p, int n, int flags, int kind) override {
    const auto* b = static_cast<const BYTE*>(p);
    sent.push_back({std::vector<BYTE>(b, b + n), flags, kind});
  }
};

class CommandProgram : public frametest::PageProgram {
 protected:
  void SetUp() override {
    PageProgram::SetUp();
    CloseFrameCommands();
    frame = new RecordingFrame;
    ASSERT_TRUE(frame->Create(nullptr, "Page", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), main));
    frames.push_back(frame);
    main->target = frame;
    page = new RecordingPage;
    ASSERT_TRUE(page->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), frame, 1));
    frame->SetActiveView(page, FALSE);
    ASSERT_EQ(page, frame->GetCurrentCutPage());
    page->stock.m_Key.Set(0x1101, "600000");
    if (CPublicData* data = GetPublicData()) {
      savedOptions[0] = data->m_dwOptionFlags[0];
      savedOptions[1] = data->GetExRightsViewFlags();
      data->m_dwOptionFlags[0] = 0;
      data->SetExRightsViewFlags(0);
    }
  }
  void TearDown() override {
    if (CPublicData* data = GetPublicData()) {
      data->m_dwOptionFlags[0] = savedOptions[0];
      data->SetExRightsViewFlags(savedOptions[1]);
    }
    CloseFrameCommands();
    PageProgram::TearDown();
  }
  void Command(UINT id) { frame->SendMessage(WM_COMMAND, id, 0); }
  DWORD Options() { return GetPublicData()->m_dwOptionFlags[0]; }
  DWORD ViewFlags() { return GetPublicData()->GetExRightsViewFlags(); }

  // Every box or dialog a test does not expect fails it (and is closed with Esc).
  ModalAnswer boxes{0};
  RecordingFrame* frame = nullptr;
  RecordingPage* page = nullptr;
  DWORD savedOptions[2] = {0, 0};
};

// The step of an answer that finds the dialog object of the box, of the kind T, and runs check
// on it before the box is answered.
template <class T>
ModalAnswer::Step DialogOf(std::function<void(T&)> check = {}) {
  return [check](HWND box) {
    T* pDialog = dynamic_cast<T*>(CWnd::FromHandlePermanent(box));
    if (!pDialog) {
      char caption[128] = "";
      ::GetWindowText(box, caption, sizeof caption);
      ADD_FAILURE() << "another dialog came up: " << caption;
      return;
    }
    if (check) check(*pDialog);
  };
}

// The first top-level window whose title holds the text, of any thread; null when none.
inline HWND FindTopWindow(const char* pszPart) {
  struct Search {
    const char* part;
    HWND found;
  } search{pszPart, nullptr};
  ::EnumWindows(
      [](HWND hwnd, LPARAM l) -> BOOL {
        auto* p = reinterpret_cast<Search*>(l);
        char title[256] = "";
        ::GetWindowText(hwnd, title, sizeof title);
        if (!std::strstr(title, p->part)) return TRUE;
        p->found = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A version server on the loopback: it keeps the path of every request and answers that there
// is no such file.
class VersionServer {
 public:
  VersionServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      ADD_FAILURE() << "no loopback port";
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~VersionServer() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }
  VersionServer(const VersionServer&) = delete;
  VersionServer& operator=(const VersionServer&) = delete;

  std::string Url(const char* pszPath) const { return "http://127.0.0.1:" + std::to_string(port_) + pszPath; }
  std::vector<std::string> Paths() const {
    std::lock_guard<std::mutex> guard(lock_);
    return paths_;
  }

 private:
  void Serve() {
    for (int client; (client = ::accept(listener_, nullptr, nullptr)) >= 0; ::close(client)) {
      std::string request;
      char buffer[1024];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, size_t(n));
      }
      // "GET /path HTTP/1.1"
      const size_t first = request.find(' '), second = request.find(' ', first + 1);
      {
        std::lock_guard<std::mutex> guard(lock_);
        paths_.push_back(second == std::string::npos ? request : request.substr(first + 1, second - first - 1));
      }
      static const char kReply[] = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      ::send(client, kReply, sizeof kReply - 1, MSG_NOSIGNAL);
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex lock_;
  std::vector<std::string> paths_;
};

// A command-update double that keeps what the handler set.
struct ItemProbe : CCmdUI {
  int enabled = -1, checked = -1, radio = -1;
  CString text;
  bool textSet = false;
  void Enable(BOOL on) override { enabled = on ? 1 : 0; }
  void SetCheck(int n) override { checked = n; }
  void SetRadio(BOOL on) override { radio = on ? 1 : 0; }
  void SetText(LPCSTR t) override {
    text = t;
    textSet = true;
  }
};

// Two markets with one security each: 0x1101 600000 and 0x1201 000001 (FreeAllMarketInfos
// forgets them).
inline void AddTwoTestMarkets() {
  FreeAllMarketInfos();
  const struct {
    WORD market, sub;
    const char* code;
  } rows[] = {{0x1100, 0x1101, "600000"}, {0x1200, 0x1201, "000001"}};
  for (const auto& row : rows) {
    auto* m = new MarketInfo(row.market);
    m->m_nSubTypeCount = 1;
    m->m_SubTypes[0].m_wType = row.sub;
    m->m_SubTypes[0].m_nStockCount = 1;
    m->ResizeStockArray(1);
    StockRecord* r = m->GetStockAt(0);
    r->m_Key.Set(row.sub, row.code);
    m->AddStockToIndexes(r->GetCode(), "S", "", 0);
    AddMarketInfo(m);
  }
}

// A whole file of the installation by its program path ("" when missing).
std::string ReadProgramFile(const CString& path);
void WriteProgramFile(const CString& path, const std::string& bytes);

}  // namespace cmdtest
