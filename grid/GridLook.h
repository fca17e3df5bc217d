// The display resources of the grids, read from the public data at every use: catalogue ids of
// the colours and fonts, and the pens made from the grid-line items.
#pragma once

#include "platform/platform.h"

class ColorItem;

namespace gridlook {

// Colour catalogue ids.
enum : short {
  kBackground = 4,
  kRise = 9,
  kFall = 10,
  kFlat = 11,
  kVolume = 12,
  kHorzLine = 78,
  kVertLine = 79,
  kSelectionBack = 89,
  kSelectionText = 90,
  kSortDescending = 95,
  kSortAscending = 96,
  kHeaderText = 125,
  kFixedText = 126,
  kDataText = 127,
};

// Font catalogue ids.
enum : short {
  kHeadingFont = 2005,
  kCaptionFont = 2006,
  kDataFont = 2007,
  kPrintFont = 2016,
  kReportFont = 2017,
  kCodeFont = 2019,
  kBigFont = 2024,
};

// Public-data option bits the grids test.
constexpr DWORD kOptionOwnPriceColours = 0x4000000;
constexpr DWORD kOptionContextHelp = 0x10000000;

COLORREF Colour(short id, COLORREF fallback);
// The colour item of a grid line (colour, pen style, width), or null.
ColorItem* LineItem(short id);
CFont* Font(short id);
BOOL TestOption(DWORD bits);

// A pen from a grid-line item: solid in the item's style, or dotted (PS_DOT).
CPen* MakeLinePen(short id, bool dotted);

}  // namespace gridlook
