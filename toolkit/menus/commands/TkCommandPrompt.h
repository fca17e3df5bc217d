// The status-line prompt of a command: the command's status text in pane 0 of the status bar
// of the window's frame, or WM_SETMESSAGESTRING to a frame that shows prompts itself.
#pragma once

#include "platform/platform.h"

#define TK_IDS_IDLE_PROMPT 0xE001

void ShowCommandStatusPrompt(CWnd* pWnd, UINT nCmdID);
