// The page frame that the maintenance windows report their work to.
#pragma once

#include "platform/platform.h"

// The main window's active frame (a frame without children is its own active frame); null
// when the main window is not a frame.
CWnd* GetActivePageFrameWnd();
// "Compile Update Data": sent to the active page frame after each ex-rights change, with
// wParam this message's own number.
UINT GetCompileUpdateMessage();
// Sends the change to the active page frame; 0 when there is none.
LRESULT AnnounceExRightChange(LPARAM lParam);
