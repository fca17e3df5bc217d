// The users' feedback (0x0C14): the text's length with its NUL at 4, the number of 8-byte
// blocks at 16, the text after the header. The provider answers nothing; the simulator writes
// the feedback to its log, or why it could not read it.
#include <cstring>
#include <map>
#include <string>

#include "sim/SimModule.h"
#include "sim/SimServer.h"

namespace {

class CSimFeedback : public CSimModule {
 public:
  void AddHandlers(CSimServer& server, std::map<WORD, Handler>& handlers) override {
    m_server = &server;
    handlers[0x0C14] = [this](CSimConnection&, ByteBuffer& r) { LogFeedback(r); };
  }

 private:
  void LogFeedback(const ByteBuffer& request) const {
    constexpr size_t kHeader = 20;
    if (request.size() < kHeader) return m_server->Log("feedback record shorter than its header");
    INT32 length = 0;
    SHORT blocks = 0;
    std::memcpy(&length, request.data() + 4, 4);
    std::memcpy(&blocks, request.data() + 16, 2);
    if (length <= 0 || blocks != (length + 7) / 8 || request.size() < kHeader + size_t(blocks) * 8)
      return m_server->Log("feedback record with a broken length: " + std::to_string(length) + " bytes in " +
                           std::to_string(blocks) + " blocks, " + std::to_string(request.size()) + " received");
    const char* text = reinterpret_cast<const char*>(request.data() + kHeader);
    m_server->Log("feedback received (" + std::to_string(length) + " bytes): " +
                  std::string(text, strnlen(text, size_t(length))));
  }

  CSimServer* m_server = nullptr;
};

}  // namespace

QUELBO_SIM_MODULE(CSimFeedback);
