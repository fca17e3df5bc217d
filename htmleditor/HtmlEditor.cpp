#include "htmleditor/HtmlEditor.h"

#include "htmleditor/HtmlText.h"

namespace {
// Numbers of the editors made in this process; each editor's identifiers derive from it.
int g_nEditorCount = 0;

HMODULE LoadRichEditLibrary(LPCSTR name) { return LoadLibrary(name); }
}  // namespace

// CHyperSourceEdit

HMODULE (*CHyperSourceEdit::s_pfnLoadLibrary)(LPCSTR name) = LoadRichEditLibrary;

BOOL CHyperSourceEdit::CreateSource(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  LPCSTR windowClass = nullptr;
  if (!m_hRichEdit20) m_hRichEdit20 = s_pfnLoadLibrary("RICHED20.DLL");
  if (m_hRichEdit20) {
    windowClass = "RichEdit20A";
  } else {
    if (!m_hRichEdit32) m_hRichEdit32 = s_pfnLoadLibrary("RICHED32.DLL");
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
}

void CHtmlEditor::TakeIdBase() { m_nIdBase = g_nEditorCount++; }

int CHtmlEditor::OnMouseActivate(CWnd*, UINT, UINT) {
  // A view outside a frame: no frame to make it the active view.
  return int(Default());
}

void CHtmlEditor::OnDestroy() {
  // The view's destroy processing deals with a frame this editor does not have.
}

void CHtmlEditor::MoveEditor(int x, int y, int cx, int cy, UINT nFlags) {
  if (!m_bReady) return;
  UINT flags = nFlags | SWP_NOZORDER | SWP_NOACTIVATE;
  if (GetSafeHwnd()) SetWindowPos(nullptr, x, y, cx, cy, flags);
  if (m_wndSource.GetSafeHwnd()) m_wndSource.SetWindowPos(nullptr, x, y, cx, cy, flags);
  if (m_pPlaceholderWnd && m_pPlaceholderWnd->GetSafeHwnd()) m_pPlaceholderWnd->SetWindowPos(nullptr, x, y, cx, cy, flags);
  if (CWebBrowser2* browser = Browser()) {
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
  if (GetSafeHwnd()) SetTimer(GetRefreshTimerId(), 100, nullptr);
}

BOOL CHtmlEditor::IsReady() const {
  return m_wndServer.GetSafeHwnd() && m_document.IsValid() && m_wndSource.GetSafeHwnd();
}

HRESULT CHtmlEditor::UpdateUI() {
  if (m_pNotifyWnd && m_pNotifyWnd->GetSafeHwnd())
    m_pNotifyWnd->PostMessage(HTMLEDITOR_NOTIFY_MSG, HTMLEDITOR_NOTIFY_UPDATEUI, 0);
  return CHtmlEditView::UpdateUI();
}

void CHtmlEditor::OnNavigateComplete2(LPCSTR strURL) {
  CHtmlEditView::OnNavigateComplete2(strURL);
  m_document.Bind(GetHtmlDocument(), this);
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
  VariantClear(&name);
}
