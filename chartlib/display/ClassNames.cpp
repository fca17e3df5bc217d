/*
 * Finds display names by type code: 0x1140 to 0x114F have fixed texts, and other codes are split
 * into market and low nibble and searched for in that market's sub-type table.
 */
#include "chartlib/display/ClassNames.h"

#include "chartlib/data/DataProvider.h"
#include "core/base/FixedField.h"
#include "core/securities/StockManager.h"
#include "core/securities/PageParams.h"

CString GetMarketClassName(WORD marketType, int subType) {
  if (!GetDataProvider(nullptr)) return "";
  const MarketInfo* market = GetMarketInfoOfType(marketType);
  if (!market) return "";
  for (int i = 0; i < MARKET_MAX_SUBTYPES; ++i) {
    const MarketSubType& sub = market->m_SubTypes[i];
    // Skips slots with neither stocks nor a type, whose zero code would otherwise match sub-type
    // 0.
    if ((sub.m_nStockCount > 0 || sub.m_wType != 0) && (sub.m_wType & 0xF) == (subType & 0xF)) {
      CString name = FieldText(market->m_szDisplayNames[i], 20);
      name.Trim();
      return name;
    }
  }
  return "";
}

CString GetClassListName(const PageParams* params) {
  if (!params) return "";
  const WORD type = params->stock.m_wMarketType;
  if (type >= 0x1140 && type <= 0x114F) {
    switch (type) {
      case 0x1140: return "\xCB\xF9\xD3\xD0\xD6\xB8\xCA\xFD";  // 所有指数
      // The literal is split because A is a hex digit and would be read into the escape before it.
      case 0x1141: return "\xCB\xF9\xD3\xD0""A\xB9\xC9";  // 所有A股
      case 0x1142: return "\xCB\xF9\xD3\xD0""B\xB9\xC9";  // 所有B股
      case 0x1143: return "\xCB\xF9\xD3\xD0\xD5\xAE\xC8\xAF";  // 所有债券
      case 0x1144: return "\xCB\xF9\xD3\xD0\xBB\xF9\xBD\xF0";  // 所有基金
      case 0x114A: return "\xCB\xF9\xD3\xD0\xC8\xA8\xD6\xA4";  // 所有权证
      default: return "";
    }
  }
  // 0x1201, for example, becomes market 0x1200 and sub-type 1.
  return GetMarketClassName(WORD(type & 0xFFF0), type & 0xF);
}
