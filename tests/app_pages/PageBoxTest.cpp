// The page's data box: its size from its texts and layout, showing and hiding with the data,
// collapsing by its corner and the split of a K-line time.
#include <gtest/gtest.h>

#include <memory>

#include "PageTestUtil.h"
#include "views/pageview/CutPageBox.h"
#include "app/views/KPBaseView.h"
#include "frames/DataSideServices.h"
#include "core/securities/StockRecord.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

// The fixture opens one page and fixes its view at 400 x 300, so the box gets a parent of known
// size. MakeChildBox has to run before WindowSize and TextWidth, because both measure the box it
// stores in m_pBox.
class PageBox : public PageProgram {
 protected:
  void SetUp() override {
    PageProgram::SetUp();
    CDocument* pDoc = AddTemplate(kSplitTemplate)->OpenDocumentFile(nullptr, TRUE, nullptr);
    PumpUntilIdle();
    m_pView = ViewOf(pDoc);
    m_pView->MoveWindow(0, 0, 400, 300);
  }
  void TearDown() override {
    // The box is a child window of the page view, so it is deleted before the base class takes the
    // program down. In a test that made no box the pointer is null and the delete does nothing.
    delete m_pBox;
    PageProgram::TearDown();
  }
  // A child box of the page view.
  CCutPageBox* MakeChildBox() {
    m_pBox = new CCutPageBox(m_pView, TRUE);
    EXPECT_TRUE(m_pBox->Create(m_pView, m_pView, "CCutPageBox"));
    return m_pBox;
  }
  CSize WindowSize() const {
    CRect rc;
    m_pBox->GetWindowRect(&rc);
    return rc.Size();
  }
  int TextWidth(LPCSTR text) const {
    CClientDC dc(m_pBox);
    return dc.GetTextExtent(text).cx;
  }
  static CStringArray* Texts(std::initializer_list<const char*> texts) {
    auto* p = new CStringArray;
    for (const char* t : texts) p->Add(t);
    return p;
  }

  CStateView* m_pView = nullptr;
  CCutPageBox* m_pBox = nullptr;
};

TEST_F(PageBox, ItIsNeverNarrowerThanADate) {
  CCutPageBox* box = MakeChildBox();
  EXPECT_FALSE(box->IsWindowVisible());
  EXPECT_TRUE(box->GetStyle() & WS_CHILD);
  const int nDate = TextWidth("19990909");
  EXPECT_EQ(CSize(nDate + 2, box->GetLineHeight() + 2), WindowSize());
  const char* wide = "12345678901234567890";
  // SetAt needs an existing element, so a new box already holds at least four texts. Writing to
  // the array does not resize the window; the SizeToContent call after it does.
  box->m_texts.SetAt(3, wide);
  box->SizeToContent(TRUE);
  EXPECT_EQ(TextWidth(wide) + 2, WindowSize().cx);
  EXPECT_FALSE(box->IsWindowVisible()) << "a hidden box stays hidden";
}

TEST_F(PageBox, TheLayoutSetsTheLineCountAndKeepsTheStateBits) {
  CCutPageBox* box = MakeChildBox();
  const int nLine = box->GetLineHeight();
  const CSize before = WindowSize();
  struct Case {
    DWORD flags;
    int lines;  // 0: the size stays
  } cases[] = {{0x08, 0}, {0x04, 18}, {0x02, 10}, {0x20, 20}, {0x10 | 0x04, 18}, {0x01, 8}, {0x40, 8}};
  // The 0x08 row has to come first: its expected height is the one measured before the loop, and
  // the rows after it set a height of their own. With a line of 16 pixels, flags 0x04 give 16 * 18
  // + 2 = 290.
  for (const Case& c : cases) {
    box->SetLayout(c.flags, m_pView);
    const int expected = c.lines ? nLine * c.lines + 2 : before.cy;
    EXPECT_EQ(expected, WindowSize().cy) << std::hex << c.flags;
    EXPECT_EQ(before.cx, WindowSize().cx) << std::hex << c.flags;
    EXPECT_TRUE(box->GetFlags() & BOXSTATE_FIXED) << std::hex << c.flags;
  }
  // Only the last row's layout is left beside the fixed bit, so each layout replaces the one
  // before instead of adding to it.
  EXPECT_EQ(DWORD(0x40 | BOXSTATE_FIXED), box->GetFlags());
}

TEST_F(PageBox, DataShowsTheBoxAndNoDataHidesIt) {
  CCutPageBox* box = MakeChildBox();
  // The array stays with the test: it goes to SetData twice, and the unique_ptr frees it at the
  // end.
  std::unique_ptr<CStringArray> texts(Texts({"20240105", "10.50", "+0.20"}));
  StockRecord record;
  box->SetData(texts.get(), &record, 0x04, m_pView, 0);
  EXPECT_TRUE(box->IsWindowVisible());
  box->UpdateWindow();  // paints the K-line rows over the page view's background
  ASSERT_EQ(3, box->GetTexts().GetSize());
  EXPECT_EQ(CString("+0.20"), box->GetTexts()[2]);
  EXPECT_EQ(box->GetLineHeight() * 18 + 2, WindowSize().cy);

  CStringArray none;
  // An empty array only hides the box. The 0x01 passed with it must not stick, so the layout bits
  // still read 0x04 and the three earlier texts remain.
  box->SetData(&none, nullptr, 0x01, m_pView, 0);
  EXPECT_FALSE(box->IsWindowVisible());
  EXPECT_EQ(3, box->GetTexts().GetSize()) << "nothing else changes";
  EXPECT_EQ(DWORD(0x04), box->GetFlags() & BOXLAYOUT_MASK);

  // Nothing shows while the main window is minimised.
  m_pMain->ShowWindow(SW_MINIMIZE);
  // These are the texts and the layout that showed the box in the first call, so it is the
  // minimised main window that keeps it hidden now.
  box->SetData(texts.get(), nullptr, 0x04, m_pView, 0);
  EXPECT_FALSE(box->IsWindowVisible());
  m_pMain->ShowWindow(SW_RESTORE);
}

TEST_F(PageBox, TheCornerCollapsesTheBoxAndRestoresItWhereItNowIs) {
  CCutPageBox* box = MakeChildBox();
  box->SetWindowPos(nullptr, 20, 40, 90, 120, SWP_NOZORDER | SWP_NOACTIVATE);
  CRect client;
  box->GetClientRect(&client);
  const CPoint corner(client.right - 4, 4);
  box->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(corner.x, corner.y));
  EXPECT_TRUE(box->GetFlags() & BOXSTATE_COLLAPSED);
  EXPECT_EQ(CSize(30, 20), WindowSize());
  box->ShowWindow(SW_SHOW);
  box->UpdateWindow();  // a collapsed box paints its frame and corner only

  box->SetWindowPos(nullptr, 60, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The client area is read again because the collapsed box is only 30 pixels wide; the corner
  // point computed before would lie outside it.
  box->GetClientRect(&client);
  box->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(client.right - 2, 2));
  EXPECT_FALSE(box->GetFlags() & BOXSTATE_COLLAPSED);
  CRect rc;
  box->GetWindowRect(&rc);
  m_pView->ScreenToClient(&rc);
  // The restored box joins the new position with the size from before the collapse: 60 + 90 = 150
  // and 70 + 120 = 190.
  EXPECT_EQ(CRect(60, 70, 150, 190), rc);

  // A click on the body does not collapse; the box is dragged from its caption instead.
  PumpUntilIdle();
  box->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 30));
  EXPECT_FALSE(box->GetFlags() & BOXSTATE_COLLAPSED);
  MSG msg;
  // The caption press is posted, so it is still waiting in the queue. The pump before the click
  // emptied the queue, which ties the message found here to this click.
  ASSERT_TRUE(::PeekMessage(&msg, box->GetSafeHwnd(), WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE));
  EXPECT_EQ(WPARAM(HTCAPTION), msg.wParam);
}

TEST_F(PageBox, ItGivesCharactersToTheKeyboardWizardAndKeysToTheMainWindow) {
  CCutPageBox* box = MakeChildBox();
  box->SendMessage(WM_CHAR, '6', 1);
  // The helper finds the wizard through the focus and closes it, so it has to run before the focus
  // moves back to the box.
  EXPECT_EQ("6", TakeKeyboardWizardInput());

  // A key sends the focus away to the main window, which hands it on to its page.
  box->SetFocus();
  box->SendMessage(WM_KEYDOWN, VK_DOWN, 1);
  EXPECT_NE(box->GetSafeHwnd(), ::GetFocus());
  EXPECT_TRUE(::GetFocus() == m_pMain->GetSafeHwnd() || ::IsChild(m_pMain->GetSafeHwnd(), ::GetFocus()));

  // A restore from the box's system menu shows the page maximised.
  CTestPageFrame* frame = static_cast<CTestPageFrame*>(m_pView->GetParentFrame());
  // The frame is first taken out of the maximised state, so that IsZoomed can only become true
  // through the command sent to the box.
  frame->ShowWindow(SW_RESTORE);
  box->SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_TRUE(frame->IsZoomed());
}

TEST(PageBoxTime, AKLineTimeSplitsIntoDayAndMinuteUnlessItIsADate) {
  struct Case {
    const char* text;
    bool splits;
    const char* day;
    const char* time;
  } cases[] = {
      {"12319999", true, "1231", "9999"},
      {"12320000", false, "", ""},
      {"20240105", false, "", ""},
      {"1050930", true, "0105", "0930"},
      {"0", true, "0000", "0000"},
  };
  // The last four digits are the minute and the rest is the day, both padded to four: 1050930
  // gives 105 and 930, so "0105" and "0930". 12319999 is the last value that splits; from 12320000
  // on the number counts as a date.
  for (const Case& c : cases) {
    CString day, time;
    EXPECT_EQ(c.splits, bool(CCutPageBox::SplitKLineTime(c.text, day, time))) << c.text;
    if (c.splits) {
      EXPECT_EQ(CString(c.day), day) << c.text;
      EXPECT_EQ(CString(c.time), time) << c.text;
    }
  }
}

}  // namespace
