// The change of a password: done with the right old password, refused with a wrong one, and
// the new password is the one a second change and the next login must give.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "SimClient.h"
#include "SimProcess.h"
#include "commlib/wire/WireRecords.h"

namespace {

// The client's password text: twice a layer of a leading byte, each byte XOR the one before,
// and two letters a signed byte.
std::string Layer(const std::string& text, char first) {
  // The leading byte becomes b[0] and stays as given, so it goes out as the first letter pair and
  // starts the XOR chain.
  std::string b = first + text;
  // Runs from the back so that each byte meets its neighbour's plain value; going forwards would
  // XOR with bytes already changed. With '\x7F' before "a" (0x61), b[1] becomes 0x1E.
  for (size_t i = b.size() - 1; i >= 1; --i) b[i] = char(b[i] ^ b[i - 1]);
  std::string out;
  for (char c : b) {
    // The sign matters: 0x1E gives "OB" (14, then 1), but 0x91 is -111 and gives remainder -15 and
    // quotient -6, so characters below 'A' come out.
    const int v = static_cast<signed char>(c);
    out += char('A' + v % 16);
    out += char('A' + v / 16);
  }
  return out;
}
// The text grows to 4n + 6 characters: six letters make 14 after the inner layer and 30 after the
// outer.
std::string Encode(const std::string& password) { return Layer(Layer(password, '\x7F'), '\x91'); }

// The user starts at 20, the old password at 84 and the new one at 148, each in a field of 64
// bytes; the zero fill pads what a text leaves free.
ByteBuffer ChangeRequest(const std::string& user, const std::string& oldPassword, const std::string& newPassword) {
  ByteBuffer r(228, 0);
  r[0] = 0x0C, r[1] = 0x01, r[16] = 25;
  std::memcpy(&r[20], user.data(), user.size());
  const std::string o = Encode(oldPassword), n = Encode(newPassword);
  std::memcpy(&r[84], o.data(), std::min<size_t>(64, o.size()));
  std::memcpy(&r[148], n.data(), std::min<size_t>(64, n.size()));
  return r;
}

// Passes over records of other types, such as the login answer that Login leaves unread, and gives
// an empty text when no further record can be read.
std::string AnswerText(SimClient& client) {
  ByteBuffer answer;
  while (client.ReadInflated(answer))
    if (answer.size() > 24 && answer[0] == 0x0C && answer[1] == 0x01)
      return std::string(reinterpret_cast<const char*>(answer.data() + 24));
  return {};
}

TEST(SimPassword, ChangedWithTheOldPasswordOnly) {
  SimProcess sim({});
  SimClient client(sim.Port());
  ASSERT_TRUE(client.Login("quelbo", "quelbo"));
  ASSERT_TRUE(client.Send(ChangeRequest("quelbo", "wrong", "next")));
  EXPECT_EQ(AnswerText(client), "\xBE\xC9\xC3\xDC\xC2\xEB\xB4\xED\xCE\xF3\xA3\xAC\xC3\xDC\xC2\xEB\xCE\xB4\xD0\xDE\xB8\xC4");
  ASSERT_TRUE(client.Send(ChangeRequest("quelbo", "quelbo", "next")));
  EXPECT_EQ(AnswerText(client), "\xC3\xDC\xC2\xEB\xD0\xDE\xB8\xC4\xB3\xC9\xB9\xA6");
  ASSERT_TRUE(client.Send(ChangeRequest("quelbo", "quelbo", "again")));
  EXPECT_NE(AnswerText(client), "\xC3\xDC\xC2\xEB\xD0\xDE\xB8\xC4\xB3\xC9\xB9\xA6") << "the old one is no longer it";
  // Succeeds only if the refused attempt just before left "next" in force.
  ASSERT_TRUE(client.Send(ChangeRequest("quelbo", "next", "again")));
  EXPECT_EQ(AnswerText(client), "\xC3\xDC\xC2\xEB\xD0\xDE\xB8\xC4\xB3\xC9\xB9\xA6");
}

// Logs in on a connection of its own. A failed send or read gives kIgnored, so it can't pass for
// either verdict the test expects.
LoginAnswer::Verdict LoginVerdict(int port, const std::string& password) {
  SimClient client(port);
  ByteBuffer answer;
  if (!client.Login("quelbo", password) || !client.Read(answer)) return LoginAnswer::kIgnored;
  return ReadLoginAnswer(answer.data(), answer.size()).verdict;
}

TEST(SimPassword, TheNextLoginTakesTheNewPassword) {
  SimProcess sim({});
  {
    SimClient client(sim.Port());
    ASSERT_TRUE(client.Login("quelbo", "quelbo"));
    ASSERT_TRUE(client.Send(ChangeRequest("quelbo", "quelbo", "fresh")));
    // Waiting for the answer makes sure the change is done before the new logins start.
    ASSERT_EQ(AnswerText(client), "\xC3\xDC\xC2\xEB\xD0\xDE\xB8\xC4\xB3\xC9\xB9\xA6");
  }
  EXPECT_EQ(LoginVerdict(sim.Port(), "fresh"), LoginAnswer::kAccepted);
  EXPECT_EQ(LoginVerdict(sim.Port(), "quelbo"), LoginAnswer::kRefused);
}

}  // namespace
