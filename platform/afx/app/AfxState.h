// Inside the framework: the state each thread keeps (the message being handled, the window
// being created, the handle maps, the thread object), and small helpers the framework's
// sources share. Included by the framework's sources only.
#pragma once

#include <vector>

#include "platform/afx/wnd/Wnd.h"

class CWinThread;

struct AFX_THREAD_STATE {
  MSG m_lastSentMsg{};            // the message AfxCallWndProc is handling (for Default)
  CWnd* m_pWndInit = nullptr;     // the object CreateEx is making a window for
  HHOOK m_hHookCbt = nullptr;     // the creation hook, installed on the thread's first CreateEx
  HWND m_hLockoutNotifyWindow = nullptr;  // UpdateData in progress: its controls' notifications are ignored
  int m_nTempMapLock = 0;
  std::vector<CHandleMapBase*> m_maps;    // every handle map of the thread
  CWinThread* m_pThread = nullptr;        // the thread's CWinThread, if it has one
  MSG m_msgCur{};                         // the message the pump is working on
  int m_nWaitCursorCount = 0;
  HCURSOR m_hcurWaitCursorRestore = nullptr;
};

AFX_THREAD_STATE* AfxGetThreadState();

// The window class of frames and views (double clicks, redrawn when resized, arrow cursor),
// registered on first use; null when it could not be.
LPCSTR AfxFrameOrViewClass();

// Brings the item at state.m_nIndex of state.m_pMenu up to date through pTarget's update
// handlers; state.m_nID is the item's id, -1 for a sub-menu, which answers for its first
// command and is never disabled for want of a handler. FALSE when there was nothing to update
// (a separator, or a sub-menu without a command first).
BOOL AfxUpdateMenuItemUI(CCmdUI& state, CCmdTarget* pTarget, BOOL bAutoDisable);

// Hands WM_DRAWITEM, which an owner-drawn control gets back from its parent, to the control's
// DrawItem; FALSE for any other message, which the control passes on to CWnd.
template <class Ctrl>
BOOL AfxReflectDrawItem(Ctrl& ctrl, UINT message, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_DRAWITEM) return FALSE;
  ctrl.DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  if (pResult) *pResult = TRUE;
  return TRUE;
}

// EM_GETLINE into a caller's buffer of nMaxLength bytes (its first word carries the size, as
// the message wants); the length of the line copied.
int AfxGetEditLine(const CWnd* pEdit, int nIndex, LPSTR lpszBuffer, int nMaxLength);

// The thread's main window is going: the thread's loop ends (WM_QUIT) and forgets it.
void AfxMainWndGone(CWnd* pWnd);

// The next window the thread creates is attached to pWnd and subclassed as soon as it exists,
// so that its first messages already reach the object. The unhook says whether that happened:
// FALSE when the creation failed before the window was made.
void AfxHookWindowCreate(CWnd* pWnd);
BOOL AfxUnhookWindowCreate();

// The entry for a message, code and id in a message map or the maps of its bases, the most
// derived first (null when there is none).
const AFX_MSGMAP_ENTRY* AfxFindMessageMapEntry(const AFX_MSGMAP* map, UINT nMsg, UINT nCode, UINT nID);
