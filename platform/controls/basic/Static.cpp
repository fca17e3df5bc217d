// The "Static" class: text with its alignment, ellipsis and prefix rules, icons and bitmaps,
// filled rectangles, frames and etched lines, and owner-drawn statics. Statics take no input
// unless SS_NOTIFY asks for STN_CLICKED and STN_DBLCLK: otherwise clicks fall through to the
// window below.
#include "platform/controls/basic/ControlUtil.h"

namespace {

// Per-window state of one static control. image and imageType belong together: imageType says how
// the untyped handle is to be read, and SetImage changes both in one step.
struct StaticState {
  HFONT font = nullptr;
  HANDLE image = nullptr;
  UINT imageType = IMAGE_BITMAP;
};

using qctl::StyleOf;
// The low style bits hold one enumerated value, not separate flags, so they must be masked and
// compared with ==, never tested with &.
UINT TypeOf(HWND hwnd) { return StyleOf(hwnd) & SS_TYPEMASK; }

bool IsTextType(UINT t) {
  return t == SS_LEFT || t == SS_CENTER || t == SS_RIGHT || t == SS_SIMPLE || t == SS_LEFTNOWORDWRAP;
}

// Returns 0 x 0 when there is no image. For icons and cursors the system icon size goes in first
// and QGetIconSize is then handed the same SIZE. Bitmaps report the size stored in their BITMAP
// header.
SIZE ImageSize(const StaticState* s) {
  SIZE sz{0, 0};
  if (!s->image) return sz;
  if (s->imageType != IMAGE_BITMAP) {
    sz = {GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)};
    QGetIconSize(static_cast<HICON>(s->image), &sz);
  } else {
    BITMAP bm{};
    if (GetObject(s->image, sizeof bm, &bm)) sz = {bm.bmWidth, bm.bmHeight};
  }
  return sz;
}

// Icons and bitmaps size the control to the image unless asked not to.
void FitToImage(HWND hwnd, const StaticState* s) {
  DWORD style = StyleOf(hwnd);
  // SS_CENTERIMAGE and SS_REALSIZECONTROL both keep the size the control was given. Paint then
  // centres the image in it for the former.
  if (!s->image || (style & (SS_REALSIZECONTROL | SS_CENTERIMAGE))) return;
  SIZE sz = ImageSize(s);
  RECT wr, cr;
  GetWindowRect(hwnd, &wr);
  GetClientRect(hwnd, &cr);
  // The client rectangle starts at 0,0, so the difference is the thickness of the borders. A
  // window 104 wide with a client width of 100 has 4 extra, so a 32-pixel icon makes the window 36
  // wide.
  int extraW = (wr.right - wr.left) - cr.right, extraH = (wr.bottom - wr.top) - cr.bottom;
  SetWindowPos(hwnd, nullptr, 0, 0, sz.cx + extraW, sz.cy + extraH, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Swaps the image and hands the previous handle back rather than deleting it; STM_SETICON and
// STM_SETIMAGE pass it on to their sender. The type has to be stored before FitToImage runs,
// because ImageSize picks its way of measuring from it.
HANDLE SetImage(HWND hwnd, StaticState* s, UINT type, HANDLE image) {
  HANDLE old = s->image;
  s->image = image;
  s->imageType = type;
  FitToImage(hwnd, s);
  InvalidateRect(hwnd, nullptr, TRUE);
  return old;
}

void PaintText(HWND hwnd, HDC hdc, const RECT& rc) {
  DWORD style = StyleOf(hwnd);
  UINT type = style & SS_TYPEMASK;
  HBRUSH bg = qctl::CtlColor(hwnd, hdc, WM_CTLCOLORSTATIC);
  // SS_SIMPLE text is filled behind only when the parent supplied a brush; the other text types
  // are filled in either case.
  if (type != SS_SIMPLE || bg) FillRect(hdc, &rc, bg);
  std::string text = qctl::WindowText(hwnd);
  if (text.empty()) return;
  UINT fmt = DT_EXPANDTABS;
  switch (type) {
    case SS_CENTER: fmt |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: fmt |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP: fmt |= DT_SINGLELINE; break;
    default: fmt |= DT_WORDBREAK; break;
  }
  if (style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
  // On a text static this style means vertical centring. DT_VCENTER works only together with
  // DT_SINGLELINE, so word breaking goes: SS_CENTER ends up as DT_CENTER, DT_SINGLELINE and
  // DT_VCENTER, plus DT_EXPANDTABS.
  if (style & SS_CENTERIMAGE) fmt = (fmt & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  // The ellipsis styles are values of one field, so at most one case applies. Each forces a single
  // line, whatever wrapping the type chose above.
  switch (style & SS_ELLIPSISMASK) {
    case SS_ENDELLIPSIS: fmt = (fmt & ~DT_WORDBREAK) | DT_SINGLELINE | DT_END_ELLIPSIS; break;
    case SS_PATHELLIPSIS: fmt = (fmt & ~DT_WORDBREAK) | DT_SINGLELINE | DT_PATH_ELLIPSIS; break;
    case SS_WORDELLIPSIS: fmt = (fmt & ~DT_WORDBREAK) | DT_SINGLELINE | DT_WORD_ELLIPSIS; break;
  }
  SetBkMode(hdc, TRANSPARENT);
  RECT r = rc;
  if (IsWindowEnabled(hwnd)) {
    DrawText(hdc, text.c_str(), -1, &r, fmt);
  } else {
    // This comes after CtlColor, so disabled text is gray even if the parent set a text colour of
    // its own.
    SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    DrawText(hdc, text.c_str(), -1, &r, fmt);
  }
}

void Paint(HWND hwnd, HDC hdc, StaticState* s) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  UINT type = TypeOf(hwnd);
  // Selected before the switch for every type, so an owner-drawn static also hands its owner a DC
  // with the control's font. Cases must leave with break, not return, to reach the line that
  // restores the old font.
  HGDIOBJ oldFont = SelectObject(hdc, qctl::FontOr(s->font));
  switch (type) {
    case SS_ICON:
    case SS_BITMAP: {
      HBRUSH bg = qctl::CtlColor(hwnd, hdc, WM_CTLCOLORSTATIC);
      FillRect(hdc, &rc, bg);
      if (!s->image) break;
      SIZE sz = ImageSize(s);
      int x = 0, y = 0;
      if (StyleOf(hwnd) & SS_CENTERIMAGE) {
        // A 100-pixel client area and a 32-pixel icon give x = 34. An image larger than the client
        // area gives a negative offset and is cropped on both sides.
        x = (rc.right - sz.cx) / 2;
        y = (rc.bottom - sz.cy) / 2;
      }
      UINT kind = s->imageType == IMAGE_BITMAP ? DST_BITMAP : DST_ICON;  // cursors draw as icons
      DrawState(hdc, nullptr, nullptr, reinterpret_cast<LPARAM>(s->image), 0, x, y, sz.cx, sz.cy,
                kind | (IsWindowEnabled(hwnd) ? DSS_NORMAL : DSS_DISABLED));
      break;
    }
    case SS_BLACKRECT: FillRect(hdc, &rc, GetSysColorBrush(COLOR_3DDKSHADOW)); break;
    case SS_GRAYRECT: FillRect(hdc, &rc, GetSysColorBrush(COLOR_BTNSHADOW)); break;
    case SS_WHITERECT: FillRect(hdc, &rc, GetSysColorBrush(COLOR_BTNHIGHLIGHT)); break;
    case SS_BLACKFRAME: FrameRect(hdc, &rc, GetSysColorBrush(COLOR_3DDKSHADOW)); break;
    case SS_GRAYFRAME: FrameRect(hdc, &rc, GetSysColorBrush(COLOR_BTNSHADOW)); break;
    case SS_WHITEFRAME: FrameRect(hdc, &rc, GetSysColorBrush(COLOR_BTNHIGHLIGHT)); break;
    case SS_ETCHEDHORZ: DrawEdge(hdc, &rc, EDGE_ETCHED, BF_TOP); break;
    case SS_ETCHEDVERT: DrawEdge(hdc, &rc, EDGE_ETCHED, BF_LEFT); break;
    case SS_ETCHEDFRAME: DrawEdge(hdc, &rc, EDGE_ETCHED, BF_RECT); break;
    case SS_OWNERDRAW: {
      DRAWITEMSTRUCT dis{};
      dis.CtlType = ODT_STATIC;
      dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED;
      dis.hwndItem = hwnd;
      dis.hDC = hdc;
      dis.rcItem = rc;
      // The returned brush is not used here. The call lets the parent set the colours of the DC
      // before WM_DRAWITEM, and the owner paints its own background.
      qctl::CtlColor(hwnd, hdc, WM_CTLCOLORSTATIC);
      if (HWND parent = qctl::NotifyTarget(hwnd))
        SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
      break;
    }
    default:
      if (IsTextType(type)) PaintText(hwnd, hdc, rc);
      break;
  }
  SelectObject(hdc, oldFont);
}

LRESULT StaticProc(HWND hwnd, StaticState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      // The extended style is set during WM_NCCREATE, ahead of the first non-client size
      // calculation, so the client area already allows for the sunken edge.
      if (cs->style & SS_SUNKEN) SetWindowLong(hwnd, GWL_EXSTYLE, GetWindowLong(hwnd, GWL_EXSTYLE) | WS_EX_STATICEDGE);
      return DefWindowProc(hwnd, message, wParam, lParam);
    }
    case WM_CREATE: {
      // An icon or bitmap static names its image resource by its text.
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      UINT type = static_cast<DWORD>(cs->style) & SS_TYPEMASK;
      // The IS_INTRESOURCE test has to come before reading the first character: a resource ordinal
      // is a small number in a pointer, and following it would fault.
      bool named = cs->lpszName && (IS_INTRESOURCE(cs->lpszName) || cs->lpszName[0]);
      if (named && type == SS_ICON) {
        if (HICON icon = LoadIcon(cs->hInstance, cs->lpszName)) SetImage(hwnd, s, IMAGE_ICON, icon);
      } else if (named && type == SS_BITMAP) {
        if (HBITMAP bmp = LoadBitmap(cs->hInstance, cs->lpszName)) SetImage(hwnd, s, IMAGE_BITMAP, bmp);
      }
      return 0;
    }
    case WM_NCHITTEST:
      // HTTRANSPARENT makes the system look for another window under the point, so without
      // SS_NOTIFY the mouse messages below do not normally arrive.
      return (StyleOf(hwnd) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
      if (StyleOf(hwnd) & SS_NOTIFY) qctl::NotifyParent(hwnd, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDBLCLK:
      if (StyleOf(hwnd) & SS_NOTIFY) qctl::NotifyParent(hwnd, STN_DBLCLK);
      return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      if (StyleOf(hwnd) & SS_NOTIFY) qctl::NotifyParent(hwnd, wParam ? STN_ENABLE : STN_DISABLE);
      return 0;
    case WM_SETFONT:
    case WM_GETFONT:
      return qctl::FontMessages(hwnd, &s->font, message, wParam, lParam);
    case WM_SETTEXT: {
      UINT type = TypeOf(hwnd);
      if (type == SS_ICON || type == SS_BITMAP) {
        auto* name = reinterpret_cast<LPCSTR>(lParam);
        if (name && (IS_INTRESOURCE(name) || name[0])) {
          HINSTANCE inst = reinterpret_cast<HINSTANCE>(GetWindowLongPtr(hwnd, GWLP_HINSTANCE));
          if (type == SS_ICON) {
            if (HICON icon = LoadIcon(inst, name)) SetImage(hwnd, s, IMAGE_ICON, icon);
          } else if (HBITMAP bmp = LoadBitmap(inst, name)) {
            SetImage(hwnd, s, IMAGE_BITMAP, bmp);
          }
        }
        // An ordinal is not a string and must not reach DefWindowProc, which would read it as one.
        // A null name also counts as an ordinal, so it ends here with text and image unchanged.
        // Real names go on and become the window text too.
        if (IS_INTRESOURCE(name)) return TRUE;
      }
      LRESULT r = DefWindowProc(hwnd, message, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
    case WM_ERASEBKGND:
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return qctl::PaintMessages(hwnd, message, wParam, [&](HDC hdc) { Paint(hwnd, hdc, s); });
    case STM_SETICON: return reinterpret_cast<LRESULT>(SetImage(hwnd, s, IMAGE_ICON, reinterpret_cast<HANDLE>(wParam)));
    case STM_GETICON: return s->imageType == IMAGE_ICON ? reinterpret_cast<LRESULT>(s->image) : 0;
    case STM_SETIMAGE:
      // Other types are refused because imageType decides whether the handle is treated as a
      // bitmap or as an icon when measured and drawn.
      if (wParam != IMAGE_BITMAP && wParam != IMAGE_ICON && wParam != IMAGE_CURSOR) return 0;
      return reinterpret_cast<LRESULT>(SetImage(hwnd, s, static_cast<UINT>(wParam), reinterpret_cast<HANDLE>(lParam)));
    // The handle is given out only when the type asked for matches the one stored, so a caller
    // never gets a bitmap in place of an icon.
    case STM_GETIMAGE: return s->imageType == wParam ? reinterpret_cast<LRESULT>(s->image) : 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// The class is registered as a side effect of initialising this constant. CS_DBLCLKS is needed for
// STN_DBLCLK: without it the system sends a second button-down instead of WM_LBUTTONDBLCLK.
[[maybe_unused]] const ATOM registeredStatic =
    qctl::RegisterControlClass(WC_STATIC, qctl::StateProc<StaticState, StaticProc>, CS_DBLCLKS, IDC_ARROW);

}  // namespace
