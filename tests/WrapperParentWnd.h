// Shared by the layer's test executables: a visible captioned top-level CWnd on the dialog
// face, with double clicks, that hosts the control wrappers a test makes.
#pragma once

#include "platform/platform.h"

class CParentWnd : public CWnd {
 public:
  BOOL Make() {
    return CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS, nullptr, GetSysColorBrush(COLOR_3DFACE)), "wrappers",
                    WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE | WS_CLIPCHILDREN, 100, 100, 420, 320, nullptr, nullptr);
  }
};
