// The interval statistics window: the tick form takes only its own answer, paints its figures
// and fills the big-trade list once, and a new threshold rebuilds the list; the K-line form
// loads its pickers with the interval on its first paint.
#include <gtest/gtest.h>

#include "tests/tools_stats/StatsTestUtil.h"
#include "core/base/RegisteredMessages.h"
#include "chartlib/panes/FigureDataRecord.h"
#include "core/connections/QevComm.h"
#include "tests/tools_common/CommonTestUtil.h"
#include "tools/analysis/AreaStatisticsDlg.h"
#include "tools/res/AnalysisIds.h"

using namespace analysistest;

namespace {

// Runs the statistics dialog as a real modal window: a ScriptedOwner carries out its lambdas as
// steps on the dialog's handle while DoModal is looping, and the last step presses IDCANCEL so
// that the loop ends. Each test feeds ticks or bars, forces paints, then reads the outcome from
// the controls and through a pointer to the dialog. That pointer is filled in between construction
// and DoModal, because the owner and its steps have to exist before the dialog does.
CWinApp g_areaWindowTestApp("tools_analysis_window");

// Lays out the answer by hand: type at byte 0, requester at 4, record count at 16 and the records
// from byte 20, so three ticks take 20 + 3 * sizeof(TickRecord) bytes.
std::vector<BYTE> TickAnswer(INT32 requester, const std::vector<TickRecord>& ticks) {
  std::vector<BYTE> b(20 + ticks.size() * sizeof(TickRecord), 0);
  const WORD type = 0x0601;
  std::memcpy(b.data(), &type, 2);
  std::memcpy(b.data() + 4, &requester, 4);
  const INT32 count = INT32(ticks.size());
  std::memcpy(b.data() + 16, &count, 4);
  std::memcpy(b.data() + 20, ticks.data(), ticks.size() * sizeof(TickRecord));
  return b;
}

// SendMessage returns only after the dialog has handled the notice, so the notice and its buffer
// need to live no longer than this call, and the result is the dialog's own verdict: 1 for taken,
// 0 for refused.
LRESULT Deliver(HWND dialog, const std::vector<BYTE>& answer) {
  CommNotify notify{};
  notify.size = sizeof notify;
  notify.code = COMM_COMPLETE;
  notify.total = DWORD(answer.size());
  notify.data = answer.data();
  return SendMessage(dialog, g_nMsgCommData, 0, reinterpret_cast<LPARAM>(&notify));
}

// UpdateWindow paints before it returns, so figures worked out during painting are ready for the
// next check.
void Repaint(HWND dialog) {
  InvalidateRect(dialog, nullptr, TRUE);
  UpdateWindow(dialog);
}

int Rows(HWND dialog) { return int(SendDlgItemMessage(dialog, IDC_AREA_LIST, LVM_GETITEMCOUNT, 0, 0)); }

}  // namespace

TEST(AreaStatisticsWindow, TickFormTakesItsOwnAnswerAndFillsTheListOnce) {
  AddMarket(0x1100, 1, {{570, 690}, {780, 900}}, {"600000"});
  StockKey key{};
  key.Set(0x1101, "600000");
  const std::vector<TickRecord> ticks = {Tick(0, 10000, 50000, 9990, 10000), Tick(30, 10100, 60000, 10100, 10200),
                                         Tick(122, 9900, 80000, 9800, 9900)};
  CAreaStatisticsDlg* pDialog = nullptr;
  ScriptedOwner owner({
      [&](HWND d) {
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, IDC_AREA_LIST)));
        EXPECT_EQ(Deliver(d, TickAnswer(pDialog->GetRequesterKey() + 1, ticks)), 0) << "another requester's";
        EXPECT_TRUE(pDialog->GetTicks().empty());
        EXPECT_EQ(Deliver(d, TickAnswer(pDialog->GetRequesterKey(), ticks)), 1);
        ASSERT_EQ(pDialog->GetTicks().size(), 3u);
        Repaint(d);
        Repaint(d);
        EXPECT_EQ(pDialog->GetBigTrades().size(), 1u) << "repeated paints make no more records";
        EXPECT_EQ(Rows(d), 1);
        EXPECT_EQ(pDialog->GetTickResult().shares[0], 62);
      },
      [&](HWND d) {
        SetDlgItemText(d, IDC_AREA_THRESHOLD, "100");
        Press(d, IDC_AREA_MODIFY);
        EXPECT_EQ(pDialog->GetThreshold(), 100);
        EXPECT_EQ(Rows(d), 3) << "the list is built again with the new threshold";
        // The tab control's notice is made by hand, as no tab is really clicked; the list hidden
        // at the start must be visible after it.
        NMHDR header{GetDlgItem(d, IDC_AREA_TABS), UINT_PTR(IDC_AREA_TABS), UINT(TCN_SELCHANGING)};
        SendMessage(d, WM_NOTIFY, IDC_AREA_TABS, reinterpret_cast<LPARAM>(&header));
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, IDC_AREA_LIST))) << "leaving the statistics shows the list";
        Press(d, IDCANCEL);
      },
  });
  CAreaStatisticsDlg dialog(FindStockByCode(&key, FALSE), static_cast<int*>(nullptr), CWnd::FromHandle(owner.hwnd()));
  // The steps captured this pointer by reference while it was null, so it must be set before
  // DoModal starts running them.
  pDialog = &dialog;
  dialog.DoModal();
  EXPECT_EQ(owner.stepsRun(), 2u);
  RemoveMarketInfo(0x1100);
}

TEST(AreaStatisticsWindow, KLineFormLoadsItsPickersAndClampsThem) {
  AddMarket(0x1100, 1, {{570, 690}, {780, 900}}, {"600000"});
  StockKey key{};
  key.Set(0x1101, "600000");
  FigureDataRecord pane;
  pane.Init(nullptr, 0, key);
  const KLineRecord bars[3] = {Bar(20240102, 10000, 10500, 9800, 10200, 1000, 1020),
                               Bar(20240103, 10200, 11000, 10100, 10800, 2000, 2160),
                               Bar(20240104, 10800, 10900, 10300, 10400, 1500, 1590)};
  pane.SetKLines(bars, 3);
  CAreaStatisticsDlg* pDialog = nullptr;
  ScriptedOwner owner({[&](HWND d) {
    Repaint(d);
    EXPECT_EQ(PickerDate(d, IDC_AREA_START_PICKER), 20240102);
    EXPECT_EQ(PickerDate(d, IDC_AREA_END_PICKER), 20240104);
    EXPECT_EQ(ItemText(d, IDC_AREA_COUNT), CString("3\xB8\xF6"));
    // A start before the first bar is moved onto it.
    SetPicker(d, IDC_AREA_START_PICKER, 20231201);
    NMHDR header{GetDlgItem(d, IDC_AREA_START_PICKER), UINT_PTR(IDC_AREA_START_PICKER), UINT(DTN_DATETIMECHANGE)};
    SendMessage(d, WM_NOTIFY, IDC_AREA_START_PICKER, reinterpret_cast<LPARAM>(&header));
    EXPECT_EQ(PickerDate(d, IDC_AREA_START_PICKER), 20240102);
    // No change notice follows this time: the paint alone must pick up the new start, leaving the
    // bars of 20240103 and 20240104.
    SetPicker(d, IDC_AREA_START_PICKER, 20240103);
    Repaint(d);
    EXPECT_EQ(ItemText(d, IDC_AREA_COUNT), CString("2\xB8\xF6"));
    EXPECT_EQ(std::string(pDialog->GetKLineResult().texts[0].GetString()), "10.20");
    // Posted rather than sent, so the key passes through the modal loop after this step returns;
    // the next step then finds the window still open.
    PostMessage(d, WM_KEYDOWN, VK_ESCAPE, 0);  // swallowed
  },
                       [&](HWND d) {
                         EXPECT_TRUE(IsWindow(d));
                         Press(d, IDCANCEL);
                       }});
  CAreaStatisticsDlg dialog(FindStockByCode(&key, FALSE), &pane, 1, CWnd::FromHandle(owner.hwnd()));
  pDialog = &dialog;
  dialog.DoModal();
  EXPECT_EQ(owner.stepsRun(), 2u);
  RemoveMarketInfo(0x1100);
}
