// PrintDlg and PageSetupDlg driven by keys and clicks, their structures compared.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "DialogScript.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

// Picks one string of the DEVNAMES block: 0 gives the driver, 1 the device, any other value the
// output port. The offsets count characters from the start of the structure, hence the cast to a
// char pointer before adding. The text is copied into the string before the unlock, so the result
// stays valid afterwards; the handle itself remains the caller's to free.
std::string DevName(HGLOBAL names, int which) {
  auto* dn = static_cast<LPDEVNAMES>(GlobalLock(names));
  WORD at = which == 0 ? dn->wDriverOffset : which == 1 ? dn->wDeviceOffset : dn->wOutputOffset;
  std::string s = reinterpret_cast<const char*>(dn) + at;
  GlobalUnlock(names);
  return s;
}

TEST(PrintDialog, PageRangeCopiesAndAPrinterDC) {
  // The first step asks for pages 2 to 9 where nMaxPage is 5, so its first Return brings up a
  // message instead of closing the dialog. The second step corrects only the To field, since From
  // (2) and the copies (3) are expected to survive the refusal.
  ScriptedOwner owner({
      [](HWND d) {
        char name[64] = "";
        SendDlgItemMessage(d, IDC_PRINTDLG_PRINTER, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(name));
        EXPECT_STREQ(name, QPDF_PRINTER_NAME);  // always there, first
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_PRINTDLG_SELECTION)));
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_PRINTDLG_ALL), BST_CHECKED);
        SendDlgItemMessage(d, IDC_PRINTDLG_PAGES, BM_CLICK, 0, 0);
        SetDlgItemText(d, IDC_PRINTDLG_FROM, "2");
        SetDlgItemText(d, IDC_PRINTDLG_TO, "9");  // past the last page
        SetDlgItemText(d, IDC_PRINTDLG_COPIES, "3");
        InjectKeyPress(VK_RETURN);
        InjectKeyPress(VK_RETURN);  // answers the message that the dialog shows
      },
      [](HWND d) {
        SetDlgItemText(d, IDC_PRINTDLG_TO, "4");
        SendDlgItemMessage(d, IDC_PRINTDLG_COLLATE, BM_CLICK, 0, 0);
        InjectKeyPress(VK_RETURN);
      },
  });
  PRINTDLG pd{};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = owner.hwnd();
  // PD_ALLPAGES is zero, so leaving out PD_PAGENUMS and PD_SELECTION is what makes "All" the
  // initial choice that the first step checks.
  pd.Flags = PD_RETURNDC | PD_NOSELECTION;
  pd.nMinPage = 1;
  pd.nMaxPage = 5;
  pd.nFromPage = 1;
  pd.nToPage = 5;
  pd.nCopies = 1;
  ASSERT_TRUE(PrintDlg(&pd));
  // The mask drops the flags handed in, PD_RETURNDC and PD_NOSELECTION. Comparing for equality
  // also proves that selection and print-to-file stayed off.
  EXPECT_EQ(pd.Flags & (PD_PAGENUMS | PD_SELECTION | PD_COLLATE | PD_PRINTTOFILE), DWORD(PD_PAGENUMS | PD_COLLATE));
  EXPECT_EQ(pd.nFromPage, 2);
  EXPECT_EQ(pd.nToPage, 4);
  EXPECT_EQ(pd.nCopies, 3);
  ASSERT_NE(pd.hDC, nullptr);
  EXPECT_TRUE(QIsPrinterDC(pd.hDC));
  EXPECT_EQ(GetDeviceCaps(pd.hDC, LOGPIXELSX), 600);
  // PD_RETURNDC hands the DC to the caller, as the two global handles are handed over, so the test
  // has to release all three.
  DeleteDC(pd.hDC);
  ASSERT_NE(pd.hDevNames, nullptr);
  EXPECT_EQ(DevName(pd.hDevNames, 0), "WINSPOOL");
  EXPECT_EQ(DevName(pd.hDevNames, 1), QPDF_PRINTER_NAME);
  auto* dm = static_cast<LPDEVMODE>(GlobalLock(pd.hDevMode));
  EXPECT_EQ(dm->dmCopies, 3);
  EXPECT_EQ(dm->dmPaperSize, DMPAPER_A4);
  GlobalUnlock(pd.hDevMode);
  GlobalFree(pd.hDevMode);
  GlobalFree(pd.hDevNames);
}

TEST(PrintDialog, PrintToFileWritesThePdfIntoThePrintFolder) {
  std::string folder = ::testing::TempDir() + "print_to_file_" + std::to_string(getpid());
  mkdir(folder.c_str(), 0755);
  QSetPrintFolder(folder.c_str());
  ScriptedOwner owner({
      [](HWND d) {
        SendDlgItemMessage(d, IDC_PRINTDLG_TOFILE, BM_CLICK, 0, 0);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_PRINTDLG_FROM)));  // PD_NOPAGENUMS
        InjectKeyPress(VK_RETURN);
      },
  });
  PRINTDLG pd{};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = owner.hwnd();
  pd.Flags = PD_ALLPAGES | PD_NOPAGENUMS | PD_NOSELECTION | PD_USEDEVMODECOPIESANDCOLLATE | PD_RETURNDC;
  ASSERT_TRUE(PrintDlg(&pd));
  EXPECT_TRUE(pd.Flags & PD_PRINTTOFILE);
  EXPECT_EQ(DevName(pd.hDevNames, 2), QPRINT_TO_FILE_PORT);
  CDC dc;
  // Attach makes the CDC the owner of the handle, so dc.DeleteDC() below releases it and pd.hDC
  // must not be deleted a second time.
  dc.Attach(pd.hDC);
  EXPECT_TRUE(dc.IsPrinting());
  // The document name becomes the file name, here report.pdf in the print folder. The file is
  // looked for only after EndDoc, which completes the job.
  ASSERT_GT(dc.StartDoc("report"), 0);
  ASSERT_GT(dc.StartPage(), 0);
  dc.TextOut(100, 100, "x", 1);
  ASSERT_GT(dc.EndPage(), 0);
  ASSERT_GT(dc.EndDoc(), 0);
  dc.DeleteDC();
  EXPECT_EQ(access((folder + "/report.pdf").c_str(), F_OK), 0);
  QSetPrintFolder(nullptr);
  GlobalFree(pd.hDevMode);
  GlobalFree(pd.hDevNames);
}

TEST(PrintDialog, DefaultsWithoutADialogAndCancel) {
  PRINTDLG pd{};
  pd.lStructSize = sizeof pd;
  // PD_RETURNDEFAULT requires hDevMode and hDevNames to be null on entry, which the zeroed
  // structure ensures.
  pd.Flags = PD_RETURNDEFAULT;
  ASSERT_TRUE(PrintDlg(&pd));
  EXPECT_EQ(pd.hDC, nullptr);
  EXPECT_EQ(DevName(pd.hDevNames, 1), QPDF_PRINTER_NAME);
  GlobalFree(pd.hDevMode);
  GlobalFree(pd.hDevNames);

  // The dialog comes up centred on its owner; Escape cancels.
  ScriptedOwner owner({[](HWND d) {
    RECT box{}, owner{};
    GetWindowRect(d, &box);
    GetWindowRect(GetWindow(d, GW_OWNER), &owner);
    // The sum of two opposite edges is twice the centre, so comparing sums avoids halving. A
    // difference of 1, such as 401 against 400, is half a pixel and comes from odd sizes.
    EXPECT_LE(std::abs((box.left + box.right) - (owner.left + owner.right)), 1);
    EXPECT_LE(std::abs((box.top + box.bottom) - (owner.top + owner.bottom)), 1);
    InjectKeyPress(VK_ESCAPE);
  }});
  PRINTDLG cancelled{};
  cancelled.lStructSize = sizeof cancelled;
  cancelled.hwndOwner = owner.hwnd();
  cancelled.Flags = PD_RETURNDC;
  EXPECT_FALSE(PrintDlg(&cancelled));
  // PrintDlg returns FALSE for failure as well as for cancelling. The step count proves that the
  // dialog did come up, and the zero error code marks a cancel.
  EXPECT_EQ(owner.stepsRun(), 1u);
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(cancelled.hDC, nullptr);
  EXPECT_EQ(cancelled.hDevNames, nullptr);

  cancelled.lStructSize = 4;
  EXPECT_FALSE(PrintDlg(&cancelled));
  EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_STRUCTSIZE));
}

TEST(PageSetupDialog, PaperOrientationAndMarginsInEitherUnit) {
  // Margins and paper are in hundredths of a millimetre or thousandths of an inch: 12.5 mm is
  // 1250, 0.75 inch is 750. The last case passes no PSD_MARGINS, so its zero margins are ignored
  // and the default of one inch, 2540, applies.
  struct Case {
    const char* name;
    DWORD flags;
    RECT margins;  // handed in (PSD_MARGINS)
    const char* leftShown;
    const char* leftTyped;
    POINT paper;  // landscape Letter in the case's unit
    LONG left;
  } cases[] = {
      {"millimetres", PSD_MARGINS, {2000, 2000, 2000, 2000}, "20.0", "12.5", {27940, 21590}, 1250},
      {"inches", PSD_MARGINS | PSD_INTHOUSANDTHSOFINCHES, {500, 500, 500, 500}, "0.50", "0.75", {11000, 8500}, 750},
      {"default margins", 0, {0, 0, 0, 0}, "25.4", "25.4", {27940, 21590}, 2540},
  };
  for (const Case& c : cases) {
    ScriptedOwner owner({
        [&](HWND d) {
          EXPECT_EQ(ItemText(d, IDC_PAGEDLG_LEFT), c.leftShown) << c.name;
          // The entry is chosen by position, so this step depends on the order of the paper list.
          SendDlgItemMessage(d, IDC_PAGEDLG_PAPER, CB_SETCURSEL, 4, 0);  // Letter
          SendDlgItemMessage(d, IDC_PAGEDLG_LANDSCAPE, BM_CLICK, 0, 0);
          SetDlgItemText(d, IDC_PAGEDLG_LEFT, c.leftTyped);
          InjectKeyPress(VK_RETURN);
        },
    });
    PAGESETUPDLG psd{};
    psd.lStructSize = sizeof psd;
    psd.hwndOwner = owner.hwnd();
    psd.Flags = c.flags;
    psd.rtMargin = c.margins;
    ASSERT_TRUE(PageSetupDlg(&psd)) << c.name;
    EXPECT_EQ(psd.ptPaperSize.x, c.paper.x) << c.name;
    EXPECT_EQ(psd.ptPaperSize.y, c.paper.y) << c.name;
    EXPECT_EQ(psd.rtMargin.left, c.left) << c.name;
    // Only the left margin is typed, so the top one must come back as handed in, or as the
    // default.
    EXPECT_EQ(psd.rtMargin.top, (c.flags & PSD_MARGINS) ? c.margins.top : 2540) << c.name;
    // The unit flag is expected even when the caller set neither one, as in the first and third
    // cases.
    EXPECT_TRUE(psd.Flags & ((c.flags & PSD_INTHOUSANDTHSOFINCHES) ? PSD_INTHOUSANDTHSOFINCHES
                                                                    : PSD_INHUNDREDTHSOFMILLIMETERS));
    auto* dm = static_cast<LPDEVMODE>(GlobalLock(psd.hDevMode));
    EXPECT_EQ(dm->dmPaperSize, DMPAPER_LETTER) << c.name;
    EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE) << c.name;
    GlobalUnlock(psd.hDevMode);
    // The DEVMODE makes a printer DC of that paper.
    HDC printer = CreateDC("WINSPOOL", QPDF_PRINTER_NAME, nullptr, dm);
    // Landscape Letter is 11 inches wide, and 11 x 600 dpi is 6600; portrait would give 8.5 x 600
    // = 5100.
    EXPECT_EQ(GetDeviceCaps(printer, HORZRES), 6600);
    DeleteDC(printer);
    GlobalFree(psd.hDevMode);
    GlobalFree(psd.hDevNames);
  }
}

TEST(PageSetupDialog, MarginsThatLeaveNoPaperAreRefused) {
  // Each refusal leaves the dialog open for the next step, and Escape finally ends it.
  ScriptedOwner owner({
      [](HWND d) {
        SetDlgItemText(d, IDC_PAGEDLG_LEFT, "150");
        SetDlgItemText(d, IDC_PAGEDLG_RIGHT, "70");  // 220 mm of a 210 mm page
        InjectKeyPress(VK_RETURN);
        InjectKeyPress(VK_RETURN);  // answers the message that the dialog shows
      },
      [](HWND d) {
        // The left margin still holds 150 from the first step, so the two margins no longer exceed
        // the page width; the negative value itself has to be refused.
        SetDlgItemText(d, IDC_PAGEDLG_RIGHT, "-5");
        InjectKeyPress(VK_RETURN);
        InjectKeyPress(VK_RETURN);  // answers the message that the dialog shows
      },
      [](HWND) { InjectKeyPress(VK_ESCAPE); },
  });
  PAGESETUPDLG psd{};
  psd.lStructSize = sizeof psd;
  psd.hwndOwner = owner.hwnd();
  psd.rtMargin = {1, 2, 3, 4};
  EXPECT_FALSE(PageSetupDlg(&psd));
  EXPECT_EQ(psd.hDevMode, nullptr);
}

}  // namespace
