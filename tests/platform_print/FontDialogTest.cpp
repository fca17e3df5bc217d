// ChooseFont driven by keys, with the LOGFONT in and out.
#include <gtest/gtest.h>

#include <cstring>

#include "DialogScript.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

// Starting at -1 searches the whole list. With no match the index is -1, which clears the
// selection, so the caller must check for a result of at least 0.
int Pick(HWND d, int id, const char* text) {
  LRESULT i = SendDlgItemMessage(d, id, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(text));
  SendDlgItemMessage(d, id, CB_SETCURSEL, WPARAM(i), 0);
  return int(i);
}

// Gives an empty string when nothing is selected. CB_GETLBTEXT is told no buffer size, so an entry
// must fit in 63 bytes plus its terminator.
std::string Selection(HWND d, int id) {
  LRESULT i = SendDlgItemMessage(d, id, CB_GETCURSEL, 0, 0);
  char buf[64] = "";
  if (i >= 0) SendDlgItemMessage(d, id, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buf));
  return buf;
}

// GB2312 bytes, two to a character, as LOGFONT and the face list hold them here.
const char kSong[] = "\xCB\xCE\xCC\xE5";  // 宋体
const char kHei[] = "\xBA\xDA\xCC\xE5";   // 黑体

// The step runs while ChooseFont waits in its dialog: it checks what came from lf, then edits, and
// presses Return last because that accepts the dialog.
TEST(FontDialog, TheCallersFontComesInAndTheChoiceGoesOut) {
  ScriptedOwner owner({
      [](HWND d) {
        EXPECT_EQ(Selection(d, IDC_FONTDLG_FACE), kSong);
        EXPECT_EQ(SendDlgItemMessage(d, IDC_FONTDLG_STYLE, CB_GETCURSEL, 0, 0), 2);  // bold
        EXPECT_EQ(ItemText(d, IDC_FONTDLG_SIZE), "12");
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_FONTDLG_UNDERLINE), BST_CHECKED);
        EXPECT_GE(Pick(d, IDC_FONTDLG_FACE, kHei), 0);
        SendDlgItemMessage(d, IDC_FONTDLG_STYLE, CB_SETCURSEL, 1, 0);  // italic
        SetDlgItemText(d, IDC_FONTDLG_SIZE, "10.5");
        // Each click flips its box: strikeout goes from clear to set, underline from set to clear.
        SendDlgItemMessage(d, IDC_FONTDLG_STRIKEOUT, BM_CLICK, 0, 0);
        SendDlgItemMessage(d, IDC_FONTDLG_UNDERLINE, BM_CLICK, 0, 0);
        SendDlgItemMessage(d, IDC_FONTDLG_COLOR, CB_SETCURSEL, 9, 0);  // red
        InjectKeyPress(VK_RETURN);
      },
  });
  LOGFONT lf{};
  strcpy(lf.lfFaceName, kSong);
  lf.lfHeight = -16;  // 12 points on the 96-dpi screen
  lf.lfWeight = FW_BOLD;
  lf.lfUnderline = TRUE;
  CHOOSEFONT cf{};
  cf.lStructSize = sizeof cf;
  cf.hwndOwner = owner.hwnd();
  cf.lpLogFont = &lf;
  // CF_INITTOLOGFONTSTRUCT makes the dialog start from lf; CF_EFFECTS gives it the underline,
  // strikeout and colour controls.
  cf.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT;
  ASSERT_TRUE(ChooseFont(&cf));
  EXPECT_STREQ(lf.lfFaceName, kHei);
  EXPECT_EQ(lf.lfCharSet, GB2312_CHARSET);
  EXPECT_EQ(lf.lfHeight, -14);  // 10.5 points at 96 dpi
  EXPECT_EQ(lf.lfWeight, FW_NORMAL);
  EXPECT_TRUE(lf.lfItalic);
  EXPECT_TRUE(lf.lfStrikeOut);
  EXPECT_FALSE(lf.lfUnderline);
  // Counted in tenths of a point, so 10.5 becomes 105.
  EXPECT_EQ(cf.iPointSize, 105);
  EXPECT_EQ(cf.rgbColors, RGB(255, 0, 0));
  EXPECT_TRUE(cf.nFontType & ITALIC_FONTTYPE);
}

// The first two steps enter sizes that are refused, 30 being above nSizeMax and "abc" no number;
// the third enters 20, within 8 to 24, and ends the dialog.
TEST(FontDialog, ChineseFacesAreListedFirstAndSizesAreChecked) {
  ScriptedOwner owner({
      [](HWND d) {
        EXPECT_EQ(Selection(d, IDC_FONTDLG_FACE), kSong);  // the default face
        EXPECT_EQ(GetDlgItem(d, IDC_FONTDLG_COLOR), nullptr);  // no effects asked for
        char first[64] = "";
        SendDlgItemMessage(d, IDC_FONTDLG_FACE, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
        EXPECT_EQ(std::string(first), kSong);
        EXPECT_GE(SendDlgItemMessage(d, IDC_FONTDLG_FACE, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(kHei)), 0);
        EXPECT_GE(SendDlgItemMessage(d, IDC_FONTDLG_FACE, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("Arial")), 0);
        SetDlgItemText(d, IDC_FONTDLG_SIZE, "30");  // over the limit: a message, the dialog stays
        InjectKeyPress(VK_RETURN);
        InjectKeyPress(VK_RETURN);  // answers the message that the dialog shows
      },
      [](HWND d) {
        SetDlgItemText(d, IDC_FONTDLG_SIZE, "abc");
        InjectKeyPress(VK_RETURN);
        InjectKeyPress(VK_RETURN);  // answers the message that the dialog shows
      },
      [](HWND d) {
        SetDlgItemText(d, IDC_FONTDLG_SIZE, "20");
        InjectKeyPress(VK_RETURN);
      },
  });
  LOGFONT lf{};
  CHOOSEFONT cf{};
  cf.lStructSize = sizeof cf;
  cf.hwndOwner = owner.hwnd();
  cf.lpLogFont = &lf;
  cf.Flags = CF_SCREENFONTS | CF_LIMITSIZE;
  cf.nSizeMin = 8;
  cf.nSizeMax = 24;
  ASSERT_TRUE(ChooseFont(&cf));
  EXPECT_STREQ(lf.lfFaceName, kSong);
  EXPECT_EQ(cf.iPointSize, 200);
  // 20 * 96 / 72 = 26.67, rounded to 27; the minus sign marks a character height, not a cell
  // height.
  EXPECT_EQ(lf.lfHeight, -27);

  // A maximum of 4 is below the minimum of 8, so the call fails; no scripted step is left to
  // answer a dialog.
  cf.nSizeMax = 4;
  EXPECT_FALSE(ChooseFont(&cf));
  EXPECT_EQ(CommDlgExtendedError(), DWORD(CFERR_MAXLESSTHANMIN));
}

}  // namespace
