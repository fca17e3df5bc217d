// Helpers of the chart library tests: security records, request records, a recording
// request sender and a small view object over a real window.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/views/ViewObject.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "platform/platform.h"
#include "studies/StudyViewObject.h"

namespace charttest {

inline StockRecord MakeStock(WORD type, const char* code) {
  StockRecord r;
  r.m_Key.Set(type, code);
  return r;
}

// A request record of `length` bytes (at least a header) with a type, routing byte and key.
inline BYTE* MakeRequest(WORD type, BYTE routing, WORD keyType, const char* code, int length = 28) {
  BYTE* p = NewRequestPacket(length);
  RequestHeader hdr{};
  hdr.m_wType = type;
  hdr.m_cRouting = routing;
  hdr.m_Key.Set(keyType, code);
  WriteRequestHeader(hdr, p, length);
  return p;
}

inline WORD U16(const BYTE* p) {
  WORD w;
  std::memcpy(&w, p, 2);
  return w;
}
inline INT32 I32(const BYTE* p) {
  INT32 n;
  std::memcpy(&n, p, 4);
  return n;
}

// One bundle as the plugged sender saw it.
struct SentBundle {
  std::vector<BYTE> bytes;
  int flags;
  int kind;
  // The records inside (plain form).
  std::vector<std::vector<BYTE>> Parts() const {
    std::vector<std::vector<BYTE>> parts;
    const WORD n = U16(bytes.data() + 16);
    size_t at = 18 + 2u * n;
    for (WORD i = 0; i < n; ++i) {
      const WORD len = U16(bytes.data() + 18 + 2 * i);
      parts.emplace_back(bytes.begin() + at, bytes.begin() + at + len);
      at += len;
    }
    return parts;
  }
  std::vector<WORD> PartTypes() const {
    std::vector<WORD> types;
    for (const auto& p : Parts()) types.push_back(U16(p.data()));
    return types;
  }
};

struct SubTypeSpec {
  int index;
  std::vector<const char*> codes;
};

// A market whose sub-types hold the given codes, one after the other in the array.
inline void AddMarket(WORD type, const std::vector<SubTypeSpec>& subTypes) {
  RemoveMarketInfo(type);
  auto* m = new MarketInfo(type);
  int total = 0, places = 0;
  for (const auto& s : subTypes) {
    total += (int)s.codes.size();
    places = std::max(places, s.index + 1);
  }
  m->m_nSubTypeCount = (SHORT)places;
  for (int i = 0; i < places; ++i) {
    std::snprintf(m->m_SubTypes[i].m_szName, 20, "T%d", i);
    m->m_SubTypes[i].m_wType = (WORD)(type | i);
  }
  m->ResizeStockArray((WORD)total);
  int at = 0;
  for (const auto& s : subTypes) {
    m->m_SubTypes[s.index].m_nFirstIndex = (SHORT)at;
    m->m_SubTypes[s.index].m_nStockCount = (SHORT)s.codes.size();
    for (const char* code : s.codes) {
      m->GetStockAt(at)->m_Key.Set((WORD)(type | s.index), code);
      m->AddStockToIndexes(code, code, "", at);
      ++at;
    }
  }
  AddMarketInfo(m);
}

// Plugs a recording sender in for the lifetime of the object.
class SenderCapture {
 public:
  SenderCapture() {
    SetRequestPacketSender([this](const void* p, int len, int flags, int kind) {
      const BYTE* b = static_cast<const BYTE*>(p);
      sent.push_back({std::vector<BYTE>(b, b + len), flags, kind});
      return 1;
    });
  }
  ~SenderCapture() { SetRequestPacketSender(nullptr); }
  std::vector<SentBundle> sent;
};

inline void Drain() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

// A window that answers the message boxes shown over it with OK, keeping their texts.
class BoxAnsweringWnd : public CWnd {
 public:
  std::vector<std::string> prompts;

 protected:
  afx_msg LRESULT OnEnterIdle(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
  HWND lastBox_ = nullptr;
};

// A view object over a plain window, counting redraws.
class TestView : public CStudyViewObject {
 public:
  TestView() {
    wnd.CreateEx(0, AfxRegisterWndClass(0), "view", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr);
  }
  ~TestView() override { wnd.DestroyWindow(); }
  void RedrawObject(CKPBase* pObject) override { redrawn.push_back(pObject); }
  HWND GetSafeHwnd() override { return wnd.GetSafeHwnd(); }
  CWnd* GetWindow() override { return &wnd; }
  BOOL TestHostStyle(DWORD dwStyle) override { return (style & dwStyle) != 0; }

  BoxAnsweringWnd wnd;
  DWORD style = 0;
  std::vector<CKPBase*> redrawn;
};

}  // namespace charttest
