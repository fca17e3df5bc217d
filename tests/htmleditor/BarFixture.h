// What the tool bar's tests share: an editor over a placeholder of a host window with its
// formatting bar set up as the info composer does it, a command target that records what
// reaches the editing component, and a hook that answers message boxes and scripts dialogs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "../core/TestUtil.h"
#include "EditorFixture.h"
#include "EditorTestDialog.h"
#include "htmleditor/HtmlEditor.h"
#include "htmleditor/HyperToolBar.h"
#include "platform/backend/headless/HeadlessBackend.h"

// Stands between the document and the component's command target and writes down every
// command number, passing it on (or refusing the ones in `refuse`).
struct RecordingTarget : IOleCommandTarget {
  IOleCommandTarget* real = nullptr;
  std::vector<DWORD> commands;
  std::vector<DWORD> refuse;
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT QueryStatus(const GUID* group, ULONG n, OLECMD cmds[], OLECMDTEXT* text) override {
    return real->QueryStatus(group, n, cmds, text);
  }
  HRESULT Exec(const GUID* group, DWORD id, DWORD option, VARIANT* in, VARIANT* out) override {
    commands.push_back(id);
    for (DWORD r : refuse)
      if (r == id) return E_FAIL;
    return real->Exec(group, id, option, in, out);
  }
};

// Answers every message box ("caption: text" in `boxes`) and hands every dialog with fields to
// `script`, which reads and sets its controls and ends it (IDOK unless it says otherwise).
struct DialogAnswers {
  static DialogAnswers*& Current() {
    static DialogAnswers* current = nullptr;
    return current;
  }
  std::vector<std::string> boxes;
  std::function<int(HWND)> script;
  HHOOK hook = nullptr;

  DialogAnswers() {
    Current() = this;
    hook = SetWindowsHookEx(WH_CALLWNDPROC, Proc, nullptr, GetCurrentThreadId());
  }
  ~DialogAnswers() {
    UnhookWindowsHookEx(hook);
    Current() = nullptr;
  }
  static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam) {
    const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
    char cls[16] = "";
    if (code == HC_ACTION && cwp->message == WM_SHOWWINDOW && cwp->wParam && Current() &&
        GetClassName(cwp->hwnd, cls, sizeof cls) && strcmp(cls, "#32770") == 0) {
      char text[256] = "", caption[64] = "";
      GetWindowText(cwp->hwnd, caption, sizeof caption);
      // A message box has no field to fill.
      if (!FindWindowEx(cwp->hwnd, nullptr, "Edit", nullptr) && !FindWindowEx(cwp->hwnd, nullptr, "ComboBox", nullptr)) {
        GetDlgItemText(cwp->hwnd, 0xFFFF, text, sizeof text);
        Current()->boxes.push_back(std::string(caption) + ": " + text);
        PostMessage(cwp->hwnd, WM_COMMAND, IDOK, 0);
      } else {
        int end = Current()->script ? Current()->script(cwp->hwnd) : IDCANCEL;
        PostMessage(cwp->hwnd, WM_COMMAND, end, 0);
      }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
};

inline std::string DlgText(HWND dialog, int id) {
  char text[256] = "";
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

// Pumps the loop for about `ms` milliseconds.
inline void PumpFor(int ms) {
  const DWORD end = GetTickCount() + DWORD(ms);
  PumpUntil([&] { return GetTickCount() >= end; });
}

// The editor in its test dialog with the formatting bar above it, set up as the info
// composer does it.
struct BarHost {
  CEditorTestDialog dialog;
  CHtmlEditor* editor = nullptr;
  CHyperToolBar bar;
  RecordingTarget recorder;
  bool ready = false;

  explicit BarHost(const char* html = "<P>one two</P>") {
    if (!dialog.CreateModeless(nullptr)) return;
    dialog.ShowWindow(SW_SHOW);
    editor = dialog.m_pEditor;
    if (!editor) return;
    PumpUntil([&] { return bool(editor->m_bReady); });
    if (!editor->m_bReady) return;
    bar.Create(&dialog, 0x5000A034, 0xE800);
    if (!bar.SetupToolBar(HYPERBAR_RESOURCE, editor, &dialog.m_wndPlaceholder)) return;
    Load(html);
    ready = true;
  }
  ~BarHost() {
    if (editor) Unrecord();
    if (bar.GetSafeHwnd()) bar.DestroyWindow();
    if (dialog.GetSafeHwnd()) dialog.DestroyWindow();
    PumpUntilIdle();
  }
  CWnd& Placeholder() { return dialog.m_wndPlaceholder; }
  CDomDocument& Doc() { return editor->GetDocument(); }
  // The editor works on the fixture's document from now on, where objects can be selected.
  void Adopt(DomFixture& f) {
    Unrecord();
    IHTMLDocument2* d = f.edit->Document();
    d->AddRef();
    Doc().Bind(d, editor);
  }
  void Load(const char* html) {
    Unrecord();
    Doc().LoadHtml(html);
    PumpUntil([&] { return !editor->m_bReloadPending; });
    PumpUntilIdle();
  }
  // Every command that reaches the component from now on is written down.
  void Record() {
    if (recorder.real) return;
    recorder.real = Doc().m_pCommandTarget;
    Doc().m_pCommandTarget = &recorder;
  }
  void Unrecord() {
    if (!recorder.real) return;
    Doc().m_pCommandTarget = recorder.real;
    recorder.real = nullptr;
  }
  std::string Body() {
    CDomElement body = Doc().GetBodyElement(FALSE);
    return std::string(body.GetInnerHtml());
  }
  // Selects the text of the n-th element of the tag (a caret at its start when `caret`).
  void Select(const char* tag, long n = 0, bool caret = false) { SelectElementText(Doc(), tag, n, caret); }
  bool Enabled(UINT id) { return bar.SendMessage(TB_ISBUTTONENABLED, id) != 0; }
  void Notify(UINT code) { bar.OnEditorNotify(code); }
};
