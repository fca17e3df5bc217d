// The market model's history as K-line records, and where the simulator hands it out: the
// K-line answers, the download service and its own store (--store-dir), for securities of
// every market of the universe; and the store that scripts/start.sh gives the simulator.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "SimClient.h"
#include "SimKLineRequest.h"
#include "SimProcess.h"
#include "datastore/download/DataDownloadProtocol.h"
#include "datastore/files/KLineTime.h"
#include "datastore/files/MonthContractKey.h"
#include "datastore/local/KLineRequest.h"
#include "sim/SimHistoryBars.h"

namespace fs = std::filesystem;

namespace {

constexpr INT32 kHistoryDate = 20261211;

// A fresh folder below /tmp, removed at the end.
struct ScratchDir {
  ScratchDir() {
    char name[] = "/tmp/quelbo-simstore-XXXXXX";
    path = mkdtemp(name) ? name : "";
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
  std::string path;
};

// The first security of each sub-type that lists any: every market group of the universe.
std::vector<StockKey> OnePerSubType(const CSimUniverse& universe) {
  std::vector<StockKey> keys;
  WORD last = 0;
  for (const StockKey& key : universe.AllKeys())
    if (key.m_wMarketType != last) keys.push_back(key), last = key.m_wMarketType;
  return keys;
}

std::vector<KLineRecord> ModelRecords(const CSimUniverse& universe, const StockKey& key, WORD dataType) {
  CSimUniverse::Listing listing;
  EXPECT_TRUE(universe.Find(key, listing));
  const SimHistory history = SimDrawHistory(universe.Seed(), universe.Date(), key, listing);
  std::vector<KLineRecord> out;
  EXPECT_TRUE(SimHistoryKLines(universe.Seed(), key, listing, history, dataType, out));
  return out;
}

// The first 32 bytes of each record, as the K-line answers carry them.
bool SameWireRecords(const std::vector<KLineRecord>& model, const BYTE* wire, size_t count) {
  if (count != model.size()) return false;
  for (size_t i = 0; i < count; ++i)
    if (std::memcmp(&model[i], wire + 32 * i, 32) != 0) return false;
  return true;
}

// The files below `dir` named `name`, or with any name ending in `name` when it starts with a dot.
std::vector<fs::path> FilesNamed(const std::string& dir, const std::string& name) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator(); ++it) {
    const std::string file = it->path().filename().string();
    const bool match = name[0] == '.' ? file.size() > name.size() && file.ends_with(name) : file == name;
    if (match) files.push_back(it->path());
  }
  return files;
}

std::string FileBytes(const std::vector<KLineRecord>& records) {
  std::string bytes(records.size() * KLINE_RECORD_SIZE, '\0');
  WriteKLineRecords(records.data(), int(records.size()), reinterpret_cast<BYTE*>(bytes.data()), bytes.size());
  return bytes;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string CodeOf(const StockKey& key) { return SimCodeOfKey(key); }

}  // namespace

// Every security's day records end at the close its quotes start from, and its minute
// records make up each of the last sessions' day bars.
TEST(SimHistoryBars, EverySecurityAgreesWithItsDayQuote) {
  CSimMarket model{1, kHistoryDate};
  const CSimUniverse& universe = model.Universe();
  const std::vector<StockKey> keys = universe.AllKeys();
  ASSERT_GT(keys.size(), 3000u);
  for (const StockKey& key : keys) {
    CSimUniverse::Listing listing;
    ASSERT_TRUE(universe.Find(key, listing));
    const SimHistory history = SimDrawHistory(universe.Seed(), universe.Date(), key, listing);
    std::vector<KLineRecord> days;
    ASSERT_TRUE(SimHistoryKLines(universe.Seed(), key, listing, history, KLINE_DATA_DAY, days));
    ASSERT_EQ(history.days.size(), days.size()) << CodeOf(key);
    ASSERT_EQ(listing.security->close, days.back().m_lClose) << CodeOf(key);
    ASSERT_LT(days.back().m_dwTime, DWORD(kHistoryDate));
    const auto notLater = [](const KLineRecord& a, const KLineRecord& b) { return a.m_dwTime >= b.m_dwTime; };
    ASSERT_EQ(days.end(), std::adjacent_find(days.begin(), days.end(), notLater)) << CodeOf(key);
  }
  // Today's quotes start from that close (drawing a day costs more: one security a sub-type).
  for (const StockKey& key : OnePerSubType(universe)) {
    SimQuote q;
    ASSERT_TRUE(model.QuoteNow(key, q));
    EXPECT_EQ(model.History(key)->days.back().close, q.prevClose) << CodeOf(key);
  }

  for (const StockKey& key : OnePerSubType(universe)) {
    SCOPED_TRACE(CodeOf(key));
    const std::vector<KLineRecord> days = ModelRecords(universe, key, KLINE_DATA_DAY);
    const std::vector<KLineRecord> one = ModelRecords(universe, key, KLINE_DATA_MIN1);
    const std::vector<KLineRecord> five = ModelRecords(universe, key, KLINE_DATA_MIN5);
    ASSERT_FALSE(one.empty());
    // Each past session: the minutes' open, close, high, low and volume are the day's.
    std::map<DWORD, std::vector<KLineRecord>> sessions;
    for (const KLineRecord& r : one) sessions[GetKLineDayKey(r.m_dwTime)].push_back(r);
    EXPECT_EQ(size_t(kSimPastMinuteSessions), sessions.size());
    for (size_t i = days.size() - kSimPastMinuteSessions; i < days.size(); ++i) {
      const KLineRecord& day = days[i];
      const DWORD dayKey = GetKLineDayKey(PackKLineMinuteTime(day.m_dwTime / 10000, day.m_dwTime / 100 % 100,
                                                              day.m_dwTime % 100, 12, 0));
      ASSERT_TRUE(sessions.count(dayKey)) << day.m_dwTime;
      const std::vector<KLineRecord>& bars = sessions[dayKey];
      INT32 high = bars[0].m_lHigh, low = bars[0].m_lLow;
      long long volume = 0;
      for (const KLineRecord& b : bars) {
        high = std::max(high, b.m_lHigh), low = std::min(low, b.m_lLow), volume += b.m_lVolume;
        ASSERT_GE(b.m_lHigh, std::max(b.m_lOpen, b.m_lClose));
        ASSERT_LE(b.m_lLow, std::min(b.m_lOpen, b.m_lClose));
      }
      EXPECT_EQ(day.m_lOpen, bars.front().m_lOpen);
      EXPECT_EQ(day.m_lClose, bars.back().m_lClose);
      EXPECT_LE(high, day.m_lHigh);
      EXPECT_GE(low, day.m_lLow);
      // Hands are counted per bar, so a day loses less than one hand a minute to rounding.
      EXPECT_LE(volume, day.m_lVolume);
      EXPECT_GT(volume + static_cast<long long>(bars.size()), day.m_lVolume);
    }
    // A 5-minute bar ends with the 1-minute bar of its end, whose close it has.
    std::map<DWORD, INT32> closeAt;
    for (const KLineRecord& r : one) closeAt[r.m_dwTime] = r.m_lClose;
    for (const KLineRecord& r : five) {
      ASSERT_TRUE(closeAt.count(r.m_dwTime)) << r.m_dwTime;
      ASSERT_EQ(closeAt[r.m_dwTime], r.m_lClose) << r.m_dwTime;
    }
  }
}

// A store of the simulator's own: the files of a security appear when a request names it and
// hold the model's bars; the store answer, the K-line answer and the download agree.
TEST(SimHistoryStore, OwnStoreServesTheModelsHistoryOfEveryMarket) {
  ScratchDir store;
  ASSERT_FALSE(store.path.empty());
  SimProcess sim({"--store-dir", store.path, "--init-date", std::to_string(kHistoryDate), "--session-clock", "60"});
  ASSERT_GT(sim.Port(), 0);
  SimClient client(sim.Port());
  ASSERT_TRUE(client.LogInAndTakeAnswer("quelbo", "quelbo"));
  EXPECT_TRUE(FilesNamed(store.path, ".day").empty()) << "nothing is written before it is asked for";

  const CSimUniverse universe(1, kHistoryDate);
  for (const StockKey& key : OnePerSubType(universe)) {
    SCOPED_TRACE(CodeOf(key));
    const std::vector<KLineRecord> days = ModelRecords(universe, key, KLINE_DATA_DAY);
    const std::vector<KLineRecord> five = ModelRecords(universe, key, KLINE_DATA_MIN5);

    // The store's answer (0x0401 comes back as 0x0402: the count at 16, records from 20).
    ASSERT_TRUE(client.Send(SimKLineRequest(0x0401, key, KLINE_DATA_DAY, 0, 60000)));
    ByteBuffer r;
    ASSERT_TRUE(client.ReadType(0x0402, r));
    INT32 n = 0;
    std::memcpy(&n, r.data() + 16, 4);
    ASSERT_EQ(r.size(), 20 + 32 * size_t(n));
    EXPECT_TRUE(SameWireRecords(days, r.data() + 20, size_t(n)));

    // The files it was read from: the day file and the 5-minute file, record for record.
    // (A dated contract's files are its contract month's.)
    StockKey fileKey = key;
    GetMonthContractKey(&key, &fileKey);
    const std::string code = CodeOf(fileKey);
    const std::vector<fs::path> dayFiles = FilesNamed(store.path, code + ".day");
    ASSERT_EQ(1u, dayFiles.size());
    const std::string dayBytes = FileBytes(days);
    EXPECT_EQ(dayBytes, ReadAll(dayFiles[0]));
    bool fiveFound = false;
    for (const fs::path& path : FilesNamed(store.path, code + ".nmn"))
      if (path.parent_path().filename() == "min") {
        fiveFound = true;
        EXPECT_EQ(FileBytes(five), ReadAll(path));
      }
    EXPECT_TRUE(fiveFound);

    // The K-line answer: the same days, then today's bar.
    ByteBuffer k = SimKLineRequest(REQ_LOCAL_KLINE, key, KLINE_DATA_DAY, 0, 60000);
    ASSERT_TRUE(client.Send(k));
    ASSERT_TRUE(client.ReadType(0x0409, r));
    std::memcpy(&n, r.data() + 16, 4);
    ASSERT_GE(size_t(n), days.size());
    EXPECT_TRUE(SameWireRecords(days, r.data() + 24, days.size()));

    // The download of all its days.
    DownloadRequestSpec spec;
    spec.m_wOperation = DOWNLOAD_OP_KLINES;
    spec.m_dwPeriod = KLINE_DATA_DAY;
    spec.m_dwStart = spec.m_dwEnd = DOWNLOAD_RANGE_ALL;
    spec.m_Keys = {key};
    ASSERT_TRUE(client.Send(BuildDownloadRequest(spec)));
    ASSERT_TRUE(client.ReadType(REQ_DATA_DOWNLOAD, r));
    DownloadKLineAnswer answer;
    ASSERT_TRUE(ReadDownloadKLineAnswer(r.data(), r.size(), answer));
    ASSERT_EQ(dayBytes.size(), answer.m_dwLength);
    EXPECT_EQ(0, std::memcmp(answer.m_pData, dayBytes.data(), dayBytes.size()));
    ASSERT_TRUE(client.ReadType(REQ_DATA_DOWNLOAD, r));
    EXPECT_EQ(DOWNLOAD_ANSWER_DONE, GetDownloadSubCode(r.data(), r.size()));
  }
}

// The download lists every market, and a market entry brings every security of the market.
TEST(SimHistoryStore, DownloadOfAWholeMarketBringsEverySecurity) {
  SimProcess sim({"--init-date", std::to_string(kHistoryDate)});
  ASSERT_GT(sim.Port(), 0);
  SimClient client(sim.Port());
  ASSERT_TRUE(client.LogInAndTakeAnswer("quelbo", "quelbo"));
  const CSimUniverse universe(1, kHistoryDate);

  ASSERT_TRUE(client.Send(BuildMarketListRequest(5)));
  ByteBuffer r;
  ASSERT_TRUE(client.ReadType(REQ_DATA_DOWNLOAD, r));
  std::vector<DownloadMarketEntry> markets;
  ASSERT_TRUE(ReadDownloadMarketList(r.data(), r.size(), markets));
  ASSERT_EQ(universe.Markets().size(), markets.size());

  // Hong Kong's index market: its five indexes, the last sessions' 5-minute bars.
  const SimInitMarket* hk = nullptr;
  for (const SimInitMarket& m : universe.Markets())
    if (m.type == 0x2300) hk = &m;
  ASSERT_NE(nullptr, hk);
  DownloadRequestSpec spec;
  spec.m_wOperation = DOWNLOAD_OP_KLINES;
  spec.m_dwPeriod = KLINE_DATA_MIN5;
  spec.m_dwStart = spec.m_dwEnd = DOWNLOAD_RANGE_ALL;
  StockKey market{};
  market.m_wMarketType = 0x2300;
  spec.m_Keys = {market};
  ASSERT_TRUE(client.Send(BuildDownloadRequest(spec)));
  std::vector<std::string> codes;
  while (client.ReadType(REQ_DATA_DOWNLOAD, r) && GetDownloadSubCode(r.data(), r.size()) != DOWNLOAD_ANSWER_DONE) {
    DownloadKLineAnswer answer;
    ASSERT_TRUE(ReadDownloadKLineAnswer(r.data(), r.size(), answer));
    const std::vector<KLineRecord> model = ModelRecords(universe, answer.m_Key, KLINE_DATA_MIN5);
    EXPECT_EQ(FileBytes(model), std::string(reinterpret_cast<const char*>(answer.m_pData), answer.m_dwLength));
    codes.push_back(CodeOf(answer.m_Key));
  }
  std::vector<std::string> expected;
  for (const SimSecurity& s : hk->subTypes[0].securities) expected.push_back(s.code);
  EXPECT_EQ(expected, codes);
}

// A folder that is not the simulator's (it holds files and no mark) is served, never written;
// a store of another date loses that date's files at the start.
TEST(SimHistoryStore, OnlyItsOwnStoreIsWritten) {
  const CSimUniverse universe(1, kHistoryDate);
  const StockKey key = universe.AllKeys()[20];
  {
    ScratchDir installation;
    std::ofstream(installation.path + "/keep.txt") << "the user's";
    SimProcess sim({"--store-dir", installation.path, "--init-date", std::to_string(kHistoryDate)});
    ASSERT_GT(sim.Port(), 0);
    SimClient client(sim.Port());
    ASSERT_TRUE(client.LogInAndTakeAnswer("quelbo", "quelbo"));
    ASSERT_TRUE(client.Send(SimKLineRequest(0x0401, key, KLINE_DATA_DAY, 0, 100)));
    ByteBuffer r;
    EXPECT_FALSE(client.ReadType(0x0402, r, 1500)) << "no file, no answer";
    EXPECT_TRUE(FilesNamed(installation.path, ".day").empty());
    EXPECT_FALSE(fs::exists(installation.path + "/SimStore.txt"));
  }
  ScratchDir store;
  for (INT32 date : {kHistoryDate - 1, kHistoryDate}) {
    SimProcess sim({"--store-dir", store.path, "--init-date", std::to_string(date)});
    ASSERT_GT(sim.Port(), 0);
    SimClient client(sim.Port());
    ASSERT_TRUE(client.LogInAndTakeAnswer("quelbo", "quelbo"));
    EXPECT_TRUE(FilesNamed(store.path, ".day").empty()) << date << ": the other date's files are gone";
    ASSERT_TRUE(client.Send(SimKLineRequest(0x0401, key, KLINE_DATA_DAY, 0, 60000)));
    ByteBuffer r;
    ASSERT_TRUE(client.ReadType(0x0402, r));
    INT32 n = 0;
    std::memcpy(&n, r.data() + 16, 4);
    const CSimUniverse dated(1, date);
    EXPECT_TRUE(SameWireRecords(ModelRecords(dated, key, KLINE_DATA_DAY), r.data() + 20, size_t(n))) << date;
  }
}

// scripts/start.sh hands the simulator a store beside the build's installation, never the
// installation itself.
TEST(SimHistoryStore, StartScriptGivesTheSimulatorAStoreOfItsOwn) {
  ScratchDir build;
  fs::create_directories(build.path + "/bin");
  const std::string args = build.path + "/sim-args.txt";
  // Stand-ins that note what they were given; the terminal's ends at once.
  std::ofstream(build.path + "/bin/quelbo-sim") << "#!/bin/sh\necho \"$@\" > " << args << "\n";
  std::ofstream(build.path + "/bin/quelbo") << "#!/bin/sh\nsleep 0.5\n";
  fs::permissions(build.path + "/bin/quelbo-sim", fs::perms::owner_all);
  fs::permissions(build.path + "/bin/quelbo", fs::perms::owner_all);
  const std::string script = std::string(QUELBO_SOURCE_DIR) + "/scripts/start.sh";
  auto run = [&](const std::string& env) {
    const std::string command = "cd " + build.path + " && env -u QUELBO_SIM_STORE QUELBO_HOME=" + build.path +
                                "/home QUELBO_SIM_PORT=7999 " + env + " bash " + script + " " + build.path +
                                " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  ASSERT_EQ(0, run(""));
  const std::string given = ReadAll(args);
  const std::string store = build.path + "/sim-store";
  EXPECT_NE(std::string::npos, given.find("--store-dir " + store)) << given;
  EXPECT_TRUE(fs::is_directory(store));
  EXPECT_FALSE(fs::exists(build.path + "/home")) << "the installation is the terminal's to make";

  // A store named as the installation is refused before anything starts.
  fs::remove(args);
  fs::create_directories(build.path + "/home");
  EXPECT_EQ(2, run("QUELBO_SIM_STORE=" + build.path + "/home/"));
  EXPECT_FALSE(fs::exists(args));
}
