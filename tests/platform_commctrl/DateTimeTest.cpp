// The date and time picker and its drop-down month calendar: formats with GBK text and
// Chinese names, the messages and their answers, field editing by keys kept inside the
// range, the notifications, the calendar, and CDateTimeCtrl.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "CommCtrlTestUtil.h"

namespace {

struct Change {
  int code;
  DWORD flags;
  SYSTEMTIME st;
};
std::vector<Change> g_changes;

LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    Change c{static_cast<int>(nm->code), 0, {}};
    if (nm->code == DTN_DATETIMECHANGE) {
      auto* dt = reinterpret_cast<NMDATETIMECHANGE*>(lParam);
      c.flags = dt->dwFlags;
      c.st = dt->st;
    }
    g_changes.push_back(c);
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

SYSTEMTIME Day(int y, int m, int d) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(y), st.wMonth = static_cast<WORD>(m), st.wDay = static_cast<WORD>(d);
  return st;
}

std::string Ymd(const SYSTEMTIME& st) {
  char b[32];
  snprintf(b, sizeof b, "%04d-%02d-%02d", st.wYear, st.wMonth, st.wDay);
  return b;
}

class DateTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = cctest::MakeHostWindow("DateTimeTestHost", HostProc, 60, 60, 360, 260);
    ASSERT_NE(host, nullptr);
    g_changes.clear();
  }
  void TearDown() override {
    DestroyWindow(host);
    PumpUntilIdle();
  }
  HWND Make(DWORD style = 0, const char* format = nullptr, SYSTEMTIME st = Day(2010, 5, 6)) {
    HWND p = CreateWindowEx(WS_EX_CLIENTEDGE, DATETIMEPICK_CLASS, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 20,
                            20, 200, 24, host, reinterpret_cast<HMENU>(static_cast<INT_PTR>(1020)), nullptr, nullptr);
    SendMessage(p, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    if (format) SendMessage(p, DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>(format));
    SendMessage(p, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
    PumpUntilIdle();
    g_changes.clear();
    return p;
  }
  static std::string Text(HWND p) {
    char buf[128];
    int n = GetWindowText(p, buf, sizeof buf);
    return std::string(buf, static_cast<size_t>(n));
  }
  static std::string Value(HWND p) {
    SYSTEMTIME st{};
    if (SendMessage(p, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) != GDT_VALID) return "none";
    return Ymd(st);
  }
  static void Range(HWND p, SYSTEMTIME lo, SYSTEMTIME hi) {
    SYSTEMTIME r[2] = {lo, hi};
    ASSERT_TRUE(SendMessage(p, DTM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(r)));
  }
  static void Keys(const std::vector<UINT>& keys) {
    for (UINT k : keys) InjectKeyPress(k);
    PumpUntilIdle();
  }
  static void Type(const char* digits) {
    InjectText(digits);
    PumpUntilIdle();
  }
  int Count(int code) const {
    return static_cast<int>(std::count_if(g_changes.begin(), g_changes.end(), [&](const Change& c) { return c.code == code; }));
  }
  HWND host = nullptr;
};

TEST_F(DateTimeTest, FormatsShowGbkTextAndChineseNames) {
  HWND p = Make();
  struct Case {
    const char* format;  // null: the style's own
    std::string shown;
  } cases[] = {
      {nullptr, "2010-5-6"},
      {"yyyy-MM-dd dddd", "2010-05-06 \xD0\xC7\xC6\xDA\xCB\xC4"},                                    // 星期四
      {"yyyy\xC4\xEA" "MM\xD4\xC2" "dd\xC8\xD5 dddd", "2010\xC4\xEA" "05\xD4\xC2" "06\xC8\xD5 \xD0\xC7\xC6\xDA\xCB\xC4"},  // 年月日
      {"yy/M/d ddd", "10/5/6 \xD6\xDC\xCB\xC4"},                                                     // 周四
      {"MMMM d", "\xCE\xE5\xD4\xC2 6"},                                                               // 五月
      {"'day' d 'it''s' ''", "day 6 it's '"},
      // A double-byte character whose second byte is a letter of the pattern stays text.
      {"\x82\x64\x82\x79 d", "\x82\x64\x82\x79 6"},
      {"H:mm:ss tt", "0:00:00 \xC9\xCF\xCE\xE7"},                                                    // 上午
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(SendMessage(p, DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>(c.format)));
    EXPECT_EQ(Text(p), c.shown) << (c.format ? c.format : "(default)");
  }
  HWND longDate = Make(DTS_LONGDATEFORMAT);
  EXPECT_EQ(Text(longDate), "2010\xC4\xEA" "5\xD4\xC2" "6\xC8\xD5");
  HWND time = Make(DTS_TIMEFORMAT, nullptr, SYSTEMTIME{2010, 5, 0, 6, 13, 5, 9, 0});
  EXPECT_EQ(Text(time), "13:05:09");
}

TEST_F(DateTimeTest, MessagesAnswerAsDocumented) {
  HWND p = Make();
  SYSTEMTIME st{};
  SYSTEMTIME feb30 = Day(2010, 2, 30), good = Day(1999, 12, 31);
  SYSTEMTIME bad[2] = {Day(2020, 1, 1), Day(2010, 1, 1)};
  SYSTEMTIME parts[2] = {Day(1978, 1, 1), Day(2038, 1, 1)};
  cctest::ExpectAnswers(p, {
      {"get without a record", DTM_GETSYSTEMTIME, 0, 0, GDT_ERROR},
      {"an impossible date", DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&feb30), FALSE},
      {"no date without DTS_SHOWNONE", DTM_SETSYSTEMTIME, GDT_NONE, 0, FALSE},
      {"a valid flag without a date", DTM_SETSYSTEMTIME, GDT_VALID, 0, FALSE},
      {"an unknown flag", DTM_SETSYSTEMTIME, 5, reinterpret_cast<LPARAM>(&good), FALSE},
      {"a good date", DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&good), TRUE},
      {"get", DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st), GDT_VALID},
      {"no range yet", DTM_GETRANGE, 0, reinterpret_cast<LPARAM>(parts), 0},
      {"a range backwards", DTM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(bad), FALSE},
      {"a range without its record", DTM_SETRANGE, GDTR_MIN, 0, FALSE},
      {"no calendar while closed", DTM_GETMONTHCAL, 0, 0, 0},
      {"a colour index out of range", DTM_SETMCCOLOR, 9, 0, static_cast<LRESULT>(CLR_INVALID)},
  });
  EXPECT_EQ(Ymd(st), "1999-12-31");
  EXPECT_EQ(st.wDayOfWeek, 5);  // a Friday

  // The range of the settings dialogs; dates outside it are refused, the current one kept.
  SYSTEMTIME range[2] = {Day(1978, 1, 1), Day(2038, 1, 1)};
  EXPECT_TRUE(SendMessage(p, DTM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(range)));
  SYSTEMTIME got[2] = {};
  EXPECT_EQ(SendMessage(p, DTM_GETRANGE, 0, reinterpret_cast<LPARAM>(got)), GDTR_MIN | GDTR_MAX);
  EXPECT_EQ(Ymd(got[0]), "1978-01-01");
  EXPECT_EQ(Ymd(got[1]), "2038-01-01");
  SYSTEMTIME early = Day(1977, 12, 31), late = Day(2038, 1, 2);
  EXPECT_FALSE(SendMessage(p, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&early)));
  EXPECT_FALSE(SendMessage(p, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&late)));
  EXPECT_EQ(Value(p), "1999-12-31");
  // The range holds whole days: any time of the last day is inside it.
  SYSTEMTIME lastDay{2038, 1, 0, 1, 15, 30, 0, 0};
  EXPECT_TRUE(SendMessage(p, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&lastDay)));
  // A narrower range moves the date into it and keeps the time of day.
  SYSTEMTIME narrow[2] = {Day(2001, 1, 1), Day(2002, 1, 1)};
  EXPECT_TRUE(SendMessage(p, DTM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(narrow)));
  EXPECT_EQ(Value(p), "2002-01-01");
  SendMessage(p, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st));
  EXPECT_EQ(st.wHour, 15);
  // Programs setting the date hear nothing back.
  EXPECT_EQ(Count(DTN_DATETIMECHANGE), 0);

  HWND none = Make(DTS_SHOWNONE);
  EXPECT_TRUE(SendMessage(none, DTM_SETSYSTEMTIME, GDT_NONE, 0));
  EXPECT_EQ(SendMessage(none, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)), GDT_NONE);
  SetFocus(none);
  Keys({VK_SPACE});
  EXPECT_EQ(Value(none), "2010-05-06");
  ASSERT_EQ(Count(DTN_DATETIMECHANGE), 1);
  EXPECT_EQ(g_changes.back().flags, static_cast<DWORD>(GDT_VALID));
  Keys({VK_SPACE});
  EXPECT_EQ(Value(none), "none");
  EXPECT_EQ(g_changes.back().flags, static_cast<DWORD>(GDT_NONE));
}

TEST_F(DateTimeTest, KeysEditEachFieldInsideTheRange) {
  HWND p = Make(0, "yyyy-MM-dd", Day(2010, 1, 31));
  Range(p, Day(1978, 1, 1), Day(2038, 1, 1));
  SetFocus(p);
  PumpUntilIdle();
  g_changes.clear();
  struct Step {
    std::vector<UINT> keys;
    const char* digits;
    std::string after;
  } steps[] = {
      {{VK_RIGHT, VK_UP}, nullptr, "2010-02-28"},  // month up: the day fits the shorter month
      {{VK_DOWN, VK_DOWN}, nullptr, "2010-12-28"},  // January down wraps round to December
      {{VK_RIGHT}, "31", "2010-12-31"},             // two digits for the day
      {{}, "4", "2010-12-04"},                      // 4 can take no second digit: done at once
      {{VK_END}, nullptr, "2010-12-31"},
      {{VK_UP}, nullptr, "2010-12-01"},             // the day wraps inside the month
      {{VK_HOME, VK_LEFT}, "2", "2010-02-01"},      // a month of 2 can take no second digit
      {{}, "1", "2010-01-01"},                      // 1 may take one: shown at once
      {{}, "2", "2010-12-01"},                      // and it does
      {{VK_LEFT}, "1977", "1978-01-01"},            // a year before the range ends at its start
      {{}, "2045", "2038-01-01"},                   // and after it at its end
      {{}, "99", "1999-01-01"},                     // two digits left in the field: 1999
      {{VK_LEFT, VK_UP}, nullptr, "2000-01-01"},
      {{VK_HOME}, nullptr, "1978-01-01"},
      {{VK_END}, nullptr, "2038-01-01"},
      {{VK_UP}, nullptr, "2038-01-01"},             // no further than the range
  };
  for (const Step& s : steps) {
    Keys(s.keys);
    if (s.digits) Type(s.digits);
    if (std::string(s.digits ? s.digits : "") == "99") Keys({VK_RIGHT});  // leaving the field ends the typing
    EXPECT_EQ(Value(p), s.after) << (s.digits ? s.digits : "keys");
  }
  // Every change was told with its new value, and nothing when the value stayed.
  ASSERT_FALSE(g_changes.empty());
  EXPECT_EQ(Ymd(g_changes.back().st), "2038-01-01");
  int changes = Count(DTN_DATETIMECHANGE);
  Keys({VK_UP});
  EXPECT_EQ(Count(DTN_DATETIMECHANGE), changes);
}

TEST_F(DateTimeTest, TheDayOfTheWeekMovesTheDate) {
  HWND p = Make(0, "dddd yyyy-MM-dd", Day(2010, 5, 31));
  SetFocus(p);
  Keys({VK_UP});
  EXPECT_EQ(Value(p), "2010-06-01");
  EXPECT_EQ(Text(p), "\xD0\xC7\xC6\xDA\xB6\xFE 2010-06-01");  // 星期二
  Keys({VK_DOWN, VK_DOWN});
  EXPECT_EQ(Value(p), "2010-05-30");
}

TEST_F(DateTimeTest, TheCalendarDropsDownPicksADayAndCloses) {
  HWND p = Make(0, "yyyy-MM-dd", Day(2010, 5, 6));
  Range(p, Day(1978, 1, 1), Day(2038, 1, 1));
  SetFocus(p);
  Keys({VK_F4});
  HWND cal = reinterpret_cast<HWND>(SendMessage(p, DTM_GETMONTHCAL, 0, 0));
  ASSERT_NE(cal, nullptr);
  EXPECT_TRUE(IsWindowVisible(cal));
  EXPECT_EQ(GetFocus(), p);
  ASSERT_EQ(Count(DTN_DROPDOWN), 1);
  SYSTEMTIME sel{};
  EXPECT_TRUE(SendMessage(cal, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&sel)));
  EXPECT_EQ(Ymd(sel), "2010-05-06");
  RECT pr, cr;
  GetWindowRect(p, &pr);
  GetWindowRect(cal, &cr);
  EXPECT_EQ(cr.top, pr.bottom);
  EXPECT_EQ(cr.left, pr.left);

  // Arrows move through the days and weeks; the picker follows.
  Keys({VK_RIGHT, VK_DOWN});
  EXPECT_EQ(Value(p), "2010-05-14");
  EXPECT_EQ(Count(DTN_DATETIMECHANGE), 2);

  // A picture with the calendar open.
  std::string dir = std::string(QUELBO_BINARY_DIR) + "/test-output";
  mkdir(dir.c_str(), 0755);
  EXPECT_TRUE(QSaveWindowImage(nullptr, (dir + "/datetime_picker_open.png").c_str()));

  // A click on a day picks it and closes the calendar: the change comes before the close-up.
  RECT need{};
  SendMessage(cal, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&need));
  EXPECT_GT(need.right, 100);
  // May 2010 starts on a Saturday, so the first row, from Monday, starts on April 26; a
  // click moving down the Thursday column first lands on April 29.
  int cellW = (need.right - 8) / 7;
  g_changes.clear();
  for (int y = 0; y < need.bottom && IsWindow(cal); y += 2) {
    POINT screen{4 + cellW * 3 + cellW / 2, y};
    ClientToScreen(cal, &screen);
    InjectMouse(screen.x, screen.y, WM_MOUSEMOVE);
    InjectMouse(screen.x, screen.y, WM_LBUTTONDOWN);
    InjectMouse(screen.x, screen.y, WM_LBUTTONUP);
    PumpUntilIdle();
  }
  EXPECT_FALSE(IsWindow(cal));
  EXPECT_EQ(SendMessage(p, DTM_GETMONTHCAL, 0, 0), 0);
  ASSERT_GE(g_changes.size(), 2u);
  EXPECT_EQ(g_changes[g_changes.size() - 2].code, DTN_DATETIMECHANGE);
  EXPECT_EQ(g_changes.back().code, DTN_CLOSEUP);
  EXPECT_EQ(Value(p), "2010-04-29");

  // Escape closes without picking; the button opens and closes it too.
  Keys({VK_F4});
  ASSERT_NE(SendMessage(p, DTM_GETMONTHCAL, 0, 0), 0);
  Keys({VK_ESCAPE});
  EXPECT_EQ(SendMessage(p, DTM_GETMONTHCAL, 0, 0), 0);
  RECT client;
  GetClientRect(p, &client);
  POINT button{client.right - 4, client.bottom / 2};
  ClientToScreen(p, &button);
  InjectMouse(button.x, button.y, WM_MOUSEMOVE);
  InjectMouse(button.x, button.y, WM_LBUTTONDOWN);
  InjectMouse(button.x, button.y, WM_LBUTTONUP);
  PumpUntilIdle();
  EXPECT_NE(SendMessage(p, DTM_GETMONTHCAL, 0, 0), 0);
  // Losing the focus closes it.
  SetFocus(host);
  PumpUntilIdle();
  EXPECT_EQ(SendMessage(p, DTM_GETMONTHCAL, 0, 0), 0);
}

TEST_F(DateTimeTest, UpDownStyleStepsTheSelectedField) {
  HWND p = Make(DTS_UPDOWN, "yyyy-MM-dd", Day(2010, 5, 6));
  SetFocus(p);
  Keys({VK_F4});
  EXPECT_EQ(SendMessage(p, DTM_GETMONTHCAL, 0, 0), 0);  // no calendar with spin arrows
  RECT client;
  GetClientRect(p, &client);
  POINT up{client.right - 4, 3};
  ClientToScreen(p, &up);
  InjectMouse(up.x, up.y, WM_MOUSEMOVE);
  InjectMouse(up.x, up.y, WM_LBUTTONDOWN);
  InjectMouse(up.x, up.y, WM_LBUTTONUP);
  PumpUntilIdle();
  EXPECT_EQ(Value(p), "2011-05-06");
}

TEST_F(DateTimeTest, PictureOfThePickerInItsStates) {
  // Focused with its month selected; unchecked; with spin arrows and a time.
  HWND focused = Make(0, "yyyy\xC4\xEA" "MM\xD4\xC2" "dd\xC8\xD5 dddd");
  HWND none = Make(DTS_SHOWNONE);
  SetWindowPos(none, nullptr, 20, 60, 200, 24, SWP_NOZORDER);
  SendMessage(none, DTM_SETSYSTEMTIME, GDT_NONE, 0);
  HWND spin = Make(DTS_UPDOWN, "yyyy-MM-dd HH:mm", SYSTEMTIME{2010, 5, 0, 6, 9, 30, 0, 0});
  SetWindowPos(spin, nullptr, 20, 100, 200, 24, SWP_NOZORDER);
  SetFocus(focused);
  Keys({VK_RIGHT});
  std::string dir = std::string(QUELBO_BINARY_DIR) + "/test-output";
  mkdir(dir.c_str(), 0755);
  EXPECT_TRUE(QSaveWindowImage(host, (dir + "/datetime_states.png").c_str()));
  EXPECT_EQ(Text(spin), "2010-05-06 09:30");
}

TEST_F(DateTimeTest, TheMonthCalendarOnItsOwn) {
  HWND cal = CreateWindowEx(0, MONTHCAL_CLASS, "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 200, host,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(30)), nullptr, nullptr);
  ASSERT_NE(cal, nullptr);
  SYSTEMTIME range[2] = {Day(2000, 1, 1), Day(2000, 12, 31)};
  SYSTEMTIME inside = Day(2000, 2, 29), outside = Day(2001, 1, 1), impossible = Day(2001, 2, 29), got{};
  cctest::ExpectAnswers(cal, {
      {"range", MCM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(range), TRUE},
      {"range without a record", MCM_SETRANGE, GDTR_MIN, 0, FALSE},
      {"a day in range", MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&inside), TRUE},
      {"a day after it", MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&outside), FALSE},
      {"no such day", MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&impossible), FALSE},
      {"no record", MCM_SETCURSEL, 0, 0, FALSE},
      {"get without a record", MCM_GETCURSEL, 0, 0, FALSE},
      {"get", MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&got), TRUE},
      {"the range set", MCM_GETRANGE, 0, 0, GDTR_MIN | GDTR_MAX},
      {"a colour out of range", MCM_SETCOLOR, 6, 0, static_cast<LRESULT>(CLR_INVALID)},
  });
  EXPECT_EQ(Ymd(got), "2000-02-29");
  // Keys move the selection and tell the parent; the range stops them.
  SetFocus(cal);
  g_changes.clear();
  Keys({VK_DOWN, VK_NEXT});
  EXPECT_EQ(Count(MCN_SELCHANGE), 2);
  SendMessage(cal, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&got));
  EXPECT_EQ(Ymd(got), "2000-04-07");
  SYSTEMTIME last = Day(2000, 12, 30);
  SendMessage(cal, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&last));
  Keys({VK_DOWN});
  SendMessage(cal, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&got));
  EXPECT_EQ(Ymd(got), "2000-12-31");
  Keys({VK_RETURN});
  EXPECT_EQ(Count(MCN_SELECT), 1);
}

TEST_F(DateTimeTest, FrameworkWrapperTakesCTimeAndSystemTime) {
  CWnd* parent = CWnd::FromHandle(host);
  CDateTimeCtrl ctrl;
  ASSERT_TRUE(ctrl.Create(WS_CHILD | WS_VISIBLE | DTS_SHOWNONE, CRect(10, 10, 200, 34), parent, 1021));
  CTime lo(1978, 1, 1, 0, 0, 0), hi(2038, 1, 1, 0, 0, 0);
  EXPECT_TRUE(ctrl.SetRange(&lo, &hi));
  CTime a, b;
  EXPECT_EQ(ctrl.GetRange(&a, &b), static_cast<DWORD>(GDTR_MIN | GDTR_MAX));
  EXPECT_EQ(a.GetYear(), 1978);
  EXPECT_EQ(b.GetYear(), 2038);
  EXPECT_TRUE(ctrl.SetTime(CTime(2012, 3, 4, 5, 6, 7)));
  CTime t;
  EXPECT_EQ(ctrl.GetTime(t), static_cast<DWORD>(GDT_VALID));
  EXPECT_EQ(t.GetYear(), 2012);
  EXPECT_EQ(t.GetMonth(), 3);
  EXPECT_EQ(t.GetDay(), 4);
  EXPECT_EQ(t.GetHour(), 5);
  SYSTEMTIME st{};
  EXPECT_EQ(ctrl.GetTime(&st), static_cast<DWORD>(GDT_VALID));
  EXPECT_EQ(st.wMinute, 6);
  EXPECT_TRUE(ctrl.SetFormat("yyyy-MM-dd"));
  CString text;
  ctrl.GetWindowText(text);
  EXPECT_EQ(std::string(static_cast<LPCSTR>(text)), "2012-03-04");
  EXPECT_TRUE(ctrl.SetTime(static_cast<const CTime*>(nullptr)));
  EXPECT_EQ(ctrl.GetTime(t), static_cast<DWORD>(GDT_NONE));
  EXPECT_EQ(t.GetYear(), 2012);  // left as it was
  ctrl.DestroyWindow();
}

}  // namespace
