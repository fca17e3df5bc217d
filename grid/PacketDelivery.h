// The road by which a grid window or a page view hands a received data packet to a page view.
#pragma once

#include "platform/platform.h"

// The page view's packet handler (OnDataPacket with nKind and the packet) when both the view
// and the packet are given, else 0. The further arguments are the callers' and are not used.
int DeliverPacketToView(CWnd* pView, int nKind, const void* pPacket, LPARAM lArg1 = 0, LPARAM lArg2 = 0);
