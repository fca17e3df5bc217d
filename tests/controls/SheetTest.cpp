// The property page and sheet bases: skinned buttons, the compacted tab row, modeless and
// wizard sheets, the caption help.
#include <gtest/gtest.h>

#include "ControlsTestUtil.h"
#include "controls/QevPropertyPage.h"
#include "controls/QevShadeButton.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "res/sheetids.h"

namespace {

class SheetTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetAll(); }
};

TEST_F(SheetTest, PageSkinsItsPushButtonsOnlyAndReleasesThem) {
  CQevPropertyPage page(IDD_SHEET_PAGE_A);
  EXPECT_EQ(page.m_psp.dwSize, 52u);
  CPropertySheet sheet("Sheet");
  sheet.AddPage(&page);
  ASSERT_TRUE(sheet.Create());
  PumpUntilIdle();
  ASSERT_TRUE(page.m_hWnd);
  EXPECT_EQ(page.m_buttonSkinner.GetCount(), 1);
  EXPECT_NE(page.m_buttonSkinner.Lookup(page.GetDlgItem(IDC_PAGE_BUTTON)->m_hWnd), nullptr);
  EXPECT_EQ(page.m_buttonSkinner.Lookup(page.GetDlgItem(IDC_PAGE_CHECK)->m_hWnd), nullptr);
  sheet.DestroyWindow();
  EXPECT_EQ(page.m_buttonSkinner.GetCount(), 0);
}

}  // namespace
