/*
 * Runs a simulated server in one thread around poll. Bytes read from a connection pass through its
 * record reader to OnRecordComplete, which treats records as logins until one succeeds and then
 * looks for a handler by type. Outgoing data takes a longer way: it is queued as timed actions,
 * moved to the output buffer when due and then written to the socket. Run wakes for socket events
 * and for the earliest due time of the modules and connections. Configure comes before Listen, and
 * Listen before Run, which polls the listening socket.
 */
#include "sim/SimServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commlib/wire/LoginPassword.h"
#include "sim/SimControl.h"
#include "sim/SimMarketDay.h"

namespace {

// "用户名或密码错误"
constexpr char kWrongUserText[] = "\xd3\xc3\xbb\xa7\xc3\xfb\xbb\xf2\xc3\xdc\xc2\xeb\xb4\xed\xce\xf3";
constexpr auto kAcceptRest = std::chrono::milliseconds(200);

// The type is the little-endian word at the start: bytes 02 01 give 0x0102. 0xFFFF stands for a
// record too short to have one.
WORD RecordType(const ByteBuffer& r) { return r.size() >= 2 ? WORD(r[0] | r[1] << 8) : 0xFFFF; }

// The rights bit of a login among those with a start-up transfer of their own (quotes, Hong
// Kong, overseas, futures, forex); 0 for the others (the info login).
WORD OwnLoginRightsBit(WORD type) {
  switch (type) {
    case 0x0102: return 0x01;
    case 0x0107: return 0x02;
    case 0x010A: return 0x04;
    case 0x0108: return 0x08;
    case 0x0109: return 0x10;
    default: return 0;
  }
}

}  // namespace

// Patches fields into the accepted answer, which must be at least 12 bytes long. A negative
// loginRights means the rights bit that belongs to the login type.
ByteBuffer WriteSimLoginAnswer(const SimOptions& o, WORD type) {
  ByteBuffer answer = WriteLoginAccepted(type, o.keepAlive);
  std::memcpy(&answer[4], &o.loginIdentity, 4);
  if (type == 0x0102) answer[8] = 0x02, answer[9] = 0x01;
  const WORD rights = o.loginRights >= 0 ? WORD(o.loginRights) : OwnLoginRightsBit(type);
  answer[10] = BYTE(rights & 0xFF);
  // The lowest bit of this byte is shared by bit 8 of the rights and the keep-alive flag. Rights
  // of 0x04 with keep-alive give the bytes 04 01.
  answer[11] = BYTE((rights >> 8) | (o.keepAlive ? 1 : 0));
  return answer;
}

// A head of 24 bytes, the text and a closing zero. The length at 20 leaves the zero out: a text of
// 5 bytes makes a record of 30 with length 5.
ByteBuffer WriteSimLoginMessage(WORD type, const std::string& message) {
  ByteBuffer record(24 + message.size() + 1, 0);
  record[0] = BYTE(type & 0xFF);
  record[1] = BYTE(type >> 8);
  record[17] = 0x80;  // bit 15 of the word at 16
  const auto length = static_cast<int32_t>(message.size());
  std::memcpy(&record[20], &length, 4);
  std::memcpy(&record[24], message.data(), message.size());
  return record;
}

// Takes over the descriptor, which Close or the destructor closes. The server is kept by reference
// and must outlive the connection.
CSimConnection::CSimConnection(CSimServer& server, int fd)
    : m_server(server), m_fd(fd), m_scriptTime(SimClock::now()) {}

CSimConnection::~CSimConnection() {
  if (m_fd >= 0) ::close(m_fd);
}

// Looking at the head of the queue is enough, since an action never overtakes the one before it.
// With nothing pending the result is the maximum time, which Run takes as no deadline.
SimClock::time_point CSimConnection::NextDue() const {
  return std::min(m_scriptResumes, m_actions.empty() ? SimClock::time_point::max() : m_actions.front().due);
}

// Only the socket goes away here; the object lives on until Run erases it, so callers further up
// the stack can still use its members. A second call does nothing.
void CSimConnection::Close(const char* why) {
  if (m_fd < 0) return;
  m_server.Log(std::string("connection closed: ") + why);
  ::close(m_fd);
  m_fd = -1;
}

void CSimConnection::OnReadable() {
  BYTE buffer[65536];
  // One read per wake-up is enough: poll reports the socket again while data is left, and other
  // connections get their turn in between.
  ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
  if (n == 0) return Close("peer closed");
  if (n < 0) {
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) Close(strerror(errno));
    return;
  }
  m_reader.Feed(buffer, static_cast<size_t>(n), *this);
}

void CSimConnection::OnWritable() { Flush(); }

// Writes until the buffer is empty or the socket takes no more; the remainder stays in m_out for
// the next call. MSG_NOSIGNAL turns a write to a closed peer into an error instead of a signal
// that would end the process.
void CSimConnection::Flush() {
  while (m_fd >= 0 && !m_out.empty()) {
    ssize_t n = ::send(m_fd, m_out.data(), m_out.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
      return Close(strerror(errno));
    }
    m_out.erase(m_out.begin(), m_out.begin() + n);
  }
  // A scripted drop waits for this point, so bytes queued before it still reach the socket.
  if (m_out.empty() && m_closeAfterFlush) Close("dropped by script");
}

void CSimConnection::RunDue(SimClock::time_point now) {
  if (m_fd >= 0 && m_scriptResumes <= now) {
    // Cleared before the script goes on, because RunScript sets a new time when it meets another
    // wait.
    m_scriptResumes = SimClock::time_point::max();
    RunScript(m_scriptNext);
  }
  while (m_fd >= 0 && !m_actions.empty() && m_actions.front().due <= now) {
    Action a = std::move(m_actions.front());
    m_actions.pop_front();
    if (a.kind == Action::kDrop) {
      // Actions queued behind the drop are discarded; bytes already in m_out are written before
      // Flush closes the socket.
      m_closeAfterFlush = true;
      m_actions.clear();
    } else if (a.kind == Action::kReset) {
      // What is still unsent goes out first; a zero linger time then aborts the connection.
      Flush();
      linger abort{1, 0};
      // Flush may have closed the socket already. What it could not write in its one attempt is
      // lost with the abort.
      if (m_fd >= 0) setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
      Close("reset by script");
      m_actions.clear();
      return;
    } else {
      m_out.insert(m_out.end(), a.bytes.begin(), a.bytes.end());
    }
  }
  // Everything due goes out in one write, so that records meant together arrive together.
  Flush();
}

// Gives an action its due time and queues it. The time is the later of the script's time and now
// plus the slow delay: with a slow of 300, records sent at 0 and 100 go out at 300 and 400, but
// after a delay of 1000 run at 0, both go out at 1000. Muting discards writes only, so a drop or
// reset still gets through.
void CSimConnection::Schedule(Action::Kind kind, ByteBuffer bytes) {
  if (m_muted && kind == Action::kWrite) return;
  m_scriptTime = std::max(m_scriptTime, SimClock::now() + std::chrono::milliseconds(m_slowMs));
  m_actions.push_back({m_scriptTime, kind, std::move(bytes)});
}

// Compresses, then frames, then cuts, so split and trickle positions count bytes of the finished
// frame, its head included. Trickle wins over split, and both are cleared at the end, so they hold
// for one record even when the split lay beyond the frame's end.
void CSimConnection::SendRecord(ByteBuffer payload, bool compress) {
  if (compress && payload.size() > kCompressAbove) CompressPacket(payload);
  ByteBuffer frame = BuildFrame(payload.data(), payload.size());
  if (m_trickleNext >= 0) {
    // The record's head goes a byte at a time, its rest in one write: a write of its own for
    // each byte of a record of megabytes would take gigabytes.
    const size_t nTrickled = std::min(frame.size(), kTrickleMax);
    for (size_t i = 0; i < nTrickled; ++i) {
      Schedule(Action::kWrite, ByteBuffer{frame[i]});
      // Moving the script's time makes later sends queue behind the trickle. With 10 ms and a
      // frame of 5000 bytes, single bytes go out from 0 to 40950 ms and the other 904 at 40960.
      m_scriptTime += std::chrono::milliseconds(m_trickleNext);
    }
    if (nTrickled < frame.size()) Schedule(Action::kWrite, ByteBuffer(frame.begin() + long(nTrickled), frame.end()));
  } else if (m_splitNext >= 0 && static_cast<size_t>(m_splitNext) < frame.size()) {
    // The tail is copied before the frame is cut short, or its bytes would be gone.
    ByteBuffer tail(frame.begin() + m_splitNext, frame.end());
    frame.resize(m_splitNext);
    Schedule(Action::kWrite, std::move(frame));
    m_scriptTime += std::chrono::milliseconds(m_splitGap);
    Schedule(Action::kWrite, std::move(tail));
  } else {
    Schedule(Action::kWrite, std::move(frame));
  }
  m_splitNext = -1;
  m_trickleNext = -1;
}

// Either queues an action or changes state that later sends read; nothing is written to the socket
// here. The script is shared by the connections, so a command is left unchanged.
void CSimConnection::RunCommand(const SimCommand& c) {
  switch (c.kind) {
    case SimCommand::kDelay:
      // Counts from the script's time if that is still ahead, so two delays of 100 in a row add up
      // to 200.
      m_scriptTime = std::max(m_scriptTime, SimClock::now()) + std::chrono::milliseconds(c.value);
      break;
    case SimCommand::kSend:
      SendRecord(c.bytes, c.compress);
      break;
    case SimCommand::kSplit:
      m_splitNext = c.value;
      m_splitGap = c.gap;
      break;
    case SimCommand::kSlow:
      m_slowMs = c.value;
      break;
    case SimCommand::kWait:  // a wait holds a script (RunScript); a single command has none
      break;
    case SimCommand::kTrickle:
      m_trickleNext = c.value;
      break;
    case SimCommand::kReset:
      Schedule(Action::kReset, {});
      break;
    case SimCommand::kGarbage:
      // Goes past SendRecord, so a pending split or trickle stays in place for the next framed
      // record.
      Schedule(Action::kWrite, c.bytes);
      break;
    case SimCommand::kEcho:
      m_echo = c.value != 0;
      break;
    case SimCommand::kDrop:
      Schedule(Action::kDrop, {});
      break;
    case SimCommand::kMute:
      m_muted = true;
      break;
    case SimCommand::kStall: {
      m_stalled = true;
      // With a small receive buffer the peer's sends back up after little data instead of after
      // whatever the system would buffer by default.
      int small = 4096;
      setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
      break;
    }
  }
}

// Recognizes the login, picks the answer by the configured mode, then sends it. An unrecognized
// record is answered as type 0x0102, and kAccept lets even that one in. After a failed login
// m_loggedIn stays false, so the next record is tried as a login again.
void CSimConnection::OnLogin(const ByteBuffer& record) {
  const SimOptions& o = m_server.Options();
  bool good = false;
  WORD type = 0x0102;
  LoginFields login;
  IdentityFields identity;
  if (ReadLoginPacket(record.data(), record.size(), login)) {
    type = login.connectionCode;
    auto it = o.users.find(login.user);
    // The configured password is encoded and compared in that form, so the one received need not
    // be decoded.
    good = it != o.users.end() && EncodeLoginPassword(it->second) == login.encodedPassword;
    m_server.Log("login packet from " + login.user + (good ? " (good)" : " (bad)"));
  } else if (ReadIdentityRecord(record.data(), record.size(), identity)) {
    auto it = o.users.find(identity.user);
    // Only the first 16 characters of the configured password count here: one of 20 characters is
    // matched by its first 16.
    good = it != o.users.end() && it->second.substr(0, 16) == identity.password;
    m_server.Log("identity record from " + identity.user + (good ? " (good)" : " (bad)"));
  } else {
    m_server.Log("first record is not a login");
  }

  m_loginType = type;
  m_scriptTime = SimClock::now() + std::chrono::milliseconds(o.loginDelayMs);
  ByteBuffer answer;
  switch (o.answer) {
    case SimOptions::kCheck:
      answer = good ? WriteSimLoginAnswer(o, type) : WriteLoginRefused(kWrongUserText);
      break;
    case SimOptions::kAccept:
      answer = WriteSimLoginAnswer(o, type);
      good = true;
      break;
    case SimOptions::kRefuse:
      answer = WriteLoginRefused(o.refuseText);
      good = false;
      break;
    case SimOptions::kRefuseField:
      answer = WriteLoginRefusedByField(o.refuseText);
      good = false;
      break;
    case SimOptions::kShort:
      answer = ByteBuffer(24);
      good = false;
      break;
    case SimOptions::kGarbled: {
      // A compressed answer whose stream is broken.
      answer = WriteLoginAccepted(type, o.keepAlive, 400);
      CompressPacket(answer);
      // Flips bits in every third byte from 12 on, leaving the first 12 bytes and the last one as
      // they were.
      for (size_t i = 12; i < answer.size() - 1; i += 3) answer[i] ^= 0x5A;
      good = false;
      break;
    }
    case SimOptions::kSilent:
      // Counts as logged in without an answer, so the modules and the script still run.
      good = true;
      break;
  }
  if (!answer.empty()) {
    if (good && o.compressLogin) CompressPacket(answer);
    if (o.loginTrickleMs > 0) m_trickleNext = o.loginTrickleMs;
    // Compression was settled above, so SendRecord must not apply its own size rule to the answer.
    SendRecord(answer, false);
  }
  m_loggedIn = good;
  if (good && !o.loginMessage.empty()) SendRecord(WriteSimLoginMessage(type, o.loginMessage));
  // The order of these calls sets the order on the wire: answer, login message, what the modules
  // send, then the script's records.
  if (good) m_server.OnLoggedIn(*this);
  if (good) RunScript(0);
}

// Runs lines until the end or a wait. A wait at index 2 stores 3 as the place to go on, and RunDue
// calls back with it when the time has come. A delay does not stop the loop; it only moves the due
// times of what follows.
void CSimConnection::RunScript(size_t from) {
  const std::vector<SimCommand>& script = m_server.Options().script;
  for (size_t i = from; i < script.size() && m_fd >= 0; ++i) {
    if (script[i].kind == SimCommand::kWait) {
      m_scriptNext = i + 1;
      m_scriptResumes = SimClock::now() + std::chrono::milliseconds(script[i].value);
      return;
    }
    RunCommand(script[i]);
  }
}

bool CSimConnection::OnRecordComplete(ByteBuffer& record) {
  if (!m_loggedIn) {
    OnLogin(record);
    return true;
  }
  // Has to come before the lookup, as the type is read from the unpacked bytes. Login records skip
  // this step and reach OnLogin as received.
  DecompressRecord(record);
  if (const Handler* h = m_server.FindHandler(RecordType(record))) {
    (*h)(*this, record);
  } else if (m_echo) {
    SendRecord(record);
  }
  // False tells the reader that a handler closed the connection.
  return m_fd >= 0;
}

// Registers the server's own handlers first and then passes the same table to the modules. The
// control handler captures this, so the server must stay at one address.
CSimServer::CSimServer(SimOptions options) : m_options(std::move(options)) {
  if (m_options.users.empty()) m_options.users[kSimDefaultUser] = kSimDefaultPassword;
  m_handlers[kKeepAliveType] = [](CSimConnection& c, ByteBuffer& r) {
    if (IsKeepAliveAnswer(r.data(), r.size())) c.SendRecord(WriteKeepAlive());
  };
  m_handlers[0] = [](CSimConnection&, ByteBuffer&) {};  // the idle record
  m_handlers[kSimControlType] = [this](CSimConnection& c, ByteBuffer& r) {
    SimCommand command;
    std::string error;
    // The script line starts after the first four bytes. It goes straight to ParseSimCommand, so
    // the comment and line-end handling of ParseSimScript does not apply.
    if (r.size() >= 4 && ParseSimCommand(std::string(r.begin() + 4, r.end()), command, error))
      c.RunCommand(command);
    else
      Log(error);
  };
  for (const SimModuleEntry& entry : SimModuleRegistry()) {
    m_modules.push_back(entry.create());
    m_modules.back()->AddHandlers(*this, m_handlers);
  }
}

// The market is set up before the modules, and the first failure ends the work with its error
// text.
bool CSimServer::Configure(std::string& error) {
  m_market = ConfigureSimMarket(m_options, error);
  if (!m_market) return false;
  for (auto& module : m_modules)
    if (!module->Configure(m_options, error)) return false;
  return true;
}

void CSimServer::OnLoggedIn(CSimConnection& connection) {
  for (auto& module : m_modules) module->OnLoggedIn(connection);
}

CSimMarket& CSimServer::Market() {
  // Without a successful Configure the market is built from default options on first use.
  if (!m_market) {
    std::string error;
    m_market = ConfigureSimMarket(SimOptions{}, error);
  }
  return *m_market;
}

CSimServer::~CSimServer() {
  if (m_listen >= 0) ::close(m_listen);
}

// Without the option the interval keeps the caller's value and the result is still true.
bool ReadSimPushInterval(const SimOptions& options, std::chrono::milliseconds& interval, std::string& error) {
  const auto it = options.extra.find("--push-interval");
  if (it == options.extra.end()) return true;
  char* end = nullptr;
  const long ms = std::strtol(it->second.c_str(), &end, 10);
  // Refuses empty text, trailing characters as in "250ms" and values out of range. On overflow
  // strtol returns the largest or smallest long, which the range check catches.
  if (end == it->second.c_str() || *end || ms < 10 || ms > 3600000)
    return error = "--push-interval takes milliseconds (10 to 3600000)", false;
  interval = std::chrono::milliseconds(ms);
  return true;
}

// Reads the keys behind the head and keeps those the market knows, so the result can be shorter
// than the count and its positions need not match the request's. The record must hold at least the
// head, since the subtraction for room is unsigned.
std::vector<StockKey> CSimServer::ReadKnownKeys(const ByteBuffer& r, const RequestHeader& head,
                                               const std::string& what) {
  const size_t room = (r.size() - sizeof head) / sizeof(StockKey);
  if (head.m_nCount < 0 || static_cast<size_t>(head.m_nCount) > room)
    Log(what + " names " + std::to_string(head.m_nCount) + " codes, " + std::to_string(room) +
        " there: the codes there are taken");
  // A negative count becomes 0 before the cast, which would make it huge. A count of 10 with room
  // for 3 reads 3.
  const size_t count = std::min(room, static_cast<size_t>(std::max<SHORT>(0, head.m_nCount)));
  std::vector<StockKey> keys;
  for (size_t i = 0; i < count; ++i) {
    StockKey key;
    std::memcpy(&key, r.data() + sizeof head + i * sizeof key, sizeof key);
    if (Market().Day(key))
      keys.push_back(key);
    else
      Log(what + " names an unknown security " + SimCodeOfKey(key));
  }
  return keys;
}

void CSimServer::EndSessions(const char* why) {
  for (auto& c : m_connections) c->EndSession(why);
}

void CSimServer::Log(const std::string& line) const {
  if (m_options.verbose) fprintf(stderr, "quelbo-sim: %s\n", line.c_str());
}

// Null means no handler. Otherwise the pointer leads into the table and is good while that entry
// stays.
const CSimConnection::Handler* CSimServer::FindHandler(WORD type) const {
  auto it = m_handlers.find(type);
  return it == m_handlers.end() ? nullptr : &it->second;
}

// Opens the listener on the loopback address only and returns its port, or -1 on failure. With
// port 0 the system picks a free one, which is why the port is read back with getsockname.
int CSimServer::Listen() {
  m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (m_listen < 0) return -1;
  int one = 1;
  setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(m_options.port));
  if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0 ||
      ::listen(m_listen, 16) < 0)
    return -1;
  socklen_t len = sizeof addr;
  getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
  return ntohs(addr.sin_port);
}

// Takes connections until accept4 fails, normally because none is waiting; this relies on the
// listener being non-blocking.
void CSimServer::Accept() {
  for (;;) {
    int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      // Out of descriptors or memory: the waiting connection stays in the backlog and the
      // listener keeps reporting it, so it rests a while instead of being polled in a loop.
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        fprintf(stderr, "quelbo-sim: cannot accept a connection: %s\n", strerror(errno));
        m_acceptResumes = SimClock::now() + kAcceptRest;
      }
      return;
    }
    // Without this the system could hold back small writes and join them, blurring the gaps of
    // split and trickle.
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    Log("connection accepted");
    m_connections.push_back(std::make_unique<CSimConnection>(*this, fd));
  }
}

void CSimConnection::OnHangUp() { Close("hang-up"); }

// Each pass runs what is due, removes closed connections, then polls. Modules run before
// connections so that records they queue count towards the connections' due times and so towards
// the timeout.
void CSimServer::Run() {
  std::vector<pollfd> fds;
  for (;;) {
    auto now = SimClock::now();
    SimClock::time_point due = SimClock::time_point::max();
    for (auto& module : m_modules) {
      if (module->NextDue() <= now) module->RunDue(now);
      // Read again after RunDue, which may have moved it.
      due = std::min(due, module->NextDue());
    }
    for (auto& c : m_connections) {
      c->RunDue(now);
      due = std::min(due, c->NextDue());
    }
    // Modules hear of a closed connection before it is erased, so they can let go of references to
    // it.
    for (auto& c : m_connections)
      if (c->Closed())
        for (auto& module : m_modules) module->OnClosed(*c);
    std::erase_if(m_connections, [](const auto& c) { return c->Closed(); });

    const bool accepting = now >= m_acceptResumes;
    if (!accepting) due = std::min(due, m_acceptResumes);
    fds.assign(1, pollfd{m_listen, short(accepting ? POLLIN : 0), 0});
    for (auto& c : m_connections)
      fds.push_back({c->Fd(), short((c->WantsRead() ? POLLIN : 0) | (c->WantsWrite() ? POLLOUT : 0)), 0});
    int timeout = -1;
    // The cast cuts fractions off, so 1 is added: 2.7 ms becomes 3, not 2, and poll does not wake
    // early and spin. An overdue time gives 0; nothing due leaves -1, which waits for an event.
    if (due != SimClock::time_point::max())
      timeout = static_cast<int>(std::max<long>(
          0, std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count() + 1));
    if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) return;

    if (fds[0].revents & POLLIN) Accept();
    // Accept may just have added connections at the end. They have no entry in fds, so its size
    // bounds the loop and they are polled in the next pass.
    for (size_t i = 1; i < fds.size() && i - 1 < m_connections.size(); ++i) {
      CSimConnection& c = *m_connections[i - 1];
      if (c.Closed() || c.Fd() != fds[i].fd) continue;
      // A hang-up on a reading connection goes through OnReadable, so data that arrived before it
      // is still read. One that does not read is closed directly, or poll would report it again at
      // once.
      if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) && c.WantsRead()) c.OnReadable();
      else if (fds[i].revents & (POLLHUP | POLLERR | POLLNVAL)) c.OnHangUp();
      if (!c.Closed() && (fds[i].revents & POLLOUT)) c.OnWritable();
    }
  }
}
