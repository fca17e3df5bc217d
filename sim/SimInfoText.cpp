// Answers the info texts from the market model: an item's text (0x0503) by the file its list
// entry named ("f10-N.txt" a section of the company profile, "news-N.txt" a news item of the
// day), and a user-defined info file (0x0504) by its path. The answer is the request's header,
// the text's length at 416 and the text from 420. A short request is logged and dropped; a
// file that names nothing of the model gets an empty text.
#include <cstdlib>
#include <cstring>
#include <string>

#include "sim/SimMarketDay.h"
#include "sim/SimServer.h"

namespace {

constexpr WORD kTextRequest = 0x0503;
constexpr WORD kUserFileRequest = 0x0504;
constexpr size_t kRequestLength = 420;
constexpr size_t kTitleOffset = 164;
constexpr size_t kAddressOffset = 228;
constexpr size_t kAddressWidth = 192;
constexpr size_t kAnswerLengthOffset = 416;
constexpr size_t kAnswerTextOffset = 420;

// The number after "word-" in the address, or -1.
long FileNumber(const std::string& address, const char* word) {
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
    handlers[kTextRequest] = [s](CSimConnection& c, ByteBuffer& r) { AnswerText(*s, c, r); };
    handlers[kUserFileRequest] = [s](CSimConnection& c, ByteBuffer& r) { AnswerUserFile(*s, c, r); };
  }

 private:
  static void Send(CSimServer& server, CSimConnection& connection, const ByteBuffer& request, const std::string& text,
                   const char* what) {
    ByteBuffer answer(kAnswerTextOffset + text.size(), 0);
    std::memcpy(answer.data(), request.data(), 20);
    const INT32 length = INT32(text.size());
    std::memcpy(answer.data() + kAnswerLengthOffset, &length, 4);
    std::memcpy(answer.data() + kAnswerTextOffset, text.data(), text.size());
    server.Log(std::string(what) + " of " + std::to_string(text.size()) + " bytes");
    connection.SendRecord(std::move(answer));
  }

  static std::string Address(const ByteBuffer& request) {
    const char* p = reinterpret_cast<const char*>(request.data() + kAddressOffset);
    return std::string(p, strnlen(p, kAddressWidth));
  }

  static void AnswerText(CSimServer& server, CSimConnection& connection, const ByteBuffer& request) {
    if (request.size() < kRequestLength) {
      server.Log("info-text request too short");
      return;
    }
    StockKey stock;
    std::memcpy(&stock, request.data() + 8, sizeof stock);
    const CSimMarketDay* day = server.Market().Day(stock);
    const std::string address = Address(request);
    std::string text;
    if (day) {
      const long section = FileNumber(address, "f10-");
      const long item = FileNumber(address, "news-");
      if (section >= 0) {
        const auto sections = day->ProfileSections();
        if (size_t(section) < sections.size()) text = sections[size_t(section)].text;
      } else if (item >= 0) {
        text = day->InfoItemText(size_t(item));
      }
    }
    Send(server, connection, request, text, "info-text answer");
  }

  static void AnswerUserFile(CSimServer& server, CSimConnection& connection, const ByteBuffer& request) {
    if (request.size() < kRequestLength) {
      server.Log("user-info request too short");
      return;
    }
    const char* title = reinterpret_cast<const char*>(request.data() + kTitleOffset);
    // 用户资讯 <path>: 本文件由行情模拟器提供。
    const std::string text = "\xD3\xC3\xBB\xA7\xD7\xCA\xD1\xB6 " + Address(request) + "\r\n" +
                             std::string(title, strnlen(title, 64)) +
                             "\xB1\xBE\xCE\xC4\xBC\xFE\xD3\xC9\xD0\xD0\xC7\xE9\xC4\xA3\xC4\xE2\xC6\xF7\xCC\xE1\xB9\xA9\xA1\xA3";
    Send(server, connection, request, text, "user-info answer");
  }
};

}  // namespace

QUELBO_SIM_MODULE(CSimInfoText);
