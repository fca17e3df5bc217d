/*
 * Decodes a picture from a stream and serves it as a COM object that can report its size, hand out
 * a bitmap and draw itself. OleLoadPicture gathers the bytes, decodes them and checks the result
 * before moving it into a Picture. Render converts the HIMETRIC source rectangle to pixels, copies
 * that part upright into a temporary DIB, and lets GDI stretch it. The bitmap behind get_Handle is
 * separate and is built only when asked for.
 */
#include "platform/afx/controls/Picture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/afx/ole/OleObject.h"
#include "platform/gdi/DrawingApi.h"
#include "platform/gdi/ImageCodecs.h"

namespace {

// Adding 48, half the divisor, rounds to the nearest unit: 10 pixels give (25400 + 48) / 96 = 265.
// The 64-bit product avoids overflow.
LONG ToHimetric(int px) { return (LONG)(((long long)px * 2540 + 48) / 96); }
// Rounds to the nearest pixel in both directions, as division truncates towards zero: 265 gives
// (25440 + 1270) / 2540 = 10, and -265 gives -10.
int ToPixels(LONG him) { return (int)(((long long)him * 96 + (him >= 0 ? 1270 : -1270)) / 2540); }

class Picture final : public QComObject<IPicture> {
 public:
  explicit Picture(gdi::Picture pic) : QComObject(IID_IPicture), pic_(std::move(pic)) {}

  HRESULT get_Handle(HBITMAP* handle) override {
    if (!handle) return E_POINTER;
    // Built on the first request and kept, so later calls return the same handle; the destructor
    // deletes it.
    if (!bitmap_) {
      void* bits = nullptr;
      bitmap_ = MakeDib(pic_.px, &bits);
      if (!bitmap_) return E_OUTOFMEMORY;
    }
    *handle = bitmap_;
    return S_OK;
  }
  HRESULT get_Type(PICTYPE* type) override {
    if (!type) return E_POINTER;
    *type = PICTYPE_BITMAP;
    return S_OK;
  }
  HRESULT get_Width(OLE_XSIZE_HIMETRIC* w) override {
    if (!w) return E_POINTER;
    *w = ToHimetric(pic_.w);
    return S_OK;
  }
  HRESULT get_Height(OLE_YSIZE_HIMETRIC* h) override {
    if (!h) return E_POINTER;
    *h = ToHimetric(pic_.h);
    return S_OK;
  }
  HRESULT Render(HDC dc, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC xSrc, OLE_YPOS_HIMETRIC ySrc,
                 OLE_XSIZE_HIMETRIC cxSrc, OLE_YSIZE_HIMETRIC cySrc, LPCRECT) override {
    if (!dc) return E_INVALIDARG;
    if (cx == 0 || cy == 0 || cxSrc == 0 || cySrc == 0) return S_OK;
    // Source columns and rows of the pixel grid (rows counted from the top).
    int left = ToPixels(xSrc), right = ToPixels(xSrc + cxSrc);
    // Source y grows upwards, rows grow downwards. For a picture 10 pixels high (265 HIMETRIC),
    // ySrc = 265 and cySrc = -265 give rows 0 to 10, upright; ySrc = 0 and cySrc = 265 give 10 to
    // 0, which sets flipY.
    int rowA = pic_.h - ToPixels(ySrc), rowB = pic_.h - ToPixels(ySrc + cySrc);
    bool flipX = right < left, flipY = rowB < rowA;
    if (flipX) std::swap(left, right);
    if (flipY) std::swap(rowA, rowB);
    // A destination with a negative extent mirrors too.
    if (cx < 0) x += cx, cx = -cx, flipX = !flipX;
    if (cy < 0) y += cy, cy = -cy, flipY = !flipY;
    // Limits the source to the picture, so the pixel index below stays inside pic_.px.
    left = std::max(0, left), right = std::min(pic_.w, right);
    rowA = std::max(0, rowA), rowB = std::min(pic_.h, rowB);
    int w = right - left, h = rowB - rowA;
    if (w <= 0 || h <= 0) return S_OK;
    // The part to draw, upright, premultiplied when it carries transparency.
    std::vector<uint32_t> part((size_t)w * h);
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c) {
        // Mirroring happens in this copy, because AlphaBlend does not accept negative extents.
        int sr = flipY ? rowB - 1 - r : rowA + r;
        int sc = flipX ? right - 1 - c : left + c;
        uint32_t p = pic_.px[(size_t)sr * pic_.w + sc];
        if (pic_.hasAlpha) {
          uint32_t a = p >> 24;
          // AC_SRC_ALPHA expects colours already multiplied by alpha: a red of 200 at alpha 128
          // becomes 200 * 128 / 255 = 100.
          uint32_t rr = ((p >> 16) & 255) * a / 255, gg = ((p >> 8) & 255) * a / 255, bb = (p & 255) * a / 255;
          p = a << 24 | rr << 16 | gg << 8 | bb;
        } else {
          p |= 0xFF000000u;
        }
        part[(size_t)r * w + c] = p;
      }
    void* bits = nullptr;
    HBITMAP bmp = MakeDib(part, &bits, w, h);
    if (!bmp) return E_OUTOFMEMORY;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, bmp);
    BOOL ok;
    if (pic_.hasAlpha) {
      BLENDFUNCTION bf = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
      ok = AlphaBlend(dc, x, y, cx, cy, mem, 0, 0, w, h, bf);
    } else {
      ok = StretchBlt(dc, x, y, cx, cy, mem, 0, 0, w, h, SRCCOPY);
    }
    // The bitmap must leave the DC before DeleteObject, which fails on a selected one.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bmp);
    return ok ? S_OK : E_FAIL;
  }

 private:
  ~Picture() override {
    if (bitmap_) DeleteObject(bitmap_);
  }
  // A top-down 32-bit DIB section holding `px` (the whole picture unless a size is given).
  HBITMAP MakeDib(const std::vector<uint32_t>& px, void** bits, int w = -1, int h = -1) {
    if (w < 0) w = pic_.w, h = pic_.h;
    BITMAPINFO bmi = gdi::TopDownDib32(w, h);
    HBITMAP bmp = CreateDIBSection(NULL, &bmi, DIB_RGB_COLORS, bits, NULL, 0);
    if (bmp && *bits) memcpy(*bits, px.data(), px.size() * 4);
    return bmp;
  }

  gdi::Picture pic_;
  HBITMAP bitmap_ = NULL;
};

}  // namespace

HRESULT OleLoadPicture(LPSTREAM stream, LONG size, BOOL, REFIID iid, LPVOID* picture) {
  if (!picture) return E_POINTER;
  *picture = nullptr;
  if (!stream) return E_POINTER;
  if (!(iid == IID_IPicture || iid == IID_IUnknown)) return E_NOINTERFACE;
  std::vector<unsigned char> bytes;
  if (size > 0) {
    bytes.resize((size_t)size);
    ULONG got = 0;
    stream->Read(bytes.data(), (ULONG)size, &got);
    bytes.resize(got);
  } else {
    unsigned char buf[65536];
    for (;;) {
      ULONG got = 0;
      HRESULT hr = stream->Read(buf, sizeof buf, &got);
      bytes.insert(bytes.end(), buf, buf + got);
      // The bytes are appended before this test, so a last partial block is kept. A stream of
      // 70000 bytes is read as 65536 and 4464, and the short block ends the loop.
      if (FAILED(hr) || got < sizeof buf) break;
    }
  }
  gdi::Picture pic;
  std::string error;
  // Render indexes pixels by row and width without further checks, so the pixel count must match
  // the dimensions exactly.
  if (bytes.empty() || !gdi::DecodeAny(bytes.data(), bytes.size(), pic, error) || pic.w <= 0 || pic.h <= 0 ||
      pic.px.size() != (size_t)pic.w * pic.h)
    return CTL_E_INVALIDPICTURE;
  *picture = static_cast<IPicture*>(new Picture(std::move(pic)));
  return S_OK;
}
