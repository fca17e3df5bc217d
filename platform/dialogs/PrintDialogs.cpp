// PrintDlg and PageSetupDlg: the printers (the PDF printer, then CUPS printers), the page
// range, copies and print to file; the paper, orientation and margins. Both hand their
// printer back as a DEVMODE and a DEVNAMES the caller frees.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/GlobalMemory.h"
#include "platform/dialogs/CommonDialogApi.h"
#include "platform/dialogs/CommonDialogKit.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/gdi/gdi.h"

using namespace commdlg;

namespace {

// Written into DEVNAMES and passed to CreateDC, so both name the same driver.
constexpr const char* kDriver = "WINSPOOL";

// Asks for printer 0, 1, 2 and so on until QPrinterName reports there is no more. The position in
// the result doubles as the item index in the printer list.
std::vector<std::string> Printers() {
  std::vector<std::string> names;
  char name[CCHDEVICENAME];
  for (int i = 0; QPrinterName(i, name, sizeof name); ++i) names.push_back(name);
  return names;
}

// The printer settings the caller handed in (or the defaults), read without keeping the lock.
struct Settings {
  // Kept apart from dm.dmDeviceName, which holds at most CCHDEVICENAME - 1 characters; this string
  // carries the full name.
  std::string printer = QPDF_PRINTER_NAME;
  DEVMODE dm{};
};

// Starts from defaults (A4, portrait, one copy) and lets each handle override its part: devMode
// the DEVMODE, devNames the printer. Null or undersized blocks are skipped, so the result is
// usable whatever the caller passes.
Settings ReadSettings(HGLOBAL devMode, HGLOBAL devNames) {
  Settings s;
  s.dm.dmSize = sizeof(DEVMODE);
  s.dm.dmSpecVersion = 0x0401;
  s.dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_COLLATE;
  s.dm.dmOrientation = DMORIENT_PORTRAIT;
  s.dm.dmPaperSize = DMPAPER_A4;
  s.dm.dmCopies = 1;
  snprintf(reinterpret_cast<char*>(s.dm.dmDeviceName), CCHDEVICENAME, "%s", QPDF_PRINTER_NAME);
  // The size test comes first because the whole structure is copied below; a smaller block would
  // be read past its end.
  if (devMode && GlobalSize(devMode) >= sizeof(DEVMODE)) {
    if (auto* dm = static_cast<const DEVMODE*>(GlobalLock(devMode))) {
      s.dm = *dm;
      // The name comes from the caller's block and may fill the array without a terminator.
      s.dm.dmDeviceName[CCHDEVICENAME - 1] = 0;
      GlobalUnlock(devMode);
    }
  }
  if (devNames && GlobalSize(devNames) > sizeof(DEVNAMES)) {
    SIZE_T size = GlobalSize(devNames);
    if (auto* dn = static_cast<const DEVNAMES*>(GlobalLock(devNames))) {
      const char* base = reinterpret_cast<const char*>(dn);
      // The device name must lie inside the block and end there.
      if (dn->wDeviceOffset < size && memchr(base + dn->wDeviceOffset, 0, size - dn->wDeviceOffset))
        s.printer = base + dn->wDeviceOffset;
      GlobalUnlock(devNames);
    }
  }
  std::vector<std::string> known = Printers();
  // A printer that is no longer installed gives way to the PDF printer, so FillPrinters is asked
  // to select a name the system knows.
  if (std::find(known.begin(), known.end(), s.printer) == known.end()) s.printer = QPDF_PRINTER_NAME;
  return s;
}

// Puts the settings into the caller's handles, making them when they are null.
void WriteSettings(const Settings& s, bool toFile, HGLOBAL* devMode, HGLOBAL* devNames) {
  // Works on a copy because the settings are const and the device name must follow the printer
  // chosen. A long name is cut to the array's size here but stays whole in DEVNAMES.
  DEVMODE dm = s.dm;
  snprintf(reinterpret_cast<char*>(dm.dmDeviceName), CCHDEVICENAME, "%s", s.printer.c_str());
  // A block that is large enough is reused, so the caller's handle stays valid. A smaller one is
  // freed and replaced, and from then on the caller must use the handle stored back here.
  if (!*devMode || GlobalSize(*devMode) < sizeof(DEVMODE)) {
    if (*devMode) GlobalFree(*devMode);
    *devMode = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODE));
  }
  if (void* p = GlobalLock(*devMode)) {
    memcpy(p, &dm, sizeof dm);
    GlobalUnlock(*devMode);
  }
  // Print to file takes precedence over the printer's own port.
  std::string port = toFile ? QPRINT_TO_FILE_PORT : s.printer == QPDF_PRINTER_NAME ? "PDF:" : "CUPS:";
  // The three strings follow the header, each with its terminator. With the 8-byte header,
  // "WINSPOOL" starts at 8 and the device name at 17; a two-letter printer name puts the port at
  // 20, and "CUPS:" makes the total 26.
  size_t driverAt = sizeof(DEVNAMES), deviceAt = driverAt + strlen(kDriver) + 1,
         outputAt = deviceAt + s.printer.size() + 1, total = outputAt + port.size() + 1;
  // The block's length depends on the names, so it is made anew each time. The old handle is dead
  // afterwards, and the caller frees the new one.
  if (*devNames) GlobalFree(*devNames);
  *devNames = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, total);
  if (auto* dn = static_cast<DEVNAMES*>(GlobalLock(*devNames))) {
    char* base = reinterpret_cast<char*>(dn);
    // Offsets count characters from the start of the block, not from the end of the header; in
    // this ANSI structure a character is one byte.
    dn->wDriverOffset = WORD(driverAt);
    dn->wDeviceOffset = WORD(deviceAt);
    dn->wOutputOffset = WORD(outputAt);
    dn->wDefault = s.printer == QPDF_PRINTER_NAME ? DN_DEFAULTPRN : 0;
    // The copies need no bounds check because total was computed from these same strings and their
    // terminators.
    strcpy(base + driverAt, kDriver);
    strcpy(base + deviceAt, s.printer.c_str());
    strcpy(base + outputAt, port.c_str());
    GlobalUnlock(*devNames);
  }
}

// A null port leaves the output to the printer itself; the file port sends it to a file instead.
HDC MakeDC(const Settings& s, bool toFile) {
  return CreateDC(kDriver, s.printer.c_str(), toFile ? QPRINT_TO_FILE_PORT : nullptr, &s.dm);
}

void SetNumber(HWND dialog, int id, long v) {
  char t[16];
  snprintf(t, sizeof t, "%ld", v);
  SetDlgItemText(dialog, id, t);
}

// Adds the names in Printers() order to an unsorted list, so that ChosenPrinter can turn the item
// index back into a name.
void FillPrinters(HWND dialog, int id, const std::string& chosen) {
  std::vector<std::string> names = Printers();
  for (size_t i = 0; i < names.size(); ++i) {
    SendDlgItemMessage(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(names[i].c_str()));
    if (names[i] == chosen) SendDlgItemMessage(dialog, id, CB_SETCURSEL, i, 0);
  }
}

// Looks the item index up in a newly read printer list, so it relies on Printers() giving the same
// order as when FillPrinters ran. With no selection, or an index past the end, the earlier printer
// is kept.
std::string ChosenPrinter(HWND dialog, int id, const std::string& before) {
  LRESULT i = SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0);
  std::vector<std::string> names = Printers();
  return i >= 0 && size_t(i) < names.size() ? names[size_t(i)] : before;
}

void Complain(HWND dialog, const char* text) {
  MessageBox(dialog, text, "\xB4\xF2\xD3\xA1", MB_OK | MB_ICONEXCLAMATION);  // 打印
}

// ---- the print dialog ----

struct PrintBox {
  // The caller's structure. InitPrint only reads it; AcceptPrint writes the answers once the input
  // has passed.
  LPPRINTDLG pd;
  // A private copy, so Cancel can drop the edits without touching the caller's handles.
  Settings settings;
};

// Creates the controls and sets them from the request's flags and the settings. Creation order
// matters: it is the tab order, and the radio buttons must form one unbroken group.
void InitPrint(HWND dialog, PrintBox& box) {
  const PRINTDLG& pd = *box.pd;
  Add(dialog, "Button", "\xB4\xF2\xD3\xA1\xBB\xFA", BS_GROUPBOX, -1, 6, 4, 248, 44);  // 打印机
  Add(dialog, "Static", "\xC3\xFB\xB3\xC6(&N):", 0, -1, 12, 18, 40, 9);               // 名称
  Add(dialog, "ComboBox", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, IDC_PRINTDLG_PRINTER, 54, 16, 190, 80);
  FillPrinters(dialog, IDC_PRINTDLG_PRINTER, box.settings.printer);
  if (!(pd.Flags & PD_HIDEPRINTTOFILE)) {
    HWND toFile = Add(dialog, "Button", "\xB4\xF2\xD3\xA1\xB5\xBD\xCE\xC4\xBC\xFE(&L)", WS_TABSTOP | BS_AUTOCHECKBOX,
                      IDC_PRINTDLG_TOFILE, 54, 33, 100, 10);  // 打印到文件
    // A disabled box still shows its state, so PD_PRINTTOFILE is displayed, and returned, even
    // when the user may not change it.
    if (pd.Flags & PD_DISABLEPRINTTOFILE) EnableWindow(toFile, FALSE);
    CheckDlgButton(dialog, IDC_PRINTDLG_TOFILE, (pd.Flags & PD_PRINTTOFILE) ? BST_CHECKED : BST_UNCHECKED);
  }
  Add(dialog, "Button", "\xB4\xF2\xD3\xA1\xB7\xB6\xCE\xA7", BS_GROUPBOX, -1, 6, 52, 130, 62);  // 打印范围
  // WS_GROUP opens the group of three radio buttons, and the same style on the From field closes
  // it. Without that the arrow keys would run on into the other controls.
  Add(dialog, "Button", "\xC8\xAB\xB2\xBF(&A)", WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, IDC_PRINTDLG_ALL, 12, 64,
      100, 10);  // 全部
  HWND sel = Add(dialog, "Button", "\xD1\xA1\xB6\xA8\xB7\xB6\xCE\xA7(&S)", BS_AUTORADIOBUTTON, IDC_PRINTDLG_SELECTION,
                 12, 77, 100, 10);  // 选定范围
  HWND pages = Add(dialog, "Button", "\xD2\xB3\xC2\xEB\xB7\xB6\xCE\xA7(&G)", BS_AUTORADIOBUTTON, IDC_PRINTDLG_PAGES,
                   12, 90, 60, 10);  // 页码范围
  Add(dialog, "Static", "\xB4\xD3(&F):", 0, -1, 24, 102, 16, 9);  // 从
  HWND from = Add(dialog, "Edit", "", WS_BORDER | WS_TABSTOP | WS_GROUP | ES_NUMBER, IDC_PRINTDLG_FROM, 40, 100, 30, 12);
  Add(dialog, "Static", "\xB5\xBD(&T):", 0, -1, 76, 102, 16, 9);  // 到
  HWND to = Add(dialog, "Edit", "", WS_BORDER | WS_TABSTOP | ES_NUMBER, IDC_PRINTDLG_TO, 92, 100, 30, 12);
  if (pd.Flags & PD_NOSELECTION) EnableWindow(sel, FALSE);
  if (pd.Flags & PD_NOPAGENUMS) {
    EnableWindow(pages, FALSE);
    EnableWindow(from, FALSE);
    EnableWindow(to, FALSE);
  } else {
    SetNumber(dialog, IDC_PRINTDLG_FROM, pd.nFromPage);
    SetNumber(dialog, IDC_PRINTDLG_TO, pd.nToPage);
  }
  // Falls back to printing everything. A request for a selection or for pages counts only when
  // that choice is not disabled, and pages win when both are asked for.
  int range = IDC_PRINTDLG_ALL;
  if ((pd.Flags & PD_SELECTION) && !(pd.Flags & PD_NOSELECTION)) range = IDC_PRINTDLG_SELECTION;
  if ((pd.Flags & PD_PAGENUMS) && !(pd.Flags & PD_NOPAGENUMS)) range = IDC_PRINTDLG_PAGES;
  // Clears the whole run of ids from ALL to PAGES before checking one, so the three ids must stay
  // consecutive with SELECTION between them.
  CheckRadioButton(dialog, IDC_PRINTDLG_ALL, IDC_PRINTDLG_PAGES, range);
  Add(dialog, "Button", "\xB8\xB1\xB1\xBE", BS_GROUPBOX, -1, 142, 52, 112, 62);  // 副本
  Add(dialog, "Static", "\xB7\xDD\xCA\xFD(&C):", 0, -1, 148, 66, 40, 9);        // 份数
  Add(dialog, "Edit", "", WS_BORDER | WS_TABSTOP | WS_GROUP | ES_NUMBER, IDC_PRINTDLG_COPIES, 190, 64, 30, 12);
  Add(dialog, "Button", "\xD6\xF0\xB7\xDD\xB4\xF2\xD3\xA1(&O)", WS_TABSTOP | BS_AUTOCHECKBOX, IDC_PRINTDLG_COLLATE, 148,
      84, 100, 10);  // 逐份打印
  // With PD_USEDEVMODECOPIESANDCOLLATE the DEVMODE holds the copies and the collate setting;
  // otherwise they come from nCopies and PD_COLLATE.
  int copies = (pd.Flags & PD_USEDEVMODECOPIESANDCOLLATE) ? box.settings.dm.dmCopies : pd.nCopies;
  // A caller that left the count at 0 gets 1, which AcceptPrint would otherwise refuse.
  SetNumber(dialog, IDC_PRINTDLG_COPIES, std::max(1, copies));
  bool collate = (pd.Flags & PD_USEDEVMODECOPIESANDCOLLATE) ? box.settings.dm.dmCollate == DMCOLLATE_TRUE
                                                            : (pd.Flags & PD_COLLATE) != 0;
  CheckDlgButton(dialog, IDC_PRINTDLG_COLLATE, collate ? BST_CHECKED : BST_UNCHECKED);
  OkCancel(dialog, 144, 120);
}

// Validates the copies first, then the page range, and writes to the request only after the check
// concerned has passed. On false the dialog stays open with a message shown.
bool AcceptPrint(HWND dialog, PrintBox& box) {
  PRINTDLG& pd = *box.pd;
  long copies = 0, from = 0, to = 0;
  if (!Number(dialog, IDC_PRINTDLG_COPIES, &copies) || copies < 1 || copies > 9999) {
    Complain(dialog, "\xB7\xDD\xCA\xFD\xB1\xD8\xD0\xEB\xBD\xE9\xD3\xDA 1 \xBA\xCD 9999 \xD6\xAE\xBC\xE4\xA1\xA3");  // 份数必须介于 1 和 9999 之间。
    return false;
  }
  bool pages = IsDlgButtonChecked(dialog, IDC_PRINTDLG_PAGES) == BST_CHECKED;
  if (pages) {
    // Both ends must be numbers, in order and within the caller's limits: with pages 1 to 10
    // allowed, 3 to 12 is refused because 12 is above 10. PrintDlg has already put the limits in
    // order.
    if (!Number(dialog, IDC_PRINTDLG_FROM, &from) || !Number(dialog, IDC_PRINTDLG_TO, &to) || from < pd.nMinPage ||
        to > pd.nMaxPage || from > to) {
      char text[96];
      snprintf(text, sizeof text, "\xD2\xB3\xC2\xEB\xB1\xD8\xD0\xEB\xBD\xE9\xD3\xDA %u \xBA\xCD %u \xD6\xAE\xBC\xE4\xA1\xA3",
               pd.nMinPage, pd.nMaxPage);  // 页码必须介于 %u 和 %u 之间。
      Complain(dialog, text);
      return false;
    }
    // Reached only for a page range; otherwise the caller's page numbers stay as they were.
    pd.nFromPage = WORD(from);
    pd.nToPage = WORD(to);
  }
  box.settings.printer = ChosenPrinter(dialog, IDC_PRINTDLG_PRINTER, box.settings.printer);
  bool toFile = IsDlgButtonChecked(dialog, IDC_PRINTDLG_TOFILE) == BST_CHECKED;
  bool collate = IsDlgButtonChecked(dialog, IDC_PRINTDLG_COLLATE) == BST_CHECKED;
  // These four flags are answers as well as requests, so the old values are cleared before the new
  // ones are set. The other flags survive, among them PD_RETURNDC, which PrintDlg still reads.
  pd.Flags &= ~DWORD(PD_SELECTION | PD_PAGENUMS | PD_PRINTTOFILE | PD_COLLATE);
  if (pages) pd.Flags |= PD_PAGENUMS;
  if (IsDlgButtonChecked(dialog, IDC_PRINTDLG_SELECTION) == BST_CHECKED) pd.Flags |= PD_SELECTION;
  if (toFile) pd.Flags |= PD_PRINTTOFILE;
  if (collate) pd.Flags |= PD_COLLATE;
  // The PDF writer makes one copy of each page: the program prints the copies itself.
  pd.nCopies = WORD(copies);
  // The count and the collate setting go into the DEVMODE too, so that both places the caller may
  // read agree.
  box.settings.dm.dmCopies = short(copies);
  box.settings.dm.dmCollate = collate ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
  return true;
}

INT_PTR CALLBACK PrintProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  auto* box = QDialogObject<PrintBox>(dialog, msg, lp);
  switch (msg) {
    case WM_INITDIALOG:
      InitPrint(dialog, *box);
      return TRUE;
    case WM_COMMAND: {
      // The object is tied to the dialog at WM_INITDIALOG; a command that comes earlier has
      // nothing to work on.
      if (!box) return FALSE;
      int id = LOWORD(wp), code = HIWORD(wp);
      if (id == IDOK) {
        if (AcceptPrint(dialog, *box)) EndDialog(dialog, IDOK);
      } else if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
      } else if ((id == IDC_PRINTDLG_FROM || id == IDC_PRINTDLG_TO) && code == EN_CHANGE &&
                 GetFocus() == GetDlgItem(dialog, id)) {
        // The focus test keeps this to real typing: InitPrint also changes these fields through
        // SetNumber, and that must not switch the range to pages.
        CheckRadioButton(dialog, IDC_PRINTDLG_ALL, IDC_PRINTDLG_PAGES, IDC_PRINTDLG_PAGES);  // typing a page picks the range
      }
      return TRUE;
    }
  }
  return FALSE;
}

// ---- the page-setup dialog ----

struct PageBox {
  // The caller's structure. AcceptPage writes the paper size and margins into it after all checks
  // have passed.
  LPPAGESETUPDLG psd;
  Settings settings;
  // Fixes the unit for the whole run: true is thousandths of an inch, false hundredths of a
  // millimetre.
  bool inches = false;
  RECT margins{};  // in the dialog's units
};

// The position is the item index in the paper list. The first entry, A4, is what InitPage selects
// when the DEVMODE names another paper.
const struct {
  short id;
  const char* name;
} kPapers[] = {{DMPAPER_A4, "A4"}, {DMPAPER_A3, "A3"}, {DMPAPER_A5, "A5"}, {DMPAPER_B5, "B5"},
               {DMPAPER_LETTER, "Letter"}};

// Tenths of a millimetre in the dialog's units (thousandths of an inch or hundredths of a mm).
LONG FromTenthsMm(bool inches, LONG v) { return inches ? LONG(std::lround(v * 1000.0 / 254)) : v * 10; }

// Converts the stored unit to what the user reads: 1000 shows as "1.00" inch, 2540 as "25.4"
// millimetres. AcceptPage multiplies by the same 1000 or 100 to get back.
void ShowMargin(HWND dialog, const PageBox& box, int id, LONG v) {
  char t[32];
  if (box.inches) snprintf(t, sizeof t, "%.2f", v / 1000.0);
  else snprintf(t, sizeof t, "%.1f", v / 100.0);
  SetDlgItemText(dialog, id, t);
}

// Creates the controls from the settings and the margins that PageSetupDlg prepared. Parts the
// caller disabled are still filled in, because AcceptPage reads them all the same.
void InitPage(HWND dialog, PageBox& box) {
  const PAGESETUPDLG& psd = *box.psd;
  Add(dialog, "Button", "\xD6\xBD\xD5\xC5", BS_GROUPBOX, -1, 6, 4, 248, 30);  // 纸张
  Add(dialog, "Static", "\xB4\xF3\xD0\xA1(&Z):", 0, -1, 12, 18, 40, 9);       // 大小
  HWND paper = Add(dialog, "ComboBox", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, IDC_PAGEDLG_PAPER, 54, 16, 190, 80);
  for (size_t i = 0; i < std::size(kPapers); ++i) {
    SendMessage(paper, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kPapers[i].name));
    if (kPapers[i].id == box.settings.dm.dmPaperSize) SendMessage(paper, CB_SETCURSEL, i, 0);
  }
  // No item was selected in the loop, so the paper is not one of the list; something must be
  // selected for the box to show a value.
  if (SendMessage(paper, CB_GETCURSEL, 0, 0) < 0) SendMessage(paper, CB_SETCURSEL, 0, 0);
  if (psd.Flags & PSD_DISABLEPAPER) EnableWindow(paper, FALSE);
  Add(dialog, "Button", "\xB7\xBD\xCF\xF2", BS_GROUPBOX, -1, 6, 38, 70, 44);  // 方向
  HWND portrait = Add(dialog, "Button", "\xD7\xDD\xCF\xF2(&O)", WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON,
                      IDC_PAGEDLG_PORTRAIT, 12, 50, 60, 10);  // 纵向
  HWND landscape = Add(dialog, "Button", "\xBA\xE1\xCF\xF2(&A)", BS_AUTORADIOBUTTON, IDC_PAGEDLG_LANDSCAPE, 12, 64,
                       60, 10);  // 横向
  CheckRadioButton(dialog, IDC_PAGEDLG_PORTRAIT, IDC_PAGEDLG_LANDSCAPE,
                   box.settings.dm.dmOrientation == DMORIENT_LANDSCAPE ? IDC_PAGEDLG_LANDSCAPE : IDC_PAGEDLG_PORTRAIT);
  if (psd.Flags & PSD_DISABLEORIENTATION) {
    EnableWindow(portrait, FALSE);
    EnableWindow(landscape, FALSE);
  }
  Add(dialog, "Button",
      box.inches ? "\xD2\xB3\xB1\xDF\xBE\xE0(\xD3\xA2\xB4\xE7)" : "\xD2\xB3\xB1\xDF\xBE\xE0(\xBA\xC1\xC3\xD7)",
      BS_GROUPBOX, -1, 82, 38, 172, 44);  // 页边距(英寸) / 页边距(毫米)
  // Creation order is tab order, so the focus goes left, right, top, bottom.
  const struct {
    const char* label;
    int id, x, y;
    LONG value;
  } fields[] = {
      {"\xD7\xF3(&L):", IDC_PAGEDLG_LEFT, 88, 50, box.margins.left},     // 左
      {"\xD3\xD2(&R):", IDC_PAGEDLG_RIGHT, 170, 50, box.margins.right},  // 右
      {"\xC9\xCF(&T):", IDC_PAGEDLG_TOP, 88, 65, box.margins.top},       // 上
      {"\xCF\xC2(&B):", IDC_PAGEDLG_BOTTOM, 170, 65, box.margins.bottom},  // 下
  };
  for (const auto& f : fields) {
    // The label is created just before its edit field, so that its & letter moves the focus to
    // that field.
    Add(dialog, "Static", f.label, 0, -1, f.x, f.y + 2, 26, 9);
    HWND edit = Add(dialog, "Edit", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, f.id, f.x + 28, f.y, 44, 12);
    ShowMargin(dialog, box, f.id, f.value);
    if (psd.Flags & PSD_DISABLEMARGINS) EnableWindow(edit, FALSE);
  }
  OkCancel(dialog, 144, 88);
}

// Works in the dialog's units throughout and gathers the margins in a local rectangle, so a
// refusal leaves the caller's margins and paper size alone. Only the private settings may already
// hold the new paper, and Cancel discards those.
bool AcceptPage(HWND dialog, PageBox& box) {
  PAGESETUPDLG& psd = *box.psd;
  int paper = int(SendDlgItemMessage(dialog, IDC_PAGEDLG_PAPER, CB_GETCURSEL, 0, 0));
  if (paper >= 0 && paper < int(std::size(kPapers))) box.settings.dm.dmPaperSize = kPapers[paper].id;
  bool landscape = IsDlgButtonChecked(dialog, IDC_PAGEDLG_LANDSCAPE) == BST_CHECKED;
  // The size is for upright paper, so landscape swaps the sides below. With A4, a side of 2970
  // tenths of a millimetre becomes 29700 hundredths, or 2970 * 1000 / 254 = 11693 thousandths of
  // an inch.
  SIZE size = QPaperSize(box.settings.dm.dmPaperSize);
  LONG w = FromTenthsMm(box.inches, landscape ? size.cy : size.cx);
  LONG h = FromTenthsMm(box.inches, landscape ? size.cx : size.cy);
  // From what is typed to the stored unit: 1.25 inches become 1250, and 25.4 millimetres become
  // 2540.
  double scale = box.inches ? 1000 : 100;
  RECT m{};
  const struct {
    int id;
    LONG* out;
    LONG min;
  } fields[] = {{IDC_PAGEDLG_LEFT, &m.left, psd.rtMinMargin.left},
                {IDC_PAGEDLG_TOP, &m.top, psd.rtMinMargin.top},
                {IDC_PAGEDLG_RIGHT, &m.right, psd.rtMinMargin.right},
                {IDC_PAGEDLG_BOTTOM, &m.bottom, psd.rtMinMargin.bottom}};
  for (const auto& f : fields) {
    double v = 0;
    // The upper bound keeps the rounded value, and the sum of two such values further down, well
    // within a LONG.
    bool ok = Decimal(dialog, f.id, &v) && v >= 0 && v * scale < 1e7;
    if (ok) *f.out = LONG(std::lround(v * scale));
    // !ok is tested first because *f.out has no new value in that case. The minimum counts only
    // when the caller set PSD_MINMARGINS.
    if (!ok || ((psd.Flags & PSD_MINMARGINS) && *f.out < f.min)) {
      Complain(dialog, "\xD2\xB3\xB1\xDF\xBE\xE0\xCE\xDE\xD0\xA7\xA1\xA3");  // 页边距无效。
      // Puts the user in the field that was refused.
      SetFocus(GetDlgItem(dialog, f.id));
      return false;
    }
  }
  // Margins that leave no paper between them cannot be printed on.
  if (m.left + m.right >= w || m.top + m.bottom >= h) {
    Complain(dialog, "\xD2\xB3\xB1\xDF\xBE\xE0\xB3\xAC\xB3\xF6\xC1\xCB\xD6\xBD\xD5\xC5\xA1\xA3");  // 页边距超出了纸张。
    return false;
  }
  box.settings.dm.dmOrientation = landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  // Marks both members as valid, since a DEVMODE from the caller may not have had these bits set.
  box.settings.dm.dmFields |= DM_ORIENTATION | DM_PAPERSIZE;
  // Already turned for the orientation, so a landscape page comes back wider than it is high.
  psd.ptPaperSize = {w, h};
  psd.rtMargin = m;
  return true;
}

INT_PTR CALLBACK PageProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  auto* box = QDialogObject<PageBox>(dialog, msg, lp);
  switch (msg) {
    case WM_INITDIALOG:
      InitPage(dialog, *box);
      return TRUE;
    case WM_COMMAND:
      if (!box) return FALSE;
      if (LOWORD(wp) == IDOK) {
        // A refused margin leaves the dialog open for correction.
        if (AcceptPage(dialog, *box)) EndDialog(dialog, IDOK);
      } else if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
      }
      return TRUE;
  }
  return FALSE;
}

}  // namespace

BOOL PrintDlg(LPPRINTDLG pd) {
  if (!RequestSizeOk(pd)) return FALSE;
  // Cleared after the size check, so FALSE with error 0 means the user cancelled.
  QSetCommDlgError(0);
  PrintBox box{pd, ReadSettings(pd->hDevMode, pd->hDevNames)};
  // PD_RETURNDEFAULT skips the dialog, but the settings are still written below, which is how the
  // caller gets its handles.
  if (!(pd->Flags & PD_RETURNDEFAULT)) {
    // The range check in AcceptPrint needs the limits in order; with min above max no page would
    // pass.
    if (pd->nMinPage > pd->nMaxPage) std::swap(pd->nMinPage, pd->nMaxPage);
    // Cancel returns before WriteSettings, so the caller's handles are neither freed nor replaced.
    if (Run("\xB4\xF2\xD3\xA1", 260, 140, pd->hwndOwner, PrintProc, &box) != IDOK) return FALSE;  // 打印
  }
  // Read only now, because AcceptPrint has rewritten this flag from the check box.
  bool toFile = (pd->Flags & PD_PRINTTOFILE) != 0;
  WriteSettings(box.settings, toFile, &pd->hDevMode, &pd->hDevNames);
  // Reset first, so a caller that asked for no DC does not find an old value here.
  pd->hDC = nullptr;
  // A request for an information context is met with a full device context as well.
  if (pd->Flags & (PD_RETURNDC | PD_RETURNIC)) {
    pd->hDC = MakeDC(box.settings, toFile);
    if (!pd->hDC) {
      QSetCommDlgError(PDERR_CREATEICFAILURE);
      // The handles were written before the DC was tried, so they remain the caller's to free on
      // this path too.
      return FALSE;
    }
  }
  return TRUE;
}

BOOL PageSetupDlg(LPPAGESETUPDLG psd) {
  if (!RequestSizeOk(psd)) return FALSE;
  QSetCommDlgError(0);
  PageBox box{psd, ReadSettings(psd->hDevMode, psd->hDevNames)};
  // The program's locale measures in millimetres unless the caller asks for inches.
  box.inches = (psd->Flags & PSD_INTHOUSANDTHSOFINCHES) != 0;
  // Both unit flags are cleared and one is set, so the caller can tell from the flags which unit
  // the results are in.
  psd->Flags &= ~DWORD(PSD_INTHOUSANDTHSOFINCHES | PSD_INHUNDREDTHSOFMILLIMETERS);
  psd->Flags |= box.inches ? PSD_INTHOUSANDTHSOFINCHES : PSD_INHUNDREDTHSOFMILLIMETERS;
  // One inch in the chosen unit, used for all four margins when the caller gives none.
  LONG inch = box.inches ? 1000 : 2540;
  box.margins = (psd->Flags & PSD_MARGINS) ? psd->rtMargin : RECT{inch, inch, inch, inch};
  if (!(psd->Flags & PSD_MINMARGINS)) psd->rtMinMargin = RECT{0, 0, 0, 0};  // a PDF page reaches its edges
  // Without a dialog the same results are worked out here: the paper size is turned for landscape
  // just as in AcceptPage, and the starting margins are returned.
  if (psd->Flags & PSD_RETURNDEFAULT) {
    SIZE size = QPaperSize(box.settings.dm.dmPaperSize);
    bool landscape = box.settings.dm.dmOrientation == DMORIENT_LANDSCAPE;
    psd->ptPaperSize = {FromTenthsMm(box.inches, landscape ? size.cy : size.cx),
                        FromTenthsMm(box.inches, landscape ? size.cx : size.cy)};
    psd->rtMargin = box.margins;
  } else if (Run("\xD2\xB3\xC3\xE6\xC9\xE8\xD6\xC3", 260, 108, psd->hwndOwner, PageProc, &box) != IDOK) {  // 页面设置
    return FALSE;
  }
  // Page setup has no print to file, so the port written is the printer's own. After Cancel this
  // line is not reached and the handles stay as they were.
  WriteSettings(box.settings, false, &psd->hDevMode, &psd->hDevNames);
  return TRUE;
}
