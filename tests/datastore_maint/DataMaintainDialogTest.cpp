// The K-line maintenance dialog over a chart stand-in: selecting, changing, inserting and
// deleting bars, loading and saving files, and the bytes of an upload.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DatastoreTestUtil.h"
#include "FileSizeLimit.h"
#include "MaintTestUtil.h"
#include "StoreTestMarket.h"
#include "core/connections/RequestHeader.h"
#include "datastore/dialogs/DlgDataMaintain.h"
#include "datastore/files/KLineFileLock.h"
#include "core/tables/KLineRecord.h"
#include "datastore/files/LocalDataPath.h"
#include "datastore/local/KLineRequest.h"
#include "datastore/res/DataMaintainIds.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "tests/platform_dialogs/DialogTestUtil.h"

namespace {

// One price fills all four fields, so a test that edits a single field can tell it from the rest.
KLineRecord Bar(DWORD date, INT32 price) {
  KLineRecord k{};
  k.m_dwTime = date;
  k.m_lOpen = k.m_lHigh = k.m_lLow = k.m_lClose = price;
  k.m_lVolume = 100;
  k.m_lAmount = 5;
  return k;
}

// The chart: its arrays, and the valid array rebuilt from every array it takes.
class FakeChart : public CMaintainChart {
 public:
  StockKey key{};
  std::vector<KLineRecord> shown, valid;
  // takes counts the arrays handed to the chart, which is how the tests tell an accepted edit from
  // an ignored one.
  int period = 6, cursor = 0, takes = 0, first = 0, second = 0;
  StockRecord* stock = nullptr;

  BOOL HasHolder() const override { return TRUE; }
  const StockKey& GetHolderKey() const override { return key; }
  // The pointer leads into the vector itself and holds only until the next TakeRecords.
  const KLineRecord* GetDisplayed(int& n) const override { return n = int(shown.size()), shown.data(); }
  const KLineRecord* GetValid(int& n) const override { return n = int(valid.size()), valid.data(); }
  int GetPeriod() const override { return period; }
  int GetCursorIndex() const override { return cursor; }
  void TakeRecords(const KLineRecord* p, int n) override {
    ++takes;
    shown.assign(p, p + n);
    valid.clear();
    // All four prices must be above zero; volume and amount play no part. A bar dropped here still
    // stays in the shown array.
    for (const KLineRecord& k : shown)
      if (k.m_lOpen > 0 && k.m_lHigh > 0 && k.m_lLow > 0 && k.m_lClose > 0) valid.push_back(k);
  }
  void SetSecurity(StockRecord* p) override { stock = p; }
  void SetRangeMarkers(int a, int b) override { first = a, second = b; }
};

using CDrivenMaintain = Driven<CDlgDataMaintain>;

std::vector<DWORD> Dates(const std::vector<KLineRecord>& bars) {
  std::vector<DWORD> dates;
  for (const KLineRecord& k : bars) dates.push_back(k.m_dwTime);
  return dates;
}

// Gives each test a chart with two daily bars of security 600000 and an open dialog on it. The
// dialog is never deleted by hand: slot_ is the pointer it clears when its window goes, so dialog_
// must not be used after that.
class DataMaintainTest : public testing::Test {
 protected:
  void SetUp() override {
    TestHome();
    FreeAllMarketInfos();
    AddTestMarket(0x1100, 3, 600000);
    chart_.key.Set(0x1101, "600000");
    chart_.shown = chart_.valid = {Bar(20100104, 1000), Bar(20100105, 1100)};
    dialog_ = new CDrivenMaintain(&chart_, nullptr, &slot_);
  }
  void TearDown() override {
    if (slot_) slot_->DestroyWindow();
    EXPECT_EQ(slot_, nullptr);  // the window deletes itself and clears its owner's pointer
    // Messages still queued are handled before the market records are freed.
    PumpUntilIdle();
    FreeAllMarketInfos();
  }
  HWND hwnd() const { return dialog_->m_hWnd; }

  FakeChart chart_;
  CDlgDataMaintain* slot_ = nullptr;
  CDrivenMaintain* dialog_ = nullptr;
};

TEST_F(DataMaintainTest, SelectionShowsTheBarAndOnlyValueChangesCount) {
  chart_.cursor = 1;
  // With -1 the dialog takes the bar at the chart's cursor, here index 1.
  dialog_->Select(-1);
  EXPECT_EQ(dialog_->GetSelection(), 1);
  EXPECT_EQ(ItemText(hwnd(), IDC_MAINTAIN_DATE), "20100105");
  EXPECT_EQ(ItemText(hwnd(), IDC_MAINTAIN_VOLUME), "100");
  // The amount is shown in units a thousand times smaller than the record's: 5 becomes 5000.
  EXPECT_EQ(ItemText(hwnd(), IDC_MAINTAIN_AMOUNT), "5000");
  EXPECT_EQ(ItemText(hwnd(), IDC_MAINTAIN_LABEL), Gbk("2010年01月05日"));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hwnd(), IDC_MAINTAIN_MODIFY)));

  // A changed date alone is no edit.
  SetDlgItemText(hwnd(), IDC_MAINTAIN_DATE, "20100106");
  Click(hwnd(), IDC_MAINTAIN_MODIFY);
  EXPECT_EQ(chart_.takes, 0);

  // The date typed above is still in its box, so this edit of the close carries it along and the
  // bar ends up as 20100106.
  SetDlgItemText(hwnd(), IDC_MAINTAIN_CLOSE, "0");
  Click(hwnd(), IDC_MAINTAIN_MODIFY);
  ASSERT_EQ(chart_.takes, 1);
  EXPECT_EQ(Dates(chart_.shown), (std::vector<DWORD>{20100104, 20100106}));
  EXPECT_EQ(chart_.shown[1].m_lClose, 0);
  EXPECT_EQ(Dates(chart_.valid), std::vector<DWORD>{20100104});  // a bar without a close is not drawn
  // An accepted edit drops the selection, which empties the boxes and disables the button until a
  // bar is selected again.
  EXPECT_EQ(dialog_->GetSelection(), -1);
  EXPECT_EQ(ItemText(hwnd(), IDC_MAINTAIN_DATE), "");
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hwnd(), IDC_MAINTAIN_MODIFY)));
}

TEST_F(DataMaintainTest, InsertAtTheFrontAndDeleteTheOnlyBar) {
  dialog_->Select(0);
  SetDlgItemText(hwnd(), IDC_MAINTAIN_DATE, "20091231");
  SetDlgItemText(hwnd(), IDC_MAINTAIN_OPEN, "12");
  Click(hwnd(), IDC_MAINTAIN_INSERT);
  // The selected bar serves as the template and stays in place; the new one goes in ahead of it,
  // which keeps the dates ascending.
  EXPECT_EQ(Dates(chart_.shown), (std::vector<DWORD>{20091231, 20100104, 20100105}));

  chart_.TakeRecords(chart_.shown.data(), 1);
  // The test's own call to TakeRecords was counted too, so the count starts over before the
  // deletion.
  chart_.takes = 0;
  dialog_->Select(0);
  Click(hwnd(), IDC_MAINTAIN_DELETE);
  // Deleting the last bar still hands the chart an array, an empty one, so the old bar does not
  // stay on display.
  EXPECT_EQ(chart_.takes, 1);
  EXPECT_TRUE(chart_.shown.empty());
}

TEST_F(DataMaintainTest, LoadingChecksTheFileAndSavingWritesTheValidBars) {
  const std::string dir = TestHome() + "/maint/";
  std::filesystem::create_directories(dir);
  {
    std::ofstream bad(dir + "bad.day", std::ios::binary);
    // A record takes 40 bytes, so 41 is one record and a stray byte: no whole number of bars.
    bad << std::string(41, 'x');
  }
  // Steps answer the modal windows in the order they open, first the file dialog and then the
  // message box. A later list needs next set back to 0 to start from its first step.
  dialog_->steps = {ChooseFile(SystemPath(dir + "bad.day")), AnswerBox(*dialog_, IDOK)};
  Click(hwnd(), IDC_MAINTAIN_LOAD);
  EXPECT_EQ(dialog_->boxes, std::vector<std::string>{Gbk("无效的文件格式！")});
  EXPECT_EQ(chart_.takes, 0);

  // Saving writes the valid bars; loading them back hands the chart the security too.
  chart_.valid.pop_back();
  dialog_->steps = {ChooseFile(SystemPath(dir + "good.day"))};
  dialog_->next = 0;
  Click(hwnd(), IDC_MAINTAIN_SAVE);
  EXPECT_EQ(std::filesystem::file_size(dir + "good.day"), sizeof(KLineRecord));
  dialog_->steps = {ChooseFile(SystemPath(dir + "good.day"))};
  dialog_->next = 0;
  Click(hwnd(), IDC_MAINTAIN_LOAD);
  // The loaded file replaces the two shown bars instead of being merged into them.
  EXPECT_EQ(Dates(chart_.shown), std::vector<DWORD>{20100104});
  ASSERT_NE(chart_.stock, nullptr);
  EXPECT_EQ(std::string(chart_.stock->GetCode()), "600000");
  EXPECT_EQ(chart_.first, 0x0FFFFFFF);
  EXPECT_EQ(chart_.second, 0x7FFF);

  // Derived periods are neither loaded nor saved.
  chart_.period = 3;
  // Neither step chooses a file: the refusal has to come before a file dialog opens.
  dialog_->steps = {AnswerBox(*dialog_, IDOK), AnswerBox(*dialog_, IDOK)};
  dialog_->next = 0;
  Click(hwnd(), IDC_MAINTAIN_LOAD);
  Click(hwnd(), IDC_MAINTAIN_SAVE);
  // The texts pile up over the whole test: one from the bad file, then one for each refusal.
  ASSERT_EQ(dialog_->boxes.size(), 3u);
  EXPECT_EQ(dialog_->boxes[1], Gbk("只有一分钟、五分钟、日线才能够装入！"));
  EXPECT_EQ(dialog_->boxes[2], Gbk("只有一分钟、五分钟、日线才能够保存，其他周期只是参照产生！"));
}

// "全部删除" removes the security's local file only once the user says yes.
TEST_F(DataMaintainTest, DeleteAllAsksBeforeRemovingTheLocalFile) {
  CString path;
  GetDataFilePath(path, &chart_.key, KLINE_DATA_DAY, DATA_PATH_NORMAL, CString(), nullptr);
  const KLineRecord stored = Bar(20100104, 1000);
  // The file has to exist first, or its absence at the end would prove nothing.
  ASSERT_TRUE(ReplaceDataFile(path, &stored, sizeof stored));
  const std::string question = Gbk("确定要删除本地的全部K线数据吗？");

  dialog_->steps = {AnswerBox(*dialog_, IDNO)};
  Click(hwnd(), IDC_MAINTAIN_DELETE_ALL);
  EXPECT_EQ(dialog_->boxes, std::vector<std::string>{question});
  EXPECT_NE(GetFileAttributes(path), INVALID_FILE_ATTRIBUTES);
  // Saying no leaves the chart's bars alone as well as the file.
  EXPECT_EQ(chart_.shown.size(), 2u);

  dialog_->steps = {AnswerBox(*dialog_, IDYES)};
  dialog_->next = 0;
  Click(hwnd(), IDC_MAINTAIN_DELETE_ALL);
  EXPECT_EQ(dialog_->boxes.size(), 2u);
  EXPECT_EQ(GetFileAttributes(path), INVALID_FILE_ATTRIBUTES);
  // Saying yes empties the chart along with the file, so the two stay in step.
  EXPECT_TRUE(chart_.shown.empty());
}

// A save that cannot be written in full leaves the old file as it was and says so.
TEST_F(DataMaintainTest, AFailedSaveKeepsTheOldFileAndTellsTheUser) {
  const std::string dir = TestHome() + "/maint-fail/";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string target = dir + "kept.day";
  // These 120 bytes are under the limit set below, and their filler differs from real bars, so
  // even a partial overwrite would show.
  const std::string old(3 * sizeof(KLineRecord), 'o');
  std::ofstream(target, std::ios::binary) << old;
  chart_.valid.assign(100, Bar(20100104, 1000));  // 4,000 bytes: past the limit below
  // The second Enter answers the file dialog's own "replace it?" box with its default, Yes.
  dialog_->steps = {[&target](HWND fileDialog) {
                      ChooseFile(SystemPath(target))(fileDialog);
                      Press(VK_RETURN);
                    },
                    AnswerBox(*dialog_, IDOK)};
  {
    // The braces end the limit right after the click, so it covers the save and nothing that
    // follows.
    const ScopedFileSizeLimit limit(1000);
    Click(hwnd(), IDC_MAINTAIN_SAVE);
  }
  std::ifstream in(target, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);
  ASSERT_FALSE(dialog_->boxes.empty());
  // Only the last box is compared, as the failure message must be the final word to the user.
  EXPECT_EQ(dialog_->boxes.back(), Gbk("保存文件失败，原文件未改动！"));
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename(), "kept.day");  // no temporary file left behind
}

TEST_F(DataMaintainTest, UploadWithoutAConnectionSaysSo) {
  dialog_->steps = {AnswerBox(*dialog_, IDOK)};
  Click(hwnd(), IDC_MAINTAIN_UPLOAD);
  EXPECT_EQ(dialog_->boxes, std::vector<std::string>{Gbk("没有连接网络！")});
}

// Covers two packet builders: one for K-line uploads, which puts count, option and key at offsets
// 8, 10 and 12 of a 20-byte head, and one for general blocks, which fills a RequestHeader.
TEST(BlockRequest, HeaderCarriesTheLengthAndTheDataIsPaddedToEightBytes) {
  StockKey key{};
  key.Set(0x1101, "600000");
  const KLineRecord bars[] = {Bar(20100104, 1000), Bar(20100105, 1100)};
  const std::vector<BYTE> upload = BuildKLineUpload(key, 0x10, bars, 2);
  ASSERT_EQ(upload.size(), 20u + 80u);
  // The two bytes are joined low byte first: 2 and 0 give a count of 2 records.
  EXPECT_EQ(upload[8] | upload[9] << 8, 2);
  EXPECT_EQ(upload[10] | upload[11] << 8, 0x10);
  EXPECT_EQ(memcmp(&upload[12], &key, 8), 0);
  EXPECT_EQ(memcmp(&upload[20], bars, 80), 0);
  // The builder leaves the first eight bytes zero, the type among them.
  EXPECT_EQ(std::vector<BYTE>(upload.begin(), upload.begin() + 8), std::vector<BYTE>(8, 0));

  struct Case {
    int length;
    size_t total;
  };
  // The padding rounds up header and data together, not the data alone: 20 + 100 = 120 is already
  // a multiple of 8, 20 + 5 = 25 grows to 32, and 20 + 4 = 24 stays. A length of zero or less
  // gives an empty packet without a header.
  for (const Case& c : {Case{100, 120}, Case{5, 32}, Case{4, 24}, Case{0, 0}, Case{-1, 0}}) {
    // At least one byte is allocated, so the lengths 0 and -1 still come with a real buffer and a
    // negative length never becomes a huge size.
    std::vector<BYTE> data(size_t(std::max(c.length, 1)), 0xAB);
    const std::vector<BYTE> packet = BuildBlockRequest(0x0C01, data.data(), c.length, 4);
    ASSERT_EQ(packet.size(), c.total) << c.length;
    if (c.total == 0) continue;
    RequestHeader head;
    memcpy(&head, packet.data(), sizeof head);
    // The unary plus makes a temporary int, so EXPECT_EQ binds its reference to a copy and not to
    // the header field itself.
    EXPECT_EQ(+head.m_wType, 0x0C01);
    EXPECT_EQ(+head.m_cSequence, 0);
    EXPECT_EQ(+head.m_cRouting, 0);
    // The requester field carries the data length before padding, 5 and not 12 for the second
    // case, so the receiver can tell data from filler.
    EXPECT_EQ(+head.m_lRequester, c.length);
    // The count is a signed field holding -1; the cast compares it as 0xFFFF.
    EXPECT_EQ(WORD(+head.m_nCount), 0xFFFF);
    EXPECT_EQ(+head.m_wOption, 4);
    // The last data byte must survive and the filler after it must be zero: for length 5 that is
    // byte 24, then bytes 25 to 31.
    EXPECT_EQ(packet[20 + size_t(c.length) - 1], 0xAB) << c.length;
    for (size_t i = 20 + size_t(c.length); i < packet.size(); ++i) EXPECT_EQ(packet[i], 0) << c.length;
  }
}

}  // namespace
