/*
 * Builds a K-line page around the last financial formula, and gives the search view its scroll
 * sizes. CreateCutPage saves the stock list, builds the page, hands it the formula name, lays it
 * out, restores the list and then asks for data, in that order. The name lives in one static
 * string shared by the views of the process.
 */
#include "views/pages/ViewSearch.h"

#include "chartlib/data/DataProvider.h"
#include "chartlib/display/ProfileHelpers.h"
#include "chartlib/objects/KPBase.h"
#include "charts/techchart/CutTechAnalysis.h"
#include "frames/KPChildFrame.h"
#include "views/tabs/TabRight.h"

IMPLEMENT_DYNCREATE(CViewSearch, CViewCutPage)
IMPLEMENT_DYNCREATE(CViewPtwSmall, CViewCutPage)
IMPLEMENT_DYNCREATE(CViewGraphAnalyse, CViewCutPage)

namespace {
const UINT s_nMsgInfoModule = ::RegisterWindowMessage("Info Module Operate Message");
}

void CViewSearch::OnInitialUpdate() {
  CViewCutPage::OnInitialUpdate();
  SetViewScrollSizes(100, 100, 1);
}

BEGIN_MESSAGE_MAP(CViewGraphAnalyse, CViewCutPage)
  ON_REGISTERED_MESSAGE(s_nMsgInfoModule, OnInfoModuleMessage)
END_MESSAGE_MAP()

CString& CViewGraphAnalyse::LastFinFormula() {
  static CString s_strName;
  return s_strName;
}

short CViewGraphAnalyse::CreateCutPage(const PageParams* pParams, int, int, LPARAM, LPARAM) {
  if (pParams) m_PageParams.stock = pParams->stock;
  m_PageParams.type = IsStockGroupIndexType(m_PageParams.stock.m_wMarketType) ? 36 : 105;
  // The daily period; the third byte 1.
  m_PageParams.selector = (m_PageParams.selector & 0xFF00FF00u) | 0x00010006u;
  CPtrArray saved;
  // Copied before the page is built so that the list can be put back afterwards; an empty list is
  // not restored.
  if (CPtrArray* pList = CViewObject::GetStockList(0)) saved.Copy(*pList);
  const PageParams own = m_PageParams;
  CViewObject::CreateCutPage(&own, 1, 1, 0, 0);
  if (CKPBase* pPage = GetCurrentPage()) pPage->SetName("[\xCD\xBC\xD0\xCE\xB7\xD6\xCE\xF6]");  // [图形分析]
  InstallFormulaNames();
  // The K-line page draws the financial formula over its bars, and takes its bars from the
  // formula's output once that has values.
  if (auto* pTech = dynamic_cast<CCutTechAnalysis*>(GetCurrentPage())) {
    pTech->AddOverlayIndicators(m_FormulaNames);
    pTech->LoadDataFromFormula();
  }
  Layout(CRect(0, 0, 0, 0), -1);
  if (saved.GetSize() > 0) SetStockList(&saved, &m_PageParams);
  if (CDataProvider* pProvider = GetDataProvider()) pProvider->OnRefreshRequest(1, 0);
  return 0;
}

void CViewGraphAnalyse::InstallFormulaNames() {
  CString& strName = LastFinFormula();
  if (strName.IsEmpty()) {
    char szName[256] = "";
    ::GetPrivateProfileString("UserData", "LastFinFormula", "", szName, sizeof szName, GetProgramProfilePath());
    strName = szName;
  }
  // Emptied first, so repeated page creation leaves one name in the list, not a growing row of
  // them.
  m_FormulaNames.RemoveAll();
  m_FormulaNames.Add(strName);
}
