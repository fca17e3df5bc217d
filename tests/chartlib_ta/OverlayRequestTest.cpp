// What an overlaid security asks for: one K-line request under the next request counter, at
// least 80 bars, sent at once.
#include "chartlib/KPMinuteFigure.h"
#include "datastore/KLineRequest.h"
#include "tests/chartlib/ChartTestUtil.h"
#include "TaTestUtil.h"

namespace {

// A page of two main bars, in percentage coordinates, whose requests are recorded.
class OverlayRequestTest : public testing::Test {
 protected:
  OverlayRequestTest() {
    t.SetBars({20240304, 20240305});
    t.UsePercentages();
  }
  charttest::SenderCapture capture;
  tatest::TechPage t;
  CCutTechAnalysis& page = *t.page;
};

TEST_F(OverlayRequestTest, OverlayAsksForItsBarsUnderTheNextCounter) {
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

TEST_F(OverlayRequestTest, ArrivingBarsAreAlignedToTheMainDates) {
  StockRecord other = charttest::MakeStock(0x1101, "600001");
  ASSERT_EQ(0, page.Overlay(&other, 0, "KLINE", 0, nullptr));
  FigureDataRecord* overlay = page.GetRecord(1);
  const BYTE counter = GetTechRequestCounter();
  KLineRecord own[2]{};
  own[0].m_dwTime = 20240305;
  own[0].m_lClose = 77;
  own[1].m_dwTime = 20240306;
  // Answers of older requests, or of securities not shown, are not taken.
  EXPECT_EQ(0, page.TakeKLineAnswer((BYTE)(counter - 2), other.m_Key, own, 2));
  EXPECT_EQ(0, page.TakeKLineAnswer(counter, charttest::MakeStock(0x1101, "600009").m_Key, own, 2));
  EXPECT_EQ(1, page.TakeKLineAnswer(counter, other.m_Key, own, 2));
  auto dates = [&] { return tatest::TechPage::Dates(overlay); };
  EXPECT_EQ((std::vector<DWORD>{(DWORD)MISSING_INT, 20240305}), dates());
  // New main bars realign the overlay (the request before the current one still counts).
  KLineRecord bars[3]{};
  for (int i = 0; i < 3; ++i) bars[i].m_dwTime = 20240304 + i;
  EXPECT_EQ(1, page.TakeKLineAnswer((BYTE)(counter - 1), t.stock.m_Key, bars, 3));
  EXPECT_EQ((std::vector<DWORD>{(DWORD)MISSING_INT, 20240305, (DWORD)MISSING_INT}), dates());
}

}  // namespace
