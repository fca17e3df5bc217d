// The formulas of the K-line page tests: MA, VOL and MACD compiled into a map that stands in
// for the installation's technical formulas while the object lives.
#pragma once

#include <gtest/gtest.h>

#include "chartlib/display/PublicData.h"
#include "formula/evaluation/Expression.h"
#include "formula/evaluation/ExpressionMap.h"
#include "formula/evaluation/FunctionLibrary.h"
#include "formula/values/ExpValue.h"

namespace paintertest {

class PageFormulas {
 public:
  PageFormulas() {
    InstallFormulaLibrary();
    m_pSaved = GetPublicData()->m_pFormulaMaps[0];
    GetPublicData()->m_pFormulaMaps[0] = &m_map;
    Add("MA", "MA5:MA(CLOSE,5);MA10:MA(CLOSE,10);MA20:MA(CLOSE,20);", 8);
    Add("VOL", "VOLUME:VOL,4;MAVOL1:MA(VOLUME,5);MAVOL2:MA(VOLUME,10);", 0);
    Add("MACD", "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2;", 0);
  }
  ~PageFormulas() { GetPublicData()->m_pFormulaMaps[0] = m_pSaved; }
  PageFormulas(const PageFormulas&) = delete;
  PageFormulas& operator=(const PageFormulas&) = delete;

 private:
  void Add(const char* name, const char* source, DWORD style) {
    auto* f = new CExpression;
    f->name = name;
    f->type = FormulaTech;
    f->source = source;
    f->style |= style;
    EXPECT_EQ(0, f->Compile()) << name;
    m_map.SetAt(name, FormulaTech, new CExpValue(f));
  }
  CExpressionMap m_map;
  CExpressionMap* m_pSaved = nullptr;
};

}  // namespace paintertest
