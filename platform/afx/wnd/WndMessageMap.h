// The entry macros of the standard window messages (ON_WM_...) and of the messages that a
// parent reflects back to its controls (ON_WM_..._REFLECT). Each handler keeps the
// signature the class library gives it; objects passed to handlers (windows, device
// contexts, menus) are the permanent ones or temporary ones valid during the call.
#pragma once

#include <type_traits>

// Included by Wnd.h; CWnd is complete here.

template <class P>
P AfxWndArg(HWND h) {
  using T = std::remove_pointer_t<P>;
  // The handler's own parameter type picks the lookup: CWnd* uses the plain FromHandle(), while
  // CScrollBar* asks for FromHandleAs<CScrollBar>(). The test is made at compile time, so only the
  // chosen branch is instantiated.
  if constexpr (std::is_same_v<T, CWnd>)
    return CWnd::FromHandle(h);
  else
    return CWnd::FromHandleAs<T>(h);
}
// Wraps a GDI or menu handle in the class the handler names. P is given explicitly and H is
// deduced, so AfxObjArg<CDC*>(hdc) calls CDC::FromHandle(hdc).
template <class P, class H>
P AfxObjArg(H h) {
  return std::remove_pointer_t<P>::FromHandle(h);
}
// The casts to short keep coordinates left of or above the origin negative: a low word of 0xFFF6
// becomes -10, not 65526.
inline CPoint AfxPointArg(LPARAM l) { return CPoint((short)LOWORD(l), (short)HIWORD(l)); }

// Declares a thunk template named AfxMsg_<name> whose body sees `self` (the handler's
// object), `F` (the handler), `c` (the AFX_MSGCALL) and returns TRUE.
#define QUELBO_WM_THUNK(name, ...)                          \
  template <auto F>                                         \
  BOOL AfxMsg_##name(CCmdTarget* t, [[maybe_unused]] AFX_MSGCALL& c) { \
    [[maybe_unused]] auto* self = AfxTargetOf<F>(t);        \
    __VA_ARGS__;                                            \
    return TRUE;                                            \
  }

// In the short names, the l_ prefix means that the handler's result is stored in lResult; thunks
// without a result leave lResult as they found it, unless their body sets it. The rest of a short
// name tells which parameters are unpacked: v none, w wParam, l lParam. The handler is a template
// argument, so each one gets its own plain function whose address can go into a message map. The
// macro is variadic because the bodies contain commas.
QUELBO_WM_THUNK(v, (self->*F)())
QUELBO_WM_THUNK(l_v, c.lResult = (LRESULT)(self->*F)())
QUELBO_WM_THUNK(Create, c.lResult = (self->*F)(reinterpret_cast<LPCREATESTRUCT>(c.lParam)))
QUELBO_WM_THUNK(EraseBkgnd, c.lResult = (self->*F)(AfxObjArg<AfxArg<F, 0>>(reinterpret_cast<HDC>(c.wParam))))
QUELBO_WM_THUNK(Size, (self->*F)(UINT(c.wParam), int(LOWORD(c.lParam)), int(HIWORD(c.lParam))))
QUELBO_WM_THUNK(Sizing, (self->*F)(UINT(c.wParam), reinterpret_cast<LPRECT>(c.lParam)); c.lResult = TRUE)
QUELBO_WM_THUNK(Move, (self->*F)(int(short(LOWORD(c.lParam))), int(short(HIWORD(c.lParam)))))
QUELBO_WM_THUNK(Timer, (self->*F)(UINT_PTR(c.wParam)))
QUELBO_WM_THUNK(ww, (self->*F)(AfxArg<F, 0>(c.wParam), AfxArg<F, 1>(c.lParam)))
QUELBO_WM_THUNK(w, (self->*F)(AfxArg<F, 0>(c.wParam)))
QUELBO_WM_THUNK(l_w, c.lResult = (LRESULT)(self->*F)(AfxArg<F, 0>(c.wParam)))
QUELBO_WM_THUNK(l, (self->*F)(reinterpret_cast<AfxArg<F, 0>>(c.lParam)))
QUELBO_WM_THUNK(l_l, c.lResult = (LRESULT)(self->*F)(reinterpret_cast<AfxArg<F, 0>>(c.lParam)))
QUELBO_WM_THUNK(wp, (self->*F)(AfxArg<F, 0>(c.wParam), reinterpret_cast<AfxArg<F, 1>>(c.lParam)))
QUELBO_WM_THUNK(Activate, (self->*F)(UINT(LOWORD(c.wParam)), AfxWndArg<AfxArg<F, 1>>(reinterpret_cast<HWND>(c.lParam)),
                                     BOOL(HIWORD(c.wParam))))
QUELBO_WM_THUNK(MouseActivate,
                c.lResult = (self->*F)(AfxWndArg<AfxArg<F, 0>>(reinterpret_cast<HWND>(c.wParam)),
                                       UINT(LOWORD(c.lParam)), UINT(HIWORD(c.lParam))))
QUELBO_WM_THUNK(WndW, (self->*F)(AfxWndArg<AfxArg<F, 0>>(reinterpret_cast<HWND>(c.wParam))))
QUELBO_WM_THUNK(WndL, (self->*F)(AfxWndArg<AfxArg<F, 0>>(reinterpret_cast<HWND>(c.lParam))))
QUELBO_WM_THUNK(SetCursor, c.lResult = (self->*F)(AfxWndArg<AfxArg<F, 0>>(reinterpret_cast<HWND>(c.wParam)),
                                                 UINT(LOWORD(c.lParam)), UINT(HIWORD(c.lParam))))
QUELBO_WM_THUNK(NcHitTest, c.lResult = (self->*F)(AfxPointArg(c.lParam)))
QUELBO_WM_THUNK(NcCalcSize, (self->*F)(BOOL(c.wParam), reinterpret_cast<NCCALCSIZE_PARAMS*>(c.lParam)))
QUELBO_WM_THUNK(Mouse, (self->*F)(UINT(c.wParam), AfxPointArg(c.lParam)))
QUELBO_WM_THUNK(MouseWheel,
                c.lResult = (self->*F)(UINT(LOWORD(c.wParam)), short(HIWORD(c.wParam)), AfxPointArg(c.lParam)))
QUELBO_WM_THUNK(Key, (self->*F)(UINT(c.wParam), UINT(LOWORD(c.lParam)), UINT(HIWORD(c.lParam))))
QUELBO_WM_THUNK(Scroll, (self->*F)(UINT(LOWORD(c.wParam)), UINT(short(HIWORD(c.wParam))),
                                   AfxWndArg<AfxArg<F, 2>>(reinterpret_cast<HWND>(c.lParam))))
QUELBO_WM_THUNK(CtlColor,
                c.lResult = reinterpret_cast<LRESULT>((self->*F)(
                    AfxObjArg<AfxArg<F, 0>>(reinterpret_cast<HDC>(c.wParam)),
                    AfxWndArg<AfxArg<F, 1>>(reinterpret_cast<HWND>(c.lParam)), UINT(c.message - WM_CTLCOLORMSGBOX))))
QUELBO_WM_THUNK(Owner, (self->*F)(int(c.wParam), reinterpret_cast<AfxArg<F, 1>>(c.lParam)); c.lResult = TRUE)
QUELBO_WM_THUNK(CompareItem,
                c.lResult = (self->*F)(int(c.wParam), reinterpret_cast<LPCOMPAREITEMSTRUCT>(c.lParam)))
QUELBO_WM_THUNK(ToItem, c.lResult = (self->*F)(UINT(LOWORD(c.wParam)),
                                              AfxWndArg<AfxArg<F, 1>>(reinterpret_cast<HWND>(c.lParam)),
                                              UINT(HIWORD(c.wParam))))
QUELBO_WM_THUNK(ContextMenu,
                (self->*F)(AfxWndArg<AfxArg<F, 0>>(reinterpret_cast<HWND>(c.wParam)), AfxPointArg(c.lParam)))
QUELBO_WM_THUNK(InitMenu, (self->*F)(AfxObjArg<AfxArg<F, 0>>(reinterpret_cast<HMENU>(c.wParam))))
QUELBO_WM_THUNK(InitMenuPopup, (self->*F)(AfxObjArg<AfxArg<F, 0>>(reinterpret_cast<HMENU>(c.wParam)),
                                          UINT(LOWORD(c.lParam)), BOOL(HIWORD(c.lParam))))
QUELBO_WM_THUNK(MenuSelect,
                (self->*F)(UINT(LOWORD(c.wParam)), UINT(HIWORD(c.wParam)), reinterpret_cast<HMENU>(c.lParam)))
QUELBO_WM_THUNK(MenuChar, c.lResult = (self->*F)(UINT(LOWORD(c.wParam)), UINT(HIWORD(c.wParam)),
                                                AfxObjArg<AfxArg<F, 2>>(reinterpret_cast<HMENU>(c.lParam))))
QUELBO_WM_THUNK(EnterIdle, (self->*F)(UINT(c.wParam), AfxWndArg<AfxArg<F, 1>>(reinterpret_cast<HWND>(c.lParam))))
QUELBO_WM_THUNK(ParentNotify, (self->*F)(UINT(LOWORD(c.wParam)), c.lParam))
QUELBO_WM_THUNK(CopyData, c.lResult = (self->*F)(AfxWndArg<AfxArg<F, 0>>(reinterpret_cast<HWND>(c.wParam)),
                                                reinterpret_cast<COPYDATASTRUCT*>(c.lParam)))
QUELBO_WM_THUNK(SysCommand, (self->*F)(UINT(c.wParam), c.lParam))
QUELBO_WM_THUNK(Style, (self->*F)(int(c.wParam), reinterpret_cast<LPSTYLESTRUCT>(c.lParam)))
// Reflected messages.
QUELBO_WM_THUNK(ScrollReflect, (self->*F)(UINT(LOWORD(c.wParam)), UINT(short(HIWORD(c.wParam)))))
QUELBO_WM_THUNK(ToItemReflect, c.lResult = (self->*F)(UINT(LOWORD(c.wParam)), UINT(HIWORD(c.wParam))))
QUELBO_WM_THUNK(OwnerReflect, (self->*F)(reinterpret_cast<AfxArg<F, 0>>(c.lParam)); c.lResult = TRUE)
QUELBO_WM_THUNK(CompareItemReflect, c.lResult = (self->*F)(reinterpret_cast<LPCOMPAREITEMSTRUCT>(c.lParam)))

// A reflected WM_CTLCOLOR handler that returns no brush leaves the message to the parent.
template <auto F>
BOOL AfxMsg_CtlColorReflect(CCmdTarget* t, AFX_MSGCALL& c) {
  // In the reflected form lParam points to an AFX_CTLCOLOR, not to a window, so the sender must
  // pack the DC and type that way. The unreflected thunk computes the type from the message
  // instead: WM_CTLCOLORSTATIC 0x0138 less WM_CTLCOLORMSGBOX 0x0132 gives 6, CTLCOLOR_STATIC.
  auto* ctl = reinterpret_cast<AFX_CTLCOLOR*>(c.lParam);
  // No window is passed, because the handler's object is itself the control being coloured.
  HBRUSH hbr = (AfxTargetOf<F>(t)->*F)(AfxObjArg<AfxArg<F, 0>>(ctl->hDC), ctl->nCtlType);
  if (!hbr) return FALSE;
  // Stored only for a real brush; on the FALSE path lResult stays untouched for whoever handles
  // the message next.
  c.lResult = reinterpret_cast<LRESULT>(hbr);
  return TRUE;
}

// The class using an entry must have ThisClass in scope and a handler of exactly this name. The
// name must not be overloaded, since the thunk's auto parameter could not then be deduced.
#define QUELBO_ON_WM(msg, thunk, fn) QUELBO_MSG_ENTRY(msg, 0, 0, 0, &AfxMsg_##thunk<&ThisClass::fn>)

// The handler's int becomes the message result, so -1 makes window creation fail.
#define ON_WM_CREATE() QUELBO_ON_WM(WM_CREATE, Create, OnCreate)
// Shares the thunk of WM_CREATE, but the result reads differently: here FALSE (0) stops the
// creation, whereas 0 from OnCreate lets it go on.
#define ON_WM_NCCREATE() QUELBO_ON_WM(WM_NCCREATE, Create, OnNcCreate)
#define ON_WM_DESTROY() QUELBO_ON_WM(WM_DESTROY, v, OnDestroy)
#define ON_WM_NCDESTROY() QUELBO_ON_WM(WM_NCDESTROY, v, OnNcDestroy)
#define ON_WM_CLOSE() QUELBO_ON_WM(WM_CLOSE, v, OnClose)
#define ON_WM_PAINT() QUELBO_ON_WM(WM_PAINT, v, OnPaint)
#define ON_WM_NCPAINT() QUELBO_ON_WM(WM_NCPAINT, v, OnNcPaint)
#define ON_WM_ERASEBKGND() QUELBO_ON_WM(WM_ERASEBKGND, EraseBkgnd, OnEraseBkgnd)
// Width and height are unsigned words: lParam 0x02BC03E8 arrives as 1000 by 700.
#define ON_WM_SIZE() QUELBO_ON_WM(WM_SIZE, Size, OnSize)
// The handler changes the rectangle in place; the thunk then sets lResult to TRUE, replacing any
// result set during the call.
#define ON_WM_SIZING() QUELBO_ON_WM(WM_SIZING, Sizing, OnSizing)
// Unlike the size, the position is signed: a low word of 0xFF9C gives x = -100.
#define ON_WM_MOVE() QUELBO_ON_WM(WM_MOVE, Move, OnMove)
#define ON_WM_MOVING() QUELBO_ON_WM(WM_MOVING, Sizing, OnMoving)
// The ID keeps its full pointer width, so a timer may use an address as its ID.
#define ON_WM_TIMER() QUELBO_ON_WM(WM_TIMER, Timer, OnTimer)
// Both values are converted to the types the handler itself declares, which lets WM_ACTIVATEAPP
// share this thunk.
#define ON_WM_SHOWWINDOW() QUELBO_ON_WM(WM_SHOWWINDOW, ww, OnShowWindow)
// wParam carries two values: 0x00010002 means state 2 with the minimized flag set.
#define ON_WM_ACTIVATE() QUELBO_ON_WM(WM_ACTIVATE, Activate, OnActivate)
#define ON_WM_ACTIVATEAPP() QUELBO_ON_WM(WM_ACTIVATEAPP, ww, OnActivateApp)
// lParam 0x02010001 arrives as hit-test code 1 (HTCLIENT) and mouse message 0x0201
// (WM_LBUTTONDOWN).
#define ON_WM_MOUSEACTIVATE() QUELBO_ON_WM(WM_MOUSEACTIVATE, MouseActivate, OnMouseActivate)
#define ON_WM_SETFOCUS() QUELBO_ON_WM(WM_SETFOCUS, WndW, OnSetFocus)
#define ON_WM_KILLFOCUS() QUELBO_ON_WM(WM_KILLFOCUS, WndW, OnKillFocus)
#define ON_WM_ENABLE() QUELBO_ON_WM(WM_ENABLE, w, OnEnable)
#define ON_WM_SETCURSOR() QUELBO_ON_WM(WM_SETCURSOR, SetCursor, OnSetCursor)
#define ON_WM_NCHITTEST() QUELBO_ON_WM(WM_NCHITTEST, NcHitTest, OnNcHitTest)
// The pointer has the same type in both cases, but when the first argument is FALSE the system
// passes just a RECT. A handler may then touch only rgrc[0].
#define ON_WM_NCCALCSIZE() QUELBO_ON_WM(WM_NCCALCSIZE, NcCalcSize, OnNcCalcSize)
#define ON_WM_NCACTIVATE() QUELBO_ON_WM(WM_NCACTIVATE, l_w, OnNcActivate)
// For the non-client mouse messages the thunk's first value is a hit-test code and the point is in
// screen coordinates.
#define ON_WM_NCMOUSEMOVE() QUELBO_ON_WM(WM_NCMOUSEMOVE, Mouse, OnNcMouseMove)
#define ON_WM_NCLBUTTONDOWN() QUELBO_ON_WM(WM_NCLBUTTONDOWN, Mouse, OnNcLButtonDown)
#define ON_WM_NCLBUTTONUP() QUELBO_ON_WM(WM_NCLBUTTONUP, Mouse, OnNcLButtonUp)
#define ON_WM_NCLBUTTONDBLCLK() QUELBO_ON_WM(WM_NCLBUTTONDBLCLK, Mouse, OnNcLButtonDblClk)
#define ON_WM_NCRBUTTONDOWN() QUELBO_ON_WM(WM_NCRBUTTONDOWN, Mouse, OnNcRButtonDown)
#define ON_WM_NCRBUTTONUP() QUELBO_ON_WM(WM_NCRBUTTONUP, Mouse, OnNcRButtonUp)
#define ON_WM_NCRBUTTONDBLCLK() QUELBO_ON_WM(WM_NCRBUTTONDBLCLK, Mouse, OnNcRButtonDblClk)
#define ON_WM_NCMBUTTONDOWN() QUELBO_ON_WM(WM_NCMBUTTONDOWN, Mouse, OnNcMButtonDown)
#define ON_WM_NCMBUTTONUP() QUELBO_ON_WM(WM_NCMBUTTONUP, Mouse, OnNcMButtonUp)
#define ON_WM_NCMBUTTONDBLCLK() QUELBO_ON_WM(WM_NCMBUTTONDBLCLK, Mouse, OnNcMButtonDblClk)
// Same thunk as the non-client messages, but here the first value holds the key and button flags
// and the point is in client coordinates.
#define ON_WM_MOUSEMOVE() QUELBO_ON_WM(WM_MOUSEMOVE, Mouse, OnMouseMove)
#define ON_WM_LBUTTONDOWN() QUELBO_ON_WM(WM_LBUTTONDOWN, Mouse, OnLButtonDown)
#define ON_WM_LBUTTONUP() QUELBO_ON_WM(WM_LBUTTONUP, Mouse, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() QUELBO_ON_WM(WM_LBUTTONDBLCLK, Mouse, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() QUELBO_ON_WM(WM_RBUTTONDOWN, Mouse, OnRButtonDown)
#define ON_WM_RBUTTONUP() QUELBO_ON_WM(WM_RBUTTONUP, Mouse, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() QUELBO_ON_WM(WM_RBUTTONDBLCLK, Mouse, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() QUELBO_ON_WM(WM_MBUTTONDOWN, Mouse, OnMButtonDown)
#define ON_WM_MBUTTONUP() QUELBO_ON_WM(WM_MBUTTONUP, Mouse, OnMButtonUp)
#define ON_WM_MBUTTONDBLCLK() QUELBO_ON_WM(WM_MBUTTONDBLCLK, Mouse, OnMButtonDblClk)
// The distance is signed: a high word of 0xFF88 gives -120, one notch towards the user. The point
// is in screen coordinates, unlike that of the other client mouse messages.
#define ON_WM_MOUSEWHEEL() QUELBO_ON_WM(WM_MOUSEWHEEL, MouseWheel, OnMouseWheel)
// Hover and leave messages arrive only after the window has asked for them with TrackMouseEvent(),
// and each request serves once.
#define ON_WM_MOUSEHOVER() QUELBO_ON_WM(WM_MOUSEHOVER, Mouse, OnMouseHover)
#define ON_WM_MOUSELEAVE() QUELBO_ON_WM(WM_MOUSELEAVE, v, OnMouseLeave)
// lParam is split into repeat count and flags: 0x001E0001 gives a count of 1 and flags 0x001E,
// with the scan code in the low byte.
#define ON_WM_KEYDOWN() QUELBO_ON_WM(WM_KEYDOWN, Key, OnKeyDown)
#define ON_WM_KEYUP() QUELBO_ON_WM(WM_KEYUP, Key, OnKeyUp)
#define ON_WM_CHAR() QUELBO_ON_WM(WM_CHAR, Key, OnChar)
#define ON_WM_DEADCHAR() QUELBO_ON_WM(WM_DEADCHAR, Key, OnDeadChar)
#define ON_WM_SYSKEYDOWN() QUELBO_ON_WM(WM_SYSKEYDOWN, Key, OnSysKeyDown)
#define ON_WM_SYSKEYUP() QUELBO_ON_WM(WM_SYSKEYUP, Key, OnSysKeyUp)
#define ON_WM_SYSCHAR() QUELBO_ON_WM(WM_SYSCHAR, Key, OnSysChar)
// The command is passed unmasked, and the system uses its low four bits. A handler must compare
// (nID & 0xFFF0): 0xF012 then matches SC_MOVE, 0xF010.
#define ON_WM_SYSCOMMAND() QUELBO_ON_WM(WM_SYSCOMMAND, SysCommand, OnSysCommand)
// The position is only 16 bits wide and is sign-extended, so 0xFFFF arrives as 0xFFFFFFFF. For
// longer ranges the handler has to ask the scroll bar itself.
#define ON_WM_HSCROLL() QUELBO_ON_WM(WM_HSCROLL, Scroll, OnHScroll)
#define ON_WM_VSCROLL() QUELBO_ON_WM(WM_VSCROLL, Scroll, OnVScroll)
// One entry for every WM_CTLCOLOR... message; the handler gets the control type.
#define ON_WM_CTLCOLOR() QUELBO_ON_WM(WM_CTLCOLOR, CtlColor, OnCtlColor)
// The structure type comes from the handler's second parameter, so drawing, measuring and deleting
// share one thunk. It answers TRUE whatever the handler does.
#define ON_WM_DRAWITEM() QUELBO_ON_WM(WM_DRAWITEM, Owner, OnDrawItem)
#define ON_WM_MEASUREITEM() QUELBO_ON_WM(WM_MEASUREITEM, Owner, OnMeasureItem)
// Needs a thunk of its own because the result is the sort order; a fixed TRUE would place the
// first item after the second every time.
#define ON_WM_COMPAREITEM() QUELBO_ON_WM(WM_COMPAREITEM, CompareItem, OnCompareItem)
#define ON_WM_DELETEITEM() QUELBO_ON_WM(WM_DELETEITEM, Owner, OnDeleteItem)
// wParam 0x00030041 arrives as character 0x41 and caret position 3. The result tells the list box
// what to do: -1 asks for its default action, -2 for none, and an index for the default action on
// that item.
#define ON_WM_CHARTOITEM() QUELBO_ON_WM(WM_CHARTOITEM, ToItem, OnCharToItem)
#define ON_WM_VKEYTOITEM() QUELBO_ON_WM(WM_VKEYTOITEM, ToItem, OnVKeyToItem)
// The handler answers by editing the structure in place; no result is stored.
#define ON_WM_GETMINMAXINFO() QUELBO_ON_WM(WM_GETMINMAXINFO, l, OnGetMinMaxInfo)
#define ON_WM_WINDOWPOSCHANGING() QUELBO_ON_WM(WM_WINDOWPOSCHANGING, l, OnWindowPosChanging)
#define ON_WM_WINDOWPOSCHANGED() QUELBO_ON_WM(WM_WINDOWPOSCHANGED, l, OnWindowPosChanged)
// When the menu is called up from the keyboard the point is (-1, -1), so a handler has to choose a
// position itself.
#define ON_WM_CONTEXTMENU() QUELBO_ON_WM(WM_CONTEXTMENU, ContextMenu, OnContextMenu)
#define ON_WM_INITMENU() QUELBO_ON_WM(WM_INITMENU, InitMenu, OnInitMenu)
// The high word of lParam becomes the window-menu flag on which CWnd::OnInitMenuPopup() stops
// early.
#define ON_WM_INITMENUPOPUP() QUELBO_ON_WM(WM_INITMENUPOPUP, InitMenuPopup, OnInitMenuPopup)
// When a menu closes, the flags arrive as 0xFFFF with a null menu. They are widened without sign,
// so compare with 0xFFFF, not UINT(-1).
#define ON_WM_MENUSELECT() QUELBO_ON_WM(WM_MENUSELECT, MenuSelect, OnMenuSelect)
// The result carries an action in its high word and an item position in its low word, so the
// handler has to return a full LRESULT.
#define ON_WM_MENUCHAR() QUELBO_ON_WM(WM_MENUCHAR, MenuChar, OnMenuChar)
#define ON_WM_ENTERMENULOOP() QUELBO_ON_WM(WM_ENTERMENULOOP, w, OnEnterMenuLoop)
#define ON_WM_EXITMENULOOP() QUELBO_ON_WM(WM_EXITMENULOOP, w, OnExitMenuLoop)
#define ON_WM_ENTERIDLE() QUELBO_ON_WM(WM_ENTERIDLE, EnterIdle, OnEnterIdle)
// The other window comes from lParam here, not from wParam as in the focus messages; it is the one
// gaining the capture.
#define ON_WM_CAPTURECHANGED() QUELBO_ON_WM(WM_CAPTURECHANGED, WndL, OnCaptureChanged)
#define ON_WM_GETDLGCODE() QUELBO_ON_WM(WM_GETDLGCODE, l_v, OnGetDlgCode)
#define ON_WM_SETTINGCHANGE() QUELBO_ON_WM(WM_SETTINGCHANGE, wp, OnSettingChange)
#define ON_WM_SYSCOLORCHANGE() QUELBO_ON_WM(WM_SYSCOLORCHANGE, v, OnSysColorChange)
// Only the low word of wParam, the event, is passed on; the child's ID in the high word is
// dropped.
#define ON_WM_PARENTNOTIFY() QUELBO_ON_WM(WM_PARENTNOTIFY, ParentNotify, OnParentNotify)
// The message is WM_HELP, although the macro and handler are named after its HELPINFO structure.
#define ON_WM_HELPINFO() QUELBO_ON_WM(WM_HELP, l_l, OnHelpInfo)
// The data belongs to the sender and is valid only during the call, so a handler must copy what it
// wants to keep.
#define ON_WM_COPYDATA() QUELBO_ON_WM(WM_COPYDATA, CopyData, OnCopyData)
#define ON_WM_QUERYENDSESSION() QUELBO_ON_WM(WM_QUERYENDSESSION, l_v, OnQueryEndSession)
#define ON_WM_ENDSESSION() QUELBO_ON_WM(WM_ENDSESSION, w, OnEndSession)
#define ON_WM_CANCELMODE() QUELBO_ON_WM(WM_CANCELMODE, v, OnCancelMode)
#define ON_WM_ENTERSIZEMOVE() QUELBO_ON_WM(WM_ENTERSIZEMOVE, v, OnEnterSizeMove)
#define ON_WM_EXITSIZEMOVE() QUELBO_ON_WM(WM_EXITSIZEMOVE, v, OnExitSizeMove)
// The first value is GWL_STYLE or GWL_EXSTYLE, both negative, hence the conversion to int. While
// the style is changing, the handler may still alter styleNew.
#define ON_WM_STYLECHANGING() QUELBO_ON_WM(WM_STYLECHANGING, Style, OnStyleChanging)
#define ON_WM_STYLECHANGED() QUELBO_ON_WM(WM_STYLECHANGED, Style, OnStyleChanged)
// This handler returns a handle, not a number; the C-style cast in l_v accepts both.
#define ON_WM_QUERYDRAGICON() QUELBO_ON_WM(WM_QUERYDRAGICON, l_v, OnQueryDragIcon)
#define ON_WM_CHILDACTIVATE() QUELBO_ON_WM(WM_CHILDACTIVATE, v, OnChildActivate)
#define ON_WM_TIMECHANGE() QUELBO_ON_WM(WM_TIMECHANGE, v, OnTimeChange)
#define ON_WM_FONTCHANGE() QUELBO_ON_WM(WM_FONTCHANGE, v, OnFontChange)
// The window is the one that caused the change and may be this very window. Realizing a palette in
// that case would set off the message again.
#define ON_WM_PALETTECHANGED() QUELBO_ON_WM(WM_PALETTECHANGED, WndW, OnPaletteChanged)
#define ON_WM_QUERYNEWPALETTE() QUELBO_ON_WM(WM_QUERYNEWPALETTE, l_v, OnQueryNewPalette)

// Reflected to the control that caused them; the handler names are the class library's.
#define QUELBO_ON_REFLECT(msg, thunk, fn) QUELBO_MSG_ENTRY((msg) + WM_REFLECT_BASE, 0, 0, 0, &AfxMsg_##thunk<&ThisClass::fn>)
// WM_REFLECT_BASE keeps this entry apart from ON_WM_CTLCOLOR, so a control can colour itself and
// still answer for its own children.
#define ON_WM_CTLCOLOR_REFLECT() QUELBO_ON_REFLECT(WM_CTLCOLOR, CtlColorReflect, CtlColor)
#define ON_WM_DRAWITEM_REFLECT() QUELBO_ON_REFLECT(WM_DRAWITEM, OwnerReflect, DrawItem)
#define ON_WM_MEASUREITEM_REFLECT() QUELBO_ON_REFLECT(WM_MEASUREITEM, OwnerReflect, MeasureItem)
#define ON_WM_DELETEITEM_REFLECT() QUELBO_ON_REFLECT(WM_DELETEITEM, OwnerReflect, DeleteItem)
#define ON_WM_COMPAREITEM_REFLECT() QUELBO_ON_REFLECT(WM_COMPAREITEM, CompareItemReflect, CompareItem)
// The scroll bar argument is left out, since the handler's object is the control itself.
#define ON_WM_HSCROLL_REFLECT() QUELBO_ON_REFLECT(WM_HSCROLL, ScrollReflect, HScroll)
#define ON_WM_VSCROLL_REFLECT() QUELBO_ON_REFLECT(WM_VSCROLL, ScrollReflect, VScroll)
#define ON_WM_CHARTOITEM_REFLECT() QUELBO_ON_REFLECT(WM_CHARTOITEM, ToItemReflect, CharToItem)
#define ON_WM_VKEYTOITEM_REFLECT() QUELBO_ON_REFLECT(WM_VKEYTOITEM, ToItemReflect, VKeyToItem)
// Uses the same thunk as the unreflected message, so the child's ID is dropped here too.
#define ON_WM_PARENTNOTIFY_REFLECT() QUELBO_ON_REFLECT(WM_PARENTNOTIFY, ParentNotify, ParentNotify)
