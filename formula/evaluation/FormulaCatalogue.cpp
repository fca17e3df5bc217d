// The built-in indicators: formula texts of the language itself, with their parameters,
// compiled when the library is installed.
#include <cstdlib>
#include <cstring>

#include "formula/compiler/CompileErrors.h"
#include "formula/evaluation/Expression.h"
#include "formula/evaluation/ExpressionMap.h"
#include "formula/evaluation/FunctionLibrary.h"
#include "formula/values/NumericValue.h"

namespace {

// A formula as text. params may be empty; its numbers are the values that the names in source
// start with.
struct BuiltIn {
  const char* name;
  const char* params;  // "NAME=value,..."
  const char* source;
};

// 净值 (net value) in GBK.
#define NET_VALUE "\xBE\xBB\xD6\xB5"

// Line order within a source matters: a name that stands for a line is read from that line's
// calculated series, so DEA must follow DIF. Periods are parameters: MACD with SHORT=12 smooths
// with weight 2/(12+1), about 0.154, and KDJ's SMA(RSV,M1,1) with 1/3. MA gives no value until its
// window is full: with N1=5 the first four bars are missing. BetweenOpen counts the current bar in
// N: REF(OPEN,N-1) is the open four bars back for N=5 and the bar's own for N=1.
const BuiltIn kBuiltIns[] = {
    {"MA", "N1=5,N2=10,N3=20,N4=60",
     "MA1:MA(CLOSE,N1);MA2:MA(CLOSE,N2);MA3:MA(CLOSE,N3);MA4:MA(CLOSE,N4);"},
    {"VOL", "M1=5,M2=10", "VOLUME:VOL,4;MAVOL1:MA(VOLUME,M1);MAVOL2:MA(VOLUME,M2);"},
    {"MACD", "SHORT=12,LONG=26,MID=9",
     "DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);DEA:EMA(DIF,MID);MACD:(DIF-DEA)*2,2;"},
    {"KDJ", "N=9,M1=3,M2=3",
     "RSV:=(CLOSE-LLV(LOW,N))/(HHV(HIGH,N)-LLV(LOW,N))*100;K:SMA(RSV,M1,1);D:SMA(K,M2,1);J:3*K-2*D;"},
    {"OPI", "", "OPI:OPENINT;"},
    {NET_VALUE, "", NET_VALUE ":OPENINT;"},
    {"RSI", "N1=6,N2=12,N3=24",
     "LC:=REF(CLOSE,1);"
     "RSI1:SMA(MAX(CLOSE-LC,0),N1,1)/SMA(ABS(CLOSE-LC),N1,1)*100;"
     "RSI2:SMA(MAX(CLOSE-LC,0),N2,1)/SMA(ABS(CLOSE-LC),N2,1)*100;"
     "RSI3:SMA(MAX(CLOSE-LC,0),N3,1)/SMA(ABS(CLOSE-LC),N3,1)*100;"},
    {"BOLL", "N=20,P=2", "BOLL:MA(CLOSE,N);UB:BOLL+P*STD(CLOSE,N);LB:BOLL-P*STD(CLOSE,N);"},
    {"WR", "N=10,N1=6",
     "WR1:100*(HHV(HIGH,N)-CLOSE)/(HHV(HIGH,N)-LLV(LOW,N));"
     "WR2:100*(HHV(HIGH,N1)-CLOSE)/(HHV(HIGH,N1)-LLV(LOW,N1));"},
    {"DMI", "N=14,M=6",
     "MTR:=SUM(MAX(MAX(HIGH-LOW,ABS(HIGH-REF(CLOSE,1))),ABS(REF(CLOSE,1)-LOW)),N);"
     "HD:=HIGH-REF(HIGH,1);LD:=REF(LOW,1)-LOW;"
     "DMP:=SUM(IF(HD>0&&HD>LD,HD,0),N);DMM:=SUM(IF(LD>0&&LD>HD,LD,0),N);"
     "PDI:DMP*100/MTR;MDI:DMM*100/MTR;ADX:MA(ABS(MDI-PDI)/(MDI+PDI)*100,M);ADXR:(ADX+REF(ADX,M))/2;"},
    {"OBV", "M=30", "OBV:SUM(IF(CLOSE>REF(CLOSE,1),VOL,IF(CLOSE<REF(CLOSE,1),-VOL,0)),0);MAOBV:MA(OBV,M);"},
    {"CCI", "N=14", "TYP:=(HIGH+LOW+CLOSE)/3;CCI:(TYP-MA(TYP,N))/(0.015*AVEDEV(TYP,N));"},
    {"BIAS", "N1=6,N2=12,N3=24",
     "BIAS1:(CLOSE-MA(CLOSE,N1))/MA(CLOSE,N1)*100;BIAS2:(CLOSE-MA(CLOSE,N2))/MA(CLOSE,N2)*100;"
     "BIAS3:(CLOSE-MA(CLOSE,N3))/MA(CLOSE,N3)*100;"},
    {"ROC", "N=12,M=6", "ROC:100*(CLOSE-REF(CLOSE,N))/REF(CLOSE,N);MAROC:MA(ROC,M);"},
    {"PSY", "N=12,M=6", "PSY:COUNT(CLOSE>REF(CLOSE,1),N)/N*100;PSYMA:MA(PSY,M);"},
    {"TRIX", "N=12,M=9", "TR:=EMA(EMA(EMA(CLOSE,N),N),N);TRIX:(TR-REF(TR,1))/REF(TR,1)*100;MATRIX:MA(TRIX,M);"},
    {"BRAR", "N=26",
     "BR:SUM(MAX(0,HIGH-REF(CLOSE,1)),N)/SUM(MAX(0,REF(CLOSE,1)-LOW),N)*100;"
     "AR:SUM(HIGH-OPEN,N)/SUM(OPEN-LOW,N)*100;"},
    {"CR", "N=26,M1=10,M2=20",
     "MID:=REF(HIGH+LOW,1)/2;CR:SUM(MAX(0,HIGH-MID),N)/SUM(MAX(0,MID-LOW),N)*100;"
     "MA1:REF(MA(CR,M1),M1/2.5+1);MA2:REF(MA(CR,M2),M2/2.5+1);"},
    {"VR", "N=26,M=6",
     "TH:=SUM(IF(CLOSE>REF(CLOSE,1),VOL,0),N);TL:=SUM(IF(CLOSE<REF(CLOSE,1),VOL,0),N);"
     "TQ:=SUM(IF(CLOSE=REF(CLOSE,1),VOL,0),N);VR:100*(TH*2+TQ)/(TL*2+TQ);MAVR:MA(VR,M);"},
    {"EMV", "N=14,M=9",
     "VOLUME:=MA(VOL,N)/VOL;MID:=100*(HIGH+LOW-REF(HIGH+LOW,1))/(HIGH+LOW);"
     "EMV:MA(MID*VOLUME*(HIGH-LOW)/MA(HIGH-LOW,N),N);MAEMV:MA(EMV,M);"},
    // The measures of the interval and strength reports, each over the last N bars.
    {"ZHANGDIEFUDU", "N=1", "ZHANGDIEFUDU:(CLOSE-REF(CLOSE,N))/REF(CLOSE,N)*100;"},
    {"QIANGDU", "N=5",
     "LC:=REF(CLOSE,1);QIANGDU:SUM(MAX(CLOSE-LC,0),N)/SUM(ABS(CLOSE-LC),N)*100;"},
    {"ZHENGDANGFUDU", "N=1", "ZHENGDANGFUDU:(HHV(HIGH,N)-LLV(LOW,N))/REF(CLOSE,N)*100;"},
    {"LIANGBIFUDU", "N=1", "LIANGBIFUDU:SUM(VOL,N)/REF(SUM(VOL,N),N);"},
    {"HUANSHOULV", "N=1", "HUANSHOULV:SUM(VOL,N)/CAPITAL*100;"},
    {"BetweenOpen", "N=1", "BetweenOpen:REF(OPEN,N-1);"},
    {"BetweenClose", "N=1", "BetweenClose:CLOSE;"},
    {"BetweenLow", "N=1", "BetweenLow:LLV(LOW,N);"},
    {"BetweenHigh", "N=1", "BetweenHigh:HHV(HIGH,N);"},
    {"BetweenVol", "N=1", "BetweenVol:SUM(VOL,N);"},
    {"BetweenAmount", "N=1", "BetweenAmount:SUM(AMOUNT,N);"},
    {"BETWEENBEGINDATE", "N=1", "BETWEENBEGINDATE:REF(DATE,N-1);"},
    {"BETWEENENDDATE", "N=1", "BETWEENENDDATE:DATE;"},
    // The arbitrage analysis: the arbitrage dialog writes its source from the two securities.
    {"TLFX", "", "TLFX:CLOSE;"},
};

}  // namespace

// Stores the texts and parameters of the built-ins without compiling them. InstallFormulaLibrary
// registers the names, functions and catalogue between this and CompileLibraryCatalogue, so that
// they can be resolved while compiling.
void AddLibraryCatalogue(CExpressionMap& catalogue) {
  for (const auto& b : kBuiltIns) {
    auto* formula = new CExpression();
    formula->name = b.name;
    formula->type = FormulaTech;
    formula->source = b.source;
    CString params(b.params);
    int start = 0;
    // "N1=6,N2=12" yields N1=6, then N2=12, then an empty item that ends the loop; an empty text
    // ends it at once.
    for (CString item = params.Tokenize(",", start); !item.IsEmpty(); item = params.Tokenize(",", start)) {
      const int eq = item.Find('=');
      // Skips an item without '=' or without a name before it.
      if (eq <= 0) continue;
      // For SHORT=12 the '=' is at 5: Left(5) is the name and Mid(6) the text 12. atof makes 0 of
      // text that is no number.
      formula->AddParam(item.Left(eq), new CNumericValue(std::atof(item.Mid(eq + 1))));
    }
    catalogue.SetAt(b.name, FormulaTech, new CExpValue(formula));
  }
  AddSignalFormulas(catalogue);
}

// Answers how many formulas could not be compiled, with what CompileSignalFormulas reports added.
// A formula that fails, or is not in the catalogue, does not stop the rest.
int CompileLibraryCatalogue(CExpressionMap& catalogue) {
  int failed = 0;
  for (const auto& b : kBuiltIns) {
    CExpValue* value = nullptr;
    if (!catalogue.Lookup(b.name, FormulaTech, value) || !value->GetCompiledExpression()) ++failed;
  }
  failed += CompileSignalFormulas(catalogue);
  // Messages from these compilations are dropped; only the count reaches the caller.
  ClearCompileErrors();
  return failed;
}
