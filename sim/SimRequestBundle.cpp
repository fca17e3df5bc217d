// Takes the chart library's batched requests: a bundle (0x8FFE) is split into its records,
// plain or behind their 16-byte timing prefix (0x0904), and each record goes to the handler
// of its type as if it had come alone. The code lists (0x0A01, 0x0209), the quote list
// (0x0202) and the block-member request (0x0F01) are logged also when they come alone, and go
// to the module that serves them (the pushes take 0x0A01); without one they are accepted
// without an answer. So are the info-index page's
// express requests (9) and add-account requests (0x0B30), whose answers no server here makes.
// The info service's text-table requests (0x0C0A) are logged on their way to the text-table
// module, with their function and text.
//
//   --request-log FILE   append one line per record taken in (alone or from a bundle):
//                        "TYPE LENGTH seq=S route=R count=N" (type in hexadecimal), so a
//                        test can see what arrived and in which order; a text-table request
//                        adds " fn=F text=T": its function (or "business" for an "Action="
//                        text) and its text as sent (fields separated by 0x01), line breaks
//                        and backslashes written as \r, \n and a doubled backslash
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>

#include "chartlib/data/RequestBundle.h"
#include "core/tables/TextTableRecords.h"
#include "sim/SimServer.h"

namespace {

WORD ReadWord(const BYTE* p) { return WORD(p[0] | p[1] << 8); }

class CSimRequestBundle : public CSimModule {
 public:
  bool Configure(const SimOptions& options, std::string& error) override {
    // Every module has added its handlers by now: the code lists keep theirs behind the log.
    for (WORD type : kLoggedTypes) {
      Handler& handler = (*m_handlers)[type];
      m_served[type] = handler;
      handler = [this, type](CSimConnection& c, ByteBuffer& r) {
        Record(r);
        if (m_served[type]) m_served[type](c, r);
      };
    }
    const auto it = options.extra.find("--request-log");
    if (it == options.extra.end()) return true;
    m_logPath = it->second;
    if (FILE* f = std::fopen(m_logPath.c_str(), "ab")) {
      std::fclose(f);
      return true;
    }
    error = "cannot write the request log " + m_logPath;
    return false;
  }

  void AddHandlers(CSimServer& server, std::map<WORD, Handler>& handlers) override {
    handlers[0x8FFE] = [this, &server](CSimConnection& c, ByteBuffer& r) { Split(server, c, r); };
    m_handlers = &handlers;
  }

 private:
  static constexpr WORD kLoggedTypes[] = {REQ_CODE_LIST, REQ_FUTURES_CODE_LIST, 0x0202, 0x0F01, 0x0009, 0x0B30,
                                          TEXT_TABLE_REQUEST_TYPE};
  static bool IsOwnType(WORD type) {
    for (WORD own : kLoggedTypes)
      if (type == own) return true;
    return false;
  }

  void Record(const ByteBuffer& r) {
    if (m_logPath.empty()) return;
    char head[96];
    if (r.size() >= 20) {
      std::snprintf(head, sizeof head, "%04X %zu seq=%u route=%u count=%d", ReadWord(r.data()), r.size(), r[2], r[3],
                    (int)(short)ReadWord(r.data() + 16));
    } else {
      std::snprintf(head, sizeof head, "%04X %zu short", r.size() >= 2 ? ReadWord(r.data()) : 0xFFFF, r.size());
    }
    std::string line = head;
    if (r.size() >= 20 && ReadWord(r.data()) == TEXT_TABLE_REQUEST_TYPE) line += TextTableRequest(r);
    line += '\n';
    if (FILE* f = std::fopen(m_logPath.c_str(), "ab")) {
      std::fputs(line.c_str(), f);
      std::fclose(f);
    }
  }

  // " fn=F text=T" of a text-table request: an info-service block or a business text.
  static std::string TextTableRequest(const ByteBuffer& r) {
    std::string function, text;
    const size_t at = TEXT_TABLE_REQUEST_BLOCK_OFFSET;
    if (r.size() >= BUSINESS_TEXT_OFFSET && ReadWord(r.data() + at) == BUSINESS_TEXT_MARK) {
      function = "business";
      text.assign(reinterpret_cast<const char*>(r.data()) + BUSINESS_TEXT_OFFSET, r.size() - BUSINESS_TEXT_OFFSET);
    } else if (r.size() >= at + sizeof(InfoServiceRecord)) {
      InfoServiceRecord block;
      std::memcpy(&block, r.data() + at, sizeof block);
      function = std::to_string(block.m_nFunction);
      const size_t start = at + sizeof block;
      text.assign(reinterpret_cast<const char*>(r.data()) + start,
                  std::min<size_t>(block.m_dwTextLength, r.size() - start));
    } else {
      return " short";
    }
    std::string out = " fn=" + function + " text=";
    for (char ch : text) {
      if (ch == '\r') out += "\\r";
      else if (ch == '\n') out += "\\n";
      else if (ch == '\\') out += "\\\\";
      else out += ch;
    }
    return out;
  }

  void Split(CSimServer& server, CSimConnection& connection, const ByteBuffer& bundle) {
    if (bundle.size() < sizeof(RequestBundleHead)) {
      server.Log("request bundle shorter than its head");
      return;
    }
    const size_t count = ReadWord(bundle.data() + 16);
    size_t at = sizeof(RequestBundleHead) + 2 * count;
    if (at > bundle.size()) {
      server.Log("request bundle with a length table beyond its end");
      return;
    }
    for (size_t i = 0; i < count; ++i) {
      const size_t length = ReadWord(bundle.data() + sizeof(RequestBundleHead) + 2 * i);
      if (at + length > bundle.size()) {
        server.Log("request bundle entry beyond its end; the rest is dropped");
        return;
      }
      const BYTE* entry = bundle.data() + at;
      size_t skip = 0;
      TimedEntryPrefix prefix;
      if (length >= sizeof(prefix)) {
        std::memcpy(&prefix, entry, sizeof(prefix));
        if (prefix.wType == REQ_TIMED_ENTRY && prefix.nLength == INT32(length - sizeof(prefix))) skip = sizeof(prefix);
      }
      ByteBuffer record(entry + skip, entry + length);
      at += length;
      Record(record);
      const WORD type = record.size() >= 2 ? ReadWord(record.data()) : 0xFFFF;
      if (type == 0x8FFE) continue;
      if (IsOwnType(type)) {
        if (m_served[type]) m_served[type](connection, record);
      } else if (const Handler* h = server.FindHandler(type))
        (*h)(connection, record);
      else
        server.Log("request bundle record of type " + std::to_string(type) + " has no handler");
    }
  }

  std::string m_logPath;
  std::map<WORD, Handler>* m_handlers = nullptr;
  std::map<WORD, Handler> m_served;  // the code lists' own handlers, behind the log
};

}  // namespace

QUELBO_SIM_MODULE(CSimRequestBundle, "--request-log");
