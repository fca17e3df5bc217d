// A headless MDI program driven by messages: children made through a document template,
// activated, maximised and closed with the activation messages in order, numbered from
// 0xFF00 in the window menu, the frame's menu following the active child, commands routed
// view -> document -> child frame -> main frame -> application, prompts in the message bar,
// documents saved and read back, and a picture of the frame with two children.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "res/ids.h"

namespace {

std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// Texts of windows and menus, read back in UTF-8 to compare with the test's own literals.
std::string TextOf(HWND h) {
  char buf[256] = "";
  GetWindowText(h, buf, sizeof buf);
  return QGbkToUtf8(buf);
}

std::string MenuText(HMENU menu, UINT id) {
  char buf[256] = "";
  GetMenuString(menu, id, buf, sizeof buf, MF_BYCOMMAND);
  return QGbkToUtf8(buf);
}

// ---- The test program's classes ----

class CTestDoc : public CDocument {
  DECLARE_DYNCREATE(CTestDoc)
 public:
  CString m_text;
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring())
      ar << m_text;
    else
      ar >> m_text;
  }

 protected:
  afx_msg void OnTestDoc() { Log().push_back("doc:" + std::string(m_strTitle)); }
  afx_msg void OnRange(UINT id) { Log().push_back("doc:range" + std::to_string(id - ID_TEST_RANGE_FIRST)); }
  afx_msg void OnDocOverrides() { Log().push_back("doc:overrides"); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestDoc, CDocument)
BEGIN_MESSAGE_MAP(CTestDoc, CDocument)
  ON_COMMAND(ID_TEST_DOC, OnTestDoc)
  ON_COMMAND_RANGE(ID_TEST_RANGE_FIRST, ID_TEST_RANGE_LAST, OnRange)
  ON_COMMAND(ID_TEST_DOC_OVERRIDES, OnDocOverrides)
END_MESSAGE_MAP()

class CTestView : public CView {
  DECLARE_DYNCREATE(CTestView)
 public:
  int initialUpdates = 0;
  void OnDraw(CDC* pDC) override {
    CRect r;
    GetClientRect(&r);
    pDC->FillSolidRect(&r, RGB(255, 255, 255));
    pDC->TextOut(4, 4, GetDocument() ? GetDocument()->GetTitle() : CString("?"));
  }
  void OnInitialUpdate() override {
    ++initialUpdates;
    CView::OnInitialUpdate();
  }

 protected:
  afx_msg void OnTestView() { Log().push_back("view:" + std::string(GetDocument()->GetTitle())); }
  afx_msg void OnUpdateRange(CCmdUI* pCmdUI) {
    // Only the first id of the range is offered here; the others go on to the document.
    pCmdUI->Enable(pCmdUI->m_nID == ID_TEST_RANGE_FIRST);
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestView, CView)
BEGIN_MESSAGE_MAP(CTestView, CView)
  ON_COMMAND(ID_TEST_VIEW, OnTestView)
  ON_UPDATE_COMMAND_UI_RANGE(ID_TEST_RANGE_FIRST, ID_TEST_RANGE_LAST, OnUpdateRange)
END_MESSAGE_MAP()

class CTestChild : public CMDIChildWnd {
  DECLARE_DYNCREATE(CTestChild)

 protected:
  afx_msg void OnTestChild() { Log().push_back("child"); }
  afx_msg void OnDocOverrides() { Log().push_back("child:overrides"); }
  afx_msg LRESULT OnMdiActivateLogged(WPARAM wParam, LPARAM lParam) {
    auto name = [](LPARAM h) {
      return h ? std::to_string(::GetDlgCtrlID(reinterpret_cast<HWND>(h)) - 0xFF00) : std::string("-");
    };
    Log().push_back("mdiactivate " + std::to_string(GetDlgCtrlID() - 0xFF00) + " " + name(LPARAM(wParam)) + ">" +
                    name(lParam));
    return OnMDIActivateMsg(wParam, lParam);
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestChild, CMDIChildWnd)
BEGIN_MESSAGE_MAP(CTestChild, CMDIChildWnd)
  ON_COMMAND(ID_TEST_CHILD, OnTestChild)
  ON_COMMAND(ID_TEST_DOC_OVERRIDES, OnDocOverrides)
  ON_MESSAGE(WM_MDIACTIVATE, OnMdiActivateLogged)
END_MESSAGE_MAP()

// The main frame answers the message boxes shown over it with the next scripted answer.
class CTestMainFrame : public CMDIFrameWnd {
 public:
  std::vector<int> answers;
  std::vector<std::string> boxTexts;
  HWND lastBox = nullptr;
  // When set, answers a box in its place: works the box and gives the button to press.
  std::function<int(HWND)> onBox;

 protected:
  afx_msg void OnTestMain() { Log().push_back("main"); }
  // The menu bar's keyboard mode would wait for keys no test sends: it is only recorded.
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam) {
    if ((nID & 0xFFF0) == SC_KEYMENU) {
      Log().push_back("keymenu");
      return;
    }
    CMDIFrameWnd::OnSysCommand(nID, lParam);
  }
  afx_msg void OnEnterIdle(UINT nWhy, CWnd* pWho) {
    CMDIFrameWnd::OnEnterIdle(nWhy, pWho);
    if (nWhy != MSGF_DIALOGBOX || !pWho) return;
    HWND box = pWho->m_hWnd;
    if (box == lastBox) return;  // answered already; the box goes idle again until it ends
    lastBox = box;
    // The box's text is its static control with the longest text.
    std::string text;
    for (HWND c = ::GetWindow(box, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
      char buf[256] = "";
      ::GetWindowText(c, buf, sizeof buf);
      if (strlen(buf) > text.size()) text = buf;
    }
    text = QGbkToUtf8(text);
    if (onBox) {
      ::PostMessage(box, WM_COMMAND, onBox(box), 0);
      return;
    }
    boxTexts.push_back(text);  // the box keeps its text as the window shows it
    int answer = answers.empty() ? IDCANCEL : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    ::PostMessage(box, WM_COMMAND, answer, 0);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestMainFrame, CMDIFrameWnd)
  ON_COMMAND(ID_TEST_MAIN, OnTestMain)
  ON_WM_ENTERIDLE()
  ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp("FramesTest") {}

 protected:
  afx_msg void OnTestApp() { Log().push_back("app"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
  ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
  ON_COMMAND(ID_TEST_APP, OnTestApp)
END_MESSAGE_MAP()

// ---- The fixture: one program with a main MDI frame and the test template ----

class MdiProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    Log().clear();
    app = new CTestApp;
    main = new CTestMainFrame;
    ASSERT_TRUE(main->LoadFrame(IDR_MAINFRAME));
    app->m_pMainWnd = main;
    main->MoveWindow(0, 0, 640, 480);
    main->ShowWindow(SW_SHOW);
    pageTemplate = new CMultiDocTemplate(IDR_TESTDOC, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CTestChild),
                                         RUNTIME_CLASS(CTestView));
    app->AddDocTemplate(pageTemplate);
    PumpUntilIdle();
  }
  void TearDown() override {
    for (CMDIChildWnd* c = main->MDIGetActive(); c; c = main->MDIGetActive()) {
      if (CDocument* d = c->GetActiveDocument()) d->SetModifiedFlag(FALSE);
      c->MDIDestroy();
    }
    // Not the program's end: the next test must not find WM_QUIT in the queue.
    app->m_pMainWnd = nullptr;
    if (::IsWindow(main->m_hWnd)) main->DestroyWindow();
    PumpUntilIdle();
    MSG quit;
    while (PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    delete app;
  }
  CTestChild* NewChild() {
    app->OnFileNew();
    PumpUntilIdle();
    return static_cast<CTestChild*>(main->MDIGetActive());
  }
  HWND Client() const { return main->m_hWndMDIClient; }
  std::vector<std::string> TakeLog() {
    std::vector<std::string> l = Log();
    Log().clear();
    return l;
  }

  CTestApp* app = nullptr;
  CTestMainFrame* main = nullptr;
  CMultiDocTemplate* pageTemplate = nullptr;
};

TEST_F(MdiProgram, ChildrenOpenActivateAndCloseInOrder) {
  CTestChild* first = NewChild();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetDlgCtrlID(), 0xFF00);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"mdiactivate 0 ->0"}));
  EXPECT_EQ(first->GetActiveDocument()->GetTitle(), CString("Page1"));
  EXPECT_EQ(TextOf(first->m_hWnd), "Page1");
  EXPECT_EQ(TextOf(main->m_hWnd), "Page1 - 行情终端");
  EXPECT_EQ(static_cast<CTestView*>(first->GetActiveView())->initialUpdates, 1);

  CTestChild* second = NewChild();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->GetDlgCtrlID(), 0xFF01);
  // The child that loses is told first, then the one that gains; both hear the same pair.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"mdiactivate 0 0>1", "mdiactivate 1 0>1"}));
  EXPECT_EQ(TextOf(main->m_hWnd), "Page2 - 行情终端");

  main->MDIActivate(first);
  PumpUntilIdle();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"mdiactivate 1 1>0", "mdiactivate 0 1>0"}));
  EXPECT_EQ(main->MDIGetActive(), first);
  EXPECT_EQ(::GetFocus(), first->GetActiveView()->m_hWnd);

  // Activating the active child again sends nothing.
  main->MDIActivate(first);
  EXPECT_TRUE(TakeLog().empty());

  // The active child closes: the other one becomes active and takes the first id.
  first->MDIDestroy();
  PumpUntilIdle();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"mdiactivate 0 0>1", "mdiactivate 1 0>1"}));
  EXPECT_EQ(main->MDIGetActive(), second);
  EXPECT_EQ(second->GetDlgCtrlID(), 0xFF00);

  // The last child closes: it hears that nothing is active, and the frame's title is its own.
  second->MDIDestroy();
  PumpUntilIdle();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"mdiactivate 0 0>-"}));
  EXPECT_EQ(main->MDIGetActive(), nullptr);
  EXPECT_EQ(TextOf(main->m_hWnd), "行情终端");
}

TEST_F(MdiProgram, TenChildrenAreNumberedAndListedInTheWindowMenu) {
  std::vector<HWND> children;
  for (int i = 0; i < 10; ++i) children.push_back(NewChild()->m_hWnd);
  // The tenth, active, changed places with the ninth to be listed.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(GetDlgCtrlID(children[size_t(i)]), 0xFF00 + i) << i;
  EXPECT_EQ(GetDlgCtrlID(children[9]), 0xFF08);
  EXPECT_EQ(GetDlgCtrlID(children[8]), 0xFF09);

  HMENU windowMenu = main->GetWindowMenuPopup(::GetMenu(main->m_hWnd));
  ASSERT_NE(windowMenu, nullptr);
  // Nine children by number, the active one among them, then the item for the rest.
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(MenuText(windowMenu, UINT(0xFF00 + i)), "&" + std::to_string(i + 1) + " Page" + std::to_string(i + 1));
  EXPECT_EQ(MenuText(windowMenu, 0xFF08), "&9 Page10");
  EXPECT_EQ(MenuText(windowMenu, 0xFF09), "其他窗口(&M)...");
  EXPECT_EQ(GetMenuState(windowMenu, 0xFF00, MF_BYCOMMAND) & MF_CHECKED, 0u);

  // Choosing an item activates its child, which gets the check mark.
  main->SendMessage(WM_COMMAND, 0xFF02, 0);
  PumpUntilIdle();
  EXPECT_EQ(main->MDIGetActive()->m_hWnd, children[2]);
  EXPECT_NE(GetMenuState(windowMenu, 0xFF02, MF_BYCOMMAND) & MF_CHECKED, 0u);

  // One closes: the ones after it move down a number, and the list fits without "more".
  static_cast<CMDIChildWnd*>(CWnd::FromHandlePermanent(children[4]))->MDIDestroy();
  PumpUntilIdle();
  EXPECT_EQ(GetDlgCtrlID(children[5]), 0xFF04);
  EXPECT_EQ(GetDlgCtrlID(children[9]), 0xFF07);
  EXPECT_EQ(GetDlgCtrlID(children[8]), 0xFF08);
  EXPECT_EQ(MenuText(windowMenu, 0xFF04), "&5 Page6");
  EXPECT_EQ(MenuText(windowMenu, 0xFF07), "&8 Page10");
  EXPECT_EQ(MenuText(windowMenu, 0xFF08), "&9 Page9");
  EXPECT_EQ(GetMenuState(windowMenu, 0xFF09, MF_BYCOMMAND), UINT(-1));
}

TEST_F(MdiProgram, MoreWindowsListsEveryChildAndActivatesTheChosenOne) {
  std::vector<HWND> children;
  for (int i = 0; i < 11; ++i) children.push_back(NewChild()->m_hWnd);
  struct Case {
    int select;  // list row to choose, -1 to keep the box's own choice
    int button;  // pressed
  };
  const Case cases[] = {
      {10, IDOK},     // the last row
      {3, IDOK},      // a listed one
      {9, IDOK},      // the tenth, whose id the item shares
      {1, IDCANCEL},  // cancelled: nothing changes
      {-1, IDOK},     // OK at once: the active one stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.select);
    // The box lists the windows as the window menu numbers them (by id).
    std::vector<HWND> byId = children;
    std::sort(byId.begin(), byId.end(), [](HWND a, HWND b) { return GetDlgCtrlID(a) < GetDlgCtrlID(b); });
    std::vector<std::string> titles;
    std::string caption;
    int initial = -2;
    main->onBox = [&](HWND box) {
      caption = TextOf(box);
      HWND list = ::FindWindowEx(box, nullptr, "ListBox", nullptr);
      if (!list) return IDCANCEL;
      for (int i = 0; i < int(::SendMessage(list, LB_GETCOUNT, 0, 0)); ++i) {
        char buf[256] = "";
        ::SendMessage(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buf));
        titles.push_back(buf);
      }
      initial = int(::SendMessage(list, LB_GETCURSEL, 0, 0));
      if (c.select >= 0) ::SendMessage(list, LB_SETCURSEL, WPARAM(c.select), 0);
      return c.button;
    };
    HWND activeBefore = main->MDIGetActive()->m_hWnd;
    main->SendMessage(WM_COMMAND, 0xFF09, 0);
    PumpUntilIdle();
    EXPECT_EQ(caption, "选择窗口");
    ASSERT_EQ(titles.size(), 11u);
    for (size_t i = 0; i < 11; ++i) EXPECT_EQ(titles[i], TextOf(byId[i]));
    // The box opens on the active window.
    EXPECT_EQ(initial, int(std::find(byId.begin(), byId.end(), activeBefore) - byId.begin()));
    HWND expected = c.button == IDOK && c.select >= 0 ? byId[size_t(c.select)] : activeBefore;
    EXPECT_EQ(main->MDIGetActive()->m_hWnd, expected);
  }
  HWND lastActive = main->MDIGetActive()->m_hWnd;
  main->onBox = nullptr;
  // With nine windows the menu lists them all: the command asks nothing and changes nothing.
  for (int i : {0, 1}) static_cast<CMDIChildWnd*>(CWnd::FromHandlePermanent(children[size_t(i)]))->MDIDestroy();
  PumpUntilIdle();
  main->SendMessage(WM_COMMAND, 0xFF09, 0);
  PumpUntilIdle();
  EXPECT_EQ(main->boxTexts, std::vector<std::string>{});
  EXPECT_EQ(main->MDIGetActive()->m_hWnd, lastActive);
}

TEST_F(MdiProgram, TheFrameMenuFollowsTheActiveChild) {
  HMENU defaultMenu = main->GetDefaultMenu();
  ASSERT_NE(defaultMenu, nullptr);
  EXPECT_EQ(::GetMenu(main->m_hWnd), defaultMenu);

  CTestChild* child = NewChild();
  EXPECT_EQ(::GetMenu(main->m_hWnd), pageTemplate->m_hMenuShared);
  EXPECT_EQ(child->m_hMenuShared, pageTemplate->m_hMenuShared);
  // The document's menu has its own window menu, which now lists the child.
  HMENU windowMenu = main->GetWindowMenuPopup(pageTemplate->m_hMenuShared);
  EXPECT_EQ(MenuText(windowMenu, 0xFF00), "&1 Page1");

  child->MDIDestroy();
  PumpUntilIdle();
  EXPECT_EQ(::GetMenu(main->m_hWnd), defaultMenu);
  EXPECT_EQ(GetMenuState(windowMenu, 0xFF00, MF_BYCOMMAND), UINT(-1));
}

TEST_F(MdiProgram, AMaximisedChildPutsItsButtonsIntoTheMenuBarAndHandsOnItsState) {
  CTestChild* first = NewChild();
  CTestChild* second = NewChild();
  HMENU bar = ::GetMenu(main->m_hWnd);
  int items = GetMenuItemCount(bar);

  main->MDIMaximize(second);
  PumpUntilIdle();
  EXPECT_TRUE(second->IsZoomed());
  // The child's client area fills the MDI client: its caption and frame lie outside.
  CRect clientRect, childClient;
  ::GetClientRect(Client(), &clientRect);
  second->GetClientRect(&childClient);
  EXPECT_EQ(childClient.Size(), clientRect.Size());
  EXPECT_EQ(GetMenuItemCount(bar), items + 4);
  EXPECT_EQ(GetSubMenu(bar, 0), ::GetSystemMenu(second->m_hWnd, FALSE));
  EXPECT_EQ(GetMenuItemID(bar, items + 3), UINT(SC_CLOSE));
  BOOL maximized = FALSE;
  EXPECT_EQ(main->MDIGetActive(&maximized), second);
  EXPECT_TRUE(maximized);
  // A maximised child's document is not repeated in the frame's title (from the next idle time).
  app->OnIdle(0);
  EXPECT_EQ(TextOf(main->m_hWnd), "行情终端");

  // Activating the other child maximises it and restores the first.
  TakeLog();
  main->MDIActivate(first);
  PumpUntilIdle();
  EXPECT_TRUE(first->IsZoomed());
  EXPECT_FALSE(second->IsZoomed());
  EXPECT_EQ(GetSubMenu(bar, 0), ::GetSystemMenu(first->m_hWnd, FALSE));
  EXPECT_EQ(GetMenuItemCount(bar), items + 4);

  // The restore button of the menu bar restores the child and takes the buttons away.
  main->SendMessage(WM_COMMAND, SC_RESTORE, 0);
  PumpUntilIdle();
  EXPECT_FALSE(first->IsZoomed());
  EXPECT_EQ(GetMenuItemCount(bar), items);
  app->OnIdle(0);
  EXPECT_EQ(TextOf(main->m_hWnd), "Page1 - 行情终端");
}

// With ten children the window menu gives the active one the ninth's id to list it; MDINext
// still goes round all the children instead of taking the last two in turns.
TEST_F(MdiProgram, NextGoesRoundAllChildrenPastTheWindowMenusNine) {
  std::vector<HWND> children;
  for (int i = 0; i < 10; ++i) children.push_back(NewChild()->m_hWnd);
  PumpUntilIdle();
  ASSERT_EQ(main->MDIGetActive()->m_hWnd, children.back());
  for (size_t i = 0; i < children.size(); ++i) {
    main->MDINext();
    PumpUntilIdle();
    ASSERT_EQ(main->MDIGetActive()->m_hWnd, children[i]) << "step " << i + 1;
  }
}

TEST_F(MdiProgram, KeysOfTheMdiClientCycleAndCloseChildren) {
  CTestChild* first = NewChild();
  CTestChild* second = NewChild();
  ASSERT_EQ(main->MDIGetActive(), second);
  MSG msg{second->GetActiveView()->m_hWnd, WM_KEYDOWN, VK_F6, 0, 0, {0, 0}};
  InjectKey(VK_CONTROL, true);
  PumpUntilIdle();
  EXPECT_TRUE(TranslateMDISysAccel(Client(), &msg));
  PumpUntilIdle();
  EXPECT_EQ(main->MDIGetActive(), first);
  msg.wParam = VK_F4;
  EXPECT_TRUE(TranslateMDISysAccel(Client(), &msg));
  InjectKey(VK_CONTROL, false);
  PumpUntilIdle();
  EXPECT_EQ(main->MDIGetActive(), second);
  msg.wParam = VK_F6;
  EXPECT_FALSE(TranslateMDISysAccel(Client(), &msg));  // without Ctrl it is a plain key
}

// ---- Command routing ----

TEST_F(MdiProgram, CommandsRouteFromTheViewToTheApplication) {
  CTestChild* child = NewChild();
  ASSERT_NE(child, nullptr);
  struct Case {
    UINT id;
    const char* reached;
  };
  const Case cases[] = {
      {ID_TEST_VIEW, "view:Page1"},      {ID_TEST_DOC, "doc:Page1"},
      {ID_TEST_CHILD, "child"},          {ID_TEST_MAIN, "main"},
      {ID_TEST_APP, "app"},              {ID_TEST_RANGE_FIRST, "doc:range0"},
      {ID_TEST_DOC_OVERRIDES, "doc:overrides"},  // the document comes before its frame
  };
  for (const Case& c : cases) {
    TakeLog();
    // As a menu command of the main frame, which offers it to the active child first.
    main->SendMessage(WM_COMMAND, c.id, 0);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{c.reached}) << std::hex << c.id;
  }
  // A command its update handler disables is not carried out.
  main->SendMessage(WM_COMMAND, ID_TEST_RANGE_FIRST + 3, 0);
  EXPECT_TRUE(TakeLog().empty());
  // Update handlers: the view enables only the first id of its range.
  struct Update : CCmdUI {
    BOOL enabled = TRUE;
    void Enable(BOOL on) override {
      enabled = on;
      m_bEnableChanged = TRUE;
    }
  };
  for (UINT id : {UINT(ID_TEST_RANGE_FIRST), UINT(ID_TEST_RANGE_FIRST + 2)}) {
    Update ui;
    ui.m_nID = id;
    ui.DoUpdate(main, TRUE);
    EXPECT_EQ(ui.enabled, id == ID_TEST_RANGE_FIRST) << id;
  }
  // A command nobody handles is disabled by the automatic update; one with a handler is not.
  Update none, handled;
  none.m_nID = 0x8199;
  none.DoUpdate(main, TRUE);
  EXPECT_FALSE(none.enabled);
  handled.m_nID = ID_TEST_APP;
  handled.DoUpdate(main, TRUE);
  EXPECT_TRUE(handled.enabled);
}

TEST_F(MdiProgram, MenuPopupsAreUpdatedWithIndexAndMax) {
  NewChild();
  HMENU bar = ::GetMenu(main->m_hWnd);
  HMENU test = GetSubMenu(bar, 1);
  ASSERT_NE(test, nullptr);
  main->SendMessage(WM_INITMENUPOPUP, WPARAM(test), 1);
  EXPECT_EQ(GetMenuState(test, ID_TEST_VIEW, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_NE(GetMenuState(test, 0x8199, MF_BYCOMMAND) & MF_GRAYED, 0u);  // no handler
}

// ---- Prompts ----

TEST_F(MdiProgram, PromptsGoToTheWindowWithTheStatusBarId) {
  // Any window with the status bar's id shows the prompts.
  HWND bar = CreateWindow("Static", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 20, main->m_hWnd,
                          reinterpret_cast<HMENU>(UINT_PTR(AFX_IDW_STATUS_BAR)), nullptr, nullptr);
  ASSERT_NE(bar, nullptr);
  struct Case {
    UINT item;
    UINT flags;
    const char* text;
  };
  const Case cases[] = {
      {ID_TEST_VIEW, MF_STRING, "视图的命令"},     // the first part of the command's string
      {SC_CLOSE, MF_STRING, "关闭活动窗口并提示保存文档"},
      {SC_RESTORE, MF_STRING, "把窗口恢复到正常大小"},
      {0xFF03, MF_STRING, "激活此窗口"},           // every child in the window menu
      {ID_CONTEXT_HELP, MF_STRING, "显示单击按钮、菜单和窗口的帮助"},
      {0, 0xFFFF, "就绪"},                         // the menu closed
  };
  for (const Case& c : cases) {
    main->SendMessage(WM_MENUSELECT, MAKEWPARAM(c.item, c.flags), 0);
    EXPECT_EQ(TextOf(bar), c.text) << c.item;
  }
  main->SetMessageText(QUtf8ToGbk("直接的文字").c_str());
  EXPECT_EQ(TextOf(bar), "直接的文字");
  DestroyWindow(bar);
}

// ---- Documents ----

std::string TempPath(const char* name) { return std::string(QUELBO_BINARY_DIR) + "/" + name; }

TEST_F(MdiProgram, DocumentsSaveAndOpenAgain) {
  std::string path = TempPath("frames_doc.qpg");
  ::DeleteFile(path.c_str());
  CTestChild* child = NewChild();
  auto* doc = static_cast<CTestDoc*>(child->GetActiveDocument());
  doc->m_text = "上证指数 3000";
  doc->SetModifiedFlag();
  ASSERT_TRUE(doc->DoSave(path.c_str()));
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(doc->GetTitle(), CString("frames_doc.qpg"));
  EXPECT_EQ(doc->GetPathName(), CString(path.c_str()));

  // Opening the same file again brings its frame forward instead of a second copy.
  EXPECT_EQ(app->OpenDocumentFile(path.c_str()), doc);
  child->MDIDestroy();
  PumpUntilIdle();

  CDocument* reopened = app->OpenDocumentFile(path.c_str());
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(static_cast<CTestDoc*>(reopened)->m_text, CString("上证指数 3000"));
  EXPECT_EQ(TextOf(main->m_hWnd), "frames_doc.qpg - 行情终端");
}

TEST_F(MdiProgram, AFailedOpenLeavesNoFrame) {
  std::string path = TempPath("frames_missing.qpg");
  ::DeleteFile(path.c_str());
  main->answers = {IDOK};
  EXPECT_EQ(app->OpenDocumentFile(path.c_str()), nullptr);
  EXPECT_EQ(main->MDIGetActive(), nullptr);
  EXPECT_EQ(main->boxTexts.size(), 1u);
}

TEST_F(MdiProgram, UntitledDocumentsAreNumberedAndSaveModifiedAsks) {
  EXPECT_EQ(NewChild()->GetActiveDocument()->GetTitle(), CString("Page1"));
  CTestChild* child = NewChild();
  auto* doc = static_cast<CTestDoc*>(child->GetActiveDocument());
  EXPECT_EQ(doc->GetTitle(), CString("Page2"));

  EXPECT_TRUE(doc->SaveModified());  // nothing changed: no question
  EXPECT_TRUE(main->boxTexts.empty());

  doc->SetModifiedFlag();
  std::string path = TempPath("frames_prompted.qpg");
  ::DeleteFile(path.c_str());
  CDocManager::pfnPromptFileName = [](CString& name, UINT, DWORD, BOOL bOpen, CDocTemplate*) {
    EXPECT_FALSE(bOpen);
    EXPECT_EQ(name, CString("Page2.qpg"));  // the title and the template's extension
    name = (std::string(QUELBO_BINARY_DIR) + "/frames_prompted.qpg").c_str();
    return TRUE;
  };
  struct Case {
    int answer;
    BOOL result;
    BOOL modifiedAfter;
  };
  const Case cases[] = {{IDCANCEL, FALSE, TRUE}, {IDNO, TRUE, TRUE}, {IDYES, TRUE, FALSE}};
  for (const Case& c : cases) {
    main->answers = {c.answer};
    main->boxTexts.clear();
    main->lastBox = nullptr;
    EXPECT_EQ(doc->SaveModified(), c.result) << c.answer;
    EXPECT_EQ(doc->IsModified(), c.modifiedAfter) << c.answer;
    ASSERT_EQ(main->boxTexts.size(), 1u);
    EXPECT_EQ(main->boxTexts[0], "是否保存对 Page2 的修改?");
  }
  CDocManager::pfnPromptFileName = nullptr;
  EXPECT_EQ(doc->GetPathName(), CString(path.c_str()));
  EXPECT_NE(::GetFileAttributes(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(MdiProgram, ClosingTheMainFrameAsksForEveryChangedDocument) {
  CTestChild* child = NewChild();
  child->GetActiveDocument()->SetModifiedFlag();
  main->answers = {IDCANCEL};
  main->SendMessage(WM_CLOSE);
  PumpUntilIdle();
  ASSERT_TRUE(::IsWindow(main->m_hWnd));  // cancelled: everything stays
  EXPECT_EQ(main->MDIGetActive(), child);
}

TEST_F(MdiProgram, RecentFilesGoToTheProfile) {
  std::string ini = TempPath("frames_profile.ini");
  ::DeleteFile(ini.c_str());
  free(const_cast<char*>(app->m_pszProfileName));
  app->m_pszProfileName = strdup(ini.c_str());
  app->LoadStdProfileSettings(4);
  for (const char* f : {"C:\\a\\one.qpg", "C:\\a\\two.qpg", "C:\\a\\ONE.qpg"}) app->AddToRecentFileList(f);
  app->SaveStdProfileSettings();
  char buf[256] = "";
  GetPrivateProfileString("Recent File List", "File1", "", buf, sizeof buf, ini.c_str());
  EXPECT_STREQ(buf, "C:\\a\\ONE.qpg");  // the same file once, newest first
  GetPrivateProfileString("Recent File List", "File2", "", buf, sizeof buf, ini.c_str());
  EXPECT_STREQ(buf, "C:\\a\\two.qpg");
  GetPrivateProfileString("Recent File List", "File3", "", buf, sizeof buf, ini.c_str());
  EXPECT_STREQ(buf, "");

  // Read back by a program started later, and shown in the File menu.
  app->LoadStdProfileSettings(4);
  ASSERT_NE(app->m_pRecentFileList, nullptr);
  EXPECT_EQ(app->m_pRecentFileList->GetSize(), 2);
  HMENU popup = CreatePopupMenu();
  AppendMenu(popup, MF_STRING, ID_FILE_MRU_FILE1, "最近的文件");
  AppendMenu(popup, MF_STRING, ID_APP_EXIT, "退出");
  main->SendMessage(WM_INITMENUPOPUP, WPARAM(popup), 0);
  EXPECT_EQ(GetMenuItemCount(popup), 3);
  EXPECT_EQ(MenuText(popup, ID_FILE_MRU_FILE1), "&1 C:\\a\\ONE.qpg");
  EXPECT_EQ(MenuText(popup, ID_FILE_MRU_FILE1 + 1), "&2 C:\\a\\two.qpg");
  EXPECT_EQ(GetMenuItemID(popup, 2), UINT(ID_APP_EXIT));
  DestroyMenu(popup);
}

TEST(CommandLine, ParametersBecomeShellCommands) {
  struct Case {
    const char* line;
    int command;
    const char* file;
  };
  const Case cases[] = {
      {"", CCommandLineInfo::FileNew, ""},
      {"page.qpg", CCommandLineInfo::FileOpen, "page.qpg"},
      {"\"C:\\my pages\\a.qpg\"", CCommandLineInfo::FileOpen, "C:\\my pages\\a.qpg"},
      {"/p a.qpg", CCommandLineInfo::FilePrint, "a.qpg"},
      {"-Embedding", CCommandLineInfo::FileNew, ""},
  };
  for (const Case& c : cases) {
    CWinApp app("CommandLineTest");
    std::string line = c.line;
    app.m_lpCmdLine = line.data();
    CCommandLineInfo info;
    app.ParseCommandLine(info);
    EXPECT_EQ(info.m_nShellCommand, c.command) << c.line;
    EXPECT_EQ(info.m_strFileName, CString(c.file)) << c.line;
  }
}

// ---- Two MDI frames and hot keys ----

TEST_F(MdiProgram, ASecondMdiFrameKeepsItsOwnChildren) {
  auto* other = new CTestMainFrame;
  ASSERT_TRUE(other->LoadFrame(IDR_MAINFRAME));
  other->ShowWindow(SW_SHOW);
  CTestChild* mine = NewChild();
  auto* theirs = new CTestChild;
  CCreateContext context;
  context.m_pNewViewClass = RUNTIME_CLASS(CTestView);
  context.m_pNewDocTemplate = pageTemplate;
  ASSERT_TRUE(theirs->LoadFrame(IDR_TESTDOC, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, other, &context));
  theirs->InitialUpdateFrame(nullptr, TRUE);
  PumpUntilIdle();
  EXPECT_EQ(other->MDIGetActive(), theirs);
  EXPECT_EQ(main->MDIGetActive(), mine);
  EXPECT_EQ(theirs->GetDlgCtrlID(), 0xFF00);  // each client numbers its own
  EXPECT_EQ(theirs->GetMDIFrame(), other);
  // Both frames are in the thread's frame list.
  int frames = 0;
  for (CFrameWnd* f = AfxGetFirstFrameWnd(); f; f = f->m_pNextFrameWnd) frames += (f == main || f == other);
  EXPECT_EQ(frames, 2);
  other->DestroyWindow();
  PumpUntilIdle();
  EXPECT_EQ(main->MDIGetActive(), mine);
}

TEST_F(MdiProgram, HotKeysReachTheirWindowFromAnyFocusAndAreNotTyped) {
  CTestChild* child = NewChild();
  EXPECT_FALSE(QHotKeysAreSystemWide());
  ASSERT_TRUE(RegisterHotKey(main->m_hWnd, 7, MOD_CONTROL | MOD_ALT, 'Q'));
  EXPECT_FALSE(RegisterHotKey(nullptr, 8, MOD_CONTROL | MOD_ALT, 'Q'));  // taken
  EXPECT_EQ(GetLastError(), 1409u);                                     // ERROR_HOTKEY_ALREADY_REGISTERED
  ASSERT_TRUE(RegisterHotKey(nullptr, 9, MOD_ALT, VK_F9));              // no window: the thread's queue
  ::SetFocus(child->GetActiveView()->m_hWnd);
  PumpUntilIdle();
  Log().clear();
  struct Press {
    std::vector<UINT> keys;  // pressed in order, released in reverse
    HWND hwnd;
    WPARAM id;
    LPARAM lParam;
  };
  const Press presses[] = {
      {{VK_CONTROL, VK_MENU, 'Q'}, main->m_hWnd, 7, MAKELPARAM(MOD_CONTROL | MOD_ALT, 'Q')},
      {{VK_MENU, VK_F9}, nullptr, 9, MAKELPARAM(MOD_ALT, VK_F9)},
  };
  for (const Press& p : presses) {
    for (UINT vk : p.keys) InjectKey(vk, true);
    for (auto it = p.keys.rbegin(); it != p.keys.rend(); ++it) InjectKey(*it, false);
    // Raw input turns into messages as they are asked for: a bounded loop sees them all.
    std::vector<MSG> hot;
    MSG msg{};
    for (int i = 0; i < 200 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
      if (msg.message == WM_HOTKEY) hot.push_back(msg);
      bool typed = (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && msg.wParam == p.keys.back();
      EXPECT_FALSE(typed) << "the hot key reached the focus";
      DispatchMessage(&msg);
    }
    EXPECT_TRUE(PumpUntilIdle(2000));
    ASSERT_EQ(hot.size(), 1u) << p.id;
    EXPECT_EQ(hot[0].hwnd, p.hwnd);
    EXPECT_EQ(hot[0].wParam, p.id);
    EXPECT_EQ(hot[0].lParam, p.lParam);
    // Alt was held for the hot key, not pressed alone: letting it go opens no menu.
    EXPECT_EQ(TakeLog(), std::vector<std::string>{}) << p.id;
  }
  // Alt alone still opens the menu bar.
  InjectKeyPress(VK_MENU);
  EXPECT_TRUE(PumpUntilIdle(2000));
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"keymenu"});
  EXPECT_TRUE(UnregisterHotKey(main->m_hWnd, 7));
  EXPECT_FALSE(UnregisterHotKey(main->m_hWnd, 7));
  EXPECT_EQ(GetLastError(), 1419u);  // ERROR_HOTKEY_NOT_REGISTERED
  EXPECT_TRUE(UnregisterHotKey(nullptr, 9));
}

// ---- A picture ----

TEST_F(MdiProgram, PictureOfAFrameWithTwoChildren) {
  NewChild();
  NewChild();
  main->MDITile(MDITILE_VERTICAL);
  main->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME | RDW_UPDATENOW);
  PumpUntilIdle();
  std::string png = TempPath("frames_mdi.png");
  ASSERT_TRUE(QSaveWindowImage(main->m_hWnd, png.c_str()));
  // The tiled children share the client's width.
  CMDIChildWnd* active = main->MDIGetActive();
  CRect client, child;
  ::GetClientRect(Client(), &client);
  active->GetWindowRect(&child);
  EXPECT_EQ(child.Width(), client.Width() / 2);
}

}  // namespace
