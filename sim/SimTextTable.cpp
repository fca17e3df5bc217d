// Answers text-table requests (0x0C0A) with the table of a fixture file: the file
// "<function>.txt" of the folder given by --text-table-dir when it has one for the request's
// function number, else the file given by --text-table. A file holds the table as a
// request's format text does: fields separated by commas, line breaks ignored
// ("2,1,\r\nname,code,\r\nabc,5,\r\n"). A request that is too short, or one no fixture
// answers, is logged and dropped.
#include <cstring>
#include <string>

#include "core/tables/TextTableRecords.h"
#include "sim/SimServer.h"

namespace {

class CSimTextTable : public CSimModule {
 public:
  bool Configure(const SimOptions& options, std::string& error) override {
    const auto dir = options.extra.find("--text-table-dir");
    if (dir != options.extra.end()) m_dir = dir->second;
    const auto it = options.extra.find("--text-table");
    if (it == options.extra.end()) return true;
    std::string format;
    if (!ReadSimFile(it->second, format)) {
      error = "cannot read the text table " + it->second;
      return false;
    }
    m_text = TableText(format);
    m_configured = true;
    return true;
  }

  void AddHandlers(CSimServer& server, std::map<WORD, Handler>& handlers) override {
    handlers[TEXT_TABLE_REQUEST_TYPE] = [this, &server](CSimConnection& c, ByteBuffer& r) { Answer(server, c, r); };
  }

 private:
  static std::string TableText(const std::string& format) {
    std::string text;
    for (char ch : format) {
      if (ch == '\r' || ch == '\n') continue;
      text += ch == ',' ? TEXT_TABLE_SEPARATOR : ch;
    }
    return text;
  }

  void Answer(CSimServer& server, CSimConnection& connection, const ByteBuffer& request) {
    TextTableBlockHeader block;
    if (request.size() < TEXT_TABLE_REQUEST_BLOCK_OFFSET ||
        !ReadRecordBytes(request.data() + TEXT_TABLE_REQUEST_BLOCK_OFFSET,
                                  request.size() - TEXT_TABLE_REQUEST_BLOCK_OFFSET, block)) {
      server.Log("text-table request too short");
      return;
    }
    std::string format, text = m_text;
    if (!m_dir.empty() && ReadSimFile(m_dir + "/" + std::to_string(block.m_nFunction) + ".txt", format)) {
      text = TableText(format);
    } else if (!m_configured) {
      server.Log("text-table request of function " + std::to_string(block.m_nFunction) + " without a fixture");
      return;
    }
    // The answer: the request's 20-byte header (count: the answer's length), the payload
    // length at 20, the payload from 24: reply head, block header, table text.
    const UINT32 blockLength = UINT32(sizeof(TextTableBlockHeader) + text.size());
    const size_t payloadLength = sizeof(TextTableReplyHead) + blockLength;
    ByteBuffer answer(TEXT_TABLE_REQUEST_BLOCK_OFFSET + payloadLength, 0);
    std::memcpy(answer.data(), request.data(), TEXT_TABLE_REQUEST_BLOCK_LENGTH_OFFSET);
    const SHORT total = SHORT(answer.size() > 0x7FFF ? 0 : answer.size());
    std::memcpy(answer.data() + 16, &total, 2);
    const INT32 length = INT32(payloadLength);
    std::memcpy(answer.data() + TEXT_TABLE_REQUEST_BLOCK_LENGTH_OFFSET, &length, 4);
    BYTE* p = answer.data() + TEXT_TABLE_REQUEST_BLOCK_OFFSET;
    p += WriteRecordBytes(MakeTextTableReplyHead(blockLength, m_counter++), p, sizeof(TextTableReplyHead));
    p += WriteRecordBytes(MakeTextTableBlockHeader(block.m_nFunction, UINT32(text.size())), p,
                                   sizeof(TextTableBlockHeader));
    std::memcpy(p, text.data(), text.size());
    server.Log("text-table answer of " + std::to_string(answer.size()) + " bytes");
    connection.SendRecord(std::move(answer));
  }

  bool m_configured = false;
  std::string m_text;
  std::string m_dir;
  UINT32 m_counter = 0x51A7;
};

}  // namespace

QUELBO_SIM_MODULE(CSimTextTable, "--text-table", "--text-table-dir");
