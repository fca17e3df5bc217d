// CHtmlView: the control inside the view, the inner window chain hosts look for, and the
// control's events arriving at the view's handlers.
#include <gtest/gtest.h>

#include "BrowserTestUtil.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/html/HtmlView.h"

namespace {

// Keeps one string per event in the order of arrival, so a test can compare a whole navigation in
// one go. The fields below choose how the view answers the questions the control asks it.
class RecordingView : public CHtmlView {
 public:
  std::vector<std::string> events;
  // Makes the view refuse addresses that contain "filtered". Others still go through.
  bool cancelFiltered = false;
  // The view whose control answers a request for a new window. It is not owned here and has to
  // have its control by the time the request comes.
  CHtmlView* newWindow = nullptr;
  void OnBeforeNavigate2(LPCSTR url, DWORD, LPCSTR, CByteArray&, LPCSTR, BOOL* cancel) override {
    events.push_back(std::string("Before ") + url);
    // The flag is written only to refuse. Otherwise the caller's value stays as it was.
    if (cancelFiltered && std::string(url).find("filtered") != std::string::npos) *cancel = TRUE;
  }
  void OnNavigateComplete2(LPCSTR url) override { events.push_back(std::string("Complete ") + url); }
  void OnDocumentComplete(LPCSTR url) override { events.push_back(std::string("Document ") + url); }
  void OnTitleChange(LPCSTR text) override { events.push_back(std::string("Title ") + text); }
  void OnCommandStateChange(long cmd, BOOL enable) override {
    // Command number first, then 1 for enabled or 0 for disabled: "State 2 0" means that command 2
    // became unavailable.
    events.push_back("State " + std::to_string(cmd) + " " + std::to_string(enable));
  }
  void OnNewWindow2(CWebBrowser2** pp, BOOL*) override {
    events.push_back("NewWindow");
    // Without another view the pointer is left untouched, and only the event is recorded.
    if (newWindow) *pp = newWindow->GetApplication();
  }
  HRESULT OnShowContextMenu(DWORD id, LPPOINT) override {
    events.push_back("ContextMenu " + std::to_string(id));
    // S_OK says the host has dealt with the menu and the browser shows none. S_FALSE leaves it to
    // the browser.
    return noMenu ? S_OK : S_FALSE;
  }
  bool noMenu = true;
  void OnNavigateError(LPCSTR url, LPCSTR, DWORD status, BOOL*) override {
    events.push_back(std::string("Error ") + url + " " + std::to_string(status));
  }
};

// The buffer starts zeroed, so a handle without a window gives an empty name and the comparison
// fails cleanly.
std::string ClassOf(HWND h) {
  char name[64] = {};
  GetClassName(h, name, sizeof name);
  return name;
}

TEST(HtmlView, HostsTheControlChainAndPassesItsEventsToTheView) {
  TempDir dir;
  std::string page = dir.Write("v.htm", "<html><head><title>T</title></head><body><a href=\"filtered.htm\" "
                                        "style=\"display:block;height:20px\">f</a></body></html>");
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP | WS_VISIBLE, 20, 20, 320, 240, nullptr,
                              nullptr));
  auto* view = new RecordingView;
  ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &parent, 10163, nullptr));
  ASSERT_NE(view->GetApplication(), nullptr);

  // The chain other windows descend to reach the document window.
  HWND embedding = ::GetDlgItem(view->m_hWnd, AFX_IDW_PANE_FIRST);
  ASSERT_EQ(ClassOf(embedding), "Shell Embedding");
  // Each window is the first child of the one above. The class is asserted at every step so that a
  // break in the chain is reported at its own level.
  HWND docObject = ::GetWindow(embedding, GW_CHILD);
  ASSERT_EQ(ClassOf(docObject), "Shell DocObject View");
  HWND server = ::GetWindow(docObject, GW_CHILD);
  ASSERT_EQ(ClassOf(server), "Internet Explorer_Server");
  EXPECT_EQ(server, view->GetApplication()->GetDocumentWnd());
  // The document window's handle alone leads back to the control, which serves code that has only
  // found the window.
  EXPECT_EQ(CWebBrowser2::FromHandle(server), view->GetApplication());
  // The control fills the view and follows its size.
  view->MoveWindow(0, 0, 250, 150);
  CRect rc;
  ::GetWindowRect(embedding, &rc);
  // The rectangle is in screen coordinates, so only its size is compared with the view's.
  EXPECT_EQ(rc.Size(), CSize(250, 150));

  view->Navigate2(page.c_str());
  // The check for an empty list comes first because back() on an empty vector is undefined.
  ASSERT_TRUE(WaitFor([&] { return !view->events.empty() && view->events.back().rfind("Document", 0) == 0; }));
  std::string url = "file://" + page;
  // The complete sequence for a first page. Both commands are reported as disabled, as there is no
  // history in either direction yet, and the title arrives before the document is complete.
  EXPECT_EQ(view->events, (std::vector<std::string>{"Before " + url, "State 1 0", "State 2 0", "Complete " + url,
                                                     "Title T", "Document " + url}));
  EXPECT_EQ(std::string(view->GetLocationURL()), url);
  EXPECT_EQ(std::string(view->GetLocationName()), "T");

  // A link the view refuses is not followed.
  view->events.clear();
  view->cancelFiltered = true;
  POINT p{12, 12};  // inside the link, below the body margin
  ::ClientToScreen(server, &p);
  InjectMouse(p.x, p.y, WM_LBUTTONDOWN);
  InjectMouse(p.x, p.y, WM_LBUTTONUP);
  PumpUntilIdle();
  // The relative link is resolved against the page's folder before the view is asked. Nothing
  // follows the Before event, because the refusal ends the navigation there.
  EXPECT_EQ(view->events, std::vector<std::string>{"Before file://" + dir.path + "/filtered.htm"});
  EXPECT_EQ(std::string(view->GetLocationURL()), url);

  // A right click over the link asks the view about the context menu; the view takes it.
  view->events.clear();
  // The point is still the one inside the link, already converted to screen coordinates.
  InjectMouse(p.x, p.y, WM_RBUTTONDOWN);
  InjectMouse(p.x, p.y, WM_RBUTTONUP);
  PumpUntilIdle();
  EXPECT_EQ(view->events, std::vector<std::string>{"ContextMenu 5"});
  // Left to the browser, its own menu opens and Esc closes it.
  view->noMenu = false;
  InjectMouse(p.x, p.y, WM_RBUTTONDOWN);
  InjectMouse(p.x, p.y, WM_RBUTTONUP);
  // Injected before the pump, because an open menu runs its own loop until something closes it.
  // With Esc already waiting, the pump can return.
  InjectKeyPress(VK_ESCAPE);
  PumpUntilIdle();
  // The list was not cleared, so it holds the question from the first right click and the one from
  // this.
  EXPECT_EQ(view->events.size(), 2u);

  parent.DestroyWindow();  // the view and its control go with it
  PumpUntilIdle();
}

// A control whose window someone else destroyed is gone for the view too.
TEST(HtmlView, OutlivesItsControl) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP | WS_VISIBLE, 20, 20, 320, 240, nullptr,
                              nullptr));
  auto* view = new RecordingView;
  ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &parent, 1, nullptr));
  ::DestroyWindow(::GetDlgItem(view->m_hWnd, AFX_IDW_PANE_FIRST));
  // The view has noticed the loss of its control and hands out null instead of a stale pointer.
  EXPECT_EQ(view->GetApplication(), nullptr);
  // This call and the next two have no control to act on. They have to return without touching the
  // destroyed one, and the address then reads as empty.
  view->Navigate2("about:blank");
  view->GoBack();
  view->MoveWindow(0, 0, 100, 100);
  EXPECT_EQ(std::string(view->GetLocationURL()), "");
  parent.DestroyWindow();
  PumpUntilIdle();
}

TEST(HtmlView, ANewWindowRequestIsAnsweredWithAnotherViewsControl) {
  TempDir dir;
  std::string page = dir.Write("n.htm", "<a href=\"b.htm\" target=\"_blank\" style=\"display:block;height:20px\">b</a>");
  dir.Write("b.htm", "<html><body>b</body></html>");
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP | WS_VISIBLE, 20, 20, 320, 240, nullptr,
                              nullptr));
  auto* first = new RecordingView;
  auto* second = new RecordingView;
  // The rectangles give left, top, right and bottom, so this view covers the lower half and the
  // other the upper half. They do not overlap, and the click can reach only the first view.
  ASSERT_TRUE(second->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 100, 300, 200), &parent, 2, nullptr));
  ASSERT_TRUE(first->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 100), &parent, 1, nullptr));
  // Set before the click, as the first view hands out this view's control from inside its
  // OnNewWindow2.
  first->newWindow = second;
  first->Navigate2(page.c_str());
  // The page has to be complete before the click, or there might be no link yet under the point.
  ASSERT_TRUE(WaitFor([&] { return first->GetReadyState() == READYSTATE_COMPLETE; }));
  POINT p{12, 12};  // inside the link, below the body margin
  ::ClientToScreen(first->GetApplication()->GetDocumentWnd(), &p);
  InjectMouse(p.x, p.y, WM_LBUTTONDOWN);
  InjectMouse(p.x, p.y, WM_LBUTTONUP);
  ASSERT_TRUE(WaitFor([&] { return second->GetReadyState() == READYSTATE_COMPLETE; }));
  // The request is the last thing the first view hears: the navigation itself takes place in the
  // second.
  EXPECT_EQ(first->events.back(), "NewWindow");
  EXPECT_EQ(std::string(second->GetLocationURL()), "file://" + dir.path + "/b.htm");
  parent.DestroyWindow();
  PumpUntilIdle();
}

}  // namespace
