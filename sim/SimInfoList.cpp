// Answers info-list requests (0x0502) with the list of a fixture file given by --info-list:
// the file is the answer's data block as it travels (an optional 16-byte header, then
// 256-byte entries). The answer is the request's header, the request's key text at 32, the
// data's length at 416 and the data from 420. A short request is logged and dropped. Without
// a fixture the intraday charts' info-mark lists (key text "%s分时资讯路径") are answered from
// the market model: the items of the security's day published so far; other kinds are left
// to the other modules.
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

class CSimInfoList : public CSimModule {
 public:
  bool Configure(const SimOptions& options, std::string& error) override {
    const auto it = options.extra.find("--info-list");
    if (it != options.extra.end()) {
      if (!ReadSimFile(it->second, m_data)) {
        error = "cannot read the info list " + it->second;
        return false;
      }
      m_configured = true;
    }
    // Installed once every module has added its handlers, after whatever another module does
    // with the same request (the transfer log records it), whichever registered first.
    if (m_handlers && m_server) {
      Handler previous = (*m_handlers)[kInfoListRequest];
      CSimServer* server = m_server;
      (*m_handlers)[kInfoListRequest] = [this, server, previous](CSimConnection& c, ByteBuffer& r) {
        if (previous) previous(c, r);
        if (m_configured)
          Answer(*server, c, r);
        else
          AnswerInfoMarks(*server, c, r);
      };
    }
    return true;
  }

  void AddHandlers(CSimServer& server, std::map<WORD, Handler>& handlers) override {
    m_server = &server;
    m_handlers = &handlers;
  }

 private:
  void Answer(CSimServer& server, CSimConnection& connection, const ByteBuffer& request) {
    if (request.size() < kRequestLength) {
      server.Log("info-list request too short");
      return;
    }
    ByteBuffer answer(kAnswerDataOffset + m_data.size(), 0);
    std::memcpy(answer.data(), request.data(), 20);
    const char* key = reinterpret_cast<const char*>(request.data() + kRequestKeyOffset);
    std::memcpy(answer.data() + kAnswerKeyOffset, key, strnlen(key, kRequestKeyWidth));
    const INT32 length = INT32(m_data.size());
    std::memcpy(answer.data() + kAnswerLengthOffset, &length, 4);
    std::memcpy(answer.data() + kAnswerDataOffset, m_data.data(), m_data.size());
    server.Log("info-list answer of " + std::to_string(answer.size()) + " bytes");
    connection.SendRecord(std::move(answer));
  }

  // The items of the asked security's day up to the session's moment, as a list answer.
  void AnswerInfoMarks(CSimServer& server, CSimConnection& connection, const ByteBuffer& request) {
    if (request.size() < kRequestLength) {
      server.Log("info-list request too short");
      return;
    }
    const char* key = reinterpret_cast<const char*>(request.data() + kRequestKeyOffset);
    const size_t keyLength = strnlen(key, kRequestKeyWidth);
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
    const INT32 length = INT32(dataLength);
    std::memcpy(answer.data() + kAnswerLengthOffset, &length, 4);
    const INT32 date = server.Market().Universe().Date();
    for (size_t i = 0; i < items.size(); ++i) {
      BYTE* entry = answer.data() + kAnswerDataOffset + kDataHeader + kEntrySize * i;
      const DWORD time = (DWORD)day->ClockTimeOf(items[i].second);
      std::memcpy(entry + 3, &date, 4);
      std::memcpy(entry + 7, &time, 4);
      std::memcpy(entry + 11, items[i].title.data(), std::min<size_t>(items[i].title.size(), 63));
      std::memcpy(entry + 254, &stock.m_wMarketType, 2);
    }
    server.Log("info-mark answer of " + std::to_string(items.size()) + " items");
    connection.SendRecord(std::move(answer));
  }

  bool m_configured = false;
  std::string m_data;
  CSimServer* m_server = nullptr;
  std::map<WORD, Handler>* m_handlers = nullptr;
};

}  // namespace

QUELBO_SIM_MODULE(CSimInfoList, "--info-list");
