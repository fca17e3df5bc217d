// The program's message boxes: the timed box's countdown and its own press, and the box
// built from a template in memory (layouts, check box memory in again.ini, keys).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "ControlsTestUtil.h"
#include "ModalScript.h"
#include "controls/dialogs/MessageBoxEx.h"
#include "controls/dialogs/TimedMessageBox.h"
#include "core/base/Paths.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

constexpr int kBoxText = 0xFFFF;  // the text static of the layer's message box
const char* const kWait = "\xB5\xC8\xB4\xFD\xCA\xB1\xBC\xE4: %i \xC3\xEB";  // 等待时间: %i 秒

class MessageBoxTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetAll(); }
};

TEST_F(MessageBoxTest, TimedBoxCountsDownAndEndsWithItsCommand) {
  // The command need not be one of the box's buttons: the boss key's box has only OK and
  // ends with IDYES.
  struct Case {
    UINT type;
    int command;
  } cases[] = {{MB_OKCANCEL, IDCANCEL}, {MB_OK | MB_ICONQUESTION, IDYES}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Time moves only when a script step advances the clock, so the countdown does not depend on
    // the speed of the machine.
    QScopedFakeClock clock;
    std::vector<CString> texts;
    std::vector<ModalScript::Step> steps;
    // One step more than the five seconds need. Each step notes the text and then lets a second
    // pass; after the fifth the box has ended, so only five texts may be collected.
    for (int i = 0; i < 6; ++i)
      steps.push_back([&](HWND box) {
        texts.push_back(ItemText(box, kBoxText));
        clock.Advance(1000);
      });
    ModalScript owner(steps);
    // Starts as the opposite of the expected value, so the call must really write it.
    BOOL answered = TRUE;
    int result = ShowTimedMessageBox(c.type, "Boss ", "Quelbo", 5000, c.command, kWait,
                                     CWnd::FromHandle(owner.hwnd()), &answered);
    EXPECT_EQ(result, c.command);
    EXPECT_FALSE(answered);
    std::vector<CString> expected;
    // 5000 ms give the texts for 5, 4, 3, 2 and 1; a text with 0 is never shown.
    for (int s = 5; s >= 1; --s) {
      CString t;
      t.Format(CString("Boss ") + kWait, s);
      expected.push_back(t);
    }
    EXPECT_EQ(texts, expected);
  }
}

TEST_F(MessageBoxTest, TimedBoxAnsweredByTheUser) {
  struct Case {
    const char* name;
    const char* format;
    const char* caption;
  } cases[] = {
      {"with a countdown", kWait, "Quelbo"},
      {"without a format", nullptr, "Quelbo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QScopedFakeClock clock;
    CString first;
    // The text is read before the clock moves, so it still shows the full 3 seconds. The click
    // comes with two seconds left, well before the box would end itself with IDCANCEL.
    ModalScript owner({[&](HWND box) {
                         first = ItemText(box, kBoxText);
                         clock.Advance(1000);
                       },
                       [&](HWND box) { ClickButton(box, IDOK); }});
    BOOL answered = FALSE;
    EXPECT_EQ(ShowTimedMessageBox(MB_OKCANCEL, "Text", c.caption, 3000, IDCANCEL, c.format,
                                  CWnd::FromHandle(owner.hwnd()), &answered),
              IDOK);
    EXPECT_TRUE(answered);
    // Without a format there is no countdown in the text, though the box has the same time limit.
    EXPECT_EQ(first, c.format ? CString("Text\xB5\xC8\xB4\xFD\xCA\xB1\xBC\xE4: 3 \xC3\xEB") : CString("Text"));
  }
}

// ---- ShowMessageBoxEx ----

struct BoxLayout {
  std::vector<int> buttons;        // ids left to right
  std::vector<CRect> buttonRects;  // client pixels
  CRect text, icon, check, client;
  bool hasIcon = false, hasCheck = false;
  CString checkText;
  int focus = 0;
  bool closeGreyed = false;
};

CRect ItemRect(HWND box, int id) {
  CRect r;
  GetWindowRect(GetDlgItem(box, id), &r);
  // A CRect lies in memory as two points, left/top and right/bottom, so each corner can be
  // converted in place.
  ScreenToClient(box, reinterpret_cast<POINT*>(&r.left));
  ScreenToClient(box, reinterpret_cast<POINT*>(&r.right));
  return r;
}

BoxLayout ReadLayout(HWND box) {
  BoxLayout l;
  // Tries every id a box can have, which also reveals a button that should not be there.
  for (int id : {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO, MSGBOXEX_IDCONTINUE, MSGBOXEX_IDHELP})
    if (GetDlgItem(box, id)) l.buttons.push_back(id);
  // The list above is in order of ids tried, not of position; sorting by the left edge gives the
  // order the user sees.
  std::sort(l.buttons.begin(), l.buttons.end(),
            [&](int a, int b) { return ItemRect(box, a).left < ItemRect(box, b).left; });
  for (int id : l.buttons) l.buttonRects.push_back(ItemRect(box, id));
  l.text = ItemRect(box, MSGBOXEX_IDTEXT);
  l.hasIcon = GetDlgItem(box, MSGBOXEX_IDICON) != nullptr;
  if (l.hasIcon) l.icon = ItemRect(box, MSGBOXEX_IDICON);
  l.hasCheck = GetDlgItem(box, MSGBOXEX_IDCHECK) != nullptr;
  if (l.hasCheck) {
    l.check = ItemRect(box, MSGBOXEX_IDCHECK);
    l.checkText = ItemText(box, MSGBOXEX_IDCHECK);
  }
  GetClientRect(box, &l.client);
  l.focus = GetFocus() ? GetDlgCtrlID(GetFocus()) : 0;
  // GetMenuState answers -1 for a missing item. That value has all bits set and would pass for
  // greyed, so it is ruled out first.
  UINT state = GetMenuState(GetSystemMenu(box, FALSE), SC_CLOSE, MF_BYCOMMAND);
  l.closeGreyed = state != static_cast<UINT>(-1) && (state & MF_GRAYED);
  return l;
}

TEST_F(MessageBoxTest, LayoutOfButtonsIconAndCheckBox) {
  const char* const kAsk = "\xCF\xC2\xB4\xCE\xB2\xBB\xD4\xD9\xD1\xAF\xCE\xCA!";   // 下次不再询问!
  const char* const kShow = "\xCF\xC2\xB4\xCE\xB2\xBB\xD4\xD9\xCC\xE1\xCA\xBE!";  // 下次不再提示!
  // The close box is greyed in the rows that have neither a Cancel button nor OK as their only
  // button. A default button beyond the last falls back to the first, as with MB_DEFBUTTON3 on two
  // buttons, while 0x300 picks the fourth. When both check box flags are given, the "ask" wording
  // wins.
  struct Case {
    UINT type;
    std::vector<int> buttons;
    int focus;
    bool icon;
    const char* check;
    bool closeGreyed;
  } cases[] = {
      {MB_OK, {IDOK}, IDOK, false, nullptr, false},
      {MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL, true, nullptr, false},
      {MB_OKCANCEL | MB_DEFBUTTON3, {IDOK, IDCANCEL}, IDOK, false, nullptr, false},
      {MB_ABORTRETRYIGNORE | MB_ICONHAND | MB_EX_HELP | 0x300,
       {IDABORT, IDRETRY, IDIGNORE, MSGBOXEX_IDHELP},
       MSGBOXEX_IDHELP,
       true,
       nullptr,
       true},
      {MB_YESNOCANCEL | MB_EX_DONTASKAGAIN | MB_EX_DONTSHOWAGAIN, {IDYES, IDNO, IDCANCEL}, IDYES, false, kAsk, false},
      {MB_YESNO | MB_ICONEXCLAMATION | MB_EX_DONTSHOWAGAIN, {IDYES, IDNO}, IDYES, true, kShow, true},
      {MB_RETRYCANCEL | MB_ICONASTERISK, {IDRETRY, IDCANCEL}, IDRETRY, true, nullptr, false},
      {8, {MSGBOXEX_IDCONTINUE, IDABORT}, MSGBOXEX_IDCONTINUE, false, nullptr, true},
      {7 | MB_ICONMASK, {IDOK}, IDOK, false, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.type);
    BoxLayout l;
    ModalScript owner({[&](HWND box) { l = ReadLayout(box); }});
    // The script only reads the box and presses nothing; -2 is the answer of a box that ended
    // without a button.
    EXPECT_EQ(ShowMessageBoxEx(owner.hwnd(), "Text", "Caption", c.type), -2);
    EXPECT_EQ(l.buttons, c.buttons);
    EXPECT_EQ(l.focus, c.focus);
    EXPECT_EQ(l.hasIcon, c.icon);
    EXPECT_EQ(l.closeGreyed, c.closeGreyed);
    // Fatal, unlike the checks before it, because the check box's rectangle is measured further
    // down and is empty when there is none.
    ASSERT_EQ(l.hasCheck, c.check != nullptr);
    int n = static_cast<int>(l.buttons.size());
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(l.buttonRects[i].Width(), 75, 3);
      EXPECT_NEAR(l.buttonRects[i].Height(), 23, 3);
      EXPECT_EQ(l.buttonRects[i].top, l.buttonRects[0].top);
      if (i) {
        // A step of 81 with buttons 75 wide leaves a gap of 6.
        EXPECT_NEAR(l.buttonRects[i].left - l.buttonRects[i - 1].left, 81, 3);
      }
    }
    // The row is centred, 8 pixels under the text and icon; the box ends 10 under it, or 59
    // under its top with the check box, which sits 35 under that top.
    EXPECT_NEAR(l.buttonRects[0].left, l.client.right - l.buttonRects[n - 1].right, 4);
    // The row is n * 81 - 6 wide, as the last button has no gap after it; 32 is the room at the
    // sides and 4 the tolerance. Three buttons take 237, so the client area must be at least 265.
    EXPECT_GE(l.client.Width(), n * 81 - 6 + 32 - 4);
    // The row hangs under whichever reaches lower: with a single line of text that can be the
    // icon.
    int contentBottom = std::max<int>(l.text.bottom, l.hasIcon ? l.icon.bottom : 0);
    EXPECT_NEAR(l.buttonRects[0].top - contentBottom, 8, 3);
    if (c.icon) {
      EXPECT_NEAR(l.icon.left, 8, 2);
      // With icons 32 pixels wide the text starts at about 56.
      EXPECT_NEAR(l.text.left, 16 + GetSystemMetrics(SM_CXICON) + 8, 3);
    } else {
      EXPECT_NEAR(l.text.left, 16, 2);
    }
    if (c.check) {
      EXPECT_EQ(l.checkText, CString(c.check));
      EXPECT_NEAR(l.check.left, 17, 2);
      EXPECT_NEAR(l.check.top - l.buttonRects[0].top, 35, 3);
      EXPECT_NEAR(l.client.bottom - l.buttonRects[0].top, 59, 3);
    } else {
      EXPECT_NEAR(l.client.bottom - l.buttonRects[0].bottom, 10, 3);
    }
  }
}

TEST_F(MessageBoxTest, LongTextWrapsAtAboutHalfTheScreen) {
  CString text;
  // Each word ends in a space, so the text has places to wrap at.
  for (int i = 0; i < 60; ++i) text += "\xD0\xD0\xC7\xE9\xCA\xFD\xBE\xDD ";  // 行情数据
  CRect textRect;
  ModalScript owner({[&](HWND box) { textRect = ItemRect(box, MSGBOXEX_IDTEXT); }});
  ShowMessageBoxEx(owner.hwnd(), text, "Caption", MB_OK);
  int half = GetSystemMetrics(SM_CXSCREEN) / 2;
  // The width may vary, since lines break only between words. On a screen 1000 wide the text must
  // be wider than 440 and at most 565.
  EXPECT_GT(textRect.Width(), half - 60);
  EXPECT_LE(textRect.Width(), half + 50 + 12 + 3);
  // More than 36 pixels high, which a text of one or two lines would not reach.
  EXPECT_GT(textRect.Height(), 3 * 12);
}

TEST_F(MessageBoxTest, CheckBoxIsRememberedInAgainIni) {
  std::string again = SettingFile("again.ini");
  std::remove(again.c_str());
  ModalScript owner({[](HWND box) {
    ClickButton(box, MSGBOXEX_IDCHECK);
    // The click may already have changed the tick; setting it afterwards makes the state certain
    // when OK is pressed.
    CheckDlgButton(box, MSGBOXEX_IDCHECK, BST_CHECKED);
    ClickButton(box, IDOK);
  }});
  // The answer joins the button with the check box's flag: IDOK is 1, and 0x02000000 is added for
  // the tick.
  EXPECT_EQ(ShowMessageBoxEx(owner.hwnd(), "Text", "Caption", 0x02000030, 0, 0, "section"), 0x02000001);
  // The key is the flag 0x02000000 in decimal, without the 0x30 that the type also carried; the
  // value 0 means the box is switched off.
  EXPECT_NE(ReadFile(again).find("33554432=0"), std::string::npos) << ReadFile(again);
  // Switched off: Cancel without a box; another section still shows.
  ModalScript second({});
  // IDCANCEL is what shows that no box came up: one that appeared with this empty script would
  // have answered -2, as the call for the other section does.
  EXPECT_EQ(ShowMessageBoxEx(second.hwnd(), "Text", "Caption", 0x02000030, 0, 0, "section"), IDCANCEL);
  EXPECT_EQ(second.stepsRun(), 0u);
  EXPECT_EQ(ShowMessageBoxEx(second.hwnd(), "Text", "Caption", 0x02000030, 0, 0, "other"), -2);
  // Without a section nothing is written, though the tick is answered.
  std::remove(again.c_str());
  ModalScript third({[](HWND box) {
    CheckDlgButton(box, MSGBOXEX_IDCHECK, BST_CHECKED);
    ClickButton(box, IDNO);
  }});
  // No section is passed, so there is nowhere to remember the tick, but the caller still learns of
  // it from the flag beside IDNO.
  EXPECT_EQ(ShowMessageBoxEx(third.hwnd(), "Text", "Caption", MB_YESNO | MB_EX_DONTASKAGAIN), IDNO | 0x01000000);
  EXPECT_EQ(ReadFile(again), "");
}

TEST_F(MessageBoxTest, EscapeCloseAndHelp) {
  // Steps that must be ignored are followed by one that ends the box, so the result shows which
  // press was taken.
  struct Case {
    const char* name;
    UINT type;
    std::vector<ModalScript::Step> steps;
    int result;
  } cases[] = {
      {"Esc without Cancel is ignored",
       MB_YESNO,
       {[](HWND) { InjectKeyPress(VK_ESCAPE); }, [](HWND box) { ClickButton(box, IDCANCEL); },
        [](HWND box) { ClickButton(box, IDYES); }},
       IDYES},
      {"Esc with Cancel", MB_YESNOCANCEL, {[](HWND) { InjectKeyPress(VK_ESCAPE); }}, IDCANCEL},
      // A box whose only answer is OK takes Esc and its close box as OK, as the system's does.
      {"Esc on an OK box", MB_OK | MB_ICONEXCLAMATION, {[](HWND) { InjectKeyPress(VK_ESCAPE); }}, IDOK},
      {"Esc with the check box ticked",
       MB_OK | MB_ICONEXCLAMATION | MB_EX_DONTSHOWAGAIN,
       {[](HWND box) { CheckDlgButton(box, MSGBOXEX_IDCHECK, BST_CHECKED); }, [](HWND) { InjectKeyPress(VK_ESCAPE); }},
       IDOK | MB_EX_DONTSHOWAGAIN},
      {"the close box of an OK box", MB_OK, {[](HWND box) { SendMessage(box, WM_SYSCOMMAND, SC_CLOSE, 0); }}, IDOK},
      {"the close box of a Yes/No box does nothing",
       MB_YESNO,
       {[](HWND box) { SendMessage(box, WM_SYSCOMMAND, SC_CLOSE, 0); }, [](HWND box) { ClickButton(box, IDNO); }},
       IDNO},
      {"Help keeps the box",
       MB_OK | MB_EX_HELP,
       {[](HWND box) { ClickButton(box, MSGBOXEX_IDHELP); }, [](HWND box) { ClickButton(box, IDOK); }},
       IDOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModalScript owner(c.steps);
    // 77 is the help context, which the Help case must leave in the run log checked after the
    // loop.
    EXPECT_EQ(ShowMessageBoxEx(owner.hwnd(), "Text", "Caption", c.type, 77), c.result);
    // If an ignored step had closed the box, the later steps would not have run and the count
    // would fall short.
    EXPECT_EQ(owner.stepsRun(), c.steps.size());
  }
  EXPECT_NE(ReadFile(SettingFile("runlog.dat")).find("context 77"), std::string::npos);
}

TEST_F(MessageBoxTest, SystemModalStopBoxIsTheSystemsOwn) {
  // Only the stop icon together with MB_SYSTEMMODAL leads to the system's box; the other two rows
  // each lack one of the pair.
  struct Case {
    UINT type;
    bool own;  // the program's box (text static 1001) rather than the system's
  } cases[] = {
      {MB_ICONHAND | MB_SYSTEMMODAL, false},
      {MB_ICONHAND, true},
      {MB_ICONQUESTION | MB_SYSTEMMODAL, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.type);
    bool own = false;
    ModalScript owner({[&](HWND box) {
      // The text static with this id belongs to the program's template, so its presence tells the
      // two boxes apart. OK is pressed in both, hence the same result.
      own = GetDlgItem(box, MSGBOXEX_IDTEXT) != nullptr;
      ClickButton(box, IDOK);
    }});
    EXPECT_EQ(ShowMessageBoxEx(owner.hwnd(), "Text", "Caption", c.type), IDOK);
    EXPECT_EQ(own, c.own);
  }
}

TEST_F(MessageBoxTest, PictureOfABoxWithIconAndCheckBox) {
  bool shown = false;
  ModalScript owner({[&](HWND box) {
    // The checks inside the script run only if a box appears; without this flag the test would
    // pass when none does.
    shown = true;
    EXPECT_NE(nullptr, GetDlgItem(box, MSGBOXEX_IDCHECK)) << "the check box is there";
    // Painting has to be finished before the picture is saved and pixels are read.
    UpdateWindow(box);
    PumpUntilIdle();
    QSaveWindowImage(box, OutputPath("controls-messagebox-ex.png").c_str());
    // The icon is drawn over its static, at its top-left corner.
    CRect icon = ItemRect(box, MSGBOXEX_IDICON);
    bool drawn = false;
    // Searches the 32 by 32 pixels at the static's corner and stops at the first that differs from
    // the box's background.
    for (int y = icon.top; y < icon.top + 32 && !drawn; ++y)
      for (int x = icon.left; x < icon.left + 32 && !drawn; ++x)
        drawn = PixelOf(box, x, y) != GetSysColor(COLOR_BTNFACE);
    EXPECT_TRUE(drawn);
  }});
  ShowMessageBoxEx(owner.hwnd(), "\xCA\xC7\xB7\xF1\xCD\xCB\xB3\xF6\xCF\xB5\xCD\xB3\xA3\xBF", nullptr,  // 是否退出系统？
                   MB_YESNO | MB_ICONQUESTION | MB_EX_DONTASKAGAIN);
  EXPECT_TRUE(shown) << "the box never appeared";
}

}  // namespace
