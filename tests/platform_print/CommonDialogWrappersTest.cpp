// The framework's common dialogs: their structures set up by the constructors and read back.
#include <gtest/gtest.h>

#include <cstring>

#include "DialogScript.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

// No custom colour array is passed in. The added colour is read back through a static call, so it
// outlives the dialog object and is seen by later users in the same process.
TEST(CommonDialogWrappers, ColourDialogKeepsTheCustomColoursOfTheProcess) {
  ScriptedOwner owner({[](HWND d) {
    EXPECT_EQ(ItemText(d, COLOR_GREEN), "128");  // the starting colour
    SendDlgItemMessage(d, COLOR_ADD, BM_CLICK, 0, 0);
    InjectKeyPress(VK_RETURN);
  }});
  CColorDialog dialog(RGB(0, 128, 255), CC_FULLOPEN, CWnd::FromHandle(owner.hwnd()));
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetColor(), RGB(0, 128, 255));
  EXPECT_EQ(CColorDialog::GetSavedCustomColors()[0], RGB(0, 128, 255));
}

TEST(CommonDialogWrappers, FontDialogStartsFromTheGivenFont) {
  ScriptedOwner owner({[](HWND d) {
    // Only the size is changed, so the face name and bold weight checked below must come from the
    // LOGFONT passed in.
    SetDlgItemText(d, IDC_FONTDLG_SIZE, "9");
    InjectKeyPress(VK_RETURN);
  }});
  LOGFONT start{};
  strcpy(start.lfFaceName, "\xBA\xDA\xCC\xE5");  // 黑体
  start.lfHeight = -16;
  start.lfWeight = FW_BOLD;
  CFontDialog dialog(&start, CF_EFFECTS | CF_SCREENFONTS, nullptr, CWnd::FromHandle(owner.hwnd()));
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetFaceName(), CString("\xBA\xDA\xCC\xE5"));
  // GetSize counts in tenths of a point, so 9 points read as 90.
  EXPECT_EQ(dialog.GetSize(), 90);
  EXPECT_TRUE(dialog.IsBold());
  LOGFONT chosen;
  dialog.GetCurrentFont(&chosen);
  // 9 points at 96 pixels per inch are 9 * 96 / 72 = 12 pixels; the minus sign means character
  // height rather than cell height.
  EXPECT_EQ(chosen.lfHeight, -12);
}

TEST(CommonDialogWrappers, PrintDialogDefaultsAndItsPrinterDC) {
  CPrintDialog dialog(FALSE);
  ASSERT_TRUE(dialog.GetDefaults());
  EXPECT_EQ(dialog.GetDeviceName(), CString(QPDF_PRINTER_NAME));
  EXPECT_EQ(dialog.GetDriverName(), CString("WINSPOOL"));
  ASSERT_NE(dialog.GetPrinterDC(), nullptr);  // PD_RETURNDC for a print (not setup) dialog
  CDC dc;
  dc.Attach(dialog.GetPrinterDC());
  EXPECT_TRUE(dc.IsPrinting());
  EXPECT_EQ(dc.GetDeviceCaps(VERTRES), 7016);
  // Destroys the DC the dialog handed out, so the handle it returned must not be used again;
  // CreatePrinterDC below makes a separate one, which also needs deleting.
  dc.DeleteDC();
  HDC again = dialog.CreatePrinterDC();
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(QIsPrinterDC(again));
  DeleteDC(again);

  ScriptedOwner owner({[](HWND) { InjectKeyPress(VK_RETURN); }});
  // PD_RETURNDC is not among these flags, yet a printer DC is expected after DoModal because the
  // first argument is FALSE.
  CPrintDialog shown(FALSE, PD_ALLPAGES | PD_NOPAGENUMS | PD_NOSELECTION | PD_USEDEVMODECOPIESANDCOLLATE |
                                PD_HIDEPRINTTOFILE,
                     CWnd::FromHandle(owner.hwnd()));
  ASSERT_EQ(shown.DoModal(), IDOK);
  EXPECT_TRUE(shown.PrintAll());
  EXPECT_FALSE(shown.PrintToFile());
  EXPECT_EQ(shown.GetCopies(), 1);
  ASSERT_NE(shown.GetPrinterDC(), nullptr);
  // The DC belongs to the caller once the dialog has returned it.
  DeleteDC(shown.GetPrinterDC());
}

TEST(CommonDialogWrappers, PageSetupDialogMargins) {
  ScriptedOwner owner({[](HWND d) {
    SetDlgItemText(d, IDC_PAGEDLG_TOP, "10");
    InjectKeyPress(VK_RETURN);
  }});
  CPageSetupDialog dialog(PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS, CWnd::FromHandle(owner.hwnd()));
  // PSD_MARGINS makes these the starting margins, in hundredths of a millimetre: 20 mm on each
  // side.
  dialog.m_psd.rtMargin = {2000, 2000, 2000, 2000};
  ASSERT_EQ(dialog.DoModal(), IDOK);
  RECT margins;
  dialog.GetMargins(&margins, nullptr);
  // The script typed 10 millimetres, which comes back as 1000 hundredths; the untouched left
  // margin keeps its 2000.
  EXPECT_EQ(margins.top, 1000);
  EXPECT_EQ(margins.left, 2000);
  // A4 in the same unit: 210 by 297 mm.
  EXPECT_EQ(dialog.GetPaperSize(), CSize(21000, 29700));
  EXPECT_EQ(dialog.GetDeviceName(), CString(QPDF_PRINTER_NAME));
}

}  // namespace
