// The editor view hosted in a window the way its dialog will host it: identifiers, the source
// control and its libraries, positioning, view modes, command status, notifications, and a
// whole round of loading, formatting, copying and reading back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../core/TestUtil.h"
#include "htmleditor/HtmlEditor.h"
#include "htmleditor/HtmlText.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

std::vector<WPARAM> g_notifications;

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
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// A dialog-like window with a placeholder, hosting one editor over it as the info composer
// will: source control, then the view, then the first navigation.
struct EditorHost {
  HWND top = nullptr;
  HWND placeholderWnd = nullptr;
  CWnd parent, placeholder;
  CHtmlEditor* editor = new CHtmlEditor;
  CRect rect{10, 10, 310, 210};
  bool sourceMade = false, viewMade = false;

  explicit EditorHost(bool design = true) {
    static const bool registered = [] {
      WNDCLASS wc{};
      wc.lpfnWndProc = EditorHostProc;
      wc.lpszClassName = "HtmlEditorTestHost";
      return RegisterClass(&wc) != 0;
    }();
    (void)registered;
    top = CreateWindowEx(0, "HtmlEditorTestHost", "host", WS_POPUP | WS_VISIBLE, 40, 40, 500, 400, nullptr, nullptr,
                         nullptr, nullptr);
    placeholderWnd = CreateWindowEx(0, "STATIC", "", WS_CHILD, rect.left, rect.top, rect.Width(), rect.Height(), top,
                                    nullptr, nullptr, nullptr);
    parent.Attach(top);
    placeholder.Attach(placeholderWnd);
    editor->m_pNotifyWnd = &parent;
    editor->m_pParentWnd = &parent;
    editor->m_pPlaceholderWnd = &placeholder;
    editor->m_bDesignMode = design;
    editor->TakeIdBase();
    sourceMade = editor->m_wndSource.CreateSource(WS_EX_CLIENTEDGE, 0x403130C4, rect, &parent, editor->GetSourceId());
    viewMade = editor->Create(nullptr, "DHtmlEditor", 0x50010000, rect, &parent, editor->GetEditorId(), nullptr);
    if (!viewMade) return;
    editor->Navigate("about:blank");
    // The first navigation binds the document.
    for (int i = 0; i < 200 && (editor->GetBusy() || !editor->m_document.IsValid()); ++i) PumpUntilIdle(50);
    editor->SetDesignMode(design);
    PumpUntilIdle();
  }
  ~EditorHost() {
    if (editor->m_wndServer.GetSafeHwnd()) editor->m_wndServer.Detach();
    if (editor->GetSafeHwnd())
      editor->DestroyWindow();  // the view deletes itself with its window
    else
      delete editor;
    placeholder.Detach();
    parent.Detach();
    DestroyWindow(top);
    PumpUntilIdle();
  }
  // Selects the text of the n-th element of the tag in the editor's document.
  void SelectElementText(const char* tag, long n = 0) {
    IHTMLElementCollection* all = nullptr;
    editor->m_document.GetElementsByTagName(tag, &all);
    CDomElement el = CDomDocument::CollectionItem(all, n);
    if (all) all->Release();
    IHTMLSelectionObject* sel = nullptr;
    editor->m_document.m_pDocument2->get_selection(&sel);
    IDispatch* r = nullptr;
    sel->createRange(&r);
    sel->Release();
    IHTMLTxtRange* range = nullptr;
    r->QueryInterface(IID_IHTMLTxtRange, reinterpret_cast<void**>(&range));
    r->Release();
    range->moveToElementText(el.m_pElement);
    range->select();
    range->Release();
  }
};

HMODULE OnlyOldRichEdit(LPCSTR name) {
  return strcmp(name, "RICHED20.DLL") == 0 ? nullptr : LoadLibrary(name);
}
HMODULE NoRichEdit(LPCSTR) { return nullptr; }

std::string ClassOf(HWND w) {
  char name[64] = {};
  GetClassName(w, name, sizeof name);
  return name;
}

TEST(HtmlEditor, EachEditorHasItsOwnIdentifiers) {
  EditorHost a;
  EditorHost b;
  ASSERT_TRUE(a.viewMade && b.viewMade);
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

TEST(HtmlEditor, SourceControlFallsBackToTheOlderLibrary) {
  {
    EditorHost h;
    ASSERT_TRUE(h.sourceMade);
    EXPECT_EQ(ClassOf(h.editor->m_wndSource.GetSafeHwnd()), "RichEdit20A");
    EXPECT_NE(h.editor->m_wndSource.m_hRichEdit20, nullptr);
    EXPECT_EQ(h.editor->m_wndSource.m_hRichEdit32, nullptr);
  }
  auto saved = CHyperSourceEdit::s_pfnLoadLibrary;
  CHyperSourceEdit::s_pfnLoadLibrary = OnlyOldRichEdit;
  {
    EditorHost h;
    ASSERT_TRUE(h.sourceMade);
    EXPECT_EQ(ClassOf(h.editor->m_wndSource.GetSafeHwnd()), "RICHEDIT");
    EXPECT_NE(h.editor->m_wndSource.m_hRichEdit32, nullptr);
  }
  CHyperSourceEdit::s_pfnLoadLibrary = NoRichEdit;
  {
    EditorHost h;
    EXPECT_FALSE(h.sourceMade);
    EXPECT_EQ(h.editor->m_wndSource.GetSafeHwnd(), nullptr);
  }
  CHyperSourceEdit::s_pfnLoadLibrary = saved;
}

TEST(HtmlEditor, MovingWaitsForTheFirstReadyDocument) {
  EditorHost h;
  ASSERT_TRUE(h.viewMade);
  CRect before = WindowRectIn(h.editor->GetSafeHwnd(), h.top);
  h.editor->MoveEditor(20, 30, 200, 150, 0);
  EXPECT_EQ(WindowRectIn(h.editor->GetSafeHwnd(), h.top), before);
  EXPECT_EQ(WindowRectIn(h.editor->m_wndSource.GetSafeHwnd(), h.top), before);

  h.editor->m_bReady = TRUE;
  h.editor->MoveEditor(20, 30, 200, 150, 0);
  CRect want(20, 30, 220, 180);
  EXPECT_EQ(WindowRectIn(h.editor->GetSafeHwnd(), h.top), want);
  EXPECT_EQ(WindowRectIn(h.editor->m_wndSource.GetSafeHwnd(), h.top), want);
  EXPECT_EQ(WindowRectIn(h.placeholderWnd, h.top), want);
  CRect browser;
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
  h.editor->m_bSourceMode = TRUE;
  h.editor->ShowEditor(TRUE);
  EXPECT_FALSE(IsWindowVisible(view));
  EXPECT_TRUE(IsWindowVisible(source));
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
  EXPECT_EQ(h.editor->QueryCommandStatus(IDM_EDITMODE), DWORD(OLECMDF_LATCHED));
  EXPECT_EQ(h.editor->QueryCommandStatus(IDM_BROWSEMODE), 0u);
  EXPECT_NE(h.editor->QueryCommandStatus(IDM_BOLD) & OLECMDF_ENABLED, 0u);
  h.editor->m_bSourceMode = TRUE;
  EXPECT_EQ(h.editor->GetEditMode(), UINT(IDM_VIEWSOURCE));  // even in design mode
  EXPECT_EQ(h.editor->QueryCommandStatus(IDM_VIEWSOURCE), DWORD(OLECMDF_LATCHED));
  h.editor->m_bSourceMode = FALSE;

  ASSERT_TRUE(h.editor->SetDesignMode(FALSE));
  EXPECT_EQ(h.editor->GetEditMode(), UINT(IDM_BROWSEMODE));
  EXPECT_EQ(h.editor->QueryCommandStatus(IDM_BROWSEMODE), DWORD(OLECMDF_LATCHED));
  EXPECT_EQ(h.editor->QueryCommandStatus(IDM_EDITMODE), 0u);
  EXPECT_EQ(h.editor->QueryCommandStatus(IDM_VIEWSOURCE), 0u);
  EXPECT_EQ(h.editor->QueryCommandStatus(IDM_BOLD), 0u);
  EXPECT_EQ(h.editor->QueryCommandStatus(IDM_UNDO), 0u);
}

TEST(HtmlEditor, NotificationsNavigationAndReadiness) {
  EditorHost h;
  ASSERT_TRUE(h.viewMade);
  g_notifications.clear();
  EXPECT_EQ(h.editor->UpdateUI(), S_OK);
  PumpUntilIdle();
  ASSERT_FALSE(g_notifications.empty());
  EXPECT_EQ(g_notifications.back(), WPARAM(HTMLEDITOR_NOTIFY_UPDATEUI));

  BOOL cancel = TRUE;
  CByteArray post;
  h.editor->OnBeforeNavigate2("javascript:alert(1)", 0, nullptr, post, nullptr, &cancel);
  EXPECT_FALSE(cancel);

  // Ready only with the document window attached, the document bound and the source made.
  EXPECT_TRUE(h.editor->m_document.IsValid());
  EXPECT_FALSE(h.editor->IsReady());
  h.editor->m_wndServer.Attach(h.editor->m_pBrowserApp->GetDocumentWnd());
  EXPECT_TRUE(h.editor->IsReady());

  // A load marks the reload and starts the refresh.
  h.editor->m_bReloadPending = FALSE;
  ASSERT_TRUE(h.editor->m_document.LoadHtml("<P>x</P>"));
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
  EXPECT_EQ(px.vt, VT_I4);  // the caller's value is left alone
  CString text;
  ASSERT_TRUE(h.editor->GetCommandValue(HTMLEDITOR_CMD_PIXELFONTSIZE, text));
  EXPECT_EQ(std::string(text), "18");
  text = "stale";
  EXPECT_FALSE(h.editor->GetCommandValue(999999, text));
  EXPECT_EQ(std::string(text), "");
}

std::vector<std::string> g_boxes;

LRESULT CALLBACK AnswerBoxes(int code, WPARAM wParam, LPARAM lParam) {
  const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
  char cls[16] = "";
  if (code == HC_ACTION && cwp->message == WM_SHOWWINDOW && cwp->wParam &&
      GetClassName(cwp->hwnd, cls, sizeof cls) && strcmp(cls, "#32770") == 0) {
    char text[256] = "", caption[64] = "";
    GetDlgItemText(cwp->hwnd, 0xFFFF, text, sizeof text);
    GetWindowText(cwp->hwnd, caption, sizeof caption);
    g_boxes.push_back(std::string(caption) + ": " + text);
    PostMessage(cwp->hwnd, WM_COMMAND, IDOK, 0);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(HtmlEditor, FailedSaveIsReported) {
  EditorHost h;
  ASSERT_TRUE(h.viewMade);
  h.editor->m_document.Bind(nullptr, h.editor);  // no document to save
  g_boxes.clear();
  HHOOK hook = SetWindowsHookEx(WH_CALLWNDPROC, AnswerBoxes, nullptr, GetCurrentThreadId());
  h.editor->SaveDocument();
  UnhookWindowsHookEx(hook);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "Error: Error saving the file");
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
  h.SelectElementText("B");
  VARIANT px;
  px.vt = VT_I4;
  px.lVal = 20;
  ASSERT_TRUE(h.editor->ExecCommand(HTMLEDITOR_CMD_PIXELFONTSIZE, px, TRUE));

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
  EXPECT_EQ(copied.rfind("Version:0.9\r\n", 0), 0u);
  EXPECT_NE(copied.find("&#x540D;&#x79F0;"), std::string::npos) << copied;  // 名称 as entities
  EXPECT_EQ(plainText, Gbk("名称"));

  std::string back(h.editor->GetDocument().GetDocumentHtml());
  EXPECT_NE(back.find(Gbk("今日行情")), std::string::npos) << back;
  EXPECT_NE(back.find("font-size: 20px"), std::string::npos) << back;
  EXPECT_NE(back.find("<B>"), std::string::npos) << back;
  EXPECT_NE(back.find(Gbk("<TD>代码</TD>")), std::string::npos) << back;
}

}  // namespace
