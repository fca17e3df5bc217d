// Pen and font descriptions of formula output lines, and the descriptor of one
// indicator line.
#pragma once

#include "platform/platform.h"

class ColorItem {
 public:
  short id = -1;
  COLORREF colour = 0xFFFFFF;
  int penStyle = 0;
  int penWidth = 0;
  CString name;

  ColorItem() = default;
  // The id is left to the caller.
  ColorItem(COLORREF c, int style, int width) : colour(c), penStyle(style), penWidth(width) {}
  ColorItem(short i, COLORREF c, LPCSTR n, int style, int width)
      : id(i), colour(c), penStyle(style), penWidth(width), name(n) {}
  ColorItem(const ColorItem&) = default;
  ColorItem& operator=(const ColorItem&) = default;

  // A null source gives the default pen (the name is kept).
  void CopyFrom(const ColorItem* source);
  COLORREF GetColor() const { return colour; }
  COLORREF GetInverseColor() const { return (~colour) & 0x00FFFFFF; }
};

class CIndicatorLineInfo {
 public:
  CString text1;
  CString text2;
  CString text3;
  WORD value = 0;
  ColorItem pen;
};

// The reference of a figure or analysis object to its formula: the formula's name, the
// display text (its short name once bound), an alternative caption, the flag word (low byte:
// the formula's kind) and the title colour.
class FormulaLink {
 public:
  CString name;
  CString displayText;
  CString altCaption;
  WORD flags = 0;
  ColorItem colour;

  bool TestFlags(WORD mask) const { return (flags & mask) != 0; }
  void SetFlags(WORD mask) { flags |= mask; }
  void ClearFlags(WORD mask) { flags &= WORD(~mask); }
  void SetFlagWord(WORD word) { flags = word; }
};
