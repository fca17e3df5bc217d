// Bitmaps from files and resources, icons, and writing BMP and PNG files.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/gdi/ClassicLook.h"
#include "platform/gdi/DrawingApi.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/PrintCanvas.h"
#include "platform/gdi/ImageApi.h"
#include "platform/gdi/ImageCodecs.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemColors.h"
#include "platform/gdi/TextApi.h"
#include "platform/sys/files/PathMap.h"

namespace gdi {

// Turns image files and resources into bitmap and icon handles, draws icons, and writes bitmaps to
// files. Bytes come from a mapped path or from the registered resource loader, a decoder makes a
// Picture of them, and that is scaled, recoloured and turned into an object. Picture is the common
// form between these steps, so copying and creating icons use the same helpers. Icons sit in the
// shared handle registry under a type of their own, which is checked when a handle is resolved.
// The system icons are drawn on first request, cached and kept.
constexpr int kIconType = 100;  // icons and cursors live in the same registry

// color and mask both hold w * h entries in rows from the top; drawing and copying use one index
// for both.
struct Icon : Object {
  Icon() : Object(kIconType) {}
  int w = 0, h = 0;
  std::vector<uint32_t> color;  // 0xAARRGGBB
  std::vector<bool> mask;       // true: transparent (or inverted where colour is set)
  // When set, normal drawing mixes by alpha and does not look at the mask.
  bool hasAlpha = false;
  // False for a cursor, for which GetIconInfo reports hot instead of the centre.
  bool isIcon = true;
  POINT hot{0, 0};
};

Icon* AsIcon(HICON h);

namespace {

std::mutex g_loaderLock;
QImageResourceLoader g_loader = nullptr;

// A bitmap holding a decoded picture; alpha is kept only where the picture had some.
Bitmap* BitmapFrom(const Picture& pic, bool dibSection) {
  Bitmap* b = nullptr;
  if (dibSection) {
    BITMAPINFO bmi = TopDownDib32(pic.w, pic.h);
    b = As<Bitmap>(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, nullptr, nullptr, 0), OBJ_BITMAP);
  } else {
    b = NewBitmap(pic.w, pic.h, 32);
  }
  if (!b) return nullptr;
  for (int y = 0; y < pic.h; ++y)
    for (int x = 0; x < pic.w; ++x) {
      uint32_t v = pic.px[size_t(y) * pic.w + x];
      // Other code here takes a non-zero top byte as a sign of alpha, so it is cleared for a
      // picture without any.
      b->Row(y)[x] = pic.hasAlpha ? v : (v & 0xFFFFFF);
    }
  return b;
}

Picture PictureOf(const Bitmap* b) {
  Picture p;
  p.w = b->width;
  p.h = b->height;
  p.px.resize(size_t(p.w) * p.h);
  // A DIB section that is not a mirror keeps its top bytes as stored; any other bitmap comes out
  // opaque. hasAlpha stays false either way, so a caller that wants alpha has to set it.
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) p.px[size_t(y) * p.w + x] = b->Row(y)[x] | (b->dibSection && !b->mirror ? 0 : 0xFF000000u);
  return p;
}

void MapColors(Picture& pic, UINT flags) {
  if (flags & LR_LOADTRANSPARENT && !pic.px.empty()) {
    // The colour of the first pixel stands for the window background.
    uint32_t key = pic.px[0] & 0xFFFFFF;
    uint32_t win = Pix(GetSysColor(COLOR_WINDOW)) | 0xFF000000u;
    // Pixels of that colour are replaced wherever they are, not just where they touch the corner.
    for (uint32_t& v : pic.px)
      if ((v & 0xFFFFFF) == key) v = win;
  }
  // Three fixed greys are swapped for the current system colours, and the alpha of each pixel is
  // kept.
  if (flags & LR_LOADMAP3DCOLORS) {
    struct Map {
      uint32_t from;
      int index;
    } maps[] = {{0x808080, COLOR_3DSHADOW}, {0xC0C0C0, COLOR_3DFACE}, {0xDFDFDF, COLOR_3DLIGHT}};
    for (uint32_t& v : pic.px)
      for (const Map& m : maps)
        if ((v & 0xFFFFFF) == m.from) v = (v & 0xFF000000u) | Pix(GetSysColor(m.index));
  }
}

// Nearest-neighbour scaling. A size of 0 or less, or the size it already has, returns the picture
// unchanged.
Picture Scaled(const Picture& p, int w, int h) {
  if (w <= 0 || h <= 0 || (w == p.w && h == p.h)) return p;
  Picture s;
  s.w = w;
  s.h = h;
  s.hasAlpha = p.hasAlpha;
  // The hot spot moves in proportion: column 12 of a 48-pixel cursor becomes column 8 at 32
  // pixels. The max avoids a division by zero for an empty picture.
  s.hotspot = {p.hotspot.x * w / std::max(1, p.w), p.hotspot.y * h / std::max(1, p.h)};
  s.px.resize(size_t(w) * h);
  // An empty mask stays empty, which tells IconFrom to derive one.
  if (!p.mask.empty()) s.mask.resize(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The division rounds down, so the index stays inside the source: going from 48 to 32
      // columns, the last one, 31, reads column 46.
      size_t from = size_t(y * p.h / h) * p.w + size_t(x * p.w / w);
      s.px[size_t(y) * w + x] = p.px[from];
      if (!p.mask.empty()) s.mask[size_t(y) * w + x] = p.mask[from];
    }
  return s;
}

HICON IconFrom(const Picture& pic, bool isIcon) {
  auto* ic = new Icon;
  ic->w = pic.w;
  ic->h = pic.h;
  ic->color = pic.px;
  ic->hasAlpha = pic.hasAlpha;
  ic->mask = pic.mask;
  // A picture without a mask gets one that is opaque throughout, or clear just where alpha is 0,
  // so that drawing can index the mask without testing for an empty one.
  if (ic->mask.empty()) {
    ic->mask.assign(pic.px.size(), false);
    if (pic.hasAlpha)
      for (size_t i = 0; i < pic.px.size(); ++i) ic->mask[i] = (pic.px[i] >> 24) == 0;
  }
  ic->isIcon = isIcon;
  ic->hot = pic.hotspot;
  return HICON(Register(ic));
}

bool LoadBytes(HINSTANCE inst, LPCSTR name, UINT type, UINT flags, Bytes& out, std::string& where) {
  if (flags & LR_LOADFROMFILE) {
    // An integer resource id is no pointer to text, so it must not reach the path functions.
    if (!name || IS_INTRESOURCE(name)) return false;
    std::string path = QMapPath(name);
    where = name;
    return ReadWholeFile(path.c_str(), out);
  }
  QImageResourceLoader loader;
  {
    // The pointer is copied under the lock and called after its release, so a loader may take its
    // time, or set another loader, without blocking on g_loaderLock.
    std::lock_guard<std::mutex> lock(g_loaderLock);
    loader = g_loader;
  }
  where = IS_INTRESOURCE(name) ? "resource #" + std::to_string(uintptr_t(name)) : std::string("resource ") + name;
  const void* data = nullptr;
  DWORD size = 0;
  // Without a registered loader, resource loads end here.
  if (!loader || !loader(inst, name, type, &data, &size) || !data) return false;
  const auto* p = static_cast<const unsigned char*>(data);
  // The bytes are copied, so decoding does not depend on how long the loader's memory lives.
  out.assign(p, p + size);
  return true;
}

// The system icons, drawn once at 32x32 in the classic style.
HICON SystemIcon(int id) {
  static std::mutex lock;
  // One slot for each id from 32512 to 32517. A slot is filled once under the lock, and later
  // calls return the same handle.
  static HICON icons[6] = {};
  int k = id - 32512;
  if (k < 0 || k > 5) return nullptr;
  std::lock_guard<std::mutex> guard(lock);
  if (icons[k]) return icons[k];
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO bmi{};
  // The negative height puts the top row first, so px can be read in the row order a Picture uses.
  bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 32, -32, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bm = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bm);
  // Marks what has not been drawn on. Anything drawn in exactly this colour would come out
  // transparent.
  const uint32_t key = 0x00FF00FF;
  auto* px = static_cast<uint32_t*>(bits);
  std::fill(px, px + 32 * 32, key);
  SetBkMode(dc, TRANSPARENT);
  auto circle = [&](COLORREF fill) {
    HBRUSH b = CreateSolidBrush(fill);
    HGDIOBJ ob = SelectObject(dc, b);
    HGDIOBJ op = SelectObject(dc, GetStockObject(BLACK_PEN));
    Ellipse(dc, 2, 2, 30, 30);
    // The former pen and brush go back into the context first, because GDI objects must not be
    // deleted while selected.
    SelectObject(dc, op);
    SelectObject(dc, ob);
    DeleteObject(b);
  };
  // Smoothing is off, so no pixel becomes a mix of the text colour and the key.
  auto glyph = [&](const char* s, COLORREF c, int height) {
    HFONT f = CreateFont(-height, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0, "Times New Roman");
    HGDIOBJ of = SelectObject(dc, f);
    SetTextColor(dc, c);
    RECT r{0, 0, 32, 32};
    DrawText(dc, s, -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    SelectObject(dc, of);
    DeleteObject(f);
  };
  switch (id) {
    case 32513:  // hand: a red disc with a white cross
      circle(RGB(255, 0, 0));
      {
        HPEN p = CreatePen(PS_SOLID, 3, RGB(255, 255, 255));
        HGDIOBJ op = SelectObject(dc, p);
        MoveToEx(dc, 10, 10, nullptr);
        LineTo(dc, 21, 21);
        MoveToEx(dc, 21, 10, nullptr);
        LineTo(dc, 10, 21);
        SelectObject(dc, op);
        DeleteObject(p);
      }
      break;
    case 32514:  // question
      circle(RGB(255, 255, 255));
      glyph("?", RGB(0, 0, 255), 22);
      break;
    case 32515: {  // exclamation: a yellow triangle
      POINT tri[3] = {{16, 2}, {30, 29}, {2, 29}};
      HBRUSH b = CreateSolidBrush(RGB(255, 255, 0));
      HGDIOBJ ob = SelectObject(dc, b);
      Polygon(dc, tri, 3);
      SelectObject(dc, ob);
      DeleteObject(b);
      // Starting at row 6 moves the centre of the text from row 16 to row 19, into the wider part
      // of the triangle.
      RECT r{0, 6, 32, 32};
      HFONT f = CreateFont(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0, "Arial");
      HGDIOBJ of = SelectObject(dc, f);
      SetTextColor(dc, 0);
      DrawText(dc, "!", 1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
      SelectObject(dc, of);
      DeleteObject(f);
      break;
    }
    case 32516:  // asterisk: information
      circle(RGB(255, 255, 255));
      glyph("i", RGB(0, 0, 255), 22);
      break;
    // Ids 32512 and 32517 end up here, as the other four have cases of their own.
    default: {  // application and logo: a small window
      RECT frame{3, 5, 29, 27};
      FillRect(dc, &frame, HBRUSH(GetStockObject(WHITE_BRUSH)));
      FrameRect(dc, &frame, HBRUSH(GetStockObject(BLACK_BRUSH)));
      RECT title{4, 6, 28, 10};
      HBRUSH b = CreateSolidBrush(GetSysColor(COLOR_ACTIVECAPTION));
      FillRect(dc, &title, b);
      DeleteObject(b);
    }
  }
  Picture pic;
  pic.w = pic.h = 32;
  pic.px.resize(32 * 32);
  pic.mask.resize(32 * 32);
  for (int i = 0; i < 32 * 32; ++i) {
    bool clear = (px[i] & 0xFFFFFF) == key;
    pic.mask[size_t(i)] = clear;
    // Clear pixels are stored as 0 because DrawIconEx XORs masked pixels with their colour, and an
    // XOR with 0 leaves the target unchanged.
    pic.px[size_t(i)] = clear ? 0 : (px[i] | 0xFF000000u);
  }
  // The bitmap is selected out before it is deleted, and px must not be used after that.
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
  icons[k] = IconFrom(pic, true);
  // The stock mark makes DestroyIcon report success without deleting this shared icon.
  Lookup(icons[k])->stock = true;
  return icons[k];
}

}  // namespace

Icon* AsIcon(HICON h) {
  uintptr_t v = reinterpret_cast<uintptr_t>(h);
  // Stand-in handles of the window system for the system icons.
  if (v >= 0x30000 + 32512 && v <= 0x30000 + 32517) h = SystemIcon(int(v - 0x30000));
  Object* o = Lookup(h);
  // The type check keeps out bitmaps, pens and other objects of the same registry, which would be
  // cast wrongly.
  return o && o->type == kIconType ? static_cast<Icon*>(o) : nullptr;
}

}  // namespace gdi

using namespace gdi;

// Applies to loads that start later; nullptr turns resource loading off.
void QSetImageResourceLoader(QImageResourceLoader loader) {
  std::lock_guard<std::mutex> lock(g_loaderLock);
  g_loader = loader;
}

// ---- bitmaps ----

HANDLE LoadImage(HINSTANCE inst, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
  if (!name) return nullptr;
  // A predefined icon is known by an integer id without an instance. It is shared, and the size
  // and the other flags have no effect on it.
  if (type == IMAGE_ICON && !inst && IS_INTRESOURCE(name) && !(flags & LR_LOADFROMFILE))
    return SystemIcon(int(uintptr_t(name)));
  Bytes bytes;
  std::string where;
  if (!LoadBytes(inst, name, type, flags, bytes, where)) {
    // A file that cannot be read is reported, while a missing resource fails silently.
    if (flags & LR_LOADFROMFILE) std::fprintf(stderr, "image: cannot read %s\n", where.c_str());
    return nullptr;
  }
  Picture pic;
  std::string error;
  bool ok;
  if (type == IMAGE_ICON || type == IMAGE_CURSOR) {
    int w = cx, h = cy;
    // The default of 32 fills in just a dimension left at 0. One that is still 0 afterwards means
    // the picture's own size.
    if ((flags & LR_DEFAULTSIZE) && !w) w = 32;
    if ((flags & LR_DEFAULTSIZE) && !h) h = 32;
    // Icon and cursor files begin with two zero bytes. Other data goes to the general decoder, so
    // an ordinary picture can serve as an icon too.
    bool ico = bytes.size() >= 4 && bytes[0] == 0 && bytes[1] == 0;
    ok = ico ? DecodeIco(bytes.data(), bytes.size(), w, h, pic, error) : DecodeAny(bytes.data(), bytes.size(), pic, error);
    if (ok) {
      pic = Scaled(pic, w ? w : pic.w, h ? h : pic.h);
      MapColors(pic, flags);
      return IconFrom(pic, type == IMAGE_ICON);
    }
  } else {
    ok = DecodeAny(bytes.data(), bytes.size(), pic, error);
    if (ok) {
      // Scaling comes before the colour mapping, and since it copies whole pixels the exact colour
      // matches still work.
      pic = Scaled(pic, cx ? cx : pic.w, cy ? cy : pic.h);
      MapColors(pic, flags);
      // This comes before the DIB section choice, so with both flags set the result is a one-bit
      // bitmap.
      if (flags & LR_MONOCHROME) {
        Bitmap* b = NewBitmap(pic.w, pic.h, 1);
        if (!b) return nullptr;
        for (int y = 0; y < pic.h; ++y)
          for (int x = 0; x < pic.w; ++x) b->Row(y)[x] = MonoOf(pic.px[size_t(y) * pic.w + x] & 0xFFFFFF);
        return HBITMAP(b);
      }
      return HBITMAP(BitmapFrom(pic, flags & LR_CREATEDIBSECTION));
    }
  }
  // Reached just when decoding failed, for icons and bitmaps alike.
  std::fprintf(stderr, "image: %s: %s\n", where.c_str(), error.c_str());
  return nullptr;
}

HBITMAP LoadBitmap(HINSTANCE inst, LPCSTR name) { return HBITMAP(LoadImage(inst, name, IMAGE_BITMAP, 0, 0, 0)); }

HBITMAP QLoadImageFile(LPCSTR path) {
  // A DIB section is the kind whose top bytes PictureOf keeps, so alpha from the file can survive
  // a later copy or save.
  return HBITMAP(LoadImage(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
}

// Returns how many bitmaps were stored, at most max; they belong to the caller. A still picture
// counts as one frame, and delays may be null.
int QLoadImageFrames(LPCSTR path, HBITMAP* frames, int* delays, int max) {
  if (!path || !frames || max <= 0) return 0;
  Bytes bytes;
  std::string mapped = QMapPath(path);
  if (!ReadWholeFile(mapped.c_str(), bytes)) {
    std::fprintf(stderr, "image: cannot read %s\n", path);
    return 0;
  }
  std::vector<Picture> pics;
  std::string error;
  bool ok;
  // Both GIF versions begin with these four bytes. They need their own branch because DecodeAny
  // would give just the first frame.
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "GIF8", 4) == 0) {
    ok = DecodeGif(bytes.data(), bytes.size(), pics, error);
  } else {
    pics.resize(1);
    ok = DecodeAny(bytes.data(), bytes.size(), pics[0], error);
  }
  if (!ok) {
    std::fprintf(stderr, "image: %s: %s\n", path, error.c_str());
    return 0;
  }
  int n = 0;
  for (const Picture& p : pics) {
    if (n >= max) break;
    Bitmap* b = BitmapFrom(p, true);
    // A bitmap that cannot be made ends the loop, and the frames stored so far are still counted.
    if (!b) break;
    frames[n] = HBITMAP(b);
    if (delays) delays[n] = p.delayMs;
    ++n;
  }
  return n;
}

BOOL QSaveBitmapFile(HBITMAP hbm, LPCSTR path, BOOL withAlpha) {
  Bitmap* b = As<Bitmap>(hbm, OBJ_BITMAP);
  if (!b || !path) return FALSE;
  // For a bitmap that is not a DIB section the alpha handed to the encoder is 255 throughout.
  Picture p = PictureOf(b);
  if (!WriteWholeFile(QMapPath(path, true).c_str(), EncodeBmp(p, withAlpha))) {
    std::fprintf(stderr, "image: cannot write %s\n", path);
    return FALSE;
  }
  return TRUE;
}

BOOL QSaveBitmapPng(HBITMAP hbm, LPCSTR path) {
  Bitmap* b = As<Bitmap>(hbm, OBJ_BITMAP);
  if (!b || !path) return FALSE;
  return QSavePng(b->Surface(), QMapPath(path, true).c_str()) ? TRUE : FALSE;
}

// A size of 0 keeps that dimension of the original. Types other than IMAGE_BITMAP are handled as
// icons or cursors.
HANDLE CopyImage(HANDLE image, UINT type, int cx, int cy, UINT flags) {
  if (type == IMAGE_BITMAP) {
    Bitmap* b = As<Bitmap>(image, OBJ_BITMAP);
    if (!b) return nullptr;
    Picture p = Scaled(PictureOf(b), cx ? cx : b->width, cy ? cy : b->height);
    // PictureOf leaves this false, and BitmapFrom would then clear the top bytes.
    p.hasAlpha = b->dibSection && !b->mirror;
    HANDLE out;
    // A one-bit source stays one-bit even without the flag.
    if (b->bpp == 1 || (flags & LR_MONOCHROME)) {
      Bitmap* m = NewBitmap(p.w, p.h, 1);
      for (int y = 0; m && y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) m->Row(y)[x] = MonoOf(p.px[size_t(y) * p.w + x] & 0xFFFFFF);
      out = m;
    } else {
      out = BitmapFrom(p, flags & LR_CREATEDIBSECTION);
    }
    if (flags & LR_COPYDELETEORG) DeleteObject(image);
    return out;
  }
  Icon* ic = AsIcon(HICON(image));
  if (!ic) return nullptr;
  Picture p;
  p.w = ic->w, p.h = ic->h, p.px = ic->color, p.mask = ic->mask, p.hasAlpha = ic->hasAlpha, p.hotspot = ic->hot;
  p = Scaled(p, cx ? cx : ic->w, cy ? cy : ic->h);
  // Whether the copy is an icon or a cursor follows from the type asked for, not from the
  // original.
  HICON copy = IconFrom(p, type == IMAGE_ICON);
  // A system icon is shared by its users, so it stays even when the caller asks for the original
  // to be deleted.
  if ((flags & LR_COPYDELETEORG) && !ic->stock) DestroyIcon(HICON(image));
  return copy;
}

// ---- icons ----

HICON QLoadIcon(HINSTANCE inst, LPCSTR name) {
  if (!name) return nullptr;
  // System icons come back as the shared handle; others are decoded into a new 32 x 32 icon on
  // each call.
  if (!inst && IS_INTRESOURCE(name)) return SystemIcon(int(uintptr_t(name)));
  return HICON(LoadImage(inst, name, IMAGE_ICON, 32, 32, LR_SHARED));
}

// The pixels are copied, so both bitmaps stay the caller's and may be deleted afterwards. The mask
// is required and the colour bitmap is optional.
HICON CreateIconIndirect(const ICONINFO* info) {
  if (!info) return nullptr;
  Bitmap* mask = As<Bitmap>(info->hbmMask, OBJ_BITMAP);
  Bitmap* color = info->hbmColor ? As<Bitmap>(info->hbmColor, OBJ_BITMAP) : nullptr;
  if (!mask) return nullptr;
  Picture p;
  if (color) {
    p.w = color->width;
    p.h = color->height;
    p.px.resize(size_t(p.w) * p.h);
    p.mask.resize(p.px.size());
    bool alpha = false;
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) {
        uint32_t v = color->Row(y)[x];
        if (v >> 24) alpha = true;
        p.px[size_t(y) * p.w + x] = v;
        // Where the mask is smaller than the colour bitmap, the pixels it does not cover are
        // opaque.
        p.mask[size_t(y) * p.w + x] = y < mask->height && x < mask->width && (mask->Row(y)[x] & 0xFFFFFF);
      }
    // Top bytes count as alpha just at a depth of 32 with at least one of them non-zero. Otherwise
    // the icon is made opaque and the mask alone decides what shows.
    p.hasAlpha = alpha && color->Depth() == 32;
    if (!p.hasAlpha)
      for (uint32_t& v : p.px) v |= 0xFF000000u;
  } else {
    // Monochrome: the mask bitmap holds the AND mask on top and the XOR image below.
    p.w = mask->width;
    // A 32 x 64 mask gives a 32 x 32 icon, with the XOR part of row 5 in row 37. A height of 1
    // halves to 0 and is refused.
    p.h = mask->height / 2;
    if (p.h <= 0) return nullptr;
    p.px.resize(size_t(p.w) * p.h);
    p.mask.resize(p.px.size());
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) {
        p.mask[size_t(y) * p.w + x] = mask->Row(y)[x] & 0xFFFFFF;
        // A clear pixel with a white XOR part inverts the target when it is drawn.
        p.px[size_t(y) * p.w + x] = (mask->Row(y + p.h)[x] & 0xFFFFFF) | 0xFF000000u;
      }
  }
  p.hotspot = {LONG(info->xHotspot), LONG(info->yHotspot)};
  return IconFrom(p, info->fIcon);
}

HICON CreateIcon(HINSTANCE, int w, int h, BYTE planes, BYTE bpp, const BYTE* andBits, const BYTE* xorBits) {
  if (w <= 0 || h <= 0 || !andBits || !xorBits) return nullptr;
  HBITMAP mask = CreateBitmap(w, h, 1, 1, andBits);
  HBITMAP color = CreateBitmap(w, h, planes, bpp, xorBits);
  ICONINFO ii{TRUE, 0, 0, mask, color};
  HICON icon = CreateIconIndirect(&ii);
  DeleteObject(mask);
  DeleteObject(color);
  return icon;
}

HICON CopyIcon(HICON icon) { return HICON(CopyImage(icon, IMAGE_ICON, 0, 0, 0)); }

BOOL DestroyIcon(HICON icon) {
  Object* o = Lookup(icon);
  if (!o || o->type != kIconType) return FALSE;
  if (o->stock) return TRUE;
  // Forget is given the object, so it has to run before the delete.
  Forget(o);
  delete o;
  return TRUE;
}

BOOL DestroyCursor(HCURSOR cursor) { return DestroyIcon(cursor); }

BOOL QGetIconSize(HICON icon, SIZE* size) {
  Icon* ic = AsIcon(icon);
  if (!ic || !size) return FALSE;
  *size = {ic->w, ic->h};
  return TRUE;
}

BOOL GetIconInfo(HICON icon, PICONINFO info) {
  Icon* ic = AsIcon(icon);
  if (!ic || !info) return FALSE;
  // New bitmaps are made on each call, and the caller has to delete them.
  Bitmap* mask = NewBitmap(ic->w, ic->h, 1);
  Bitmap* color = NewBitmap(ic->w, ic->h, 32);
  if (!mask || !color) return FALSE;
  for (int y = 0; y < ic->h; ++y)
    for (int x = 0; x < ic->w; ++x) {
      size_t i = size_t(y) * ic->w + x;
      mask->Row(y)[x] = ic->mask[i] ? 0xFFFFFF : 0;
      // Clearing the top bytes of an icon without alpha lets CreateIconIndirect and
      // ImageList_ReplaceIcon, which look for non-zero ones, see it as opaque again.
      color->Row(y)[x] = ic->hasAlpha ? ic->color[i] : (ic->color[i] & 0xFFFFFF);
    }
  info->fIcon = ic->isIcon;
  // An icon reports its centre, 16 and 16 for a 32 x 32 one, whatever hot spot it was created
  // with.
  info->xHotspot = DWORD(ic->isIcon ? ic->w / 2 : ic->hot.x);
  info->yHotspot = DWORD(ic->isIcon ? ic->h / 2 : ic->hot.y);
  info->hbmMask = HBITMAP(mask);
  info->hbmColor = HBITMAP(color);
  return TRUE;
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH flicker, UINT flags) {
  GDI_DRAW(dc, hdc);
  Icon* ic = AsIcon(icon);
  if (!dc || !ic) return FALSE;
  // A size of 0 means 32 with DI_DEFAULTSIZE and the icon's own size without it.
  if (cx == 0) cx = (flags & DI_DEFAULTSIZE) ? 32 : ic->w;
  if (cy == 0) cy = (flags & DI_DEFAULTSIZE) ? 32 : ic->h;
  // Flags that name neither the mask nor the image count as both.
  if (!(flags & DI_NORMAL)) flags |= DI_NORMAL;
  // The brush fills the whole rectangle on the target itself before the icon is drawn.
  if (flicker) {
    RECT r{x, y, x + cx, y + cy};
    FillRect(hdc, &r, flicker);
  }
  if (dc->printer) {
    // No brush is passed on, because the background has already been filled above.
    PrintDrawn(*dc, {x, y, x + cx, y + cy}, [&](HDC mem) { DrawIconEx(mem, x, y, icon, cx, cy, 0, nullptr, flags); });
    return TRUE;
  }
  dc->Prepare(dc->RectToSurface({x, y, x + cx, y + cy}));
  for (int yy = 0; yy < cy; ++yy)
    for (int xx = 0; xx < cx; ++xx) {
      // Picks the nearest source pixel: a 32-pixel icon drawn 48 wide reads column 31 for its last
      // column, 47.
      size_t i = size_t(yy * ic->h / cy) * ic->w + size_t(xx * ic->w / cx);
      POINT s = dc->ToSurface(x + xx, y + yy);
      if (!dc->eff.Contains(s.x, s.y)) continue;
      uint32_t* d = dc->PixelAt(s.x, s.y);
      uint32_t c = ic->color[i];
      bool clear = ic->mask[i];
      // The mask alone paints the opaque pixels black and leaves the clear ones untouched.
      if ((flags & DI_NORMAL) == DI_MASK) {
        if (!clear) *d = 0;
        continue;
      }
      // The image alone is copied whole, without regard to mask or alpha.
      if ((flags & DI_NORMAL) == DI_IMAGE) {
        *d = dc->Color(Ref(c & 0xFFFFFF));
        continue;
      }
      if (ic->hasAlpha) {
        unsigned a = c >> 24;
        // Fully transparent pixels leave the target as it is, including its top byte.
        if (!a) continue;
        uint32_t v = *d;
        auto mix = [&](int sh) {
          unsigned s1 = (c >> sh) & 0xFF, d1 = (v >> sh) & 0xFF;
          return uint32_t((s1 * a + d1 * (255 - a) + 127) / 255) << sh;
        };
        uint32_t out = mix(16) | mix(8) | mix(0);
        *d = dc->mono ? MonoOf(out) : out;
      } else if (clear) {
        *d = (*d ^ c) & 0xFFFFFF;  // screen-inverting pixels of the classic icons
      } else {
        *d = dc->mono ? MonoOf(c & 0xFFFFFF) : (c & 0xFFFFFF);
      }
    }
  return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) { return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE); }

HICON ExtractIcon(HINSTANCE, LPCSTR file, UINT index) {
  if (!file) return nullptr;
  Bytes bytes;
  if (!ReadWholeFile(QMapPath(file).c_str(), bytes)) return nullptr;
  Picture pic;
  std::string error;
  int count = 0;
  // The third byte is 1 in an icon file and 2 in a cursor file, so cursors are not accepted here.
  bool ico = bytes.size() >= 6 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 1;
  // This index asks for the number of icons, returned in place of a handle. An icon file counts as
  // one, whatever number of sizes it holds, and must not be used as an icon handle.
  if (index == UINT(-1)) return HICON(uintptr_t(ico ? 1 : 0));
  // As a file counts as one icon, index 0 is the one that exists.
  if (!ico || index != 0 || !DecodeIco(bytes.data(), bytes.size(), 32, 32, pic, error, &count)) return nullptr;
  return IconFrom(Scaled(pic, 32, 32), true);
}
