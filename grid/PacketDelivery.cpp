/*
 * Resolves the window to its page interface and passes the packet's address on as an LPARAM,
 * uncopied.
 */
#include "grid/PacketDelivery.h"

#include "chartlib/views/PageView.h"

int DeliverPacketToView(CWnd* pView, int nKind, const void* pPacket, LPARAM /*lArg1*/, LPARAM /*lArg2*/) {
  IPageView* pPage = PageViewOf(pView);
  if (!pPage || !pPacket) return 0;
  return pPage->OnDataPacket(WPARAM(nKind), reinterpret_cast<LPARAM>(pPacket));
}
