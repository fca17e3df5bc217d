/*
 * Holds the shared history close and answers scale, colour, font and option look-ups, mostly from
 * the public data catalogue.
 */
#include "platform/platform.h"
#include "charts/panels/PanelRecords.h"

#include "chartlib/display/PublicData.h"

INT32 HistoryPrevClose = 0;

int GetValueScaleOfKind(int nKind) {
  if (nKind == 0 || (nKind >= 2 && nKind <= 11) || nKind == 22 || nKind == 23 || nKind == 26) return 1000;
  return 1;
}

// Static storage, so tables may keep the pointer as they do a catalogue colour's.
const COLORREF* SharedBlackColour() {
  static const COLORREF s_black = 0;
  return &s_black;
}

const COLORREF* PanelColour(short nId) {
  const ColorItem* pItem = GetPublicData()->FindFieldEntry(nId);
  return pItem ? &pItem->colour : SharedBlackColour();
}

FontItem* PanelFont(short nId) { return GetPublicData()->FindListEntry(nId); }

DWORD TestPanelDisplayFlags(DWORD dwBits) { return GetPublicData()->TestDisplayFlags(dwBits); }
