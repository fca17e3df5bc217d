/*
 * Runs the ranking page: it builds the ranking lists, asks for their data and repeats the request
 * on a timer. CreateUnitGrid sets the style and market, then creates, lays out and requests, in
 * that order. Answers arrive in OnDataPacket and go to m_Ranking first. The handlers test
 * m_wMultiStyle, so a page without the ranking style behaves like its base class.
 */
#include "views/ViewMulti.h"

#include "commlib/QevComm.h"
#include "core/connections/PacketSequence.h"
#include "core/securities/StockManager.h"
#include "chartlib/data/RequestDispatcher.h"
#include "frames/KPChildFrame.h"

IMPLEMENT_DYNCREATE(CViewMulti, CViewCutPage)

namespace {
constexpr UINT_PTR kRefreshTimer = 0x5205;
constexpr UINT kRefreshMs = 5000;
constexpr UINT kFirstListId = 300;
const char kRankingTitle[] = "\xD7\xDB\xBA\xCF\xC5\xC5\xC3\xFB";  // 综合排名
}  // namespace

void CViewMulti::OnInitialUpdate() {
  CViewCutPage::OnInitialUpdate();
  // Builds the lists only if the style is already set and they do not exist yet.
  if (m_wMultiStyle == MULTI_STYLE_RANKING && !m_Ranking.GetList(0)) CreateUnitGrid(26227, &m_PageParams);
}

int CViewMulti::CreateUnitGrid(UINT nCommand, const PageParams* pParams) {
  if (nCommand != 26577 && nCommand != 26227 && nCommand != 27331) return CViewCutPage::CreateUnitGrid(nCommand, pParams);
  // Works on a copy, because pParams may point to m_PageParams itself, as it does from
  // OnInitialUpdate.
  PageParams pp{};
  if (pParams) pp = *pParams;
  if (pp.stock.m_wMarketType == 0) pp.stock.m_wMarketType = 0x1100;
  m_PageParams = pp;
  m_wMultiStyle = MULTI_STYLE_RANKING;
  if (!m_Ranking.Create(this, &pp, kFirstListId)) return 0;
  CRect client;
  GetClientRect(&client);
  m_Ranking.Layout(client);
  if (CKPChildFrame* pFrame = GetPageFrame()) pFrame->SetWindowText(RankingTitle());
  RequestRanking();
  SetTimer(kRefreshTimer, kRefreshMs, nullptr);
  return 1;
}

CString CViewMulti::RankingTitle() const {
  const WORD wType = m_PageParams.stock.m_wMarketType;
  CString name;
  if (wType == 0x1141) {
    name = "A\xB9\xC9";  // A股
  } else if (MarketInfo* pInfo = GetMarketInfo(WORD(wType & 0xFFF0))) {
    // The low four bits choose the sub-type: 0x1102 is looked up as market 0x1100 with nSub 2.
    // Sub-type 0 or one beyond the count takes the market's own name.
    const int nSub = wType & 0xF;
    name = (nSub > 0 && nSub < pInfo->m_nSubTypeCount) ? CString(pInfo->m_szDisplayNames[nSub], 20)
                                                       : CString(pInfo->m_szName, sizeof pInfo->m_szName);
    // The names were read at their full field width; this cuts the text at its first NUL, so the
    // title can be appended visibly.
    name = CString(LPCSTR(name));
  }
  return name + kRankingTitle;
}

BOOL CViewMulti::RequestRanking() {
  CKPChildFrame* pFrame = GetPageFrame();
  if (!pFrame || !m_Ranking.GetList(0)) return FALSE;
  int nLength = 0;
  // The packet belongs to this method and is freed once it has been sent.
  BYTE* p = m_Ranking.BuildRequest(NextPacketSequence(1), &nLength);
  if (!p) return FALSE;
  pFrame->SendRequestRouted(p, nLength, 2, 0);
  FreeRequestPacket(p);
  return TRUE;
}

void CViewMulti::OnSize(UINT nType, int cx, int cy) {
  CViewCutPage::OnSize(nType, cx, cy);
  if (m_wMultiStyle == MULTI_STYLE_RANKING) m_Ranking.Layout(CRect(0, 0, cx, cy));
}

void CViewMulti::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kRefreshTimer) {
    // Hidden pages wait: they ask again when shown.
    if (IsWindowVisible()) RequestRanking();
    return;
  }
  CViewCutPage::OnTimer(nIDEvent);
}

void CViewMulti::OnDestroy() {
  KillTimer(kRefreshTimer);
  m_Ranking.Destroy();
  CViewCutPage::OnDestroy();
}

int CViewMulti::OnDataPacket(WPARAM wValue, LPARAM lRecord) {
  // Only a positive result claims the packet; otherwise the base class gets it.
  if (m_wMultiStyle == MULTI_STYLE_RANKING)
    if (m_Ranking.OnAnswer(reinterpret_cast<const CommNotify*>(lRecord)) > 0) return 1;
  return CViewCutPage::OnDataPacket(wValue, lRecord);
}
