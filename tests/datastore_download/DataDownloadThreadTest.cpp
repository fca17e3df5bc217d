#include <gtest/gtest.h>

#include "DownloadTestServer.h"
#include "controls/dialogs/QevBaseDialog.h"
#include "datastore/download/DataDownloadThread.h"
#include "datastore/res/DataDownloadIds.h"
#include "tests/platform_net/PumpUntil.h"

namespace {

// A download window without a connection of its own.
class CThreadTestDialog : public CQevBaseDialog {
 public:
  CThreadTestDialog() : CQevBaseDialog(IDD_DATA_DOWNLOAD_HIDDEN) {}
  BOOL CreateModeless() override { return Create(IDD_DATA_DOWNLOAD_HIDDEN, nullptr); }
};

}  // namespace

// A download window runs in a thread of its own, handed over as the thread's start
// argument, and the thread ends with its window. (One at a time: the headless screen's
// composition is not yet safe for windows of two threads painting at once.)
TEST(DataDownloadThread, AWindowRunsInAThreadOfItsOwnAndEndsWithIt) {
  auto* dialog = new CThreadTestDialog;
  ASSERT_NE(StartDataDownloadThread(dialog), nullptr);
  HWND hWnd = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    hWnd = dialog->m_hWnd;
    return hWnd != nullptr && ::IsWindow(hWnd) && dialog->IsModeless();
  }));
  EXPECT_NE(::GetWindowThreadProcessId(hWnd, nullptr), ::GetCurrentThreadId());

  // Closing it destroys it on its own thread, which deletes it.
  ::PostMessage(hWnd, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(hWnd); }));
}
