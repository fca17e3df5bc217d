// The notice windows (the notice window, the latest notice and the "信息速递" pop-up) and the
// program's resources of the tip of the day and the splitter bars.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PageTestUtil.h"
#include "app/res/resource.h"
#include "views/info/DlgPrompt.h"
#include "info/web/DlgAutoInfoPrompt.h"
#include "app/startup/prompts/DlgTip.h"
#include "frames/DataSide.h"
#include "frames/DataSideServices.h"
#include "frames/LocalDataInterface.h"
#include "frames/comm/ReceivedFiles.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

class NoticeWindows : public PageProgram {
 protected:
  void TearDown() override {
    CloseNoticeWindows();
    PageProgram::TearDown();
  }
};

TEST_F(NoticeWindows, ANoticeWindowWithoutTextRefusesToShow) {
  for (bool modeless : {false, true}) {
    CDlgPrompt* owner = nullptr;
    auto* prompt = new CDlgPrompt(m_pMain, "", modeless ? &owner : nullptr);
    owner = prompt;
    ASSERT_TRUE(prompt->Create());
    EXPECT_FALSE(prompt->ShowWindow(SW_SHOW)) << modeless;
    EXPECT_FALSE(prompt->IsWindowVisible()) << modeless;
    prompt->SetNoticeText("server notice");
    prompt->ShowWindow(SW_SHOW);
    EXPECT_TRUE(prompt->IsWindowVisible()) << modeless;
    const HWND hWnd = prompt->GetSafeHwnd();
    // Closing a modeless notice ends it (it deletes itself and clears the owner's pointer);
    // a notice without an owner only hides.
    prompt->SendMessage(WM_CLOSE);
    if (modeless) {
      EXPECT_FALSE(::IsWindow(hWnd));
      EXPECT_EQ(nullptr, owner);
    } else {
      EXPECT_TRUE(::IsWindow(hWnd));
      EXPECT_FALSE(prompt->IsWindowVisible());
      prompt->DestroyWindow();
      delete prompt;
    }
  }
}

TEST_F(NoticeWindows, TheLatestNoticeIsOneWindowOverTheNoticeFile) {
  const char first[] = "first notice";
  CDlgHtmlNews* window = ShowLatestNoticeWindow(m_pMain, first, 5);
  ASSERT_NE(nullptr, window);
  EXPECT_TRUE(window->IsWindowVisible());
  EXPECT_EQ(CDlgPrompt::GetNoticeFilePath(), window->GetAddress());
  EXPECT_EQ(window, ShowLatestNoticeWindow(m_pMain, "second", 6));
  CloseNoticeWindows();
  EXPECT_EQ(nullptr, CDlgHtmlNews::s_pWindow);
}

// A received notice file and an info prompt with a link open their windows.
TEST_F(NoticeWindows, ReceivedNoticeFilesOpenTheirWindows) {
  // Transferred files as the server sends them: the name at 224, the length at 416, the file
  // after the 420 bytes of the header. They reach the windows on their way to the local store.
  auto transferred = [](const char* name, const std::string& file) {
    std::vector<BYTE> r(420, 0);
    r[0] = 0x05, r[1] = 0x05;
    std::memcpy(&r[224], name, std::strlen(name));
    const INT32 length = static_cast<INT32>(file.size());
    std::memcpy(&r[416], &length, 4);
    r.insert(r.end(), file.begin(), file.end());
    return r;
  };
  if (!GetLocalDataHandle()) {
    QevConnectBlock block;
    BuildLocalConnectBlock(block, m_pMain->GetSafeHwnd());
    GetLocalDataInterface()->Connect(&block);
  }
  ForgetReceivedFileNotices();
  const std::vector<BYTE> notice = transferred("Notice.cfg", std::string(40, 'n'));
  StoreAnswerLocally(notice.data(), static_cast<int>(notice.size()), 0);
  ASSERT_NE(nullptr, CDlgHtmlNews::s_pWindow);
  EXPECT_TRUE(CDlgHtmlNews::s_pWindow->IsWindowVisible());
  CloseNoticeWindows();
  const std::vector<BYTE> prompt = transferred("InfoPrompt.cfg", "K2;see www.example.com");
  StoreAnswerLocally(prompt.data(), static_cast<int>(prompt.size()), 0);
  CDlgAutoInfoPrompt* window = CDlgAutoInfoPrompt::s_pWindow;
  ASSERT_NE(nullptr, window);
  EXPECT_TRUE(window->IsLinkMode()) << "shown at the main frame's corner once there is one";
  EXPECT_EQ(CString("see www.example.com"), window->GetLinkText());
  window->DestroyWindow();
  ForgetReceivedFileNotices();
}

TEST_F(NoticeWindows, TheTipOfTheDayAndTheSplitterBarComeFromTheProgramsResources) {
  CDlgTip tip;
  ASSERT_TRUE(tip.Create(IDD_TIP, m_pMain));
  CString caption;
  tip.GetWindowText(caption);
  EXPECT_EQ(CString("\xC3\xBF\xC8\xD5\xCC\xE1\xCA\xBE"), caption);  // 每日提示
  for (int id : {IDC_TIP_FRAME, IDC_TIP_PICTURE, IDC_TIP_HEADER, IDC_TIP_TEXT, IDC_TIP_FOOTER, IDC_TIP_STARTUP,
                 IDC_TIP_MORE, IDC_TIP_NEXT, IDOK})
    EXPECT_NE(nullptr, tip.GetDlgItem(id)) << id;
  EXPECT_FALSE(tip.GetDlgItem(IDC_TIP_MORE)->IsWindowEnabled());
  tip.DestroyWindow();

  CBitmap picture;
  EXPECT_TRUE(picture.LoadBitmap(IDB_TIP));
  for (UINT id : {UINT(IDC_SPLITTER_BAR), UINT(IDC_PAGE_BOX)}) {
    HCURSOR hCursor = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(id));
    EXPECT_NE(nullptr, hCursor) << id;
    if (hCursor) ::DestroyCursor(hCursor);
  }
}

}  // namespace
