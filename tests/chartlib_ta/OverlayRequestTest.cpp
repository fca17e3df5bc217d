// What an overlaid security asks for: one K-line request under the next request counter, at
// least 80 bars, sent at once.
#include "chartlib/panes/KPMinuteFigure.h"
#include "chartlib/data/RequestDispatcher.h"
#include "formula/evaluation/Expression.h"
#include "formula/values/NumericValue.h"
#include "datastore/local/KLineRequest.h"
#include "datastore/files/LocalDataPath.h"
#include "datastore/local/LocalDataReader.h"
#include "platform/sys/files/File.h"
#include "tests/chartlib/ChartTestUtil.h"
#include "TaTestUtil.h"

namespace {

// A page of two main bars, in percentage coordinates, whose requests are recorded.
class OverlayRequestTest : public testing::Test {
 protected:
  // The percentage coordinates have to be set before a test lays an overlay, which would otherwise
  // ask a question first.
  OverlayRequestTest() {
    t.SetBars({20240304, 20240305});
    t.UsePercentages();
  }
  // Member order matters: the capture is constructed before the page and destroyed after it, so it
  // is in place for the page's whole life. The reference to the page comes last because it needs
  // the finished TechPage.
  charttest::SenderCapture capture;
  tatest::TechPage t;
  CCutTechAnalysis& page = *t.page;
};

TEST_F(OverlayRequestTest, OverlayAsksForItsBarsUnderTheNextCounter) {
  const struct {
    const char* code;
    int start, count;
    // Ranges of 20 and 24 shown bars are raised to 80, while 50 stays 50. The start index adds
    // nothing: 100 with 50 bars still asks for 50.
    WORD bars;
  } cases[] = {{"600001", 0, 20, 80}, {"600002", 100, 50, 50}, {"600003", 5, 24, 80}};
  for (const auto& c : cases) {
    // Overlays pile up on the one page from case to case, so the sent requests are cleared to
    // count those of this case alone.
    capture.sent.clear();
    // Set before the overlay is laid, because the request takes its bar count from the shown range
    // at that moment.
    page.SetShownRange(c.start, c.count);
    const BYTE before = GetTechRequestCounter();
    StockRecord overlay = charttest::MakeStock(0x1101, c.code);
    ASSERT_EQ(0, page.Overlay(&overlay, 0, "KLINE", 0, nullptr)) << c.code;
    // The counter is one byte and wraps: after 255 the sum is 256, which the cast turns into 0.
    EXPECT_EQ((BYTE)(before + 1), GetTechRequestCounter());
    ASSERT_EQ(1u, capture.sent.size()) << c.code;
    const auto parts = capture.sent[0].Parts();
    ASSERT_EQ(1u, parts.size());
    LocalKLineRequest request;
    ASSERT_TRUE(ReadLocalKLineRequest(parts[0].data(), parts[0].size(), request));
    EXPECT_EQ(REQ_LOCAL_KLINE, request.m_Header.m_wType);
    // The request carries the new counter value, against which TakeKLineAnswer later matches the
    // answer.
    EXPECT_EQ((BYTE)(before + 1), request.m_Header.m_cSequence);
    EXPECT_EQ((INT32)page.GetId(), request.m_Header.m_lRequester);
    EXPECT_TRUE(request.m_Header.m_Key == overlay.m_Key);
    EXPECT_EQ(3, request.m_Header.m_nCount);
    EXPECT_EQ(0x0080, request.m_Header.m_wOption);
    // The page opens with period 6, for which a bar is made of one daily record.
    EXPECT_EQ(1, request.m_KLine.m_nPeriod);
    EXPECT_EQ(KLINE_DATA_DAY, request.m_KLine.m_wDataType);
    EXPECT_EQ(0u, request.m_KLine.m_dwReserved);
    EXPECT_TRUE(request.m_KLine.m_Key == overlay.m_Key);
    EXPECT_EQ(0, request.m_KLine.m_wSkip);
    EXPECT_EQ(c.bars, request.m_KLine.m_wCount) << c.code;
    // The newest overlay's record is the last one, after those of the earlier cases.
    EXPECT_TRUE(page.GetRecord(page.GetRecordCount() - 1)->IsRequested());
  }
}

TEST_F(OverlayRequestTest, ArrivingBarsAreAlignedToTheMainDates) {
  StockRecord other = charttest::MakeStock(0x1101, "600001");
  ASSERT_EQ(0, page.Overlay(&other, 0, "KLINE", 0, nullptr));
  FigureDataRecord* overlay = page.GetRecord(1);
  // Read after the overlay's request has raised the counter, so it is the number the overlay's
  // answer must carry.
  const BYTE counter = GetTechRequestCounter();
  KLineRecord own[2]{};
  own[0].m_dwTime = 20240305;
  own[0].m_lClose = 77;
  own[1].m_dwTime = 20240306;
  // Answers of older requests, or of securities not shown, are not taken.
  EXPECT_EQ(0, page.TakeKLineAnswer((BYTE)(counter - 2), other.m_Key, own, 2));
  EXPECT_EQ(0, page.TakeKLineAnswer(counter, charttest::MakeStock(0x1101, "600009").m_Key, own, 2));
  EXPECT_EQ(1, page.TakeKLineAnswer(counter, other.m_Key, own, 2));
  // Reads the record afresh at each call, because taking an answer lays the bars out anew.
  auto dates = [&] { return tatest::TechPage::Dates(overlay); };
  // The main dates are 4 and 5 March. The overlay has no bar for the 4th, so that slot is filled
  // with the missing value, and its bar of the 6th has no slot.
  EXPECT_EQ((std::vector<DWORD>{(DWORD)MISSING_INT, 20240305}), dates());
  // New main bars realign the overlay (the request before the current one still counts).
  KLineRecord bars[3]{};
  for (int i = 0; i < 3; ++i) bars[i].m_dwTime = 20240304 + i;
  EXPECT_EQ(1, page.TakeKLineAnswer((BYTE)(counter - 1), t.stock.m_Key, bars, 3));
  // The main figure now has a slot for 6 March, but the overlay's bar of that day was dropped at
  // the first alignment and does not come back, so the slot is missing too.
  EXPECT_EQ((std::vector<DWORD>{(DWORD)MISSING_INT, 20240305, (DWORD)MISSING_INT}), dates());
}

// The page's own request: the shown bars (a screenful at least) in base records per bar.
TEST(KLineRequestTest, MainRequestCountsBaseRecordsOfTheShownBars) {
  tatest::TechPage t;
  const struct {
    int period, shown;
    // The count is the shown bars, raised to 80 when few, times the units: 120 * 3 = 360, 80 * 3 =
    // 240 and 80 * 30 = 2400. 1000 * 36 = 36000 is cut to 32000.
    WORD units, dataType, count;
  } cases[] = {
      {3, 120, 3, KLINE_DATA_MIN5, 360}, {3, 20, 3, KLINE_DATA_MIN5, 240}, {1, 50, 1, KLINE_DATA_MIN1, 50},
      {8, 10, 30, KLINE_DATA_DAY, 2400}, {10, 1000, 36, KLINE_DATA_MIN5, 32000},  // past 16 bits
  };
  for (const auto& c : cases) {
    // A fresh page for each case, so that no period or range is carried over; the outer page
    // serves the checks after the loop.
    tatest::TechPage page;
    page.page->m_nPeriod = c.period;
    page.page->SetShownRange(0, c.shown);
    int size = 0;
    BYTE* packet = page.page->BuildKLineRequest(page.stock.m_Key, 9, TRUE, &size);
    ASSERT_NE(nullptr, packet);
    LocalKLineRequest request;
    ASSERT_TRUE(ReadLocalKLineRequest(packet, (size_t)size, request));
    // The fields were read into the request, so the caller can give the packet back before
    // checking them.
    FreeRequestPacket(packet);
    EXPECT_EQ(9, request.m_Header.m_cSequence);
    EXPECT_EQ(c.units, (WORD)request.m_KLine.m_nPeriod) << c.period;
    EXPECT_EQ(c.dataType, request.m_KLine.m_wDataType) << c.period;
    EXPECT_EQ(c.count, request.m_KLine.m_wCount) << c.period << " " << c.shown;
    EXPECT_TRUE(request.m_KLine.m_Key == page.stock.m_Key);
  }
  // The longest parameter below 360 of the main group's formulas is asked for besides.
  CExpression macd;
  macd.AddParam("LONG", new CNumericValue(26));
  macd.AddParam("YEAR", new CNumericValue(400));
  t.page->GetMainFigure()->SetExpression(&macd, 0);
  t.page->SetShownRange(0, 50);
  int size = 0;
  BYTE* packet = t.page->BuildKLineRequest(t.stock.m_Key, 1, TRUE, &size);
  LocalKLineRequest request;
  ASSERT_TRUE(ReadLocalKLineRequest(packet, (size_t)size, request));
  FreeRequestPacket(packet);
  // 400 is not below 360 and is passed over, so 26 is added to the 50 shown bars.
  EXPECT_EQ(76, request.m_KLine.m_wCount);
  // The formula is a local declared after the page and is destroyed before it, so the figure has
  // to let go of it first.
  t.page->GetMainFigure()->SetExpression(nullptr, 0);
  // No request without a security or for an unknown period.
  size = -1;
  EXPECT_EQ(nullptr, t.page->BuildKLineRequest(StockKey{}, 1, TRUE, &size));
  // Size was set to -1 beforehand, so the 0 shows that the call writes it even when it returns no
  // packet.
  EXPECT_EQ(0, size);
  t.page->m_nPeriod = 11;
  // The security is valid here, so the period alone causes the refusal.
  EXPECT_EQ(nullptr, t.page->BuildKLineRequest(t.stock.m_Key, 1, TRUE, &size));
}

TEST_F(OverlayRequestTest, OverlayAsksForTheBarsTheMainHasReceivedBesides) {
  KLineRecord bars[40]{};
  // Plain ascending numbers up to 20240140 rather than calendar dates; this test needs 40 distinct
  // bars in order.
  for (int i = 0; i < 40; ++i) bars[i].m_dwTime = 20240101 + i;
  page.SetShownRange(0, 20);
  int size = 0;
  FreeRequestPacket(page.BuildKLineRequest(t.stock.m_Key, 1, TRUE, &size));  // the page asks for 80
  // The answer goes under the page's current counter, not under the 1 the discarded packet was
  // built with.
  ASSERT_EQ(1, page.TakeKLineAnswer(GetTechRequestCounter(), t.stock.m_Key, bars, 40));
  StockRecord overlay = charttest::MakeStock(0x1101, "600005");
  ASSERT_EQ(0, page.Overlay(&overlay, 0, "KLINE", 0, nullptr));
  // Nothing was cleared before, so this also shows that building a packet and taking an answer
  // send nothing themselves.
  ASSERT_EQ(1u, capture.sent.size());
  LocalKLineRequest request;
  const auto parts = capture.sent[0].Parts();
  ASSERT_TRUE(ReadLocalKLineRequest(parts[0].data(), parts[0].size(), request));
  // The 80 bars the page asked for and the 40 it has received.
  EXPECT_EQ(120, request.m_KLine.m_wCount);
  EXPECT_EQ(0u, request.m_KLine.m_dwReserved);
}

TEST_F(OverlayRequestTest, OverlayShowsWhatTheLocalStoreHoldsAtOnce) {
  StockRecord overlay = charttest::MakeStock(0x1101, "600006");
  // One bar on a date the main figure lacks and one on a date it has, to show that stored bars are
  // aligned like received ones.
  const KLineRecord stored[] = {{20240301, 5, 5, 5, 5, 0, 0, 0, 0, 0, 0}, {20240305, 7, 7, 7, 7, 0, 0, 0, 0, 0, 0}};
  CString path;
  GetDataFilePath(path, &overlay.m_Key, KLINE_DATA_DAY, DATA_PATH_NORMAL, CString(), nullptr);
  BYTE bytes[sizeof stored];
  // The written form must fill the buffer exactly, that is, take as many bytes as the records in
  // memory.
  ASSERT_EQ(sizeof bytes, WriteKLineRecords(stored, 2, bytes, sizeof bytes));
  CFile* file = OpenDataFile(path, FALSE);
  ASSERT_NE(nullptr, file) << (LPCSTR)path;
  file->Write(bytes, sizeof bytes);
  // Closed before the overlay is laid, so that the bars are on disk when the page looks for them.
  file->Close();
  delete file;
  ASSERT_EQ(0, page.Overlay(&overlay, 0, "KLINE", 0, nullptr));
  // Laid on the main dates (20240304, 20240305) before any answer came.
  FigureDataRecord* record = page.GetRecord(1);
  EXPECT_EQ((std::vector<DWORD>{(DWORD)MISSING_INT, 20240305}), tatest::TechPage::Dates(record));
  EXPECT_EQ(1u, capture.sent.size());  // and the server is asked all the same
  // Removed so that a later test or run finds no stored bars for this security.
  CFile::Remove(path);
}

}  // namespace
