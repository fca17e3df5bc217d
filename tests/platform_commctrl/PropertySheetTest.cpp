// Property sheets over the tab control: page activation order, refusals that keep a page,
// OK, Apply and Cancel sequences, the PSM_* messages the system sends, Ctrl+Tab, and a modal
// sheet that ends with OK.
#include <gtest/gtest.h>

#include "TreeTabHarness.h"
#include "platform/afx/dialogs/PropertySheet.h"
#include "platform/dialogs/DialogInternal.h"

namespace {

std::vector<std::string>& Trace() {
  static std::vector<std::string> t;
  return t;
}

class CTestPage : public CPropertyPage {
 public:
  CTestPage(const char* name, short cx = 150, short cy = 80) : name_(name) {
    tmpl_ = QEmptyDialogTemplate(name, WS_CHILD | WS_CAPTION, 0, cx, cy);
    m_lpDialogTemplate = reinterpret_cast<LPCDLGTEMPLATE>(tmpl_.data());
  }
  bool refuseLeave = false, refuseEnter = false, refuseCancel = false;
  LRESULT applyAnswer = PSNRET_NOERROR;
  BOOL OnSetActive() override {
    Trace().push_back(name_ + ":set");
    CPropertyPage::OnSetActive();
    return !refuseEnter;
  }
  BOOL OnKillActive() override {
    Trace().push_back(name_ + ":kill");
    return !refuseLeave;
  }
  BOOL OnApply() override {
    Trace().push_back(name_ + ":apply");
    return applyAnswer == PSNRET_NOERROR;
  }
  void OnReset() override { Trace().push_back(name_ + ":reset"); }
  LRESULT nextAnswer = 0;
  LRESULT OnWizardNext() override {
    Trace().push_back(name_ + ":next");
    return nextAnswer;
  }
  LRESULT OnWizardBack() override {
    Trace().push_back(name_ + ":back");
    return 0;
  }
  BOOL OnWizardFinish() override {
    Trace().push_back(name_ + ":finish");
    return TRUE;
  }
  BOOL OnQueryCancel() override {
    Trace().push_back(name_ + ":querycancel");
    return !refuseCancel;
  }

 private:
  std::string name_;
  std::vector<WORD> tmpl_;
};

using Lines = std::vector<std::string>;

class PropertySheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Trace().clear();
    for (CTestPage* p : {&one, &two, &three}) sheet.AddPage(p);
  }
  void TearDown() override {
    if (sheet.m_hWnd) sheet.DestroyWindow();
    tth::ResetAll();
  }
  void Open(UINT start = 0) {
    sheet.SetActivePage(static_cast<int>(start));
    ASSERT_TRUE(sheet.Create());
    PumpUntilIdle();
  }
  void Press(UINT id) {
    sheet.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(sheet.m_hWnd, id)));
    PumpUntilIdle();
  }
  CTestPage one{"one"}, two{"two", 200, 60}, three{"three"};
  CPropertySheet sheet{"\xC9\xE8\xD6\xC3"};  // 设置
};

TEST_F(PropertySheetTest, BuildsTabsButtonsAndTheStartPage) {
  Open(1);
  EXPECT_EQ(Trace(), (Lines{"two:set"}));  // only the start page is activated
  CTabCtrl* tab = sheet.GetTabControl();
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->GetDlgCtrlID(), AFX_IDC_TAB_CONTROL);
  EXPECT_EQ(reinterpret_cast<HWND>(sheet.SendMessage(PSM_GETTABCONTROL)), tab->m_hWnd);
  EXPECT_EQ(tab->GetItemCount(), 3);
  EXPECT_EQ(tab->GetCurSel(), 1);
  char text[16];
  TCITEM item{};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  tab->GetItem(2, &item);
  EXPECT_STREQ(text, "three");  // the page's caption
  EXPECT_EQ(sheet.GetActiveIndex(), 1);
  EXPECT_EQ(reinterpret_cast<HWND>(sheet.SendMessage(PSM_GETCURRENTPAGEHWND)), two.m_hWnd);
  EXPECT_TRUE(two.IsWindowVisible());
  EXPECT_FALSE(one.IsWindowVisible());
  EXPECT_EQ(::GetParent(two.m_hWnd), sheet.m_hWnd);
  EXPECT_TRUE(two.GetStyle() & WS_CHILD);
  EXPECT_FALSE(two.GetStyle() & WS_CAPTION);
  // OK, Cancel and a disabled Apply sit under the tabs; no Help without PSH_HASHELP.
  HWND ok = ::GetDlgItem(sheet.m_hWnd, IDOK), apply = ::GetDlgItem(sheet.m_hWnd, ID_APPLY_NOW);
  ASSERT_TRUE(ok && apply && ::GetDlgItem(sheet.m_hWnd, IDCANCEL));
  EXPECT_EQ(::GetDlgItem(sheet.m_hWnd, IDHELP), nullptr);
  EXPECT_FALSE(::IsWindowEnabled(apply));
  CRect t, b, p;
  tab->GetWindowRect(&t);
  ::GetWindowRect(ok, &b);
  two.GetWindowRect(&p);
  EXPECT_GT(b.top, t.bottom);
  EXPECT_TRUE(t.PtInRect(p.TopLeft()) && t.PtInRect(CPoint(p.right - 1, p.bottom - 1)));
  // The template's caption and border are gone from the page, frame and all: its client area
  // is the whole window, so no strip of it stays unpainted.
  CRect client;
  two.GetClientRect(&client);
  two.ClientToScreen(&client);
  EXPECT_EQ(client, p);
  ::CreateWindowEx(0, WC_STATIC, "\xD2\xB3\xC3\xE6 two", WS_CHILD | WS_VISIBLE, 10, 10, 120, 16, two.m_hWnd, nullptr,
                   nullptr, nullptr);  // 页面 two
  PumpUntilIdle();
  ASSERT_TRUE(QSaveWindowImage(sheet.m_hWnd, tth::OutputPath("property_sheet.png").c_str()));
}

TEST_F(PropertySheetTest, SwitchingAsksTheOldPageAndTheNewOne) {
  Open();
  Trace().clear();
  EXPECT_TRUE(sheet.SendMessage(PSM_SETCURSEL, 2, 0));
  EXPECT_EQ(Trace(), (Lines{"one:kill", "three:set"}));
  EXPECT_EQ(sheet.GetTabControl()->GetCurSel(), 2);

  // The page being left refuses: it stays.
  Trace().clear();
  three.refuseLeave = true;
  EXPECT_FALSE(sheet.SendMessage(PSM_SETCURSEL, 0, 0));
  EXPECT_EQ(sheet.GetActiveIndex(), 2);
  EXPECT_EQ(Trace(), (Lines{"three:kill"}));
  three.refuseLeave = false;

  // The page asked to come refuses: the old one comes back.
  Trace().clear();
  one.refuseEnter = true;
  EXPECT_FALSE(sheet.SendMessage(PSM_SETCURSEL, 0, 0));
  EXPECT_EQ(sheet.GetActiveIndex(), 2);
  EXPECT_EQ(Trace(), (Lines{"three:kill", "one:set", "three:set"}));
  one.refuseEnter = false;

  // By a page pointer, and by clicking a tab.
  Trace().clear();
  EXPECT_TRUE(sheet.SendMessage(PSM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&two)));
  EXPECT_EQ(sheet.GetActivePage(), &two);
  CRect r;
  sheet.GetTabControl()->GetItemRect(0, &r);
  tth::Click(sheet.GetTabControl()->m_hWnd, r.CenterPoint().x, r.CenterPoint().y);
  EXPECT_EQ(sheet.GetActivePage(), &one);
  EXPECT_EQ(Trace(), (Lines{"three:kill", "two:set", "two:kill", "one:set"}));
  EXPECT_FALSE(sheet.SendMessage(PSM_SETCURSEL, 7, 0));  // no such page

  // Ctrl+Tab and Ctrl+Shift+Tab step through the pages, wrapping around; Ctrl+PageDown too.
  auto sheetKey = [&](UINT vk, bool shift) {
    InjectKey(VK_CONTROL, true);
    if (shift) InjectKey(VK_SHIFT, true);
    PumpUntilIdle();
    MSG msg{sheet.GetTabControl()->m_hWnd, WM_KEYDOWN, vk, 0, 0, {}};
    LRESULT r = sheet.SendMessage(PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(&msg));
    if (shift) InjectKey(VK_SHIFT, false);
    InjectKey(VK_CONTROL, false);
    PumpUntilIdle();
    return r;
  };
  EXPECT_TRUE(sheetKey(VK_TAB, true));
  EXPECT_EQ(sheet.GetActiveIndex(), 2);
  EXPECT_TRUE(sheetKey(VK_TAB, false));
  EXPECT_EQ(sheet.GetActiveIndex(), 0);
  EXPECT_TRUE(sheetKey(VK_NEXT, false));
  EXPECT_EQ(sheet.GetActiveIndex(), 1);
}

TEST_F(PropertySheetTest, ApplyOkAndCancelSequences) {
  Open();
  sheet.SendMessage(PSM_SETCURSEL, 1, 0);  // two pages have been made now
  Trace().clear();
  two.SetModified();
  HWND apply = ::GetDlgItem(sheet.m_hWnd, ID_APPLY_NOW);
  EXPECT_TRUE(::IsWindowEnabled(apply));
  two.SetModified(FALSE);
  EXPECT_FALSE(::IsWindowEnabled(apply));
  two.SetModified();
  Press(ID_APPLY_NOW);
  EXPECT_EQ(Trace(), (Lines{"two:kill", "one:apply", "two:apply", "two:set"}));
  EXPECT_FALSE(::IsWindowEnabled(apply));

  // A page that fails its apply keeps the sheet open.
  Trace().clear();
  one.applyAnswer = PSNRET_INVALID_NOCHANGEPAGE;
  Press(IDOK);
  EXPECT_EQ(Trace(), (Lines{"two:kill", "one:apply", "two:set"}));
  EXPECT_NE(sheet.SendMessage(PSM_GETCURRENTPAGEHWND), 0);
  one.applyAnswer = PSNRET_NOERROR;

  // Cancel asks the current page, then resets every page.
  Trace().clear();
  two.refuseCancel = true;
  Press(IDCANCEL);
  EXPECT_EQ(Trace(), (Lines{"two:querycancel"}));
  two.refuseCancel = false;
  Trace().clear();
  Press(IDCANCEL);
  EXPECT_EQ(Trace(), (Lines{"two:querycancel", "one:reset", "two:reset"}));
  // A modeless sheet that ended has no current page; the program destroys it.
  EXPECT_EQ(sheet.SendMessage(PSM_GETCURRENTPAGEHWND), 0);
}

TEST_F(PropertySheetTest, PagesComeAndGoWhileTheSheetIsOpen) {
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW | PSH_HASHELP;
  Open();
  EXPECT_EQ(::GetDlgItem(sheet.m_hWnd, ID_APPLY_NOW), nullptr);
  EXPECT_NE(::GetDlgItem(sheet.m_hWnd, IDHELP), nullptr);
  CTestPage four{"four"};
  sheet.AddPage(&four);
  EXPECT_EQ(sheet.GetPageCount(), 4);
  EXPECT_EQ(sheet.GetTabControl()->GetItemCount(), 4);
  EXPECT_NE(four.m_hWnd, nullptr);

  // Removing the current page hands over to its neighbour.
  Trace().clear();
  sheet.RemovePage(&one);
  EXPECT_EQ(sheet.GetPageCount(), 3);
  EXPECT_EQ(sheet.GetActivePage(), &two);
  EXPECT_EQ(sheet.GetTabControl()->GetCurSel(), 0);
  EXPECT_EQ(one.m_hWnd, nullptr);
  EXPECT_EQ(Trace(), (Lines{"two:set"}));
  sheet.RemovePage(&four);
  EXPECT_EQ(sheet.GetPageIndex(&four), -1);
  EXPECT_FALSE(sheet.SendMessage(PSM_REMOVEPAGE, 9, 0));

  sheet.SetTitle("Demo", PSH_PROPTITLE);
  CString title;
  sheet.GetWindowText(title);
  EXPECT_STREQ(title, "Demo \xCA\xF4\xD0\xD4");
  sheet.SendMessage(PSM_CANCELTOCLOSE);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(sheet.m_hWnd, IDCANCEL)));
}

TEST_F(PropertySheetTest, WizardStepsWithBackNextAndFinish) {
  sheet.SetWizardMode();
  Open();
  EXPECT_FALSE(sheet.GetTabControl()->IsWindowVisible());
  HWND back = ::GetDlgItem(sheet.m_hWnd, ID_WIZBACK), next = ::GetDlgItem(sheet.m_hWnd, ID_WIZNEXT),
       finish = ::GetDlgItem(sheet.m_hWnd, ID_WIZFINISH);
  ASSERT_TRUE(back && next && finish);
  EXPECT_EQ(::GetDlgItem(sheet.m_hWnd, IDOK), nullptr);
  EXPECT_FALSE(::IsWindowEnabled(back));  // nothing before the first page
  Trace().clear();
  Press(ID_WIZNEXT);
  EXPECT_EQ(sheet.GetActiveIndex(), 1);
  EXPECT_EQ(Trace(), (Lines{"one:next", "one:kill", "two:set"}));
  EXPECT_TRUE(::IsWindowEnabled(back));
  two.nextAnswer = -1;  // the page keeps the wizard where it is
  Press(ID_WIZNEXT);
  EXPECT_EQ(sheet.GetActiveIndex(), 1);
  Press(ID_WIZBACK);
  EXPECT_EQ(sheet.GetActiveIndex(), 0);
  sheet.SendMessage(PSM_SETCURSEL, 2, 0);
  sheet.SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
  EXPECT_TRUE(::IsWindowVisible(finish));
  EXPECT_FALSE(::IsWindowVisible(next));
  Trace().clear();
  Press(ID_WIZFINISH);
  EXPECT_EQ(Trace(), (Lines{"three:finish"}));
  EXPECT_EQ(sheet.SendMessage(PSM_GETCURRENTPAGEHWND), 0);
}

class COkSheet : public CPropertySheet {
 public:
  using CPropertySheet::CPropertySheet;
  BOOL OnInitDialog() override {
    CPropertySheet::OnInitDialog();
    PressButton(PSBTN_OK);  // pressed later, from inside the modal loop
    return TRUE;
  }
};

TEST(PropertySheetModal, OkAppliesAndEndsTheModalLoop) {
  Trace().clear();
  CTestPage a{"a"}, b{"b"};
  COkSheet sheet("modal");
  sheet.AddPage(&a);
  sheet.AddPage(&b);
  sheet.m_psh.nStartPage = 1;
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(Trace(), (Lines{"b:set", "b:kill", "b:apply"}));  // a was never made, so never applied
  EXPECT_EQ(sheet.m_hWnd, nullptr);
  tth::ResetAll();
}

}  // namespace
