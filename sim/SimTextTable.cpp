// Answers text-table requests (0x0C0A) with the table of a fixture file given by
// --text-table. The file holds the table as a request's format text does: fields
// separated by commas, line breaks ignored ("2,1,\r\nname,code,\r\nabc,5,\r\n"). Every
// request is answered with that table under the request's function number; a request
// that is too short, or any request while no fixture is given, is logged and dropped.
#include <cstring>
#include <string>

#include "core/tables/TextTableRecords.h"
#include "sim/SimServer.h"

namespace {

class CSimTextTable : public CSimModule {
 public:
  bool Configure(const SimOptions& options, std::string& error) override {
    const auto it = options.extra.find("--text-table");
    if (it == options.extra.end()) return true;
    std::string format;
    if (!ReadSimFile(it->second, format)) {
      error = "cannot read the text table " + it->second;
      return false;
    }
    m_text.clear();
    for (char ch : format) {
      if (ch == '\r' || ch == '\n') continue;
      m_text += ch == ',' ? TEXT_TABLE_SEPARATOR : ch;
    }
    m_configured = true;
    return true;
  }

  void AddHandlers(CSimServer& server, std::map<WORD, Handler>& handlers) override {
    handlers[TEXT_TABLE_REQUEST_TYPE] = [this, &server](CSimConnection& c, ByteBuffer& r) { Answer(server, c, r); };
  }

 private:
  void Answer(CSimServer& server, CSimConnection& connection, const ByteBuffer& request) {
    TextTableBlockHeader block;
    if (!m_configured || request.size() < TEXT_TABLE_REQUEST_BLOCK_OFFSET ||
        !ReadRecordBytes(request.data() + TEXT_TABLE_REQUEST_BLOCK_OFFSET,
                                  request.size() - TEXT_TABLE_REQUEST_BLOCK_OFFSET, block)) {
      server.Log(m_configured ? "text-table request too short" : "text-table request without --text-table");
      return;
    }
    // The answer: the request's 20-byte header (count: the answer's length), the payload
    // length at 20, the payload from 24: reply head, block header, table text.
    const UINT32 blockLength = UINT32(sizeof(TextTableBlockHeader) + m_text.size());
    const size_t payloadLength = sizeof(TextTableReplyHead) + blockLength;
    ByteBuffer answer(TEXT_TABLE_REQUEST_BLOCK_OFFSET + payloadLength, 0);
    std::memcpy(answer.data(), request.data(), TEXT_TABLE_REQUEST_BLOCK_LENGTH_OFFSET);
    const SHORT total = SHORT(answer.size() > 0x7FFF ? 0 : answer.size());
    std::memcpy(answer.data() + 16, &total, 2);
    const INT32 length = INT32(payloadLength);
    std::memcpy(answer.data() + TEXT_TABLE_REQUEST_BLOCK_LENGTH_OFFSET, &length, 4);
    BYTE* p = answer.data() + TEXT_TABLE_REQUEST_BLOCK_OFFSET;
    p += WriteRecordBytes(MakeTextTableReplyHead(blockLength, m_counter++), p, sizeof(TextTableReplyHead));
    p += WriteRecordBytes(MakeTextTableBlockHeader(block.m_nFunction, UINT32(m_text.size())), p,
                                   sizeof(TextTableBlockHeader));
    std::memcpy(p, m_text.data(), m_text.size());
    server.Log("text-table answer of " + std::to_string(answer.size()) + " bytes");
    connection.SendRecord(std::move(answer));
  }

  bool m_configured = false;
  std::string m_text;
  UINT32 m_counter = 0x51A7;
};

}  // namespace

QUELBO_SIM_MODULE(CSimTextTable, "--text-table");
