// The "ComboBoxEx32" class: a window that holds a "ComboBox" child of its own style and keeps
// the items' images, indents and values beside the child's strings. The child's list (and
// the field of a drop-down list) is owner-drawn here so that every row shows its image.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/controls/edits/ComboBoxEx.h"
#include "platform/controls/basic/ControlUtil.h"

namespace {
namespace comboex {

// Wraps a combo box and keeps a vector of items in step with its strings: index i must name the
// same row in both, so inserting, renaming and deleting change the two together. The child asks
// this window to measure and draw its rows, and DrawRow answers from the vector. Its WM_COMMAND
// notices are passed to the parent under this control's own id. Typing in the field forms an edit
// that BeginEdit opens and EndEdit closes, each with a notice; changes made by the control run
// inside Quietly and do not count as typing.
constexpr int kEditId = 1001;       // the child combo box's edit
constexpr int kIndentPixels = 10;   // one level of an item's indent
constexpr int kImageGap = 4;        // between an image and its text

// Fields whose mask bits are missing at insertion keep these defaults, so an item given no image
// shows image 0; a negative image draws none.
struct Item {
  std::string text;
  int image = 0;
  int selectedImage = 0;
  int overlay = 0;
  int indent = 0;
  LPARAM lParam = 0;
};

struct ExState {
  HWND combo = nullptr;
  HWND edit = nullptr;
  // The edit already carries the combo box's own subclass when this one is added, so this pointer
  // leads there, and from there to the edit itself.
  WNDPROC editProc = nullptr;
  // Borrowed: CBEM_SETIMAGELIST returns the previous list to the caller, and nothing here destroys
  // one.
  HIMAGELIST images = nullptr;
  HFONT font = nullptr;
  std::vector<Item> items;
  DWORD exStyle = 0;
  bool editing = false;  // an edit began and has not ended yet
  bool changed = false;  // the edit's text changed since it began
  // Layout resizes this window, which brings another WM_SIZE; the flag stops that one from
  // starting Layout again.
  bool sizing = false;
  int quiet = 0;         // the control itself is changing the field: no edit of the user's
};

// Runs a change of the field's text that the user did not type.
template <class Fn>
LRESULT Quietly(ExState* s, Fn fn) {
  // A counter and not a flag, because one quiet change can lead to another inside it, and the
  // inner one must not end the outer.
  ++s->quiet;
  const LRESULT r = fn();
  --s->quiet;
  return r;
}

ExState* StateOf(HWND hwnd) { return qctl::State<ExState>(hwnd); }

int Count(ExState* s) { return static_cast<int>(s->items.size()); }

int CurSel(ExState* s) { return static_cast<int>(SendMessage(s->combo, CB_GETCURSEL, 0, 0)); }

// The text an item is given: none, or a callback text (which this control does not ask for),
// is empty.
std::string TextOf(const COMBOBOXEXITEMA* item) {
  if (!(item->mask & CBEIF_TEXT) || !item->pszText || item->pszText == LPSTR_TEXTCALLBACK) return {};
  return item->pszText;
}

void TakeFields(Item& to, const COMBOBOXEXITEMA* from) {
  // Only the fields named in the mask are taken. An existing item keeps the rest, which lets
  // CBEM_SETITEM change a single field.
  if (from->mask & CBEIF_TEXT) to.text = TextOf(from);
  if (from->mask & CBEIF_IMAGE) to.image = from->iImage;
  if (from->mask & CBEIF_SELECTEDIMAGE) to.selectedImage = from->iSelectedImage;
  if (from->mask & CBEIF_OVERLAY) to.overlay = from->iOverlay;
  if (from->mask & CBEIF_INDENT) to.indent = from->iIndent;
  if (from->mask & CBEIF_LPARAM) to.lParam = from->lParam;
}

// The text comes separately from the item because the field of an editable box may hold something
// other than the selected item's text. It is copied only when the caller supplies a buffer and its
// size.
void GiveFields(COMBOBOXEXITEMA* to, const Item& from, const std::string& text) {
  if ((to->mask & CBEIF_TEXT) && to->pszText && to->cchTextMax > 0)
    qctl::CopyTextOut(text, static_cast<WPARAM>(to->cchTextMax), reinterpret_cast<LPARAM>(to->pszText));
  if (to->mask & CBEIF_IMAGE) to->iImage = from.image;
  if (to->mask & CBEIF_SELECTEDIMAGE) to->iSelectedImage = from.selectedImage;
  if (to->mask & CBEIF_OVERLAY) to->iOverlay = from.overlay;
  if (to->mask & CBEIF_INDENT) to->iIndent = from.indent;
  if (to->mask & CBEIF_LPARAM) to->lParam = from.lParam;
}

// CBEN_INSERTITEM and CBEN_DELETEITEM: the item's index and fields.
void NotifyItem(HWND hwnd, ExState* s, int index, UINT code) {
  NMCOMBOBOXEXA nm{};
  const Item& item = s->items[size_t(index)];
  nm.ceItem.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_OVERLAY | CBEIF_INDENT | CBEIF_LPARAM;
  nm.ceItem.iItem = index;
  // Points straight at the stored string, so a receiver must copy the text if it wants to keep it
  // after the notice.
  nm.ceItem.pszText = const_cast<LPSTR>(item.text.c_str());
  nm.ceItem.cchTextMax = static_cast<int>(item.text.size()) + 1;
  nm.ceItem.iImage = item.image;
  nm.ceItem.iSelectedImage = item.selectedImage;
  nm.ceItem.iOverlay = item.overlay;
  nm.ceItem.iIndent = item.indent;
  nm.ceItem.lParam = item.lParam;
  qctl::NotifyParentNm(hwnd, &nm.hdr, code);
}

// Texts compared as the list does, letters in any case unless the style asks for it; the
// second byte of a double-byte character is compared as it is.
bool SameText(ExState* s, const std::string& a, const std::string& b) {
  if (s->exStyle & CBES_EX_CASESENSITIVE) return a == b;
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    // A byte from 0x81 up is taken as the first of a pair when another follows. The second can
    // have the value of an ordinary letter, so the pair is compared exactly and skipped as a
    // whole.
    if (x >= 0x81 && i + 1 < a.size()) {
      if (x != y || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    const auto upper = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
    if (upper(x) != upper(y)) return false;
  }
  return true;
}

void BeginEdit(HWND hwnd, ExState* s) {
  // Both gaining the focus and typing lead here; the flag makes them one edit with one notice.
  if (s->editing) return;
  s->editing = true;
  s->changed = false;
  NMHDR nm{};
  qctl::NotifyParentNm(hwnd, &nm, CBEN_BEGINEDIT);
}

// Tells the parent how the edit ended; unless it refuses, the item the edit ends on is shown.
void EndEdit(HWND hwnd, ExState* s, int why) {
  if (!s->editing) return;
  // Cleared before the parent is told, so that a focus change caused by its handler does not end
  // the same edit twice.
  s->editing = false;
  NMCBEENDEDITA nm{};
  nm.fChanged = s->changed;
  const std::string text = s->edit ? qctl::WindowText(s->edit) : std::string();
  qctl::CopyTextOut(text, sizeof nm.szText, reinterpret_cast<LPARAM>(nm.szText));
  nm.iWhy = why;
  // Stands when nothing was typed or Esc was pressed. After Esc, selecting this item again puts
  // its text back over what was typed.
  nm.iNewSelection = CurSel(s);
  if (s->changed && why != CBENF_ESCAPE) {
    // A typed text selects the item it names, if any.
    nm.iNewSelection = CB_ERR;
    // The first of several items with equal text wins. If none matches, the index stays CB_ERR and
    // the typed text is left in the field.
    for (int i = 0; i < Count(s); ++i)
      if (SameText(s, s->items[size_t(i)].text, text)) {
        nm.iNewSelection = i;
        break;
      }
  }
  s->changed = false;
  const LRESULT refused = qctl::NotifyParentNm(hwnd, &nm.hdr, CBEN_ENDEDIT);
  // Read after the notice, so an index the handler wrote into the structure is honoured, but only
  // if it names an existing item.
  if (refused || !IsWindow(hwnd) || nm.iNewSelection < 0 || nm.iNewSelection >= Count(s)) return;
  Quietly(s, [&] { return SendMessage(s->combo, CB_SETCURSEL, WPARAM(nm.iNewSelection), 0); });
}

LRESULT CALLBACK EditSubProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  // The edit's parent is the child combo box, and that one's parent is this control.
  HWND hwnd = GetParent(GetParent(edit));
  ExState* s = hwnd ? StateOf(hwnd) : nullptr;
  if (!s || s->edit != edit) return DefWindowProc(edit, message, wParam, lParam);
  WNDPROC next = s->editProc;
  switch (message) {
    case WM_SETFOCUS:
      BeginEdit(hwnd, s);
      // After the notice the message goes on to the edit, which still has to show its caret.
      break;
    case WM_KEYDOWN:
      // With the list open, Enter and Esc choose or give up there.
      if ((wParam == VK_RETURN || wParam == VK_ESCAPE) && !SendMessage(s->combo, CB_GETDROPPEDSTATE, 0, 0)) {
        EndEdit(hwnd, s, wParam == VK_RETURN ? CBENF_RETURN : CBENF_ESCAPE);
        return 0;
      }
      break;
    case WM_CHAR:
      if (wParam == '\r' || wParam == 27) return 0;  // no beep of the edit for a key already taken
      break;
    case WM_KILLFOCUS: {
      // The edit and the combo box deal with the loss first, which closes an open list and settles
      // the selection before the end of the edit is reported. Their notices may destroy this
      // control, so both the window and its state are checked again.
      const LRESULT r = CallWindowProc(next, edit, message, wParam, lParam);
      if (IsWindow(hwnd) && StateOf(hwnd) == s) EndEdit(hwnd, s, CBENF_KILLFOCUS);
      return r;
    }
    default:
      break;
  }
  return CallWindowProc(next, edit, message, wParam, lParam);
}

int TextHeight(HWND hwnd, ExState* s) {
  const TEXTMETRIC tm = qctl::TextMetricsOf(hwnd, s->font);
  return tm.tmHeight;
}

int RowHeight(HWND hwnd, ExState* s) {
  int cy = 0, cx = 0;
  if (s->images) ImageList_GetIconSize(s->images, &cx, &cy);
  // Text 13 high beside images 16 high gives rows of 18, one pixel of margin above and below the
  // taller of the two.
  return std::max(TextHeight(hwnd, s), cy) + 2;
}

void DrawRow(ExState* s, const DRAWITEMSTRUCT* dis) {
  HDC hdc = dis->hDC;
  RECT rc = dis->rcItem;
  const bool selected = (dis->itemState & ODS_SELECTED) != 0;
  const bool field = (dis->itemState & ODS_COMBOBOXEDIT) != 0;
  SetBkColor(hdc, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // An empty string with ETO_OPAQUE draws no text and fills the rectangle with the background
  // colour.
  ExtTextOut(hdc, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
  const int index = static_cast<int>(dis->itemID);
  // A field with no selection arrives with an item id of -1 and is left as plain background.
  if (index < 0 || index >= Count(s)) return;
  const Item& item = s->items[size_t(index)];
  // In a row starting at 0, an item at indent level 2 has its image at 2 + 20 = 22, and with
  // images 16 wide its text at 22 + 16 + 4 = 42.
  int x = rc.left + 2;
  // The field shows no indent; the list indents by level.
  if (!field) x += item.indent * kIndentPixels;
  if (s->images && !(field && (s->exStyle & CBES_EX_NOEDITIMAGE))) {
    int cx = 0, cy = 0;
    ImageList_GetIconSize(s->images, &cx, &cy);
    const int image = selected ? item.selectedImage : item.image;
    if (image >= 0) {
      UINT style = ILD_TRANSPARENT;
      if (item.overlay > 0) style |= INDEXTOOVERLAYMASK(item.overlay);
      ImageList_Draw(s->images, image, hdc, x, rc.top + (rc.bottom - rc.top - cy) / 2, style);
    }
    // Moved on even when no image was drawn, so that the texts of all rows at one level line up.
    x += cx + kImageGap;
  }
  HGDIOBJ old = SelectObject(hdc, qctl::FontOr(s->font));
  SetTextColor(hdc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  SetBkMode(hdc, TRANSPARENT);
  RECT rcText{x, rc.top, rc.right, rc.bottom};
  DrawText(hdc, item.text.c_str(), static_cast<int>(item.text.size()), &rcText,
           DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(hdc, old);
  if ((dis->itemState & ODS_FOCUS) && !field) DrawFocusRect(hdc, &rc);
}

void Create(HWND hwnd, ExState* s, const CREATESTRUCT* cs) {
  const DWORD st = static_cast<DWORD>(cs->style);
  // CBS_DROPDOWNLIST covers both bits of the kind, so the mask carries over any of the three
  // kinds. CBS_SORT is left out on purpose of the index rule: a sorting child would place strings
  // apart from their items. CBS_HASSTRINGS lets the child keep the texts although it does not draw
  // them.
  const DWORD childStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS |
                           (st & (CBS_DROPDOWNLIST | CBS_AUTOHSCROLL | CBS_NOINTEGRALHEIGHT | CBS_DISABLENOSCROLL |
                                  CBS_UPPERCASE | CBS_LOWERCASE | WS_HSCROLL));
  s->combo = CreateWindowEx(0, WC_COMBOBOX, "", childStyle, 0, 0, cs->cx, cs->cy, hwnd,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(GetDlgCtrlID(hwnd))), cs->hInstance, nullptr);
  if (!s->combo) return;
  // Finds the edit by the id ComboBox.cpp gives it. A drop-down list has none, and the pointer
  // then stays null.
  s->edit = GetDlgItem(s->combo, kEditId);
  if (s->edit)
    s->editProc = reinterpret_cast<WNDPROC>(SetWindowLongPtr(s->edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditSubProc)));
}

// The window is as high as its child's field; a taller size is the open list's height.
void Layout(HWND hwnd, ExState* s, int cx, int cy) {
  if (!s->combo || s->sizing) return;
  s->sizing = true;
  // With rows of 18 the child's field is 24 high. Given 120, the child keeps 96 for its open list
  // and stays at 24, and this window then shrinks to match. A simple child keeps the full height.
  MoveWindow(s->combo, 0, 0, cx, cy, TRUE);
  RECT rc;
  GetWindowRect(s->combo, &rc);
  const int height = rc.bottom - rc.top;
  if (height != cy) SetWindowPos(hwnd, nullptr, 0, 0, cx, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  s->sizing = false;
}

int InsertItem(HWND hwnd, ExState* s, const COMBOBOXEXITEMA* item) {
  if (!item || !s->combo) return -1;
  int index = static_cast<int>(item->iItem);
  // A negative index appends. One past the end also appends, and anything beyond that is refused.
  if (index < 0) index = Count(s);
  if (index > Count(s)) return -1;
  Item entry;
  TakeFields(entry, item);
  // The child goes first: if it refuses the string, the vector has not been touched and the two
  // still agree. CB_INSERTSTRING is used because it puts the string at the given index.
  const LRESULT at = SendMessage(s->combo, CB_INSERTSTRING, WPARAM(index), reinterpret_cast<LPARAM>(entry.text.c_str()));
  if (at < 0) return -1;
  s->items.insert(s->items.begin() + index, std::move(entry));
  NotifyItem(hwnd, s, index, CBEN_INSERTITEM);
  return index;
}

BOOL GetItem(ExState* s, COMBOBOXEXITEMA* item) {
  if (!item) return FALSE;
  int index = static_cast<int>(item->iItem);
  if (index == -1) {
    // The item shown in the field: the selection's fields with the field's text.
    const int sel = CurSel(s);
    // Without a selection the caller gets default fields, still with the text of the field.
    Item shown = sel >= 0 && sel < Count(s) ? s->items[size_t(sel)] : Item{};
    GiveFields(item, shown, qctl::WindowText(s->combo));
    return TRUE;
  }
  if (index < 0 || index >= Count(s)) return FALSE;
  GiveFields(item, s->items[size_t(index)], s->items[size_t(index)].text);
  return TRUE;
}

BOOL SetItem(HWND hwnd, ExState* s, const COMBOBOXEXITEMA* item) {
  if (!item) return FALSE;
  const int index = static_cast<int>(item->iItem);
  if (index == -1) {
    if (item->mask & CBEIF_TEXT) Quietly(s, [&] { return LRESULT(SetWindowText(s->combo, TextOf(item).c_str())); });
    return TRUE;
  }
  if (index < 0 || index >= Count(s)) return FALSE;
  Item& entry = s->items[size_t(index)];
  const std::string before = entry.text;
  TakeFields(entry, item);
  // A list string cannot be changed in place, so it is removed and inserted again at the same
  // index. That loses the selection if it was on this row, hence the restoring step. Changes to
  // other fields need just the repaint below.
  if (entry.text != before) {
    const int sel = CurSel(s);
    SendMessage(s->combo, CB_DELETESTRING, WPARAM(index), 0);
    SendMessage(s->combo, CB_INSERTSTRING, WPARAM(index), reinterpret_cast<LPARAM>(entry.text.c_str()));
    if (sel == index) Quietly(s, [&] { return SendMessage(s->combo, CB_SETCURSEL, WPARAM(sel), 0); });
  }
  InvalidateRect(s->combo, nullptr, FALSE);
  (void)hwnd;
  return TRUE;
}

LRESULT DeleteItem(HWND hwnd, ExState* s, int index) {
  if (index < 0 || index >= Count(s)) return CB_ERR;
  // Sent while the item still exists, so the parent can read its fields and free what lParam
  // refers to. The handler may itself remove items, so the index is checked once more.
  NotifyItem(hwnd, s, index, CBEN_DELETEITEM);
  if (!IsWindow(hwnd) || index >= Count(s)) return CB_ERR;
  s->items.erase(s->items.begin() + index);
  return SendMessage(s->combo, CB_DELETESTRING, WPARAM(index), 0);
}

void DeleteAll(HWND hwnd, ExState* s) {
  // Takes items from the front, so each notice carries index 0, and looks at the vector anew each
  // time because a handler may empty it. The child's strings are left to the caller.
  while (!s->items.empty() && IsWindow(hwnd)) {
    NotifyItem(hwnd, s, 0, CBEN_DELETEITEM);
    if (!s->items.empty()) s->items.erase(s->items.begin());
  }
}

LRESULT ExProc(HWND hwnd, ExState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      Create(hwnd, s, reinterpret_cast<CREATESTRUCT*>(lParam));
      if (!s->combo) return -1;
      Layout(hwnd, s, reinterpret_cast<CREATESTRUCT*>(lParam)->cx, reinterpret_cast<CREATESTRUCT*>(lParam)->cy);
      return 0;
    case WM_DESTROY:
      DeleteAll(hwnd, s);
      return 0;
    case WM_SIZE:
      Layout(hwnd, s, LOWORD(lParam), HIWORD(lParam));
      return 0;
    // The child covers the client area, so erasing here would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SETFOCUS:
      if (s->combo) SetFocus(s->edit ? s->edit : s->combo);
      return 0;
    case WM_ENABLE:
      if (s->combo) EnableWindow(s->combo, wParam != 0);
      return 0;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wParam);
      if (s->combo) SendMessage(s->combo, WM_SETFONT, wParam, lParam);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT:
      return s->combo ? Quietly(s, [&] { return SendMessage(s->combo, message, wParam, lParam); }) : 0;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      return s->combo ? SendMessage(s->combo, message, wParam, lParam) : 0;
    case WM_COMMAND: {
      HWND from = reinterpret_cast<HWND>(lParam);
      if (!from || from != s->combo) return 0;
      const int code = HIWORD(wParam);
      // Ends the edit before the parent hears that the list opens, so the parent receives the two
      // notices in that order.
      if (code == CBN_DROPDOWN) EndEdit(hwnd, s, CBENF_DROPDOWN);
      // Counts as typing only when the control is not changing the text itself and the edit has
      // the focus. Enter ends an edit without moving the focus, so the next letter has to begin a
      // new one here.
      if (code == CBN_EDITCHANGE && !s->quiet && GetFocus() == s->edit) {
        BeginEdit(hwnd, s);
        s->changed = true;
      }
      if (!IsWindow(hwnd)) return 0;
      // The parent hears the child's notices as this control's.
      if (HWND parent = qctl::NotifyTarget(hwnd))
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
      return 0;
    }
    case WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      // The child asks during its own creation, before s->combo is set, so RowHeight must depend
      // on nothing but the font and the images.
      if (mis) mis->itemHeight = static_cast<UINT>(RowHeight(hwnd, s));
      return TRUE;
    }
    case WM_DRAWITEM:
      if (auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam)) DrawRow(s, dis);
      return TRUE;
    case WM_DELETEITEM: return TRUE;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      if (HWND parent = qctl::NotifyTarget(hwnd)) return SendMessage(parent, message, wParam, lParam);
      return DefWindowProc(hwnd, message, wParam, lParam);

    case CBEM_INSERTITEMA: return InsertItem(hwnd, s, reinterpret_cast<const COMBOBOXEXITEMA*>(lParam));
    case CBEM_GETITEMA: return GetItem(s, reinterpret_cast<COMBOBOXEXITEMA*>(lParam));
    case CBEM_SETITEMA: return SetItem(hwnd, s, reinterpret_cast<const COMBOBOXEXITEMA*>(lParam));
    case CBEM_DELETEITEM: return DeleteItem(hwnd, s, static_cast<int>(wParam));
    case CBEM_SETIMAGELIST: {
      HIMAGELIST previous = s->images;
      // Index 0 sets the height of the list's rows and -1 that of the field, which the child keeps
      // separately.
      s->images = reinterpret_cast<HIMAGELIST>(lParam);
      // Rows take the height of the images.
      if (s->combo) {
        SendMessage(s->combo, CB_SETITEMHEIGHT, 0, RowHeight(hwnd, s));
        SendMessage(s->combo, CB_SETITEMHEIGHT, WPARAM(-1), RowHeight(hwnd, s));
      }
      return reinterpret_cast<LRESULT>(previous);
    }
    case CBEM_GETIMAGELIST: return reinterpret_cast<LRESULT>(s->images);
    case CBEM_GETCOMBOCONTROL: return reinterpret_cast<LRESULT>(s->combo);
    case CBEM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(s->edit);
    case CBEM_SETEXSTYLE:
    case CBEM_SETEXTENDEDSTYLE: {
      const DWORD previous = s->exStyle;
      // Only bits in the mask change: with style 1, mask 4 and value 4 the result is 5. A mask of
      // 0, or the older message without one, replaces the whole style.
      const DWORD mask = (message == CBEM_SETEXTENDEDSTYLE && wParam) ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
      s->exStyle = (s->exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
      if (s->combo) InvalidateRect(s->combo, nullptr, FALSE);
      return previous;
    }
    case CBEM_GETEXTENDEDSTYLE: return s->exStyle;
    case CBEM_HASEDITCHANGED: return s->changed;
    case CB_RESETCONTENT:
      // The items are reported and dropped before the child forgets its strings.
      DeleteAll(hwnd, s);
      return s->combo ? SendMessage(s->combo, CB_RESETCONTENT, 0, 0) : CB_ERR;
    case CB_GETITEMDATA:
      if (static_cast<int>(wParam) < 0 || static_cast<int>(wParam) >= Count(s)) return CB_ERR;
      // The value lives in the item as lParam; the child's own item data is not used for it.
      return s->items[wParam].lParam;
    case CB_SETITEMDATA:
      if (static_cast<int>(wParam) < 0 || static_cast<int>(wParam) >= Count(s)) return CB_ERR;
      s->items[wParam].lParam = lParam;
      return TRUE;
    // Items come and go through CBEM_INSERTITEM and CBEM_DELETEITEM only, so that each keeps
    // its fields.
    case CB_ADDSTRING:
    case CB_INSERTSTRING:
    case CB_DIR:
      return CB_ERR;
    default:
      // Remaining combo box messages go to the child. They run quietly because some, such as
      // CB_SETCURSEL, change the text of the field.
      if (message >= CB_GETEDITSEL && message <= CB_INITSTORAGE && s->combo)
        return Quietly(s, [&] { return SendMessage(s->combo, message, wParam, lParam); });
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace comboex

[[maybe_unused]] const ATOM registeredComboBoxEx = qctl::RegisterControlClass(
    WC_COMBOBOXEX, qctl::StateProc<comboex::ExState, comboex::ExProc>, CS_DBLCLKS, IDC_ARROW);

}  // namespace
