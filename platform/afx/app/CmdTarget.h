// Command targets and message maps. A class with DECLARE_MESSAGE_MAP lists, between
// BEGIN_MESSAGE_MAP and END_MESSAGE_MAP, which of its member functions handle which window
// messages, commands and notifications; lookups walk the maps from the most derived class
// to its bases. Each entry carries a small function made from the handler's member pointer
// that unpacks the message's parameters into the handler's own signature.
#pragma once

#include <cstddef>
#include <tuple>

#include "platform/base/Object.h"
#include "platform/win/WinDefs.h"

class CCmdTarget;
class CCmdUI;
class CMenu;
class CWnd;

// Marks message handlers in class declarations.
#define afx_msg

// Notification codes of OnCmdMsg.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))
#define CN_EVENT ((UINT)(-2))

// Messages sent back to the child control that caused them come back at this offset.
#define WM_REFLECT_BASE 0xBC00

// What a handler is called with: the window message, or the command or notification.
struct AFX_MSGCALL {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  UINT nID = 0;
  UINT nCode = 0;
  void* pExtra = nullptr;  // CCmdUI* for updates, AFX_NOTIFY* for notifications
  LRESULT lResult = 0;     // the message's result, set by handlers that return one
};

// Calls one handler on a target; FALSE when the handler declined (the _EX forms).
typedef BOOL (*AFX_PMSG)(CCmdTarget* pTarget, AFX_MSGCALL& call);

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // window message, WM_COMMAND or WM_NOTIFY (+WM_REFLECT_BASE when reflected)
  UINT nCode;     // control notification code, CN_COMMAND or CN_UPDATE_COMMAND_UI
  UINT nID;       // first control or command id
  UINT nLastID;   // last id of a range
  AFX_PMSG pfn;   // null ends the table
  const UINT* pnRegMessage = nullptr;  // a registered message held in a variable
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// Filled by OnCmdMsg instead of calling the handler: who would handle a command.
struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget;
  AFX_PMSG pfn;
};

// The extra argument of WM_NOTIFY handlers.
struct AFX_NOTIFY {
  LRESULT* pResult;
  NMHDR* pNMHDR;
};

// The extra argument of reflected WM_CTLCOLOR handlers.
struct AFX_CTLCOLOR {
  HWND hWnd;
  HDC hDC;
  UINT nCtlType;
};

#define DECLARE_MESSAGE_MAP()                        \
 protected:                                          \
  static const AFX_MSGMAP* GetThisMessageMap();      \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                      \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                 \
    using ThisClass [[maybe_unused]] = theClass;                                    \
    using TheBaseClass = baseClass;                                                 \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                                          \
  {0, 0, 0, 0, nullptr, nullptr}                                                                   \
  }                                                                                                \
  ;                                                                                                \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};    \
  return &messageMap;                                                                              \
  }

// Finds the entry for a message, code and id in one table (null when there is none).
const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP_ENTRY* lpEntry, UINT nMsg, UINT nCode, UINT nID);

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
 public:
  CCmdTarget() = default;
  ~CCmdTarget() override = default;

  // Routes a command (nCode CN_COMMAND, CN_UPDATE_COMMAND_UI, or MAKELONG(code, WM_NOTIFY)
  // and the like) through this target's message map. With pHandlerInfo, only tells whether
  // a handler exists and fills it in.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

  void BeginWaitCursor();
  void EndWaitCursor();
  void RestoreWaitCursor();

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
};

// Lets a handler of a command update the interface element (menu item, button, bar pane)
// that would issue it.
class CCmdUI {
 public:
  CCmdUI() = default;
  virtual ~CCmdUI() = default;

  virtual void Enable(BOOL bOn = TRUE);
  virtual void SetCheck(int nCheck = 1);  // 0 unchecked, 1 checked, 2 indeterminate
  virtual void SetRadio(BOOL bOn = TRUE);
  virtual void SetText(LPCSTR lpszText);
  // The handler has done nothing: let the next command target answer.
  void ContinueRouting() { m_bContinueRouting = TRUE; }

  // Asks pTarget to update this element; with bDisableIfNoHndler an element that nobody
  // updates and nobody handles is disabled. TRUE when a handler updated it.
  BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

  UINT m_nID = 0;
  UINT m_nIndex = 0;        // menu item index
  CMenu* m_pMenu = nullptr;     // the menu of a menu item
  CMenu* m_pSubMenu = nullptr;  // the popup of a popup item
  CMenu* m_pParentMenu = nullptr;
  CWnd* m_pOther = nullptr;     // the window of a control or bar
  BOOL m_bEnableChanged = FALSE;
  BOOL m_bContinueRouting = FALSE;
  UINT m_nIndexMax = 0;
};

// ---- Helpers of the entry macros: each makes the function that calls one handler ----

template <class T>
struct AfxPmfTraits;
template <class C, class R, class... A>
struct AfxPmfTraits<R (C::*)(A...)> {
  using Class = C;
  using Result = R;
  using Args = std::tuple<A...>;
};
// The type of a handler's parameter I.
template <auto F, size_t I>
using AfxArg = std::tuple_element_t<I, typename AfxPmfTraits<decltype(F)>::Args>;
template <auto F>
inline typename AfxPmfTraits<decltype(F)>::Class* AfxTargetOf(CCmdTarget* p) {
  return static_cast<typename AfxPmfTraits<decltype(F)>::Class*>(p);
}

template <auto F>
BOOL AfxCall_Cmd(CCmdTarget* t, AFX_MSGCALL&) {
  (AfxTargetOf<F>(t)->*F)();
  return TRUE;
}
template <auto F>
BOOL AfxCall_CmdEx(CCmdTarget* t, AFX_MSGCALL& c) {
  return (AfxTargetOf<F>(t)->*F)(c.nID) ? TRUE : FALSE;
}
template <auto F>
BOOL AfxCall_CmdRange(CCmdTarget* t, AFX_MSGCALL& c) {
  (AfxTargetOf<F>(t)->*F)(c.nID);
  return TRUE;
}
template <auto F>
BOOL AfxCall_CmdUI(CCmdTarget* t, AFX_MSGCALL& c) {
  CCmdUI* ui = static_cast<CCmdUI*>(c.pExtra);
  ui->m_bContinueRouting = FALSE;
  (AfxTargetOf<F>(t)->*F)(ui);
  BOOL handled = !ui->m_bContinueRouting;
  ui->m_bContinueRouting = FALSE;
  return handled;
}
template <auto F>
BOOL AfxCall_CmdReflectEx(CCmdTarget* t, AFX_MSGCALL&) {
  return (AfxTargetOf<F>(t)->*F)() ? TRUE : FALSE;
}
template <auto F>
BOOL AfxCall_Notify(CCmdTarget* t, AFX_MSGCALL& c) {
  auto* n = static_cast<AFX_NOTIFY*>(c.pExtra);
  (AfxTargetOf<F>(t)->*F)(n->pNMHDR, n->pResult);
  return TRUE;
}
template <auto F>
BOOL AfxCall_NotifyEx(CCmdTarget* t, AFX_MSGCALL& c) {
  auto* n = static_cast<AFX_NOTIFY*>(c.pExtra);
  return (AfxTargetOf<F>(t)->*F)(c.nID, n->pNMHDR, n->pResult) ? TRUE : FALSE;
}
template <auto F>
BOOL AfxCall_NotifyRange(CCmdTarget* t, AFX_MSGCALL& c) {
  auto* n = static_cast<AFX_NOTIFY*>(c.pExtra);
  (AfxTargetOf<F>(t)->*F)(c.nID, n->pNMHDR, n->pResult);
  return TRUE;
}
template <auto F>
BOOL AfxCall_NotifyReflectEx(CCmdTarget* t, AFX_MSGCALL& c) {
  auto* n = static_cast<AFX_NOTIFY*>(c.pExtra);
  return (AfxTargetOf<F>(t)->*F)(n->pNMHDR, n->pResult) ? TRUE : FALSE;
}
// LRESULT OnMessage(WPARAM, LPARAM)
template <auto F>
BOOL AfxCall_Message(CCmdTarget* t, AFX_MSGCALL& c) {
  c.lResult = (AfxTargetOf<F>(t)->*F)(c.wParam, c.lParam);
  return TRUE;
}
// void OnThreadMessage(WPARAM, LPARAM)
template <auto F>
BOOL AfxCall_ThreadMessage(CCmdTarget* t, AFX_MSGCALL& c) {
  (AfxTargetOf<F>(t)->*F)(c.wParam, c.lParam);
  return TRUE;
}

#define QUELBO_MSG_ENTRY(msg, code, id, last, thunk) {(UINT)(msg), (UINT)(code), (UINT)(id), (UINT)(last), thunk, nullptr},

// ---- Commands ----
#define ON_COMMAND(id, memberFxn) QUELBO_MSG_ENTRY(WM_COMMAND, CN_COMMAND, id, id, &AfxCall_Cmd<&ThisClass::memberFxn>)
#define ON_COMMAND_EX(id, memberFxn) \
  QUELBO_MSG_ENTRY(WM_COMMAND, CN_COMMAND, id, id, &AfxCall_CmdEx<&ThisClass::memberFxn>)
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
  QUELBO_MSG_ENTRY(WM_COMMAND, CN_COMMAND, id, idLast, &AfxCall_CmdRange<&ThisClass::memberFxn>)
#define ON_COMMAND_EX_RANGE(id, idLast, memberFxn) \
  QUELBO_MSG_ENTRY(WM_COMMAND, CN_COMMAND, id, idLast, &AfxCall_CmdEx<&ThisClass::memberFxn>)
#define ON_UPDATE_COMMAND_UI(id, memberFxn) \
  QUELBO_MSG_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, id, &AfxCall_CmdUI<&ThisClass::memberFxn>)
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn) \
  QUELBO_MSG_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, idLast, &AfxCall_CmdUI<&ThisClass::memberFxn>)

// ---- Control notifications (WM_COMMAND from a control) ----
#define ON_CONTROL(wNotifyCode, id, memberFxn) \
  QUELBO_MSG_ENTRY(WM_COMMAND, (WORD)(wNotifyCode), id, id, &AfxCall_Cmd<&ThisClass::memberFxn>)
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn) \
  QUELBO_MSG_ENTRY(WM_COMMAND, (WORD)(wNotifyCode), id, idLast, &AfxCall_CmdRange<&ThisClass::memberFxn>)
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn) \
  QUELBO_MSG_ENTRY(WM_COMMAND + WM_REFLECT_BASE, (WORD)(wNotifyCode), 0, 0, &AfxCall_Cmd<&ThisClass::memberFxn>)
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn)                       \
  QUELBO_MSG_ENTRY(WM_COMMAND + WM_REFLECT_BASE, (WORD)(wNotifyCode), 0, 0, \
                   &AfxCall_CmdReflectEx<&ThisClass::memberFxn>)

// ---- WM_NOTIFY ----
#define ON_NOTIFY(wNotifyCode, id, memberFxn) \
  QUELBO_MSG_ENTRY(WM_NOTIFY, (WORD)(int)(wNotifyCode), id, id, &AfxCall_Notify<&ThisClass::memberFxn>)
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn) \
  QUELBO_MSG_ENTRY(WM_NOTIFY, (WORD)(int)(wNotifyCode), id, idLast, &AfxCall_NotifyRange<&ThisClass::memberFxn>)
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn) \
  QUELBO_MSG_ENTRY(WM_NOTIFY, (WORD)(int)(wNotifyCode), id, id, &AfxCall_NotifyEx<&ThisClass::memberFxn>)
#define ON_NOTIFY_EX_RANGE(wNotifyCode, id, idLast, memberFxn) \
  QUELBO_MSG_ENTRY(WM_NOTIFY, (WORD)(int)(wNotifyCode), id, idLast, &AfxCall_NotifyEx<&ThisClass::memberFxn>)
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn)                              \
  QUELBO_MSG_ENTRY(WM_NOTIFY + WM_REFLECT_BASE, (WORD)(int)(wNotifyCode), 0, 0, \
                   &AfxCall_Notify<&ThisClass::memberFxn>)
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn)                           \
  QUELBO_MSG_ENTRY(WM_NOTIFY + WM_REFLECT_BASE, (WORD)(int)(wNotifyCode), 0, 0, \
                   &AfxCall_NotifyReflectEx<&ThisClass::memberFxn>)

// ---- User-defined, registered and thread messages ----
#define ON_MESSAGE(message, memberFxn) QUELBO_MSG_ENTRY(message, 0, 0, 0, &AfxCall_Message<&ThisClass::memberFxn>)
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn) \
  {0xC000, 0, 0, 0, &AfxCall_Message<&ThisClass::memberFxn>, &(nMessageVariable)},
#define ON_THREAD_MESSAGE(message, memberFxn) \
  QUELBO_MSG_ENTRY(message, 0, 0, 0, &AfxCall_ThreadMessage<&ThisClass::memberFxn>)
#define ON_REGISTERED_THREAD_MESSAGE(nMessageVariable, memberFxn) \
  {0xC000, 0, 0, 0, &AfxCall_ThreadMessage<&ThisClass::memberFxn>, &(nMessageVariable)},

// ---- Control notification shorthands ----
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(0, id, memberFxn)
#define ON_BN_PAINT(id, memberFxn) ON_CONTROL(1, id, memberFxn)
#define ON_BN_HILITE(id, memberFxn) ON_CONTROL(2, id, memberFxn)
#define ON_BN_UNHILITE(id, memberFxn) ON_CONTROL(3, id, memberFxn)
#define ON_BN_DISABLE(id, memberFxn) ON_CONTROL(4, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(5, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(6, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(7, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(0x0100, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(0x0200, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(0x0300, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(0x0400, id, memberFxn)
#define ON_EN_ERRSPACE(id, memberFxn) ON_CONTROL(0x0500, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(0x0501, id, memberFxn)
#define ON_EN_HSCROLL(id, memberFxn) ON_CONTROL(0x0601, id, memberFxn)
#define ON_EN_VSCROLL(id, memberFxn) ON_CONTROL(0x0602, id, memberFxn)
#define ON_LBN_ERRSPACE(id, memberFxn) ON_CONTROL(-2, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(1, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(2, id, memberFxn)
#define ON_LBN_SELCANCEL(id, memberFxn) ON_CONTROL(3, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(4, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(5, id, memberFxn)
#define ON_CBN_ERRSPACE(id, memberFxn) ON_CONTROL(-1, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(1, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(2, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(3, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(4, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(5, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(6, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(7, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(8, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(9, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(10, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(0, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(1, id, memberFxn)
#define ON_STN_ENABLE(id, memberFxn) ON_CONTROL(2, id, memberFxn)
#define ON_STN_DISABLE(id, memberFxn) ON_CONTROL(3, id, memberFxn)
