// The page frame class on its own: the inflated download block and the search page layout.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "frames/KPChildFrame.h"

namespace {

// {reserved, compressed length, uncompressed length, compressed bytes}
std::vector<BYTE> DownloadBlock(const std::vector<BYTE>& plain, INT32 nStatedPlain) {
  uLongf n = compressBound(static_cast<uLong>(plain.size()));
  std::vector<BYTE> packed(n);
  compress(packed.data(), &n, plain.data(), static_cast<uLong>(plain.size()));
  std::vector<BYTE> block(12 + n);
  const INT32 nPacked = static_cast<INT32>(n);
  std::memcpy(&block[4], &nPacked, 4);
  std::memcpy(&block[8], &nStatedPlain, 4);
  std::memcpy(&block[12], packed.data(), n);
  return block;
}

LRESULT Download(CKPChildFrame& frame, const std::vector<BYTE>& block) {
  return frame.OnDownloadMessage(1000, reinterpret_cast<LPARAM>(block.data()));
}

TEST(PageFrameDownload, InflatesTheBlockAndKeepsOnlyTheLastBuffer) {
  CKPChildFrame frame;
  const std::vector<BYTE> plain(3000, 'x');
  const auto good = DownloadBlock(plain, 3000);
  const auto* first = reinterpret_cast<const BYTE*>(Download(frame, good));
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(0, std::memcmp(first, plain.data(), plain.size()));
  // A stated length that the stream does not give: null (the first buffer is freed, which
  // the sanitizer would report as a leak or a double free if it were not).
  EXPECT_EQ(0, Download(frame, DownloadBlock(plain, 2999)));
  EXPECT_EQ(0, Download(frame, DownloadBlock(plain, 0)));
  EXPECT_NE(0, Download(frame, good));
  EXPECT_EQ(0, frame.OnDownloadMessage(7, 0));
}

}  // namespace
