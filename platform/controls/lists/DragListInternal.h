// A drag list whose C++ object handles its own drag notifications (as a control that takes
// back the notifications it caused) instead of its parent.
#pragma once

#include <functional>

#include "platform/platform.h"

namespace qctl {

// With a handler set, the list's DRAGLISTINFO notifications go to it and not to the parent;
// an empty handler takes it away.
using DragListHandler = std::function<LRESULT(const DRAGLISTINFO&)>;
void SetDragListHandler(HWND listBox, DragListHandler handler);

}  // namespace qctl
