/*
 * Checks the wire format from the outermost layer inwards. Frames are built with BuildFrame and
 * fed to CFrameReader in whole or cut streams, and a Collect sink keeps what the reader reports.
 * The compression tests then round-trip payloads and damage their headers. The login and
 * keep-alive tests pin byte offsets and field limits, and check how an answer is judged. Apart
 * from the helpers at the top the tests share no state, so each builds its own reader, sink and
 * buffers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "commlib/wire/FrameReader.h"
#include "commlib/wire/LoginPassword.h"
#include "commlib/wire/WireRecords.h"

namespace {

// The length comes from the view, so input with embedded zeros needs an explicit count; a bare
// literal would end at its first zero byte.
ByteBuffer WireBytes(std::string_view s) { return ByteBuffer(s.begin(), s.end()); }

// The generator is seeded with n, so one length always yields the same bytes and a failure can be
// repeated. Random bytes give zlib nothing to shrink, while the other pattern repeats "abc" and
// packs well; Pattern(5, false) is "abcab".
ByteBuffer Pattern(size_t n, bool random) {
  ByteBuffer b(n);
  std::mt19937 rng(static_cast<unsigned>(n));
  for (size_t i = 0; i < n; ++i) b[i] = random ? static_cast<BYTE>(rng()) : static_cast<BYTE>('a' + i % 3);
  return b;
}

// Records the reader's callbacks in three separate lists, so a test can tell a record that was
// started from one that was completed or refused.
struct Collect : CFrameReader::Sink {
  std::vector<ByteBuffer> records;
  std::vector<size_t> starts;
  std::vector<int32_t> refused;
  int stopAfter = -1;
  void OnRecordStart(size_t n) override { starts.push_back(n); }
  void OnLengthRefused(int32_t n) override { refused.push_back(n); }
  bool OnRecordComplete(ByteBuffer& r) override {
    // push_back copies the bytes, so the stored record does not depend on what the reader does
    // with its buffer afterwards.
    records.push_back(r);
    // A negative stopAfter means no limit. With stopAfter 1 the first record gives 1 < 1, which is
    // false, and that answer asks the reader to stop.
    return stopAfter < 0 || static_cast<int>(records.size()) < stopAfter;
  }
};

ByteBuffer Concat(std::initializer_list<ByteBuffer> parts) {
  ByteBuffer out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A frame is the marker "0419", the payload length as four little-endian bytes, then the payload.
// Three bytes of payload therefore make 11 bytes, and the four-byte keep-alive makes 12.
TEST(Frame, Layout) {
  ByteBuffer f = BuildFrame(reinterpret_cast<const BYTE*>("abc"), 3);
  EXPECT_EQ(WireBytes(std::string_view("0419\x03\0\0\0abc", 11)), f);
  EXPECT_EQ(WireBytes(std::string_view("0419\x04\0\0\0\x05\x09\0\0", 12)),
            BuildFrame(WriteKeepAlive().data(), 4));
}

// Feeds one stream in three pieces so that marker, length and payload are each cut at every
// offset. The reader has to carry its state across Feed calls, including empty ones, which occur
// when cut is 0 or equals cut2.
TEST(FrameReader, SplitAtEveryPosition) {
  ByteBuffer a = Pattern(37, true), b = Pattern(5, false);
  // The stray "xx0" and "04" stand directly before real markers, so a partial match must be
  // dropped without losing the true "0" behind it. The empty frame checks that a zero length still
  // starts and completes a record.
  ByteBuffer stream = Concat({WireBytes("xx0"), BuildFrame(a.data(), a.size()), WireBytes("04"),
                              BuildFrame(nullptr, 0), BuildFrame(b.data(), b.size())});
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    for (size_t cut2 = cut; cut2 <= stream.size(); cut2 += 7) {
      CFrameReader reader;
      Collect sink;
      reader.Feed(stream.data(), cut, sink);
      reader.Feed(stream.data() + cut, cut2 - cut, sink);
      reader.Feed(stream.data() + cut2, stream.size() - cut2, sink);
      ASSERT_EQ(3u, sink.records.size()) << "cut at " << cut << "," << cut2;
      EXPECT_EQ(a, sink.records[0]);
      EXPECT_TRUE(sink.records[1].empty());
      EXPECT_EQ(b, sink.records[2]);
      EXPECT_EQ((std::vector<size_t>{37, 0, 5}), sink.starts);
      EXPECT_FALSE(reader.InProgress());
    }
  }
}

TEST(FrameReader, ByteByByteAndProgress) {
  ByteBuffer a = Pattern(20, true);
  ByteBuffer stream = BuildFrame(a.data(), a.size());
  CFrameReader reader;
  Collect sink;
  for (size_t i = 0; i < stream.size(); ++i) {
    reader.Feed(&stream[i], 1, sink);
    // Eight header bytes come first, so progress is checked from the first payload byte, and the
    // last byte is left out because it completes the record.
    if (i >= 8 && i + 1 < stream.size()) {
      EXPECT_TRUE(reader.InProgress());
      EXPECT_EQ(20u, reader.Expected());
      // After index i, i + 1 bytes have been fed and 8 of them are header, which leaves i - 7; at
      // i = 8 that is 1.
      EXPECT_EQ(i - 7, reader.Filled());
    }
  }
  ASSERT_EQ(1u, sink.records.size());
  EXPECT_EQ(a, sink.records[0]);
}

// Each stream ends in a valid "ok" frame that must still be found. In the last case "041" is
// followed by "0" instead of "9", and that zero has to count as the start of the next marker. The
// limit case holds 0x06400000, or 104857600, in little-endian order.
TEST(FrameReader, GarbageAndBadLengths) {
  struct Case {
    const char* name;
    ByteBuffer stream;
    size_t records;
  } cases[] = {
      {"garbage before", Concat({WireBytes("0000041x9junk04"), BuildFrame((const BYTE*)"ok", 2)}), 1},
      {"negative length", Concat({WireBytes(std::string_view("0419\xff\xff\xff\xff", 8)), BuildFrame((const BYTE*)"ok", 2)}), 1},
      {"length at the limit", Concat({WireBytes(std::string_view("0419\x00\x00\x40\x06", 8)), BuildFrame((const BYTE*)"ok", 2)}), 1},
      {"marker broken by a zero", Concat({WireBytes("041"), BuildFrame((const BYTE*)"ok", 2)}), 1},
  };
  for (auto& c : cases) {
    CFrameReader reader;
    Collect sink;
    reader.Feed(c.stream.data(), c.stream.size(), sink);
    EXPECT_EQ(c.records, sink.records.size()) << c.name;
    EXPECT_EQ(WireBytes("ok"), sink.records.back()) << c.name;
  }
}

// A frame may announce any record the protocol carries, and nothing longer: a longer one would
// swallow the records behind it while it waits for bytes that never come.
TEST(FrameReader, AnnouncedLengthBounds) {
  struct Case {
    int32_t announced;
    bool starts;
  } cases[] = {
      {kLargestRecord, true},
      {kLargestRecord + 1, false},
      {50000000, false},
      {104857599, false},
      {-1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.announced);
    ByteBuffer header(8);
    std::memcpy(header.data(), "0419", 4);
    std::memcpy(header.data() + 4, &c.announced, 4);
    ByteBuffer stream = Concat({BuildFrame((const BYTE*)"a", 1), header, BuildFrame((const BYTE*)"ok", 2)});
    CFrameReader reader;
    Collect sink;
    reader.Feed(stream.data(), stream.size(), sink);
    // An accepted length makes the reader take the 10 bytes of the "ok" frame as payload. A
    // refused one sends it back to searching for a marker, so "ok" arrives as a record of its own.
    if (c.starts) {
      EXPECT_TRUE(reader.InProgress());
      EXPECT_EQ(static_cast<size_t>(c.announced), reader.Expected());
      EXPECT_EQ(10u, reader.Filled());  // the frame behind it is taken as its bytes
      EXPECT_EQ(1u, sink.records.size());
      EXPECT_TRUE(sink.refused.empty());
    } else {
      EXPECT_FALSE(reader.InProgress());
      EXPECT_EQ((std::vector<ByteBuffer>{WireBytes("a"), WireBytes("ok")}), sink.records);
      EXPECT_EQ(std::vector<int32_t>{c.announced}, sink.refused);
    }
  }
}

TEST(FrameReader, SinkStopsReading) {
  ByteBuffer stream = Concat({BuildFrame((const BYTE*)"a", 1), BuildFrame((const BYTE*)"b", 1)});
  CFrameReader reader;
  Collect sink;
  sink.stopAfter = 1;
  // Feed passes the sink's refusal on as false, and the second frame, though already in the
  // buffer, is not delivered.
  EXPECT_FALSE(reader.Feed(stream.data(), stream.size(), sink));
  EXPECT_EQ(1u, sink.records.size());
}

// A payload is packed only if it is long enough and actually shrinks: 49 repetitive bytes and 200
// random ones stay as they are, 149 repetitive ones are packed. A return of 0 means the buffer was
// left untouched.
TEST(Compression, ThresholdsAndRoundTrip) {
  struct Case {
    size_t length;
    bool random;
    bool compressed;
  } cases[] = {{49, false, false}, {149, false, true}, {3000, false, true}, {200, true, false}};
  for (const auto& c : cases) {
    ByteBuffer payload = Pattern(c.length, c.random), original = payload;
    size_t n = CompressPacket(payload);
    EXPECT_EQ(c.compressed, n != 0) << c.length;
    if (!c.compressed) {
      EXPECT_EQ(original, payload);
      continue;
    }
    CompressedHeader head;
    std::memcpy(&head, payload.data(), sizeof head);
    EXPECT_EQ(kCompressedMarker, head.marker);
    EXPECT_EQ(c.length, head.rawLength);
    // The 13 extra bytes are the 12-byte header and one zero byte after the stream.
    EXPECT_EQ(head.compressedLength + 13, payload.size());
    EXPECT_EQ(0, payload.back());
    ByteBuffer back;
    ASSERT_TRUE(DecompressPacket(payload.data(), payload.size(), back));
    EXPECT_EQ(original, back);
  }
}

TEST(Compression, BrokenPayloadsAreRefused) {
  ByteBuffer good = Pattern(300, false);
  CompressPacket(good);
  // Damages a copy, so the cases stay independent of each other. Offset 4 holds the compressed
  // length and offset 8 the raw length, which is 300 here; both 299 and 301 must fail, so the
  // match has to be exact.
  auto with = [&](size_t offset, DWORD value) {
    ByteBuffer b = good;
    std::memcpy(b.data() + offset, &value, 4);
    return b;
  };
  struct Case {
    const char* name;
    ByteBuffer data;
  } cases[] = {
      {"raw length too big", with(8, 301)},
      {"raw length too small", with(8, 299)},
      {"raw length zero", with(8, 0)},
      {"stream length negative", with(4, 0xFFFFFFF0)},
      {"stream longer than record", with(4, 5000)},
      {"stream corrupt", [&] { ByteBuffer b = good; b[14] ^= 0x55; b[20] ^= 0x55; return b; }()},
      {"only a header", ByteBuffer(good.begin(), good.begin() + 12)},
      {"not compressed", Pattern(300, false)},
  };
  for (auto& c : cases) {
    ByteBuffer record = c.data, out;
    EXPECT_FALSE(DecompressPacket(record.data(), record.size(), out)) << c.name;
    EXPECT_FALSE(DecompressRecord(record)) << c.name;
    // DecompressRecord works in place, so a failed attempt must leave the caller's bytes as they
    // were.
    EXPECT_EQ(c.data, record) << c.name;
  }
}

// Pins the fixed offsets of the login packet: user at 20 to 83, encoded password at 84 to 115. A
// 70-character user is cut to 64 and fills its field completely, so a reader has to stop at the
// field's width rather than look for a zero.
TEST(LoginRecords, PacketLayout) {
  LoginFields in{0x102, true, std::string(70, 'u'), EncodeLoginPassword("secret")};
  ByteBuffer p = WriteLoginPacket(in);
  ASSERT_EQ(180u, p.size());
  EXPECT_EQ(0x02, p[0]);
  EXPECT_EQ(0x01, p[1]);
  EXPECT_EQ(3, p[4]);
  EXPECT_EQ(20, p[16]);
  EXPECT_EQ(0x08, p[18]);
  EXPECT_EQ(std::string(64, 'u'), std::string(p.begin() + 20, p.begin() + 84));  // no terminator
  EXPECT_EQ(in.encodedPassword, std::string(p.begin() + 84, p.begin() + 116));
  EXPECT_EQ(0, p[116]);
  EXPECT_EQ(0x02, p[150]);
  EXPECT_EQ(0x80, p[151]);
  LoginFields out;
  ASSERT_TRUE(ReadLoginPacket(p.data(), p.size(), out));
  EXPECT_EQ(std::string(64, 'u'), out.user);
  EXPECT_EQ(in.encodedPassword, out.encodedPassword);
  EXPECT_TRUE(out.optionFlag);
  in.optionFlag = false;
  EXPECT_EQ(0, WriteLoginPacket(in)[18]);
  // One byte short of the full 180 is refused.
  EXPECT_FALSE(ReadLoginPacket(p.data(), 179, out));

  // The identity record has a narrower user field: only the first 16 characters survive.
  ByteBuffer id = WriteIdentityRecord({"a-user-longer-than-16", "pw"});
  ASSERT_EQ(48u, id.size());
  EXPECT_EQ(0x00, id[0]);
  EXPECT_EQ(0x0A, id[1]);
  IdentityFields f;
  ASSERT_TRUE(ReadIdentityRecord(id.data(), id.size(), f));
  EXPECT_EQ("a-user-longer-th", f.user);
  EXPECT_EQ("pw", f.password);
}

// Runs each kind of answer through ReadLoginAnswer, which inflates the record first if it can.
// Verdict, keep-alive and reason are checked separately, because a refusal may come without a
// text.
TEST(LoginRecords, AnswerVerdicts) {
  ByteBuffer compressedGood = WriteLoginAccepted(0x102, true, 400);
  ASSERT_NE(0u, CompressPacket(compressedGood));
  ByteBuffer compressedBad = compressedGood;
  compressedBad[8] ^= 1;  // raw length no longer matches
  ByteBuffer fieldNoCount = WriteLoginRefusedByField("text");
  fieldNoCount[20] = 0;
  ByteBuffer unterminated = WriteLoginRefused("abcdef");
  // Drops the last byte, so the reason has to be bounded by the record's end; all of "abcdef" must
  // still come out.
  unterminated.pop_back();
  struct Case {
    const char* name;
    ByteBuffer data;
    LoginAnswer::Verdict verdict;
    bool keepAlive;
    const char* reason;  // null: none
  } cases[] = {
      {"accepted", WriteLoginAccepted(0x102, false), LoginAnswer::kAccepted, false, nullptr},
      {"accepted with keep-alive", WriteLoginAccepted(0x102, true), LoginAnswer::kAccepted, true, nullptr},
      {"accepted compressed", compressedGood, LoginAnswer::kAccepted, true, nullptr},
      {"refused 0x0104", WriteLoginRefused("no such user"), LoginAnswer::kRefused, false, "no such user"},
      {"refused 0x0104 unterminated", unterminated, LoginAnswer::kRefused, false, "abcdef"},
      {"refused by field", WriteLoginRefusedByField("expired"), LoginAnswer::kRefused, false, "expired"},
      {"refused by field without text", fieldNoCount, LoginAnswer::kRefused, false, nullptr},
      {"24 bytes", ByteBuffer(24), LoginAnswer::kIgnored, false, nullptr},
      // judged raw: the marker is the type, which counts as accepted; byte 11 is of the
      // compressed stream here, so the keep-alive follows whatever bit it holds
      {"not inflatable", compressedBad, LoginAnswer::kAccepted, (compressedBad[11] & 1) != 0, nullptr},
      {"not inflatable, too short", ByteBuffer(compressedBad.begin(), compressedBad.begin() + 24),
       LoginAnswer::kIgnored, false, nullptr},
  };
  for (auto& c : cases) {
    LoginAnswer a = ReadLoginAnswer(c.data.data(), c.data.size());
    EXPECT_EQ(c.verdict, a.verdict) << c.name;
    EXPECT_EQ(c.keepAlive, a.keepAlive) << c.name;
    EXPECT_EQ(c.reason != nullptr, a.hasReason) << c.name;
    if (c.reason) {
      EXPECT_EQ(c.reason, a.reason) << c.name;
    }
  }
  // The answer carries the record in the form it was judged: inflated to 400 bytes if that worked,
  // otherwise the bytes as received.
  EXPECT_EQ(400u, ReadLoginAnswer(compressedGood.data(), compressedGood.size()).record.size());
  EXPECT_EQ(compressedBad, ReadLoginAnswer(compressedBad.data(), compressedBad.size()).record);
}

TEST(KeepAlive, Records) {
  ByteBuffer k = WriteKeepAlive();
  EXPECT_TRUE(IsKeepAliveAnswer(k.data(), k.size()));
  EXPECT_EQ(ByteBuffer(4, 0), WriteIdleRecord());
  // Begins with the same four bytes as a keep-alive, so the check must compare the length as well
  // as the content.
  ByteBuffer longer = {5, 9, 0, 0, 0};
  EXPECT_FALSE(IsKeepAliveAnswer(longer.data(), longer.size()));
}

}  // namespace
