/*
 * Builds a message box as a dialog template in memory and runs it modally. ShowMessageBoxEx first
 * looks up whether the message is switched off, then measures the text, places the items in
 * pixels, converts them to dialog units and writes them through TemplateWriter. A BoxState on its
 * stack carries the font, icon and buttons to BoxProc as the creation parameter; it outlives the
 * dialog because the call is modal. BoxProc ends with the pressed id plus the check box's bit, and
 * that bit makes the caller store the choice.
 */
#include "controls/dialogs/MessageBoxEx.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/base/Paths.h"

namespace {

constexpr DWORD kDialogStyle = 0x90C80880;  // popup, visible, caption, system menu, centred, modal frame
constexpr DWORD kStaticStyle = 0x50000000;
constexpr DWORD kButtonStyle = 0x50010000;
constexpr DWORD kDefButtonStyle = 0x50010001;
constexpr DWORD kCheckBoxStyle = 0x50010003;
constexpr WORD kButtonAtom = 0x0080, kStaticAtom = 0x0082;
constexpr int kMaxItems = 20;
constexpr int kButtonW = 75, kButtonH = 23, kButtonPitch = 81;
constexpr int kCheckW = 120, kCheckH = 16;

const char* const kAskAgain = "\xCF\xC2\xB4\xCE\xB2\xBB\xD4\xD9\xD1\xAF\xCE\xCA!";   // 下次不再询问!
const char* const kShowAgain = "\xCF\xC2\xB4\xCE\xB2\xBB\xD4\xD9\xCC\xE1\xCA\xBE!";  // 下次不再提示!

struct BoxButton {
  int id;
  const char* text;
};

// The list has at least one button, since types without a case get OK; BoxProc and bOkOnly index
// it without a test.
std::vector<BoxButton> ButtonsOf(UINT nType) {
  std::vector<BoxButton> buttons;
  switch (nType & MB_TYPEMASK) {
    case MB_OKCANCEL: buttons = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}}; break;
    case MB_ABORTRETRYIGNORE: buttons = {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}}; break;
    case MB_YESNOCANCEL: buttons = {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}}; break;
    case MB_YESNO: buttons = {{IDYES, "&Yes"}, {IDNO, "&No"}}; break;
    case MB_RETRYCANCEL: buttons = {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}}; break;
    case 8: buttons = {{MSGBOXEX_IDCONTINUE, "&Continue"}, {IDABORT, "&Abort"}}; break;
    default: buttons = {{IDOK, "OK"}}; break;
  }
  if (nType & MB_EX_HELP) buttons.push_back({MSGBOXEX_IDHELP, "&Help"});
  return buttons;
}

LPCSTR IconOf(UINT nType) {
  switch (nType & MB_ICONMASK) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
    default: return nullptr;
  }
}

// If both bits are set, the first one wins, so the check box text and the bit in the result agree.
UINT CheckBit(UINT nType) {
  if (nType & MB_EX_DONTASKAGAIN) return MB_EX_DONTASKAGAIN;
  if (nType & MB_EX_DONTSHOWAGAIN) return MB_EX_DONTSHOWAGAIN;
  return 0;
}

// What the dialog procedure needs of one box.
struct BoxState {
  UINT nType = 0;
  UINT nHelpContext = 0;
  HFONT hFont = nullptr;
  HICON hIcon = nullptr;
  std::vector<BoxButton> buttons;
  int nDefault = 0;  // index into buttons
  bool bHasCancel = false;
  bool bOkOnly = false;  // OK is its only answer (a Help button aside)
  UINT nCheckBit = 0;
};

// The template's bytes: the standard layout, texts in UTF-16, items on DWORD boundaries.
class TemplateWriter {
 public:
  void Word(WORD w) { m_words.push_back(w); }
  // The low word goes first, as a DWORD lies in memory: 0x90C80880 is written as 0x0880, then
  // 0x90C8.
  void Dword(DWORD d) {
    Word(LOWORD(d));
    Word(HIWORD(d));
  }
  void Text(LPCSTR gbk) {
    for (char16_t c : QGbkToUtf16(gbk ? gbk : "")) Word(static_cast<WORD>(c));
    Word(0);
  }
  void Align() {
    // The dialog manager expects each item on a DWORD boundary counted from the start: after 13
    // words one zero word is added, and the item begins at byte 28.
    if (m_words.size() % 2) Word(0);
  }
  // The style lacks DS_SETFONT, so no font fields may follow the caption; BoxProc sets the font on
  // the items instead.
  void Header(DWORD style, int items, const RECT& rc, LPCSTR caption) {
    Dword(style);
    Dword(0);
    Word(static_cast<WORD>(items));
    Rect(rc);
    Word(0);  // no menu
    Word(0);  // the dialog class
    Text(caption);
  }
  void Item(DWORD style, const RECT& rc, int id, WORD atom, LPCSTR text) {
    Align();
    Dword(style);
    Dword(0);
    Rect(rc);
    Word(static_cast<WORD>(id));
    // 0xFFFF tells the dialog manager that the next word is a class atom and not the start of a
    // class name.
    Word(0xFFFF);
    Word(atom);
    Text(text);
    Word(0);  // no creation data
  }
  size_t Bytes() const { return m_words.size() * sizeof(WORD); }
  const WORD* Data() const { return m_words.data(); }

 private:
  // Templates store width and height, not the right and bottom edges.
  void Rect(const RECT& rc) {
    Word(static_cast<WORD>(rc.left));
    Word(static_cast<WORD>(rc.top));
    Word(static_cast<WORD>(rc.right - rc.left));
    Word(static_cast<WORD>(rc.bottom - rc.top));
  }
  std::vector<WORD> m_words;
};

struct PlacedItem {
  DWORD style;
  RECT rc;  // pixels, then dialog units
  int id;
  WORD atom;
  CString text;
};

// Division truncates: with base units of 8 by 16, a button of 75 by 23 pixels becomes 37 by 11
// units.
void ToDialogUnits(RECT& rc, int unitX, int unitY) {
  rc.left = rc.left * 4 / unitX;
  rc.right = rc.right * 4 / unitX;
  rc.top = rc.top * 8 / unitY;
  rc.bottom = rc.bottom * 8 / unitY;
}

// The icon static paints its (empty) self, then the box's icon at its top-left corner.
LRESULT CALLBACK IconStaticProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // BoxProc keeps the static's former procedure in the window's user data; while that is still
  // zero, the default procedure answers.
  auto oldProc = reinterpret_cast<WNDPROC>(::GetWindowLongPtr(hWnd, GWLP_USERDATA));
  LRESULT result = oldProc ? ::CallWindowProc(oldProc, hWnd, message, wParam, lParam)
                           : ::DefWindowProc(hWnd, message, wParam, lParam);
  if (message == WM_PAINT) {
    auto* box = reinterpret_cast<BoxState*>(::GetWindowLongPtr(::GetParent(hWnd), DWLP_USER));
    if (box && box->hIcon) {
      // The former procedure has already validated the paint region, so the icon is drawn with an
      // ordinary window DC and not a second BeginPaint.
      HDC dc = ::GetDC(hWnd);
      ::DrawIcon(dc, 0, 0, box->hIcon);
      ::ReleaseDC(hWnd, dc);
    }
  }
  return result;
}

INT_PTR CALLBACK BoxProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  // This is null until WM_INITDIALOG has stored the pointer, which is why WM_COMMAND tests it.
  auto* box = reinterpret_cast<BoxState*>(::GetWindowLongPtr(hDlg, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      box = reinterpret_cast<BoxState*>(lParam);
      ::SetWindowLongPtr(hDlg, DWLP_USER, lParam);
      auto setFont = [&](int id) {
        if (HWND h = ::GetDlgItem(hDlg, id)) ::SendMessage(h, WM_SETFONT, reinterpret_cast<WPARAM>(box->hFont), FALSE);
      };
      setFont(MSGBOXEX_IDTEXT);
      // Every button of the box, the Continue button (11) included.
      for (const BoxButton& b : box->buttons) setFont(b.id);
      if (box->nCheckBit) {
        setFont(MSGBOXEX_IDCHECK);
        ::CheckDlgButton(hDlg, MSGBOXEX_IDCHECK, BST_UNCHECKED);
      }
      if (HWND hIcon = ::GetDlgItem(hDlg, MSGBOXEX_IDICON)) {
        LONG_PTR oldProc = ::SetWindowLongPtr(hIcon, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(IconStaticProc));
        ::SetWindowLongPtr(hIcon, GWLP_USERDATA, oldProc);
      }
      // As the system's message box: Esc and the close box answer Cancel, or OK in a box whose
      // only answer it is; a box of other answers (Yes/No) has its close box greyed.
      if (!box->bHasCancel && !box->bOkOnly)
        ::EnableMenuItem(::GetSystemMenu(hDlg, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
      ::SetFocus(::GetDlgItem(hDlg, box->buttons[box->nDefault].id));
      // FALSE keeps the focus on the default button; TRUE would let the dialog manager place it
      // itself.
      return FALSE;
    }
    case WM_COMMAND: {
      if (!box) return FALSE;
      int id = LOWORD(wParam);
      // Esc and the close box send IDCANCEL even when the box has no such button. It is then
      // ignored, or turned into OK if OK is the only answer.
      if (id == IDCANCEL && !box->bHasCancel) {
        if (!box->bOkOnly) return TRUE;
        id = IDOK;
      }
      // Ticking the check box also arrives as a command and must not end the dialog.
      if (id == IDCLOSE || id == MSGBOXEX_IDCHECK) return TRUE;
      if (id == MSGBOXEX_IDHELP) {
        // There is no help viewer for .hlp files: the request goes to the run log.
        char module[1024] = "";
        ::GetModuleFileName(nullptr, module, sizeof module);
        CString strHelp(module);
        int dot = strHelp.ReverseFind('.'), slash = strHelp.ReverseFind('\\');
        // The last dot counts as an extension only behind the last backslash: in "C:\a.b\app" the
        // dot is at 4 and the backslash at 6, so nothing is cut.
        if (dot > slash) strHelp = strHelp.Left(dot);
        strHelp += ".hlp";
        CString strLine;
        if (box->nHelpContext)
          strLine.Format("Help requested: %s, context %u", strHelp.GetString(), box->nHelpContext);
        else
          strLine.Format("Help requested: %s, keyword search", strHelp.GetString());
        WriteRunLog(strLine);
        return TRUE;
      }
      // The check bit lies above the button ids: Yes (6) with "do not ask again" ticked returns
      // 0x01000006.
      int result = id;
      if (box->nCheckBit && ::IsDlgButtonChecked(hDlg, MSGBOXEX_IDCHECK) == BST_CHECKED)
        result |= static_cast<int>(box->nCheckBit);
      ::EndDialog(hDlg, result);
      return TRUE;
    }
    default: return FALSE;
  }
}

CString AgainFile() { return GetPathOfType(PATH_SETTING) + "again.ini"; }

// The key is the decimal form of the masked bits, so MB_EX_DONTASKAGAIN gives "16777216". Reading
// and writing both use it and must stay in step.
CString AgainKey(UINT nType) {
  CString key;
  key.Format("%d", static_cast<int>(nType & MB_EX_AGAINMASK));
  return key;
}

}  // namespace

int ShowMessageBoxEx(HWND hParent, LPCSTR lpszText, LPCSTR lpszCaption, UINT nType, UINT nHelpContext, DWORD,
                     LPCSTR lpszAgainSection) {
  const bool bRemember = (nType & (MB_EX_DONTASKAGAIN | MB_EX_DONTSHOWAGAIN)) && lpszAgainSection;
  // The default of 1 means that a missing file, section or key shows the box; a stored 0
  // suppresses it. This returns before any font or window is made.
  if (bRemember && ::GetPrivateProfileInt(lpszAgainSection, AgainKey(nType), 1, AgainFile()) == 0) return IDCANCEL;

  CString strCaption = lpszCaption ? lpszCaption : "";
  if (strCaption.IsEmpty() && !strCaption.LoadString(0xE000)) strCaption = "Error";
  // A system-modal error goes to the system's own message box and skips the layout and the
  // remembering below.
  if ((nType & MB_ICONHAND) && (nType & MB_SYSTEMMODAL)) return ::MessageBox(hParent, lpszText, strCaption, nType);
  CString strText = lpszText ? lpszText : "";

  BoxState box;
  box.nType = nType;
  box.nHelpContext = nHelpContext;
  box.buttons = ButtonsOf(nType);
  box.nCheckBit = CheckBit(nType);
  for (const BoxButton& b : box.buttons) box.bHasCancel |= b.id == IDCANCEL;
  box.bOkOnly = box.buttons.front().id == IDOK &&
                (box.buttons.size() == 1 || (box.buttons.size() == 2 && box.buttons[1].id == MSGBOXEX_IDHELP));
  const int n = static_cast<int>(box.buttons.size());
  // MB_DEFBUTTON2 (0x100) gives 2 and so index 1; a number beyond the last button falls back to
  // the first.
  int nDefault = static_cast<int>((nType & MB_DEFMASK) >> 8) + 1;
  box.nDefault = nDefault > n ? 0 : nDefault - 1;
  box.hFont = ::CreateFont(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH, "\xCB\xCE\xCC\xE5");  // 宋体

  // ---- The layout in pixels ----
  std::vector<PlacedItem> items;
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ oldFont = ::SelectObject(dc, box.hFont);
  // Lines wrap at half the screen's width plus 50 pixels, 1010 on a 1920-pixel screen; DT_CALCRECT
  // then sets the rectangle to the size the text needs.
  int square = ::GetSystemMetrics(SM_CXSCREEN) / 2 + 50;
  RECT measured{0, 0, square, square};
  ::DrawText(dc, strText, -1, &measured, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  ::SelectObject(dc, oldFont);
  ::ReleaseDC(nullptr, dc);
  // The 12 and 5 extra pixels leave room for what rounding to dialog units cuts off. Text of 200
  // by 24 gives the edges 16, 16, 228 and 45.
  RECT textRc{16, 16, 16 + measured.right - measured.left + 12, 16 + measured.bottom - measured.top + 5};
  int width = textRc.right, height = std::max<int>(textRc.bottom, 70);
  int contentBottom = textRc.bottom;
  if (LPCSTR icon = IconOf(nType)) {
    box.hIcon = ::LoadIcon(nullptr, icon);
    int iconW = ::GetSystemMetrics(SM_CXICON), iconH = ::GetSystemMetrics(SM_CYICON);
    int oldRight = textRc.right;
    ::OffsetRect(&textRc, iconW + 8, 0);
    width = std::max(width, oldRight + iconW + 16);
    RECT iconRc{8, 8, iconW + 10, iconH + 10};
    items.push_back({kStaticStyle, iconRc, MSGBOXEX_IDICON, kStaticAtom, ""});
    contentBottom = std::max<int>(contentBottom, iconRc.bottom);
  }
  items.push_back({kStaticStyle, textRc, MSGBOXEX_IDTEXT, kStaticAtom, strText});
  int rowTop = contentBottom + 8;
  // The last button needs no gap after it, hence the minus 6. Three buttons take 237 pixels, so
  // the width is at least 269 and the row then starts at x 16.
  width = std::max(width, n * kButtonPitch - 6 + 32);
  int x = (width - (n * kButtonPitch - 6)) / 2;
  for (int i = 0; i < n; ++i, x += kButtonPitch)
    items.push_back({i == box.nDefault ? kDefButtonStyle : kButtonStyle,
                     RECT{x, rowTop, x + kButtonW, rowTop + kButtonH}, box.buttons[i].id, kButtonAtom,
                     box.buttons[i].text});
  height = rowTop + kButtonH + 10;
  if (box.nCheckBit) {
    RECT checkRc{17, rowTop + 35, 17 + kCheckW, rowTop + 35 + kCheckH};
    items.push_back({kCheckBoxStyle, checkRc, MSGBOXEX_IDCHECK, kButtonAtom,
                     box.nCheckBit == MB_EX_DONTASKAGAIN ? kAskAgain : kShowAgain});
    height = rowTop + 59;
    width = std::max(width, 137);
  }

  // ---- The template in dialog units ----
  LONG units = ::GetDialogBaseUnits();
  int unitX = std::max(1, static_cast<int>(LOWORD(units))), unitY = std::max(1, static_cast<int>(HIWORD(units)));
  RECT dialogRc{0, 0, width, height};
  ToDialogUnits(dialogRc, unitX, unitY);
  TemplateWriter writer;
  DWORD style = kDialogStyle | ((nType & MB_SYSTEMMODAL) ? DS_SYSMODAL : 0);
  // The count in the header and the loop below share the same cap; the dialog manager would
  // misread a template whose count differs from its items.
  writer.Header(style, std::min<int>(static_cast<int>(items.size()), kMaxItems), dialogRc, strCaption);
  for (size_t i = 0; i < items.size() && i < kMaxItems; ++i) {
    PlacedItem& item = items[i];
    ToDialogUnits(item.rc, unitX, unitY);
    writer.Item(item.style, item.rc, item.id, item.atom, item.text);
  }

  HGLOBAL hTemplate = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, writer.Bytes());
  void* pTemplate = hTemplate ? ::GlobalLock(hTemplate) : nullptr;
  if (!pTemplate) {
    if (hTemplate) ::GlobalFree(hTemplate);
    ::DeleteObject(box.hFont);
    ::MessageBox(hParent, "Memory allocation for dialog template failed.", "Allocation Failure", MB_ICONWARNING);
    return IDCANCEL;
  }
  memcpy(pTemplate, writer.Data(), writer.Bytes());
  INT_PTR result = ::DialogBoxIndirectParam(nullptr, static_cast<LPCDLGTEMPLATE>(pTemplate), hParent, BoxProc,
                                            reinterpret_cast<LPARAM>(&box));
  ::GlobalUnlock(hTemplate);
  ::GlobalFree(hTemplate);
  ::DeleteObject(box.hFont);

  // A failed call returns 0 or -1. Since -1 has all the mask's bits set, the test for a positive
  // result keeps a failure from switching the message off.
  if (result > 0 && (result & MB_EX_AGAINMASK) && lpszAgainSection)
    ::WritePrivateProfileString(lpszAgainSection, AgainKey(nType), "0", AgainFile());
  return static_cast<int>(result);
}
