// The K-line data of the technical-analysis page: request counts, answers merged into the raw
// records, the live last bar, runs, the layout of the bands and the default bands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "charts/techchart/CutTechAnalysis.h"
#include "chartlib/panes/FigureDataRecord.h"
#include "charts/techchart/FigureGroup.h"
#include "charts/techchart/DrawTechKLine.h"
#include "charts/techchart/FigurePainter.h"
#include "charts/techchart/TechAnalysisObj.h"
#include "charts/techchart/TechCalendar.h"
#include "platform/afx/app/WinApp.h"
#include "chartlib/data/PageFrame.h"
#include "chartlib/data/RealTimeDataSize.h"
#include "chartlib/data/RequestDispatcher.h"
#include "core/connections/QevComm.h"
#include "core/info/InfoProvider.h"
#include "core/info/InfoRequest.h"
#include "core/base/Paths.h"
#include "platform/sys/settings/Profile.h"
#include "core/securities/StockManager.h"
#include "core/tables/ExRightsData.h"
#include "core/tables/KLineRecord.h"
#include "datastore/files/KLineFileCheck.h"
#include "datastore/files/SaveAfterCloseData.h"
#include "datastore/files/KLineTime.h"
#include "datastore/local/KLineRequest.h"
#include "formula/values/AllocHooks.h"
#include "formula/values/FormulaLineData.h"
#include "formula/values/KPDataSource.h"
#include "tests/chartlib/ChartTestUtil.h"
#include "tests/core/TestUtil.h"
#include "tests/chartlib_panes/PanesTestUtil.h"
#include "tests/techchart/PageFormulas.h"

namespace klinedatatests {

struct Bar {
  DWORD date;
  INT32 close;
  INT32 volume = 100;
};

// A day page of 600000 without default bands (an empty band list), laid out 400 x 300.
struct Page {
  panestest::RecordingView view;
  StockRecord stock;
  CCutTechAnalysis* page;
  explicit Page(WORD type = 0x1101, int period = 6) {
    stock = panestest::Stock(type, "600000", "X");
    CStringArray none;
    page = new CCutTechAnalysis(&view, &stock, &none, period, 0, 4, 0);
    page->AttachToView(&view, 1);
  }
  ~Page() { delete page; }
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  // An answer of the type with the records, its count field `announced` (-1: the true count).
  std::vector<BYTE> Answer(WORD type, const std::vector<Bar>& bars, int announced = INT32_MIN, INT32 total = 0) const {
    const size_t first = type == TECH_ANS_KLINE_TOTAL ? 24 : 20;
    std::vector<BYTE> p(first + 32 * bars.size(), 0);
    std::memcpy(p.data(), &type, 2);
    const INT32 me = (INT32)page->GetId();
    std::memcpy(p.data() + 4, &me, 4);
    std::memcpy(p.data() + 8, &stock.m_Key, 8);
    const INT32 count = announced == INT32_MIN ? (INT32)bars.size() : announced;
    std::memcpy(p.data() + 16, &count, 4);
    if (type == TECH_ANS_KLINE_TOTAL) std::memcpy(p.data() + 20, &total, 4);
    for (size_t i = 0; i < bars.size(); ++i) {
      const INT32 f[8] = {(INT32)bars[i].date, bars[i].close, bars[i].close + 5, bars[i].close - 5, bars[i].close,
                          1000, bars[i].volume, 0};
      std::memcpy(p.data() + first + 32 * i, f, 32);
    }
    return p;
  }
  // The answer as it comes over the connection of `handle`.
  void Deliver(const std::vector<BYTE>& packet, QEVHANDLE handle = nullptr) const {
    CommNotify n{};
    n.code = COMM_COMPLETE;
    n.handle = handle;
    n.data = packet.data();
    n.done = n.total = (DWORD)packet.size();
    page->OnAnswer(&n, nullptr);
  }
  // The main security's records as received and merged (raw), or as shown.
  std::vector<KLineRecord> Records(bool raw) const {
    FigureDataRecord* r = page->GetRecord(0);
    std::vector<KLineRecord> out;
    if (const KLineRecord* p = raw ? r->LockRawKLines() : r->LockKLines())
      out.assign(p, p + (raw ? r->GetRawCount() : r->GetCount()));
    raw ? r->UnlockRawKLines() : r->UnlockKLines();
    return out;
  }
  std::vector<KLineRecord> Raw() const { return Records(true); }
  std::vector<KLineRecord> Shown() const { return Records(false); }
  std::vector<DWORD> RawDates() const {
    std::vector<DWORD> out;
    for (const KLineRecord& r : Raw()) out.push_back(r.m_dwTime);
    return out;
  }
};

TEST(KLineRequest, CountIsBarsTimesUnitsWithAFloorAndACap) {
  const struct {
    int bars, units, expected;
  } cases[] = {
      {120, 3, 360},     // 15 minutes
      {20, 3, 240},      // a short need asks for 80 bars
      {1000, 36, 32000}, // 180 minutes past 15 bits
      {1821, 36, 32000}, // would wrap to 20 in 16 bits
      {200, 1, 200},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, KLineRequestCount(c.bars, c.units)) << c.bars << " x " << c.units;
}

TEST(KLineRequest, TheRequestCarriesThePeriodPartAndTheReceivedCount) {
  Page t(0x1101, 3);
  t.page->SetShownRange(0, 120);
  int size = 0;
  BYTE* packet = t.page->BuildKLineRequest(t.stock.m_Key, 7, TRUE, &size);
  ASSERT_NE(nullptr, packet);
  ASSERT_EQ(44, size);
  LocalKLineRequest r;
  ASSERT_TRUE(ReadLocalKLineRequest(packet, 44, r));
  FreeRequestPacket(packet);
  EXPECT_EQ(0x0402, r.m_Header.m_wType);
  EXPECT_EQ(7, r.m_Header.m_cSequence);
  EXPECT_EQ(3, r.m_KLine.m_nPeriod);
  EXPECT_EQ(48, r.m_KLine.m_wDataType);
  EXPECT_GE(r.m_KLine.m_wCount, 360);
  EXPECT_EQ(0u, r.m_KLine.m_dwReserved);
  EXPECT_TRUE(r.m_KLine.m_Key == t.stock.m_Key);
}

TEST(KLineAnswer, DayAnswersDropAnUnfinishedLastRecord) {
  const struct {
    const char* what;
    WORD market;
    std::vector<Bar> bars;
    std::vector<DWORD> kept;
  } cases[] = {
      {"a duplicate last day keeps the first", 0x1101, {{20240304, 10}, {20240305, 11}, {20240305, 12}},
       {20240304, 20240305}},
      {"a Sunday", 0x1101, {{20240307, 10}, {20240308, 11}, {20240310, 12}}, {20240307, 20240308}},
      {"a Saturday", 0x1101, {{20240308, 11}, {20240309, 12}}, {20240308}},
      // 0x5900 dates move a day on: Sunday's record becomes a Monday without volume.
      {"0x5900 Monday without volume", 0x5900, {{20240307, 10}, {20240310, 12, 0}}, {20240308}},
      {"0x5900 Monday with volume", 0x5900, {{20240307, 10}, {20240310, 12}}, {20240308, 20240311}},
      {"a weekday stays", 0x1101, {{20240304, 10}, {20240305, 11}}, {20240304, 20240305}},
  };
  for (const auto& c : cases) {
    Page t(c.market);
    t.Deliver(t.Answer(TECH_ANS_KLINE, c.bars));
    EXPECT_EQ(c.kept, t.RawDates()) << c.what;
  }
}

TEST(KLineAnswer, RecordsMergeByDateAndALocalRecordNeverReplaces) {
  Page t;
  t.Deliver(t.Answer(TECH_ANS_KLINE, {{20240304, 10}, {20240305, 11}, {20240306, 12}}));
  ASSERT_EQ(3u, t.Raw().size());
  // A local answer of an existing date and a new one: the date held keeps its record.
  std::vector<BYTE> local = t.Answer(TECH_ANS_KLINE, {{20240305, 99}, {20240301, 9}});
  ASSERT_EQ(1, t.page->TakeKLinePacket(local.data(), (int)local.size(), TRUE));
  auto raw = t.Raw();
  ASSERT_EQ(4u, raw.size());
  EXPECT_EQ(20240301u, raw[0].m_dwTime);
  EXPECT_EQ(TECH_FLAG_LOCAL, raw[0].m_wFlags & TECH_FLAG_LOCAL);
  EXPECT_EQ(11, raw[2].m_lClose);
  // A server record of a held date replaces it; invalid prices never enter.
  t.Deliver(t.Answer(TECH_ANS_KLINE, {{20240305, 21}, {20240302, 0}}));
  raw = t.Raw();
  ASSERT_EQ(4u, raw.size());
  EXPECT_EQ(21, raw[2].m_lClose);
  // The shown bars follow the raw ones.
  EXPECT_EQ(4, t.page->GetRecord(0)->GetCount());
}

// A page frame that tells the local store's answers by their connection handle, as the
// program's frame does; nothing else of it is used.
class LocalStoreFrame : public CPageFrame {
 public:
  static QEVHANDLE LocalHandle() { return reinterpret_cast<QEVHANDLE>(static_cast<intptr_t>(0x51)); }
  BOOL IsLocalAnswer(const CommNotify* pNotify) override { return pNotify && pNotify->handle == LocalHandle(); }
  IPageView* GetCurrentPageView() override { return nullptr; }
  CWnd* GetCurrentView() override { return nullptr; }
  StockRecord* GetCurrentStock() override { return nullptr; }
  int GetTemplateId() const override { return 0; }
  void SetActiveView(CView*, BOOL) override {}
  void SetActiveViewQuiet(CView*) override {}
  CWnd* GetFocusView() const override { return nullptr; }
  void SetFocusView(CWnd*) override {}
  BOOL IsSplitFrame() override { return FALSE; }
  void RefreshPageData() override {}
  BOOL OnMainCommand(UINT) override { return FALSE; }
  CPageFrame* OpenPageWithStock(LPCSTR, const StockKey*) override { return nullptr; }
  BOOL AppendPageSplitMenu(CMenu*, CWnd*, BOOL) override { return FALSE; }
  CPtrArray* GetFrameViews() const override { return nullptr; }
  int GetPageGroup() const override { return 0; }
  BOOL WritePageValue(LPCSTR, LPCSTR) override { return FALSE; }
  int ReadPageList(LPCSTR, CStringArray&) override { return 0; }
  void OpenWebLink(const CString&, const CString&, const CString&) override {}
};

// The local store's answer holds the security's file as it is: none of a server's last-record
// rules, no count of records received from a server, no writing back. The server's answer
// then writes the file back with every day of both, the page's own mark left out.
TEST(KLineAnswer, TheLocalStoresAnswerKeepsEveryDayOfTheFile) {
  Page t;
  LocalStoreFrame frame;
  t.view.SetDataProvider(&frame);
  KLineRequestPart part{};
  part.m_nPeriod = 1;
  part.m_wDataType = KLINE_DATA_DAY;
  part.m_Key = t.stock.m_Key;
  const CString path = GetKLinePartFilePath(part);
  ::DeleteFile(path);
  // The file's last day is a Saturday (a day the page kept from the live quotes).
  t.Deliver(t.Answer(TECH_ANS_KLINE, {{20240301, 9}, {20240304, 10}, {20240309, 13}}), LocalStoreFrame::LocalHandle());
  EXPECT_EQ((std::vector<DWORD>{20240301, 20240304, 20240309}), t.RawDates());
  for (const KLineRecord& r : t.Raw()) EXPECT_EQ(TECH_FLAG_LOCAL, r.m_wFlags & TECH_FLAG_LOCAL) << r.m_dwTime;
  EXPECT_EQ(0, t.page->GetReceivedCount());
  std::vector<KLineRecord> file;
  EXPECT_FALSE(ReadSoundKLineFile(path, file)) << "the local answer was written back";

  // The server's Saturday record is its unfinished last one; the file's stays.
  t.Deliver(t.Answer(TECH_ANS_KLINE_TOTAL, {{20240304, 20}, {20240305, 21}, {20240309, 22}}, INT32_MIN, 3));
  EXPECT_EQ((std::vector<DWORD>{20240301, 20240304, 20240305, 20240309}), t.RawDates());
  EXPECT_EQ(3, t.page->GetReceivedCount());
  ASSERT_TRUE(ReadSoundKLineFile(path, file));
  std::vector<DWORD> dates;
  for (const KLineRecord& r : file) {
    dates.push_back(r.m_dwTime);
    EXPECT_EQ(0, r.m_wFlags & TECH_FLAG_LOCAL) << r.m_dwTime;
  }
  EXPECT_EQ(t.RawDates(), dates);
  EXPECT_EQ(20, file[1].m_lClose);  // the server's record of a day both hold
  t.view.SetDataProvider(nullptr);
  ::DeleteFile(path);
}

// With 自动从本地盘读取数据 off the local store does not answer: the page holds only the server's
// days, and writing them back keeps the days only the file held.
TEST(KLineAnswer, TheServersAnswerWrittenBackKeepsTheFilesOlderDays) {
  Page t;
  KLineRequestPart part{};
  part.m_nPeriod = 1;
  part.m_wDataType = KLINE_DATA_DAY;
  part.m_Key = t.stock.m_Key;
  const CString path = GetKLinePartFilePath(part);
  std::vector<KLineRecord> older(3);
  const DWORD olderDates[] = {19950103, 19950104, 20240304};
  for (size_t i = 0; i < older.size(); ++i) older[i] = KLineRecord{olderDates[i], 5, 6, 4, 5, 100, 0, 0, 0, 0, 0};
  ASSERT_EQ(1, SaveAfterCloseData(&part, older.data(), 3));
  t.Deliver(t.Answer(TECH_ANS_KLINE_TOTAL, {{20240304, 20}, {20240305, 21}, {20240306, 22}}, INT32_MIN, 3));
  std::vector<KLineRecord> file;
  ASSERT_TRUE(ReadSoundKLineFile(path, file));
  std::vector<DWORD> dates;
  for (const KLineRecord& r : file) dates.push_back(r.m_dwTime);
  EXPECT_EQ((std::vector<DWORD>{19950103, 19950104, 20240304, 20240305, 20240306}), dates);
  ASSERT_EQ(5u, file.size());
  EXPECT_EQ(20, file[2].m_lClose);  // the server's record of a day both hold
  ::DeleteFile(path);
}

// The dates a server gives the 0x5900 contracts move a day on once, as they arrive: the file's
// records, read again each time the page opens, keep theirs.
TEST(KLineAnswer, TheLocalStoresDaysOf0x5900KeepTheirDates) {
  Page t(0x5900);
  LocalStoreFrame frame;
  t.view.SetDataProvider(&frame);
  t.Deliver(t.Answer(TECH_ANS_KLINE, {{20240304, 10}, {20240305, 11}}), LocalStoreFrame::LocalHandle());
  EXPECT_EQ((std::vector<DWORD>{20240304, 20240305}), t.RawDates());
  t.view.SetDataProvider(nullptr);
}

TEST(KLineAnswer, RecordsOutOfOrderAfterABarWithoutPricesAreSortedWhole) {
  Page t;
  // The bar without prices goes before the record out of order shows.
  t.Deliver(t.Answer(TECH_ANS_KLINE, {{20240304, 0}, {20240305, 11}, {20240301, 10}, {20240305, 12}}));
  EXPECT_EQ((std::vector<DWORD>{20240301, 20240305}), t.RawDates());
  ASSERT_EQ(2u, t.Raw().size());
  EXPECT_EQ(10, t.Raw()[0].m_lClose);
  EXPECT_EQ(12, t.Raw()[1].m_lClose);
  EXPECT_EQ(2, t.page->GetRecord(0)->GetCount());
}

// Bars of n calendar days from the first: closes (the opens too) wander over `spread` above
// `base`, highs and lows `reach` away.
std::vector<KLineRecord> CalendarBars(DWORD dwFirst, int n, INT32 base, INT32 spread, INT32 reach) {
  std::vector<KLineRecord> bars;
  DWORD date = dwFirst;
  for (int i = 0; i < n; ++i, date = (DWORD)NextCalendarDay((int)date)) {
    KLineRecord r{};
    r.m_dwTime = date;
    r.m_lClose = r.m_lOpen = base + (i * 37) % spread;
    r.m_lHigh = r.m_lClose + reach;
    r.m_lLow = r.m_lClose - reach;
    r.m_lVolume = 500 + i;
    r.m_lAmount = 5000;
    bars.push_back(r);
  }
  return bars;
}

// The merge as one sorted sift: the held records and the new ones in date order (a date's held
// records first), bars without prices out, a date's later record in place of the earlier one
// unless it is the local store's.
std::vector<KLineRecord> SortedSift(std::vector<KLineRecord> all) {
  std::stable_sort(all.begin(), all.end(), [](const KLineRecord& a, const KLineRecord& b) { return a.m_dwTime < b.m_dwTime; });
  std::vector<KLineRecord> out;
  for (const KLineRecord& r : all) {
    if (r.m_lOpen <= 0 || r.m_lHigh <= 0 || r.m_lLow <= 0 || r.m_lClose <= 0) continue;
    if (!out.empty() && out.back().m_dwTime == r.m_dwTime) {
      if (!(r.m_wFlags & TECH_FLAG_LOCAL)) out.back() = r;
      continue;
    }
    out.push_back(r);
  }
  return out;
}

// Records that come clean (taken as they are), with a repeated date, a bar without prices or
// out of order, alone or over records held, at sizes around the order check's steps: the raw
// records are the sorted sift's, and the shown bars of a forward-adjusted day page are those
// records adjusted for the events and marked on the bars whose days hold one, the raw records
// left as they were. A recomputation from the raw records shows the same bars.
TEST(KLineAnswer, MergedAndShownBarsAreThoseOfOneSortedSift) {
  enum Shape { kClean, kOverlap, kRepeat, kRepeatLocal, kNoPrice, kBack };
  struct Case {
    Shape shape;
    int held, count;
  };
  std::vector<Case> cases;
  for (const int count : {1, 2, 64, 65, 300})
    for (const int held : {0, 40})
      for (const Shape shape : {kClean, kOverlap, kRepeat, kRepeatLocal, kNoPrice, kBack})
        if (count >= 2 || shape != kBack) cases.push_back({shape, held, count});
  const DWORD options = TechChartOptions();
  TechChartOptions() = (options | 0x40000) & ~0x80000u;
  for (const Case& c : cases) {
    Page t;
    LoadExRightData("");
    ExRightList* events = FindExRightList(&t.stock.m_Key);
    ASSERT_NE(nullptr, events);
    for (ExRightEntry* e : *events) delete e;
    events->clear();
    const std::vector<KLineRecord> days = CalendarBars(20200102, c.held + c.count, 10000, 900, 50);
    // An event before every bar, one on a bar's day and one on the last bar's.
    const float values[4] = {0.2f, 0, 0, 0.1f};
    for (const DWORD d : {20191201u, days[days.size() / 2].m_dwTime, days.back().m_dwTime})
      events->push_back(new ExRightEntry(MakeExRightEntry((INT32)d, values)));
    const std::vector<KLineRecord> held(days.begin(), days.begin() + c.held);
    std::vector<KLineRecord> incoming(days.begin() + std::max(0, c.held - (c.shape == kOverlap ? 3 : 0)), days.end());
    const size_t k = incoming.size() / 2;
    switch (c.shape) {
      case kOverlap:
        for (size_t i = 0; i < incoming.size(); ++i) {
          incoming[i].m_lClose += 7;
          if (i % 2) incoming[i].m_wFlags = TECH_FLAG_LOCAL;
        }
        break;
      case kRepeat:
      case kRepeatLocal: {
        KLineRecord again = incoming[k];
        again.m_lClose += 9;
        if (c.shape == kRepeatLocal) again.m_wFlags = TECH_FLAG_LOCAL;
        incoming.insert(incoming.begin() + (std::ptrdiff_t)k + 1, again);
        break;
      }
      case kNoPrice:
        incoming[k].m_lLow = 0;
        break;
      case kBack:
        std::swap(incoming[k], incoming[k - 1]);
        break;
      case kClean:
        break;
    }
    const std::string what = "shape " + std::to_string((int)c.shape) + ", " + std::to_string(c.held) + " held, " +
                             std::to_string(c.count) + " new";
    FigureDataRecord* main = t.page->GetRecord(0);
    if (!held.empty()) {
      ASSERT_EQ(1, t.page->MergeRecords(main, held.data(), (int)held.size(), TRUE)) << what;
    }
    ASSERT_EQ(1, t.page->MergeRecords(main, incoming.data(), (int)incoming.size(), TRUE)) << what;

    std::vector<KLineRecord> all = held;
    all.insert(all.end(), incoming.begin(), incoming.end());
    const std::vector<KLineRecord> raw = SortedSift(all);
    std::vector<KLineRecord> shown = raw;
    ApplyExRightsToRecords(shown.data(), (int)shown.size(), &t.stock.m_Key, EXRIGHT_FORWARD);
    for (size_t i = 0; i < shown.size(); ++i) {
      const DWORD dwFrom = i > 0 ? shown[i - 1].m_dwTime + 1 : shown[i].m_dwTime;
      for (const ExRightEntry* e : *events)
        if ((DWORD)e->m_nDate >= dwFrom && (DWORD)e->m_nDate <= shown[i].m_dwTime)
          shown[i].m_wFlags |= TECH_FLAG_EXRIGHTS | TECH_FLAG_MARKED;
    }
    auto same = [](const std::vector<KLineRecord>& a, const std::vector<KLineRecord>& b) {
      return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(KLineRecord)) == 0;
    };
    EXPECT_TRUE(same(raw, t.Raw())) << what;
    EXPECT_TRUE(same(shown, t.Shown())) << what;
    t.page->RecalculateData(main);
    EXPECT_TRUE(same(raw, t.Raw())) << what << ", recomputed";
    EXPECT_TRUE(same(shown, t.Shown())) << what << ", recomputed";
    FreeExRightData(TRUE);
  }
  TechChartOptions() = options;
}

TEST(KLineAnswer, TheRawLastBarGoesOnlyForTheAnswersBarOfItsDate) {
  Page t;
  t.Deliver(t.Answer(TECH_ANS_KLINE, {{20240304, 10}, {20240305, 11}}));
  // An answer without 03-05 (a gap in the server's data) keeps the raw last bar.
  t.Deliver(t.Answer(TECH_ANS_KLINE, {{20240301, 9}, {20240306, 12}}));
  EXPECT_EQ((std::vector<DWORD>{20240301, 20240304, 20240305, 20240306}), t.RawDates());
  // An answer that holds the last date goes in its place, a record without prices too.
  t.Deliver(t.Answer(TECH_ANS_KLINE, {{20240306, 0}, {20240307, 14}}));
  EXPECT_EQ((std::vector<DWORD>{20240301, 20240304, 20240305, 20240307}), t.RawDates());
}

TEST(KLineAnswer, CountsOfTheAnswersSteerTheNextRequest) {
  Page t;
  t.Deliver(t.Answer(TECH_ANS_KLINE, {{20240304, 10}, {20240305, 11}}));
  EXPECT_EQ(2, t.page->GetReceivedCount());
  t.Deliver(t.Answer(TECH_ANS_KLINE_TOTAL, {{20240301, 9}}, INT32_MIN, 40));
  EXPECT_EQ(40, t.page->GetReceivedCount());
  EXPECT_EQ(3u, t.Raw().size());
  EXPECT_GT(t.page->MoreHistoryCount(), 0);
  EXPECT_EQ(0, t.page->MoreHistoryCount());  // once until an answer comes
  // Nothing older: no more requests.
  std::vector<BYTE> none(20, 0);
  const WORD type = TECH_ANS_NO_OLDER;
  std::memcpy(none.data(), &type, 2);
  const INT32 me = (INT32)t.page->GetId();
  std::memcpy(none.data() + 4, &me, 4);
  std::memcpy(none.data() + 8, &t.stock.m_Key, 8);
  t.Deliver(none);
  EXPECT_EQ(-1, t.page->GetReceivedCount());
  EXPECT_EQ(0, t.page->MoreHistoryCount());
}

TEST(KLineAnswer, ACountBeyondThePacketTakesTheRecordsPresent) {
  Page t;
  std::vector<BYTE> p = t.Answer(TECH_ANS_KLINE, {{20240304, 10}, {20240305, 11}}, 5000);
  t.Deliver(p);
  EXPECT_EQ(2u, t.Raw().size());
  // A negative count takes nothing, and another page's answer is not taken.
  t.Deliver(t.Answer(TECH_ANS_KLINE, {{20240306, 12}}, -7));
  std::vector<BYTE> other = t.Answer(TECH_ANS_KLINE, {{20240307, 13}});
  const INT32 someoneElse = (INT32)t.page->GetId() + 1000;
  std::memcpy(other.data() + 4, &someoneElse, 4);
  t.Deliver(other);
  EXPECT_EQ(2u, t.Raw().size());
}

TEST(KLineAnswer, PackedMinuteDatesPast2To31SortUnsigned) {
  Page t(0x1101, 2);
  const DWORD a = PackKLineMinuteTime(2024, 3, 5, 9, 35), b = PackKLineMinuteTime(2024, 3, 5, 9, 40);
  ASSERT_GT(a, 0x80000000u);
  t.Deliver(t.Answer(TECH_ANS_KLINE, {{b, 11}}));
  t.Deliver(t.Answer(TECH_ANS_KLINE, {{a, 10}}));
  EXPECT_EQ((std::vector<DWORD>{a, b}), t.RawDates());
}

// An info block reaches the formula data of the main security's figures; the queue kinds of
// the report tables and a block longer than its packet do not.
TEST(KLineAnswer, InfoBlocksOfKinds1To99ReachTheMainFormulaData) {
  struct Case {
    WORD kind;
    INT32 announced;
    bool taken;
  } cases[] = {{7, 3, true}, {100, 3, false}, {8, 4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Page t;
    t.Deliver(t.Answer(TECH_ANS_KLINE, {{20240304, 10}, {20240305, 11}}));
    std::vector<BYTE> p(24 + 3, 0x5A);
    const WORD type = TECH_ANS_INFO_BLOCK;
    const INT32 me = (INT32)t.page->GetId();
    std::memcpy(p.data(), &type, 2);
    std::memcpy(p.data() + 4, &me, 4);
    std::memcpy(p.data() + 8, &t.stock.m_Key, 8);
    std::memcpy(p.data() + 16, &c.kind, 2);
    std::memcpy(p.data() + 20, &c.announced, 4);
    EXPECT_EQ(c.taken ? 1 : 0, t.page->TakeInfoBlock(p.data(), (int)p.size()));
    t.Deliver(p);
    CKPDataSource* source = t.page->GetMainFigure()->PrepareDataSource();
    ASSERT_NE(nullptr, source);
    const std::vector<BYTE>* block = source->GetRawBlock(c.kind);
    ASSERT_EQ(c.taken, block != nullptr);
    if (block) {
      EXPECT_EQ(std::vector<BYTE>(3, 0x5A), *block);
    }
  }
}

// An after-hours info list answer (0x0502) for the page's security with items of the dates.
std::vector<BYTE> InfoListAnswer(const Page& t, const std::vector<INT32>& dates, const char* key = INFO_KEY_AFTER_HOURS) {
  // The data: a 16-byte head, then the entries.
  std::vector<BYTE> p(sizeof(InfoListAnswerHead) + 16 + 256 * dates.size(), 0);
  const WORD type = INFO_REQ_LIST;
  std::memcpy(p.data(), &type, 2);
  std::memcpy(p.data() + 8, &t.stock.m_Key, 8);
  std::strcpy(reinterpret_cast<char*>(p.data() + 32), key);
  const INT32 length = INT32(16 + 256 * dates.size());
  std::memcpy(p.data() + 416, &length, 4);
  for (size_t i = 0; i < dates.size(); ++i) {
    BYTE* e = p.data() + sizeof(InfoListAnswerHead) + 16 + 256 * i;
    std::memcpy(e + 3, &dates[i], 4);
    std::snprintf(reinterpret_cast<char*>(e + 11), 64, "item %zu", i);
  }
  return p;
}

TEST(KLineAnswer, AfterHoursInfoMarksTheBarsOfItsDates) {
  Page t;
  t.Deliver(t.Answer(TECH_ANS_KLINE, {{20240304, 10}, {20240305, 11}, {20240306, 12}}));
  auto shownFlags = [&] {
    std::vector<WORD> out;
    FigureDataRecord* r = t.page->GetRecord(0);
    if (const KLineRecord* p = r->LockKLines())
      for (int i = 0; i < r->GetCount(); ++i) out.push_back(p[i].m_wFlags & TECH_FLAG_INFO);
    r->UnlockKLines();
    return out;
  };
  // An intraday list is not the page's; another security's neither.
  t.Deliver(InfoListAnswer(t, {20240305}, INFO_KEY_INTRADAY));
  EXPECT_FALSE(t.page->AreInfoMarksLoaded());
  t.Deliver(InfoListAnswer(t, {20240304, 20240306, 20240306}));
  EXPECT_TRUE(t.page->AreInfoMarksLoaded());
  EXPECT_EQ((std::vector<WORD>{TECH_FLAG_INFO, 0, TECH_FLAG_INFO}), shownFlags());
  EXPECT_TRUE(t.page->HasInfoMark(2));
  EXPECT_FALSE(t.page->HasInfoMark(1));
  // New bars keep the marks; a list without items takes them away.
  t.Deliver(t.Answer(TECH_ANS_KLINE, {{20240306, 13}, {20240307, 14}}));
  EXPECT_EQ((std::vector<WORD>{TECH_FLAG_INFO, 0, TECH_FLAG_INFO, 0}), shownFlags());
  t.Deliver(InfoListAnswer(t, {}));
  EXPECT_EQ((std::vector<WORD>{0, 0, 0, 0}), shownFlags());
  // The raw records never carry the marks.
  for (const KLineRecord& r : t.Raw()) EXPECT_EQ(0, r.m_wFlags & TECH_FLAG_INFO);
}

// A view that keeps the info requests its pages ask it for.
struct InfoAskingView : panestest::RecordingView {
  std::vector<int> asked;
  int RequestInfoPath(int nPageType, CPtrArray*, CWordArray*, BYTE) override {
    asked.push_back(nPageType);
    return 0;
  }
};

TEST(KLineRequest, DayPagesAskOnceForTheAfterHoursInfo) {
  SetRequestPacketSender([](const void*, int, int, int) { return 1; });
  for (int period : {6, 7}) {
    SCOPED_TRACE(period);
    InfoAskingView view;
    StockRecord stock = panestest::Stock(0x1101, "600000", "X");
    CStringArray none;
    CCutTechAnalysis page(&view, &stock, &none, period, 0, 4, 0);
    page.AttachToView(&view, 1);
    page.RequestAll(-1);
    EXPECT_EQ(period == 6 ? std::vector<int>{105} : std::vector<int>{}, view.asked);
    if (period != 6) continue;
    // A list without items: the head of the data only.
    std::vector<BYTE> answer(sizeof(InfoListAnswerHead) + 16, 0);
    const WORD type = INFO_REQ_LIST;
    std::memcpy(answer.data(), &type, 2);
    std::memcpy(answer.data() + 8, &stock.m_Key, 8);
    std::strcpy(reinterpret_cast<char*>(answer.data() + 32), INFO_KEY_AFTER_HOURS);
    const INT32 length = 16;
    std::memcpy(answer.data() + 416, &length, 4);
    CommNotify n{};
    n.code = COMM_COMPLETE;
    n.data = answer.data();
    n.done = n.total = (DWORD)answer.size();
    page.OnAnswer(&n, nullptr);
    ASSERT_TRUE(page.AreInfoMarksLoaded());
    page.RequestAll(-1);
    EXPECT_EQ(std::vector<int>{105}, view.asked);
  }
  panestest::Drain();
  SetRequestPacketSender(nullptr);
}

// Requests that leave before a login reach no server: a gathering of the page's requests asks
// again until one of its answers came, and not after.
TEST(KLineRequest, RequestsWithoutAnAnswerAreGatheredAgainUntilOneCame) {
  SetRequestPacketSender([](const void*, int, int, int) { return 1; });
  Page t;
  auto gather = [&] {
    CPtrArray packets, stocks;
    CWordArray lengths;
    SHORT n = 0;
    const int built = t.page->BuildRequest(&packets, 7, &n, &lengths, &stocks, 0, 0);
    for (INT_PTR i = 0; i < packets.GetSize(); ++i) FreeRequestPacket(packets[i]);
    return built;
  };
  t.page->RequestAll(-1);
  EXPECT_EQ(1, gather());
  EXPECT_EQ(1, gather());
  // Both requests are answered: the records count once.
  t.Deliver(t.Answer(TECH_ANS_KLINE, {{20240304, 10}, {20240305, 11}}));
  t.Deliver(t.Answer(TECH_ANS_KLINE, {{20240304, 10}, {20240305, 11}}));
  EXPECT_EQ(0, gather());
  EXPECT_EQ(2, t.page->GetReceivedCount());
  EXPECT_EQ(2, t.page->GetRecord(0)->GetRawCount());
  ::Sleep(kDispatchDelay + 50);
  panestest::Drain();
  SetRequestPacketSender(nullptr);
}

struct LiveBar : ::testing::Test {
  // The market of the page's sub-type 0x1101 (found through 0x1100).
  void SetUp() override { panestest::AddTradingMarket(0x1100, "600000", "X"); }
  void TearDown() override { RemoveMarketInfo(0x1100); }
  static TechLiveQuote Quote(int minute, INT32 last, UINT32 volume) {
    TechLiveQuote q;
    q.date = 20240305;
    q.minuteIndex = minute;
    q.open = 100, q.high = 130, q.low = 90, q.last = last;
    q.volume = volume;
    q.amount = volume * 10.0;
    q.sharesPerHand = 100;
    return q;
  }
};

TEST_F(LiveBar, DayQuotesRewriteTheBarOfTheirDateAndOpenTheNext) {
  Page t;
  t.Deliver(t.Answer(TECH_ANS_KLINE, {{20240301, 10}, {20240304, 11}, {20240305, 12}}));
  FigureDataRecord* main = t.page->GetRecord(0);
  ASSERT_EQ(1, t.page->UpdateLastBar(main, Quote(5, 120, 50000)));
  auto raw = t.Raw();
  ASSERT_EQ(3u, raw.size());
  EXPECT_EQ(20240305u, raw[2].m_dwTime);
  EXPECT_EQ(120, raw[2].m_lClose);
  EXPECT_EQ(130, raw[2].m_lHigh);
  EXPECT_EQ(90, raw[2].m_lLow);
  EXPECT_EQ(500, raw[2].m_lVolume);  // hands
  EXPECT_EQ(12, raw[2].m_lOpen);     // the bar held keeps its open
  // The same quote again changes nothing.
  EXPECT_EQ(0, t.page->UpdateLastBar(main, Quote(5, 120, 50000)));
  // The next day opens a bar at the day's open.
  TechLiveQuote next = Quote(1, 101, 1000);
  next.date = 20240306;
  ASSERT_EQ(1, t.page->UpdateLastBar(main, next));
  raw = t.Raw();
  ASSERT_EQ(4u, raw.size());
  EXPECT_EQ(20240306u, raw[3].m_dwTime);
  EXPECT_EQ(100, raw[3].m_lOpen);
  EXPECT_EQ(101, raw[3].m_lClose);
  EXPECT_EQ(4, main->GetCount());
}

TEST_F(LiveBar, FiveMinuteQuotesUpdateTheOpenBarThenStartTheNext) {
  Page t(0x1101, 2);
  const DWORD first = PackKLineMinuteTime(2024, 3, 5, 9, 35);
  t.Deliver(t.Answer(TECH_ANS_KLINE, {{first, 100}}));
  FigureDataRecord* main = t.page->GetRecord(0);
  // Minute 3 (09:33) lies in the bar ending 09:35; the first quote only primes the volumes.
  ASSERT_EQ(1, t.page->UpdateLastBar(main, Quote(3, 120, 10000)));
  ASSERT_EQ(1, t.page->UpdateLastBar(main, Quote(4, 95, 12000)));
  auto raw = t.Raw();
  ASSERT_EQ(1u, raw.size());
  EXPECT_EQ(95, raw[0].m_lClose);
  EXPECT_EQ(120, raw[0].m_lHigh);
  EXPECT_EQ(95, raw[0].m_lLow);
  EXPECT_EQ(100 + 20, raw[0].m_lVolume);  // 2000 shares more: 20 hands
  // Minute 5 (09:35-09:36) opens the bar ending 09:40 at the last price.
  ASSERT_EQ(1, t.page->UpdateLastBar(main, Quote(5, 97, 12500)));
  raw = t.Raw();
  ASSERT_EQ(2u, raw.size());
  EXPECT_EQ(PackKLineMinuteTime(2024, 3, 5, 9, 40), raw[1].m_dwTime);
  EXPECT_EQ(97, raw[1].m_lOpen);
  EXPECT_EQ(5, raw[1].m_lVolume);
}

// Trades between two quotes reach the open minute bar through the day's high and low: a rise
// of the day's high (or fall of its low) since the previous quote went into the bar when that
// bar was open already then. A bar the quote opens, a new day (another date, or a high that fell
// or a low that rose) and a quote without a day's high and low (no trade yet) take no move.
TEST_F(LiveBar, TheOpenBarTakesTheDaysMovesSinceThePreviousQuote) {
  struct Push {
    int minute;
    INT32 last, high, low;
    DWORD date;
  };
  struct Expected {
    int hhmm;
    INT32 high, low;
  };
  const struct {
    const char* name;
    std::vector<Push> pushes;
    std::vector<Expected> bars;  // the day's bars
  } cases[] = {
      {"moves inside the open bar", {{0, 100, 100, 100, 20240305}, {0, 101, 105, 95, 20240305}}, {{931, 105, 95}}},
      {"moves across quotes of one bar",
       {{0, 100, 100, 100, 20240305}, {0, 100, 103, 100, 20240305}, {0, 99, 103, 97, 20240305}},
       {{931, 103, 97}}},
      {"a move at the quote that opens a bar",
       {{0, 100, 100, 100, 20240305}, {1, 101, 105, 95, 20240305}},
       {{931, 100, 100}, {932, 101, 101}}},
      {"the next quote in that bar", {{0, 100, 100, 100, 20240305}, {1, 101, 105, 95, 20240305}, {1, 102, 106, 95, 20240305}},
       {{931, 100, 100}, {932, 106, 101}}},
      {"another date", {{0, 100, 130, 90, 20240304}, {0, 101, 140, 80, 20240305}}, {{931, 101, 100}}},
      {"a high that fell", {{0, 100, 130, 90, 20240305}, {0, 101, 105, 80, 20240305}}, {{931, 101, 100}}},
      {"a low that rose", {{0, 100, 130, 90, 20240305}, {0, 101, 140, 95, 20240305}}, {{931, 101, 100}}},
      {"no trade before", {{0, 100, 0, 0, 20240305}, {0, 101, 110, 95, 20240305}}, {{931, 101, 100}}},
      {"no trade between",
       {{0, 100, 130, 90, 20240305}, {0, 100, 0, 0, 20240305}, {0, 101, 140, 80, 20240305}},
       {{931, 101, 100}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Page t(0x1101, 1);
    t.Deliver(t.Answer(TECH_ANS_KLINE, {{PackKLineMinuteTime(2024, 3, 4, 14, 59), 90},
                                        {PackKLineMinuteTime(2024, 3, 4, 15, 0), 91}}));
    FigureDataRecord* main = t.page->GetRecord(0);
    UINT32 volume = 1000;
    for (const Push& push : c.pushes) {
      TechLiveQuote q = Quote(push.minute, push.last, volume += 100);
      q.high = push.high, q.low = push.low, q.date = push.date;
      t.page->UpdateLastBar(main, q);
    }
    std::vector<Expected> today;
    for (const KLineRecord& r : t.Raw())
      if (r.m_dwTime / 10000 == PackKLineMinuteTime(2024, 3, 5, 0, 0) / 10000)
        today.push_back({(int)(r.m_dwTime % 10000), r.m_lHigh, r.m_lLow});
    ASSERT_EQ(c.bars.size(), today.size());
    for (size_t i = 0; i < today.size(); ++i)
      EXPECT_TRUE(c.bars[i].hhmm == today[i].hhmm && c.bars[i].high == today[i].high && c.bars[i].low == today[i].low)
          << "bar " << i << ": " << today[i].hhmm << " " << today[i].high << "/" << today[i].low << ", expected "
          << c.bars[i].hhmm << " " << c.bars[i].high << "/" << c.bars[i].low;
  }
}

// The quote answer gives the first push its day's high and low to compare with: a new high
// of the day at that push went into the open bar held.
TEST_F(LiveBar, TheQuoteAnswerPrimesTheDaysHighAndLow) {
  for (const bool primed : {false, true}) {
    SCOPED_TRACE(primed ? "after a quote answer" : "without one");
    Page t(0x1101, 1);
    t.Deliver(t.Answer(TECH_ANS_KLINE, {{PackKLineMinuteTime(2024, 3, 4, 15, 0), 91},
                                        {PackKLineMinuteTime(2024, 3, 5, 9, 31), 100}}));
    if (primed) {
      const int block = GetRealTimeDataSize(&t.stock.m_Key, 0);
      std::vector<BYTE> answer(20 + 32 + block, 0);
      const WORD type = TECH_ANS_QUOTES;
      const INT32 count = 1;
      std::memcpy(answer.data(), &type, 2);
      std::memcpy(answer.data() + 16, &count, 4);
      std::memcpy(answer.data() + 20, &t.stock.m_Key, 8);
      const INT32 prices[4] = {100, 105, 95, 100};  // open, high, low, last
      std::memcpy(answer.data() + 52, prices, sizeof prices);
      t.Deliver(answer);
    }
    TechLiveQuote q = Quote(0, 101, 2000);
    q.high = 108, q.low = 95;
    ASSERT_EQ(1, t.page->UpdateLastBar(t.page->GetRecord(0), q));
    const KLineRecord last = t.Raw().back();
    EXPECT_EQ(PackKLineMinuteTime(2024, 3, 5, 9, 31), last.m_dwTime);
    EXPECT_EQ(primed ? 108 : 105, last.m_lHigh);  // the answer's bar: 100 and 5 either side
    EXPECT_EQ(95, last.m_lLow);
  }
}

// A day of ticks makes the bars of every minute period as the server dates them: the first
// bar of the session, a bar that a tick in its first minute opens, the morning's last bar, the
// afternoon's first after the noon break, and a closing quote after the last minute that stays
// in the day's last bar. A bar of several base bars still open carries its last one's date.
// Prices are open, high, low and close of the bars of 03-05.
TEST_F(LiveBar, TicksMakeEachPeriodsBarsAtItsBoundaries) {
  const struct {
    int minute;
    INT32 last;
  } ticks[] = {{0, 100}, {0, 102}, {4, 99}, {5, 104}, {14, 101}, {15, 106},
               {119, 98}, {120, 97}, {239, 103}, {240, 105}};
  struct Expected {
    int hhmm;
    INT32 open, high, low, close;
  };
  const struct {
    int period;
    std::vector<Expected> bars;
  } cases[] = {
      {1,
       {{931, 100, 102, 100, 102},
        {935, 99, 99, 99, 99},
        {936, 104, 104, 104, 104},
        {945, 101, 101, 101, 101},
        {946, 106, 106, 106, 106},
        {1130, 98, 98, 98, 98},
        {1301, 97, 97, 97, 97},
        {1500, 103, 105, 103, 105}}},
      {2,
       {{935, 100, 102, 99, 99},
        {940, 104, 104, 104, 104},
        {945, 101, 101, 101, 101},
        {950, 106, 106, 106, 106},
        {1130, 98, 98, 98, 98},
        {1305, 97, 97, 97, 97},
        {1500, 103, 105, 103, 105}}},
      {3,
       {{945, 100, 104, 99, 101},
        {950, 106, 106, 106, 106},
        {1130, 98, 98, 98, 98},
        {1305, 97, 97, 97, 97},
        {1500, 103, 105, 103, 105}}},
      {4, {{950, 100, 106, 99, 106}, {1130, 98, 98, 98, 98}, {1305, 97, 97, 97, 97}, {1500, 103, 105, 103, 105}}},
      {5, {{950, 100, 106, 99, 106}, {1130, 98, 98, 98, 98}, {1305, 97, 97, 97, 97}, {1500, 103, 105, 103, 105}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("period " + std::to_string(c.period));
    Page t(0x1101, c.period);
    // The day before: its last two base records.
    const int step = c.period == 1 ? 1 : 5;
    t.Deliver(t.Answer(TECH_ANS_KLINE, {{PackKLineMinuteTime(2024, 3, 4, 14, 60 - 2 * step), 90},
                                        {PackKLineMinuteTime(2024, 3, 4, 15, 0), 91}}));
    FigureDataRecord* main = t.page->GetRecord(0);
    UINT32 volume = 1000;
    for (const auto& tick : ticks) t.page->UpdateLastBar(main, Quote(tick.minute, tick.last, volume += 100));
    std::vector<Expected> today;
    for (const KLineRecord& r : t.Shown())
      if (r.m_dwTime / 10000 == PackKLineMinuteTime(2024, 3, 5, 0, 0) / 10000)
        today.push_back({(int)(r.m_dwTime % 10000), r.m_lOpen, r.m_lHigh, r.m_lLow, r.m_lClose});
    ASSERT_EQ(c.bars.size(), today.size());
    for (size_t i = 0; i < today.size(); ++i) {
      const Expected& e = c.bars[i];
      const Expected& a = today[i];
      EXPECT_TRUE(e.hhmm == a.hhmm && e.open == a.open && e.high == a.high && e.low == a.low && e.close == a.close)
          << "bar " << i << ": " << a.hhmm << " " << a.open << "/" << a.high << "/" << a.low << "/" << a.close
          << ", expected " << e.hhmm << " " << e.open << "/" << e.high << "/" << e.low << "/" << e.close;
    }
    // The day before keeps its bars.
    EXPECT_EQ(PackKLineMinuteTime(2024, 3, 4, 15, 0), t.Shown()[t.Shown().size() - today.size() - 1].m_dwTime);
  }
}

// The live bar lands on the base record the server would send for the same trade: a night
// session's day part is dated on the next day as the answers are, the several-minute period
// builds on one-minute records, the several-second period on second records (whose stamps the
// answer keeps as they are), and a 0x5900 market's day on the day after its market date.
TEST_F(LiveBar, QuotesUpdateTheBaseRecordTheServerDatesTheSameWay) {
  const CString profile = GetPathOfType(PATH_SETTING) + "ZindleStar.ini";
  const std::string section = Gbk("多日线天数");
  const DWORD kSecond = 305093507;  // 03-05 09:35:07
  struct Case {
    const char* name;
    WORD type;
    int period;
    const char* multiKind;  // null: no several-period setting
    const char* multiKey;
    const char* multiValue;
    std::vector<Bar> answer;
    int minute, second;
    std::vector<DWORD> raw;  // the raw dates after the quote
  } cases[] = {
      {"night session", 0x4101, 1, nullptr, nullptr, nullptr, {{PackKLineMinuteTime(2024, 3, 5, 9, 6), 100}}, 125, 0,
       {PackKLineMinuteTime(2024, 3, 6, 9, 6)}},
      {"several minutes", 0x1101, 9, "1", "多分钟", "3", {{PackKLineMinuteTime(2024, 3, 5, 9, 35), 100}}, 5, 0,
       {PackKLineMinuteTime(2024, 3, 5, 9, 35), PackKLineMinuteTime(2024, 3, 5, 9, 36)}},
      {"several seconds", 0x1101, 9, "2", "多秒钟", "15", {{kSecond, 100}}, 5, 12, {kSecond, kSecond + 5}},
      {"0x5900 day", 0x5901, 6, nullptr, nullptr, nullptr, {{20240304, 10}, {20240305, 11}}, 5, 0,
       {20240305, 20240306}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WritePrivateProfileString(section.c_str(), nullptr, nullptr, profile);
    if (c.multiKind) {
      WritePrivateProfileString(section.c_str(), Gbk("多周期类型").c_str(), c.multiKind, profile);
      WritePrivateProfileString(section.c_str(), Gbk(c.multiKey).c_str(), c.multiValue, profile);
    }
    const WORD market = (WORD)(c.type & 0xFFF0);
    if (market != 0x1100) panestest::AddTradingMarket(market, "600000", "X");
    if (c.type == 0x4101) {
      // Trading starts at 21:00 of the market's date; the day part follows the next morning.
      MarketSubType& sub = GetMarketInfo(market)->m_SubTypes[0];
      sub.m_Periods[0] = {1260, 1380};
      sub.m_Periods[1] = {540, 690};
      sub.m_nTradeMinutes = 270;
    }
    {
      Page t(c.type, c.period);
      t.Deliver(t.Answer(TECH_ANS_KLINE, c.answer));
      TechLiveQuote q = Quote(c.minute, 120, 10000);
      q.second = c.second;
      EXPECT_EQ(1, t.page->UpdateLastBar(t.page->GetRecord(0), q));
      EXPECT_EQ(c.raw, t.RawDates());
      EXPECT_EQ(120, t.Raw().back().m_lClose);
    }
    if (market != 0x1100) RemoveMarketInfo(market);
  }
  WritePrivateProfileString(section.c_str(), nullptr, nullptr, profile);
}

// A quote rebuilds only the shown bars of the group it changed, and those bars must be what a
// rebuild of all the raw records gives: weeks and months from days (a day that joins the last
// week or month and one that opens the next), groups of ten days, 15- and 60-minute bars from
// 5-minute records, and days and minutes shown one to one.
TEST_F(LiveBar, AQuoteRebuildsTheShownTailAsTheWholeRebuildWould) {
  // Weekdays from 2023-11-01 to 2024-03-05, and 5-minute records of 03-04 and of the morning
  // of 03-05.
  std::vector<Bar> days, fives;
  for (DWORD d = 20231101; d <= 20240305; ++d) {
    const int y = (int)d / 10000, m = (int)d / 100 % 100, day = (int)d % 100;
    if (day > DaysInMonth(y, m)) {
      d = (DWORD)(m == 12 ? (y + 1) * 10000 + 100 : y * 10000 + (m + 1) * 100);
      continue;
    }
    if (WeekdayOf(y, m, day) < 5) days.push_back({d, 100 + (INT32)(d % 37)});
  }
  for (int day : {4, 5})
    for (int k = 1; k <= (day == 4 ? 48 : 24); ++k) {
      const int m = k <= 24 ? 570 + 5 * k : 780 + 5 * (k - 24);  // minutes after midnight
      fives.push_back({PackKLineMinuteTime(2024, 3, day, m / 60, m % 60), 100 + k % 7});
    }
  struct Step {
    DWORD date;  // the market's date of the quote
    int minute;  // its trading minute
    INT32 last;
  };
  const std::vector<Step> dayQuotes = {{20240305, 200, 150}, {20240306, 5, 90},  {20240306, 100, 95},
                                       {20240308, 5, 160},   {20240311, 5, 80},  {20240401, 5, 70}};
  const std::vector<Step> minuteQuotes = {{20240305, 119, 150}, {20240305, 120, 90}, {20240305, 124, 95},
                                          {20240305, 125, 160}, {20240305, 150, 80}, {20240305, 180, 70}};
  struct Case {
    const char* name;
    int period;
    const std::vector<Bar>& answer;
    const std::vector<Step>& quotes;
  } cases[] = {
      {"days", 6, days, dayQuotes},      {"weeks", 7, days, dayQuotes},           {"months", 8, days, dayQuotes},
      {"ten days", 9, days, dayQuotes},  {"15 minutes", 3, fives, minuteQuotes}, {"60 minutes", 5, fives, minuteQuotes},
      {"5 minutes", 2, fives, minuteQuotes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page t(0x1101, c.period);
    t.Deliver(t.Answer(TECH_ANS_KLINE, c.answer));
    FigureDataRecord* main = t.page->GetRecord(0);
    ASSERT_GT(main->GetCount(), 2);
    UINT32 volume = 1000;
    for (const Step& step : c.quotes) {
      TechLiveQuote q = Quote(step.minute, step.last, volume += 700);
      q.date = step.date;
      GetMarketInfo(0x1100)->m_dwDate = step.date;
      const int before = main->GetRawCount();
      ASSERT_EQ(1, t.page->UpdateLastBar(main, q));
      const std::vector<KLineRecord> tail = t.Shown();
      t.page->RecalculateData(main);
      const std::vector<KLineRecord> whole = t.Shown();
      ASSERT_EQ(whole.size(), tail.size()) << step.date << " " << step.minute;
      for (size_t i = 0; i < whole.size(); ++i)
        ASSERT_EQ(0, std::memcmp(&whole[i], &tail[i], sizeof(KLineRecord)))
            << "bar " << i << " of " << whole.size() << " after the quote of " << step.date << " " << step.minute
            << " (raw " << before << " -> " << main->GetRawCount() << ")";
      EXPECT_EQ(step.last, whole.back().m_lClose);
    }
  }
  GetMarketInfo(0x1100)->m_dwDate = 20240305;
}

// Day quotes that each open a bar grow the page's records and series in place, and in a larger
// block once their room is used up: the indicators' lines after every push are what a page
// given all the bars at once computes.
TEST_F(LiveBar, NewBarsGiveTheLinesOfAWholeComputation) {
  InstallDefaultAllocHooks();
  paintertest::PageFormulas formulas;
  StockRecord stock = panestest::Stock(0x1101, "600000", "X");
  panestest::RecordingView view, freshView;
  auto makePage = [&stock](CViewObject* pView) {
    CStringArray group;
    for (const char* name : {"VOL", "MACD", "KDJ"}) group.Add(name);
    auto page = std::make_unique<CCutTechAnalysis>(pView, &stock, &group, 6, 0, 4, 0);
    page->SetRect(CRect(0, 0, 800, 600), nullptr);
    page->AttachToView(pView, 1);
    return page;
  };
  auto lines = [](CCutTechAnalysis& page) {
    std::vector<std::vector<double>> out;
    for (int i = 0; i < page.GetFigureCount(); ++i)
      if (CTechAnalysisObj* object = page.GetFigure(i)->GetTechObject())
        for (int n = 0; n < object->GetLineCount(); ++n) {
          const FormulaLineData* line = object->GetLine(n);
          out.emplace_back();
          for (int k = 0; k < line->count; ++k) out.back().push_back(line->values[k].value);
        }
    return out;
  };
  const std::vector<KLineRecord> bars = CalendarBars(20230102, 40, 1000, 90, 20);
  DWORD date = (DWORD)NextCalendarDay((int)bars.back().m_dwTime);
  std::unique_ptr<CCutTechAnalysis> live = makePage(&view);
  FigureDataRecord* main = live->GetRecord(0);
  live->MergeRecords(main, bars.data(), (int)bars.size(), TRUE);
  ASSERT_EQ(40, main->GetCount());
  ASSERT_FALSE(lines(*live).empty());
  // More new bars than the records' first room: their blocks grow at least once.
  UINT32 volume = 1000;
  for (int k = 0; k < 150; ++k, date = (DWORD)NextCalendarDay((int)date)) {
    TechLiveQuote q = Quote(5, 950 + (k * 53) % 120, volume += 700);
    q.date = date;
    GetMarketInfo(0x1100)->m_dwDate = date;
    ASSERT_EQ(1, live->UpdateLastBar(main, q));
    ASSERT_EQ(41 + k, main->GetCount());
    if (k % 10 != 9 && k < 140) continue;
    std::unique_ptr<CCutTechAnalysis> fresh = makePage(&freshView);
    std::vector<KLineRecord> raw;
    if (const KLineRecord* p = main->LockRawKLines()) raw.assign(p, p + main->GetRawCount());
    main->UnlockRawKLines();
    ASSERT_EQ(0, std::memcmp(raw.data(), bars.data(), bars.size() * sizeof(KLineRecord))) << "the history moved";
    fresh->MergeRecords(fresh->GetRecord(0), raw.data(), (int)raw.size(), TRUE);
    ASSERT_EQ(main->GetCount(), fresh->GetRecord(0)->GetCount());
    ASSERT_EQ(lines(*fresh), lines(*live)) << "after " << k + 1 << " new bars";
  }
  GetMarketInfo(0x1100)->m_dwDate = 20240305;
}

TEST(KLinePage, InvertedRateShowsUnitSquaredOverPrice) {
  FigureDataRecord r;
  r.Init(nullptr, 0, StockKey{});
  KLineRecord bar{};
  bar.m_dwTime = 20240305;
  bar.m_lOpen = bar.m_lHigh = bar.m_lLow = bar.m_lClose = 8000;
  ASSERT_TRUE(r.SetKLines(&bar, 1));
  r.InvertPrices(1000);
  KLineRecord* p = r.LockKLines();
  EXPECT_EQ(125, p[0].m_lClose);
  r.UnlockKLines();
}

TEST(KLinePage, RunsMergeRisingAndFallingBars) {
  // Closes 10 12 13 11 11 9 14: runs [10] [12 13] [11 11 9] [14].
  std::vector<KLineRecord> bars;
  const INT32 closes[] = {10, 12, 13, 11, 11, 9, 14};
  for (int i = 0; i < 7; ++i) {
    KLineRecord r{};
    r.m_dwTime = 20240301 + (DWORD)i;
    r.m_lOpen = r.m_lHigh = r.m_lLow = r.m_lClose = closes[i];
    r.m_lVolume = 1;
    bars.push_back(r);
  }
  ASSERT_EQ(4, MergeIntoRuns(bars.data(), 7));
  EXPECT_EQ(20240301u, bars[0].m_dwTime);
  EXPECT_EQ(20240303u, bars[1].m_dwTime);
  EXPECT_EQ(12, bars[1].m_lOpen);
  EXPECT_EQ(13, bars[1].m_lClose);
  EXPECT_EQ(3, bars[2].m_lVolume);
  EXPECT_EQ(9, bars[2].m_lLow);
  EXPECT_EQ(14, bars[3].m_lClose);
}

TEST(KLinePage, ThreeBandsOf900SplitSixNinthsAndTheRest) {
  panestest::RecordingView view;
  StockRecord stock = panestest::Stock(0x1101, "600000", "X");
  CStringArray bands;
  bands.Add("VOL");
  bands.Add("MACD");
  CCutTechAnalysis page(&view, &stock, &bands, 6, 0, 4, 0);
  page.AttachToView(&view, 1);
  page.SetRect(CRect(0, 0, 800, 900), &view);
  const int expected[][2] = {{0, 600}, {601, 726}, {727, 900}};
  ASSERT_EQ(3, page.GetGroupCount());
  for (int i = 0; i < 3; ++i) {
    CRect rc;
    page.GetGroup(i)->FirstMember()->GetRect(&rc);
    EXPECT_EQ(expected[i][0], rc.top) << i;
    EXPECT_EQ(expected[i][1], rc.bottom) << i;
  }
  // The user moves the first splitter down to 450 (the splitter moves the bands' figures);
  // a page twice as high keeps those shares, and other bands start from the defaults again.
  for (int i = 0; i < page.GetFigureCount(); ++i) {
    CDrawTechKLine* figure = page.GetFigure(i);
    CRect rc;
    figure->GetRect(&rc);
    if (rc.top == 0) figure->SetRect(CRect(0, 0, 800, 450), nullptr);
    if (rc.top == 601) figure->SetRect(CRect(0, 451, 800, 726), nullptr);
  }
  page.SetRect(CRect(0, 0, 800, 1800), &view);
  const int kept[][2] = {{0, 900}, {901, 1451}, {1452, 1800}};
  for (int i = 0; i < 3; ++i) {
    CRect rc;
    page.GetGroup(i)->FirstMember()->GetRect(&rc);
    EXPECT_EQ(kept[i][0], rc.top) << i;
    EXPECT_EQ(kept[i][1], rc.bottom) << i;
  }
  ASSERT_EQ(2, page.DeleteChildFigure(-2, 0));
  ASSERT_EQ(2, page.GetGroupCount());
  CRect first;
  page.GetGroup(0)->FirstMember()->GetRect(&first);
  EXPECT_EQ(1800 / 8 * 5, first.bottom);
}

TEST(KLinePage, DefaultBandsFollowTheMarket) {
  const struct {
    WORD type;
    std::vector<CString> names;
  } cases[] = {
      {0x1101, {"KLINE", "VOL", "MACD", "MA", kNetValueIndicator}},
      {0x4101, {"KLINE", "VOL", "OPI", "MA", kNetValueIndicator}},
      {0x8101, {"KLINE", "MACD", "KDJ", "MA", kNetValueIndicator}},
  };
  for (const auto& c : cases) {
    panestest::RecordingView view;
    StockRecord stock = panestest::Stock(c.type, "600000", "X");
    CCutTechAnalysis page(&view, &stock, nullptr, 6, 0, 4, 0);
    page.AddDefaultBands(&stock);
    std::vector<CString> names;
    for (int i = 0; i < page.GetFigureCount(); ++i) names.push_back(page.GetFigure(i)->GetIndicator());
    EXPECT_EQ(c.names, names) << std::hex << c.type;
    EXPECT_EQ(c.names.size() - 2, (size_t)page.GetGroupCount());
    // The net value shares the K-lines' band, hidden for what is no fund.
    CDrawTechKLine* net = page.GetFigure(page.GetFigureCount() - 1);
    EXPECT_TRUE(page.GetGroup(0)->ContainsMember(net->GetId()));
    EXPECT_FALSE(net->IsVisible()) << std::hex << c.type;
  }
}

TEST(KLinePage, TheNetValueShowsForFundsOnly) {
  panestest::RecordingView view;
  StockRecord stock = panestest::Stock(0x1101, "600000", "X");
  StockRecord fund = panestest::Stock(0x1103, "500001", "F");
  CCutTechAnalysis page(&view, &stock, nullptr, 6, 0, 4, 0);
  page.AddDefaultBands(&stock);
  CDrawTechKLine* net = page.GetFigure(page.GetFigureCount() - 1);
  ASSERT_EQ(CString(kNetValueIndicator), net->GetIndicator());
  page.SetPeriod(6, &fund, &view, 1);
  EXPECT_TRUE(net->IsVisible());
  page.SetPeriod(6, &stock, &view, 1);
  EXPECT_FALSE(net->IsVisible());
  // A saved set that names the net value shows it only where there is one.
  CStringArray bands;
  bands.Add(CString("KLINE,MA,") + kNetValueIndicator);
  CCutTechAnalysis saved(&view, &stock, &bands, 6, 0, 4, 0);
  for (int i = 0; i < saved.GetFigureCount(); ++i)
    if (saved.GetFigure(i)->GetIndicator() == kNetValueIndicator) {
      EXPECT_FALSE(saved.GetFigure(i)->IsVisible());
    }
}

TEST(KLinePage, AFormulasFirstLineBecomesTheBarsOfAFormulaPage) {
  InstallDefaultAllocHooks();  // the formula lines' values
  paintertest::PageFormulas formulas;
  Page t;
  // Nothing to read before a formula has values.
  EXPECT_EQ(0, t.page->LoadDataFromFormula());
  t.Deliver(t.Answer(TECH_ANS_KLINE, {{20240304, 10, 20240101}, {20240305, 11, 20240102}}));
  CStringArray names;
  names.Add("");
  names.Add("KLINE");  // shown already
  names.Add("VOL");
  ASSERT_EQ(1, t.page->AddOverlayIndicators(names));
  ASSERT_EQ(2, t.page->GetFigureCount());
  CDrawTechKLine* added = t.page->GetFigure(1);
  EXPECT_EQ(CString("VOL"), added->GetIndicator());
  EXPECT_TRUE(t.page->GetGroup(0)->ContainsMember(added->GetId()));
  // A first band of two figures takes no more.
  names.RemoveAll();
  names.Add("MACD");
  EXPECT_EQ(0, t.page->AddOverlayIndicators(names));
  // The volumes stand for dates here: the shown bars become one a value, without prices.
  ASSERT_EQ(1, t.page->LoadDataFromFormula());
  FigureDataRecord* main = t.page->GetRecord(0);
  ASSERT_EQ(2, main->GetCount());
  const KLineRecord* shown = main->LockKLines();
  ASSERT_NE(nullptr, shown);
  EXPECT_EQ(20240101u, shown[0].m_dwTime);
  EXPECT_EQ(20240102u, shown[1].m_dwTime);
  EXPECT_EQ(2147483647, shown[1].m_lClose);
  main->UnlockKLines();
  // The raw bars stay as they came.
  EXPECT_EQ((std::vector<DWORD>{20240304, 20240305}), t.RawDates());
}

// A view whose list holds one more security after the page's.
struct ListView : panestest::RecordingView {
  StockRecord next = panestest::Stock(0x1101, "600004", "Y");
  StockRecord* NextStock(const StockRecord*, BOOL) override { return &next; }
};

// Page Down on a formula page: the formula reads the next security's bars, never the last
// security's, so they are asked for and the formula's data comes once they are here.
TEST(KLinePage, PageDownOnAFormulaPageLoadsTheFormulaDataOfTheNextSecuritysBars) {
  InstallDefaultAllocHooks();  // the formula lines' values
  paintertest::PageFormulas formulas;
  std::vector<LocalKLineRequest> sent;
  SetRequestPacketSender([&](const void* p, int n, int, int) {
    // One request in its bundle: the 18-byte head with its length, then the request.
    LocalKLineRequest r;
    if (n > 20 && ReadLocalKLineRequest(static_cast<const BYTE*>(p) + 20, (size_t)n - 20, r)) sent.push_back(r);
    return 1;
  });
  ListView view;  // outlives the page
  Page t;
  t.page->AttachToView(&view, 1);
  t.page->SetOwner(&view);
  t.page->SetPageMode(1);
  CStringArray names;
  names.Add("VOL");
  ASSERT_EQ(1, t.page->AddOverlayIndicators(names));
  // A formula page asks for nothing and takes no answer by itself.
  t.Deliver(t.Answer(TECH_ANS_KLINE, {{20240304, 10, 20240101}}));
  EXPECT_EQ(0, t.page->GetRecord(0)->GetRawCount());

  ASSERT_EQ(1, t.page->OnAction(VK_NEXT, 0, 0));
  ASSERT_EQ(1u, sent.size());
  EXPECT_TRUE(sent[0].m_KLine.m_Key == view.next.m_Key);
  EXPECT_TRUE(t.page->IsWaitingForFormulaBars());
  FigureDataRecord* main = t.page->GetRecord(0);
  EXPECT_EQ(0, main->GetCount()) << "nothing of the previous security stays";
  // A quote push is no bar of the page.
  t.stock = view.next;
  t.Deliver(t.Answer(TECH_PUSH_QUOTES, {}));
  EXPECT_TRUE(t.page->IsWaitingForFormulaBars());
  // The bars: the formula's values (the volumes here) become the shown dates.
  t.Deliver(t.Answer(TECH_ANS_KLINE, {{20240304, 10, 20240201}, {20240305, 11, 20240202}}));
  EXPECT_FALSE(t.page->IsWaitingForFormulaBars());
  ASSERT_EQ(2, main->GetCount());
  const KLineRecord* shown = main->LockKLines();
  ASSERT_NE(nullptr, shown);
  EXPECT_EQ(20240201u, shown[0].m_dwTime);
  EXPECT_EQ(20240202u, shown[1].m_dwTime);
  main->UnlockKLines();
  // Later answers are not the page's.
  t.Deliver(t.Answer(TECH_ANS_KLINE, {{20240306, 12, 20240203}}));
  EXPECT_EQ(2, main->GetRawCount());
  SetRequestPacketSender(nullptr);
}

TEST(KLinePage, APaneCountAlreadyShownOrBeyondTheListChangesNothing) {
  panestest::RecordingView view;
  StockRecord stock = panestest::Stock(0x1101, "600000", "X");
  CCutTechAnalysis page(&view, &stock, nullptr, 6, 0, 4, 0);
  page.AddDefaultBands(&stock);
  ASSERT_EQ(3, page.GetGroupCount());
  EXPECT_EQ(1, page.SetPaneCount(3));
  EXPECT_EQ(0, page.SetPaneCount(60));
  EXPECT_EQ(3, page.GetGroupCount());
}

}  // namespace klinedatatests

namespace klinedatatests {

TEST(KLineSets, TheIndicatorSetTextNamesEachBandsFigures) {
  panestest::RecordingView view;
  StockRecord stock = panestest::Stock(0x1101, "600000", "X");
  CStringArray bands;
  bands.Add("VOL");
  bands.Add("KDJ");
  CCutTechAnalysis page(&view, &stock, &bands, 6, 0, 4, 0);
  for (const char* name : {"MA", "\xBE\xBB\xD6\xB5"}) {  // MA and 净值 over the K-lines
    CDrawTechKLine* f = page.AddFigure(name, page.GetRecord(0), 0, FALSE, FALSE, FALSE, 0);
    page.GetGroup(0)->AddMember(f->GetId(), FALSE);
  }
  ASSERT_TRUE(page.BuildIndicatorSetText());
  EXPECT_STREQ("KLINE,MA,\xBE\xBB\xD6\xB5;VOL;KDJ;", page.GetIndicatorSetText().GetString());
}

TEST(KLineSets, AnUnknownMainChartTypeLeavesTheMainObject) {
  panestest::RecordingView view;
  StockRecord stock = panestest::Stock(0x1101, "600000", "X");
  CStringArray none;
  CCutTechAnalysis page(&view, &stock, &none, 6, 0, 4, 0);
  CTechAnalysisObj* before = page.GetMainFigure()->GetTechObject();
  page.ApplyMainChartType("NOSUCH", &view);
  EXPECT_EQ(before, page.GetMainFigure()->GetTechObject());
  page.ApplyMainChartType("TWR", &view);
  ASSERT_NE(nullptr, page.GetMainFigure()->GetTechObject());
  EXPECT_TRUE(page.GetMainFigure()->GetTechObject()->IsKLineObject());
  EXPECT_NE(before, page.GetMainFigure()->GetTechObject());
}

TEST(KLineSets, TheChosenMainChartTypeIsTheNextPagesType) {
  namespace fs = std::filesystem;
  const fs::path ini = fs::temp_directory_path() / ("quelbo_maintype_" + std::to_string(getpid()) + ".ini");
  fs::remove(ini);
  CWinApp* pApp = AfxGetApp();
  std::unique_ptr<CWinApp> own;
  if (!pApp) {
    own = std::make_unique<CWinApp>("MainTypeTest");
    pApp = own.get();
  }
  const char* oldName = pApp->m_pszProfileName;
  pApp->m_pszProfileName = strdup(ini.c_str());
  panestest::RecordingView view;
  StockRecord stock = panestest::Stock(0x1101, "600000", "X");
  CStringArray none;
  {
    CCutTechAnalysis first(&view, &stock, &none, 6, 0, 4, 0);
    EXPECT_EQ(KIND_CANDLE, first.GetMainFigure()->GetTechObject()->GetKind());
    EXPECT_EQ(1, first.OnCommand(KIND_TOWER, 0));
    EXPECT_EQ(KIND_TOWER, first.GetMainFigure()->GetTechObject()->GetKind());
  }
  CCutTechAnalysis next(&view, &stock, &none, 6, 0, 4, 0);
  EXPECT_EQ(KIND_TOWER, next.GetMainFigure()->GetTechObject()->GetKind());
  free(const_cast<char*>(pApp->m_pszProfileName));
  pApp->m_pszProfileName = oldName;
  fs::remove(ini);
}

struct Export : ::testing::Test {
  void SetUp() override {
    panestest::AddTradingMarket(0x1100, "600000", "X");
    GetMarketInfo(0x1100)->m_SubTypes[0].m_nPriceUnit = 1000;
  }
  void TearDown() override { RemoveMarketInfo(0x1100); }
};

TEST_F(Export, TheShownBarsAreWrittenFromTheFirstShownBar) {
  Page t;
  std::vector<KLineRecord> bars(120);
  for (int i = 0; i < 120; ++i) {
    bars[(size_t)i] = KLineRecord{};
    bars[(size_t)i].m_dwTime = 20240101 + (DWORD)i;
    bars[(size_t)i].m_lOpen = bars[(size_t)i].m_lHigh = bars[(size_t)i].m_lLow = bars[(size_t)i].m_lClose = 12340;
    bars[(size_t)i].m_lVolume = 7;
    bars[(size_t)i].m_lAmount = 56789;
  }
  t.page->GetRecord(0)->SetKLines(bars.data(), 120);
  t.page->GetMainFigure()->SetDataRange(30, 80, FALSE);
  const CString text = t.page->BuildExportText();
  const CString head = "\xB9\xC9\xC6\xB1\xC3\xFB:X\t\xB9\xC9\xC6\xB1\xB4\xFA\xC2\xEB:600000\r\n";
  ASSERT_EQ(0, text.Find(head));
  int lines = 0;
  for (int at = text.Find("\r\n"); at >= 0; at = text.Find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(1 + 1 + 80, lines);
  EXPECT_GE(text.Find("20240131\t12.340\t12.340\t12.340\t12.340\t7\t5.679\t"), 0) << text.Left(400).GetString();
  EXPECT_LT(text.Find("20240130\t"), 0);
  // No overlay: the text ends with the last bar's line.
  EXPECT_EQ(text.GetLength() - 2, text.ReverseFind('\r'));
}

TEST_F(Export, AReadOnlyPathFailsAndWritesNothing) {
  charttest::TestView view;
  StockRecord stock = panestest::Stock(0x1101, "600000", "X");
  CStringArray none;
  CCutTechAnalysis page(&view, &stock, &none, 6, 0, 4, 0);
  EXPECT_EQ(-1, page.ExportToFile("/proc/no-such-dir/out.txt", 1, 0));
  ASSERT_EQ(1u, view.wnd.prompts.size());
  EXPECT_NE(std::string::npos, view.wnd.prompts[0].find("\xB1\xA3\xB4\xE6\xCA\xA7\xB0\xDC"));  // 保存失败
}

}  // namespace klinedatatests
