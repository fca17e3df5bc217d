// CDialogBar: a control bar built from a dialog template.
#include "platform/afx/frames/DialogBar.h"

#include "platform/afx/dialogs/Dialog.h"
#include "platform/afx/frames/FrameWnd.h"
#include "platform/afx/app/AfxState.h"
#include "platform/afx/app/WinApp.h"
#include "platform/dialogs/DialogApi.h"
#include "platform/res/res.h"
#include "platform/win/win.h"

// Create lets PreCreateWindow settle the bar's style, then loads the template and makes the dialog
// window under a creation hook that ties it to this object. The template's size is kept in
// m_sizeDefault before the window is shrunk to nothing, and CalcFixedLayout answers from that
// stored size when the bars are laid out.
IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

CDialogBar::CDialogBar() = default;
CDialogBar::~CDialogBar() { DestroyWindow(); }

BOOL CDialogBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID) {
  return Create(pParentWnd, MAKEINTRESOURCE(nIDTemplate), nStyle, nID);
}

BOOL CDialogBar::Create(CWnd* pParentWnd, LPCSTR lpszTemplateName, UINT nStyle, UINT nID) {
  if (pParentWnd == nullptr || lpszTemplateName == nullptr || m_hWnd != nullptr) return FALSE;
  m_dwStyle = nStyle & CBRS_ALL;
  // Lets the bar settle its border style as any control bar does.
  CREATESTRUCT cs{};
  cs.lpszClass = AfxControlBarClass();
  cs.style = nStyle | WS_CHILD;
  cs.hMenu = (HMENU)(UINT_PTR)nID;
  cs.hInstance = AfxGetInstanceHandle();
  cs.hwndParent = pParentWnd->m_hWnd;
  if (!PreCreateWindow(cs)) return FALSE;

  HINSTANCE hInst = AfxFindResourceHandle(lpszTemplateName, RT_DIALOG);
  const void* data = nullptr;
  if (!QFindResourceData(hInst, lpszTemplateName, RT_DIALOG, &data, nullptr)) return FALSE;
  // The caller's pointer is held, not a copy, so the member is set just for the time of the
  // creation.
  m_lpszTemplateName = lpszTemplateName;
  // Hooked before the window exists, so that messages sent during creation already reach this
  // object.
  AfxHookWindowCreate(this);
  HWND hWnd = ::CreateDialogIndirectParam(hInst, static_cast<LPCDLGTEMPLATE>(data), pParentWnd->m_hWnd,
                                          &AfxDlgProc, 0);
  AfxUnhookWindowCreate();
  m_lpszTemplateName = nullptr;
  if (hWnd == nullptr || hWnd != m_hWnd) {
    if (m_hWnd != nullptr) Detach();
    return FALSE;
  }
  // The creation call takes no id. Dock bars build their placeholders from this one.
  SetDlgCtrlID(static_cast<int>(nID));
  // The template's size is the bar's size along its edge.
  CRect rect;
  GetWindowRect(&rect);
  m_sizeDefault = rect.Size();
  ModifyStyle(0, WS_CLIPSIBLINGS);
  // Laid out by the frame; shown now at no size.
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  return TRUE;
}

CSize CDialogBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  // With a template of 200 by 40, a stretched horizontal bar answers 32767 by 40 and a vertical
  // one 200 by 32767.
  if (bStretch) return CSize(bHorz ? 32767 : m_sizeDefault.cx, bHorz ? m_sizeDefault.cy : 32767);
  return m_sizeDefault;
}

void CDialogBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  UpdateDialogControls(pTarget, bDisableIfNoHndler);
}
