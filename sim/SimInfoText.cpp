// Answers the info texts from the market model: an item's text (0x0503) by the file its list
// entry named ("f10-N.txt" a section of the company profile, "news-N.txt" a news item of the
// day), an index node ("idx-N.txt", or a featured-info node of the info tree) by the titles of the day's news as a list block, and a
// user-defined info file (0x0504) by its path. The answer is the request's header,
// the text's length at 416 and the text from 420. A short request is logged and dropped; a
// file that names nothing of the model gets an empty text. Items submitted through the
// composer ("sub-N.txt") and their attachments come from the model's store of them. A text
// query (0x0506) is answered with the shares of the model's universe that fit it, one line
// "type,exchange,code,remark" each, from byte 280 of the answer.
#include <cstdlib>
#include <cstring>
#include <string>

#include "sim/SimInfoSend.h"
#include "sim/SimMarketDay.h"
#include "sim/SimServer.h"

namespace {

constexpr WORD kInfoTextTextRequest = 0x0503;
constexpr WORD kInfoTextUserFileRequest = 0x0504;
constexpr WORD kInfoTextTextQueryRequest = 0x0506;
constexpr WORD kInfoTextAttachmentRequest = 0x0507;
constexpr size_t kInfoTextQueryHead = 28;
constexpr size_t kInfoTextQueryAnswerText = 280;
constexpr size_t kInfoTextRequestLength = 420;
constexpr size_t kInfoTextRangeStartOffset = 24;
constexpr size_t kInfoTextKeyOffset = 36;
constexpr size_t kInfoTextKeyWidth = 128;
constexpr size_t kInfoTextTitleOffset = 164;
constexpr char kInfoTextFeaturedKey[] = "\xCC\xD8\xC9\xAB\xD7\xCA\xD1\xB6\xC2\xB7\xBE\xB6";  // 特色资讯路径
constexpr size_t kInfoTextAddressOffset = 228;
constexpr size_t kInfoTextAddressWidth = 192;
constexpr size_t kInfoTextAnswerLengthOffset = 416;
constexpr size_t kInfoTextAnswerTextOffset = 420;

// The number after "word-" in the address, or -1.
long InfoTextFileNumber(const std::string& address, const char* word) {
  const size_t at = address.rfind(word);
  if (at == std::string::npos) return -1;
  const char* digits = address.c_str() + at + std::strlen(word);
  char* end = nullptr;
  const long n = std::strtol(digits, &end, 10);
  return end == digits || n < 0 ? -1 : n;
}

class CSimInfoText : public CSimModule {
 public:
  void AddHandlers(CSimServer& server, std::map<WORD, Handler>& handlers) override {
    CSimServer* s = &server;
    handlers[kInfoTextTextRequest] = [s](CSimConnection& c, ByteBuffer& r) { AnswerText(*s, c, r); };
    handlers[kInfoTextUserFileRequest] = [s](CSimConnection& c, ByteBuffer& r) { AnswerUserFile(*s, c, r); };
    handlers[kInfoTextTextQueryRequest] = [s](CSimConnection& c, ByteBuffer& r) { AnswerQuery(*s, c, r); };
    handlers[kInfoTextAttachmentRequest] = [s](CSimConnection& c, ByteBuffer& r) { AnswerAttachment(*s, c, r); };
  }

 private:
  static void Send(CSimServer& server, CSimConnection& connection, const ByteBuffer& request, const std::string& text,
                   const char* what) {
    ByteBuffer answer(kInfoTextAnswerTextOffset + text.size(), 0);
    std::memcpy(answer.data(), request.data(), 20);
    const INT32 length = INT32(text.size());
    std::memcpy(answer.data() + kInfoTextAnswerLengthOffset, &length, 4);
    std::memcpy(answer.data() + kInfoTextAnswerTextOffset, text.data(), text.size());
    server.Log(std::string(what) + " of " + std::to_string(text.size()) + " bytes");
    connection.SendRecord(std::move(answer));
  }

  // The request's key text names the featured info of a tree node ("%s特色资讯路径").
  static bool IsIndexNode(const ByteBuffer& request, const std::string& address) {
    if (InfoTextFileNumber(address, "idx-") >= 0) return true;
    for (const char* word : {"news-", "f10-", "sub-", "svc-", "rep-", "xr-"})
      if (InfoTextFileNumber(address, word) >= 0) return false;
    const char* key = reinterpret_cast<const char*>(request.data() + kInfoTextKeyOffset);
    return std::string(key, strnlen(key, kInfoTextKeyWidth)).find(kInfoTextFeaturedKey) != std::string::npos;
  }

  static std::string Address(const ByteBuffer& request) {
    const char* p = reinterpret_cast<const char*>(request.data() + kInfoTextAddressOffset);
    return std::string(p, strnlen(p, kInfoTextAddressWidth));
  }

  static void AnswerText(CSimServer& server, CSimConnection& connection, const ByteBuffer& request) {
    if (request.size() < kInfoTextRequestLength) {
      server.Log("info-text request too short");
      return;
    }
    StockKey stock;
    std::memcpy(&stock, request.data() + 8, sizeof stock);
    const CSimMarketDay* day = server.Market().Day(stock);
    // An item of a list asked without a security is one of the market's news.
    if (!day && stock.m_wMarketType == 0) day = server.Market().MarketNewsDay();
    const std::string address = Address(request);
    std::string text;
    // An index node of the info tree ("idx-N.txt", or a featured-info node asked by the
    // address of its name, which names no text of the model) lists the titles of the day's
    // news: the 16-byte head, then a 256-byte entry per item, each naming its text
    // ("news-N.txt").
    if (IsIndexNode(request, address)) {
      const auto items = day ? day->InfoItems() : std::vector<CSimMarketDay::InfoItem>();
      text.assign(16 + 256 * items.size(), '\0');
      const INT32 date = server.Market().Universe().Date();
      for (size_t i = 0; i < items.size(); ++i)
        SimWriteTitleEntry(reinterpret_cast<BYTE*>(text.data()) + 16 + 256 * i, date, day->ClockTimeOf(items[i].second),
                           items[i].title, "news-" + std::to_string(i) + ".txt", stock.m_wMarketType);
      Send(server, connection, request, text, "info-index answer");
      return;
    }
    if (const long submitted = InfoTextFileNumber(address, "sub-"); submitted >= 0) {
      SimSubmittedText(server.Market(), INT32(submitted), text);
    } else if (day) {
      const long section = InfoTextFileNumber(address, "f10-");
      const long item = InfoTextFileNumber(address, "news-");
      const long service = InfoTextFileNumber(address, "svc-");
      const long report = InfoTextFileNumber(address, "rep-");
      const long exRights = InfoTextFileNumber(address, "xr-");
      CSimUniverse::Listing listing;
      if ((report >= 0 || exRights >= 0) && server.Market().Universe().Find(stock, listing)) {
        const std::string file = (report >= 0 ? "rep-" + std::to_string(report) : "xr-" + std::to_string(exRights)) + ".txt";
        for (const SimPastInfoItem& past :
             SimPastInfoItems(server.Market().Universe().Seed(), server.Market().Universe().Date(), stock, listing))
          if (past.file == file) text = past.text;
      } else if (service >= 0) {
        text = day->ServiceItemBody(size_t(service));
      } else if (section >= 0) {
        const auto sections = day->ProfileSections();
        if (size_t(section) < sections.size()) text = sections[size_t(section)].text;
      } else if (item >= 0) {
        text = day->InfoItemText(size_t(item));
      }
    }
    Send(server, connection, request, text, "info-text answer");
  }

  // An attachment of a service item (0x0507): the attachment id ends the request's address.
  static void AnswerAttachment(CSimServer& server, CSimConnection& connection, const ByteBuffer& request) {
    if (request.size() < kInfoTextRequestLength) {
      server.Log("attachment request too short");
      return;
    }
    const std::string address = Address(request);
    size_t digits = address.size();
    while (digits > 0 && address[digits - 1] >= '0' && address[digits - 1] <= '9') --digits;
    const long id = digits < address.size() ? std::strtol(address.c_str() + digits, nullptr, 10) : -1;
    std::string data;
    // A submitted item's attachment: the item's serial in the range start, the attachment's
    // place in the item ending the address.
    INT32 serial = 0;
    std::memcpy(&serial, request.data() + kInfoTextRangeStartOffset, 4);
    const char* key = reinterpret_cast<const char*>(request.data() + kInfoTextKeyOffset);
    const bool column = std::string(key, strnlen(key, 128)).find(kSimInfoColumnKey) != std::string::npos;
    if (column && serial > 0 && id >= 0 && SimSubmittedAttachment(server.Market(), serial, size_t(id), data)) {
      Send(server, connection, request, data, "submitted attachment answer");
      return;
    }
    if (const CSimMarketDay* day = server.Market().MarketNewsDay()) data = day->AttachmentData(INT32(id));
    if (data.empty()) server.Log("attachment request for no attachment: " + address);
    Send(server, connection, request, data, "attachment answer");
  }

  // The shares of the two exchanges, every other one for a non-empty query, at most ten.
  static void AnswerQuery(CSimServer& server, CSimConnection& connection, const ByteBuffer& request) {
    if (request.size() < kInfoTextQueryHead) {
      server.Log("text query too short");
      return;
    }
    INT32 length = 0;
    std::memcpy(&length, request.data() + 24, 4);
    const bool narrowed = length > 0;
    std::string lines;
    int n = 0, listed = 0;
    for (const StockKey& key : server.Market().Universe().AllKeys()) {
      const WORD exchange = key.m_wMarketType & 0xFF00;
      if ((key.m_wMarketType & 0xF) != 1 || (exchange != 0x1100 && exchange != 0x1200)) continue;
      if (narrowed && n++ % 2) continue;
      const std::string code(key.m_szCode, strnlen(key.m_szCode, 6));
      lines += std::string("A,") + (exchange == 0x1100 ? "SH," : "SZ,") + code +
               (listed % 3 == 0 ? ",\xC8\xC8\xB5\xE3" : "") + "\r\n";  // 热点
      if (++listed == 10) break;
    }
    ByteBuffer answer(kInfoTextQueryAnswerText + lines.size() + 1, 0);
    std::memcpy(answer.data(), request.data(), 20);
    std::memcpy(answer.data() + kInfoTextQueryAnswerText, lines.data(), lines.size());
    server.Log("text-query answer of " + std::to_string(listed) + " lines");
    connection.SendRecord(std::move(answer));
  }

  static void AnswerUserFile(CSimServer& server, CSimConnection& connection, const ByteBuffer& request) {
    if (request.size() < kInfoTextRequestLength) {
      server.Log("user-info request too short");
      return;
    }
    const char* title = reinterpret_cast<const char*>(request.data() + kInfoTextTitleOffset);
    // 用户资讯 <path>: 本文件由行情模拟器提供。
    const std::string text = "\xD3\xC3\xBB\xA7\xD7\xCA\xD1\xB6 " + Address(request) + "\r\n" +
                             std::string(title, strnlen(title, 64)) +
                             "\xB1\xBE\xCE\xC4\xBC\xFE\xD3\xC9\xD0\xD0\xC7\xE9\xC4\xA3\xC4\xE2\xC6\xF7\xCC\xE1\xB9\xA9\xA1\xA3";
    Send(server, connection, request, text, "user-info answer");
  }
};

}  // namespace

QUELBO_SIM_MODULE(CSimInfoText);
