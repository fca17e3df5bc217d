// Answers the terminal's data requests from a store tree with the local request server's own
// builders, so that what the simulator serves and what the terminal answers locally from
// the same files cannot drift apart.
//
//   --store-dir DIR   an installation whose saved markets (InitDat\*.int) are loaded at
//                     start and whose data folders answer quotes, reports, intraday series,
//                     K-lines, info texts, finance and mass data
//
// Without the option the module serves nothing. A request type that another module also
// takes (the market model's quotes and reports) is answered from the store when the store has
// an answer, else by that module: one answer per request, as a server gives.
//
// A folder that is empty, or that carries the simulator's mark (SimStore.txt), is the
// simulator's own store: it holds the market model's history as the K-line files of the
// local data store (day, 5-minute and 1-minute), so that what the store answers agrees with
// the K-line answers and the downloads. A security's files are written the first time a
// K-line request names it (about 330 KB for a stock, 1.2 GB for the whole universe), so that
// the start costs nothing and the disk holds what was asked for. The mark names the model's
// seed and date; under a mark of another model the files written for it are removed first.
// Only K-line requests are answered from it. Any other folder is an installation, served as it
// is and never written by the simulator.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "core/securities/MarketInitWorker.h"
#include "datastore/files/KLineFileLock.h"
#include "datastore/files/LocalDataPath.h"
#include "datastore/local/KLineRequest.h"
#include "datastore/local/LocalRequestServer.h"
#include "datastore/files/MarketInitFile.h"
#include "platform/sys/files/PathMap.h"
#include "sim/SimHistoryBars.h"
#include "sim/SimServer.h"

namespace {

constexpr char kStoreMark[] = "SimStore.txt";

// The text of the mark of a model.
std::string StoreMarkText(const CSimUniverse& universe) {
  return "quelbo-sim history store: seed " + std::to_string(universe.Seed()) + ", date " +
         std::to_string(universe.Date()) + "\n";
}

// Whether `dir` is the simulator's own store for the model, made so when it is empty; a store
// of another model loses the files written for that model.
bool TakeOwnStore(const std::filesystem::path& dir, const CSimUniverse& universe, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path mark = dir / kStoreMark;
  const std::string text = StoreMarkText(universe);
  if (fs::exists(mark, ec)) {
    std::ifstream in(mark);
    std::stringstream old;
    old << in.rdbuf();
    if (old.str() == text) return true;
    // Only what lies inside the store goes, wherever its profile points the data root.
    const fs::path root = fs::weakly_canonical(QMapPath(GetDataRootPath()), ec);
    const fs::path inside = fs::weakly_canonical(dir, ec);
    const auto [end, rest] = std::mismatch(inside.begin(), inside.end(), root.begin(), root.end());
    if (!ec && end == inside.end() && rest != root.end()) fs::remove_all(root, ec);
    if (ec) {
      error = "cannot remove the history of another model from " + dir.string() + ": " + ec.message();
      return false;
    }
  } else if (!fs::is_empty(dir, ec) || ec) {
    return false;
  }
  std::ofstream out(mark, std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    error = "cannot write the store's mark " + mark.string();
    return false;
  }
  return true;
}

// Types the store answers; the market initialisation (0x0101) stays with its own module.
constexpr WORD kServedTypes[] = {
    0x0201, 0x0202, 0x0203, 0x0205, 0x0301, 0x0302, 0x0303, 0x0304, 0x0305, 0x0401, 0x0501, 0x0502,
    0x0503, 0x0504, 0x0601, 0x0602, 0x0603, 0x0604, 0x0605, 0x0606, 0x060B, 0x0702, 0x0703, 0x0704,
    0x0705, 0x0706, 0x0802, 0x0901,
};

class CSimLocalStore : public CSimModule {
 public:
  bool Configure(const SimOptions& options, std::string& error) override {
    const auto it = options.extra.find("--store-dir");
    if (it == options.extra.end()) return true;
    std::error_code ec;
    if (!std::filesystem::is_directory(it->second, ec)) {
      error = "the store tree " + it->second + " is not a folder";
      return false;
    }
    // Every path of the store is below the installation, found through QUELBO_HOME.
    setenv("QUELBO_HOME", it->second.c_str(), 1);
    if (m_server) {
      m_own = TakeOwnStore(it->second, m_server->Market().Universe(), error);
      if (!error.empty()) return false;
    }
    ReadStockByFile("");
    // Binds each market to its intraday store, kept as it is when it matches the market.
    SaveAllMarketInitFiles();
    if (!m_handlers || !m_server) return true;
    CSimServer* server = m_server;
    for (WORD type : kServedTypes) {
      // Its own store holds history alone: today's quotes, reports and series stay the
      // market model's, which empty entries of the store would otherwise hide.
      if (m_own && (type & 0x1F00) != 0x0400) continue;
      Handler previous = (*m_handlers)[type];
      (*m_handlers)[type] = [this, server, previous](CSimConnection& c, ByteBuffer& r) {
        if (m_own) WriteHistoryOfRequest(r);
        int answers = 0;
        BuildLocalPacketAnswers(r.data(), static_cast<int>(r.size()), 1, [&](const void* p, int n) {
          const BYTE* bytes = static_cast<const BYTE*>(p);
          c.SendRecord(ByteBuffer(bytes, bytes + n));
          ++answers;
        });
        if (answers > 0) return;
        if (previous)
          previous(c, r);
        else
          server->Log("no store answer to a request of " + std::to_string(r.size()) + " bytes");
      };
    }
    return true;
  }

  void AddHandlers(CSimServer& server, std::map<WORD, Handler>& handlers) override {
    m_server = &server;
    m_handlers = &handlers;
  }

 private:
  // The history files of the security a K-line request names, once (bundles reach the
  // handlers split into their records).
  void WriteHistoryOfRequest(const ByteBuffer& r) {
    LocalKLineRequest request;
    if (r.size() >= 2 && (r[1] & 0x1F) == 0x04 && ReadLocalKLineRequest(r.data(), r.size(), request))
      WriteHistory(request.m_KLine.m_Key);
  }

  void WriteHistory(const StockKey& key) {
    CSimMarket& market = m_server->Market();
    CSimUniverse::Listing listing;
    if (!market.Universe().Find(key, listing)) return;
    const std::string code = SimCodeOfKey(key);
    if (!m_written.insert({key.m_wMarketType, code}).second) return;
    const unsigned seed = market.Universe().Seed();
    const SimHistory history = market.DrawHistory(key);
    for (WORD type : {KLINE_DATA_DAY, KLINE_DATA_MIN5, KLINE_DATA_MIN1}) {
      std::vector<KLineRecord> bars;
      SimHistoryKLines(seed, key, listing, history, type, bars);
      std::vector<BYTE> bytes(bars.size() * KLINE_RECORD_SIZE);
      WriteKLineRecords(bars.data(), static_cast<int>(bars.size()), bytes.data(), bytes.size());
      // The file the store's reader takes, a dated contract's in its contract month's.
      KLineRequestPart part{};
      part.m_nPeriod = 1;
      part.m_wDataType = type;
      part.m_Key = key;
      const CString path = GetKLinePartFilePath(part);
      CKLineFileLock lock(path);
      if (!ReplaceDataFile(path, bytes.data(), bytes.size()))
        m_server->Log("cannot write the history file " + std::string(static_cast<LPCSTR>(path)) + " of " + code);
    }
  }

  CSimServer* m_server = nullptr;
  std::map<WORD, Handler>* m_handlers = nullptr;
  bool m_own = false;
  std::set<std::pair<WORD, std::string>> m_written;
};

}  // namespace

QUELBO_SIM_MODULE(CSimLocalStore, "--store-dir");
