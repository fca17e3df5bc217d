// The server's blocks (0x0408): the request names a block at offset 24 (32 characters); the
// answer echoes the header, carries the name at 16, the file's length at 48 and the block file
// from 52 (the 888 magic, then one security key per member). The server holds one block, the
// system stock pool: the first A shares of each exchange in the market model. Every other name
// is a condition of the installation's condition.ini, answered with the securities that the
// market model selects now (SimSelectByCondition); a name the servers do not know gets an
// empty block file (its length 4: the magic alone) and a log line.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/connections/RequestHeader.h"
#include "sim/SimMarketDay.h"
#include "sim/SimModule.h"
#include "sim/SimServer.h"

namespace {

#define TEXT_SYSTEM_POOL "\xCF\xB5\xCD\xB3\xB9\xC9\xC6\xB1\xB3\xD8"  // 系统股票池

// Members per market: the first A shares of Shanghai and of Shenzhen.
constexpr int kPoolPerMarket = 2;

class CSimServerBlock : public CSimModule {
 public:
  void AddHandlers(CSimServer& server, std::map<WORD, Handler>& handlers) override {
    m_server = &server;
    handlers[0x0408] = [this](CSimConnection& c, ByteBuffer& r) { Answer(c, r); };
  }

 private:
  void Answer(CSimConnection& connection, const ByteBuffer& request) {
    if (request.size() < 24) return m_server->Log("block request shorter than its header");
    const char* pName = reinterpret_cast<const char*>(request.data() + 24);
    const std::string name(pName, strnlen(pName, std::min<size_t>(32, request.size() - 24)));
    std::vector<StockKey> members;
    if (name == TEXT_SYSTEM_POOL) {
      int taken[2] = {0, 0};
      for (const StockKey& key : m_server->Market().Universe().AllKeys()) {
        const int market = key.m_wMarketType == 0x1101 ? 0 : key.m_wMarketType == 0x1201 ? 1 : -1;
        if (market < 0 || taken[market] >= kPoolPerMarket) continue;
        ++taken[market];
        members.push_back(key);
      }
    } else if (!SimSelectByCondition(m_server->Market(), name, members)) {
      m_server->Log("block request for an unknown block or condition");
    }
    ByteBuffer file(4);
    SimPut32(file, 0, 888);
    for (const StockKey& key : members) {
      const BYTE* p = reinterpret_cast<const BYTE*>(&key);
      file.insert(file.end(), p, p + sizeof key);
    }
    ByteBuffer answer(52, 0);
    std::memcpy(answer.data(), request.data(), 8);  // type, sequence, routing, requester
    std::memcpy(answer.data() + 16, name.data(), name.size());
    SimPut32(answer, 48, uint32_t(file.size()));
    answer.insert(answer.end(), file.begin(), file.end());
    connection.SendRecord(std::move(answer));
  }

  CSimServer* m_server = nullptr;
};

}  // namespace

QUELBO_SIM_MODULE(CSimServerBlock);
