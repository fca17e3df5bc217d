// The editor view hosted in a window the way its dialog will host it: identifiers, the source
// control and its libraries, positioning, view modes, command status, notifications, and a
// whole round of loading, formatting, copying and reading back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../core/TestUtil.h"
#include "EditorFixture.h"
#include "EditorTestDialog.h"
#include "htmleditor/HtmlEditor.h"
#include "htmleditor/HtmlText.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

// Shared by the hosts of all tests here, so a test clears it right before the step it watches.
std::vector<WPARAM> g_notifications;

// Stands in for the dialog's message map: the code arrives in wParam and is kept in order of
// arrival.
LRESULT CALLBACK EditorHostProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == HTMLEDITOR_NOTIFY_MSG) {
    g_notifications.push_back(wp);
    return 0;
  }
  return DefWindowProc(w, msg, wp, lp);
}

CRect WindowRectIn(HWND w, HWND parent) {
  CRect r;
  GetWindowRect(w, &r);
  // Two points, because a RECT is read as its upper left and lower right corner. The host sits at
  // 40, 40 without a border, so screen 50, 50, 350, 250 becomes 10, 10, 310, 210.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// A dialog-like window with a placeholder, hosting one editor over it as the info composer
// does, and waiting for its first ready document.
struct EditorHost {
  HWND top = nullptr;
  HWND placeholderWnd = nullptr;
  CWnd parent, placeholder;
  // Made with new because the editor deletes itself with its window; a member object would be
  // destroyed twice.
  CHtmlEditor* editor = new CHtmlEditor;
  CRect rect{10, 10, 310, 210};
  bool sourceMade = false, viewMade = false;

  explicit EditorHost(bool design = true, int createParam = 0) {
    // The static runs the registration once per process; a second RegisterClass under the same
    // name would fail.
    static const bool registered = [] {
      WNDCLASS wc{};
      wc.lpfnWndProc = EditorHostProc;
      wc.lpszClassName = "HtmlEditorTestHost";
      return RegisterClass(&wc) != 0;
    }();
    (void)registered;
    top = CreateWindowEx(0, "HtmlEditorTestHost", "host", WS_POPUP | WS_VISIBLE, 40, 40, 500, 400, nullptr, nullptr,
                         nullptr, nullptr);
    placeholderWnd = CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, rect.left, rect.top, rect.Width(),
                                    rect.Height(), top, nullptr, nullptr, nullptr);
    parent.Attach(top);
    placeholder.Attach(placeholderWnd);
    // The host window is passed twice: it receives the notifications and owns the editor's boxes.
    viewMade = editor->Create(&placeholder, &parent, &parent, createParam, TRUE, design);
    sourceMade = editor->m_wndSource.GetSafeHwnd() != nullptr;
    // Leaves before the wait, which would otherwise run its full five seconds without a view.
    // Tests check viewMade before they go on.
    if (!viewMade) return;
    PumpUntil([&] { return bool(editor->m_bReady); });
    PumpUntilIdle();
  }
  ~EditorHost() {
    // The subclass comes off first, while both the document window and the editor object still
    // exist. An editor that got no window cannot delete itself and is deleted by hand.
    if (editor->m_wndServer.GetSafeHwnd()) editor->m_wndServer.UnsubclassWindow();
    if (editor->GetSafeHwnd())
      editor->DestroyWindow();  // the view deletes itself with its window
    else
      delete editor;
    // Detached so that the CWnd destructors, which run after this body, do not destroy windows
    // that go away with the host.
    placeholder.Detach();
    parent.Detach();
    DestroyWindow(top);
    PumpUntilIdle();
  }
  // Loads `html` and waits for the clean-up that follows it.
  void Load(const std::string& html) {
    // A fatal assertion returns from this helper alone; the calling test carries on after it.
    ASSERT_TRUE(editor->GetDocument().LoadHtml(html.c_str()));
    // A load sets the flag and the clean-up resets it, so the document is not read before the
    // clean-up has changed it.
    PumpUntil([&] { return !editor->m_bReloadPending; });
    PumpUntilIdle();
  }
  // Selects the text of the n-th element of the tag in the editor's document.
  void SelectElementText(const char* tag, long n = 0) { ::SelectElementText(editor->m_document, tag, n); }
};

std::string ClassOf(HWND w) {
  char name[64] = {};
  GetClassName(w, name, sizeof name);
  return name;
}

TEST(HtmlEditor, EachEditorHasItsOwnIdentifiers) {
  EditorHost a;
  EditorHost b;
  ASSERT_TRUE(a.viewMade && b.viewMade);
  // The base goes up by one per editor and is added to three fixed numbers: with n = 0 the first
  // editor has 55553, 55554 and 5006, the second 55554, 55555 and 5007.
  EXPECT_EQ(b.editor->m_nIdBase, a.editor->m_nIdBase + 1);
  int n = a.editor->m_nIdBase;
  EXPECT_EQ(a.editor->GetSourceId(), UINT(55553 + n));
  EXPECT_EQ(a.editor->GetEditorId(), UINT(55554 + n));
  EXPECT_EQ(a.editor->GetRefreshTimerId(), UINT(5006 + n));
  EXPECT_EQ(b.editor->GetSourceId(), UINT(55554 + n));
  EXPECT_EQ(b.editor->GetEditorId(), UINT(55555 + n));
  EXPECT_EQ(b.editor->GetRefreshTimerId(), UINT(5007 + n));
  EXPECT_EQ(a.editor->m_wndSource.GetDlgCtrlID(), int(a.editor->GetSourceId()));
  EXPECT_EQ(b.editor->GetDlgCtrlID(), int(b.editor->GetEditorId()));
  EXPECT_TRUE(a.editor->IsKindOf(RUNTIME_CLASS(CHtmlEditView)));
  EXPECT_STREQ(RUNTIME_CLASS(CHtmlEditor)->m_lpszClassName, "CHtmlEditor");
}

// The layer carries the rich edit libraries itself, so the newer control is always there and
// the older library is never loaded; each editor holds the library while it lives.
TEST(HtmlEditor, SourceControlIsTheNewerRichEdit) {
  {
    // The inner block ends the editor's life before the library is looked up again below.
    EditorHost h;
    ASSERT_TRUE(h.sourceMade);
    EXPECT_EQ(ClassOf(h.editor->m_wndSource.GetSafeHwnd()), "RichEdit20A");
    EXPECT_TRUE(QIsBuiltinModule(h.editor->m_wndSource.m_hRichEdit20));
    EXPECT_EQ(h.editor->m_wndSource.m_hRichEdit32, nullptr);
    EXPECT_EQ(GetModuleHandle("RICHED20.DLL"), h.editor->m_wndSource.m_hRichEdit20);
  }
  PumpUntilIdle();
  EXPECT_EQ(GetModuleHandle("RICHED20.DLL"), nullptr);  // freed with the editor
  EXPECT_EQ(GetModuleHandle("RICHED32.DLL"), nullptr);
}

TEST(HtmlEditor, MovingWaitsForTheFirstReadyDocument) {
  EditorHost h;
  ASSERT_TRUE(h.viewMade);
  // The host's constructor already waited for readiness, so the flag is taken back by hand to get
  // the earlier state.
  h.editor->m_bReady = FALSE;  // as before the first document was ready
  CRect before = WindowRectIn(h.editor->GetSafeHwnd(), h.top);
  h.editor->MoveEditor(20, 30, 200, 150, 0);
  EXPECT_EQ(WindowRectIn(h.editor->GetSafeHwnd(), h.top), before);
  EXPECT_EQ(WindowRectIn(h.editor->m_wndSource.GetSafeHwnd(), h.top), before);

  h.editor->m_bReady = TRUE;
  h.editor->MoveEditor(20, 30, 200, 150, 0);
  // MoveEditor takes a position and a size: 20 + 200 gives the right edge 220, 30 + 150 the bottom
  // edge 180. View, source control and placeholder all move to the same place.
  CRect want(20, 30, 220, 180);
  EXPECT_EQ(WindowRectIn(h.editor->GetSafeHwnd(), h.top), want);
  EXPECT_EQ(WindowRectIn(h.editor->m_wndSource.GetSafeHwnd(), h.top), want);
  EXPECT_EQ(WindowRectIn(h.placeholderWnd, h.top), want);
  CRect browser;
  // The browser lies inside the view, so its size is compared and not its position.
  GetWindowRect(h.editor->m_pBrowserApp->GetSafeHwnd(), &browser);
  EXPECT_EQ(browser.Width(), 200);
  EXPECT_EQ(browser.Height(), 150);
}

TEST(HtmlEditor, ShowingSwitchesBetweenEditorSourceAndPlaceholder) {
  EditorHost h;
  ASSERT_TRUE(h.viewMade);
  HWND view = h.editor->GetSafeHwnd(), source = h.editor->m_wndSource.GetSafeHwnd();
  h.editor->ShowEditor(TRUE);
  EXPECT_TRUE(IsWindowVisible(view));
  EXPECT_FALSE(IsWindowVisible(source));
  EXPECT_FALSE(IsWindowVisible(h.placeholderWnd));
  // Sets the flag directly to test the showing alone; SetViewMode would also carry the text from
  // one view to the other.
  h.editor->m_bSourceMode = TRUE;
  h.editor->ShowEditor(TRUE);
  EXPECT_FALSE(IsWindowVisible(view));
  EXPECT_TRUE(IsWindowVisible(source));
  // Source mode is still on here; hiding the editor overrules it and brings the placeholder back.
  h.editor->ShowEditor(FALSE);
  EXPECT_FALSE(h.editor->m_bEditorShown);
  EXPECT_FALSE(IsWindowVisible(view));
  EXPECT_FALSE(IsWindowVisible(source));
  EXPECT_TRUE(IsWindowVisible(h.placeholderWnd));
}

TEST(HtmlEditor, EditModeAndCommandStatus) {
  EditorHost h;
  ASSERT_TRUE(h.viewMade);
  EXPECT_EQ(h.editor->GetEditMode(), UINT(IDM_EDITMODE));
  // The three view modes answer with the latched bit alone or with 0, hence the exact comparison.
  // Bold is tested for the enabled bit, since other bits may be set with it.
  EXPECT_EQ(h.editor->QueryCommandStatus(IDM_EDITMODE), DWORD(OLECMDF_LATCHED));
  EXPECT_EQ(h.editor->QueryCommandStatus(IDM_BROWSEMODE), 0u);
  EXPECT_NE(h.editor->QueryCommandStatus(IDM_BOLD) & OLECMDF_ENABLED, 0u);
  // The source flag is looked at before the document's design mode, which is still on at this
  // point.
  h.editor->m_bSourceMode = TRUE;
  EXPECT_EQ(h.editor->GetEditMode(), UINT(IDM_VIEWSOURCE));  // even in design mode
  EXPECT_EQ(h.editor->QueryCommandStatus(IDM_VIEWSOURCE), DWORD(OLECMDF_LATCHED));
  h.editor->m_bSourceMode = FALSE;

  ASSERT_TRUE(h.editor->SetDesignMode(FALSE));
  EXPECT_EQ(h.editor->GetEditMode(), UINT(IDM_BROWSEMODE));
  EXPECT_EQ(h.editor->QueryCommandStatus(IDM_BROWSEMODE), DWORD(OLECMDF_LATCHED));
  EXPECT_EQ(h.editor->QueryCommandStatus(IDM_EDITMODE), 0u);
  EXPECT_EQ(h.editor->QueryCommandStatus(IDM_VIEWSOURCE), 0u);
  // While browsing, editing commands give a plain 0, without even the supported bit.
  EXPECT_EQ(h.editor->QueryCommandStatus(IDM_BOLD), 0u);
  EXPECT_EQ(h.editor->QueryCommandStatus(IDM_UNDO), 0u);
}

TEST(HtmlEditor, NotificationsNavigationAndReadiness) {
  EditorHost h;
  ASSERT_TRUE(h.viewMade);
  // Creating the host already produced notifications; they must not count for the call below.
  g_notifications.clear();
  EXPECT_EQ(h.editor->UpdateUI(), S_OK);
  PumpUntilIdle();
  ASSERT_FALSE(g_notifications.empty());
  EXPECT_EQ(g_notifications.back(), WPARAM(HTMLEDITOR_NOTIFY_UPDATEUI));

  BOOL cancel = TRUE;
  CByteArray post;
  // The flag goes in as TRUE, so reading FALSE afterwards proves that the handler wrote it.
  h.editor->OnBeforeNavigate2("javascript:alert(1)", 0, nullptr, post, nullptr, &cancel);
  EXPECT_FALSE(cancel);

  // Ready with the document window subclassed, the document bound and the source made.
  EXPECT_EQ(h.editor->m_wndServer.GetSafeHwnd(), h.editor->m_pBrowserApp->GetDocumentWnd());
  EXPECT_EQ(h.editor->m_wndServer.m_pEditor, h.editor);
  EXPECT_TRUE(h.editor->IsReady());
  // Afterwards the wrapper holds no window, so the host's destructor finds nothing left to
  // unsubclass.
  h.editor->m_wndServer.UnsubclassWindow();
  EXPECT_FALSE(h.editor->IsReady());

  // A load marks the reload and starts the refresh.
  h.editor->m_bReloadPending = FALSE;
  ASSERT_TRUE(h.editor->m_document.LoadHtml("<P>x</P>"));
  // Read without pumping in between, because the clean-up would reset the flag.
  EXPECT_TRUE(h.editor->m_bReloadPending);
}

TEST(HtmlEditor, CommandsThroughTheEditor) {
  EditorHost h;
  ASSERT_TRUE(h.viewMade);
  ASSERT_TRUE(h.editor->m_document.LoadHtml("<P>one two</P>"));
  h.SelectElementText("P");
  VARIANT px;
  px.vt = VT_I4;
  px.lVal = 18;
  ASSERT_TRUE(h.editor->ExecCommand(HTMLEDITOR_CMD_PIXELFONTSIZE, px, TRUE));
  // The command takes its size as a number in pixels and the value query below gives it back as
  // text: 18 becomes "18".
  EXPECT_EQ(px.vt, VT_I4);  // the caller's value is left alone
  CString text;
  ASSERT_TRUE(h.editor->GetCommandValue(HTMLEDITOR_CMD_PIXELFONTSIZE, text));
  EXPECT_EQ(std::string(text), "18");
  // Puts something into the text so that the failed query has to empty it, not merely leave it
  // alone.
  text = "stale";
  EXPECT_FALSE(h.editor->GetCommandValue(999999, text));
  EXPECT_EQ(std::string(text), "");
}

TEST(HtmlEditor, FailedSaveIsReported) {
  EditorHost h;
  ASSERT_TRUE(h.viewMade);
  h.editor->m_document.Bind(nullptr, h.editor);  // no document to save
  {
    // The block removes the hook before the checks; the collected texts are static and outlive the
    // catcher until the next one clears them.
    BoxCatcher boxes;
    h.editor->SaveDocument();
  }
  ASSERT_EQ(BoxCatcher::Boxes().size(), 1u);
  EXPECT_EQ(BoxCatcher::Boxes()[0], "Error: Error saving the file");
}

// The composer's round: a GBK item with a table goes in, is formatted, copied as HTML and
// comes back out in GBK.
TEST(HtmlEditor, LoadFormatCopyAndReadBack) {
  EditorHost h;
  ASSERT_TRUE(h.viewMade);
  std::string item = Gbk("<HTML><HEAD></HEAD><BODY><P>今日行情</P><TABLE border=1><TBODY><TR><TD>代码</TD>"
                         "<TD>名称</TD></TR></TBODY></TABLE></BODY></HTML>");
  ASSERT_TRUE(h.editor->GetDocument().LoadHtml(item.c_str()));
  PumpUntilIdle();
  h.SelectElementText("P");
  VARIANT none;
  ASSERT_TRUE(h.editor->ExecCommand(IDM_BOLD, none, TRUE));
  // Bold wrapped the paragraph's text in a B element, so the same text is now reached through that
  // tag and gets its size inside it.
  h.SelectElementText("B");
  VARIANT px;
  px.vt = VT_I4;
  px.lVal = 20;
  ASSERT_TRUE(h.editor->ExecCommand(HTMLEDITOR_CMD_PIXELFONTSIZE, px, TRUE));

  // Number 1 is the second cell, so the copy must hold its text.
  h.SelectElementText("TD", 1);
  h.editor->CopySelection();
  UINT format = RegisterClipboardFormat("HTML Format");
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE data = GetClipboardData(format);
  std::string copied = data ? static_cast<const char*>(GlobalLock(data)) : "";
  if (data) GlobalUnlock(data);
  HANDLE plain = GetClipboardData(CF_TEXT);
  std::string plainText = plain ? static_cast<const char*>(GlobalLock(plain)) : "";
  if (plain) GlobalUnlock(plain);
  CloseClipboard();
  // Searching backwards from position 0 can match at the very start only, so 0 means that the text
  // begins with this header.
  EXPECT_EQ(copied.rfind("Version:0.9\r\n", 0), 0u);
  EXPECT_NE(copied.find("&#x540D;&#x79F0;"), std::string::npos) << copied;  // 名称 as entities
  // The plain format carries the same two characters as code page bytes, where the HTML format has
  // &#x540D;&#x79F0;.
  EXPECT_EQ(plainText, Gbk("名称"));

  // Unlike the clipboard's HTML, the document comes back with its Chinese text as GBK bytes, so it
  // can be compared with the item that went in.
  std::string back(h.editor->GetDocument().GetDocumentHtml());
  EXPECT_NE(back.find(Gbk("今日行情")), std::string::npos) << back;
  EXPECT_NE(back.find("font-size: 20px"), std::string::npos) << back;
  EXPECT_NE(back.find("<B>"), std::string::npos) << back;
  EXPECT_NE(back.find(Gbk("<TD>代码</TD>")), std::string::npos) << back;
}


DWORD RegistryDword(LPCSTR key, LPCSTR name) {
  HKEY k = nullptr;
  // All bits set stands for a missing key, a missing value or one of another type, so an expected
  // 0 cannot be mistaken for an absent setting.
  DWORD value = 0xFFFFFFFF, size = sizeof value, type = 0;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return value;
  if (RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD)
    value = 0xFFFFFFFF;
  RegCloseKey(k);
  return value;
}

// Gives "?" when the key is missing and an empty text when the value is missing, is no string or
// does not fit the 64 bytes.
std::string RegistryText(LPCSTR key, LPCSTR name) {
  HKEY k = nullptr;
  char text[64] = "";
  DWORD size = sizeof text, type = 0;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return "?";
  if (RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS || type != REG_SZ)
    text[0] = 0;
  RegCloseKey(k);
  return text;
}

TEST(EditingWindow, CreationOverThePlaceholderAndTheBrowserSettings) {
  const char* settings = "Software\\Microsoft\\Internet Explorer\\Settings";
  // Starts from the opposite value, so the 0 read below proves that creating the editor wrote it.
  WriteRegistryDword(HKEY_CURRENT_USER, settings, "Always Use My Colors", 1);
  // Must come before the host, whose constructor already collects the codes compared further down.
  g_notifications.clear();
  EditorHost h;
  ASSERT_TRUE(h.viewMade);
  EXPECT_EQ(RegistryDword("Software\\Microsoft\\Internet Explorer\\Styles", "Use My Stylesheet"), 0u);
  EXPECT_EQ(RegistryDword(settings, "Always Use My Colors"), 0u);
  EXPECT_EQ(RegistryDword(settings, "Always Use My Font Face"), 0u);
  EXPECT_EQ(RegistryDword(settings, "Always Use My Font Size"), 0u);
  EXPECT_EQ(RegistryText("Software\\Microsoft\\Internet Explorer\\Main", "Display Inline Images"), "yes");

  EXPECT_FALSE(IsWindowVisible(h.placeholderWnd));
  EXPECT_EQ(WindowRectIn(h.editor->GetSafeHwnd(), h.top), h.rect);
  EXPECT_EQ(WindowRectIn(h.editor->m_wndSource.GetSafeHwnd(), h.top), h.rect);
  EXPECT_FALSE(IsWindowVisible(h.editor->m_wndSource.GetSafeHwnd()));
  EXPECT_EQ(h.editor->m_wndSource.GetDlgCtrlID(), int(h.editor->GetSourceId()));
  EXPECT_EQ(h.editor->GetDlgCtrlID(), int(h.editor->GetEditorId()));
  char title[32] = "";
  GetWindowText(h.editor->GetSafeHwnd(), title, sizeof title);
  EXPECT_STREQ(title, "DHtmlEditor");
  EXPECT_EQ(h.editor->m_pSelf, h.editor);
  // The view has a font of its own set, not the system default that 0 stands for, and the source
  // control shares it.
  EXPECT_NE(h.editor->SendMessage(WM_GETFONT), 0);
  EXPECT_EQ(h.editor->m_wndSource.SendMessage(WM_GETFONT), h.editor->SendMessage(WM_GETFONT));

  // The blank start document, in design mode, themed as asked.
  EXPECT_TRUE(h.editor->m_document.IsDesignMode());
  std::string html(h.editor->m_document.GetDocumentHtml());
  EXPECT_NE(html.find("MSThemeCompatible"), std::string::npos) << html;
  EXPECT_NE(html.find("content=yes"), std::string::npos) << html;

  // Ready once: 5000 and 5003, the start document's clean-up (5003), then 5004.
  PumpUntilIdle();
  std::vector<WPARAM> first = {HTMLEDITOR_NOTIFY_READY, HTMLEDITOR_NOTIFY_CLEANED, HTMLEDITOR_NOTIFY_CLEANED,
                               HTMLEDITOR_NOTIFY_REFRESHED};
  // Interface updates are left out, as the test does not fix when they come; the other codes must
  // match in number and order.
  std::vector<WPARAM> got;
  for (WPARAM w : g_notifications)
    if (w != HTMLEDITOR_NOTIFY_UPDATEUI) got.push_back(w);
  EXPECT_EQ(got, first);

  // Every later readiness posts 5004 again, without 5000.
  g_notifications.clear();
  h.Load("<P>x</P>");
  got.clear();
  for (WPARAM w : g_notifications)
    if (w != HTMLEDITOR_NOTIFY_UPDATEUI) got.push_back(w);
  EXPECT_EQ(got, (std::vector<WPARAM>{HTMLEDITOR_NOTIFY_CLEANED, HTMLEDITOR_NOTIFY_REFRESHED}));
}

TEST(EditingWindow, FailsWithoutPlaceholder) {
  CHtmlEditor* editor = new CHtmlEditor;
  CWnd none;
  EXPECT_FALSE(editor->Create(&none, nullptr, &none, 0, FALSE, TRUE));
  // Creation failed before there was a window, so the object is still the caller's to delete.
  delete editor;
}

// What reaches the browser's own procedure of the document window.
std::vector<UINT> g_serverMessages;
// The procedure that was in m_pfnSuper before the recorder took its place; calls are passed on to
// it.
WNDPROC g_serverProc = nullptr;
LRESULT CALLBACK RecordingServerProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  g_serverMessages.push_back(msg);
  if (msg == WM_CONTEXTMENU) return 0;  // no modal menu in a test
  return CallWindowProc(g_serverProc, w, msg, wp, lp);
}

// Takes the place of the procedure that the subclassed window calls for messages it lets through.
// The record thus shows what passes the editor's own handlers, not what was sent. The original
// goes back when the block ends, and copying is barred since a second destructor would restore it
// again.
struct ServerRecorder {
  CHyperServerWnd& server;
  explicit ServerRecorder(CHyperServerWnd& s) : server(s) {
    g_serverMessages.clear();
    g_serverProc = server.m_pfnSuper;
    server.m_pfnSuper = RecordingServerProc;
  }
  ~ServerRecorder() { server.m_pfnSuper = g_serverProc; }
  ServerRecorder(const ServerRecorder&) = delete;
  ServerRecorder& operator=(const ServerRecorder&) = delete;
};

TEST(EditingWindow, DocumentWindowInDesignMode) {
  EditorHost h;
  ASSERT_TRUE(h.viewMade);
  ASSERT_NE(h.editor->m_wndServer.GetSafeHwnd(), nullptr);
  h.Load("<P>one two</P>");
  {
    ServerRecorder rec(h.editor->m_wndServer);
    // Sent through the subclass, which keeps this message to itself in design mode; the record
    // below therefore starts with the lost focus.
    h.editor->m_wndServer.SendMessage(WM_CONTEXTMENU, 0, 0);
    g_notifications.clear();
    h.editor->m_wndServer.SendMessage(WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(g_serverMessages, (std::vector<UINT>{WM_KILLFOCUS}));  // no context menu
    // Nothing is pumped in between, so the notice has to reach the host while the message is still
    // being handled. The message goes on to the browser as well.
    EXPECT_EQ(g_notifications, (std::vector<WPARAM>{HTMLEDITOR_NOTIFY_KILLFOCUS}));
  }

  h.SelectElementText("P");
  // The key counts as taken when the editor handled it itself, here by inserting a horizontal line
  // over the selection.
  EXPECT_TRUE(PressOnServer(h.editor, 'H', true));
  EXPECT_NE(std::string(h.editor->m_document.GetDocumentHtml()).find("<HR"), std::string::npos);
  EXPECT_TRUE(PressOnServer(h.editor, 'Z', true));  // the line is undone
  EXPECT_EQ(std::string(h.editor->m_document.GetDocumentHtml()).find("<HR"), std::string::npos);
  {
    BoxCatcher boxes;  // the table keys tell where the cursor is not in a table
    for (UINT key : {'N', 'T', 'O', 'R'}) EXPECT_TRUE(PressOnServer(h.editor, key, true)) << char(key);
  }
  EXPECT_FALSE(PressOnServer(h.editor, 'T', true, true));  // Ctrl+Shift+T is no shortcut
  EXPECT_FALSE(PressOnServer(h.editor, 'A', false));
  EXPECT_FALSE(PressOnServer(h.editor, 'B', true));  // left to the document window

  h.SelectElementText("P");
  EXPECT_TRUE(PressOnServer(h.editor, VK_SPACE, true));  // Ctrl+Space: a fixed blank like the space bar
  // The inner markup comes out with entities for characters beyond ASCII, so it is converted
  // before the fixed blank is looked for by name.
  std::string body(EntityTextToAnsi(h.editor->m_document.GetBodyElement(FALSE).GetInnerHtml()));
  EXPECT_NE(body.find("&nbsp;"), std::string::npos) << body;
  // The paragraph's whole text was selected, so the blank replaced it.
  EXPECT_EQ(body.find("one two"), std::string::npos) << body;

  // In source view the document window takes no shortcut.
  h.editor->m_bSourceMode = TRUE;
  EXPECT_FALSE(PressOnServer(h.editor, 'H', true));
  h.editor->m_bSourceMode = FALSE;
}

TEST(EditingWindow, BrowseModeLetsTheContextMenuThroughAndTakesNoShortcut) {
  EditorHost h(false);
  ASSERT_TRUE(h.viewMade);
  EXPECT_FALSE(h.editor->m_document.IsDesignMode());
  EXPECT_EQ(h.editor->GetEditMode(), UINT(IDM_BROWSEMODE));
  {
    ServerRecorder rec(h.editor->m_wndServer);
    h.editor->m_wndServer.SendMessage(WM_CONTEXTMENU, 0, 0);
    // Compare the design mode test above, where the same message stops at the editor; here it goes
    // through unchanged.
    EXPECT_EQ(g_serverMessages, (std::vector<UINT>{WM_CONTEXTMENU}));
  }
  EXPECT_FALSE(PressOnServer(h.editor, 'H', true));
  EXPECT_FALSE(PressOnServer(h.editor, VK_SPACE, false));
}

TEST(EditingWindow, PasteThroughTheComponentIsCleanedOnceReady) {
  EditorHost h;
  ASSERT_TRUE(h.viewMade);
  h.Load("<P>x</P>");
  // What a paste of foreign markup leaves behind.
  h.editor->m_document.GetBodyElement(FALSE).InsertHtml("<CENTER>c</CENTER>", FALSE, TRUE);
  BoxCatcher boxes;
  // The paste is sent as the command the component uses itself, so it arrives without passing the
  // editor's own paste call. It marks the reload, and the clean-up follows once the document is
  // ready again.
  h.editor->m_wndServer.SendMessage(WM_COMMAND, IDM_PASTE, 0);
  EXPECT_TRUE(h.editor->m_bReloadPending);
  PumpUntil([&] { return !h.editor->m_bReloadPending; });
  std::string html(h.editor->m_document.GetDocumentHtml());
  EXPECT_EQ(html.find("CENTER"), std::string::npos) << html;
  // One box names the tags that were removed, so a single entry is expected with the CENTER tag in
  // it.
  ASSERT_EQ(BoxCatcher::Boxes().size(), 1u);
  EXPECT_NE(BoxCatcher::Boxes()[0].find("<CENTER>"), std::string::npos);
}

TEST(EditingWindow, KeyUpRemovesBlankFontsOnlyWhenAsked) {
  EditorHost h;
  ASSERT_TRUE(h.viewMade);
  h.Load("<P>a<FONT size=3>t</FONT></P>");
  CDomElement p = h.editor->m_document.GetBodyElement(FALSE);
  p.InsertHtml("<FONT color=red> </FONT>", FALSE, TRUE);  // as an edit leaves it
  // Without the request flag a key leaves the fonts alone, so the blank one survives this first
  // round.
  h.editor->m_wndServer.SendMessage(WM_KEYUP, 'A', 0);
  EXPECT_NE(std::string(h.editor->m_document.GetDocumentHtml()).find("color=red"), std::string::npos);
  h.editor->m_bFontCleanupPending = TRUE;
  h.editor->m_wndServer.SendMessage(WM_KEYUP, 'A', 0);
  std::string html(h.editor->m_document.GetDocumentHtml());
  EXPECT_EQ(html.find("color=red"), std::string::npos) << html;
  // The clean-up goes by content: the font around a lone space is gone, the font around "t" stays.
  // The request is used up by it, as the flag shows.
  EXPECT_NE(html.find("<FONT size=3>t</FONT>"), std::string::npos) << html;
  EXPECT_FALSE(h.editor->m_bFontCleanupPending);
}

// Text of the source control as the program's code page bytes, ready for comparison with Gbk().
std::string SourceText(EditorHost& h) {
  CString text;
  h.editor->m_wndSource.GetWindowText(text);
  return std::string(text);
}

TEST(ViewModes, SourceAndBackReloadTheDocument) {
  EditorHost h;
  ASSERT_TRUE(h.viewMade);
  h.Load("<HTML><BODY><P>a<BR>b<BR>c</P></BODY></HTML>");
  g_notifications.clear();
  h.editor->SetViewMode(TRUE, TRUE);
  EXPECT_TRUE(h.editor->m_bSourceMode);
  EXPECT_TRUE(IsWindowVisible(h.editor->m_wndSource.GetSafeHwnd()));
  EXPECT_FALSE(IsWindowVisible(h.editor->GetSafeHwnd()));
  std::string source = SourceText(h);
  EXPECT_EQ(source.rfind("<HTML>", 0), 0u) << source;
  // The source view starts a new line before each BR, so "a<BR>b" shows as "a", a line break and
  // "<BR>b".
  EXPECT_NE(source.find("a\r\n<BR>b\r\n<BR>c"), std::string::npos) << source;
  PumpUntilIdle();
  EXPECT_EQ(g_notifications.back(), WPARAM(HTMLEDITOR_NOTIFY_UPDATEUI));

  // Edits the text as a user would; switching back loads the document from this control.
  h.editor->m_wndSource.SetWindowText(Gbk("<HTML><BODY><P>新的</P><CENTER>c</CENTER></BODY></HTML>").c_str());
  // Set up before the switch, because the box about removed tags comes up during the reload that
  // follows it.
  BoxCatcher boxes;
  h.editor->SetViewMode(FALSE, TRUE);
  EXPECT_FALSE(h.editor->m_bSourceMode);
  EXPECT_TRUE(IsWindowVisible(h.editor->GetSafeHwnd()));
  PumpUntil([&] { return !h.editor->m_bReloadPending; });
  std::string html(h.editor->m_document.GetDocumentHtml());
  EXPECT_NE(html.find(Gbk("新的")), std::string::npos) << html;
  EXPECT_EQ(html.find("CENTER"), std::string::npos) << html;
  EXPECT_EQ(BoxCatcher::Boxes().size(), 1u);
}

TEST(ViewModes, BodyOnlySourceWithTheCreateParameter) {
  // The create parameter 1 limits the source view to the body. What is typed there replaces the
  // body alone.
  EditorHost h(true, 1);
  ASSERT_TRUE(h.viewMade);
  h.Load("<HTML><HEAD><TITLE>t</TITLE></HEAD><BODY><P>in</P></BODY></HTML>");
  h.editor->SetViewMode(TRUE, TRUE);
  EXPECT_EQ(SourceText(h).find("<HTML"), std::string::npos) << SourceText(h);
  // Searches from the closing bracket on, so attributes in the P tag do not disturb the check.
  EXPECT_NE(SourceText(h).find(">in</P>"), std::string::npos) << SourceText(h);
  h.editor->m_wndSource.SetWindowText("<P>out</P><SCRIPT>x()</SCRIPT>");
  BoxCatcher boxes;
  h.editor->SetViewMode(FALSE, TRUE);  // cleaned at once, no reload
  // Read without waiting: this way back does its clean-up inside SetViewMode, whereas the
  // whole-document source above goes through a reload.
  EXPECT_FALSE(h.editor->m_bReloadPending);
  std::string html(h.editor->m_document.GetDocumentHtml());
  EXPECT_NE(html.find(">out</P>"), std::string::npos) << html;
  EXPECT_EQ(html.find("SCRIPT"), std::string::npos) << html;
  EXPECT_NE(html.find("<TITLE>t</TITLE>"), std::string::npos) << html;  // the head stays
  EXPECT_EQ(BoxCatcher::Boxes().size(), 1u);
}

TEST(ViewModes, DesignOffAndOnKeepTheContent) {
  EditorHost h;
  ASSERT_TRUE(h.viewMade);
  h.Load("<HTML><BODY><P>keep <B>me</B></P></BODY></HTML>");
  // The first argument asks for the source view, the second for design mode; FALSE, FALSE is
  // browsing. Changing design mode reloads the document, hence the wait before the content is
  // compared.
  h.editor->SetViewMode(FALSE, FALSE);
  PumpUntil([&] { return !h.editor->m_bReloadPending; });
  EXPECT_FALSE(h.editor->m_document.IsDesignMode());
  EXPECT_NE(std::string(h.editor->m_document.GetDocumentHtml()).find("keep <B>me</B>"), std::string::npos);
  h.editor->SetViewMode(FALSE, TRUE);
  PumpUntil([&] { return !h.editor->m_bReloadPending; });
  EXPECT_TRUE(h.editor->m_document.IsDesignMode());
  EXPECT_NE(std::string(h.editor->m_document.GetDocumentHtml()).find("keep <B>me</B>"), std::string::npos);
  EXPECT_FALSE(h.editor->m_bSourceMode);
}

// The whole editor as its dialog sees it.
TEST(EditorTestDialog, EditorOverItsPlaceholderReadyCleaningAndSwitchingViews) {
  CEditorTestDialog dlg;
  // OnInitDialog runs inside this call, so the editor's pointer is set when it returns, though its
  // document is not ready yet.
  ASSERT_TRUE(dlg.CreateModeless(nullptr));
  dlg.ShowWindow(SW_SHOW);
  CHtmlEditor* editor = dlg.m_pEditor;
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return bool(editor->m_bReady); }));
  PumpUntilIdle();
  std::vector<WPARAM> codes;
  for (WPARAM w : dlg.m_notifications)
    if (w != HTMLEDITOR_NOTIFY_UPDATEUI) codes.push_back(w);
  // Guards the indexed reads that follow, which need two codes at least.
  ASSERT_GE(codes.size(), 2u);
  EXPECT_EQ(codes[0], WPARAM(HTMLEDITOR_NOTIFY_READY));
  EXPECT_EQ(codes[1], WPARAM(HTMLEDITOR_NOTIFY_CLEANED));
  EXPECT_EQ(codes.back(), WPARAM(HTMLEDITOR_NOTIFY_REFRESHED));
  CRect place, view;
  dlg.m_wndPlaceholder.GetWindowRect(&place);
  editor->GetWindowRect(&view);
  // Both rectangles are in screen coordinates, so they can be compared directly.
  EXPECT_EQ(view, place);
  EXPECT_FALSE(dlg.m_wndPlaceholder.IsWindowVisible());
  EXPECT_TRUE(editor->IsWindowVisible());

  {
    BoxCatcher boxes;
    ASSERT_TRUE(editor->GetDocument().LoadHtml(
        Gbk("<HTML><BODY><P>今日行情</P><SCRIPT>steal()</SCRIPT><P><A href=\"javascript:x()\">a</A></P></BODY></HTML>")
            .c_str()));
    PumpUntil([&] { return !editor->m_bReloadPending; });
    // Script and script address are dealt with in one clean-up, so one box comes up for the whole
    // load.
    ASSERT_EQ(BoxCatcher::Boxes().size(), 1u);
    EXPECT_NE(BoxCatcher::Boxes()[0].find(" <SCRIPT>"), std::string::npos);
  }
  std::string html(editor->GetDocument().GetDocumentHtml());
  // The text inside the SCRIPT element must be gone too, not just its tags.
  EXPECT_EQ(html.find("steal"), std::string::npos) << html;
  EXPECT_EQ(html.find("javascript"), std::string::npos) << html;

  SetFocus(editor->m_wndServer.GetSafeHwnd());
  EXPECT_TRUE(PressOnServer(editor, 'H', true));
  EXPECT_NE(std::string(editor->GetDocument().GetDocumentHtml()).find("<HR"), std::string::npos);

  editor->SetViewMode(TRUE, TRUE);
  EXPECT_TRUE(editor->m_wndSource.IsWindowVisible());
  EXPECT_FALSE(editor->IsWindowVisible());
  editor->SetViewMode(FALSE, TRUE);
  PumpUntil([&] { return !editor->m_bReloadPending; });
  // The three switches below go through source, editing and browsing in turn; each wait lets the
  // reload finish, as the next switch starts from the document it leaves.
  EXPECT_TRUE(editor->IsWindowVisible());
  EXPECT_EQ(editor->GetEditMode(), UINT(IDM_EDITMODE));
  editor->SetViewMode(FALSE, FALSE);
  PumpUntil([&] { return !editor->m_bReloadPending; });
  EXPECT_EQ(editor->GetEditMode(), UINT(IDM_BROWSEMODE));
  EXPECT_NE(std::string(editor->GetDocument().GetDocumentHtml()).find(Gbk("今日行情")), std::string::npos);
  editor->SetViewMode(FALSE, TRUE);
  PumpUntil([&] { return !editor->m_bReloadPending; });
  PumpUntilIdle();
  // A picture is saved only when the environment names a folder; no check depends on it.
  if (const char* dir = getenv("QUELBO_SNAPSHOT_DIR"))
    QSaveWindowImage(dlg.GetSafeHwnd(), (std::string(dir) + "/htmleditor-dialog.png").c_str());
  // Destroys the window while the dialog object still lives, so its handlers can run. The editor
  // deletes itself on the way, so its pointer is not to be used afterwards.
  dlg.DestroyWindow();
  PumpUntilIdle();
}

}  // namespace
