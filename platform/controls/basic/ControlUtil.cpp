/*
 * Gives the controls their common plumbing: class registration, messages to the parent, fonts and
 * colours, double-byte text and the clipboard. Messages to the parent go through NotifyTarget,
 * which picks the window that receives them. The functions that copy text into a caller's buffer
 * cut it with CharStart, which, like PrevChar, is built on NextChar. Nothing is remembered between
 * calls: what a function needs comes in its arguments or is asked of the window.
 */
#include "platform/controls/basic/ControlUtil.h"

#include <algorithm>
#include <cstring>

void InitCommonControls() {}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  return init && init->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}

namespace qctl {

ATOM RegisterControlClass(const char* name, WNDPROC proc, UINT style, LPCSTR cursor) {
  WNDCLASS wc{};
  wc.style = style | CS_GLOBALCLASS;
  wc.lpfnWndProc = proc;
  // State and SetState use offset 0 of these extra bytes, so a class registered without them could
  // not hold its state pointer.
  wc.cbWndExtra = kStateBytes;
  wc.hCursor = LoadCursor(nullptr, cursor);
  wc.lpszClassName = name;
  return RegisterClass(&wc);
}

HWND NotifyTarget(HWND hwnd) {
  HWND parent = GetParent(hwnd);
  return parent ? parent : GetWindow(hwnd, GW_OWNER);
}

void NotifyParent(HWND hwnd, int code) {
  HWND target = NotifyTarget(hwnd);
  if (!target) return;
  SendMessage(target, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
}

LRESULT NotifyParentNm(HWND hwnd, NMHDR* header, UINT code) {
  HWND target = NotifyTarget(hwnd);
  // The header is filled in even when there is nobody to notify; the answer is then 0, which
  // custom draw reads as CDRF_DODEFAULT.
  header->hwndFrom = hwnd;
  header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
  header->code = code;
  if (!target) return 0;
  return SendMessage(target, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

DWORD SendCustomDraw(HWND hwnd, NMCUSTOMDRAW* cd, DWORD stage) {
  cd->dwDrawStage = stage;
  return static_cast<DWORD>(NotifyParentNm(hwnd, &cd->hdr, NM_CUSTOMDRAW));
}

HFONT FontOr(HFONT font) { return font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT)); }

// Anything other than WM_GETFONT is taken for WM_SETFONT, so callers must pass only these two
// messages.
LRESULT FontMessages(HWND hwnd, HFONT* font, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETFONT) return reinterpret_cast<LRESULT>(*font);
  *font = reinterpret_cast<HFONT>(wParam);
  if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
  return 0;
}

HBRUSH CtlColor(HWND hwnd, HDC hdc, UINT message) {
  HWND parent = NotifyTarget(hwnd);
  HBRUSH brush = nullptr;
  if (parent) brush = reinterpret_cast<HBRUSH>(SendMessage(parent, message, reinterpret_cast<WPARAM>(hdc),
                                                           reinterpret_cast<LPARAM>(hwnd)));
  if (!brush) brush = reinterpret_cast<HBRUSH>(DefWindowProc(hwnd, message, reinterpret_cast<WPARAM>(hdc),
                                                             reinterpret_cast<LPARAM>(hwnd)));
  return brush;
}

// A lead byte at the very end counts as one character. Below the end the result is always greater
// than i, which lets the loops of CharStart and PrevChar finish.
size_t NextChar(const std::string& s, size_t i) {
  if (i >= s.size()) return s.size();
  if (IsDBCSLeadByte(static_cast<BYTE>(s[i])) && i + 1 < s.size()) return i + 2;
  return i + 1;
}

// Walks from the start because a trail byte can have the value of a lead byte, so a byte alone
// does not show where a character begins. For one single-byte and one double-byte character,
// position 2 lies inside the second and gives 1.
size_t CharStart(const std::string& s, size_t i) {
  if (i >= s.size()) return s.size();
  size_t p = 0;
  while (p < i) {
    size_t n = NextChar(s, p);
    if (n > i) return p;
    p = n;
  }
  return p;
}

size_t PrevChar(const std::string& s, size_t i) {
  if (i == 0) return 0;
  if (i > s.size()) i = s.size();
  size_t p = 0, last = 0;
  while (p < i) {
    last = p;
    p = NextChar(s, p);
  }
  return last;
}

LRESULT CopyTextOut(const std::string& text, WPARAM size, LPARAM buffer) {
  auto* buf = reinterpret_cast<LPSTR>(buffer);
  int room = static_cast<int>(size);
  if (!buf || room <= 0) return 0;
  // One byte is kept for the zero: with 3 bytes of room, a single-byte and then a double-byte
  // character copy only the first and return 1.
  size_t n = CharStart(text, std::min(text.size(), static_cast<size_t>(room - 1)));
  memcpy(buf, text.data(), n);
  buf[n] = 0;
  return static_cast<LRESULT>(n);
}

// The result is not limited to the scroll range; that is left to the caller.
std::optional<int> ScrollCodePos(WPARAM wParam, int pos, int line, int page, std::optional<int> end) {
  switch (LOWORD(wParam)) {
    case SB_LINEUP: return pos - line;
    case SB_LINEDOWN: return pos + line;
    case SB_PAGEUP: return pos - page;
    case SB_PAGEDOWN: return pos + page;
    case SB_TOP: return 0;
    case SB_BOTTOM: return end;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return static_cast<short>(HIWORD(wParam));
    default: return std::nullopt;
  }
}

std::string WindowText(HWND hwnd) {
  int n = GetWindowTextLength(hwnd);
  std::string s(static_cast<size_t>(n) + 1, '\0');
  n = GetWindowText(hwnd, s.data(), n + 1);
  s.resize(static_cast<size_t>(std::max(n, 0)));
  return s;
}

TEXTMETRIC TextMetricsOf(HWND hwnd, HFONT font) {
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, FontOr(font));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return tm;
}

SIZE FontMetrics(HFONT font) {
  TEXTMETRIC tm = TextMetricsOf(nullptr, font);
  return SIZE{tm.tmAveCharWidth, tm.tmHeight};
}

LRESULT AnswerGetSel(DWORD from, DWORD to, WPARAM wParam, LPARAM lParam) {
  // For ends 5 and 70000 the DWORDs get both in full, while the answer's words hold 5 and 0xFFFF.
  if (wParam) *reinterpret_cast<DWORD*>(wParam) = from;
  if (lParam) *reinterpret_cast<DWORD*>(lParam) = to;
  return MAKELONG(std::min<DWORD>(from, 0xFFFF), std::min<DWORD>(to, 0xFFFF));
}

LRESULT CopyLineOut(const std::string& line, LPSTR buffer) {
  // The size has to be read first, since the text is copied over it; memcpy works for a buffer at
  // any alignment.
  WORD size;
  memcpy(&size, buffer, sizeof size);
  size_t n = CharStart(line, std::min<size_t>(line.size(), size));
  memcpy(buffer, line.data(), n);
  return static_cast<LRESULT>(n);
}

// With left 0, right 100 and offset 50, x = 100 gives 50 + 1 + 25 = 76 and x = -10 gives 50 - 10 -
// 25 = 15. right itself counts as outside.
int OffsetShowing(int x, int left, int right, int offset) {
  int width = right - left;
  if (x < left) return std::max(0, offset - (left - x) - width / 4);
  if (x >= right) return offset + x - right + 1 + width / 4;
  return offset;
}

// The edit controls copy and paste CF_TEXT through these two functions.
bool ClipboardSet(HWND owner, std::initializer_list<std::pair<UINT, const std::string*>> items) {
  if (!OpenClipboard(owner)) return false;
  EmptyClipboard();
  bool ok = true;
  for (const auto& [format, text] : items) {
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, text->size() + 1);
    if (!mem) {
      ok = false;
      continue;
    }
    memcpy(GlobalLock(mem), text->c_str(), text->size() + 1);
    GlobalUnlock(mem);
    // Once SetClipboardData succeeds the system owns the block, so it is freed here only on
    // failure. The remaining formats are still tried.
    if (!SetClipboardData(format, mem)) {
      GlobalFree(mem);
      ok = false;
    }
  }
  CloseClipboard();
  return ok;
}

bool ClipboardSetText(HWND owner, const std::string& text) { return ClipboardSet(owner, {{CF_TEXT, &text}}); }

bool ClipboardGet(HWND owner, UINT format, std::string* text) {
  if (!OpenClipboard(owner)) return false;
  bool ok = false;
  // The clipboard keeps ownership of this block, so it is unlocked but not freed. The length is
  // bounded by the block's size in case no zero ends the text, and *text stays unchanged on
  // failure.
  if (HANDLE data = GetClipboardData(format)) {
    if (const char* p = static_cast<const char*>(GlobalLock(data))) {
      *text = std::string(p, strnlen(p, GlobalSize(data)));
      GlobalUnlock(data);
      ok = true;
    }
  }
  CloseClipboard();
  return ok;
}

bool ClipboardGetText(HWND owner, std::string* text) { return ClipboardGet(owner, CF_TEXT, text); }

}  // namespace qctl
