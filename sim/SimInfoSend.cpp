// Takes the info items that publishers submit (0x0C06) and void (0x0C08). A submission is
// the record the composer made, the text length, five attachment sizes, the text (body,
// "\r\n", an 80-byte name and "\r\n" per attachment) and the attachments' data; the server
// keeps it with the fields it owns filled in: kind 127, the column's number as item id, the
// user's department, the file "sub-N.txt" and the serial N at offset 155, where the item
// requests carry it back. The answer to a submission is a record of its type only. Voiding
// sets status bit 2 of the item the record names. The title lists of the columns
// (0x0502 asked with the key "资讯类别") and the items' texts and attachments are answered
// by the info-list and info-text modules from the same store.
#include "sim/SimInfoSend.h"

#include <algorithm>
#include <cstring>

#include "sim/SimMarketDay.h"
#include "sim/SimServer.h"

namespace {

constexpr WORD kSubmitRequest = 0x0C06;
constexpr WORD kVoidRequest = 0x0C08;
constexpr size_t kSendRecordSize = 256;
constexpr size_t kSendSerialOffset = 155;

INT32 SendReadInt(const BYTE* p) {
  INT32 v;
  std::memcpy(&v, p, 4);
  return v;
}
void SendWriteInt(BYTE* p, INT32 v) { std::memcpy(p, &v, 4); }

// The payload of a composer's record: its length at 4, the payload from 20.
bool SendPayload(const ByteBuffer& r, const BYTE*& p, size_t& n) {
  if (r.size() < 20) return false;
  const UINT32 length = UINT32(SendReadInt(r.data() + 4));
  if (length > r.size() - 20) return false;
  p = r.data() + 20;
  n = length;
  return true;
}

class CSimInfoSend : public CSimModule {
 public:
  void AddHandlers(CSimServer& server, std::map<WORD, Handler>& handlers) override {
    CSimServer* s = &server;
    handlers[kSubmitRequest] = [s](CSimConnection& c, ByteBuffer& r) { Submit(*s, c, r); };
    handlers[kVoidRequest] = [s](CSimConnection&, ByteBuffer& r) { Void(*s, r); };
  }

 private:
  static void Submit(CSimServer& server, CSimConnection& connection, const ByteBuffer& request) {
    const BYTE* p = nullptr;
    size_t n = 0;
    if (!SendPayload(request, p, n) || n < 284) {
      server.Log("info submission too short");
      return;
    }
    const INT32 textLength = SendReadInt(p + 260);
    size_t dataLength = 0;
    std::vector<size_t> sizes;
    for (int i = 0; i < 5; ++i) {
      const INT32 size = SendReadInt(p + 264 + 4 * i);
      if (size < 0) {
        server.Log("info submission with a negative attachment size");
        return;
      }
      if (size > 0) sizes.push_back(size_t(size));
      dataLength += size_t(size);
    }
    if (textLength < 2 || 284 + size_t(textLength) + dataLength > n ||
        size_t(textLength) < 2 + 82 * sizes.size()) {
      server.Log("info submission whose lengths run past its end");
      return;
    }
    SimSubmittedInfo item;
    std::vector<SimSubmittedInfo>& store = server.Market().SubmittedInfo();
    item.serial = INT32(store.size() + 1);
    item.record.assign(p + 4, p + 4 + kSendRecordSize);
    item.text.assign(reinterpret_cast<const char*>(p + 284), size_t(textLength));
    size_t at = 284 + size_t(textLength);
    for (size_t size : sizes) {
      item.attachments.emplace_back(reinterpret_cast<const char*>(p + at), size);
      at += size;
    }
    BYTE* record = item.record.data();
    const char* title = reinterpret_cast<const char*>(record + 11);
    const std::string fullTitle(title, strnlen(title, 64));
    std::string column;
    if (fullTitle.size() > 1 && fullTitle[0] == '[') column = fullTitle.substr(1, fullTitle.find(']') - 1);
    record[0] = 127;
    record[255] = 0;
    SendWriteInt(record + 199, SimInfoColumnOfName(column));
    SendWriteInt(record + 231, kSimInfoDepartment);
    SendWriteInt(record + 203, 0);
    std::memset(record + 75, 0, 80);
    const std::string path = "sub-" + std::to_string(item.serial) + ".txt";
    std::memcpy(record + 75, path.data(), path.size());
    SendWriteInt(record + kSendSerialOffset, item.serial);
    server.Log("info item " + std::to_string(item.serial) + " submitted by publisher " +
               std::to_string(SendReadInt(record + 235)) + " with " + std::to_string(sizes.size()) + " attachments");
    store.push_back(std::move(item));
    ByteBuffer answer(20, 0);
    std::memcpy(answer.data(), &kSubmitRequest, 2);
    connection.SendRecord(std::move(answer));
  }

  static void Void(CSimServer& server, const ByteBuffer& request) {
    const BYTE* p = nullptr;
    size_t n = 0;
    if (!SendPayload(request, p, n) || n < 8 + kSendRecordSize) {
      server.Log("info void record too short");
      return;
    }
    const BYTE* record = p + 8;
    for (SimSubmittedInfo& item : server.Market().SubmittedInfo()) {
      if (item.serial != SendReadInt(record + kSendSerialOffset) || SendReadInt(item.record.data() + 235) != SendReadInt(record + 235))
        continue;
      SendWriteInt(item.record.data() + 203, SendReadInt(item.record.data() + 203) | 0x4);
      server.Log("info item " + std::to_string(item.serial) + " voided");
      return;
    }
    server.Log("info void record for no submitted item");
  }
};

}  // namespace

std::vector<BYTE> SimColumnTitleData(CSimMarket& market, int column) {
  std::vector<BYTE> data(16, 0);
  for (const SimSubmittedInfo& item : market.SubmittedInfo())
    if (SendReadInt(item.record.data() + 199) == column) data.insert(data.end(), item.record.begin(), item.record.end());
  return data;
}

void SimWriteTitleEntry(BYTE* entry, INT32 date, INT32 time, const std::string& title, const std::string& path,
                        WORD marketType) {
  std::memcpy(entry + 3, &date, 4);
  std::memcpy(entry + 7, &time, 4);
  std::memcpy(entry + 11, title.data(), std::min<size_t>(title.size(), 63));
  std::memcpy(entry + 75, path.data(), std::min<size_t>(path.size(), 79));
  std::memcpy(entry + 254, &marketType, 2);
}

bool SimSubmittedText(CSimMarket& market, INT32 serial, std::string& text) {
  for (const SimSubmittedInfo& item : market.SubmittedInfo())
    if (item.serial == serial) {
      text = item.text;
      return true;
    }
  return false;
}

bool SimSubmittedAttachment(CSimMarket& market, INT32 serial, size_t index, std::string& data) {
  for (const SimSubmittedInfo& item : market.SubmittedInfo())
    if (item.serial == serial && index < item.attachments.size()) {
      data = item.attachments[index];
      return true;
    }
  return false;
}

QUELBO_SIM_MODULE(CSimInfoSend);
