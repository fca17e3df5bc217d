/*
 * Hands a new page its owner view and security, keeps a copy of its parameters, and can make
 * allocations fail on demand.
 */
#include "platform/platform.h"
#include "chartlib/views/PageStandIns.h"

#include <new>

namespace {
void Take(CCutBase* pPage, CViewObject* pView, const StockRecord* pStock) {
  pPage->SetOwner(pView);
  if (pStock) pPage->SetStockRecord(pStock);
}
}  // namespace

CCutGannAnalysis::CCutGannAnalysis(CViewObject* pView, const StockRecord* pStock) { Take(this, pView, pStock); }

void CCutGannAnalysis::SetPageParams(const PageParams* pParams) {
  if (pParams) m_Params = *pParams;
}

int CCutGannAnalysis::s_nFailAllocations = 0;

void* CCutGannAnalysis::operator new(size_t nSize, const std::nothrow_t&) noexcept {
  // At 2, the next two nothrow allocations return null and the third succeeds; plain new ignores
  // the counter.
  if (s_nFailAllocations > 0) {
    --s_nFailAllocations;
    return nullptr;
  }
  return ::operator new(nSize, std::nothrow);
}
