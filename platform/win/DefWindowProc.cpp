// The default handling of messages that every window procedure falls back on.
#include <algorithm>
#include <cstring>

#include "platform/win/MenuInternal.h"

RECT QDefaultClientRect(DWORD style, DWORD exStyle, RECT r);
void QDefaultMinMax(QWnd* wnd, MINMAXINFO* mmi);
// Non-client area (NonClient.cpp).
LRESULT QNcHitTest(QWnd* wnd, POINT screen);
LRESULT QNcPaint(QWnd* wnd, HRGN region);
LRESULT QNcActivate(QWnd* wnd, bool active);
LRESULT QNcButtonDown(QWnd* wnd, UINT message, WPARAM hit, POINT screen);
LRESULT QSysCommand(QWnd* wnd, WPARAM cmd, LPARAM lParam);
LRESULT QSetCursorDefault(QWnd* wnd, WPARAM wParam, LPARAM lParam);
LRESULT QEraseBackground(QWnd* wnd, HDC hdc);
LRESULT QDefaultPaint(QWnd* wnd);
LRESULT QCtlColorDefault(UINT message, HDC hdc);

namespace {
// Kept per thread, as key messages go to the thread that owns the window. It is set by Alt's press
// and read at the release; any other key-down, or a WM_SYSCHAR, that reaches DefWindowProc in
// between clears it.
thread_local bool t_altAlone = false;
// F10's press reached default processing: its release opens the menu bar. A window that takes
// F10 itself (the page views' company information) keeps the bar shut.
thread_local bool t_f10Pressed = false;
}  // namespace

// A key between Alt's press and release (a hot key the input path ate included) means Alt was
// not pressed alone, so its release opens no menu.
void QForgetAltAlone() { t_altAlone = false; }

// An unknown handle gives 0 for every message. `keep` is held until the return because several
// cases go on using `wnd` after nested SendMessage or SetWindowPos calls, in which a handler may
// destroy the window.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  QWndPtr keep = QFindWnd(hwnd);
  if (!keep) return 0;
  QWnd* wnd = keep.get();
  switch (message) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) wnd->text = cs->lpszName;
      // Both scroll bars start with the range 0 to 100, so a program that never sets a range still
      // has a usable one.
      for (int bar = 0; bar < 2; ++bar) {
        wnd->scroll[bar].info.nMin = 0;
        wnd->scroll[bar].info.nMax = 100;
      }
      return TRUE;
    }
    // Both forms of lParam lead to one rectangle, which comes in as the window's and is rewritten
    // in place as the client area.
    case WM_NCCALCSIZE: {
      RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
      // Copied before the overwrite, since the menu bar's height depends on the full window width.
      // The bar cannot push the top past the bottom: with top 30, bottom 40 and a bar of 20, top
      // becomes 40 and the client area is empty.
      RECT window = *r;
      *r = QDefaultClientRect(wnd->style, wnd->exStyle, *r);
      // The menu bar sits under the caption.
      if (int bar = QMenuBarHeightFor(wnd, window.right - window.left)) r->top = std::min(r->top + bar, r->bottom);
      return 0;
    }
    case WM_NCHITTEST: return QNcHitTest(wnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT: return QNcPaint(wnd, reinterpret_cast<HRGN>(wParam));
    case WM_NCACTIVATE: return QNcActivate(wnd, wParam != 0);
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCLBUTTONUP:
      return QNcButtonDown(wnd, message, wParam, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    // Non-client mouse messages already carry screen coordinates, so lParam is passed on as it is;
    // WM_RBUTTONUP below has client coordinates and must convert them first.
    case WM_NCRBUTTONUP:
      if (wParam == HTCAPTION || wParam == HTSYSMENU)
        SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), lParam);
      return 0;
    case WM_RBUTTONUP: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(hwnd, &pt);
      SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(pt.x, pt.y));
      return 0;
    }
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
    case WM_HELP:
      // Children pass these up to their parent.
      if (!wnd->IsTopLevel() && (wnd->style & WS_CHILD)) return SendMessage(wnd->parent->hwnd, message, wParam, lParam);
      return 0;
    case WM_ERASEBKGND: return QEraseBackground(wnd, reinterpret_cast<HDC>(wParam));
    case WM_PAINT: return QDefaultPaint(wnd);
    case WM_SETTEXT: {
      auto* text = reinterpret_cast<LPCSTR>(lParam);
      wnd->text = text ? text : "";
      // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared;
      // a window with only a border has no caption to redraw.
      if ((wnd->style & WS_CAPTION) == WS_CAPTION) QRedrawFrame(wnd);
      if (wnd->IsTopLevel()) {
        extern void QTopLevelCaptionChanged(QWnd*);
        QTopLevelCaptionChanged(wnd);
      }
      return TRUE;
    }
    case WM_GETTEXT: {
      auto* buf = reinterpret_cast<LPSTR>(lParam);
      int size = static_cast<int>(wParam);
      if (!buf || size <= 0) return 0;
      // The buffer size counts the closing zero, the result does not: "Cancel" with a size of 5
      // copies "Canc" and returns 4.
      int n = std::min<int>(static_cast<int>(wnd->text.size()), size - 1);
      memcpy(buf, wnd->text.data(), n);
      buf[n] = 0;
      return n;
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(wnd->text.size());
    case WM_SETFONT:
      wnd->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(wnd->font);
    case WM_SETICON: {
      int i = wParam ? 1 : 0;
      // The previous icon is handed back and not destroyed here, so it remains the caller's
      // concern.
      HICON old = wnd->icons[i];
      wnd->icons[i] = reinterpret_cast<HICON>(lParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON: return reinterpret_cast<LRESULT>(wnd->icons[wParam ? 1 : 0]);
    // A window that wants to ask before closing must handle WM_CLOSE itself and not pass it on.
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
      return TRUE;
    case WM_WINDOWPOSCHANGING: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      // Track limits apply to real size changes of windows with a sizing frame or of plain
      // overlapped ones; minimised and maximised windows are left alone.
      if (!(wp->flags & SWP_NOSIZE) && !(wnd->style & (WS_MINIMIZE | WS_MAXIMIZE)) &&
          ((wnd->style & WS_THICKFRAME) || !(wnd->style & (WS_POPUP | WS_CHILD)))) {
        MINMAXINFO mmi{};
        // The defaults are filled in first, so a WM_GETMINMAXINFO handler need change only the
        // fields it cares about.
        QDefaultMinMax(wnd, &mmi);
        SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        // std::clamp requires low <= high, so a minimum above the maximum gives way: with minimum
        // 200, maximum 150 and cx 300, the width becomes 150.
        wp->cx = std::clamp<int>(wp->cx, std::min(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x), mmi.ptMaxTrackSize.x);
        wp->cy = std::clamp<int>(wp->cy, std::min(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y), mmi.ptMaxTrackSize.y);
      }
      return 0;
    }
    // WM_MOVE and WM_SIZE are sent from here, so a procedure that keeps this message to itself
    // gets neither from this path.
    case WM_WINDOWPOSCHANGED: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      // A reference, not a copy: WM_SIZE reports the client area as it stands after the WM_MOVE
      // handler has run.
      const RECT& rc = wnd->rcClient;
      if (!(wp->flags & kSwpNoClientMove)) SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(rc.left, rc.top));
      // A change of state sends WM_SIZE even when the client size stayed the same.
      if (!(wp->flags & kSwpNoClientSize) || (wp->flags & SWP_STATECHANGED)) {
        WPARAM type = (wnd->style & WS_MINIMIZE) ? SIZE_MINIMIZED : (wnd->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
        SendMessage(hwnd, WM_SIZE, type, MAKELPARAM(rc.right - rc.left, rc.bottom - rc.top));
      }
      return 0;
    }
    case WM_MOUSEACTIVATE:
      if ((wnd->style & WS_CHILD) && !wnd->IsTopLevel()) {
        // The parent is asked first, and a nonzero answer from it is final.
        LRESULT r = SendMessage(wnd->parent->hwnd, WM_MOUSEACTIVATE, wParam, lParam);
        if (r) return r;
      }
      return (LOWORD(lParam) == HTCAPTION && HIWORD(lParam) == WM_LBUTTONDOWN) ? MA_ACTIVATE : MA_ACTIVATE;
    case WM_SETCURSOR: return QSetCursorDefault(wnd, wParam, lParam);
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !(wnd->style & WS_MINIMIZE)) {
        HWND focus = GetFocus();
        // Focus already on a child of this window is left there.
        if (!focus || (focus != hwnd && !IsChild(hwnd, focus))) SetFocus(hwnd);
      }
      return 0;
    case WM_SYSCOMMAND: return QSysCommand(wnd, wParam, lParam);
    // Bit 30 of lParam marks auto-repeat. Alt's first press sets the flag, while a repeat only
    // keeps its value, so Alt, F, then a repeating Alt stays false.
    case WM_SYSKEYDOWN:
      // Alt pressed and released with no key between opens the menu bar.
      t_altAlone = wParam == VK_MENU ? !(lParam & (1 << 30)) || t_altAlone : false;
      // F10 arrives as a system key even without Alt, so the Alt bit is tested to leave Alt+F10
      // out.
      t_f10Pressed = wParam == VK_F10 && !(HIWORD(lParam) & KF_ALTDOWN);
      if (wParam == VK_F4 && (HIWORD(lParam) & KF_ALTDOWN)) {
        HWND top = GetAncestor(hwnd, GA_ROOT);
        // Posted, not sent, so the window is not destroyed while this key message is still being
        // handled.
        PostMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return 0;
    case WM_KEYDOWN:
      t_altAlone = false;
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if ((wParam == VK_MENU && t_altAlone) || (wParam == VK_F10 && t_f10Pressed)) {
        // Both flags are cleared before the command is sent, because key messages handled during
        // that call must not find them still set.
        t_altAlone = false;
        t_f10Pressed = false;
        SendMessage(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      if (wParam == VK_F10) t_f10Pressed = false;
      return 0;
    case WM_SYSCHAR:
      // Alt and a letter (or Alt+Space for the system menu) opens the menu it names.
      t_altAlone = false;
      if ((lParam & (1 << 29)) && wParam != VK_TAB && wParam != VK_ESCAPE && wParam != VK_RETURN)
        SendMessage(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
      return 0;
    case WM_SHOWWINDOW:
      // An owned pop-up goes with its owner when it is minimised and comes back, if it went
      // that way, when the owner is restored.
      if (lParam == SW_PARENTCLOSING && !wParam && (wnd->style & (WS_VISIBLE | WS_POPUP)) == (WS_VISIBLE | WS_POPUP)) {
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Hiding sends messages that may destroy the window, hence the check. The mark is set only
        // for a pop-up hidden here, so one the program had hidden itself stays hidden when the
        // owner returns.
        if (QLiveWnd(hwnd)) wnd->hiddenWithOwner = true;
      } else if (lParam == SW_PARENTOPENING && wParam && wnd->hiddenWithOwner && !(wnd->style & WS_VISIBLE)) {
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    case WM_CANCELMODE:
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_SETREDRAW:
      // Redrawing is switched through the visible style itself: off drops what was pending
      // and clears WS_VISIBLE; on sets it again and paints nothing by itself.
      wnd->redraw = wParam != 0;
      if (wParam) {
        // This also makes a window visible that was hidden before redrawing was switched off.
        wnd->style |= WS_VISIBLE;
      } else {
        RedrawWindow(hwnd, nullptr, nullptr, RDW_ALLCHILDREN | RDW_VALIDATE);
        wnd->style &= ~WS_VISIBLE;
      }
      return 0;
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
      // -1 tells the list box to carry out its own default action for the key.
      return -1;
    case WM_NOTIFYFORMAT: return 1;  // ANSI
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return QCtlColorDefault(message, reinterpret_cast<HDC>(wParam));
    // 0 claims no keys, so a dialog keeps Tab and the arrows for moving between controls.
    case WM_GETDLGCODE: return 0;
    case WM_PRINT:
    case WM_PRINTCLIENT:
      return 0;
    default:
      return 0;
  }
}
