/*
 * Runs dialogs in a message loop of its own and gives them shaded buttons and a help glyph in the
 * caption. DoModal creates the window from the controls module's template and enters RunModalLoop;
 * ShowDialog can instead show an existing window and post g_nMsgOpenDataTip, so that the loop
 * starts from the queue. The same message with another wParam asks for the help key, and
 * OnOpenDataTip tells the two apart. A modeless dialog deletes itself in PostNcDestroy, so the
 * loop watches a flag that the destructor clears through m_pAlive.
 */
#include "controls/dialogs/QevBaseDialog.h"

#include "controls/dialogs/ControlsModule.h"
#include "controls/buttons/KPDataTip.h"
#include "controls/buttons/QevShadeButton.h"
#include "controls/res/resource.h"
#include "core/base/Paths.h"
#include "platform/afx/app/AfxState.h"
#include "core/settings/WriteReadStandardConfig.h"

namespace {

constexpr UINT kSysTimer = 0x0118;  // the caret's system timer: a show-when-idle moment too
constexpr UINT kKeyF1 = 0x004D;     // the key message of F1
constexpr WPARAM kIconSmall = 0, kIconBig = 1;  // WM_SETICON

// The list is loaded on first use and shared by all dialogs; if that load fails, the null stays
// and no glyph is drawn.
HIMAGELIST HelpGlyphImages() {
  static HIMAGELIST images = ImageList_LoadBitmap(GetControlsResourceHandle(), MAKEINTRESOURCE(IDB_HELP_GLYPH), 16, 0,
                                                  RGB(0, 128, 128));
  return images;
}

}  // namespace

IMPLEMENT_DYNAMIC(CQevBaseDialog, CDialog)

BEGIN_MESSAGE_MAP(CQevBaseDialog, CDialog)
  ON_WM_NCPAINT()
  ON_WM_DESTROY()
  ON_WM_NCLBUTTONDOWN()
  ON_WM_NCHITTEST()
  ON_WM_HELPINFO()
  ON_COMMAND(IDHELP, OnHelpCommand)
  ON_REGISTERED_MESSAGE(g_nMsgOpenDataTip, OnOpenDataTip)
  ON_WM_NCACTIVATE()
  ON_WM_PAINT()
END_MESSAGE_MAP()

CQevBaseDialog::CQevBaseDialog(UINT nIDTemplate, CWnd* pParent) : CDialog(nIDTemplate, pParent) {
  GetOpenDataTipMessage();
}

CQevBaseDialog::~CQevBaseDialog() {
  // This tells a RunModalLoop still on the stack that its object is gone.
  if (m_pAlive) *m_pAlive = false;
  m_buttonSkinner.UnsubclassAll(m_hWnd);
}

BOOL CQevBaseDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd) {
  return CDialog::Create(lpszTemplateName, pParentWnd);
}
BOOL CQevBaseDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) { return CDialog::Create(nIDTemplate, pParentWnd); }
BOOL CQevBaseDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, void* lpDialogInit) {
  return CDialog::CreateIndirect(lpDialogTemplate, pParentWnd, lpDialogInit);
}

BOOL CQevBaseDialog::CreateModeless() { return FALSE; }
BOOL CQevBaseDialog::OnHelpInfo(HELPINFO*) { return TRUE; }
void CQevBaseDialog::OnHelpButton() {}
void CQevBaseDialog::OnHelpCommand() { OnHelpButton(); }
LRESULT CQevBaseDialog::OnNcHitTest(CPoint point) { return CDialog::OnNcHitTest(point); }
void CQevBaseDialog::OnPostNcDestroyHook() {}
void CQevBaseDialog::OnCancelHook() {}

// ---- Showing and the modal run ----

BOOL CQevBaseDialog::AnimateShowWindow(int nCmdShow) {
  if (nCmdShow == SW_HIDE || nCmdShow == SW_MINIMIZE) return ShowWindow(nCmdShow);
  if (!m_hWnd || !::IsWindow(m_hWnd)) return FALSE;
  if (IsIconic()) return ShowWindow(SW_RESTORE);
  // A maximised window, or one whose animation fails, falls through to the plain ShowWindow below.
  if (!IsZoomed() && ::AnimateWindow(m_hWnd, 100, AW_ACTIVATE | AW_CENTER)) {
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return TRUE;
  }
  return ShowWindow(nCmdShow);
}

INT_PTR CQevBaseDialog::DoModal() {
  // The template comes from this module's resources only.
  LPCDLGTEMPLATE tmpl = nullptr;
  HINSTANCE inst = GetControlsResourceHandle();
  if (m_lpszTemplateName) {
    const void* data = nullptr;
    if (QFindResourceData(inst, m_lpszTemplateName, RT_DIALOG, &data, nullptr)) tmpl = static_cast<LPCDLGTEMPLATE>(data);
  } else {
    tmpl = m_lpDialogTemplate;
  }
  if (!tmpl) return -1;

  HWND hWndParent = PreModal();
  bool enableParent = false;
  // The parent is enabled again later only if it was disabled here, so one that was already
  // disabled stays so.
  if (hWndParent && hWndParent != ::GetDesktopWindow() && ::IsWindowEnabled(hWndParent)) {
    ::EnableWindow(hWndParent, FALSE);
    enableParent = true;
  }
  m_nModalResult = -1;
  m_nFlags |= WF_CONTINUEMODAL;
  try {
    if (CreateDlgIndirect(tmpl, CWnd::FromHandle(hWndParent), inst)) {
      // OnInitDialog may have ended the dialog already; the flag is then clear and the loop is
      // skipped.
      if (m_nFlags & WF_CONTINUEMODAL) {
        DWORD flags = MLF_SHOWONIDLE;
        if (GetStyle() & DS_NOIDLEMSG) flags |= MLF_NOIDLEMSG;
        RunModalLoop(flags);
      }
      if (m_hWnd)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
  } catch (CException* e) {
    e->Delete();
    m_nModalResult = -1;
  }
  m_nFlags &= ~WF_CONTINUEMODAL;
  // The parent must be enabled before the dialog is destroyed, or Windows could activate some
  // other window instead.
  if (enableParent) ::EnableWindow(hWndParent, TRUE);
  if (hWndParent && m_hWnd && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(hWndParent);
  if (m_hWnd) DestroyWindow();
  PostModal();
  return m_nModalResult;
}

int CQevBaseDialog::RunModalLoop(DWORD dwFlags) {
  BOOL idle = TRUE;
  LONG idleCount = 0;
  // A window that is already visible needs no showing at the first idle moment.
  BOOL showIdle = (dwFlags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
  HWND hWndParent = ::GetParent(m_hWnd);
  HWND hWnd = m_hWnd;
  m_nFlags |= (WF_MODALLOOP | WF_CONTINUEMODAL);
  MSG* pMsg = &AfxGetThreadState()->m_msgCur;
  // A modeless dialog deletes itself with its window: the loop must then touch nothing of it.
  bool alive = true;
  // The outer loop's flag is saved because loops can nest; leave() puts it back.
  bool* outerAlive = m_pAlive;
  m_pAlive = &alive;
  auto leave = [&] {
    if (!alive) return;
    m_pAlive = outerAlive;
    m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
  };
  // The order matters: alive is tested before ContinueModal reads the object, and hWnd is a local
  // copy that can still be checked after a delete.
  auto ended = [&] { return !alive || !::IsWindow(hWnd) || !ContinueModal(); };
  auto showNow = [&] {
    if (::IsWindow(hWnd)) {
      if (::IsIconic(hWnd)) {
        ::ShowWindow(hWnd, SW_RESTORE);
      } else if (!::IsZoomed(hWnd) && ::AnimateWindow(hWnd, 100, AW_ACTIVATE | AW_CENTER)) {
        ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
      } else {
        ::ShowWindow(hWnd, SW_SHOWNORMAL);
      }
      ::UpdateWindow(hWnd);
    }
    showIdle = FALSE;
  };
  try {
    while (!ended()) {
      // While the queue is empty, the parent gets WM_ENTERIDLE as long as the idle count is 0, and
      // the dialog gets WM_KICKIDLE until it answers 0. Both calls can end the dialog, hence the
      // check after them.
      while (idle && !::PeekMessage(pMsg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (showIdle) showNow();
        if (!(dwFlags & MLF_NOIDLEMSG) && hWndParent && idleCount == 0)
          ::SendMessage(hWndParent, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(hWnd));
        if ((dwFlags & MLF_NOKICKIDLE) || !::IsWindow(hWnd) ||
            !::SendMessage(hWnd, WM_KICKIDLE, MSGF_DIALOGBOX, idleCount++))
          idle = FALSE;
        if (ended()) break;
      }
      if (ended()) break;
      do {
        if (!AfxPumpMessage()) {
          // The outer loop must see WM_QUIT too.
          ::PostQuitMessage(static_cast<int>(pMsg->wParam));
          leave();
          return -1;
        }
        // A queue that keeps delivering messages may never reach the idle branch, so these two
        // messages also bring the window up.
        if (showIdle && (pMsg->message == kSysTimer || pMsg->message == WM_SYSKEYDOWN)) showNow();
        if (ended()) break;
        // A message that counts as activity starts a new idle round from 0.
        if (AfxIsIdleMessage(pMsg)) {
          idle = TRUE;
          idleCount = 0;
        }
      } while (::PeekMessage(pMsg, nullptr, 0, 0, PM_NOREMOVE));
    }
  } catch (...) {
    leave();
    throw;
  }
  // The result is a member, so it can't be read once the object has been deleted.
  if (!alive) return -1;
  leave();
  return m_nModalResult;
}

int CQevBaseDialog::ShowDialog(int nCode) {
  // Without a window the call is modal and returns the dialog's result; with one, it returns 0.
  if (!m_hWnd) {
    m_nFlags |= WF_CONTINUEMODAL;
    return static_cast<int>(DoModal());
  }
  switch (nCode) {
    case QEV_SHOWDIALOG_CANCEL:
      m_bEndRequested = 1;
      if (m_nFlags & WF_MODALLOOP) EndModalLoop(IDCANCEL);
      else CDialog::OnCancel();
      break;
    case QEV_SHOWDIALOG_OK:
      m_bEndRequested = 1;
      if (m_nFlags & WF_MODALLOOP) EndModalLoop(IDOK);
      break;
    case SW_HIDE:
    case SW_MINIMIZE:
      // Clearing the flags makes a loop that is still running end at its next check.
      m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
      AnimateShowWindow(nCode);
      break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
      try {
        m_nFlags = WF_CONTINUEMODAL;
        m_nModalResult = -1;
        AnimateShowWindow(nCode);
        m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
        SetFocus();
        // The loop is entered later, from the queue, not inside this call.
        PostMessage(g_nMsgOpenDataTip, g_nMsgOpenDataTip, MLF_SHOWONIDLE | MLF_NOIDLEMSG);
      } catch (CException* e) {
        e->Delete();
      }
      if (m_bEndRequested == 1 && m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
      break;
    default:
      break;
  }
  return 0;
}

void CQevBaseDialog::StopModalLoop(int) {
  m_nFlags = 0;
  if (m_hWnd) SendMessage(WM_NULL);
}

// ---- Modeless mode ----

void CQevBaseDialog::OnOK() {
  if (IsModeless()) DestroyWindow();
  else CDialog::OnOK();
}

void CQevBaseDialog::OnCancel() {
  if (IsModeless()) {
    OnCancelHook();
    DestroyWindow();
  } else {
    CDialog::OnCancel();
  }
}

void CQevBaseDialog::PostNcDestroy() {
  if (IsModeless()) {
    // The hook runs while the object is still whole. The owner's pointer is then cleared before
    // the delete, and no member may be touched after it.
    OnPostNcDestroyHook();
    *m_ppOwnerRef = nullptr;
    delete this;
    return;
  }
  CDialog::PostNcDestroy();
}

// ---- Keys ----

BOOL CQevBaseDialog::PreTranslateMessage(MSG* pMsg) {
  const bool shift = ::GetKeyState(VK_SHIFT) < 0;
  // Plain F1 is swallowed here, before the accelerators see it; Shift+F1 goes on.
  if (pMsg->message == kKeyF1 || (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F1)) {
    if (!shift) return TRUE;
  }
  if (m_hAccel && pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST &&
      ::TranslateAccelerator(m_hWnd, m_hAccel, pMsg))
    return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

// ---- Caption help ----

void CQevBaseDialog::DrawHelpGlyph() {
  if (!m_hWnd) return;
  // Windows draws no help button in a caption with minimise and maximise boxes, so the glyph is
  // painted just for that combination.
  const DWORD need = WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  if ((GetStyle() & need) != need || !(GetExStyle() & WS_EX_CONTEXTHELP)) return;
  HIMAGELIST images = HelpGlyphImages();
  if (!images) return;
  CRect window;
  GetWindowRect(&window);
  // The place is counted from the window's own corner, left of the three caption buttons: a width
  // of 400 and a button size of 18 give x 325.
  int x = window.Width() - 4 * ::GetSystemMetrics(SM_CXSIZE) - 3;
  int y = ::GetSystemMetrics(SM_CYFRAME) + ::GetSystemMetrics(SM_CYCAPTION) - ::GetSystemMetrics(SM_CYSIZE);
  HDC dc = ::GetWindowDC(m_hWnd);
  ImageList_Draw(images, 0, dc, x, y, ILD_TRANSPARENT);
  ::ReleaseDC(m_hWnd, dc);
}

void CQevBaseDialog::OnNcPaint() {
  HelpGlyphImages();
  // The frame is painted first, otherwise it would cover the glyph.
  Default();
  DrawHelpGlyph();
}

BOOL CQevBaseDialog::OnNcActivate(BOOL) {
  // The default answer of WM_NCACTIVATE redraws the caption, then the glyph goes on it.
  Default();
  DrawHelpGlyph();
  return TRUE;
}

// The paint DC only validates the update region; it is closed before the glyph is drawn through a
// window DC.
void CQevBaseDialog::OnPaint() {
  { CPaintDC dc(this); }
  DrawHelpGlyph();
}

void CQevBaseDialog::OnNcLButtonDown(UINT nHitTest, CPoint point) {
  bool help = nHitTest == HTHELP;
  if (!help && (GetExStyle() & WS_EX_CONTEXTHELP)) {
    CRect window;
    GetWindowRect(&window);
    help = point.x >= window.right - 74 && point.x < window.right - 58 && point.y >= window.top &&
           point.y < window.bottom;
  }
  if (help) ShowHelpTip(point);
  else CDialog::OnNcLButtonDown(nHitTest, point);
}

void CQevBaseDialog::ShowHelpTip(CPoint screenPoint) {
  CString key;
  // SendMessage returns after the handler has run, so the address of a local string may travel in
  // lParam. The zero wParam marks the request for a key.
  SendMessage(g_nMsgOpenDataTip, 0, reinterpret_cast<LPARAM>(&key));
  if (key.IsEmpty()) return;
  CString text = FindValueInTextFile(GetPathOfType(PATH_SETTING) + "HelpID.cfg", "[" + key + "]");
  ShowDataTip(screenPoint.x, screenPoint.y, "", text, DATATIP_IMMEDIATE, AfxGetMainWnd(), FALSE);
}

CString CQevBaseDialog::GetModuleShortName() {
  // The name is that of the module holding this code, which can be a library and not the program.
  // It is worked out once, as the part after the last backslash.
  static CString name = [] {
    char path[1024] = "";
    ::GetModuleFileName(QModuleFromAddress(reinterpret_cast<const void*>(&CQevBaseDialog::GetModuleShortName)), path,
                        sizeof path);
    CString full(path);
    int slash = full.ReverseFind('\\');
    return slash >= 0 ? full.Mid(slash + 1) : full;
  }();
  return name;
}

CString CQevBaseDialog::GetHelpKey() const {
  CString key;
  // A module "app.exe" and help id 120 give "app.exe-120"; ShowHelpTip adds the brackets for the
  // lookup.
  key.Format("%s-%i", GetModuleShortName().GetString(), static_cast<int>(m_nIDHelp));
  return key;
}

LRESULT CQevBaseDialog::OnOpenDataTip(WPARAM wParam, LPARAM lParam) {
  // The message's own number as wParam means "run the loop", with the loop flags in lParam;
  // otherwise lParam is the string to fill.
  if (wParam == g_nMsgOpenDataTip) {
    RunModalLoop(static_cast<DWORD>(lParam));
    return 0;
  }
  if (!lParam) return 0;
  *reinterpret_cast<CString*>(lParam) = GetHelpKey();
  return lParam;
}

// ---- Initialisation and end ----

BOOL CQevBaseDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  if (AfxGetApp()) {
    HICON icon = ::LoadIcon(GetControlsResourceHandle(), MAKEINTRESOURCE(IDI_QEV_DIALOG));
    if (icon) {
      SendMessage(WM_SETICON, kIconBig, reinterpret_cast<LPARAM>(icon));
      SendMessage(WM_SETICON, kIconSmall, reinterpret_cast<LPARAM>(icon));
    }
  }
  // This follows the base class, whose data exchange may attach button objects of the dialog's
  // own; windows that have an object are passed over.
  m_buttonSkinner.SubclassChildren(m_hWnd);
  return TRUE;
}

void CQevBaseDialog::OnDestroy() {
  // Here m_hWnd and the child windows are still valid, as taking the skin off requires.
  m_buttonSkinner.UnsubclassAll(m_hWnd);
  ShowDataTip(0, 0, "", "", 0, this, TRUE);
  CDialog::OnDestroy();
}

void DDX_ControlEx(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  // Data exchange runs on each UpdateData, so a control that is already attached is left alone.
  if (rControl.m_hWnd) return;
  HWND hWnd = pDX->PrepareCtrl(nIDC);
  if (!hWnd) AfxThrowNotSupportedException();
  BOOL ok;
  // A shade button has to go through its own SubclassButton; other controls take the general way.
  if (auto* shade = dynamic_cast<CQevShadeButton*>(&rControl)) ok = shade->SubclassButton(hWnd);
  else ok = rControl.SubclassWindow(hWnd);
  if (!ok) AfxThrowNotSupportedException();
}
