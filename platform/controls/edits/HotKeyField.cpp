// The "msctls_hotkey32" class: a field that takes one key combination as typed. A key
// pressed with Ctrl, Shift or Alt held becomes the hot key with those modifiers; the
// modifiers alone show what is being typed; Backspace clears the field. The field shows the
// combination as text ("Ctrl + F11"), which is also its window text, and tells the parent
// of every change with EN_CHANGE. HKM_SETRULES makes some combinations take other
// modifiers instead.
#include <string>

#include "platform/controls/basic/ControlUtil.h"
#include "platform/controls/edits/HotKeyDefs.h"

// Named apart from the other controls' helpers, which share unity batches with these.
namespace qhotkey {

struct HotKeyState {
  BYTE vk = 0;
  BYTE mods = 0;         // HOTKEYF_ flags of the stored key
  BYTE typingMods = 0;   // modifiers shown while they are held without a key
  WORD invalid = 0;      // HKCOMB_ combinations refused
  BYTE replacement = 0;  // the flags used for a refused combination
  HFONT font = nullptr;
  bool focused = false;
};

BYTE HeldModifiers() {
  BYTE mods = 0;
  if (GetKeyState(VK_SHIFT) < 0) mods |= HOTKEYF_SHIFT;
  if (GetKeyState(VK_CONTROL) < 0) mods |= HOTKEYF_CONTROL;
  if (GetKeyState(VK_MENU) < 0) mods |= HOTKEYF_ALT;
  return mods;
}

// The HKCOMB_ bit of a set of modifiers.
WORD CombinationOf(BYTE mods) {
  switch (mods & (HOTKEYF_SHIFT | HOTKEYF_CONTROL | HOTKEYF_ALT)) {
    case 0: return HKCOMB_NONE;
    case HOTKEYF_SHIFT: return HKCOMB_S;
    case HOTKEYF_CONTROL: return HKCOMB_C;
    case HOTKEYF_ALT: return HKCOMB_A;
    case HOTKEYF_SHIFT | HOTKEYF_CONTROL: return HKCOMB_SC;
    case HOTKEYF_SHIFT | HOTKEYF_ALT: return HKCOMB_SA;
    case HOTKEYF_CONTROL | HOTKEYF_ALT: return HKCOMB_CA;
    default: return HKCOMB_SCA;
  }
}

std::string KeyName(BYTE vk) {
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return std::string(1, char(vk));
  if (vk >= VK_F1 && vk <= VK_F1 + 23) return "F" + std::to_string(vk - VK_F1 + 1);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return "Num " + std::to_string(vk - VK_NUMPAD0);
  switch (vk) {
    case VK_SPACE: return "Space";
    case VK_PRIOR: return "Page Up";
    case VK_NEXT: return "Page Down";
    case VK_END: return "End";
    case VK_HOME: return "Home";
    case VK_LEFT: return "Left";
    case VK_UP: return "Up";
    case VK_RIGHT: return "Right";
    case VK_DOWN: return "Down";
    case VK_INSERT: return "Insert";
    case VK_DELETE: return "Delete";
    case VK_TAB: return "Tab";
    case VK_RETURN: return "Enter";
    case VK_ESCAPE: return "Esc";
    case VK_PAUSE: return "Pause";
    case VK_MULTIPLY: return "Num *";
    case VK_ADD: return "Num +";
    case VK_SUBTRACT: return "Num -";
    case VK_DECIMAL: return "Num Del";
    case VK_DIVIDE: return "Num /";
    case VK_OEM_1: return ";";
    case VK_OEM_PLUS: return "=";
    case VK_OEM_COMMA: return ",";
    case VK_OEM_MINUS: return "-";
    case VK_OEM_PERIOD: return ".";
    case VK_OEM_2: return "/";
    case VK_OEM_3: return "`";
    case VK_OEM_4: return "[";
    default: {
      char text[16];
      std::snprintf(text, sizeof text, "0x%02X", vk);
      return text;
    }
  }
}

std::string TextOf(const HotKeyState* s) {
  const BYTE mods = s->vk ? s->mods : s->typingMods;
  std::string text;
  if (mods & HOTKEYF_CONTROL) text += "Ctrl + ";
  if (mods & HOTKEYF_SHIFT) text += "Shift + ";
  if (mods & HOTKEYF_ALT) text += "Alt + ";
  if (s->vk) return text + KeyName(s->vk);
  return text.empty() ? "\xCE\xDE" : text;  // 无
}

void Changed(HWND hwnd) {
  qctl::Redraw(hwnd);
  qctl::NotifyParent(hwnd, EN_CHANGE);
}

void Paint(HWND hwnd, HDC hdc, const HotKeyState* s) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  const bool enabled = IsWindowEnabled(hwnd);
  HBRUSH back = CreateSolidBrush(GetSysColor(enabled ? COLOR_WINDOW : COLOR_3DFACE));
  FillRect(hdc, &rc, back);
  DeleteObject(back);
  HGDIOBJ oldFont = SelectObject(hdc, qctl::FontOr(s->font));
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  RECT text{rc.left + 2, rc.top + 1, rc.right - 2, rc.bottom - 1};
  const std::string str = TextOf(s);
  DrawText(hdc, str.c_str(), static_cast<int>(str.size()), &text, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(hdc, oldFont);
}

LRESULT HotKeyProc(HWND hwnd, HotKeyState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return qctl::PaintMessages(hwnd, message, wParam, [&](HDC hdc) { Paint(hwnd, hdc, s); });
    case WM_SETFONT:
    case WM_GETFONT:
      return qctl::FontMessages(hwnd, &s->font, message, wParam, lParam);
    case WM_GETTEXT: return qctl::CopyTextOut(TextOf(s), wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(TextOf(s).size());
    case WM_SETTEXT: return FALSE;  // the text always follows the key
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_LBUTTONDOWN: SetFocus(hwnd); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      s->focused = message == WM_SETFOCUS;
      s->typingMods = 0;
      qctl::Redraw(hwnd);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      const BYTE vk = static_cast<BYTE>(wParam);
      BYTE mods = HeldModifiers();
      if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) {
        // Only the modifiers so far: shown while typing, nothing is stored.
        s->vk = 0;
        s->mods = 0;
        s->typingMods = mods;
        Changed(hwnd);
        return 0;
      }
      if (vk == VK_BACK && !mods) {
        s->vk = 0;
        s->mods = 0;
        s->typingMods = 0;
        Changed(hwnd);
        return 0;
      }
      if (s->invalid & CombinationOf(mods)) mods = s->replacement;
      s->vk = vk;
      s->mods = mods;
      s->typingMods = 0;
      Changed(hwnd);
      return 0;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (!s->vk && s->typingMods) {
        s->typingMods = HeldModifiers();
        qctl::Redraw(hwnd);
      }
      return 0;
    case WM_CHAR:
    case WM_SYSCHAR:
      return 0;  // keys are taken as keys, never as characters
    case HKM_SETHOTKEY:
      s->vk = LOBYTE(LOWORD(wParam));
      s->mods = s->vk ? HIBYTE(LOWORD(wParam)) : 0;
      s->typingMods = 0;
      qctl::Redraw(hwnd);
      return 0;
    case HKM_GETHOTKEY: return MAKEWORD(s->vk, s->mods);
    case HKM_SETRULES:
      s->invalid = LOWORD(wParam);
      s->replacement = static_cast<BYTE>(LOWORD(lParam));
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace qhotkey

namespace {
[[maybe_unused]] const ATOM registeredHotKeyField = qctl::RegisterControlClass(
    HOTKEY_CLASS, qctl::StateProc<qhotkey::HotKeyState, qhotkey::HotKeyProc>, CS_HREDRAW | CS_VREDRAW, IDC_IBEAM);
}  // namespace
