// The technical-analysis page of the page tests: the main figure and the given indicators
// over a recording view, each title group a band of 100 pixels.
#pragma once

#include <initializer_list>
#include <vector>

#include "charts/techchart/CutTechAnalysis.h"
#include "charts/techchart/DrawTechKLine.h"
#include "chartlib/panes/FigureDataRecord.h"
#include "charts/techchart/FigureGroup.h"
#include "core/tables/KLineRecord.h"
#include "tests/chartlib_panes/PanesTestUtil.h"

namespace tatest {

struct TechPage {
  panestest::RecordingView view;
  StockRecord stock = panestest::Stock(0x1101, "600000", "X");
  CCutTechAnalysis* page;
  explicit TechPage(std::initializer_list<const char*> indicators = {}) {
    CStringArray group;
    for (const char* name : indicators) group.Add(name);
    page = new CCutTechAnalysis(&view, &stock, &group, 6, 0, 4, 0);
    page->SetRect(CRect(0, 0, 400, 300), nullptr);
    page->AttachToView(&view, 1);
    for (int i = 0; i < page->GetGroupCount(); ++i)
      page->GetGroup(i)->RequestLayout(CRect(0, 100 * i, 400, 100 * i + 100));
  }
  ~TechPage() { delete page; }
  TechPage(const TechPage&) = delete;
  TechPage& operator=(const TechPage&) = delete;

  // Main bars of the dates, all four prices the close given (0 when none is).
  void SetBars(std::vector<DWORD> dates, std::vector<INT32> closes = {}) {
    std::vector<KLineRecord> bars(dates.size());
    for (size_t i = 0; i < dates.size(); ++i) {
      bars[i].m_dwTime = dates[i];
      const INT32 close = i < closes.size() ? closes[i] : 0;
      bars[i].m_lOpen = bars[i].m_lHigh = bars[i].m_lLow = bars[i].m_lClose = close;
    }
    page->GetRecord(0)->SetKLines(bars.data(), (int)bars.size());
  }
  // The middle of a figure's rectangle at x = 10: the page lays its bands out again after
  // figures come and go.
  POINT Mid(int nFigure) const {
    CRect rc;
    page->GetFigure(nFigure)->GetRect(&rc);
    return POINT{10, (rc.top + rc.bottom) / 2};
  }
  // Overlays then ask no question about percentage coordinates.
  void UsePercentages() { page->GetGroup(0)->ClearMemberFlags(PAINTER_NORMAL_COORDINATES); }
  std::vector<CString> Names() const {
    std::vector<CString> names;
    for (int i = 0; i < page->GetFigureCount(); ++i) names.push_back(page->GetFigure(i)->GetIndicator());
    return names;
  }
  // The dates of a record's bars.
  static std::vector<DWORD> Dates(FigureDataRecord* record) {
    std::vector<DWORD> out;
    KLineRecord* p = record->LockKLines();
    for (int i = 0; p && i < record->GetCount(); ++i) out.push_back(p[i].m_dwTime);
    record->UnlockKLines();
    return out;
  }
};

}  // namespace tatest
