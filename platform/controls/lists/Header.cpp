// The "SysHeader32" class: a row of column buttons. Items are kept by index; the order array
// says where each one is shown. A click on a button reports HDN_ITEMCLICK, dragging a divider
// resizes the item on its left (HDN_BEGINTRACK, HDN_TRACK or live changes, HDN_ENDTRACK), and
// with HDS_DRAGDROP a button can be dragged to another place (HDN_BEGINDRAG, HDN_ENDDRAG).
#include <algorithm>

#include "platform/controls/basic/ControlUtil.h"
#include "platform/gdi/ClassicLook.h"

namespace {

// Keeps a row of column headings, paints them and turns mouse input into notifications to the
// parent. HeaderProc answers the HDM_ requests from the item and order vectors and hands mouse
// messages to ButtonDown, MouseMove and EndMouse. Those three carry one gesture through the mode
// in HeaderState: a press may become a drag, a divider starts tracking directly, and EndMouse
// finishes or cancels whichever is under way. Positions are not stored; ItemRect, HitTest and
// Paint add up the widths in display order. The parent can refuse several steps and may destroy
// the window while answering, hence the IsWindow tests after notifications.
constexpr int kDividerZone = 4;  // pixels either side of a divider that grab it
constexpr int kTextMargin = 6;

struct HeaderItem {
  // May be stored negative; the layout code counts such a width as 0.
  int cxy = 0;
  std::string text;
  // When set, `text` stays empty and TextOf asks the parent each time the text is needed.
  bool callbackText = false;
  HBITMAP hbm = nullptr;
  int fmt = HDF_LEFT | HDF_STRING;
  LPARAM lParam = 0;
  int image = -1;
};

// Between messages `order` holds each item index exactly once, so both vectors have the same
// length. Inserting, deleting and reordering must keep this, since positions in `order` are used
// to index `items` without a check.
struct HeaderState {
  std::vector<HeaderItem> items;
  std::vector<int> order;  // order[position] = item index
  HFONT font = nullptr;
  HIMAGELIST images = nullptr;
  int height = 0;          // measured from the font; 0 until measured
  int bitmapMargin = 3;
  // Mouse: a pressed button, a divider being dragged, or a button being moved.
  enum class Mode { kNone, kPressed, kTracking, kDragging } mode = Mode::kNone;
  int item = -1;           // the pressed, tracked or dragged item
  bool inside = false;     // the mouse is still on the pressed button
  // Client position of the press; both the drag threshold and the moved button's offset are
  // measured from it.
  POINT downAt{};
  // The width when tracking began, put back when the tracking is cancelled.
  int startWidth = 0;
  int dragX = 0;           // where a moved button is drawn
  int dropOrder = -1;      // the position a moved button would take
};

using qctl::StyleOf;
int Count(const HeaderState* s) { return static_cast<int>(s->items.size()); }

// The height is cached until WM_SETFONT sets it back to 0. A font 12 pixels high gives 19.
int Measure(HWND hwnd, HeaderState* s) {
  if (s->height) return s->height;
  s->height = qctl::TextMetricsOf(hwnd, s->font).tmHeight + 7;
  return s->height;
}

// Left edge of each item, by index, laid out in display order.
RECT ItemRect(HWND hwnd, const HeaderState* s, int index) {
  RECT client;
  GetClientRect(hwnd, &client);
  int x = 0;
  for (int idx : s->order) {
    int w = std::max(0, s->items[idx].cxy);
    if (idx == index) return RECT{x, 0, x + w, client.bottom};
    x += w;
  }
  // An index that is not in the order gets an empty rectangle.
  return RECT{0, 0, 0, 0};
}

// The reverse of order[position]: finds the position at which an item is shown, or -1.
int OrderOf(const HeaderState* s, int index) {
  auto it = std::find(s->order.begin(), s->order.end(), index);
  return it == s->order.end() ? -1 : static_cast<int>(it - s->order.begin());
}

// Hit test in client coordinates; a divider belongs to the item on its left.
int HitTest(HWND hwnd, const HeaderState* s, POINT pt, UINT* flags) {
  RECT client;
  GetClientRect(hwnd, &client);
  *flags = 0;
  // Flags for two sides can combine, as above and to the left; outside the client area no item is
  // hit.
  if (pt.y < 0) *flags |= HHT_ABOVE;
  if (pt.y >= client.bottom) *flags |= HHT_BELOW;
  if (pt.x < 0) *flags |= HHT_TOLEFT;
  if (pt.x >= client.right) *flags |= HHT_TORIGHT;
  if (*flags) return -1;
  // Dividers first, from the right, so that a zero-width item can still be widened.
  int x = 0;
  std::vector<int> rights;
  // Right edges by position. Widths 50, 0 and 30 give 50, 50 and 80; at x = 52 the search from the
  // right misses 80 and then meets the zero-width item's 50, so that item is the one grabbed, not
  // the first.
  for (int idx : s->order) rights.push_back(x += std::max(0, s->items[idx].cxy));
  for (int pos = Count(s) - 1; pos >= 0; --pos) {
    if (std::abs(pt.x - rights[pos]) <= kDividerZone) {
      *flags = HHT_ONDIVIDER;
      return s->order[pos];
    }
  }
  for (int pos = 0; pos < Count(s); ++pos) {
    int left = rights[pos] - std::max(0, s->items[s->order[pos]].cxy);
    // The left edge belongs to the button and the right edge to the next one, so neighbours do not
    // overlap.
    if (pt.x >= left && pt.x < rights[pos]) {
      *flags = HHT_ONHEADER;
      return s->order[pos];
    }
  }
  *flags = HHT_NOWHERE;
  return -1;
}

// Returns the parent's answer; the callers that ask for permission read nonzero as a refusal.
// `pitem` points at the caller's own structure, so what the parent writes there is visible to the
// caller afterwards.
LRESULT Notify(HWND hwnd, UINT code, int item, HDITEM* pitem, int button = 0) {
  NMHEADER nm{};
  nm.iItem = item;
  nm.iButton = button;
  nm.pitem = pitem;
  return qctl::NotifyParentNm(hwnd, &nm.hdr, code);
}

// For callback text the parent may fill the buffer or point pszText at a string of its own; either
// way at most 259 bytes are copied out. The result is empty if the window is gone or the parent
// gave no usable pointer.
std::string TextOf(HWND hwnd, HeaderState* s, int index) {
  HeaderItem& it = s->items[index];
  if (!it.callbackText) return it.text;
  char buf[260] = "";
  HDITEM hi{};
  hi.mask = HDI_TEXT;
  hi.pszText = buf;
  hi.cchTextMax = sizeof buf;
  hi.lParam = it.lParam;
  Notify(hwnd, HDN_GETDISPINFO, index, &hi);
  if (!IsWindow(hwnd) || !hi.pszText || hi.pszText == LPSTR_TEXTCALLBACK) return {};
  return std::string(hi.pszText, strnlen(hi.pszText, 259));
}

// ---- Items ----

void Apply(HeaderItem& it, const HDITEM& hi) {
  // Only fields named in the mask change, the others keep their values. HDI_ORDER is left to the
  // callers, because the position lives in the order vector and not in the item.
  if (hi.mask & HDI_WIDTH) it.cxy = hi.cxy;
  if (hi.mask & HDI_TEXT) {
    // LPSTR_TEXTCALLBACK is a marker and not an address to read, so it is tested before the text
    // is copied. A null pointer clears the text.
    it.callbackText = hi.pszText == LPSTR_TEXTCALLBACK;
    it.text = (hi.pszText && !it.callbackText) ? hi.pszText : "";
  }
  if (hi.mask & HDI_FORMAT) it.fmt = hi.fmt;
  if (hi.mask & HDI_LPARAM) it.lParam = hi.lParam;
  if (hi.mask & HDI_BITMAP) it.hbm = hi.hbm;
  if (hi.mask & HDI_IMAGE) it.image = hi.iImage;
}

// `order` is the position counted after the item has been taken out: moving item 0 to 2 in {0, 1,
// 2} leaves {1, 2} and then gives {1, 2, 0}. There must be at least one item, or the clamp's range
// would be reversed.
void MoveToOrder(HeaderState* s, int index, int order) {
  order = std::clamp(order, 0, Count(s) - 1);
  std::erase(s->order, index);
  s->order.insert(s->order.begin() + order, index);
}

// An index past the end appends; a negative one fails with -1.
int InsertItem(HWND hwnd, HeaderState* s, int index, const HDITEM* hi) {
  if (!hi || index < 0) return -1;
  index = std::min(index, Count(s));
  HeaderItem it;
  Apply(it, *hi);
  s->items.insert(s->items.begin() + index, it);
  // Existing entries are renumbered before the new one goes in, or it would be shifted too.
  // Inserting index 1 into order {1, 0} first makes {2, 0}; without HDI_ORDER the new item then
  // goes to position 1, giving {2, 1, 0}.
  for (int& o : s->order)
    if (o >= index) ++o;
  int order = (hi->mask & HDI_ORDER) && hi->iOrder >= 0 ? std::min(hi->iOrder, Count(s) - 1) : index;
  order = std::min(order, static_cast<int>(s->order.size()));
  s->order.insert(s->order.begin() + order, index);
  InvalidateRect(hwnd, nullptr, TRUE);
  return index;
}

BOOL DeleteItem(HWND hwnd, HeaderState* s, int index) {
  if (index < 0 || index >= Count(s)) return FALSE;
  s->items.erase(s->items.begin() + index);
  // The entry is removed before the higher ones are lowered; the other way round, the following
  // item would take the same index and be erased as well. Deleting 0 from {2, 0, 1} leaves {2, 1}
  // and then {1, 0}.
  std::erase(s->order, index);
  for (int& o : s->order)
    if (o > index) --o;
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

// Fills only the fields asked for in the mask; the mask itself is not changed.
BOOL GetItem(HWND hwnd, HeaderState* s, int index, HDITEM* hi) {
  if (!hi || index < 0 || index >= Count(s)) return FALSE;
  const HeaderItem& it = s->items[index];
  if (hi->mask & HDI_WIDTH) hi->cxy = it.cxy;
  if (hi->mask & HDI_FORMAT) hi->fmt = it.fmt;
  if (hi->mask & HDI_LPARAM) hi->lParam = it.lParam;
  if (hi->mask & HDI_BITMAP) hi->hbm = it.hbm;
  if (hi->mask & HDI_IMAGE) hi->iImage = it.image;
  if (hi->mask & HDI_ORDER) hi->iOrder = OrderOf(s, index);
  if ((hi->mask & HDI_TEXT) && hi->pszText && hi->pszText != LPSTR_TEXTCALLBACK && hi->cchTextMax > 0) {
    if (it.callbackText) {
      // No text is copied for a callback item: the caller's pointer is replaced by the marker and
      // its buffer stays as it was.
      hi->pszText = LPSTR_TEXTCALLBACK;
    } else {
      // One byte of the caller's buffer is kept for the terminating null, so a buffer of 1
      // receives an empty string.
      size_t n = std::min(it.text.size(), static_cast<size_t>(hi->cchTextMax - 1));
      n = qctl::CharStart(it.text, n);
      memcpy(hi->pszText, it.text.data(), n);
      hi->pszText[n] = '\0';
    }
  }
  (void)hwnd;
  return TRUE;
}

BOOL SetItem(HWND hwnd, HeaderState* s, int index, const HDITEM* hi) {
  if (!hi || index < 0 || index >= Count(s)) return FALSE;
  HDITEM copy = *hi;
  // The parent sees a copy and can refuse the change by answering nonzero. What is applied below
  // is the caller's original, so edits the parent makes to the copy do not reach the item.
  if (Notify(hwnd, HDN_ITEMCHANGING, index, &copy)) return FALSE;
  if (!IsWindow(hwnd)) return FALSE;
  Apply(s->items[index], *hi);
  // The order is changed before HDN_ITEMCHANGED goes out, so a parent that asks for positions then
  // gets the new ones.
  if (hi->mask & HDI_ORDER) MoveToOrder(s, index, hi->iOrder);
  Notify(hwnd, HDN_ITEMCHANGED, index, &copy);
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

// ---- Painting ----

void PaintItem(HWND hwnd, HDC hdc, HeaderState* s, int index, RECT r, bool pressed) {
  const HeaderItem& it = s->items[index];
  // An owner-drawn item is left wholly to the parent, including its background and edges; nothing
  // below runs for it.
  if (it.fmt & HDF_OWNERDRAW) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_HEADER;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    dis.itemID = static_cast<UINT>(index);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = pressed ? ODS_SELECTED : 0;
    dis.hwndItem = hwnd;
    dis.hDC = hdc;
    dis.rcItem = r;
    dis.itemData = static_cast<ULONG_PTR>(it.lParam);
    if (HWND parent = qctl::NotifyTarget(hwnd)) SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  DWORD style = StyleOf(hwnd);
  if (style & HDS_FLAT) {
    FillRect(hdc, &r, GetSysColorBrush(COLOR_3DFACE));
    RECT e = r;
    DrawEdge(hdc, &e, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  } else if (pressed) {
    FillRect(hdc, &r, GetSysColorBrush(COLOR_3DFACE));
    RECT e = r;
    DrawEdge(hdc, &e, BDR_SUNKENOUTER, BF_RECT | BF_FLAT);
  } else {
    CClassicLook::PushButton(hdc, r, false, false);
  }
  RECT tr{r.left + kTextMargin, r.top + 1, r.right - kTextMargin, r.bottom - 1};
  // The content of a pressed button moves one pixel right and down with it.
  if (pressed) OffsetRect(&tr, 1, 1);
  // The image sits before the text; the sort arrow after it, at the right.
  if ((it.fmt & HDF_IMAGE) && s->images && it.image >= 0) {
    int cx = 0, cy = 0;
    ImageList_GetIconSize(s->images, &cx, &cy);
    // An image that would not leave room for text is left out, and the text then starts at the
    // margin.
    if (tr.right - tr.left > cx) {
      ImageList_Draw(s->images, it.image, hdc, tr.left, (tr.top + tr.bottom - cy) / 2, ILD_TRANSPARENT);
      tr.left += cx + s->bitmapMargin;
    }
  }
  bool sort = (it.fmt & (HDF_SORTUP | HDF_SORTDOWN)) != 0;
  if (sort && tr.right - tr.left > 16) {
    // With tr.right at 100 the arrow takes 91 to 100 and the text then ends at 87, which leaves a
    // gap of 4 pixels.
    RECT ar{tr.right - 9, (tr.top + tr.bottom) / 2 - 4, tr.right, (tr.top + tr.bottom) / 2 + 4};
    CClassicLook::ArrowGlyph(hdc, ar, (it.fmt & HDF_SORTUP) ? CClassicLook::kUp : CClassicLook::kDown,
                             GetSysColor(COLOR_BTNSHADOW));
    tr.right -= 13;
  }
  // Text without HDF_STRING is still drawn when the item has some or is a callback item.
  if (it.fmt & HDF_STRING || it.callbackText || !it.text.empty()) {
    std::string text = TextOf(hwnd, s, index);
    UINT align = (it.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT ? DT_RIGHT : (it.fmt & HDF_JUSTIFYMASK) == HDF_CENTER ? DT_CENTER : DT_LEFT;
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
    // DT_NOPREFIX shows an ampersand as it is instead of underlining the next letter.
    DrawText(hdc, text.c_str(), static_cast<int>(text.size()), &tr,
             align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
}

// Draws the buttons in display order, then the empty rest of the row, and last the moved button
// and its mark, so that these lie on top.
void Paint(HWND hwnd, HDC hdc, HeaderState* s) {
  RECT client;
  GetClientRect(hwnd, &client);
  HGDIOBJ oldFont = SelectObject(hdc, qctl::FontOr(s->font));
  int x = 0;
  for (int idx : s->order) {
    int w = std::max(0, s->items[idx].cxy);
    RECT r{x, 0, x + w, client.bottom};
    // The position advances before the skip below, so items that are not drawn still count in the
    // layout.
    x += w;
    if (w == 0 || r.left >= client.right) continue;
    bool dragged = s->mode == HeaderState::Mode::kDragging && idx == s->item;
    bool pressed = s->mode == HeaderState::Mode::kPressed && idx == s->item && s->inside &&
                   (StyleOf(hwnd) & HDS_BUTTONS);
    // While a button is moved, its old place is shown as a plain shadow.
    if (dragged) {
      FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
      continue;
    }
    PaintItem(hwnd, hdc, s, idx, r, pressed);
  }
  if (x < client.right) {
    RECT rest{x, 0, client.right, client.bottom};
    if (StyleOf(hwnd) & HDS_FLAT) {
      FillRect(hdc, &rest, GetSysColorBrush(COLOR_3DFACE));
    } else {
      CClassicLook::PushButton(hdc, rest, false, false);
    }
  }
  if (s->mode == HeaderState::Mode::kDragging && s->item >= 0) {
    // The moved button follows the mouse; a mark shows where it would land.
    RECT r = ItemRect(hwnd, s, s->item);
    // Shifts the rectangle so that its left edge is at dragX, keeping the button's width.
    OffsetRect(&r, s->dragX - r.left, 0);
    PaintItem(hwnd, hdc, s, s->item, r, true);
    if (s->dropOrder >= 0) {
      int mx = 0;
      for (int pos = 0; pos < s->dropOrder && pos < Count(s); ++pos) mx += std::max(0, s->items[s->order[pos]].cxy);
      // The mark is two pixels wide, centred on the boundary; at the left edge the clamp leaves
      // one pixel, {0, 1}.
      RECT mark{std::max(0, mx - 1), 0, mx + 1, client.bottom};
      FillRect(hdc, &mark, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
  }
  SelectObject(hdc, oldFont);
}

// ---- Mouse ----

int DropOrderAt(HWND hwnd, const HeaderState* s, int x) {
  (void)hwnd;
  int left = 0;
  for (int pos = 0; pos < Count(s); ++pos) {
    int w = std::max(0, s->items[s->order[pos]].cxy);
    // The middle of a button decides between the places before and after it. With widths 100 and
    // 60, x = 40 gives 0, x = 60 gives 1, and from x = 130 on the answer is 2, after the last. The
    // moved button is still counted in its old place here; EndMouse corrects for that.
    if (x < left + w / 2) return pos;
    left += w;
  }
  return Count(s);
}

// With HDS_FULLDRAG the width changes at once through SetItem, with its own notifications; without
// it the parent only hears HDN_TRACK and the item keeps its width until EndMouse.
void TrackTo(HWND hwnd, HeaderState* s, int x) {
  RECT r = ItemRect(hwnd, s, s->item);
  HDITEM hi{};
  hi.mask = HDI_WIDTH;
  // The width runs from the item's left edge to the mouse: with left at 100, x = 180 gives 80 and
  // x = 90 gives 0.
  hi.cxy = std::max(0, x - static_cast<int>(r.left));
  if (StyleOf(hwnd) & HDS_FULLDRAG) {
    if (hi.cxy != s->items[s->item].cxy) SetItem(hwnd, s, s->item, &hi);
  } else {
    Notify(hwnd, HDN_TRACK, s->item, &hi);
  }
}

// Ends any gesture, whether by release, Escape, lost capture or a refused drag. When cancelled,
// `pt` has no effect.
void EndMouse(HWND hwnd, HeaderState* s, POINT pt, bool cancelled) {
  HeaderState::Mode mode = s->mode;
  int item = s->item;
  // The mode is cleared before the capture is released, because ReleaseCapture sends
  // WM_CAPTURECHANGED, which would otherwise come back here as a cancellation. `inside`,
  // `startWidth` and `dropOrder` are left alone, as the cases below still read them.
  s->mode = HeaderState::Mode::kNone;
  s->item = -1;
  if (GetCapture() == hwnd) ReleaseCapture();
  InvalidateRect(hwnd, nullptr, TRUE);
  if (item < 0 || item >= Count(s)) return;
  switch (mode) {
    case HeaderState::Mode::kPressed:
      // Only buttons click; a header that merely lets its items be moved does not.
      if (!cancelled && s->inside && (StyleOf(hwnd) & HDS_BUTTONS)) Notify(hwnd, HDN_ITEMCLICK, item, nullptr);
      break;
    case HeaderState::Mode::kTracking: {
      RECT r = ItemRect(hwnd, s, item);
      HDITEM hi{};
      hi.mask = HDI_WIDTH;
      // A cancelled tracking goes back to the starting width, which also undoes the live changes
      // made under HDS_FULLDRAG.
      hi.cxy = cancelled ? s->startWidth : std::max(0, static_cast<int>(pt.x - r.left));
      Notify(hwnd, HDN_ENDTRACK, item, &hi);
      // The width is read after the notification, so a value the parent wrote into `hi` is the one
      // applied. After live changes it is often equal already and nothing is set.
      if (IsWindow(hwnd) && hi.cxy != s->items[item].cxy) SetItem(hwnd, s, item, &hi);
      break;
    }
    case HeaderState::Mode::kDragging: {
      if (cancelled) break;
      int drop = s->dropOrder;
      int from = OrderOf(s, item);
      // In order A, B, C, dropping A before C gives dropOrder 2; with A taken out that place is 1,
      // so the result is B, A, C. Moving to the left needs no correction.
      if (drop > from) --drop;  // the button leaves its own place first
      HDITEM hi{};
      hi.mask = HDI_ORDER;
      hi.iOrder = std::clamp(drop, 0, Count(s) - 1);
      // A nonzero answer keeps the old order. The count is tested again because the parent may
      // have deleted items while answering.
      if (!Notify(hwnd, HDN_ENDDRAG, item, &hi) && IsWindow(hwnd) && item < Count(s)) {
        MoveToOrder(s, item, hi.iOrder);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      break;
    }
    case HeaderState::Mode::kNone: break;
  }
}

void ButtonDown(HWND hwnd, HeaderState* s, POINT pt, bool dbl) {
  UINT flags;
  int item = HitTest(hwnd, s, pt, &flags);
  if (item < 0) return;
  if (flags & HHT_ONDIVIDER) {
    // A double click on a divider is only reported; it starts no tracking.
    if (dbl) {
      Notify(hwnd, HDN_DIVIDERDBLCLICK, item, nullptr);
      return;
    }
    HDITEM hi{};
    hi.mask = HDI_WIDTH;
    hi.cxy = s->items[item].cxy;
    // The parent can forbid the resizing by answering nonzero, and then neither the mode nor the
    // capture changes.
    if (Notify(hwnd, HDN_BEGINTRACK, item, &hi) || !IsWindow(hwnd)) return;
    s->mode = HeaderState::Mode::kTracking;
    s->item = item;
    s->startWidth = s->items[item].cxy;
    SetCapture(hwnd);
    return;
  }
  // After a double click on a button is reported, the press goes on as usual, so releasing it can
  // still send HDN_ITEMCLICK.
  if (dbl) {
    Notify(hwnd, HDN_ITEMDBLCLICK, item, nullptr);
    if (!IsWindow(hwnd)) return;
  }
  // Without either style there is nothing to press or to move, so the mouse is not captured.
  if (!(StyleOf(hwnd) & (HDS_BUTTONS | HDS_DRAGDROP))) return;
  s->mode = HeaderState::Mode::kPressed;
  s->item = item;
  s->inside = true;
  s->downAt = pt;
  SetCapture(hwnd);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void MouseMove(HWND hwnd, HeaderState* s, POINT pt) {
  switch (s->mode) {
    case HeaderState::Mode::kTracking: TrackTo(hwnd, s, pt.x); break;
    case HeaderState::Mode::kPressed: {
      // Only sideways movement beyond the system's drag distance turns a press into a drag; less
      // than that can still end as a click.
      if ((StyleOf(hwnd) & HDS_DRAGDROP) && std::abs(pt.x - s->downAt.x) > GetSystemMetrics(SM_CXDRAG)) {
        if (Notify(hwnd, HDN_BEGINDRAG, s->item, nullptr) || !IsWindow(hwnd)) {
          // A refused drag also ends the press as cancelled, so the release that follows sends no
          // click.
          if (IsWindow(hwnd)) EndMouse(hwnd, s, pt, true);
          return;
        }
        s->mode = HeaderState::Mode::kDragging;
        RECT r = ItemRect(hwnd, s, s->item);
        // The button keeps its distance from the mouse: with its left edge at 100, a press at 120
        // and the mouse now at 130, it is drawn at 110.
        s->dragX = r.left + (pt.x - s->downAt.x);
        s->dropOrder = DropOrderAt(hwnd, s, pt.x);
        InvalidateRect(hwnd, nullptr, TRUE);
        return;
      }
      RECT r = ItemRect(hwnd, s, s->item);
      bool inside = PtInRect(&r, pt) != FALSE;
      // Repaints only when the mouse crosses the button's border. EndMouse reads the flag, so a
      // release outside sends no click.
      if (inside != s->inside) {
        s->inside = inside;
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      break;
    }
    case HeaderState::Mode::kDragging: {
      RECT r = ItemRect(hwnd, s, s->item);
      s->dragX = static_cast<int>(r.left) + (pt.x - s->downAt.x);
      s->dropOrder = DropOrderAt(hwnd, s, pt.x);
      InvalidateRect(hwnd, nullptr, TRUE);
      break;
    }
    case HeaderState::Mode::kNone: break;
  }
}

LRESULT HeaderProc(HWND hwnd, HeaderState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Paint fills the row itself, so erasing the background first would only cause flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      qctl::PaintMessage(hwnd, wParam, [&](HDC hdc) { Paint(hwnd, hdc, s); });
      return 0;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wParam);
      // Makes the next HDM_LAYOUT measure the new font.
      s->height = 0;
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      ButtonDown(hwnd, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, message == WM_LBUTTONDBLCLK);
      return 0;
    case WM_MOUSEMOVE:
      MouseMove(hwnd, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_LBUTTONUP:
      if (s->mode != HeaderState::Mode::kNone) EndMouse(hwnd, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, false);
      return 0;
    case WM_RBUTTONUP: {
      NMHDR nm{};
      qctl::NotifyParentNm(hwnd, &nm, NM_RCLICK);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // The release made by EndMouse arrives when the mode is already kNone and is ignored; only a
      // capture lost in mid-gesture to another window cancels it.
      if (s->mode != HeaderState::Mode::kNone && reinterpret_cast<HWND>(lParam) != hwnd) {
        POINT pt{};
        EndMouse(hwnd, s, pt, true);
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE && s->mode != HeaderState::Mode::kNone) EndMouse(hwnd, s, POINT{}, true);
      return 0;
    case WM_SETCURSOR: {
      POINT pt;
      GetCursorPos(&pt);
      ScreenToClient(hwnd, &pt);
      UINT flags;
      // While tracking, the sizing cursor stays even when the mouse has left the divider.
      // Otherwise HitTest must run first, as it sets the flags tested after it.
      if (s->mode == HeaderState::Mode::kTracking || (HitTest(hwnd, s, pt, &flags) >= 0 && (flags & HHT_ONDIVIDER))) {
        SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
        return TRUE;
      }
      return DefWindowProc(hwnd, message, wParam, lParam);
    }

    case HDM_GETITEMCOUNT: return Count(s);
    case HDM_INSERTITEM: return InsertItem(hwnd, s, static_cast<int>(wParam), reinterpret_cast<const HDITEM*>(lParam));
    case HDM_DELETEITEM: return DeleteItem(hwnd, s, static_cast<int>(wParam));
    case HDM_GETITEM: return GetItem(hwnd, s, static_cast<int>(wParam), reinterpret_cast<HDITEM*>(lParam));
    case HDM_SETITEM: return SetItem(hwnd, s, static_cast<int>(wParam), reinterpret_cast<const HDITEM*>(lParam));
    // Moves no window: it fills in the position for the caller to apply and takes the header's
    // height off the top of the rectangle. With a height of 19 and top 0, cy and the new top are
    // both 19; with HDS_HIDDEN the height is 0 and the rectangle stays whole.
    case HDM_LAYOUT: {
      auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
      if (!layout || !layout->prc || !layout->pwpos) return FALSE;
      RECT& r = *layout->prc;
      int h = (StyleOf(hwnd) & HDS_HIDDEN) ? 0 : Measure(hwnd, s);
      WINDOWPOS& wp = *layout->pwpos;
      wp.hwnd = hwnd;
      wp.hwndInsertAfter = nullptr;
      wp.x = r.left;
      wp.y = r.top;
      wp.cx = r.right - r.left;
      wp.cy = h;
      wp.flags = SWP_NOZORDER | SWP_NOACTIVATE;
      r.top += h;
      return TRUE;
    }
    case HDM_HITTEST: {
      auto* ht = reinterpret_cast<HDHITTESTINFO*>(lParam);
      if (!ht) return -1;
      ht->iItem = HitTest(hwnd, s, ht->pt, &ht->flags);
      return ht->iItem;
    }
    case HDM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      int i = static_cast<int>(wParam);
      if (!r || i < 0 || i >= Count(s)) return FALSE;
      *r = ItemRect(hwnd, s, i);
      return TRUE;
    }
    case HDM_SETIMAGELIST: {
      HIMAGELIST old = s->images;
      s->images = reinterpret_cast<HIMAGELIST>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case HDM_GETIMAGELIST: return reinterpret_cast<LRESULT>(s->images);
    case HDM_ORDERTOINDEX: {
      int pos = static_cast<int>(wParam);
      // A position out of range is returned unchanged.
      return pos >= 0 && pos < Count(s) ? s->order[pos] : pos;
    }
    case HDM_GETORDERARRAY: {
      auto* out = reinterpret_cast<int*>(lParam);
      // wParam is the room in the caller's array, which may be larger than the count but not
      // smaller.
      if (!out || static_cast<int>(wParam) < Count(s)) return FALSE;
      std::copy(s->order.begin(), s->order.end(), out);
      return TRUE;
    }
    case HDM_SETORDERARRAY: {
      auto* in = reinterpret_cast<const int*>(lParam);
      if (!in || static_cast<int>(wParam) != Count(s)) return FALSE;
      std::vector<int> order(in, in + Count(s));
      std::vector<int> sorted = order;
      // Sorted, a valid order reads 0, 1, 2 and so on: {2, 0, 1} passes, while {0, 0, 1} fails at
      // the second place. The check comes before the assignment, so a refused array leaves the old
      // order as it was.
      std::sort(sorted.begin(), sorted.end());
      for (int i = 0; i < Count(s); ++i)
        if (sorted[i] != i) return FALSE;  // not a permutation of the items
      s->order = order;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case HDM_SETBITMAPMARGIN: {
      int old = s->bitmapMargin;
      s->bitmapMargin = static_cast<int>(wParam);
      return old;
    }
    case HDM_GETBITMAPMARGIN: return s->bitmapMargin;
    case HDM_SETHOTDIVIDER: return -1;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// The class is registered as a side effect of initialising this constant, before any header can be
// created. CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to be sent at all.
[[maybe_unused]] const ATOM registeredHeader = qctl::RegisterControlClass(WC_HEADER, qctl::StateProc<HeaderState, HeaderProc>, CS_DBLCLKS, IDC_ARROW);

}  // namespace
