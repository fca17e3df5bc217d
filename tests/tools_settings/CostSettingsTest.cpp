// The cost-distribution settings: the day-count arrays (ascending, free entries -1, at most
// ten), the dialog's add and delete with what the profile keeps, the algorithm saved at once,
// and the band colour of the first entry.
#include <algorithm>
#include <functional>
#include <vector>

#include "ControlsTestUtil.h"
#include "ModalScript.h"
#include "SettingsTestUtil.h"
#include "chartlib/display/PublicData.h"
#include "charts/techchart/CostDistribution.h"
#include "charts/techchart/FigurePainter.h"
#include "tools/common/res/CommonIds.h"
#include "tools/settings/MoveCostDlg.h"
#include "tools/settings/res/SettingsIds.h"

namespace {

// The tests first run the static day-count helpers on plain arrays, then drive the real dialog
// through scripted modal loops and read the outcome from the global settings and the profile. Run
// opens the dialog with one script acting on it and another answering its prompts. Stored reloads
// the settings from the profile and then puts the ones in memory back. The settings object and the
// option flags are shared by all tests, so the fixture resets them on both sides of each test.
// Arrays are compared as whole vectors of ten, which checks the free entries along with the used
// ones.
std::vector<int> Days(const INT32* days) { return std::vector<int>(days, days + 10); }

TEST(DayCountTest, AddingAndRemovingKeepTheUsedCountsAscendingInFront) {
  struct Case {
    const char* name;
    std::vector<int> before;
    int count;
    // Nonzero values, negative ones included, go to AddDayCount. Zero selects the removal, so the
    // case named for zero passes -3.
    int add;          // 0: remove `index` instead
    int index;
    int result;       // AddDayCount's answer
    std::vector<int> after;
    int countAfter;
  };
  const std::vector<int> full = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
  const Case cases[] = {
      {"a full array refuses", full, 10, 15, 0, -1, full, 10},
      {"a duplicate is ignored", {5, 30, -1, -1, -1, -1, -1, -1, -1, -1}, 2, 30, 0, 0,
       {5, 30, -1, -1, -1, -1, -1, -1, -1, -1}, 2},
      {"zero is ignored", {5, -1, -1, -1, -1, -1, -1, -1, -1, -1}, 1, -3, 0, 0, {5, -1, -1, -1, -1, -1, -1, -1, -1, -1}, 1},
      {"sorted in", {5, 30, -1, -1, -1, -1, -1, -1, -1, -1}, 2, 7, 0, 1, {5, 7, 30, -1, -1, -1, -1, -1, -1, -1}, 3},
      {"stale values past the count are not kept", {5, 30, 99, 3, -1, -1, -1, -1, -1, -1}, 2, 7, 0, 1,
       {5, 7, 30, -1, -1, -1, -1, -1, -1, -1}, 3},
      {"remove closes the gap", full, 10, 0, 2, 0, {10, 20, 40, 50, 60, 70, 80, 90, 100, -1}, 9},
      {"remove a free entry changes nothing", {5, -1, -1, -1, -1, -1, -1, -1, -1, -1}, 1, 0, 4, 0,
       {5, -1, -1, -1, -1, -1, -1, -1, -1, -1}, 1},
      {"remove the last one", {5, -1, -1, -1, -1, -1, -1, -1, -1, -1}, 1, 0, 0, 0, std::vector<int>(10, -1), 0},
  };
  for (const Case& c : cases) {
    INT32 days[10];
    // Each `before` list must have ten entries: fewer would leave part of `days` uninitialised,
    // more would run past its end.
    std::copy(c.before.begin(), c.before.end(), days);
    INT32 count = c.count;
    if (c.add) EXPECT_EQ(CMoveCostDlg::AddDayCount(days, &count, c.add), c.result) << c.name;
    else CMoveCostDlg::RemoveDayCount(days, &count, c.index);
    EXPECT_EQ(Days(days), c.after) << c.name;
    EXPECT_EQ(count, c.countAfter) << c.name;
  }
}

class CostSettingsTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    GetCostDistSettings()->SetDefaults();
    // Saved before the bit is set, so that TearDown restores the word as the test found it.
    options = data->m_dwOptionFlags[0];
    data->m_dwOptionFlags[0] |= 0x1000000;  // the flame tab first
  }
  void TearDown() override {
    data->m_dwOptionFlags[0] = options;
    GetCostDistSettings()->SetDefaults();
    // Run points this at a window of its own local script, which is gone once Run has returned.
    g_testApp.m_pMainWnd = nullptr;
    SettingsTest::TearDown();
  }
  // Runs the dialog; `typed` answers the add prompts in turn.
  void Run(std::vector<const char*> typed, std::function<void(CMoveCostDlg&, HWND)> step) {
    // Counts the prompts as they are answered, not as the steps are built: the steps share it by
    // reference, so the first prompt gets typed[0] and the second typed[1].
    size_t next = 0;
    std::vector<ModalScript::Step> prompts;
    for (size_t i = 0; i < typed.size(); ++i)
      prompts.push_back([&](HWND d) {
        SetDlgItemText(d, IDC_PUBLIC_INPUT_EDIT, typed[next++]);
        ClickButton(d, IDOK);
      });
    ModalScript prompt(std::move(prompts));
    g_testApp.m_pMainWnd = CWnd::FromHandle(prompt.hwnd());
    // The dialog needs the script's window as its parent, so the script is built first and finds
    // the dialog through this pointer. It is set before DoModal, where the step runs.
    CMoveCostDlg* dialog = nullptr;
    ModalScript run({[&](HWND d) {
      step(*dialog, d);
      // Ends the modal loop. As no test presses OK, what the profile holds afterwards was saved by
      // the single actions.
      ClickButton(d, IDCANCEL);
    }});
    CMoveCostDlg dlg(CWnd::FromHandle(run.hwnd()));
    dialog = &dlg;
    dlg.DoModal();
  }
  // The settings as the profile has them.
  static CostDistSettings Stored() {
    CostDistSettings now = *GetCostDistSettings();
    GetCostDistSettings()->SetDefaults();
    // Overwrites the copy in memory before loading, so that the returned values come from the
    // profile and are not left over from the dialog.
    GetCostDistSettings()->method = 0;
    EXPECT_EQ(LoadCostDistSettings(), 1);
    CostDistSettings stored = *GetCostDistSettings();
    *GetCostDistSettings() = now;
    return stored;
  }
  DWORD options = 0;
};

TEST_F(CostSettingsTest, AFullListRefusesAndADeleteThenAnAddKeepTheOrder) {
  // The full list still asks for a number before it refuses: the first add uses up "15", so the
  // second one types "25".
  Run({"15", "25"}, [&](CMoveCostDlg& dlg, HWND d) {
    ClickButton(d, IDC_COST_ADD);
    // A failed ASSERT leaves just this lambda; Run still clicks Cancel and the dialog closes.
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "\xCF\xD6\xD4\xDA\xD7\xEE\xB6\xE0\xD6\xBB\xC4\xDC\xC9\xE8\xD6\xC3""10\xD7\xE9\xCA\xFD\xBE\xDD");
    ASSERT_EQ(dlg.m_DayList.GetCount(), 10);
    dlg.m_DayList.SetCurSel(2);  // 30
    ClickButton(d, IDC_COST_DELETE);
    EXPECT_EQ(dlg.m_DayList.GetCount(), 9);
    EXPECT_EQ(dlg.m_DayList.GetCurSel(), 1);
    ClickButton(d, IDC_COST_ADD);
    ASSERT_EQ(dlg.m_DayList.GetCount(), 10);
    ASSERT_NE(dlg.m_DayList.GetItemRecord(2), nullptr);
    const CString text = dlg.m_DayList.GetItemRecord(2)->text;
    EXPECT_EQ(std::string(text), "25\xCC\xEC\xC7\xB0\xB3\xC9\xB1\xBE\xB7\xD6\xB2\xBC");  // 25天前成本分布
  });
  // The defaults run from 10 to 100 in tens. Without 30, the 25 sorts between 20 and 40 and takes
  // index 2 again.
  const std::vector<int> expected = {10, 20, 25, 40, 50, 60, 70, 80, 90, 100};
  EXPECT_EQ(Days(GetCostDistSettings()->flameDays), expected);
  const CostDistSettings stored = Stored();
  EXPECT_EQ(Days(stored.flameDays), expected);
  EXPECT_EQ(stored.flameCount, 10);
  // The profile holds the whole 148-byte block.
  BYTE* bytes = nullptr;
  UINT size = 0;
  // The buffer comes from new[] and belongs to the caller, hence the delete[] below.
  ASSERT_TRUE(g_testApp.GetProfileBinary("UserData", "MoveCostData", &bytes, &size));
  EXPECT_EQ(size, 148u);
  delete[] bytes;
}

TEST_F(CostSettingsTest, DeletingEverythingLeavesFreeEntriesAndTheAlgorithmIsSavedAtOnce) {
  Run({}, [&](CMoveCostDlg& dlg, HWND d) {
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_COST_TRIANGLE), BST_CHECKED);
    while (dlg.m_DayList.GetCount() > 0) {
      dlg.m_DayList.SetCurSel(0);
      ClickButton(d, IDC_COST_DELETE);
    }
    ClickButton(d, IDC_COST_DELETE);  // nothing left: nothing happens
    ClickButton(d, IDC_COST_UNIFORM);
  });
  const CostDistSettings stored = Stored();
  EXPECT_EQ(Days(stored.flameDays), std::vector<int>(10, -1));
  EXPECT_EQ(stored.flameCount, 0);
  EXPECT_EQ(stored.method, 2);
  EXPECT_EQ(Days(stored.activityDays), Days(GetCostDistSettings()->activityDays));  // the other tab untouched
}

TEST_F(CostSettingsTest, TheFlameBitShiftsTheShadesAndTheOtherTabListsItsOwnDays) {
  const ColorItem* base = FindPainterColour("\xBB\xF0\xD1\xE6\xC9\xBD");  // 火焰山
  ASSERT_NE(base, nullptr);
  CostBandColour first{1, 0};
  ComputeCostBandColour(&first, base->colour, data->m_dwOptionFlags[0]);
  CostBandColour unshifted{0, 0};
  ComputeCostBandColour(&unshifted, base->colour, data->m_dwOptionFlags[0]);
  // If both colours were equal, the comparison with the first list entry would prove nothing about
  // the shift.
  ASSERT_NE(first.colour, unshifted.colour);
  Run({}, [&](CMoveCostDlg& dlg, HWND) {
    EXPECT_EQ(dlg.m_Tabs.GetCurSel(), 0);
    ASSERT_NE(dlg.m_DayList.GetItemRecord(0), nullptr);
    EXPECT_EQ(dlg.m_DayList.GetItemRecord(0)->value, first.colour);
    EXPECT_EQ(dlg.m_DayList.GetItemRecord(0)->kind, 64);
    GetCostDistSettings()->activityDays[0] = 3;
    // SetCurSel does not send TCN_SELCHANGE, so the notification is sent by hand. The 3 written
    // above while the dialog is open must then appear in the list.
    dlg.m_Tabs.SetCurSel(1);
    NMHDR header{dlg.m_Tabs.GetSafeHwnd(), IDC_COST_TABS, UINT(TCN_SELCHANGE)};
    dlg.SendMessage(WM_NOTIFY, IDC_COST_TABS, reinterpret_cast<LPARAM>(&header));
    ASSERT_NE(dlg.m_DayList.GetItemRecord(0), nullptr);
    const CString text = dlg.m_DayList.GetItemRecord(0)->text;
    EXPECT_EQ(std::string(text), "3\xCC\xEC\xC4\xDA\xB3\xC9\xB1\xBE\xB7\xD6\xB2\xBC");  // 3天内成本分布
  });
}

}  // namespace
