// The technical formulas of the started program: a K-line page made after the start-up finds
// the formulas of its indicator figures while no formula component has filled the public
// data's map (the shared block leaves it made but empty).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "ShellFixture.h"
#include "charts/techchart/CutTechAnalysis.h"
#include "chartlib/views/ViewObject.h"
#include "charts/techchart/DrawTechKLine.h"
#include "charts/techchart/TechAnalysisObj.h"
#include "datastore/files/MarketInitFile.h"
#include "formula/evaluation/Expression.h"
#include "formula/evaluation/ExpressionMap.h"
#include "formula/evaluation/FormulaRegistry.h"
#include "studies/StudyViewObject.h"

TEST_F(ShellTest, AKLinePageOfTheStartedProgramFindsItsIndicatorFormulas) {
  CQuoteApp& app = TestApp();
  const CString strProfile = app.m_pszProfileName;  // the start-up tests see the name unset
  ASSERT_TRUE(app.CKPControlApp::InitInstance());
  CPublicData* pData = GetPublicData();
  // As the shared block leaves it: made, empty.
  if (!pData->m_pFormulaMaps[0]) pData->m_pFormulaMaps[0] = new CExpressionMap;
  EXPECT_EQ(pData->m_pFormulaMaps[0]->GetCount(), 0);

  StockRecord stock;
  stock.m_Key.Set(0x1101, "600000");
  CStudyViewObject view;
  {
    CCutTechAnalysis page(&view, &stock, nullptr, 6, 0, 4, 0);
    page.AddDefaultBands(&stock);
    std::map<std::string, CExpression*> found;  // the page's figures by their formula's name
    for (int i = 0; i < page.GetFigureCount(); ++i)
      if (CTechAnalysisObj* pObject = page.GetFigure(i) ? page.GetFigure(i)->GetTechObject() : nullptr)
        found[static_cast<LPCSTR>(pObject->GetLink().name)] = pObject->FindExpression();
    for (const char* pszName : {"VOL", "MACD", "MA"}) {
      ASSERT_TRUE(found.count(pszName)) << pszName << " is no figure of the page";
      ASSERT_NE(found[pszName], nullptr) << pszName;
      EXPECT_EQ(found[pszName]->GetName(), pszName);
    }
  }

  // A formula of the catalogue that a component adds (the user's own) is found the same way;
  // once a component fills the public map, that map is the one looked up.
  auto* pUser = new CExpression;
  pUser->name = "MYVOL";
  pUser->type = FormulaTech;
  pUser->source = "M:MA(CLOSE,5);";
  GetFormulaCatalogue()->SetAt("MYVOL", FormulaTech, new CExpValue(pUser));
  EXPECT_EQ(pData->FindNamedItem("myvol", FormulaTech), pUser);
  GetFormulaCatalogue()->Remove("MYVOL", FormulaTech);
  auto* pOwn = new CExpression;
  pOwn->name = "OWN";
  pOwn->type = FormulaTech;
  pOwn->source = "X:CLOSE;";
  pData->m_pFormulaMaps[0]->SetAt("OWN", FormulaTech, new CExpValue(pOwn));
  EXPECT_EQ(pData->FindNamedItem("OWN", FormulaTech), pOwn);
  EXPECT_EQ(pData->FindNamedItem("MACD", FormulaTech), nullptr);
  pData->m_pFormulaMaps[0]->RemoveAll();
  EXPECT_NE(pData->FindNamedItem("MACD", FormulaTech), nullptr);
  app.CKPControlApp::ExitInstance();
  free(const_cast<char*>(app.m_pszProfileName));
  app.m_pszProfileName = strdup(strProfile);
}
