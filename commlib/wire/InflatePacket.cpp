/*
 * Lets callers read compressed and plain answers alike by handing back a pointer to readable
 * bytes.
 */
#include "commlib/wire/InflatePacket.h"

#include <cstring>

#include "core/connections/QevComm.h"

const BYTE* InflatePacket(const BYTE* pData, CommNotify* pNotify, ByteBuffer& inflated) {
  inflated.clear();
  if (!pData) return nullptr;
  WORD wType = 0;
  std::memcpy(&wType, pData, 2);
  if (wType != kCompressedMarker) return pData;
  if (!pNotify) return nullptr;
  const size_t nAvailable = pNotify->done ? pNotify->done : pNotify->total;
  if (!DecompressPacket(pData, nAvailable, inflated)) return nullptr;
  // The notification now points into the caller's buffer, so inflated must stay alive and
  // unchanged while it is read.
  pNotify->data = inflated.data();
  pNotify->total = pNotify->done = static_cast<DWORD>(inflated.size());
  return inflated.data();
}
