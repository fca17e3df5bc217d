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
#include <cstdlib>
#include <filesystem>

#include "core/securities/MarketInitWorker.h"
#include "datastore/local/LocalRequestServer.h"
#include "datastore/files/MarketInitFile.h"
#include "sim/SimServer.h"

namespace {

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
    ReadStockByFile("");
    // Binds each market to its intraday store, kept as it is when it matches the market.
    SaveAllMarketInitFiles();
    if (!m_handlers || !m_server) return true;
    CSimServer* server = m_server;
    for (WORD type : kServedTypes) {
      Handler previous = (*m_handlers)[type];
      (*m_handlers)[type] = [server, previous](CSimConnection& c, ByteBuffer& r) {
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
  CSimServer* m_server = nullptr;
  std::map<WORD, Handler>* m_handlers = nullptr;
};

}  // namespace

QUELBO_SIM_MODULE(CSimLocalStore, "--store-dir");
