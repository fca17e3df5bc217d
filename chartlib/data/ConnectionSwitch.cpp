/*
 * Holds the switch words in one process-wide array indexed by kind, so slot 0 stays unused.
 */
#include "platform/platform.h"
#include "chartlib/data/ConnectionSwitch.h"

namespace {
DWORD g_switchWords[7] = {};

DWORD SwitchBitOfKind(int nKind) {
  switch (nKind) {
    case 1: return 0x01;
    case 2: return 0x08;
    case 4: return 0x10;
    case 5: return 0x02;
    case 6: return 0x04;
    default: return 0;
  }
}
}  // namespace

void SetConnectionSwitchWord(int nKind, DWORD dwWord) {
  if (nKind >= 1 && nKind <= 6) g_switchWords[nKind] = dwWord;
}

DWORD GetConnectionSwitchWord(int nKind) { return nKind >= 1 && nKind <= 6 ? g_switchWords[nKind] : 0; }

BOOL IsConnectionSwitchOn(int nKind) {
  const DWORD dwBit = SwitchBitOfKind(nKind);
  // The bit is tested first: kind 9 maps to 0 and never indexes the seven words.
  return dwBit != 0 && (g_switchWords[nKind] & dwBit) != 0;
}
