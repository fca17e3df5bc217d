// An owner window for the notices of the library's connections: it keeps what it saw of
// each notice and lets a test react to them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "commlib/QevComm.h"
#include "commlib/wire/WireRecords.h"
#include "platform/platform.h"

// What the owner window saw of one notice.
struct Seen {
  DWORD kind, code, total, done;
  std::string text;  // failed: the reason (or "<none>")
  ByteBuffer data;   // received/sent: the record; connected: the answer
  DWORD subKind = 0;  // sent: the proxy kind
};

class Owner {
 public:
  std::vector<Seen> seen;
  std::vector<int> rawSignals;  // wParam - message of the raw signals
  std::vector<LPARAM> rawParams;
  std::function<LRESULT(const CommNotify&)> onNotice;  // the owner's reaction

  Owner() {
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = &Owner::Proc;
      wc.lpszClassName = "CommTestOwner";
      RegisterClass(&wc);
      registered = true;
    }
    hwnd = CreateWindowEx(0, "CommTestOwner", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                          this);
    SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~Owner() { DestroyWindow(hwnd); }

  HWND hwnd;

  size_t Count(DWORD kind, DWORD code) const {
    size_t n = 0;
    for (const auto& s : seen) n += s.kind == kind && s.code == code;
    return n;
  }
  const Seen* Last(DWORD kind, DWORD code) const {
    for (auto it = seen.rbegin(); it != seen.rend(); ++it)
      if (it->kind == kind && it->code == code) return &*it;
    return nullptr;
  }
  std::vector<ByteBuffer> Received() const {
    std::vector<ByteBuffer> out;
    for (const auto& s : seen)
      if (s.kind == COMM_RECEIVED && s.code == COMM_COMPLETE) out.push_back(s.data);
    return out;
  }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    static UINT commMessage = RegisterWindowMessage(kCommDataMessageName);
    if (msg != commMessage) return DefWindowProc(hwnd, msg, wParam, lParam);
    auto* self = reinterpret_cast<Owner*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    if (wParam != 0) {
      self->rawSignals.push_back(static_cast<int>(wParam - msg));
      self->rawParams.push_back(lParam);
      return 0;
    }
    const auto& n = *reinterpret_cast<const CommNotify*>(lParam);
    Seen s{n.kind, n.code, n.total, n.done, {}, {}, n.subKind};
    if (n.kind == COMM_FAILED) s.text = n.info ? static_cast<const char*>(n.info) : "<none>";
    if (n.kind == COMM_CONNECTED) s.data.assign((const BYTE*)n.info, (const BYTE*)n.info + n.total);
    if ((n.kind == COMM_RECEIVED || n.kind == COMM_SENT) && n.code == COMM_COMPLETE)
      s.data.assign(n.data, n.data + n.total);
    self->seen.push_back(s);
    return self->onNotice ? self->onNotice(n) : 0;
  }
};
