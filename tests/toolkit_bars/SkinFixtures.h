// Picture files for the skin tests, in an installation folder of the test's own (QUELBO_HOME
// points at it from start-up on).
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

// The bytes of a .bmp file of w x h pixels of FixturePixel: 8 bits with a colour table, 24
// bits, or 32 bits with colour masks; rows top-down or bottom-up.
std::vector<BYTE> BmpBytes(int bits, int w, int h, bool topDown = true);
COLORREF FixturePixel(int x, int y);
// The Linux path of a picture in the test installation's "Face\2\images" folder.
std::string SkinImageFile(const char* name);
void WriteFileBytes(const std::string& path, const std::vector<BYTE>& bytes);
