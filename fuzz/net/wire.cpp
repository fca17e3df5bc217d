// Wire framing and inflate: the bytes of a connection, fed to the frame reader in pieces whose
// sizes come from the input, every record inflated when it is compressed and judged as a
// login answer and as the records a server and a client read.
#include <cstdint>

#include "commlib/wire/FrameReader.h"
#include "commlib/wire/WireRecords.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"

namespace {

class Sink : public CFrameReader::Sink {
 public:
  bool OnRecordComplete(ByteBuffer& record) override {
    ReadLoginAnswer(record.data(), record.size());
    ByteBuffer inflated;
    DecompressPacket(record.data(), record.size(), inflated);
    LoginFields login;
    ReadLoginPacket(record.data(), record.size(), login);
    IdentityFields identity;
    ReadIdentityRecord(record.data(), record.size(), identity);
    IsKeepAliveAnswer(record.data(), record.size());
    DecompressRecord(record);
    return ++records_ < 10000;
  }

 private:
  int records_ = 0;
};

}  // namespace

QUELBO_FUZZ_TARGET(wire)(const uint8_t* data, size_t size) {
  fuzz::Input in{data, size};
  const size_t piece = 1 + in.Byte() % 64;
  CFrameReader reader;
  Sink sink;
  while (in.size) {
    const size_t n = in.size < piece ? in.size : piece;
    if (!reader.Feed(in.data, n, sink)) break;
    in.data += n, in.size -= n;
  }
  return 0;
}
