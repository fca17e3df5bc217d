#include "studies/StudyViewObject.h"

#include <new>

#include "core/base/Paths.h"
#include "studies/CutGannAnalysis.h"
#include "studies/StarField.h"

int CStudyViewObject::InstallStarField(StockRecord* pStock, int) {
  auto* pPage = dynamic_cast<CCutStarField*>(m_SinglePages[VIEWPAGE_STAR_FIELD]);
  if (!pPage) m_SinglePages[VIEWPAGE_STAR_FIELD] = pPage = new CCutStarField(this, pStock, 0x3000);
  if (m_PageParams.selector == 0) m_PageParams.selector = 0x8100;
  pPage->SetPageParams(&m_PageParams);
  pPage->SetStockRecord(pStock);
  const int nInstalled = TakeInstalledPage(pPage);
  // The stars come with the answer to the page's own request, sent as soon as it is shown:
  // the view's refresh leaves a chart page's requests to the page.
  pPage->RequestData();
  return nInstalled;
}

int CStudyViewObject::InstallGannAnalysis(StockRecord* pStock, int) {
  auto* pPage = dynamic_cast<CCutGannAnalysis*>(m_SinglePages[VIEWPAGE_GANN]);
  if (!pPage) {
    pPage = new (std::nothrow) CCutGannAnalysis(this, pStock);
    if (!pPage) {
      // "无可分配内存"
      WriteRunLog(FormatErrorLine(MODULE_CHARTLIB, "KPViewObj", 1021, "\xCE\xDE\xBF\xC9\xB7\xD6\xC5\xE4\xC4\xDA\xB4\xE6"));
      return 0;
    }
    m_SinglePages[VIEWPAGE_GANN] = pPage;
  }
  pPage->SetPageParams(&m_PageParams);
  pPage->SetStockRecord(pStock);
  pPage->SelectTool(pStock, this);
  return TakeInstalledPage(pPage);
}
