// The history player's operations of a K-line figure: the figure's data is shown up to a
// position while the whole run of bars is kept aside, and comes back when the replay ends.
#include <algorithm>
#include <vector>

#include "charts/techchart/CutTechAnalysis.h"
#include "chartlib/panes/FigureDataRecord.h"
#include "charts/techchart/DrawTechKLine.h"

namespace {

FigureDataRecord* ReplayRecordOf(const CDrawTechKLine* pFigure) {
  return pFigure->GetPageData() ? pFigure->GetPageData() : pFigure->GetRecord();
}

}  // namespace

void CDrawTechKLine::BeginReplay() {
  FigureDataRecord* pRecord = ReplayRecordOf(this);
  if (IsReplaying() || !pRecord) return;
  m_ReplayBars.clear();
  if (const KLineRecord* pBars = pRecord->LockKLines()) {
    m_ReplayBars.assign(pBars, pBars + pRecord->GetCount());
    pRecord->UnlockKLines();
  }
  m_nReplayPosition = (int)m_ReplayBars.size();
}

void CDrawTechKLine::StepReplay(int nBars) {
  if (!IsReplaying()) return;
  const int nCount = (int)m_ReplayBars.size();
  const int nPosition = (int)std::clamp<long long>((long long)m_nReplayPosition + nBars, 0, nCount);
  if (nPosition == m_nReplayPosition) return;
  m_nReplayPosition = nPosition;
  if (CCutTechAnalysis* pPage = GetPage()) pPage->OnSeriesChanged(ReplayRecordOf(this), m_ReplayBars.data(), nPosition);
}

void CDrawTechKLine::EndReplay() {
  if (!IsReplaying()) return;
  const std::vector<KLineRecord> bars = std::move(m_ReplayBars);
  m_ReplayBars.clear();
  m_nReplayPosition = -1;
  if (CCutTechAnalysis* pPage = GetPage())
    pPage->OnSeriesChanged(ReplayRecordOf(this), bars.data(), (int)bars.size());
}

int CDrawTechKLine::FindReplayIndex(const SYSTEMTIME& time) const {
  if (m_ReplayBars.empty()) return -1;
  const DWORD dwWanted = PackBarDate(GetPeriod(), time);
  // A bar is dated by the end of its period: the first bar not before the moment holds it.
  for (size_t i = 0; i < m_ReplayBars.size(); ++i)
    if (m_ReplayBars[i].m_dwTime >= dwWanted) return (int)i + 1;
  return -1;
}

void CCutTechAnalysis::OnSeriesChanged(FigureDataRecord* pRecord, const KLineRecord* pBars, int nCount) {
  if (!pRecord) return;
  // The record's own bars are copied first: showing them replaces the block they live in.
  std::vector<KLineRecord> bars;
  if (pBars) {
    bars.assign(pBars, pBars + std::max(nCount, 0));
  } else if (const KLineRecord* pOwn = pRecord->LockKLines()) {
    bars.assign(pOwn, pOwn + pRecord->GetCount());
    pRecord->UnlockKLines();
  }
  ShowRecords(pRecord, bars.data(), (int)bars.size());
}
