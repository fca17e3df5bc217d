// A memory canvas for the paint-manager tests, and the kept pixel snapshots.
#pragma once

#include <string>

#include "platform/platform.h"

struct TestCanvas {
  TestCanvas(int width, int height, COLORREF background = RGB(255, 255, 255));
  ~TestCanvas();
  TestCanvas(const TestCanvas&) = delete;
  TestCanvas& operator=(const TestCanvas&) = delete;

  COLORREF Pixel(int x, int y) const { return ::GetPixel(dc.m_hDC, x, y); }
  void Fill(COLORREF color) { dc.FillSolidRect(0, 0, width, height, color); }
  // A copy of the picture as a bitmap of its own (the caller deletes it).
  HBITMAP Copy();

  int width, height;
  HBITMAP bitmap = nullptr;
  CDC dc;
  HGDIOBJ oldBitmap = nullptr;
};

// Writes the canvas to the build's test-output folder, and compares it with the snapshot of
// the same name kept in the test data folder; a missing snapshot is a failure. With
// QUELBO_WRITE_REFERENCES=1 in the environment the picture becomes the kept snapshot instead.
// Answers an empty string when they agree, else what differs.
std::string CheckSnapshot(TestCanvas& canvas, const char* name);
inline constexpr const char* kWriteReferencesVar = "QUELBO_WRITE_REFERENCES";
bool WritingReferences();

// The looks that the layout and menu tables run under: XP, the toolkit's default, and
// Office 2003, the program's own. `pictureSuffix` goes into the names of the pictures taken
// under the look.
struct TestLook {
  const char* name;
  CRuntimeClass* pClass;
  const char* pictureSuffix;
};
extern const TestLook kTestLooks[2];

// A picture's name with a look's suffix before its extension ("menu.png", "_2003":
// "menu_2003.png"), so that the pictures taken under each look are kept side by side.
std::string PictureUnderLook(const char* name, const char* suffix);

// The test-output folder of the build, with `name` appended.
std::string TestOutputPath(const char* name);

// The screen changes to `bits` a pixel, and the toolkit hears of it as its bars pass a display
// change on (the current manager rebuilds its colours); the destructor changes it back.
struct ScreenDepth {
  explicit ScreenDepth(int bits);
  ~ScreenDepth();
  ScreenDepth(const ScreenDepth&) = delete;
  ScreenDepth& operator=(const ScreenDepth&) = delete;
  static void Change(int bits);
  int previous;
};
