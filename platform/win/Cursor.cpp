// Cursors and icons by name: the standard shapes, and the cursors of a module's resources
// (a .cur file compiled into its table), which a display backend shows from their picture.
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/backend/Backend.h"
#include "platform/gdi/DrawingApi.h"
#include "platform/gdi/ImageApi.h"
#include "platform/res/Resource.h"
#include "platform/win/Input.h"

namespace {

// Standard cursors are handles 0x40000 + id (IDC_ARROW is 0x47F00): nothing to load, and a
// backend reads the id back with QStandardCursorId.
constexpr uintptr_t kStandardBase = 0x40000;
constexpr uintptr_t kFirstStandard = 32512;  // IDC_ARROW
constexpr uintptr_t kLastStandard = 32651;   // IDC_HELP

bool IsStandardId(LPCSTR name) {
  auto id = reinterpret_cast<uintptr_t>(name);
  return IS_INTRESOURCE(name) && id >= kFirstStandard && id <= kLastStandard;
}

HCURSOR StandardCursor(LPCSTR name) {
  return reinterpret_cast<HCURSOR>(kStandardBase + reinterpret_cast<uintptr_t>(name));
}

std::string NameOf(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
  std::string s(name);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// A module's cursor is loaded once: programs ask for it again at every WM_SETCURSOR.
std::mutex g_cacheLock;
std::map<std::pair<HINSTANCE, std::string>, HCURSOR>& Cache() {
  static auto* cache = new std::map<std::pair<HINSTANCE, std::string>, HCURSOR>;
  return *cache;
}

}  // namespace

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
  if (!name) return nullptr;
  if (!instance) return IsStandardId(name) ? StandardCursor(name) : nullptr;
  std::pair<HINSTANCE, std::string> key{instance, NameOf(name)};
  {
    std::lock_guard<std::mutex> lock(g_cacheLock);
    auto it = Cache().find(key);
    if (it != Cache().end()) return it->second;
  }
  const void* data = nullptr;
  DWORD size = 0;
  HCURSOR cursor = nullptr;
  // The resource compiler files a cursor as one .cur image (RT_GROUP_CURSOR); a table
  // may also hold it as a single RT_CURSOR image.
  if (QFindResourceData(instance, name, RT_GROUP_CURSOR, &data, &size) ||
      QFindResourceData(instance, name, RT_CURSOR, &data, &size))
    cursor = static_cast<HCURSOR>(LoadImage(instance, name, IMAGE_CURSOR, 0, 0, LR_SHARED));
  if (!cursor) {
    if (IsStandardId(name)) return StandardCursor(name);
    std::fprintf(stderr, "cursor: no usable cursor resource %s in the module\n", key.second.c_str());
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(g_cacheLock);
  auto [it, added] = Cache().emplace(key, cursor);
  if (!added) DestroyCursor(cursor);  // another thread was quicker
  return it->second;
}

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
  if (!name) return nullptr;
  return QLoadIcon(instance, name);
}

int QStandardCursorId(HCURSOR cursor) {
  auto v = reinterpret_cast<uintptr_t>(cursor);
  return v >= kStandardBase + kFirstStandard && v <= kStandardBase + kLastStandard ? static_cast<int>(v - kStandardBase)
                                                                                     : 0;
}

bool QGetCursorPicture(HCURSOR cursor, QCursorPicture* out) {
  if (!cursor || !out || QStandardCursorId(cursor)) return false;
  ICONINFO info{};
  if (!GetIconInfo(cursor, &info)) return false;
  BITMAP bm{};
  bool ok = info.hbmColor && info.hbmMask && GetObject(info.hbmColor, sizeof bm, &bm) && bm.bmWidth > 0 &&
            bm.bmHeight > 0;
  if (ok) {
    int w = bm.bmWidth, h = bm.bmHeight;
    std::vector<uint32_t> color(static_cast<size_t>(w) * h);
    int maskRow = ((w + 15) / 16) * 2;
    std::vector<BYTE> mask(static_cast<size_t>(maskRow) * h);
    ok = GetBitmapBits(info.hbmColor, static_cast<LONG>(color.size() * 4), color.data()) ==
             static_cast<LONG>(color.size() * 4) &&
         GetBitmapBits(info.hbmMask, static_cast<LONG>(mask.size()), mask.data()) == static_cast<LONG>(mask.size());
    if (ok) {
      bool alpha = false;
      for (uint32_t v : color) alpha |= (v >> 24) != 0;
      out->width = w;
      out->height = h;
      out->hotspot = {static_cast<LONG>(info.xHotspot), static_cast<LONG>(info.yHotspot)};
      out->argb.resize(color.size());
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          size_t i = static_cast<size_t>(y) * w + x;
          bool andBit = (mask[static_cast<size_t>(y) * maskRow + x / 8] & (0x80 >> (x % 8))) != 0;
          uint32_t v = color[i];
          if (alpha)
            out->argb[i] = v;
          else if (!andBit)
            out->argb[i] = v | 0xFF000000u;
          else
            // Transparent, or a pixel the cursor inverts: without inversion it is drawn black.
            out->argb[i] = (v & 0xFFFFFF) ? 0xFF000000u : 0;
        }
    }
  }
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return ok;
}
