/*
 * Sets up the index information table and the small index panels. The table's BuildRows goes
 * through InitTitledTable, which lays out a single cell under a title row. The trend and detail
 * panels add no set-up of their own: each passes a fixed name to the CCutRIndexPanel constructor,
 * which ties it to its view and stock.
 */
#include "platform/platform.h"
#include "charts/panels/PanelTables.h"

#include <cstring>

#include "charts/panels/PanelRecords.h"
#include "core/securities/StockRecord.h"

namespace {

const char kIndexInfoName[] =
    "[\xB4\xF3\xC5\xCC-\xD3\xD2\xD0\xA1\xCD\xBC\xBB\xF9\xB1\xBE\xD0\xC5\xCF\xA2]";  // [大盘-右小图基本信息]
const char kIndexTrendName[] = "[\xB4\xF3\xC5\xCC-\xD3\xD2\xD0\xA1\xCD\xBC\xCA\xC6]";   // [大盘-右小图势]
const char kIndexDetailName[] = "[\xB4\xF3\xC5\xCC-\xD3\xD2\xD0\xA1\xCD\xBC\xC3\xF7]";  // [大盘-右小图明]

// One value column of the given header under a title row, in the display font.
void InitTitledTable(CDrawRTable& table, LPCSTR pszHeader, WORD wColumnFlags, CViewObject* pView) {
  RTableItem column;
  column.Init(0, pszHeader, wColumnFlags, DT_LEFT, PanelColour(PCOL_NAME_TEXT), PanelColour(PCOL_NAME_TEXT), 0);
  RTableItem row;
  row.Init(0, "", 0, DT_LEFT, nullptr, nullptr, 0);
  // PanelColour falls back to a shared black, so the line colours passed here are not null.
  table.InitTable(RTS_TITLE, 1, 1, 1, PanelFont(PFONT_FIXED_TEXT), PS_INSIDEFRAME, 1, 1, PanelColour(PCOL_HLINE),
                  PanelColour(PCOL_VLINE), {column}, {row}, pView);
}

}  // namespace

CDrawRIndexInfo::CDrawRIndexInfo(const RECT& rect) : CDrawRTable(rect) { SetName(kIndexInfoName); }

void CDrawRIndexInfo::BuildRows(CViewObject* pView) { InitTitledTable(*this, "", RTI_FILL, pView); }

CCutRIndexPanel::CCutRIndexPanel(const StockRecord* pStock, CViewObject* pView, LPCSTR pszName) {
  SetOwner(pView);
  // A null stock is allowed and simply leaves the record unset by this constructor.
  if (pStock) SetStockRecord(pStock);
  SetName(pszName);
}

CCutRIndexTrend::CCutRIndexTrend(const StockRecord* pStock, CViewObject* pView)
    : CCutRIndexPanel(pStock, pView, kIndexTrendName) {}

CCutRIndexDetail::CCutRIndexDetail(const StockRecord* pStock, CViewObject* pView)
    : CCutRIndexPanel(pStock, pView, kIndexDetailName) {}

// Carries the same name as CCutRIndexDetail, so the name alone cannot tell the two apart.
CCutRIndexDetailLink::CCutRIndexDetailLink(const StockRecord* pStock, CViewObject* pView)
    : CCutRIndexPanel(pStock, pView, kIndexDetailName) {}
