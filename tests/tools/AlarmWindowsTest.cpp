// The alert windows: the alert list's answers to the page frames, its rows and sound as hits
// come in, the break-price dialog's refusals, and the settings sheet's OK and Cancel.
#include <gtest/gtest.h>

#include <filesystem>

#include "AlarmTestUtil.h"
#include "ControlsTestUtil.h"
#include "ModalScript.h"
#include "core/base/RegisteredMessages.h"
#include "core/connections/QevComm.h"
#include "core/securities/DragData.h"
#include "platform/sys/shell/Sound.h"
#include "tools/alerts/DlgHQAlarmList.h"
#include "tools/alerts/HQAlarmSetSheet.h"
#include "tools/res/AlertIds.h"
#include "tests/ModalAnswer.h"

using namespace alarmtest;

namespace {

// Each test starts without saved settings or a log and with alerting and pop-up off. Message boxes
// are answered by m_boxes, so no test waits for a user, and their texts can be checked afterwards.
class AlarmWindowsTest : public testing::Test {
 protected:
  void SetUp() override {
    TestHome();
    std::filesystem::remove(SettingFile("HqAlarm.Dat"));
    std::filesystem::remove(SettingFile("runlog.dat"));
    AddAlarmTestMarket();
    AlarmState() = 0;
    AlarmPopupOption() = 0;
    std::filesystem::copy_file(QUELBO_SOURCE_DIR "/home/Setting/AlarmSound.wav", SettingFile("AlarmSound.wav"),
                               std::filesystem::copy_options::overwrite_existing);
    // Sounds() counts over the whole record, so plays from an earlier test have to go.
    QClearSoundRecord();
    m_boxes.Clear();
  }

  // Sends one 0x0A03 answer to a window as the page frame's routing does.
  static LRESULT SendAnswer(CWnd& wnd, const std::vector<BYTE>& answer) {
    CommNotify notify{};
    notify.size = sizeof notify;
    notify.code = COMM_COMPLETE;
    notify.total = notify.done = static_cast<DWORD>(answer.size());
    // The notification points into the caller's answer without copying it. That holds because
    // SendMessage returns only after the window has handled it.
    notify.data = answer.data();
    return wnd.SendMessage(g_nMsgCommData, 0, reinterpret_cast<LPARAM>(&notify));
  }
  // With the break prices 10 and 9 of MakeList, 10500 reads as 10.5 and breaks upwards. Another
  // raw price above 10000 gives a different hit, since the price is part of the comparison.
  static std::vector<BYTE> BreakingUp(INT32 last) {
    Quote q;
    q.key = Key(0x1101, "600000");
    q.last = last;
    return Answer({Record(q)});
  }
  static int Sounds() {
    int n = 0;
    // Each comparison adds 0 or 1, so other sounds and events other than Play are left out.
    for (const QSoundEvent& e : QSoundRecord()) n += e.action == QSoundEvent::Play && e.name.find("AlarmSound.wav") != std::string::npos;
    return n;
  }
  static int ImageOf(CListCtrl& list, int row) {
    LVITEM item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    list.GetItem(&item);
    return item.iImage;
  }
  // A list window watching 600000 with break prices 10 and 9, alerting on.
  std::unique_ptr<CDlgHQAlarmList> MakeList() {
    auto list = std::make_unique<CDlgHQAlarmList>(nullptr, nullptr);
    list->m_Set.AddEntry(Entry(Key(0x1101, "600000"), 10, 9));
    // Turns the optional conditions off, so that a hit can come only from the break prices.
    list->m_Set.m_nFlags = 0;
    // Alerting has to be on, or the list would take in no hits.
    AlarmState() = 1;
    return list;
  }

  ModalAnswer m_boxes{IDOK};  // the boxes shown, answered as a user would
  std::vector<std::string> Messages() const { return m_boxes.Texts(); }
};

TEST_F(AlarmWindowsTest, TheListAnswersTheFramesJobs) {
  CDlgHQAlarmList list(nullptr, nullptr);
  ASSERT_TRUE(::IsWindow(list.GetSafeHwnd()));
  EXPECT_FALSE(list.IsWindowVisible());
  EXPECT_EQ(-1, list.SendMessage(g_nMsgCompileData, 3, 0)) << "no page frame to ask for quotes";
  EXPECT_EQ(0, AlarmState()) << "left as it was";
  // Job 6 switches alerting on or off by its last argument, and job 5 then answers 1 while it
  // runs. Job 7 fills the caller's array and returns the number of entries.
  EXPECT_EQ(0, list.SendMessage(g_nMsgCompileData, 6, 1));
  EXPECT_EQ(1, list.SendMessage(g_nMsgCompileData, 5, 0));
  list.m_Set.AddEntry(Entry(Key(0x1101, "600000"), 10, 9));
  CPtrArray entries;
  EXPECT_EQ(1, list.SendMessage(g_nMsgCompileData, 7, reinterpret_cast<LPARAM>(&entries)));
  list.SendMessage(g_nMsgCompileData, 6, 0);
  EXPECT_EQ(-1, AlarmState());
  // The entry is still in the set; it is held back because alerting has stopped.
  EXPECT_EQ(0, list.SendMessage(g_nMsgCompileData, 7, reinterpret_cast<LPARAM>(&entries)));
}

TEST_F(AlarmWindowsTest, AStoppedListLogsTheAnswerAndChangesNothing) {
  auto list = MakeList();
  // The entry and the price would give a hit, so the empty hit list below is due to the stopped
  // state alone.
  AlarmState() = -1;
  EXPECT_EQ(0, SendAnswer(*list, BreakingUp(10500)));
  EXPECT_EQ(0, list->m_Set.m_Hits.GetSize());
  EXPECT_NE(std::string::npos, ReadFile(SettingFile("runlog.dat")).find("\xC3\xBB\xD4\xCB\xD0\xD0\xD4\xA4\xBE\xAF"));  // 没运行预警
}

TEST_F(AlarmWindowsTest, HitsWaitForTheHiddenListAndAreMarkedWhenItShows) {
  auto list = MakeList();
  EXPECT_EQ(1, SendAnswer(*list, BreakingUp(10500)));
  // Unlike EvaluateAnswer, which returns 0 for a repeated quote, the window answers 1 again. Its
  // result therefore does not tell whether a hit was new.
  EXPECT_EQ(1, SendAnswer(*list, BreakingUp(10500))) << "the same hit again";
  EXPECT_EQ(1, list->m_Set.m_Hits.GetSize());
  EXPECT_EQ(0, list->m_List.GetItemCount()) << "hidden, no pop-up";
  EXPECT_EQ(0, Sounds());
  // Showing the window is what fills the rows from the waiting hits and plays the sound, once for
  // the showing.
  list->ShowWindow(SW_SHOW);
  ASSERT_EQ(1, list->m_List.GetItemCount());
  EXPECT_EQ(CDlgHQAlarmList::kImageNew, ImageOf(list->m_List, 0));
  // The hit keeps its time as 930 and the row shows it as 09:30; the raw price 10500 appears with
  // the market's three decimals.
  EXPECT_EQ(CString("09:30"), list->m_List.GetItemText(0, 2));
  EXPECT_EQ(CString("10.500"), list->m_List.GetItemText(0, 3));
  EXPECT_EQ(CString(R_BREAK_UP), list->m_List.GetItemText(0, 5));
  EXPECT_EQ(1, Sounds());
  // Hiding and showing again must neither repeat the sound nor take the mark away. The mark gives
  // way when a later hit arrives, as the next step shows.
  list->ShowWindow(SW_HIDE);
  list->ShowWindow(SW_SHOW);
  EXPECT_EQ(1, Sounds()) << "nothing new: no sound";
  EXPECT_EQ(CDlgHQAlarmList::kImageNew, ImageOf(list->m_List, 0)) << "the mark stays";

  // An open list shows new hits at once, the earlier rows unmarked.
  EXPECT_EQ(1, SendAnswer(*list, BreakingUp(10600)));
  ASSERT_EQ(2, list->m_List.GetItemCount());
  EXPECT_EQ(CDlgHQAlarmList::kImageHit, ImageOf(list->m_List, 0));
  EXPECT_EQ(CDlgHQAlarmList::kImageNew, ImageOf(list->m_List, 1));
  EXPECT_EQ(2, Sounds());

  // Clearing asks first. The boxes are otherwise answered with IDOK, so the answer has to be
  // changed to IDYES before the click.
  m_boxes.SetDefault(IDYES);
  ClickButton(list->GetSafeHwnd(), IDC_ALARM_CLEAR);
  EXPECT_EQ(0, list->m_Set.m_Hits.GetSize());
  EXPECT_EQ(0, list->m_List.GetItemCount());
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(list->GetSafeHwnd(), IDC_ALARM_CLEAR)));
  ClickButton(list->GetSafeHwnd(), IDCANCEL);
  EXPECT_FALSE(list->IsWindowVisible());
  EXPECT_TRUE(::IsWindow(list->GetSafeHwnd())) << "closing only hides it";
}

TEST_F(AlarmWindowsTest, WithThePopUpOptionTheListShowsItself) {
  auto list = MakeList();
  // With this option the arrival of a hit shows the window itself; the row, the mark and the
  // single sound follow as they do when a user opens it.
  AlarmPopupOption() = 1;
  EXPECT_EQ(1, SendAnswer(*list, BreakingUp(10500)));
  EXPECT_TRUE(list->IsWindowVisible());
  EXPECT_EQ(1, list->m_List.GetItemCount());
  EXPECT_EQ(CDlgHQAlarmList::kImageNew, ImageOf(list->m_List, 0));
  EXPECT_EQ(1, Sounds());
}

TEST_F(AlarmWindowsTest, TheBreakPriceDialogRefusesWhatIsNotAPrice) {
  const struct {
    const char* up;
    INT_PTR result;
    const char* message;
  } cases[] = {
      {"", IDCANCEL, "\xC9\xCF\xC6\xC6\xBC\xDB\xCA\xE4\xC8\xEB\xB2\xBB\xBA\xCF\xB7\xA8!"},  // 上破价输入不合法!
      {"-1", IDCANCEL, "\xC9\xCF\xC6\xC6\xBC\xDB\xB2\xBB\xC4\xDC\xD0\xA1\xD3\xDA" "0,\xC7\xEB\xD6\xD8\xD0\xC2\xCA\xE4\xC8\xEB!"},
      {"1.2.3", IDCANCEL, "\xC9\xCF\xC6\xC6\xBC\xDB\xCA\xE4\xC8\xEB\xB2\xBB\xBA\xCF\xB7\xA8!"},
      {"12a", IDCANCEL, "\xC9\xCF\xC6\xC6\xBC\xDB\xCA\xE4\xC8\xEB\xB2\xBB\xBA\xCF\xB7\xA8!"},
      {" 10.5", IDOK, ""},
  };
  // An empty field is refused although IsNumericText accepts empty text, and " 10.5" is accepted
  // although IsNumericText refuses a leading blank. The dialog's rules are thus not simply those
  // of the helper.
  for (const auto& c : cases) {
    m_boxes.Clear();
    // Copies the entry to the stack; the temporary pointer frees the original at the end of this
    // statement. Every case starts again from 11 and 9.
    AlarmStockEntry entry = *std::unique_ptr<AlarmStockEntry>(Entry(Key(0x1101, "600000"), 11, 9));
    INT_PTR result = 0;
    {
      // The first step fills in the fields and presses OK. If the dialog refuses, it stays open
      // and the second step cancels it, so IDCANCEL in the table stands for a refusal.
      ModalScript owner({[&](HWND dialog) {
        EXPECT_EQ(CString("11.000"), ItemText(dialog, IDC_ALARM_PARAM_UP));
        EXPECT_EQ(CString("S0 600000"), ItemText(dialog, IDC_ALARM_PARAM_STOCK));
        SetDlgItemText(dialog, IDC_ALARM_PARAM_UP, c.up);
        SetDlgItemText(dialog, IDC_ALARM_PARAM_DOWN, "8");
        ClickButton(dialog, IDOK);
      },
                         [](HWND dialog) { ClickButton(dialog, IDCANCEL); }});
      CDlgHQAlarmParam dialog(CWnd::FromHandle(owner.hwnd()), &entry);
      result = dialog.DoModal();
    }
    EXPECT_EQ(c.result, result) << c.up;
    if (*c.message) {
      ASSERT_EQ(1u, Messages().size()) << c.up;
      EXPECT_EQ(c.message, Messages()[0]) << c.up;
      // The refused text must not have reached the entry, which still holds its 11.
      EXPECT_EQ(11, entry.m_dBreakUpPrice) << c.up;
    } else {
      EXPECT_TRUE(Messages().empty());
      EXPECT_EQ(10.5, entry.m_dBreakUpPrice);
      EXPECT_EQ(8, entry.m_dBreakDownPrice);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The settings sheet

class AlarmSheetTest : public AlarmWindowsTest {
 protected:
  // Runs the sheet over `set` with the steps; its result.
  INT_PTR Run(AlarmConditionSet& set, std::vector<ModalScript::Step> steps) {
    ModalScript owner(std::move(steps));
    CHQAlarmSetSheet sheet("\xD4\xA4\xBE\xAF\xC9\xE8\xD6\xC3", CWnd::FromHandle(owner.hwnd()), 0, &set);
    // The steps run inside DoModal and reach the pages through this pointer. The sheet lives on
    // this stack frame, so the pointer is cleared as soon as the dialog has ended.
    pSheet = &sheet;
    const INT_PTR result = sheet.DoModal();
    pSheet = nullptr;
    return result;
  }
  void Drop(const char* code) {
    DragData record;
    const StockKey key = Key(0x1101, code);
    // The key and the drag record are locals, which is enough because the message is sent, not
    // posted.
    record.SetData(&key);
    pSheet->m_PageStock.SendMessage(g_nMsgCompileDragData, 4096, reinterpret_cast<LPARAM>(&record));
  }
  CHQAlarmSetSheet* pSheet = nullptr;
  AlarmConditionSet set{AlarmConditionSet::NoFile{}};
};

TEST_F(AlarmSheetTest, ADroppedSecurityIsWatchedAtItsReferencePlusAndMinusFivePercent) {
  const INT_PTR result = Run(set, {[&](HWND sheet) {
    EXPECT_EQ(1, pSheet->GetActiveIndex()) << "opens on 指定品种";
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(sheet, ID_APPLY_NOW)));
    EXPECT_EQ(CString("\xC8\xB7\xB6\xA8"), ItemText(sheet, IDOK));  // 确定
    Drop("600000");
    // The second drop of the same security must be refused with a message and leave the first in
    // place, hence one entry and one box below.
    Drop("600000");
    ClickButton(sheet, IDOK);
  }});
  EXPECT_EQ(IDOK, result);
  ASSERT_EQ(1, set.m_Entries.GetSize());
  const auto* e = static_cast<AlarmStockEntry*>(set.m_Entries[0]);
  // The reference 10000 is 10.0, and 5 percent either way gives 10.5 and 9.5.
  EXPECT_DOUBLE_EQ(10.5, e->m_dBreakUpPrice);
  EXPECT_DOUBLE_EQ(9.5, e->m_dBreakDownPrice);
  ASSERT_EQ(1u, Messages().size());
  EXPECT_EQ("\xBC\xD3\xC8\xEB\xB9\xC9\xC6\xB1S0(600000)\xB2\xBB\xB3\xC9\xB9\xA6:\xD2\xD1\xBE\xAD\xB4\xE6\xD4\xDA!", Messages()[0]);
  // 76 bytes ahead of the entries, one entry of 37 and 4 bytes at the end make 117.
  EXPECT_EQ(76u + 1 + 6 + 2 + 8 + 8 + 12 + 4, ReadFile(SettingFile("HqAlarm.Dat")).size()) << "saved on OK";
}

TEST_F(AlarmSheetTest, AWrongNumberKeepsTheSheetOpenAndStoresNothing) {
  set.AddEntry(Entry(Key(0x1101, "600000"), 10, 9));
  bool stillOpen = false;
  const INT_PTR result = Run(set, {[&](HWND sheet) {
                                     // This drop and the check boxes are valid changes made before
                                     // the wrong number. None of them may reach the set, so OK has
                                     // to check every field before it stores anything.
                                     Drop("600001");
                                     HWND page = pSheet->m_PageCon.GetSafeHwnd();
                                     CheckDlgButton(page, IDC_ALARM_CHECK_HALT, BST_CHECKED);
                                     CheckDlgButton(page, IDC_ALARM_CHECK_BID_ASK_RATIO, BST_CHECKED);
                                     // The second character is the letter o, not a zero.
                                     SetDlgItemText(page, IDC_ALARM_EDIT_BID_ASK_RATIO, "5o");
                                     ClickButton(sheet, IDOK);
                                   },
                                   [&](HWND sheet) {
                                     // Reaching this step with the sheet still there shows that
                                     // the refused OK did not close it.
                                     stillOpen = ::IsWindow(sheet);
                                     ClickButton(sheet, IDCANCEL);
                                   }});
  EXPECT_EQ(IDCANCEL, result);
  EXPECT_TRUE(stillOpen);
  ASSERT_EQ(1u, Messages().size());
  EXPECT_EQ("\xC7\xEB\xCA\xE4\xC8\xEB\xD5\xFD\xC8\xB7\xB5\xC4\xCE\xAF\xB1\xC8\xCA\xFD\xBE\xDD", Messages()[0]);  // 请输入正确的委比数据
  EXPECT_EQ(1, set.m_Entries.GetSize());
  EXPECT_EQ(0x7FB, set.m_nFlags);
  EXPECT_EQ(50.0, set.m_dThresholds[ALARM_T_BID_ASK_RATIO]);
  // Neither the refused OK nor Cancel may write the file.
  EXPECT_FALSE(std::filesystem::exists(SettingFile("HqAlarm.Dat")));
}

TEST_F(AlarmSheetTest, ClearingTheStocksTakesEffectOnlyWithOK) {
  m_boxes.SetDefault(IDYES);
  // Runs the same steps twice, once ending with Cancel and once with OK. The entry is put back at
  // the start of each round, so the second does not depend on the first.
  for (int ok : {0, 1}) {
    set.ClearEntries();
    set.AddEntry(Entry(Key(0x1101, "600000"), 10, 9));
    Run(set, {[&](HWND sheet) {
      // The page asks before it clears, which the IDYES above answers. Its own list is empty at
      // once, while the set keeps the entry until OK.
      ClickButton(pSheet->m_PageStock.GetSafeHwnd(), IDC_ALARM_CLEAR_STOCKS);
      EXPECT_EQ(0, pSheet->m_PageStock.m_List.GetItemCount());
      EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(pSheet->m_PageStock.GetSafeHwnd(), IDC_ALARM_DELETE)));
      ClickButton(sheet, ok ? IDOK : IDCANCEL);
    }});
    // After Cancel the entry is still there; after OK the set is empty.
    EXPECT_EQ(ok ? 0 : 1, set.m_Entries.GetSize()) << ok;
  }
}

}  // namespace
