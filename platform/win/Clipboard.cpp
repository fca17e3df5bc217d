// The clipboard. Formats the caller did not set are made from related ones on request:
// CF_TEXT, CF_OEMTEXT and CF_UNICODETEXT from each other, CF_BITMAP and CF_DIB from each
// other. Text goes out to the desktop's clipboard (as UTF-8, with plain line ends) when the
// clipboard is closed after a change, and text another program put there is taken in when
// the clipboard is next opened.
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/base/CodePage.h"
#include "platform/base/GlobalMemory.h"
#include "platform/gdi/gdi.h"
#include "platform/win/Clipboard.h"
#include "platform/win/WinInternal.h"

namespace {

struct Entry {
  UINT format;
  HANDLE data;  // null: rendered by the owner on request
  bool synthesized;
};

struct ClipboardState {
  std::recursive_mutex mutex;
  DWORD openThread = 0;
  HWND openWindow = nullptr;
  HWND owner = nullptr;
  std::vector<Entry> entries;  // in the order they were set
  DWORD sequence = 1;
  bool changed = false;     // since it was opened
  bool rendering = false;   // the owner is answering WM_RENDERFORMAT
  std::string desktopText;  // what the desktop holds as far as we know (UTF-8)
  bool desktopKnown = false;
};

ClipboardState& S() {
  static ClipboardState* s = new ClipboardState;
  return *s;
}

bool IsOpenHere(ClipboardState& s) { return s.openThread != 0 && s.openThread == QCurrentThreadId(); }

bool IsGdiFormat(UINT f) {
  return f == CF_BITMAP || f == CF_PALETTE || f == CF_DSPBITMAP || (f >= CF_GDIOBJFIRST && f <= CF_GDIOBJLAST);
}

void FreeData(UINT format, HANDLE h) {
  if (!h) return;
  if (IsGdiFormat(format))
    DeleteObject(static_cast<HGDIOBJ>(h));
  else if (!(format >= CF_PRIVATEFIRST && format <= CF_PRIVATELAST))
    GlobalFree(h);
}

Entry* Find(ClipboardState& s, UINT format) {
  for (auto& e : s.entries)
    if (e.format == format) return &e;
  return nullptr;
}

HGLOBAL GlobalFromBytes(const void* data, size_t size) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!h) return nullptr;
  void* p = GlobalLock(h);
  if (size) memcpy(p, data, size);
  GlobalUnlock(h);
  return h;
}

// The bytes of a global block up to its first terminator (of `unit` zero bytes).
std::string BytesOf(HGLOBAL h, size_t unit) {
  SIZE_T size = GlobalSize(h);
  const char* p = static_cast<const char*>(GlobalLock(h));
  if (!p) return {};
  size_t n = 0;
  while (n + unit <= size) {
    bool zero = true;
    for (size_t i = 0; i < unit; ++i) zero &= p[n + i] == 0;
    if (zero) break;
    n += unit;
  }
  std::string out(p, n);
  GlobalUnlock(h);
  return out;
}

// The UTF-16 text of a CF_UNICODETEXT block.
std::u16string Utf16Of(HGLOBAL h) {
  std::string raw = BytesOf(h, 2);
  return std::u16string(reinterpret_cast<const char16_t*>(raw.data()), raw.size() / 2);
}

HGLOBAL TextGlobal(const std::string& gbk) { return GlobalFromBytes(gbk.c_str(), gbk.size() + 1); }

HGLOBAL UnicodeGlobal(const std::u16string& text) {
  return GlobalFromBytes(text.c_str(), (text.size() + 1) * sizeof(char16_t));
}

// A packed DIB (header, colours, bits) of a bitmap, at 32 bits per pixel, bottom-up.
HGLOBAL DibFromBitmap(HBITMAP bitmap) {
  BITMAP bm{};
  if (!GetObject(bitmap, sizeof(bm), &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return nullptr;
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = bm.bmWidth;
  bmi.bmiHeader.biHeight = bm.bmHeight;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  size_t bitsSize = static_cast<size_t>(bm.bmWidth) * 4 * bm.bmHeight;
  bmi.bmiHeader.biSizeImage = static_cast<DWORD>(bitsSize);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + bitsSize);
  if (!h) return nullptr;
  auto* p = static_cast<BYTE*>(GlobalLock(h));
  memcpy(p, &bmi.bmiHeader, sizeof(BITMAPINFOHEADER));
  HDC screen = GetDC(nullptr);
  int lines = GetDIBits(screen, bitmap, 0, bm.bmHeight, p + sizeof(BITMAPINFOHEADER), &bmi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  GlobalUnlock(h);
  if (lines <= 0) {
    GlobalFree(h);
    return nullptr;
  }
  return h;
}

// A bitmap from a packed DIB; null when the block is too short for what its header says.
HBITMAP BitmapFromDib(HGLOBAL dib) {
  SIZE_T size = GlobalSize(dib);
  if (size < sizeof(BITMAPINFOHEADER)) return nullptr;
  auto* p = static_cast<const BYTE*>(GlobalLock(dib));
  if (!p) return nullptr;
  BITMAPINFOHEADER hdr;
  memcpy(&hdr, p, sizeof(hdr));
  HBITMAP result = nullptr;
  size_t colors = hdr.biClrUsed ? hdr.biClrUsed : (hdr.biBitCount <= 8 ? (size_t{1} << hdr.biBitCount) : 0);
  size_t offset = hdr.biSize + colors * 4 + (hdr.biCompression == BI_BITFIELDS && hdr.biSize == 40 ? 12 : 0);
  long width = hdr.biWidth, height = hdr.biHeight < 0 ? -static_cast<long>(hdr.biHeight) : hdr.biHeight;
  size_t stride = ((static_cast<size_t>(width) * hdr.biBitCount + 31) / 32) * 4;
  if (hdr.biSize >= sizeof(BITMAPINFOHEADER) && width > 0 && height > 0 && hdr.biBitCount > 0 &&
      offset <= size && stride * height <= size - offset) {
    HDC screen = GetDC(nullptr);
    result = CreateDIBitmap(screen, &hdr, CBM_INIT, p + offset, reinterpret_cast<const BITMAPINFO*>(p), DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
  }
  GlobalUnlock(dib);
  return result;
}

std::string WithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

std::string WithoutCr(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

using Lock = std::unique_lock<std::recursive_mutex>;

// Sends to a window (perhaps of another thread) without holding the clipboard, so that its
// procedure may use the clipboard.
LRESULT SendUnlocked(Lock& lock, HWND hwnd, UINT message, WPARAM wParam) {
  lock.unlock();
  LRESULT r = SendMessage(hwnd, message, wParam, 0);
  lock.lock();
  return r;
}

void Clear(ClipboardState& s) {
  for (auto& e : s.entries) FreeData(e.format, e.data);
  s.entries.clear();
}

// Takes in text that another program put on the desktop's clipboard since we last looked.
void ImportDesktop(ClipboardState& s, Lock& lock) {
  std::string utf8;
  if (!QGetBackend().GetClipboardText(&utf8)) return;
  if (s.desktopKnown && utf8 == s.desktopText) return;
  s.desktopKnown = true;
  s.desktopText = utf8;
  HWND oldOwner = s.owner;
  s.owner = nullptr;
  if (oldOwner && IsWindow(oldOwner)) SendUnlocked(lock, oldOwner, WM_DESTROYCLIPBOARD, 0);
  Clear(s);
  s.entries.push_back(Entry{CF_TEXT, TextGlobal(WithCrLf(QUtf8ToGbk(utf8))), false});
  ++s.sequence;
}

void ExportDesktop(ClipboardState& s) {
  Entry* e = Find(s, CF_TEXT);
  if (!e || !e->data) e = Find(s, CF_UNICODETEXT);
  if (!e || !e->data) return;
  std::string utf8 =
      WithoutCr(e->format == CF_TEXT ? QGbkToUtf8(BytesOf(e->data, 1)) : QUtf16ToUtf8(Utf16Of(e->data)));
  if (QGetBackend().SetClipboardText(utf8)) {
    s.desktopKnown = true;
    s.desktopText = utf8;
  }
}

// Makes a format that was not set from one that was; null when none can be.
HANDLE Synthesize(ClipboardState& s, UINT format) {
  auto data = [&](UINT f) -> HANDLE {
    Entry* e = Find(s, f);
    return e && !e->synthesized ? e->data : nullptr;
  };
  switch (format) {
    case CF_TEXT:
    case CF_OEMTEXT: {
      if (HANDLE h = data(format == CF_TEXT ? CF_OEMTEXT : CF_TEXT)) return TextGlobal(BytesOf(h, 1));
      if (HANDLE h = data(CF_UNICODETEXT)) return TextGlobal(QUtf16ToGbk(Utf16Of(h)));
      return nullptr;
    }
    case CF_UNICODETEXT: {
      HANDLE h = data(CF_TEXT);
      if (!h) h = data(CF_OEMTEXT);
      return h ? UnicodeGlobal(QGbkToUtf16(BytesOf(h, 1))) : nullptr;
    }
    case CF_DIB:
      if (HANDLE h = data(CF_BITMAP)) return DibFromBitmap(static_cast<HBITMAP>(h));
      return nullptr;
    case CF_BITMAP:
      if (HANDLE h = data(CF_DIB)) return BitmapFromDib(h);
      return nullptr;
  }
  return nullptr;
}

bool CanSynthesize(ClipboardState& s, UINT format) {
  auto has = [&](UINT f) { return Find(s, f) != nullptr; };
  switch (format) {
    case CF_TEXT: return has(CF_OEMTEXT) || has(CF_UNICODETEXT);
    case CF_OEMTEXT: return has(CF_TEXT) || has(CF_UNICODETEXT);
    case CF_UNICODETEXT: return has(CF_TEXT) || has(CF_OEMTEXT);
    case CF_DIB: return has(CF_BITMAP);
    case CF_BITMAP: return has(CF_DIB);
  }
  return false;
}

// The formats on offer: those set, in order, then those that can be made from them.
std::vector<UINT> AvailableFormats(ClipboardState& s) {
  std::vector<UINT> all;
  for (auto& e : s.entries)
    if (!e.synthesized) all.push_back(e.format);
  for (UINT f : {CF_TEXT, CF_OEMTEXT, CF_UNICODETEXT, CF_BITMAP, CF_DIB})
    if (!Find(s, f) && CanSynthesize(s, f)) all.push_back(f);
  return all;
}

}  // namespace

BOOL OpenClipboard(HWND owner) {
  ClipboardState& s = S();
  Lock lock(s.mutex);
  if (s.openThread && !IsOpenHere(s)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (owner && !IsWindow(owner)) return FALSE;
  bool reopened = IsOpenHere(s);
  s.openThread = QCurrentThreadId();
  s.openWindow = owner;
  if (!reopened) {
    s.changed = false;
    ImportDesktop(s, lock);
  }
  return TRUE;
}

BOOL CloseClipboard() {
  ClipboardState& s = S();
  Lock lock(s.mutex);
  if (!IsOpenHere(s)) return FALSE;
  if (s.changed) ExportDesktop(s);
  s.changed = false;
  s.openThread = 0;
  s.openWindow = nullptr;
  return TRUE;
}

BOOL EmptyClipboard() {
  ClipboardState& s = S();
  Lock lock(s.mutex);
  if (!IsOpenHere(s)) return FALSE;
  HWND oldOwner = s.owner;
  s.owner = s.openWindow;
  if (oldOwner && IsWindow(oldOwner)) SendUnlocked(lock, oldOwner, WM_DESTROYCLIPBOARD, 0);
  Clear(s);
  ++s.sequence;
  s.changed = true;
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  ClipboardState& s = S();
  Lock lock(s.mutex);
  if (!IsOpenHere(s) && !s.rendering) return nullptr;
  if (format == 0) return nullptr;
  if (!data && !s.owner) return nullptr;  // nobody could render it later
  if (Entry* e = Find(s, format)) {
    if (e->data != data) FreeData(format, e->data);
    e->data = data;
    e->synthesized = false;
  } else {
    s.entries.push_back(Entry{format, data, false});
  }
  // A format made from another one is stale now.
  std::erase_if(s.entries, [&](Entry& e) {
    if (!e.synthesized) return false;
    FreeData(e.format, e.data);
    return true;
  });
  ++s.sequence;
  s.changed = true;
  return data;
}

HANDLE GetClipboardData(UINT format) {
  ClipboardState& s = S();
  Lock lock(s.mutex);
  if (!IsOpenHere(s)) return nullptr;
  Entry* e = Find(s, format);
  if (e && !e->data && s.owner && IsWindow(s.owner)) {
    // Delayed rendering: the owner puts the data in now.
    s.rendering = true;
    SendUnlocked(lock, s.owner, WM_RENDERFORMAT, format);
    s.rendering = false;
    e = Find(s, format);
  }
  if (e) return e->data;
  HANDLE made = Synthesize(s, format);
  if (made) s.entries.push_back(Entry{format, made, true});
  return made;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  ClipboardState& s = S();
  Lock lock(s.mutex);
  if (!s.openThread) ImportDesktop(s, lock);
  return Find(s, format) || CanSynthesize(s, format);
}

int CountClipboardFormats() {
  ClipboardState& s = S();
  Lock lock(s.mutex);
  if (!s.openThread) ImportDesktop(s, lock);
  return static_cast<int>(AvailableFormats(s).size());
}

UINT EnumClipboardFormats(UINT format) {
  ClipboardState& s = S();
  Lock lock(s.mutex);
  if (!IsOpenHere(s)) return 0;
  std::vector<UINT> all = AvailableFormats(s);
  if (format == 0) return all.empty() ? 0 : all.front();
  for (size_t i = 0; i + 1 < all.size(); ++i)
    if (all[i] == format) return all[i + 1];
  return 0;
}

namespace {
std::mutex g_namesMutex;
std::map<UINT, std::string>& FormatNames() {
  static std::map<UINT, std::string> names;
  return names;
}
}  // namespace

UINT RegisterClipboardFormat(LPCSTR name) {
  // Formats and window messages share one table of names, as on the platform.
  UINT id = RegisterWindowMessage(name);
  if (id) {
    std::lock_guard<std::mutex> lock(g_namesMutex);
    FormatNames().emplace(id, name);
  }
  return id;
}

int GetClipboardFormatName(UINT format, LPSTR name, int size) {
  if (!name || size <= 0) return 0;
  std::lock_guard<std::mutex> lock(g_namesMutex);
  auto it = FormatNames().find(format);
  if (it == FormatNames().end()) return 0;
  int n = std::min<int>(static_cast<int>(it->second.size()), size - 1);
  memcpy(name, it->second.data(), n);
  name[n] = 0;
  return n;
}

HWND GetClipboardOwner() {
  ClipboardState& s = S();
  Lock lock(s.mutex);
  return s.owner && IsWindow(s.owner) ? s.owner : nullptr;
}

HWND GetOpenClipboardWindow() {
  ClipboardState& s = S();
  Lock lock(s.mutex);
  return s.openThread ? s.openWindow : nullptr;
}

DWORD GetClipboardSequenceNumber() {
  ClipboardState& s = S();
  Lock lock(s.mutex);
  return s.sequence;
}

// A window that owns the clipboard is going away: it renders what it promised, and is no
// longer the owner.
void QClipboardWindowGone(HWND hwnd) {
  ClipboardState& s = S();
  Lock lock(s.mutex);
  if (s.openWindow == hwnd) s.openWindow = nullptr;
  if (s.owner != hwnd) return;
  bool delayed = false;
  for (auto& e : s.entries) delayed |= !e.data;
  if (delayed) {
    s.rendering = true;
    SendUnlocked(lock, hwnd, WM_RENDERALLFORMATS, 0);
    s.rendering = false;
  }
  std::erase_if(s.entries, [](const Entry& e) { return !e.data; });
  s.owner = nullptr;
}
