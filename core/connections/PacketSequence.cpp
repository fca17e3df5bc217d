#include "core/connections/PacketSequence.h"

#include <atomic>

#include "core/connections/RequestHeader.h"

// Stamped on the UI thread, read by receivers on it too; atomic so that a worker that
// checks an answer never reads a torn value.
static std::atomic<BYTE> g_cPacketSequence{0};

BYTE NextPacketSequence(int n) {
  BYTE cOld = g_cPacketSequence.load();
  BYTE cNew;
  do {
    cNew = (BYTE)(cOld + n);
  } while (!g_cPacketSequence.compare_exchange_weak(cOld, cNew));
  return cNew;
}

BYTE GetPacketSequence() { return g_cPacketSequence.load(); }

BOOL IsCurrentPacket(const void* pRecord) {
  if (!pRecord) return FALSE;
  const auto* pHeader = static_cast<const RequestHeader*>(pRecord);
  if (IsPushedRecordType(pHeader->m_wType)) return TRUE;
  return pHeader->m_cSequence == g_cPacketSequence.load();
}
