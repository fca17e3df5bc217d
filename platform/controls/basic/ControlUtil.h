// What the standard controls share: their state kept in the window's extra bytes,
// notifications to the parent, fonts and the colours the parent chooses.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace qctl {

// A merge sort by a caller's comparison (a list view's or tree view's sort callback). It
// never reads outside the vector, whatever the comparison answers: an inconsistent one only
// gives some order, where std::sort may run off the array.
template <class T, class Less>
void MergeSort(std::vector<T>& v, Less less) {
  std::vector<T> tmp(v.size());
  for (size_t width = 1; width < v.size(); width *= 2) {
    for (size_t lo = 0; lo < v.size(); lo += 2 * width) {
      size_t mid = std::min(lo + width, v.size()), hi = std::min(lo + 2 * width, v.size());
      size_t a = lo, b = mid, o = lo;
      while (a < mid && b < hi) tmp[o++] = less(v[b], v[a]) ? v[b++] : v[a++];
      while (a < mid) tmp[o++] = v[a++];
      while (b < hi) tmp[o++] = v[b++];
    }
    v.swap(tmp);
  }
}

// Every control keeps a pointer to its state in its first extra bytes.
constexpr int kStateBytes = sizeof(void*);

template <class T>
T* State(HWND hwnd) {
  return reinterpret_cast<T*>(GetWindowLongPtr(hwnd, 0));
}
inline void SetState(HWND hwnd, void* state) { SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(state)); }

// The window procedure of a control whose state lives as long as its window: a new T is kept
// before `Proc` sees WM_NCCREATE, and freed once `Proc` has answered WM_NCDESTROY (where it
// lets go of what the state holds). Messages that come before or after go to DefWindowProc.
template <class T, LRESULT (*Proc)(HWND, T*, UINT, WPARAM, LPARAM)>
LRESULT CALLBACK StateProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  T* s = State<T>(hwnd);
  if (!s) {
    if (message != WM_NCCREATE) return DefWindowProc(hwnd, message, wParam, lParam);
    s = new T;
    SetState(hwnd, s);
  }
  LRESULT r = Proc(hwnd, s, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetState(hwnd, nullptr);
    delete s;
  }
  return r;
}

// Registers a global class of the layer; a name already taken is left alone.
ATOM RegisterControlClass(const char* name, WNDPROC proc, UINT style, LPCSTR cursor);

inline DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }
// Sets or clears one style bit, as EM_SETREADONLY and the like do.
inline void SetStyleBit(HWND hwnd, DWORD bit, bool on) {
  DWORD st = StyleOf(hwnd);
  SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(on ? (st | bit) : (st & ~bit)));
}
// Repaints the whole control without erasing first (the control paints every pixel).
inline void Redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

// WM_COMMAND with the notification code to the parent (or, for pop-ups, the owner).
void NotifyParent(HWND hwnd, int code);
// WM_NOTIFY with the header filled in; returns the parent's answer.
LRESULT NotifyParentNm(HWND hwnd, NMHDR* header, UINT code);
HWND NotifyTarget(HWND hwnd);
// NM_CUSTOMDRAW at one stage: fills the header and dwDrawStage of cd and returns the
// parent's CDRF_* answer (CDRF_DODEFAULT when there is no parent).
DWORD SendCustomDraw(HWND hwnd, NMCUSTOMDRAW* cd, DWORD stage);

// Answers WM_PAINT, which may bring a DC of its own to paint into (as WM_PRINTCLIENT does):
// paint(hdc) draws the whole control.
template <class PaintFn>
void PaintMessage(HWND hwnd, WPARAM wParam, PaintFn paint) {
  PAINTSTRUCT ps;
  HDC hdc = wParam ? reinterpret_cast<HDC>(wParam) : BeginPaint(hwnd, &ps);
  paint(hdc);
  if (!wParam) EndPaint(hwnd, &ps);
}

// WM_ERASEBKGND, WM_PAINT and WM_PRINTCLIENT of a control that paints every pixel itself:
// nothing is erased first, and paint(hdc) draws the whole control into the DC that comes
// with the message, or that BeginPaint gives for a WM_PAINT without one.
template <class PaintFn>
LRESULT PaintMessages(HWND hwnd, UINT message, WPARAM wParam, PaintFn paint) {
  if (message == WM_ERASEBKGND) return 1;
  if (message == WM_PRINTCLIENT) paint(reinterpret_cast<HDC>(wParam));
  else PaintMessage(hwnd, wParam, paint);
  return 0;
}

// The font to draw with: the one set by WM_SETFONT, else the system font.
HFONT FontOr(HFONT font);
// WM_SETFONT and WM_GETFONT of a control that only draws with its font: the font is kept in
// *font, and the control is repainted, erasing, when WM_SETFONT asks for it.
LRESULT FontMessages(HWND hwnd, HFONT* font, UINT message, WPARAM wParam, LPARAM lParam);
// Sends WM_CTLCOLORxxx to the parent; the default colours when it answers no brush.
HBRUSH CtlColor(HWND hwnd, HDC hdc, UINT message);

// Character helpers over GBK bytes.
size_t NextChar(const std::string& s, size_t i);
size_t PrevChar(const std::string& s, size_t i);
// A position moved back onto a character boundary.
size_t CharStart(const std::string& s, size_t i);

// Answers WM_GETTEXT with `text`: as much of it as a buffer of `size` bytes holds with the
// terminating zero, never half a double-byte character; the bytes copied.
LRESULT CopyTextOut(const std::string& text, WPARAM size, LPARAM buffer);

// The position a scroll-bar code (the low word of WM_VSCROLL or WM_HSCROLL) asks for, from
// `pos`: a line or a page either way, the start, `end` for SB_BOTTOM (SB_RIGHT) when the
// control scrolls there, or the thumb's 16-bit position. Nothing for codes that move nothing.
std::optional<int> ScrollCodePos(WPARAM wParam, int pos, int line, int page, std::optional<int> end);

// Text of a window as a string.
std::string WindowText(HWND hwnd);

// The metrics of a font (the system font for none) on a window's DC (the screen's for none).
TEXTMETRIC TextMetricsOf(HWND hwnd, HFONT font);
// Average character width and height of a font, as the dialog manager measures them.
SIZE FontMetrics(HFONT font);

// What the edit and the rich edit control share, whatever they keep their text in.
// EM_GETSEL: the selection's ends into the DWORDs that wParam and lParam point to (when they
// do), and both in the answer's words, 0xFFFF for an end beyond a word.
LRESULT AnswerGetSel(DWORD from, DWORD to, WPARAM wParam, LPARAM lParam);
// EM_GETLINE: copies `line` into the buffer whose first word holds its size in bytes, whole
// characters only and with no terminating zero; the bytes copied.
LRESULT CopyLineOut(const std::string& line, LPSTR buffer);
// The horizontal scroll offset that shows x (a client coordinate while scrolled by `offset`)
// between left and right. It jumps a quarter of the width further, so that typing at an edge
// does not scroll at every character.
int OffsetShowing(int x, int left, int right, int offset);

// The clipboard as the edit controls use it: GBK text, and text in other formats beside it
// (each zero-terminated bytes).
bool ClipboardSetText(HWND owner, const std::string& text);
bool ClipboardGetText(HWND owner, std::string* text);
bool ClipboardSet(HWND owner, std::initializer_list<std::pair<UINT, const std::string*>> items);
bool ClipboardGet(HWND owner, UINT format, std::string* text);

}  // namespace qctl
