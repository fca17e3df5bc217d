// The batched sending of request records: records go by connection kind into one bundle
// (0x8FFE) per kind, with the security-code subscriptions of the page, either at once or
// after a 150 ms batching timer; calls made while a batch waits join it, so that the requests a
// page change sends from its page, its panel and its tables leave together.
#pragma once

#include <functional>

#include "platform/base/base.h"

class CPtrArray;
class CWordArray;

// Flags of DispatchDataRequests (the other bits go through to the sender).
enum : int {
  DISPATCH_NO_CODE_LISTS = 0x100,     // no code-list requests in this call's bundles
  DISPATCH_FLAG_VALUE_ONE = 0x200,    // every bundle's flag value is 1
  DISPATCH_NO_SUBSCRIPTION = 0x800,   // no code-list handling at all
  DISPATCH_AT_ONCE = 0x1000,          // send now instead of after 150 ms
  DISPATCH_KEEP_PENDING = 0x2000,     // a pending batch of the same requester stays as it is
};

// The batching delay in milliseconds.
inline constexpr UINT kDispatchDelay = 150;

// Request records handed to the dispatcher are made and freed with these two.
BYTE* NewRequestPacket(int nLength);  // zero-filled
void FreeRequestPacket(void* pPacket);

// Takes ownership of every record of `pPackets` (freed with FreeRequestPacket, each slot of
// both arrays emptied), sorts them by connection kind and sends them. Answers 1.
int DispatchDataRequests(int nRequester, CPtrArray* pPackets, CWordArray* pLengths, CPtrArray* pStocks, int nFlags);

// What finally sends a bundle: (buffer, length, flags, connection kind). The page frame
// plugs its SendRequestPacket in here; the buffer stays the caller's. Until a sender is
// plugged in, bundles are dropped with a run-log line.
using RequestPacketSender = std::function<int(const void* pBuffer, int nLength, int nFlags, int nKind)>;
void SetRequestPacketSender(RequestPacketSender sender);

// The test-record switch (0 at start): while it is on, each record of a bundle goes in a
// 16-byte 0x0904 test record with the tick count. Its address goes to the communication
// monitor, whose "发送测试包" box sets it.
int* GetRequestTestRecordSwitch();
