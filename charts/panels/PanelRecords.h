// Values and helpers that the right-hand panels share: the previous close of a past day shown
// in history mode, the price scale of an index kind, and the display colours and fonts that
// the tables point at.
#pragma once

#include "platform/base/base.h"

class FontItem;

// The previous close (price units) of the past day that a page in history mode shows; the
// quote tables store it from the history trend answers, the trade-detail tables sign their
// ticks against it. 0 at start.
extern INT32 HistoryPrevClose;

// 1000 for the kinds 0, 2-11, 22, 23 and 26; 1 for every other kind.
int GetValueScaleOfKind(int nKind);

// Display colours of the catalogue, by id.
enum PanelColourId : short {
  PCOL_BACKGROUND = 4,      // "背景"
  PCOL_FIXED_TEXT = 5,      // "固定文本"
  PCOL_NAME_TEXT = 6,       // "名称文本"
  PCOL_RISE = 9,            // "上涨"
  PCOL_FALL = 10,           // "下跌"
  PCOL_LEVEL = 11,          // "平盘"
  PCOL_TOTAL_HANDS = 12,    // "总手;手数"
  PCOL_CURRENT_HANDS = 13,  // "现手"
  PCOL_HLINE = 17,          // "横线"
  PCOL_VLINE = 18,          // "竖线"
  PCOL_BROKER_ONE = 136,    // "经纪名色一"
  PCOL_BROKER_TWO = 137,    // "经纪名色二"
  PCOL_BROKER_THREE = 138,  // "经纪名色三"
};
// The display font "固定文本".
constexpr short PFONT_FIXED_TEXT = 2003;

// The colour value of a catalogue colour, held by the catalogue (a shared black when the
// catalogue has no such colour).
const COLORREF* PanelColour(short nId);
// A catalogue font item, or null.
FontItem* PanelFont(short nId);
// The bits of the display-option flag word that are set (1 table borders, 4 fewer grid
// lines, 0x80 Hong Kong text quotes).
DWORD TestPanelDisplayFlags(DWORD dwBits);
