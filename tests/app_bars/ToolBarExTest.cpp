// The tool bar with text labels: the colour remap, the options, the saved layout read back,
// the customise dialog driven through its controls, the dotted gripper.
#include <gtest/gtest.h>

#include <functional>

#include "ControlsTestUtil.h"
#include "controls/bars/ToolBarEx.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

constexpr UINT kBarId = 1500;  // the test's copy of the main tool bar's resource

// The bars keep their settings through the application object's profile, so one object serves the
// whole program and BarFixture points it at a file of the test's own.
CWinApp g_app("app_bars");

// A host that runs a script when the modal customise dialog's loop delivers WM_APP.
class CScriptHost : public CWnd {
 public:
  // Runs for one WM_APP only; a test sets it again for another run.
  std::function<void()> onApp;
  BOOL Make() {
    return CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 100, 700, 300),
                    nullptr, 0);
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_APP && onApp) {
      // The script is moved out and the member cleared before it runs. Messages are delivered
      // while it works on the dialog, and a further WM_APP would otherwise start it again from
      // inside itself.
      auto script = std::move(onApp);
      onApp = nullptr;
      script();
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

struct BarFixture : ::testing::Test {
  CScriptHost host;
  void SetUp() override {
    // The application object owns this string as malloc memory, so the old one is freed and the
    // new one comes from strdup.
    free(const_cast<char*>(g_app.m_pszProfileName));
    g_app.m_pszProfileName = strdup(SettingFile("ZindleStar.ini").c_str());
    // A layout can come back from the profile or from the registry, so both are emptied; what one
    // test saved would otherwise change the next test's buttons.
    WriteFile(SettingFile("ZindleStar.ini"), "");
    ::RegDeleteKey(HKEY_CURRENT_USER, CToolBarEx::kRegistryKey);
    ASSERT_TRUE(host.Make());
  }
  void TearDown() override {
    host.DestroyWindow();
    ResetAll();
  }
  // A bar over the host, loaded from the test resource.
  std::unique_ptr<CToolBarEx> MakeBar(UINT nId = kBarId) {
    // A saved layout is already applied when this returns, so calling it a second time after the
    // first bar is gone plays the part of the program's next start.
    auto bar = std::make_unique<CToolBarEx>();
    EXPECT_TRUE(bar->Create(&host, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER, nId));
    bar->SetWindowText("Bar");
    EXPECT_TRUE(bar->LoadToolBar(nId));
    bar->SetWindowPos(nullptr, 0, 0, 560, 40, SWP_NOZORDER);
    PumpUntilIdle();
    return bar;
  }
  static std::vector<int> Commands(CToolBarEx& bar) {
    // The ids are asked of the control itself, so they show what the bar holds now, while
    // GetDefinitions still lists removed buttons. A separator gives 0.
    std::vector<int> ids;
    for (int i = 0; i < int(bar.SendMessage(TB_BUTTONCOUNT)); ++i) {
      TBBUTTON b{};
      bar.SendMessage(TB_GETBUTTON, WPARAM(i), LPARAM(&b));
      ids.push_back(b.idCommand);
    }
    return ids;
  }
};

// The zeros at 5 and 8 are separators, so the 12 entries are 10 real buttons. Tests below delete
// by these positions.
const std::vector<int> kDefaultCommands = {26201, 30013, 30012, 30014, 30009, 0, 29887, 29856, 0, 30025, 30004, 30005};

TEST(ToolBarExColours, BlackGraysAndWhiteFollowTheSystemColours) {
  // Two entries more than the 16 that are remapped. Entry 17 holds the same light gray as entry 2
  // and must stay, and entry 5, one step off black, shows that only exact colours are replaced.
  RGBQUAD palette[18] = {};
  const COLORREF in[18] = {RGB(0, 0, 0),     RGB(128, 128, 128), RGB(192, 192, 192), RGB(255, 255, 255), RGB(255, 0, 0),
                           RGB(1, 1, 1),     RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
                           RGB(0, 0, 0),     RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
                           RGB(0, 0, 0),     RGB(0, 0, 0),       RGB(192, 192, 192)};
  // RGBQUAD lists its bytes as blue, green, red, the reverse of the RGB macro's arguments.
  for (int i = 0; i < 18; ++i) palette[i] = RGBQUAD{GetBValue(in[i]), GetGValue(in[i]), GetRValue(in[i]), 0};
  CToolBarEx::RemapSystemColours(palette, 18);
  auto colour = [&](int i) { return RGB(palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue); };
  EXPECT_EQ(colour(0), GetSysColor(COLOR_BTNTEXT));
  EXPECT_EQ(colour(1), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(colour(2), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(colour(3), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(colour(4), RGB(255, 0, 0));
  EXPECT_EQ(colour(5), RGB(1, 1, 1));
  EXPECT_EQ(colour(17), RGB(192, 192, 192)) << "only the first 16 entries";
}

TEST_F(BarFixture, ButtonBitmapFromAFixtureDibTakesTheSystemColours) {
  const INT kIndexes[] = {COLOR_BTNTEXT, COLOR_BTNSHADOW, COLOR_BTNFACE, COLOR_BTNHIGHLIGHT};
  const COLORREF kMine[] = {RGB(10, 20, 30), RGB(40, 50, 60), RGB(70, 80, 90), RGB(100, 110, 120)};
  COLORREF saved[4];
  for (int i = 0; i < 4; ++i) saved[i] = GetSysColor(kIndexes[i]);
  // The colours are changed only around the making of the bar, since the bitmap takes them when it
  // is loaded. The pixels checked later must still show them after the system's own are back.
  SetSysColors(4, kIndexes, kMine);
  auto bar = MakeBar(1501);
  SetSysColors(4, kIndexes, saved);
  HIMAGELIST list = reinterpret_cast<HIMAGELIST>(bar->SendMessage(TB_GETIMAGELIST));
  ASSERT_NE(list, nullptr);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 16 * 7, 15);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(mem, bmp);
  RECT all{0, 0, 16 * 7, 15};
  // The white ground is what a transparent pixel leaves visible, so the magenta image is expected
  // to read as white.
  FillRect(mem, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  for (int i = 0; i < 7; ++i) ImageList_Draw(list, i, mem, 16 * i, 0, ILD_NORMAL);
  const COLORREF expected[] = {kMine[0], kMine[1], kMine[2], kMine[3], RGB(255, 0, 0), RGB(0, 0, 0), RGB(255, 255, 255)};
  const char* const what[] = {"black", "dark gray", "light gray", "white", "red stays", "past entry 16 stays",
                              "magenta is transparent"};
  // Each image is 16 by 15 and drawn in one row; the pixel read is its middle. Image 2, for
  // example, is read at x = 16 * 2 + 8 = 40, y = 7.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(GetPixel(mem, 16 * i + 8, 7), expected[i]) << what[i];
  // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
  // back first.
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
}

TEST_F(BarFixture, TextOptionFromTheProfileWithMinusOneAsNoText) {
  // Only 0 and 1 come through as they are. The value -1, the out-of-range 7 and a missing entry
  // (nullptr, an empty profile) all end as 2, no text.
  const struct {
    const char* value;
    int expected;
  } cases[] = {{"0", 0}, {"1", 1}, {"-1", 2}, {"7", 2}, {nullptr, 2}};
  for (const auto& c : cases) {
    WriteFile(SettingFile("ZindleStar.ini"),
              c.value ? std::string("[\xB9\xA4\xBE\xDF\xCC\xF5]\r\n\xB9\xA4\xBE\xDF\xCC\xF5-DispText=") + c.value + "\r\n"
                      : std::string());
    // The options belong to the class and not to one bar, so a new bar is made after each change
    // of the profile before the static getter is asked.
    CToolBarEx bar;
    EXPECT_EQ(CToolBarEx::GetTextOptions(), c.expected) << (c.value ? c.value : "no value");
  }
}

TEST_F(BarFixture, ButtonsTakeTheTextAfterTheLineFeedAndTheIconSize) {
  auto bar = MakeBar();
  EXPECT_EQ(Commands(*bar), kDefaultCommands);
  // The definitions include the separators, so their count equals the number of entries and not
  // the number of images, which is 10.
  ASSERT_EQ(bar->GetDefinitions().size(), kDefaultCommands.size());
  EXPECT_EQ(bar->GetDefaultButtonCount(), 12);
  EXPECT_EQ(std::string(bar->GetDefinitions()[0].strText), "\xB1\xA8\xBC\xDB");  // 报价
  // The resource id is part of the name under which the layout is saved, so bars with different
  // ids do not overwrite each other's.
  EXPECT_EQ(bar->GetValueName(), CString("ToolBars-1500"));

  // Labels shown under option 0, none under option 2.
  bar->SetTextOptions(TOOLBAR_TEXT_LABELS);
  CString text;
  bar->GetButtonText(0, text);
  EXPECT_EQ(std::string(text), "\xB1\xA8\xBC\xDB");
  EXPECT_EQ(bar->SendMessage(TB_GETTEXTROWS), 1);
  bar->SetTextOptions(TOOLBAR_TEXT_NONE);
  EXPECT_EQ(bar->SendMessage(TB_GETTEXTROWS), 0);

  // The customise dialog's rows are 6 pixels higher than the icon: 24 + 6 = 30 and 15 + 6 = 21.
  const struct {
    int option, cx, cy, item;
  } sizes[] = {{TOOLBAR_ICONS_LARGE, 24, 24, 30}, {TOOLBAR_ICONS_SMALL, 16, 15, 21}};
  for (const auto& s : sizes) {
    bar->SetIconOptions(s.option);
    int cx = 0, cy = 0;
    // The image list is asked of the bar anew after each option, because the option decides which
    // images the bar uses.
    ImageList_GetIconSize(reinterpret_cast<HIMAGELIST>(bar->SendMessage(TB_GETIMAGELIST)), &cx, &cy);
    EXPECT_EQ(cx, s.cx);
    EXPECT_EQ(cy, s.cy);
    EXPECT_EQ(ImageList_GetImageCount(reinterpret_cast<HIMAGELIST>(bar->SendMessage(TB_GETIMAGELIST))), 10);
    CCustomizeDialog dialog(bar.get(), CToolBarEx::GetTextOptions(), s.option);
    EXPECT_EQ(dialog.ItemHeight(), s.item);
  }
}

TEST_F(BarFixture, SavedLayoutComesBackAtTheNextStartFromTheProfile) {
  {
    auto bar = MakeBar();
    bar->SetIconOptions(TOOLBAR_ICONS_LARGE, FALSE);
    bar->SetTextOptions(TOOLBAR_TEXT_LABELS, FALSE);
    // The higher position goes first; deleting button 0 before it would move the separator to 4.
    bar->SendMessage(TB_DELETEBUTTON, 5);  // a separator
    bar->SendMessage(TB_DELETEBUTTON, 0);  // 26201
    bar->SaveLayout();
  }
  const std::string profile = ReadFile(SettingFile("ZindleStar.ini"));
  EXPECT_NE(profile.find("[Toolbar Setting]"), std::string::npos);
  EXPECT_NE(profile.find("ToolBars-1500="), std::string::npos);
  EXPECT_NE(profile.find("TextOptions=0"), std::string::npos);
  EXPECT_NE(profile.find("IconOptions=1"), std::string::npos);
  // The profile's copy is enough: the registry's value is gone.
  ::RegDeleteKey(HKEY_CURRENT_USER, CToolBarEx::kRegistryKey);
  auto bar = MakeBar();
  std::vector<int> expected(kDefaultCommands.begin() + 1, kDefaultCommands.end());
  // Here the first entry is already dropped, so the separator that was at 5 is found at 4.
  expected.erase(expected.begin() + 4);
  EXPECT_EQ(Commands(*bar), expected);
  EXPECT_EQ(CToolBarEx::GetIconOptions(), TOOLBAR_ICONS_LARGE);
  EXPECT_EQ(CToolBarEx::GetTextOptions(), TOOLBAR_TEXT_LABELS);
  EXPECT_EQ(bar->GetDefinitions().size(), kDefaultCommands.size()) << "the removed buttons stay on offer";
  // The options are shared by every bar and outlive this one, so they are put back for the tests
  // that follow.
  bar->SetIconOptions(TOOLBAR_ICONS_SMALL, FALSE);
  bar->SetTextOptions(TOOLBAR_TEXT_NONE, FALSE);
}

TEST_F(BarFixture, LayoutThatDoesNotFitLeavesTheResourceButtons) {
  // The saved bytes are two option words, the mark, a count and then the button records. Each case
  // breaks one part: a command the resource lacks, options of 9, a count of 5 with two bytes
  // behind it, or an end before the options are complete.
  const struct {
    const char* what;
    std::vector<BYTE> bytes;
  } cases[] = {
      {"an unknown command", [] {
         std::vector<BYTE> b = {0, 0, 0, 0, 2, 0, 0, 0, 'T', 'B', 'S', 'V', 1, 0, 0, 0};
         const int32_t image = 0, command = 4242;
         b.insert(b.end(), reinterpret_cast<const BYTE*>(&image), reinterpret_cast<const BYTE*>(&image) + 4);
         b.insert(b.end(), reinterpret_cast<const BYTE*>(&command), reinterpret_cast<const BYTE*>(&command) + 4);
         b.insert(b.end(), {TBSTATE_ENABLED, 0, 0, 0});
         return b;
       }()},
      {"options out of range", {9, 0, 0, 0, 9, 0, 0, 0, 'T', 'B', 'S', 'V', 0, 0, 0, 0}},
      {"a truncated record", {0, 0, 0, 0, 2, 0, 0, 0, 'T', 'B', 'S', 'V', 5, 0, 0, 0, 1, 2}},
      {"too short for the options", {1, 0}},
  };
  for (const auto& c : cases) {
    // "TBSV" is the layer's mark; the magic is written as its little-endian word.
    std::vector<BYTE> bytes = c.bytes;
    // The size is tested first, since the two-byte case has no offset 8 to look at and must stay
    // that short.
    if (bytes.size() >= 12 && bytes[8] == 'T') {
      const DWORD magic = 0x56534254;
      std::memcpy(bytes.data() + 8, &magic, 4);
    }
    HKEY key = nullptr;
    // SetUp left the profile empty, so the registry's value is the only layout the bar can find.
    ASSERT_EQ(::RegCreateKeyEx(HKEY_CURRENT_USER, CToolBarEx::kRegistryKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                               nullptr),
              ERROR_SUCCESS);
    ::RegSetValueEx(key, "ToolBars-1500", 0, REG_BINARY, bytes.data(), DWORD(bytes.size()));
    ::RegCloseKey(key);
    // Making the bar already tries the saved layout. RestoreLayout is then called directly to see
    // its refusal, which must leave the icon option alone as well.
    auto bar = MakeBar();
    EXPECT_EQ(Commands(*bar), kDefaultCommands) << c.what;
    EXPECT_FALSE(bar->RestoreLayout()) << c.what;
    EXPECT_EQ(CToolBarEx::GetIconOptions(), TOOLBAR_ICONS_SMALL) << c.what;
  }
}

TEST_F(BarFixture, CustomiseDialogChoosesTheTextOptionResetsAndSaves) {
  auto bar = MakeBar();
  bar->SetTextOptions(TOOLBAR_TEXT_NONE);
  // The script fills these while the dialog is open and they are checked after it closes. The
  // starting values match no expected result, so a script that did not run fails the test.
  int nItems = 0, nItemHeight = 0, nTextAfterChoice = -1, nSelAfterReset = -1;
  bool bDeleteSeparatorAllowed = false;
  CString strCaption;
  std::vector<int> afterDelete;
  // Runs inside the dialog's modal loop and must end by closing the dialog, since Customize
  // returns only then.
  host.onApp = [&] {
    HWND dialog = ::FindWindow(WC_DIALOG, "\xD7\xD4\xB6\xA8\xD2\xE5\xB9\xA4\xBE\xDF\xC0\xB8 - Bar");  // 自定义工具栏 - Bar
    ASSERT_NE(dialog, nullptr);
    char caption[64] = {};
    ::GetWindowText(dialog, caption, sizeof caption);
    strCaption = caption;
    // The ids used here: 1000 the choice of texts, 203 the list of current buttons, 204 remove,
    // 202 reset. Selecting by message sends the dialog no notification, so the script sends each
    // WM_COMMAND itself.
    HWND combo = ::GetDlgItem(dialog, 1000);
    ASSERT_NE(combo, nullptr);
    nItems = int(::SendMessage(combo, CB_GETCOUNT, 0, 0));
    HWND current = ::GetDlgItem(dialog, 203);
    ASSERT_NE(current, nullptr);
    nItemHeight = int(::SendMessage(current, LB_GETITEMHEIGHT, 0, 0));
    QSaveWindowImage(dialog, OutputPath("toolbar_ex_customize.png").c_str());
    // Text labels on: the bar changes at once.
    ::SendMessage(combo, CB_SETCURSEL, 0, 0);
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(1000, CBN_SELCHANGE), LPARAM(combo));
    // Read before the dialog closes, which shows that the choice takes effect at once and not on
    // closing.
    nTextAfterChoice = CToolBarEx::GetTextOptions();
    // The separator at 5 goes.
    ::SendMessage(current, LB_SETCURSEL, 5, 0);
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(204, BN_CLICKED), LPARAM(::GetDlgItem(dialog, 204)));
    afterDelete = Commands(*bar);
    bDeleteSeparatorAllowed = afterDelete.size() == kDefaultCommands.size() - 1;
    // Reset: the default buttons, no texts, small icons, and the dialog's choice follows.
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(202, BN_CLICKED), LPARAM(::GetDlgItem(dialog, 202)));
    // The choice's index is the option's value, so index 0 gives labels and the reset must bring
    // it back to that of no text.
    nSelAfterReset = int(::SendMessage(combo, CB_GETCURSEL, 0, 0));
    // Then a button goes, and the dialog closes: the layout is saved.
    ::SendMessage(current, LB_SETCURSEL, 0, 0);
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(204, BN_CLICKED), LPARAM(::GetDlgItem(dialog, 204)));
    ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  };
  // Customize does not return while the dialog is open, so the message is posted beforehand and
  // waits in the queue until the dialog's loop delivers it.
  host.PostMessage(WM_APP);
  bar->Customize();
  EXPECT_EQ(std::string(strCaption), "\xD7\xD4\xB6\xA8\xD2\xE5\xB9\xA4\xBE\xDF\xC0\xB8 - Bar");
  EXPECT_EQ(nItems, 3);
  EXPECT_EQ(nItemHeight, 21);
  EXPECT_EQ(nTextAfterChoice, TOOLBAR_TEXT_LABELS);
  EXPECT_TRUE(bDeleteSeparatorAllowed);
  EXPECT_EQ(nSelAfterReset, TOOLBAR_TEXT_NONE);
  EXPECT_EQ(CToolBarEx::GetTextOptions(), TOOLBAR_TEXT_NONE);
  // The reset brought the separator back, so of the two removals only the later one, of the first
  // button, is in the saved layout.
  std::vector<int> expected(kDefaultCommands.begin() + 1, kDefaultCommands.end());
  EXPECT_EQ(Commands(*bar), expected);
  EXPECT_NE(ReadFile(SettingFile("ZindleStar.ini")).find("ToolBars-1500="), std::string::npos);
  // The first bar goes before the second is made, so the buttons of the second can only come from
  // what was saved.
  bar.reset();
  auto again = MakeBar();
  EXPECT_EQ(Commands(*again), expected);
}

TEST_F(BarFixture, WideBarLendsItsRowToTheRowBars) {
  auto wide = MakeBar(30859);
  auto row = MakeBar(24202);
  auto plain = MakeBar(kBarId);
  host.RepositionBars(0, 0xFFFF, 0);
  auto place = [&](CToolBarEx& bar) {
    CRect rc;
    bar.GetWindowRect(&rc);
    host.ScreenToClient(&rc);
    return rc;
  };
  const CRect rcWide = place(*wide), rcRow = place(*row), rcPlain = place(*plain);
  // The measure is the button width times the count, separators included, plus 32. With 10 buttons
  // of 40 it would be 432: the wide bar is then 406 wide, from -6 to 400, and the row bar starts
  // at 360.
  const int cxMeasured = LOWORD(wide->SendMessage(TB_GETBUTTONSIZE)) * int(wide->SendMessage(TB_BUTTONCOUNT)) + 32;
  EXPECT_EQ(rcWide.left, -6);
  EXPECT_EQ(rcWide.Width(), cxMeasured - 26);
  EXPECT_EQ(rcRow.top, rcWide.top);
  EXPECT_EQ(rcRow.bottom, rcWide.bottom);
  EXPECT_EQ(rcRow.left, rcWide.right - 40);
  EXPECT_EQ(rcPlain.top, rcWide.bottom) << "the row bar takes no row of its own";
}

TEST(ToolBarExDocking, BarGivesWayToItsRowNeighboursDownTo48Pixels) {
  auto* frame = new CFrameWnd;  // deletes itself with its window
  ASSERT_TRUE(frame->Create(nullptr, "Row", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 100, 500, 400)));
  frame->EnableDocking(CBRS_ALIGN_ANY);
  CToolBarEx first, second;
  for (CToolBarEx* bar : {&first, &second}) {
    ASSERT_TRUE(bar->Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER, kBarId));
    ASSERT_TRUE(bar->LoadToolBar(kBarId));
    bar->EnableDocking(CBRS_ALIGN_ANY);
  }
  // The width one bar takes when nothing presses on it, the measure for how far the two must
  // shrink.
  const int cxNatural = first.CalcFixedLayout(FALSE, TRUE).cx;
  frame->DockControlBar(&first, AFX_IDW_DOCKBAR_TOP);
  frame->RecalcLayout();
  CRect rcFirst;
  first.GetWindowRect(&rcFirst);
  // A place directly right of the first bar, in screen coordinates, makes the second dock in the
  // same row. The layout must be recalculated before this, or the first bar's rectangle would be
  // out of date.
  CRect rcAfter(rcFirst.right, rcFirst.top, rcFirst.right + 100, rcFirst.bottom);
  frame->DockControlBar(&second, AFX_IDW_DOCKBAR_TOP, &rcAfter);
  frame->RecalcLayout();
  CRect rcClient;
  frame->GetClientRect(&rcClient);
  // If both bars fitted, neither would have to give way and the checks below would prove nothing.
  ASSERT_GT(2 * cxNatural, rcClient.Width()) << "the fixture needs a row too short for both";
  CRect a, b;
  first.GetWindowRect(&a);
  second.GetWindowRect(&b);
  frame->ScreenToClient(&a);
  frame->ScreenToClient(&b);
  EXPECT_EQ(a.top, b.top) << "one row";
  EXPECT_LE(a.right, b.left + 4);
  EXPECT_LE(b.right, rcClient.right + 4);
  EXPECT_LT(a.Width() + b.Width(), 2 * cxNatural);
  EXPECT_GE(a.Width(), 48);
  EXPECT_GE(b.Width(), 48);

  // A row narrower than two minimum widths: neither goes below 48.
  frame->SetWindowPos(nullptr, 0, 0, 90, 300, SWP_NOMOVE | SWP_NOZORDER);
  // The frame is now 90 pixels wide, less than 2 * 48 = 96, so the row cannot hold both bars even
  // at their smallest.
  frame->RecalcLayout();
  first.GetWindowRect(&a);
  second.GetWindowRect(&b);
  EXPECT_GE(a.Width(), 48);
  EXPECT_GE(b.Width(), 48);
  // This takes the bars' windows with it while the two bar objects still exist.
  frame->DestroyWindow();
}

TEST_F(BarFixture, DottedGripperPixels) {
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 20, 20);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(mem, bmp);
  RECT all{0, 0, 20, 20};
  FillRect(mem, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  CDC* pDC = CDC::FromHandle(mem);
  // With an extent of 14 the limit is 14 - 8 = 6, so i is 0, 2 and 4, drawn 4 pixels further down.
  CToolBarEx::DrawDottedGripper(pDC, CRect(0, 0, 20, 14), TRUE);
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), white = RGB(255, 255, 255);
  // Rows 4, 6, ... while i < 14 - 8: rows 4, 6, 8; columns 3 to 6.
  EXPECT_EQ(GetPixel(mem, 3, 4), shadow);
  EXPECT_EQ(GetPixel(mem, 6, 8), shadow);
  EXPECT_EQ(GetPixel(mem, 7, 4), white);
  EXPECT_EQ(GetPixel(mem, 2, 4), white);
  EXPECT_EQ(GetPixel(mem, 4, 5), white) << "dotted";
  EXPECT_EQ(GetPixel(mem, 4, 10), white) << "past the extent less 8";
  // The first gripper is painted over; its dot at (3, 4) would otherwise be taken for the
  // second's.
  FillRect(mem, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  // With an extent of 8 the limit is 0 and the loop draws no row.
  CToolBarEx::DrawDottedGripper(pDC, CRect(0, 0, 20, 8), TRUE);
  EXPECT_EQ(GetPixel(mem, 3, 4), white) << "nothing within 8 pixels";
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
}

}  // namespace
