// The message box, drawn as a classic one: icon and text above a centred row of buttons.
#include "platform/dialogs/MessageBox.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dialogs/DialogApi.h"
#include "platform/dialogs/DialogInternal.h"
#include "platform/gdi/DrawingApi.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/ImageApi.h"
#include "platform/gdi/TextApi.h"
#include "platform/win/Input.h"
#include "platform/win/Menu.h"
#include "platform/win/Message.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"

namespace {

// The label points at a string literal, so copies of a Button are cheap and nothing has to be
// freed.
struct Button {
  int id;
  const char* label;
};

const char* const kOk = "\xC8\xB7\xB6\xA8";  // 确定
const char* const kCancel = "\xC8\xA1\xCF\xFB";  // 取消

// The order is both the left-to-right order on screen and the numbering that MB_DEFBUTTON refers
// to. An unlisted type value gets a single OK button.
std::vector<Button> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, kOk}, {IDCANCEL, kCancel}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "\xD6\xD0\xD6\xB9(&A)"}, {IDRETRY, "\xD6\xD8\xCA\xD4(&R)"}, {IDIGNORE, "\xBA\xF6\xC2\xD4(&I)"}};  // 中止(&A) 重试(&R) 忽略(&I)
    case MB_YESNOCANCEL: return {{IDYES, "\xCA\xC7(&Y)"}, {IDNO, "\xB7\xF1(&N)"}, {IDCANCEL, kCancel}};  // 是(&Y) 否(&N)
    case MB_YESNO: return {{IDYES, "\xCA\xC7(&Y)"}, {IDNO, "\xB7\xF1(&N)"}};  // 是(&Y) 否(&N)
    case MB_RETRYCANCEL: return {{IDRETRY, "\xD6\xD8\xCA\xD4(&R)"}, {IDCANCEL, kCancel}};  // 重试(&R)
    default: return {{IDOK, kOk}};
  }
}

// State of one box, owned by MessageBox's stack frame. MessageBox fills in the text, type, buttons
// and icon; Layout computes the two positions, in client pixels, and WM_PAINT uses iconAt.
struct Box {
  std::string text;
  UINT type = 0;
  std::vector<Button> buttons;
  HICON icon = nullptr;
  RECT textRect{};
  POINT iconAt{};
};

// These are pixels, not dialog units, because Layout places the controls itself.
constexpr int kMargin = 12, kIcon = 32, kButtonW = 75, kButtonH = 23, kGap = 6;

// Measures the text, derives the client size from it and the button row, creates the controls and
// finally resizes the window around them. It runs once, from WM_INITDIALOG, after MessageBox has
// set the buttons and icon.
void Layout(HWND dialog, Box& box) {
  HFONT font = reinterpret_cast<HFONT>(SendMessage(dialog, WM_GETFONT, 0, 0));
  HDC dc = GetDC(dialog);
  // The text is measured in the font the static will use; with another font the lines could break
  // elsewhere and be cut off.
  HGDIOBJ old = SelectObject(dc, font);
  // The width at which lines wrap: half the screen, but at least 200 pixels. On a screen 1024 wide
  // that is 512.
  RECT text{0, 0, std::max(200, GetSystemMetrics(SM_CXSCREEN) / 2), 0};
  // DT_CALCRECT only measures and draws nothing. The blank stands in for an empty text so that it
  // still has the height of one line.
  DrawText(dc, box.text.empty() ? " " : box.text.c_str(), -1, &text,
           DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(dialog, dc);

  // Text starts at 12 + 32 + 12 = 56 beside an icon, and at 12 without one.
  int textX = kMargin + (box.icon ? kIcon + kMargin : 0);
  int contentH = std::max<int>(text.bottom, box.icon ? kIcon : 0);
  // Centres short text against the icon: 16 pixels of text beside the 32-pixel icon start at 12 +
  // 8 = 20. Taller text sets contentH itself and starts at the margin.
  int textY = kMargin + (contentH - text.bottom) / 2;
  box.iconAt = {kMargin, kMargin};
  box.textRect = {textX, textY, textX + text.right, textY + text.bottom};
  int n = static_cast<int>(box.buttons.size());
  // Three buttons take 3 * 75 + 2 * 6 = 237 pixels, so the client area is at least 261 wide even
  // when the text is short.
  int rowW = n * kButtonW + (n - 1) * kGap;
  int clientW = std::max<int>(box.textRect.right + kMargin, rowW + 2 * kMargin);
  int rowY = kMargin + contentH + kMargin + 4;
  int clientH = rowY + kButtonH + kMargin;

  // The text is a static, as callers that look into a message box expect (id 0xFFFF).
  HWND label = CreateWindowEx(WS_EX_NOPARENTNOTIFY, "Static", box.text.c_str(),
                             WS_CHILD | WS_VISIBLE | static_cast<DWORD>(SS_NOPREFIX), box.textRect.left,
                             box.textRect.top, box.textRect.right - box.textRect.left + 1,
                             box.textRect.bottom - box.textRect.top, dialog, reinterpret_cast<HMENU>(0xFFFF), nullptr,
                             nullptr);
  if (label && font) SendMessage(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // Turns the flag into an index: MB_DEFBUTTON2 is 0x100, which shifts down to 1. An index beyond
  // the row falls back to the first button.
  int def = static_cast<int>((box.type & MB_DEFMASK) >> 8);
  if (def >= n) def = 0;
  int x = (clientW - rowW) / 2;
  for (int i = 0; i < n; ++i) {
    // WS_GROUP on the first button alone makes the row one group, within which the arrow keys
    // move.
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
                  static_cast<DWORD>(i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    HWND b = CreateWindowEx(WS_EX_NOPARENTNOTIFY, "Button", box.buttons[i].label, style, x, rowY, kButtonW, kButtonH,
                            dialog, reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(box.buttons[i].id)),
                            nullptr, nullptr);
    if (b && font) SendMessage(b, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    x += kButtonW + kGap;
  }
  // Makes Enter answer with this button even when the focus is not on a button.
  SendMessage(dialog, DM_SETDEFID, box.buttons[def].id, 0);
  // BoxProc returns FALSE from WM_INITDIALOG and so leaves the focus to this choice, which keeps
  // it on the default button rather than the first.
  if (QDialogState* s = QFindDialogState(dialog)) s->savedFocus = GetDlgItem(dialog, box.buttons[def].id);

  RECT rc{0, 0, clientW, clientH};
  // The sizes so far are for the client area; this adds the frame and caption that the window's
  // styles call for.
  AdjustWindowRectEx(&rc, GetWindowLong(dialog, GWL_STYLE), FALSE, GetWindowLong(dialog, GWL_EXSTYLE));
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  HWND owner = GetWindow(dialog, GW_OWNER);
  // A hidden or minimised owner has no useful place on screen, so the box is then centred on the
  // screen instead.
  if (owner && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &area);
  // An owner at x 100 and 800 wide puts a box 300 wide at 100 + 250 = 350. The clamp keeps the top
  // left corner, and with it the caption, from going past the screen's left or top edge.
  int left = std::max<int>(0, area.left + (area.right - area.left - w) / 2);
  int top = std::max<int>(0, area.top + (area.bottom - area.top - h) / 2);
  SetWindowPos(dialog, nullptr, left, top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool HasButton(const Box& box, int id) {
  for (const auto& b : box.buttons)
    if (b.id == id) return true;
  return false;
}

// Esc and the close box answer Cancel, or OK in a box whose only button it is; a box of other
// answers (Yes/No, Abort/Retry/Ignore) takes neither and shows its close box greyed.
bool EscapeAnswers(const Box& box) {
  return HasButton(box, IDCANCEL) || (box.buttons.size() == 1 && box.buttons[0].id == IDOK);
}

// Ends the dialog with the id of a button the box really has, which is what MessageBox returns.
INT_PTR CALLBACK BoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* box = QDialogObject<Box>(dialog, message, lParam);
  switch (message) {
    case WM_INITDIALOG:
      Layout(dialog, *box);
      if (!EscapeAnswers(*box)) EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
      return FALSE;
    case WM_COMMAND: {
      // Esc and the close box arrive as IDCANCEL with code 0, which equals BN_CLICKED, so they
      // pass this test like a real click.
      if (!box || HIWORD(wParam) != BN_CLICKED) return FALSE;
      int id = LOWORD(wParam);
      // Cancel without a Cancel button: an OK-only box answers IDOK, while a Yes/No box swallows
      // it and stays open.
      if (id == IDCANCEL && !HasButton(*box, IDCANCEL)) {
        if (EscapeAnswers(*box)) EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (HasButton(*box, id)) EndDialog(dialog, id);
      return TRUE;
    }
    case WM_PAINT: {
      if (!box) return FALSE;
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(dialog, &ps);
      if (box->icon) DrawIcon(dc, box->iconAt.x, box->iconAt.y, box->icon);
      EndPaint(dialog, &ps);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  Box box;
  // Building a std::string from a null pointer is undefined, so null becomes an empty text.
  box.text = text ? text : "";
  box.type = type;
  box.buttons = ButtonsOf(type);
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: box.icon = LoadIcon(nullptr, IDI_HAND); break;
    case MB_ICONQUESTION: box.icon = LoadIcon(nullptr, IDI_QUESTION); break;
    case MB_ICONEXCLAMATION: box.icon = LoadIcon(nullptr, IDI_EXCLAMATION); break;
    case MB_ICONASTERISK: box.icon = LoadIcon(nullptr, IDI_ASTERISK); break;
    default: break;
  }
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  DWORD exStyle = (type & (MB_SYSTEMMODAL | MB_TOPMOST)) ? WS_EX_TOPMOST : 0;
  // The 100 by 50 size is provisional, since Layout resizes the window. The vector owns the
  // template's memory and must outlive the call below.
  std::vector<WORD> t = QEmptyDialogTemplate(caption ? caption : "\xB4\xED\xCE\xF3", style, exStyle, 100, 50);  // 错误
  INT_PTR r = DialogBoxIndirectParam(nullptr, reinterpret_cast<LPCDLGTEMPLATE>(t.data()), owner, BoxProc,
                                     reinterpret_cast<LPARAM>(&box));
  // A negative result means the dialog could not be created; callers see 0, which is no button's
  // id.
  return r < 0 ? 0 : static_cast<int>(r);
}

