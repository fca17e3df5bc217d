// The maintenance dialog over a technical-analysis page of the chart library: it edits the
// page's main bars, takes the page's own notices of new data, and closes with the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "DatastoreTestUtil.h"
#include "MaintTestUtil.h"
#include "StoreTestMarket.h"
#include "charts/techchart/TechMaintainChart.h"
#include "datastore/res/DataMaintainIds.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "tests/chartlib_ta/TaTestUtil.h"

namespace {

class TechMaintainChartTest : public testing::Test {
 protected:
  void SetUp() override {
    TestHome();
    FreeAllMarketInfos();
    AddTestMarket(0x1100, 3, 600000);
  }
  void TearDown() override {
    PumpUntilIdle();
    FreeAllMarketInfos();
  }
};

TEST_F(TechMaintainChartTest, TheDialogEditsThePagesBarsAndClosesWithThePage) {
  tatest::TechPage t;
  t.SetBars({20100104, 20100105, 20100106}, {1000, 1100, 1200});
  t.page->SetPendingValue(2);  // the cursor on the second bar

  CDlgDataMaintain* dialog = OpenDataMaintainDialog(t.page, &t.view.wnd);
  ASSERT_NE(dialog, nullptr);
  const HWND hwnd = dialog->m_hWnd;
  EXPECT_EQ(dialog->GetSelection(), 1);
  EXPECT_EQ(ItemText(hwnd, IDC_MAINTAIN_DATE), "20100105");
  EXPECT_EQ(OpenDataMaintainDialog(t.page, &t.view.wnd), dialog);  // the open one is focused again

  // A bar without a close stays among the page's bars but is no valid bar.
  SetDlgItemText(hwnd, IDC_MAINTAIN_CLOSE, "0");
  Click(hwnd, IDC_MAINTAIN_MODIFY);
  FigureDataRecord* main = t.page->GetRecord(0);
  EXPECT_EQ(tatest::TechPage::Dates(main), (std::vector<DWORD>{20100104, 20100105, 20100106}));
  EXPECT_EQ(main->LockKLines()[1].m_lClose, 0);
  main->UnlockKLines();
  EXPECT_NE(std::find(t.view.redrawn.begin(), t.view.redrawn.end(), t.page), t.view.redrawn.end());
  CTechMaintainChart link(t.page);
  int valid = 0;
  link.GetValid(valid);
  EXPECT_EQ(valid, 2);

  // Inserting before the first bar.
  dialog->Select(0);
  SetDlgItemText(hwnd, IDC_MAINTAIN_DATE, "20100101");
  SetDlgItemText(hwnd, IDC_MAINTAIN_OPEN, "9.5");
  Click(hwnd, IDC_MAINTAIN_INSERT);
  EXPECT_EQ(tatest::TechPage::Dates(main), (std::vector<DWORD>{20100101, 20100104, 20100105, 20100106}));

  // The page's own notice of new bars names its main record: the dialog keeps its chart
  // and shows the cursor bar.
  KLineRecord bars[2] = {};
  bars[0].m_dwTime = 20100201;
  bars[1].m_dwTime = 20100202;
  for (KLineRecord& bar : bars) bar.m_lOpen = bar.m_lHigh = bar.m_lLow = bar.m_lClose = 1000;
  ASSERT_EQ(t.page->TakeKLineAnswer(GetTechRequestCounter(), main->GetKey(), bars, 2), 1);
  EXPECT_EQ(dialog->GetSelection(), 1);
  EXPECT_EQ(ItemText(hwnd, IDC_MAINTAIN_DATE), "20100202");

  delete t.page;
  t.page = nullptr;
  EXPECT_FALSE(IsWindow(hwnd));
}

}  // namespace
