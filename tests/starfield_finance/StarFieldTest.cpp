// The star-field chart: its request (sent as soon as the page factory shows it), its profile
// lists, the stars of an answer, the ranges and the hit test, the cross-hair keys and the text
// export.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "chartlib/data/DataProvider.h"
#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/display/ProfileHelpers.h"
#include "core/connections/QevComm.h"
#include "core/connections/PacketSequence.h"
#include "studies/StarField.h"
#include "tests/chartlib_panes/PanesTestUtil.h"
#include "tests/core/Installation.h"

using namespace panestest;

namespace {

// Drives the star-field pane with markets, a view and answers built in memory, so no server is
// needed. The fixture empties both profile sections and hands three shares to the view's provider;
// MakePane then writes the X and Y fields, creates the pane, loads a page and gives it a size. A
// test delivers a PackedAnswer, which carries the pane's id and sequence number, and checks the
// stars, ranges, cross-hair or export that follow. The profile is shared by all tests, hence the
// reset before each one.
constexpr char kSectionX[] = "\xD0\xC7\xBF\xD5\xCD\xBCX";  // 星空图X
constexpr char kSectionY[] = "\xD0\xC7\xBF\xD5\xCD\xBCY";  // 星空图Y

CString Profile(LPCSTR section, LPCSTR key) {
  // A missing key reads as an empty string, so the tests cannot tell it from a key with an empty
  // value.
  char value[64] = "";
  ::GetPrivateProfileString(section, key, "", value, sizeof value, GetProgramProfilePath());
  return value;
}

void SetProfile(LPCSTR section, LPCSTR key, LPCSTR value) {
  // WritePrivateProfileString creates a missing file but not its directory.
  std::filesystem::create_directories(Installation::Path("Setting"));
  ::WritePrivateProfileString(section, key, value, GetProgramProfilePath());
}

void ResetProfile() {
  // A null key deletes the whole section, including entries that a pane wrote by itself.
  SetProfile(kSectionX, nullptr, nullptr);
  SetProfile(kSectionY, nullptr, nullptr);
}

// One market of shares (0x1101) with three stocks and a fund market (0x110E).
struct StarMarkets {
  // Registers the markets globally; the destructor takes them out again, so records found through
  // Find must not be used after that.
  StarMarkets() {
    auto* m = new MarketInfo(0x1101);
    m->m_dwDate = 20240305;
    m->m_nSubTypeCount = 1;
    MarketSubType& s = m->m_SubTypes[0];
    s.m_wType = 0x1101;
    s.m_nTradeMinutes = 240;
    s.m_nPriceUnit = 1000;
    s.m_nStockCount = 3;
    m->ResizeStockArray(3);
    const char* codes[3] = {"600000", "600001", "600002"};
    for (int i = 0; i < 3; ++i) {
      *m->GetStockAt(i) = Stock(0x1101, codes[i], codes[i]);
      // With a previous close of 100 the change in percent can be read off the raw price: 110 is
      // +10 and 90 is -10.
      m->GetStockAt(i)->m_lPrevClose = 100;
      m->AddStockToIndexes(codes[i], codes[i], "", i);
    }
    RemoveMarketInfo(0x1101);
    AddMarketInfo(m);
    AddTradingMarket(0x110E, "500001", "FUND");
  }
  ~StarMarkets() {
    RemoveMarketInfo(0x1101);
    RemoveMarketInfo(0x110E);
  }
  static StockRecord* Find(WORD type, const char* code) {
    StockKey key{};
    key.Set(type, code);
    return FindStockByCodeText(&key);
  }
};

// A provider whose page lists are the given records.
class ListProvider : public CDataProvider {
 public:
  // Both outputs are optional. The list receives borrowed pointers, which stay owned by the
  // registered market.
  StockRecord* GetStockSet(const PageParams*, int* pCount, CPtrArray* pList, int*) override {
    if (pList)
      for (StockRecord* p : records) pList->Add(p);
    if (pCount) *pCount = (int)records.size();
    return nullptr;
  }
  std::vector<StockRecord*> records;
};

// A chart page that records what it is asked to request.
class LinkedChartPage : public CKPDrawObj {
 public:
  // Only the flags are kept; a count of zero tells the caller that there is nothing to send.
  int BuildRequest(CPtrArray*, int, SHORT* pCount, CWordArray*, CPtrArray*, int nFlags, LPARAM) override {
    options.push_back(nFlags);
    if (pCount) *pCount = 0;
    return 0;
  }
  std::vector<int> options;
};

class StarView : public RecordingView {
 public:
  StarView() { SetDataProvider(&provider); }
  CViewObject* GetLinkedMainView() override { return linked; }
  int PassStockToLinkedView(const StockRecord* pRecord) override {
    passed.push_back(pRecord);
    return 1;
  }
  ListProvider provider;
  CViewObject* linked = nullptr;
  std::vector<const StockRecord*> passed;
};

// The kind selects what the page lists: 0x300 a code list, 0x200 a block and 0x100 a market
// category. The code is the same in each case, as the market type is what varies.
PageParams Page(int kind, WORD market, const char* name) {
  PageParams p{};
  p.type = 114;
  p.selector = kind;
  p.stock.Set(market, "600000");
  p.SetName(name);
  return p;
}

// A 0x0202 answer of the pane's own request: one packed record (key, latest price) per entry.
struct PackedAnswer {
  std::vector<BYTE> bytes;
  PackedAnswer(const CCutStarField& pane, const std::vector<std::pair<StockKey, INT32>>& rows) {
    // The fixed part is 28 bytes. With mask 0x8 each row adds an 8-byte key and a 4-byte price, so
    // three rows make 28 + 36 = 64 bytes.
    bytes.assign(28, 0);
    const WORD type = 0x0202;
    std::memcpy(bytes.data(), &type, 2);
    // The pane compares this byte with its own request, so an answer must be built after the
    // request it is meant for.
    bytes[2] = NextPacketSequence(0);
    const INT32 requester = (INT32)pane.GetId();
    std::memcpy(bytes.data() + 4, &requester, 4);
    const DWORD mask = 0x8;
    std::memcpy(bytes.data() + 16, &mask, 4);
    for (const auto& [key, last] : rows) {
      const BYTE* k = reinterpret_cast<const BYTE*>(&key);
      bytes.insert(bytes.end(), k, k + 8);
      const BYTE* v = reinterpret_cast<const BYTE*>(&last);
      bytes.insert(bytes.end(), v, v + 4);
    }
    // Only the records count here, not the fixed part, so the length is filled in once all rows
    // are appended.
    const INT32 length = (INT32)bytes.size() - 28;
    std::memcpy(bytes.data() + 24, &length, 4);
  }
  void Deliver(CCutStarField& pane) {
    CommNotify n{};
    n.code = COMM_COMPLETE;
    n.data = bytes.data();
    // Equal counts present the packet as received in full. The notification borrows the bytes for
    // the duration of the call.
    n.done = n.total = (DWORD)bytes.size();
    pane.OnAnswer(&n, nullptr);
  }
};

StockKey Key(WORD type, const char* code) {
  StockKey key{};
  key.Set(type, code);
  return key;
}

class StarFieldTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetProfile();
    // The order matters: the code-list request is expected to carry the keys in the provider's
    // order.
    for (const char* code : {"600000", "600001", "600002"}) view.provider.records.push_back(StarMarkets::Find(0x1101, code));
  }
  // X the latest price, Y the change: both follow the latest prices of the answers.
  std::unique_ptr<CCutStarField> MakePane(LPCSTR x = "10049", LPCSTR y = "10057") {
    // The fields are written before the pane is created, because it has them as soon as it is
    // constructed.
    SetProfile(kSectionX, "Current", x);
    SetProfile(kSectionY, "Current", y);
    auto pane = std::make_unique<CCutStarField>(&view, nullptr, 0x3000);
    const PageParams page = Page(0x300, 0x1101, "MINE");
    pane->LoadPage(&page);
    const CRect rc(0, 0, 600, 400);
    pane->SetRect(&rc, nullptr);
    return pane;
  }
  // Declared before the view, so the records its provider points at outlive it.
  StarMarkets markets;
  StarView view;
};

TEST_F(StarFieldTest, RequestOfACodeListABlockAndACategory) {
  auto pane = MakePane();
  struct Case {
    int kind;
    WORD market;
    int length;
    SHORT count;
    WORD listKind, listCount;
  } cases[] = {
      {0x300, 0x1101, 3 * 8 + 44, 1, 0x800, 3},
      {0x200, 0x1101, 468, 56, 0x400, 44},
      {0x100, 0x1141, 44, 3, (0x1141 & 0xBF) | 0x1300, 0},
  };
  // A code list takes 32 bytes, 8 per key and 12 zeros: 68 for three keys. The block and category
  // requests have set lengths, and their counts are the 8-byte units after the first 20 bytes:
  // (468 - 20) / 8 = 56 and (44 - 20) / 8 = 3. For the category, 0x1141 & 0xBF leaves 0x01, which
  // makes the list kind 0x1301.
  for (const Case& c : cases) {
    const PageParams page = Page(c.kind, c.market, "BLOCKNAME");
    pane->LoadPage(&page);
    int length = 0;
    BYTE* p = pane->BuildStarRequest(9, &length);
    ASSERT_NE(nullptr, p) << c.kind;
    ASSERT_EQ(c.length, length) << c.kind;
    // The values are copied out, since a cast pointer into the byte buffer would break the
    // aliasing rules.
    auto at16 = [p](int n) { WORD v; std::memcpy(&v, p + n, 2); return v; };
    auto at32 = [p](int n) { DWORD v; std::memcpy(&v, p + n, 4); return v; };
    EXPECT_EQ(0x0202, at16(0));
    EXPECT_EQ(9, p[2]);
    EXPECT_EQ(pane->GetId(), at32(4));
    EXPECT_EQ(c.count, (SHORT)at16(16)) << c.kind;
    EXPECT_TRUE(at32(20) & 0x8) << "the latest price is always asked for";
    EXPECT_EQ(c.listKind, at16(28)) << c.kind;
    EXPECT_EQ(c.listCount, at16(30)) << c.kind;
    if (c.kind == 0x300) {
      for (int i = 0; i < 3; ++i) EXPECT_EQ(0, std::memcmp(p + 32 + 8 * i, &view.provider.records[i]->m_Key, 8));
      for (int i = 32 + 24; i < length; ++i) EXPECT_EQ(0, p[i]) << "the stated size ends in zeros";
    } else if (c.kind == 0x200) {
      EXPECT_EQ(0u, at32(32));
      EXPECT_STREQ("BLOCKNAME", reinterpret_cast<const char*>(p + 36));
    } else {
      EXPECT_EQ(0, std::memcmp(p + 32, &page.stock, 8));
    }
    // The caller owns the packet that BuildStarRequest returns and has to give it back through
    // this function.
    FreeRequestPacket(p);
  }
  // Two finance columns need no server data: no request, stars from the records alone.
  auto plain = MakePane("11157", "11151");
  int length = 0;
  EXPECT_EQ(nullptr, plain->BuildStarRequest(1, &length));
}

TEST_F(StarFieldTest, FreshProfileGetsTheDefaultListsAndAFilledSectionIsKept) {
  // MakePane is not used here: it would write a Current entry into both sections, and they would
  // no longer be empty.
  auto pane = std::make_unique<CCutStarField>(&view, nullptr, 0);
  int x = 0, y = 0;
  pane->GetFields(&x, &y);
  EXPECT_EQ(11157, x);
  EXPECT_EQ(10049, y);
  EXPECT_EQ("11182", Profile(kSectionX, "29195"));
  EXPECT_EQ("11182", Profile(kSectionX, "29196"));
  EXPECT_EQ("11151", Profile(kSectionX, "29190"));
  EXPECT_EQ("10072", Profile(kSectionY, "29220"));

  ResetProfile();
  // Two entries are enough for the section to count as filled. It is not topped up, so 29192 stays
  // empty below.
  SetProfile(kSectionX, "29190", "10050");
  SetProfile(kSectionX, "29191", "10051");
  EXPECT_EQ(10, WriteDefaultStarItems()) << "only the empty Y section is filled";
  EXPECT_EQ("10050", Profile(kSectionX, "29190"));
  EXPECT_EQ("", Profile(kSectionX, "29192"));
}

TEST_F(StarFieldTest, AnswerMakesOneStarPerStockSortedByX) {
  auto pane = MakePane();
  // The prices arrive as 90, 110, 100, so the ascending order checked below can only come from the
  // pane's sorting.
  PackedAnswer answer(*pane, {{Key(0x1101, "600002"), 90},
                              {Key(0x110E, "500001"), 500},  // a fund: no star
                              {Key(0x1101, "600000"), 110},
                              {Key(0x1101, "600001"), 100}});
  answer.Deliver(*pane);
  int n = 0;
  const StarRecord* stars = pane->GetStars(&n);
  ASSERT_EQ(3, n);
  // Answers carry whole numbers; dividing by the price unit gives the value that is plotted.
  const double u = GetPriceUnit(view.provider.records[0]);
  EXPECT_DOUBLE_EQ(90 / u, stars[0].x.value);
  EXPECT_DOUBLE_EQ(100 / u, stars[1].x.value);
  EXPECT_DOUBLE_EQ(110 / u, stars[2].x.value);
  // The trend is 1 below the previous close of 100, 2 when equal to it and 0 above it.
  EXPECT_EQ(1, stars[0].trend);  // below the previous close
  EXPECT_EQ(2, stars[1].trend);
  EXPECT_EQ(0, stars[2].trend);
  const StarRanges& r = pane->GetFigure()->GetRanges();
  EXPECT_DOUBLE_EQ(90 / u, r.xMin) << "no star at 0 pulls the range down";
  EXPECT_EQ(3, (int)pane->GetSecurities().GetSize());

  // An answer to an older request is not taken.
  PackedAnswer stale(*pane, {{Key(0x1101, "600000"), 120}});
  // The cast wraps the sequence number at 255 as the byte in the packet does. If this answer were
  // taken, its single row would replace the three stars.
  stale.bytes[2] = BYTE(NextPacketSequence(0) + 1);
  stale.Deliver(*pane);
  EXPECT_DOUBLE_EQ(110 / u, pane->GetStars(&n)[2].x.value);
}

TEST_F(StarFieldTest, EqualXKeepTheAnswersOrderAndEachAnswerReplacesEveryStar) {
  auto pane = MakePane();
  PackedAnswer answer(*pane, {{Key(0x1101, "600002"), 100}, {Key(0x1101, "600000"), 90}, {Key(0x1101, "600001"), 100}});
  answer.Deliver(*pane);
  int n = 0;
  const StarRecord* stars = pane->GetStars(&n);
  ASSERT_EQ(3, n);
  // The price 90 comes first. The two stars at 100 stay as they arrived, 600002 before 600001,
  // which neither a sort by code nor an unstable sort would guarantee.
  const char* order[3] = {"600000", "600002", "600001"};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(CString(order[i]), stars[i].stock->m_Key.GetCode()) << i;

  PackedAnswer fewer(*pane, {{Key(0x1101, "600001"), 80}});
  fewer.Deliver(*pane);
  // Fetched again, because the new answer rebuilt the stars and the earlier pointer may no longer
  // be valid.
  stars = pane->GetStars(&n);
  ASSERT_EQ(1, n);
  EXPECT_EQ(CString("600001"), stars[0].stock->m_Key.GetCode());
  EXPECT_DOUBLE_EQ(80 / (double)GetPriceUnit(stars[0].stock), stars[0].x.value);
  EXPECT_EQ(1, (int)pane->GetSecurities().GetSize());
}

TEST_F(StarFieldTest, EqualValuesAreSeparatedByOne) {
  auto pane = MakePane();
  PackedAnswer answer(*pane, {{Key(0x1101, "600000"), 100}, {Key(0x1101, "600001"), 100}});
  answer.Deliver(*pane);
  const StarRanges& r = pane->GetFigure()->GetRanges();
  const double u = GetPriceUnit(view.provider.records[0]);
  EXPECT_DOUBLE_EQ(100 / u, r.xMin);
  // Equal values would give a range of no width and nothing to scale by, so the upper end is moved
  // up by one on both axes.
  EXPECT_DOUBLE_EQ(100 / u + 1, r.xMax);
  EXPECT_DOUBLE_EQ(r.yMin + 1, r.yMax);
}

TEST_F(StarFieldTest, ChangeBeyondTheLimitSitsOnTheEdgeAndIsFoundThere) {
  auto pane = MakePane();
  PackedAnswer answer(*pane, {{Key(0x1101, "600000"), 115},  // +15 %
                              {Key(0x1101, "600001"), 100},
                              {Key(0x1101, "600002"), 98}});
  answer.Deliver(*pane);
  CDrawTStarField* figure = pane->GetFigure();
  const StarRanges& r = figure->GetRanges();
  // The axis ends at 11.1 although the star's change is 15. The star keeps its true value, and
  // only its drawn position is held at the edge.
  EXPECT_DOUBLE_EQ(11.1, r.yMax);
  const CRect plot = figure->GetPlotArea();
  int n = 0;
  const StarRecord* stars = pane->GetStars(&n);
  // Sorted by X the prices are 98, 100 and 115, so the star beyond the limit is the last.
  const StarRecord& high = stars[2];
  ASSERT_DOUBLE_EQ(15.0, high.y.value);
  const POINT pt = StarValueToPoint(r, plot, high.x.value, high.y.value);
  EXPECT_EQ(plot.top, pt.y);
  // A click just inside the top edge above the star collects it.
  const CPoint click(pt.x, plot.top + 9);
  // The search has to use the held position, too: by its true value the star would lie far above
  // the plot and the click would miss it. The result is an index into the stars sorted by X.
  EXPECT_EQ(2, figure->NearestStar(click));
  CString title, text, xs, ys;
  figure->GetStarTip(&title, &text, &xs, &ys, click);
  EXPECT_NE(-1, text.Find("600000"));
}

TEST(StarFieldGeometryTest, InvalidMarkersDoNotPullTheRangesAndEqualDistancesTakeTheFirst) {
  std::vector<StarRecord> stars(3);
  stars[0].x.value = 1, stars[0].y.value = 1;
  stars[1].x.value = 3, stars[1].y.value = 1;
  stars[2].x.value = 2, stars[2].y.value = 2147483647.0;  // no value
  std::swap(stars[1], stars[2]);                          // sorted by X
  // Y has only the value 1 among the valid stars, so its range becomes 1 to 2; counting the marker
  // would stretch it to 2147483647.
  const StarRanges r = ComputeStarRanges(stars.data(), 3, 10049, 10049, 2);
  EXPECT_DOUBLE_EQ(1, r.xMin);
  EXPECT_DOUBLE_EQ(3, r.xMax);
  EXPECT_DOUBLE_EQ(1, r.yMin);
  EXPECT_DOUBLE_EQ(2, r.yMax);
  // A small plot: 8 pixels are a whole value step, so both stars are near the middle point,
  // one unit away on either side.
  const CRect plot(0, 0, 24, 24);
  double x = 0, y = 0;
  // The numbers fit a scale set in by 8 pixels on each side, from 8 to 16: x is 1 + 2 * (12 - 8) /
  // 8 = 2, and y at 16 is the lower end, 1.
  StarPointToValue(r, plot, CPoint(12, 16), &x, &y);
  EXPECT_DOUBLE_EQ(2.0, x);
  EXPECT_DOUBLE_EQ(1.0, y);
  // The star without a value has X 2, right at the point, yet it is not among the two found. The
  // others are equally far away, and the lower index wins.
  EXPECT_EQ(2u, FindStarsNear(stars.data(), 3, r, plot, CPoint(12, 16), 10049, 10049).size());
  EXPECT_EQ(0, FindNearestStar(stars.data(), 3, r, plot, CPoint(12, 16), 10049, 10049));
}

TEST_F(StarFieldTest, ShiftArrowsMoveByEightyAndStopInsideThePlot) {
  auto pane = MakePane();
  PackedAnswer answer(*pane, {{Key(0x1101, "600000"), 100}, {Key(0x1101, "600001"), 110}});
  answer.Deliver(*pane);
  const CRect plot = pane->GetFigure()->GetPlotArea();
  pane->MoveCrossHair(plot.CenterPoint());
  BYTE keys[256] = {};
  // The high bit marks a key as held down in the table that SetKeyboardState installs for the
  // thread.
  keys[VK_SHIFT] = 0x80;
  ::SetKeyboardState(keys);
  EXPECT_EQ(1, pane->OnKeyDown(VK_LEFT, 1, 0));
  EXPECT_EQ(plot.CenterPoint().x - 80, pane->GetCrossPoint().x);
  // Twenty steps of 80 are 1600 pixels, far more than the pane's 600, so the cross-hair must have
  // met its limit 8 pixels inside the plot.
  for (int i = 0; i < 20; ++i) pane->OnKeyDown(VK_LEFT, 1, 0);
  EXPECT_EQ(plot.left + 8, pane->GetCrossPoint().x);
  for (int i = 0; i < 20; ++i) pane->OnKeyDown(VK_DOWN, 1, 0);
  EXPECT_EQ(plot.bottom - 8, pane->GetCrossPoint().y);
  // Without Shift a step is one pixel. Releasing it also keeps the held key from reaching later
  // tests.
  keys[VK_SHIFT] = 0;
  ::SetKeyboardState(keys);
  pane->OnKeyDown(VK_UP, 1, 0);
  EXPECT_EQ(plot.bottom - 9, pane->GetCrossPoint().y);
  pane->OnKeyDown(VK_END, 1, 0);
  EXPECT_EQ(plot.right - 8, pane->GetCrossPoint().x);
  EXPECT_FALSE(pane->GetXReadout().IsEmpty());
}

TEST_F(StarFieldTest, TextExportOfABlockOfThree) {
  auto pane = MakePane();
  const std::string path = Installation::Path("stars.txt");
  PackedAnswer answer(*pane, {{Key(0x1101, "600000"), 100},
                              {Key(0x1101, "600001"), 105},
                              {Key(0x1101, "600002"), 90}});
  answer.Deliver(*pane);
  ASSERT_EQ(1, pane->ExportToFile(path.c_str(), 1, 0));
  // Binary mode keeps the \r\n line ends as they were written, so the searches below can match
  // them.
  std::ifstream f(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(f)), {});
  EXPECT_NE(std::string::npos, text.find("MINE; \xD7\xDC:3\xB8\xF6\r\n"));  // 总:3个
  const double u = GetPriceUnit(view.provider.records[0]);
  const struct {
    const char* code;
    double x, y;
  } lines[] = {{"600000", 100 / u, 0}, {"600001", 105 / u, 5}, {"600002", 90 / u, -10}};
  // Each line holds code, name, X and Y; the name equals the code in these markets. Y is the
  // change in percent, for example (105 - 100) / 100 = 5. The lines are searched for one by one,
  // so their order is not checked.
  for (const auto& l : lines) {
    CString line;
    line.Format("%s\t%s\t%.2f\t%.2f\r\n", l.code, l.code, l.x, l.y);
    EXPECT_NE(std::string::npos, text.find((LPCSTR)line)) << l.code;
  }
}

// The page of type 114 that the view's page factory shows asks for its stars at once: the
// view's refresh leaves a chart page's requests to the page, and without the request the
// page stays empty.
TEST_F(StarFieldTest, TheShownStarFieldAsksForItsStars) {
  std::vector<std::vector<BYTE>> sent;
  SetRequestPacketSender([&](const void* p, int n, int, int) {
    // The bytes are copied, as the packet is only lent to the sender for the call.
    sent.emplace_back(static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + n);
    return 1;
  });
  SetProfile(kSectionX, "Current", "10049");
  SetProfile(kSectionY, "Current", "10057");
  const PageParams page = Page(0x100, 0x1101, "");
  view.SetPageParams(&page);
  view.InstallStarField(StarMarkets::Find(0x1101, "600000"), 0);
  // The sender refers to the local list, so it is removed before an assertion can leave the test.
  SetRequestPacketSender(nullptr);
  ASSERT_TRUE(dynamic_cast<CCutStarField*>(view.GetCurrentPage()));
  EXPECT_FALSE(sent.empty()) << "the shown star field sent no request";
  view.ClearObjects(TRUE);
  view.ReleasePages();
}

}  // namespace

TEST_F(StarFieldTest, AChosenStarGoesToTheLinkedChartWhichAsksForIt) {
  RecordingView main;
  LinkedChartPage chart;
  main.SetCurrentPage(&chart);
  view.linked = &main;
  auto pane = MakePane();
  PackedAnswer answer(*pane, {{Key(0x1101, "600000"), 110}, {Key(0x1101, "600001"), 100}, {Key(0x1101, "600002"), 90}});
  answer.Deliver(*pane);
  // Loading the page and taking the answer may already have passed on a security or asked for
  // data; clearing both lists leaves the effects of the notifications alone.
  view.passed.clear();
  chart.options.clear();

  // A security named by a notification of kind 13.
  StockRecord* second = StarMarkets::Find(0x1101, "600001");
  ASSERT_EQ(1, pane->OnNotify(13, (LPARAM)second));
  ASSERT_EQ(1u, view.passed.size());
  EXPECT_EQ(second, view.passed[0]);
  EXPECT_EQ(std::vector<int>{40000}, chart.options) << "the linked chart builds its request for the security";
  int n = 0;
  const StarRecord* stars = pane->GetStars(&n);
  // Flag 0x100 marks the chosen star, and the comparison also requires that no other star has it.
  for (int i = 0; i < n; ++i) EXPECT_EQ(stars[i].stock == second, (stars[i].flags & 0x100) != 0) << i;

  // Without a page in the linked view, or without a linked view, nothing is asked for.
  main.SetCurrentPage(nullptr);
  pane->OnNotify(13, (LPARAM)StarMarkets::Find(0x1101, "600002"));
  view.linked = nullptr;
  pane->OnNotify(13, (LPARAM)second);
  // One call for each notification: the second share, the third, and the second again. The chart's
  // count stays at one, from the first.
  EXPECT_EQ(3u, view.passed.size()) << "the view is told every time";
  EXPECT_EQ(1u, chart.options.size());
}
