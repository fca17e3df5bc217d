// Answers info-list requests (0x0501, 0x0502) with the list of a fixture file given by
// --info-list: the file is the answer's data block as it travels (an optional 16-byte header,
// then 256-byte entries). The answer is the request's header, the request's key text at 32,
// the data's length at 416 and the data from 420. A short request is logged and dropped.
// Without a fixture the lists come from the market model: the intraday info marks (key text
// "%s分时资讯路径", the items of the security's day published so far), the after-hours info
// ("%s盘后资讯路径", all of the day's items) and the company profile ("%sF10资讯路径", its
// sections; after-hours lists lead with the security's past reports and ex-rights days); the intraday list of no security that the news ticker's requester (1282) asks
// for holds the market's announcements. Each entry names its text by its file ("f10-N.txt", "news-N.txt"), by which
// the text requests (0x0503) are answered from the same model; other kinds are left to the
// other modules. The composer's column lists name the column after "资讯类别" and are
// answered with the items submitted for it.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sim/SimInfoSend.h"
#include "sim/SimMarketDay.h"
#include "sim/SimServer.h"

namespace {

constexpr WORD kInfoListRequest = 0x0502;
constexpr WORD kSecretListRequest = 0x0501;
constexpr size_t kRequestLength = 420;
constexpr INT32 kTickerRequester = 1282;
constexpr size_t kRequestKeyOffset = 36;
constexpr size_t kRequestKeyWidth = 128;
constexpr size_t kAnswerKeyOffset = 32;
constexpr size_t kAnswerLengthOffset = 416;
constexpr size_t kAnswerDataOffset = 420;
constexpr size_t kDataHeader = 16;
constexpr size_t kEntrySize = 256;
constexpr char kIntradayKey[] = "%s\xB7\xD6\xCA\xB1\xD7\xCA\xD1\xB6\xC2\xB7\xBE\xB6";  // %s分时资讯路径
constexpr char kAfterHoursKey[] = "%s\xC5\xCC\xBA\xF3\xD7\xCA\xD1\xB6\xC2\xB7\xBE\xB6";  // %s盘后资讯路径
constexpr char kProfileKey[] = "%sF10\xD7\xCA\xD1\xB6\xC2\xB7\xBE\xB6";  // %sF10资讯路径
constexpr char kFeaturedKey[] = "%s\xCC\xD8\xC9\xAB\xD7\xCA\xD1\xB6\xC2\xB7\xBE\xB6";  // %s特色资讯路径
constexpr size_t kEntryBig5Offset = 199;

// The fields of a title record of kind 127: author, source, item id, status, grade, the
// attachment ids, department, count flag 0 and sub-kind 0 (2 for an MHT text).
void WriteServiceFields(BYTE* entry, const CSimMarketDay::ServiceItem& item) {
  entry[0] = 127;
  std::memcpy(entry + 163, item.author.data(), std::min<size_t>(item.author.size(), 8));
  std::memcpy(entry + 171, item.source.data(), std::min<size_t>(item.source.size(), 12));
  std::memcpy(entry + 199, &item.id, 4);
  std::memcpy(entry + 203, &item.status, 4);
  std::memcpy(entry + 207, &item.grade, 4);
  for (size_t k = 0; k < item.attachments.size() && k < 5; ++k) std::memcpy(entry + 211 + 4 * k, &item.attachments[k].first, 4);
  std::memcpy(entry + 231, &item.department, 4);
  std::memset(entry + 247, 0, 4);
  entry[254] = 0;
  entry[255] = item.mht ? 2 : 0;
}

bool KeyStartsWith(const char* key, size_t length, const char* format) {
  const size_t n = std::strlen(format);
  return length >= n && std::memcmp(key, format, n) == 0;
}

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
    if (m_handlers && m_server)
      for (WORD type : {kInfoListRequest, kSecretListRequest}) {
        Handler previous = (*m_handlers)[type];
        CSimServer* server = m_server;
        (*m_handlers)[type] = [this, server, previous](CSimConnection& c, ByteBuffer& r) {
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

  // The asked security's list from the market model, by the request's key text.
  void AnswerInfoMarks(CSimServer& server, CSimConnection& connection, const ByteBuffer& request) {
    if (request.size() < kRequestLength) {
      server.Log("info-list request too short");
      return;
    }
    const char* key = reinterpret_cast<const char*>(request.data() + kRequestKeyOffset);
    const size_t keyLength = strnlen(key, kRequestKeyWidth);
    const std::string keyText(key, keyLength);
    if (const size_t at = keyText.find(kSimInfoColumnKey); at != std::string::npos) {
      const int column = std::atoi(keyText.c_str() + at + std::strlen(kSimInfoColumnKey));
      const std::vector<BYTE> data = SimColumnTitleData(server.Market(), column);
      ByteBuffer answer(kAnswerDataOffset + data.size(), 0);
      std::memcpy(answer.data(), request.data(), 20);
      std::memcpy(answer.data() + kAnswerKeyOffset, key, keyLength);
      const INT32 length = INT32(data.size());
      std::memcpy(answer.data() + kAnswerLengthOffset, &length, 4);
      std::memcpy(answer.data() + kAnswerDataOffset, data.data(), data.size());
      server.Log("column " + std::to_string(column) + " title answer of " +
                 std::to_string((data.size() - kDataHeader) / kEntrySize) + " items");
      connection.SendRecord(std::move(answer));
      return;
    }
    const bool intraday = KeyStartsWith(key, keyLength, kIntradayKey);
    const bool afterHours = KeyStartsWith(key, keyLength, kAfterHoursKey);
    const bool profile = KeyStartsWith(key, keyLength, kProfileKey);
    // The info tree's featured lists: a security's news, or the market's without one.
    const bool featured = KeyStartsWith(key, keyLength, kFeaturedKey);
    if (!intraday && !afterHours && !profile && !featured) return;
    StockKey stock;
    std::memcpy(&stock, request.data() + 8, sizeof stock);
    const CSimMarketDay* day = server.Market().Day(stock);
    // The market's featured list leads with the info service's own column items.
    const bool serviceItems = !day && featured;
    if (!day && featured) day = server.Market().MarketNewsDay();
    // The page frame's intraday list for the news ticker (requester 1282) asks for no
    // security: it gets the market's announcements published so far.
    INT32 requester = 0;
    std::memcpy(&requester, request.data() + 4, 4);
    if (!day && intraday && requester == kTickerRequester) day = server.Market().MarketNewsDay();
    struct Row {
      INT32 time;
      std::string title, path;
      bool big5;
      const CSimMarketDay::ServiceItem* item = nullptr;
      INT32 date = 0;  // 0: the day's
    };
    std::vector<Row> rows;
    // The after-hours list leads with the security's past items, which mark the days of its
    // K-lines.
    CSimUniverse::Listing listing;
    if (day && afterHours && server.Market().Universe().Find(stock, listing))
      for (const SimPastInfoItem& past :
           SimPastInfoItems(server.Market().Universe().Seed(), server.Market().Universe().Date(), stock, listing))
        rows.push_back({0, past.title, past.file, false, nullptr, past.date});
    std::vector<CSimMarketDay::ServiceItem> items;
    if (day && serviceItems) {
      items = day->ServiceItems();
      for (size_t i = 0; i < items.size(); ++i)
        rows.push_back({day->ClockTimeOf(items[i].second), items[i].title, "svc-" + std::to_string(i) + ".txt", false,
                        &items[i]});
    }
    if (day && profile) {
      const auto sections = day->ProfileSections();
      for (size_t i = 0; i < sections.size(); ++i)
        rows.push_back({0, sections[i].title, "f10-" + std::to_string(i) + ".txt", sections[i].big5});
    } else if (day) {
      const long traded = server.Market().TradedSeconds(*day);
      const auto items = day->InfoItems();
      for (size_t i = 0; i < items.size(); ++i)
        if (afterHours || featured || items[i].second <= traded)
          rows.push_back({day->ClockTimeOf(items[i].second), items[i].title, "news-" + std::to_string(i) + ".txt", false});
    }
    // The service column lists its own items and then the news, each newest first, as the
    // info server does: its last record is the day's first news, so that a browser that asks
    // the list again sees the same list and keeps the reader's row.
    if (!items.empty()) {
      std::reverse(rows.begin(), rows.begin() + std::ptrdiff_t(items.size()));
      std::reverse(rows.begin() + std::ptrdiff_t(items.size()), rows.end());
    }
    const size_t dataLength = kDataHeader + kEntrySize * rows.size();
    ByteBuffer answer(kAnswerDataOffset + dataLength, 0);
    std::memcpy(answer.data(), request.data(), 20);
    std::memcpy(answer.data() + kAnswerKeyOffset, key, keyLength);
    const INT32 length = INT32(dataLength);
    std::memcpy(answer.data() + kAnswerLengthOffset, &length, 4);
    const INT32 date = server.Market().Universe().Date();
    for (size_t i = 0; i < rows.size(); ++i) {
      BYTE* entry = answer.data() + kAnswerDataOffset + kDataHeader + kEntrySize * i;
      SimWriteTitleEntry(entry, rows[i].date ? rows[i].date : date, rows[i].time, rows[i].title, rows[i].path,
                         stock.m_wMarketType);
      entry[kEntryBig5Offset] = rows[i].big5 ? 1 : 0;
      if (const CSimMarketDay::ServiceItem* item = rows[i].item) WriteServiceFields(entry, *item);
    }
    server.Log((profile ? "profile list answer of " : "info-mark answer of ") + std::to_string(rows.size()) + " items");
    connection.SendRecord(std::move(answer));
  }

  bool m_configured = false;
  std::string m_data;
  CSimServer* m_server = nullptr;
  std::map<WORD, Handler>* m_handlers = nullptr;
};

}  // namespace

QUELBO_SIM_MODULE(CSimInfoList, "--info-list");
