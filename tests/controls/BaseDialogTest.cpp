// The base dialog: ShowDialog codes in and out of the modal loop, F1, the caption help glyph
// and its click, the help key, button skinning, modeless self-deletion and DDX_ControlEx.
#include <gtest/gtest.h>

#include <functional>

#include "ControlsTestUtil.h"
#include "controls/buttons/KPDataTip.h"
#include "controls/dialogs/QevBaseDialog.h"
#include "controls/buttons/QevShadeButton.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "res/testids.h"

// Declared by hand with C linkage, so the definition has to keep this exact signature: the linker
// matches the bare name and would not notice a changed return type.
extern "C" const char* ControlsProbeModuleName();

namespace {

// Dialog windows already use WM_USER + 0 to WM_USER + 2 for DM_GETDEFID, DM_SETDEFID and
// DM_REPOSITION, so a private message needs a higher offset.
constexpr UINT kRun = WM_USER + 40;
int g_cancelHooks = 0;  // counted past the dialog's self-deletion

// A dialog that runs a step from its queue once it is up, and counts its hooks.
class CProbeDialog : public CQevBaseDialog {
 public:
  explicit CProbeDialog(UINT id = IDD_HELPDIALOG) : CQevBaseDialog(id) {}
  // Must be set before the window is created if OnInitDialog is to post the step; a test that sets
  // it later posts kRun itself.
  std::function<void(CProbeDialog&)> onStart;
  std::vector<UINT> loopSeen;  // m_nFlags at each step run inside a loop
  int cancelHooks = 0, ncDestroyHooks = 0;
  // Points at a counter in the test, which has to outlive the dialog because the destructor writes
  // through it.
  int* deleted = nullptr;
  ~CProbeDialog() override {
    if (deleted) ++*deleted;
  }

 protected:
  // The step is posted, not called, because the modal loop has not started yet at this point.
  // Taken from the queue, it runs with WF_MODALLOOP set in a modal run, and without it otherwise.
  BOOL OnInitDialog() override {
    CQevBaseDialog::OnInitDialog();
    if (onStart) PostMessage(kRun);
    return TRUE;
  }
  afx_msg LRESULT OnRun(WPARAM, LPARAM) {
    // Recorded before onStart runs, since the step may end the loop and so change the flag. A step
    // run outside a loop leaves a 0 here.
    loopSeen.push_back(m_nFlags & WF_MODALLOOP);
    if (onStart) onStart(*this);
    return 0;
  }
  void OnCancelHook() override {
    ++cancelHooks;
    ++g_cancelHooks;
  }
  void OnPostNcDestroyHook() override { ++ncDestroyHooks; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProbeDialog, CQevBaseDialog)
  ON_MESSAGE(kRun, OnRun)
END_MESSAGE_MAP()

class BaseDialogTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetAll(); }
};

// The outer ShowDialog(SW_SHOW) finds no window and runs the dialog modally; the queued step then
// calls ShowDialog(code) on the same object from inside that loop. The inner code decides what the
// outer call returns: 273 gives IDOK with m_bEndRequested at 1, while 0 gives -1 and leaves it at
// 0.
TEST_F(BaseDialogTest, ShowDialogInsideTheModalLoop) {
  struct Case {
    const char* name;
    int code;
    int result;
    BYTE endRequested;
  } cases[] = {
      {"18 cancels", QEV_SHOWDIALOG_CANCEL, IDCANCEL, 1},
      {"273 ends with OK", QEV_SHOWDIALOG_OK, IDOK, 1},
      {"0 hides and leaves the loop", SW_HIDE, -1, 0},
      {"6 minimises and leaves the loop", SW_MINIMIZE, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CProbeDialog dlg;
    dlg.onStart = [&](CProbeDialog& d) { d.ShowDialog(c.code); };
    EXPECT_EQ(dlg.ShowDialog(SW_SHOW), c.result);  // no window yet: the modal run
    EXPECT_EQ(dlg.m_bEndRequested, c.endRequested);
    // Comparing the whole vector checks two things at once: the step ran a single time, and it ran
    // inside the loop.
    EXPECT_EQ(dlg.loopSeen, std::vector<UINT>{WF_MODALLOOP});
    EXPECT_EQ(dlg.m_hWnd, nullptr);
  }
}

TEST_F(BaseDialogTest, ShowDialogOutsideTheLoop) {
  struct Case {
    const char* name;
    int code;
    // A minimised window keeps its WS_VISIBLE style, which is why the row for code 6 expects
    // visible and iconic together.
    bool visible, iconic, endRequested, alive;
  } cases[] = {
      {"0 hides", SW_HIDE, false, false, false, true},
      {"6 minimises", SW_MINIMIZE, true, true, false, true},
      {"18 runs the plain cancel", QEV_SHOWDIALOG_CANCEL, false, false, true, true},
      {"273 only marks the end", QEV_SHOWDIALOG_OK, true, false, true, true},
      {"unknown code does nothing", 42, true, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CProbeDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_HELPDIALOG, nullptr));
    dlg.ShowWindow(SW_SHOW);
    PumpUntilIdle();
    EXPECT_EQ(dlg.ShowDialog(c.code), 0);
    PumpUntilIdle();
    EXPECT_EQ(dlg.IsWindowVisible() != FALSE, c.visible);
    EXPECT_EQ(dlg.IsIconic() != FALSE, c.iconic);
    EXPECT_EQ(dlg.m_bEndRequested != 0, c.endRequested);
    // Destroyed while the object is still whole: once the derived destructor has run, the window's
    // last messages could no longer reach the probe's overrides.
    dlg.DestroyWindow();
  }
}

TEST_F(BaseDialogTest, CodesOneToFiveShowAndReenterTheLoopFromTheQueue) {
  for (int code = 1; code <= 5; ++code) {
    SCOPED_TRACE(code);
    CHostWnd parent;
    ASSERT_TRUE(parent.Make());
    CProbeDialog dlg;
    // onStart is still empty here, so OnInitDialog posts no kRun that would run the step ahead of
    // the loop.
    ASSERT_TRUE(dlg.Create(IDD_HELPDIALOG, &parent));
    // Round 2 alone starts minimised, so it is the one where the IsIconic check below depends on a
    // restore.
    if (code == 2) dlg.ShowWindow(SW_MINIMIZE);
    EXPECT_EQ(dlg.ShowDialog(code), 0);
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_FALSE(dlg.IsIconic());  // a minimised one is restored
    EXPECT_EQ(dlg.m_nFlags & WF_MODALLOOP, 0u);  // not yet: the loop starts from the queue
    // Queued behind the re-entry: runs inside the loop and ends it with OK.
    dlg.onStart = [](CProbeDialog& d) { d.ShowDialog(QEV_SHOWDIALOG_OK); };
    // Posted messages leave the queue in the order they entered, so this has to follow
    // ShowDialog(code). Posted before it, the step would run outside the loop and loopSeen would
    // hold 0.
    dlg.PostMessage(kRun);
    PumpUntilIdle();
    EXPECT_EQ(dlg.loopSeen, std::vector<UINT>{WF_MODALLOOP});
    EXPECT_EQ(dlg.m_nModalResult, IDOK);
    EXPECT_EQ(dlg.m_bEndRequested, 1);
    // Ended: the next show destroys the window.
    dlg.ShowDialog(SW_SHOW);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    parent.DestroyWindow();
  }
}

TEST_F(BaseDialogTest, StopModalLoopEndsARunningLoop) {
  CProbeDialog dlg;
  dlg.onStart = [](CProbeDialog& d) { d.StopModalLoop(); };
  EXPECT_EQ(dlg.DoModal(), -1);
  // A missing template also makes DoModal return -1, so the result alone proves little; the single
  // recorded step shows that the loop really ran and was stopped.
  EXPECT_EQ(dlg.loopSeen.size(), 1u);
}

TEST_F(BaseDialogTest, QuitWhileModalIsPostedAgain) {
  CProbeDialog dlg;
  dlg.onStart = [](CProbeDialog&) { PostQuitMessage(9); };
  EXPECT_EQ(dlg.DoModal(), -1);
  MSG msg;
  // The modal loop has taken the WM_QUIT to end itself and must put it back with its exit code, or
  // an outer message loop would not learn of it. PM_REMOVE takes it out again, so it does not
  // reach the pumps of later tests.
  ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 9u);
}

TEST_F(BaseDialogTest, MissingTemplateGivesMinusOne) {
  CQevBaseDialog dlg(4242);
  EXPECT_EQ(dlg.DoModal(), -1);
}

TEST_F(BaseDialogTest, F1IsSwallowedUnlessShiftIsHeld) {
  CProbeDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_HELPDIALOG, nullptr));
  CHostWnd elsewhere;  // a message the dialog's own translation leaves alone
  ASSERT_TRUE(elsewhere.Make());
  struct Case {
    const char* name;
    UINT message;
    WPARAM key;
    bool shift;
    BOOL consumed;
  } cases[] = {
      {"F1", WM_KEYDOWN, VK_F1, false, TRUE},
      {"F1 key message", 0x004D, 0, false, TRUE},
      {"Shift+F1", WM_KEYDOWN, VK_F1, true, FALSE},
      {"another key", WM_KEYDOWN, 'A', false, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.shift) InjectKey(VK_SHIFT, true);
    // GetKeyState follows the key messages a thread has taken from its queue, so the injected
    // Shift is pumped through before the check. The release below is pumped too, so that the next
    // row does not start with Shift held.
    PumpUntilIdle();
    MSG msg{elsewhere.m_hWnd, c.message, c.key, 0, 0, {}};
    EXPECT_EQ(dlg.PreTranslateMessage(&msg), c.consumed);
    if (c.shift) InjectKey(VK_SHIFT, false);
    PumpUntilIdle();
  }
  dlg.DestroyWindow();
  elsewhere.DestroyWindow();
}

TEST_F(BaseDialogTest, HelpKeyIsTheModuleFileNameAndTheTemplateId) {
  CProbeDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_HELPDIALOG, nullptr));
  CString key;
  // The caller passes the address of a CString in lParam; the dialog fills it and answers with
  // that same address, or with 0 when no string is passed. IDD_HELPDIALOG is 3001 here, so
  // renaming the test program or renumbering the template changes the expected key, also in the
  // HelpID.cfg checks.
  EXPECT_EQ(dlg.SendMessage(GetOpenDataTipMessage(), 0, reinterpret_cast<LPARAM>(&key)),
            reinterpret_cast<LRESULT>(&key));
  EXPECT_EQ(key, CString("test_controls-3001"));
  EXPECT_EQ(dlg.SendMessage(GetOpenDataTipMessage(), 0, 0), 0);
  dlg.DestroyWindow();
  // Code linked into a library names the library.
  EXPECT_STREQ(ControlsProbeModuleName(), "libcontrols_probe.so");
}

// Where the glyph goes in window coordinates, and one of its black pixels (the question mark).
POINT GlyphPixel() {
  // Negative, as it counts from the right edge; the caller adds the window width. If SM_CXSIZE
  // were 18, this would give -72 - 3 + 6 = -69, which is column 251 in a window 320 wide.
  int x = -4 * GetSystemMetrics(SM_CXSIZE) - 3 + 6;
  int y = GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYSIZE) + 3;
  return POINT{x, y};
}

TEST_F(BaseDialogTest, CaptionGlyphOnlyWithAllBoxesAndContextHelp) {
  struct Case {
    const char* name;
    UINT id;
    bool glyph;
  } cases[] = {
      {"all boxes and context help", IDD_HELPDIALOG, true},
      {"no maximise box", IDD_NOMAXDIALOG, false},
      {"no context help", IDD_NOHELPDIALOG, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CProbeDialog dlg(c.id);
    ASSERT_TRUE(dlg.Create(c.id, nullptr));
    dlg.ShowWindow(SW_SHOW);
    dlg.SetWindowPos(nullptr, 100, 100, 320, 140, SWP_NOZORDER);
    // The glyph lies in the title bar, outside the client area, so RDW_FRAME is needed to have it
    // repainted, and that flag works only together with RDW_INVALIDATE. RDW_UPDATENOW paints
    // before the pixel is read.
    dlg.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    PumpUntilIdle();
    CRect rc;
    dlg.GetWindowRect(&rc);
    POINT p = GlyphPixel();
    // GetWindowDC puts its origin at the corner of the whole window, which suits GlyphPixel; with
    // GetDC the origin would be the client area and the title bar would be out of reach.
    HDC dc = GetWindowDC(dlg.m_hWnd);
    COLORREF pixel = GetPixel(dc, rc.Width() + p.x, p.y);
    ReleaseDC(dlg.m_hWnd, dc);
    EXPECT_EQ(pixel == RGB(0, 0, 0), c.glyph);
    if (c.glyph) QSaveWindowImage(dlg.m_hWnd, OutputPath("controls-dialog-glyph.png").c_str());
    dlg.DestroyWindow();
  }
}

TEST_F(BaseDialogTest, HelpClickRecordsTheKeyAndShowsTheImmediateTip) {
  CHostWnd desk;
  ASSERT_TRUE(desk.Make(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
  // Prepares one known section, for IDD_NOMAXDIALOG (3002). The other two templates, 3001 and
  // 3003, have none, so help on them shows the fallback text and adds their keys to the file.
  WriteFile(SettingFile("HelpID.cfg"), "[test_controls-3002]\r\nNo maximise box here.\r\n");
  struct Case {
    const char* name;
    UINT id;
    UINT hit;
    // The band reaches 66 pixels from the right edge but not 100. The HTHELP rows click at 200,
    // far outside it, so there the hit code alone has to bring up the help.
    int fromRight;  // the click's distance from the right edge
    bool help;
    const char* text;
  } cases[] = {
      {"help hit", IDD_NOHELPDIALOG, HTHELP, 200, true, "\xD5\xE2\xCA\xC7\xCA\xB2\xC3\xB4?"},
      {"glyph band with context help", IDD_HELPDIALOG, HTCAPTION, 66, true,
       "\xD5\xE2\xCA\xC7\xCA\xB2\xC3\xB4?"},
      {"glyph band without context help", IDD_NOHELPDIALOG, HTNOWHERE, 66, false, nullptr},
      {"outside the band", IDD_HELPDIALOG, HTNOWHERE, 100, false, nullptr},
      {"a known key", IDD_NOMAXDIALOG, HTHELP, 200, true, "No maximise box here.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowDataTip(0, 0, "", "", 0, nullptr, TRUE);
    CProbeDialog dlg(c.id);
    ASSERT_TRUE(dlg.Create(c.id, nullptr));
    dlg.ShowWindow(SW_SHOW);
    PumpUntilIdle();
    CRect rc;
    dlg.GetWindowRect(&rc);
    POINT at{rc.right - c.fromRight, rc.top + 8};
    // Non-client mouse messages carry screen coordinates, hence the point taken from
    // GetWindowRect. The hit code is chosen by the row and need not match what really lies under
    // that point.
    dlg.SendMessage(WM_NCLBUTTONDOWN, c.hit, MAKELPARAM(at.x, at.y));
    PumpUntilIdle();
    CKPDataTip* tip = GetSharedDataTip();
    EXPECT_EQ(tip->IsWindowVisible() != FALSE, c.help);
    if (c.help) {
      // rfind with position 0 can match at the very start only, so this is a "starts with" test
      // and text after the expected part is allowed.
      EXPECT_EQ(std::string(tip->m_strText.GetString()).rfind(c.text, 0), 0u) << tip->m_strText.GetString();
      EXPECT_TRUE(tip->m_bLocked);
    }
    dlg.DestroyWindow();
    EXPECT_FALSE(tip->IsWindowVisible());  // the dialog closes its tip as it goes
  }
  std::string cfg = ReadFile(SettingFile("HelpID.cfg"));
  EXPECT_NE(cfg.find("\r\n[test_controls-3003]\r\n"), std::string::npos) << cfg;
  EXPECT_NE(cfg.find("\r\n[test_controls-3001]\r\n"), std::string::npos) << cfg;
  // The prepared section stands at offset 0, so searching from 1 skips it and would find a second
  // copy.
  EXPECT_EQ(cfg.find("[test_controls-3002]", 1), std::string::npos) << cfg;  // known: not added
  desk.DestroyWindow();
}

TEST_F(BaseDialogTest, SkinningTakesPlainPushButtonsOnly) {
  // Buttons in here are descendants of the parent but not its direct children, so a walk that
  // skins all descendants without looking at their parent would wrongly take them.
  HWND parent = MakeParent();
  HWND nested = CreateWindowEx(0, "#32770", "", WS_CHILD | WS_VISIBLE, 200, 100, 100, 80, parent, nullptr, nullptr,
                               nullptr);
  // BS_FLAT lies outside the BS_TYPEMASK bits: the flat row has the type of a plain push button,
  // so the type alone is not enough to turn it down.
  struct Case {
    const char* name;
    DWORD style;
    HWND in;
    bool skinned;
  } cases[] = {
      {"push button", BS_PUSHBUTTON, parent, true},
      {"default push button", BS_DEFPUSHBUTTON, parent, true},
      {"user button", BS_USERBUTTON, parent, true},
      {"group box", BS_GROUPBOX, parent, false},
      {"check box", BS_AUTOCHECKBOX, parent, false},
      {"radio button", BS_AUTORADIOBUTTON, parent, false},
      {"owner-drawn", BS_OWNERDRAW, parent, false},
      {"flat", BS_PUSHBUTTON | BS_FLAT, parent, false},
      {"inside a nested dialog", BS_PUSHBUTTON, nested, false},
  };
  std::vector<HWND> buttons;
  int id = 100;
  // Filled in the order of cases, so buttons[i] belongs to cases[i] in the check below. The
  // buttons overlap, which does not matter as nothing here clicks or paints them.
  for (const Case& c : cases) buttons.push_back(MakeChild("Button", c.name, c.style, 5, 5, 60, 20, c.in, id++));
  HWND edit = MakeChild("Edit", "", 0, 5, 30, 60, 20, parent, 99);
  CShadeButtonSubclasser skinner;
  skinner.SubclassChildren(parent);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(skinner.Lookup(buttons[i]) != nullptr, cases[i].skinned);
  }
  EXPECT_EQ(skinner.Lookup(edit), nullptr);
  EXPECT_EQ(skinner.GetCount(), 3);
  // A refused button must not be added again either; otherwise the count would no longer return to
  // 0 after UnsubclassAll.
  EXPECT_FALSE(skinner.SubclassChild(buttons[0]));  // already skinned
  EXPECT_FALSE(skinner.SubclassChild(nullptr));
  skinner.UnsubclassAll(parent);
  EXPECT_EQ(skinner.GetCount(), 0);
  EXPECT_EQ(CWnd::FromHandlePermanent(buttons[0]), nullptr);
  DestroyWindow(parent);
}

TEST_F(BaseDialogTest, DialogSkinsItsButtonsButNotABoundOne) {
  class CBound : public CProbeDialog {
   public:
    CQevShadeButton ok;
    void DoDataExchange(CDataExchange* pDX) override {
      CProbeDialog::DoDataExchange(pDX);
      // Runs during Create and ties ok to the IDOK control, so the skinner must recognise that
      // this button already has its own object.
      DDX_ControlEx(pDX, IDOK, ok);
    }
  } dlg;
  ASSERT_TRUE(dlg.Create(IDD_HELPDIALOG, nullptr));
  // FromHandlePermanent finds lasting wrapper objects and not the temporary ones GetDlgItem may
  // hand out, so equality here means that ok itself is attached to the handle.
  EXPECT_EQ(CWnd::FromHandlePermanent(dlg.GetDlgItem(IDOK)->m_hWnd), &dlg.ok);
  EXPECT_EQ(dlg.ok.GetStyle() & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW));
  EXPECT_EQ(dlg.m_buttonSkinner.Lookup(dlg.ok.m_hWnd), nullptr);  // bound: not the skinner's
  EXPECT_NE(dlg.m_buttonSkinner.Lookup(dlg.GetDlgItem(IDC_SAVE)->m_hWnd), nullptr);
  EXPECT_NE(dlg.m_buttonSkinner.Lookup(dlg.GetDlgItem(IDCANCEL)->m_hWnd), nullptr);
  EXPECT_EQ(dlg.m_buttonSkinner.Lookup(dlg.GetDlgItem(IDC_OWNERDRAW)->m_hWnd), nullptr);
  dlg.DestroyWindow();
  EXPECT_EQ(dlg.m_buttonSkinner.GetCount(), 0);
}

TEST_F(BaseDialogTest, DdxControlExWithoutAWindowThrows) {
  CProbeDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_HELPDIALOG, nullptr));
  CDataExchange dx(&dlg, FALSE);
  CButton missing;
  bool threw = false;
  try {
    DDX_ControlEx(&dx, 999, missing);
  } catch (CNotSupportedException* e) {
    threw = true;
    // MFC exceptions are thrown as pointers, and the catcher releases them with Delete, not with
    // the delete operator.
    e->Delete();
  }
  EXPECT_TRUE(threw);
  // A control that already has a window is left alone.
  CEdit note;
  DDX_ControlEx(&dx, IDC_NOTE, note);
  HWND first = note.m_hWnd;
  // Names a different control on purpose: if the call attached again, the handle would change to
  // that of IDC_SAVE.
  DDX_ControlEx(&dx, IDC_SAVE, note);
  EXPECT_EQ(note.m_hWnd, first);
  note.UnsubclassWindow();
  dlg.DestroyWindow();
}

TEST_F(BaseDialogTest, ModelessDialogDeletesItselfAndClearsTheOwnersPointer) {
  struct Case {
    const char* name;
    std::function<void(CProbeDialog*)> close;
    int cancelHooks;
  } cases[] = {
      {"cancel", [](CProbeDialog* d) { d->SendMessage(WM_COMMAND, IDCANCEL); }, 1},
      {"OK", [](CProbeDialog* d) { d->SendMessage(WM_COMMAND, IDOK); }, 0},
      {"destroyed", [](CProbeDialog* d) { d->DestroyWindow(); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int deleted = 0;
    // On the heap because the dialog deletes itself once its window is gone; an object on the
    // stack would be destroyed twice.
    CProbeDialog* owner = new CProbeDialog;
    owner->deleted = &deleted;
    // Passes the address of the local pointer, not its value, so the dialog can set owner to null
    // as it goes. The variable therefore has to outlive the dialog.
    owner->SetOwnerReference(&owner);
    ASSERT_TRUE(owner->Create(IDD_HELPDIALOG, nullptr));
    owner->ShowWindow(SW_SHOW);
    PumpUntilIdle();
    ASSERT_TRUE(owner->IsModeless());
    g_cancelHooks = 0;
    c.close(owner);
    PumpUntilIdle();
    EXPECT_EQ(g_cancelHooks, c.cancelHooks);
    EXPECT_EQ(owner, nullptr);
    // Exactly 1 rules out both a dialog that is left behind and one deleted twice, whichever way
    // it was closed.
    EXPECT_EQ(deleted, 1);
  }
}

}  // namespace
