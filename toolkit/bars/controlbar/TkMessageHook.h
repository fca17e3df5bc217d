// Hook sinks: small objects through which toolkit objects watch the messages of windows they
// do not own. The first sink attached to a window subclasses it once with one shared window
// procedure; later sinks join that window's ordered chain. A sink may consume a message (it then
// reaches neither later sinks nor the window's own procedure) or let it pass, possibly with
// rewritten parameters.
#pragma once

#include <vector>

#include "platform/platform.h"

class CTkMessageHook {
 public:
  // bTypedDispatch: the default OnHookedMessage passes commands, notifications and paint
  // messages to the typed handlers below; without it the default sees nothing.
  explicit CTkMessageHook(bool bTypedDispatch = false) : m_bTypedDispatch(bTypedDispatch) {}
  // Leaves the windows alone: the owner detaches the sink first.
  virtual ~CTkMessageHook() = default;

  CTkMessageHook(const CTkMessageHook&) = delete;
  CTkMessageHook& operator=(const CTkMessageHook&) = delete;

  // True: the chain deletes the sink when it leaves a window (removal or the window's end).
  virtual bool IsSelfDeleting() { return false; }

  // The hooked window's previous procedure, called from inside a handler for the message that
  // is being dispatched (with other parameters, another message, or its own parameters).
  virtual LRESULT CallPreviousProc(WPARAM wParam, LPARAM lParam);
  virtual LRESULT CallPreviousProcMsg(UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT CallPreviousProcCurrent();

  // Every handler answers true when it consumed the message; lResult is then the answer.
  virtual bool OnHookedMessage(LRESULT& lResult, HWND hWnd, UINT message, WPARAM& wParam, LPARAM& lParam);
  virtual bool OnHookedCommand(LRESULT& lResult, HWND hWnd, UINT nNotifyCode, UINT nID, HWND hWndCtrl);
  virtual bool OnHookedNotify(LRESULT& lResult, HWND hWnd, WPARAM wParam, LPARAM lParam);
  virtual bool OnHookedPaint(LRESULT& lResult, HWND hWnd, WPARAM wParam);
  virtual bool OnHookedEraseBackground(LRESULT& lResult, HWND hWnd, HDC hDC);
  virtual bool OnHookedPrintClient(LRESULT& lResult, HWND hWnd, HDC hDC);
  virtual bool OnHookedNcPaint(LRESULT& lResult, HWND hWnd, HRGN hRgn);
  // The window is being destroyed (WM_NCDESTROY): told to every sink of its chain.
  virtual void OnHookedNcDestroy() {}
  virtual void OnHookAttached(HWND) {}
  virtual void OnHookDetached(HWND) {}

  // Attaches (bRemove false; bAtFront puts the sink first in the chain) or detaches.
  virtual bool HookWindow(HWND hWnd, bool bRemove = false, bool bAtFront = false);
  virtual void UnhookAllWindows();

  bool IsHookedOn(HWND hWnd) const;
  void GetHookedWindows(std::vector<HWND>& windows) const;

 protected:
  bool m_bTypedDispatch;

 private:
  // Leaves one window's chain (OnHookDetached first); false when the sink was not in it.
  bool DetachFrom(HWND hWnd);
};

// One subclassed window: its chain of sinks (index 0 called first) and its previous procedure.
class CTkHookedWindow : public CObject {
 public:
  // Subclasses the window.
  explicit CTkHookedWindow(HWND hWnd);
  ~CTkHookedWindow() override = default;

  bool Contains(const CTkMessageHook* pHook) const;

  std::vector<CTkMessageHook*> m_chain;
  HWND m_hWnd;
  WNDPROC m_pfnPrevProc = nullptr;
};
