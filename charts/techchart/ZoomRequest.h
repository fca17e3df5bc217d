// A zoom request of a K-line pane to its page: a chain of nodes, the first saying what to do,
// a second one (when present) the state to return to. The page applies the first node to
// every pane and keeps copies of the second on its zoom stack.
#pragma once

#include "platform/platform.h"

enum : BYTE {
  ZOOM_BARS = 1,         // value 1 bars fill the pane; value 2 the later bar
  ZOOM_WIDTH = 2,        // value 1 is the bar width; value 2 the cursor bar
  ZOOM_SHIFT = 3,        // value 1 pixels spread over the shown bars; value 2 the window end
  ZOOM_SHIFT_WIDTH = 4,  // value 1 the sender's bar width; value 2 its window end
  ZOOM_RESTORE = 5,
};

// The key codes of the key-down message that carries a request to the page: shifts and
// restores, and bar ranges.
enum : UINT { ZOOM_KEY_SHIFT = 0x400, ZOOM_KEY_RANGE = 0x401 };

#pragma pack(push, 1)
struct ZoomRequestNode {
  BYTE kind;
  float value1;
  float value2;
  ZoomRequestNode* next;
};
#pragma pack(pop)
static_assert(sizeof(ZoomRequestNode) == 9 + sizeof(void*));
