// The dialog manager: templates, creation, the dialog class's procedure, modal loops.
#include "platform/dialogs/DialogApi.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/dialogs/DialogInternal.h"
#include "platform/gdi/DrawingApi.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/SystemColors.h"
#include "platform/gdi/TextApi.h"
#include "platform/res/Resource.h"
#include "platform/win/Input.h"
#include "platform/win/Menu.h"
#include "platform/win/Message.h"
#include "platform/win/ModalFocus.h"
#include "platform/win/Window.h"

namespace {

// ---- Templates ----

// Reads a template that may come from memory of unknown length (`size` then is huge) or
// from a resource of known length; running past the end marks it bad.
class Reader {
 public:
  Reader(const void* p, size_t size) : base_(static_cast<const BYTE*>(p)), size_(size) {}
  bool ok() const { return ok_; }
  WORD Word() {
    WORD v = 0;
    if (Need(2)) memcpy(&v, base_ + at_, 2), at_ += 2;
    return v;
  }
  DWORD Dword() {
    DWORD v = 0;
    if (Need(4)) memcpy(&v, base_ + at_, 4), at_ += 4;
    return v;
  }
  short Short() { return static_cast<short>(Word()); }
  BYTE Byte() {
    BYTE v = 0;
    if (Need(1)) v = base_[at_++];
    return v;
  }
  // Rounds the offset up to a multiple of four, so 21 becomes 24 and 24 stays. It counts from the
  // start of the template, not from the address in memory. The end is not checked here; the next
  // read does that.
  void AlignDword() { at_ = (at_ + 3) & ~size_t(3); }
  std::u16string Sz() {
    std::u16string s;
    // A failed Word() gives 0, so a string cut off by the end of the data ends the loop like a
    // terminated one, and only ok() tells them apart.
    for (WORD c; ok_ && (c = Word()) != 0;) s.push_back(static_cast<char16_t>(c));
    return s;
  }
  // A field that is empty, an ordinal, or a string.
  void SzOrOrd(std::string* text, WORD* ordinal) {
    *ordinal = 0;
    text->clear();
    if (!Need(2)) return;
    WORD first;
    // The first word is looked at without moving on: unless it is 0xFFFF it is already the first
    // character, or the terminator of an empty string, and Sz() has to read it again.
    memcpy(&first, base_ + at_, 2);
    if (first == 0xFFFF) {
      at_ += 2;
      *ordinal = Word();
    } else {
      *text = QUtf16ToGbk(Sz());
    }
  }
  const BYTE* Here() const { return base_ + at_; }
  void Skip(size_t n) {
    if (Need(n)) at_ += n;
  }

 private:
  // Failure sticks: after one read past the end every later read gives zero and moves nothing.
  // Parse can therefore read field after field and ask ok() at the end.
  bool Need(size_t n) {
    if (!ok_ || at_ + n > size_) ok_ = false;
    return ok_;
  }
  const BYTE* base_;
  size_t size_;
  size_t at_ = 0;
  bool ok_ = true;
};

// One control of a template in the form CreateFromTemplate needs: place in dialog units, texts
// already in GBK, and the class as a name even where the template gave an atom.
struct Item {
  DWORD style = 0, exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;
  std::string cls;
  std::string text;
  std::vector<BYTE> data;  // creation data, with its WORD size in front
};

// A parsed template, the same for the plain and the extended layout. Places and sizes are dialog
// units. A menu is given by menuId when that is not zero, else by the name in menu; both empty
// means no menu.
struct Template {
  DWORD style = 0, exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  std::string menu, cls, caption;
  WORD menuId = 0, classAtom = 0;
  bool hasFont = false;
  WORD pointSize = 0, weight = FW_NORMAL;
  bool italic = false;
  std::string face;
  std::vector<Item> items;
};

// Covers the six predefined atoms, 0x80 to 0x85: 0x82 gives names[2], "Static". Another atom gives
// null, which makes Parse refuse the whole template.
const char* AtomClass(WORD atom) {
  static const char* names[] = {"Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox"};
  return atom >= 0x80 && atom <= 0x85 ? names[atom - 0x80] : nullptr;
}

// Fills t from either binary layout and returns false for an unknown class atom or data that ends
// too early. On false t may be partly filled, so callers must drop it.
bool Parse(const void* p, size_t size, Template& t) {
  Reader r(p, size);
  // A second reader looks at the first four bytes, so that the real one still starts at 0. In the
  // extended layout they are version 1 and 0xFFFF; in the plain one they are the style, which must
  // be read as a whole.
  WORD ver = r.Word(), sig = r.Word();
  bool ex = ver == 1 && sig == 0xFFFF;
  Reader in(p, size);
  WORD count;
  if (ex) {
    in.Skip(4);
    in.Dword();  // help id
    t.exStyle = in.Dword();
    t.style = in.Dword();
  } else {
    // The two layouts hold the styles in opposite order: the plain one has the style first, the
    // extended one the extended style. The same holds for the items below.
    t.style = in.Dword();
    t.exStyle = in.Dword();
  }
  count = in.Word();
  t.x = in.Short(), t.y = in.Short(), t.cx = in.Short(), t.cy = in.Short();
  in.SzOrOrd(&t.menu, &t.menuId);
  in.SzOrOrd(&t.cls, &t.classAtom);
  t.caption = QUtf16ToGbk(in.Sz());
  // The font fields are in the data only with this style bit. Reading them without it would take
  // bytes of the first item and shift all that follows.
  if (t.style & DS_SETFONT) {
    t.hasFont = true;
    t.pointSize = in.Word();
    if (ex) {
      t.weight = in.Word();
      t.italic = in.Byte() != 0;
      in.Byte();  // character set
    }
    t.face = QUtf16ToGbk(in.Sz());
  }
  // The check of ok() ends the loop at the first item that runs out of data, whatever count the
  // header claims.
  for (WORD k = 0; k < count && in.ok(); ++k) {
    in.AlignDword();
    Item it;
    if (ex) {
      in.Dword();  // help id
      it.exStyle = in.Dword();
      it.style = in.Dword();
    } else {
      it.style = in.Dword();
      it.exStyle = in.Dword();
    }
    it.x = in.Short(), it.y = in.Short(), it.cx = in.Short(), it.cy = in.Short();
    // The id takes four bytes in the extended layout and two in the plain one; the wrong width
    // would misplace the class field that comes next.
    it.id = ex ? in.Dword() : in.Word();
    WORD atom = 0, ordinal = 0;
    in.SzOrOrd(&it.cls, &atom);
    if (atom) {
      const char* name = AtomClass(atom);
      if (!name) {
        fprintf(stderr, "dialog template: unknown control class atom 0x%04X\n", atom);
        return false;
      }
      it.cls = name;
    }
    in.SzOrOrd(&it.text, &ordinal);
    // A resource ordinal as text is kept in the "#number" form: ordinal 101 becomes "#101".
    if (ordinal) it.text = "#" + std::to_string(ordinal);
    WORD extra = in.Word();
    if (extra) {
      // The address is taken before Skip moves past the data, and is read only once Skip has
      // confirmed that all the bytes are there.
      const BYTE* d = in.Here();
      in.Skip(extra);
      if (in.ok()) {
        // The size word is put back in front of the bytes: an extra of 4 gives a block of 6 bytes,
        // the first two holding 4. The control gets a pointer to this block as its creation
        // parameter.
        it.data.resize(2 + extra);
        memcpy(it.data.data(), &extra, 2);
        memcpy(it.data.data() + 2, d, extra);
      }
    }
    t.items.push_back(std::move(it));
  }
  if (!in.ok()) fprintf(stderr, "dialog template: truncated or corrupt\n");
  return in.ok();
}

}  // namespace

// Writes a plain template without controls, in the order Parse reads it: header, menu, class,
// caption, point size, face. DS_SETFONT is forced on because the font fields are always written.
// The caption is GBK and is stored as UTF-16.
std::vector<WORD> QEmptyDialogTemplate(const std::string& caption, DWORD style, DWORD exStyle, short cx, short cy) {
  // Nine words are the 18 bytes of a DLGTEMPLATE; the variable fields are appended right behind
  // them.
  std::vector<WORD> t(9, 0);
  DLGTEMPLATE head{static_cast<DWORD>(style | DS_SETFONT), exStyle, 0, 0, 0, cx, cy};
  memcpy(t.data(), &head, sizeof head);
  t.push_back(0);  // no menu
  t.push_back(0);  // the dialog class
  for (char16_t c : QGbkToUtf16(caption)) t.push_back(c);
  t.push_back(0);
  t.push_back(9);
  for (char16_t c : std::u16string(u"\u5B8B\u4F53")) t.push_back(c);  // 宋体
  t.push_back(0);
  return t;
}

namespace {

// ---- Dialog state ----

std::mutex g_lock;
// The states of all dialogs by window handle. Callers hold g_lock while they use the map. It is
// never freed, so it still exists while static objects are destroyed at exit.
std::map<HWND, std::unique_ptr<QDialogState>>& States() {
  static auto* states = new std::map<HWND, std::unique_ptr<QDialogState>>;
  return *states;
}

// Gives the window a fresh state, replacing one left under the same handle. The map holds
// pointers, so the returned address stays good while other dialogs come and go.
QDialogState* NewState(HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_lock);
  auto& s = States()[hwnd];
  s = std::make_unique<QDialogState>();
  return s.get();
}

void DropState(HWND hwnd) {
  // The state is moved out under the lock and cleaned up after it is released, so DeleteObject and
  // the state's destructor run without g_lock held.
  std::unique_ptr<QDialogState> gone;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = States().find(hwnd);
    if (it == States().end()) return;
    gone = std::move(it->second);
    States().erase(it);
  }
  if (gone->ownsFont && gone->font) DeleteObject(gone->font);
}

// Average character width and height of a font, the way dialog units are measured.
SIZE BaseUnits(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SIZE ext{};
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  GetTextExtentPoint32(dc, alphabet, 52, &ext);
  SelectObject(dc, old);
  DeleteDC(dc);
  // The width is that of the 52 letters divided by 52, rounded to the nearest pixel: 364 pixels
  // give 364 / 26 = 14, then (14 + 1) / 2 = 7. Both units are kept at 1 or more, so mapped sizes
  // do not collapse to zero.
  SIZE s{(ext.cx / 26 + 1) / 2, tm.tmHeight};
  if (s.cx <= 0) s.cx = 1;
  if (s.cy <= 0) s.cy = 1;
  return s;
}

LRESULT CALLBACK DialogClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefDlgProc(hwnd, message, wParam, lParam);
}

// Registers the class once per process, however many dialogs are created and from whichever
// thread.
void RegisterDialogClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = DialogClassProc;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = WC_DIALOG;
    RegisterClass(&wc);
  });
}

LRESULT DlgCode(HWND hwnd) { return hwnd ? SendMessage(hwnd, WM_GETDLGCODE, 0, 0) : 0; }

// Swaps only the button type bits and keeps the other style bits, then has the button redraw.
// Callers first check by WM_GETDLGCODE that the control is a push button, since other button types
// would lose their type here.
void SetButtonStyle(HWND button, bool makeDefault) {
  LONG style = GetWindowLong(button, GWL_STYLE);
  LONG type = makeDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
  SendMessage(button, BM_SETSTYLE, static_cast<WPARAM>((style & ~BS_TYPEMASK) | type), TRUE);
}

// The default push button follows the focus: a focused push button is drawn as the
// default, otherwise the dialog's default button is.
void UpdateDefaultButton(HWND dialog, HWND focus) {
  LRESULT focusCode = DlgCode(focus);
  HWND want = nullptr;
  if (focus && (focusCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
    want = focus;
  } else {
    LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(def) == DC_HASDEFID) want = GetDlgItem(dialog, LOWORD(def));
  }
  // First every other default button is turned back to a plain one, then the wanted one is marked,
  // so at no point do two buttons show as the default.
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (c != want && (DlgCode(c) & DLGC_DEFPUSHBUTTON)) SetButtonStyle(c, false);
  }
  if (want && (DlgCode(want) & DLGC_UNDEFPUSHBUTTON)) SetButtonStyle(want, true);
}

// Messages whose answer is the dialog procedure's own return value, such as a brush for the
// WM_CTLCOLOR group. For other messages that value only says "handled" and the answer comes from
// DWLP_MSGRESULT.
bool Special(UINT message) {
  return (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) || message == WM_COMPAREITEM ||
         message == WM_VKEYTOITEM || message == WM_CHARTOITEM || message == WM_QUERYDRAGICON ||
         message == WM_INITDIALOG;
}

void PlaceOnScreen(RECT& rc, HWND owner, bool center) {
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // Centres over a visible, not minimized owner, else over the screen. An owner from 100 to 500
  // and a dialog 200 wide give left = 100 + (400 - 200) / 2 = 200.
  if (center) {
    RECT area{0, 0, sw, sh};
    if (owner && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &area);
    rc.left = area.left + (area.right - area.left - w) / 2;
    rc.top = area.top + (area.bottom - area.top - h) / 2;
  }
  // Keep the whole dialog on the screen.
  if (rc.left + w > sw) rc.left = sw - w;
  if (rc.top + h > sh) rc.top = sh - h;
  // The left and top edges are corrected last, so they win when the dialog is larger than the
  // screen: 1000 wide on 800 gives -200 above and 0 here, which keeps the caption's start in view.
  if (rc.left < 0) rc.left = 0;
  if (rc.top < 0) rc.top = 0;
  rc.right = rc.left + w;
  rc.bottom = rc.top + h;
}

// Builds the window and its controls, sends WM_INITDIALOG and settles the first focus. The order
// matters: the font gives the base units, these give every size, and the state must exist before
// MapDialogRect can place a control. Returns null when creation fails or the dialog procedure
// destroys the dialog while it is set up.
HWND CreateFromTemplate(HINSTANCE instance, const Template& t, HWND parent, DLGPROC proc, LPARAM param,
                        bool modal) {
  RegisterDialogClass();
  HFONT font = nullptr;
  bool ownsFont = false;
  if (t.hasFont) {
    HDC screen = CreateCompatibleDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    DeleteDC(screen);
    // A negative height asks for the character height without internal leading: 9 points at 96 dpi
    // are 9 * 96 / 72 = 12, passed as -12.
    font = CreateFont(-QDlgMulDiv(t.pointSize, dpi > 0 ? dpi : 96, 72), 0, 0, 0, t.weight, t.italic, FALSE, FALSE,
                      GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                      DEFAULT_PITCH | FF_DONTCARE, t.face.c_str());
    ownsFont = font != nullptr;
  }
  SIZE base = BaseUnits(font);

  DWORD style = t.style, exStyle = t.exStyle;
  if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
  // A dialog used as a page inside another one loses its caption, and WS_EX_CONTROLPARENT lets the
  // outer dialog's tab order go into its controls.
  if (style & DS_CONTROL) {
    style &= ~(WS_CAPTION | WS_SYSMENU);
    exStyle |= WS_EX_CONTROLPARENT;
  }
  if (style & DS_SYSMODAL) exStyle |= WS_EX_TOPMOST;
  // The menu bar the template names (child dialogs have none).
  HMENU menu = nullptr;
  if (!(style & WS_CHILD) && (t.menuId || !t.menu.empty())) {
    LPCSTR name = t.menuId ? MAKEINTRESOURCE(t.menuId) : t.menu.c_str();
    menu = LoadMenu(instance, name);
    if (!menu) {
      if (t.menuId) fprintf(stderr, "dialog \"%s\": menu %u not found\n", t.caption.c_str(), unsigned{t.menuId});
      else fprintf(stderr, "dialog \"%s\": menu \"%s\" not found\n", t.caption.c_str(), t.menu.c_str());
    }
  }
  RECT rc{0, 0, QDlgMulDiv(t.cx, base.cx, 4), QDlgMulDiv(t.cy, base.cy, 8)};
  // The template gives the size of the client area; frame, caption and menu bar are added here.
  // The menu is therefore loaded before this point.
  AdjustWindowRectEx(&rc, style, menu != nullptr, exStyle);
  POINT pos{QDlgMulDiv(t.x, base.cx, 4), QDlgMulDiv(t.y, base.cy, 8)};
  if (!(style & WS_CHILD) && parent && !(style & DS_ABSALIGN)) ClientToScreen(parent, &pos);
  // Moves the whole window, frame included, so that its outer corner lies at the template's
  // position.
  OffsetRect(&rc, pos.x - rc.left, pos.y - rc.top);
  if (!(style & WS_CHILD)) PlaceOnScreen(rc, parent, (style & DS_CENTER) != 0);

  std::string cls = t.cls.empty() ? WC_DIALOG : t.cls;
  // Created hidden even if the template says WS_VISIBLE, so that the controls are not seen
  // appearing one by one; it is shown after WM_INITDIALOG.
  HWND dialog = CreateWindowEx(exStyle, cls.c_str(), t.caption.c_str(), style & ~WS_VISIBLE, rc.left, rc.top,
                               rc.right - rc.left, rc.bottom - rc.top, parent, menu, instance, nullptr);
  if (!dialog) {
    fprintf(stderr, "dialog: cannot create a window of class %s\n", cls.c_str());
    // There is no window and no state yet to own the menu and the font, so both are released by
    // hand.
    if (menu) DestroyMenu(menu);
    if (ownsFont) DeleteObject(font);
    return nullptr;
  }
  QDialogState* state = NewState(dialog);
  state->font = font;
  state->ownsFont = ownsFont;
  state->base = base;
  state->modal = modal;
  // Set only after the window exists, so the dialog procedure does not see WM_NCCREATE or
  // WM_CREATE. It can get WM_SETFONT and messages from the controls before WM_INITDIALOG.
  SetWindowLongPtr(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  if (font) SendMessage(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

  for (const Item& it : t.items) {
    // Both corners are mapped, not corner and size, so controls that touch in dialog units also
    // touch in pixels.
    RECT r{it.x, it.y, it.x + it.cx, it.y + it.cy};
    MapDialogRect(dialog, &r);
    HWND c = CreateWindowEx(it.exStyle | WS_EX_NOPARENTNOTIFY, it.cls.c_str(), it.text.c_str(), it.style | WS_CHILD,
                            r.left, r.top, r.right - r.left, r.bottom - r.top, dialog,
                            reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(it.id)), instance,
                            it.data.empty() ? nullptr : const_cast<BYTE*>(it.data.data()));
    if (!c) {
      fprintf(stderr, "dialog \"%s\": cannot create control %u of class %s\n", t.caption.c_str(),
              static_cast<unsigned>(it.id), it.cls.c_str());
      // With DS_NOFAILCREATE the dialog goes on without the control; otherwise one missing control
      // gives up the whole dialog.
      if (t.style & DS_NOFAILCREATE) continue;
      DestroyWindow(dialog);
      return nullptr;
    }
    if (font) SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }

  // The template's default push button is the dialog's default.
  for (HWND c = GetWindow(dialog, GW_CHILD); c && !state->defId; c = GetWindow(c, GW_HWNDNEXT))
    if (DlgCode(c) & DLGC_DEFPUSHBUTTON) state->defId = static_cast<WORD>(GetDlgCtrlID(c));

  HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
  LRESULT focusIt = SendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  // The dialog procedure may have destroyed the window in WM_INITDIALOG. From here on the earlier
  // state pointer must not be used, which is why the state is looked up again below.
  if (!IsWindow(dialog)) return nullptr;
  // Without a dialog procedure DefDlgProc answers WM_INITDIALOG with 0, which would read as "the
  // focus is already set".
  if (!proc) focusIt = TRUE;
  // Where the focus goes once the dialog is active: the first tab stop, or what the dialog
  // procedure chose (by SetFocus, or by the saved focus of the dialog manager's own boxes).
  if (QDialogState* s = QFindDialogState(dialog)) {
    HWND focus = GetFocus();
    if (focusIt) {
      s->savedFocus = first;
      s->selectSavedFocus = true;
    } else if (focus && IsChild(dialog, focus)) {
      // Only a focus other than the saved one cancels the selection; if the dialog procedure saved
      // this very control, its wish to have the text selected is kept.
      if (focus != s->savedFocus) s->selectSavedFocus = false;
      s->savedFocus = focus;
    } else if (!s->savedFocus) {
      s->savedFocus = first;
    }
  }
  if (t.style & WS_VISIBLE) {
    ShowWindow(dialog, SW_SHOWNORMAL);
    UpdateWindow(dialog);
  }
  return dialog;
}

}  // namespace

// ---- Shared with the other parts of the dialog manager ----

QDialogState* QFindDialogState(HWND dialog) {
  // The lock covers only the lookup. The pointer stays valid until the dialog's WM_NCDESTROY, so
  // look it up again after anything that can run foreign code and destroy the window.
  std::lock_guard<std::mutex> lock(g_lock);
  auto it = States().find(dialog);
  return it == States().end() ? nullptr : it->second.get();
}

// Moves the focus and makes the default button fit it first. With bSelect, a control that reports
// DLGC_HASSETSEL gets its whole text selected (0 to -1). A null control changes nothing.
void QSetDialogFocus(HWND dialog, HWND control, bool bSelect) {
  if (!control) return;
  UpdateDefaultButton(dialog, control);
  SetFocus(control);
  if (bSelect && (DlgCode(control) & DLGC_HASSETSEL)) SendMessage(control, EM_SETSEL, 0, -1);
}

// ---- Creation ----

HWND CreateDialogIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate, HWND parent, DLGPROC proc,
                               LPARAM initParam) {
  Template t;
  // A template in memory comes without a length, so the limit is only a huge number. Half of
  // SIZE_MAX leaves room for the reader's at_ + n not to wrap around.
  if (!dialogTemplate || !Parse(dialogTemplate, SIZE_MAX / 2, t)) return nullptr;
  return CreateFromTemplate(instance, t, parent, proc, initParam, false);
}

HWND CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM initParam) {
  const void* data = nullptr;
  DWORD size = 0;
  Template t;
  if (!QFindResourceData(instance, templateName, RT_DIALOG, &data, &size)) return nullptr;
  if (!Parse(data, size, t)) return nullptr;
  return CreateFromTemplate(instance, t, parent, proc, initParam, false);
}

namespace {

// Creates the dialog hidden, disables the owner, and pumps messages until EndDialog sets the ended
// flag, the window is gone or WM_QUIT arrives. The dialog is destroyed here, not in EndDialog, so
// the handler that called EndDialog still has its window.
INT_PTR RunModal(HINSTANCE instance, const Template& t, HWND parent, DLGPROC proc, LPARAM param) {
  // Remembered before creation, because building and showing the dialog moves the focus.
  HWND focusBefore = GetFocus();
  // A child window given as parent is replaced by its top-level window, since that is the one to
  // disable. The desktop counts as no owner, or disabling it would block everything.
  HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
  if (owner == GetDesktopWindow()) owner = nullptr;
  bool disabledOwner = false;
  Template shown = t;
  shown.style &= ~WS_VISIBLE;
  HWND dialog = CreateFromTemplate(instance, shown, owner, proc, param, true);
  if (!dialog) return -1;
  QDialogState* state = QFindDialogState(dialog);
  if (!state) return -1;
  // An owner that was disabled already is left alone and is not enabled afterwards; some outer
  // loop may rely on it.
  if (owner && IsWindowEnabled(owner)) {
    EnableWindow(owner, FALSE);
    disabledOwner = true;
    state->disabledOwner = owner;
  }
  // If the dialog procedure called EndDialog during WM_INITDIALOG, the dialog is not shown and the
  // loop below is not entered.
  if (!state->ended) {
    ShowWindow(dialog, SW_SHOWNORMAL);
    UpdateWindow(dialog);
  }
  MSG msg;
  bool quit = false;
  int quitCode = 0;
  // The state is fetched again on each round, because the message just dispatched may have
  // destroyed the dialog.
  while (IsWindow(dialog) && !(state = QFindDialogState(dialog))->ended) {
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (owner && !(t.style & DS_NOIDLEMSG))
        SendMessage(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(dialog));
      // The owner's WM_ENTERIDLE handler can end or destroy the dialog; without this second look
      // the loop could go to sleep with nothing left to wait for.
      if (!IsWindow(dialog) || QFindDialogState(dialog)->ended) break;
      WaitMessage();
      continue;
    }
    if (msg.message == WM_QUIT) {
      // WM_QUIT has been taken off the queue here but is meant for the outer loop too, so its code
      // is kept and posted again once the dialog is gone.
      quit = true;
      quitCode = static_cast<int>(msg.wParam);
      break;
    }
    if (!QIsDialogMessage(dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  INT_PTR result = -1;
  // An ended dialog gives EndDialog's value, one cut short by WM_QUIT gives IDCANCEL, and one
  // destroyed without EndDialog leaves -1.
  if (QDialogState* s = QFindDialogState(dialog)) result = s->ended ? s->result : IDCANCEL;
  // The owner must be enabled before the dialog is destroyed, otherwise the activation would pass
  // to some other window. EndDialog has often done it already, hence the check.
  if (disabledOwner && IsWindow(owner) && !IsWindowEnabled(owner)) EnableWindow(owner, TRUE);
  if (IsWindow(dialog)) DestroyWindow(dialog);
  if (owner && IsWindow(owner) && IsWindowVisible(owner)) SetActiveWindow(owner);
  QRestoreFocusAfterModal(focusBefore);
  if (quit) PostQuitMessage(quitCode);
  return result;
}

}  // namespace

INT_PTR DialogBoxIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate, HWND parent, DLGPROC proc,
                               LPARAM initParam) {
  Template t;
  if (!dialogTemplate || !Parse(dialogTemplate, SIZE_MAX / 2, t)) return -1;
  return RunModal(instance, t, parent, proc, initParam);
}

INT_PTR DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM initParam) {
  const void* data = nullptr;
  DWORD size = 0;
  Template t;
  if (!QFindResourceData(instance, templateName, RT_DIALOG, &data, &size)) return -1;
  if (!Parse(data, size, t)) return -1;
  return RunModal(instance, t, parent, proc, initParam);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  QDialogState* s = QFindDialogState(dialog);
  if (!s) return FALSE;
  // For a modal dialog this flag is what stops RunModal's loop; nothing is destroyed here.
  s->ended = true;
  s->result = result;
  if (s->modal) {
    // The owner comes back before the dialog goes, so that it is the one activated.
    if (s->disabledOwner && IsWindow(s->disabledOwner)) EnableWindow(s->disabledOwner, TRUE);
    s->disabledOwner = nullptr;
    ShowWindow(dialog, SW_HIDE);
    PostMessage(dialog, WM_NULL, 0, 0);  // wakes the modal loop
  } else {
    HWND owner = GetWindow(dialog, GW_OWNER);
    if (owner && !IsWindowEnabled(owner)) {
      // A dialog object's modal loop keeps the owner disabled until the loop is over: the
      // dialog is hidden without passing the activation on (a disabled owner could not take
      // the focus with it), and the loop's end enables the owner and activates it.
      SetWindowPos(dialog, nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      ShowWindow(dialog, SW_HIDE);
    }
  }
  return TRUE;
}

// ---- The dialog class's procedure ----

namespace {

// The control that had the focus when the dialog was last left, while it can still take it;
// else the first tab stop.
HWND FocusToRestore(HWND dialog, const QDialogState* s) {
  HWND f = s ? s->savedFocus : nullptr;
  // The saved handle may be destroyed, moved out of the dialog or disabled by now, so each is
  // checked before it is used.
  if (!f || !IsWindow(f) || !IsChild(dialog, f) || !IsWindowEnabled(f)) f = GetNextDlgTabItem(dialog, nullptr, FALSE);
  return f;
}

}  // namespace

// Runs the dialog procedure first and handles the message itself only if that returns 0. State may
// be missing, as for messages sent during window creation, so each use of s allows for null.
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtr(dialog, DWLP_DLGPROC));
  if (proc) {
    // Cleared before each call, also for messages sent from inside a handler. A dialog procedure
    // must therefore set its result after its last nested message to the same dialog, or it is
    // lost.
    SetWindowLongPtr(dialog, DWLP_MSGRESULT, 0);
    INT_PTR r = proc(dialog, message, wParam, lParam);
    // The dialog procedure may have destroyed the window; its data and state must not be touched
    // then.
    if (!IsWindow(dialog)) return r;
    if (r) return Special(message) ? r : GetWindowLongPtr(dialog, DWLP_MSGRESULT);
  }
  QDialogState* s = QFindDialogState(dialog);
  switch (message) {
    case WM_ERASEBKGND: {
      // Sent through the window rather than decided here, so the dialog procedure can supply its
      // own background brush; the system colour is used if none comes back.
      auto brush = reinterpret_cast<HBRUSH>(SendMessage(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog)));
      if (!brush) brush = GetSysColorBrush(COLOR_3DFACE);
      RECT rc;
      GetClientRect(dialog, &rc);
      FillRect(reinterpret_cast<HDC>(wParam), &rc, brush);
      return 1;
    }
    case WM_ACTIVATE:
      if (!s) break;
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND f = GetFocus();
        if (f && IsChild(dialog, f)) s->savedFocus = f;
        s->selectSavedFocus = false;
      } else if (HWND f = FocusToRestore(dialog, s)) {
        // Activation gives back the focus the dialog had, its selection as it was; only the
        // focus the dialog manager chose at creation selects an edit's text.
        const bool select = s->selectSavedFocus && f == s->savedFocus;
        s->selectSavedFocus = false;
        QSetDialogFocus(dialog, f, select);
        // Returns without DefWindowProc, whose default for WM_ACTIVATE would put the focus on the
        // dialog window itself.
        return 0;
      }
      break;
    case WM_SETFOCUS:
      // The dialog window does not keep the focus; it hands it on to a control.
      QSetDialogFocus(dialog, FocusToRestore(dialog, s));
      return 0;
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(dialog, IDCANCEL);
      // A disabled Cancel button also blocks closing by the caption. Otherwise closing becomes an
      // ordinary Cancel command, posted even if there is no such button, and the dialog procedure
      // decides what to do.
      if (cancel && !IsWindowEnabled(cancel)) return 0;
      PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case DM_GETDEFID:
      // The id is in the low word and the DC_HASDEFID mark in the high word, as
      // UpdateDefaultButton takes them apart; 0 means no default.
      if (s && s->defId) return MAKELONG(s->defId, DC_HASDEFID);
      return 0;
    case DM_SETDEFID:
      if (s) {
        HWND old = s->defId ? GetDlgItem(dialog, s->defId) : nullptr;
        // The id is stored even if no such control exists or it is no push button; only the
        // drawing below depends on the control.
        s->defId = static_cast<WORD>(wParam);
        HWND now = GetDlgItem(dialog, static_cast<int>(wParam));
        if (old && old != now && (DlgCode(old) & DLGC_DEFPUSHBUTTON)) SetButtonStyle(old, false);
        if (now && (DlgCode(now) & DLGC_UNDEFPUSHBUTTON)) SetButtonStyle(now, true);
      }
      return TRUE;
    case DM_REPOSITION:
      return 0;
    case WM_NEXTDLGCTL: {
      HWND target;
      // With lParam set, wParam is the control's handle; otherwise wParam is a direction, 0 for
      // the next tab stop and anything else for the previous one.
      if (lParam) {
        target = reinterpret_cast<HWND>(wParam);
      } else {
        // The focus may sit inside a control (the edit of a combo box): the tab order goes on
        // from that control.
        HWND f = GetFocus();
        if (f && !IsChild(dialog, f)) f = nullptr;
        // Climbs until the parent is the dialog or a WS_EX_CONTROLPARENT container, whose children
        // are tab stops of their own.
        for (HWND p = f ? GetParent(f) : nullptr; p && p != dialog && !(GetWindowLong(p, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
             p = GetParent(p))
          f = p;
        target = GetNextDlgTabItem(dialog, f, wParam != 0);
      }
      if (target) QSetDialogFocus(dialog, target);
      return 0;
    }
    case WM_SETFONT:
      if (s) s->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s ? s->font : nullptr);
    case WM_NCDESTROY: {
      LRESULT r = DefWindowProc(dialog, message, wParam, lParam);
      // Dropped last, since this is the final message a window gets; s points to freed memory
      // after this call.
      DropState(dialog);
      return r;
    }
    case WM_INITDIALOG:
    // An unhandled command is ignored: OK and Cancel do not close the dialog unless the dialog
    // procedure calls EndDialog.
    case WM_COMMAND:
      return 0;
    default:
      break;
  }
  return DefWindowProc(dialog, message, wParam, lParam);
}

// ---- Units and items ----

LONG GetDialogBaseUnits() {
  // Measured on the first call and kept; the null font makes BaseUnits use the system font.
  static SIZE units = BaseUnits(nullptr);
  return MAKELONG(units.cx, units.cy);
}

// Uses the base units measured at creation, a quarter of the width and an eighth of the height per
// unit: with a base of 7 by 14, x = 40 gives 70 and y = 16 gives 28. For a window without dialog
// state it returns FALSE and leaves the rectangle as it was.
BOOL MapDialogRect(HWND dialog, LPRECT rect) {
  QDialogState* s = QFindDialogState(dialog);
  if (!s || !rect) return FALSE;
  rect->left = QDlgMulDiv(rect->left, s->base.cx, 4);
  rect->right = QDlgMulDiv(rect->right, s->base.cx, 4);
  rect->top = QDlgMulDiv(rect->top, s->base.cy, 8);
  rect->bottom = QDlgMulDiv(rect->bottom, s->base.cy, 8);
  return TRUE;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND b = GetDlgItem(dialog, id);
  if (!b) return FALSE;
  SendMessage(b, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND b = GetDlgItem(dialog, id);
  return b ? static_cast<UINT>(SendMessage(b, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
  // Both ends of the range count and ids without a control are skipped. A checkId outside the
  // range clears the whole group.
  for (int id = firstId; id <= lastId; ++id)
    if (HWND b = GetDlgItem(dialog, id)) SendMessage(b, BM_SETCHECK, id == checkId ? 1 : 0, 0);
  return TRUE;
}
