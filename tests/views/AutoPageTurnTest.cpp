// The automatic page turn of a page view: the period from setting 26165, the page turned by
// PageDown when the timer comes due and the timer started again, stopped on request, and a
// settings change that restarts a turning page with the new period.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "tests/HeadlessPageProgram.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/objects/KPBase.h"
#include "frames/ChildFrame.h"
#include "views/pageview/ViewCutPage.h"

namespace {

// A page view that keeps the keys its key dispatcher gets.
class CKeyCountingPage : public CViewCutPage {
  DECLARE_DYNCREATE(CKeyCountingPage)
 public:
  int OnViewKeyDown(UINT nChar, UINT, UINT) override {
    keys.push_back(nChar);
    return 1;
  }
  std::vector<UINT> keys;
};
IMPLEMENT_DYNCREATE(CKeyCountingPage, CViewCutPage)

class AutoPageTurn : public HeadlessPageProgram {
 protected:
  AutoPageTurn() : HeadlessPageProgram(800, 600) {}
  void SetUp() override {
    HeadlessPageProgram::SetUp();
    GetPublicData()->LoadOptionCatalogue();
    AddPageTemplate(26043, RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CKeyCountingPage));
    CDocument* pDoc = FindDocTemplate(26043)->OpenDocumentFile(nullptr, TRUE, nullptr);
    PumpUntilIdle();
    ASSERT_TRUE(pDoc);
    POSITION pos = pDoc->GetFirstViewPosition();
    m_pView = DYNAMIC_DOWNCAST(CKeyCountingPage, pDoc->GetNextView(pos));
    ASSERT_TRUE(m_pView);
  }
  void TearDown() override {
    HeadlessPageProgram::TearDown();
    m_pPage.reset();
  }
  static OptionItem* Period() { return GetPublicData()->FindCommandEntry(26165); }
  // Pumps for the time, so that timers come due.
  static void PumpFor(DWORD ms) {
    const DWORD end = ::GetTickCount() + ms;
    while (int(end - ::GetTickCount()) > 0) {
      PumpUntilIdle();
      ::usleep(2000);
    }
  }

  CKeyCountingPage* m_pView = nullptr;
  std::unique_ptr<CKPBase> m_pPage;
};

TEST_F(AutoPageTurn, TheTimerTurnsThePageUntilItIsStopped) {
  ASSERT_NE(Period(), nullptr);
  Period()->defaultValue = "0.05";
  EXPECT_EQ(m_pView->EnableAutoPageTurn(1), 0) << "no page object, no turning";
  m_pPage = std::make_unique<CKPBase>();
  m_pView->SetCurrentPage(m_pPage.get());
  EXPECT_EQ(m_pView->EnableAutoPageTurn(1), 1);
  EXPECT_EQ(m_pView->m_bAutoPageTurn, 1);
  PumpFor(400);
  ASSERT_GE(m_pView->keys.size(), 2u) << "turned, and the timer started again";
  for (UINT key : m_pView->keys) EXPECT_EQ(key, UINT(VK_NEXT));
  EXPECT_EQ(m_pView->m_bAutoPageTurn, 1);
  EXPECT_EQ(m_pView->EnableAutoPageTurn(0), 1);
  EXPECT_EQ(m_pView->m_bAutoPageTurn, 0);
  const size_t turned = m_pView->keys.size();
  PumpFor(200);
  EXPECT_EQ(m_pView->keys.size(), turned);
  m_pView->SetCurrentPage(nullptr);
}

TEST_F(AutoPageTurn, APeriodBelowAMillisecondBecomesASecond) {
  m_pPage = std::make_unique<CKPBase>();
  m_pView->SetCurrentPage(m_pPage.get());
  for (const char* text : {"0", "abc", "0.0001"}) {
    Period()->defaultValue = text;
    EXPECT_EQ(m_pView->EnableAutoPageTurn(1), 1) << text;
    EXPECT_EQ(Period()->defaultValue, "1") << text;
  }
  m_pView->EnableAutoPageTurn(0);
  m_pView->SetCurrentPage(nullptr);
}

}  // namespace
