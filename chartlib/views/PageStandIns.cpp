#include "platform/platform.h"
#include "chartlib/views/PageStandIns.h"

#include <new>

namespace {
void Take(CCutBase* pPage, CViewObject* pView, const StockRecord* pStock) {
  pPage->SetOwner(pView);
  if (pStock) pPage->SetStockRecord(pStock);
}
}  // namespace

CCutStarField::CCutStarField(CViewObject* pView, const StockRecord* pStock, int nMode) : m_nMode(nMode) {
  Take(this, pView, pStock);
}

void CCutStarField::SetPageParams(const PageParams* pParams) {
  if (pParams) m_Params = *pParams;
}
