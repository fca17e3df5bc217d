// The communication monitor logging 20,000 received records (each described, coloured and
// counted; the log is cut on the way, as it would be on a busy connection), beside the
// reference: the same number of lines of the same length appended to a bare rich edit
// control, with the same cut. The "ratio" counter is the monitor's time over the reference's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "commlib/windows/CommMonitor.h"
#include "commlib/windows/DlgCommStatus.h"

namespace {

constexpr int kRecords = 20000;
constexpr long kCutAbove = 125000;
constexpr long kCutLength = 50000;

using Clock = std::chrono::steady_clock;

// A received minute-chart answer: its type, a sequence byte, and a body.
std::vector<BYTE> MakeRecord() {
  std::vector<BYTE> r(64, 0);
  r[0] = 0x01, r[1] = 0x03;
  return r;
}

double MonitorSeconds(CWnd& owner) {
  RegisterCommStatusWindow();
  CCommMonitor::Show(nullptr, "", nullptr);
  auto* dialog = static_cast<CDlgCommStatus*>(CWnd::FromHandlePermanent(CCommMonitor::Window()));
  std::vector<BYTE> record = MakeRecord();
  const UINT message = RegisterWindowMessage(kCommDataMessageName);
  auto t0 = Clock::now();
  for (int i = 0; i < kRecords; ++i) {
    CommNotify n{36, reinterpret_cast<QEVHANDLE>(0x1234), COMM_RECEIVED, 0x102, COMM_COMPLETE, nullptr, 0,
                 static_cast<DWORD>(record.size()), static_cast<DWORD>(record.size()), record.data()};
    dialog->SendMessage(message, reinterpret_cast<WPARAM>(owner.m_hWnd), reinterpret_cast<LPARAM>(&n));
  }
  double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  CCommMonitor::Close();
  return seconds;
}

// The reference: the bare control, the same count of lines of about the same length.
double ReferenceSeconds() {
  LoadLibrary("Riched20.dll");
  HWND edit = CreateWindowEx(0, "RichEdit20A", "", WS_POPUP | WS_VISIBLE | ES_MULTILINE, 0, 0, 400, 300, nullptr,
                             nullptr, nullptr, nullptr);
  SendMessage(edit, EM_EXLIMITTEXT, 0, 16 * 1024 * 1024);
  const std::string lines[] = {"\xBD\xD3\xCA\xD5\xBF\xAA\xCA\xBC\t(0)(0x301) \"\xB7\xD6\xCA\xB1\xD7\xDF\xCA\xC6\"\r\n",
                               "\xBD\xD3\xCA\xD5\xCD\xEA\xB3\xC9\t64\t64\xA1\xA3\r\n"};
  auto t0 = Clock::now();
  for (int i = 0; i < kRecords; ++i) {
    for (const std::string& line : lines) {
      long length = GetWindowTextLength(edit);
      if (length > kCutAbove) {
        SendMessage(edit, EM_SETSEL, 0, kCutLength);
        SendMessage(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(""));
        length = GetWindowTextLength(edit);
      }
      SendMessage(edit, EM_SETSEL, length, length);
      SendMessage(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
    }
  }
  double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  DestroyWindow(edit);
  return seconds;
}

void BM_MonitorLogs20000Records(benchmark::State& state) {
  CWnd owner;
  owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
  double monitor = 0, reference = 0;
  for (auto _ : state) {
    monitor += MonitorSeconds(owner);
    reference += ReferenceSeconds();
  }
  owner.DestroyWindow();
  const double n = static_cast<double>(state.iterations());
  state.counters["monitor_ms"] = monitor / n * 1e3;
  state.counters["reference_ms"] = reference / n * 1e3;
  state.counters["ratio"] = monitor / reference;
}
BENCHMARK(BM_MonitorLogs20000Records)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
