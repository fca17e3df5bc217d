// What the report-table benchmarks share: a listed Shanghai A market of numbered securities
// and a paged report table over it, laid out with rows of one height in a window of its own.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "chartlib/display/PublicData.h"
#include "grid/ColumnCatalogue.h"
#include "grid/KPGridTable.h"
#include "tests/grid_table/ListedMarket.h"

// Lists `n` securities 600000, 600001, ... of a market type (price unit 1000) and answers
// their records; `codes` keeps the code texts the listing points at.
inline std::vector<StockRecord*> ListBenchMarket(WORD wType, int n, std::vector<std::string>& codes) {
  static bool loaded = GetPublicData()->LoadOptionCatalogue() != 0;
  (void)loaded;
  BuildColumnCatalogue();
  codes.clear();
  for (int i = 0; i < n; ++i) codes.push_back(std::to_string(600000 + i));
  std::vector<std::pair<const char*, INT32>> listing;
  for (int i = 0; i < n; ++i) listing.push_back({codes[size_t(i)].c_str(), 10000 + i % 500});
  AddMarket(wType, 1000, listing);
  std::vector<StockRecord*> stocks;
  for (int i = 0; i < n; ++i) stocks.push_back(Listed(wType, codes[size_t(i)].c_str()));
  return stocks;
}

// Makes the table in a shown window of the size, with the catalogue's columns of `ids`, and
// pages the securities in rows of `nRowHeight` pixels.
template <size_t N>
void LayOutPagedTable(CKPGridTable& table, CWnd& parent, int cx, int cy, const WORD (&ids)[N], int nRowHeight,
                      std::vector<StockRecord*>& stocks) {
  parent.CreateEx(0, AfxRegisterWndClass(0), "bench", WS_POPUP | WS_VISIBLE, 0, 0, cx, cy, nullptr, nullptr);
  table.Create(CRect(0, 0, cx, cy), &parent, 0);
  for (WORD id : ids) table.AddCatalogueColumns(id);
  CGridStyleInfo info;
  info.flags = GSI_REBUILD_COLUMNS;
  info.rowCount = 1;
  info.fixedRowCount = 1;
  table.ApplyStyleInfo(&info);
  table.SetDefaultRowHeightValue(nRowHeight);
  table.SetPaged(TRUE);
  table.SetStocksFromArray(stocks.data(), int(stocks.size()));
  table.Relayout(FALSE);
  table.Paginate(int(stocks.size()) + 1, -1, 0);
  table.SetRowHeightRange(0, -1, nRowHeight);
}
