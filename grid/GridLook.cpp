/*
 * Looks up colours, line items, fonts and options in the public data at each call and keeps no
 * copy, so a changed setting shows at the next use. Without public data the caller's fallback,
 * null or FALSE comes back.
 */
#include "grid/GridLook.h"

#include "chartlib/display/PublicData.h"

namespace gridlook {

COLORREF Colour(short id, COLORREF fallback) {
  CPublicData* pData = GetPublicData();
  return pData ? pData->GetColorOf(id, fallback) : fallback;
}

ColorItem* LineItem(short id) {
  CPublicData* pData = GetPublicData();
  return pData ? pData->FindFieldEntry(id) : nullptr;
}

CFont* Font(short id) {
  CPublicData* pData = GetPublicData();
  FontItem* pItem = pData ? pData->FindListEntry(id) : nullptr;
  return pItem ? pItem->font : nullptr;
}

BOOL TestOption(DWORD bits) {
  CPublicData* pData = GetPublicData();
  return pData && pData->TestOptionBits(bits);
}

CPen* MakeLinePen(short id, bool dotted) {
  ColorItem* pItem = LineItem(id);
  const COLORREF colour = pItem ? pItem->colour : RGB(0, 0, 128);
  const int width = pItem ? std::max(1, pItem->penWidth) : 1;
  // A negative style counts as not set and gives a solid line.
  int style = pItem && pItem->penStyle >= 0 ? pItem->penStyle : PS_SOLID;
  if (dotted) style = PS_DOT;
  // The caller owns the pen and must delete it.
  auto* pPen = new CPen;
  pPen->CreatePen(style, width, colour);
  return pPen;
}

}  // namespace gridlook
