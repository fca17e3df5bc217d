// The data management sheet driven through its pages: the build job by days and by dates,
// refused settings, securities added from the keyboard wizard, and the install job.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "DatastoreTestUtil.h"
#include "MaintTestUtil.h"
#include "StoreTestMarket.h"
#include "datastore/dialogs/DataSetupData.h"
#include "datastore/dialogs/DownloadData.h"
#include "datastore/download/InstallDataJob.h"
#include "datastore/download/InstallProgress.h"
#include "datastore/files/KLineTime.h"
#include "datastore/res/DataMaintainIds.h"
#include "core/securities/DragData.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "tools/analysis/DataBuildData.h"
#include "tools/res/DataBuildIds.h"
#include "tests/platform_dialogs/DialogTestUtil.h"

namespace {

using CDrivenSheet = Driven<CDownloadData>;

// The build and install controls are children of the page, while OK and Cancel belong to the
// sheet, so the steps need both handles. The result is whichever page is current at the moment of
// the call.
HWND Page(HWND sheet) { return reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }

// Checks a row with image 1 or clears it with image 0. Only LVIF_IMAGE is in the mask, so the
// row's text and item value stay as they are.
void SetImage(HWND page, int row, int image) {
  LVITEM lv{};
  lv.mask = LVIF_IMAGE;
  lv.iItem = row;
  lv.iImage = image;
  SendDlgItemMessage(page, IDC_BUILD_LIST, LVM_SETITEM, 0, LPARAM(&lv));
}

// One entry of the build list. The defaulted comparison lets a test compare whole lists in one
// EXPECT_EQ, so that an extra, missing or reordered row fails as well.
struct ListRow {
  std::string text;
  int image;
  LPARAM value;
  bool operator==(const ListRow&) const = default;
};

std::vector<ListRow> SheetRows(HWND page) {
  std::vector<ListRow> rows;
  HWND list = GetDlgItem(page, IDC_BUILD_LIST);
  const int n = int(SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char buf[64] = "";
    LVITEM lv{};
    lv.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    lv.iItem = i;
    lv.pszText = buf;
    lv.cchTextMax = sizeof buf;
    SendMessage(list, LVM_GETITEM, 0, LPARAM(&lv));
    rows.push_back({buf, lv.iImage, lv.lParam});
  }
  return rows;
}

// What a job record held while it was sent.
struct SentJob {
  // The wParam of the message, which tells a build job from an install job.
  WPARAM kind;
  WORD flags;
  std::string path;
  VkrGenerationJob generation;
};

// The spaces at both ends are part of the message, and the comparison is exact.
const std::string kBadSettings = Gbk(" 设置有误，请重新调整！ ");

// Runs the sheet over a small test market and records what it sends to the main frame. Jobs
// collect in sent_ and the message boxes of the latest run in boxes_, so a test can check both
// after the sheet is gone.
class DownloadDataSheetTest : public testing::Test {
 protected:
  void SetUp() override {
    TestHome();
    FreeAllMarketInfos();
    AddTestMarket(0x1100, 3, 600000);
    // The lParam points at a job record owned by the sender, so its fields are copied while the
    // message is being handled. Other messages are passed over.
    main_.frame->onReceive = [this](const CRecordingFrame::Received& r) {
      if (r.message != GetDownloadDataMessage()) return;
      const auto* job = reinterpret_cast<const InstallJob*>(r.lParam);
      sent_.push_back({r.wParam, job->m_wFlags, std::string(job->m_strPath), job->m_generation});
    };
    output_ = SystemPath(TestHome() + "/out.vkr");
  }
  void TearDown() override { FreeAllMarketInfos(); }

  // Runs the sheet on the build page (0) or the install page (1) with the steps.
  INT_PTR Run(UINT nPage, std::vector<ScriptedOwner::Step> steps, std::vector<ModalSteps::Step> nested = {}) {
    ScriptedOwner owner(std::move(steps));
    CDrivenSheet sheet(Gbk("数据管理").c_str(), new CDataBuildData, CWnd::FromHandle(owner.hwnd()), nPage);
    sheet.steps = std::move(nested);
    // Steps are written before the sheet exists and reach it through this pointer. It is valid
    // only while DoModal runs and is cleared before the local sheet is destroyed; the boxes are
    // copied out for the same reason.
    sheet_ = &sheet;
    const INT_PTR result = sheet.DoModal();
    boxes_ = sheet.boxes;
    sheet_ = nullptr;
    return result;
  }

  MainFrameFixture main_;
  std::vector<SentJob> sent_;
  std::vector<std::string> boxes_;
  std::string output_;
  CDrivenSheet* sheet_ = nullptr;
};

TEST_F(DownloadDataSheetTest, BuildByDaysSendsTodayAndTheCount) {
  std::vector<ListRow> rows;
  std::string cancelText;
  bool okVisible = true;
  Run(0, {[&](HWND sheet) {
        HWND page = Page(sheet);
        okVisible = IsWindowVisible(GetDlgItem(sheet, IDOK));
        cancelText = ItemText(sheet, IDCANCEL);
        // Read before the row is checked, so the expected image below is 0.
        rows = SheetRows(page);
        SetImage(page, 0, 1);
        Click(page, IDC_BUILD_BY_DAYS);
        Click(page, IDC_BUILD_MIN5);
        SetDlgItemText(page, IDC_BUILD_DAYS, "0");
        SetDlgItemText(page, IDC_BUILD_PATH, output_.c_str());
        Click(page, IDC_BUILD_RUN);
      }});
  EXPECT_FALSE(okVisible);
  EXPECT_EQ(cancelText, Gbk("退出"));
  EXPECT_EQ(rows, (std::vector<ListRow>{{"A", 0, 0x1101}}));
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].kind, WPARAM(DOWNLOAD_DATA_BUILD));
  EXPECT_EQ(sent_[0].flags, INSTALL_JOB_GENERATE);
  EXPECT_EQ(sent_[0].generation.m_nStartDate, TimeToYmd(time(nullptr)));
  // In a build by days this field holds the typed count; 0 is accepted and sent unchanged.
  EXPECT_EQ(sent_[0].generation.m_nCountOrEnd, 0);
  EXPECT_EQ(std::string(sent_[0].generation.m_strOutput), output_);
  // The click on the 5-minute box makes this 1. The build by dates leaves that box alone and
  // expects 0.
  EXPECT_EQ(sent_[0].generation.m_nMinute, 1);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(DownloadDataSheetTest, RefusedSettingsSendNothing) {
  const int today = TimeToYmd(time(nullptr));
  const int tomorrow = TimeToYmd(time(nullptr) + 86400);
  struct Case {
    const char* name;
    bool check;
    int from, to;
    const char* days;  // null: by dates
  };
  // Each case breaks one rule and keeps the others. "end before start", for example, has a checked
  // row and two past dates, but runs from 20100105 back to 20100101; "nothing checked" has a valid
  // range ending today.
  for (const Case& c : {Case{"end after today", true, 20100101, tomorrow, nullptr},
                        Case{"end before start", true, 20100105, 20100101, nullptr},
                        Case{"nothing checked", false, 20100101, today, nullptr},
                        Case{"negative days", true, 0, 0, "-3"}}) {
    // All cases run in the same fixture object, so a job sent in an earlier case would otherwise
    // be counted again here.
    sent_.clear();
    const INT_PTR result = Run(0,
                               {[&](HWND sheet) {
                                 HWND page = Page(sheet);
                                 if (c.check) SetImage(page, 0, 1);
                                 if (c.days) {
                                   Click(page, IDC_BUILD_BY_DAYS);
                                   SetDlgItemText(page, IDC_BUILD_DAYS, c.days);
                                 } else {
                                   SetDate(page, IDC_BUILD_FROM, c.from);
                                   SetDate(page, IDC_BUILD_TO, c.to);
                                 }
                                 SetDlgItemText(page, IDC_BUILD_PATH, output_.c_str());
                                 Click(page, IDC_BUILD_RUN);
                               }},
                               {[&](HWND box) {
                                 // A refusal leaves the sheet open. The step therefore answers the
                                 // message box and then posts a close to the sheet, so that
                                 // DoModal can return.
                                 AnswerBox(*sheet_, IDOK)(box);
                                 ::PostMessage(sheet_->m_hWnd, WM_CLOSE, 0, 0);
                               }});
    EXPECT_NE(result, -2) << c.name;  // the sheet was still open after the message
    EXPECT_TRUE(sent_.empty()) << c.name;
    EXPECT_EQ(boxes_, std::vector<std::string>{kBadSettings}) << c.name;
  }
}

TEST_F(DownloadDataSheetTest, BuildByDatesSendsBothDates) {
  Run(0, {[&](HWND sheet) {
        HWND page = Page(sheet);
        SetImage(page, 0, 1);
        SetDate(page, IDC_BUILD_FROM, 20100104);
        SetDate(page, IDC_BUILD_TO, 20100301);
        SetDlgItemText(page, IDC_BUILD_PATH, output_.c_str());
        Click(page, IDC_BUILD_RUN);
      }});
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].generation.m_nStartDate, 20100104);
  // The field that carried the day count in a build by days carries the end date here.
  EXPECT_EQ(sent_[0].generation.m_nCountOrEnd, 20100301);
  EXPECT_EQ(sent_[0].generation.m_nMinute, 0);
}

TEST_F(DownloadDataSheetTest, ASecurityAddedTwiceGivesTwoCheckedEntries) {
  std::vector<ListRow> rows;
  Run(0, {[&](HWND sheet) {
        HWND page = Page(sheet);
        DragData drag;
        drag.SetText("600001");
        // Four messages go out: one naming the page itself as sender, one with 515 and two with
        // 0x1234. The list is expected to grow by two rows only, so the first two senders add
        // nothing, while the repeated one adds the same security again.
        for (WPARAM sender : {WPARAM(CWnd::FromHandle(page)), WPARAM(515), WPARAM(0x1234), WPARAM(0x1234)})
          SendMessage(page, RegisterWindowMessage("Compile Drag Data"), sender, LPARAM(&drag));
        drag.SetText("999999");  // no such security
        SendMessage(page, RegisterWindowMessage("Compile Drag Data"), 0x1234, LPARAM(&drag));
        rows = SheetRows(page);
        PostMessage(sheet, WM_CLOSE, 0, 0);
      }});
  // Added securities start out checked, with image 1, and both carry the item value -2, unlike the
  // market row with its 0x1101.
  EXPECT_EQ(rows, (std::vector<ListRow>{{"A", 0, 0x1101}, {"S1", 1, -2}, {"S1", 1, -2}}));
}

TEST_F(DownloadDataSheetTest, KeysOutsideTheBoxesAndTheAddButtonOpenTheWizard) {
  FakeKeyboardWizard wizard;
  HWND page = nullptr;
  std::vector<ListRow> rows;
  std::string path;
  Run(0, {[&](HWND sheet) {
            // The handle is kept outside the step because the later steps use the same page.
            page = Page(sheet);
            SetFocus(GetDlgItem(page, IDC_BUILD_LIST));
            Press('6');
          },
          [&](HWND) {
            // The button opens the wizard without a typed character, which shows up as an offer
            // with key 0.
            Click(page, IDC_BUILD_ADD);
            SetFocus(GetDlgItem(page, IDC_BUILD_PATH));
            // A key typed in the path box stays with that box: it arrives as a lower case "a" and
            // must not become a third offer.
            Press('A');
          },
          [&](HWND) {
            // The space bar in the list checks the marked entry.
            HWND list = GetDlgItem(page, IDC_BUILD_LIST);
            SetFocus(list);
            // The space bar acts on the selection mark and not on the focus alone, so the mark is
            // put on row 0 first.
            SendMessage(list, LVM_SETSELECTIONMARK, 0, 0);
            Press(VK_SPACE);
          },
          [&](HWND sheet) {
            rows = SheetRows(page);
            path = ItemText(page, IDC_BUILD_PATH);
            PostMessage(sheet, WM_CLOSE, 0, 0);
          }});
  EXPECT_EQ(wizard.offers, (std::vector<FakeKeyboardWizard::Offer>{{page, WM_KEYDOWN, '6'}, {page, WM_KEYDOWN, 0}}));
  EXPECT_EQ(path, "a");
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].image, 1);
}

TEST_F(DownloadDataSheetTest, InstallSendsThePathWithTheFormatsFlags) {
  // An empty path opens the browse step and sends nothing.
  bool browsed = false;
  // The first step presses the button with the path still empty, and the nested step cancels the
  // file dialog this opens. The sheet stays open after that, so a second step closes it.
  Run(1, {[&](HWND sheet) { Click(Page(sheet), IDC_SETUP_RUN); }, [&](HWND sheet) { PostMessage(sheet, WM_CLOSE, 0, 0); }},
      {[&](HWND fileDialog) {
        browsed = true;
        PostMessage(fileDialog, WM_COMMAND, IDCANCEL, 0);
      }});
  EXPECT_TRUE(browsed);
  EXPECT_TRUE(sent_.empty());

  struct Case {
    int format;
    WORD flags;
    const char* browseText;
  };
  // The chosen format decides both the job's flags and the caption of the browse button: format 1
  // asks for a folder, formats 0 and 2 for a file.
  for (const Case& c : {Case{0, 0x0028, "查找文件..."}, Case{1, 0x0048, "查找路径..."}, Case{2, 0x8008, "查找文件..."}}) {
    sent_.clear();
    std::string browseText;
    Run(1, {[&](HWND sheet) {
          HWND page = Page(sheet);
          // CB_SETCURSEL does not notify the parent, so the selection change is sent by hand
          // afterwards. Without it the page would not learn of the new format.
          SendDlgItemMessage(page, IDC_SETUP_FORMAT, CB_SETCURSEL, WPARAM(c.format), 0);
          SendMessage(page, WM_COMMAND, MAKEWPARAM(IDC_SETUP_FORMAT, CBN_SELCHANGE),
                      LPARAM(GetDlgItem(page, IDC_SETUP_FORMAT)));
          browseText = ItemText(page, IDC_SETUP_BROWSE);
          SetDlgItemText(page, IDC_SETUP_PATH, output_.c_str());
          Click(page, IDC_SETUP_RUN);
        }});
    EXPECT_EQ(browseText, Gbk(c.browseText)) << c.format;
    ASSERT_EQ(sent_.size(), 1u) << c.format;
    EXPECT_EQ(sent_[0].kind, WPARAM(DOWNLOAD_DATA_INSTALL));
    EXPECT_EQ(sent_[0].flags, c.flags) << c.format;
    EXPECT_EQ(sent_[0].path, output_);
  }
}

}  // namespace
