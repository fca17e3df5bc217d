// The property page and sheet bases: skinned buttons, the compacted tab row, modeless and
// wizard sheets, the caption help.
#include <gtest/gtest.h>

#include "ControlsTestUtil.h"
#include "controls/buttons/KPDataTip.h"
#include "controls/dialogs/KPPropertySheetBase.h"
#include "controls/dialogs/QevPropertyPage.h"
#include "controls/buttons/QevShadeButton.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "res/sheetids.h"

namespace {

// TearDown also runs after a failed ASSERT has left a test early, so the reset is not skipped
// then.
class SheetTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetAll(); }
};

// The skinner is looked up by window handle. The page's window exists only once the sheet has been
// created with it, so the count is read after Create: one for the push button, none for the check
// box. The page object outlives its window, which is why the count can still be read after
// DestroyWindow.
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

// A sheet whose tab area can be made taller than its pages need before the base sets up.
class CGrownSheet : public CKPPropertySheetBase {
 public:
  explicit CGrownSheet(LPCSTR caption) : CKPPropertySheetBase(caption) {}
  int grow = 0;
  // Grows the layout first and calls the base last, so that the base's set-up meets a tab area
  // that is already too tall. With grow = 90 the tab control and the window become 90 pixels
  // taller and the buttons move down by 90, so the parts still fit together.
  BOOL OnInitDialog() override {
    if (grow) {
      CRect rc;
      GetTabControl()->GetWindowRect(&rc);
      GetTabControl()->SetWindowPos(nullptr, 0, 0, rc.Width(), rc.Height() + grow, SWP_NOMOVE | SWP_NOZORDER);
      // GetDlgItem gives null for an id the sheet does not have, so one list serves both ordinary
      // sheets and wizards.
      for (int id : {IDOK, IDCANCEL, ID_APPLY_NOW, ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH})
        if (CWnd* b = GetDlgItem(id)) {
          b->GetWindowRect(&rc);
          // GetWindowRect answers in screen coordinates, but a child is positioned in its parent's
          // client coordinates.
          ScreenToClient(&rc);
          b->SetWindowPos(nullptr, rc.left, rc.top + grow, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        }
      GetWindowRect(&rc);
      SetWindowPos(nullptr, 0, 0, rc.Width(), rc.Height() + grow, SWP_NOMOVE | SWP_NOZORDER);
    }
    return CKPPropertySheetBase::OnInitDialog();
  }
};

// The three measures that the growth shifts. The defaulted comparison lets a single EXPECT_EQ
// check them together.
struct SheetShape {
  int tabHeight, okTop, sheetHeight;
  bool operator==(const SheetShape&) const = default;
};

// The button's top is taken relative to the window's, so two sheets compare equal wherever they
// stand on the screen. The button must exist, since its pointer is used unchecked; a wizard is
// measured by its Next button.
SheetShape ShapeOf(CPropertySheet& sheet, int okId = IDOK) {
  CRect tab, ok, window;
  sheet.GetTabControl()->GetWindowRect(&tab);
  sheet.GetDlgItem(okId)->GetWindowRect(&ok);
  sheet.GetWindowRect(&window);
  return {tab.Height(), ok.top - window.top, window.Height()};
}

// Each case measures a plain sheet, destroys it, then measures the grown sheet with the same page
// templates against it. Expected values thus come from the running layout and not from fixed pixel
// numbers.
TEST_F(SheetTest, TabAreaIsCompactedToWhatThePagesNeed) {
  struct Case {
    const char* name;
    bool wizard;
    int grow;
    int expectedGrowth;  // left of the growth after the set-up
  } cases[] = {
      {"fitting sheet keeps its layout", false, 0, 0},
      {"a taller tab area is cut back", false, 90, 0},
      {"a wizard is left alone", true, 90, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same pages in a plain sheet give the reference layout.
    CPropertyPage p1(IDD_SHEET_PAGE_A), p2(IDD_SHEET_PAGE_TALL);
    CPropertySheet plain("Plain");
    plain.AddPage(&p1);
    plain.AddPage(&p2);
    if (c.wizard) plain.SetWizardMode();
    ASSERT_TRUE(plain.Create());
    int okId = c.wizard ? ID_WIZNEXT : IDOK;
    SheetShape reference = ShapeOf(plain, okId);
    plain.DestroyWindow();

    CQevPropertyPage q1(IDD_SHEET_PAGE_A), q2(IDD_SHEET_PAGE_TALL);
    CGrownSheet sheet("Grown");
    sheet.grow = c.grow;
    sheet.AddPage(&q1);
    sheet.AddPage(&q2);
    if (c.wizard) sheet.SetWizardMode();
    // Set before Create, because the tab control gets its style while the sheet is being set up;
    // the missing TCS_MULTILINE below checks it.
    sheet.EnableStackedTabs(FALSE);
    ASSERT_TRUE(sheet.Create());
    PumpUntilIdle();
    SheetShape shape = ShapeOf(sheet, okId);
    int g = c.expectedGrowth;
    // Created modeless: a plain sheet ends where its buttons were, a wizard keeps them.
    int height = c.wizard ? reference.sheetHeight : reference.okTop;
    // For the sheet grown by 90 and cut back, g is 0: the tab height and button top equal the
    // plain sheet's, and the window ends at that button top. For the wizard g is 90, so all three
    // measures stay 90 above the reference.
    EXPECT_EQ(shape, (SheetShape{reference.tabHeight + g, reference.okTop + g, height + g}));
    EXPECT_TRUE(sheet.GetExStyle() & WS_EX_CONTEXTHELP);
    EXPECT_FALSE(sheet.GetTabControl()->GetStyle() & TCS_MULTILINE);
    EXPECT_EQ(sheet.m_buttonSkinner.GetCount(), c.wizard ? 4 : 3);  // OK, Cancel, Apply; Back, Next, Finish, Cancel
    EXPECT_EQ(q1.m_buttonSkinner.GetCount(), 1);                     // the page's own button stays the page's
    sheet.DestroyWindow();
    EXPECT_EQ(sheet.m_buttonSkinner.GetCount(), 0);
  }
}

// The standard buttons of a modeless sheet still exist, so their place can be measured, but they
// are both hidden and disabled, and the window's bottom edge lies exactly on their former top.
TEST_F(SheetTest, ModelessSheetEndsWhereItsButtonsWere) {
  CQevPropertyPage page(IDD_SHEET_PAGE_A);
  CKPPropertySheetBase sheet("Modeless");
  sheet.AddPage(&page);
  ASSERT_TRUE(sheet.Create());
  PumpUntilIdle();
  CRect window, ok;
  sheet.GetWindowRect(&window);
  sheet.GetDlgItem(IDOK)->GetWindowRect(&ok);
  EXPECT_EQ(window.bottom, ok.top);
  for (int id : {IDOK, IDCANCEL, ID_APPLY_NOW}) {
    EXPECT_FALSE(sheet.GetDlgItem(id)->IsWindowVisible()) << id;
    EXPECT_FALSE(sheet.GetDlgItem(id)->IsWindowEnabled()) << id;
  }
}

TEST_F(SheetTest, CaptionHelpShowsTheSheetAndPageText) {
  WriteFile(SettingFile("HelpID.cfg"), "[Sheet-\xD0\xD0\xC7\xE9]\r\nQuote settings\r\n");  // 行情
  // The key is the sheet's caption, followed by a dash and the page's part when a page is active.
  // An empty caption gives no tip, even with a page.
  struct Case {
    const char* name;
    const char* caption;
    bool page;
    const char* key;  // null: no tip
    const char* text;
  } cases[] = {
      {"sheet and page", "Sheet", true, "[Sheet-\xD0\xD0\xC7\xE9]", "Quote settings"},
      {"no active page", "Lone", false, "[Lone]", "\xD5\xE2\xCA\xC7\xCA\xB2\xC3\xB4?"},  // 这是什么?
      {"no caption", "", true, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The tip is shared by the cases, so one left visible by the case before would spoil the last
    // case, which expects none.
    ShowDataTip(0, 0, "", "", 0, nullptr, TRUE);
    CQevPropertyPage page(IDD_SHEET_PAGE_A);
    CKPPropertySheetBase sheet(c.caption);
    if (c.page) sheet.AddPage(&page);
    ASSERT_TRUE(sheet.Create());
    PumpUntilIdle();
    CRect window;
    sheet.GetWindowRect(&window);
    // The hit code is passed in directly as HTHELP, and a non-client mouse message carries screen
    // coordinates, hence the window rectangle without conversion.
    sheet.SendMessage(WM_NCLBUTTONDOWN, HTHELP, MAKELPARAM(window.right - 60, window.top + 8));
    PumpUntilIdle();
    CKPDataTip* tip = GetSharedDataTip();
    if (c.key) {
      EXPECT_TRUE(tip->IsWindowVisible());
      EXPECT_EQ(tip->m_strTitle, CString(c.key));
      CString text = tip->m_strText;
      text.TrimRight();
      EXPECT_EQ(text, CString(c.text));
      // The file was written with the first case's section only, so finding [Lone] shows that
      // asking for an unknown key adds it to the file.
      EXPECT_NE(ReadFile(SettingFile("HelpID.cfg")).find(c.key), std::string::npos);
    } else {
      EXPECT_FALSE(tip->IsWindowVisible());
    }
    sheet.DestroyWindow();
  }
  ShowDataTip(0, 0, "", "", 0, nullptr, TRUE);
}

}  // namespace
