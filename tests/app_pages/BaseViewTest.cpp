// The page view base: keys offered to the objects and then to the page frame, the inactive
// view and the mouse, the client rectangle less the bars, the tab bar's layout and the
// hundredth-of-an-inch units.
#include <gtest/gtest.h>

#include <vector>

#include "PageTestUtil.h"
#include "app/mainframe/MainFrame.h"
#include "app/res/resource.h"
#include "app/startup/app/PageTemplateMap.h"
#include "chartlib/objects/KPDrawObj.h"
#include "chartlib/views/KeySwallow.h"
#include "views/pagefiles/PageRecord.h"
#include "reports/tables/QevCoolTab.h"
#include "views/pages/ViewMenuPage.h"
#include "core/tables/KLineRecord.h"
#include "frames/ChildFrame.h"
#include "frames/DataSideServices.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "toolkit/menus/popup/TkPopupMenuTracker.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"

// The info page's view, known to the page frames by its class name; it counts its refreshes.
namespace infopage {
class CViewInfo : public CStateView {
  DECLARE_DYNCREATE(CViewInfo)
 public:
  int RefreshPage(WPARAM, LPARAM) override { return ++m_nRefreshes; }
  int m_nRefreshes = 0;
};
// The runtime class carries the bare name CViewInfo, without the namespace. RUNTIME_CLASS cannot
// take a qualified name, so ViewClass wraps it inside the namespace for the test below.
IMPLEMENT_DYNCREATE(CViewInfo, CStateView)
CRuntimeClass* ViewClass() { return RUNTIME_CLASS(CViewInfo); }
}  // namespace infopage

namespace {

// The lParam the page frame receives with a key passed on by the view. The tests send 1, so this
// value also shows that the view replaced it.
const LPARAM kFrameKey = LPARAM(0xFFFF0000u);

class BaseView : public PageProgram {
 protected:
  void SetUp() override {
    PageProgram::SetUp();
    m_pTemplate = AddTemplate(kSplitTemplate);
  }
  // Each call opens a further page from the same template and the page opened last becomes the
  // active one, which the mouse test relies on.
  CDocument* OpenPage() {
    CDocument* pDoc = m_pTemplate->OpenDocumentFile(nullptr, TRUE, nullptr);
    PumpUntilIdle();
    return pDoc;
  }
  // A tab bar of the view with n tabs and a fixed height.
  static CQevCoolTab* GiveTabBar(CStateView* pView, int nTabs, int nHeight) {
    // The height given here is what GetViewClientRect takes off, while LayoutTabBar gives the bar
    // a height from its own tab size.
    CQevCoolTab* pTab = CQevCoolTab::CreateTabBar(pView, 0);
    for (int i = 0; i < nTabs; ++i) pTab->InsertItem(1, i, "tab");
    pTab->MoveWindow(0, 0, 50, nHeight);
    pView->m_pTabBar = pTab;
    return pTab;
  }
  static void SetStyle(CStateView* pView, DWORD dwStyle) {
    // Setting flags leaves the others standing, so they are all cleared first and the view ends
    // with exactly dwStyle.
    pView->ClearStateFlags(0xFFFFFFFF, FALSE);
    pView->SetStateFlags(dwStyle, FALSE);
  }
  CKPMultiDocTemplate* m_pTemplate = nullptr;
};

TEST_F(BaseView, KeysGoToTheObjectsFirstAndThenToThePageFrame) {
  using Key = CTestPageFrame::Key;
  // A nonzero answer means that the object took the key. 'a' is 0x61 and passes the object by,
  // though it would have answered 1. F10 arrives as a system key but reaches the frame as a plain
  // WM_KEYDOWN.
  struct Case {
    UINT message;
    UINT key;
    int nObjectAnswer;
    bool bObjectAsked;
    std::vector<Key> frameKeys;
  } cases[] = {
      {WM_CHAR, 'a', 1, false, {{WM_CHAR, 'a', kFrameKey}}},    // 0x60-0x87 straight to the frame
      {WM_CHAR, '+', 0, false, {}},                             // dropped
      {WM_CHAR, '5', 1, true, {}},                              // taken by the object
      {WM_CHAR, '5', 0, true, {{WM_CHAR, '5', kFrameKey}}},     // offered first, then the frame
      {WM_SYSKEYDOWN, VK_F10, 1, true, {}},
      {WM_SYSKEYDOWN, VK_F10, 0, true, {{WM_KEYDOWN, VK_F10, kFrameKey}}},
      {WM_SYSKEYDOWN, 'X', 0, false, {}},                       // other system keys: default processing
  };
  CDocument* pDoc = OpenPage();
  CStateView* pView = ViewOf(pDoc);
  CTestPageFrame* pFrame = FrameOf(pDoc);
  // The test looks at this frame's keys, so it must be the active one.
  ASSERT_EQ(pFrame, GetActiveChildFrame());
  int n = 0;
  for (const Case& c : cases) {
    // A new object for each case starts with no recorded keys. It is removed from the view before
    // it is deleted, so the view keeps no pointer to it.
    auto* pObject = new CKeyObject(c.nObjectAnswer);  // the view owns it
    pView->AddObject(pObject);
    pFrame->m_Keys.clear();
    pView->SendMessage(c.message, c.key, 1);
    EXPECT_EQ(c.bObjectAsked, !pObject->m_Keys.empty()) << n;
    EXPECT_EQ(c.frameKeys, pFrame->m_Keys) << n;
    pView->RemoveObject(pObject);
    delete pObject;
    ++n;
  }
  // A character that an object takes itself leaves no key flag to drop a later one.
  auto* pTaker = new CKeyObject(1);
  pView->AddObject(pTaker);
  // Set by hand as if an earlier key had left it. The object's taking of '5' must clear it, or the
  // next character would be dropped.
  KeySwallowFlag() = TRUE;
  pView->SendMessage(WM_CHAR, '5', 1);
  EXPECT_FALSE(KeySwallowFlag());
  pView->RemoveObject(pTaker);
  delete pTaker;
}

// A drawing object is asked with its key operation, which takes only the keys it uses: a chart's
// figure or splitter (no key of its own) lets a typed digit go on to the page frame, where the
// keyboard wizard opens; the text note's box keeps the character it takes.
TEST_F(BaseView, ADrawingObjectTakesOnlyTheKeysItUses) {
  // Answers nonzero for '5' alone. The plain CKPDrawObj beside it leaves the digit untaken, so the
  // same key reaches the frame in one round and not in the other.
  struct CNoteBox : CKPDrawObj {
    int OnKey(UINT nChar, UINT, UINT, LPARAM) override { return nChar == '5' ? 1 : 0; }
  };
  CDocument* pDoc = OpenPage();
  CStateView* pView = ViewOf(pDoc);
  CTestPageFrame* pFrame = FrameOf(pDoc);
  for (const bool bNote : {false, true}) {
    CKPDrawObj* pObject = bNote ? new CNoteBox : new CKPDrawObj;
    pView->AddObject(pObject);
    pFrame->m_Keys.clear();
    pView->SendMessage(WM_CHAR, '5', 1);
    EXPECT_EQ(bNote, pFrame->m_Keys.empty()) << (bNote ? "the note box" : "a figure");
    pView->RemoveObject(pObject);
    delete pObject;
  }
}

TEST_F(BaseView, TheSelectionIsAskedBeforeTheObjectsAndHiddenObjectsNever) {
  CStateView* pView = ViewOf(OpenPage());
  std::vector<CKeyObject*> order;
  // The hidden object would answer 9, so a result of 0 also shows that it was not asked. The two
  // visible ones answer 0, which lets the dispatch run through the whole list.
  auto* pHidden = new CKeyObject(9, 0, &order);
  auto* pFirst = new CKeyObject(0, 1, &order);
  auto* pSelected = new CKeyObject(0, 1, &order);
  for (CKeyObject* p : {pHidden, pFirst, pSelected}) pView->AddObject(p);
  EXPECT_EQ(0, pView->DispatchKeyToObjects('x', 1, 0));
  EXPECT_EQ((std::vector<CKeyObject*>{pFirst, pSelected}), order);

  // The selected object now stands twice in the order: once as the selection and once at its place
  // in the list, since its first answer was 0.
  pView->Select(pSelected);
  order.clear();
  EXPECT_EQ(0, pView->DispatchKeyToObjects('x', 1, 0));
  EXPECT_EQ((std::vector<CKeyObject*>{pSelected, pFirst, pSelected}), order);

  // A nonzero answer ends the dispatch and is returned as it is, so the list is not walked at all.
  pSelected->m_nAnswer = 7;
  order.clear();
  EXPECT_EQ(7, pView->DispatchKeyToObjects('x', 1, 0));
  EXPECT_EQ((std::vector<CKeyObject*>{pSelected}), order);
  EXPECT_TRUE(pView->IsSelected(pSelected));
  EXPECT_FALSE(pView->IsSelected(pFirst));
}

TEST_F(BaseView, AKeyTakenWhileAnotherWindowHasTheFocusIsOfferedToTheKeyboardWizard) {
  CStateView* pView = ViewOf(OpenPage());
  // This object takes every key, so the two presses below differ only in whether the view has the
  // focus.
  pView->AddObject(new CKeyObject(1));
  ::SetFocus(nullptr);
  pView->SendMessage(WM_KEYDOWN, 'K', 1);
  // Reading the wizard's input also empties it; otherwise the "K" would still be there at the
  // second check.
  EXPECT_EQ("K", TakeKeyboardWizardInput());
  pView->SetFocus();
  pView->SendMessage(WM_KEYDOWN, 'L', 1);
  EXPECT_EQ("", TakeKeyboardWizardInput());
}

TEST_F(BaseView, DrawingGoesUnderTheObjectsThenTheVisibleObjectsThenOver) {
  CStateView* pView = ViewOf(OpenPage());
  for (CKeyObject* pObject : {new CKeyObject(1), new CKeyObject(2), new CKeyObject(3, 0)}) {  // the third hidden
    // The objects write into the view's own list, so the order between the view's steps and the
    // objects can be compared in one place.
    pObject->m_pDrawn = &pView->m_Drawn;
    pView->AddObject(pObject);
  }
  // Opening the page may already have painted it; only the OnDraw call below is to be counted.
  pView->m_Drawn.clear();
  CClientDC dc(pView);
  pView->OnPrepareDC(&dc);
  pView->OnDraw(&dc);
  EXPECT_EQ((std::vector<std::string>{"under", "1", "2", "over", "overlay"}), pView->m_Drawn);
}

TEST_F(BaseView, ServerDataReachesEveryObject) {
  CStateView* pView = ViewOf(OpenPage());
  auto* pShown = new CKeyObject(1);
  // Hidden, yet it must receive the data: unlike keys and drawing, server data is not limited to
  // visible objects.
  auto* pHidden = new CKeyObject(2, 0);
  pView->AddObject(pShown);
  pView->AddObject(pHidden);
  // A page view hands data to its objects while it shows a page object.
  pView->SetCurrentPage(pShown);
  EXPECT_EQ(-2, pView->SendMessage(::RegisterWindowMessage("QEV Comm Data"), 5, 77));
  pView->SetCurrentPage(nullptr);
  // The sender is recorded as a CViewObject pointer, so the view is cast to that base before the
  // comparison.
  const CKeyObject::Data expected{static_cast<CViewObject*>(pView), 5, 77};
  EXPECT_EQ(std::vector<CKeyObject::Data>{expected}, pShown->m_Data);
  EXPECT_EQ(std::vector<CKeyObject::Data>{expected}, pHidden->m_Data);
}

TEST_F(BaseView, AnInactiveViewIgnoresTheMouse) {
  // Opening the second page is what makes this one inactive.
  CStateView* pFirst = ViewOf(OpenPage());
  CStateView* pSecond = ViewOf(OpenPage());
  EXPECT_FALSE(pFirst->IsActive());
  ASSERT_TRUE(pSecond->IsActive());
  // Both views get the same press. The active one records (10, 20) and the inactive one keeps the
  // (0, 0) it started with.
  for (CStateView* pView : {pFirst, pSecond}) pView->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
  EXPECT_EQ(CPoint(0, 0), pFirst->m_ptPress);
  EXPECT_EQ(CPoint(10, 20), pSecond->m_ptPress);
}

TEST_F(BaseView, TheClientRectangleLeavesOutTheTabBarAndTheReservedStrip) {
  CStateView* pView = ViewOf(OpenPage());
  GiveTabBar(pView, 2, 24);
  CRect client;
  pView->GetClientRect(&client);
  // nTop and nBottom are the pixels missing at each edge. The tab bar's 24 and the strip's 20 add
  // up to 44 when both are at the top, and the top flag without a shown tab bar takes nothing.
  struct Case {
    DWORD dwStyle;
    int nTop;
    int nBottom;
  } cases[] = {
      {0, 0, 0},
      {VIEW_STYLE_TAB_SHOWN, 0, 24},
      {VIEW_STYLE_TAB_SHOWN | VIEW_STYLE_TAB_TOP, 24, 0},
      {VIEW_STYLE_TAB_TOP, 0, 0},
      {VIEW_STYLE_RESERVE_TOP, 20, 0},
      {VIEW_STYLE_TAB_SHOWN | VIEW_STYLE_TAB_TOP | VIEW_STYLE_RESERVE_TOP, 44, 0},
  };
  for (const Case& c : cases) {
    SetStyle(pView, c.dwStyle);
    CRect rc;
    pView->GetViewClientRect(&rc);
    EXPECT_EQ(CRect(client.left, client.top + c.nTop, client.right, client.bottom - c.nBottom), rc) << c.dwStyle;
  }
}

// A view with a top bar that it places itself and a control bar of fixed height.
class CBarView : public CStateView {
 public:
  CWnd* GetTopBar() override { return &m_TopBar; }
  CControlBar* GetControlBar() override { return &m_ControlBar; }
  struct CFixedBar : CControlBar {
    // The 30 is the only number the layout needs from the bar; its width comes from the view.
    CSize CalcFixedLayout(BOOL, BOOL) override { return CSize(0, 30); }
    void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
  };
  CWnd m_TopBar;
  CFixedBar m_ControlBar;
};

TEST_F(BaseView, TheTopBarAndTheControlBarTakeTheirEdges) {
  auto& view = *new CBarView;  // deleted when its window goes
  ASSERT_TRUE(view.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), m_pMain, 1, nullptr));
  ASSERT_TRUE(view.m_TopBar.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 12), &view, 2));
  ASSERT_TRUE(view.m_ControlBar.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &view, 3));
  // Tells the view that the top bar is placed, so its 12 pixels are kept as they are and left out
  // of the remaining area.
  view.m_bTopBarPlaced = 1;
  // The top bar takes 0 to 12 in both cases. At the bottom the control bar takes 300 - 30 = 270 to
  // 300; with the control-top style it follows the top bar, from 12 to 12 + 30 = 42.
  struct Case {
    DWORD dwStyle;
    CRect rcLeft;     // what SubtractBars leaves of (0, 0, 400, 300)
    int nTop;         // LayoutBars' top
    CRect rcControl;  // where LayoutBars puts the control bar
  } cases[] = {
      {0, CRect(0, 12, 400, 270), 270, CRect(0, 270, 400, 300)},
      {VIEW_STYLE_CONTROL_TOP, CRect(0, 42, 400, 300), 42, CRect(0, 12, 400, 42)},
  };
  for (const Case& c : cases) {
    view.ClearStateFlags(0xFFFFFFFF, FALSE);
    view.SetStateFlags(c.dwStyle, FALSE);
    CRect rc(0, 0, 400, 300);
    view.SubtractBars(&rc);
    EXPECT_EQ(c.rcLeft, rc) << c.dwStyle;
    // LayoutBars must write the value, and -1 is none of the expected ones.
    int nTop = -1;
    CRect client(0, 0, 400, 300);
    view.LayoutBars(&nTop, &client);
    EXPECT_EQ(c.nTop, nTop) << c.dwStyle;
    CRect bar;
    // The window's rectangle is in screen coordinates and is converted to the view's before the
    // comparison.
    view.m_ControlBar.GetWindowRect(&bar);
    view.ScreenToClient(&bar);
    EXPECT_EQ(c.rcControl, bar) << c.dwStyle;
    view.m_TopBar.GetWindowRect(&bar);
    view.ScreenToClient(&bar);
    EXPECT_EQ(CRect(0, 0, 400, 12), bar);
  }
  view.DestroyWindow();
}

TEST_F(BaseView, TheTabBarShowsOnlyWithMoreThanOneTab) {
  CStateView* pView = ViewOf(OpenPage());
  SetStyle(pView, VIEW_STYLE_TAB_SHOWN);
  pView->LayoutTabBar();
  EXPECT_EQ(0u, pView->TestStateFlags(VIEW_STYLE_TAB_SHOWN));  // no tab bar: the style goes

  // The layout without a tab bar has just cleared this style, so it has to be set again.
  SetStyle(pView, VIEW_STYLE_TAB_SHOWN);
  CQevCoolTab* pTab = GiveTabBar(pView, 1, 24);
  pView->LayoutTabBar();
  // With a single tab there is nothing to choose, so the bar is disabled as well as hidden and
  // cannot take the focus or the mouse.
  EXPECT_FALSE(pTab->IsWindowVisible());
  EXPECT_FALSE(pTab->IsWindowEnabled());

  pTab->InsertItem(1, 1, "second");
  pView->LayoutTabBar();
  EXPECT_TRUE(pTab->IsWindowVisible());
  EXPECT_TRUE(pTab->IsWindowEnabled());
  CRect client, bar;
  pView->GetClientRect(&client);
  // The layout uses the bar's own tab height here, not the 24 it was created with.
  const int nHeight = pTab->CalcTabSize().cy;
  pTab->GetWindowRect(&bar);
  pView->ScreenToClient(&bar);
  EXPECT_EQ(CRect(0, client.bottom - nHeight, client.right, client.bottom), bar);

  SetStyle(pView, VIEW_STYLE_TAB_SHOWN | VIEW_STYLE_TAB_TOP);
  pView->LayoutTabBar();
  pTab->GetWindowRect(&bar);
  pView->ScreenToClient(&bar);
  EXPECT_EQ(CRect(0, 0, client.right, nHeight), bar);
}

TEST_F(BaseView, LogicalUnitsAreHundredthsOfAnInch) {
  CStateView* pView = ViewOf(OpenPage());
  // At 96 pixels to the inch, 96 * 100 / 96 = 100 and 48 * 100 / 96 = 50.
  CPoint point(96, 48);
  pView->DPtoLP(&point);
  EXPECT_EQ(CPoint(100, 50), point);
  CRect rect(100, 100, 0, 0);  // reversed: comes back normalised
  pView->LPtoDP(&rect);
  EXPECT_EQ(CRect(0, 0, 96, 96), rect);
  CRect client, area;
  pView->GetClientRect(&client);
  ASSERT_TRUE(pView->GetClientArea(&area));
  // The conversion gives whole units, so one unit of rounding is allowed.
  EXPECT_NEAR(client.right * 100.0 / 96, area.right, 1);
  EXPECT_NEAR(client.bottom * 100.0 / 96, area.bottom, 1);
}

TEST_F(BaseView, TheSavedStateCarriesThePageKindAndModeBeforeTheParameters) {
  CStateView* pView = ViewOf(OpenPage());
  pView->SetPageKind(7);
  pView->SetPageMode(2);
  PageParams params;
  params.Clear();
  params.type = 105;
  pView->SetPageParams(&params);
  CMemFile file;
  {
    // The archive buffers what it is given and writes the rest to the file when it goes out of
    // scope, so this block must end before the file is read.
    CArchive ar(&file, CArchive::store);
    // The qualified call runs the base's own version whatever a derived view overrides, so the
    // first eight bytes are the base's two words.
    pView->CKPBaseView::Serialize(ar);
  }
  file.SeekToBegin();
  INT32 words[2] = {};
  ASSERT_EQ(8u, file.Read(words, 8));
  EXPECT_EQ(7, words[0]);
  EXPECT_EQ(2, words[1]);

  // This view gets no window, so nothing deletes it by itself and the test does so at the end.
  CStateView* pOther = static_cast<CStateView*>(RUNTIME_CLASS(CStateView)->CreateObject());
  file.SeekToBegin();
  {
    CArchive ar(&file, CArchive::load);
    pOther->CKPBaseView::Serialize(ar);
  }
  EXPECT_EQ(7, pOther->GetPageKind(nullptr));
  EXPECT_EQ(2, pOther->GetPageMode());
  EXPECT_EQ(105, pOther->GetPageParams()->type);
  delete pOther;
}

TEST_F(BaseView, ShuttingDownFreesTheDataBuffer) {
  CStateView* pView = ViewOf(OpenPage());
  KLineRecord records[2] = {};
  // Without a buffer in place the null pointer checked below would prove nothing.
  ASSERT_TRUE(pView->SetKLineCopy(records, 2));
  pView->ShutdownViewObject();
  EXPECT_EQ(nullptr, pView->GetKLineCopy());
}

// A split page's frame: a pane switches the frame to itself only when its tab changed.
TEST_F(BaseView, ASplitPaneTakesTheFrameOnlyWhenItsTabChanged) {
  auto* pFrame = new CChildFrameSplit;
  ASSERT_TRUE(pFrame->Create(nullptr, "Split", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300),
                             m_pMain));
  auto* pView = static_cast<CStateView*>(RUNTIME_CLASS(CStateView)->CreateObject());
  ASSERT_TRUE(pView->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), pFrame, 1));
  auto* pOther = static_cast<CStateView*>(RUNTIME_CLASS(CStateView)->CreateObject());
  ASSERT_TRUE(pOther->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), pFrame, 2));
  CQevCoolTab* pTabs = CQevCoolTab::CreateTabBar(pView, 0);
  for (int i = 0; i < 3; ++i) pTabs->InsertItem(1, i, "tab");
  // The pane's tabs are looked up through its top bar, so the tab bar is given to it there.
  pView->m_pTopBar = pTabs;

  // The steps build on each other, since the frame remembers the tab it last switched for. The
  // first step selects tab 1 without the split style, so nothing is remembered and the second step
  // still counts tab 1 as new.
  struct Step {
    const char* name;
    DWORD style;
    int tab;
    bool switches;
  } steps[] = {
      {"not a split pane", 0, 1, false},
      {"a new tab", VIEW_STYLE_SPLIT_PANE, 1, true},
      {"the same tab again", VIEW_STYLE_SPLIT_PANE, 1, false},
      {"another tab", VIEW_STYLE_SPLIT_PANE, 2, true},
  };
  for (const Step& step : steps) {
    SetStyle(pView, step.style);
    pTabs->SetCurSel(step.tab);
    // The other pane is made active before each step, so a switch shows and a missing switch
    // leaves pOther in place.
    pFrame->SetActiveViewQuiet(pOther);
    pView->ActivateSplitPane();
    EXPECT_EQ(step.switches ? static_cast<CView*>(pView) : pOther, pFrame->GetActiveView()) << step.name;
  }
  EXPECT_EQ(2, pFrame->m_nActiveTabIndex);
  // The view's pointer is cleared before the tab bar is deleted, and the frame's active view
  // before the frame goes, so that neither is left pointing at something destroyed.
  pView->m_pTopBar = nullptr;
  delete pTabs;
  pFrame->SetActiveViewQuiet(nullptr);
  pFrame->DestroyWindow();
}

// The menu page view's context menu shows, as a toolkit popup for the page frame, on a
// right-button release of an active view.
TEST_F(BaseView, OnlyAnActiveMenuPageShowsItsContextMenu) {
  CTestPageFrame* pFrame = FrameOf(OpenPage());
  auto* pMenuPage = static_cast<CViewMenuPage*>(RUNTIME_CLASS(CViewMenuPage)->CreateObject());
  ASSERT_TRUE(pMenuPage->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), pFrame, 7));
  CStateView* pPlain = ViewOf(pFrame->GetActiveDocument());
  struct Case {
    const char* name;
    CKPBaseView* view;
    int active;
    bool shows;
  } cases[] = {
      {"inactive menu page", pMenuPage, 0, false},
      {"another page view", pPlain, 1, false},
      {"active menu page", pMenuPage, 1, true},
  };
  for (const Case& c : cases) {
    // The active state is set directly, so the cases do not depend on which window was opened
    // last.
    c.view->m_bActive = c.active;
    c.view->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(10, 10));
    PumpUntilIdle();
    // Null while no menu is being tracked, which is how the cases without a menu are told apart.
    CTkPopupMenuWnd* pMenu = TkPopupMenuTrackingState().m_pTopMenu;
    if (c.shows) {
      ASSERT_NE(pMenu, nullptr) << c.name;
      EXPECT_EQ(pMenu->GetCmdTarget(), pFrame->m_hWnd) << c.name;
      ASSERT_GT(pMenu->GetItemCount(), 0) << c.name;
      EXPECT_EQ(ID_REPORT_PAGE, pMenu->GetItemCmdID(0)) << c.name;
    } else {
      EXPECT_EQ(pMenu, nullptr) << c.name;
    }
    // An open menu must be gone before the next case, which would otherwise find this one.
    CancelPopupMenuTracking();
    PumpUntilIdle();
  }
  pMenuPage->DestroyWindow();
}

TEST_F(BaseView, ASettingsChangeRefreshesTheOpenInfoPage) {
  auto* pInfoTemplate = new CKPMultiDocTemplate(129, RUNTIME_CLASS(CQuelboDoc), RUNTIME_CLASS(CTestPageFrame),
                                                infopage::ViewClass());
  m_pApp->AddDocTemplate(pInfoTemplate);
  // The same id goes into the page record below and ties the record to this template.
  RegisterDocTemplateId(28491, pInfoTemplate);
  CDocument* pInfoDoc = pInfoTemplate->OpenDocumentFile(nullptr, TRUE, nullptr);
  PumpUntilIdle();
  auto* pInfo = dynamic_cast<infopage::CViewInfo*>(ViewOf(pInfoDoc));
  ASSERT_NE(nullptr, pInfo);
  CPageRecord record;
  record.m_strName = "\xD7\xCA\xC1\xCF\xE4\xAF\xC0\xC0";  // 资料浏览, the system's info page
  record.m_nTemplateId = 28491;
  FrameOf(pInfoDoc)->SetPageRecord(&record, FALSE);
  CTestPageFrame* pOther = FrameOf(OpenPage());
  // What re-applying the settings of every page gives the info page by itself.
  int before = pInfo->m_nRefreshes;
  // Applying the settings may refresh the page by itself, so its share is measured first.
  FrameOf(pInfoDoc)->ApplySettings();
  const int nApplied = pInfo->m_nRefreshes - before;
  before = pInfo->m_nRefreshes;
  // The result 1 is the single open info page; the other page, passed as the argument, is not
  // counted.
  EXPECT_EQ(1, CKPChildFrame::BroadcastSettingsChange(pOther));
  // The broadcast re-applies the settings, which gives nApplied refreshes, and adds one of its own
  // for the info page.
  EXPECT_EQ(nApplied + 1, pInfo->m_nRefreshes - before);
}

}  // namespace
