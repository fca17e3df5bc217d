// The K-line page's date marks: after-hours info items, ex-rights days and the user's memos,
// put on the shown bars for the painter's icons and the mark hints.
#include <algorithm>
#include <cstring>
#include <vector>

#include "charts/techchart/CutTechAnalysis.h"
#include "chartlib/panes/FigureDataRecord.h"
#include "chartlib/views/ViewObject.h"
#include "charts/techchart/DrawTechKLine.h"
#include "controls/buttons/KPDataTip.h"
#include "core/info/InfoListEntry.h"
#include "core/info/MemoIndex.h"
#include "core/securities/StockKey.h"
#include "core/tables/ExRightsData.h"
#include "formula/values/KPDataSource.h"

// Named, so that the helpers stay apart from those of the other files of a unity build.
namespace techmarks {

// Where the memo dialog keeps a note's title and day in its index record.
constexpr size_t kMemoTitleAt = 5, kMemoTitleSize = 64, kMemoDateAt = 195;

void SortedDates(std::vector<DWORD>& dates) {
  std::sort(dates.begin(), dates.end());
  dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
}

// Sorted dates searched for the bars one after the other: bars come in time order, so each
// search after the first goes on from where the one before stopped instead of halving the
// whole list again. A key below the last one (bars out of order) searches the whole list.
class DateWalk {
 public:
  explicit DateWalk(const std::vector<DWORD>& dates)
      : m_begin(dates.data()), m_end(dates.data() + dates.size()), m_at(m_begin) {}
  bool Empty() const { return m_begin == m_end; }
  // The first date not before the key, as std::lower_bound finds it.
  const DWORD* LowerBound(DWORD dwKey) {
    if (!m_bStarted || dwKey < m_dwKey)
      m_at = std::lower_bound(m_begin, m_end, dwKey);
    else
      while (m_at != m_end && *m_at < dwKey) ++m_at;
    m_bStarted = true;
    m_dwKey = dwKey;
    return m_at;
  }
  BOOL Has(DWORD dwDate) {
    const DWORD* p = LowerBound(dwDate);
    return p != m_end && *p == dwDate;
  }
  // A dated event belongs to the bar that takes its day in: a week or month bar (dated by its
  // last day) every day since the bar before, a day bar the holidays before it as well.
  // Minute bars carry packed times, not days, and take none.
  BOOL InBar(DWORD dwBefore, DWORD dwDate) {
    if (Empty() || dwDate >= 100000000u) return FALSE;
    const DWORD* p = LowerBound(dwBefore ? dwBefore + 1 : dwDate);
    return p != m_end && *p <= dwDate;
  }

 private:
  const DWORD* m_begin;
  const DWORD* m_end;
  const DWORD* m_at;
  DWORD m_dwKey = 0;
  bool m_bStarted = false;
};

}  // namespace techmarks

int ReadMemoItems(const StockKey* pKey, std::vector<TechMemoItem>& items) {
  items.clear();
  CPtrArray records;
  ReadMemoIndex(pKey, records);
  for (INT_PTR i = 0; i < records.GetSize(); ++i) {
    const auto* pRecord = static_cast<const MemoIndexRecord*>(records[i]);
    TechMemoItem item;
    INT32 nDate = 0;
    std::memcpy(&nDate, pRecord->m_bytes + techmarks::kMemoDateAt, sizeof nDate);
    // A note without a day (or a damaged one) marks no bar.
    if (nDate >= 19000101 && nDate <= 99991231) {
      item.date = (DWORD)nDate;
      const char* pTitle = reinterpret_cast<const char*>(pRecord->m_bytes + techmarks::kMemoTitleAt);
      item.title = CString(pTitle, (int)strnlen(pTitle, techmarks::kMemoTitleSize));
      items.push_back(item);
    }
    delete pRecord;
  }
  return (int)items.size();
}

BOOL CCutTechAnalysis::HasDateMarks() {
  FigureDataRecord* pMain = GetRecord(0);
  if (!pMain) return FALSE;
  const StockKey& key = pMain->GetKey();
  CString code = key.GetCode();
  code.TrimRight();
  // The memos are read for another security and after the program wrote an index, not at
  // every computation of the bars: a look at the file is a path lookup and a stat each time.
  const ULONGLONG nStamp = GetMemoIndexWrites();
  if (code != m_strMemoCode || nStamp != m_nMemoStamp) {
    m_strMemoCode = code;
    m_nMemoStamp = nStamp;
    ReadMemoItems(&key, m_Memos);  // none without a code
    m_MemoDates.clear();
    for (const TechMemoItem& m : m_Memos) m_MemoDates.push_back(m.date);
    techmarks::SortedDates(m_MemoDates);
  }
  if (!m_Memos.empty() || m_InfoMarks.GetSize() > 0) return TRUE;
  const ExRightList* pExRights = FindExRightList(&key);
  return pExRights && !pExRights->empty();
}

BOOL CCutTechAnalysis::TakeNoticeList() {
  // The hits are days: minute bars, dated by their packed times, take none.
  const BOOL bDays = (m_nPeriod >= 6 && m_nPeriod <= 8) || (m_nPeriod == 9 && m_nMultiUnit == 0);
  FigureDataRecord* pMain = GetRecord(0);
  const CString code = pMain ? pMain->GetKey().GetCode() : CString();
  // Read before the copy: a change made meanwhile is taken at the next computation.
  const unsigned nStamp = GetNoticeListChanges();
  if (code == m_strNoticeCode && bDays == m_bNoticeDays && nStamp == m_nNoticeStamp) return !m_NoticeDates.empty();
  m_strNoticeCode = code;
  m_bNoticeDays = bDays;
  m_nNoticeStamp = nStamp;
  m_NoticeDates.clear();
  std::vector<NoticeItem> items;
  if (!bDays || !pMain || !CKPDataSource::GetNoticeList(&pMain->GetKey(), &items)) return FALSE;
  for (const NoticeItem& item : items)
    if (item.date > 0) m_NoticeDates.push_back((DWORD)item.date);  // a hit of every date marks no bar
  techmarks::SortedDates(m_NoticeDates);
  return !m_NoticeDates.empty();
}

DWORD CCutTechAnalysis::FindNoticeDate(DWORD dwBefore, DWORD dwDate) const {
  if (m_NoticeDates.empty() || dwDate >= 100000000u) return 0;
  // The newest hit of the bar's days.
  const auto it = std::upper_bound(m_NoticeDates.begin(), m_NoticeDates.end(), dwDate);
  if (it == m_NoticeDates.begin()) return 0;
  const DWORD dwHit = *(it - 1);
  return (dwBefore ? dwHit > dwBefore : dwHit == dwDate) ? dwHit : 0;
}

void CCutTechAnalysis::UpdateMarkDates() {
  if (m_bInfoDatesStale || m_nInfoDatesFrom != m_InfoMarks.GetSize()) {
    m_InfoDates.clear();
    m_InfoDates.reserve((size_t)m_InfoMarks.GetSize());
    for (INT_PTR g = 0; g < m_InfoMarks.GetSize(); ++g) {
      const auto* pGroup = static_cast<const InfoDateGroup*>(m_InfoMarks[g]);
      if (pGroup->m_list.GetSize() > 0) m_InfoDates.push_back(pGroup->m_dwDate);
    }
    techmarks::SortedDates(m_InfoDates);
    m_bInfoDatesStale = FALSE;
    m_nInfoDatesFrom = m_InfoMarks.GetSize();
  }
  FigureDataRecord* pMain = GetRecord(0);
  const ExRightList* pList = pMain ? FindExRightList(&pMain->GetKey()) : nullptr;
  const size_t nExRights = pList ? pList->size() : 0;
  const INT64 nEnds = nExRights ? ((INT64)pList->front()->m_nDate << 32 | (UINT32)pList->back()->m_nDate) : 0;
  if (pList != m_pExRightsFrom || nExRights != m_nExRightsFrom || nEnds != m_nExRightsEnds) {
    m_ExRightDates.clear();
    if (pList)
      for (const ExRightEntry* e : *pList) m_ExRightDates.push_back((DWORD)e->m_nDate);
    techmarks::SortedDates(m_ExRightDates);
    m_pExRightsFrom = pList;
    m_nExRightsFrom = nExRights;
    m_nExRightsEnds = nEnds;
  }
}

void CCutTechAnalysis::ApplyMarks(KLineRecord* pRecords, int nCount) {
  if (!pRecords) return;
  // Every kind of mark as sorted dates, kept while its list stays: a bar of a live update
  // then costs a few searches, not a walk over the security's lists.
  UpdateMarkDates();
  techmarks::DateWalk info(m_InfoDates), memos(m_MemoDates), exRights(m_ExRightDates), notices(m_NoticeDates);
  const BOOL bAny = !info.Empty() || !memos.Empty() || !exRights.Empty() || !notices.Empty();
  constexpr WORD kCleared = TECH_FLAG_INFO | TECH_FLAG_MEMO | TECH_FLAG_NOTICE;
  if (!bAny) {
    // Nothing to mark: the bars are written only when one carries a mark to clear.
    WORD wFound = 0;
    for (int i = 0; i < nCount; ++i) wFound |= pRecords[i].m_wFlags;
    if (!(wFound & kCleared)) return;
  }
  for (int i = 0; i < nCount; ++i) {
    KLineRecord& r = pRecords[i];
    r.m_wFlags &= (WORD)~kCleared;
    if (!bAny) continue;
    if (!info.Empty() && info.Has(r.m_dwTime)) r.m_wFlags |= TECH_FLAG_INFO;
    if (!memos.Empty() && memos.Has(r.m_dwTime)) r.m_wFlags |= TECH_FLAG_MEMO | TECH_FLAG_MARKED;
    const DWORD dwBefore = i > 0 ? pRecords[i - 1].m_dwTime : 0;
    if (exRights.InBar(dwBefore, r.m_dwTime)) r.m_wFlags |= TECH_FLAG_EXRIGHTS | TECH_FLAG_MARKED;
    if (notices.InBar(dwBefore, r.m_dwTime)) r.m_wFlags |= TECH_FLAG_NOTICE | TECH_FLAG_MARKED;
  }
}

int CCutTechAnalysis::ShowMarkHint(CDrawTechKLine* pOver, int x, int y, CWnd* pOwner) {
  CString title, body;
  const int nBar = pOver ? pOver->BarAtPoint(x, y, TRUE) : -1;
  BOOL bHint = nBar >= 0 && pOver == GetMainFigure() && pOver->GetMarkHint(nBar, x, y, &title, &body);
  // Without a cursor no data tip tells the values under the pointer: the line or candle there
  // tells its own.
  if (!bHint && nBar >= 0 && !m_bCursorShown) {
    TechTipText tip;
    bHint = pOver->GetTipText(&tip, nBar, CPoint(x, y));
    title = tip.title;
    body = tip.body;
  }
  if (!bHint) {
    if (!m_strMarkHint.IsEmpty()) ShowDataTip(0, 0, nullptr, nullptr, 0, pOwner, TRUE);
    m_strMarkHint.Empty();
    return 0;
  }
  const CString key = title + "\n" + body;
  if (key == m_strMarkHint) return 1;
  m_strMarkHint = key;
  CRect rcPoint(x, y, x + 1, y + 1);
  if (m_pView && m_pView->LogicalRectToScreen(&rcPoint))
    ShowDataTip(rcPoint.left, rcPoint.top, title, body, DATATIP_ANCHORED, pOwner, FALSE);
  return 1;
}
