// The "ReBarWindow32" class: bands laid out in rows across the control, each a header (a
// raised gripper, then the band's text) and a child window placed behind it. RBBS_BREAK
// starts a new row; the last band of a row takes what is left of it. Rows are as high as
// their tallest band, or all as high as the tallest one without RBS_VARHEIGHT; RBBS_CHILDEDGE
// leaves 2 pixels above and below the child, and RBS_BANDBORDERS draws an etched line
// between bands and between rows. Without CCS_NORESIZE the control takes its own height,
// and any change of height is told to the parent (RBN_HEIGHTCHANGE). Notifications and
// commands of the children go on to the parent. A band's background bitmap is tiled behind
// its child area from the band's corner, or with RBBS_FIXEDBMP from the control's, so that
// one picture runs on unbroken across the bands.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls/basic/ControlUtil.h"
#include "platform/controls/bars/ReBarDefs.h"

namespace {

constexpr int kGripper = 9;      // 2 in, the raised line 3 wide, 4 to what follows
constexpr int kTextGap = 4;      // after a band's text
constexpr int kChildEdge = 2;    // above and below the child with RBBS_CHILDEDGE
constexpr int kBorder = 2;       // an etched line between bands and rows

struct Band {
  UINT style = 0;
  COLORREF fore = CLR_DEFAULT, back = CLR_DEFAULT;
  HBITMAP bitmap = nullptr;  // the program's: never deleted here
  std::string text;
  int image = -1;
  HWND child = nullptr;
  UINT cxMinChild = 0, cyMinChild = 0;
  UINT cx = 0;
  UINT id = 0;
  UINT cxIdeal = 0;
  LPARAM lParam = 0;
  int cxHeader = -1;  // -1: measured
  RECT rect{};        // laid out
  int row = 0;
};

struct ReBarState {
  std::vector<Band> bands;
  std::vector<int> rowHeights;
  int height = 0;
  COLORREF bk = CLR_DEFAULT, text = CLR_DEFAULT;
  HFONT font = nullptr;
};

using qctl::StyleOf;

bool Visible(const Band& b) { return !(b.style & RBBS_HIDDEN); }

bool ShowsGripper(const ReBarState* s, const Band& b) {
  if (b.style & RBBS_NOGRIPPER) return false;
  if (b.style & RBBS_GRIPPERALWAYS) return true;
  // A band can only be moved when there is another to move it past.
  return std::count_if(s->bands.begin(), s->bands.end(), Visible) > 1 && !(b.style & RBBS_FIXEDSIZE);
}

int HeaderOf(HWND hwnd, const ReBarState* s, const Band& b) {
  if (b.cxHeader >= 0) return b.cxHeader;
  int cx = ShowsGripper(s, b) ? kGripper : 0;
  if (!b.text.empty() && !(b.style & RBBS_HIDETITLE)) {
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, qctl::FontOr(s->font));
    SIZE size{};
    GetTextExtentPoint32(dc, b.text.c_str(), static_cast<int>(b.text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    cx += size.cx + kTextGap;
  }
  return cx;
}

int EdgesOf(const Band& b) { return (b.style & RBBS_CHILDEDGE) ? 2 * kChildEdge : 0; }

void Relayout(HWND hwnd, ReBarState* s) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  const bool borders = StyleOf(hwnd) & RBS_BANDBORDERS;
  // Rows first: which bands share one and how high it is.
  s->rowHeights.clear();
  int row = -1;
  for (Band& b : s->bands) {
    if (!Visible(b)) continue;
    if (row < 0 || (b.style & RBBS_BREAK)) {
      ++row;
      s->rowHeights.push_back(0);
    }
    b.row = row;
    s->rowHeights[size_t(row)] = std::max(s->rowHeights[size_t(row)], int(b.cyMinChild) + EdgesOf(b));
  }
  if (!(StyleOf(hwnd) & RBS_VARHEIGHT) && !s->rowHeights.empty()) {
    int tallest = *std::max_element(s->rowHeights.begin(), s->rowHeights.end());
    std::fill(s->rowHeights.begin(), s->rowHeights.end(), tallest);
  }
  // Then the bands along their rows; the last of a row reaches its end.
  std::vector<int> tops(s->rowHeights.size());
  int y = 0;
  for (size_t r = 0; r < tops.size(); ++r) {
    if (r > 0 && borders) y += kBorder;
    tops[r] = y;
    y += s->rowHeights[r];
  }
  const int height = y;
  for (size_t i = 0; i < s->bands.size(); ++i) {
    Band& b = s->bands[i];
    if (!Visible(b)) {
      b.rect = RECT{0, 0, 0, 0};
      if (b.child) ShowWindow(b.child, SW_HIDE);
      continue;
    }
    int left = rc.left;
    bool last = true;
    for (size_t j = 0; j < s->bands.size(); ++j) {
      if (!Visible(s->bands[j]) || s->bands[j].row != b.row) continue;
      if (j < i) left = s->bands[j].rect.right + (borders ? kBorder : 0);
      if (j > i) last = false;
    }
    const int header = HeaderOf(hwnd, s, b);
    int width = std::max<int>(int(b.cx), header + int(b.cxMinChild));
    if (last) width = std::max<int>(width, rc.right - left);
    const int top = tops[size_t(b.row)], rowHeight = s->rowHeights[size_t(b.row)];
    b.rect = RECT{left, top, left + width, top + rowHeight};
    if (b.child && IsWindow(b.child)) {
      int cy = int(b.cyMinChild);
      int childTop = (b.style & RBBS_TOPALIGN) ? top + EdgesOf(b) / 2 : top + (rowHeight - cy) / 2;
      SetWindowPos(b.child, nullptr, left + header, childTop, std::max(0, width - header), cy,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
  }
  const int old = s->height;
  s->height = height;
  if (!(StyleOf(hwnd) & CCS_NORESIZE)) {
    RECT wr;
    GetWindowRect(hwnd, &wr);
    if (wr.bottom - wr.top != height)
      SetWindowPos(hwnd, nullptr, 0, 0, wr.right - wr.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  if (old != height) {
    NMHDR nm{};
    qctl::NotifyParentNm(hwnd, &nm, RBN_HEIGHTCHANGE);
  }
}

BOOL SetInfo(HWND hwnd, ReBarState* s, Band& b, const REBARBANDINFO* info) {
  if (info->fMask & RBBIM_STYLE) b.style = info->fStyle;
  if (info->fMask & RBBIM_COLORS) b.fore = info->clrFore, b.back = info->clrBack;
  if (info->fMask & RBBIM_TEXT) b.text = info->lpText ? info->lpText : "";
  if (info->fMask & RBBIM_IMAGE) b.image = info->iImage;
  if (info->fMask & RBBIM_BACKGROUND) b.bitmap = info->hbmBack;
  if (info->fMask & RBBIM_CHILD) {
    // The band's window becomes the control's child; a window it held before is hidden.
    if (b.child && b.child != info->hwndChild && IsWindow(b.child)) ShowWindow(b.child, SW_HIDE);
    b.child = info->hwndChild;
    if (b.child) SetParent(b.child, hwnd);
  }
  if (info->fMask & RBBIM_CHILDSIZE) b.cxMinChild = info->cxMinChild, b.cyMinChild = info->cyMinChild;
  if (info->fMask & RBBIM_SIZE) b.cx = info->cx;
  if (info->fMask & RBBIM_ID) b.id = info->wID;
  if (info->fMask & RBBIM_IDEALSIZE) b.cxIdeal = info->cxIdeal;
  if (info->fMask & RBBIM_LPARAM) b.lParam = info->lParam;
  if (info->fMask & RBBIM_HEADERSIZE) b.cxHeader = int(info->cxHeader);
  Relayout(hwnd, s);
  return TRUE;
}

BOOL GetInfo(HWND hwnd, const ReBarState* s, const Band& b, REBARBANDINFO* info) {
  if (info->fMask & RBBIM_STYLE) info->fStyle = b.style;
  if (info->fMask & RBBIM_COLORS) info->clrFore = b.fore, info->clrBack = b.back;
  if ((info->fMask & RBBIM_TEXT) && info->lpText && info->cch > 0) {
    size_t n = std::min<size_t>(b.text.size(), info->cch - 1);
    memcpy(info->lpText, b.text.data(), n);
    info->lpText[n] = '\0';
  }
  if (info->fMask & RBBIM_IMAGE) info->iImage = b.image;
  if (info->fMask & RBBIM_BACKGROUND) info->hbmBack = b.bitmap;
  if (info->fMask & RBBIM_CHILD) info->hwndChild = b.child;
  if (info->fMask & RBBIM_CHILDSIZE) info->cxMinChild = b.cxMinChild, info->cyMinChild = b.cyMinChild;
  if (info->fMask & RBBIM_SIZE) info->cx = UINT(std::max<LONG>(LONG(b.cx), b.rect.right - b.rect.left));
  if (info->fMask & RBBIM_ID) info->wID = b.id;
  if (info->fMask & RBBIM_IDEALSIZE) info->cxIdeal = b.cxIdeal;
  if (info->fMask & RBBIM_LPARAM) info->lParam = b.lParam;
  if (info->fMask & RBBIM_HEADERSIZE) info->cxHeader = UINT(HeaderOf(hwnd, s, b));
  return TRUE;
}

// Tiles the bitmap over area, its tiles laid from origin.
void TileBitmap(HDC hdc, HBITMAP bitmap, const RECT& area, POINT origin) {
  BITMAP bm{};
  if (!GetObject(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return;
  if (area.right <= area.left || area.bottom <= area.top) return;
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(mem, bitmap);
  auto firstTile = [](int from, int origin, int size) {
    int k = (from - origin) / size;
    if (origin + k * size > from) --k;
    return origin + k * size;
  };
  for (int y = firstTile(area.top, origin.y, bm.bmHeight); y < area.bottom; y += bm.bmHeight) {
    for (int x = firstTile(area.left, origin.x, bm.bmWidth); x < area.right; x += bm.bmWidth) {
      RECT tile{x, y, x + bm.bmWidth, y + bm.bmHeight}, part;
      if (!IntersectRect(&part, &tile, &area)) continue;
      BitBlt(hdc, part.left, part.top, part.right - part.left, part.bottom - part.top, mem, part.left - x,
             part.top - y, SRCCOPY);
    }
  }
  SelectObject(mem, old);
  DeleteDC(mem);
}

void Paint(HWND hwnd, HDC hdc, ReBarState* s) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  COLORREF bk = s->bk != CLR_DEFAULT ? s->bk : GetSysColor(COLOR_BTNFACE);
  HBRUSH brush = CreateSolidBrush(bk);
  FillRect(hdc, &rc, brush);
  DeleteObject(brush);
  const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_BTNSHADOW);
  auto fill = [hdc](int x, int y, int cx, int cy, COLORREF clr) {
    if (cx <= 0 || cy <= 0) return;
    HBRUSH b = CreateSolidBrush(clr);
    RECT r{x, y, x + cx, y + cy};
    FillRect(hdc, &r, b);
    DeleteObject(b);
  };
  const bool borders = StyleOf(hwnd) & RBS_BANDBORDERS;
  HGDIOBJ oldFont = SelectObject(hdc, qctl::FontOr(s->font));
  SetBkMode(hdc, TRANSPARENT);
  for (const Band& b : s->bands) {
    if (!Visible(b)) continue;
    const RECT& r = b.rect;
    if (b.back != CLR_DEFAULT) fill(r.left, r.top, r.right - r.left, r.bottom - r.top, b.back);
    if (b.bitmap) {
      RECT area{r.left + HeaderOf(hwnd, s, b), r.top, r.right, r.bottom};
      POINT origin = (b.style & RBBS_FIXEDBMP) ? POINT{rc.left, rc.top} : POINT{r.left, r.top};
      TileBitmap(hdc, b.bitmap, area, origin);
    }
    int x = r.left;
    if (ShowsGripper(s, b)) {
      // A raised line: light on its left and top, dark on its right and bottom.
      int gx = x + 2, gy = r.top + 2, gh = r.bottom - r.top - 4;
      fill(gx, gy, 2, gh - 1, light);
      fill(gx, gy, 3, 1, light);
      fill(gx + 2, gy, 1, gh, dark);
      fill(gx, gy + gh - 1, 3, 1, dark);
      x += kGripper;
    }
    if (!b.text.empty() && !(b.style & RBBS_HIDETITLE)) {
      SetTextColor(hdc, b.fore != CLR_DEFAULT ? b.fore : s->text != CLR_DEFAULT ? s->text : GetSysColor(COLOR_BTNTEXT));
      RECT tr{x, r.top, r.right, r.bottom};
      DrawText(hdc, b.text.c_str(), static_cast<int>(b.text.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    }
    if (borders && r.left > rc.left) {
      // Etched: dark, then light, in the gap before the band.
      fill(r.left - kBorder, r.top, 1, r.bottom - r.top, dark);
      fill(r.left - kBorder + 1, r.top, 1, r.bottom - r.top, light);
    }
    if (borders && r.top > rc.top) {
      fill(rc.left, r.top - kBorder, rc.right - rc.left, 1, dark);
      fill(rc.left, r.top - kBorder + 1, rc.right - rc.left, 1, light);
    }
  }
  SelectObject(hdc, oldFont);
}

LRESULT ReBarProc(HWND hwnd, ReBarState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  auto bandAt = [s](WPARAM index) -> Band* {
    return index < s->bands.size() ? &s->bands[index] : nullptr;
  };
  switch (message) {
    case WM_SIZE:
      Relayout(hwnd, s);
      return 0;
    case WM_ERASEBKGND:
    case WM_PAINT:
      return qctl::PaintMessages(hwnd, message, wParam, [&](HDC hdc) { Paint(hwnd, hdc, s); });
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wParam);
      Relayout(hwnd, s);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_NOTIFY:
    case WM_COMMAND:
      // The children's messages are the parent's business.
      return SendMessage(qctl::NotifyTarget(hwnd), message, wParam, lParam);
    case RB_INSERTBAND: {
      auto* info = reinterpret_cast<const REBARBANDINFO*>(lParam);
      if (!info || info->cbSize < offsetof(REBARBANDINFO, cxHeader)) return FALSE;
      int index = static_cast<int>(wParam);
      if (index < 0 || size_t(index) > s->bands.size()) index = static_cast<int>(s->bands.size());  // -1: at the end
      s->bands.insert(s->bands.begin() + index, Band{});
      return SetInfo(hwnd, s, s->bands[size_t(index)], info);
    }
    case RB_DELETEBAND: {
      if (!bandAt(wParam)) return FALSE;
      // The child stays the program's: it is only hidden.
      if (HWND child = s->bands[wParam].child; child && IsWindow(child)) ShowWindow(child, SW_HIDE);
      s->bands.erase(s->bands.begin() + static_cast<std::ptrdiff_t>(wParam));
      Relayout(hwnd, s);
      return TRUE;
    }
    case RB_SETBANDINFO: {
      auto* info = reinterpret_cast<const REBARBANDINFO*>(lParam);
      Band* b = bandAt(wParam);
      if (!b || !info) return FALSE;
      return SetInfo(hwnd, s, *b, info);
    }
    case RB_GETBANDINFO: {
      auto* info = reinterpret_cast<REBARBANDINFO*>(lParam);
      Band* b = bandAt(wParam);
      if (!b || !info) return FALSE;
      return GetInfo(hwnd, s, *b, info);
    }
    case RB_GETBANDCOUNT: return static_cast<LRESULT>(s->bands.size());
    case RB_GETROWCOUNT: return static_cast<LRESULT>(s->rowHeights.size());
    case RB_GETROWHEIGHT: {
      Band* b = bandAt(wParam);
      if (!b || !Visible(*b)) return 0;
      return s->rowHeights[size_t(b->row)];
    }
    case RB_GETBARHEIGHT: return s->height;
    case RB_GETRECT: {
      Band* b = bandAt(wParam);
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!b || !r) return FALSE;
      *r = b->rect;
      return TRUE;
    }
    case RB_GETBANDBORDERS: {
      Band* b = bandAt(wParam);
      if (auto* r = reinterpret_cast<RECT*>(lParam); b && r) {
        int edge = EdgesOf(*b) / 2;
        *r = RECT{HeaderOf(hwnd, s, *b), edge, 0, edge};
      }
      return 0;
    }
    case RB_IDTOINDEX:
      for (size_t i = 0; i < s->bands.size(); ++i)
        if (s->bands[i].id == UINT(wParam)) return static_cast<LRESULT>(i);
      return -1;
    case RB_SHOWBAND: {
      Band* b = bandAt(wParam);
      if (!b) return FALSE;
      if (lParam)
        b->style &= ~UINT(RBBS_HIDDEN);
      else
        b->style |= RBBS_HIDDEN;
      Relayout(hwnd, s);
      return TRUE;
    }
    case RB_SETBKCOLOR: {
      COLORREF old = s->bk;
      s->bk = static_cast<COLORREF>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case RB_GETBKCOLOR: return s->bk;
    case RB_SETTEXTCOLOR: {
      COLORREF old = s->text;
      s->text = static_cast<COLORREF>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case RB_GETTEXTCOLOR: return s->text;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

[[maybe_unused]] const ATOM rebarRegistered =
    qctl::RegisterControlClass(REBARCLASSNAME, qctl::StateProc<ReBarState, ReBarProc>, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, IDC_ARROW);

}  // namespace
