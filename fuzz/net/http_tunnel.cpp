// The HTTP tunnel reader: responses arrive in pieces whose sizes come from the input; every
// carried record is taken out as soon as it is complete.
#include <cstdint>

#include "commlib/wire/HttpRequest.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"

QUELBO_FUZZ_TARGET(http_tunnel)(const uint8_t* data, size_t size) {
  fuzz::Input in{data, size};
  const size_t piece = 1 + in.Byte() % 128;
  CHttpTunnelReader reader;
  ByteBuffer record;
  while (in.size) {
    const size_t n = in.size < piece ? in.size : piece;
    reader.Feed(in.data, n);
    in.data += n, in.size -= n;
    for (int i = 0; i < 1000 && reader.Next(record); ++i) {
    }
    reader.Expected();
  }
  CHttpRequest request;
  request.ParseHeader(data, size);
  request.ContentLength();
  return 0;
}
