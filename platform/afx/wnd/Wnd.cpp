// CWnd's core: handle maps, creation through the thread's creation hook, subclassing, the
// window procedure and message-map dispatch, command routing and reflection, the modal loop.
#include "platform/afx/wnd/Wnd.h"

#include <cstdio>
#include <set>
#include <string>

#include "platform/afx/app/AfxState.h"
#include "platform/afx/wnd/DC.h"
#include "platform/platform.h"

#include "platform/afx/dialogs/DataExchange.h"

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

void AfxRelayToolTipMessage(MSG* pMsg);  // WndToolTips.cpp

// These wrap the special insert-after values of SetWindowPos, not real windows. The handle
// constructor does not register them in the map, so their destructors destroy nothing.
const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

// Either text may be null and is then printed as a question mark.
void AfxLogException(LPCSTR where, LPCSTR what) {
  fprintf(stderr, "quelbo: %s: unhandled exception: %s\n", where ? where : "?", what ? what : "?");
}

// ---- Handle maps ----

CHandleMap<CWnd, HWND>& CWnd::HandleMap() {
  // Emptying m_hWnd keeps the destructor of a map-owned temporary from acting on a window it does
  // not own.
  static thread_local auto* map = new CHandleMap<CWnd, HWND>([](CWnd* p) { p->m_hWnd = nullptr; });
  return *map;
}

// May return a temporary object that lasts only until DeleteTempMap; use FromHandlePermanent to
// find the program's own object.
CWnd* CWnd::FromHandle(HWND hWnd) { return FromHandleAs<CWnd>(hWnd); }

namespace {

// The window objects this thread found lately: messages come in runs to a few windows, and
// each one asks for its object. The map is the thread's own and changes only through Attach
// and Detach, which forget what was found.
struct RecentObjects {
  // A null hWnd marks a free entry. It cannot match by accident, since FromHandlePermanent turns
  // null handles away first.
  struct Entry {
    HWND hWnd = nullptr;
    CWnd* pWnd = nullptr;
  };
  static constexpr size_t kSize = 8;
  Entry entries[kSize];
};
constinit thread_local RecentObjects t_recentObjects;  // the default TLS model, as the window cache

// Clears all entries rather than hunting for one: attaching and detaching are rare beside lookups,
// and a pointer left behind could outlive its object.
void ForgetRecentObjects() {
  for (auto& e : t_recentObjects.entries) e = {};
}

}  // namespace

// Returns null rather than a temporary when no object is attached on this thread. Only found
// objects are remembered; a handle without one goes to the map each time.
CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
  if (!hWnd) return nullptr;
  // Handles step by two: the bits above the lowest spread them over the entries.
  RecentObjects::Entry& e = t_recentObjects.entries[(reinterpret_cast<uintptr_t>(hWnd) >> 1) % RecentObjects::kSize];
  // Handle 0x10010 gives 0x8008 % 8 = 0 and 0x10012 gives 1, but 0x10020 gives 0 again. The full
  // handle must therefore be compared, and a newcomer simply replaces the older entry.
  if (e.hWnd == hWnd) return e.pWnd;
  CWnd* pWnd = HandleMap().LookupPermanent(hWnd);
  if (pWnd) e = {hWnd, pWnd};
  return pWnd;
}

// The recent entries need no clearing here, because they hold permanent objects only.
void CWnd::DeleteTempMap() { HandleMap().DeleteTemp(); }

// Registers the object without changing the window procedure, so messages do not reach it yet;
// SubclassWindow or the creation hook does that part. Fails on a null handle or an object that
// already has a window.
BOOL CWnd::Attach(HWND hWndNew) {
  if (!hWndNew || m_hWnd) return FALSE;
  if (FromHandlePermanent(hWndNew)) return FALSE;  // a window has one permanent object
  HandleMap().SetPermanent(hWndNew, this);
  ForgetRecentObjects();
  m_hWnd = hWndNew;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND hWnd = m_hWnd;
  // An object that merely refers to a window, as one built from a handle does, must not remove the
  // entry of the real owner.
  if (hWnd && HandleMap().LookupPermanent(hWnd) == this) HandleMap().RemoveHandle(hWnd);
  ForgetRecentObjects();
  m_hWnd = nullptr;
  return hWnd;
}

CWnd::CWnd() = default;

// Only refers to the window: nothing is registered, and the destructor leaves the window alone.
CWnd::CWnd(HWND hWnd) : m_hWnd(hWnd) {}

// Derived parts are already gone here, so virtual calls made during the destruction reach CWnd's
// versions. A class whose own handlers must see WM_DESTROY has to destroy its window earlier.
CWnd::~CWnd() {
  // A window that outlives its object would call into freed memory: destroy it now.
  if (m_hWnd && ::IsWindow(m_hWnd) && HandleMap().LookupPermanent(m_hWnd) == this) {
    ::DestroyWindow(m_hWnd);
    // A subclassed window has normally detached itself during WM_NCDESTROY. One that was only
    // attached has not, and its map entry would keep pointing at this object.
    if (m_hWnd) Detach();
  }
}

// ---- The window procedure ----

WNDPROC AfxGetAfxWndProc() { return &AfxWndProc; }

// Entry point for windows whose procedure was replaced. It turns the handle into the thread's
// object and leaves the rest to AfxCallWndProc.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  // A probe that tells whether a window uses this procedure; it is answered before the lookup, so
  // it works without an object too.
  if (nMsg == WM_QUERYAFXWNDPROC) return 1;
  CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
  // Covers messages that arrive when no object is attached, such as after Detach.
  if (!pWnd) return ::DefWindowProc(hWnd, nMsg, wParam, lParam);
  return AfxCallWndProc(pWnd, hWnd, nMsg, wParam, lParam);
}

// After WM_NCDESTROY the object lets go of the handle whatever its handlers did.
static void FinishNcDestroy(HWND hWnd) {
  // OnNcDestroy and AfxCallWndProc both end up here. The first run detaches the object, so the
  // second finds none and PostNcDestroy is not called twice.
  CWnd* still = CWnd::FromHandlePermanent(hWnd);
  if (!still) return;
  // The old procedure is put back only while ours is still the current one; if somebody subclassed
  // the window after us, writing here would cut them out.
  WNDPROC super = *still->GetSuperWndProcAddr();
  if (super && reinterpret_cast<WNDPROC>(::GetWindowLongPtr(hWnd, GWLP_WNDPROC)) == &AfxWndProc)
    ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(super));
  still->Detach();
  // Must stay last, as an override may delete the object.
  still->PostNcDestroy();
}

// Runs one message through an object. The message is kept in the thread state because Default,
// GetCurrentMessage and reflection read it from there instead of taking it as arguments.
LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  AFX_THREAD_STATE* state = AfxGetThreadState();
  // Handlers send further messages, which come through here again. Saving and restoring keeps the
  // outer handler's message current once an inner one returns.
  MSG saved = state->m_lastSentMsg;
  state->m_lastSentMsg.hwnd = hWnd;
  state->m_lastSentMsg.message = nMsg;
  state->m_lastSentMsg.wParam = wParam;
  state->m_lastSentMsg.lParam = lParam;

  LRESULT lResult = 0;
  // Library exceptions are stopped here, so they do not unwind through the system code that called
  // the window procedure. The message then counts as answered with 0, except as noted for
  // WM_CREATE.
  try {
    lResult = pWnd->WindowProc(nMsg, wParam, lParam);
  } catch (CException* e) {
    char text[256] = "";
    e->GetErrorMessage(text, sizeof text);
    AfxLogException("AfxCallWndProc", text);
    e->Delete();
    // -1 from WM_CREATE makes CreateWindowEx destroy the window and return null, so a failed
    // handler becomes a failed creation.
    if (nMsg == WM_CREATE) lResult = -1;
  } catch (const std::exception& e) {
    AfxLogException("AfxCallWndProc", e.what());
    if (nMsg == WM_CREATE) lResult = -1;
  }
  // Uses only hWnd: the handlers may already have deleted pWnd.
  if (nMsg == WM_NCDESTROY) FinishNcDestroy(hWnd);
  state->m_lastSentMsg = saved;
  return lResult;
}

// Time and position are filled in on request, since AfxCallWndProc stores only the handle, message
// and parameters. The pointer leads into the thread state and is good only while the current
// message is handled.
const MSG* CWnd::GetCurrentMessage() {
  AFX_THREAD_STATE* state = AfxGetThreadState();
  state->m_lastSentMsg.time = ::GetMessageTime();
  DWORD pos = ::GetMessagePos();
  // The position packs two signed 16-bit values. Without the casts to short, an x of -10 on a
  // screen left of the main one would read as 65526.
  state->m_lastSentMsg.pt = CPoint((short)LOWORD(pos), (short)HIWORD(pos));
  return &state->m_lastSentMsg;
}

// Passes on the message as it arrived, not parameters a handler has changed; call DefWindowProc
// directly to send changed ones.
LRESULT CWnd::Default() {
  const MSG& msg = AfxGetThreadState()->m_lastSentMsg;
  return DefWindowProc(msg.message, msg.wParam, msg.lParam);
}

WNDPROC* CWnd::GetSuperWndProcAddr() { return &m_pfnSuper; }

// Goes to the procedure the window had before subclassing, or to the system default when there was
// none. GetSuperWndProcAddr matters only when it points somewhere other than m_pfnSuper.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pfnSuper) return ::CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
  WNDPROC* addr = GetSuperWndProcAddr();
  if (addr && *addr) return ::CallWindowProc(*addr, m_hWnd, message, wParam, lParam);
  return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

// The message map goes first; the default procedure runs only when no handler took the message.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT lResult = 0;
  if (!OnWndMsg(message, wParam, lParam, &lResult)) lResult = DefWindowProc(message, wParam, lParam);
  return lResult;
}

// Finds the handler of a window message in the maps from the most derived class to the root.
static const AFX_MSGMAP_ENTRY* FindWindowMessage(const AFX_MSGMAP* map, UINT message) {
  // The system sends a separate colour message for each kind of control, while a class may have
  // one WM_CTLCOLOR entry for them all.
  bool ctlColor = message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
  for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    // Within one class the exact message wins over WM_CTLCOLOR, but both are tried before moving
    // to the base. A derived WM_CTLCOLOR entry thus comes ahead of CWnd's own OnReflectable
    // entries.
    if (const AFX_MSGMAP_ENTRY* e = AfxFindMessageEntry(map->lpEntries, message, 0, 0)) return e;
    if (ctlColor)
      if (const AFX_MSGMAP_ENTRY* e = AfxFindMessageEntry(map->lpEntries, WM_CTLCOLOR, 0, 0)) return e;
  }
  return nullptr;
}

namespace {

// Message maps are fixed tables, walked through every base class for each message a window
// gets: a thread remembers what a class's maps answered for a message. Registered messages
// are walked each time, as their numbers live in variables set when they are registered.
struct MessageMapHit {
  // A null entry beside a set map is an answer too: it remembers that no class handles the
  // message, which saves the longest walk.
  const AFX_MSGMAP* map = nullptr;
  UINT message = 0;
  const AFX_MSGMAP_ENTRY* entry = nullptr;
};
constexpr size_t kMessageMapHits = 256;
constinit thread_local MessageMapHit t_messageMapHits[kMessageMapHits];

const AFX_MSGMAP_ENTRY* FindWindowMessageRemembered(const AFX_MSGMAP* map, UINT message) {
  // Message 0 is walked as well, since it is the value an unused slot holds.
  if (message == 0 || message >= 0xC000) return FindWindowMessage(map, message);
  // Different pairs can share a slot, so map and message are both compared below and a mismatch
  // overwrites the slot. The unsigned product wraps, which does no harm in a hash.
  size_t slot = ((reinterpret_cast<uintptr_t>(map) >> 4) ^ (message * 0x9E3779B1u)) % kMessageMapHits;
  MessageMapHit& hit = t_messageMapHits[slot];
  if (hit.map != map || hit.message != message) hit = {map, message, FindWindowMessage(map, message)};
  return hit.entry;
}

}  // namespace

// Returns TRUE when the message was handled and FALSE to have the default procedure run. Commands
// and notifications leave for OnCommand and OnNotify before the map is searched, so a
// window-message entry for WM_COMMAND or WM_NOTIFY is not looked up here.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT lResult = 0;
  if (message == WM_COMMAND) {
    if (OnCommand(wParam, lParam)) {
      if (pResult) *pResult = 1;
      return TRUE;
    }
    return FALSE;
  }
  if (message == WM_NOTIFY) {
    NMHDR* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
    // A notification without a sender window is left to the default procedure.
    if (pNMHDR && pNMHDR->hwndFrom && OnNotify(wParam, lParam, &lResult)) {
      if (pResult) *pResult = lResult;
      return TRUE;
    }
    return FALSE;
  }
  const AFX_MSGMAP_ENTRY* entry = FindWindowMessageRemembered(GetMessageMap(), message);
  if (!entry) return FALSE;
  AFX_MSGCALL call;
  call.message = message;
  call.wParam = wParam;
  call.lParam = lParam;
  // A handler can decline by returning FALSE; *pResult then stays untouched and default handling
  // follows.
  if (!entry->pfn(this, call)) return FALSE;
  if (pResult) *pResult = call.lResult;
  return TRUE;
}

// The low word of wParam is the id and the high word the code: 0x00010065 is id 101 with code 1,
// an accelerator if lParam is null. For a control lParam holds its window and the high word its
// notification code.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT nID = LOWORD(wParam);
  HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
  int nCode = HIWORD(wParam);
  if (!hWndCtrl) {
    // A menu item or accelerator (code 0 or 1): refuse it if its element is disabled now.
    if (nCode == 0 || nCode == 1) nCode = CN_COMMAND;
    // Stands in for a menu item while the update handlers run and records only whether they enable
    // it. Check marks and text are dropped, as nothing is shown.
    struct CTestCmdUI : CCmdUI {
      BOOL enabled = TRUE;
      void Enable(BOOL bOn) override {
        enabled = bOn;
        m_bEnableChanged = TRUE;
      }
      void SetCheck(int) override {}
      void SetRadio(BOOL) override {}
      void SetText(LPCSTR) override {}
    } test;
    test.m_nID = nID;
    // Without an update handler enabled stays TRUE and the command goes ahead.
    OnCmdMsg(nID, int(CN_UPDATE_COMMAND_UI), &test, nullptr);
    if (!test.enabled) return TRUE;  // eaten
  } else {
    if (AfxGetThreadState()->m_hLockoutNotifyWindow == m_hWnd) return TRUE;  // UpdateData is running
    // The control may handle its own notification (ON_CONTROL_REFLECT).
    if (ReflectLastMsg(hWndCtrl)) return TRUE;
    // Id 0 names no command, so after reflection the message goes to the default procedure.
    if (nID == 0) return FALSE;
  }
  return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

// The sending control gets the first chance through reflection, then this window's command
// routing. While UpdateData runs on this window, notifications are swallowed.
BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
  NMHDR* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
  HWND hWndCtrl = pNMHDR->hwndFrom;
  UINT nID = UINT(pNMHDR->idFrom);
  int nCode = int(pNMHDR->code);
  if (AfxGetThreadState()->m_hLockoutNotifyWindow == m_hWnd) return TRUE;
  if (hWndCtrl && ReflectLastMsg(hWndCtrl, pResult)) return TRUE;
  // The handler writes its answer through this structure. OnCmdMsg gets the notification code in
  // the low word and WM_NOTIFY in the high one: NM_CLICK, -2, becomes 0x004EFFFE, which cannot be
  // mistaken for a plain command code.
  AFX_NOTIFY notify{pResult, pNMHDR};
  if (OnCmdMsg(nID, MAKELONG(nCode, WM_NOTIFY), &notify, nullptr)) return TRUE;
  // A tip names a tool that is a window by its handle, not an id: the window's entry for
  // id 0 answers the tips of all its tools.
  if (nID != 0 && pNMHDR->code == TTN_NEEDTEXT)
    return OnCmdMsg(0, MAKELONG(nCode, WM_NOTIFY), &notify, nullptr);
  return FALSE;
}

// ---- Reflection ----

BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult) {
  // Only a control with a permanent object can handle its own notifications; a temporary wrapper
  // would have no handlers of the program's.
  CWnd* pWnd = FromHandlePermanent(hWndChild);
  if (!pWnd) return FALSE;
  return pWnd->SendChildNotifyLastMsg(pResult);
}

// The message comes from the thread state, where it is still the one the parent received.
// Reflection therefore works only while the parent is handling that message.
BOOL CWnd::SendChildNotifyLastMsg(LRESULT* pResult) {
  const MSG& msg = AfxGetThreadState()->m_lastSentMsg;
  return OnChildNotify(msg.message, msg.wParam, msg.lParam, pResult);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Here this is the control, not the parent. The offset WM_REFLECT_BASE keeps a notification sent
// back to the control apart from the same message meant for the control itself.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  switch (message) {
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_PARENTNOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_COMPAREITEM:
      // The CWnd:: prefix skips overrides of OnWndMsg; derived handlers are still found through
      // the control's message map.
      return CWnd::OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, pResult);
    case WM_COMMAND: {
      int nCode = HIWORD(wParam);
      // Reflected entries are filed under id 0, so a control class need not know which id its
      // parent gave it.
      if (CWnd::OnCmdMsg(0, MAKELONG(nCode, WM_REFLECT_BASE + WM_COMMAND), nullptr, nullptr)) {
        if (pResult) *pResult = 1;
        return TRUE;
      }
      return FALSE;
    }
    case WM_NOTIFY: {
      NMHDR* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
      LRESULT dummy = 0;
      // The handler writes through this pointer unconditionally, so a caller that wants no result
      // gets a local to write to.
      AFX_NOTIFY notify{pResult ? pResult : &dummy, pNMHDR};
      return CWnd::OnCmdMsg(0, MAKELONG(int(pNMHDR->code), WM_REFLECT_BASE + WM_NOTIFY), &notify, nullptr);
    }
    default:
      if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        // WM_CTLCOLOR packs the control, its DC and its kind into one structure: WM_CTLCOLORSTATIC
        // minus WM_CTLCOLORMSGBOX is 6, which is CTLCOLOR_STATIC. It lives on this stack frame, so
        // handlers must not keep its address.
        AFX_CTLCOLOR ctl{m_hWnd, reinterpret_cast<HDC>(wParam), message - WM_CTLCOLORMSGBOX};
        return CWnd::OnWndMsg(WM_REFLECT_BASE + WM_CTLCOLOR, 0, reinterpret_cast<LPARAM>(&ctl), pResult);
      }
      return FALSE;
  }
}

// The control a reflectable message is about.
static HWND ReflectTarget(HWND self, const MSG& msg) {
  switch (msg.message) {
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<LPDRAWITEMSTRUCT>(msg.lParam);
      return dis && dis->CtlType != ODT_MENU ? dis->hwndItem : nullptr;
    }
    case WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<LPMEASUREITEMSTRUCT>(msg.lParam);
      // This structure carries only the control's id, so the window has to be looked up among the
      // children.
      return mis && mis->CtlType != ODT_MENU ? ::GetDlgItem(self, int(mis->CtlID)) : nullptr;
    }
    case WM_COMPAREITEM: {
      auto* cis = reinterpret_cast<LPCOMPAREITEMSTRUCT>(msg.lParam);
      return cis ? cis->hwndItem : nullptr;
    }
    case WM_DELETEITEM: {
      auto* dis = reinterpret_cast<LPDELETEITEMSTRUCT>(msg.lParam);
      return dis ? dis->hwndItem : nullptr;
    }
    case WM_PARENTNOTIFY: {
      UINT event = LOWORD(msg.wParam);
      // Only for these two events is lParam a window; for mouse clicks it holds coordinates.
      return event == WM_CREATE || event == WM_DESTROY ? reinterpret_cast<HWND>(msg.lParam) : nullptr;
    }
    default:
      return reinterpret_cast<HWND>(msg.lParam);  // scroll bars, list boxes, WM_CTLCOLOR...
  }
}

// Handles the owner-draw, scroll and colour messages listed in the map at the end: menus first,
// then the child's own handler, then the default procedure. The message is read from the thread
// state because the parameters do not include its number.
LRESULT CWnd::OnReflectable(WPARAM, LPARAM) {
  const MSG msg = AfxGetThreadState()->m_lastSentMsg;
  LRESULT lResult = 0;
  // Owner-drawn menu items are drawn by their menu's object.
  if (msg.message == WM_DRAWITEM && AfxDrawMenuItem(reinterpret_cast<LPDRAWITEMSTRUCT>(msg.lParam))) return TRUE;
  if (msg.message == WM_MEASUREITEM && AfxMeasureMenuItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(msg.lParam)))
    return TRUE;
  if (HWND child = ReflectTarget(m_hWnd, msg); child && ReflectLastMsg(child, &lResult)) return lResult;
  return Default();
}

// ---- PreTranslateMessage ----

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Offers a message to the target window's object and then to its parents' objects, until one
// returns TRUE to stop normal dispatch. Windows without a permanent object are passed over.
BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
  AfxRelayToolTipMessage(pMsg);  // tips see the mouse before anything can eat it
  for (HWND hWnd = pMsg->hwnd; hWnd; hWnd = ::GetParent(hWnd)) {
    if (CWnd* pWnd = FromHandlePermanent(hWnd))
      if (pWnd->PreTranslateMessage(pMsg)) return TRUE;
    // Tested after the call, so hWndStop itself still gets its turn. If it is not among the
    // parents, the walk runs to the top.
    if (hWnd == hWndStop) break;
  }
  return FALSE;
}

// ---- Creation ----

static LRESULT CALLBACK CbtFilterHook(int code, WPARAM wParam, LPARAM lParam) {
  AFX_THREAD_STATE* state = AfxGetThreadState();
  // Other hook events, and windows made without AfxHookWindowCreate, pass through untouched.
  if (code != HCBT_CREATEWND || !state->m_pWndInit) return ::CallNextHookEx(state->m_hHookCbt, code, wParam, lParam);
  HWND hWnd = reinterpret_cast<HWND>(wParam);
  CWnd* pWndInit = state->m_pWndInit;
  // Cleared before anything else runs, so a window created from within PreSubclassWindow is not
  // taken for this one. AfxUnhookWindowCreate also reads the null as proof that the hook saw the
  // window.
  state->m_pWndInit = nullptr;
  if (!pWndInit->Attach(hWnd)) return ::CallNextHookEx(state->m_hHookCbt, code, wParam, lParam);
  // The object already has its handle here, but messages still go to the old procedure.
  pWndInit->PreSubclassWindow();
  WNDPROC old = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
  // The hook runs before WM_NCCREATE, so the object sees the window's messages from the first.
  // Storing AfxWndProc as its own predecessor would make DefWindowProc call it without end.
  if (old != &AfxWndProc) *pWndInit->GetSuperWndProcAddr() = old;
  return ::CallNextHookEx(state->m_hHookCbt, code, wParam, lParam);
}

// Call directly before CreateWindowEx and pair with AfxUnhookWindowCreate: the next window this
// thread creates is given to pWnd.
void AfxHookWindowCreate(CWnd* pWnd) {
  AFX_THREAD_STATE* state = AfxGetThreadState();
  // The hook is installed once per thread and then stays; m_pWndInit decides whether it acts.
  if (!state->m_hHookCbt) state->m_hHookCbt = ::SetWindowsHookEx(WH_CBT, &CbtFilterHook, nullptr, ::GetCurrentThreadId());
  state->m_pWndInit = pWnd;
}

// FALSE means pWnd is still waiting, so no window came to the hook and the caller has to clean up.
BOOL AfxUnhookWindowCreate() {
  AFX_THREAD_STATE* state = AfxGetThreadState();
  if (state->m_pWndInit) {
    state->m_pWndInit = nullptr;
    return FALSE;
  }
  return TRUE;
}

// A class already registered under this name counts as success, even if its other settings differ.
BOOL AfxRegisterClass(WNDCLASS* lpWndClass) {
  WNDCLASS existing;
  if (::GetClassInfo(lpWndClass->hInstance, lpWndClass->lpszClassName, &existing)) return TRUE;
  return ::RegisterClass(lpWndClass) != 0;
}

// The class name is built from the four arguments, so equal arguments share one class and return
// the same pointer. The text lives in a static set, whose elements do not move, and stays valid
// for the caller.
LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
  static std::mutex mutex;
  static std::set<std::string> names;
  char name[128];
  snprintf(name, sizeof name, "Afx:%x:%p:%p:%p", nClassStyle, static_cast<void*>(hCursor),
           static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
  // The set is shared by all threads. The lock also covers registration, so no thread receives a
  // name whose class is not registered yet.
  std::lock_guard<std::mutex> lock(mutex);
  auto [it, added] = names.insert(name);
  if (added) {
    WNDCLASS wc{};
    wc.style = nClassStyle;
    wc.lpfnWndProc = &::DefWindowProc;
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.hIcon = hIcon;
    wc.lpszClassName = it->c_str();
    if (!AfxRegisterClass(&wc)) {
      // Forgets the name, so a later call tries again instead of returning a class that does not
      // exist.
      names.erase(it);
      return nullptr;
    }
  }
  return it->c_str();
}

static LPCSTR DefaultWndClass() {
  // Registered on first use and only once, even with several threads. A failure is remembered too,
  // and later calls return null.
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &::DefWindowProc;
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = AFX_WND_CLASS;
    return AfxRegisterClass(&wc) != FALSE;
  }();
  return registered ? AFX_WND_CLASS : nullptr;
}

// An override may change cs before the window is made, or return FALSE to cancel; CreateEx then
// calls PostNcDestroy and fails. The default only fills in a missing class.
BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) cs.lpszClass = DefaultWndClass();
  return TRUE;
}

void CWnd::PreSubclassWindow() {}

// The last call an object gets for its window; an object made with new can delete itself in an
// override.
void CWnd::PostNcDestroy() {}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, void* pContext) {
  // Every window made this way is a child; a view finds its creation context in WM_CREATE.
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
  // Turns edges into a size: left 10 and right 110 give x 10 and width 100. The id travels in the
  // menu argument, which Win32 reads as the control id for child windows.
  return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, AfxHwndOf(pParentWnd), reinterpret_cast<HMENU>(UINT_PTR(nID)), lpParam);
}

// The other creation methods end here. On failure PostNcDestroy has run, so an object that deletes
// itself there must not be used after a FALSE.
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
  if (m_hWnd) return FALSE;  // one window per object
  CREATESTRUCT cs{};
  cs.dwExStyle = dwExStyle;
  cs.lpszClass = lpszClassName;
  cs.lpszName = lpszWindowName;
  cs.style = LONG(dwStyle);
  cs.x = x;
  cs.y = y;
  cs.cx = nWidth;
  cs.cy = nHeight;
  cs.hwndParent = hWndParent;
  cs.hMenu = nIDorHMenu;
  cs.hInstance = nullptr;
  cs.lpCreateParams = lpParam;
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }
  // Set only after PreCreateWindow has returned, so a window created inside that call is not
  // claimed by this object.
  AfxHookWindowCreate(this);
  HWND hWnd = ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, DWORD(cs.style), cs.x, cs.y, cs.cx, cs.cy,
                               cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  if (!AfxUnhookWindowCreate()) PostNcDestroy();  // the window was never made: clean up as after WM_NCDESTROY
  // Reads only the local handle, since the object may have deleted itself by now. If WM_CREATE
  // failed, the window did exist and WM_NCDESTROY has already done the cleanup.
  return hWnd != nullptr;
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  HWND hWnd = m_hWnd;
  // Asked beforehand, because WM_NCDESTROY detaches a permanent object and may delete it. The test
  // below checks this local first and so never reads m_hWnd of a deleted object.
  bool permanent = FromHandlePermanent(hWnd) == this;
  BOOL result = ::DestroyWindow(hWnd);
  // A window that was only attached (not subclassed) gets no WM_NCDESTROY through us.
  if (result && !permanent && m_hWnd == hWnd) m_hWnd = nullptr;
  return result;
}

// Grows the client rectangle in place to the outer window size for the current styles; no menu bar
// is counted.
void CWnd::CalcWindowRect(LPRECT lpClientRect, UINT) {
  ::AdjustWindowRectEx(lpClientRect, GetStyle(), FALSE, GetExStyle());
}

// ---- Subclassing ----

BOOL CWnd::SubclassWindow(HWND hWnd) {
  // Fails if this object already has a window or the window already has a permanent object on this
  // thread.
  if (!Attach(hWnd)) return FALSE;
  PreSubclassWindow();
  WNDPROC* super = GetSuperWndProcAddr();
  WNDPROC old = reinterpret_cast<WNDPROC>(::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
  // A predecessor already stored is kept, and AfxWndProc is never stored as its own predecessor,
  // which would recurse.
  if (old != &AfxWndProc && !*super) *super = old;
  return TRUE;
}

// The parent must already have its window; FALSE also means that no child has this id.
BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  if (!pParent) return FALSE;
  HWND hWndControl = ::GetDlgItem(pParent->m_hWnd, int(nID));
  return hWndControl ? SubclassWindow(hWndControl) : FALSE;
}

// Returns the window alive and without its object. The old procedure goes back before Detach, so
// messages have a working target throughout.
HWND CWnd::UnsubclassWindow() {
  WNDPROC* super = GetSuperWndProcAddr();
  if (*super) ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(*super));
  *super = nullptr;
  return Detach();
}

// ---- Destruction ----

void CWnd::OnNcDestroy() {
  // The thread ends its loop when its main window goes.
  AfxMainWndGone(this);
  // The original procedure must see WM_NCDESTROY while the object still knows it, since controls
  // free their own data then.
  LRESULT lResult = Default();
  (void)lResult;
  // May delete this object through PostNcDestroy, so nothing after it may touch a member.
  FinishNcDestroy(m_hWnd);
}

// ---- Messages to windows ----

void CWnd::SendMessageToDescendants(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep,
                                    BOOL bOnlyPerm) {
  // Children are visited in z-order, each before its own children. With bOnlyPerm the message goes
  // straight to the objects, bypassing the window procedure, and windows without one are skipped
  // though their children are still searched.
  for (HWND child = ::GetTopWindow(hWnd); child; child = ::GetNextWindow(child, GW_HWNDNEXT)) {
    if (bOnlyPerm) {
      if (CWnd* pWnd = FromHandlePermanent(child))
        AfxCallWndProc(pWnd, pWnd->m_hWnd, message, wParam, lParam);
    } else {
      ::SendMessage(child, message, wParam, lParam);
    }
    // The handler may have destroyed the child, so it is checked again before descending.
    if (bDeep && ::IsWindow(child) && ::GetTopWindow(child))
      SendMessageToDescendants(child, message, wParam, lParam, bDeep, bOnlyPerm);
  }
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm) {
  SendMessageToDescendants(m_hWnd, message, wParam, lParam, bDeep, bOnlyPerm);
}

// ---- Data exchange ----

void CWnd::DoDataExchange(CDataExchange*) {}

// Moves data between controls and members through DoDataExchange: TRUE reads and checks the
// controls, FALSE fills them. Returns FALSE when the exchange was broken off by an exception, in
// which case some values may already have moved.
BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  AFX_THREAD_STATE* state = AfxGetThreadState();
  // Kept so that a nested UpdateData, on this window or another, gives the outer one its lockout
  // back.
  HWND oldLockout = state->m_hLockoutNotifyWindow;
  state->m_hLockoutNotifyWindow = m_hWnd;  // the controls' notifications while values move are noise
  BOOL bOK = FALSE;
  try {
    DoDataExchange(&dx);
    bOK = TRUE;
  } catch (CUserException* e) {
    e->Delete();  // a failed check: the user has been told
  } catch (CException* e) {
    char text[256] = "";
    e->GetErrorMessage(text, sizeof text);
    AfxLogException("UpdateData", text);
    e->Delete();
  }
  state->m_hLockoutNotifyWindow = oldLockout;
  return bOK;
}

// ---- Modal loops ----

// The message of the caret's blink timer.
constexpr UINT kCaretBlinkTimer = 0x0118;

// Returns TRUE when the message should start idle work again, not when it is idle itself. WM_PAINT
// does not count either.
BOOL AfxIsIdleMessage(MSG* pMsg) {
  // Mouse moves that do not move and the caret's blink do not end idle time.
  static thread_local POINT lastPt{-1, -1};
  static thread_local UINT lastMsg = 0;
  if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
    // The kind of message is compared too, so going from the client area to the frame at the same
    // point counts as a change.
    if (pMsg->pt.x == lastPt.x && pMsg->pt.y == lastPt.y && pMsg->message == lastMsg) return FALSE;
    lastPt = pMsg->pt;
    lastMsg = pMsg->message;
    return TRUE;
  }
  return pMsg->message != WM_PAINT && pMsg->message != kCaretBlinkTimer;
}

BOOL CWnd::ContinueModal() { return (m_nFlags & WF_CONTINUEMODAL) != 0; }

// Stores the result before clearing the flag. It does not wait: RunModalLoop returns once control
// is back in its loop. A second call only replaces the result.
void CWnd::EndModalLoop(int nResult) {
  m_nModalResult = nResult;
  if (m_nFlags & WF_CONTINUEMODAL) {
    m_nFlags &= ~WF_CONTINUEMODAL;
    PostMessage(WM_NULL);  // wakes the loop if it waits
  }
}

// Runs messages until EndModalLoop is called or the window is gone, alternating between idle work
// and pumping. The object itself must outlive the loop, since its flags and result are read to the
// end; returns -1 if WM_QUIT arrived.
int CWnd::RunModalLoop(DWORD dwFlags) {
  BOOL bIdle = TRUE;
  LONG lIdleCount = 0;
  BOOL bShowIdle = (dwFlags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
  HWND hWndParent = ::GetParent(m_hWnd);
  // A copy, because m_hWnd becomes null when the window is destroyed and ended() still has to test
  // the old handle.
  HWND hWnd = m_hWnd;
  m_nFlags |= (WF_MODALLOOP | WF_CONTINUEMODAL);
  MSG* pMsg = &AfxGetThreadState()->m_msgCur;
  auto ended = [&] { return !ContinueModal() || !::IsWindow(hWnd); };

  while (!ended()) {
    // Idle time: show the window, tell the parent, let the window do its idle work.
    while (bIdle && !::PeekMessage(pMsg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (bShowIdle) {
        ShowWindow(SW_SHOWNORMAL);
        UpdateWindow();
        bShowIdle = FALSE;
      }
      // The count is 0 only on the first pass of an idle period, so the parent hears of each
      // period once.
      if (!(dwFlags & MLF_NOIDLEMSG) && hWndParent && lIdleCount == 0)
        ::SendMessage(hWndParent, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(hWnd));
      // The window returns nonzero to be called again, with the count rising 0, 1, 2; zero ends
      // idle work until a message restarts it.
      if ((dwFlags & MLF_NOKICKIDLE) || !::IsWindow(hWnd) ||
          !::SendMessage(hWnd, WM_KICKIDLE, MSGF_DIALOGBOX, lIdleCount++))
        bIdle = FALSE;
      // Idle handlers may end the loop or destroy the window, so this is checked before going on.
      if (ended()) break;
    }
    if (ended()) break;
    // Pump while there are messages.
    do {
      if (!AfxPumpMessage()) {
        ::PostQuitMessage(int(pMsg->wParam));  // the outer loop must see WM_QUIT too
        m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
        return -1;
      }
      // A steady stream of messages could hold off idle time, so a caret blink or a system key
      // also brings up the window.
      if (bShowIdle && (pMsg->message == kCaretBlinkTimer || pMsg->message == WM_SYSKEYDOWN)) {
        ShowWindow(SW_SHOWNORMAL);
        UpdateWindow();
        bShowIdle = FALSE;
      }
      if (ended()) break;
      // Restarts idle work from count 0 after a message that may have changed something.
      if (AfxIsIdleMessage(pMsg)) {
        bIdle = TRUE;
        lIdleCount = 0;
      }
    } while (::PeekMessage(pMsg, nullptr, 0, 0, PM_NOREMOVE));
  }
  m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
  return m_nModalResult;
}

// ---- The parent chain ----

BOOL CWnd::IsFrameWnd() const { return FALSE; }

// Starts at the parent, so a frame does not find itself. Returns null if no frame lies above.
CWnd* CWnd::GetParentFrame() const {
  if (!m_hWnd) return nullptr;
  for (CWnd* p = GetParent(); p; p = p->GetParent())
    if (p->IsFrameWnd()) return p;
  return nullptr;
}

// The system's GetParent gives the owner for an owned popup, so this climbs through owners as well
// as parents.
CWnd* CWnd::GetTopLevelParent() const {
  if (!m_hWnd) return nullptr;
  HWND top = m_hWnd;
  for (HWND h = ::GetParent(top); h; h = ::GetParent(h)) top = h;
  return FromHandle(top);
}

// Follows owners only; a child window has none and is returned itself.
CWnd* CWnd::GetTopLevelOwner() const {
  if (!m_hWnd) return nullptr;
  HWND top = m_hWnd;
  for (HWND h = ::GetWindow(top, GW_OWNER); h; h = ::GetWindow(h, GW_OWNER)) top = h;
  return FromHandle(top);
}

// Stops at the first window that is not a child, which may be this one.
CWnd* CWnd::GetParentOwner() const {
  if (!m_hWnd) return nullptr;
  HWND h = m_hWnd;
  while (h && (::GetWindowLong(h, GWL_STYLE) & WS_CHILD)) h = ::GetParent(h);
  return FromHandle(h);
}

// Unlike GetParentFrame this counts the window itself, then climbs from frame to frame to the
// outermost.
CWnd* CWnd::GetTopLevelFrame() const {
  if (!m_hWnd) return nullptr;
  CWnd* frame = IsFrameWnd() ? const_cast<CWnd*>(this) : GetParentFrame();
  while (frame) {
    CWnd* next = frame->GetParentFrame();
    if (!next) break;
    frame = next;
  }
  return frame;
}

// Finds an owner for a dialog: the given window or else the main one, raised to the nearest window
// that is not a child.
HWND CWnd::GetSafeOwner_(HWND hParent, HWND* pWndTop) {
  HWND hWnd = hParent;
  if (!hWnd) {
    if (CWnd* main = AfxGetMainWnd()) hWnd = main->m_hWnd;
  }
  while (hWnd && (::GetWindowLong(hWnd, GWL_STYLE) & WS_CHILD)) hWnd = ::GetParent(hWnd);
  HWND hWndTop = hWnd;
  for (HWND h = hWndTop ? ::GetWindow(hWndTop, GW_OWNER) : nullptr; h; h = ::GetWindow(h, GW_OWNER)) hWndTop = h;
  // Reports the top of the owner chain only if it is enabled and is not the owner itself;
  // otherwise *pWndTop becomes null.
  if (pWndTop) *pWndTop = hWndTop && ::IsWindowEnabled(hWndTop) && hWndTop != hWnd ? hWndTop : nullptr;
  // Only when no parent was named: a popup opened last from the main window then becomes the
  // owner.
  if (!hParent && hWnd) hWnd = ::GetLastActivePopup(hWnd);
  return hWnd;
}

CWnd* CWnd::GetSafeOwner(CWnd* pParent, HWND* pWndTop) {
  return FromHandle(GetSafeOwner_(AfxHwndOf(pParent), pWndTop));
}

// Searches depth first. If a direct child has the id, a match inside that child is preferred to
// the child itself; only then are the other branches searched.
CWnd* CWnd::GetDescendantWindow(HWND hWnd, int nID, BOOL bOnlyPerm) {
  if (HWND child = ::GetDlgItem(hWnd, nID)) {
    if (::GetTopWindow(child)) {
      if (CWnd* deeper = GetDescendantWindow(child, nID, bOnlyPerm)) return deeper;
    }
    CWnd* pWnd = bOnlyPerm ? FromHandlePermanent(child) : FromHandle(child);
    if (pWnd) return pWnd;
  }
  for (HWND child = ::GetTopWindow(hWnd); child; child = ::GetNextWindow(child, GW_HWNDNEXT))
    if (CWnd* pWnd = GetDescendantWindow(child, nID, bOnlyPerm)) return pWnd;
  return nullptr;
}

CWnd* CWnd::GetDescendantWindow(int nID, BOOL bOnlyPerm) const {
  return GetDescendantWindow(m_hWnd, nID, bOnlyPerm);
}

// Centres on the given window, else on the parent or owner, else, for a window that is not a
// child, on the main window.
void CWnd::CenterWindow(CWnd* pAlternateOwner) {
  DWORD style = GetStyle();
  HWND hWndCenter = AfxHwndOf(pAlternateOwner);
  if (!hWndCenter) {
    hWndCenter = (style & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
    if (hWndCenter) {
      // A window may ask to be centred on another (WM_QUERYCENTERWND).
      if (HWND asked = reinterpret_cast<HWND>(::SendMessage(hWndCenter, WM_QUERYCENTERWND, 0, 0))) hWndCenter = asked;
    }
  }
  if (!hWndCenter && !(style & WS_CHILD))
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd != m_hWnd) hWndCenter = main->m_hWnd;

  CRect rcDlg;
  GetWindowRect(&rcDlg);
  CRect rcArea, rcCenter;
  if (!(style & WS_CHILD)) {
    if (hWndCenter) {
      DWORD centerStyle = DWORD(::GetWindowLong(hWndCenter, GWL_STYLE));
      // A hidden or minimized window has no useful position, so the work area takes its place.
      if (!(centerStyle & WS_VISIBLE) || (centerStyle & WS_MINIMIZE)) hWndCenter = nullptr;
    }
    ::SystemParametersInfo(SPI_GETWORKAREA, 0, &rcArea, 0);
    if (hWndCenter)
      ::GetWindowRect(hWndCenter, &rcCenter);
    else
      rcCenter = rcArea;
  } else {
    // A child is placed in its parent's client coordinates, so the centre rectangle is mapped into
    // them.
    HWND parent = ::GetParent(m_hWnd);
    ::GetClientRect(parent, &rcArea);
    ::GetClientRect(hWndCenter, &rcCenter);
    ::MapWindowPoints(hWndCenter, parent, reinterpret_cast<POINT*>(&rcCenter), 2);
  }
  // With a centre area from 100 to 500 and a window 200 wide, left is 300 - 100 = 200.
  int left = (rcCenter.left + rcCenter.right) / 2 - rcDlg.Width() / 2;
  int top = (rcCenter.top + rcCenter.bottom) / 2 - rcDlg.Height() / 2;
  // The right edge is corrected before the left, so a window too large for the area keeps its left
  // side in view: 1000 wide in 0 to 800 gives -200, then 0. Top and bottom work alike.
  if (left + rcDlg.Width() > rcArea.right) left = rcArea.right - rcDlg.Width();
  if (left < rcArea.left) left = rcArea.left;
  if (top + rcDlg.Height() > rcArea.bottom) top = rcArea.bottom - rcDlg.Height();
  if (top < rcArea.top) top = rcArea.top;
  SetWindowPos(nullptr, left, top, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- Dialog controls and command updates ----

void CWnd::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  // One state object serves all children; its id and window are set anew for each.
  CCmdUI state;
  for (HWND child = ::GetTopWindow(m_hWnd); child; child = ::GetNextWindow(child, GW_HWNDNEXT)) {
    state.m_nID = UINT(::GetDlgCtrlID(child));
    state.m_pOther = FromHandle(child);
    // Push buttons only: other controls are not commands.
    BOOL disable = bDisableIfNoHndler && (::SendMessage(child, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON) &&
                   (::GetWindowLong(child, GWL_STYLE) & BS_TYPEMASK) <= BS_DEFPUSHBUTTON;
    // A control with its own object may answer the update itself; only otherwise is pTarget asked.
    if (CWnd* perm = FromHandlePermanent(child); perm && perm->OnCmdMsg(state.m_nID, int(CN_UPDATE_COMMAND_UI), &state, nullptr))
      continue;
    state.DoUpdate(pTarget, disable);
  }
}

// ---- CWnd's own message map: reflection of owner-draw, scroll and colour messages ----

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
  ON_WM_NCDESTROY()
  ON_WM_INITMENUPOPUP()
  ON_MESSAGE(WM_DRAWITEM, OnReflectable)
  ON_MESSAGE(WM_MEASUREITEM, OnReflectable)
  ON_MESSAGE(WM_COMPAREITEM, OnReflectable)
  ON_MESSAGE(WM_DELETEITEM, OnReflectable)
  ON_MESSAGE(WM_CHARTOITEM, OnReflectable)
  ON_MESSAGE(WM_VKEYTOITEM, OnReflectable)
  ON_MESSAGE(WM_HSCROLL, OnReflectable)
  ON_MESSAGE(WM_VSCROLL, OnReflectable)
  ON_MESSAGE(WM_PARENTNOTIFY, OnReflectable)
  ON_MESSAGE(WM_CTLCOLORMSGBOX, OnReflectable)
  ON_MESSAGE(WM_CTLCOLOREDIT, OnReflectable)
  ON_MESSAGE(WM_CTLCOLORLISTBOX, OnReflectable)
  ON_MESSAGE(WM_CTLCOLORBTN, OnReflectable)
  ON_MESSAGE(WM_CTLCOLORDLG, OnReflectable)
  ON_MESSAGE(WM_CTLCOLORSCROLLBAR, OnReflectable)
  ON_MESSAGE(WM_CTLCOLORSTATIC, OnReflectable)
END_MESSAGE_MAP()
