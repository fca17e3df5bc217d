// The 32-bit keys by which a page frame names itself in the requests it sends: the servers
// echo the key, and a key outlives no frame, so an answer can never reach a frame by a stale
// address. Keys start at 1 and are never given twice in a process.
#pragma once

#include "platform/platform.h"

INT32 GetFrameRequesterKey(CWnd* pFrame);
// The frame of a key, null when it is unknown or its frame is gone.
CWnd* FindFrameOfRequesterKey(INT32 lKey);
void ForgetFrameRequesterKey(CWnd* pFrame);
