// The date and time picker, "SysDateTimePick32": a date (and time) shown through a format
// of fields ("yyyy-MM-dd dddd", "yyyy年MM月dd日 dddd": GBK text, day and month names in
// Chinese), each field edited from the keyboard (digits, Up and Down, Home and End, Left and
// Right between fields) and kept inside the allowed range, a check box with DTS_SHOWNONE,
// spin arrows with DTS_UPDOWN, otherwise a button that drops a month calendar down.
// DTN_DATETIMECHANGE tells the parent of every change the user makes.
#include <algorithm>
#include <cstdio>

#include "platform/controls/basic/ControlUtil.h"
#include "platform/controls/edits/DateTimeInternal.h"

namespace {

// Keeps one date and time and shows it as a row of fields parsed from a format string. Value edits
// from the keyboard, mouse or calendar change a copy of the SYSTEMTIME and hand it to Commit,
// which fits it to the month and range, stores it and notifies the parent only if it changed.
// Typed digits wait in a buffer until FinishTyping, so code that steps a value or changes field
// calls that first. Painting and hit testing share the positions from FieldXs. The calendar exists
// only while dropped down, so its settings live in DtpState and are sent to each new one.
enum Kind { kLiteral, kYear, kMonth, kDay, kWeekday, kHour12, kHour24, kMinute, kSecond, kAmPm };

struct Field {
  Kind kind = kLiteral;
  int count = 0;      // letters of the pattern: "yyyy" is 4
  std::string text;   // a literal's text (GBK)
};

// cur is an index into fields, or -1 when the format has no editable field, so code must test it
// before indexing. It never rests on a literal.
struct DtpState {
  // Milliseconds are kept at 0, and the day of the week is recomputed whenever the date is stored.
  SYSTEMTIME st{};
  // False means "no date", but st keeps its value, so checking the box again brings the same date
  // back.
  bool checked = true;
  // Each limit counts only while its GDTR_ flag is set in range; otherwise it is all zeros.
  SYSTEMTIME lo{}, hi{};
  DWORD range = 0;
  std::vector<Field> fields;
  // Set when the parent supplied the format, so that a later style change does not replace it with
  // the style's default.
  bool custom = false;
  int cur = -1;        // the selected field
  std::string typed;   // digits typed into it so far
  HFONT font = nullptr;
  bool focus = false;
  HWND cal = nullptr;  // the calendar while dropped down
  HFONT mcFont = nullptr;
  COLORREF mcColors[6]{};
  // Tells a colour set to 0 (black) from one never set; only colours that were set are sent to a
  // new calendar.
  bool mcColorSet[6]{};
};

using qctl::StyleOf;
bool UpDown(HWND hwnd) { return (StyleOf(hwnd) & DTS_UPDOWN) != 0; }
bool ShowNone(HWND hwnd) { return (StyleOf(hwnd) & DTS_SHOWNONE) != 0; }
// The weekday and the half of the day count as editable: they take Up and Down, although TypeDigit
// refuses digits for them.
bool Editable(Kind k) { return k != kLiteral; }

// ---- Formats ----

std::vector<Field> Parse(const std::string& f) {
  // Walks the pattern once: double-byte characters and quoted text become literals, and a run of
  // one pattern letter becomes one field whose count is the run's length.
  std::vector<Field> out;
  auto literal = [&](const std::string& t) {
    if (t.empty()) return;
    // Neighbouring pieces of text are joined, so "-" followed by a quoted part gives one literal
    // field, not two.
    if (!out.empty() && out.back().kind == kLiteral) out.back().text += t;
    else out.push_back(Field{kLiteral, 0, t});
  };
  for (size_t i = 0; i < f.size();) {
    char c = f[i];
    if (IsDBCSLeadByte(static_cast<BYTE>(c))) {
      // A double-byte character is text, whatever its second byte looks like.
      size_t n = qctl::NextChar(f, i) - i;
      literal(f.substr(i, n));
      i += n;
      continue;
    }
    if (c == '\'') {
      // Inside quotes a doubled quote stands for one: 'o''clock' yields o'clock. If the closing
      // quote is missing, the text runs to the end of the pattern and i ends past it, which stops
      // the outer loop.
      size_t j = i + 1;
      std::string t;
      while (j < f.size()) {
        if (f[j] == '\'') {
          if (j + 1 < f.size() && f[j + 1] == '\'') {
            t += '\'';
            j += 2;
            continue;
          }
          break;
        }
        size_t n = qctl::NextChar(f, j) - j;
        t += f.substr(j, n);
        j += n;
      }
      literal(j == i + 1 ? std::string("'") : t);  // '' is a quote itself
      i = j + 1;
      continue;
    }
    size_t j = i;
    while (j < f.size() && f[j] == c) ++j;
    int count = static_cast<int>(j - i);
    Kind k = kLiteral;
    switch (c) {
      case 'y': k = kYear; break;
      case 'M': k = kMonth; break;
      // One or two letters are the day number, three or more the name of the weekday, so
      // "yyyy-MM-dd dddd" holds both.
      case 'd': k = count >= 3 ? kWeekday : kDay; break;
      case 'h': k = kHour12; break;
      case 'H': k = kHour24; break;
      case 'm': k = kMinute; break;
      case 's': k = kSecond; break;
      case 't': k = kAmPm; break;
      default: break;
    }
    if (k == kLiteral) literal(f.substr(i, j - i));
    else out.push_back(Field{k, count, {}});
    i = j;
  }
  return out;
}

std::string DefaultFormat(DWORD style) {
  // These styles share bits, so whole masks are compared and the order matters: the century style
  // contains the long date bit and must be tested before it. The time style likewise contains
  // DTS_UPDOWN, so a time picker gets spin arrows.
  if ((style & DTS_SHORTDATECENTURYFORMAT) == DTS_SHORTDATECENTURYFORMAT) return "yyyy-M-d";
  if ((style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) return "H:mm:ss";
  if (style & DTS_LONGDATEFORMAT) return "yyyy'\xC4\xEA'M'\xD4\xC2'd'\xC8\xD5'";  // 年 月 日
  return "yyyy-M-d";
}

// A width above 2 pads no further, and a longer number is never cut: 7 with width 2 gives "07",
// 2024 gives "2024".
std::string Number(int v, int width) {
  char b[16];
  snprintf(b, sizeof b, width >= 2 ? "%02d" : "%d", v);
  return b;
}

std::string FieldText(const DtpState* s, const Field& f, bool typing) {
  const SYSTEMTIME& t = s->st;
  // Only the year shows raw digits while being typed. Other fields show the stored value, which
  // TypeDigit updates as soon as the digits make a valid one.
  if (typing && !s->typed.empty() && f.kind == kYear) return s->typed;
  switch (f.kind) {
    case kLiteral: return f.text;
    case kYear:
      if (f.count == 1) return Number(t.wYear % 10, 1);
      if (f.count == 2) return Number(t.wYear % 100, 2);
      return Number(t.wYear, 1);
    case kMonth: return f.count >= 3 ? qdt::MonthName(t.wMonth) : Number(t.wMonth, f.count);
    case kDay: return Number(t.wDay, f.count);
    case kWeekday: {
      // Computed from the date, so the name does not depend on wDayOfWeek.
      int wd = qdt::DayOfWeek(t.wYear, t.wMonth, t.wDay);
      // 星期一 in full, 周一 short.
      return std::string(f.count >= 4 ? "\xD0\xC7\xC6\xDA" : "\xD6\xDC") + qdt::DayChar(wd);
    }
    // Hours 0 and 12 both show as 12; 15 shows as 3.
    case kHour12: return Number(t.wHour % 12 == 0 ? 12 : t.wHour % 12, f.count);
    case kHour24: return Number(t.wHour, f.count);
    case kMinute: return Number(t.wMinute, f.count);
    case kSecond: return Number(t.wSecond, f.count);
    case kAmPm: {
      const char* name = t.wHour < 12 ? "\xC9\xCF\xCE\xE7" : "\xCF\xC2\xCE\xE7";  // 上午 下午
      // Two bytes are one GBK character, so a single "t" shows just the first character of the
      // name.
      return f.count >= 2 ? std::string(name) : std::string(name, 2);
    }
  }
  return {};
}

// Shows the stored value, without a year still being typed; this is the text WM_GETTEXT returns.
std::string DisplayText(const DtpState* s) {
  std::string out;
  for (const Field& f : s->fields) out += FieldText(s, f, false);
  return out;
}

// ---- Values and the range ----

// The range limits days: a date on the last allowed day is allowed at any time of it,
// and a date moved into the range keeps its time of day.
void Clamp(const DtpState* s, SYSTEMTIME& st) {
  // Copies the three date fields only, which leaves the time of day as it was.
  auto moveTo = [&](const SYSTEMTIME& d) { st.wYear = d.wYear, st.wMonth = d.wMonth, st.wDay = d.wDay; };
  if ((s->range & GDTR_MIN) && qdt::DateKey(st) < qdt::DateKey(s->lo)) moveTo(s->lo);
  if ((s->range & GDTR_MAX) && qdt::DateKey(st) > qdt::DateKey(s->hi)) moveTo(s->hi);
  qdt::FixDayOfWeek(st);
}

bool InRange(const DtpState* s, const SYSTEMTIME& st) {
  return !((s->range & GDTR_MIN) && qdt::DateKey(st) < qdt::DateKey(s->lo)) &&
         !((s->range & GDTR_MAX) && qdt::DateKey(st) > qdt::DateKey(s->hi));
}

void NotifyChange(HWND hwnd, DtpState* s) {
  NMDATETIMECHANGE nm{};
  // With the box unchecked the flag is GDT_NONE, though the structure still carries the kept date.
  nm.dwFlags = s->checked ? GDT_VALID : GDT_NONE;
  nm.st = s->st;
  qctl::NotifyParentNm(hwnd, &nm.nmhdr, DTN_DATETIMECHANGE);
}

// A value the user made: kept inside the calendar and the range, then told to the parent.
void Commit(HWND hwnd, DtpState* s, SYSTEMTIME st) {
  // Needed after a month or year change: 31 January stepped to February becomes the 28th or 29th.
  // It runs before Clamp, whose comparison needs a real date.
  st.wDay = static_cast<WORD>(std::clamp<int>(st.wDay, 1, qdt::DaysInMonth(st.wYear, st.wMonth)));
  Clamp(s, st);
  InvalidateRect(hwnd, nullptr, FALSE);
  // An edit that ends on the same value sends nothing, so committing a partly typed value again
  // when leaving the field does not notify twice.
  if (qdt::Key(st) == qdt::Key(s->st)) return;
  // Stored before the parent is told, so a handler that asks for the time gets the new value.
  s->st = st;
  NotifyChange(hwnd, s);
}

int FieldMin(Kind k) { return (k == kMonth || k == kDay || k == kHour12) ? 1 : 0; }
// The year, weekday and half of the day have no bounds here and give 0; callers must deal with
// those kinds before using the result.
int FieldMax(const SYSTEMTIME& st, Kind k) {
  switch (k) {
    case kMonth: return 12;
    // Depends on the month and year in st: 29 for February 2024, 28 for February 2023.
    case kDay: return qdt::DaysInMonth(st.wYear, st.wMonth);
    case kHour12: return 12;
    case kHour24: return 23;
    case kMinute:
    case kSecond: return 59;
    default: return 0;
  }
}

// Sets one field's value in st (the day is fitted to the month afterwards).
void SetField(SYSTEMTIME& st, Kind k, int v) {
  switch (k) {
    // The year is the one field clamped here; for the others the caller passes a value already
    // within its limits.
    case kYear: st.wYear = static_cast<WORD>(std::clamp(v, 1601, 9999)); break;
    case kMonth: st.wMonth = static_cast<WORD>(v); break;
    case kDay: st.wDay = static_cast<WORD>(v); break;
    // Keeps the half of the day and maps 12 to 0: at 15:00, typing 12 gives 12:00 and typing 4
    // gives 16:00.
    case kHour12: st.wHour = static_cast<WORD>((st.wHour >= 12 ? 12 : 0) + v % 12); break;
    case kHour24: st.wHour = static_cast<WORD>(v); break;
    case kMinute: st.wMinute = static_cast<WORD>(v); break;
    case kSecond: st.wSecond = static_cast<WORD>(v); break;
    default: break;
  }
}

int GetField(const SYSTEMTIME& st, Kind k) {
  switch (k) {
    case kYear: return st.wYear;
    case kMonth: return st.wMonth;
    case kDay: return st.wDay;
    case kHour12: return st.wHour % 12 == 0 ? 12 : st.wHour % 12;
    case kHour24: return st.wHour;
    case kMinute: return st.wMinute;
    case kSecond: return st.wSecond;
    default: return 0;
  }
}

// Up and Down: a step within the field, wrapping round inside it; the year and the day
// of the week move the date itself.
void Step(HWND hwnd, DtpState* s, Kind k, int delta) {
  SYSTEMTIME st = s->st;
  switch (k) {
    case kYear: st.wYear = static_cast<WORD>(std::clamp(st.wYear + delta, 1601, 9999)); break;
    // Goes through day numbers so that a step crosses month and year ends; the time of day is
    // untouched.
    case kWeekday: qdt::FromDayNumber(qdt::DayNumber(st.wYear, st.wMonth, st.wDay) + delta, st); break;
    // Either direction does the same, a swap of 12 hours: 15 becomes 3 and 3 becomes 15. The date
    // stays.
    case kAmPm: st.wHour = static_cast<WORD>((st.wHour + 12) % 24); break;
    // Steps through all 24 hours, so going up from 11 in the morning reaches 12 noon and changes
    // the half of the day too.
    case kHour12: st.wHour = static_cast<WORD>((st.wHour + delta + 24) % 24); break;
    case kLiteral: return;
    default: {
      int lo = FieldMin(k), hi = FieldMax(st, k), span = hi - lo + 1;
      int v = GetField(st, k) - lo;
      // Works from zero, and adds span because % keeps the sign in C++. Month 12 up: (11 + 1) % 12
      // = 0, giving 1. Month 1 down: -1 + 12 = 11, giving 12. Nothing carries into the next larger
      // field.
      SetField(st, k, lo + ((v + delta) % span + span) % span);
      break;
    }
  }
  Commit(hwnd, s, st);
}

// Digits typed so far become the field's value; a year of one or two digits means a
// year from 1930 to 2029.
void FinishTyping(HWND hwnd, DtpState* s) {
  // With nothing typed this does nothing, so callers may call it freely before any other edit.
  if (s->typed.empty() || s->cur < 0) return;
  Kind k = s->fields[static_cast<size_t>(s->cur)].kind;
  int v = atoi(s->typed.c_str());
  // Cleared before Commit, which notifies the parent: code run from there then finds no pending
  // digits to apply again.
  s->typed.clear();
  SYSTEMTIME st = s->st;
  if (k == kYear) {
    // 29 becomes 2029, 30 becomes 1930 and 99 becomes 1999. Three digits are taken as they are and
    // then clamped by SetField, so 123 gives 1601.
    if (v < 100) v += v < 30 ? 2000 : 1900;
    SetField(st, k, v);
  } else {
    // A lone 0 for the month or day becomes 1, and 31 typed for the day in April becomes 30.
    SetField(st, k, std::clamp(v, FieldMin(k), FieldMax(st, k)));
  }
  Commit(hwnd, s, st);
}

void TypeDigit(HWND hwnd, DtpState* s, char digit) {
  if (s->cur < 0) return;
  Kind k = s->fields[static_cast<size_t>(s->cur)].kind;
  if (k == kLiteral || k == kWeekday || k == kAmPm) return;
  s->typed += digit;
  int v = atoi(s->typed.c_str());
  if (k == kYear) {
    // A year is committed only at its fourth digit or when the field is left; until then the
    // stored date keeps the old year.
    if (s->typed.size() >= 4) FinishTyping(hwnd, s);
    InvalidateRect(hwnd, nullptr, FALSE);
    return;
  }
  int hi = FieldMax(s->st, k);
  // The day waits against 31, not the current month's length, so in February a 3 still waits for a
  // second digit.
  if (k == kMonth || k == kDay) hi = k == kMonth ? 12 : 31;
  // Complete when no further digit could make a valid value.
  if (s->typed.size() >= 2 || v * 10 > hi) {
    FinishTyping(hwnd, s);
  } else if (v >= FieldMin(k)) {
    // The digit counts already but stays in the buffer: month 1 is committed now, and a following
    // 2 makes it 12.
    SYSTEMTIME st = s->st;
    SetField(st, k, v);
    Commit(hwnd, s, st);
  } else {
    // Reached by a 0 in a field that starts at 1; it is kept as the first digit of, say, 05.
    InvalidateRect(hwnd, nullptr, FALSE);
  }
}

int FirstField(const DtpState* s) {
  for (size_t i = 0; i < s->fields.size(); ++i)
    if (Editable(s->fields[i].kind)) return static_cast<int>(i);
  return -1;
}

void MoveField(HWND hwnd, DtpState* s, int dir) {
  FinishTyping(hwnd, s);
  int n = static_cast<int>(s->fields.size());
  // Skips literals, and at either end finds nothing and leaves the selection where it is, without
  // wrapping round.
  for (int i = s->cur + dir; i >= 0 && i < n; i += dir)
    if (Editable(s->fields[static_cast<size_t>(i)].kind)) {
      s->cur = i;
      break;
    }
  InvalidateRect(hwnd, nullptr, FALSE);
}

void SetFormat(HWND hwnd, DtpState* s, LPCSTR format) {
  // A null format goes back to the one derived from the style.
  s->custom = format != nullptr;
  s->fields = Parse(format ? format : DefaultFormat(StyleOf(hwnd)));
  s->typed.clear();
  // Looks at the new fields: the selected position is kept if it is still there and editable,
  // otherwise the first editable field is selected. Digits typed under the old format are dropped.
  Kind keep = s->cur >= 0 && s->cur < static_cast<int>(s->fields.size()) ? s->fields[static_cast<size_t>(s->cur)].kind : kLiteral;
  s->cur = keep != kLiteral ? s->cur : FirstField(s);
  InvalidateRect(hwnd, nullptr, FALSE);
}

// ---- Geometry ----

struct Parts {
  RECT check{}, text{}, button{}, up{}, down{};
};

Parts Layout(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  Parts p;
  int bw = GetSystemMetrics(SM_CXVSCROLL);
  int h = rc.bottom - rc.top;
  p.text = rc;
  if (ShowNone(hwnd)) {
    int box = std::min(13, h - 2);
    p.check = RECT{rc.left + 2, rc.top + (h - box) / 2, rc.left + 2 + box, rc.top + (h - box) / 2 + box};
    p.text.left = p.check.right + 2;
  } else {
    p.text.left += 2;
  }
  // Reserved on the right in both modes, for the drop-down button or split into upper and lower
  // halves for the arrows. The max keeps it inside a window narrower than a scroll bar.
  p.button = RECT{std::max(rc.left, rc.right - bw), rc.top, rc.right, rc.bottom};
  p.text.right = p.button.left;
  if (UpDown(hwnd)) {
    p.up = RECT{p.button.left, p.button.top, p.button.right, p.button.top + h / 2};
    p.down = RECT{p.button.left, p.up.bottom, p.button.right, p.button.bottom};
  }
  return p;
}

// Left and right edge of each field's text.
std::vector<std::pair<int, int>> FieldXs(HWND hwnd, DtpState* s, const Parts& p) {
  std::vector<std::pair<int, int>> xs;
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, qctl::FontOr(s->font));
  int x = p.text.left;
  for (size_t i = 0; i < s->fields.size(); ++i) {
    // Measures the year being typed as its digits, as Paint draws it, so positions match what is
    // on screen.
    std::string t = FieldText(s, s->fields[i], static_cast<int>(i) == s->cur);
    SIZE sz{};
    GetTextExtentPoint32(dc, t.data(), static_cast<int>(t.size()), &sz);
    xs.emplace_back(x, x + sz.cx);
    x += sz.cx;
  }
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return xs;
}

void Paint(HWND hwnd, HDC hdc, DtpState* s) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  bool enabled = IsWindowEnabled(hwnd);
  FillRect(hdc, &rc, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_3DFACE));
  Parts p = Layout(hwnd);
  if (ShowNone(hwnd)) CClassicLook::CheckBox(hdc, p.check, s->checked, false, false, !enabled);
  HGDIOBJ oldFont = SelectObject(hdc, qctl::FontOr(s->font));
  TEXTMETRICA tm{};
  GetTextMetrics(hdc, &tm);
  int y = p.text.top + (p.text.bottom - p.text.top - tm.tmHeight) / 2;
  int save = SaveDC(hdc);
  // Long text is cut at the button instead of running over it; RestoreDC below removes this clip
  // and the text colour and mode.
  IntersectClipRect(hdc, p.text.left, p.text.top, p.text.right, p.text.bottom);
  std::vector<std::pair<int, int>> xs = FieldXs(hwnd, s, p);
  COLORREF normal = GetSysColor(enabled && s->checked ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
  for (size_t i = 0; i < s->fields.size(); ++i) {
    // No field is highlighted while the calendar is open, since the arrow keys then go to the
    // calendar.
    bool selected = s->focus && s->checked && static_cast<int>(i) == s->cur && !s->cal;
    std::string t = FieldText(s, s->fields[i], static_cast<int>(i) == s->cur);
    if (selected) {
      RECT r{xs[i].first, y, xs[i].second, y + tm.tmHeight};
      FillRect(hdc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
      SetTextColor(hdc, normal);
    }
    SetBkMode(hdc, TRANSPARENT);
    TextOut(hdc, xs[i].first, y, t.data(), static_cast<int>(t.size()));
  }
  RestoreDC(hdc, save);
  SelectObject(hdc, oldFont);
  if (UpDown(hwnd)) {
    CClassicLook::ScrollArrow(hdc, p.up, CClassicLook::kUp, false, !enabled);
    CClassicLook::ScrollArrow(hdc, p.down, CClassicLook::kDown, false, !enabled);
  } else {
    CClassicLook::ComboArrow(hdc, p.button, s->cal != nullptr, !enabled);
  }
}

// ---- The drop-down calendar ----

void CloseUp(HWND hwnd, DtpState* s) {
  if (!s->cal) return;
  HWND cal = s->cal;
  // Cleared before the window is destroyed, so a CloseUp reached from within DestroyWindow returns
  // at the check above.
  s->cal = nullptr;
  DestroyWindow(cal);
  InvalidateRect(hwnd, nullptr, FALSE);
  NMHDR nm{};
  qctl::NotifyParentNm(hwnd, &nm, DTN_CLOSEUP);
}

void DropDown(HWND hwnd, DtpState* s) {
  if (s->cal || UpDown(hwnd)) return;
  FinishTyping(hwnd, s);
  // Created hidden at a dummy size; it is configured, measured and placed before being shown.
  HWND cal = CreateWindowEx(0, MONTHCAL_CLASS, "", WS_POPUP | WS_BORDER, 0, 0, 10, 10, hwnd, nullptr, nullptr, nullptr);
  if (!cal) return;
  s->cal = cal;
  SendMessage(cal, qdt::kMcmSetNotify, reinterpret_cast<WPARAM>(hwnd), 0);
  // The font is set before the size is asked for, as the space a month needs depends on it.
  SendMessage(cal, WM_SETFONT, reinterpret_cast<WPARAM>(s->mcFont ? s->mcFont : s->font), FALSE);
  for (int i = 0; i < 6; ++i)
    if (s->mcColorSet[i]) SendMessage(cal, MCM_SETCOLOR, static_cast<WPARAM>(i), static_cast<LPARAM>(s->mcColors[i]));
  SYSTEMTIME range[2] = {s->lo, s->hi};
  SendMessage(cal, MCM_SETRANGE, s->range, reinterpret_cast<LPARAM>(range));
  SendMessage(cal, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&s->st));
  RECT need{};
  SendMessage(cal, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&need));
  RECT wr;
  GetWindowRect(hwnd, &wr);
  // Adds one pixel of border on each side.
  int w = need.right + 2, h = need.bottom + 2;
  int x = (StyleOf(hwnd) & DTS_RIGHTALIGN) ? wr.right - w : wr.left;
  SetWindowPos(cal, HWND_TOP, x, wr.bottom, w, h, SWP_NOACTIVATE);
  InvalidateRect(hwnd, nullptr, FALSE);
  NMHDR nm{};
  qctl::NotifyParentNm(hwnd, &nm, DTN_DROPDOWN);
  // The parent's DTN_DROPDOWN handler may have closed the calendar, in which case the handle must
  // not be used.
  if (s->cal == cal) ShowWindow(cal, SW_SHOWNA);
}

void Toggle(HWND hwnd, DtpState* s) {
  s->checked = !s->checked;
  InvalidateRect(hwnd, nullptr, FALSE);
  NotifyChange(hwnd, s);
}

void KeyDown(HWND hwnd, DtpState* s, UINT vk) {
  // The picker keeps the keyboard focus while the calendar is open and passes the movement keys on
  // to it; keys not listed are ignored.
  if (s->cal) {
    switch (vk) {
      case VK_ESCAPE:
      case VK_F4:
      case VK_RETURN: CloseUp(hwnd, s); return;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN:
      case VK_PRIOR:
      case VK_NEXT: SendMessage(s->cal, WM_KEYDOWN, vk, 0); return;
      default: return;
    }
  }
  bool alt = GetKeyState(VK_MENU) < 0;
  if (vk == VK_F4 || (vk == VK_DOWN && alt)) return DropDown(hwnd, s);
  if (!s->checked || s->cur < 0) return;
  Kind k = s->fields[static_cast<size_t>(s->cur)].kind;
  switch (vk) {
    case VK_LEFT: MoveField(hwnd, s, -1); return;
    case VK_RIGHT: MoveField(hwnd, s, 1); return;
    case VK_UP:
    case VK_DOWN:
      FinishTyping(hwnd, s);
      Step(hwnd, s, k, vk == VK_UP ? 1 : -1);
      return;
    case VK_HOME:
    case VK_END: {
      FinishTyping(hwnd, s);
      SYSTEMTIME st = s->st;
      if (k == kYear) {
        SYSTEMTIME edge = vk == VK_HOME ? ((s->range & GDTR_MIN) ? s->lo : SYSTEMTIME{1601, 1, 0, 1, 0, 0, 0, 0})
                                        : ((s->range & GDTR_MAX) ? s->hi : SYSTEMTIME{9999, 12, 0, 31, 0, 0, 0, 0});
        // Only the year is taken, and Commit then applies the limits: with a minimum of
        // 2020-05-10, Home on 2024-03-01 gives 2020-03-01, which becomes 2020-05-10.
        st.wYear = edge.wYear;
      } else if (k != kWeekday && k != kAmPm) {
        SetField(st, k, vk == VK_HOME ? FieldMin(k) : FieldMax(st, k));
      }
      Commit(hwnd, s, st);
      return;
    }
    default: return;
  }
}

void Char(HWND hwnd, DtpState* s, UINT ch) {
  // Tested before the checked state, as otherwise an unchecked box could not be checked again from
  // the keyboard.
  if (ch == ' ' && ShowNone(hwnd)) return Toggle(hwnd, s);
  if (!s->checked || s->cal) return;
  if (ch >= '0' && ch <= '9') TypeDigit(hwnd, s, static_cast<char>(ch));
}

void Click(HWND hwnd, DtpState* s, POINT pt) {
  Parts p = Layout(hwnd);
  if (ShowNone(hwnd) && PtInRect(&p.check, pt)) return Toggle(hwnd, s);
  if (UpDown(hwnd)) {
    if (s->checked && s->cur >= 0 && (PtInRect(&p.up, pt) || PtInRect(&p.down, pt))) {
      FinishTyping(hwnd, s);
      Step(hwnd, s, s->fields[static_cast<size_t>(s->cur)].kind, PtInRect(&p.up, pt) ? 1 : -1);
    }
    return;
  }
  if (PtInRect(&p.button, pt)) {
    if (s->cal) CloseUp(hwnd, s);
    else DropDown(hwnd, s);
    return;
  }
  std::vector<std::pair<int, int>> xs = FieldXs(hwnd, s, p);
  for (size_t i = 0; i < xs.size(); ++i)
    if (Editable(s->fields[i].kind) && pt.x >= xs[i].first && pt.x < xs[i].second) {
      // Comes before the selection moves, since FinishTyping applies the digits to the field cur
      // points at.
      FinishTyping(hwnd, s);
      s->cur = static_cast<int>(i);
      InvalidateRect(hwnd, nullptr, FALSE);
      return;
    }
}

LRESULT DateTimeProc(HWND hwnd, DtpState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: {
      GetLocalTime(&s->st);
      s->st.wMilliseconds = 0;
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      // The styles are taken from the creation data, and a null-format SetFormat gives the same
      // result later.
      s->fields = Parse(DefaultFormat(static_cast<DWORD>(cs->style)));
      s->cur = FirstField(s);
      return DefWindowProc(hwnd, message, wParam, lParam);
    }
    case WM_DESTROY:
      if (s->cal) {
        HWND cal = s->cal;
        // Closes the calendar without DTN_CLOSEUP, as the picker itself is going away.
        s->cal = nullptr;
        DestroyWindow(cal);
      }
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ERASEBKGND:
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return qctl::PaintMessages(hwnd, message, wParam, [&](HDC hdc) { Paint(hwnd, hdc, s); });
    case WM_SETFONT:
    case WM_GETFONT:
      return qctl::FontMessages(hwnd, &s->font, message, wParam, lParam);
    case WM_GETTEXT: return qctl::CopyTextOut(DisplayText(s), wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(DisplayText(s).size());
    case WM_STYLECHANGED:
      // The default format depends on the style, so it is rebuilt unless the parent set its own.
      if (!s->custom) SetFormat(hwnd, s, nullptr);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_ENABLE:
    case WM_SIZE:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_SETFOCUS:
      s->focus = true;
      InvalidateRect(hwnd, nullptr, FALSE);
      {
        NMHDR nm{};
        qctl::NotifyParentNm(hwnd, &nm, NM_SETFOCUS);
      }
      return 0;
    case WM_KILLFOCUS:
      // Pending digits are committed first, so the parent hears of the change before DTN_CLOSEUP
      // and NM_KILLFOCUS.
      FinishTyping(hwnd, s);
      s->focus = false;
      CloseUp(hwnd, s);
      InvalidateRect(hwnd, nullptr, FALSE);
      {
        NMHDR nm{};
        qctl::NotifyParentNm(hwnd, &nm, NM_KILLFOCUS);
      }
      return 0;
    case WM_LBUTTONDOWN:
      if (GetFocus() != hwnd) SetFocus(hwnd);
      // SetFocus runs other windows' handlers, which may destroy this one; the state is used only
      // if the window still exists.
      if (IsWindow(hwnd)) Click(hwnd, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Alt+Down arrives as a system key and opens the calendar; others, such as Alt+F4, keep
      // their usual meaning.
      if (message == WM_SYSKEYDOWN && wParam != VK_DOWN) return DefWindowProc(hwnd, message, wParam, lParam);
      KeyDown(hwnd, s, static_cast<UINT>(wParam));
      return 0;
    case WM_CHAR:
      Char(hwnd, s, static_cast<UINT>(wParam));
      return 0;
    case WM_NOTIFY: {
      auto* nm = reinterpret_cast<NMHDR*>(lParam);
      if (!nm || nm->hwndFrom != s->cal) return 0;
      if (nm->code == MCN_SELCHANGE || nm->code == MCN_SELECT) {
        auto* sel = reinterpret_cast<NMSELCHANGE*>(lParam);
        SYSTEMTIME st = s->st;
        // Only the date comes from the calendar; the time of day is kept.
        st.wYear = sel->stSelStart.wYear, st.wMonth = sel->stSelStart.wMonth, st.wDay = sel->stSelStart.wDay;
        Commit(hwnd, s, st);
        // MCN_SELCHANGE changes the date and leaves the calendar open; MCN_SELECT is the final
        // choice and closes it.
        if (nm->code == MCN_SELECT) CloseUp(hwnd, s);
      }
      return 0;
    }
    case DTM_GETSYSTEMTIME: {
      auto* st = reinterpret_cast<SYSTEMTIME*>(lParam);
      if (!st) return GDT_ERROR;
      // The caller's structure is left untouched when there is no date.
      if (!s->checked) return GDT_NONE;
      *st = s->st;
      return GDT_VALID;
    }
    case DTM_SETSYSTEMTIME: {
      if (wParam == GDT_NONE) {
        // "No date" is accepted only with the check box, which is what shows that state to the
        // user.
        if (!ShowNone(hwnd)) return FALSE;
        s->checked = false;
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
      }
      auto* st = reinterpret_cast<const SYSTEMTIME*>(lParam);
      if (wParam != GDT_VALID || !st) return FALSE;
      SYSTEMTIME v = *st;
      v.wMilliseconds = 0;
      // A date outside the range is refused, not moved into it, and the old value stays. A value
      // set here sends no DTN_DATETIMECHANGE.
      if (!qdt::ValidDate(v) || !InRange(s, v)) return FALSE;
      qdt::FixDayOfWeek(v);
      s->st = v;
      s->checked = true;
      // Drops unfinished digits, which would otherwise overwrite the new value when the field is
      // left.
      s->typed.clear();
      if (s->cal) SendMessage(s->cal, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&s->st));
      InvalidateRect(hwnd, nullptr, FALSE);
      return TRUE;
    }
    case DTM_GETRANGE: return qdt::AnswerGetRange(s->range, s->lo, s->hi, lParam);
    case DTM_SETRANGE: {
      auto* r = reinterpret_cast<const SYSTEMTIME*>(lParam);
      DWORD flags = static_cast<DWORD>(wParam) & (GDTR_MIN | GDTR_MAX);
      // With no flags set the pointer is not needed, and both limits are removed.
      if (flags && !r) return FALSE;
      SYSTEMTIME lo = flags & GDTR_MIN ? r[0] : SYSTEMTIME{}, hi = flags & GDTR_MAX ? r[1] : SYSTEMTIME{};
      lo.wMilliseconds = hi.wMilliseconds = 0;
      // Everything is checked before anything is stored, so a refused call leaves the old range
      // whole.
      if ((flags & GDTR_MIN) && !qdt::ValidDate(lo)) return FALSE;
      if ((flags & GDTR_MAX) && !qdt::ValidDate(hi)) return FALSE;
      if ((flags & GDTR_MIN) && (flags & GDTR_MAX) && qdt::DateKey(lo) > qdt::DateKey(hi)) return FALSE;
      s->range = flags;
      s->lo = lo;
      s->hi = hi;
      qdt::FixDayOfWeek(s->lo);
      qdt::FixDayOfWeek(s->hi);
      // A value now outside the range moves to the nearest limit without a notification.
      Clamp(s, s->st);
      if (s->cal) SendMessage(s->cal, MCM_SETRANGE, wParam, lParam);
      InvalidateRect(hwnd, nullptr, FALSE);
      return TRUE;
    }
    case DTM_SETFORMATA:
      SetFormat(hwnd, s, reinterpret_cast<LPCSTR>(lParam));
      return TRUE;
    case DTM_SETMCCOLOR: {
      // Also guards the index into the six-entry colour arrays.
      if (wParam > MCSC_TRAILINGTEXT) return static_cast<LRESULT>(CLR_INVALID);
      COLORREF old = s->mcColors[wParam];
      s->mcColors[wParam] = static_cast<COLORREF>(lParam);
      s->mcColorSet[wParam] = true;
      if (s->cal) SendMessage(s->cal, MCM_SETCOLOR, wParam, lParam);
      return old;
    }
    case DTM_GETMCCOLOR:
      if (wParam > MCSC_TRAILINGTEXT) return static_cast<LRESULT>(CLR_INVALID);
      return s->mcColors[wParam];
    // Null unless the calendar is open.
    case DTM_GETMONTHCAL: return reinterpret_cast<LRESULT>(s->cal);
    case DTM_SETMCFONT:
      // Kept for later drop-downs; while it is null the calendar gets the picker's own font.
      s->mcFont = reinterpret_cast<HFONT>(wParam);
      if (s->cal) SendMessage(s->cal, WM_SETFONT, wParam, lParam);
      return 0;
    case DTM_GETMCFONT: return reinterpret_cast<LRESULT>(s->mcFont);
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// The class is registered as this constant is initialised; nothing reads the value, hence
// maybe_unused.
[[maybe_unused]] const ATOM registeredDateTimePicker = qctl::RegisterControlClass(DATETIMEPICK_CLASS, qctl::StateProc<DtpState, DateTimeProc>, 0, IDC_ARROW);

}  // namespace
