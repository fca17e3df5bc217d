/*
 * Gives the tool bar tests a real frame window, bars and injected mouse input, and turns what the
 * windows receive into text lines a test can compare. The frame and the host window append to one
 * shared log, and TakeLog reads it and empties it. SetUp builds the frame, profile and host, and
 * the bar builders need all three. Click and Pump then drive input while moving a fake clock, so
 * timers fire without real waiting. TearDown takes everything apart in an order that keeps a
 * destroyed window from being used.
 */
#include "ToolBarTestSupport.h"

#include "TkTestUtil.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"

std::vector<std::string>& BarLog() {
  static std::vector<std::string> log;
  return log;
}

BEGIN_MESSAGE_MAP(CToolBarTestFrame, CMDIFrameWnd)
  ON_COMMAND_RANGE(ID_TB_OPEN, ID_TB_DOC, OnCommandRange)
  ON_UPDATE_COMMAND_UI_RANGE(ID_TB_OPEN, ID_TB_DOC, OnUpdateRange)
END_MESSAGE_MAP()

BOOL CToolBarTestFrame::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == CTkControlBar::g_nMsgConstructPopupMenu) {
    auto* request = reinterpret_cast<BarMenuRequest*>(wParam);
    BarLog().push_back("construct " + std::to_string(request->m_nKind) + " phase " +
                       std::to_string(request->m_nPhase));
    *pResult = 0;
    // Only phase 0 of kind 12 can be answered, and only while nConstructAnswer is nonzero. With 0
    // the request is logged and left unanswered, and a chevron click then logs both "construct 12
    // phase 0" and "construct 12 phase 1".
    if (request->m_nPhase == 0 && request->m_nKind == 12 && nConstructAnswer) {
      request->m_pPopup->InsertItem(ID_TB_FIND, -1);
      *pResult = nConstructAnswer;
    }
    return TRUE;
  }
  if (message == CTkPopupMenuWnd::g_nMsgPrepareMenu && bRefuseMenus) {
    // The flag is or-ed in, so flags already set in the request survive.
    reinterpret_cast<PrepareMenuInfo*>(wParam)->nFlags |= PrepareMenuInfo::cancel;
    BarLog().push_back("menu refused");
    *pResult = 0;
    return TRUE;
  }
  // Windows uses the low four bits of wParam internally, so they are masked off before comparing.
  if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {  // the frame stays
    BarLog().push_back("syscommand " + std::to_string(wParam & 0xFFF0));
    *pResult = 0;
    return TRUE;
  }
  return CMDIFrameWnd::OnWndMsg(message, wParam, lParam, pResult);
}

BOOL CToolBarTestFrame::PreTranslateMessage(MSG* pMsg) {
  // The pointer is not owned here; it must be cleared before the menu bar is deleted, as TearDown
  // does.
  if (pMenuBar && pMenuBar->TranslateMenuBarMessage(pMsg)) return TRUE;
  return CMDIFrameWnd::PreTranslateMessage(pMsg);
}

BOOL CBarHostWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // Consuming the command here keeps it out of the frame's handler, so a hosted bar's click logs
  // "host command 2001" and not "command 2001".
  if (message == WM_COMMAND) {
    BarLog().push_back("host command " + std::to_string(LOWORD(wParam)));
    *pResult = 0;
    return TRUE;
  }
  return CWnd::OnWndMsg(message, wParam, lParam, pResult);
}

LookScope::LookScope(CRuntimeClass* pLook) { EXPECT_TRUE(TkPaintManagerHolder().SelectPaintManager(pLook)); }

// The cast picks the paint manager overload, since a bare nullptr would also fit the CRuntimeClass
// pointer taken by the constructor's call.
LookScope::~LookScope() { TkPaintManagerHolder().SelectPaintManager(static_cast<CTkPaintManager*>(nullptr)); }

// Each fixture starts a million milliseconds after the previous one: 1005000, then 2005000. Times
// remembered in static state by an earlier test therefore lie well in the past.
DWORD ToolBarTest::NextClockStart() {
  static DWORD start = 5000;
  start += 1000000;
  return start;
}

// One call advances the clock by 14 steps of 15 ms, 210 ms in all. Without bFrameFirst the inner
// loop is skipped and the frame is not touched, which lets TearDown pump after the frame is gone.
void ToolBarTest::Pump(bool bFrameFirst) {
  // Time moves in steps of 15 ms, so that every tick of a menu's opening is seen; input a hook
  // swallows leaves nothing behind, so the queue is pumped until it stays empty.
  for (int step = 0; step < 14; ++step) {
    MSG msg;
    // The guard ends a step after 10000 messages, so windows that keep posting to each other
    // cannot hang the test.
    for (int guard = 0; bFrameFirst && guard < 10000 && ::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++guard) {
      // As the program's message loop: the frame sees every message of its windows first.
      bool taken = false;
      if (frame->m_hWnd && (msg.hwnd == frame->m_hWnd || ::IsChild(frame->m_hWnd, msg.hwnd)))
        taken = frame->PreTranslateMessage(&msg) != FALSE;
      if (!taken) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
      }
    }
    PumpUntilIdle();
    clock.Advance(15);
  }
  // Handles whatever came due with the last advance of the clock.
  PumpUntilIdle();
}

void ToolBarTest::SetUp() {
  BarLog().clear();
  savedAnimation = TkPopupGlobalSettings().nDefaultAnimation;
  TkPopupGlobalSettings().nDefaultAnimation = TKANIM_NONE;
  frame = new CToolBarTestFrame;
  ASSERT_TRUE(frame->LoadFrame(IDR_BAR_FRAME));
  frame->MoveWindow(0, 0, 640, 480);
  frame->ShowWindow(SW_SHOW);
  TkCmdManager()->CreateProfile(kProfile, frame->m_hWnd);
  ASSERT_TRUE(Profile()->LoadToolBarResource(MAKEINTRESOURCE(IDR_BAR_TOOLS)));
  ASSERT_TRUE(Profile()->LoadMenuResource(IDR_BAR_FRAME));
  for (UINT id : {ID_TB_PLAIN, ID_TB_WIDE, ID_TB_CHECK, ID_TB_UNHANDLED}) {
    CTkCommandItem item(id);
    item.m_strMenuText = "";
    Profile()->AddCommand(item);
  }
  Profile()->GetCommand(ID_TB_WIDE)->m_strShortText = "A rather wide button";
  host = new CBarHostWnd;
  ASSERT_TRUE(host->Create(nullptr, "host", WS_CHILD | WS_VISIBLE, CRect(0, 300, 600, 400), frame, 77));
  // Raised above its siblings in the frame so that injected mouse input reaches the hosted bars.
  host->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EnableFrameDocking(frame);
  PumpUntilIdle();
}

void ToolBarTest::TearDown() {
  EndMenus();
  // Cleared first, because the frame offers messages to this bar and the bar is deleted below.
  frame->pMenuBar = nullptr;
  if (::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
  PumpUntilIdle();
  // The bars go after their windows are destroyed and the queue is drained. The frame is not
  // deleted here, since an MFC frame deletes itself when its window is destroyed; the host is a
  // plain CWnd and needs its own delete.
  for (CTkToolControlBar* bar : bars) delete bar;
  bars.clear();
  delete host;
  TkCmdManager()->RemoveAll();
  TkCmdManager()->CreateProfile(TK_DEFAULT_PROFILE);
  g_bTkBarMenusExpanded = false;
  TkPopupGlobalSettings().nDefaultAnimation = savedAnimation;
  // Parks the mouse outside the 640 by 480 frame, so the next test starts with no button under it.
  InjectMouse(1200, 1000, WM_MOUSEMOVE);
  Pump();
}

CTkToolControlBar* ToolBarTest::DockedBar(const std::vector<UINT>& ids, UINT nDockBarID, CTkToolControlBar* pBar,
                                          bool bGripper) {
  if (!pBar) pBar = new CTkToolControlBar;
  // The fixture now owns the bar, so a bar passed in must come from new. Being pushed before
  // Create, the first bar gets AFX_IDW_TOOLBAR + 1, and later ones get distinct IDs.
  bars.push_back(pBar);
  EXPECT_TRUE(pBar->Create(nullptr, frame, AFX_IDW_TOOLBAR + UINT(bars.size()),
                           WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC |
                               (bGripper ? CBRS_GRIPPER : 0)));
  pBar->SetButtons(ids.data(), int(ids.size()));
  pBar->EnableDocking(CBRS_ALIGN_ANY);
  frame->DockControlBar(pBar, nDockBarID);
  frame->RecalcLayout();
  PumpUntilIdle();
  return pBar;
}

CTkToolControlBar* ToolBarTest::HostedBar(const std::vector<UINT>& ids, int width, int height) {
  auto* pBar = new CTkToolControlBar;
  bars.push_back(pBar);
  EXPECT_TRUE(pBar->Create(nullptr, host, 0xE900 + UINT(bars.size()), WS_CHILD | WS_VISIBLE | CBRS_TOP));
  // Outside a frame the bar keeps the bar style of its window, which carries no alignment.
  pBar->SetBarStyle(CBRS_TOP);
  pBar->SetButtons(ids.data(), int(ids.size()));
  // The width is set before the layout is computed, because it decides which buttons fit and which
  // are left to the chevron.
  pBar->MoveWindow(0, 0, width, height);
  pBar->RecalcButtonLayout();
  PumpUntilIdle();
  return pBar;
}

CPoint ToolBarTest::ButtonCenter(CTkToolControlBar* pBar, int nIndex) const {
  // An index equal to the number of buttons set reaches the chevron: index 2 on a bar with two.
  CPoint pt = pBar->GetButtonArea(nIndex).CenterPoint();
  pBar->ClientToScreen(&pt);
  return pt;
}

void ToolBarTest::Click(CPoint pt, bool bDown, bool bUp) {
  clock.Advance(600);  // not a double click with the last one
  InjectMouse(pt.x, pt.y, WM_MOUSEMOVE);
  Pump();
  // With bUp false the button stays held, and the caller must inject the release. Each phase is
  // pumped separately, so the effects of the press can be checked before the release.
  if (bDown) {
    InjectMouse(pt.x, pt.y, WM_LBUTTONDOWN);
    Pump();
  }
  if (bUp) {
    InjectMouse(pt.x, pt.y, WM_LBUTTONUP);
    Pump();
  }
}

// Returns only command, host and syscommand lines but empties the whole log, so "construct" and
// "menu refused" lines must be read from BarLog before calling this.
std::vector<std::string> ToolBarTest::TakeLog() {
  std::vector<std::string> out;
  for (const std::string& line : BarLog())
    if (line.rfind("command", 0) == 0 || line.rfind("host", 0) == 0 || line.rfind("syscommand", 0) == 0)
      out.push_back(line);
  BarLog().clear();
  return out;
}

void ToolBarTest::EndMenus() {
  CTkToolControlBar::CancelAllTracking();
  CancelPopupMenuTracking();
  Pump();
}

void ToolBarTest::IconOnly(std::initializer_list<UINT> ids) {
  for (UINT id : ids) {
    // The result is used unchecked, so each ID must already be in the profile.
    CTkCommandItem* item = Profile()->GetCommand(id);
    item->m_strShortText = item->m_strMenuText = "";
  }
}

CTkMenuControlBar* ToolBarTest::NewMenuBar(CTkMenuControlBar* pBar) {
  if (!pBar) pBar = new CTkMenuControlBar;
  bars.push_back(pBar);
  // The control ID is fixed, unlike those of the tool bars, so this suits one menu bar per frame.
  EXPECT_TRUE(pBar->Create(nullptr, frame, AFX_IDW_CONTROLBAR_FIRST + 0x20, 0x5000281C));
  pBar->EnableDocking(CBRS_ALIGN_TOP);
  frame->DockControlBar(pBar, AFX_IDW_DOCKBAR_TOP);
  frame->RecalcLayout();
  frame->pMenuBar = pBar;
  PumpUntilIdle();
  return pBar;
}

CMDIChildWnd* ToolBarTest::NewChild(LPCSTR title) {
  // Not kept in the fixture: an MDI child deletes itself when its window is destroyed, at the
  // latest with the frame.
  auto* child = new CMDIChildWnd;
  EXPECT_TRUE(child->Create(nullptr, title, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CRect(10, 10, 200, 150),
                            frame));
  PumpUntilIdle();
  return child;
}

void ToolBarLookTest::SetUp() {
  look.emplace(GetParam().pClass);  // before the frame and its bars, which measure under it
  ToolBarTest::SetUp();
}

void ToolBarLookTest::TearDown() {
  // The bars must be gone before the look is reset, the reverse of SetUp.
  ToolBarTest::TearDown();
  look.reset();
}

std::string ToolBarLookTest::Picture(const char* name) const {
  return PictureUnderLook(name, GetParam().pictureSuffix);
}

// Runs each parameterized test once per entry of kTestLooks and ends the test's name with the
// look's name, which must be unique.
INSTANTIATE_TEST_SUITE_P(Looks, ToolBarLookTest, ::testing::ValuesIn(kTestLooks),
                         [](const ::testing::TestParamInfo<TestLook>& info) { return std::string(info.param.name); });
