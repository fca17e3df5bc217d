// The technical formulas the K-line benchmarks compute (MA, VOL, MACD, KDJ), compiled into a
// map that stands in for the installation's formulas while the object lives.
#pragma once

#include "chartlib/display/PublicData.h"
#include "formula/evaluation/Expression.h"
#include "formula/evaluation/ExpressionMap.h"
#include "formula/evaluation/FunctionLibrary.h"
#include "formula/values/AllocHooks.h"
#include "formula/values/ExpValue.h"

struct BenchFormulas {
  CExpressionMap map;
  BenchFormulas() {
    InstallDefaultAllocHooks();
    InstallFormulaLibrary();
    static bool loaded = false;
    if (!loaded) GetPublicData()->LoadOptionCatalogue();
    loaded = true;
    GetPublicData()->m_pFormulaMaps[0] = &map;
    Add("MA", "MA5:MA(CLOSE,5);MA10:MA(CLOSE,10);MA20:MA(CLOSE,20);", 8);
    Add("VOL", "VOLUME:VOL;MAVOL1:MA(VOLUME,5);MAVOL2:MA(VOLUME,10);", 0);
    Add("MACD", "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2;", 0);
    Add("KDJ", "RSV:=(CLOSE-LLV(LOW,9))/(HHV(HIGH,9)-LLV(LOW,9))*100;K:SMA(RSV,3,1);D:SMA(K,3,1);J:3*K-2*D;", 0);
  }
  ~BenchFormulas() { GetPublicData()->m_pFormulaMaps[0] = nullptr; }
  BenchFormulas(const BenchFormulas&) = delete;
  BenchFormulas& operator=(const BenchFormulas&) = delete;
  void Add(const char* name, const char* source, DWORD style) {
    auto* f = new CExpression;
    f->name = name;
    f->type = FormulaTech;
    f->source = source;
    f->style |= style;
    f->Compile();
    map.SetAt(name, FormulaTech, new CExpValue(f));
  }
};
