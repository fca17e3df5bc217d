// The page frames the templates make: the template id from the view class, the search
// page's splitter, always maximised, the window placement in real page files, the page
// name message, the split frame, and the menu hand-over when a page closes.
#include "PagesFixture.h"
#include "app/mainframe/MainFrame.h"
#include "app/startup/app/PageTemplateMap.h"
#include "app/startup/prompts/ClientWindowInfo.h"
#include "app/startup/prompts/DlgTip.h"
#include "app/startup/app/KPDocManager.h"
#include "app/startup/app/KPMultiDocTemplate.h"
#include "app/startup/app/QuelboDoc.h"
#include "views/pageview/ViewCutPage.h"
#include "views/pages/ViewMulti.h"
#include "views/pages/ViewQuote.h"
#include "views/pages/ViewRight.h"
#include "views/pages/ViewSearch.h"
#include "views/pages/ViewSmall.h"
#include "views/info/KPSplitViewBase.h"
#include "app/views/ViewNewSplit.h"
#include "frames/ChildFrame.h"
#include "frames/KPChildFrame.h"
#include "grid/KPGridCtrl.h"
#include "views/info/InfoTreeDisp.h"
#include "views/info/ViewInfo.h"
#include "views/info/NewsLibraryView.h"
#include "info/web/KPHtmlView.h"
#include "platform/platform.h"
#include "views/pagefiles/PageConfig.h"
#include "views/pagefiles/PageRecord.h"
#include "controls/bars/MenuXP.h"
#include "frames/PageFrameServices.h"
#include "frames/PageOpening.h"
#include "platform/backend/headless/HeadlessBackend.h"

TEST_F(PagesProgram, ViewClassDecidesTheTemplateId) {
  // Two classes share 26043, and -1 stands for both the quote page and the plain test view, so a
  // row cannot be told apart by its id alone.
  struct Case {
    CRuntimeClass* pView;
    int templateId;
  } cases[] = {
      {RUNTIME_CLASS(CViewReport), 26201},  {RUNTIME_CLASS(CViewMulti), 29856},
      {RUNTIME_CLASS(CViewNewSplit), 28497}, {RUNTIME_CLASS(CViewInfo), 28491},
      {RUNTIME_CLASS(CViewQuote), -1},       {RUNTIME_CLASS(CKPSplitViewBase), 26043},
      {RUNTIME_CLASS(CViewDetail), 26023},   {RUNTIME_CLASS(CViewCompare), 29899},
      {RUNTIME_CLASS(CFLHomeView), 26043},   {RUNTIME_CLASS(CKPHtmlView), 30121},
      {RUNTIME_CLASS(CViewSearch), 26041},   {RUNTIME_CLASS(CWordPageView), -1},
  };
  for (const Case& c : cases) {
    // Every template is registered under 5000, an id no row expects. A frame that merely repeated
    // its registered id would therefore fail in all rows, which ties the answer to the view class.
    CKPMultiDocTemplate* pTemplate = AddTemplate(5000, RUNTIME_CLASS(CChildFrame), c.pView);
    ASSERT_NE(pTemplate->OpenDocumentFile(nullptr, TRUE, nullptr), nullptr) << c.pView->m_lpszClassName;
    CKPChildFrame* pFrame = GetActiveChildFrame();
    ASSERT_NE(pFrame, nullptr);
    EXPECT_EQ(pFrame->GetTemplateId(), c.templateId) << c.pView->m_lpszClassName;
    // The search page is the one row checked for a splitter with two rows. The lower pane is
    // compared by class name.
    if (c.templateId == 26041) {
      ASSERT_NE(pFrame->m_pSplitter, nullptr);
      EXPECT_EQ(pFrame->m_pSplitter->GetRowCount(), 2);
      EXPECT_STREQ(pFrame->m_pSplitter->GetPane(1, 0)->GetRuntimeClass()->m_lpszClassName, "CViewSearchContent");
    }
    // CWordPageView also answers -1, so the class is tested too. The first view and the child
    // window entry 4096 are expected of the quote page alone.
    if (c.templateId == -1 && c.pView == RUNTIME_CLASS(CViewQuote)) {
      EXPECT_NE(pFrame->m_pFirstView, nullptr);
      void* p = nullptr;
      EXPECT_TRUE(pFrame->m_ChildWindows.Lookup(4096, p));
    }
    EXPECT_TRUE(pFrame->IsZoomed()) << c.pView->m_lpszClassName;
    // Closing inside the loop keeps GetActiveChildFrame in the next round from answering with a
    // frame left by an earlier row.
    CloseAllPages();
  }
}

TEST(PagePlacement, PositionsBeyondTheScreenGoToTheEdge) {
  // The default size is 984 by 638, or 760 by 470 when small is set. On the small screen a left of
  // 800 is kept but 900 is replaced: {900, 100, 1000, 300} becomes {0, 100, 760, 300}. There the
  // axes are treated apart, as {10, 650, 500, 700} keeps 10 to 500 and gets 0 to 470. In the
  // damaged rows the corner is kept and the default size added, so 500, 300 ends at 1484, 938. A
  // size of 0x4000 still passes and 0x4001 does not.
  struct Case {
    BOOL small;
    RECT stored;
    RECT expected;
  } cases[] = {
      {FALSE, {900, 100, 1000, 300}, {900, 100, 1000, 300}},
      {TRUE, {900, 100, 1000, 300}, {0, 100, 760, 300}},
      {FALSE, {1100, 800, 1200, 900}, {0, 0, 984, 638}},
      {TRUE, {10, 650, 500, 700}, {10, 0, 500, 470}},
      {FALSE, {-5, -1, 300, 200}, {0, 0, 984, 638}},
      {TRUE, {800, 600, 900, 700}, {800, 600, 900, 700}},
      // Sizes no screen holds, or edges crossed, come from a damaged file: the default size.
      {FALSE, {5, 5, 0x7FFFFFFF, 0x7FFFFFFF}, {5, 5, 989, 643}},
      {FALSE, {500, 300, 100, INT32(0x80000000)}, {500, 300, 1484, 938}},
      {TRUE, {0, 0, 0x4000, 0x4000}, {0, 0, 0x4000, 0x4000}},
      {TRUE, {0, 0, 0x4001, 200}, {0, 0, 760, 200}},
  };
  for (const Case& c : cases) {
    WINDOWPLACEMENT placement{};
    placement.rcNormalPosition = c.stored;
    ClampPlacementToScreen(placement, c.small);
    const RECT& r = placement.rcNormalPosition;
    // Comparing the four edges as one vector makes a failure print the whole rectangle instead of
    // a single edge.
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
              (std::vector<LONG>{c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}))
        << c.stored.left << "," << c.stored.top << (c.small ? " small" : "");
  }
}

TEST(PagePlacement, MinimisedAndMaximisedPositionsFarOutBecomeTheSystemsOwn) {
  // A point is replaced as a pair: {0x4001, 0} gives {-1, -1} although its y was fine. 0x4000 is
  // the last value accepted on the positive side. -32000 has to survive because Windows parks
  // minimised windows there.
  const POINT cases[][2] = {
      {{-32000, -32000}, {-32000, -32000}}, {{0x4000, 0}, {0x4000, 0}}, {{0x4001, 0}, {-1, -1}},
      {{0, INT32(0x80000000)}, {-1, -1}},   {{-1, -1}, {-1, -1}},
  };
  for (const auto& c : cases) {
    WINDOWPLACEMENT placement{};
    // This rectangle needs no correction, so the last check shows that repairing the two points
    // leaves the normal position alone.
    placement.rcNormalPosition = {10, 10, 300, 200};
    placement.ptMinPosition = placement.ptMaxPosition = c[0];
    ClampPlacementToScreen(placement, FALSE);
    EXPECT_EQ(CPoint(placement.ptMinPosition), CPoint(c[1])) << c[0].x << "," << c[0].y;
    EXPECT_EQ(CPoint(placement.ptMaxPosition), CPoint(c[1])) << c[0].x << "," << c[0].y;
    EXPECT_EQ(CRect(placement.rcNormalPosition), CRect(10, 10, 300, 200));
  }
}

// A page saves its placement as the last 44 bytes of its file and gets it back when it
// opens again, except the default quote page.
TEST_F(PagesProgram, PlacementGoesThroughThePageFile) {
  AddTemplate(26201);
  AddTemplate(-1);
  const char* const kReport = "\xBC\xD7\xD2\xB3";  // 甲页
  const char* const kQuote = "\xD2\xD2\xD2\xB3";   // 乙页
  for (const char* name : {kReport, kQuote}) {
    // This compares pointers, not text. It works because the loop hands out the same two pointers
    // it was given.
    const int templateId = name == kReport ? 26201 : -1;
    CKPChildFrame* pFrame = OpenPageByTemplate(templateId, TRUE);
    ASSERT_NE(pFrame, nullptr) << templateId;
    CPageRecord record;
    record.m_strName = name;
    record.m_nTemplateId = templateId;
    // The frame must carry the name before the save command is sent, since the bytes are read back
    // from the path that this same record gives.
    pFrame->SetPageRecord(&record, TRUE);
    EXPECT_TRUE(pFrame->IsZoomed());
    // The default quote page is kept while it shows a technical-analysis page.
    PageParams params{};
    params.type = 4;
    pFrame->GetCurrentCutPage()->SetPageParams(&params);
    pFrame->SendMessage(WM_COMMAND, 40504);  // save page
    EXPECT_EQ(GetPageConfig()->PageExists(name), 1) << "in the page list";
    const CString path = record.GetFilePath(".qte");
    std::string bytes = ReadBytes(path);
    // The size is unsigned, so a file shorter than 44 bytes would make the subtraction below wrap
    // round and read far outside the buffer.
    ASSERT_GE(bytes.size(), 44u) << templateId;
    // The 44 bytes are the eleven 32-bit fields of WINDOWPLACEMENT: length at 0, flags at 1, show
    // command at 2, the minimised point at 3 and 4, the maximised point at 5 and 6, and the normal
    // rectangle from 7 to 10.
    INT32 values[11];
    memcpy(values, bytes.data() + bytes.size() - 44, 44);
    EXPECT_EQ(values[0], INT32(sizeof(WINDOWPLACEMENT)));
    EXPECT_EQ(values[2], SW_SHOWMAXIMIZED);
    // The normal rectangle is the last 16 bytes, so the edit moves the page and leaves the
    // maximised show command in place.
    const INT32 moved[4] = {900, 100, 1000, 300};
    memcpy(bytes.data() + bytes.size() - 16, moved, 16);
    WriteBytes(path, bytes);
    // The page has to be closed first, because opening a name that is already open activates that
    // frame and the edited bytes would not be read.
    CloseAllPages();

    pFrame = OpenPageByName(name, TRUE);
    ASSERT_NE(pFrame, nullptr);
    EXPECT_TRUE(pFrame->IsZoomed());
    WINDOWPLACEMENT placement{};
    // Windows expects the length to be filled in before the placement is asked for.
    placement.length = sizeof placement;
    pFrame->GetWindowPlacement(&placement);
    if (templateId == -1)
      EXPECT_NE(placement.rcNormalPosition.left, 900) << "the default quote page keeps its own place";
    else
      EXPECT_EQ(CRect(placement.rcNormalPosition), CRect(900, 100, 1000, 300));
    CloseAllPages();
  }
}

TEST_F(PagesProgram, FramesStayMaximisedAndAnswerTheirPageName) {
  AddTemplate(26201);
  AddTemplate(28497, RUNTIME_CLASS(CChildFrameSplit), RUNTIME_CLASS(CViewNewSplit));
  CKPChildFrame* pFrame = OpenPageByTemplate(26201, TRUE);
  ASSERT_NE(pFrame, nullptr);
  CPageRecord record;
  record.m_strName = "\xB2\xE2\xCA\xD4";  // 测试
  pFrame->SetPageRecord(&record, TRUE);
  // Two calls that would normally leave a window unmaximised come one after the other. The zoom
  // state is checked after the second, so nothing is claimed about the moment in between.
  pFrame->ShowWindow(SW_RESTORE);
  pFrame->ActivateFrame(SW_SHOWNORMAL);
  EXPECT_TRUE(pFrame->IsZoomed());
  // The answer is the address of the name packed into the message result, so it is cast back and
  // compared as text.
  EXPECT_STREQ(reinterpret_cast<LPCSTR>(pFrame->SendMessage(WM_GET_PAGE_NAME)), record.m_strName);
  EXPECT_FALSE(pFrame->IsSplitFrame());

  CKPChildFrame* pSplit = OpenPageByTemplate(28497, TRUE);
  ASSERT_NE(pSplit, nullptr);
  EXPECT_TRUE(pSplit->IsSplitFrame());
  EXPECT_EQ(pSplit->LayoutSearchPanes(), nullptr);
  EXPECT_EQ(pSplit->GetTemplateId(), 28497);
  // The first page is still open here, so the global must have moved on to the second frame.
  EXPECT_EQ(g_pFallbackPageFrame, pSplit) << "the newest page frame";
}

TEST_F(PagesProgram, PageFramesGiveTheirPopupMenusTheXPLook) {
  AddTemplate(26201);
  AddTemplate(28497, RUNTIME_CLASS(CChildFrameSplit), RUNTIME_CLASS(CViewNewSplit));
  for (int id : {26201, 28497}) {
    CKPChildFrame* pFrame = OpenPageByTemplate(id, TRUE);
    ASSERT_NE(pFrame, nullptr) << id;
    EXPECT_TRUE(IsMenuXPWindow(pFrame)) << id;
    CMenu popup;
    ASSERT_TRUE(popup.CreatePopupMenu());
    popup.AppendMenu(MF_STRING, 100, "item");
    // No menu is shown in the test, so the message that Windows sends before a popup appears is
    // sent by hand. It is the step that turns the items owner-drawn, and the measuring below
    // depends on it.
    pFrame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup.GetSafeHmenu()), 0);
    EXPECT_TRUE(IsMenuOwnerDrawXP(popup.GetSafeHmenu())) << id;
    MENUITEMINFO info{};
    info.cbSize = sizeof info;
    // The item data is read back after the conversion because the measure message has to carry it,
    // as Windows would pass it.
    info.fMask = MIIM_DATA;
    ASSERT_TRUE(::GetMenuItemInfo(popup.GetSafeHmenu(), 0, TRUE, &info));
    // The height starts at 0, so a value of 20 or more can come only from the frame's handler.
    MEASUREITEMSTRUCT measure{ODT_MENU, 0, 100, 0, 0, info.dwItemData};
    pFrame->SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure));
    EXPECT_GE(measure.itemHeight, 20u) << id;
  }
}

// A page that closes hands the menu to the active page, except while the program ends.
TEST_F(PagesProgram, ClosingWhileTheProgramEndsLeavesOtherMenusAlone) {
  AddTemplate(26201);
  AddTemplate(26023);
  for (BOOL closing : {FALSE, TRUE}) {
    CKPChildFrame* pFirst = OpenPageByTemplate(26201, TRUE);
    CKPChildFrame* pSecond = OpenPageByTemplate(26023, TRUE);
    ASSERT_TRUE(pFirst && pSecond && pFirst != pSecond);
    // The page about to close is in the background, so the menu hand-over concerns another page,
    // which stays active.
    ASSERT_EQ(m_pMain->MDIGetActive(), pSecond);
    // Opening the two pages may leave entries of its own, so the trace starts afresh just before
    // the close.
    PageTrace().clear();
    g_bMainFrameClosing = closing;
    pFirst->DestroyWindow();
    // The flag is global. It is put back at once so that CloseAllPages and later tests do not run
    // as if the program were ending.
    g_bMainFrameClosing = FALSE;
    // Messages still waiting are handled before the trace is compared, so a late hand-over would
    // show in the closing round as well.
    PumpUntilIdle();
    EXPECT_EQ(PageTrace(), closing ? std::vector<std::string>{} : std::vector<std::string>{"page menu"});
    CloseAllPages();
  }
}

// The maximise toggle covers the MDI client and goes back to where the page was.
TEST_F(PagesProgram, EnlargeToggleCoversTheClientAndComesBack) {
  AddTemplate(26201);
  auto* pFrame = dynamic_cast<CChildFrame*>(OpenPageByTemplate(26201, TRUE));
  ASSERT_NE(pFrame, nullptr);
  // Pages open maximised, so the frame is restored before it gets a place of its own to come back
  // to.
  pFrame->ShowWindow(SW_RESTORE);
  pFrame->MoveWindow(10, 20, 300, 200);
  // GetWindowRect answers in screen coordinates. Mapping both corners into the MDI client makes
  // the result comparable with GetClientRect, wherever the main window stands.
  auto placeInClient = [&] {
    CRect rc;
    pFrame->GetWindowRect(&rc);
    ::MapWindowPoints(nullptr, m_pMain->m_hWndMDIClient, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
  };
  const CRect before = placeInClient();
  pFrame->ToggleEnlarged();
  EXPECT_TRUE(pFrame->IsEnlarged());
  CRect client;
  ::GetClientRect(m_pMain->m_hWndMDIClient, &client);
  EXPECT_EQ(placeInClient(), client);
  pFrame->ToggleEnlarged();
  EXPECT_FALSE(pFrame->IsEnlarged());
  EXPECT_EQ(placeInClient(), before);
}

// The page's focus view is answered while its window lives: a view destroyed with its page (a
// ranking grid whose page the multi-stock page took) is not handed to the next view that asks
// which one held the focus, and a window made later at the same place is not taken for it.
TEST_F(PagesProgram, AFocusViewThatWentIsNotAnsweredAgain) {
  AddTemplate(26201);
  CKPChildFrame* pFrame = OpenPageByTemplate(26201, TRUE);
  ASSERT_NE(pFrame, nullptr);
  auto* pView = new CWnd;
  ASSERT_TRUE(pView->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), pFrame, 77, nullptr));
  pFrame->SetFocusView(pView);
  EXPECT_EQ(pView, pFrame->GetFocusView());
  // The window goes first and the object after it, so from here on the frame could hold nothing
  // but a stale pointer. GetFocusView must notice that without touching the freed object.
  pView->DestroyWindow();
  delete pView;
  EXPECT_EQ(nullptr, pFrame->GetFocusView());
  // The new window has the same parent, id and rectangle as the old one, so a match on any of
  // these would wrongly bring the focus view back.
  CWnd later;
  ASSERT_TRUE(later.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), pFrame, 77, nullptr));
  EXPECT_EQ(nullptr, pFrame->GetFocusView());
  pFrame->SetFocusView(nullptr);
  EXPECT_EQ(nullptr, pFrame->GetFocusView());
}
