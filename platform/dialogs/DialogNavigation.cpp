// Keyboard navigation in dialogs: Tab, arrows in groups, Enter, Esc and mnemonics.
#include <cctype>
#include <string>
#include <vector>

#include "platform/base/Mbcs.h"
#include "platform/dialogs/DialogApi.h"
#include "platform/dialogs/DialogInternal.h"
#include "platform/win/Input.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

namespace {

LRESULT NavDlgCode(HWND hwnd, LPMSG msg = nullptr) {
  return hwnd ? SendMessage(hwnd, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg)) : 0;
}

// Controls of the dialog in tab order, going into control parents.
void Controls(HWND parent, std::vector<HWND>& out) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (GetWindowLong(c, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) {
      if (IsWindowVisible(c) && IsWindowEnabled(c)) Controls(c, out);
      continue;
    }
    out.push_back(c);
  }
}

// The character after a single '&' of a control text, folded to upper case; 0 if none.
int Mnemonic(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '&') {
      if (i + 1 >= text.size()) return 0;
      unsigned char n = static_cast<unsigned char>(text[i + 1]);
      if (n == '&') {
        ++i;
        continue;
      }
      return n < 0x80 ? toupper(n) : 0;
    }
    if (IsDBCSLeadByte(c) && i + 1 < text.size()) ++i;
  }
  return 0;
}

bool Usable(HWND c) { return IsWindowVisible(c) && IsWindowEnabled(c); }

// Dialogs answer DM_GETDEFID and keep a default push button; any other window holding
// controls may use WM_USER for its own purposes, so it is asked nothing.
bool IsDialog(HWND hwnd) { return QFindDialogState(hwnd) != nullptr; }

void FocusControl(HWND dialog, HWND control) {
  if (!control) return;
  if (IsDialog(dialog)) {
    QSetDialogFocus(dialog, control);
    return;
  }
  SetFocus(control);
  if (NavDlgCode(control) & DLGC_HASSETSEL) SendMessage(control, EM_SETSEL, 0, -1);
}

// Alt+letter, or the letter where the focused control takes no characters: the control
// that shows it. A label passes it to the next control that takes the focus.
bool HandleMnemonic(HWND dialog, int ch) {
  ch = toupper(ch & 0xFF);
  if (ch <= ' ' || ch >= 0x80) return false;
  std::vector<HWND> list;
  Controls(dialog, list);
  if (list.empty()) return false;
  HWND focus = GetFocus();
  size_t start = 0;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == focus) start = i + 1;
  for (size_t k = 0; k < list.size(); ++k) {
    HWND c = list[(start + k) % list.size()];
    LRESULT code = NavDlgCode(c);
    if ((code & DLGC_STATIC) && (GetWindowLong(c, GWL_STYLE) & SS_NOPREFIX)) continue;
    char buf[256];
    GetWindowText(c, buf, sizeof buf);
    if (Mnemonic(buf) != ch) continue;
    if (code & DLGC_STATIC) {
      if (!IsWindowVisible(c)) continue;
      // The control after the label takes it.
      size_t at = (start + k) % list.size();
      for (size_t j = 1; j < list.size(); ++j) {
        HWND n = list[(at + j) % list.size()];
        LRESULT ncode = NavDlgCode(n);
        if (ncode & DLGC_STATIC || !Usable(n)) continue;
        FocusControl(dialog, n);
        if (ncode & DLGC_BUTTON) SendMessage(n, BM_CLICK, 0, 0);
        break;
      }
      return true;
    }
    if (!Usable(c)) continue;
    if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
      SendMessage(c, BM_CLICK, 0, 0);
    } else {
      FocusControl(dialog, c);
      if (code & DLGC_BUTTON) SendMessage(c, BM_CLICK, 0, 0);
    }
    return true;
  }
  return false;
}

}  // namespace

// The keyboard interface of dialogs and of any window holding controls.
BOOL IsDialogMessage(HWND dialog, LPMSG msg) {
  if (!msg || !dialog || !IsWindow(dialog)) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  switch (msg->message) {
    case WM_KEYDOWN: {
      LRESULT code = NavDlgCode(msg->hwnd, msg);
      if (code & DLGC_WANTMESSAGE) break;
      switch (msg->wParam) {
        case VK_TAB:
          if (code & DLGC_WANTTAB) break;
          if (IsDialog(dialog)) {
            SendMessage(dialog, WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0, 0);
          } else {
            HWND focus = GetFocus();
            FocusControl(dialog, GetNextDlgTabItem(dialog, focus && IsChild(dialog, focus) ? focus : nullptr,
                                                   GetKeyState(VK_SHIFT) < 0));
          }
          return TRUE;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN: {
          if (code & DLGC_WANTARROWS) break;
          HWND focus = GetFocus();
          HWND next = GetNextDlgGroupItem(dialog, focus, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
          if (next && next != focus) {
            FocusControl(dialog, next);
            // Moving onto an automatic radio button checks it.
            if ((NavDlgCode(next) & DLGC_RADIOBUTTON) && (GetWindowLong(next, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
              SendMessage(next, BM_CLICK, 0, 0);
          }
          return TRUE;
        }
        case VK_RETURN: {
          HWND focus = GetFocus();
          int id;
          HWND button;
          if (focus && IsChild(dialog, focus) && (NavDlgCode(focus) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
            button = focus;
            id = GetDlgCtrlID(focus);
          } else {
            LRESULT def = IsDialog(dialog) ? SendMessage(dialog, DM_GETDEFID, 0, 0) : 0;
            id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
            button = GetDlgItem(dialog, id);
          }
          if (button && !IsWindowEnabled(button)) return TRUE;
          SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
          return TRUE;
        }
        case VK_ESCAPE: {
          HWND button = GetDlgItem(dialog, IDCANCEL);
          if (button && !IsWindowEnabled(button)) return TRUE;
          SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(button));
          return TRUE;
        }
        default:
          break;
      }
      break;
    }
    case WM_CHAR: {
      LRESULT code = NavDlgCode(msg->hwnd, msg);
      if (code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE)) break;
      // Tab, Enter and Esc were handled as keys.
      if (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 0x1B) return TRUE;
      if (HandleMnemonic(dialog, static_cast<int>(msg->wParam))) return TRUE;
      break;
    }
    case WM_SYSCHAR:
      if (HandleMnemonic(dialog, static_cast<int>(msg->wParam))) return TRUE;
      break;
    default:
      break;
  }
  TranslateMessage(msg);
  DispatchMessage(msg);
  return TRUE;
}

BOOL QIsDialogMessage(HWND dialog, LPMSG msg) { return IsDialogMessage(dialog, msg); }
