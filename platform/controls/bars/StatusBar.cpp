// The "msctls_statusbar32" class: a bar along the bottom (or, with CCS_TOP, the top) of its
// parent, split into parts that each show a text and an icon, sunken, raised (SBT_POPOUT),
// flat (SBT_NOBORDERS) or drawn by the parent (SBT_OWNERDRAW, as WM_DRAWITEM). Simple mode
// shows one text across the whole bar instead of the parts. With SBARS_SIZEGRIP the bottom
// right corner carries a size grip that sizes the top-level window. The bar places itself
// in its parent when it is made and whenever it is sent WM_SIZE.
#include <algorithm>
#include <vector>

#include "platform/controls/basic/ControlUtil.h"

namespace {

// Holds the parts and the simple text, lays them out from the client width and paints them with
// GDI. StatusBarProc stores what the SB_ messages bring and invalidates the bar, and Paint later
// walks the parts through PartRect, which also serves mouse hits and SB_GETRECT. PartAt resolves
// an index for nearly every message that reads or changes a part. Place alone sets the window's
// size, so a change of font or minimum height shows after the next WM_SIZE.
constexpr int kMaxParts = 256;
constexpr int kBorderV = 2;  // above and below the parts
constexpr int kGap = 2;      // between parts

struct Part {
  int right = -1;  // client x of the right edge; -1: to the end of the bar
  std::string text;
  UINT type = 0;   // SBT_* drawing type
  // Set only by SB_SETTEXT with SBT_OWNERDRAW; it comes back in WM_DRAWITEM, in mouse
  // notifications and as the answer to SB_GETTEXT.
  LPARAM data = 0; // the owner's value of an owner-drawn part
  // Stored and drawn but never destroyed here, so the caller must keep the handle valid while it
  // is set.
  HICON icon = nullptr;
  std::string tip;
};

struct StatusState {
  // Never empty: it starts with one part and SB_SETPARTS refuses a count below 1. WM_SETTEXT and
  // WM_GETTEXT rely on this when they use parts[0] unchecked.
  std::vector<Part> parts = std::vector<Part>(1);
  Part simplePart;
  bool simple = false;
  COLORREF bk = CLR_DEFAULT;
  int minHeight = 0;
  HFONT font = nullptr;
  // True while Place is resizing the window, to stop it from calling itself.
  bool placing = false;
};

using qctl::StyleOf;

HFONT FontOf(const StatusState* s) {
  return qctl::FontOr(s->font ? s->font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
}

bool HasGrip(HWND hwnd) {
  if (!(StyleOf(hwnd) & SBARS_SIZEGRIP)) return false;
  // A grip is only useful, and only drawn, when the bar sits at the bottom.
  return (StyleOf(hwnd) & (CCS_TOP | CCS_BOTTOM)) != CCS_TOP;
}

// Window height, not client height. With text 13 high, small icons of 16 and no minimum, the
// client part is 16 + 4 + 2 = 22. The difference between window and client height is then added,
// so a border does not eat into the parts.
int BarHeight(HWND hwnd, const StatusState* s) {
  int text = std::max<int>(qctl::TextMetricsOf(hwnd, FontOf(s)).tmHeight, GetSystemMetrics(SM_CYSMICON));
  int h = std::max(text, s->minHeight) + 2 * kBorderV + 2;
  RECT wr, cr;
  GetWindowRect(hwnd, &wr);
  GetClientRect(hwnd, &cr);
  return h + (wr.bottom - wr.top) - cr.bottom;
}

// Puts the bar along the parent's bottom (or top) edge across its whole width.
void Place(HWND hwnd, StatusState* s) {
  DWORD style = StyleOf(hwnd);
  HWND parent = GetParent(hwnd);
  // SetWindowPos below sends WM_SIZE to the bar itself, which leads back here; the placing flag
  // ends that recursion.
  if (!parent || (style & CCS_NORESIZE) || s->placing) return;
  RECT pr, wr;
  GetClientRect(parent, &pr);
  GetWindowRect(hwnd, &wr);
  // The window rectangle is in screen coordinates, while SetWindowPos wants a child's position
  // relative to its parent.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&wr), 2);
  int h = BarHeight(hwnd, s);
  int y = (style & (CCS_TOP | CCS_BOTTOM)) == CCS_TOP ? 0 : pr.bottom - h;
  // Keeps the bar at its present height in the parent, but width and bar height are still updated.
  if (style & CCS_NOPARENTALIGN) y = wr.top;
  s->placing = true;
  SetWindowPos(hwnd, nullptr, 0, y, pr.right, h, SWP_NOZORDER | SWP_NOACTIVATE);
  s->placing = false;
}

// Each part runs from the previous right edge plus the gap to its own edge. Edges 100, 200 and -1
// in a bar 300 wide give 0 to 100, 102 to 200 and 202 to 300. In simple mode the index is ignored,
// and SB_GETRECT counts on that.
RECT PartRect(HWND hwnd, const StatusState* s, int i) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  if (s->simple) return RECT{0, kBorderV, rc.right, rc.bottom};
  // A part that follows one reaching the end of the bar starts at the right edge and so comes out
  // empty.
  int left = i == 0 ? 0 : (s->parts[i - 1].right < 0 ? rc.right : s->parts[i - 1].right + kGap);
  int right = s->parts[i].right < 0 ? rc.right : s->parts[i].right;
  // Both edges are cut to the bar. At a width of 150 the second part becomes 102 to 150 and the
  // third is empty.
  return RECT{std::min<int>(left, rc.right), kBorderV, std::min<int>(right, rc.right), rc.bottom};
}

// SB_SIMPLEID works in either mode, so the simple text can be set before simple mode is switched
// on. The pointer is good only until SB_SETPARTS resizes the vector.
Part* PartAt(StatusState* s, int index) {
  if (index == SB_SIMPLEID) return &s->simplePart;
  if (index < 0 || index >= static_cast<int>(s->parts.size())) return nullptr;
  return &s->parts[index];
}

// The part's text as SB_GETTEXT sees it: the owner's value stands in for an owner-drawn one.
LRESULT TextAnswer(const Part& p) {
  if (p.type & SBT_OWNERDRAW) return p.data;
  // Length in the low word, drawing type in the high word. The length is capped because 65536
  // would wrap to 0 in 16 bits.
  return MAKELONG(static_cast<WORD>(std::min<size_t>(p.text.size(), 0xFFFF)), static_cast<WORD>(p.type));
}

RECT GripRect(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  int side = std::min<int>(rc.bottom, GetSystemMetrics(SM_CXVSCROLL));
  return RECT{rc.right - side, rc.bottom - side, rc.right, rc.bottom};
}

// Draws the edge first, then either hands the inside to the parent or draws icon and text itself.
// Parts squeezed to nothing by PartRect or the grip are skipped here.
void PaintPart(HWND hwnd, HDC hdc, StatusState* s, const Part& p, RECT r, UINT index) {
  if (r.right <= r.left) return;
  if (!(p.type & SBT_NOBORDERS)) {
    RECT e = r;
    DrawEdge(hdc, &e, (p.type & SBT_POPOUT) ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
  }
  RECT in{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  if (p.type & SBT_OWNERDRAW) {
    DRAWITEMSTRUCT di{};
    di.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    di.itemID = index;
    di.itemAction = ODA_DRAWENTIRE;
    di.hwndItem = hwnd;
    di.hDC = hdc;
    di.rcItem = in;
    di.itemData = static_cast<ULONG_PTR>(p.data);
    if (HWND target = qctl::NotifyTarget(hwnd)) SendMessage(target, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
    // The owner-drawn path leaves before the clip region is created, so there is nothing to
    // restore or free.
    return;
  }
  HRGN clip = CreateRectRgn(in.left, in.top, in.right, in.bottom);
  // Keeps a long text or an icon taller than the bar off the edge and the neighbouring parts. The
  // DC holds its own copy of the region, which is why the original can be deleted at the end.
  SelectClipRgn(hdc, clip);
  RECT tr{in.left + 2, in.top, in.right - 2, in.bottom};
  if (p.icon) {
    int cx = GetSystemMetrics(SM_CXSMICON), cy = GetSystemMetrics(SM_CYSMICON);
    DrawIconEx(hdc, tr.left, (in.top + in.bottom - cy) / 2, p.icon, cx, cy, 0, nullptr, DI_NORMAL);
    tr.left += cx + 2;
  }
  // Tabs split the text into a left, a centred and a right-aligned piece.
  std::string pieces[3];
  if (p.type & SBT_NOTABPARSING) {
    pieces[0] = p.text;
  } else {
    size_t at = 0;
    for (int k = 0; k < 3; ++k) {
      // No tab is looked for in the third piece, so further tabs stay in it: "a\tb\tc\td" gives
      // "a", "b" and "c\td". A text that starts with one tab is centred.
      size_t tab = k < 2 ? p.text.find('\t', at) : std::string::npos;
      pieces[k] = p.text.substr(at, tab == std::string::npos ? std::string::npos : tab - at);
      if (tab == std::string::npos) break;
      at = tab + 1;
    }
  }
  HGDIOBJ old = SelectObject(hdc, FontOf(s));
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
  const UINT align[3] = {DT_LEFT, DT_CENTER, DT_RIGHT};
  for (int k = 0; k < 3; ++k) {
    if (pieces[k].empty()) continue;
    // Every piece gets the full text area and is placed by its alignment alone, so long pieces can
    // overlap.
    RECT t = tr;
    DrawText(hdc, pieces[k].c_str(), static_cast<int>(pieces[k].size()), &t,
             align[k] | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  SelectObject(hdc, old);
  SelectClipRgn(hdc, nullptr);
  DeleteObject(clip);
}

void Paint(HWND hwnd, HDC hdc, StatusState* s) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  HBRUSH bk = CreateSolidBrush(s->bk != CLR_DEFAULT ? s->bk : GetSysColor(COLOR_3DFACE));
  FillRect(hdc, &rc, bk);
  DeleteObject(bk);
  if (s->simple) {
    PaintPart(hwnd, hdc, s, s->simplePart, PartRect(hwnd, s, 0), SB_SIMPLEID);
  } else {
    for (size_t i = 0; i < s->parts.size(); ++i) {
      RECT r = PartRect(hwnd, s, static_cast<int>(i));
      // The grip keeps its corner free of the last part's edge.
      if (HasGrip(hwnd) && r.right > GripRect(hwnd).left) r.right = std::max<int>(r.left, GripRect(hwnd).left);
      PaintPart(hwnd, hdc, s, s->parts[i], r, static_cast<UINT>(i));
    }
  }
  // Painted last so that it stays on top, also over the simple text, which is not shortened for
  // it.
  if (HasGrip(hwnd)) CClassicLook::SizeGrip(hdc, GripRect(hwnd));
}

// Compares x only. Right edges are exclusive and the gap belongs to no part, so with parts 0 to
// 100 and 102 to 200, x = 100 or 101 gives -1.
int PartAtPoint(HWND hwnd, StatusState* s, POINT p) {
  if (s->simple) return SB_SIMPLEID;
  for (size_t i = 0; i < s->parts.size(); ++i) {
    RECT r = PartRect(hwnd, s, static_cast<int>(i));
    if (p.x >= r.left && p.x < r.right) return static_cast<int>(i);
  }
  return -1;
}

void MouseNotify(HWND hwnd, StatusState* s, LPARAM lParam, UINT code) {
  NMMOUSE nm{};
  nm.pt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  int part = PartAtPoint(hwnd, s, nm.pt);
  nm.dwItemSpec = static_cast<DWORD_PTR>(part < 0 ? -1 : part);
  // For a click outside the parts PartAt returns null and dwItemData stays 0.
  if (Part* p = PartAt(s, part)) nm.dwItemData = static_cast<DWORD_PTR>(p->data);
  qctl::NotifyParentNm(hwnd, &nm.hdr, code);
}

LRESULT StatusBarProc(HWND hwnd, StatusState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      // The window title given at creation becomes the text of the first part.
      if (cs && cs->lpszName) s->parts[0].text = cs->lpszName;
      Place(hwnd, s);
      return 0;
    }
    case WM_ERASEBKGND:
    case WM_PAINT:
      return qctl::PaintMessages(hwnd, message, wParam, [&](HDC hdc) { Paint(hwnd, hdc, s); });
    case WM_SIZE:
      // The parent forwards its own WM_SIZE here; the bar follows the parent's new size.
      Place(hwnd, s);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETFONT:
    case WM_GETFONT:
      return qctl::FontMessages(hwnd, &s->font, message, wParam, lParam);
    case WM_SETTEXT:
      s->parts[0].text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      s->parts[0].type = 0;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(s->parts[0].text.size());
    case WM_GETTEXT: {
      if (!lParam || wParam == 0) return 0;
      // Leaves room for the terminator: "Ready" with a buffer of 4 is copied as "Rea" and 3 is
      // returned. The test above for a zero size keeps wParam - 1 from wrapping.
      size_t n = std::min<size_t>(s->parts[0].text.size(), wParam - 1);
      memcpy(reinterpret_cast<char*>(lParam), s->parts[0].text.data(), n);
      reinterpret_cast<char*>(lParam)[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_NCHITTEST: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ScreenToClient(hwnd, &p);
      RECT g = GripRect(hwnd);
      HWND top = GetAncestor(hwnd, GA_ROOT);
      // The grip is live only where the top-level window can really be sized, that is with a
      // sizing frame and not maximised. HTBOTTOMRIGHT also gives the mouse its sizing cursor and
      // leads to WM_NCLBUTTONDOWN below.
      if (HasGrip(hwnd) && PtInRect(&g, p) && top && (GetWindowLong(top, GWL_STYLE) & WS_THICKFRAME) &&
          !IsZoomed(top))
        return HTBOTTOMRIGHT;
      return HTCLIENT;
    }
    case WM_NCLBUTTONDOWN:
      if (wParam == HTBOTTOMRIGHT) {
        // The grip sizes the top-level window, as its own corner would.
        SendMessage(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_SIZE + 8, lParam);
        return 0;
      }
      return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_LBUTTONUP: MouseNotify(hwnd, s, lParam, NM_CLICK); return 0;
    case WM_RBUTTONUP: MouseNotify(hwnd, s, lParam, NM_RCLICK); return 0;
    case WM_LBUTTONDBLCLK: MouseNotify(hwnd, s, lParam, NM_DBLCLK); return 0;
    case WM_RBUTTONDBLCLK: MouseNotify(hwnd, s, lParam, NM_RDBLCLK); return 0;

    case SB_SETPARTS: {
      int n = static_cast<int>(wParam);
      auto* rights = reinterpret_cast<const int*>(lParam);
      if (n <= 0 || n > kMaxParts || !rights) return FALSE;
      // Parts that remain keep their text, type and icon; those cut off lose them, and new ones
      // start empty.
      s->parts.resize(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) s->parts[i].right = rights[i];
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case SB_GETPARTS: {
      auto* rights = reinterpret_cast<int*>(lParam);
      if (rights)
        for (size_t i = 0; i < s->parts.size() && i < wParam; ++i) rights[i] = s->parts[i].right;
      // Answers with the full count however few edges were copied, so a caller can ask for the
      // count first and fetch the edges afterwards.
      return static_cast<LRESULT>(s->parts.size());
    }
    case SB_GETBORDERS: {
      auto* b = reinterpret_cast<int*>(lParam);
      if (!b) return FALSE;
      b[0] = 0, b[1] = kBorderV, b[2] = kGap;
      return TRUE;
    }
    case SB_SETMINHEIGHT:
      // Only stored; the caller sends WM_SIZE to make the bar take the new height.
      s->minHeight = std::max(0, static_cast<int>(wParam));
      return 0;
    case SB_SETTEXT: {
      // The low byte of wParam is the part and the next byte its type: 0x0201 sets part 1 with
      // SBT_POPOUT.
      Part* p = PartAt(s, LOBYTE(wParam));
      if (!p) return FALSE;
      p->type = static_cast<UINT>(wParam & 0xFF00);
      if (p->type & SBT_OWNERDRAW) {
        p->data = lParam;
        p->text.clear();
      } else {
        p->data = 0;
        p->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case SB_GETTEXT: {
      Part* p = PartAt(s, static_cast<int>(wParam));
      if (!p) return 0;
      // The message carries no buffer size, so the caller's buffer must hold the text and its
      // terminator; SB_GETTEXTLENGTH gives the length beforehand.
      if (lParam && !(p->type & SBT_OWNERDRAW)) memcpy(reinterpret_cast<char*>(lParam), p->text.c_str(), p->text.size() + 1);
      return TextAnswer(*p);
    }
    case SB_GETTEXTLENGTH: {
      Part* p = PartAt(s, static_cast<int>(wParam));
      if (!p) return 0;
      return MAKELONG(static_cast<WORD>(std::min<size_t>(p->text.size(), 0xFFFF)), static_cast<WORD>(p->type));
    }
    case SB_SIMPLE: {
      bool simple = wParam != 0;
      // Setting the mode it already has neither repaints nor notifies the parent.
      if (simple == s->simple) return 0;
      s->simple = simple;
      InvalidateRect(hwnd, nullptr, TRUE);
      NMHDR nm{};
      qctl::NotifyParentNm(hwnd, &nm, SBN_SIMPLEMODECHANGE);
      return 0;
    }
    case SB_ISSIMPLE: return s->simple;
    case SB_GETRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      int i = static_cast<int>(wParam);
      if (!r || (!s->simple && (i < 0 || i >= static_cast<int>(s->parts.size())))) return FALSE;
      *r = PartRect(hwnd, s, s->simple ? 0 : i);
      return TRUE;
    }
    case SB_SETICON: {
      // A -1 also means the simple part. The cast to int recognises it whether or not the caller
      // widened it to 64 bits with its sign.
      Part* p = PartAt(s, static_cast<int>(static_cast<int>(wParam) == -1 ? SB_SIMPLEID : wParam));
      if (!p) return FALSE;
      p->icon = reinterpret_cast<HICON>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case SB_GETICON: {
      Part* p = PartAt(s, static_cast<int>(static_cast<int>(wParam) == -1 ? SB_SIMPLEID : wParam));
      return p ? reinterpret_cast<LRESULT>(p->icon) : 0;
    }
    case SB_SETTIPTEXT: {
      if (Part* p = PartAt(s, static_cast<int>(wParam))) p->tip = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      return 0;
    }
    case SB_GETTIPTEXT: {
      Part* p = PartAt(s, LOWORD(wParam));
      // The high word is the buffer size with the terminator included. An unknown part yields an
      // empty string, so the buffer is terminated whenever it has room.
      size_t room = HIWORD(wParam);
      auto* out = reinterpret_cast<char*>(lParam);
      if (!out || room == 0) return 0;
      size_t n = p ? std::min(p->tip.size(), room - 1) : 0;
      if (n) memcpy(out, p->tip.data(), n);
      out[n] = 0;
      return 0;
    }
    case SB_SETBKCOLOR: {
      COLORREF old = s->bk;
      // CLR_DEFAULT brings back the system face colour, which Paint looks up each time it draws.
      s->bk = static_cast<COLORREF>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// CS_HREDRAW and CS_VREDRAW repaint the whole bar on a size change, as the last part's edge and
// the grip move with the right border.
[[maybe_unused]] const ATOM registeredStatusBar =
    qctl::RegisterControlClass(STATUSCLASSNAME, qctl::StateProc<StatusState, StatusBarProc>, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, IDC_ARROW);

}  // namespace
