/*
 * Keeps drawing tests honest by painting into a memory bitmap and comparing it pixel by pixel with
 * a PNG kept in the test data folder. The canvas holds its bitmap selected in its own DC from
 * construction to destruction, and steps out of that state just long enough to be copied. A check
 * first writes the picture to the output folder and then either keeps it as the reference or
 * compares it. The screen-depth helper changes the depth and informs the paint-manager holder,
 * both on entry and on the way back.
 */
#include "TkTestUtil.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "platform/backend/headless/ScreenDepth.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"
#include "toolkit/bars/paint/TkPaintManagerOffice2003.h"
#include "toolkit/bars/paint/TkPaintManagerXP.h"
#include "tests/TestDibSection.h"

TestCanvas::TestCanvas(int w, int h, COLORREF background) : width(w), height(h) {
  void* bits = nullptr;
  bitmap = CreateTestDibSection(w, h, &bits);
  dc.CreateCompatibleDC(nullptr);
  // The previous bitmap is remembered because both Copy and the destructor must put it back.
  oldBitmap = dc.SelectObject(static_cast<HGDIOBJ>(bitmap));
  Fill(background);
}

// The order matters: a bitmap still selected into a DC cannot be deleted, so the old one goes back
// first.
TestCanvas::~TestCanvas() {
  dc.SelectObject(oldBitmap);
  dc.DeleteDC();
  DeleteObject(bitmap);
}

HBITMAP TestCanvas::Copy() {
  // A bitmap selected into a DC cannot be selected into another one.
  dc.SelectObject(oldBitmap);
  HBITMAP copy = static_cast<HBITMAP>(CopyImage(bitmap, IMAGE_BITMAP, 0, 0, 0));
  // Selected again so that the canvas can go on being drawn on and read after the copy.
  dc.SelectObject(static_cast<HGDIOBJ>(bitmap));
  return copy;
}

std::string TestOutputPath(const char* name) {
  std::string dir = std::string(QUELBO_BINARY_DIR) + "/test-output";
  mkdir(dir.c_str(), 0755);
  return dir + "/" + name;
}

bool WritingReferences() {
  const char* v = getenv(kWriteReferencesVar);
  // Unset, empty and "0" mean no; other text, even "no", means yes.
  return v && *v && strcmp(v, "0") != 0;
}

std::string CheckSnapshot(TestCanvas& canvas, const char* name) {
  const std::string out = TestOutputPath(name);
  // Saved before any comparison, so a failing or missing reference still leaves a picture to look
  // at.
  if (!QSaveBitmapPng(canvas.bitmap, out.c_str())) return "cannot write " + out;
  const std::string kept = std::string(QUELBO_TEST_DATA) + "/" + name;
  // References enter the source tree only on request, after a person has looked at the
  // picture: a check that made its own reference would pass whatever was drawn.
  if (WritingReferences()) {
    mkdir(QUELBO_TEST_DATA, 0755);
    return QSaveBitmapPng(canvas.bitmap, kept.c_str()) ? "" : "cannot write " + kept;
  }
  struct stat st;
  if (stat(kept.c_str(), &st) != 0)
    return "no reference " + kept + "; look at " + out + " and run with " + kWriteReferencesVar +
           "=1 to keep it";
  HBITMAP reference = QLoadImageFile(kept.c_str());
  if (!reference) return "cannot read " + kept;
  BITMAP bm{};
  GetObject(reference, sizeof bm, &bm);
  std::string result;
  if (bm.bmWidth != canvas.width || bm.bmHeight != canvas.height) {
    result = "size differs from " + kept;
  } else {
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, reference);
    int differ = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < canvas.height; ++y)
      for (int x = 0; x < canvas.width; ++x)
        if (GetPixel(mem, x, y) != canvas.Pixel(x, y)) {
          // Rows are scanned from the top, so the position kept is the topmost differing pixel,
          // leftmost in its row.
          if (differ++ == 0) firstX = x, firstY = y;
        }
    SelectObject(mem, old);
    DeleteDC(mem);
    if (differ)
      result = std::to_string(differ) + " pixels differ from " + kept + ", first at (" + std::to_string(firstX) +
               ", " + std::to_string(firstY) + "); see " + out;
  }
  DeleteObject(reference);
  return result;
}

void ScreenDepth::Change(int bits) {
  QChangeScreenDepth(bits);
  ToolkitAutoPtrGet();  // a manager to rebuild
  TkPaintManagerHolder().OnDisplayChange(nullptr, bits, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

ScreenDepth::ScreenDepth(int bits) {
  HDC screen = GetDC(nullptr);
  // Read before the change, since the destructor goes back to this value.
  previous = GetDeviceCaps(screen, BITSPIXEL);
  ReleaseDC(nullptr, screen);
  Change(bits);
}

ScreenDepth::~ScreenDepth() { Change(previous); }

const TestLook kTestLooks[2] = {{"XP", RUNTIME_CLASS(CTkPaintManagerXP), ""},
                                 {"Office2003", RUNTIME_CLASS(CTkPaintManagerOffice2003), "_2003"}};

std::string PictureUnderLook(const char* name, const char* suffix) {
  const std::string s = name;
  const size_t dot = s.rfind('.');
  // The last dot counts: "a.b.png" with "_2003" gives "a.b_2003.png", and a name without a dot
  // gets the suffix at its end.
  return dot == std::string::npos ? s + suffix : s.substr(0, dot) + suffix + s.substr(dot);
}
