// The tree view's rows, geometry, hit testing, scroll bars and painting.
#include <algorithm>

#include "platform/controls/lists/TreeViewInternal.h"

namespace qtree {

namespace {

// Depth-first walk, so a parent is followed directly by its shown descendants and each item's row
// equals its index in t->rows. Nothing below a collapsed item is visited: those items keep the row
// that RebuildRows reset and whatever level they had before.
void AddRows(Tree* t, Item* parent, int level) {
  for (Item* it = parent->first; it; it = it->next) {
    it->level = level;
    it->row = static_cast<int>(t->rows.size());
    t->rows.push_back(it);
    if (it->state & TVIS_EXPANDED) AddRows(t, it, level + 1);
  }
}

// A null list measures 0 by 0, so callers can add the result without testing for a list first.
SIZE IconSize(HIMAGELIST list) {
  int cx = 0, cy = 0;
  if (list) ImageList_GetIconSize(list, &cx, &cy);
  return SIZE{cx, cy};
}

HIMAGELIST StateList(Tree* t) { return t->stateImages ? t->stateImages : nullptr; }

// The state image index sits in bits 12 to 15: a state of 0x2000 gives 2. Index 0 means no state
// image, which is why PartsOf tests for more than 0.
int StateIndex(Item* it) { return static_cast<int>((it->state & TVIS_STATEIMAGEMASK) >> 12); }

// Levels of indentation before an item's own column: top-level items get one more when
// the lines or buttons reach the root.
int IndentLevels(HWND hwnd, Item* it) {
  DWORD style = StyleOf(hwnd);
  // TVS_LINESATROOT alone adds nothing; lines or buttons must be there to fill the column. With it
  // a level 0 item has one level of indentation, without it none, and then it gets neither elbow
  // nor button.
  bool rootColumn = (style & TVS_LINESATROOT) && (style & (TVS_HASLINES | TVS_HASBUTTONS));
  return it->level + (rootColumn ? 1 : 0);
}

COLORREF BkColor(Tree* t) { return t->bk != CLR_INVALID ? t->bk : GetSysColor(COLOR_WINDOW); }
COLORREF TextColor(Tree* t) { return t->text != CLR_INVALID ? t->text : GetSysColor(COLOR_WINDOWTEXT); }
COLORREF LineColor(Tree* t) { return t->line != CLR_DEFAULT ? t->line : GetSysColor(COLOR_GRAYTEXT); }

// Dots go where x + y is even, the same rule as in DottedV, so lines drawn separately fall on one
// checkerboard and join cleanly. x2 is not drawn.
void DottedH(HDC hdc, int x1, int x2, int y, COLORREF c) {
  for (int x = x1; x < x2; ++x)
    if (((x + y) & 1) == 0) SetPixel(hdc, x, y, c);
}

void DottedV(HDC hdc, int x, int y1, int y2, COLORREF c) {
  for (int y = y1; y < y2; ++y)
    if (((x + y) & 1) == 0) SetPixel(hdc, x, y, c);
}

// The expand button: a 9-pixel box with a plus or a minus.
void Button(HDC hdc, int cx, int cy, bool expanded, COLORREF bk) {
  // Right and bottom edges are exclusive: with cx 10 the box covers pixels 6 to 14, nine in all,
  // centred on cx.
  RECT box{cx - 4, cy - 4, cx + 5, cy + 5};
  HBRUSH fill = CreateSolidBrush(bk);
  FillRect(hdc, &box, fill);
  DeleteObject(fill);
  FrameRect(hdc, &box, GetSysColorBrush(COLOR_3DSHADOW));
  RECT h{cx - 2, cy, cx + 3, cy + 1};
  FillRect(hdc, &h, GetSysColorBrush(COLOR_WINDOWTEXT));
  // The horizontal stroke is always drawn; the vertical one turns the minus into the plus of a
  // collapsed item.
  if (!expanded) {
    RECT v{cx, cy - 2, cx + 1, cy + 3};
    FillRect(hdc, &v, GetSysColorBrush(COLOR_WINDOWTEXT));
  }
}

}  // namespace

void RebuildRows(Tree* t) {
  // Every live item is reset first, because AddRows reaches only the shown ones and an item hidden
  // since the last build would otherwise keep its old row.
  for (Item* it : t->live) it->row = -1;
  t->rows.clear();
  AddRows(t, &t->root, 0);
  // Running totals of item heights: integrals 1, 2, 1 give 0, 1, 3, 4. The extra last entry is the
  // total, which lets RowY answer for the position just below the last row.
  t->rowUnits.assign(t->rows.size() + 1, 0);
  for (size_t i = 0; i < t->rows.size(); ++i) t->rowUnits[i + 1] = t->rowUnits[i] + std::max(1, t->rows[i]->integral);
  t->rowsDirty = false;
  // A collapse or deletion can leave top past the end. The inner max keeps the upper bound at 0
  // for an empty tree, since std::clamp needs its bounds in order.
  t->top = std::clamp(t->top, 0, std::max(0, static_cast<int>(t->rows.size()) - 1));
}

// Rows are rebuilt on demand, so any number of changes that only set rowsDirty cost a single
// rebuild. Call this before reading rows, rowUnits or an item's row.
void EnsureRows(Tree* t) {
  if (t->rowsDirty) RebuildRows(t);
}

void ComputeItemHeight(HWND hwnd, Tree* t) {
  // A height set by the program is taken as it is, without the minimum or the rounding to even
  // below.
  if (t->customHeight > 0) {
    t->itemHeight = t->customHeight;
    return;
  }
  // The tallest of font, image and state image wins, with 16 as the floor. Rounding goes down: a
  // 32-pixel image asks for 33 and ends at 32 unless TVS_NONEVENHEIGHT is set.
  int h = std::max<int>(qctl::TextMetricsOf(hwnd, t->font).tmHeight + 3, 16);
  h = std::max(h, static_cast<int>(IconSize(t->images).cy) + 1);
  h = std::max(h, static_cast<int>(IconSize(StateList(t)).cy) + 1);
  if (!(StyleOf(hwnd) & TVS_NONEVENHEIGHT)) h &= ~1;
  t->itemHeight = h;
}

int VisibleRows(HWND hwnd, Tree* t) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  // Counted in single item heights, leaving out a partly visible one: 100 pixels at height 16 give
  // 6. The inner max avoids dividing by zero.
  return std::max(0, static_cast<int>(rc.bottom) / std::max(1, t->itemHeight));
}

// The result is relative to the first shown row, so rows above top come out negative. With
// rowUnits 0, 1, 3, 4, top 1 and height 16, row 2 lies at (3 - 1) * 16 = 32. A row of -1 is
// clamped to row 0, so callers should pass only items that are shown.
int RowY(Tree* t, int row) {
  EnsureRows(t);
  if (t->rowUnits.empty()) return 0;
  int r = std::clamp(row, 0, static_cast<int>(t->rows.size()));
  int topUnits = t->rowUnits[std::min<size_t>(t->top, t->rows.size())];
  return (t->rowUnits[r] - topUnits) * t->itemHeight;
}

int ItemX(HWND hwnd, Tree* t, Item* it) { return IndentLevels(hwnd, it) * t->indent - t->xOffset; }

HFONT LabelFont(Tree* t, Item* it) {
  HFONT base = qctl::FontOr(t->font);
  if (!(it->state & TVIS_BOLD)) return base;
  // The bold variant is made on first use and kept in the tree. Code that changes t->font must
  // also drop boldFont, or bold labels stay in the old face. Callers must not delete the font they
  // get.
  if (!t->boldFont) {
    LOGFONT lf{};
    GetObject(base, sizeof lf, &lf);
    lf.lfWeight = FW_BOLD;
    t->boldFont = CreateFontIndirect(&lf);
  }
  return t->boldFont;
}

namespace {

// Where the pieces of a shown item start: state image, image and label.
struct ItemParts {
  int stateX = 0, imageX = 0, labelX = 0, labelW = 0;
  bool hasState = false, hasImage = false;
};

// Lays the pieces out from left to right, in client coordinates with the horizontal scroll already
// taken off. A caller measuring many items passes its own dc; otherwise one is borrowed and
// released here.
ItemParts PartsOf(HWND hwnd, Tree* t, Item* it, HDC dc = nullptr) {
  ItemParts p;
  int x = ItemX(hwnd, t, it);
  p.stateX = x;
  // The state image takes room only when the item has one, while the normal image below takes its
  // width for every item once a list is set, so labels line up even where no image is drawn.
  if (StateList(t) && StateIndex(it) > 0) {
    p.hasState = true;
    x += IconSize(StateList(t)).cx;
  }
  p.imageX = x;
  if (t->images) {
    p.hasImage = true;
    x += IconSize(t->images).cx + 1;
  }
  p.labelX = x;
  std::string text = TextOf(hwnd, t, it);
  HDC mdc = dc ? dc : GetDC(hwnd);
  HGDIOBJ old = SelectObject(mdc, LabelFont(t, it));
  SIZE sz{0, 0};
  GetTextExtentPoint32(mdc, text.c_str(), static_cast<int>(text.size()), &sz);
  SelectObject(mdc, old);
  if (!dc) ReleaseDC(hwnd, mdc);
  // Four extra pixels make a margin of two on each side; Paint insets the text by the same two.
  p.labelW = sz.cx + 4;
  return p;
}

}  // namespace

RECT LabelRect(HWND hwnd, Tree* t, Item* it) {
  EnsureRows(t);
  ItemParts p = PartsOf(hwnd, t, it);
  int y = RowY(t, it->row);
  return RECT{p.labelX, y, p.labelX + p.labelW, y + t->itemHeight * std::max(1, it->integral)};
}

UINT HitTest(HWND hwnd, Tree* t, POINT p, Item** item) {
  *item = nullptr;
  RECT rc;
  GetClientRect(hwnd, &rc);
  UINT flags = 0;
  // Outside the client area the flags can combine, such as above and to the left for a corner, and
  // no item is reported.
  if (p.x < 0) flags |= TVHT_TOLEFT;
  else if (p.x >= rc.right) flags |= TVHT_TORIGHT;
  if (p.y < 0) flags |= TVHT_ABOVE;
  else if (p.y >= rc.bottom) flags |= TVHT_BELOW;
  if (flags) return flags;
  EnsureRows(t);
  for (int r = t->top; r < static_cast<int>(t->rows.size()); ++r) {
    int y = RowY(t, r);
    if (y > p.y) break;
    Item* it = t->rows[r];
    // An item covers its whole height, so a point in the second unit of a double-height item still
    // belongs to it.
    if (p.y >= y + t->itemHeight * std::max(1, it->integral)) continue;
    *item = it;
    ItemParts parts = PartsOf(hwnd, t, it);
    int x0 = ItemX(hwnd, t, it);
    if (p.x < x0) {
      // The button is looked for in the column just left of x0, as Paint draws it. With indent 19
      // and x0 38 the centre is 29, and x from 24 to 34 counts as the button at any height within
      // the row. The rest of the indentation is TVHT_ONITEMINDENT.
      int buttonCx = x0 - t->indent / 2;
      bool inOwnColumn = IndentLevels(hwnd, it) > 0 && p.x >= x0 - t->indent;
      if (inOwnColumn && (StyleOf(hwnd) & TVS_HASBUTTONS) && HasChildren(hwnd, t, it) && std::abs(p.x - buttonCx) <= 5)
        return TVHT_ONITEMBUTTON;
      return TVHT_ONITEMINDENT;
    }
    // From here the point is at or right of x0, so each test needs only the right edge of its
    // piece.
    if (parts.hasState && p.x < parts.imageX) return TVHT_ONITEMSTATEICON;
    if (parts.hasImage && p.x < parts.labelX) return TVHT_ONITEMICON;
    if (p.x < parts.labelX + parts.labelW) return TVHT_ONITEMLABEL;
    return TVHT_ONITEMRIGHT;
  }
  return TVHT_NOWHERE;
}

void UpdateScrollBars(HWND hwnd, Tree* t) {
  // With redraw off, scrollDirty stays set, so the work is still pending when drawing is turned on
  // again.
  if (!t->redraw) return;
  t->scrollDirty = false;
  EnsureRows(t);
  DWORD style = StyleOf(hwnd);
  if (style & TVS_NOSCROLL) return;
  RECT rc;
  GetClientRect(hwnd, &rc);
  int n = static_cast<int>(t->rows.size());
  int page = VisibleRows(hwnd, t);
  // The last top that still fills the page: 20 rows and a page of 6 give 14. The page counts as at
  // least 1, so a very low window can still scroll to the last row.
  int maxTop = std::max(0, n - std::max(1, page));
  t->top = std::clamp(t->top, 0, maxTop);
  // A scroll bar stops at its maximum less the page plus one, so the range ends at n - 1: 19 - 6 +
  // 1 = 14, the same as maxTop.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, n - 1), static_cast<UINT>(page), t->top, 0};
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
  if (style & TVS_NOHSCROLL) return;
  int widest = 0;
  HDC dc = GetDC(hwnd);
  // Every shown row is measured, including those outside the window, so the cost grows with the
  // expanded tree. One DC serves them all.
  for (Item* it : t->rows) {
    ItemParts p = PartsOf(hwnd, t, it, dc);
    // labelX already has xOffset subtracted; adding it back makes the width independent of the
    // current scroll position.
    widest = std::max(widest, p.labelX + p.labelW + t->xOffset);
  }
  ReleaseDC(hwnd, dc);
  // Pulls the view back when the content has become narrower: 300 pixels of content in a 200-pixel
  // client allow at most 100.
  t->xOffset = std::clamp(t->xOffset, 0, std::max(0, widest - static_cast<int>(rc.right)));
  SCROLLINFO hi{sizeof hi, SIF_RANGE | SIF_PAGE | SIF_POS, 0, widest > rc.right ? widest - 1 : 0,
                static_cast<UINT>(rc.right), t->xOffset, 0};
  SetScrollInfo(hwnd, SB_HORZ, &hi, TRUE);
}

void MakeCheckImages(HWND hwnd, Tree* t) {
  if (t->checkImages) return;
  const int size = 16;
  t->checkImages = ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, 3, 0);
  HDC screen = GetDC(hwnd);
  HDC dc = CreateCompatibleDC(screen);
  for (int i = 0; i < 3; ++i) {
    // Image 0 is the empty state; 1 unchecked, 2 checked.
    HBITMAP bmp = CreateCompatibleBitmap(screen, size, size);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT all{0, 0, size, size};
    // Magenta is the mask colour: ImageList_AddMasked makes those pixels transparent, leaving only
    // the check box visible.
    HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(dc, &all, magenta);
    DeleteObject(magenta);
    if (i > 0) {
      RECT box{1, 1, 14, 14};
      CClassicLook::CheckBox(dc, box, i == 2, false, false, false);
    }
    // The bitmap must be out of the DC before the image list reads it. The list keeps its own
    // copy, so the bitmap is deleted right after.
    SelectObject(dc, old);
    ImageList_AddMasked(t->checkImages, bmp, RGB(255, 0, 255));
    DeleteObject(bmp);
  }
  DeleteDC(dc);
  ReleaseDC(hwnd, screen);
  // A state list set by the program has precedence. Otherwise both fields name the same list,
  // which must be destroyed only once.
  if (!t->stateImages) t->stateImages = t->checkImages;
}

void Paint(HWND hwnd, Tree* t, HDC hdc) {
  EnsureRows(t);
  RECT client;
  GetClientRect(hwnd, &client);
  DWORD style = StyleOf(hwnd);
  COLORREF bk = BkColor(t);
  HBRUSH bkBrush = CreateSolidBrush(bk);

  NMTVCUSTOMDRAW cd{};
  cd.nmcd.hdc = hdc;
  cd.nmcd.rc = client;
  DWORD want = qctl::SendCustomDraw(hwnd, &cd.nmcd, CDDS_PREPAINT);
  // The parent's handler ran inside the call and may have destroyed the window or its tree. This
  // test has to come before any further use of t, and is repeated after later notifications.
  if (!IsWindow(hwnd) || TreeOf(hwnd) != t) {
    DeleteObject(bkBrush);
    return;
  }
  if (want & CDRF_SKIPDEFAULT) {
    DeleteObject(bkBrush);
    return;
  }
  FillRect(hdc, &client, bkBrush);
  HGDIOBJ oldFont = SelectObject(hdc, qctl::FontOr(t->font));
  SetBkMode(hdc, TRANSPARENT);
  COLORREF lineColor = LineColor(t);
  bool lines = style & TVS_HASLINES, buttons = style & TVS_HASBUTTONS;
  bool showSel = t->focused || (style & TVS_SHOWSELALWAYS);

  int n = static_cast<int>(t->rows.size());
  for (int r = t->top; r < n; ++r) {
    int y = RowY(t, r);
    if (y >= client.bottom) break;
    Item* it = t->rows[r];
    int h = t->itemHeight * std::max(1, it->integral);
    int x0 = ItemX(hwnd, t, it);
    // Lines and button are centred on the first unit of a taller item, while images and text are
    // centred on its full height h.
    int cy = y + t->itemHeight / 2;
    int levels = IndentLevels(hwnd, it);

    // Lines: the item's own elbow and, for each ancestor with later siblings, a vertical.
    if (lines) {
      if (levels > 0) {
        int cx = x0 - t->indent / 2;
        bool rootItem = it->parent == &t->root;
        // The very first top-level item has nothing above it, so its line starts at its own
        // centre; a last sibling's line ends there. The extra 1 below includes the centre pixel,
        // as DottedV leaves out its end.
        int from = (rootItem && !it->prev) ? cy : y;
        int to = it->next ? y + h : cy;
        DottedV(hdc, cx, from, to + (it->next ? 0 : 1), lineColor);
        DottedH(hdc, cx, x0, cy, lineColor);
      }
      int lx = x0 - t->indent;
      // Steps one indent to the left per ancestor. A vertical passes through this row only where
      // the ancestor has a later sibling to connect to.
      for (Item* a = it->parent; a && a != &t->root; a = a->parent) {
        lx -= t->indent;
        if (a->next && IndentLevels(hwnd, a) > 0) DottedV(hdc, lx + t->indent / 2, y, y + h, lineColor);
      }
    }
    if (buttons && levels > 0 && HasChildren(hwnd, t, it)) {
      Button(hdc, x0 - t->indent / 2, cy, it->state & TVIS_EXPANDED, bk);
      // rowsDirty means the row list no longer matches the tree, so r and the stored pointers
      // can't be relied on. Breaking, not returning, still reaches the cleanup after the loop.
      if (!IsWindow(hwnd) || TreeOf(hwnd) != t || t->rowsDirty) break;
    }

    bool selected = it == t->caret && showSel;
    bool drop = it == t->drop;
    bool hot = it == t->hot && (style & TVS_TRACKSELECT);
    cd.nmcd.rc = RECT{client.left, y, client.right, y + h};
    cd.nmcd.dwItemSpec = reinterpret_cast<DWORD_PTR>(Handle(it));
    cd.nmcd.lItemlParam = it->lParam;
    cd.nmcd.uItemState = (it == t->caret ? CDIS_SELECTED : 0) | (it == t->caret && t->focused ? CDIS_FOCUS : 0) |
                         (hot ? CDIS_HOT : 0);
    cd.iLevel = it->level;
    // A focused selection and a drop target get the highlight colours. An unfocused selection gets
    // the grey face, and only under TVS_SHOWSELALWAYS.
    bool highlight = (selected && t->focused) || drop;
    cd.clrText = highlight ? GetSysColor(COLOR_HIGHLIGHTTEXT) : hot ? GetSysColor(COLOR_HOTLIGHT) : TextColor(t);
    cd.clrTextBk = highlight ? GetSysColor(COLOR_HIGHLIGHT) : selected ? GetSysColor(COLOR_3DFACE) : bk;
    DWORD itemWant = CDRF_DODEFAULT;
    if (want & CDRF_NOTIFYITEMDRAW) {
      // The font is selected before the parent is asked, so a font it selects replaces this one;
      // its CDRF_NEWFONT answer then stops the reselection further down.
      SelectObject(hdc, LabelFont(t, it));
      itemWant = qctl::SendCustomDraw(hwnd, &cd.nmcd, CDDS_ITEMPREPAINT);
      if (!IsWindow(hwnd) || TreeOf(hwnd) != t || t->rowsDirty) break;
      if (itemWant & CDRF_SKIPDEFAULT) continue;
    }

    ItemParts p = PartsOf(hwnd, t, it, hdc);
    if (p.hasState) ImageList_Draw(StateList(t), StateIndex(it), hdc, p.stateX, y + (h - IconSize(StateList(t)).cy) / 2,
                                   ILD_TRANSPARENT);
    if (p.hasImage && !(itemWant & TVCDRF_NOIMAGES)) {
      int img = ImageOf(hwnd, t, it, it == t->caret);
      if (img >= 0) {
        // The overlay index has the same bit position in the item state as in the image list draw
        // flags, so it passes through unshifted.
        UINT ov = it->state & TVIS_OVERLAYMASK;
        ImageList_Draw(t->images, img, hdc, p.imageX, y + (h - IconSize(t->images).cy) / 2,
                       ILD_TRANSPARENT | ov | (highlight ? ILD_SELECTED : 0));
      }
    }
    if (!(itemWant & CDRF_NEWFONT)) SelectObject(hdc, LabelFont(t, it));
    std::string text = TextOf(hwnd, t, it);
    RECT label{p.labelX, y, p.labelX + p.labelW, y + h};
    if ((style & TVS_FULLROWSELECT) && !lines) label.right = client.right;
    // The background is already filled, so the label is filled only when it differs, which
    // includes a clrTextBk changed by the parent.
    if (cd.clrTextBk != bk || highlight || selected) {
      HBRUSH b = CreateSolidBrush(cd.clrTextBk);
      FillRect(hdc, &label, b);
      DeleteObject(b);
    }
    SetTextColor(hdc, IsWindowEnabled(hwnd) ? cd.clrText : GetSysColor(COLOR_GRAYTEXT));
    RECT tr = label;
    tr.left += 2;
    if (it != t->editItem)
      DrawText(hdc, text.c_str(), static_cast<int>(text.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (hot) {
      SIZE sz{0, 0};
      GetTextExtentPoint32(hdc, text.c_str(), static_cast<int>(text.size()), &sz);
      TEXTMETRIC tm{};
      GetTextMetrics(hdc, &tm);
      // The bottom line of the centred text: with h 16 and a text height of 13 it is y + 13.
      int uy = y + (h + tm.tmHeight) / 2 - 1;
      RECT u{tr.left, uy, tr.left + sz.cx, uy + 1};
      HBRUSH b = CreateSolidBrush(cd.clrText);
      FillRect(hdc, &u, b);
      DeleteObject(b);
    }
    if (it == t->caret && t->focused) CClassicLook::FocusRect(hdc, label);
    if (itemWant & CDRF_NOTIFYPOSTPAINT) {
      qctl::SendCustomDraw(hwnd, &cd.nmcd, CDDS_ITEMPOSTPAINT);
      if (!IsWindow(hwnd) || TreeOf(hwnd) != t || t->rowsDirty) break;
    }
  }
  SelectObject(hdc, oldFont);
  DeleteObject(bkBrush);
  // The loop may have ended because the window went away. The font and brush are put right first,
  // as they don't depend on it.
  if (!IsWindow(hwnd) || TreeOf(hwnd) != t) return;
  if (want & CDRF_NOTIFYPOSTPAINT) {
    // The item loop reused cd, so the rectangle and item are set back to the whole control.
    cd.nmcd.rc = client;
    cd.nmcd.dwItemSpec = 0;
    qctl::SendCustomDraw(hwnd, &cd.nmcd, CDDS_POSTPAINT);
  }
}

}  // namespace qtree
