// CTkPopupMenuTracker: the one tracking state of the process's popup menus.
#pragma once

#include "platform/platform.h"

class CTkPopupMenuWnd;

struct CTkPopupMenuTracker {
  // Dispatches the messages waiting in the thread's queue; the end of the application is
  // posted again and ends the pumping. With bRunIdle the idle processing runs afterwards.
  static void PumpWaitingMessages(bool bRunIdle);
};
