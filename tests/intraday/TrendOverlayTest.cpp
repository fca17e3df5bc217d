// The intraday page's overlays and drops, its info-mark tips and keys, and the text export.
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "IntradayTestUtil.h"
#include "tests/techchart/PainterTestUtil.h"
#include "controls/dialogs/TipDialogText.h"
#include "chartlib/display/PublicData.h"
#include "core/info/InfoListEntry.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "formula/evaluation/Expression.h"
#include "tests/ModalAnswer.h"

using namespace intradaytest;

namespace {

// Edits the calling thread's key table, the one GetKeyState reads. The other 255 entries are read
// first and written back unchanged; 0x80 is the bit that means held down. The state outlasts the
// call, so each press has to be followed by a release or later key tests would run with the key
// still held.
void HoldTrendKey(int vk, bool down) {
  BYTE state[256];
  ::GetKeyboardState(state);
  state[vk] = down ? 0x80 : 0;
  ::SetKeyboardState(state);
}

// A view that keeps the tips shown through it.
class InfoTipView : public TrendView {
 public:
  // Stands in for the host window. A 30010 command has its data read as a TipDialogText and its
  // message kept; any other command leaves no trace. The answer is 7 in both cases.
  LRESULT ExecutePanelCommand(int nCommand, void* pData) override {
    if (nCommand == 30010) tips.push_back(static_cast<TipDialogText*>(pData)->strMessage);
    return 7;
  }
  std::vector<CString> tips;
};

// A ready page with its markets and view. Member order matters: members are built from top to
// bottom, so the markets exist when Listed looks up the security and the view exists when its
// address is passed. Destruction runs the other way, so the page goes first.
struct OverlayPage {
  explicit OverlayPage(WORD type = 0x1201, const char* code = "000002", DWORD style = TRENDSTYLE_FACTORY)
      : page(CRect(), &view, Listed(type, code), style) {
    // The page is built with an empty rectangle and sized here; the mouse tests depend on the
    // resulting plot for their x and y positions.
    const CRect rc(0, 0, 400, 300);
    page.SetRect(&rc, nullptr);
  }
  Markets markets;
  MoreMarkets more;
  InfoTipView view;
  CCutStockTrend page;
};

TEST(TrendOverlayTest, TheFourthOverlayIsRefusedWithTheMessage) {
  ModalAnswer boxes;
  OverlayPage p;
  // Also a null result, but a silent one: the box count is checked right after, so the message
  // belongs to the limit alone.
  EXPECT_EQ(nullptr, p.page.AddOverlay(Listed(0x1201, "000002"))) << "the page's own security";
  EXPECT_TRUE(boxes.Texts().empty());
  ASSERT_TRUE(p.page.AddOverlay(Listed(0x1101, "600000")));
  ASSERT_TRUE(p.page.AddOverlay(Listed(0x4101, "IF0001")));
  ASSERT_TRUE(p.page.AddOverlay(Listed(0x2101, "00700")));
  // With overlays on the page the scale is in percent, which lets securities of very different
  // price levels share one axis.
  EXPECT_EQ(TRENDSCALE_PERCENT, p.page.scale.mode);
  EXPECT_EQ(nullptr, p.page.AddOverlay(Listed(0x8101, "USDJPY")));
  ASSERT_EQ(1u, boxes.Texts().size());
  EXPECT_EQ("\xB3\xAC\xB3\xF6\xD7\xEE\xB4\xF3\xB5\xFE\xBC\xD3\xD6\xA7\xCA\xFD\xA3\xAC\xB2\xBB\xC4\xDC\xD4\xD9\xB5\xFE"
            "\xBC\xD3\xA3\xA1",
            boxes.Texts()[0]);
  EXPECT_EQ("\xB5\xFE\xBC\xD3\xCC\xE1\xCA\xBE", boxes.Boxes()[0].caption);
  EXPECT_EQ(std::vector<int>{IDOK}, boxes.Boxes()[0].buttons);
  EXPECT_EQ(3u, p.page.GetOverlays().size());
}

TEST(TrendOverlayTest, APendingOverlayComesBackPastTheLimit) {
  ModalAnswer boxes;
  OverlayPage p;
  p.page.AddOverlay(Listed(0x1101, "600000"));
  p.page.AddOverlay(Listed(0x4101, "IF0001"));
  p.page.AddOverlay(Listed(0x2101, "00700"));
  // Making an overlaid security pending takes it off the page, so the count falls from 3 to 2.
  p.page.SetPendingOverlay(Listed(0x1101, "600000"));
  EXPECT_EQ(2u, p.page.GetOverlays().size());
  // The pending security still holds its place: 2 shown + 1 pending = 3, so a further security is
  // refused as a fourth would be.
  EXPECT_EQ(nullptr, p.page.AddOverlay(Listed(0x8101, "USDJPY"))) << "two while one is pending";
  EXPECT_EQ(1u, boxes.Texts().size());
  p.page.AddOverlay(Listed(0x5101, "DJI"));  // refused again
  p.page.AddPendingOverlay();
  EXPECT_EQ(3u, p.page.GetOverlays().size()) << "the pending security itself is exempt";
  EXPECT_EQ(nullptr, p.page.GetPendingOverlay());
}

TEST(TrendOverlayTest, AnOwnSecurityPutBackIsOverlaid) {
  OverlayPage p;
  p.page.AddOverlay(Listed(0x1101, "600000"));
  p.page.SetPendingOverlay(Listed(0x1101, "600000"));
  // The page now shows the very security that is pending. AddOverlay turns down the page's own
  // security, but the pending route accepts it, hence one overlay below.
  p.page.ChangeStock(Listed(0x1101, "600000"));
  p.page.AddPendingOverlay();
  ASSERT_EQ(1u, p.page.GetOverlays().size());
  EXPECT_STREQ("600000", (LPCSTR)p.page.GetStockRecord()->GetCode()) << "the page keeps its own record";
}

TEST(TrendOverlayTest, OverlayColoursFollowTheDefaultLineList) {
  paintertest::LoadCatalogue();
  OverlayPage p;
  CPublicData* data = GetPublicData();
  ASSERT_TRUE(data);
  const char* codes[] = {"600000", "IF0001", "00700"};
  const WORD types[] = {0x1101, 0x4101, 0x2101};
  for (int i = 0; i < 3; ++i) {
    CDrawTStockOverlay* overlay = p.page.AddOverlay(Listed(types[i], codes[i]));
    ASSERT_TRUE(overlay);
    // Overlay i takes entry i + 7 of the list, so the three overlays use entries 7, 8 and 9. Where
    // the list has no such entry, the test asks only for some colour.
    const ColorItem* expected = data->GetEntryAt(i + 7);
    if (expected)
      EXPECT_EQ(expected, overlay->GetColour()) << i;
    else
      EXPECT_TRUE(overlay->GetColour()) << "the sell-force colour stands in";
  }
}

// The security picker's overlay and the keyboard wizard with Ctrl reach the page as a
// notice {13, view, security}; history and multi-day pages take none.
TEST(TrendOverlayTest, AnOverlayNoticeOverlaysItsSecurity) {
  // The page receives this struct as a bare address in LPARAM, so the order and types of the
  // fields must match what OnNotify reads.
  struct Notice {
    int kind;
    CWnd* view;
    StockRecord* stock;
  };
  OverlayPage p;
  Notice notice{13, nullptr, Listed(0x1101, "600000")};
  // 1 means the notice was taken, 0 that it was ignored.
  EXPECT_EQ(1, p.page.OnNotify(0x20000, reinterpret_cast<LPARAM>(&notice)));
  ASSERT_EQ(1u, p.page.GetOverlays().size());
  Notice other{12, nullptr, Listed(0x1101, "600001")};
  EXPECT_EQ(0, p.page.OnNotify(0x20000, reinterpret_cast<LPARAM>(&other))) << "only kind 13 overlays";
  Notice none{13, nullptr, nullptr};
  EXPECT_EQ(0, p.page.OnNotify(0x20000, reinterpret_cast<LPARAM>(&none)));
  EXPECT_EQ(1u, p.page.GetOverlays().size());

  OverlayPage days(0x1201, "000002", TRENDSTYLE_FACTORY | TRENDSTYLE_MULTI_DAY);
  // The same notice was accepted above, so the refusal comes from the multi-day style and not from
  // its contents.
  EXPECT_EQ(0, days.page.OnNotify(0x20000, reinterpret_cast<LPARAM>(&notice)));
  EXPECT_FALSE(days.page.HasOverlays());
}

TEST(TrendOverlayTest, ChangingToAnOverlaidSecurityRemovesItsOverlay) {
  OverlayPage p;
  p.page.AddOverlay(Listed(0x1101, "600000"));
  p.page.ChangeStock(Listed(0x1101, "600000"));
  EXPECT_FALSE(p.page.HasOverlays());
}

TEST(TrendOverlayTest, DroppedIndicatorsGoToTheirFigureAndToggle) {
  OverlayPage p;
  CExpression priceFormula, other;
  // Style bit 8 decides the target: a formula with it goes to the price figure, one without it to
  // the selected figure.
  priceFormula.SetStyle(8);
  other.ClearStyle(8);
  TrendInsertRecord r{INSERT_INDICATOR, nullptr, &priceFormula, 0};
  p.page.InsertItem(&r);
  EXPECT_EQ(&priceFormula, p.page.priceFigure->GetIndicatorFormula());
  r.item = &other;
  p.page.selectedFigure = p.page.buySellForceFigure;
  p.page.InsertItem(&r);
  EXPECT_EQ(&other, p.page.buySellForceFigure->GetIndicatorFormula());
  // A formula without style 8 does not go into the price figure even when that is selected; it
  // lands in the volume figure instead.
  p.page.selectedFigure = p.page.priceFigure;
  p.page.InsertItem(&r);
  EXPECT_EQ(&other, p.page.volumeFigure->GetIndicatorFormula());
  p.page.InsertItem(&r);
  EXPECT_EQ(nullptr, p.page.volumeFigure->GetIndicatorFormula()) << "the same formula again goes";
  OverlayPage ticks(0x1201, "000002", TRENDSTYLE_FACTORY | TRENDSTYLE_TICKS);
  ticks.page.InsertItem(&r);
  EXPECT_EQ(nullptr, ticks.page.volumeFigure->GetIndicatorFormula()) << "nothing on a tick chart";
}

TEST(TrendOverlayTest, DeleteRemovesEveryOverlayWithoutTheCursor) {
  OverlayPage p;
  p.page.AddOverlay(Listed(0x1101, "600000"));
  p.page.AddOverlay(Listed(0x4101, "IF0001"));
  EXPECT_EQ(1, p.page.OnKey(VK_DELETE, 1, 0, (LPARAM)&p.view));
  EXPECT_FALSE(p.page.HasOverlays());
}

// ---- Info marks ----

InfoListEntry* InfoItemOf(INT32 date, DWORD hhmmss, const char* title) {
  // The braces zero the whole entry. Together with the size - 1 limit of the copy below, this
  // keeps the title terminated even when it is cut.
  auto* e = new InfoListEntry{};
  e->m_lDate = date;
  e->m_dwId = hhmmss;
  std::strncpy(e->m_szTitle, title, sizeof e->m_szTitle - 1);
  return e;
}

// Fills n minutes and gives the page one group of items.
void FillWithMarks(CCutStockTrend& page, int n, std::vector<InfoListEntry*> items) {
  // Writes n points without resizing, so the series must already have room for them; a multi-day
  // test calls ResizeSeries first.
  for (int i = 0; i < n; ++i) page.minutePoints[i].price = 1000;
  page.filledCount = n;
  auto* groups = new CPtrArray;
  auto* group = new InfoDateGroup;
  group->m_dwDate = 20240305;
  for (InfoListEntry* e : items) group->m_list.Add(e);
  groups->Add(group);
  page.SetInfoMarks(groups);
}

TEST(TrendInfoMarkTest, AnItemMarksItsMinuteAndTheTipFindsItNearby) {
  OverlayPage p;
  // Times are hhmmss: 103120 and 103150 both fall in minute 1031, so the two items share one mark
  // and one numbered tip.
  FillWithMarks(p.page, 100, {InfoItemOf(20240305, 103120, "first "), InfoItemOf(20240305, 103150, "second")});
  const int m = p.page.MinuteIndexOfTime(1031);
  ASSERT_GE(m, 0);
  EXPECT_TRUE(p.page.GetPoints()[m].flags & POINT_HAS_INFO) << "10:31:20 marks 10:31";
  EXPECT_EQ(m, p.page.FindMarkedMinute(m));
  // The search reaches to both sides of the asked minute: 3 after it and 2 before it are found, 5
  // before it is not.
  EXPECT_EQ(m, p.page.FindMarkedMinute(m - 3));
  EXPECT_EQ(m, p.page.FindMarkedMinute(m + 2));
  EXPECT_EQ(-1, p.page.FindMarkedMinute(m + 5));
  // Items are numbered from 1 and parted by a line break, and the trailing space of the first
  // title is gone. The literal is split because the f of "first" is a hex digit and would be read
  // as part of the \xA2 escape.
  EXPECT_STREQ("1\xA1\xA2" "first\r\n2\xA1\xA2" "second", (LPCSTR)p.page.InfoMarkText(m));
}

TEST(TrendInfoMarkTest, TheMouseShowsAMarksTipOnceAsItComesToTheMark) {
  OverlayPage p;
  FillWithMarks(p.page, 100, {InfoItemOf(20240305, 103120, "first")});
  const int m = p.page.MinuteIndexOfTime(1031);
  ASSERT_GE(m, 0);
  auto xOf = [&](int i) { return (int)std::lround(p.page.priceFigure->GetPointX(i)); };
  p.page.OnMouseMove(0, xOf(m), 60, 0);
  ASSERT_EQ(1u, p.view.tips.size());
  EXPECT_STREQ("1\xA1\xA2" "first", (LPCSTR)p.view.tips[0]);
  p.page.OnMouseMove(0, xOf(m + 1), 62, 0);
  EXPECT_EQ(1u, p.view.tips.size()) << "still the same mark";
  // Moving 20 minutes off clears the hovered mark. Without this step the next check would prove
  // nothing, as a mark still hovered shows no second tip anyway.
  p.page.OnMouseMove(0, xOf(m + 20), 60, 0);
  EXPECT_EQ(-1, p.page.GetHoveredMark());
  p.page.OnMouseMove(0, xOf(m), 5, 0);
  EXPECT_EQ(1u, p.view.tips.size()) << "the title strip above the plot shows no tip";
  p.page.OnMouseMove(0, xOf(m), 60, 0);
  EXPECT_EQ(2u, p.view.tips.size()) << "back at the mark";
}

TEST(TrendInfoMarkTest, TheSecondDayOfAMultiDayPageListsTheMinuteOfTheDay) {
  OverlayPage p(0x1201, "000002", TRENDSTYLE_FACTORY | TRENDSTYLE_MULTI_DAY);
  const int P = p.page.GetPointsPerDay();
  // Makes room for three days before FillWithMarks writes up to index 3 * P - 1.
  p.page.ResizeSeries(3 * P);
  FillWithMarks(p.page, 3 * P, {InfoItemOf(20240305, 100000, "news")});
  const int m = p.page.MinuteIndexOfTime(1000);
  // The second day's point of that minute carries the group.
  p.page.minutePoints[P + m].flags |= POINT_HAS_INFO;
  p.page.minutePoints[P + m].extra = 0;
  // Index P + m lies in the second day, while the item's time only gives m within a day. The tip
  // is found only if the index is brought back to the minute of its day.
  EXPECT_STREQ("1\xA1\xA2news", (LPCSTR)p.page.InfoMarkText(p.page.FindMarkedMinute(P + m)));
}

TEST(TrendInfoMarkTest, CtrlEnterWithoutAListAnswersTwo) {
  OverlayPage p;
  p.page.SetCursorMode(1);
  HoldTrendKey(VK_CONTROL, true);
  EXPECT_EQ(2, p.page.OnKey(VK_RETURN, 1, 0, (LPARAM)&p.view));
  HoldTrendKey(VK_CONTROL, false);
}

// ---- Cursor keys ----

TEST(TrendCursorKeyTest, CursorKeysMoveWithinTheFilledPoints) {
  OverlayPage p;
  for (int i = 0; i < 50; ++i) p.page.minutePoints[i].price = 1000 + i;
  p.page.filledCount = 50;
  EXPECT_EQ(1, p.page.OnKey(VK_LEFT, 1, 0, (LPARAM)&p.view)) << "without the cursor: the last point";
  EXPECT_EQ(49, p.page.GetCursorIndex());
  p.page.SetCursorMode(1);
  // The rows form one walk, each starting where the last one ended, so reordering or dropping a
  // row changes the expected values after it. Both ends hold: Right stays at 49, the last of 50
  // points, and Left stays at 0.
  struct {
    UINT key;
    bool ctrl;
    int expected;
  } steps[] = {{VK_HOME, false, 0}, {VK_RIGHT, false, 1}, {VK_END, true, 49}, {VK_RIGHT, false, 49},
               {VK_LEFT, true, 49},  // a quarter screen back passes the first shown point: nothing
               {VK_HOME, false, 0},  {VK_LEFT, false, 0}};
  for (const auto& s : steps) {
    HoldTrendKey(VK_CONTROL, s.ctrl);
    p.page.OnKey(s.key, 1, 0, (LPARAM)&p.view);
    HoldTrendKey(VK_CONTROL, false);
    EXPECT_EQ(s.expected, p.page.GetCursorIndex()) << s.key;
  }
}

// ---- Export ----

std::string ReadExport(const std::string& path) {
  // Binary mode keeps the \r\n pairs as written, so the comparison covers the exact bytes of the
  // file.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(TrendExportTest, TheDayAsTabbedGbkText) {
  OverlayPage p;
  GetSubTypeInfo(0x1201)->m_nPriceUnit = 1000;  // prices in thousandths, shown with two decimals
  StockRecord* stock = p.page.GetStockRecord();
  stock->m_lPrevClose = 10200;
  // First row: 10050 / 1000 gives 10.05, the change is 10050 - 10200 = -150, shown as -0.15, and
  // the volume 12345 is divided by 100 and cut to 123.
  p.page.minutePoints[0].price = 10050;
  p.page.averagePrices[0] = 10100;
  p.page.minuteVolumes[0] = 12345;
  p.page.minutePoints[1].price = 10300;
  p.page.averagePrices[1] = 10150;
  p.page.minuteVolumes[1] = 100;
  // The export stops at the filled count, so exactly two rows follow the headings.
  p.page.filledCount = 2;
  const std::string path = testing::TempDir() + "intraday-export.txt";
  ASSERT_EQ(1, p.page.ExportToFile(path.c_str(), 1, 0));
  // The time column is compared with the page's own labels, so the test does not fix their format.
  CString t0, t1;
  p.page.FormatTimeLabel(0, &t0, 0);
  p.page.FormatTimeLabel(1, &t1, 0);
  const std::string expected = std::string("\xB9\xC9\xC6\xB1\xC3\xFB\xB3\xC6:\t") + (LPCSTR)stock->GetName() +
                               "\t\xB9\xC9\xC6\xB1\xB4\xFA\xC2\xEB:\t000002\r\n\r\n"
                               "\xCA\xB1\xBC\xE4\t\xD7\xEE\xD0\xC2\xBC\xDB\t\xD5\xC7\xB5\xF8\xB7\xF9\t\xBE\xF9\xBC\xDB\t"
                               "\xC1\xBF\t\r\n" +
                               std::string((LPCSTR)t0) + "\t10.05\t-0.15\t10.10\t123\t\r\n" + (LPCSTR)t1 +
                               "\t10.30\t0.10\t10.15\t1\t\r\n";
  EXPECT_EQ(expected, ReadExport(path));
}

TEST(TrendExportTest, AnIndexWritesItsVolumesUndivided) {
  OverlayPage p(0x1101, "600000");
  // Market 0x1101 sub-type 1 is no index: the page's own test decides by type 0x1100.
  Markets markets;
  // The index type has to be registered before Listed can find a security under it; it is removed
  // again at the end of the test.
  panestest::AddTradingMarket(0x1100, "000001", "IDX");
  CCutStockTrend index(CRect(), &p.view, Listed(0x1100, "000001"), TRENDSTYLE_FACTORY);
  index.minutePoints[0].price = 3000;
  index.minuteVolumes[0] = 12345;
  index.filledCount = 1;
  const std::string path = testing::TempDir() + "intraday-index.txt";
  ASSERT_EQ(1, index.ExportToFile(path.c_str(), 0, 0));
  const std::string text = ReadExport(path);
  // The same 12345 that a stock exports as 123 stays whole for an index.
  EXPECT_NE(std::string::npos, text.find("\t12345\t\r\n")) << text;
  EXPECT_EQ(0u, text.find("\xB9\xC9\xC6\xB1\xC3\xFB\xB3\xC6:IDX\t")) << "kind 0 has no tab after the colon";
  RemoveMarketInfo(0x1100);
}

TEST(TrendExportTest, ABadPathSaysSaveFailed) {
  ModalAnswer boxes;
  OverlayPage p;
  // The folder does not exist, so the file cannot be created; the export answers 0 and shows one
  // box.
  EXPECT_EQ(0, p.page.ExportToFile("/nonexistent-dir/x.txt", 0, 0));
  ASSERT_EQ(1u, boxes.Texts().size());
  EXPECT_EQ("\xB1\xA3\xB4\xE6\xCA\xA7\xB0\xDC", boxes.Texts()[0]);
}

}  // namespace
