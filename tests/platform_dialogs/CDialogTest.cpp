// CDialog: modal from a template with data exchange both ways and a failed check, modeless
// dialogs that delete themselves, templates in memory; the file dialog and the rectangle
// tracker on top of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogTestUtil.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "res/ids.h"

namespace {

class CSampleDlg : public CDialog, public MessageBoxReader {
 public:
  explicit CSampleDlg(CWnd* pParent) : CDialog(IDD_SAMPLE, pParent) {}
  CString m_name = "\xD5\xC5\xC8\xFD";  // 张三
  int m_age = 42;
  int m_check = 1;
  int m_radio = 1;
  double m_ratio = 0.5;
  int initCalls = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, IDC_NAME, m_name);
    DDV_MaxChars(pDX, m_name, 8);
    DDX_Text(pDX, IDC_AGE, m_age);
    DDV_MinMaxInt(pDX, m_age, 1, 150);
    DDX_Check(pDX, IDC_CHECK, m_check);
    DDX_Radio(pDX, IDC_RADIO1, m_radio);
  }
  BOOL OnInitDialog() override {
    ++initCalls;
    return CDialog::OnInitDialog();
  }
  // A message box over the dialog: read it and answer it with Enter.
  afx_msg LRESULT OnEnterIdle(WPARAM, LPARAM lParam) {
    AnswerBox(m_hWnd, lParam);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSampleDlg, CDialog)
  ON_MESSAGE(WM_ENTERIDLE, OnEnterIdle)
END_MESSAGE_MAP()

std::string ItemText(HWND d, int id) {
  char buf[64] = "";
  GetDlgItemText(d, id, buf, sizeof buf);
  return buf;
}

TEST(CDialogModal, DataGoesBothWaysAndAFailedCheckKeepsTheDialog) {
  CSampleDlg* pDlg = nullptr;
  ScriptedOwner owner({
      [&](HWND d) {
        // Loaded from the members.
        EXPECT_EQ(ItemText(d, IDC_NAME), "\xD5\xC5\xC8\xFD");
        EXPECT_EQ(ItemText(d, IDC_AGE), "42");
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_CHECK), 1u);
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_RADIO2), 1u);
        SetDlgItemText(d, IDC_AGE, "500");
        Press(VK_RETURN);  // OnOK: the range check fails
      },
      [&](HWND d) {
        EXPECT_TRUE(IsWindowVisible(d));
        EXPECT_EQ(FocusId(), IDC_AGE);  // back on the control that failed
        SetDlgItemText(d, IDC_AGE, "3x");
        Press(VK_RETURN);  // not a number
      },
      [&](HWND d) {
        SetDlgItemText(d, IDC_NAME, "abcdefghij");
        SetDlgItemText(d, IDC_AGE, "30");
        Press(VK_RETURN);  // too long a name
      },
      [&](HWND d) {
        EXPECT_EQ(FocusId(), IDC_NAME);
        SetDlgItemText(d, IDC_NAME, "\xC0\xEE\xCB\xC4");  // 李四
        CheckDlgButton(d, IDC_CHECK, 0);
        CheckRadioButton(d, IDC_RADIO1, IDC_RADIO2, IDC_RADIO1);
        Press(VK_RETURN);
      },
  });
  CSampleDlg dlg(CWnd::FromHandle(owner.hwnd()));
  pDlg = &dlg;
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(owner.stepsRun(), 4u);
  EXPECT_EQ(dlg.initCalls, 1);
  EXPECT_EQ(dlg.m_name, CString("\xC0\xEE\xCB\xC4"));
  EXPECT_EQ(dlg.m_age, 30);
  EXPECT_EQ(dlg.m_check, 0);
  EXPECT_EQ(dlg.m_radio, 0);
  ASSERT_EQ(dlg.prompts.size(), 3u);
  // 请输入一个介于 1 和 150 之间的整数。 / 请输入一个整数。 / 请输入不多于 8 个的字符。
  EXPECT_EQ(dlg.prompts[0],
            "\xC7\xEB\xCA\xE4\xC8\xEB\xD2\xBB\xB8\xF6\xBD\xE9\xD3\xDA 1 \xBA\xCD 150 \xD6\xAE\xBC\xE4\xB5\xC4\xD5\xFB"
            "\xCA\xFD\xA1\xA3");
  EXPECT_EQ(dlg.prompts[1], "\xC7\xEB\xCA\xE4\xC8\xEB\xD2\xBB\xB8\xF6\xD5\xFB\xCA\xFD\xA1\xA3");
  EXPECT_EQ(dlg.prompts[2], "\xC7\xEB\xCA\xE4\xC8\xEB\xB2\xBB\xB6\xE0\xD3\xDA 8 \xB8\xF6\xB5\xC4\xD7\xD6\xB7\xFB\xA1\xA3");
  EXPECT_EQ(dlg.m_hWnd, nullptr);
  EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));
  (void)pDlg;
}

TEST(CDialogModal, EscCancelsWithoutTakingData) {
  ScriptedOwner owner({[](HWND d) {
    SetDlgItemText(d, IDC_AGE, "not a number");
    Press(VK_ESCAPE);
  }});
  CSampleDlg dlg(CWnd::FromHandle(owner.hwnd()));
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.m_age, 42);
  EXPECT_TRUE(dlg.prompts.empty());

  CDialog missing(4242u, CWnd::FromHandle(owner.hwnd()));
  EXPECT_EQ(missing.DoModal(), -1);
}

// The dialog manager selects an edit's text where it gives the focus itself (OnInitDialog
// answers TRUE); a focus that OnInitDialog sets, answering FALSE, comes with no selection.
class COwnFocusDlg : public CSampleDlg {
 public:
  using CSampleDlg::CSampleDlg;
  int focusId = 0;

 protected:
  BOOL OnInitDialog() override {
    CSampleDlg::OnInitDialog();
    if (!focusId) return TRUE;
    GetDlgItem(focusId)->SetFocus();
    return FALSE;
  }
};

TEST(CDialogModal, OnlyAFocusTheDialogManagerChoosesIsSelected) {
  struct Case {
    int setFocus;  // 0: OnInitDialog answers TRUE
    int focused;
    DWORD selEnd;
  };
  for (const Case& c : {Case{0, IDC_NAME, 4}, Case{IDC_AGE, IDC_AGE, 0}, Case{IDC_NAME, IDC_NAME, 0}}) {
    DWORD start = 99, end = 99;
    int focused = 0;
    ScriptedOwner owner({[&](HWND d) {
      focused = FocusId();
      SendMessage(GetDlgItem(d, focused), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
      Press(VK_ESCAPE);
    }});
    COwnFocusDlg dlg(CWnd::FromHandle(owner.hwnd()));
    dlg.focusId = c.setFocus;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(focused, c.focused) << c.setFocus;
    EXPECT_EQ(start, 0u) << c.setFocus;
    EXPECT_EQ(end, c.selEnd) << c.setFocus;
  }
}

// ---- Focus and order around a modal dialog ----

INT_PTR CALLBACK EscOnlyProc(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wp));
    return TRUE;
  }
  return FALSE;
}

// Keys typed after a dialog closes reach the window the user was typing in before it opened,
// whichever way the dialog was run; while it is up, it is the active window in front of its owner.
TEST(ModalDialog, GivesTheFocusBackAndIsShownOverItsOwner) {
  RegisterStandIns();
  struct Case {
    const char* name;
    INT_PTR (*run)(HWND owner);
  };
  const Case cases[] = {
      {"dialog box", [](HWND owner) { return DialogBoxParam(nullptr, MAKEINTRESOURCE(IDD_NAV), owner, EscOnlyProc, 0); }},
      {"dialog object", [](HWND owner) { return CSampleDlg(CWnd::FromHandle(owner)).DoModal(); }},
  };
  for (const Case& c : cases) {
    bool overOwner = false;
    HWND dialogSeen = nullptr;
    ScriptedOwner owner({[&](HWND d) {
      dialogSeen = d;
      overOwner = GetActiveWindow() == d && GetTopWindow(nullptr) == d && GetWindow(d, GW_OWNER) == owner.hwnd();
      Press(VK_ESCAPE);
    }});
    HWND edit = CreateWindow("QtEdit", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, owner.hwnd(), nullptr, nullptr, nullptr);
    SetFocus(edit);
    Press('A');
    PumpUntilIdle();
    EXPECT_EQ(c.run(owner.hwnd()), IDCANCEL) << c.name;
    EXPECT_TRUE(overOwner) << c.name;
    EXPECT_FALSE(IsWindow(dialogSeen)) << c.name;
    EXPECT_EQ(GetActiveWindow(), owner.hwnd()) << c.name;
    EXPECT_EQ(GetFocus(), edit) << c.name;
    Press('B');
    PumpUntilIdle();
    char text[16] = "";
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "ab") << c.name;
  }
}

// A window that went away or was disabled while the dialog was up does not take the focus
// back: it stays where activation put it, on the owner, whichever way the dialog was run (the
// keys typed next must reach the owner, not nowhere).
TEST(ModalDialog, LeavesTheFocusWhenTheFormerHolderCannotTakeIt) {
  RegisterStandIns();
  const struct {
    const char* name;
    INT_PTR (*run)(HWND owner);
  } ways[] = {
      {"dialog box", [](HWND owner) { return DialogBoxParam(nullptr, MAKEINTRESOURCE(IDD_NAV), owner, EscOnlyProc, 0); }},
      {"dialog object", [](HWND owner) { return CSampleDlg(CWnd::FromHandle(owner)).DoModal(); }},
  };
  for (const auto& way : ways) {
    for (bool destroy : {true, false}) {
      HWND edit = nullptr;
      ScriptedOwner owner({[&](HWND) {
        if (destroy) DestroyWindow(edit);
        else EnableWindow(edit, FALSE);
        Press(VK_ESCAPE);
      }});
      edit = CreateWindow("QtEdit", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, owner.hwnd(), nullptr, nullptr, nullptr);
      SetFocus(edit);
      EXPECT_EQ(way.run(owner.hwnd()), IDCANCEL) << way.name << destroy;
      EXPECT_EQ(GetFocus(), owner.hwnd()) << way.name << destroy;
      EXPECT_EQ(GetActiveWindow(), owner.hwnd()) << way.name << destroy;
    }
  }
}

// ---- Modeless ----

int g_deleted = 0;

class CToolDlg : public CDialog {
 public:
  CToolDlg() = default;
  ~CToolDlg() override { ++g_deleted; }
  int m_age = 7;

 protected:
  void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, IDC_AGE, m_age); }
  void OnOK() override {
    if (UpdateData(TRUE)) DestroyWindow();
  }
  void OnCancel() override { DestroyWindow(); }
  void PostNcDestroy() override { delete this; }
};

TEST(CDialogModeless, DeletesItselfWhenClosed) {
  for (UINT key : {VK_RETURN, VK_ESCAPE}) {
    g_deleted = 0;
    auto* pDlg = new CToolDlg;
    ASSERT_TRUE(pDlg->Create(IDD_SAMPLE));
    HWND d = pDlg->m_hWnd;
    pDlg->ShowWindow(SW_SHOW);
    PumpUntilIdle();
    EXPECT_EQ(ItemText(d, IDC_AGE), "7");
    EXPECT_EQ(CWnd::FromHandlePermanent(d), pDlg);
    // The thread's pump gives keys to the dialog through PreTranslateMessage.
    Press(key);
    MSG msg;
    while (IsWindow(d) && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (!AfxPreTranslateMessage(&msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    }
    EXPECT_FALSE(IsWindow(d));
    EXPECT_EQ(g_deleted, 1);
  }
}

// ---- In memory ----

// A template at the origin with one OK button.
std::vector<DWORD> MemoryTemplate() {
  std::vector<DWORD> words(64, 0);
  auto* bytes = reinterpret_cast<WORD*>(words.data());
  DLGTEMPLATE head{static_cast<DWORD>(WS_POPUP | WS_CAPTION), 0, 1, 0, 0, 120, 40};
  memcpy(bytes, &head, sizeof head);
  size_t at = 9;
  bytes[at++] = 0;  // menu
  bytes[at++] = 0;  // class
  for (char16_t c : std::u16string(u"Mem")) bytes[at++] = c;
  bytes[at++] = 0;
  if (at % 2) ++at;  // items start on a DWORD
  DLGITEMTEMPLATE item{static_cast<DWORD>(WS_VISIBLE | WS_TABSTOP | 0x1), 0, 10, 10, 40, 14, IDOK};
  memcpy(bytes + at, &item, sizeof item);
  at += 9;
  bytes[at++] = 0xFFFF;
  bytes[at++] = 0x0080;  // Button
  for (char16_t c : std::u16string(u"OK")) bytes[at++] = c;
  bytes[at++] = 0;
  bytes[at++] = 0;
  return words;
}

TEST(CDialogIndirect, ModalFromATemplateInMemory) {
  std::vector<DWORD> words = MemoryTemplate();
  ScriptedOwner owner({[](HWND d) {
    char caption[16];
    GetWindowText(d, caption, sizeof caption);
    EXPECT_STREQ(caption, "Mem");
    Press(VK_RETURN);
  }});
  CDialog dlg;
  ASSERT_TRUE(dlg.InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATE>(words.data()), CWnd::FromHandle(owner.hwnd())));
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(owner.stepsRun(), 1u);
}

// A dialog at the template's origin comes centred, unless it placed itself while it was set up
// (a window that stands in a corner of the screen).
class CPlacedDlg : public CDialog {
 public:
  CPoint m_place{-1, -1};

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    if (m_place.x >= 0) SetWindowPos(nullptr, m_place.x, m_place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
  }
};

TEST(CDialogIndirect, CentredUnlessPlacedWhileSetUp) {
  const std::vector<DWORD> words = MemoryTemplate();
  for (bool bPlaced : {false, true}) {
    CPlacedDlg dlg;
    if (bPlaced) dlg.m_place = CPoint(700, 500);
    ASSERT_TRUE(dlg.CreateIndirect(reinterpret_cast<LPCDLGTEMPLATE>(words.data()), nullptr));
    CRect rect, screen(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    dlg.GetWindowRect(&rect);
    if (bPlaced) {
      EXPECT_EQ(rect.TopLeft(), CPoint(700, 500));
    } else {
      EXPECT_NEAR(rect.CenterPoint().x, screen.CenterPoint().x, 1);
      EXPECT_NEAR(rect.CenterPoint().y, screen.CenterPoint().y, 1);
    }
    dlg.DestroyWindow();
  }
}

}  // namespace
