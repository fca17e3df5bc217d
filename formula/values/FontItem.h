// The font description of a formula output line: an id, the font the line's texts are
// drawn with and the font's name. The item owns its font.
#pragma once

#include "platform/base/base.h"

class CFont;

class FontItem {
 public:
  short id = -1;
  CFont* font = nullptr;  // owned, destroyed with the item
  CString name;

  FontItem() = default;
  // Takes over the font.
  FontItem(short i, CFont* f, LPCSTR n) : id(i), font(f), name(n) {}
  // One owner per font: items are not copied.
  FontItem(const FontItem&) = delete;
  FontItem& operator=(const FontItem&) = delete;
  ~FontItem();
};
