// The login answer as the page frame reads it: the default user, the identity, the main
// login mark, the rights word, the compressed form and the message record of bit 15.
#include <gtest/gtest.h>

#include <cstring>

#include "SimClient.h"
#include "SimProcess.h"
#include "commlib/wire/WireRecords.h"

namespace {

// Copying bytes avoids a misaligned read at odd offsets. The caller must make sure the record
// reaches offset + sizeof(T), as nothing is checked here.
template <typename T>
T At(const ByteBuffer& b, size_t offset) {
  T v{};
  std::memcpy(&v, b.data() + offset, sizeof v);
  return v;
}

TEST(SimLoginFields, DefaultUserAndPageFrameFields) {
  struct Case {
    std::vector<std::string> args;
    const char* user;
    WORD type;
    bool accepted;
    int32_t identity;
    // Compared only for accepted logins. Given rights replace the transfer's own bit, and the
    // --keepalive row expects 0x0100 on top: 0x13 becomes 0x0113.
    WORD rights;
  } cases[] = {
      {{}, "quelbo", 0x102, true, 1, 0x0001},
      {{}, "quelbo", 0x108, true, 1, 0x0008},  // each login names only its own transfer
      {{}, "quelbo", 0x10B, true, 1, 0x0000},
      {{}, "someone", 0x102, false, 0, 0},
      {{"--user", "u:p"}, "quelbo", 0x102, false, 0, 0},  // a named user replaces the default
      {{"--login-id", "77", "--login-rights", "0x13", "--keepalive"}, "quelbo", 0x102, true, 77, 0x0113},
      {{"--login-rights", "4"}, "quelbo", 0x107, true, 1, 0x0004},
  };
  for (const auto& c : cases) {
    // The options are read at start, so each case needs its own process.
    SimProcess sim(c.args);
    ASSERT_GT(sim.Port(), 0);
    SimClient client(sim.Port());
    // The result is not asserted, because some cases expect a refusal; the verdict is read from
    // the answer instead.
    client.Login(c.user, c.user == std::string("quelbo") ? "quelbo" : "x", c.type);
    ByteBuffer answer;
    ASSERT_TRUE(client.ReadInflated(answer));
    LoginAnswer verdict = ReadLoginAnswer(answer.data(), answer.size());
    EXPECT_EQ(c.accepted, verdict.verdict == LoginAnswer::kAccepted) << c.user;
    if (!c.accepted) continue;
    EXPECT_EQ(c.type, At<WORD>(answer, 0));
    EXPECT_EQ(c.identity, At<int32_t>(answer, 4));
    // Only a login of type 0x102 carries the main login mark; the other transfer types must leave
    // this word zero.
    EXPECT_EQ(c.type == 0x102 ? 0x102 : 0, At<WORD>(answer, 8));
    EXPECT_EQ(c.rights, At<WORD>(answer, 10));
    EXPECT_EQ(0, At<WORD>(answer, 16) & 0x8000);
  }
}

TEST(SimLoginFields, CompressedAnswerAndMessageRecord) {
  SimProcess sim({"--compress-login", "--login-message", "please update"});
  SimClient client(sim.Port());
  client.Login("quelbo", "quelbo");
  ByteBuffer answer, message;
  // Plain Read keeps the record as sent, so the compressed type 0x8001 can be seen before
  // DecompressRecord unpacks it in place.
  ASSERT_TRUE(client.Read(answer));
  EXPECT_EQ(0x8001, At<WORD>(answer, 0));
  ASSERT_TRUE(DecompressRecord(answer));
  EXPECT_EQ(0x102, At<WORD>(answer, 8));
  // The message is a second record after the login answer, told apart by bit 15 of the word at
  // offset 16.
  ASSERT_TRUE(client.ReadInflated(message));
  EXPECT_EQ(0x102, At<WORD>(message, 0));
  EXPECT_NE(0, At<WORD>(message, 16) & 0x8000);
  // The length counts the 13 characters of the text without a terminator, and it is asserted first
  // because the next check reads that many bytes from offset 24.
  ASSERT_EQ(13, At<int32_t>(message, 20));
  EXPECT_EQ("please update", std::string(reinterpret_cast<const char*>(&message[24]), 13));
}

}  // namespace
