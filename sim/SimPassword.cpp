// The change of a user's password (0x010C): the request names the user and carries the old and
// the new password, each encoded twice by the client's password text layer; the answer is a
// text at offset 24, saying it is done or refusing a wrong old password. A changed password is
// the user's from then on: later changes and the next login check against it.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "sim/SimModule.h"
#include "sim/SimServer.h"

namespace {

#define TEXT_PASSWORD_CHANGED "\xC3\xDC\xC2\xEB\xD0\xDE\xB8\xC4\xB3\xC9\xB9\xA6"   // 密码修改成功
#define TEXT_PASSWORD_REFUSED "\xBE\xC9\xC3\xDC\xC2\xEB\xB4\xED\xCE\xF3\xA3\xAC\xC3\xDC\xC2\xEB\xCE\xB4\xD0\xDE\xB8\xC4"  // 旧密码错误，密码未修改

// One layer of the client's encoding undone. The layer put a random byte before the text,
// replaced each later byte by itself XOR the byte before, and wrote each signed byte v as
// 'A' + v % 16 and 'A' + v / 16.
bool UndoPasswordLayer(const std::string& in, std::string& out) {
  if (in.size() < 2 || in.size() % 2) return false;
  std::string bytes;
  for (size_t i = 0; i < in.size(); i += 2) {
    const int v = (in[i + 1] - 'A') * 16 + (in[i] - 'A');
    if (v < -128 || v > 127) return false;
    bytes.push_back(char(v));
  }
  for (size_t i = 1; i < bytes.size(); ++i) bytes[i] = char(bytes[i] ^ bytes[i - 1]);
  out.assign(bytes.begin() + 1, bytes.end());
  return true;
}

bool DecodePassword(const std::string& text, std::string& password) {
  std::string once;
  return UndoPasswordLayer(text, once) && UndoPasswordLayer(once, password);
}

std::string Field(const ByteBuffer& r, size_t offset) {
  if (offset >= r.size()) return {};
  const char* p = reinterpret_cast<const char*>(r.data() + offset);
  return std::string(p, strnlen(p, std::min<size_t>(64, r.size() - offset)));
}

class CSimPassword : public CSimModule {
 public:
  void AddHandlers(CSimServer& server, std::map<WORD, Handler>& handlers) override {
    m_server = &server;
    handlers[0x010C] = [this](CSimConnection& c, ByteBuffer& r) { Answer(c, r); };
  }

 private:
  void Answer(CSimConnection& connection, const ByteBuffer& request) {
    const std::string user = Field(request, 20);
    std::string oldPassword, newPassword;
    bool done = DecodePassword(Field(request, 84), oldPassword) && DecodePassword(Field(request, 148), newPassword) &&
                !newPassword.empty();
    if (done) {
      const auto known = m_server->Options().users.find(user);
      done = known != m_server->Options().users.end() && known->second == oldPassword;
    }
    if (done) m_server->SetUserPassword(user, newPassword);
    const std::string text = done ? TEXT_PASSWORD_CHANGED : TEXT_PASSWORD_REFUSED;
    ByteBuffer answer(24, 0);
    std::memcpy(answer.data(), request.data(), std::min<size_t>(8, request.size()));
    answer.insert(answer.end(), text.begin(), text.end());
    answer.push_back(0);
    connection.SendRecord(std::move(answer));
  }

  CSimServer* m_server = nullptr;
};

}  // namespace

QUELBO_SIM_MODULE(CSimPassword);
