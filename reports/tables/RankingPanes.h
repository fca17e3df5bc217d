// CRankingPanes: the nine lists of the comprehensive ranking page laid out three by three in a
// page window (category i × 3 + j in row i, column j), asked for with one request and filled
// from its answer. A page view owns one and forwards its size, its data requests and its
// answers.
#pragma once

#include "reports/quote/QevGridTableSpe.h"

struct CommNotify;

class CRankingPanes {
 public:
  CRankingPanes() = default;
  CRankingPanes(const CRankingPanes&) = delete;
  CRankingPanes& operator=(const CRankingPanes&) = delete;
  ~CRankingPanes();

  // Creates the nine lists in the parent for the market of the parameters; FALSE when a list
  // failed.
  BOOL Create(CWnd* pParent, const PageParams* pp, UINT nFirstId = 100);
  void Destroy();
  // Lays the lists out in three rows of three in the rectangle.
  void Layout(const CRect& rect);
  // The one request of the nine categories (owned by the caller, FreeRequestPacket), null
  // before the lists exist.
  BYTE* BuildRequest(BYTE cSequence, int* pLength);
  // Splits an answer (0x0205 of the current sequence, or of the lists' own last request: other
  // pages' requests may have taken newer numbers before it came) into the lists; the lists filled. An
  // answer shorter than its count and kinds say is dropped with an error line (-1). A minute
  // count at +22 titles the quick rankings "%d分钟涨幅排名" and "%d分钟跌幅排名".
  int OnAnswer(const CommNotify* pNotify);
  // The same for the answer's bytes.
  int DistributeAnswer(const BYTE* pData, int nLength);
  // The title of a pane's category.
  LPCSTR GetTitle(int i) const { return i >= 0 && i < RANKING_CATEGORY_COUNT ? LPCSTR(m_titles[i]) : ""; }
  CQevGridTableSpe* GetList(int i) const { return i >= 0 && i < RANKING_CATEGORY_COUNT ? m_lists[i] : nullptr; }

 private:
  CQevGridTableSpe* m_lists[RANKING_CATEGORY_COUNT] = {};
  // The page's own categories: a second ranking page must not take this one's lists.
  RankingCategory m_categories[RANKING_CATEGORY_COUNT] = {};
  CString m_titles[RANKING_CATEGORY_COUNT];
  int m_nAskedSequence = -1;  // of the last request built, -1 none
};
