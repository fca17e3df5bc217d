// The dialog manager driven by keys: tab order, groups, mnemonics, the default button,
// Enter and Esc; in-memory templates; modeless dialogs; message boxes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DialogTestUtil.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "res/ids.h"

namespace {

// What NavProc records while a dialog runs, so that a test can check it after DialogBoxParam has
// returned and the window is gone.
struct Seen {
  std::vector<int> commands;
  int initFocusId = 0;
  LPARAM initParam = 0;
};
// Global because a dialog procedure is a plain function and can't capture a test's locals. The
// tests that run NavProc on a real dialog reset it first, or commands from an earlier dialog would
// stay in the list.
Seen g_seen;

// Records the low word of every WM_COMMAND without looking at the notification code in the high
// word. OK ends the dialog with 77 rather than IDOK, so a result of 77 shows that the value given
// to EndDialog came back, not the button's id.
INT_PTR CALLBACK NavProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      // At WM_INITDIALOG, wp is the control about to get the focus; answering TRUE below lets the
      // dialog manager give it the focus.
      g_seen.initFocusId = GetDlgCtrlID(reinterpret_cast<HWND>(wp));
      g_seen.initParam = lp;
      return TRUE;
    case WM_COMMAND:
      g_seen.commands.push_back(LOWORD(wp));
      if (LOWORD(wp) == IDOK) EndDialog(dialog, 77);
      if (LOWORD(wp) == IDCANCEL) EndDialog(dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

// The low four bits of a button's style hold its type: 0 is a plain push button, 1 the default
// push button.
LONG ButtonType(HWND dialog, int id) { return GetWindowLong(GetDlgItem(dialog, id), GWL_STYLE) & 0xF; }

// Each step looks at the effect of the keys sent by the step before it, then sends its own. Ten of
// the eleven steps record the focus; the one that reads the typed text does not, so the focus list
// has ten entries.
TEST(DialogBox, KeyboardWalksTheTemplateAndEnterEndsIt) {
  RegisterStandIns();
  g_seen = {};
  std::vector<int> focus;
  HWND dialogSeen = nullptr;
  ScriptedOwner owner({
      [&](HWND d) {
        dialogSeen = d;
        EXPECT_FALSE(IsWindowEnabled(GetWindow(d, GW_OWNER)));  // modal: the owner waits
        focus.push_back(FocusId());
        EXPECT_EQ(SendMessage(d, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
        EXPECT_GE(GetWindowLongPtr(GetDlgItem(d, IDC_NAME), GWLP_USERDATA), 1);  // its text selected
        Press(VK_TAB);
      },
      [&](HWND) {
        focus.push_back(FocusId());
        PressWith(VK_SHIFT, VK_TAB);
      },
      [&](HWND) {
        focus.push_back(FocusId());
        // Four tabs lead from the name to OK: age, check box, radio group, OK. The group counts as
        // a single stop.
        for (int i = 0; i < 4; ++i) Press(VK_TAB);  // over the check box and the radio group
      },
      [&](HWND) {
        focus.push_back(FocusId());
        Press(VK_TAB);
      },
      [&](HWND d) {
        focus.push_back(FocusId());
        // A focused push button is drawn as the default one in place of OK.
        EXPECT_EQ(ButtonType(d, IDCANCEL), 1);
        EXPECT_EQ(ButtonType(d, IDOK), 0);
        Press(VK_TAB);  // Apply is no tab stop: back to the first edit
      },
      [&](HWND d) {
        focus.push_back(FocusId());
        // The edit that now has the focus is no push button, so the default style goes back from
        // Cancel to OK.
        EXPECT_EQ(ButtonType(d, IDOK), 1);
        EXPECT_EQ(ButtonType(d, IDCANCEL), 0);
        PressWith(VK_MENU, 'C');  // Alt+C: the check box
      },
      [&](HWND d) {
        focus.push_back(FocusId());
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_CHECK), 1u);
        Press('A');  // a button has the focus: the letter alone is a mnemonic
      },
      [&](HWND) {
        focus.push_back(FocusId());
        PressWith(VK_MENU, 'N');  // the label's mnemonic goes to the edit after it
      },
      [&](HWND) {
        focus.push_back(FocusId());
        Press('N');  // an edit takes the letter as text
      },
      [&](HWND d) {
        char text[16];
        GetDlgItemText(d, IDC_NAME, text, sizeof text);
        EXPECT_STREQ(text, "n");
        // With TRUE as lParam, wParam is the handle of the control to focus. Going through the
        // dialog manager instead of SetFocus keeps the default button's style in step with the
        // focus.
        SendMessage(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(d, IDC_RADIO1)), TRUE);
        Press(VK_DOWN);  // arrows move in the group and check automatic radio buttons
      },
      [&](HWND d) {
        focus.push_back(FocusId());
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_RADIO2), 1u);
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_RADIO1), 0u);
        Press(VK_RETURN);  // the default button
      },
  });
  // The 1234 arrives as the lParam of WM_INITDIALOG, where NavProc stores it.
  INT_PTR r = DialogBoxParam(nullptr, MAKEINTRESOURCE(IDD_NAV), owner.hwnd(), NavProc, 1234);
  EXPECT_EQ(r, 77);
  EXPECT_EQ(owner.stepsRun(), 11u);
  EXPECT_EQ(g_seen.initParam, 1234);
  EXPECT_EQ(g_seen.initFocusId, IDC_NAME);
  // IDC_CHECK stands twice because the letter A presses Apply without moving the focus away from
  // the check box.
  EXPECT_EQ(focus, (std::vector<int>{IDC_NAME, IDC_AGE, IDC_NAME, IDOK, IDCANCEL, IDC_NAME, IDC_CHECK, IDC_CHECK,
                                     IDC_NAME, IDC_RADIO2}));
  // In order: Alt+C, the letter A, the down arrow, Enter. Tabbing and WM_NEXTDLGCTL add no command
  // of their own.
  EXPECT_EQ(g_seen.commands, (std::vector<int>{IDC_CHECK, IDC_APPLY, IDC_RADIO2, IDOK}));
  EXPECT_FALSE(IsWindow(dialogSeen));
  EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));
  EXPECT_EQ(GetActiveWindow(), owner.hwnd());
}

// The number of steps run matters as much as the result: with OK disabled, the first Enter must
// leave the dialog up so that the second step can make Cancel the default and press Enter again.
TEST(DialogBox, EndsByEscEnterOnAButtonOrTheCloseBox) {
  RegisterStandIns();
  struct Case {
    const char* name;
    std::vector<ScriptedOwner::Step> steps;
    INT_PTR result;
  };
  std::vector<Case> cases = {
      {"Esc", {[](HWND) { Press(VK_ESCAPE); }}, IDCANCEL},
      {"Enter on the focused Cancel",
       {[](HWND d) { SendMessage(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(d, IDCANCEL)), TRUE); },
        [](HWND) { Press(VK_RETURN); }},
       IDCANCEL},
      {"close box", {[](HWND d) { SendMessage(d, WM_SYSCOMMAND, SC_CLOSE, 0); }}, IDCANCEL},
      {"Enter while the default button is disabled, then DM_SETDEFID",
       {[](HWND d) {
          EnableWindow(GetDlgItem(d, IDOK), FALSE);
          Press(VK_RETURN);
        },
        [](HWND d) {
          EXPECT_TRUE(IsWindowVisible(d));
          SendMessage(d, DM_SETDEFID, IDCANCEL, 0);
          EXPECT_EQ(ButtonType(d, IDCANCEL), 1);
          Press(VK_RETURN);
        }},
       IDCANCEL},
  };
  for (auto& c : cases) {
    g_seen = {};
    ScriptedOwner owner(c.steps);
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(IDD_NAV), owner.hwnd(), NavProc, 0), c.result) << c.name;
    EXPECT_EQ(owner.stepsRun(), c.steps.size()) << c.name;
  }
}

// The modal calls report failure with -1, since 0 could be a result passed to EndDialog; the
// modeless call returns a null window.
TEST(DialogBox, MissingOrBadTemplatesFailCleanly) {
  EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(4242), nullptr, NavProc, 0), -1);
  EXPECT_EQ(CreateDialogParam(nullptr, "NOSUCH", nullptr, NavProc, 0), nullptr);
  EXPECT_EQ(DialogBoxIndirectParam(nullptr, nullptr, nullptr, NavProc, 0), -1);
}

// ---- In-memory templates ----

class TemplateWriter {
 public:
  void Words(std::initializer_list<WORD> w) { for (WORD x : w) Word(x); }
  // Low byte first, so 0x0080 is stored as 80 00.
  void Word(WORD w) { bytes.push_back(BYTE(w)), bytes.push_back(BYTE(w >> 8)); }
  // Low word first, so 0x12345678 is stored as 78 56 34 12.
  void Dword(DWORD d) { Word(WORD(d)), Word(WORD(d >> 16)); }
  // Writes UTF-16 units and a closing zero word; an empty string is that one zero.
  void Text(const char16_t* s) {
    for (; *s; ++s) Word(*s);
    Word(0);
  }
  // Pads to a multiple of four counted from the start of the template, so 26 bytes become 28.
  // Items must start on such a boundary, so call this before writing one.
  void Align() {
    while (bytes.size() % 4) bytes.push_back(0);
  }
  // Rounds the size up to whole DWORDs, 26 bytes giving 7, and zero-fills the rest. The pointer
  // leads into copy, so it holds until the next get() or the end of the writer.
  const DLGTEMPLATE* get() {
    copy.assign((bytes.size() + 3) / 4, 0);
    memcpy(copy.data(), bytes.data(), bytes.size());
    return reinterpret_cast<const DLGTEMPLATE*>(copy.data());
  }
  std::vector<BYTE> bytes;
  std::vector<DWORD> copy;  // DWORD-aligned, as a template in memory is
};

LPARAM g_createParam = 0;
// Window procedure of the control that is given creation data. It keeps the first data byte, or -1
// when the control was created without any, so a lost pointer can't pass for the expected value.
LRESULT CALLBACK CreateRecorder(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CREATE) {
    auto* data = static_cast<const BYTE*>(reinterpret_cast<CREATESTRUCT*>(lp)->lpCreateParams);
    g_createParam = data ? data[2] : -1;  // after the WORD size
  }
  // Asks for characters but not for Enter, so Enter pressed here still goes to the dialog's
  // default button.
  if (msg == WM_GETDLGCODE) return DLGC_WANTCHARS;
  return DefWindowProc(hwnd, msg, wp, lp);
}

// Uses DestroyWindow because EndDialog is meant for modal dialogs, which have a loop waiting for a
// result.
INT_PTR CALLBACK CloseOnOk(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
    DestroyWindow(dialog);  // a modeless dialog goes by itself
    return TRUE;
  }
  return FALSE;
}

// Writes the same dialog in the old and the extended layout and puts both through the same checks.
// The layouts differ in the order of the style fields, the help ids, the extra font fields and the
// width of a control's id.
TEST(DialogIndirect, BothTemplateFormsBuildTheSameDialog) {
  RegisterStandIns();
  WNDCLASS wc{};
  wc.lpfnWndProc = CreateRecorder;
  wc.lpszClassName = "QtRecorder";
  RegisterClass(&wc);

  for (bool extended : {false, true}) {
    SCOPED_TRACE(extended ? "DLGTEMPLATEEX" : "DLGTEMPLATE");
    TemplateWriter t;
    DWORD style = WS_POPUP | WS_CAPTION | DS_SETFONT | DS_MODALFRAME | WS_VISIBLE;
    if (extended) {
      // Version 1 followed by 0xFFFF marks the extended form; in the old form the style would
      // stand here.
      t.Words({1, 0xFFFF});
      t.Dword(0);  // help id
      t.Dword(0);  // extended style
      t.Dword(style);
    } else {
      t.Dword(style);
      t.Dword(0);
    }
    // Two items, then x, y, width and height in dialog units. The two zeros after it mean no menu
    // and the standard dialog class.
    t.Words({2, 10, 10, 160, 60});
    t.Words({0, 0});
    t.Text(u"\u4E2D\u6587");  // caption 中文
    // The point size and the font fields after it are read because the style has DS_SETFONT;
    // without that flag they would be taken for the first item.
    t.Word(9);
    if (extended) t.Words({400, 0});  // weight, italic and character set
    t.Text(u"\u5B8B\u4F53");
    for (int k = 0; k < 2; ++k) {
      t.Align();
      if (extended) {
        t.Dword(0);
        t.Dword(0);
        t.Dword(WS_VISIBLE | WS_TABSTOP | (k ? 0x1 : 0));
      } else {
        t.Dword(WS_VISIBLE | WS_TABSTOP | (k ? 0x1 : 0));
        t.Dword(0);
      }
      t.Words({WORD(10 + 60 * k), 20, 50, 14});
      // A control's id is a DWORD in the extended form and a WORD in the old one; the wrong width
      // would shift all the fields after it.
      if (extended) t.Dword(k ? IDOK : 500); else t.Word(k ? IDOK : 500);
      t.Text(k ? u"QtButton" : u"QtRecorder");
      t.Text(k ? u"\u786E\u5B9A" : u"x");  // 确定
      if (k) {
        t.Word(0);
      } else {
        t.Words({2, 0x2A});  // two bytes of creation data
      }
    }
    g_createParam = 0;
    HWND d = CreateDialogIndirectParam(nullptr, t.get(), nullptr, CloseOnOk, 0);
    ASSERT_NE(d, nullptr);
    PumpUntilIdle();
    char buf[32];
    GetWindowText(d, buf, sizeof buf);
    EXPECT_STREQ(buf, "\xD6\xD0\xCE\xC4");  // 中文 in GBK
    GetDlgItemText(d, IDOK, buf, sizeof buf);
    EXPECT_STREQ(buf, "\xC8\xB7\xB6\xA8");
    EXPECT_EQ(g_createParam, 0x2A);
    // The rectangle of control 500 in dialog units: 10 + 50 = 60 and 20 + 14 = 34. Mapped to
    // pixels, it must match where the control really stands.
    RECT units{10, 20, 60, 34}, item;
    MapDialogRect(d, &units);
    GetWindowRect(GetDlgItem(d, 500), &item);
    MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&item), 2);
    EXPECT_EQ(item.left, units.left);
    EXPECT_EQ(item.top, units.top);
    EXPECT_EQ(item.right, units.right);
    EXPECT_EQ(item.bottom, units.bottom);
    EXPECT_GT(units.right - units.left, 50);  // a 9-point font is wider than 4 pixels a unit
    // Both headers give an extended style of 0, so this bit can come only from DS_MODALFRAME.
    EXPECT_TRUE(GetWindowLong(d, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
    EXPECT_EQ(FocusId(), 500);

    // Modeless: the caller's loop hands keys to QIsDialogMessage; Enter ends it by itself.
    Press(VK_RETURN);
    MSG msg;
    // Stops when the dialog is gone or the queue is empty, so an Enter that failed to close it
    // makes the check below fail instead of hanging the test.
    while (IsWindow(d) && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
      if (!QIsDialogMessage(d, &msg)) DispatchMessage(&msg);
    EXPECT_FALSE(IsWindow(d));
  }

  // A control class atom outside the standard six is refused without creating anything.
  TemplateWriter bad;
  bad.Dword(WS_POPUP);
  bad.Dword(0);
  // One item, position and size, then empty menu, class and caption. No font follows, as the style
  // lacks DS_SETFONT.
  bad.Words({1, 0, 0, 50, 50, 0, 0, 0});
  bad.Align();
  bad.Dword(WS_VISIBLE);
  bad.Dword(0);
  // 0xFFFF announces a class atom in place of a name; the standard ones run from 0x80 to 0x85, so
  // 0x99 is out of range.
  bad.Words({0, 0, 10, 10, 1, 0xFFFF, 0x0099, 0, 0});
  EXPECT_EQ(CreateDialogIndirectParam(nullptr, bad.get(), nullptr, CloseOnOk, 0), nullptr);
}

// ---- Message boxes ----

TEST(MessageBox, AnsweredByKeys) {
  RegisterStandIns();
  struct Case {
    UINT type;
    std::vector<UINT> keys;  // one step each
    int answer;
  } cases[] = {
      {MB_OK, {VK_ESCAPE}, IDOK},
      {MB_OKCANCEL | MB_ICONQUESTION, {VK_RETURN}, IDOK},
      {MB_OKCANCEL, {VK_ESCAPE}, IDCANCEL},
      {MB_YESNOCANCEL | MB_DEFBUTTON2, {VK_RETURN}, IDNO},
      {MB_YESNO | MB_ICONEXCLAMATION, {VK_ESCAPE, 'Y'}, IDYES},  // no Cancel: Esc does nothing
      {MB_YESNO, {VK_RIGHT, VK_RETURN}, IDNO},
      {MB_RETRYCANCEL | MB_ICONHAND, {VK_ESCAPE}, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {VK_RETURN}, IDIGNORE},
  };
  for (const auto& c : cases) {
    std::vector<ScriptedOwner::Step> steps;
    // The key is captured by value because the step runs after the loop variable is gone.
    for (UINT k : c.keys) steps.push_back([k](HWND) { Press(k); });
    ScriptedOwner owner(steps);
    EXPECT_EQ(MessageBox(owner.hwnd(), "\xC4\xFA\xC8\xB7\xB6\xA8\xC2\xF0\xA3\xBF", "Quelbo", c.type), c.answer)
        << std::hex << c.type;  // 您确定吗？
    // Shows that no key answered too early: in the Yes/No box Esc must leave the box up, so that Y
    // is still needed.
    EXPECT_EQ(owner.stepsRun(), c.keys.size()) << std::hex << c.type;
  }
}

// The close box answers as Escape does: OK in a box of one OK, Cancel where there is one; a
// box of other answers shows it greyed and takes neither.
TEST(MessageBox, TheCloseBoxAnswersAsEscapeDoes) {
  RegisterStandIns();
  struct Case {
    UINT type;
    bool greyed;
    int answer;  // of the close box, then of Enter where the close box did nothing
  } cases[] = {
      {MB_OK, false, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON1, false, IDCANCEL},
      {MB_YESNO, true, IDYES},
      {MB_ABORTRETRYIGNORE, true, IDABORT},
      {MB_RETRYCANCEL, false, IDCANCEL},
  };
  for (const Case& c : cases) {
    bool greyed = false;
    ScriptedOwner owner({[&](HWND d) {
                           const UINT state = GetMenuState(GetSystemMenu(d, FALSE), SC_CLOSE, MF_BYCOMMAND);
                           // GetMenuState gives -1 for a missing item, which has all bits set and
                           // would otherwise read as greyed.
                           greyed = state != UINT(-1) && (state & MF_GRAYED);
                           // Where the box refuses to close, the second step's Enter takes the
                           // first button, so IDYES or IDABORT shows that the close did nothing.
                           SendMessage(d, WM_CLOSE, 0, 0);
                         },
                         [](HWND) { Press(VK_RETURN); }});
    EXPECT_EQ(MessageBox(owner.hwnd(), "text", "Quelbo", c.type), c.answer) << std::hex << c.type;
    EXPECT_EQ(greyed, c.greyed) << std::hex << c.type;
  }
}

TEST(MessageBox, ExceptionsReportTheirMessage) {
  RegisterStandIns();
  struct Case {
    const char* name;
    CException* error;
    UINT type;
    UINT key;
    std::string text;
    int answer;
  } cases[] = {
      {"file error", new CFileException(CFileException::fileNotFound, ERROR_FILE_NOT_FOUND, "a.txt"), MB_OK,
       VK_RETURN, "a.txt was not found.", IDOK},
      {"no message", new CException, MB_OKCANCEL, VK_ESCAPE, "No error message is available.", IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string shown;
    ScriptedOwner owner({[&](HWND d) {
      char buf[128];
      GetDlgItemText(d, 0xFFFF, buf, sizeof buf);
      shown = buf;
      Press(c.key);
    }});
    // ReportError is passed only the box type, so the scripted owner is made the active window
    // beforehand instead of being named in the call.
    SetActiveWindow(owner.hwnd());
    EXPECT_EQ(c.error->ReportError(c.type), c.answer);
    EXPECT_EQ(shown, c.text);
    // The errors were made with new in the table, so each is released here once its case is done.
    c.error->Delete();
  }
}

TEST(MessageBox, ShowsCaptionTextAndButtons) {
  RegisterStandIns();
  std::string caption, text, first, second;
  int focus = 0;
  ScriptedOwner owner({[&](HWND d) {
    char buf[64];
    GetWindowText(d, buf, sizeof buf);
    caption = buf;
    // 0xFFFF is the id of the message box's text control.
    GetDlgItemText(d, 0xFFFF, buf, sizeof buf);
    text = buf;
    GetDlgItemText(d, IDYES, buf, sizeof buf);
    first = buf;
    GetDlgItemText(d, IDNO, buf, sizeof buf);
    second = buf;
    focus = FocusId();
    RECT yes, no, box;
    GetWindowRect(GetDlgItem(d, IDYES), &yes);
    GetWindowRect(GetDlgItem(d, IDNO), &no);
    GetWindowRect(d, &box);
    EXPECT_EQ(yes.top, no.top);
    EXPECT_LT(yes.right, no.left);
    // The gaps left and right of the button row must agree; two pixels are allowed for rounding
    // and borders.
    EXPECT_NEAR(yes.left - box.left, box.right - no.right, 2);  // the row is centred
    Press(VK_RETURN);
  }});
  // A null caption makes the box use its default one, which is checked next. MB_DEFBUTTON2 puts
  // the focus on No, so Enter answers IDNO.
  EXPECT_EQ(MessageBox(owner.hwnd(), "text", nullptr, MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(caption, "\xB4\xED\xCE\xF3");  // 错误
  EXPECT_EQ(text, "text");
  EXPECT_EQ(first, "\xCA\xC7(&Y)");        // 是(&Y)
  EXPECT_EQ(second, "\xB7\xF1(&N)");       // 否(&N)
  EXPECT_EQ(focus, IDNO);
}

}  // namespace
