// How the page frame takes the failures of its connections: a refused login is shown and not
// retried, whether or not the server gave a reason; other failures are retried quietly.
#include "tests/frames/FrameTestUtil.h"

namespace frametest {

namespace {

// "登录被服务器拒绝"
const char kRefusedText[] = "\xb5\xc7\xc2\xbc\xb1\xbb\xb7\xfe\xce\xf1\xc6\xf7\xbe\xdc\xbe\xf8";

class FailureTest : public ConnectedProgram {
 protected:
  void Failed(DWORD code, const char* text) {
    CommNotify n{};
    n.size = 24;
    n.handle = handle;
    n.kind = COMM_FAILED;
    n.connectionCode = LOGIN_QUOTES;
    n.code = code;
    n.info = text;
    frame->OnCommEvent(0, &n);
  }
  UINT_PTR WatchTimer() { return GetCommDataManager()->GetEntry(CONNECTION_QUOTES)->m_nTimerId; }
};

TEST_F(FailureTest, RefusalsStopTheRetriesWithOrWithoutAReason) {
  struct Case {
    const char* name;
    DWORD code;
    const char* text;
    std::string shown;  // in the prompt window; empty: no prompt
    bool retried;
  } cases[] = {
      {"refused with a reason", 1, "closed", "closed", false},
      {"refused without a reason", 1, nullptr, kRefusedText, false},
      {"network failure", 0, nullptr, "", true},
      {"network failure with a text", 0, "busy", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GetCommDataManager()->EnableTimers(TRUE, -1, FALSE);
    ASSERT_NE(0u, WatchTimer());
    const std::string before = PromptText();
    Failed(c.code, c.text);
    EXPECT_EQ(c.retried, WatchTimer() != 0);
    if (c.shown.empty()) {
      EXPECT_EQ(before, PromptTextAfterAWhile()) << "no prompt";
    } else {
      EXPECT_TRUE(PromptShows(c.shown));
      EXPECT_EQ(CString(c.shown.c_str()), GetCommDataManager()->GetEntry(CONNECTION_QUOTES)->m_strStatusText);
    }
  }
}

}  // namespace
}  // namespace frametest
