// The comprehensive ranking page's nine lists: creation, the three-by-three layout, the request
// and the answer.
#include "reports/tables/RankingPanes.h"

#include <cstring>
#include <vector>

#include "core/base/Paths.h"

#include "core/connections/QevComm.h"
#include "core/connections/PacketSequence.h"
#include "core/connections/RequestHeader.h"

namespace {

constexpr DWORD kListStyle = 0x50810000;

}  // namespace

CRankingPanes::~CRankingPanes() { Destroy(); }

BOOL CRankingPanes::Create(CWnd* pParent, const PageParams* pp, UINT nFirstId) {
  // Calling Create again starts over: the lists of an earlier call are destroyed before their
  // slots are filled anew.
  Destroy();
  if (!pParent) return FALSE;
  for (int i = 0; i < RANKING_CATEGORY_COUNT; ++i) {
    auto* pList = new CQevGridTableSpe;
    // The list deletes itself with its window.
    if (!pList->Create(CRect(0, 0, 0, 0), pParent, nFirstId + UINT(i), kListStyle)) {
      delete pList;
      Destroy();
      return FALSE;
    }
    m_lists[i] = pList;
    m_categories[i] = *GetRankingCategory(i);
    // The copied entry may name a grid of the shared table; this page starts without one.
    m_categories[i].grid = nullptr;
    m_titles[i] = m_categories[i].title;
    // The category holds a bare pointer into the CString's buffer. Whenever m_titles[i] gets a new
    // text the pointer must be set again, as DistributeAnswer does.
    m_categories[i].title = m_titles[i];
    pList->SetCategory(&m_categories[i]);
    if (pp) pList->SetPageParams(pp);
    CGridStyleInfo style;
    style.flags = GSI_REBUILD_COLUMNS;
    style.rowCount = 1;
    pList->ApplyStyleInfo(&style);
  }
  return TRUE;
}

void CRankingPanes::Destroy() {
  for (CQevGridTableSpe*& pList : m_lists) {
    // The list deletes itself with its window, so the pointer is only cleared here; a delete would
    // free it twice.
    if (pList && ::IsWindow(pList->GetSafeHwnd())) pList->DestroyWindow();
    pList = nullptr;
  }
}

void CRankingPanes::Layout(const CRect& rect) {
  for (int i = 0; i < RANKING_CATEGORY_COUNT; ++i) {
    if (!m_lists[i] || !::IsWindow(m_lists[i]->GetSafeHwnd())) continue;
    const int row = i / 3, col = i % 3;
    // Both edges come from the same formula, so neighbouring panes meet without a gap and the
    // rounding is spread. A width of 100 gives the edges 0, 33, 66 and 100.
    const int left = rect.left + rect.Width() * col / 3, right = rect.left + rect.Width() * (col + 1) / 3;
    const int top = rect.top + rect.Height() * row / 3, bottom = rect.top + rect.Height() * (row + 1) / 3;
    m_lists[i]->MoveWindow(left, top, right - left, bottom - top);
  }
}

BYTE* CRankingPanes::BuildRequest(BYTE cSequence, int* pLength) {
  if (pLength) *pLength = 0;
  // The sequence is kept so that OnAnswer still knows this answer after other requests have moved
  // the current number on.
  if (m_lists[0]) m_nAskedSequence = cSequence;
  return m_lists[0] ? m_lists[0]->BuildRowRequests(nullptr, cSequence, pLength, 0, nullptr, nullptr, nullptr) : nullptr;
}

int CRankingPanes::OnAnswer(const CommNotify* pNotify) {
  if (!pNotify || pNotify->code != COMM_COMPLETE || !pNotify->data || pNotify->done < sizeof(RequestHeader)) return 0;
  RequestHeader h;
  std::memcpy(&h, pNotify->data, sizeof h);
  const BOOL bOwn = m_nAskedSequence >= 0 && pNotify->data[2] == BYTE(m_nAskedSequence);
  if (h.m_wType != RANKING_REQUEST || !(IsCurrentPacket(pNotify->data) || bOwn)) return 0;
  return DistributeAnswer(pNotify->data, int(pNotify->done));
}

// The answer has a 24-byte head with the category mask at 16, the entry count at 18 and the
// minutes at 22. After it comes one block of nCount entries for each set bit, lowest bit first.
int CRankingPanes::DistributeAnswer(const BYTE* pData, int nLength) {
  if (!pData || nLength < 24) return 0;
  WORD wMask = 0;
  SHORT nCount = 0, nMinutes = 0;
  std::memcpy(&wMask, pData + 16, 2);
  std::memcpy(&nCount, pData + 18, 2);
  std::memcpy(&nMinutes, pData + 22, 2);
  wMask &= (1u << RANKING_CATEGORY_COUNT) - 1;
  int nKinds = 0;
  // Each step clears the lowest set bit, so the mask 0x0D goes to 0x0C, 0x08 and 0 and counts
  // three kinds.
  for (WORD w = wMask; w; w &= WORD(w - 1)) ++nKinds;
  // This check must stay ahead of the copies below, which read nKinds blocks from pData without
  // testing the length again.
  if (nCount < 0 || 24 + long(nKinds) * nCount * long(sizeof(RankingEntry)) > nLength) {
    WriteQuelboError("RankingPanes", __LINE__, "\xD7\xDB\xBA\xCF\xC5\xC5\xC3\xFB\xD3\xA6\xB4\xF0\xB3\xA4\xB6\xC8\xB2\xBB\xD7\xE3");  // 综合排名应答长度不足
    return -1;
  }
  if (nCount == 0) return 0;
  for (int i = 0; i < RANKING_CATEGORY_COUNT; ++i) {
    const WORD wBit = m_categories[i].bit;
    if (wBit != 0x004 && wBit != 0x008) continue;
    if (nMinutes != 0)
      m_titles[i].Format(wBit == 0x004 ? "%d\xB7\xD6\xD6\xD3\xD5\xC7\xB7\xF9\xC5\xC5\xC3\xFB"   // %d分钟涨幅排名
                                       : "%d\xB7\xD6\xD6\xD3\xB5\xF8\xB7\xF9\xC5\xC5\xC3\xFB",  // %d分钟跌幅排名
                         int(nMinutes));
    else
      m_titles[i] = GetRankingCategory(i)->title;
    m_categories[i].title = m_titles[i];
  }
  const int nBlock = int(sizeof(RankingEntry)) * nCount;
  // Each list gets a complete small answer: the original head with the mask cut to its one bit,
  // followed by that category's entries alone.
  std::vector<BYTE> block(size_t(24 + nBlock));
  int nFilled = 0, at = 24;
  for (int bit = 0; bit < RANKING_CATEGORY_COUNT; ++bit) {
    const WORD wBit = WORD(1u << bit);
    if (!(wMask & wBit)) continue;
    std::memcpy(block.data(), pData, 24);
    std::memcpy(block.data() + 16, &wBit, 2);
    std::memcpy(block.data() + 24, pData + at, size_t(nBlock));
    // The offset moves on even when no list takes the category, or the following blocks would be
    // read from the wrong place.
    at += nBlock;
    for (int i = 0; i < RANKING_CATEGORY_COUNT; ++i)
      if (m_categories[i].bit == wBit && m_lists[i] && ::IsWindow(m_lists[i]->GetSafeHwnd())) {
        m_lists[i]->FillFromRankingBlock(block.data(), int(block.size()), m_categories[i].kind);
        m_lists[i]->Invalidate(FALSE);
        ++nFilled;
      }
  }
  return nFilled;
}
