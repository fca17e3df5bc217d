// Answers of the servers in a page frame: the first byte picks whether the answer came on the
// quotes connection or the local store's (bit 0) and whether it is the login answer that comes
// with a connection (bit 1); the rest is the record as it arrived, compressed or not, single or
// bundled. Market initialisation answers (0x0101) go to their own worker and
// target. The other parts of the program answer as they do in it (prompts and notice windows
// are shown); received files are installed and shown as the program does; message boxes are
// answered.
#include <cstdint>
#include <vector>

#include "core/connections/QevComm.h"
#include "frames/DataSide.h"
#include "frames/KPChildFrame.h"
#include "frames/comm/ReceivedFiles.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"
#include "fuzz/FuzzWindows.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"

namespace {

struct AnswerProgram {
  CWinApp* pApp;
  CMDIFrameWnd* pMain;
  CKPChildFrame* pFrame;

  AnswerProgram() {
    fuzz::Home();
    AutoConnectDoneFlag() = 1;
    pApp = new CWinApp("AnswerFuzz");
    pMain = new CMDIFrameWnd;
    if (!pMain->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 320, 240))) __builtin_trap();
    pApp->m_pMainWnd = pMain;
    pFrame = new CKPChildFrame;
    if (!pFrame->Create(nullptr, "Page", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), pMain))
      __builtin_trap();
    fuzz::AnswerModalDialogs();
    PumpUntilIdle();
  }
};

}  // namespace

QUELBO_FUZZ_TARGET(frame_answer)(const uint8_t* data, size_t size) {
  static AnswerProgram program;
  fuzz::Input in{data, size};
  const uint8_t flags = in.Byte();
  std::vector<BYTE> answer(in.data, in.data + in.size);
  static int nOther = 0;
  CommNotify n{};
  n.size = 36;
  n.handle = (flags & 1) ? GetLocalDataHandle() : static_cast<QEVHANDLE>(&nOther);
  n.total = n.done = static_cast<DWORD>(answer.size());
  ForgetReceivedFileNotices();
  if (flags & 2) {
    n.kind = COMM_CONNECTED;
    n.info = answer.empty() ? nullptr : answer.data();
    program.pFrame->OnCommEvent(0, &n);
  } else {
    if (answer.size() >= 2 && answer[0] == 0x01 && answer[1] == 0x01) return 0;
    n.kind = COMM_RECEIVED;
    n.code = COMM_COMPLETE;
    n.data = answer.empty() ? nullptr : answer.data();
    program.pFrame->ProcessAnswer(&n);
  }
  PumpUntilIdle(2000);
  return 0;
}
