// Image lists: equal-sized images with masks, drawn transparently, blended or on a
// background colour, and the drag image.
#include <algorithm>
#include <mutex>
#include <set>

#include "platform/gdi/DrawingApi.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/PrintCanvas.h"
#include "platform/gdi/ImageApi.h"
#include "platform/gdi/SystemColors.h"

using namespace gdi;

// Keeps lists of equal-sized 32-bit images in plain vectors and draws them pixel by pixel onto a
// device context. A handle is the address of a heap-allocated list, and a global set of live
// handles lets functions turn down null, unknown or destroyed ones before touching them. Bitmaps
// enter through one strip-cutting routine and icons through a resampling one; both settle
// transparency at that point, so drawing works from the stored pixels, the clear flags and the
// alpha flag. One global record describes the current drag; it holds a list handle and positions,
// and nothing here paints it.
struct _IMAGELIST {
  struct Image {
    std::vector<uint32_t> px;  // 0xAARRGGBB
    std::vector<bool> clear;   // masked out
    // Set when the source had a non-zero top byte; drawing then mixes by each pixel's own alpha
    // instead of just testing clear.
    bool alpha = false;
  };
  int cx = 16, cy = 16;
  UINT flags = 0;
  // Used by draws that pass CLR_DEFAULT as their background.
  COLORREF bk = CLR_NONE;
  std::vector<Image> images;
  // Image index for each overlay number, negative where none is set. Slot 0 stays unused, because
  // number 0 in a draw style means no overlay.
  int overlays[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  bool Masked() const { return flags & ILC_MASK; }
};

namespace {

// Guards the set of handles, not the contents of the lists, which are read and changed without it.
std::mutex g_lock;
// The set is allocated once and not freed, so it stays usable while static objects are destroyed
// at exit.
std::set<HIMAGELIST>& Lists() {
  static auto* s = new std::set<HIMAGELIST>;
  return *s;
}
// Compares addresses without dereferencing, so null and stale handles may be passed. It takes
// g_lock, which is not recursive, so no caller may hold that lock.
HIMAGELIST Valid(HIMAGELIST h) {
  std::lock_guard<std::mutex> lock(g_lock);
  return Lists().count(h) ? h : nullptr;
}

// A null list means that no drag is going on; resetting the whole record is how one ends.
struct DragState {
  HIMAGELIST list = nullptr;
  int index = 0;
  POINT hot{0, 0}, pos{0, 0};
  bool visible = false;
  HWND lock = nullptr;
} g_drag;

// Cuts a strip bitmap into images of the list's width.
int AddStrip(HIMAGELIST il, Bitmap* image, Bitmap* mask, bool useKey, uint32_t key, int replaceAt = -1) {
  if (!image) return -1;
  // A strip narrower than one image still gives one, and a remainder on the right is dropped: with
  // 16-pixel images a width of 40 gives 2 and a width of 10 gives 1.
  int n = std::max(1, image->width / il->cx);
  bool alphaLayer = false;
  // The 0xFE leaves the mask bit out of the comparison. One non-zero top byte is enough to count
  // as alpha; if all are zero the bitmap is taken as opaque, since reading them as alpha would
  // make every pixel vanish.
  if (image->bpp == 32 && (il->flags & 0xFE) == ILC_COLOR32)
    for (int y = 0; y < image->height && !alphaLayer; ++y)
      for (int x = 0; x < image->width; ++x)
        if (image->Row(y)[x] >> 24) {
          alphaLayer = true;
          break;
        }
  int first = replaceAt >= 0 ? replaceAt : int(il->images.size());
  for (int k = 0; k < n; ++k) {
    _IMAGELIST::Image img;
    img.px.assign(size_t(il->cx) * il->cy, 0);
    img.clear.assign(img.px.size(), false);
    img.alpha = alphaLayer;
    for (int y = 0; y < il->cy; ++y)
      for (int x = 0; x < il->cx; ++x) {
        int sx = k * il->cx + x;
        // The part of a cell beyond the bitmap stays zero and is marked clear, here even in a list
        // without a mask.
        if (sx >= image->width || y >= image->height) {
          img.clear[size_t(y) * il->cx + x] = true;
          continue;
        }
        uint32_t v = image->Row(y)[sx];
        bool clear = false;
        // A colour key takes precedence over a mask bitmap, where a pixel that is not black means
        // transparent.
        if (useKey) clear = (v & 0xFFFFFF) == key;
        else if (mask && sx < mask->width && y < mask->height) clear = mask->Row(y)[sx] & 0xFFFFFF;
        if (alphaLayer) clear = clear || (v >> 24) == 0;
        if (!alphaLayer) v |= 0xFF000000u;
        img.px[size_t(y) * il->cx + x] = v;
        img.clear[size_t(y) * il->cx + x] = il->Masked() && clear;
      }
    // This writes to the caller's bitmap after the cell was copied, so the list still holds the
    // key colour, marked clear.
    if (useKey && il->Masked())  // the source's key-coloured pixels turn black, as callers expect
      for (int y = 0; y < il->cy && y < image->height; ++y)
        for (int x = 0; x < il->cx && k * il->cx + x < image->width; ++x)
          if ((image->Row(y)[k * il->cx + x] & 0xFFFFFF) == key) image->Row(y)[k * il->cx + x] = 0;
    // Replacing goes on over the following images, one for each cell of the strip, and drops cells
    // past the end of the list; adding grows it.
    if (replaceAt >= 0) {
      if (size_t(replaceAt + k) < il->images.size()) il->images[size_t(replaceAt + k)] = std::move(img);
    } else {
      il->images.push_back(std::move(img));
    }
  }
  return first;
}

}  // namespace

// The list starts empty: initial just reserves room, and the last parameter is ignored because the
// vector grows by itself.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int) {
  if (cx <= 0 || cy <= 0) return nullptr;
  auto* il = new _IMAGELIST;
  il->cx = cx;
  il->cy = cy;
  il->flags = flags;
  il->images.reserve(size_t(std::max(0, initial)));
  std::lock_guard<std::mutex> lock(g_lock);
  Lists().insert(il);
  return il;
}

BOOL ImageList_Destroy(HIMAGELIST h) {
  if (!Valid(h)) return FALSE;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    // The handle leaves the set before the memory is freed, so Valid turns it down from here on.
    Lists().erase(h);
  }
  // A drag of this list is cancelled, as g_drag would otherwise keep a dangling pointer.
  if (g_drag.list == h) g_drag = DragState{};
  delete h;
  return TRUE;
}

// Returns the index of the first new image, or -1. The pixels are copied and both bitmaps stay the
// caller's.
int ImageList_Add(HIMAGELIST h, HBITMAP image, HBITMAP mask) {
  if (!Valid(h)) return -1;
  return AddStrip(h, As<Bitmap>(image, OBJ_BITMAP), mask ? As<Bitmap>(mask, OBJ_BITMAP) : nullptr, false, 0);
}

int ImageList_AddMasked(HIMAGELIST h, HBITMAP image, COLORREF key) {
  if (!Valid(h)) return -1;
  // Pix brings the key into the form of the stored pixels, which AddStrip compares without their
  // top byte.
  return AddStrip(h, As<Bitmap>(image, OBJ_BITMAP), nullptr, true, Pix(key));
}

BOOL ImageList_Replace(HIMAGELIST h, int index, HBITMAP image, HBITMAP mask) {
  if (!Valid(h) || index < 0 || size_t(index) >= h->images.size()) return FALSE;
  return AddStrip(h, As<Bitmap>(image, OBJ_BITMAP), mask ? As<Bitmap>(mask, OBJ_BITMAP) : nullptr, false, 0, index) >= 0;
}

// An index outside the list, such as -1, appends the icon; the result is the index where it ended
// up.
int ImageList_ReplaceIcon(HIMAGELIST h, int index, HICON icon) {
  if (!Valid(h)) return -1;
  ICONINFO ii{};
  if (!GetIconInfo(icon, &ii)) return -1;
  // Draw the icon at the list's size into a colour image and a mask.
  HBITMAP color = ii.hbmColor;
  Bitmap* c = As<Bitmap>(color, OBJ_BITMAP);
  Bitmap* m = As<Bitmap>(ii.hbmMask, OBJ_BITMAP);
  _IMAGELIST::Image img;
  img.px.assign(size_t(h->cx) * h->cy, 0);
  img.clear.assign(img.px.size(), false);
  bool alpha = false;
  for (int y = 0; y < c->height; ++y)
    for (int x = 0; x < c->width; ++x)
      if (c->Row(y)[x] >> 24) alpha = true;
  img.alpha = alpha;
  for (int y = 0; y < h->cy; ++y)
    for (int x = 0; x < h->cx; ++x) {
      // Nearest-neighbour sampling: for a 32-pixel icon in a 16-pixel list, column 5 reads source
      // column 10.
      int sx = x * c->width / h->cx, sy = y * c->height / h->cy;
      uint32_t v = c->Row(sy)[sx];
      bool clear = m->Row(sy)[sx] & 0xFFFFFF;
      if (alpha) clear = clear || (v >> 24) == 0;
      else v |= 0xFF000000u;
      img.px[size_t(y) * h->cx + x] = v;
      // Unlike in AddStrip, the clear flag is kept even if the list has no mask.
      img.clear[size_t(y) * h->cx + x] = clear;
    }
  // GetIconInfo made both bitmaps for this call, so they have to be released here.
  DeleteObject(ii.hbmColor);
  DeleteObject(ii.hbmMask);
  if (index < 0 || size_t(index) >= h->images.size()) {
    h->images.push_back(std::move(img));
    return int(h->images.size()) - 1;
  }
  h->images[size_t(index)] = std::move(img);
  return index;
}

BOOL ImageList_Remove(HIMAGELIST h, int index) {
  if (!Valid(h)) return FALSE;
  if (index == -1) {
    h->images.clear();
    return TRUE;
  }
  if (index < 0 || size_t(index) >= h->images.size()) return FALSE;
  // Later images move down by one, so indices that callers hold beyond this one change.
  h->images.erase(h->images.begin() + index);
  return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST h) { return Valid(h) ? int(h->images.size()) : 0; }

// Shrinking drops images from the end. Growing adds black ones, entirely clear in a masked list
// and solid in one without a mask.
BOOL ImageList_SetImageCount(HIMAGELIST h, UINT count) {
  if (!Valid(h)) return FALSE;
  _IMAGELIST::Image blank;
  blank.px.assign(size_t(h->cx) * h->cy, 0xFF000000u);
  blank.clear.assign(blank.px.size(), h->Masked());
  h->images.resize(count, blank);
  return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST h, COLORREF c) {
  if (!Valid(h)) return CLR_NONE;
  COLORREF old = h->bk;
  h->bk = c;
  return old;
}
COLORREF ImageList_GetBkColor(HIMAGELIST h) { return Valid(h) ? h->bk : CLR_NONE; }

BOOL ImageList_GetIconSize(HIMAGELIST h, int* cx, int* cy) {
  if (!Valid(h)) return FALSE;
  if (cx) *cx = h->cx;
  if (cy) *cy = h->cy;
  return TRUE;
}

BOOL ImageList_SetIconSize(HIMAGELIST h, int cx, int cy) {
  if (!Valid(h) || cx <= 0 || cy <= 0) return FALSE;
  // Pixels are stored in rows of cx, so images of the old size could not be indexed with the new
  // one.
  h->cx = cx;
  h->cy = cy;
  h->images.clear();  // changing the size empties the list
  return TRUE;
}

BOOL ImageList_SetOverlayImage(HIMAGELIST h, int image, int overlay) {
  if (!Valid(h) || overlay < 1 || overlay > 15) return FALSE;
  // The image index is stored unchecked, so an overlay may be set before its image is added;
  // drawing simply omits one that is out of range.
  h->overlays[overlay] = image;
  return TRUE;
}

// Both bitmaps are new on each call and must be deleted by the caller, as ImageList_GetIcon does.
// Without a mask in the list, hbmMask is null.
BOOL ImageList_GetImageInfo(HIMAGELIST h, int index, IMAGEINFO* info) {
  if (!Valid(h) || !info || index < 0 || size_t(index) >= h->images.size()) return FALSE;
  // Each call hands out bitmaps of the one image; the caller does not own the list's.
  const auto& img = h->images[size_t(index)];
  Bitmap* b = NewBitmap(h->cx, h->cy, 32);
  Bitmap* m = NewBitmap(h->cx, h->cy, 1);
  for (int y = 0; y < h->cy; ++y)
    for (int x = 0; x < h->cx; ++x) {
      size_t i = size_t(y) * h->cx + x;
      // A masked list keeps its cleared pixels black in the image, as adding with a mask
      // colour leaves them, so that the image can be drawn over the masked background.
      const bool black = h->Masked() && img.clear[i] && !img.alpha;
      b->Row(y)[x] = black ? 0 : img.alpha ? img.px[i] : (img.px[i] & 0xFFFFFF);
      m->Row(y)[x] = img.clear[i] ? 0xFFFFFF : 0;
    }
  info->hbmImage = HBITMAP(b);
  info->hbmMask = h->Masked() ? HBITMAP(m) : nullptr;
  if (!h->Masked()) DeleteObject(HBITMAP(m));
  info->rcImage = {0, 0, h->cx, h->cy};
  return TRUE;
}

HICON ImageList_GetIcon(HIMAGELIST h, int index, UINT) {
  IMAGEINFO info{};
  if (!ImageList_GetImageInfo(h, index, &info)) return nullptr;
  // CreateIconIndirect refuses a null mask, so a list without masks gets a one-bit bitmap made for
  // it.
  if (!info.hbmMask) info.hbmMask = CreateBitmap(h->cx, h->cy, 1, 1, nullptr);
  ICONINFO ii{TRUE, 0, 0, info.hbmMask, info.hbmImage};
  HICON icon = CreateIconIndirect(&ii);
  DeleteObject(info.hbmImage);
  DeleteObject(info.hbmMask);
  return icon;
}

// Each pixel passes the clip test, then mask-only output, the background for clear pixels, alpha
// mixing or a plain copy, the colour blend, and last the reduction for a monochrome target. An
// overlay is laid on top by a nested call.
BOOL ImageList_DrawEx(HIMAGELIST h, int index, HDC hdc, int x, int y, int dx, int dy, COLORREF bk, COLORREF fg,
                      UINT style) {
  GDI_DRAW(dc, hdc);
  if (!Valid(h) || !dc || index < 0 || size_t(index) >= h->images.size()) return FALSE;
  const auto& img = h->images[size_t(index)];
  // A size of 0 or less means the whole image; a larger one than the image is cut down to it.
  int w = dx > 0 ? std::min(dx, h->cx) : h->cx, hh = dy > 0 ? std::min(dy, h->cy) : h->cy;
  COLORREF back = bk == CLR_DEFAULT ? h->bk : bk;
  // CLR_NONE counts as transparent whether it was passed or came from the list.
  bool transparent = (style & ILD_TRANSPARENT) || back == CLR_NONE;
  // Weight of the blend colour out of 256, where 0 leaves the picture alone.
  int blend = (style & ILD_BLEND50) ? 128 : (style & ILD_BLEND25) ? 64 : 0;
  uint32_t blendColor = Pix(fg == CLR_DEFAULT || fg == CLR_NONE ? GetSysColor(COLOR_HIGHLIGHT) : fg);
  bool maskOnly = style & ILD_MASK;
  if (dc->printer) {
    // The page keeps no pixels: the picture goes onto it as a picture of its own.
    PrintDrawn(*dc, {x, y, x + w, y + hh},
               [&](HDC mem) { ImageList_DrawEx(h, index, mem, x, y, dx, dy, bk, fg, style); });
    // The nested call had the whole style, so it has dealt with the overlay too.
    return TRUE;
  }
  dc->Prepare(dc->RectToSurface({x, y, x + w, y + hh}));
  // A clip of one rectangle (the common case) is tested as such, not looked up per pixel.
  const bool bOneRect = dc->eff.Rects().size() == 1;
  const RECT clip = bOneRect ? dc->eff.Rects()[0] : RECT{0, 0, 0, 0};
  for (int yy = 0; yy < hh; ++yy)
    for (int xx = 0; xx < w; ++xx) {
      size_t i = size_t(yy) * h->cx + xx;
      POINT s = dc->ToSurface(x + xx, y + yy);
      if (bOneRect ? (s.x < clip.left || s.x >= clip.right || s.y < clip.top || s.y >= clip.bottom)
                   : !dc->eff.Contains(s.x, s.y))
        continue;
      uint32_t* d = dc->PixelAt(s.x, s.y);
      bool clear = img.clear[i];
      if (maskOnly) {
        // Clear pixels become white, or stay as they are in a transparent draw, and the others
        // black. A list without a mask draws nothing in this mode.
        if (h->Masked()) *d = clear ? (transparent ? *d : 0xFFFFFFu) : 0;
        continue;
      }
      uint32_t v = img.px[i];
      // Clear pixels of an alpha image go on to the mixing, where the background may have to be
      // put under them.
      if (clear && !img.alpha) {
        if (!transparent) *d = dc->Color(back);
        continue;
      }
      uint32_t out;
      if (img.alpha) {
        unsigned a = v >> 24;
        // A clear pixel in an opaque draw lies on the background colour; others mix with what the
        // target already shows.
        uint32_t under = (clear && !transparent) ? dc->Color(back) : (*d & 0xFFFFFF);
        auto mix = [&](int sh) {
          // Adding 127 rounds to the nearest value: 200 over 100 at alpha 128 gives (25600 + 12700
          // + 127) / 255 = 150.
          unsigned s1 = (v >> sh) & 0xFF, d1 = (under >> sh) & 0xFF;
          return uint32_t((s1 * a + d1 * (255 - a) + 127) / 255) << sh;
        };
        out = mix(16) | mix(8) | mix(0);
        // Leaving here keeps the blend below from tinting fully transparent pixels.
        if (!a && transparent) continue;
      } else {
        out = v & 0xFFFFFF;
      }
      if (blend) {
        auto mix = [&](int sh) {
          unsigned s1 = (out >> sh) & 0xFF, c1 = (blendColor >> sh) & 0xFF;
          return uint32_t((s1 * (256 - blend) + c1 * blend) >> 8) << sh;
        };
        out = mix(16) | mix(8) | mix(0);
      }
      *d = dc->mono ? MonoOf(out) : out;
    }
  int overlay = int((style & ILD_OVERLAYMASK) >> 8);
  // The nested call gets a style without the overlay number, which ends the recursion after one
  // level, and with the transparent flag, which keeps the overlay's background off the picture.
  if (overlay > 0 && h->overlays[overlay] >= 0 && h->overlays[overlay] != index)
    ImageList_DrawEx(h, h->overlays[overlay], hdc, x, y, dx, dy, bk, fg, (style & ~ILD_OVERLAYMASK) | ILD_TRANSPARENT);
  return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST h, int index, HDC hdc, int x, int y, UINT style) {
  return ImageList_DrawEx(h, index, hdc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

HIMAGELIST ImageList_LoadImage(HINSTANCE inst, LPCSTR name, int cx, int grow, COLORREF mask, UINT type, UINT flags) {
  if (type != IMAGE_BITMAP) return nullptr;
  HBITMAP bm = HBITMAP(LoadImage(inst, name, IMAGE_BITMAP, 0, 0, flags));
  Bitmap* b = As<Bitmap>(bm, OBJ_BITMAP);
  if (!b) return nullptr;
  // Without a width the strip is cut into squares: a 64 x 16 bitmap gives four 16 x 16 images.
  if (cx <= 0) cx = b->height;
  HIMAGELIST il = ImageList_Create(cx, b->height, (mask != CLR_NONE ? ILC_MASK : 0) | ILC_COLOR32, 0, grow);
  if (mask != CLR_NONE) ImageList_AddMasked(il, bm, mask);
  else ImageList_Add(il, bm, nullptr);
  DeleteObject(bm);
  return il;
}

HIMAGELIST ImageList_Duplicate(HIMAGELIST h) {
  if (!Valid(h)) return nullptr;
  // The copy has its own images, colours and overlays, and needs its own ImageList_Destroy.
  auto* copy = new _IMAGELIST(*h);
  std::lock_guard<std::mutex> lock(g_lock);
  Lists().insert(copy);
  return copy;
}

// ---- drag image ----

BOOL ImageList_BeginDrag(HIMAGELIST h, int index, int xHot, int yHot) {
  if (!Valid(h) || index < 0 || size_t(index) >= h->images.size()) return FALSE;
  g_drag = DragState{};
  // The list is referenced, not copied, and stays hidden until it is entered or shown.
  g_drag.list = h;
  g_drag.index = index;
  g_drag.hot = {xHot, yHot};
  return TRUE;
}
BOOL ImageList_DragEnter(HWND lock, int x, int y) {
  if (!g_drag.list) return FALSE;
  g_drag.lock = lock;
  g_drag.pos = {x, y};
  g_drag.visible = true;
  return TRUE;
}
BOOL ImageList_DragMove(int x, int y) {
  if (!g_drag.list) return FALSE;
  g_drag.pos = {x, y};
  return TRUE;
}
BOOL ImageList_DragLeave(HWND) {
  if (!g_drag.list) return FALSE;
  // The drag itself goes on, so ImageList_DragEnter can show the image again.
  g_drag.visible = false;
  return TRUE;
}
BOOL ImageList_DragShowNolock(BOOL show) {
  if (!g_drag.list) return FALSE;
  g_drag.visible = show;
  return TRUE;
}
void ImageList_EndDrag() { g_drag = DragState{}; }
HIMAGELIST ImageList_GetDragImage(POINT* pt, POINT* hot) {
  if (!g_drag.list) return nullptr;
  if (pt) *pt = g_drag.pos;
  if (hot) *hot = g_drag.hot;
  // This is the very list given to ImageList_BeginDrag, so the caller must not treat it as its own
  // copy.
  return g_drag.list;
}
// Without a drag nothing is written; any of the out pointers may be null.
BOOL QGetDragImageState(HIMAGELIST* list, int* index, POINT* pos, POINT* hot, BOOL* visible, HWND* lock) {
  if (!g_drag.list) return FALSE;
  if (list) *list = g_drag.list;
  if (index) *index = g_drag.index;
  if (pos) *pos = g_drag.pos;
  if (hot) *hot = g_drag.hot;
  if (visible) *visible = g_drag.visible;
  if (lock) *lock = g_drag.lock;
  return TRUE;
}
