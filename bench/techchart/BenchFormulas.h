// The technical formulas the K-line benchmarks compute (MA, VOL, MACD, KDJ), compiled into a
// map that stands in for the installation's formulas while the object lives, and the full
// page those benchmarks work on.
#pragma once

#include <vector>

#include "chartlib/display/PublicData.h"
#include "charts/techchart/CutTechAnalysis.h"
#include "chartlib/views/ViewObject.h"
#include "core/securities/StockRecord.h"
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
    Add("VOL", "VOLUME:VOL,4;MAVOL1:MA(VOLUME,5);MAVOL2:MA(VOLUME,10);", 0);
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

// A full K-line page of the security with VOL, MACD and KDJ bands below the K-lines, laid out
// over the rectangle and holding the bars; the caller deletes it.
inline CCutTechAnalysis* NewBenchPage(CViewObject& view, const StockRecord& stock, const CRect& rect,
                                      std::vector<KLineRecord>& bars) {
  CStringArray group;
  for (const char* name : {"VOL", "MACD", "KDJ"}) group.Add(name);
  auto* page = new CCutTechAnalysis(&view, &stock, &group, 6, 0, 4, 0);
  page->SetRect(rect, nullptr);
  page->AttachToView(&view, 1);
  page->Layout(rect, &view);
  page->TakeKLineAnswer(GetTechRequestCounter(), stock.m_Key, bars.data(), (int)bars.size());
  return page;
}
