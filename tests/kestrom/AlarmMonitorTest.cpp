// The alarm monitor window as the alarm tool opens it: conditions made of the chosen formulas
// over the window's range, handed to the frame's alert worker on 启动预警 and taken back on
// 停止预警; the hits listed once per security with the answer flags, later rounds counted; and
// the conditions kept for the next start of the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/securities/StockRecord.h"
#include "formula/batch/AlertMonitor.h"
#include "formula/batch/SelectResult.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "quarn/kestrom/AlarmMonitorWnd.h"
#include "tests/kestrom/ComponentWindowTest.h"

namespace {

UINT AlarmCompileData() { return ::RegisterWindowMessage("Compile Data"); }

// The page frame's side: the page's security, the range it expands and the alert worker's
// start and stop.
class CAlarmFrame : public CWnd {
 public:
  CAlarmFrame() { a.m_Key.Set(0x1101, "600000"); }
  StockRecord a;
  std::vector<StockRecord*> range;
  std::vector<AlertGroup*>* started = nullptr;
  int starts = 0, stops = 0;
  CWnd* monitor = nullptr;
  LRESULT startAnswer = 1;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != AlarmCompileData()) return CWnd::WindowProc(message, wParam, lParam);
    switch (wParam) {
      case 71:
      case 19: return reinterpret_cast<LRESULT>(&a);
      case 67: {
        range.clear();
        const auto* pEntries = reinterpret_cast<const CPtrArray*>(lParam);
        for (INT_PTR i = 0; pEntries && i < pEntries->GetSize(); ++i)
          if (static_cast<const StringIntPair*>(pEntries->GetAt(i))->text == "600000") range.push_back(&a);
        return reinterpret_cast<LRESULT>(&range);
      }
      case 25:
        ++starts;
        started = reinterpret_cast<std::vector<AlertGroup*>*>(lParam);
        return startAnswer;
      case 26: ++stops; return 0;
      case 28: monitor = reinterpret_cast<CWnd*>(lParam); return 0;
      default: return 0;
    }
  }
};

class AlarmMonitorTest : public ComponentWindowTest<CAlarmFrame> {
 protected:
  void SetUp() override {
    ::DeleteFile(CAlarmMonitorWnd::GetFilePath());
    ComponentWindowTest::SetUp();
  }
  void TearDown() override {
    ComponentWindowTest::TearDown();
    ::DeleteFile(CAlarmMonitorWnd::GetFilePath());
  }
  CAlarmMonitorWnd* Open() { return static_cast<CAlarmMonitorWnd*>(OpenWindow(0xE00, nullptr)); }
};

TEST_F(AlarmMonitorTest, ConditionsGoToTheWorkerAndItsHitsAreListedOnce) {
  CAlarmMonitorWnd* pWnd = Open();
  ASSERT_NE(nullptr, pWnd);
  EXPECT_FALSE(pWnd->Start()) << "no conditions yet";
  EXPECT_FALSE(pWnd->AddCondition()) << "nothing chosen";
  ASSERT_TRUE(pWnd->Select("MACDJC", 2));
  ASSERT_TRUE(pWnd->AddCondition());
  ASSERT_TRUE(pWnd->Select("MASYS", 4));
  ASSERT_TRUE(pWnd->AddCondition());
  EXPECT_EQ(2, pWnd->GetConditionCount());

  pWnd->SendMessage(WM_COMMAND, MAKEWPARAM(CAlarmMonitorWnd::IDC_SWITCH, BN_CLICKED), 0);
  ASSERT_TRUE(pWnd->IsWatching());
  EXPECT_EQ(pWnd, frame.monitor) << "the frame learns where the hits go";
  ASSERT_NE(nullptr, frame.started);
  ASSERT_EQ(2u, frame.started->size());
  const AlertGroup& selection = *(*frame.started)[0];
  EXPECT_TRUE(selection.job.flags & JobSingleCondition);
  ASSERT_NE(nullptr, selection.job.condition);
  EXPECT_EQ("MACDJC", std::string(selection.job.condition->name));
  EXPECT_EQ("MACDJC", std::string(selection.job.condition->text)) << "its output line holds";
  EXPECT_EQ(8, selection.job.condition->op);
  EXPECT_EQ(6, selection.job.condition->period);
  EXPECT_EQ(std::vector<StockRecord*>{&frame.a}, selection.stocks) << "the page's security";
  const SelectParamItem& system = *(*frame.started)[1]->job.condition;
  EXPECT_EQ(9, system.op) << "a trading system's signal";
  EXPECT_EQ("ENTERLONG", std::string(system.text));
  EXPECT_EQ("EXITLONG", std::string(system.left));

  // A first hit is announced with the sound and the text; the same security again only counts.
  AlertHit hit(frame.a.m_Key, 1, "MASYS");
  hit.stamp = 12251435;
  EXPECT_EQ(2 | 4 | 8, pWnd->SendMessage(AlarmCompileData(), 0, reinterpret_cast<LPARAM>(&hit)));
  EXPECT_EQ(8, pWnd->SendMessage(AlarmCompileData(), 0, reinterpret_cast<LPARAM>(&hit)));
  ASSERT_EQ(1, pWnd->GetHitRows());
  EXPECT_EQ("12-25 14:35", std::string(pWnd->GetHitText(0, 0)));
  EXPECT_EQ("600000", std::string(pWnd->GetHitText(0, 1)));
  EXPECT_EQ("MASYS", std::string(pWnd->GetHitText(0, 3)));
  EXPECT_EQ("2", std::string(pWnd->GetHitText(0, 5)));
  AlertHit stranger(frame.a.m_Key, 7, "");
  EXPECT_EQ(0, pWnd->SendMessage(AlarmCompileData(), 0, reinterpret_cast<LPARAM>(&stranger)))
      << "a group this watch does not have";
  EXPECT_EQ(0, pWnd->SendMessage(AlarmCompileData(), 0, 0));
  EXPECT_FALSE(pWnd->AddCondition()) << "conditions stay while they are watched";

  pWnd->SendMessage(WM_COMMAND, MAKEWPARAM(CAlarmMonitorWnd::IDC_SWITCH, BN_CLICKED), 0);
  EXPECT_FALSE(pWnd->IsWatching());
  EXPECT_EQ(1, frame.stops);
  EXPECT_EQ(0, pWnd->SendMessage(AlarmCompileData(), 0, reinterpret_cast<LPARAM>(&hit))) << "a late hit";
  // A worker that does not start leaves the monitor off.
  frame.startAnswer = 0;
  EXPECT_FALSE(pWnd->Start());
  EXPECT_FALSE(pWnd->IsWatching());

  // Closing hides the window: the worker may be watching still.
  pWnd->SendMessage(WM_CLOSE);
  EXPECT_EQ(pWnd, CAlarmMonitorWnd::GetOpen());
  EXPECT_FALSE(pWnd->IsWindowVisible());
  pWnd->SendMessage(AlarmCompileData(), 5, 0);
  EXPECT_TRUE(pWnd->IsWindowVisible());
}

TEST_F(AlarmMonitorTest, TheConditionsAreKeptAndADamagedOneIsLeftOut) {
  CAlarmMonitorWnd* pWnd = Open();
  ASSERT_NE(nullptr, pWnd);
  pWnd->SetRangeCodes({"600000", "600004"});
  ASSERT_TRUE(pWnd->Select("MACDJC", 2));
  ASSERT_TRUE(pWnd->AddCondition());
  ASSERT_TRUE(pWnd->Select("MASYS", 4));
  ASSERT_TRUE(pWnd->AddCondition());
  ASSERT_TRUE(pWnd->RemoveCondition(0));
  EXPECT_FALSE(pWnd->RemoveCondition(5));
  // The program ends and starts again; a third condition in the file lost its formula.
  CKestromComponent::Get().CloseCompile(nullptr);
  ASSERT_EQ(nullptr, CAlarmMonitorWnd::GetOpen());
  const CString file = CAlarmMonitorWnd::GetFilePath();
  ::WritePrivateProfileString("\xD1\xA1\xCF\xEE", "Count", "2", file);  // 选项
  ::WritePrivateProfileString("\xCC\xF5\xBC\xFE" "2", "Type", "4", file);  // 条件2
  pWnd = Open();
  ASSERT_NE(nullptr, pWnd);
  ASSERT_EQ(1, pWnd->GetConditionCount());
  ASSERT_TRUE(pWnd->Start());
  ASSERT_EQ(1u, frame.started->size());
  EXPECT_EQ("MASYS", std::string((*frame.started)[0]->job.condition->name));
  EXPECT_EQ(std::vector<StockRecord*>{&frame.a}, (*frame.started)[0]->stocks) << "the range it was added with";
  pWnd->Stop();
}

}  // namespace
