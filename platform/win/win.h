// Umbrella of the window system: windows, messages, timers, painting, input, the
// clipboard.
#pragma once

#include "platform/win/WinDefs.h"
#include "platform/win/Window.h"
#include "platform/win/Message.h"
#include "platform/win/Input.h"
#include "platform/win/Paint.h"
#include "platform/win/ScrollBar.h"
#include "platform/win/TimerClock.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Menu.h"
#include "platform/win/KeyText.h"
#include "platform/win/HotKey.h"
#include "platform/win/Composition.h"
