/*
 * Sets up a scratch installation folder and generates .bmp files whose colours follow a formula.
 * The folder is created during static initialisation, published through QUELBO_HOME and deleted at
 * exit. BmpBytes and FixturePixel share the same index and palette functions, so a test can
 * compute the colour it expects without reading the file.
 */
#include "SkinFixtures.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

std::string MakeHome() {
  // mkdtemp overwrites the X characters in place, so this must be a writable array.
  char pattern[] = "/tmp/tkskin-XXXXXX";
  const char* dir = mkdtemp(pattern);
  if (!dir) std::abort();
  std::string home = dir;
  // atexit takes a plain function, which cannot capture, so the path is kept in a static. It is
  // constructed before the handler is registered and so outlives it.
  static std::string s_remove;
  s_remove = home;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(s_remove, ec);
  });
  setenv("QUELBO_HOME", home.c_str(), 1);
  mkdir((home + "/Face").c_str(), 0755);
  mkdir((home + "/Face/2").c_str(), 0755);
  mkdir((home + "/Face/2/images").c_str(), 0755);
  return home;
}

const std::string& Home() {
  static const std::string home = MakeHome();
  return home;
}

// Made before any test asks for the program folder.
[[maybe_unused]] const std::string& g_home = Home();

COLORREF PaletteEntry(int i) { return RGB(i, 255 - i, (i * 7) & 0xFF); }
// The mask keeps the index inside the 256-entry palette: (0, 0) gives 13, (1, 0) gives 53 and (0,
// 1) gives 83.
int IndexOf(int x, int y) { return (x * 40 + y * 70 + 13) & 0xFF; }

template <class T>
void Put(std::vector<BYTE>& b, T value) {
  const BYTE* p = reinterpret_cast<const BYTE*>(&value);
  b.insert(b.end(), p, p + sizeof value);
}

}  // namespace

COLORREF FixturePixel(int x, int y) { return PaletteEntry(IndexOf(x, y)); }

std::string SkinImageFile(const char* name) { return Home() + "/Face/2/images/" + name; }

void WriteFileBytes(const std::string& path, const std::vector<BYTE>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

std::vector<BYTE> BmpBytes(int bits, int w, int h, bool topDown) {
  // Rows are padded to whole 4-byte units: 5 pixels of 8 bits are 40 bits, which round up to 8
  // bytes.
  const int stride = ((w * bits + 31) / 32) * 4;
  const DWORD colors = bits == 8 ? 256 : 0;
  const DWORD masks = bits == 32 ? 12 : 0;
  // Pixels start at 54 for 24 bits, 1078 for 8 bits and 66 for 32 bits.
  const DWORD offset = 14 + 40 + colors * 4 + masks;
  const DWORD size = offset + DWORD(stride * h);
  std::vector<BYTE> b;
  Put<WORD>(b, 0x4D42);
  Put<DWORD>(b, size);
  Put<DWORD>(b, 0);
  Put<DWORD>(b, offset);
  Put<DWORD>(b, 40);
  Put<LONG>(b, w);
  // A negative height marks the rows as stored top-down.
  Put<LONG>(b, topDown ? -h : h);
  Put<WORD>(b, 1);
  Put<WORD>(b, WORD(bits));
  Put<DWORD>(b, bits == 32 ? BI_BITFIELDS : BI_RGB);
  Put<DWORD>(b, DWORD(stride * h));
  Put<LONG>(b, 2835);
  Put<LONG>(b, 2835);
  Put<DWORD>(b, 0);
  Put<DWORD>(b, 0);
  for (DWORD i = 0; i < colors; ++i) {
    const COLORREF c = PaletteEntry(int(i));
    b.push_back(GetBValue(c));
    b.push_back(GetGValue(c));
    b.push_back(GetRValue(c));
    b.push_back(0);
  }
  if (masks) {
    Put<DWORD>(b, 0x00FF0000);
    Put<DWORD>(b, 0x0000FF00);
    Put<DWORD>(b, 0x000000FF);
  }
  for (int row = 0; row < h; ++row) {
    // Bottom-up files begin with the last picture row: with h = 3, row 0 holds y = 2.
    const int y = topDown ? row : h - 1 - row;
    std::vector<BYTE> line(size_t(stride), 0);
    for (int x = 0; x < w; ++x) {
      const COLORREF c = FixturePixel(x, y);
      if (bits == 8) {
        line[size_t(x)] = BYTE(IndexOf(x, y));
      } else {
        BYTE* p = &line[size_t(x * bits / 8)];
        p[0] = GetBValue(c);
        p[1] = GetGValue(c);
        p[2] = GetRValue(c);
      }
    }
    b.insert(b.end(), line.begin(), line.end());
  }
  return b;
}
