// The built-in condition selections, trading systems and coloured K-lines: formula texts of
// the language itself, each with its parameters and a description, compiled when the
// library is installed beside the built-in indicators. A selection holds where its output
// line is not 0; a trading system buys where ENTERLONG holds and sells where EXITLONG holds;
// a coloured K-line colours the bars where its line holds.
#include <cstdlib>

#include "formula/evaluation/Expression.h"
#include "formula/evaluation/ExpressionMap.h"
#include "formula/evaluation/FunctionLibrary.h"
#include "formula/values/ExpValue.h"
#include "formula/values/NumericValue.h"

namespace {

// One row of the table below. The pointers refer to string literals, so a row owns nothing and
// needs no cleanup. The type and name together form the key under which AddSignalFormulas stores
// the formula and CompileSignalFormulas finds it again.
struct SignalFormula {
  FormulaType type;
  const char* name;
  // No spaces around the commas or equals signs: the text left of '=' becomes the parameter name
  // exactly as written and must match the name used in source. An empty string means no
  // parameters.
  const char* params;  // "NAME=value,..."
  const char* source;
  // Text as escaped bytes. A hex escape takes in every hex digit that follows it, so a literal is
  // closed and reopened before a letter such as D, as in "\xBA" "DIF".
  const char* description;
};

// In source, ":=" names an intermediate value and ":" an output line. The selections and coloured
// K-lines name their output after the formula; the systems give ENTERLONG and EXITLONG instead.
// KSTAR shows how a parameter acts: with N=10, a high of 11 and a low of 10, the body may be at
// most 1*10/100 = 0.1. Its HIGH>LOW test keeps out bars without a range, where 0<=0 would hold.
const SignalFormula kSignalFormulas[] = {
    {FormulaExplorer, "MACDJC", "SHORT=12,LONG=26,MID=9", "DIF:=EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);DEA:=EMA(DIF,MID);MACDJC:CROSS(DIF,DEA);",
     "MACD\xBD\xF0\xB2\xE6\xA3\xBA" "DIF\xC9\xCF\xB4\xA9" "DEA",  // MACD金叉：DIF上穿DEA
    },
    {FormulaExplorer, "KDJJC", "N=9,M1=3,M2=3", "RSV:=(CLOSE-LLV(LOW,N))/(HHV(HIGH,N)-LLV(LOW,N))*100;K:=SMA(RSV,M1,1);D:=SMA(K,M2,1);KDJJC:CROSS(K,D);",
     "KDJ\xBD\xF0\xB2\xE6\xA3\xBAK\xCF\xDF\xC9\xCF\xB4\xA9" "D\xCF\xDF",  // KDJ金叉：K线上穿D线
    },
    {FormulaExplorer, "MAJC", "N1=5,N2=10", "MAJC:CROSS(MA(CLOSE,N1),MA(CLOSE,N2));",
     "\xBE\xF9\xCF\xDF\xBD\xF0\xB2\xE6\xA3\xBA\xB6\xCC\xC6\xDA\xBE\xF9\xCF\xDF\xC9\xCF\xB4\xA9\xB3\xA4\xC6\xDA\xBE\xF9\xCF\xDF",  // 均线金叉：短期均线上穿长期均线
    },
    {FormulaExplorer, "UPN", "N=3", "UPN:EVERY(CLOSE>REF(CLOSE,1),N);",
     "\xC1\xAC\xD5\xC7N\xCC\xEC\xA3\xBA\xCA\xD5\xC5\xCC\xBC\xDB\xC1\xAC\xD0\xF8N\xCC\xEC\xC9\xCF\xD5\xC7",  // 连涨N天：收盘价连续N天上涨
    },
    {FormulaExplorer, "DOWNN", "N=3", "DOWNN:EVERY(CLOSE<REF(CLOSE,1),N);",
     "\xC1\xAC\xB5\xF8N\xCC\xEC\xA3\xBA\xCA\xD5\xC5\xCC\xBC\xDB\xC1\xAC\xD0\xF8N\xCC\xEC\xCF\xC2\xB5\xF8",  // 连跌N天：收盘价连续N天下跌
    },
    {FormulaExplorer, "RSICM", "N=6,LL=20", "LC:=REF(CLOSE,1);RS:=SMA(MAX(CLOSE-LC,0),N,1)/SMA(ABS(CLOSE-LC),N,1)*100;RSICM:RS<LL;",
     "RSI\xB3\xAC\xC2\xF4\xA3\xBARSI\xB5\xCD\xD3\xDALL",  // RSI超卖：RSI低于LL
    },
    {FormulaExplorer, "BOLLTP", "N=20,P=2", "BOLLTP:CROSS(CLOSE,MA(CLOSE,N)+P*STD(CLOSE,N));",
     "\xCD\xBB\xC6\xC6\xB2\xBC\xC1\xD6\xCF\xDF\xC9\xCF\xB9\xEC",  // 突破布林线上轨
    },
    {FormulaExplorer, "NEWHIGH", "N=20", "NEWHIGH:HIGH>=HHV(HIGH,N);",
     "\xB4\xB4N\xC8\xD5\xD0\xC2\xB8\xDF",  // 创N日新高
    },
    {FormulaExplorer, "VOLUP", "N=5,M=2", "VOLUP:VOL>MA(VOL,N)*M;",
     "\xB7\xC5\xC1\xBF\xA3\xBA\xB3\xC9\xBD\xBB\xC1\xBF\xB3\xAC\xB9\xFDN\xC8\xD5\xBE\xF9\xC1\xBF\xB5\xC4M\xB1\xB6",  // 放量：成交量超过N日均量的M倍
    },
    {FormulaSystem, "MASYS", "N1=5,N2=20", "ENTERLONG:CROSS(MA(CLOSE,N1),MA(CLOSE,N2));EXITLONG:CROSS(MA(CLOSE,N2),MA(CLOSE,N1));",
     "\xBE\xF9\xCF\xDF\xBD\xBB\xD2\xD7\xCF\xB5\xCD\xB3\xA3\xBA\xB6\xCC\xC6\xDA\xBE\xF9\xCF\xDF\xC9\xCF\xB4\xA9\xB3\xA4\xC6\xDA\xBE\xF9\xCF\xDF\xC2\xF2\xC8\xEB\xA3\xAC\xCF\xC2\xB4\xA9\xC2\xF4\xB3\xF6",  // 均线交易系统：短期均线上穿长期均线买入，下穿卖出
    },
    {FormulaSystem, "MACDSYS", "SHORT=12,LONG=26,MID=9", "DIF:=EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);DEA:=EMA(DIF,MID);ENTERLONG:CROSS(DIF,DEA);EXITLONG:CROSS(DEA,DIF);",
     "MACD\xBD\xBB\xD2\xD7\xCF\xB5\xCD\xB3\xA3\xBA" "DIF\xC9\xCF\xB4\xA9" "DEA\xC2\xF2\xC8\xEB\xA3\xAC\xCF\xC2\xB4\xA9\xC2\xF4\xB3\xF6",  // MACD交易系统：DIF上穿DEA买入，下穿卖出
    },
    {FormulaSystem, "KDJSYS", "N=9,M1=3,M2=3,LL=30,HL=70", "RSV:=(CLOSE-LLV(LOW,N))/(HHV(HIGH,N)-LLV(LOW,N))*100;K:=SMA(RSV,M1,1);D:=SMA(K,M2,1);ENTERLONG:CROSS(K,D)&&D<LL;EXITLONG:CROSS(D,K)&&D>HL;",
     "KDJ\xBD\xBB\xD2\xD7\xCF\xB5\xCD\xB3\xA3\xBAK\xC9\xCF\xB4\xA9" "D\xC7\xD2" "D\xB5\xCD\xD3\xDALL\xC2\xF2\xC8\xEB\xA3\xACK\xCF\xC2\xB4\xA9" "D\xC7\xD2" "D\xB8\xDF\xD3\xDAHL\xC2\xF4\xB3\xF6",  // KDJ交易系统：K上穿D且D低于LL买入，K下穿D且D高于HL卖出
    },
    {FormulaSystem, "BOLLSYS", "N=20,P=2", "MID:=MA(CLOSE,N);UB:=MID+P*STD(CLOSE,N);LB:=MID-P*STD(CLOSE,N);ENTERLONG:CROSS(CLOSE,LB);EXITLONG:CROSS(UB,CLOSE);",
     "\xB2\xBC\xC1\xD6\xCF\xDF\xBD\xBB\xD2\xD7\xCF\xB5\xCD\xB3\xA3\xBA\xCA\xD5\xC5\xCC\xBC\xDB\xC9\xCF\xB4\xA9\xCF\xC2\xB9\xEC\xC2\xF2\xC8\xEB\xA3\xAC\xCF\xC2\xB4\xA9\xC9\xCF\xB9\xEC\xC2\xF4\xB3\xF6",  // 布林线交易系统：收盘价上穿下轨买入，下穿上轨卖出
    },
    {FormulaSystem, "RSISYS", "N=6,LL=20,HL=80", "LC:=REF(CLOSE,1);RS:=SMA(MAX(CLOSE-LC,0),N,1)/SMA(ABS(CLOSE-LC),N,1)*100;ENTERLONG:CROSS(RS,LL);EXITLONG:CROSS(HL,RS);",
     "RSI\xBD\xBB\xD2\xD7\xCF\xB5\xCD\xB3\xA3\xBARSI\xC9\xCF\xB4\xA9LL\xC2\xF2\xC8\xEB\xA3\xAC\xCF\xC2\xB4\xA9HL\xC2\xF4\xB3\xF6",  // RSI交易系统：RSI上穿LL买入，下穿HL卖出
    },
    {FormulaKColor, "KSTAR", "N=10", "KSTAR:HIGH>LOW&&ABS(CLOSE-OPEN)<=(HIGH-LOW)*N/100;",
     "\xCA\xAE\xD7\xD6\xD0\xC7\xA3\xBA\xCA\xB5\xCC\xE5\xB2\xBB\xB3\xAC\xB9\xFD\xD5\xF1\xB7\xF9\xB5\xC4N%",  // 十字星：实体不超过振幅的N%
    },
    {FormulaKColor, "UPGAP", "", "UPGAP:LOW>REF(HIGH,1);",
     "\xCF\xF2\xC9\xCF\xCC\xF8\xBF\xD5\xC8\xB1\xBF\xDA\xA3\xBA\xD7\xEE\xB5\xCD\xBC\xDB\xB8\xDF\xD3\xDA\xC7\xB0\xD2\xBB\xC8\xD5\xD7\xEE\xB8\xDF\xBC\xDB",  // 向上跳空缺口：最低价高于前一日最高价
    },
    {FormulaKColor, "DOWNGAP", "", "DOWNGAP:HIGH<REF(LOW,1);",
     "\xCF\xF2\xCF\xC2\xCC\xF8\xBF\xD5\xC8\xB1\xBF\xDA\xA3\xBA\xD7\xEE\xB8\xDF\xBC\xDB\xB5\xCD\xD3\xDA\xC7\xB0\xD2\xBB\xC8\xD5\xD7\xEE\xB5\xCD\xBC\xDB",  // 向下跳空缺口：最高价低于前一日最低价
    },
    {FormulaKColor, "BIGUP", "N=5", "BIGUP:CLOSE>OPEN&&(CLOSE-REF(CLOSE,1))/REF(CLOSE,1)*100>=N;",
     "\xB4\xF3\xD1\xF4\xCF\xDF\xA3\xBA\xD1\xF4\xCF\xDF\xC7\xD2\xD5\xC7\xB7\xF9\xB2\xBB\xB5\xCD\xD3\xDAN%",  // 大阳线：阳线且涨幅不低于N%
    },
    {FormulaKColor, "BIGDOWN", "N=5", "BIGDOWN:CLOSE<OPEN&&(REF(CLOSE,1)-CLOSE)/REF(CLOSE,1)*100>=N;",
     "\xB4\xF3\xD2\xF5\xCF\xDF\xA3\xBA\xD2\xF5\xCF\xDF\xC7\xD2\xB5\xF8\xB7\xF9\xB2\xBB\xB5\xCD\xD3\xDAN%",  // 大阴线：阴线且跌幅不低于N%
    },};

// The indicators the reports compute their columns with: they stay in the catalogue for
// the reports but are no indicators a user picks.
const char* const kReportMeasures[] = {"ZHANGDIEFUDU", "QIANGDU",        "ZHENGDANGFUDU",  "LIANGBIFUDU",
                                       "HUANSHOULV",   "BetweenOpen",    "BetweenClose",   "BetweenLow",
                                       "BetweenHigh",  "BetweenVol",     "BetweenAmount",  "BETWEENBEGINDATE",
                                       "BETWEENENDDATE", "TLFX"};

}  // namespace

// Builds a formula object from each row and enters it in the catalogue; compiled forms are first
// asked for in CompileSignalFormulas, which therefore has to run afterwards. The report indicators
// must already be in the catalogue, since one that is not found is passed over silently and stays
// unmarked.
void AddSignalFormulas(CExpressionMap& catalogue) {
  for (const auto& s : kSignalFormulas) {
    // Handed over to a CExpValue at the end of the pass; nothing here deletes it.
    auto* formula = new CExpression();
    formula->name = s.name;
    formula->type = s.type;
    formula->source = s.source;
    formula->description = s.description;
    CString params(s.params);
    // Tokenize moves start past each item and returns an empty string at the end, which stops the
    // loop. With empty params, as for UPGAP, the body never runs.
    int start = 0;
    for (CString item = params.Tokenize(",", start); !item.IsEmpty(); item = params.Tokenize(",", start)) {
      // For "N1=5" eq is 2, so Left gives "N1" and Mid(3) gives "5", stored as 5.0. An item
      // without '=' gives -1 and one with an empty name gives 0; both are skipped.
      const int eq = item.Find('=');
      if (eq > 0) formula->AddParam(item.Left(eq), new CNumericValue(std::atof(item.Mid(eq + 1))));
    }
    catalogue.SetAt(s.name, s.type, new CExpValue(formula));
  }
  // Only the style of existing FormulaTech entries changes; no entry is added or removed.
  for (const char* name : kReportMeasures) {
    CExpValue* value = nullptr;
    if (catalogue.Lookup(name, FormulaTech, value) && value && value->GetExpression())
      value->GetExpression()->SetStyle(CExpression::StyleReportMeasure);
  }
}

// Returns how many table formulas are missing from the catalogue or yield no compiled expression,
// so 0 means all are usable. A failure does not end the loop, and the remaining rows are still
// tried.
int CompileSignalFormulas(CExpressionMap& catalogue) {
  int failed = 0;
  for (const auto& s : kSignalFormulas) {
    CExpValue* value = nullptr;
    // The order matters: after a failed lookup value may still be null, and the || keeps it from
    // being dereferenced.
    if (!catalogue.Lookup(s.name, s.type, value) || !value->GetCompiledExpression()) ++failed;
  }
  return failed;
}
