// The month calendar, "SysMonthCal32", as the date picker drops it down: one month with
// its title and arrows to the months beside it, the weeks from Monday, the days of the
// months around it in grey, today's date at the bottom, one selected day kept inside
// the allowed range. A click on a day selects it (MCN_SELCHANGE, then MCN_SELECT).
#include <algorithm>
#include <cstdio>

#include "platform/controls/basic/ControlUtil.h"
#include "platform/controls/edits/DateTimeInternal.h"

namespace {

// What one calendar remembers between messages. The selected day and the month shown move
// together: Select and WM_NCCREATE set both, so paging to another month also moves the selection.
// Painting and hit testing derive the grid from year and month on demand, so no list of days has
// to be kept in step.
struct CalState {
  SYSTEMTIME sel{};
  SYSTEMTIME today{};
  // The limits, both inclusive. Each one counts only while its GDTR_ bit is set in range.
  SYSTEMTIME lo{}, hi{};
  DWORD range = 0;
  int year = 0, month = 0;  // the month shown
  HFONT font = nullptr;
  // Receives the notifications in place of the usual target; null means the usual target.
  HWND notify = nullptr;
  // Indexed by the MCSC_ constants, up to MCSC_TRAILINGTEXT.
  COLORREF colors[6]{};
};

// Pixel sizes worked out afresh from the current font by both Paint and Click, so a click lands on
// the cell that was drawn there.
struct Metrics {
  int cellW, cellH, titleH, headH, todayH, width, height;
};

// Derives the whole layout from one cell, which fits the larger of two sample texts plus padding.
// With samples of at most 14 by 16 pixels a cell is 22 by 19, the title 25 high, the heading and
// today rows 21 each, and the calendar 162 by 185.
Metrics Measure(HWND hwnd, CalState* s) {
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, qctl::FontOr(s->font));
  SIZE two{}, wide{};
  GetTextExtentPoint32(dc, "30", 2, &two);
  GetTextExtentPoint32(dc, "\xC8\xD5", 2, &wide);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  Metrics m{};
  m.cellW = std::max(two.cx, wide.cx) + 8;
  m.cellH = std::max(two.cy, wide.cy) + 3;
  m.titleH = m.cellH + 6;
  m.headH = m.cellH + 2;
  m.todayH = m.cellH + 2;
  m.width = m.cellW * 7 + 8;
  m.height = m.titleH + m.headH + m.cellH * 6 + m.todayH + 4;
  return m;
}

bool InRange(const CalState* s, const SYSTEMTIME& st) {
  if ((s->range & GDTR_MIN) && qdt::DateKey(st) < qdt::DateKey(s->lo)) return false;
  if ((s->range & GDTR_MAX) && qdt::DateKey(st) > qdt::DateKey(s->hi)) return false;
  return true;
}

// Copies only the date fields of a limit, so the time of day in st survives. The weekday is worked
// out again because the date may have moved.
void Clamp(const CalState* s, SYSTEMTIME& st) {
  if ((s->range & GDTR_MIN) && qdt::DateKey(st) < qdt::DateKey(s->lo)) st.wYear = s->lo.wYear, st.wMonth = s->lo.wMonth, st.wDay = s->lo.wDay;
  if ((s->range & GDTR_MAX) && qdt::DateKey(st) > qdt::DateKey(s->hi)) st.wYear = s->hi.wYear, st.wMonth = s->hi.wMonth, st.wDay = s->hi.wDay;
  qdt::FixDayOfWeek(st);
}

// The date of grid cell (row, col) of the shown month: rows of weeks from Monday.
SYSTEMTIME CellDate(const CalState* s, int row, int col) {
  // Turns a weekday counted from Sunday as 0 into a column counted from Monday: Monday 1 gives 0,
  // Sunday 0 gives 6. At most 6 leading days plus 31 make 37, so six rows of seven hold any month.
  int lead = (qdt::DayOfWeek(s->year, s->month, 1) + 6) % 7;  // days of the month before in row 0
  long first = qdt::DayNumber(s->year, s->month, 1) - lead;
  SYSTEMTIME st{};
  // Counting in day numbers carries over month and year ends by itself. For a month that starts on
  // a Wednesday lead is 2, so row 1, column 3 is 10 days after the first cell, the 9th.
  qdt::FromDayNumber(first + row * 7 + col, st);
  return st;
}

void Notify(HWND hwnd, CalState* s, UINT code) {
  NMSELCHANGE nm{};
  // Just one day can be selected, so the reported span starts and ends on it.
  nm.stSelStart = nm.stSelEnd = s->sel;
  nm.nmhdr.hwndFrom = hwnd;
  nm.nmhdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
  nm.nmhdr.code = code;
  HWND target = s->notify ? s->notify : qctl::NotifyTarget(hwnd);
  if (target) SendMessage(target, WM_NOTIFY, nm.nmhdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

// Every change of date after creation comes through here. The date is taken by value, so callers
// may pass the stored selection itself.
void Select(HWND hwnd, CalState* s, SYSTEMTIME st, bool notify) {
  Clamp(s, st);
  // Dates from the grid carry no time of their own, so the time of the old selection is kept.
  st.wHour = s->sel.wHour, st.wMinute = s->sel.wMinute, st.wSecond = s->sel.wSecond;
  // Has to be compared before the selection is overwritten below.
  bool changed = qdt::DateKey(st) != qdt::DateKey(s->sel);
  s->sel = st;
  s->year = st.wYear, s->month = st.wMonth;
  InvalidateRect(hwnd, nullptr, FALSE);
  // Sent after the state is updated, so a receiver that asks for the selection during the message
  // gets the new date.
  if (changed && notify) Notify(hwnd, s, MCN_SELCHANGE);
}

void ShiftMonth(HWND hwnd, CalState* s, int delta) {
  SYSTEMTIME st = s->sel;
  // Months are counted from zero across years, so steps over a year end need no special case:
  // January 2024 less one is 24287, which divides back into year 2023 and remainder 11, December.
  // The result is held between January 1601 and December 9999.
  int m = std::clamp(st.wYear * 12 + (st.wMonth - 1) + delta, 1601 * 12, 9999 * 12 + 11);
  st.wYear = static_cast<WORD>(m / 12);
  st.wMonth = static_cast<WORD>(m % 12 + 1);
  // Keeps the day valid in a shorter month: 31 March moved forward becomes 30 April.
  st.wDay = static_cast<WORD>(std::min<int>(st.wDay, qdt::DaysInMonth(st.wYear, st.wMonth)));
  // Select may pull the date back into the allowed range, so at a limit the month shown can stay
  // the same.
  Select(hwnd, s, st, true);
}

// A square with 3 pixels above and below it in the title. With a title 25 high and a width of 162
// the side is 19 and the right arrow starts at x 139. Paint and Click share it.
RECT ArrowRect(const Metrics& m, bool next) {
  int size = m.titleH - 6;
  int x = next ? m.width - 4 - size : 4;
  return RECT{x, 3, x + size, 3 + size};
}

void Paint(HWND hwnd, HDC hdc, CalState* s) {
  Metrics m = Measure(hwnd, s);
  RECT client;
  GetClientRect(hwnd, &client);
  HBRUSH bg = CreateSolidBrush(s->colors[MCSC_MONTHBK]);
  FillRect(hdc, &client, bg);
  DeleteObject(bg);
  HGDIOBJ oldFont = SelectObject(hdc, qctl::FontOr(s->font));
  SetBkMode(hdc, TRANSPARENT);
  // Title: the month and year between two arrows.
  RECT title{0, 0, client.right, m.titleH};
  HBRUSH tb = CreateSolidBrush(s->colors[MCSC_TITLEBK]);
  FillRect(hdc, &title, tb);
  DeleteObject(tb);
  char text[64];
  snprintf(text, sizeof text, "%d\xC4\xEA%d\xD4\xC2", s->year, s->month);  // 年 月
  SetTextColor(hdc, s->colors[MCSC_TITLETEXT]);
  DrawText(hdc, text, -1, &title, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  for (bool next : {false, true}) {
    RECT r = ArrowRect(m, next);
    CClassicLook::ScrollArrow(hdc, r, next ? CClassicLook::kRight : CClassicLook::kLeft, false, false);
  }
  // Day names from Monday, under a line.
  int top = m.titleH;
  SetTextColor(hdc, s->colors[MCSC_TITLEBK]);
  for (int c = 0; c < 7; ++c) {
    // The columns start 4 pixels in, the same offset that Click subtracts.
    RECT r{4 + c * m.cellW, top, 4 + (c + 1) * m.cellW, top + m.headH - 2};
    DrawText(hdc, qdt::DayChar(c + 1), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  // Stays selected until the end of the painting, because the line above today's date is drawn
  // with it too.
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_GRAYTEXT));
  HGDIOBJ oldPen = SelectObject(hdc, pen);
  MoveToEx(hdc, 4, top + m.headH - 1, nullptr);
  LineTo(hdc, m.width - 4, top + m.headH - 1);
  top += m.headH;
  for (int row = 0; row < 6; ++row)
    for (int c = 0; c < 7; ++c) {
      SYSTEMTIME d = CellDate(s, row, c);
      RECT r{4 + c * m.cellW, top + row * m.cellH, 4 + (c + 1) * m.cellW, top + (row + 1) * m.cellH};
      bool own = d.wMonth == s->month;
      bool selected = qdt::DateKey(d) == qdt::DateKey(s->sel);
      COLORREF fg = own && InRange(s, d) ? s->colors[MCSC_TEXT] : s->colors[MCSC_TRAILINGTEXT];
      if (selected) {
        HBRUSH hb = CreateSolidBrush(s->colors[MCSC_TITLEBK]);
        FillRect(hdc, &r, hb);
        DeleteObject(hb);
        fg = s->colors[MCSC_TITLETEXT];
      }
      // Drawn after the selection fill, so the frame still shows when today is the selected day.
      // The null brush keeps Rectangle from painting over that fill.
      if (qdt::DateKey(d) == qdt::DateKey(s->today) && !(GetWindowLong(hwnd, GWL_STYLE) & MCS_NOTODAYCIRCLE)) {
        HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
        HGDIOBJ op = SelectObject(hdc, red);
        HGDIOBJ ob = SelectObject(hdc, GetStockObject(NULL_BRUSH));
        Rectangle(hdc, r.left, r.top, r.right, r.bottom);
        SelectObject(hdc, ob);
        // Puts the grey pen back for the later line and frees the red one for deletion.
        SelectObject(hdc, op);
        DeleteObject(red);
      }
      snprintf(text, sizeof text, "%d", d.wDay);
      SetTextColor(hdc, fg);
      DrawText(hdc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
  top += m.cellH * 6;
  if (!(GetWindowLong(hwnd, GWL_STYLE) & MCS_NOTODAY)) {
    MoveToEx(hdc, 4, top + 1, nullptr);
    LineTo(hdc, m.width - 4, top + 1);
    snprintf(text, sizeof text, "\xBD\xF1\xCC\xEC: %d-%d-%d", s->today.wYear, s->today.wMonth, s->today.wDay);  // 今天
    RECT r{4, top + 2, m.width - 4, top + 2 + m.todayH};
    SetTextColor(hdc, s->colors[MCSC_TEXT]);
    DrawText(hdc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  SelectObject(hdc, oldPen);
  DeleteObject(pen);
  SelectObject(hdc, oldFont);
}

// Tries the arrows, then the grid, then the strip below it; a click elsewhere does nothing.
void Click(HWND hwnd, CalState* s, POINT pt) {
  Metrics m = Measure(hwnd, s);
  RECT prev = ArrowRect(m, false), next = ArrowRect(m, true);
  if (PtInRect(&prev, pt)) return ShiftMonth(hwnd, s, -1);
  if (PtInRect(&next, pt)) return ShiftMonth(hwnd, s, 1);
  int top = m.titleH + m.headH;
  // The bounds must be checked before dividing, since integer division rounds toward zero and a
  // click just left of the grid would count as column 0. With cells 22 wide, x 60 gives 56 / 22,
  // column 2.
  if (pt.y >= top && pt.y < top + 6 * m.cellH && pt.x >= 4 && pt.x < 4 + 7 * m.cellW) {
    SYSTEMTIME d = CellDate(s, (pt.y - top) / m.cellH, (pt.x - 4) / m.cellW);
    // A day outside the range is ignored here; Select would otherwise move to the nearest limit.
    // Allowed days of the neighbouring months are accepted and bring their month into view.
    if (!InRange(s, d)) return;
    Select(hwnd, s, d, true);
    // Sent even if the day was already selected, so clicking it again still counts as a choice.
    Notify(hwnd, s, MCN_SELECT);
    return;
  }
  if (pt.y >= top + 6 * m.cellH && !(GetWindowLong(hwnd, GWL_STYLE) & MCS_NOTODAY) && InRange(s, s->today)) {
    Select(hwnd, s, s->today, true);
    Notify(hwnd, s, MCN_SELECT);
  }
}

// Arrow keys step by day number, so Right on 31 December reaches 1 January. Select then applies
// the range. Enter reports the current day without changing it.
void Key(HWND hwnd, CalState* s, UINT vk) {
  long n = qdt::DayNumber(s->sel.wYear, s->sel.wMonth, s->sel.wDay);
  SYSTEMTIME st = s->sel;
  switch (vk) {
    case VK_LEFT: qdt::FromDayNumber(n - 1, st); break;
    case VK_RIGHT: qdt::FromDayNumber(n + 1, st); break;
    case VK_UP: qdt::FromDayNumber(n - 7, st); break;
    case VK_DOWN: qdt::FromDayNumber(n + 7, st); break;
    case VK_PRIOR: return ShiftMonth(hwnd, s, -1);
    case VK_NEXT: return ShiftMonth(hwnd, s, 1);
    case VK_RETURN: Notify(hwnd, s, MCN_SELECT); return;
    default: return;
  }
  Select(hwnd, s, st, true);
}

LRESULT MonthCalProc(HWND hwnd, CalState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      GetLocalTime(&s->today);
      s->sel = s->today;
      s->year = s->sel.wYear, s->month = s->sel.wMonth;
      s->colors[MCSC_BACKGROUND] = GetSysColor(COLOR_WINDOW);
      s->colors[MCSC_TEXT] = GetSysColor(COLOR_WINDOWTEXT);
      s->colors[MCSC_TITLEBK] = GetSysColor(COLOR_ACTIVECAPTION);
      s->colors[MCSC_TITLETEXT] = GetSysColor(COLOR_CAPTIONTEXT);
      s->colors[MCSC_MONTHBK] = GetSysColor(COLOR_WINDOW);
      s->colors[MCSC_TRAILINGTEXT] = GetSysColor(COLOR_GRAYTEXT);
      // The default handling must still run, as its result decides whether the window gets
      // created.
      return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_ERASEBKGND:
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return qctl::PaintMessages(hwnd, message, wParam, [&](HDC hdc) { Paint(hwnd, hdc, s); });
    case WM_SETFONT:
    case WM_GETFONT:
      return qctl::FontMessages(hwnd, &s->font, message, wParam, lParam);
    case WM_MOUSEACTIVATE:
      // Dropped down, the calendar leaves the focus with the picker.
      return (GetWindowLong(hwnd, GWL_STYLE) & WS_POPUP) ? MA_NOACTIVATE : MA_ACTIVATE;
    case WM_LBUTTONDOWN:
      if (!(GetWindowLong(hwnd, GWL_STYLE) & WS_POPUP)) SetFocus(hwnd);
      Click(hwnd, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_KEYDOWN:
      Key(hwnd, s, static_cast<UINT>(wParam));
      return 0;
    // Keeps a dialog from using the arrow keys to move between its controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case MCM_GETCURSEL:
      if (!lParam) return FALSE;
      *reinterpret_cast<SYSTEMTIME*>(lParam) = s->sel;
      return TRUE;
    case MCM_SETCURSEL: {
      auto* st = reinterpret_cast<const SYSTEMTIME*>(lParam);
      if (!st) return FALSE;
      SYSTEMTIME d = *st;
      d.wHour = d.wMinute = d.wSecond = d.wMilliseconds = 0;
      // A date outside the range is refused, not moved to the limit.
      if (!qdt::ValidDate(d) || !InRange(s, d)) return FALSE;
      // Stored first because Select copies the time from the old selection into the new one.
      s->sel.wHour = st->wHour, s->sel.wMinute = st->wMinute, s->sel.wSecond = st->wSecond;
      Select(hwnd, s, d, false);
      s->sel.wHour = st->wHour, s->sel.wMinute = st->wMinute, s->sel.wSecond = st->wSecond;
      return TRUE;
    }
    case MCM_SETRANGE: {
      auto* r = reinterpret_cast<const SYSTEMTIME*>(lParam);
      // A null pointer is accepted only with no flags, which removes both limits.
      if (!r && wParam) return FALSE;
      if ((wParam & GDTR_MIN) && !qdt::ValidDate(r[0])) return FALSE;
      if ((wParam & GDTR_MAX) && !qdt::ValidDate(r[1])) return FALSE;
      // Reached only after the requested limits have passed their checks, so a refused call leaves
      // the old range intact.
      s->range = static_cast<DWORD>(wParam) & (GDTR_MIN | GDTR_MAX);
      if (s->range & GDTR_MIN) s->lo = r[0];
      if (s->range & GDTR_MAX) s->hi = r[1];
      // Brings the current selection inside the new limits without notifying, as the change came
      // from the program and not the user.
      Select(hwnd, s, s->sel, false);
      return TRUE;
    }
    case MCM_GETRANGE: return qdt::AnswerGetRange(s->range, s->lo, s->hi, lParam);
    case MCM_GETMINREQRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r) return FALSE;
      Metrics m = Measure(hwnd, s);
      *r = RECT{0, 0, m.width, m.height};
      return TRUE;
    }
    // Moves the today mark and the bottom line but leaves the selection alone. A null pointer goes
    // back to the system date.
    case MCM_SETTODAY:
      if (lParam) s->today = *reinterpret_cast<const SYSTEMTIME*>(lParam);
      else GetLocalTime(&s->today);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case MCM_GETTODAY:
      if (!lParam) return FALSE;
      *reinterpret_cast<SYSTEMTIME*>(lParam) = s->today;
      return TRUE;
    case MCM_SETCOLOR: {
      // wParam is unsigned, so this one comparison keeps the index inside the array.
      if (wParam > MCSC_TRAILINGTEXT) return static_cast<LRESULT>(CLR_INVALID);
      COLORREF old = s->colors[wParam];
      s->colors[wParam] = static_cast<COLORREF>(lParam);
      InvalidateRect(hwnd, nullptr, FALSE);
      return old;
    }
    case MCM_GETCOLOR:
      if (wParam > MCSC_TRAILINGTEXT) return static_cast<LRESULT>(CLR_INVALID);
      return s->colors[wParam];
    case MCM_GETFIRSTDAYOFWEEK: return 0;  // Monday
    case qdt::kMcmSetNotify:
      s->notify = reinterpret_cast<HWND>(wParam);
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// The initializer does the work: the class is registered during static initialization, and the
// atom itself is not read here.
[[maybe_unused]] const ATOM registeredMonthCal = qctl::RegisterControlClass(MONTHCAL_CLASS, qctl::StateProc<CalState, MonthCalProc>, 0, IDC_ARROW);

}  // namespace
