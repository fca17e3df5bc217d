// The program's quotes connection to a simulator of its own: the process-wide connection
// manager and the real communication library, started and cut as the program does. Its
// notices go to a message-only owner that hands the answers on (the page frame's part).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/connections/QevComm.h"
#include "core/connections/CommConnection.h"
#include "core/connections/CommDataManager.h"
#include "platform/platform.h"
#include "tests/platform_net/PumpUntil.h"
#include "tests/sim/SimProcess.h"

class SimQuotesConnection {
 public:
  // The simulator's arguments; it knows the user that the installation names.
  explicit SimQuotesConnection(std::vector<std::string> args = {}) : m_sim(std::move(args)) {}
  ~SimQuotesConnection() {
    Disconnect();
    GetCommDataManager()->ReleaseAll();
  }
  SimQuotesConnection(const SimQuotesConnection&) = delete;
  SimQuotesConnection& operator=(const SimQuotesConnection&) = delete;

  // Logs the quotes connection in to the simulator with the login values a page frame hands
  // the manager; true once the manager counts it connected.
  bool Connect() {
    if (!m_sim.Port()) return false;
    CCommDataManager* pManager = GetCommDataManager();
    if (!m_bStarted) {
      // The entries of an earlier page program notify a window that is gone.
      pManager->ReleaseAll();
      pManager->m_bStartTimers = 0;
      pManager->StartConnections(m_owner.Hwnd(), 0, 1, 0, 0, 0, 0, 0, FALSE, nullptr);
      m_bStarted = true;
    }
    ServerOverride login{};
    std::strcpy(login.szUser, "quelbo");
    std::strcpy(login.szPassword, "quelbo");
    std::strcpy(login.szAddress, "127.0.0.1");
    login.wPort = WORD(m_sim.Port());
    pManager->ConnectServer(CONNECTION_QUOTES, FALSE, &login, 0);
    if (PumpUntil([] { return GetConnectedConnectionCount() > 0; }, 20000)) return true;
    CCommConnection* pQuotes = pManager->GetConnection(CONNECTION_QUOTES);
    ADD_FAILURE() << "not connected: connection " << (pQuotes ? "made" : "missing") << ", handle "
                  << (pQuotes ? pQuotes->GetHandle() : nullptr) << ", linked " << (pQuotes && pQuotes->IsConnected())
                  << ", notices " << m_nNotices;
    return false;
  }
  // Every connection cut, as the connection menu's "disconnect all" does.
  void Disconnect() { GetCommDataManager()->ToggleConnection(-1, nullptr); }

  int Port() const { return m_sim.Port(); }
  // What becomes of the connection's market notices (none: they are dropped).
  std::function<void(const CommNotify&)> onNotice;

 private:
  // The owner window of the connection: the library's notices go to the manager, and the
  // market notices on to `onNotice`.
  class Owner : public CommSink {
   public:
    explicit Owner(SimQuotesConnection* pConnection) : m_pConnection(pConnection) {
      s_nMessage = ::RegisterWindowMessage(kCommDataMessageName);
      WNDCLASS wc{};
      wc.lpfnWndProc = Proc;
      wc.lpszClassName = "SimQuotesOwner";
      ::RegisterClass(&wc);
      m_hWnd = ::CreateWindowEx(0, "SimQuotesOwner", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
      ::SetWindowLongPtr(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~Owner() override { ::DestroyWindow(m_hWnd); }
    HWND Hwnd() const { return m_hWnd; }
    LRESULT OnMarketNotice(WPARAM, CommNotify* pNotify) override {
      if (pNotify && m_pConnection->onNotice) m_pConnection->onNotice(*pNotify);
      return 0;
    }

   private:
    static LRESULT CALLBACK Proc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
      auto* pOwner = reinterpret_cast<Owner*>(::GetWindowLongPtr(hWnd, GWLP_USERDATA));
      if (pOwner && message == s_nMessage && message != 0) {
        ++pOwner->m_pConnection->m_nNotices;
        return GetCommDataManager()->OnCommNotify(pOwner, wParam, lParam);
      }
      return ::DefWindowProc(hWnd, message, wParam, lParam);
    }
    static inline UINT s_nMessage = 0;
    SimQuotesConnection* m_pConnection;
    HWND m_hWnd = nullptr;
  };

  SimProcess m_sim;
  Owner m_owner{this};
  bool m_bStarted = false;
  int m_nNotices = 0;  // the library's notices taken
};
