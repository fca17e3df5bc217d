/*
 * Creates dialogs from templates, runs them modally or modelessly, and shows the framework's
 * message boxes. Create, CreateIndirect and DoModal all end in CreateDlgIndirect, which ties the
 * object to the window before its first message; WM_INITDIALOG then passes through
 * HandleInitDialog and AfxDlgProc to OnInitDialog, which loads the controls. DoModal disables the
 * windows behind the dialog, loops until EndDialog, and then undoes its steps in a set order.
 * m_hWndTop carries the disabled top window from PreModal to PostModal, so the two belong together
 * as a pair.
 */
#include "platform/afx/dialogs/Dialog.h"

#include <cstdio>
#include <cstring>

#include "platform/afx/app/AfxState.h"
#include "platform/afx/app/WinApp.h"
#include "platform/platform.h"
#include "platform/win/ModalFocus.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
  ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
  ON_MESSAGE(WM_SETFONT, HandleSetFont)
END_MESSAGE_MAP()

namespace {

// Whether a template leaves the position to the framework (x and y both 0).
bool AtOrigin(LPCDLGTEMPLATE t) {
  const auto* w = reinterpret_cast<const BYTE*>(t);
  WORD ver, sig;
  memcpy(&ver, w, 2);
  memcpy(&sig, w + 2, 2);
  // An extended template starts with version 1 and signature 0xFFFF, followed by help id, extended
  // style, style and item count: 2+2+4+4+4+2 = 18. A plain one has style, extended style and
  // count: 4+4+2 = 10.
  size_t at = (ver == 1 && sig == 0xFFFF) ? 18 : 10;  // x after the styles and the item count
  short x, y;
  memcpy(&x, w + at, 2);
  memcpy(&y, w + at + 2, 2);
  return x == 0 && y == 0;
}

// A template named by a string keeps its own copy of the name (kept in `keep`); an id made with
// MAKEINTRESOURCE is used as it is.
LPCSTR KeepTemplateName(std::string& keep, LPCSTR lpszTemplateName) {
  // Null counts as an id here too, so it passes through and leaves keep untouched.
  if (IS_INTRESOURCE(lpszTemplateName)) return lpszTemplateName;
  keep = lpszTemplateName;
  return keep.c_str();
}

}  // namespace

// FALSE leaves every other message to the default dialog handling. TRUE from OnInitDialog lets the
// dialog manager set the focus, while FALSE says that OnInitDialog has set it.
INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    CDialog* pDlg = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hWnd));
    return pDlg ? pDlg->OnInitDialog() : TRUE;
  }
  return FALSE;
}

CDialog::CDialog() = default;

CDialog::CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd) : m_pParentWnd(pParentWnd) {
  // Done in the body because m_templateName is declared after m_lpszTemplateName and is not yet
  // constructed when that member is initialised.
  m_lpszTemplateName = KeepTemplateName(m_templateName, lpszTemplateName);
  if (IS_INTRESOURCE(lpszTemplateName)) m_nIDHelp = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(lpszTemplateName));
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)), m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() {
  // The derived part of the object is already gone, so virtual calls made while the window goes
  // down do not reach a derived class's overrides.
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

// ---- Creation ----

BOOL CDialog::CreateDlgIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, HINSTANCE hInst) {
  if (!lpDialogTemplate) return FALSE;
  if (!hInst) hInst = AfxGetResourceHandle();
  // Has to be known before the window is made, because HandleInitDialog reads it during the
  // creation call.
  m_bAutoCenter = AtOrigin(lpDialogTemplate);
  // The object gets the window before its first message, so that WM_INITDIALOG reaches it.
  AfxHookWindowCreate(this);
  HWND hWnd = ::CreateDialogIndirectParam(hInst, lpDialogTemplate, AfxHwndOf(pParentWnd), &AfxDlgProc, 0);
  AfxUnhookWindowCreate();
  if (!hWnd) {
    if (m_hWnd) Detach();  // the window came and went during creation
    return FALSE;
  }
  return m_hWnd == hWnd;
}

BOOL CDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd) {
  m_lpszTemplateName = KeepTemplateName(m_templateName, lpszTemplateName);
  // A null parent keeps the one given to the constructor.
  if (pParentWnd) m_pParentWnd = pParentWnd;
  HINSTANCE hInst = AfxFindResourceHandle(m_lpszTemplateName, RT_DIALOG);
  const void* data = nullptr;
  if (!QFindResourceData(hInst, m_lpszTemplateName, RT_DIALOG, &data, nullptr)) {
    fprintf(stderr, "CDialog::Create: no dialog template %s\n",
            IS_INTRESOURCE(m_lpszTemplateName)
                ? std::to_string(reinterpret_cast<ULONG_PTR>(m_lpszTemplateName)).c_str()
                : m_lpszTemplateName);
    return FALSE;
  }
  return CreateDlgIndirect(static_cast<LPCDLGTEMPLATE>(data), m_pParentWnd, hInst);
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  m_nIDHelp = nIDTemplate;
  return Create(MAKEINTRESOURCE(nIDTemplate), pParentWnd);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, void* lpDialogInit) {
  m_lpDialogInit = lpDialogInit;
  if (pParentWnd) m_pParentWnd = pParentWnd;
  return CreateDlgIndirect(lpDialogTemplate, m_pParentWnd, nullptr);
}

// Only stores the pointers, so the template has to stay in memory until DoModal has built the
// window. If the object also has a template name that can be found, DoModal prefers that one.
BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, void* lpDialogInit) {
  m_lpDialogTemplate = lpDialogTemplate;
  m_lpDialogInit = lpDialogInit;
  if (pParentWnd) m_pParentWnd = pParentWnd;
  return lpDialogTemplate != nullptr;
}

// ---- Modal ----

HWND CDialog::PreModal() { return CWnd::GetSafeOwner_(AfxHwndOf(m_pParentWnd), &m_hWndTop); }

// Used by RunCommonDialog, whose PostModal call enables the top window again.
HWND CDialog::PreCommonDialog() {
  HWND hWndOwner = PreModal();
  if (m_hWndTop) ::EnableWindow(m_hWndTop, FALSE);
  return hWndOwner;
}

void CDialog::PostModal() {
  // The top window may have been destroyed while the dialog ran. Clearing the handle keeps a
  // second call from enabling it again.
  if (m_hWndTop && ::IsWindow(m_hWndTop)) ::EnableWindow(m_hWndTop, TRUE);
  m_hWndTop = nullptr;
}

INT_PTR CDialog::DoModal() {
  LPCDLGTEMPLATE tmpl = m_lpDialogTemplate;
  HINSTANCE hInst = AfxGetResourceHandle();
  if (m_lpszTemplateName) {
    hInst = AfxFindResourceHandle(m_lpszTemplateName, RT_DIALOG);
    const void* data = nullptr;
    if (QFindResourceData(hInst, m_lpszTemplateName, RT_DIALOG, &data, nullptr))
      tmpl = static_cast<LPCDLGTEMPLATE>(data);
  }
  if (!tmpl) {
    fprintf(stderr, "CDialog::DoModal: no dialog template\n");
    return -1;
  }

  HWND hWndFocusBefore = ::GetFocus();
  HWND hWndParent = PreModal();
  if (m_hWndTop) ::EnableWindow(m_hWndTop, FALSE);
  bool bEnableParent = false;
  // Only a parent that was enabled is disabled here and enabled again later, so a dialog opened
  // over an already disabled window leaves it that way.
  if (hWndParent && hWndParent != ::GetDesktopWindow() && ::IsWindowEnabled(hWndParent)) {
    ::EnableWindow(hWndParent, FALSE);
    bEnableParent = true;
  }
  m_nModalResult = -1;
  // Set before creation, so that EndDialog called from OnInitDialog already goes through
  // EndModalLoop; the test after creation then skips the loop.
  m_nFlags |= WF_CONTINUEMODAL;
  try {
    if (CreateDlgIndirect(tmpl, CWnd::FromHandle(hWndParent), hInst)) {
      if (m_nFlags & WF_CONTINUEMODAL) {
        // MLF_SHOWONIDLE makes a dialog appear once the message queue is empty, even when its
        // template lacks WS_VISIBLE.
        DWORD dwFlags = MLF_SHOWONIDLE;
        if (GetStyle() & DS_NOIDLEMSG) dwFlags |= MLF_NOIDLEMSG;
        RunModalLoop(dwFlags);
      }
      if (m_hWnd)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    } else {
      m_nModalResult = -1;
    }
  } catch (CException* e) {
    // The exception ends here, so the clean-up below still runs and the caller gets -1. The text
    // is copied out before Delete releases the exception.
    char text[256] = "";
    e->GetErrorMessage(text, sizeof text);
    AfxLogException("CDialog::DoModal", text);
    e->Delete();
    m_nModalResult = -1;
  }
  m_nFlags &= ~WF_CONTINUEMODAL;
  // The parent is enabled while the dialog still exists: if the active dialog were destroyed over
  // a disabled parent, the system would activate some other window.
  if (bEnableParent) ::EnableWindow(hWndParent, TRUE);
  if (hWndParent && m_hWnd && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(hWndParent);
  if (m_hWnd) DestroyWindow();
  PostModal();
  ::QRestoreFocusAfterModal(hWndFocusBefore);
  return m_nModalResult;
}

void CDialog::EndDialog(int nResult) {
  // Either flag means that DoModal is under way; a modeless dialog has neither and gets only the
  // system call. DoModal destroys the window itself after the loop.
  if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL)) EndModalLoop(nResult);
  ::EndDialog(m_hWnd, nResult);
}

// ---- Messages ----

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
  PreInitDialog();
  RECT before{};
  if (m_hWnd) ::GetWindowRect(m_hWnd, &before);
  // The dialog procedure calls OnInitDialog; its answer says who set the focus.
  LRESULT r = Default();
  // A dialog that placed itself while it was set up keeps its place.
  RECT after{};
  // Only the top left corner is compared, so a dialog that changes just its size in OnInitDialog
  // is still centred.
  if (m_hWnd && ::GetWindowRect(m_hWnd, &after) && after.left == before.left && after.top == before.top &&
      CheckAutoCenter())
    CenterWindow();
  return r;
}

LRESULT CDialog::HandleSetFont(WPARAM wParam, LPARAM) {
  OnSetFont(CFont::FromHandle(reinterpret_cast<HFONT>(wParam)));
  return Default();
}

// An override that does not call this has to load the controls itself.
BOOL CDialog::OnInitDialog() {
  // Data the dialog shows comes from its members; a failure has been reported already.
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnSetFont(CFont*) {}

void CDialog::PreInitDialog() {}

// Applies to top-level dialogs whose template gave no position: one at 0,0 is centred, one at
// 10,20 stays. The three DS_ styles bring a placement rule of their own and take precedence.
BOOL CDialog::CheckAutoCenter() {
  DWORD style = GetStyle();
  if (style & WS_CHILD) return FALSE;
  if (style & (DS_CENTER | DS_CENTERMOUSE | DS_ABSALIGN)) return FALSE;
  return m_bAutoCenter;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;  // the failed check has told the user and kept the dialog
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// Takes only key messages for the dialog or its descendants, which gives Tab, Enter, Esc and the
// arrow keys their dialog meaning. TRUE means that the message has been used up and must not be
// dispatched again.
BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  if (!m_hWnd || !pMsg) return FALSE;
  if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST) return FALSE;
  if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd)) return FALSE;
  return QIsDialogMessage(m_hWnd, pMsg);
}

// ---- Helpers ----

void CDialog::MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }
// With lParam 0, wParam picks the direction: 0 for the next control, 1 for the previous one.
void CDialog::NextDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
void CDialog::PrevDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
// lParam 1 marks wParam as a window handle. Unlike a bare SetFocus, the message also keeps the
// default button's border up to date.
void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
  if (pWndCtrl) ::SendMessage(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->m_hWnd), 1);
}
void CDialog::SetDefID(UINT nID) { ::SendMessage(m_hWnd, DM_SETDEFID, nID, 0); }
// The reply has DC_HASDEFID in the high word and the id in the low word, or is 0 without a default
// button, so callers need LOWORD to get the id.
DWORD CDialog::GetDefID() const { return static_cast<DWORD>(::SendMessage(m_hWnd, DM_GETDEFID, 0, 0)); }

// ---- Message boxes ----

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT) {
  // A type that already names an icon keeps it; other button sets, such as Retry/Cancel, stay
  // without one.
  if (!(nType & MB_ICONMASK)) {
    UINT buttons = nType & MB_TYPEMASK;
    if (buttons == MB_OK || buttons == MB_OKCANCEL) nType |= MB_ICONEXCLAMATION;
    else if (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) nType |= MB_ICONQUESTION;
  }
  HWND hWndTop = nullptr;
  HWND owner = CWnd::GetSafeOwner_(nullptr, &hWndTop);
  if (!owner) owner = ::GetActiveWindow();  // without a main window: the window the user works in
  // MessageBox disables just its owner, so the top window is disabled separately and enabled again
  // once the box has closed.
  if (hWndTop) ::EnableWindow(hWndTop, FALSE);
  LPCSTR caption = AfxGetAppName();
  int r = ::MessageBox(owner, lpszText, caption ? caption : "", nType);
  if (hWndTop) ::EnableWindow(hWndTop, TRUE);
  return r;
}

// Tries three texts in turn: the exception's own message, the string nMessageID, and a fixed
// sentence. An empty message counts as none, and an id of 0 means no string.
int CException::ReportError(UINT nType, UINT nMessageID) {
  char message[512] = "";
  if (GetErrorMessage(message, sizeof message) && message[0]) return AfxMessageBox(message, nType);
  if (nMessageID != 0) return AfxMessageBox(nMessageID, nType);
  return AfxMessageBox("No error message is available.", nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
  CString text;
  // A missing string is only logged and the box still comes up. The default help id of -1 is
  // replaced by the prompt's id.
  if (!text.LoadString(nIDPrompt)) fprintf(stderr, "AfxMessageBox: no string %u\n", nIDPrompt);
  return AfxMessageBox(text, nType, nIDHelp == static_cast<UINT>(-1) ? nIDPrompt : nIDHelp);
}
