// The link groups of a split page: units cut from an analysis unit are analysis units again,
// numbered depth first; a security one unit moves to reaches the other members of its group,
// whose data requests go out together, also when a double click on the unit's page chose it.
#include <gtest/gtest.h>

#include <vector>

#include "views/info/KPSplitViewBase.h"
#include "core/securities/StockRecord.h"
#include "frames/KPChildFrame.h"
#include "tests/HeadlessPageProgram.h"
#include "views/pagefiles/PageConfig.h"
#include "views/pageview/ViewCutPage.h"
#include "chartlib/objects/KPDrawObj.h"

namespace {

// A unit's shown page that records the securities it is given and the requests asked of it.
class CLinkMember : public CViewCutPage {
  DECLARE_DYNCREATE(CLinkMember)
 public:
  int ChangeStock(StockRecord* pRecord, DWORD, int, CPtrArray*) override {
    changes.push_back(pRecord ? CString(pRecord->m_Key.m_szCode, 6) : CString());
    return 1;
  }
  int BuildRequest(CPtrArray*, int, SHORT* pCount, CWordArray*, CPtrArray*, int, LPARAM) override {
    ++requests;
    if (pCount) *pCount = 0;
    return 0;
  }
  std::vector<CString> changes;
  int requests = 0;
};
IMPLEMENT_DYNCREATE(CLinkMember, CViewCutPage)

// A page whose double click chooses a security (as the star field takes the star under the
// pointer); a double click with none to give changes nothing.
class CChoosingPage : public CKPDrawObj {
 public:
  int OnLButtonDblClk(UINT, int, int, LPARAM) override {
    if (pChosen) SetStockRecord(pChosen);
    return 1;
  }
  const StockRecord* pChosen = nullptr;
};

class LinkGroups : public HeadlessPageProgram {
 protected:
  LinkGroups() : HeadlessPageProgram(800, 600) {}
  void SetUp() override {
    HeadlessPageProgram::SetUp();
    AddPageTemplate(TEMPLATE_SPLIT_PAGE, RUNTIME_CLASS(CKPChildFrame), RUNTIME_CLASS(CKPSplitViewBase));
    CDocument* pDoc = FindDocTemplate(TEMPLATE_SPLIT_PAGE)->OpenDocumentFile(nullptr, TRUE, nullptr);
    PumpUntilIdle();
    ASSERT_TRUE(pDoc);
    POSITION pos = pDoc->GetFirstViewPosition();
    m_pMainUnit = DYNAMIC_DOWNCAST(CKPSplitViewBase, pDoc->GetNextView(pos));
    ASSERT_TRUE(m_pMainUnit);
    m_pFrame = DYNAMIC_DOWNCAST(CKPChildFrame, m_pMainUnit->GetParentFrame());
    ASSERT_TRUE(m_pFrame);
    m_pFrame->SetTemplateId(TEMPLATE_SPLIT_PAGE);
    m_pMainUnit->MoveWindow(0, 0, 600, 400);
    m_Stock.m_Key.Set(0x1101, "600036");
  }
  void TearDown() override {
    if (!m_strPage.IsEmpty())
      ::WritePrivateProfileString(m_strPage, nullptr, nullptr, GetPageConfig()->GetPath());
    HeadlessPageProgram::TearDown();
  }
  // A member page shown in a unit.
  static CLinkMember* AddMember(CKPSplitViewBase* pUnit) {
    return DYNAMIC_DOWNCAST(CLinkMember, pUnit->CreateTabWithCaption(RUNTIME_CLASS(CLinkMember), "M"));
  }
  // The page cut in two units side by side, the main unit's page moving into the left one.
  void SplitInTwo() {
    ASSERT_EQ(1, m_pMainUnit->OnUnitCommand(29983));
    m_pLeft = DYNAMIC_DOWNCAST(CKPSplitViewBase, m_pMainUnit->GetFirstPane());
    m_pRight = DYNAMIC_DOWNCAST(CKPSplitViewBase, m_pMainUnit->GetSecondPane());
    ASSERT_TRUE(m_pLeft && m_pRight) << "the units of an analysis unit are analysis units";
  }

  CKPSplitViewBase* m_pMainUnit = nullptr;
  CKPSplitViewBase* m_pLeft = nullptr;
  CKPSplitViewBase* m_pRight = nullptr;
  CKPChildFrame* m_pFrame = nullptr;
  StockRecord m_Stock;
  CString m_strPage;
};

TEST_F(LinkGroups, CuttingAUnitMovesItsPagesAndNumbersTheUnitsFromTwo) {
  CLinkMember* pShown = AddMember(m_pMainUnit);
  ASSERT_TRUE(pShown);
  SplitInTwo();
  EXPECT_EQ(m_pLeft, pShown->GetParent()) << "the page moves into the unit that stays";
  EXPECT_EQ(0, m_pMainUnit->GetTabCount());
  EXPECT_EQ(pShown, m_pLeft->GetActiveCutPage());
  EXPECT_EQ(2, m_pLeft->GetLinkGroup());
  EXPECT_EQ(3, m_pRight->GetLinkGroup());
  EXPECT_EQ(2, pShown->GetLinkGroup()) << "a unit's page answers with its unit's number";
  EXPECT_TRUE(pShown->IsInLinkGroup(0x10000 | 2));

  // Cutting the right unit again: depth first, the container keeps 3 and its units follow.
  CLinkMember* pClicked = AddMember(m_pRight);
  ASSERT_TRUE(pClicked);
  pClicked->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  pClicked->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  ASSERT_EQ(pClicked, CViewCutPage::GetLastClickedView());
  ASSERT_EQ(1, m_pMainUnit->OnUnitCommand(29985));
  auto* pUpper = DYNAMIC_DOWNCAST(CKPSplitViewBase, m_pRight->GetFirstPane());
  auto* pLower = DYNAMIC_DOWNCAST(CKPSplitViewBase, m_pRight->GetSecondPane());
  ASSERT_TRUE(pUpper && pLower);
  EXPECT_EQ(3, m_pRight->GetLinkGroup());
  EXPECT_EQ(4, pUpper->GetLinkGroup());
  EXPECT_EQ(5, pLower->GetLinkGroup());
  EXPECT_EQ(1, pUpper->GetTabCount());
}

TEST_F(LinkGroups, TheOtherMembersTakeTheSecurityAndTheirRequestsGoOutTogether) {
  CLinkMember* pSender = AddMember(m_pMainUnit);
  SplitInTwo();
  CLinkMember* pFollower = AddMember(m_pRight);
  ASSERT_TRUE(pSender && pFollower);
  // The pages "插入内容" shows keep their own data box: their keys broadcast.
  EXPECT_FALSE(pSender->IsGroupLinked());
  pSender->SetStateFlags(2, FALSE);
  EXPECT_TRUE(pSender->IsGroupLinked());

  CStringArray members;
  EXPECT_EQ(2, pSender->GetGroupMembers(members)) << "without a member list every unit of the page";
  EXPECT_EQ(m_pRight, pSender->FindGroupView("3"));
  EXPECT_EQ(nullptr, pSender->FindGroupView("9"));

  struct Case {
    int code;
    size_t followerChanges;  // after the call
    int followerRequests, senderRequests;
  } cases[] = {{13, 1, 1, 0}, {34, 2, 2, 1}, {41, 2, 3, 2}, {20, 2, 3, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(2, pSender->BroadcastStockToGroup(c.code, &m_Stock, 1)) << c.code;
    ASSERT_EQ(c.followerChanges, pFollower->changes.size()) << c.code;
    EXPECT_EQ(CString("600036"), pFollower->changes.back()) << c.code;
    EXPECT_EQ(c.followerRequests, pFollower->requests) << c.code;
    EXPECT_EQ(c.senderRequests, pSender->requests) << c.code;
    EXPECT_TRUE(pSender->changes.empty()) << "the sender's own unit already shows the security";
  }

  // A locked unit keeps its security.
  m_pRight->SetStateFlags(UNIT_LOCKED, FALSE);
  pSender->BroadcastStockToGroup(34, &m_Stock, 1);
  EXPECT_EQ(2u, pFollower->changes.size());
  m_pRight->ClearStateFlags(UNIT_LOCKED, FALSE);

  // The page's member list for the sender's group leaves the right unit out.
  m_strPage = "LinkGroupsPage";
  m_pFrame->m_PageRecord.m_strName = m_strPage;
  ASSERT_TRUE(GetPageConfig()->WritePageValue("2", "2,", m_pFrame));
  EXPECT_EQ(1, pSender->GetGroupMembers(members));
  EXPECT_EQ(CString("2"), members[0]);
  pSender->BroadcastStockToGroup(34, &m_Stock, 1);
  EXPECT_EQ(2u, pFollower->changes.size());
  // The right unit's own list still reaches the left one.
  ASSERT_TRUE(GetPageConfig()->WritePageValue("3", "2,3", m_pFrame));
  pFollower->BroadcastStockToGroup(13, &m_Stock, 1);
  ASSERT_EQ(1u, pSender->changes.size());
}

// A security chosen by a double click on a unit's page reaches the other members of the
// unit's group; a double click that chooses none, or on a view that follows a linked view,
// sends nothing.
TEST_F(LinkGroups, ASecurityChosenByADoubleClickReachesTheGroup) {
  CLinkMember* pSender = AddMember(m_pMainUnit);
  SplitInTwo();
  CLinkMember* pFollower = AddMember(m_pRight);
  ASSERT_TRUE(pSender && pFollower);
  pSender->SetStateFlags(2, FALSE);
  CChoosingPage page;
  pSender->SetCurrentPage(&page);
  StockRecord first, second;
  first.m_Key.Set(0x1101, "600036");
  second.m_Key.Set(0x1101, "600037");
  const struct {
    const StockRecord* chosen;
    BOOL linked;  // the sender follows a linked view
    size_t followerChanges;
    const char* last;
  } cases[] = {{&first, FALSE, 1, "600036"}, {nullptr, FALSE, 1, "600036"}, {&second, TRUE, 1, "600036"},
               {&second, FALSE, 2, "600037"}};
  for (const auto& c : cases) {
    page.pChosen = c.chosen;
    if (c.linked) pSender->SetLinkedView(pFollower);
    if (c.chosen == &second && !c.linked) page.SetStockRecord(&first);
    pSender->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    if (c.linked) {
      pSender->SetLinkedView(nullptr);
      pFollower->SetLinkedView(nullptr);
    }
    ASSERT_EQ(c.followerChanges, pFollower->changes.size());
    EXPECT_EQ(CString(c.last), pFollower->changes.back());
  }
  pSender->SetCurrentPage(nullptr);
}

}  // namespace
