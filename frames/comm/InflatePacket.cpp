/*
 * Recognises a compressed answer by its marker word, checks the stated lengths against what
 * arrived and inflates the stream with zlib. InflatePacket handles the marker and the
 * notification; InflateRecord does the checking and allocation and does not test the marker
 * itself.
 */
#include "frames/comm/InflatePacket.h"

#include <zlib.h>

#include <cstring>
#include <new>

#include "commlib/QevComm.h"

namespace {
// No answer of the servers comes near this; a larger stated length is a damaged header.
constexpr INT32 kMaxInflatedLength = 64 * 1024 * 1024;
}  // namespace

BYTE* InflateRecord(const BYTE* pData, int nAvailable, int* pnLength) {
  if (!pData || nAvailable < kCompressedHeadSize) return nullptr;
  INT32 nPacked = 0, nPlain = 0;
  std::memcpy(&nPacked, pData + 4, 4);
  std::memcpy(&nPlain, pData + 8, 4);
  if (nPacked <= 0 || nPlain <= 0 || nPlain > kMaxInflatedLength) return nullptr;
  // Subtracting keeps a huge nPacked from overflowing a sum: with 100 bytes available, at most 88
  // may be claimed.
  if (nPacked > nAvailable - kCompressedHeadSize) return nullptr;
  BYTE* pOut = new (std::nothrow) BYTE[nPlain];
  if (!pOut) return nullptr;
  uLongf nOut = static_cast<uLongf>(nPlain);
  if (uncompress(pOut, &nOut, pData + kCompressedHeadSize, static_cast<uLong>(nPacked)) != Z_OK ||
      nOut != static_cast<uLongf>(nPlain)) {
    delete[] pOut;
    return nullptr;
  }
  if (pnLength) *pnLength = nPlain;
  return pOut;
}

const BYTE* InflatePacket(const BYTE* pData, CommNotify* pNotify, BOOL* pbAllocated) {
  if (pbAllocated) *pbAllocated = FALSE;
  if (!pData) return nullptr;
  WORD wType = 0;
  std::memcpy(&wType, pData, 2);
  if (wType != kCompressedMarker) return pData;
  // What arrived bounds the stream: the done count, else the total.
  const int nAvailable = pNotify ? static_cast<int>(pNotify->done ? pNotify->done : pNotify->total) : kCompressedHeadSize;
  // Without a notification only the 12 head bytes count as arrived, leaving 0 for the stream, so
  // compressed data gives null.
  int nLength = 0;
  BYTE* pOut = InflateRecord(pData, nAvailable, &nLength);
  if (!pOut) return nullptr;
  if (pNotify) {
    pNotify->data = pOut;
    pNotify->total = pNotify->done = static_cast<DWORD>(nLength);
  }
  if (pbAllocated) *pbAllocated = TRUE;
  return pOut;
}
