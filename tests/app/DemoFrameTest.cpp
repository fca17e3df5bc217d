// The demo frame's menu driven by keys: each item opens its dialog, the dialog's answer
// shows in the frame, and "exit" ends the frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/DemoFrame.h"
#include "app/res/resource.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/dialogs/FileDialogApi.h"
#include "tests/platform_dialogs/DialogTestUtil.h"

namespace {

// The frame, answering the dialogs its commands open: each one gets the next step, and
// its caption is kept.
class CScriptedFrame : public CDemoFrame {
 public:
  std::function<void(HWND)> step;
  std::vector<std::string> captions;

 protected:
  afx_msg LRESULT OnEnterIdle(WPARAM wParam, LPARAM lParam) {
    HWND dialog = reinterpret_cast<HWND>(lParam);
    if (wParam != MSGF_DIALOGBOX || dialog == seen_) return 0;
    seen_ = dialog;
    char caption[64] = "";
    ::GetWindowText(dialog, caption, sizeof caption);
    captions.push_back(caption);
    if (step) step(dialog);
    else ::EndDialog(dialog, IDCANCEL);
    ::PostMessage(dialog, WM_NULL, 0, 0);
    return 0;
  }
  HWND seen_ = nullptr;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CScriptedFrame, CDemoFrame)
  ON_MESSAGE(WM_ENTERIDLE, OnEnterIdle)
END_MESSAGE_MAP()

TEST(DemoFrame, MenuItemsChosenByKeysOpenTheirDialogs) {
  char folder[MAX_PATH] = "";
  GetCurrentDirectory(sizeof folder, folder);
  std::string readme = QToSystemPath(QUELBO_SOURCE_DIR "/README.md");
  struct Case {
    const char* name;
    UINT menuKey, itemKey;
    const char* caption;
    std::function<void(HWND)> step;
    std::string status;  // what the frame shows afterwards
  };
  const std::vector<Case> cases = {
      {"test dialog", 'T', 'D', "\xB2\xE2\xCA\xD4\xB6\xD4\xBB\xB0\xBF\xF2", [](HWND) { Press(VK_RETURN); },  // 测试对话框
       "\xC3\xFB\xB3\xC6 \xC6\xBD\xB0\xB2\xD2\xF8\xD0\xD0 \xCA\xFD\xC1\xBF 100 \xB1\xC8\xC0\xFD 0.5\n\xCB\xA2\xD0\xC2 1 \xCD\xF8\xB8\xF1 2 \xCA\xD0\xB3\xA1 1\n\xD6\xDC\xC6\xDA 2 \xB4\xFA\xC2\xEB 000001 \xC6\xB7\xD6\xD6 0 \xBB\xAC\xBF\xE9 30"},  // 名称 平安银行 数量 100 比例 0.5\n刷新 1 网格 2 市场 1\n周期 2 代码 000001 品种 0 滑块 30
      {"test dialog cancelled", 'T', 'D', "\xB2\xE2\xCA\xD4\xB6\xD4\xBB\xB0\xBF\xF2", [](HWND) { Press(VK_ESCAPE); }, ""},  // 测试对话框
      {"open", 'F', 'O', "\xB4\xF2\xBF\xAA",  // 打开
       [&](HWND d) {
         SetDlgItemText(d, IDC_FILEDLG_NAME, readme.c_str());
         Press(VK_RETURN);
       },
       "\xB4\xF2\xBF\xAA\xA3\xBA" + readme},  // 打开：
      {"open cancelled", 'F', 'O', "\xB4\xF2\xBF\xAA", [](HWND) { Press(VK_ESCAPE); }, ""},  // 打开
      {"folder", 'F', 'D', "\xE4\xAF\xC0\xC0\xCE\xC4\xBC\xFE\xBC\xD0", [](HWND) { Press(VK_RETURN); }, std::string("\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xBA") + folder},  // 浏览文件夹 文件夹：
  };
  for (const Case& c : cases) {
    auto* frame = new CScriptedFrame;
    ASSERT_TRUE(frame->Create()) << c.name;
    frame->ShowWindow(SW_SHOW);
    PumpUntilIdle();
    frame->step = c.step;
    PressWith(VK_MENU, c.menuKey);
    Press(c.itemKey);
    PumpUntilIdle();
    EXPECT_EQ(frame->captions, std::vector<std::string>{c.caption}) << c.name;
    EXPECT_EQ(std::string(frame->m_strStatus), c.status) << c.name;
    EXPECT_TRUE(frame->IsWindowEnabled()) << c.name;
    frame->DestroyWindow();  // the frame deletes itself
    PumpUntilIdle();
  }
}

TEST(DemoFrame, ExitEndsTheFrame) {
  auto* frame = new CScriptedFrame;
  ASSERT_TRUE(frame->Create());
  HWND hwnd = frame->m_hWnd;
  frame->ShowWindow(SW_SHOW);
  PumpUntilIdle();
  EXPECT_NE(GetMenu(hwnd), nullptr);
  PressWith(VK_MENU, 'F');
  Press('X');
  PumpUntilIdle();
  EXPECT_FALSE(IsWindow(hwnd));
}

}  // namespace
