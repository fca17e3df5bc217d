// The comprehensive ranking page's nine lists: creation, the three-by-three layout, the request
// and the answer.
#include "reports/RankingPanes.h"

#include <cstring>

#include "commlib/QevComm.h"
#include "core/connections/PacketSequence.h"
#include "core/connections/RequestHeader.h"

namespace {

constexpr DWORD kListStyle = 0x50810000;

}  // namespace

CRankingPanes::~CRankingPanes() { Destroy(); }

// Drops any earlier lists first, so it can be called again. The result is all or nothing: one list
// that fails to be created takes the earlier ones down with it.
BOOL CRankingPanes::Create(CWnd* pParent, const PageParams* pp, UINT nFirstId) {
  Destroy();
  if (!pParent) return FALSE;
  for (int i = 0; i < RANKING_CATEGORY_COUNT; ++i) {
    auto* pList = new CQevGridTableSpe;
    // The list deletes itself with its window.
    if (!pList->Create(CRect(0, 0, 0, 0), pParent, nFirstId + UINT(i), kListStyle)) {
      delete pList;
      // The failed list is not in m_lists yet, so this reaches only the lists created before it.
      Destroy();
      return FALSE;
    }
    m_lists[i] = pList;
    pList->SetCategory(GetRankingCategory(i));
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
    if (pList && ::IsWindow(pList->GetSafeHwnd())) pList->DestroyWindow();
    // No delete here, because destroying the window already frees the list.
    pList = nullptr;
  }
}

void CRankingPanes::Layout(const CRect& rect) {
  for (int i = 0; i < RANKING_CATEGORY_COUNT; ++i) {
    if (!m_lists[i] || !::IsWindow(m_lists[i]->GetSafeHwnd())) continue;
    const int row = i / 3, col = i % 3;
    // Multiplying before dividing gives neighbours the same edge, with no gap or overlap: a width
    // of 100 splits at 0, 33, 66 and 100.
    const int left = rect.left + rect.Width() * col / 3, right = rect.left + rect.Width() * (col + 1) / 3;
    const int top = rect.top + rect.Height() * row / 3, bottom = rect.top + rect.Height() * (row + 1) / 3;
    m_lists[i]->MoveWindow(left, top, right - left, bottom - top);
  }
}

// The first list builds the request for the whole page. Before Create the answer is null with a
// length of 0.
BYTE* CRankingPanes::BuildRequest(BYTE cSequence, int* pLength) {
  if (pLength) *pLength = 0;
  return m_lists[0] ? m_lists[0]->BuildRowRequests(nullptr, cSequence, pLength, 0, nullptr, nullptr, nullptr) : nullptr;
}

int CRankingPanes::OnAnswer(const CommNotify* pNotify) {
  // The length check must come before the header is copied out, since a shorter packet would be
  // read past its end.
  if (!pNotify || pNotify->code != COMM_COMPLETE || !pNotify->data || pNotify->done < sizeof(RequestHeader)) return 0;
  RequestHeader h;
  std::memcpy(&h, pNotify->data, sizeof h);
  if (h.m_wType != RANKING_REQUEST || !IsCurrentPacket(pNotify->data)) return 0;
  return DistributeRankingAnswer(pNotify->data, int(pNotify->done));
}
