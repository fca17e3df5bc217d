// The "Button" class: push and default push buttons, check boxes (two and three states,
// automatic or not), radio buttons (automatic ones uncheck the rest of their group), group
// boxes, owner-drawn buttons and buttons showing a bitmap or an icon. A click is a press
// and release inside the button with the mouse, or Space pressed and released while it has
// the focus; either sends BN_CLICKED to the parent.
#include <strings.h>

#include "platform/controls/basic/ControlUtil.h"

namespace {

// StateProc creates one of these per window before ButtonProc sees WM_NCCREATE, and deletes it
// after WM_NCDESTROY. The font and image handles are borrowed: nothing here deletes them. pushed
// is only the look, while mouseDown and spaceDown record which input started a press.
struct ButtonState {
  UINT check = BST_UNCHECKED;
  bool pushed = false;    // drawn pressed (BM_SETSTATE)
  bool focus = false;
  bool mouseDown = false;  // the mouse pressed it and holds the capture
  bool spaceDown = false;
  HFONT font = nullptr;
  HANDLE image = nullptr;
  UINT imageType = IMAGE_BITMAP;
};

UINT TypeOf(DWORD style) { return style & BS_TYPEMASK; }
using qctl::StyleOf;

bool IsCheckType(UINT t) { return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE; }
bool IsRadioType(UINT t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }
bool IsPushType(UINT t) { return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_USERBUTTON || t == BS_PUSHBOX; }

// A group may hold windows of other classes, whose low style bits mean something else, so the
// class is checked before the type.
bool IsAutoRadio(HWND hwnd) {
  char cls[16];
  if (!GetClassName(hwnd, cls, sizeof cls) || strcasecmp(cls, WC_BUTTON) != 0) return false;
  return TypeOf(StyleOf(hwnd)) == BS_AUTORADIOBUTTON;
}

// Unchecks the other automatic radio buttons of the group: the siblings from the last
// WS_GROUP window at or before this one up to the next WS_GROUP window.
void UncheckGroup(HWND self) {
  HWND parent = GetParent(self);
  if (!parent) return;
  HWND first = self;
  while (!(StyleOf(first) & WS_GROUP)) {
    HWND prev = GetWindow(first, GW_HWNDPREV);
    if (!prev) break;
    first = prev;
  }
  // With siblings A (WS_GROUP), B, C and D (WS_GROUP), a click on C walks back to A, then forward
  // over A, B and C, and stops at D.
  for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (w != first && (StyleOf(w) & WS_GROUP)) break;
    // Going through BM_SETCHECK also takes WS_TABSTOP off the button, so Tab no longer stops at
    // it.
    if (w != self && IsAutoRadio(w)) SendMessage(w, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

using qctl::Redraw;

// The check changes before BN_CLICKED goes out, so a parent that sends BM_GETCHECK from its
// handler gets the new value. Types that are not automatic have no case here and keep their check
// until somebody sends BM_SETCHECK.
void Click(HWND hwnd, ButtonState* s) {
  DWORD style = StyleOf(hwnd);
  switch (TypeOf(style)) {
    case BS_AUTOCHECKBOX: SendMessage(hwnd, BM_SETCHECK, s->check ? BST_UNCHECKED : BST_CHECKED, 0); break;
    case BS_AUTO3STATE: SendMessage(hwnd, BM_SETCHECK, (s->check + 1) % 3, 0); break;
    case BS_AUTORADIOBUTTON:
      SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
      UncheckGroup(hwnd);
      break;
  }
  if (IsWindow(hwnd)) qctl::NotifyParent(hwnd, BN_CLICKED);
}

void SetPushed(HWND hwnd, ButtonState* s, bool pushed) {
  if (s->pushed == pushed) return;
  s->pushed = pushed;
  Redraw(hwnd);
  if (StyleOf(hwnd) & BS_NOTIFY) qctl::NotifyParent(hwnd, pushed ? BN_HILITE : BN_UNHILITE);
}

// BS_CENTER is BS_LEFT and BS_RIGHT together, and BS_VCENTER is BS_TOP and BS_BOTTOM together, so
// each mask yields the whole choice, or 0 when none was made. With no horizontal choice, push and
// owner-drawn buttons are centred and the others start at the left.
UINT TextFormat(DWORD style, UINT type, bool multiline) {
  UINT f = multiline ? DT_WORDBREAK : DT_SINGLELINE;
  UINT h = style & BS_CENTER, v = style & BS_VCENTER;
  if (!h) h = IsPushType(type) || type == BS_OWNERDRAW ? BS_CENTER : BS_LEFT;
  if (h == BS_CENTER) f |= DT_CENTER;
  else if (h == BS_RIGHT) f |= DT_RIGHT;
  // DrawText honours DT_VCENTER and DT_BOTTOM only together with DT_SINGLELINE, so wrapped text
  // gets no vertical flag.
  if (!multiline) {
    if (v == BS_TOP) f |= DT_TOP;
    else if (v == BS_BOTTOM) f |= DT_BOTTOM;
    else f |= DT_VCENTER;
  }
  return f;
}

// Draws the label (text, bitmap or icon) in rc; returns where the text went, for the focus.
RECT DrawLabel(HWND hwnd, HDC hdc, ButtonState* s, RECT rc, UINT type, bool enabled) {
  DWORD style = StyleOf(hwnd);
  if ((style & (BS_BITMAP | BS_ICON)) && s->image) {
    int w = 0, h = 0;
    if (s->imageType == IMAGE_ICON) {
      SIZE sz{GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)};
      QGetIconSize(static_cast<HICON>(s->image), &sz);
      w = sz.cx, h = sz.cy;
    } else {
      BITMAP bm{};
      GetObject(s->image, sizeof bm, &bm);
      w = bm.bmWidth, h = bm.bmHeight;
    }
    int x = rc.left + (rc.right - rc.left - w) / 2, y = rc.top + (rc.bottom - rc.top - h) / 2;
    UINT kind = s->imageType == IMAGE_ICON ? DST_ICON : DST_BITMAP;
    DrawState(hdc, nullptr, nullptr, reinterpret_cast<LPARAM>(s->image), 0, x, y, w, h,
              kind | (enabled ? DSS_NORMAL : DSS_DISABLED));
    return RECT{x, y, x + w, y + h};
  }
  std::string text = qctl::WindowText(hwnd);
  UINT fmt = TextFormat(style, type, (style & BS_MULTILINE) != 0);
  // DT_CALCRECT overwrites its rectangle, hence the copy; the width it starts with is where
  // DT_WORDBREAK wraps the lines.
  RECT calc = rc;
  DrawText(hdc, text.c_str(), -1, &calc, fmt | DT_CALCRECT);
  // DT_CALCRECT measures from the left and top: place the measured box as the text will be.
  int w = calc.right - calc.left, h = calc.bottom - calc.top;
  RECT box = rc;
  // In an rc from 0 to 100, a text 40 wide gets a box from 30 to 70 when centred and from 60 to
  // 100 when right-aligned.
  if (fmt & DT_CENTER) box.left = rc.left + (rc.right - rc.left - w) / 2;
  else if (fmt & DT_RIGHT) box.left = rc.right - w;
  box.right = box.left + w;
  if (fmt & DT_VCENTER) box.top = rc.top + (rc.bottom - rc.top - h) / 2;
  else if (fmt & DT_BOTTOM) box.top = rc.bottom - h;
  box.bottom = box.top + h;
  SetBkMode(hdc, TRANSPARENT);
  // The empty rectangle keeps the check box branch of Paint from drawing a focus frame around a
  // missing label.
  if (text.empty()) return RECT{};
  if (enabled) {
    DrawText(hdc, text.c_str(), -1, &rc, fmt);
  } else {
    // Disabled labels are etched: a highlight copy one pixel down and right, then shadow.
    COLORREF old = SetTextColor(hdc, GetSysColor(COLOR_BTNHIGHLIGHT));
    RECT e = rc;
    OffsetRect(&e, 1, 1);
    DrawText(hdc, text.c_str(), -1, &e, fmt);
    SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    DrawText(hdc, text.c_str(), -1, &rc, fmt);
    SetTextColor(hdc, old);
  }
  return box;
}

void PaintOwnerDraw(HWND hwnd, HDC hdc, ButtonState* s, UINT action) {
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
  dis.itemAction = action;
  dis.itemState = (s->pushed ? ODS_SELECTED : 0) | (s->focus ? ODS_FOCUS : 0) |
                  (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
  dis.hwndItem = hwnd;
  dis.hDC = hdc;
  GetClientRect(hwnd, &dis.rcItem);
  // Sent for the colours the parent may set in the DC ahead of WM_DRAWITEM; the brush it answers
  // is not used.
  qctl::CtlColor(hwnd, hdc, WM_CTLCOLORBTN);
  if (HWND parent = qctl::NotifyTarget(hwnd))
    SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

// Owner-drawn buttons and group boxes are sorted out first, so BS_PUSHLIKE affects only the types
// left after them. The DC may belong to the caller, as with WM_PRINTCLIENT, so the old font is
// selected back at the end.
void Paint(HWND hwnd, HDC hdc, ButtonState* s) {
  DWORD style = StyleOf(hwnd);
  UINT type = TypeOf(style);
  RECT rc;
  GetClientRect(hwnd, &rc);
  bool enabled = IsWindowEnabled(hwnd);
  bool flat = (style & BS_FLAT) != 0;
  HGDIOBJ oldFont = SelectObject(hdc, qctl::FontOr(s->font));

  if (type == BS_OWNERDRAW) {
    PaintOwnerDraw(hwnd, hdc, s, ODA_DRAWENTIRE);
  } else if (type == BS_GROUPBOX) {
    HBRUSH bg = qctl::CtlColor(hwnd, hdc, WM_CTLCOLORSTATIC);
    std::string text = qctl::WindowText(hwnd);
    SIZE ext{0, 0};
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    if (!text.empty()) {
      RECT calc{0, 0, 0, 0};
      DrawText(hdc, text.c_str(), -1, &calc, DT_SINGLELINE | DT_CALCRECT);
      ext = SIZE{calc.right - calc.left, calc.bottom - calc.top};
    }
    RECT frame = rc;
    // Lowers the top line by half a text height so that it runs through the middle of the label: a
    // font 16 high moves it down 8 pixels.
    frame.top += tm.tmHeight / 2;
    DrawEdge(hdc, &frame, flat ? BDR_SUNKENOUTER : EDGE_ETCHED, BF_RECT | (flat ? BF_FLAT | BF_MONO : 0));
    if (!text.empty()) {
      // Leaves two pixels of padding on each side: a text 50 wide gets a label from 8 to 62 and is
      // drawn from 10. The fill covers the frame line behind the text, so it has to come after
      // DrawEdge.
      RECT label{rc.left + 8, rc.top, rc.left + 8 + ext.cx + 4, rc.top + tm.tmHeight};
      if (label.right > rc.right - 2) label.right = rc.right - 2;
      FillRect(hdc, &label, bg);
      RECT t = label;
      t.left += 2;
      DrawLabel(hwnd, hdc, s, t, type, enabled);
    }
  } else if (IsPushType(type) || (style & BS_PUSHLIKE)) {
    qctl::CtlColor(hwnd, hdc, WM_CTLCOLORBTN);
    SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
    bool isDefault = type == BS_DEFPUSHBUTTON;
    // A push-like check box or radio button stays down while it is checked; an indeterminate one
    // does not.
    bool down = s->pushed || ((style & BS_PUSHLIKE) && s->check == BST_CHECKED);
    CClassicLook::PushButton(hdc, rc, down, isDefault, flat);
    RECT inner = rc;
    InflateRect(&inner, -4, -3);
    if (down) OffsetRect(&inner, 1, 1);
    DrawLabel(hwnd, hdc, s, inner, type, enabled);
    if (s->focus) {
      RECT f = rc;
      InflateRect(&f, isDefault ? -4 : -3, isDefault ? -4 : -3);
      DrawFocusRect(hdc, &f);
    }
  } else {
    // Check boxes and radio buttons: the box at the left (or right with BS_LEFTTEXT), the label beside.
    HBRUSH bg = qctl::CtlColor(hwnd, hdc, WM_CTLCOLORSTATIC);
    FillRect(hdc, &rc, bg);
    const int box = 13;
    bool right = (style & BS_LEFTTEXT) != 0;
    RECT boxRc = rc;
    if (right) boxRc.left = rc.right - box;
    else boxRc.right = rc.left + box;
    UINT v = style & BS_VCENTER;
    if (v == BS_TOP) boxRc.bottom = boxRc.top + box;
    else if (v == BS_BOTTOM) boxRc.top = boxRc.bottom - box;
    if (IsRadioType(type))
      CClassicLook::RadioButton(hdc, boxRc, s->check == BST_CHECKED, s->pushed, !enabled, flat);
    else
      CClassicLook::CheckBox(hdc, boxRc, s->check == BST_CHECKED, s->check == BST_INDETERMINATE, s->pushed, !enabled,
                             flat);
    RECT label = rc;
    if (right) label.right -= box + 4;
    else label.left += box + 4;
    RECT where = DrawLabel(hwnd, hdc, s, label, type, enabled);
    if (s->focus && where.right > where.left) {
      InflateRect(&where, 1, 1);
      IntersectRect(&where, &where, &rc);
      DrawFocusRect(hdc, &where);
    }
  }
  SelectObject(hdc, oldFont);
}

LRESULT ButtonProc(HWND hwnd, ButtonState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE: {
      UINT type = TypeOf(StyleOf(hwnd));
      if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (IsPushType(type)) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (IsRadioType(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (type == BS_GROUPBOX) return DLGC_STATIC;
      return DLGC_BUTTON;
    }
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) Redraw(hwnd);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT: {
      LRESULT r = DefWindowProc(hwnd, message, wParam, lParam);
      Redraw(hwnd);
      return r;
    }
    case WM_ENABLE:
      Redraw(hwnd);
      if (!wParam && (StyleOf(hwnd) & BS_NOTIFY)) qctl::NotifyParent(hwnd, BN_DISABLE);
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_NCHITTEST:
      // A group box frames other controls: the mouse goes through it to them.
      if (TypeOf(StyleOf(hwnd)) == BS_GROUPBOX) return HTTRANSPARENT;
      return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_PAINT:
      qctl::PaintMessage(hwnd, wParam, [&](HDC hdc) { Paint(hwnd, hdc, s); });
      return 0;
    case WM_PRINTCLIENT:
      Paint(hwnd, reinterpret_cast<HDC>(wParam), s);
      return 0;
    // Windows sends this in place of the second WM_LBUTTONDOWN. For radio, owner-drawn and
    // BS_NOTIFY buttons it becomes BN_DOUBLECLICKED and starts no press, so the release that
    // follows clicks nothing. For the others it counts as a press, so two quick clicks toggle a
    // check box twice.
    case WM_LBUTTONDBLCLK: {
      UINT type = TypeOf(StyleOf(hwnd));
      if (IsRadioType(type) || type == BS_OWNERDRAW || (StyleOf(hwnd) & BS_NOTIFY)) {
        qctl::NotifyParent(hwnd, BN_DOUBLECLICKED);
        return 0;
      }
      [[fallthrough]];
    }
    case WM_LBUTTONDOWN:
      if (TypeOf(StyleOf(hwnd)) == BS_GROUPBOX) return 0;
      SetFocus(hwnd);
      // Handlers that run during SetFocus may destroy this button, and its state with it, so s is
      // not touched before this test.
      if (!IsWindow(hwnd)) return 0;
      SetCapture(hwnd);
      s->mouseDown = true;
      SetPushed(hwnd, s, true);
      return 0;
    case WM_MOUSEMOVE:
      // Dragging out raises the button and dragging back presses it again, so pushed tells
      // WM_LBUTTONUP whether the release is inside.
      if (s->mouseDown && GetCapture() == hwnd) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        SetPushed(hwnd, s, PtInRect(&rc, pt) != FALSE);
      }
      return 0;
    case WM_LBUTTONUP:
      if (s->mouseDown) {
        // Read before SetPushed clears it. mouseDown is cleared before ReleaseCapture because that
        // call sends WM_CAPTURECHANGED at once, which would take a flag still set for a cancelled
        // press.
        bool inside = s->pushed;
        s->mouseDown = false;
        SetPushed(hwnd, s, false);
        if (GetCapture() == hwnd) ReleaseCapture();
        if (inside && IsWindow(hwnd)) Click(hwnd, s);
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Losing the capture to another window cancels the press: the button comes up and no
      // BN_CLICKED follows.
      if (s->mouseDown && reinterpret_cast<HWND>(lParam) != hwnd) {
        s->mouseDown = false;
        SetPushed(hwnd, s, false);
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && !s->mouseDown) {
        // Bit 30 is set when the key was already down, so auto-repeat does not press again.
        if (!(lParam & 0x40000000)) {
          s->spaceDown = true;
          SetPushed(hwnd, s, true);
        }
        return 0;
      }
      return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_KEYUP:
      if (wParam == VK_SPACE && s->spaceDown) {
        s->spaceDown = false;
        // Something else, such as BM_SETSTATE, may have raised the button since the key went down;
        // the release then does not click.
        bool was = s->pushed;
        SetPushed(hwnd, s, false);
        if (was) Click(hwnd, s);
        return 0;
      }
      return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_CHAR:
      return 0;
    case WM_SETFOCUS:
      s->focus = true;
      Redraw(hwnd);
      if (StyleOf(hwnd) & BS_NOTIFY) qctl::NotifyParent(hwnd, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focus = false;
      // Losing the focus with Space held cancels the press: a later WM_KEYUP finds spaceDown false
      // and does not click.
      if (s->spaceDown) {
        s->spaceDown = false;
        SetPushed(hwnd, s, false);
      }
      if (s->mouseDown && GetCapture() == hwnd) ReleaseCapture();
      Redraw(hwnd);
      if (StyleOf(hwnd) & BS_NOTIFY) qctl::NotifyParent(hwnd, BN_KILLFOCUS);
      return 0;
    case WM_SYSCOLORCHANGE: Redraw(hwnd); return 0;
    case BM_GETCHECK: {
      UINT type = TypeOf(StyleOf(hwnd));
      // check outlives a type change by BM_SETSTYLE, so types without a check mark answer
      // BST_UNCHECKED whatever it holds.
      return IsCheckType(type) || IsRadioType(type) ? s->check : BST_UNCHECKED;
    }
    case BM_SETCHECK: {
      UINT type = TypeOf(StyleOf(hwnd));
      UINT v = static_cast<UINT>(wParam);
      // A type with two states turns 2 (indeterminate) into 1 (checked); the next line does the
      // same for values above 2 in every type.
      if (v == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) v = BST_CHECKED;
      if (v > BST_INDETERMINATE) v = BST_CHECKED;
      if (!IsCheckType(type) && !IsRadioType(type)) return 0;
      if (s->check != v) {
        s->check = v;
        Redraw(hwnd);
      }
      // A checked radio button is the one the Tab key reaches in its group.
      if (IsRadioType(type)) qctl::SetStyleBit(hwnd, WS_TABSTOP, v != 0);
      return 0;
    }
    case BM_GETSTATE:
      // The parts share no bits: a checked, pressed and focused button answers 1 + 4 + 8 = 13.
      return s->check | (s->pushed ? BST_PUSHED : 0) | (s->focus ? BST_FOCUS : 0);
    case BM_SETSTATE:
      // An owner-drawn button is painted at once with ODA_SELECT instead of being invalidated, and
      // BN_HILITE and BN_UNHILITE are not sent on this path.
      if (TypeOf(StyleOf(hwnd)) == BS_OWNERDRAW) {
        bool now = wParam != 0;
        if (now != s->pushed) {
          s->pushed = now;
          HDC dc = GetDC(hwnd);
          PaintOwnerDraw(hwnd, dc, s, ODA_SELECT);
          ReleaseDC(hwnd, dc);
        }
      } else {
        SetPushed(hwnd, s, wParam != 0);
      }
      return 0;
    case BM_SETSTYLE: {
      LONG st = GetWindowLong(hwnd, GWL_STYLE);
      // Replaces only the low word, which holds the BS_ bits; the WS_ bits above it, such as
      // WS_VISIBLE, keep their values.
      SetWindowLong(hwnd, GWL_STYLE, (st & ~0xFFFF) | (static_cast<LONG>(wParam) & 0xFFFF));
      if (LOWORD(lParam)) Redraw(hwnd);
      return 0;
    }
    case BM_CLICK:
      if (IsWindowEnabled(hwnd)) {
        SendMessage(hwnd, BM_SETSTATE, TRUE, 0);
        SendMessage(hwnd, BM_SETSTATE, FALSE, 0);
        Click(hwnd, s);
      }
      return 0;
    case BM_GETIMAGE:
      return static_cast<UINT>(wParam) == s->imageType ? reinterpret_cast<LRESULT>(s->image) : 0;
    case BM_SETIMAGE: {
      // The previous handle goes back to the caller whatever its type, and freeing it is the
      // caller's business.
      HANDLE old = s->image;
      s->image = reinterpret_cast<HANDLE>(lParam);
      s->imageType = static_cast<UINT>(wParam);
      Redraw(hwnd);
      return reinterpret_cast<LRESULT>(old);
    }
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// The initializer is there for its effect, registering the class during static initialization.
// Without CS_DBLCLKS Windows would send no WM_LBUTTONDBLCLK.
[[maybe_unused]] const ATOM registeredButton = qctl::RegisterControlClass(WC_BUTTON, qctl::StateProc<ButtonState, ButtonProc>, CS_DBLCLKS, IDC_ARROW);

}  // namespace
