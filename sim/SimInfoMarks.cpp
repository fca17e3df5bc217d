// Answers the intraday charts' info-mark lists (0x0502 requests whose key text is the
// intraday info path, "%s分时资讯路径") from the market model: the items of the security's day
// published so far, each at its minute of the session. With an --info-list fixture that
// module answers every list and this one stays out of the way.
#include <algorithm>
#include <cstring>
#include <string>

#include "sim/SimMarketDay.h"
#include "sim/SimServer.h"

namespace {

constexpr WORD kInfoListRequest = 0x0502;
constexpr size_t kRequestLength = 420;
constexpr size_t kRequestKeyOffset = 36;
constexpr size_t kRequestKeyWidth = 128;
constexpr size_t kAnswerKeyOffset = 32;
constexpr size_t kAnswerLengthOffset = 416;
constexpr size_t kAnswerDataOffset = 420;
constexpr size_t kDataHeader = 16;
constexpr size_t kEntrySize = 256;
constexpr char kIntradayKey[] = "%s\xB7\xD6\xCA\xB1\xD7\xCA\xD1\xB6\xC2\xB7\xBE\xB6";  // %s分时资讯路径

template <class T>
void PutAt(ByteBuffer& b, size_t at, T v) {
  std::memcpy(b.data() + at, &v, sizeof v);
}

class CSimInfoMarks : public CSimModule {
 public:
  bool Configure(const SimOptions& options, std::string&) override {
    if (options.extra.count("--info-list") || !m_handlers || !m_server) return true;
    Handler previous = (*m_handlers)[kInfoListRequest];
    CSimServer* server = m_server;
    (*m_handlers)[kInfoListRequest] = [this, server, previous](CSimConnection& c, ByteBuffer& r) {
      if (previous) previous(c, r);
      Answer(*server, c, r);
    };
    return true;
  }

  void AddHandlers(CSimServer& server, std::map<WORD, Handler>& handlers) override {
    m_server = &server;
    m_handlers = &handlers;
  }

 private:
  void Answer(CSimServer& server, CSimConnection& connection, const ByteBuffer& request) {
    if (request.size() < kRequestLength) {
      server.Log("info-mark request too short");
      return;
    }
    const char* key = reinterpret_cast<const char*>(request.data() + kRequestKeyOffset);
    const size_t keyLength = strnlen(key, kRequestKeyWidth);
    // Only the intraday info path; the other kinds are not this model's.
    if (keyLength < sizeof kIntradayKey - 1 || std::memcmp(key, kIntradayKey, sizeof kIntradayKey - 1) != 0) return;
    StockKey stock;
    std::memcpy(&stock, request.data() + 8, sizeof stock);
    const CSimMarketDay* day = server.Market().Day(stock);
    std::vector<CSimMarketDay::InfoItem> items;
    if (day) {
      const long traded = server.Market().TradedSeconds(*day);
      for (const auto& item : day->InfoItems())
        if (item.second <= traded) items.push_back(item);
    }
    const size_t dataLength = kDataHeader + kEntrySize * items.size();
    ByteBuffer answer(kAnswerDataOffset + dataLength, 0);
    std::memcpy(answer.data(), request.data(), 20);
    std::memcpy(answer.data() + kAnswerKeyOffset, key, keyLength);
    PutAt(answer, kAnswerLengthOffset, (INT32)dataLength);
    const INT32 date = server.Market().Universe().Date();
    for (size_t i = 0; i < items.size(); ++i) {
      const size_t at = kAnswerDataOffset + kDataHeader + kEntrySize * i;
      PutAt(answer, at + 3, date);
      PutAt(answer, at + 7, (DWORD)day->ClockTimeOf(items[i].second));
      std::memcpy(answer.data() + at + 11, items[i].title.data(), std::min<size_t>(items[i].title.size(), 63));
      PutAt(answer, at + 254, stock.m_wMarketType);
    }
    server.Log("info-mark answer of " + std::to_string(items.size()) + " items");
    connection.SendRecord(std::move(answer));
  }

  CSimServer* m_server = nullptr;
  std::map<WORD, Handler>* m_handlers = nullptr;
};

}  // namespace

QUELBO_SIM_MODULE(CSimInfoMarks);
