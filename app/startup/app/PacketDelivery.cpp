/*
 * Hands a data packet to a page view's OnDataPacket and returns its answer; any other view, or a
 * null view or packet, gives 0.
 */
#include "app/startup/app/PacketDelivery.h"

#include "views/pageview/ViewCutPage.h"

int DeliverPacketToView(CWnd* pView, int nKind, const void* pPacket, LPARAM /*lArg1*/, LPARAM /*lArg2*/) {
  auto* pPage = DYNAMIC_DOWNCAST(CViewCutPage, pView);
  if (!pPage || !pPacket) return 0;
  return pPage->OnDataPacket(WPARAM(nKind), reinterpret_cast<LPARAM>(pPacket));
}
