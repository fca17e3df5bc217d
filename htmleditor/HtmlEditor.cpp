/*
 * Runs an HTML editing view and a rich edit control for its source as sibling child windows, and
 * carries the content between them when the view mode changes. Create makes both windows and
 * starts loading a blank page; OnNavigateComplete2 then binds the document, sets the design mode
 * and subclasses the browser's inner window. From there a 100 ms timer polls until the document
 * has a body, reports it ready once and does any pending clean-up. Keys, pastes and focus changes
 * of the inner window come back to the editor through CHyperServerWnd.
 */
#include "htmleditor/HtmlEditor.h"

#include "htmleditor/HtmlText.h"

namespace {
// Numbers of the editors made in this process; each editor's identifiers derive from it.
int g_nEditorCount = 0;

// The first child of `parent` of the window class, or null.
HWND ChildOfClass(HWND parent, LPCSTR windowClass) {
  // A null parent is stopped here because FindWindowEx would then search the top-level windows;
  // nested calls can so pass a failed step on.
  return parent ? ::FindWindowEx(parent, nullptr, windowClass, nullptr) : nullptr;
}

void SetRegistryValue(HKEY root, const CString& subKey, const CString& valueName, DWORD type, const BYTE* data,
                      DWORD size) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(root, subKey, 0, nullptr, 0, KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueExA(key, valueName, 0, type, data, size);
  RegCloseKey(key);
}
}  // namespace

void WriteRegistryDword(HKEY root, const CString& subKey, const CString& valueName, DWORD value) {
  SetRegistryValue(root, subKey, valueName, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

void WriteRegistryString(HKEY root, const CString& subKey, const CString& valueName, const CString& text) {
  // The size of REG_SZ data includes the terminating zero: "yes" takes 4 bytes.
  SetRegistryValue(root, subKey, valueName, REG_SZ, reinterpret_cast<const BYTE*>(LPCSTR(text)),
                   DWORD(text.GetLength() + 1));
}

// CHyperServerWnd

BOOL CHyperServerWnd::PreTranslateMessage(MSG* pMsg) {
  CHtmlEditor* editor = m_pEditor;
  if (!editor || !pMsg || pMsg->message != WM_KEYDOWN) return FALSE;
  if (editor->m_bSourceMode || !editor->m_document.IsDesignMode()) return FALSE;
  bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
  UINT key = UINT(pMsg->wParam);
  // Ctrl has to be down without the others: AltGr reports as Ctrl with Alt, so characters typed
  // with it are not taken for shortcuts.
  if (ctrl && !shift && !alt) {
    VARIANT none;
    none.vt = VT_EMPTY;
    // wParam holds a virtual-key code, which for letters is the capital, whatever the state of
    // Caps Lock. Returning TRUE ends the message here, so the browser does not run a shortcut of
    // its own as well.
    switch (key) {
      case 'H': {
        VARIANT zero;
        zero.vt = VT_I4;
        zero.lVal = 0;
        editor->ExecCommand(IDM_HORIZONTALLINE, zero, TRUE);
        return TRUE;
      }
      case 'N': return TRUE;  // no new document inside the editor
      case 'O':
      case 'R':
      case 'T': editor->OnTableShortcut(key); return TRUE;
      case 'S': editor->SaveDocument(); return TRUE;
      case 'X': editor->ExecCommand(IDM_CUT, none, TRUE); return TRUE;
      case 'Y': editor->ExecCommand(IDM_REDO, none, TRUE); return TRUE;
      case 'Z': editor->ExecCommand(IDM_UNDO, none, TRUE); return TRUE;
      default: break;
    }
  }
  // A typed blank would be collapsed with its neighbours; a fixed one keeps the spacing.
  if (key == VK_SPACE) {
    editor->m_document.PasteHtml("&nbsp;");
    return TRUE;
  }
  return FALSE;
}

LRESULT CHyperServerWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  CHtmlEditor* editor = m_pEditor;
  // The edited document has no context menu of the browser's.
  if (message == WM_CONTEXTMENU && editor && !editor->m_bSourceMode && editor->m_document.IsDesignMode()) return 0;
  // The browser handles the message first, so a paste or a key has reached the document before the
  // editor reacts to it.
  LRESULT result = CWnd::WindowProc(message, wParam, lParam);
  if (!editor) return result;
  if (message == WM_KILLFOCUS) {
    editor->Notify(HTMLEDITOR_NOTIFY_KILLFOCUS, FALSE);
  } else if (message == WM_COMMAND && LOWORD(wParam) == IDM_PASTE) {
    // Pasted markup is cleaned like loaded markup once the document settled.
    editor->StartRefreshTimer();
  } else if (message == WM_KEYUP) {
    editor->OnServerKeyUp();
  }
  return result;
}

// CHyperSourceEdit

BOOL CHyperSourceEdit::CreateSource(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  LPCSTR windowClass = nullptr;
  // Loading the library registers the window class, so it has to come before CreateEx. The handle
  // is kept, and a second call does not load it again.
  if (!m_hRichEdit20) m_hRichEdit20 = LoadLibrary("RICHED20.DLL");
  if (m_hRichEdit20) {
    windowClass = "RichEdit20A";
  } else {
    if (!m_hRichEdit32) m_hRichEdit32 = LoadLibrary("RICHED32.DLL");
    if (m_hRichEdit32) windowClass = "RICHEDIT";
  }
  if (!windowClass) return FALSE;
  return CreateEx(dwExStyle, windowClass, "", dwStyle, rect, pParentWnd, nID);
}

void CHyperSourceEdit::FreeLibraries() {
  if (m_hRichEdit20) FreeLibrary(m_hRichEdit20);
  m_hRichEdit20 = nullptr;
  if (m_hRichEdit32) FreeLibrary(m_hRichEdit32);
  m_hRichEdit32 = nullptr;
}

// CHtmlEditor

IMPLEMENT_DYNCREATE(CHtmlEditor, CHtmlEditView)

BEGIN_MESSAGE_MAP(CHtmlEditor, CHtmlEditView)
  ON_WM_MOUSEACTIVATE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CHtmlEditor::CHtmlEditor() {
  OSVERSIONINFO info{};
  info.dwOSVersionInfoSize = sizeof info;
  m_bIsNT = GetVersionEx(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

CHtmlEditor::~CHtmlEditor() {
  // The control goes before the library that draws it.
  if (m_wndSource.GetSafeHwnd()) m_wndSource.DestroyWindow();
  m_wndSource.FreeLibraries();
  if (m_hFont) DeleteObject(m_hFont);
}

void CHtmlEditor::ApplyBrowserSettings() {
  // The user's own colours, fonts and style sheet would change what the edited item looks
  // like to its readers.
  WriteRegistryDword(HKEY_CURRENT_USER, "Software\\Microsoft\\Internet Explorer\\Styles", "Use My Stylesheet", 0);
  WriteRegistryDword(HKEY_CURRENT_USER, "Software\\Microsoft\\Internet Explorer\\Settings", "Always Use My Colors", 0);
  WriteRegistryDword(HKEY_CURRENT_USER, "Software\\Microsoft\\Internet Explorer\\Settings", "Always Use My Font Face",
                     0);
  WriteRegistryDword(HKEY_CURRENT_USER, "Software\\Microsoft\\Internet Explorer\\Settings", "Always Use My Font Size",
                     0);
  WriteRegistryString(HKEY_CURRENT_USER, "Software\\Microsoft\\Internet Explorer\\Main", "Display Inline Images", "yes");
}

BOOL CHtmlEditor::Create(CWnd* pPlaceholderWnd, CWnd* pNotifyWnd, CWnd* pParentWnd, int nCreateParam,
                         BOOL bThemeCompatible, BOOL bDesignMode) {
  m_pPlaceholderWnd = pPlaceholderWnd;
  m_pNotifyWnd = pNotifyWnd;
  m_pParentWnd = pParentWnd;
  m_nCreateParam = nCreateParam;
  m_bThemeCompatible = bThemeCompatible;
  m_bDesignMode = bDesignMode;
  // Cleared so that the next completed navigation sets the document up again and the ready
  // notification is sent anew.
  m_bReady = m_bReloadPending = m_bDocumentInitialised = FALSE;
  if (!pPlaceholderWnd || !pPlaceholderWnd->GetSafeHwnd() || !pParentWnd || !pParentWnd->GetSafeHwnd()) return FALSE;

  CRect rect;
  pPlaceholderWnd->GetWindowRect(&rect);
  pPlaceholderWnd->ShowWindow(SW_HIDE);
  pParentWnd->ScreenToClient(&rect);
  // Has to come before GetSourceId and GetEditorId are used below, as both add this number to
  // their bases.
  TakeIdBase();

  if (!m_wndSource.CreateSource(WS_EX_CLIENTEDGE, 0x403130C4, rect, pParentWnd, GetSourceId())) return FALSE;
  HFONT font = CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "\xCB\xCE\xCC\xE5");  // 宋体
  if (!font) return FALSE;
  // Written before the view exists, so that the browser component finds the values when it starts.
  ApplyBrowserSettings();
  if (!CHtmlEditView::Create(nullptr, "DHtmlEditor", 0x50010000, rect, pParentWnd, GetEditorId(), nullptr)) {
    DeleteObject(font);
    return FALSE;
  }
  // Both windows keep using the font, so it lives as long as the editor.
  if (m_hFont) DeleteObject(m_hFont);
  m_hFont = font;
  SendMessage(WM_SETFONT, WPARAM(font), TRUE);
  m_wndSource.SendMessage(WM_SETFONT, WPARAM(font), TRUE);
  m_pSelf = this;
  // Only starts the loading: binding the document, the design mode and the start content follow in
  // OnNavigateComplete2. TRUE from here therefore does not mean that the document can be used yet;
  // HTMLEDITOR_NOTIFY_READY tells that.
  Navigate("about:blank");
  return TRUE;
}

void CHtmlEditor::ClearDocument() {
  CString html;
  html.Format("<HTML><HEAD><META http-equiv=MSThemeCompatible content=%s></HEAD><BODY><P></P></BODY></HTML>",
              m_bThemeCompatible ? "yes" : "no");
  m_document.LoadHtml(html);
}

void CHtmlEditor::OnServerKeyUp() {
  // The flag asks for a single pass, so an ordinary key release costs no search of the document.
  if (!m_bFontCleanupPending) return;
  m_bFontCleanupPending = FALSE;
  IHTMLElementCollection* fonts = nullptr;
  long n = m_document.GetElementsByTagName("FONT", &fonts);
  // Backwards, because the collection is live and a removed element moves the later ones down.
  for (long i = n - 1; i >= 0; --i) {
    CDomElement font = CDomDocument::CollectionItem(fonts, i);
    if (font.IsEmpty()) font.RemoveNode();
  }
  if (fonts) fonts->Release();
}

void CHtmlEditor::OnTableShortcut(UINT nKey) {
  switch (nKey) {
    case 'O': m_document.InsertColumnAtCursor(TRUE); break;
    case 'R': m_document.InsertRowAtCursor(TRUE); break;
    case 'T': m_document.InsertTable(2, 2); break;
    default: break;
  }
}

LRESULT CHtmlEditor::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_TIMER || wParam != GetRefreshTimerId()) return CHtmlEditView::WindowProc(message, wParam, lParam);
  // Not yet: the document is still loading or has no body to work on.
  if (GetBusy() || !m_document.GetBodyElement(FALSE).IsValid()) return 0;
  // Stopped only now: the return above leaves the timer running, and the check repeats 100 ms
  // later.
  KillTimer(GetRefreshTimerId());
  if (!m_bReady) {
    // Set before the notifications, which are sent, so that a handler calling MoveEditor at once
    // is not turned away.
    m_bReady = TRUE;
    Notify(HTMLEDITOR_NOTIFY_READY, FALSE);
    Notify(HTMLEDITOR_NOTIFY_CLEANED, FALSE);
  }
  if (m_bReloadPending) {
    m_bReloadPending = FALSE;
    m_document.RemoveUnsupportedTags();
  }
  Notify(HTMLEDITOR_NOTIFY_REFRESHED, TRUE);
  return 0;
}

void CHtmlEditor::SetViewMode(BOOL bSourceMode, BOOL bDesignMode) {
  m_document.MakeImageSourcesAbsolute();
  // A change between visual and source view goes first: the design mode asked for in the same call
  // is then not applied.
  if (bSourceMode != m_bSourceMode) {
    m_bSourceMode = bSourceMode;
    if (bSourceMode) {
      m_document.RemoveUnsupportedTags();
      // With a nonzero m_nCreateParam the source is the inside of the body alone, otherwise the
      // whole document. The way back below makes the same choice, so the two have to change
      // together.
      CString html = m_nCreateParam ? EntityTextToAnsi(m_document.GetBodyElement(TRUE).GetInnerHtml())
                                    : m_document.GetDocumentHtml();
      // One line break tag to a line keeps the source readable.
      html.Replace("<BR>", "\r\n<BR>");
      if (m_wndSource.GetSafeHwnd()) m_wndSource.SetWindowText(html);
    } else {
      CString html;
      if (m_wndSource.GetSafeHwnd()) m_wndSource.GetWindowText(html);
      if (m_nCreateParam) {
        m_document.GetBodyElement(TRUE).SetInnerHtml(html);
        m_document.RemoveUnsupportedTags();
      } else {
        m_document.LoadHtml(html);  // cleaned when the reload is ready
      }
    }
  } else if (!m_bSourceMode && m_document.IsDesignMode() != bDesignMode) {
    // A new design mode discards the document: its content is taken out and put back.
    CString html = m_document.GetDocumentHtml();
    SetDesignMode(bDesignMode);
    m_document.LoadHtml(html);
  }
  // Picks the window by the m_bSourceMode set above, and passes the stored state so that a hidden
  // editor stays hidden.
  ShowEditor(m_bEditorShown);
  Notify(HTMLEDITOR_NOTIFY_UPDATEUI, TRUE);
}

// The first editor gets 0, and with it the source id 55553 and the timer id 5006. The count never
// goes down, so a number is not used again after its editor goes.
void CHtmlEditor::TakeIdBase() { m_nIdBase = g_nEditorCount++; }

// Sent codes are handled before this returns, so the handler runs inside the editor's own call;
// posted ones wait until the message loop gets to them.
void CHtmlEditor::Notify(UINT nCode, BOOL bPost) {
  if (!m_pNotifyWnd || !m_pNotifyWnd->GetSafeHwnd()) return;
  if (bPost)
    m_pNotifyWnd->PostMessage(HTMLEDITOR_NOTIFY_MSG, nCode, 0);
  else
    m_pNotifyWnd->SendMessage(HTMLEDITOR_NOTIFY_MSG, nCode, 0);
}

int CHtmlEditor::OnMouseActivate(CWnd*, UINT, UINT) {
  // A view outside a frame: no frame to make it the active view.
  return int(Default());
}

void CHtmlEditor::OnDestroy() {
  // The view's destroy processing deals with a frame this editor does not have.
}

void CHtmlEditor::MoveEditor(int x, int y, int cx, int cy, UINT nFlags) {
  if (!m_bReady) return;
  // The three windows get the same rectangle, so a switch of view does not shift the display.
  UINT flags = nFlags | SWP_NOZORDER | SWP_NOACTIVATE;
  if (GetSafeHwnd()) SetWindowPos(nullptr, x, y, cx, cy, flags);
  if (m_wndSource.GetSafeHwnd()) m_wndSource.SetWindowPos(nullptr, x, y, cx, cy, flags);
  if (m_pPlaceholderWnd && m_pPlaceholderWnd->GetSafeHwnd()) m_pPlaceholderWnd->SetWindowPos(nullptr, x, y, cx, cy, flags);
  if (CWebBrowser2* browser = Browser()) {
    // The control lies inside the view, so its position is relative to that and stays 0, 0.
    browser->put_Top(0);
    browser->put_Left(0);
    browser->put_Height(cy);
    browser->put_Width(cx);
  }
}

void CHtmlEditor::ShowEditor(BOOL bShow) {
  m_bEditorShown = bShow;
  if (m_pPlaceholderWnd && m_pPlaceholderWnd->GetSafeHwnd()) m_pPlaceholderWnd->ShowWindow(bShow ? SW_HIDE : SW_SHOW);
  if (m_wndSource.GetSafeHwnd()) m_wndSource.ShowWindow(bShow && m_bSourceMode ? SW_SHOW : SW_HIDE);
  if (GetSafeHwnd()) ShowWindow(bShow && !m_bSourceMode ? SW_SHOW : SW_HIDE);
}

UINT CHtmlEditor::GetEditMode() const {
  // Tested first, because the document keeps its design mode while the source is shown.
  if (m_bSourceMode) return IDM_VIEWSOURCE;
  return m_document.IsDesignMode() ? IDM_EDITMODE : IDM_BROWSEMODE;
}

DWORD CHtmlEditor::QueryCommandStatus(UINT nCmdID) const {
  BOOL design = m_document.IsDesignMode();
  switch (nCmdID) {
    case IDM_BROWSEMODE: return design ? 0 : OLECMDF_LATCHED;
    case IDM_EDITMODE: return design ? OLECMDF_LATCHED : 0;
    case IDM_VIEWSOURCE: return m_bSourceMode ? OLECMDF_LATCHED : 0;
    default: return design ? m_document.QueryStatus(nCmdID) : 0;
  }
}

void CHtmlEditor::StartRefreshTimer() {
  m_bReloadPending = TRUE;
  // Setting a timer whose id is already running restarts it, so several calls close together lead
  // to one clean-up after the last of them.
  if (GetSafeHwnd()) SetTimer(GetRefreshTimerId(), 100, nullptr);
}

BOOL CHtmlEditor::IsReady() const {
  return m_wndServer.GetSafeHwnd() && m_document.IsValid() && m_wndSource.GetSafeHwnd();
}

HRESULT CHtmlEditor::UpdateUI() {
  Notify(HTMLEDITOR_NOTIFY_UPDATEUI, TRUE);
  return CHtmlEditView::UpdateUI();
}

void CHtmlEditor::OnNavigateComplete2(LPCSTR strURL) {
  CHtmlEditView::OnNavigateComplete2(strURL);
  // A navigation can bring a new document, so the binding is repeated each time, while the block
  // below runs once for each Create.
  m_document.Bind(GetHtmlDocument(), this);
  if (!m_bDocumentInitialised) {
    m_bDocumentInitialised = TRUE;
    SetDesignMode(m_bDesignMode);
    ClearDocument();
    VARIANT on;
    on.vt = VT_BOOL;
    on.boolVal = VARIANT_TRUE;
    ExecCommand(IDM_KEEPSELECTION, on, TRUE);
    ExecCommand(IDM_AUTOURLDETECT_MODE, on, TRUE);
    HWND server = ChildOfClass(ChildOfClass(ChildOfClass(GetSafeHwnd(), "Shell Embedding"), "Shell DocObject View"),
                               "Internet Explorer_Server");
    m_wndServer.m_pEditor = this;
    // A window missing from the chain gives null and leaves out the subclassing, and with it the
    // shortcuts and the key, paste and focus handling. A window object can be attached to one
    // window only, hence the second test.
    if (server && !m_wndServer.GetSafeHwnd()) m_wndServer.SubclassWindow(server);
  }
  if (GetSafeHwnd()) SetTimer(GetRefreshTimerId(), 100, nullptr);
}

void CHtmlEditor::OnBeforeNavigate2(LPCSTR, DWORD, LPCSTR, CByteArray&, LPCSTR, BOOL* pbCancel) {
  if (pbCancel) *pbCancel = FALSE;
}

BOOL CHtmlEditor::ExecCommand(int nCommand, const VARIANT& value, BOOL bDefaultOption) {
  VARIANT copy;
  VariantCopy(&copy, &value);
  BOOL ok = m_document.ExecCommand(nCommand, copy, bDefaultOption);
  VariantClear(&copy);
  return ok;
}

BOOL CHtmlEditor::GetCommandValue(int nCommand, CString& strText) {
  VARIANT value;
  if (!m_document.QueryCommandValue(nCommand, &value)) {
    VariantClear(&value);
    strText.Empty();
    return FALSE;
  }
  strText = VariantToText(value);
  VariantClear(&value);
  return TRUE;
}

void CHtmlEditor::CopySelection() {
  LRESULT copied = GetSafeHwnd() ? SendMessage(WM_COPY, GetEditorId(), 0) : 0;
  // Only an answer of 1 counts as a copy done by the window; any other, or no window at all, leads
  // to the document's own copy.
  if (copied != 1) m_document.CopySelectionToClipboard();
}

void CHtmlEditor::SaveDocument() {
  VARIANT name;
  name.vt = VT_BSTR;
  name.bstrVal = AnsiToBstr("C:\\DhtmlEdit.htm");
  if (!ExecCommand(IDM_SAVEAS, name, TRUE)) {
    HWND owner = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
    ::MessageBox(owner, "Error saving the file", "Error", MB_ICONERROR);
  }
  // The variant owns the string made by AnsiToBstr; as its type is VT_BSTR, this frees it after
  // success and failure alike.
  VariantClear(&name);
}
