// The comprehensive ranking page's answers: minute counts title the quick rankings, answers of
// another sequence or type are ignored, short answers are dropped, and two ranking pages keep
// their own lists.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/startup/PageTemplateMap.h"
#include "commlib/QevComm.h"
#include "core/connections/PacketSequence.h"
#include "frames/ChildFrame.h"
#include "tests/HeadlessPageProgram.h"
#include "views/ViewMulti.h"

namespace {

// A 0x0205 answer of the current sequence: the mask at 16, the count at 18, the minute count
// at 22 and count empty entries per kind.
std::vector<BYTE> Answer(WORD wMask, SHORT nCount, SHORT nMinutes, int nEntries) {
  std::vector<BYTE> b(24 + 16 * size_t(nEntries), 0);
  const WORD wType = 0x0205;
  std::memcpy(b.data(), &wType, 2);
  b[2] = GetPacketSequence();
  std::memcpy(b.data() + 16, &wMask, 2);
  std::memcpy(b.data() + 18, &nCount, 2);
  std::memcpy(b.data() + 22, &nMinutes, 2);
  return b;
}

CommNotify Notice(const std::vector<BYTE>& b) {
  CommNotify n{};
  n.size = sizeof n;
  n.kind = COMM_RECEIVED;
  n.code = COMM_COMPLETE;
  n.total = n.done = DWORD(b.size());
  n.data = b.data();
  return n;
}

class MultiRanking : public HeadlessPageProgram {
 protected:
  MultiRanking() : HeadlessPageProgram(800, 600) {}
  CViewMulti* OpenRanking() {
    if (!FindDocTemplate(29856)) AddPageTemplate(29856, RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CViewMulti));
    CDocument* pDoc = FindDocTemplate(29856)->OpenDocumentFile(nullptr, TRUE, nullptr);
    PumpUntilIdle();
    if (!pDoc) return nullptr;
    POSITION pos = pDoc->GetFirstViewPosition();
    auto* pView = DYNAMIC_DOWNCAST(CViewMulti, pDoc->GetNextView(pos));
    if (pView) pView->CreateUnitGrid(26227, nullptr);
    return pView;
  }
};

TEST_F(MultiRanking, MinuteCountsTitleTheQuickRankings) {
  CViewMulti* pView = OpenRanking();
  ASSERT_TRUE(pView);
  CRankingPanes& panes = pView->GetRankingPanes();
  std::vector<BYTE> five = Answer(0x1FF, 1, 5, 9);
  CommNotify notice = Notice(five);
  EXPECT_EQ(0, panes.OnAnswer(&notice) < 0);
  EXPECT_STREQ("5\xB7\xD6\xD6\xD3\xD5\xC7\xB7\xF9\xC5\xC5\xC3\xFB", panes.GetTitle(1));  // 5分钟涨幅排名
  EXPECT_STREQ("5\xB7\xD6\xD6\xD3\xB5\xF8\xB7\xF9\xC5\xC5\xC3\xFB", panes.GetTitle(4));  // 5分钟跌幅排名
  EXPECT_STREQ(panes.GetTitle(1), panes.GetList(1)->GetCategory()->title) << "the list draws its page's title";
  std::vector<BYTE> zero = Answer(0x1FF, 1, 0, 9);
  notice = Notice(zero);
  panes.OnAnswer(&notice);
  EXPECT_STREQ("\xBF\xEC\xCB\xD9\xD5\xC7\xB7\xF9\xC5\xC5\xC3\xFB", panes.GetTitle(1));  // 快速涨幅排名
  EXPECT_STREQ("\xBF\xEC\xCB\xD9\xB5\xF8\xB7\xF9\xC5\xC5\xC3\xFB", panes.GetTitle(4));  // 快速跌幅排名
}

TEST_F(MultiRanking, OtherSequencesTypesAndShortAnswersAreNotTaken) {
  CViewMulti* pView = OpenRanking();
  ASSERT_TRUE(pView);
  CRankingPanes& panes = pView->GetRankingPanes();
  std::vector<BYTE> other = Answer(0x1FF, 1, 5, 9);
  other[2] = BYTE(other[2] + 1);
  CommNotify notice = Notice(other);
  EXPECT_EQ(0, panes.OnAnswer(&notice));
  EXPECT_STRNE("5\xB7\xD6\xD6\xD3\xD5\xC7\xB7\xF9\xC5\xC5\xC3\xFB", panes.GetTitle(1));
  std::vector<BYTE> type = Answer(0x1FF, 1, 5, 9);
  type[0] = 0x06;
  notice = Notice(type);
  EXPECT_EQ(0, panes.OnAnswer(&notice));
  // Nine kinds of three entries need 24 + 9 x 3 x 16 bytes: one byte less is dropped whole.
  std::vector<BYTE> cut = Answer(0x1FF, 3, 5, 27);
  cut.pop_back();
  notice = Notice(cut);
  EXPECT_EQ(-1, panes.OnAnswer(&notice));
  EXPECT_STRNE("5\xB7\xD6\xD6\xD3\xD5\xC7\xB7\xF9\xC5\xC5\xC3\xFB", panes.GetTitle(1));
  std::vector<BYTE> negative = Answer(0x001, -2, 0, 0);
  notice = Notice(negative);
  EXPECT_EQ(-1, panes.OnAnswer(&notice));
}

TEST_F(MultiRanking, TwoRankingPagesKeepTheirOwnLists) {
  CViewMulti* pFirst = OpenRanking();
  CViewMulti* pSecond = OpenRanking();
  ASSERT_TRUE(pFirst && pSecond && pFirst != pSecond);
  for (int i = 0; i < RANKING_CATEGORY_COUNT; ++i) {
    CQevGridTableSpe* pA = pFirst->GetRankingPanes().GetList(i);
    CQevGridTableSpe* pB = pSecond->GetRankingPanes().GetList(i);
    ASSERT_TRUE(pA && pB);
    EXPECT_EQ(pA, pA->GetCategory()->grid) << i;
    EXPECT_EQ(pB, pB->GetCategory()->grid) << i;
  }
  // Closing the second page leaves the first one's lists bound.
  pSecond->GetParentFrame()->DestroyWindow();
  PumpUntilIdle();
  EXPECT_EQ(pFirst->GetRankingPanes().GetList(0), pFirst->GetRankingPanes().GetList(0)->GetCategory()->grid);
}

}  // namespace
