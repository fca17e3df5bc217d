// The view of the multi-chart pages (template 29856). Of its combinations this build carries
// the comprehensive ranking page (style 256): the nine ranking lists of a market three by
// three, asked for together and refreshed while the page is open.
#pragma once

#include "reports/RankingPanes.h"
#include "views/ViewCutPage.h"

constexpr WORD MULTI_STYLE_RANKING = 256;

class CViewMulti : public CViewCutPage {
  DECLARE_DYNCREATE(CViewMulti)
 public:
  void OnInitialUpdate() override;
  void OnSize(UINT nType, int cx, int cy) override;
  void OnTimer(UINT_PTR nIDEvent) override;
  void OnDestroy() override;
  int OnDataPacket(WPARAM wValue, LPARAM lRecord) override;
  // 26577, 26227 and 27331 make the page the ranking page of the parameters' market (Shanghai
  // without one); other combinations are not in this build (0).
  int CreateUnitGrid(UINT nCommand, const PageParams* pParams) override;
  // Sends the one request of the nine lists; FALSE without lists or a page frame.
  BOOL RequestRanking();
  WORD GetMultiStyle() const { return m_wMultiStyle; }
  CRankingPanes& GetRankingPanes() { return m_Ranking; }
  // The page title: the market's name and "综合排名".
  CString RankingTitle() const;

 protected:
  WORD m_wMultiStyle = 0;
  CRankingPanes m_Ranking;
};
