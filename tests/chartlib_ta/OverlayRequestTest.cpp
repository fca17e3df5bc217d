// What an overlaid security asks for: one K-line request under the next request counter, at
// least 80 bars, sent at once.
#include "chartlib/CutTechAnalysis.h"
#include "chartlib/FigureDataRecord.h"
#include "chartlib/FigureGroup.h"
#include "datastore/KLineRecord.h"
#include "datastore/KLineRequest.h"
#include "tests/chartlib/ChartTestUtil.h"

namespace {

TEST(OverlayRequestTest, OverlayAsksForItsBarsUnderTheNextCounter) {
  charttest::SenderCapture capture;
  charttest::TestView view;
  StockRecord main = charttest::MakeStock(0x1101, "600000");
  CCutTechAnalysis page(&view, &main, nullptr, 6, 0, 4, 0);
  page.AttachToView(&view, 1);
  KLineRecord bars[2]{};
  bars[0].m_dwTime = 20240304;
  bars[1].m_dwTime = 20240305;
  page.GetRecord(0)->SetKLines(bars, 2);
  page.GetGroup(0)->ClearMemberFlags(PAINTER_NORMAL_COORDINATES);

  const struct {
    const char* code;
    int start, count;
    WORD bars;
  } cases[] = {{"600001", 0, 20, 80}, {"600002", 100, 50, 150}, {"600003", 5, 24, 80}};
  for (const auto& c : cases) {
    capture.sent.clear();
    page.SetShownRange(c.start, c.count);
    const BYTE before = GetTechRequestCounter();
    StockRecord overlay = charttest::MakeStock(0x1101, c.code);
    ASSERT_EQ(0, page.Overlay(&overlay, 0, "KLINE", 0, nullptr)) << c.code;
    EXPECT_EQ((BYTE)(before + 1), GetTechRequestCounter());
    ASSERT_EQ(1u, capture.sent.size()) << c.code;
    const auto parts = capture.sent[0].Parts();
    ASSERT_EQ(1u, parts.size());
    LocalKLineRequest request;
    ASSERT_TRUE(ReadLocalKLineRequest(parts[0].data(), parts[0].size(), request));
    EXPECT_EQ(REQ_LOCAL_KLINE, request.m_Header.m_wType);
    EXPECT_EQ((BYTE)(before + 1), request.m_Header.m_cSequence);
    EXPECT_TRUE(request.m_KLine.m_Key == overlay.m_Key);
    EXPECT_EQ(0, request.m_KLine.m_wSkip);
    EXPECT_EQ(c.bars, request.m_KLine.m_wCount) << c.code;
    EXPECT_TRUE(page.GetRecord(page.GetRecordCount() - 1)->IsRequested());
  }
}

}  // namespace
