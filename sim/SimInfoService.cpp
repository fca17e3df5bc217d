// The info service's greeting: after the quotes login the server tells the client that the
// user is known to the info service (record 0x0D04, a 20-byte header whose 32-bit count at
// offset 16 is the length of the body that follows; no body here). The client then asks for
// the user's service table as a text-table request, which the text-table module answers from
// its fixture folder; so the greeting is sent only when that folder is given
// (--text-table-dir).
#include "sim/SimServer.h"

namespace {

class CSimInfoService : public CSimModule {
 public:
  bool Configure(const SimOptions& options, std::string&) override {
    m_enabled = options.extra.count("--text-table-dir") > 0;
    return true;
  }

  void OnLoggedIn(CSimConnection& connection) override {
    if (!m_enabled || connection.LoginType() != 0x0102) return;
    ByteBuffer record(20, 0);
    record[0] = 0x04;
    record[1] = 0x0D;
    connection.SendRecord(std::move(record));
  }

 private:
  bool m_enabled = false;
};

}  // namespace

QUELBO_SIM_MODULE(CSimInfoService);
