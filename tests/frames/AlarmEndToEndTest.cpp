// Alerts against quelbo-sim: switching alerting on subscribes the watched security's pushes
// (0x0A03), a push that breaks its up price raises a "冲破上破价预警" row with the sound, and
// closing one of two page frames leaves the alert list alerting.
#include <filesystem>

#include "FrameTestUtil.h"
#include "core/securities/MarketInitWorker.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "chartlib/data/RequestDispatcher.h"
#include "frames/PageFrameServices.h"
#include "platform/sys/shell/Sound.h"
#include "platform/win/TimerClock.h"
#include "tests/platform_net/PumpUntil.h"
#include "tests/sim/SimProcess.h"
#include "tools/alerts/DlgHQAlarmList.h"

namespace frametest {
namespace {

// Sets up the page program with a fake clock and clean alert state, and adds helpers for counting
// sounds and for a small market that needs no server.
class AlarmEndToEndTest : public PageProgram {
 protected:
  void SetUp() override {
    PageProgram::SetUp();
    FreeAllMarketInfos();
    std::filesystem::create_directories(Installation::Path("Setting"));
    // Files that an earlier test may have written are removed, so that no stored alerts or switch
    // settings carry over. Removing a file that does not exist is no error here.
    for (const char* name : {"Setting/HqAlarm.Dat", "Setting/runlog.dat", "Setting/Communication_Default.ini"})
      std::filesystem::remove(Installation::Path(name));
    std::filesystem::copy_file(QUELBO_SOURCE_DIR "/home/Setting/AlarmSound.wav", Installation::Path("Setting/AlarmSound.wav"),
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(QUELBO_SOURCE_DIR "/home/Setting/Communication.ini",
                               Installation::Path("Setting/Communication.ini"),
                               std::filesystem::copy_options::overwrite_existing);
    AlarmState() = 0;
    // The sound record outlasts a test, so it is emptied for Sounds() to count this test's plays
    // alone.
    QClearSoundRecord();
  }
  void TearDown() override {
    PageProgram::TearDown();
    g_pFallbackPageFrame = nullptr;
    // The markets are freed after the init worker is idle, as it may still be using them. The wait
    // is bounded at 1000 sleeps of 10 ms.
    for (int i = 0; i < 1000 && !IsInitWorkerIdle(); ++i) Sleep(10);
    FreeAllMarketInfos();
    AlarmState() = 0;
    AlarmPopupOption() = 0;
  }
  static int Sounds() {
    int n = 0;
    // The name is searched for the file's name rather than compared, so a path in front of it does
    // not matter.
    for (const QSoundEvent& e : QSoundRecord()) n += e.action == QSoundEvent::Play && e.name.find("AlarmSound.wav") != std::string::npos;
    return n;
  }
  // Pumps while the test's clock moves on, so that the batching and watch timers come due.
  bool PumpWithClock(const std::function<bool()>& done, int limitMs = 15000) {
    return PumpUntil([&] {
      // The clock moves before done is asked, so a timer that falls due in this step can be served
      // in the pumping that follows.
      clock_.Advance(100);
      return done();
    }, limitMs);
  }

  // Market 0x1100 with the stock 0x1101 "600000" to watch.
  void AddMarketForAlarms() {
    // The market is not deleted here: after AddMarketInfo it is left to FreeAllMarketInfos in
    // TearDown.
    auto* m = new MarketInfo(0x1100);
    m->m_nSubTypeCount = 1;
    m->m_SubTypes[0].m_wType = 0x1101;
    m->m_SubTypes[0].m_nStockCount = 1;
    m->ResizeStockArray(1);
    StockRecord* r = m->GetStockAt(0);
    r->m_Key = watched;
    r->m_lPrevClose = 10000;
    // The key is set before this, since the index entry is made from the record's code. The 0 is
    // the position of the record in the array.
    m->AddStockToIndexes(r->GetCode(), "S", "", 0);
    AddMarketInfo(m);
  }

  QScopedFakeClock clock_;
  // The key starts zeroed, so all eight bytes that the last test compares with memcmp are defined.
  StockKey watched = [] {
    StockKey k{};
    k.Set(0x1101, "600000");
    return k;
  }();
};

TEST_F(AlarmEndToEndTest, APushBreakingTheUpPriceRaisesARowWithTheSoundAndOutlivesAPageFrame) {
  SimProcess sim({"--keepalive", "--init-seed", "3", "--session-clock", "10", "--push-interval", "200"});
  ASSERT_GT(sim.Port(), 0);
  UseSimulatorPort(sim.Port());
  CKPChildFrame* first = NewFrame();
  CKPChildFrame* second = NewFrame();
  g_pFallbackPageFrame = second;  // the active page frame
  second->StartAutoConnect();
  // The fake clock has to be moved by hand for the automatic connection to come due.
  clock_.Advance(1000);
  ASSERT_TRUE(PumpUntil([] { return GetMarketConnected(CONNECTION_QUOTES) != 0; }));
  ASSERT_TRUE(PumpUntil([] { return GetMarketInfo(0x1100) && GetMarketInfo(0x1100)->GetStockCount() > 100; }, 15000));
  // The records are read after the worker is idle, so the search below does not run over a market
  // still being filled.
  ASSERT_TRUE(PumpUntil([] { return IsInitWorkerIdle(); }, 15000));
  const StockRecord* pStock = nullptr;
  for (int i = 0; i < GetMarketInfo(0x1100)->GetStockCount() && !pStock; ++i) {
    const StockRecord* r = GetMarketInfo(0x1100)->GetStockAt(i);
    // The low four bits of the market type must be 1, as in 0x1101, and a previous close must be
    // known.
    if (r && (r->m_Key.m_wMarketType & 0xF) == 1 && r->m_lPrevClose > 0) pStock = r;
  }
  ASSERT_NE(nullptr, pStock);

  second->OnCompileData(40, 0);  // made, still off
  auto* list = dynamic_cast<CDlgHQAlarmList*>(AlarmListWindow());
  ASSERT_NE(nullptr, list);
  // The entry is handed to the set and not deleted here.
  auto* entry = new AlarmStockEntry;
  entry->m_Key = pStock->m_Key;
  entry->m_dBreakUpPrice = 0.001;  // below any price
  entry->m_dBreakDownPrice = 0;
  list->m_Set.AddEntry(entry);
  list->m_Set.m_nFlags = 0;
  AlarmPopupOption() = 1;
  second->OnCompileData(40, 1);
  EXPECT_EQ(1, AlarmState());
  // Looks for a hit with exactly this reason, so hits of another kind do not count. The text is
  // given as GBK bytes, which is how the reason is stored.
  auto breaks = [&] {
    for (INT_PTR i = 0; i < list->m_Set.m_Hits.GetSize(); ++i)
      if (static_cast<AlarmHit*>(list->m_Set.m_Hits[i])->m_strReason ==
          "\xB3\xE5\xC6\xC6\xC9\xCF\xC6\xC6\xBC\xDB\xD4\xA4\xBE\xAF")  // 冲破上破价预警
        return true;
    return false;
  };
  ASSERT_TRUE(PumpWithClock(breaks)) << "a push raises the hit";
  EXPECT_TRUE(list->IsWindowVisible());
  // Pushes keep arriving while the test pumps, so the rows and sounds have lower bounds and no
  // exact count.
  EXPECT_GE(list->m_List.GetItemCount(), 1);
  EXPECT_GE(Sounds(), 1);

  // One page frame goes: the list stays and the next pushes still raise hits.
  g_pFallbackPageFrame = second;
  first->DestroyWindow();
  // The destroyed frame was made first, so its entry is the first one and leaves the list with it.
  frames.erase(frames.begin());
  ASSERT_EQ(list, AlarmListWindow());
  // With the old hits gone, breaks can come true again only through a push that arrives after the
  // frame was destroyed.
  list->m_Set.ClearHits();
  EXPECT_TRUE(PumpWithClock(breaks)) << "alerting goes on";
}

// The jobs without a server: 40 makes the list and keeps the switch in FilterMenu.cfg, 43
// sends the watched securities' lists (0x0A03 and its 0x0201 copy) only while alerting runs.
TEST_F(AlarmEndToEndTest, TheAlertJobsMakeTheListKeepTheSwitchAndListTheWatchedSecurities) {
  CKPChildFrame* frame = NewFrame();
  g_pFallbackPageFrame = frame;
  frame->OnCompileData(40, 0);
  auto* list = dynamic_cast<CDlgHQAlarmList*>(AlarmListWindow());
  ASSERT_NE(nullptr, list);
  EXPECT_FALSE(list->IsWindowVisible());
  const std::string filter = Installation::Read("Setting/FilterMenu.cfg");
  EXPECT_NE(std::string::npos, filter.find("\xD4\xA4\xBE\xAF\xBF\xAA\xB9\xD8=0"));  // 预警开关=0
  EXPECT_FALSE(frame->IsAlarmOn());

  AddMarketForAlarms();
  StockRecord* pStock = FindStockByCode(&watched, FALSE);
  ASSERT_NE(nullptr, pStock);
  auto* entry = new AlarmStockEntry;
  entry->m_Key = watched;
  list->m_Set.AddEntry(entry);
  CPtrArray requests;
  CWordArray lengths;
  // The packets collected belong to the caller, who frees each with FreeRequestPacket.
  frame->CollectWatchedStocks(requests, lengths);
  for (INT_PTR i = 0; i < requests.GetSize(); ++i) {
    // Byte 16 holds the number of securities in the list, 0 here and 1 once alerting is on.
    EXPECT_EQ(0, static_cast<const BYTE*>(requests[i])[16]) << "alerting is off: at most an empty list";
    FreeRequestPacket(requests[i]);
  }
  // The arrays still hold the freed pointers, and the count of 2 below expects them to start
  // empty.
  requests.RemoveAll();
  lengths.RemoveAll();
  // The same command switches both ways: this call turns alerting on and the one at the end turns
  // it off, which leaves the state at -1 and not at the 0 of the set-up.
  frame->OnMainCommand(29812);  // the menu's switch: on
  EXPECT_TRUE(frame->IsAlarmOn());
  EXPECT_NE(std::string::npos, Installation::Read("Setting/FilterMenu.cfg").find("\xD4\xA4\xBE\xAF\xBF\xAA\xB9\xD8=1"));
  frame->CollectWatchedStocks(requests, lengths);
  ASSERT_EQ(2, requests.GetSize());
  const BYTE* push = static_cast<const BYTE*>(requests[0]);
  const BYTE* quotes = static_cast<const BYTE*>(requests[1]);
  // The request's type is in the first two bytes, low byte first: 0x03 and 0x0A give 0x0A03.
  EXPECT_EQ(0x0A03, push[0] | push[1] << 8);
  EXPECT_EQ(0x0201, quotes[0] | quotes[1] << 8);
  // The connection sits in the upper six bits of byte 3, so the mask drops the two low bits before
  // the comparison.
  EXPECT_EQ(CONNECTION_QUOTES << 2, push[3] & 0xFC);
  EXPECT_EQ(1, push[16]);
  // The list of keys begins at byte 20, and a key takes eight bytes.
  EXPECT_EQ(0, std::memcmp(push + 20, &watched, 8));
  EXPECT_EQ(lengths[0], lengths[1]);
  for (INT_PTR i = 0; i < requests.GetSize(); ++i) FreeRequestPacket(requests[i]);
  frame->OnMainCommand(29812);  // off
  EXPECT_EQ(-1, AlarmState());
}

}  // namespace
}  // namespace frametest
