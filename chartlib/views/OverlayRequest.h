// The record the page view and its pages pass with WM_USER+101 and wParam OVERLAY_REQUEST: kind
// 13 asks for the security to be overlaid (the security picker, the keyboard wizard with Ctrl)
// on the view named; the page view also takes kinds 11 and 12, which name a view too, and table
// rows dropped on a view (kinds 1 and 2, with the window they came from).
#pragma once

#include "platform/base/WinTypes.h"

class CWnd;
class StockRecord;

constexpr WPARAM OVERLAY_REQUEST = 0x20000;

struct OverlayRequest {
  int kind = 13;
  CWnd* view = nullptr;
  StockRecord* stock = nullptr;
};

// The block in which a page view hands on an item chosen for its page: a formula for the drag
// codes CHOSEN_FORMULA (the keyboard wizard, the indicator lists, the MA commands) and
// CHOOSER_FORMULA (the indicator chooser).
#pragma pack(push, 1)
struct ChosenItemBlock {
  INT32 size;
  UINT16 code;
  const void* item;
};
#pragma pack(pop)
static_assert(sizeof(ChosenItemBlock) == 14);
constexpr WPARAM CHOSEN_FORMULA = 0x1002;
constexpr WPARAM CHOOSER_FORMULA = 0x1003;
