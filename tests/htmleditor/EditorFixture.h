// What the editor's tests share: a document of the editing component loaded from a text,
// bound to a CDomDocument, with ways to reach its elements and to set the selection.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "../core/TestUtil.h"
#include "htmleditor/DomDocument.h"
#include "htmleditor/HtmlEditor.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/html/HtmlEdit.h"

struct DomFixture {
  qhtml::EditDocument* edit = qhtml::EditDocument::Create();
  CDomDocument doc;

  // `html` in UTF-8 at the address `url`; the document is in design mode unless told otherwise.
  explicit DomFixture(const std::string& html, bool design = true, const char* url = "about:blank") {
    edit->LoadUtf8(html, url);
    IHTMLDocument2* d = edit->Document();
    d->AddRef();
    doc.Bind(d, nullptr);
    BSTR on = SysAllocStringA(design ? "On" : "Off");
    d->put_designMode(on);
    SysFreeString(on);
  }
  ~DomFixture() {
    doc.Bind(nullptr, nullptr);
    edit->Release();
  }
  qhtml::dom::Node* Node(const std::string& tag, size_t i = 0) {
    std::vector<qhtml::dom::NodeP> all;
    qhtml::dom::Collect(edit->Root(), tag, all);
    return i < all.size() ? all[i].get() : nullptr;
  }
  CDomElement El(const std::string& tag, long i = 0) {
    IHTMLElementCollection* c = nullptr;
    doc.GetElementsByTagName(tag.c_str(), &c);
    CDomElement out = CDomDocument::CollectionItem(c, i);
    if (c) c->Release();
    return out;
  }
  // The body's markup in the program's code page.
  std::string Body() {
    qhtml::dom::Node* body = qhtml::dom::Body(edit->Root());
    return Gbk(qhtml::dom::ToUtf8(qhtml::dom::InnerHtml(*body)));
  }
  // Selects `text` inside the first text below a `tag` element that holds it (a caret when
  // `caret`).
  void Select(const std::string& tag, const std::string& text, bool caret = false) {
    std::vector<qhtml::dom::NodeP> all;
    qhtml::dom::Collect(edit->Root(), tag, all);
    for (const auto& el : all)
      for (qhtml::dom::Node* n = el.get(); n; n = qhtml::dom::NextInOrder(n, el.get()))
        if (n->IsText()) {
          std::string s = qhtml::dom::ToUtf8(n->text);
          size_t at = s.find(text);
          if (at == std::string::npos) continue;
          int from = int(qhtml::dom::FromUtf8(s.substr(0, at)).size());
          int len = caret ? 0 : int(qhtml::dom::FromUtf8(text).size());
          edit->Select({n->Self(), from}, {n->Self(), from + len});
          return;
        }
    ADD_FAILURE() << "no text " << text << " below " << tag;
  }
};

// Pumps the loop, timers included, until `done` or about five seconds passed.
template <class F>
bool PumpUntil(F done) {
  for (int i = 0; i < 500 && !done(); ++i) {
    PumpUntilIdle(50);
    if (!done()) Sleep(10);
  }
  return done();
}

// Selects the text of the n-th element of the tag in an editor's document; `caret` collapses
// the selection to its start.
inline void SelectElementText(CDomDocument& doc, const char* tag, long n = 0, bool caret = false) {
  IHTMLElementCollection* all = nullptr;
  doc.GetElementsByTagName(tag, &all);
  CDomElement el = CDomDocument::CollectionItem(all, n);
  if (all) all->Release();
  IHTMLSelectionObject* sel = nullptr;
  doc.m_pDocument2->get_selection(&sel);
  IDispatch* r = nullptr;
  sel->createRange(&r);
  sel->Release();
  IHTMLTxtRange* range = nullptr;
  r->QueryInterface(IID_IHTMLTxtRange, reinterpret_cast<void**>(&range));
  r->Release();
  range->moveToElementText(el.m_pElement);
  if (caret) range->collapse(VARIANT_TRUE);
  range->select();
  range->Release();
}

// Presses the key on the document window with the modifiers held; TRUE when it was taken.
inline BOOL PressOnServer(CHtmlEditor* editor, UINT vk, bool ctrl, bool shift = false) {
  if (ctrl) InjectKey(VK_CONTROL, true);
  if (shift) InjectKey(VK_SHIFT, true);
  PumpUntilIdle();
  MSG msg{};
  msg.hwnd = editor->m_wndServer.GetSafeHwnd();
  msg.message = WM_KEYDOWN;
  msg.wParam = vk;
  BOOL taken = editor->m_wndServer.PreTranslateMessage(&msg);
  if (shift) InjectKey(VK_SHIFT, false);
  if (ctrl) InjectKey(VK_CONTROL, false);
  PumpUntilIdle();
  return taken;
}

// Catches the message boxes shown while it lives, answers each with OK and keeps them as
// "caption: text".
struct BoxCatcher {
  static std::vector<std::string>& Boxes() {
    static std::vector<std::string> boxes;
    return boxes;
  }
  static LRESULT CALLBACK Answer(int code, WPARAM wParam, LPARAM lParam) {
    const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
    char cls[16] = "";
    if (code == HC_ACTION && cwp->message == WM_SHOWWINDOW && cwp->wParam &&
        GetClassName(cwp->hwnd, cls, sizeof cls) && strcmp(cls, "#32770") == 0) {
      char text[512] = "", caption[64] = "";
      GetDlgItemText(cwp->hwnd, 0xFFFF, text, sizeof text);
      GetWindowText(cwp->hwnd, caption, sizeof caption);
      Boxes().push_back(std::string(caption) + ": " + text);
      PostMessage(cwp->hwnd, WM_COMMAND, IDOK, 0);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  HHOOK hook = nullptr;
  BoxCatcher() {
    Boxes().clear();
    hook = SetWindowsHookEx(WH_CALLWNDPROC, Answer, nullptr, GetCurrentThreadId());
  }
  ~BoxCatcher() { UnhookWindowsHookEx(hook); }
  BoxCatcher(const BoxCatcher&) = delete;
  BoxCatcher& operator=(const BoxCatcher&) = delete;
};
