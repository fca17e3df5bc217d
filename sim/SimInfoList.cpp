// Answers info-list requests (0x0502) with the list of a fixture file given by --info-list:
// the file is the answer's data block as it travels (an optional 16-byte header, then
// 256-byte entries). The answer is the request's header, the request's key text at 32, the
// data's length at 416 and the data from 420. A short request is logged and dropped; without a
// fixture the request is left to the other modules.
#include <cstring>
#include <string>

#include "sim/SimServer.h"

namespace {

constexpr WORD kInfoListRequest = 0x0502;
constexpr size_t kRequestLength = 420;
constexpr size_t kRequestKeyOffset = 36;
constexpr size_t kRequestKeyWidth = 128;
constexpr size_t kAnswerKeyOffset = 32;
constexpr size_t kAnswerLengthOffset = 416;
constexpr size_t kAnswerDataOffset = 420;

class CSimInfoList : public CSimModule {
 public:
  bool Configure(const SimOptions& options, std::string& error) override {
    const auto it = options.extra.find("--info-list");
    if (it == options.extra.end()) return true;
    if (!ReadSimFile(it->second, m_data)) {
      error = "cannot read the info list " + it->second;
      return false;
    }
    m_configured = true;
    // Installed once every module has added its handlers, after whatever another module does
    // with the same request (the transfer log records it), whichever registered first.
    if (m_handlers && m_server) {
      Handler previous = (*m_handlers)[kInfoListRequest];
      CSimServer* server = m_server;
      (*m_handlers)[kInfoListRequest] = [this, server, previous](CSimConnection& c, ByteBuffer& r) {
        if (previous) previous(c, r);
        Answer(*server, c, r);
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

  bool m_configured = false;
  std::string m_data;
  CSimServer* m_server = nullptr;
  std::map<WORD, Handler>* m_handlers = nullptr;
};

}  // namespace

QUELBO_SIM_MODULE(CSimInfoList, "--info-list");
