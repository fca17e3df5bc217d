// The tool bar's customisation dialog (TB_CUSTOMIZE) and the saving and restoring of its
// layout in the registry (TB_SAVERESTORE). The dialog lists the buttons the parent offers
// (TBN_GETBUTTONINFO, asked for index 0, 1, ... until it answers FALSE) beside the buttons
// on the bar, and lets the user add, remove and move them, each change allowed by the
// parent's answer to TBN_QUERYINSERT or TBN_QUERYDELETE and reported by TBN_TOOLBARCHANGE.
#include <algorithm>
#include <cstring>

#include "platform/controls/bars/ToolBarInternal.h"
#include "platform/dialogs/CommonDialogKit.h"
#include "platform/dialogs/DialogInternal.h"

namespace qtb {

namespace {

constexpr int kMaxOffered = 4096;  // a parent that never says FALSE still ends the list

// The ids the system's dialog gives its controls: owners that subclass the dialog find its
// two lists by them.
enum {
  IDC_TBC_AVAILABLE = 201,
  IDC_TBC_RESET = 202,
  IDC_TBC_CURRENT = 203,
  IDC_TBC_REMOVE = 204,
  IDC_TBC_HELP = 205,
  IDC_TBC_UP = 206,
  IDC_TBC_DOWN = 207,
  IDC_TBC_ADD = 208,
};

const char kSeparatorName[] = "\xB7\xD6\xB8\xF4\xB7\xFB";  // 分隔符

struct Offer {
  TBBUTTON tb{};
  std::string text;
};

// One of these lives on Customize's stack for as long as the modal dialog runs, and the dialog
// reaches it through DWLP_USER. Positions in the two list boxes are used directly as indexes into
// available and b->buttons, so Fill has to run after each change to either of them.
struct Customizing {
  HWND bar = nullptr;
  Bar* b = nullptr;
  std::vector<Offer> offered;    // everything the parent offers, in its order
  std::vector<Offer> available;  // separator first, then the offers not on the bar
  std::vector<Button> original;  // the bar as it was, for Reset
  bool hideHelp = false;
};

// Fills in the header and item number and leaves the rest of the record to the caller, who finds
// the parent's reply in the same record. The send is synchronous, so the parent's handler may even
// destroy the bar before it returns; the IsWindow tests that follow such calls are there for that.
// With no window to notify the answer is 0, which callers take as a refusal or the end of the
// list.
LRESULT Ask(HWND hwnd, Bar* b, UINT code, int item, NMTOOLBAR* nm) {
  nm->hdr = NMHDR{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), code};
  nm->iItem = item;
  HWND target = NotifyWindow(hwnd, b);
  return target ? SendMessage(target, WM_NOTIFY, nm->hdr.idFrom, reinterpret_cast<LPARAM>(nm)) : 0;
}

// Each turn starts with a cleared record and text buffer, so nothing from one offer leaks into the
// next. If the bar disappears midway, the offers gathered so far are returned and the caller has
// to test the window again.
std::vector<Offer> QueryOffers(HWND hwnd, Bar* b) {
  std::vector<Offer> out;
  for (int i = 0; i < kMaxOffered; ++i) {
    char text[256] = {};
    NMTOOLBAR nm{};
    nm.pszText = text;
    nm.cchText = sizeof text;
    if (!Ask(hwnd, b, TBN_GETBUTTONINFO, i, &nm) || !IsWindow(hwnd)) break;
    // The parent writes into this buffer itself, so the last byte is forced to zero before the
    // text is read as a string.
    text[sizeof text - 1] = 0;
    Offer o;
    o.tb = nm.tbButton;
    o.text = text;
    out.push_back(o);
  }
  return out;
}

// The parent's offered name wins over the button's own text, so an icon-only button still gets a
// readable entry. An offer with an empty name is passed over and the search goes on, ending with
// the button's text, which may be empty too.
std::string NameOf(const Customizing& c, const Button& bt) {
  if (bt.separator()) return kSeparatorName;
  for (const Offer& o : c.offered)
    if (o.tb.idCommand == bt.command && !o.text.empty()) return o.text;
  return bt.text;
}

// Separators are skipped because their command does not identify a button: one that happens to
// carry command 0 must not hide an offered button whose command is also 0.
bool OnBar(const Bar* b, int command) {
  for (const Button& bt : b->buttons)
    if (!bt.separator() && bt.command == command) return true;
  return false;
}

void Fill(HWND dialog, Customizing& c, int selectCurrent) {
  HWND avail = GetDlgItem(dialog, IDC_TBC_AVAILABLE), cur = GetDlgItem(dialog, IDC_TBC_CURRENT);
  // Read before the list is emptied, since LB_RESETCONTENT drops the selection.
  int availSel = static_cast<int>(SendMessage(avail, LB_GETCURSEL, 0, 0));
  c.available.clear();
  Offer sep;
  sep.tb.fsStyle = BTNS_SEP;
  sep.text = kSeparatorName;
  c.available.push_back(sep);
  // Separators among the offers are left out because entry 0 already stands for any number of
  // them; unlike a button, it stays available after being added.
  for (const Offer& o : c.offered)
    if (!(o.tb.fsStyle & BTNS_SEP) && !OnBar(c.b, o.tb.idCommand)) c.available.push_back(o);
  // Each entry keeps its image index (-1: none) for drawing.
  auto add = [](HWND list, const std::string& text, int image) {
    LRESULT at = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (at >= 0) SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(at), image);
  };
  SendMessage(avail, LB_RESETCONTENT, 0, 0);
  for (const Offer& o : c.available) add(avail, o.text, (o.tb.fsStyle & BTNS_SEP) ? -1 : o.tb.iBitmap);
  // The separator entry guarantees at least one item, so the upper bound is never below 0. No
  // selection (-1) becomes 0, and if the last of five entries (4) was just moved to the bar, 4 is
  // clamped to 3.
  SendMessage(avail, LB_SETCURSEL, std::clamp<int>(availSel, 0, static_cast<int>(c.available.size()) - 1), 0);
  SendMessage(cur, LB_RESETCONTENT, 0, 0);
  for (const Button& bt : c.b->buttons) add(cur, NameOf(c, bt), bt.separator() ? -1 : bt.image);
  // A negative selectCurrent would leave nothing selected. The upper bound matters after removing
  // the last button: with three buttons and index 2 removed, two remain and min(2, 1) selects the
  // new last one.
  if (selectCurrent >= 0 && !c.b->buttons.empty())
    SendMessage(cur, LB_SETCURSEL, std::min<int>(selectCurrent, static_cast<int>(c.b->buttons.size()) - 1), 0);
}

void Changed(Customizing& c) {
  NMTOOLBAR nm{};
  Ask(c.bar, c.b, TBN_TOOLBARCHANGE, 0, &nm);
}

// Inserts before the selected button, or at the end when none is selected, and only if the parent
// agrees. Selecting at + 1 afterwards keeps repeated additions in order: with button 2 selected,
// the first goes in at 2 and the selection moves to 3, so the next lands right behind it.
void AddSelected(HWND dialog, Customizing& c) {
  int a = static_cast<int>(SendDlgItemMessage(dialog, IDC_TBC_AVAILABLE, LB_GETCURSEL, 0, 0));
  if (a < 0 || a >= static_cast<int>(c.available.size())) return;
  int at = static_cast<int>(SendDlgItemMessage(dialog, IDC_TBC_CURRENT, LB_GETCURSEL, 0, 0));
  if (at < 0) at = static_cast<int>(c.b->buttons.size());
  Offer o = c.available[a];
  NMTOOLBAR nm{};
  nm.tbButton = o.tb;
  if (!Ask(c.bar, c.b, TBN_QUERYINSERT, at, &nm) || !IsWindow(c.bar)) return;
  Button bt = FromRecord(c.b, o.tb);
  // A record may carry no usable text of its own; the name given with the offer then serves as the
  // button's text.
  if (bt.text.empty() && !bt.separator()) bt.text = o.text;
  Insert(c.bar, c.b, at, bt);
  Changed(c);
  Fill(dialog, c, at + 1);
}

void RemoveSelected(HWND dialog, Customizing& c) {
  int at = static_cast<int>(SendDlgItemMessage(dialog, IDC_TBC_CURRENT, LB_GETCURSEL, 0, 0));
  if (at < 0 || at >= static_cast<int>(c.b->buttons.size())) return;
  NMTOOLBAR nm{};
  nm.tbButton = ToRecord(c.b->buttons[at]);
  if (!Ask(c.bar, c.b, TBN_QUERYDELETE, at, &nm) || !IsWindow(c.bar)) return;
  // A button the parent never offered goes back to the list of available ones all the same.
  const Button& bt = c.b->buttons[at];
  // Without this entry Fill would have no source for the removed button, and the user could not
  // put it back by adding it. It has to be made before Delete, because bt refers to an element of
  // the vector that Delete changes.
  if (!bt.separator() && std::none_of(c.offered.begin(), c.offered.end(), [&](const Offer& o) { return o.tb.idCommand == bt.command; })) {
    Offer o;
    o.tb = ToRecord(bt);
    // A button that was hidden or ended a row should come back as a plain visible one, wherever it
    // is added.
    o.tb.fsState &= ~(TBSTATE_HIDDEN | TBSTATE_WRAP);
    o.text = bt.text;
    c.offered.push_back(o);
  }
  Delete(c.bar, c.b, at);
  Changed(c);
  // The same index now names the button that followed the removed one, so repeated removals work
  // down the bar.
  Fill(dialog, c, at);
}

void Move(HWND dialog, Customizing& c, int by) {
  int at = static_cast<int>(SendDlgItemMessage(dialog, IDC_TBC_CURRENT, LB_GETCURSEL, 0, 0));
  int to = at + by;
  // With no selection at is -1, and moving down would give to = 0, a valid index; at therefore
  // needs its own test. The ends of the bar stop the move rather than wrap round.
  if (at < 0 || to < 0 || to >= static_cast<int>(c.b->buttons.size())) return;
  std::swap(c.b->buttons[at], c.b->buttons[to]);
  // Both fields are indexes into buttons and would point at the wrong button after the swap; -1
  // means none.
  c.b->hot = c.b->pressed = -1;
  Relayout(c.bar, c.b);
  Changed(c);
  Fill(dialog, c, to);
}

// The lists show each button's image before its name.
void MeasureEntry(HWND dialog, const Customizing& c, MEASUREITEMSTRUCT* m) {
  // Row height is the taller of image and text plus 4 pixels: a 15-pixel image with a 13-pixel
  // font gives 19. The dialog's font is used because the measure request does not carry the list's
  // window handle.
  TEXTMETRIC tm = qctl::TextMetricsOf(dialog, reinterpret_cast<HFONT>(SendMessage(dialog, WM_GETFONT, 0, 0)));
  m->itemHeight = static_cast<UINT>(std::max<int>(c.b->bitmap.cy, tm.tmHeight) + 4);
}

void DrawEntry(const Customizing& c, const DRAWITEMSTRUCT* d) {
  // An empty list with the focus asks for item -1 to be drawn; there is no text or image to fetch
  // for it.
  if (d->itemID == static_cast<UINT>(-1)) return;
  bool selected = d->itemState & ODS_SELECTED;
  RECT r = d->rcItem;
  FillRect(d->hDC, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // The image index was stored as signed item data, so it goes back through a signed type to turn
  // the "none" value into -1 again.
  int image = static_cast<int>(static_cast<LONG_PTR>(d->itemData));
  HIMAGELIST list = c.b->images;
  if (image >= 0 && list && image < ImageList_GetImageCount(list))
    ImageList_Draw(list, image, d->hDC, r.left + 2, (r.top + r.bottom - c.b->bitmap.cy) / 2, ILD_TRANSPARENT);
  char text[256] = {};
  LRESULT n = SendMessage(d->hwndItem, LB_GETTEXTLEN, d->itemID, 0);
  // LB_GETTEXT takes no buffer size, so the length is checked first; the strict comparison keeps
  // room for the terminating zero. A name of 256 bytes or more leaves text empty.
  if (n > 0 && n < static_cast<LRESULT>(sizeof text)) SendMessage(d->hwndItem, LB_GETTEXT, d->itemID, reinterpret_cast<LPARAM>(text));
  // The text starts past the image column even when no image is drawn, so names line up: with
  // 16-pixel images it begins 22 pixels from the left edge.
  RECT t{r.left + c.b->bitmap.cx + 6, r.top, r.right - 2, r.bottom};
  SetBkMode(d->hDC, TRANSPARENT);
  SetTextColor(d->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  DrawText(d->hDC, text, -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (d->itemState & ODS_FOCUS) DrawFocusRect(d->hDC, &r);
}

// The dialog places its controls in dialog units as the common dialogs do.
using commdlg::Add;

// Runs the dialog on the Customizing passed to WM_INITDIALOG. Changes are made on the live bar as
// the user works, so closing has nothing to apply or undo. Messages that arrive before
// WM_INITDIALOG find c null, which is why the other handlers test it.
INT_PTR CALLBACK CustomizeProc(HWND dialog, UINT message, WPARAM wp, LPARAM lp) {
  auto* c = reinterpret_cast<Customizing*>(GetWindowLongPtr(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      c = reinterpret_cast<Customizing*>(lp);
      // Must come before the list boxes are made: a fixed owner-drawn list sends WM_MEASUREITEM
      // while it is being created, and that handler finds c only through DWLP_USER.
      SetWindowLongPtr(dialog, DWLP_USER, lp);
      // LBS_HASSTRINGS lets the lists keep the names although they are owner-drawn, leaving the
      // item data free for the image index. LBS_SORT must stay out, or list positions would no
      // longer match the vectors they index.
      const DWORD list = WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED |
                         LBS_HASSTRINGS;
      Add(dialog, "Static", "\xBF\xC9\xD3\xC3\xB9\xA4\xBE\xDF\xC0\xB8\xB0\xB4\xC5\xA5(&V):", 0, -1, 7, 7, 100, 9);  // 可用工具栏按钮
      Add(dialog, "ListBox", "", list, IDC_TBC_AVAILABLE, 7, 18, 100, 110);
      Add(dialog, "Button", "\xCC\xED\xBC\xD3(&A) ->", WS_TABSTOP, IDC_TBC_ADD, 112, 40, 55, 14);            // 添加
      Add(dialog, "Button", "<- \xC9\xBE\xB3\xFD(&R)", WS_TABSTOP, IDC_TBC_REMOVE, 112, 58, 55, 14);         // 删除
      Add(dialog, "Static", "\xB5\xB1\xC7\xB0\xB9\xA4\xBE\xDF\xC0\xB8\xB0\xB4\xC5\xA5(&T):", 0, -1, 172, 7, 100, 9);  // 当前工具栏按钮
      Add(dialog, "ListBox", "", list, IDC_TBC_CURRENT, 172, 18, 100, 110);
      Add(dialog, "Button", "\xB9\xD8\xB1\xD5(&L)", WS_TABSTOP | BS_DEFPUSHBUTTON, IDCANCEL, 7, 134, 48, 14);  // 关闭
      Add(dialog, "Button", "\xD6\xD8\xD6\xC3(&E)", WS_TABSTOP, IDC_TBC_RESET, 59, 134, 48, 14);               // 重置
      HWND help = Add(dialog, "Button", "\xB0\xEF\xD6\xFA(&H)", WS_TABSTOP, IDC_TBC_HELP, 112, 134, 48, 14);   // 帮助
      Add(dialog, "Button", "\xC9\xCF\xD2\xC6(&U)", WS_TABSTOP, IDC_TBC_UP, 172, 134, 48, 14);                 // 上移
      Add(dialog, "Button", "\xCF\xC2\xD2\xC6(&D)", WS_TABSTOP, IDC_TBC_DOWN, 224, 134, 48, 14);               // 下移
      if (c->hideHelp && help) ShowWindow(help, SW_HIDE);
      Fill(dialog, *c, 0);
      return TRUE;
    }
    case WM_MEASUREITEM: {
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      if (!c || !m || m->CtlType != ODT_LISTBOX) return FALSE;
      MeasureEntry(dialog, *c, m);
      return TRUE;
    }
    case WM_DRAWITEM: {
      auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      if (!c || !d || d->CtlType != ODT_LISTBOX) return FALSE;
      DrawEntry(*c, d);
      return TRUE;
    }
    case WM_COMMAND: {
      if (!c) return FALSE;
      int id = LOWORD(wp), code = HIWORD(wp);
      // The bar can be destroyed while the dialog is open. The dialog then closes without touching
      // the bar's state.
      if (!IsWindow(c->bar)) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      switch (id) {
        case IDCANCEL:
        // The Close button, Escape and the caption's close box all arrive as IDCANCEL and end the
        // dialog as a success, since the changes have already been made.
        case IDOK: EndDialog(dialog, IDOK); return TRUE;
        case IDC_TBC_ADD: AddSelected(dialog, *c); return TRUE;
        case IDC_TBC_REMOVE: RemoveSelected(dialog, *c); return TRUE;
        case IDC_TBC_UP: Move(dialog, *c, -1); return TRUE;
        case IDC_TBC_DOWN: Move(dialog, *c, 1); return TRUE;
        case IDC_TBC_AVAILABLE:
          if (code == LBN_DBLCLK) AddSelected(dialog, *c);
          return TRUE;
        case IDC_TBC_CURRENT:
          if (code == LBN_DBLCLK) RemoveSelected(dialog, *c);
          return TRUE;
        case IDC_TBC_RESET: {
          // The original is copied, not moved, so Reset can be used again. The parent hears
          // TBN_RESET only after the old buttons are back and may adjust them in its handler; the
          // second Relayout takes in whatever it changed.
          c->b->buttons = c->original;
          c->b->hot = c->b->pressed = -1;
          Relayout(c->bar, c->b);
          NMTOOLBAR nm{};
          Ask(c->bar, c->b, TBN_RESET, 0, &nm);
          if (!IsWindow(c->bar)) return TRUE;
          Relayout(c->bar, c->b);
          Changed(*c);
          Fill(dialog, *c, 0);
          return TRUE;
        }
        case IDC_TBC_HELP: {
          NMHDR nm{c->bar, static_cast<UINT_PTR>(GetDlgCtrlID(c->bar)), TBN_CUSTHELP};
          if (HWND target = NotifyWindow(c->bar, c->b)) SendMessage(target, WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm));
          return TRUE;
        }
      }
      return FALSE;
    }
  }
  return FALSE;
}

// ---- Saved layouts ----

#pragma pack(push, 1)
struct SavedBar {
  DWORD magic;  // kSavedMagic
  DWORD count;  // SavedButton records that follow
};
struct SavedButton {
  int32_t image;
  int32_t command;
  BYTE state;
  BYTE style;
  WORD reserved;
};
#pragma pack(pop)
// These sizes are the stored format: 4 + 4 bytes for the header and 4 + 4 + 1 + 1 + 2 for a
// button. Decode checks the total length against them, so a changed size would make layouts
// already in the registry unreadable.
static_assert(sizeof(SavedBar) == 8);
static_assert(sizeof(SavedButton) == 12);
constexpr DWORD kSavedMagic = 0x56534254;  // "TBSV"
// At this limit the records take 65536 * 12 = 786432 bytes, so the size computed in Decode cannot
// overflow even where size_t has 32 bits.
constexpr DWORD kMaxSaved = 0x10000;

// A bar of three buttons gives 8 + 3 * 12 = 44 bytes. Texts, string indexes, program data and set
// widths are not written; Restore looks up the first three by command.
std::vector<BYTE> Encode(const Bar* b) {
  SavedBar head{kSavedMagic, static_cast<DWORD>(b->buttons.size())};
  std::vector<BYTE> out(sizeof head + b->buttons.size() * sizeof(SavedButton));
  memcpy(out.data(), &head, sizeof head);
  BYTE* p = out.data() + sizeof head;
  for (const Button& bt : b->buttons) {
    SavedButton s{bt.image, bt.command, bt.state, bt.style, 0};
    // Being pressed is a passing state; saved, it would bring the button back held down.
    s.state &= ~TBSTATE_PRESSED;
    memcpy(p, &s, sizeof s);
    p += sizeof s;
  }
  return out;
}

// The length must match the count exactly, so any parent data in front has to be stripped before
// the call. A count of 0 is valid and describes an empty bar.
bool Decode(const std::vector<BYTE>& bytes, std::vector<SavedButton>* out) {
  if (bytes.size() < sizeof(SavedBar)) return false;
  SavedBar head;
  memcpy(&head, bytes.data(), sizeof head);
  if (head.magic != kSavedMagic || head.count > kMaxSaved) return false;
  if (bytes.size() != sizeof head + static_cast<size_t>(head.count) * sizeof(SavedButton)) return false;
  out->resize(head.count);
  if (head.count) memcpy(out->data(), bytes.data() + sizeof head, head.count * sizeof(SavedButton));
  return true;
}

// The parent's data in front of the layout (TBN_SAVE with iItem -1).
std::vector<BYTE> ParentPrefix(HWND hwnd, Bar* b) {
  NMTBSAVE nm{};
  nm.hdr = NMHDR{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), TBN_SAVE};
  // Zero means that nothing is taken unless the parent states how large its block is.
  nm.cbData = 0;
  nm.pData = static_cast<DWORD*>(LocalAlloc(LPTR, sizeof(DWORD)));
  nm.pCurrent = nm.pData;
  nm.iItem = -1;
  nm.cButtons = static_cast<int>(b->buttons.size());
  if (HWND target = NotifyWindow(hwnd, b)) SendMessage(target, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
  std::vector<BYTE> prefix;
  const auto* begin = reinterpret_cast<const BYTE*>(nm.pData);
  const auto* end = reinterpret_cast<const BYTE*>(nm.pCurrent);
  // Only what lies inside the block the parent reports is taken.
  if (nm.pData && end > begin && static_cast<size_t>(end - begin) <= nm.cbData) prefix.assign(begin, end);
  if (nm.pData) LocalFree(nm.pData);
  return prefix;
}

// Stores the parent's prefix and the layout as one binary value, in that order, which Restore
// relies on when it takes them apart. The key is opened first, so a failure there returns before
// the parent is notified.
bool Save(HWND hwnd, Bar* b, const TBSAVEPARAMS* where) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(where->hkr, where->pszSubKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  std::vector<BYTE> bytes = ParentPrefix(hwnd, b);
  const std::vector<BYTE> layout = Encode(b);
  bytes.insert(bytes.end(), layout.begin(), layout.end());
  LONG r = RegSetValueEx(key, where->pszValueName, 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
  RegCloseKey(key);
  return r == ERROR_SUCCESS;
}

// Reads the value, lets the parent consume its prefix, decodes the rest and builds the new buttons
// aside. The bar's list is replaced only after every check has passed, so the failure returns here
// do not install a partial layout.
bool Restore(HWND hwnd, Bar* b, const TBSAVEPARAMS* where) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(where->hkr, where->pszSubKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0, size = 0;
  LONG r = RegQueryValueEx(key, where->pszValueName, nullptr, &type, nullptr, &size);
  std::vector<BYTE> bytes(size);
  // The first query only fetched the size. An empty value skips this read and the notification
  // below, and is then turned down by Decode as too short.
  if (r == ERROR_SUCCESS && size) r = RegQueryValueEx(key, where->pszValueName, nullptr, &type, bytes.data(), &size);
  RegCloseKey(key);
  if (r != ERROR_SUCCESS || type != REG_BINARY) return false;
  // The parent takes its data from the front (TBN_RESTORE with iItem -1); the layout follows.
  if (!bytes.empty()) {
    std::vector<BYTE> copy = bytes;
    copy.resize(copy.size() + sizeof(DWORD));  // a parent that reads one word too far stays inside
    NMTBRESTORE nm{};
    nm.hdr = NMHDR{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), TBN_RESTORE};
    nm.pData = reinterpret_cast<DWORD*>(copy.data());
    nm.pCurrent = nm.pData;
    nm.cbData = static_cast<UINT>(bytes.size());
    nm.iItem = -1;
    nm.cbBytesPerRecord = sizeof(SavedButton);
    // An estimate made before the prefix is known: 44 bytes give (44 - 8) / 12 = 3, but a 12-byte
    // prefix would raise it to 4. The min keeps the subtraction from wrapping when the value is
    // shorter than a header.
    nm.cButtons = static_cast<int>((bytes.size() - std::min(bytes.size(), sizeof(SavedBar))) / sizeof(SavedButton));
    HWND target = NotifyWindow(hwnd, b);
    // A nonzero answer is the parent's refusal, and the restore ends there.
    if (target && SendMessage(target, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm))) return false;
    if (!IsWindow(hwnd)) return false;
    const auto* begin = reinterpret_cast<const BYTE*>(nm.pData);
    const auto* at = reinterpret_cast<const BYTE*>(nm.pCurrent);
    // The distance the parent moved pCurrent is the prefix length, which makes sense only within
    // the block it was given. With 52 bytes stored and pCurrent advanced by 8, the remaining 44
    // are the layout of three buttons.
    if (nm.pData != reinterpret_cast<DWORD*>(copy.data()) || at < begin || static_cast<size_t>(at - begin) > bytes.size())
      return false;
    bytes.erase(bytes.begin(), bytes.begin() + (at - begin));
  }
  std::vector<SavedButton> saved;
  if (!Decode(bytes, &saved)) return false;
  // Texts and data come from the buttons on the bar, else from what the parent offers.
  std::vector<Button> was = b->buttons;
  std::vector<Offer> offers;
  bool asked = false;
  std::vector<Button> rebuilt;
  for (const SavedButton& s : saved) {
    Button bt;
    bt.image = s.image;
    bt.command = s.command;
    bt.state = s.state;
    bt.style = s.style;
    if (!(s.style & BTNS_SEP)) {
      auto it = std::find_if(was.begin(), was.end(), [&](const Button& w) { return !w.separator() && w.command == s.command; });
      if (it != was.end()) {
        bt.data = it->data;
        bt.iString = it->iString;
        bt.text = it->text;
      } else {
        // The parent is asked at most once, and only when a saved command is not on the bar. A
        // command found in neither place still gets its button, without text or data.
        if (!asked) offers = QueryOffers(hwnd, b), asked = true;
        if (!IsWindow(hwnd)) return false;
        for (const Offer& o : offers)
          if (o.tb.idCommand == s.command) {
            Button from = FromRecord(b, o.tb);
            bt.data = from.data;
            bt.iString = from.iString;
            bt.text = from.text.empty() ? o.text : from.text;
            break;
          }
      }
    }
    rebuilt.push_back(bt);
  }
  b->buttons = std::move(rebuilt);
  b->hot = b->pressed = -1;
  Relayout(hwnd, b);
  return true;
}

}  // namespace

// Brackets the session with TBN_BEGINADJUST and TBN_ENDADJUST; the latter is sent even when the
// parent forbids inserting and no dialog appears, but not once the bar is gone. The result is TRUE
// only if the dialog was shown.
LRESULT Customize(HWND hwnd, Bar* b) {
  if (b->customizing) return FALSE;
  Customizing c;
  c.bar = hwnd;
  c.b = b;
  NMTOOLBAR nm{};
  Ask(hwnd, b, TBN_BEGINADJUST, 0, &nm);
  NMHDR init{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), TBN_INITCUSTOMIZE};
  HWND target = NotifyWindow(hwnd, b);
  LRESULT flags = target ? SendMessage(target, WM_NOTIFY, init.idFrom, reinterpret_cast<LPARAM>(&init)) : 0;
  c.hideHelp = flags & TBNRF_HIDEHELP;
  if (!IsWindow(hwnd)) return FALSE;
  // Without leave to insert anywhere there is nothing to customise.
  bool mayInsert = false;
  // Asks about each gap, including the one after the last button, until one is allowed: a bar of
  // three buttons has positions 0 to 3, so there are up to four questions.
  for (int i = 0; i <= static_cast<int>(b->buttons.size()) && !mayInsert; ++i) {
    NMTOOLBAR q{};
    mayInsert = Ask(hwnd, b, TBN_QUERYINSERT, i, &q) != 0;
    if (!IsWindow(hwnd)) return FALSE;
  }
  // The same value DialogBoxIndirectParam returns on failure, so one test at the end covers both a
  // dialog that was not allowed and one that could not be made.
  INT_PTR shown = -1;
  if (mayInsert) {
    c.offered = QueryOffers(hwnd, b);
    if (!IsWindow(hwnd)) return FALSE;
    c.original = b->buttons;
    // Set while the modal loop runs, since that loop still delivers messages to the bar and a
    // second TB_CUSTOMIZE would otherwise open another dialog on the same buttons.
    b->customizing = true;
    std::vector<WORD> t = QEmptyDialogTemplate("\xD7\xD4\xB6\xA8\xD2\xE5\xB9\xA4\xBE\xDF\xC0\xB8",  // 自定义工具栏
                                               WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 280, 155);
    shown = DialogBoxIndirectParam(nullptr, reinterpret_cast<LPCDLGTEMPLATE>(t.data()), GetAncestor(hwnd, GA_ROOT),
                                   CustomizeProc, reinterpret_cast<LPARAM>(&c));
    // Tested before b is written to, because the bar may have been destroyed while the dialog was
    // open.
    if (!IsWindow(hwnd)) return FALSE;
    b->customizing = false;
  }
  NMTOOLBAR end{};
  Ask(hwnd, b, TBN_ENDADJUST, 0, &end);
  return shown >= 0 ? TRUE : FALSE;
}

LRESULT SaveRestore(HWND hwnd, Bar* b, bool save, const TBSAVEPARAMS* where) {
  if (!where || !where->hkr || !where->pszValueName) return FALSE;
  return (save ? Save(hwnd, b, where) : Restore(hwnd, b, where)) ? TRUE : FALSE;
}

}  // namespace qtb
