#include <gtest/gtest.h>

#include "DownloadTestServer.h"
#include "datastore/DataDownload.h"
#include "datastore/DataDownloadTempl.h"
#include "datastore/DataDownloadThread.h"
#include "tests/platform_net/PumpUntil.h"

// Each download window runs in a thread of its own, handed over as the thread's start
// argument, and the thread ends with its window.
TEST(DataDownloadThread, WindowsRunInThreadsOfTheirOwnAndEndWithThem) {
  const int openBefore = CDataDownload::GetOpenCount();
  // Two starts at once: each thread takes its own dialog.
  auto* first = new CDataDownload(nullptr);
  auto* second = new CDataDownload(nullptr);
  ASSERT_NE(StartDataDownloadThread(first), nullptr);
  ASSERT_NE(StartDataDownloadThread(second), nullptr);
  HWND hFirst = nullptr, hSecond = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    hFirst = first->m_hWnd;
    hSecond = second->m_hWnd;
    return hFirst != nullptr && hSecond != nullptr && ::IsWindow(hFirst) && ::IsWindow(hSecond);
  }));
  EXPECT_NE(::GetWindowThreadProcessId(hFirst, nullptr), ::GetCurrentThreadId());
  EXPECT_NE(::GetWindowThreadProcessId(hFirst, nullptr), ::GetWindowThreadProcessId(hSecond, nullptr));
  EXPECT_EQ(CDataDownload::GetOpenCount(), openBefore + 2);

  // Closing a dialog destroys it on its own thread.
  ::PostMessage(hFirst, WM_COMMAND, IDCANCEL, 0);
  ::PostMessage(hSecond, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(hFirst) && !::IsWindow(hSecond); }));
  EXPECT_EQ(CDataDownload::GetOpenCount(), openBefore);
}
