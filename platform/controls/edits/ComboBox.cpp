// The "ComboBox" class: a selection field (an edit for the simple and drop-down styles, a
// drawn field for the drop-down list style) over a list box. The drop-down styles show the
// list as a pop-up below the field (above when the screen ends), chosen by mouse or by
// keyboard (F4 or Alt+Down opens it, the arrows move, Enter chooses, Esc abandons).
#include <algorithm>

#include "platform/controls/basic/ControlUtil.h"
#include "platform/controls/lists/ListBoxInternal.h"

namespace {

// Implements the combo box as a thin shell around a list box: strings, item data and the selection
// live in the list, and most CB_ messages are passed on as their LB_ counterparts. ComboState adds
// the geometry, the drop state and the selection the parent last heard of. Keys reach Key from the
// box or from its subclassed edit, mouse clicks go to Drop and CloseUp, and the list's notices
// return through WM_COMMAND. Notices to the parent are sent synchronously, so a handler may
// destroy the box; hence the IsWindow tests before the state is used again.
constexpr int kEditId = 1001;
constexpr int kListId = 1000;

// One per window. Windows and sizes are filled in by Create; the edit stays null for the drop-down
// list style, and much of the code tests that pointer rather than the style.
struct ComboState {
  HWND edit = nullptr;
  HWND list = nullptr;
  // Borrowed from whoever sent WM_SETFONT and not deleted here; null until then.
  HFONT font = nullptr;
  int selHeight = 16;      // the selection field's item height
  int droppedHeight = 100; // the pop-up list's height
  // The least width asked for by CB_SETDROPPEDWIDTH; 0 lets the list take the width of the box.
  int droppedWidth = 0;
  bool dropped = false;
  bool focus = false;
  // When set, a plain Down on a closed list opens it instead of moving the selection.
  bool extendedUI = false;
  // True while FitFieldHeight runs, so that WM_WINDOWPOSCHANGING does not take that size for a new
  // height of the open list.
  bool sizing = false;
  int selAtDrop = -1;      // the selection when the list opened, for Esc
  int notifiedSel = -1;    // the selection the parent last heard of
  // The edit's procedure before ComboEditProc replaced it; keys the combo box has no use for go on
  // to it.
  WNDPROC editProc = nullptr;
};

using qctl::StyleOf;
// The kinds are the numbers 1, 2 and 3 in the two low bits, not separate flags: CBS_DROPDOWNLIST
// (3) contains both other values, so a kind must be compared whole and not tested with a single
// bit.
UINT ComboKind(DWORD st) { return st & 3; }
bool HasEdit(DWORD st) { return ComboKind(st) == CBS_SIMPLE || ComboKind(st) == CBS_DROPDOWN; }
bool DropsDown(DWORD st) { return ComboKind(st) == CBS_DROPDOWN || ComboKind(st) == CBS_DROPDOWNLIST; }
bool OwnerDraw(DWORD st) { return (st & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
bool HasStrings(DWORD st) { return !OwnerDraw(st) || (st & CBS_HASSTRINGS); }

ComboState* ComboStateOf(HWND hwnd) { return qctl::State<ComboState>(hwnd); }

// Three pixels above and below the item: two for the sunken edge and one of inner margin. An item
// height of 16 gives a field of 22.
int FieldHeight(ComboState* s) { return s->selHeight + 6; }

int CurSel(ComboState* s) { return static_cast<int>(SendMessage(s->list, LB_GETCURSEL, 0, 0)); }

// Returns an empty string when the list refuses the index, for example -1. The buffer has room for
// a pointer beyond the text because LB_GETTEXT on an owner-drawn list without strings writes the
// item's data value instead of characters.
std::string ItemText(ComboState* s, int i) {
  LRESULT n = SendMessage(s->list, LB_GETTEXTLEN, i, 0);
  if (n < 0) return {};
  std::string t(static_cast<size_t>(n) + sizeof(ULONG_PTR) + 1, '\0');
  SendMessage(s->list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(t.data()));
  t.resize(static_cast<size_t>(n));
  return t;
}

// The arrow button, as wide as a vertical scroll bar, inside the two pixel edge. In a client area
// of 100 by 22 with a 17 pixel scroll bar it runs from 81 to 98; in a box narrower than that it
// stops at the left edge.
RECT ButtonRect(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  InflateRect(&rc, -2, -2);
  rc.left = std::max(rc.left, rc.right - GetSystemMetrics(SM_CXVSCROLL));
  return rc;
}

// The part left of the button, or for a simple box the full-width strip above its list. With the
// sizes in ButtonRect's example the field runs from 2 to 81 across and from 2 to 20 down.
RECT FieldRect(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  if (ComboKind(StyleOf(hwnd)) == CBS_SIMPLE) {
    rc.bottom = FieldHeight(ComboStateOf(hwnd));
    return rc;
  }
  InflateRect(&rc, -2, -2);
  rc.right = ButtonRect(hwnd).left;
  return rc;
}

using qctl::Redraw;

// Puts the selected item's text in the edit (or redraws the field).
void ShowSelection(HWND hwnd, ComboState* s) {
  // No selection empties the edit. When the field has the focus the whole text is selected, so
  // that the next letter typed replaces it.
  if (s->edit) {
    int i = CurSel(s);
    std::string t = i >= 0 ? ItemText(s, i) : std::string();
    SetWindowText(s->edit, t.c_str());
    if (s->focus || GetFocus() == s->edit) SendMessage(s->edit, EM_SETSEL, 0, -1);
  }
  Redraw(hwnd);
}

void NotifySelChange(HWND hwnd, ComboState* s) {
  int i = CurSel(s);
  if (i == s->notifiedSel) return;
  // Stored before the parent is told, so that a handler which leads back here with the same
  // selection does not cause a second notice.
  s->notifiedSel = i;
  qctl::NotifyParent(hwnd, CBN_SELCHANGE);
}

// After the list's selection moved: the parent hears of it, once, while the field still
// shows the old text (a handler reads the new item from the list); then the field shows it.
void FollowSelection(HWND hwnd, ComboState* s) {
  if (CurSel(s) == s->notifiedSel) return;
  NotifySelChange(hwnd, s);
  if (IsWindow(hwnd)) ShowSelection(hwnd, s);
}

// A drop-down box is one field high (the height it was given is the open list's).
void FitFieldHeight(HWND hwnd, ComboState* s, int width) {
  s->sizing = true;
  SetWindowPos(hwnd, nullptr, 0, 0, width, FieldHeight(s), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  s->sizing = false;
}

int WindowWidth(HWND hwnd) {
  RECT wr;
  GetWindowRect(hwnd, &wr);
  return wr.right - wr.left;
}

// Places the children from the current client size. A simple box gives its list what remains below
// the field, never less than zero; a pop-up list is not touched here because Drop positions it
// each time it opens.
void Layout(HWND hwnd, ComboState* s) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  DWORD st = StyleOf(hwnd);
  if (ComboKind(st) == CBS_SIMPLE) {
    int fh = FieldHeight(s);
    if (s->edit) MoveWindow(s->edit, 0, 0, rc.right, fh, TRUE);
    if (s->list) MoveWindow(s->list, 0, fh, rc.right, std::max<int>(0, rc.bottom - fh), TRUE);
  } else if (s->edit) {
    RECT f = FieldRect(hwnd);
    // With the field at 2 to 81 by 2 to 20, the edit goes to (3, 3) and is 78 wide and 16 high,
    // which is exactly selHeight.
    MoveWindow(s->edit, f.left + 1, f.top + 1, std::max<int>(0, f.right - f.left - 1), f.bottom - f.top - 2, TRUE);
  }
}

void Drop(HWND hwnd, ComboState* s) {
  if (s->dropped || !DropsDown(StyleOf(hwnd))) return;
  // Sent before anything is measured, since parents often fill the list in this handler; the
  // count, the item height and the selection to go back to are read afterwards.
  qctl::NotifyParent(hwnd, CBN_DROPDOWN);
  if (!IsWindow(hwnd)) return;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  int count = static_cast<int>(SendMessage(s->list, LB_GETCOUNT, 0, 0));
  int itemH = static_cast<int>(SendMessage(s->list, LB_GETITEMHEIGHT, 0, 0));
  // The list is as tall as its items up to the dropped height; an empty one opens to the
  // whole dropped height.
  int h = std::max(s->droppedHeight, itemH + 2);
  // With a dropped height of 100 and items of 16, three items give 3 * 16 + 2 = 50, while ten
  // would need 162 and are held to 100. The 2 is for the list's border, and the height of item 0
  // stands for all rows.
  if (count > 0) h = std::min(count * std::max(1, itemH) + 2, h);
  int w = std::max<int>(wr.right - wr.left, s->droppedWidth);
  int y = wr.bottom;
  // The list goes above only if it fits there whole. On a screen 768 high, a box from 740 to 762
  // with a list of 100 would end at 862, so the list starts at 640; with too little room above it
  // stays below.
  if (y + h > GetSystemMetrics(SM_CYSCREEN) && wr.top - h >= 0) y = wr.top - h;
  s->selAtDrop = CurSel(s);
  s->dropped = true;
  SetWindowPos(s->list, HWND_TOPMOST, wr.left, y, w, h, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // Brings the selected row, or the first one, into view. A box without a selection then has the
  // empty selection set again, so that opening the list does not by itself choose an item.
  SendMessage(s->list, LB_SETCARETINDEX, std::max(0, s->selAtDrop), FALSE);
  if (s->selAtDrop < 0) SendMessage(s->list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  // With the capture, the list also receives clicks made outside it, which is how it can learn
  // that the user has turned away.
  SetCapture(s->list);
  Redraw(hwnd);
}

// Closes the list and settles the selection. The parent hears CBN_SELENDOK or CBN_SELENDCANCEL
// first, then CBN_SELCHANGE if the selection differs from the one last reported, and CBN_CLOSEUP
// last.
void CloseUp(HWND hwnd, ComboState* s, bool chosen) {
  if (!s->dropped) return;
  s->dropped = false;  // before the capture goes, which tells this function again
  if (GetCapture() == s->list) ReleaseCapture();
  ShowWindow(s->list, SW_HIDE);
  if (chosen) {
    qctl::NotifyParent(hwnd, CBN_SELENDOK);
    if (!IsWindow(hwnd)) return;
    FollowSelection(hwnd, s);
  } else {
    qctl::NotifyParent(hwnd, CBN_SELENDCANCEL);
    if (!IsWindow(hwnd)) return;
    // Arrow keys in an open list report each move at once, so giving up may need a report too:
    // opened on item 2 and moved to 3, the parent has heard of 3, and Esc puts 2 back and tells it
    // again.
    if (CurSel(s) != s->selAtDrop) {
      SendMessage(s->list, LB_SETCURSEL, static_cast<WPARAM>(s->selAtDrop), 0);
      NotifySelChange(hwnd, s);
      if (!IsWindow(hwnd)) return;
      ShowSelection(hwnd, s);
    }
  }
  if (!IsWindow(hwnd)) return;
  Redraw(hwnd);
  qctl::NotifyParent(hwnd, CBN_CLOSEUP);
}

// Keys of the combo box (or of its edit). Returns true when they were used.
bool Key(HWND hwnd, ComboState* s, UINT vk, bool alt) {
  // Alt counts as held when the key came as WM_SYSKEYDOWN. A false result lets the caller give the
  // key its usual meaning, as for F4 in a simple box, which has no list to open.
  DWORD st = StyleOf(hwnd);
  if (vk == VK_F4 || (alt && (vk == VK_DOWN || vk == VK_UP))) {
    if (!DropsDown(st)) return false;
    if (s->dropped) CloseUp(hwnd, s, true);
    else Drop(hwnd, s);
    return true;
  }
  if (s->dropped && vk == VK_RETURN) {
    CloseUp(hwnd, s, true);
    return true;
  }
  if (s->dropped && vk == VK_ESCAPE) {
    CloseUp(hwnd, s, false);
    return true;
  }
  // Home and End move through the list only when there is no edit; otherwise they belong to the
  // text caret.
  bool nav = vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT;
  if (!s->edit) nav = nav || vk == VK_HOME || vk == VK_END;
  if (!nav) return false;
  if (s->extendedUI && !s->dropped && vk == VK_DOWN && DropsDown(st)) {
    Drop(hwnd, s);
    return true;
  }
  // From no selection, Down and Page Down choose the first item directly. With an empty list, or
  // any selection, the list handles the key itself.
  if (CurSel(s) < 0 && (vk == VK_DOWN || vk == VK_NEXT) && SendMessage(s->list, LB_GETCOUNT, 0, 0) > 0) {
    SendMessage(s->list, LB_SETCURSEL, 0, 0);
  } else {
    SendMessage(s->list, WM_KEYDOWN, vk, 0);
  }
  FollowSelection(hwnd, s);
  return true;
}

// An open list takes Enter and Esc from the dialog manager: they choose or abandon.
LRESULT ClosingKeys(const ComboState* s, LPARAM lParam) {
  // The dialog manager passes the pending message, or null when it asks in general. Without this
  // answer Enter would press the default button and Esc would cancel the dialog while the list is
  // open.
  auto* msg = reinterpret_cast<const MSG*>(lParam);
  bool closing = s->dropped && msg && msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE);
  return closing ? DLGC_WANTMESSAGE : 0;
}

// Subclass procedure of the edit. The state is looked up through the parent for each message;
// while there is none, or editProc is not stored yet, messages get default handling.
LRESULT CALLBACK ComboEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND combo = GetParent(edit);
  ComboState* s = combo ? ComboStateOf(combo) : nullptr;
  if (!s || !s->editProc) return DefWindowProc(edit, message, wParam, lParam);
  WNDPROC base = s->editProc;
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (Key(combo, s, static_cast<UINT>(wParam), message == WM_SYSKEYDOWN)) return 0;
      break;
    case WM_CHAR:
      if (s->dropped && (wParam == VK_RETURN || wParam == VK_ESCAPE)) return 0;
      break;
    case WM_GETDLGCODE: return CallWindowProc(base, edit, message, wParam, lParam) | ClosingKeys(s, lParam);
  }
  return CallWindowProc(base, edit, message, wParam, lParam);
}

void PaintField(HWND hwnd, HDC hdc, ComboState* s) {
  DWORD st = StyleOf(hwnd);
  RECT rc;
  GetClientRect(hwnd, &rc);
  bool enabled = IsWindowEnabled(hwnd);
  HGDIOBJ oldFont = SelectObject(hdc, qctl::FontOr(s->font));
  if (ComboKind(st) == CBS_SIMPLE) {
    // The edit and the list of a simple box are windows of their own and paint themselves, so only
    // the background is filled here.
    FillRect(hdc, &rc, qctl::CtlColor(hwnd, hdc, WM_CTLCOLORSTATIC));
    SelectObject(hdc, oldFont);
    return;
  }
  RECT inner = rc;
  DrawEdge(hdc, &inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  RECT field = FieldRect(hwnd);
  HBRUSH bg = qctl::CtlColor(hwnd, hdc, enabled ? WM_CTLCOLORLISTBOX : WM_CTLCOLORSTATIC);
  FillRect(hdc, &field, bg);
  CClassicLook::ComboArrow(hdc, ButtonRect(hwnd), false, !enabled);
  if (!s->edit) {
    int i = CurSel(s);
    RECT item = field;
    InflateRect(&item, -1, -1);
    // While the list is open the highlight belongs to its rows, so the field is drawn plain until
    // the list closes.
    bool selected = s->focus && !s->dropped;
    if (OwnerDraw(st)) {
      DRAWITEMSTRUCT d{};
      d.CtlType = ODT_COMBOBOX;
      d.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
      // With no selection the owner receives -1 as an unsigned number and an item data of 0; it is
      // still asked to draw, since the empty field is its to paint.
      d.itemID = static_cast<UINT>(i);
      d.itemAction = ODA_DRAWENTIRE;
      d.itemState = ODS_COMBOBOXEDIT | (selected ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
      d.hwndItem = hwnd;
      d.hDC = hdc;
      d.rcItem = item;
      d.itemData = i >= 0 ? static_cast<ULONG_PTR>(SendMessage(s->list, LB_GETITEMDATA, i, 0)) : 0;
      if (HWND parent = qctl::NotifyTarget(hwnd)) SendMessage(parent, WM_DRAWITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
    } else {
      if (selected) {
        FillRect(hdc, &item, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      } else if (!enabled) {
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
      }
      SetBkMode(hdc, TRANSPARENT);
      if (i >= 0) {
        std::string t = ItemText(s, i);
        RECT tr = item;
        tr.left += 2;
        DrawText(hdc, t.c_str(), static_cast<int>(t.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      }
      if (selected) DrawFocusRect(hdc, &item);
    }
  }
  SelectObject(hdc, oldFont);
}

void ApplyFont(HWND hwnd, ComboState* s, HFONT font) {
  s->font = font;
  // Must be taken before selHeight changes. With an item height of 16 and a list of 100 the total
  // is 122; if the new font needs 20, the field becomes 26 and the list 96.
  int total = FieldHeight(s) + s->droppedHeight;  // the open box keeps its height
  if (!OwnerDraw(StyleOf(hwnd))) s->selHeight = qctl::FitItems(font).height + 2;
  s->droppedHeight = std::max(total - FieldHeight(s), s->selHeight + 2);
  if (s->edit) SendMessage(s->edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  if (s->list) SendMessage(s->list, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // The window is resized before Layout, which reads the client area to place the edit.
  if (DropsDown(StyleOf(hwnd))) FitFieldHeight(hwnd, s, WindowWidth(hwnd));
  Layout(hwnd, s);
}

void Create(HWND hwnd, ComboState* s, const CREATESTRUCT* cs) {
  DWORD st = static_cast<DWORD>(cs->style);
  // The default for text items, and also the height proposed to the parent of an owner-drawn box,
  // which may leave it as it is.
  s->selHeight = qctl::FitItems(nullptr).height + 2;
  if (OwnerDraw(st)) {
    // The parent measures the selection field (item -1) as well as the items.
    MEASUREITEMSTRUCT m{ODT_COMBOBOX, static_cast<UINT>(GetDlgCtrlID(hwnd)), static_cast<UINT>(-1),
                        static_cast<UINT>(cs->cx), static_cast<UINT>(s->selHeight), 0};
    if (HWND parent = qctl::NotifyTarget(hwnd)) SendMessage(parent, WM_MEASUREITEM, m.CtlID, reinterpret_cast<LPARAM>(&m));
    s->selHeight = std::max<int>(1, static_cast<int>(m.itemHeight));
  }
  HINSTANCE inst = cs->hInstance;
  // Read from the creation structure because WM_NCCREATE has already removed the scroll styles
  // from the window. LBS_NOTIFY is needed for the list to report clicks back to WM_COMMAND.
  DWORD lbStyle = (st & WS_HSCROLL) | WS_VSCROLL | LBS_NOTIFY;
  if (st & CBS_SORT) lbStyle |= LBS_SORT;
  if (st & CBS_HASSTRINGS) lbStyle |= LBS_HASSTRINGS;
  if (st & CBS_OWNERDRAWFIXED) lbStyle |= LBS_OWNERDRAWFIXED;
  if (st & CBS_OWNERDRAWVARIABLE) lbStyle |= LBS_OWNERDRAWVARIABLE;
  if (st & CBS_DISABLENOSCROLL) lbStyle |= LBS_DISABLENOSCROLL;
  if (ComboKind(st) == CBS_SIMPLE) {
    s->list = CreateWindowEx(WS_EX_CLIENTEDGE, WC_LISTBOX, "", WS_CHILD | WS_VISIBLE | LBS_NOINTEGRALHEIGHT | lbStyle,
                             0, 0, 0, 0, hwnd, reinterpret_cast<HMENU>(kListId), inst, nullptr);
  } else {
    // A pop-up owned by the box, not a child, so that it can reach beyond the box and its dialog.
    // The last argument hands the list the box it serves.
    s->list = CreateWindowEx(WS_EX_TOOLWINDOW, WC_LISTBOX, "", WS_POPUP | WS_BORDER | LBS_COMBOBOX | lbStyle, 0, 0,
                             10, 10, hwnd, nullptr, inst, hwnd);
  }
  if (HasEdit(st)) {
    DWORD es = WS_CHILD | WS_VISIBLE | ((st & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0) |
               ((st & CBS_UPPERCASE) ? ES_UPPERCASE : 0) | ((st & CBS_LOWERCASE) ? ES_LOWERCASE : 0);
    s->edit = CreateWindowEx(ComboKind(st) == CBS_SIMPLE ? WS_EX_CLIENTEDGE : 0, WC_EDIT, "", es, 0, 0, 0, 0, hwnd,
                             reinterpret_cast<HMENU>(kEditId), inst, nullptr);
    s->editProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(s->edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ComboEditProc)));
  }
  // A creation height of 122 with a field of 22 leaves 100 for the list; one too small for that
  // still leaves room for a single item and the border.
  if (DropsDown(st)) {
    // The height asked for is the open list's; the box itself is one field high.
    s->droppedHeight = std::max(cs->cy - FieldHeight(s), s->selHeight + 2);
    FitFieldHeight(hwnd, s, cs->cx);
  }
  Layout(hwnd, s);
}

// The list's answer is returned unchanged, which works because LB_ERR and CB_ERR, and LB_ERRSPACE
// and CB_ERRSPACE, have equal values.
LRESULT ForwardToList(ComboState* s, UINT lbMessage, WPARAM wParam, LPARAM lParam) {
  return SendMessage(s->list, lbMessage, wParam, lParam);
}

LRESULT ComboProc(HWND hwnd, ComboState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD st = StyleOf(hwnd);
  switch (message) {
    case WM_NCCREATE: {
      // The scroll bar styles are the list's, not the box's.
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      if (cs->style & (WS_VSCROLL | WS_HSCROLL))
        SetWindowLong(hwnd, GWL_STYLE, GetWindowLong(hwnd, GWL_STYLE) & ~(WS_VSCROLL | WS_HSCROLL));
      return DefWindowProc(hwnd, message, wParam, lParam);
    }
    case WM_CREATE:
      Create(hwnd, s, reinterpret_cast<CREATESTRUCT*>(lParam));
      return 0;
    case WM_DESTROY:
      // The drop state is cleared by hand instead of through CloseUp, so the parent gets no
      // closing notices from a box that is going away. The flag must fall before the capture does,
      // as in CloseUp.
      if (s->dropped) {
        s->dropped = false;
        if (GetCapture() == s->list) ReleaseCapture();
      }
      if (s->list && IsWindow(s->list)) DestroyWindow(s->list);
      s->list = nullptr;
      return 0;
    case WM_WINDOWPOSCHANGING: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      // Resizing a box with a field of 22 to a height of 200 leaves the window at 22 and makes the
      // list 178. A request for exactly the field's height leaves the list's height alone.
      if (DropsDown(st) && !s->sizing && !(wp->flags & SWP_NOSIZE) && wp->cy != FieldHeight(s)) {
        // A taller size sets the height of the open list instead.
        s->droppedHeight = std::max(wp->cy - FieldHeight(s), s->selHeight + 2);
        wp->cy = FieldHeight(s);
      }
      return DefWindowProc(hwnd, message, wParam, lParam);
    }
    case WM_SIZE:
      Layout(hwnd, s);
      Redraw(hwnd);
      return 0;
    // Claiming the arrows keeps the dialog manager from using them to move the focus to another
    // control.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | ClosingKeys(s, lParam);
    case WM_SETFONT:
      ApplyFont(hwnd, s, reinterpret_cast<HFONT>(wParam));
      if (LOWORD(lParam)) Redraw(hwnd);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_ENABLE:
      if (s->edit) EnableWindow(s->edit, wParam != 0);
      if (s->list && !DropsDown(st)) EnableWindow(s->list, wParam != 0);
      Redraw(hwnd);
      return 0;
    case WM_ERASEBKGND:
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return qctl::PaintMessages(hwnd, message, wParam, [&](HDC hdc) { PaintField(hwnd, hdc, s); });
    case WM_SETFOCUS:
      // The parent is told later, when the edit's own EN_SETFOCUS arrives, so the notice is not
      // sent here as well.
      if (s->edit) {
        SetFocus(s->edit);
        return 0;
      }
      s->focus = true;
      Redraw(hwnd);
      qctl::NotifyParent(hwnd, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS: {
      HWND to = reinterpret_cast<HWND>(wParam);
      // Focus moving into the box's own edit does not count as leaving. Any other loss of focus
      // abandons an open list.
      if (s->edit && to == s->edit) return 0;
      if (s->dropped) CloseUp(hwnd, s, false);
      s->focus = false;
      Redraw(hwnd);
      qctl::NotifyParent(hwnd, CBN_KILLFOCUS);
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Unused Alt combinations must reach DefWindowProc, which turns them into menu keys and
      // Alt+F4; other unused keys end here.
      if (!Key(hwnd, s, static_cast<UINT>(wParam), message == WM_SYSKEYDOWN) && message == WM_SYSKEYDOWN)
        return DefWindowProc(hwnd, message, wParam, lParam);
      return 0;
    case WM_CHAR:
      // Characters sent to a box with an edit are the edit's to type.
      if (s->edit) return SendMessage(s->edit, message, wParam, lParam);
      if (wParam >= 0x20) {
        // Typing picks the item that starts with the letters typed.
        SendMessage(s->list, WM_CHAR, wParam, lParam);
        FollowSelection(hwnd, s);
      }
      return 0;
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick clicks arrives as this message and must
    // be treated like the first.
    case WM_LBUTTONDBLCLK: {
      if (ComboKind(st) == CBS_SIMPLE) return 0;
      HWND focusTarget = s->edit ? s->edit : hwnd;
      if (GetFocus() != focusTarget) SetFocus(focusTarget);
      if (!IsWindow(hwnd)) return 0;
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      RECT button = ButtonRect(hwnd);
      // With an edit only the button works the list; without one the whole box does.
      if (s->edit && !PtInRect(&button, pt)) return 0;
      if (s->dropped) CloseUp(hwnd, s, false);
      else Drop(hwnd, s);
      return 0;
    }
    case WM_COMMAND: {
      HWND from = reinterpret_cast<HWND>(lParam);
      int code = HIWORD(wParam);
      if (from && from == s->edit) {
        switch (code) {
          case EN_SETFOCUS:
            s->focus = true;
            SendMessage(s->edit, EM_SETSEL, 0, -1);
            qctl::NotifyParent(hwnd, CBN_SETFOCUS);
            break;
          case EN_KILLFOCUS:
            // If the box itself took the focus, its WM_SETFOCUS hands it back to the edit, so that
            // is not reported as a loss.
            if (GetFocus() != hwnd) {
              if (s->dropped) CloseUp(hwnd, s, false);
              s->focus = false;
              qctl::NotifyParent(hwnd, CBN_KILLFOCUS);
            }
            break;
          case EN_CHANGE:
            if (s->dropped) {
              // The open list follows what is typed.
              std::string t = qctl::WindowText(s->edit);
              // Finds the first item beginning with the text. LB_SETCURSEL sends no LBN_SELCHANGE,
              // so notifiedSel stays behind and the parent hears of the match only when the list
              // closes with a choice, which also completes the text in the edit.
              LRESULT i = SendMessage(s->list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(t.c_str()));
              if (i >= 0) SendMessage(s->list, LB_SETCURSEL, i, 0);
            }
            qctl::NotifyParent(hwnd, CBN_EDITCHANGE);
            break;
          case EN_UPDATE: qctl::NotifyParent(hwnd, CBN_EDITUPDATE); break;
        }
      } else if (from && from == s->list) {
        if (code == LBN_SELCHANGE) {
          NotifySelChange(hwnd, s);
          if (IsWindow(hwnd)) ShowSelection(hwnd, s);
        } else if (code == LBN_DBLCLK) {
          qctl::NotifyParent(hwnd, CBN_DBLCLK);
        }
      }
      return 0;
    }
    // Children of a simple combo box draw and measure through the combo box's parent.
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_COMPAREITEM:
    case WM_DELETEITEM:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      if (HWND parent = qctl::NotifyTarget(hwnd)) {
        LRESULT r = SendMessage(parent, message, wParam, lParam);
        // A zero answer to a colour, measure or compare request falls through to the default; for
        // drawing and deleting the answer is returned whatever it is.
        if (r || message == WM_DRAWITEM || message == WM_DELETEITEM) return r;
      }
      return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_SETTEXT: {
      auto* text = reinterpret_cast<LPCSTR>(lParam);
      if (s->edit) {
        SetWindowText(s->edit, text);
        return TRUE;
      }
      // A drop-down list has no free text: setting it selects the item with exactly that text, or
      // fails and leaves the selection alone. notifiedSel is set too, since a change made by the
      // program is not reported.
      LRESULT i = text ? SendMessage(s->list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lParam) : LB_ERR;
      if (i < 0) return CB_ERR;
      SendMessage(s->list, LB_SETCURSEL, i, 0);
      s->notifiedSel = static_cast<int>(i);
      Redraw(hwnd);
      return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
      std::string t;
      if (s->edit) {
        t = qctl::WindowText(s->edit);
      } else if (CurSel(s) >= 0 && HasStrings(st)) {
        t = ItemText(s, CurSel(s));
      }
      if (message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(t.size());
      return qctl::CopyTextOut(t, wParam, lParam);
    }

    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO:
      return s->edit ? SendMessage(s->edit, message, wParam, lParam) : 0;

    case CB_ADDSTRING: return ForwardToList(s, LB_ADDSTRING, wParam, lParam);
    case CB_INSERTSTRING: return ForwardToList(s, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: {
      LRESULT r = ForwardToList(s, LB_DELETESTRING, wParam, lParam);
      // A deletion can remove or shift the selection, so the remembered index is read again;
      // otherwise the next comparison would be made with an outdated number.
      s->notifiedSel = CurSel(s);
      Redraw(hwnd);
      return r;
    }
    case CB_RESETCONTENT:
      ForwardToList(s, LB_RESETCONTENT, 0, 0);
      s->notifiedSel = -1;
      if (s->edit) SetWindowText(s->edit, "");
      Redraw(hwnd);
      return CB_OKAY;
    case CB_GETCOUNT: return ForwardToList(s, LB_GETCOUNT, 0, 0);
    case CB_GETLBTEXT: return ForwardToList(s, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN: return ForwardToList(s, LB_GETTEXTLEN, wParam, lParam);
    case CB_FINDSTRING: return ForwardToList(s, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT: return ForwardToList(s, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_GETITEMDATA: return ForwardToList(s, LB_GETITEMDATA, wParam, lParam);
    case CB_SETITEMDATA: return ForwardToList(s, LB_SETITEMDATA, wParam, lParam);
    case CB_GETCURSEL: return CurSel(s);
    case CB_SETCURSEL: {
      LRESULT r = ForwardToList(s, LB_SETCURSEL, wParam, 0);
      // Taking the new index as already reported keeps the program's own choice from raising
      // CBN_SELCHANGE. An index of -1 clears the selection and the field.
      s->notifiedSel = CurSel(s);
      ShowSelection(hwnd, s);
      return r;
    }
    case CB_SELECTSTRING: {
      LRESULT i = ForwardToList(s, LB_FINDSTRING, wParam, lParam);
      if (i < 0) return CB_ERR;
      ForwardToList(s, LB_SETCURSEL, i, 0);
      s->notifiedSel = static_cast<int>(i);
      ShowSelection(hwnd, s);
      return i;
    }
    case CB_SHOWDROPDOWN:
      if (wParam) Drop(hwnd, s);
      else CloseUp(hwnd, s, false);
      return TRUE;
    case CB_GETDROPPEDSTATE: return s->dropped;
    case CB_GETDROPPEDCONTROLRECT: {
      if (!lParam) return CB_ERR;
      RECT wr;
      GetWindowRect(hwnd, &wr);
      wr.right = std::max<LONG>(wr.right, wr.left + s->droppedWidth);
      wr.bottom += s->droppedHeight;
      *reinterpret_cast<RECT*>(lParam) = wr;
      return CB_OKAY;
    }
    case CB_SETEXTENDEDUI: s->extendedUI = wParam != 0; return CB_OKAY;
    case CB_GETEXTENDEDUI: return s->extendedUI;
    case CB_LIMITTEXT:
      if (!s->edit) return FALSE;
      SendMessage(s->edit, EM_LIMITTEXT, wParam, 0);
      return TRUE;
    case CB_GETEDITSEL:
      if (!s->edit) return CB_ERR;
      return SendMessage(s->edit, EM_GETSEL, wParam, lParam);
    case CB_SETEDITSEL:
      if (!s->edit) return CB_ERR;
      // Start and end come packed in one parameter and are widened as signed numbers, so that
      // 0xFFFF becomes -1: a start of 0 with an end of 0xFFFF selects the whole text.
      SendMessage(s->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<short>(LOWORD(lParam))),
                  static_cast<LPARAM>(static_cast<short>(HIWORD(lParam))));
      return TRUE;
    case CB_SETITEMHEIGHT:
      // Index -1 means the selection field, whose height also sets the height of a drop-down box;
      // other indexes are rows of the list.
      if (static_cast<int>(wParam) == -1) {
        int h = LOWORD(lParam);
        if (h <= 0) return CB_ERR;
        s->selHeight = h;
        if (DropsDown(st)) FitFieldHeight(hwnd, s, WindowWidth(hwnd));
        Layout(hwnd, s);
        Redraw(hwnd);
        return CB_OKAY;
      }
      return ForwardToList(s, LB_SETITEMHEIGHT, wParam, lParam);
    case CB_GETITEMHEIGHT:
      if (static_cast<int>(wParam) == -1) return s->selHeight;
      return ForwardToList(s, LB_GETITEMHEIGHT, wParam, 0);
    case CB_GETTOPINDEX: return ForwardToList(s, LB_GETTOPINDEX, 0, 0);
    case CB_SETTOPINDEX: return ForwardToList(s, LB_SETTOPINDEX, wParam, 0);
    case CB_SETDROPPEDWIDTH:
      // The answer is the width the list will have: never narrower than the box.
      if (static_cast<int>(wParam) < 0) return CB_ERR;
      s->droppedWidth = static_cast<int>(wParam);
      // For a box 100 wide, a request for 80 is stored as 80 and answered with 100.
      return std::max<LRESULT>(s->droppedWidth, WindowWidth(hwnd));
    case CB_GETDROPPEDWIDTH: return std::max<LRESULT>(s->droppedWidth, WindowWidth(hwnd));
    case CB_SETHORIZONTALEXTENT: return ForwardToList(s, LB_SETHORIZONTALEXTENT, wParam, 0);
    case CB_GETHORIZONTALEXTENT: return ForwardToList(s, LB_GETHORIZONTALEXTENT, 0, 0);
    case CB_INITSTORAGE: return ForwardToList(s, LB_INITSTORAGE, wParam, lParam);
    case CB_SETLOCALE: return ForwardToList(s, LB_SETLOCALE, wParam, 0);
    case CB_GETLOCALE: return ForwardToList(s, LB_GETLOCALE, 0, 0);
    case CB_DIR: return CB_ERR;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

[[maybe_unused]] const ATOM registeredComboBox =
    qctl::RegisterControlClass(WC_COMBOBOX, qctl::StateProc<ComboState, ComboProc>, CS_DBLCLKS, IDC_ARROW);

}  // namespace

void qctl::ComboListDone(HWND combo, bool chosen) {
  // Acts only on an open list. CloseUp clears the drop flag before it releases the capture, so a
  // call caused by that release ends here without effect.
  ComboState* s = ComboStateOf(combo);
  if (s && s->dropped) CloseUp(combo, s, chosen);
}
