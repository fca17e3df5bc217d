/*
 * Passes a request to show an info item to the one function plugged in by SetInfoItemDisplay. A
 * null entry returns FALSE beforehand, so the plugged-in function never gets one.
 */
#include "platform/platform.h"
#include "chartlib/info/InfoItemDisplay.h"

#include "core/info/InfoListEntry.h"
#include "core/base/Paths.h"

namespace {
InfoItemDisplay g_pDisplay = nullptr;
}

void SetInfoItemDisplay(InfoItemDisplay pDisplay) { g_pDisplay = pDisplay; }

BOOL ShowInfoItem(const InfoListEntry* pEntry, LPCSTR pszKeyFormat, LPCSTR pszPathFile) {
  if (!pEntry) return FALSE;
  if (g_pDisplay) return g_pDisplay(pEntry, pszKeyFormat, pszPathFile);
  WriteChartLibError(__FILE__, __LINE__, "no info view to show an info item");
  return FALSE;
}
