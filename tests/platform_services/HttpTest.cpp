/*
 * Exercises the internet session classes, the download to a file and the layer's own request call
 * against servers on the loopback address, so no outside network is needed. LoopbackServer handles
 * one connection at a time on its own thread and shares the last request line with the test under
 * a mutex. Scripted servers provide the endless and the trickling answers for the limit, time-out
 * and cancel cases. Session failures are expected as a CInternetException carrying an error code,
 * while the download and the layer's request report through their return values.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/ScriptedHttpServer.h"
#include "tests/platform_sys/TempDir.h"
#include "platform/platform.h"

namespace {

// A tiny HTTP server on 127.0.0.1: "/hello" answers 200 with a header of its own, "/echo"
// answers with the method, the body and the X-Note header it got, anything else 404. It
// notes the request line, so that a test can see a proxy at work.
class LoopbackServer {
 public:
  LoopbackServer() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is left at 0, so the system picks a free one; getsockname then tells which.
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Listening starts before the thread does, so a client that connects right after construction
    // waits in the backlog until accept is reached.
    listen(fd_, 8);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackServer() {
    // The flag ends the loop if a request is being handled, and the shutdown wakes a thread
    // blocked in accept, which then returns an error. Without that the join could wait forever.
    stop_ = true;
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    thread_.join();
  }
  INTERNET_PORT port() const { return port_; }
  std::string lastRequestLine() {
    std::lock_guard<std::mutex> g(lock_);
    return requestLine_;
  }

 private:
  void Serve() {
    while (!stop_) {
      int c = accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      Handle(c);
      close(c);
    }
  }
  // Reads one request and writes one reply. If the client goes away early it returns without an
  // answer, and Serve closes the connection either way.
  void Handle(int c) {
    std::string in;
    char buf[4096];
    size_t headerEnd;
    while ((headerEnd = in.find("\r\n\r\n")) == std::string::npos) {
      ssize_t n = read(c, buf, sizeof buf);
      if (n <= 0) return;
      in.append(buf, (size_t)n);
    }
    // Keeps the line end of the last header, so that the search for "\r\n" below finds an end for
    // that one too.
    std::string head = in.substr(0, headerEnd + 2);
    // The lower-case copy has the same length, so a position found in it is valid in head. Header
    // names match in any case while values keep theirs.
    std::string lower = head;
    for (auto& ch : lower) ch = (char)tolower((unsigned char)ch);
    size_t length = 0;
    // 15 is the length of "content-length:"; strtoul skips the blank and stops at the line end.
    // Without the header the length stays 0 and no body is awaited.
    if (size_t p = lower.find("content-length:"); p != std::string::npos) length = strtoul(head.c_str() + p + 15, nullptr, 10);
    // Part of the body may have come with the headers, so only the remainder is read.
    std::string body = in.substr(headerEnd + 4);
    while (body.size() < length) {
      ssize_t n = read(c, buf, sizeof buf);
      if (n <= 0) return;
      body.append(buf, (size_t)n);
    }
    std::string line = head.substr(0, head.find("\r\n"));
    {
      std::lock_guard<std::mutex> g(lock_);
      // Stored before the reply is written, so a test that has seen the answer reads the line of
      // that same request.
      requestLine_ = line;
    }
    std::string method = line.substr(0, line.find(' '));
    std::string target = line.substr(line.find(' ') + 1);
    target = target.substr(0, target.find(' '));
    if (target.rfind("http://", 0) == 0) target = target.substr(target.find('/', 7));
    std::string note;
    if (size_t p = lower.find("x-note:"); p != std::string::npos) {
      size_t v = p + 7;
      while (head[v] == ' ') ++v;
      note = head.substr(v, head.find("\r\n", v) - v);
    }
    std::string status = "200 OK", extra, out;
    if (target == "/hello") {
      out = "hello world\nsecond line\n";
      extra = "X-Server: loopback\r\nContent-Type: text/plain\r\n";
    } else if (target == "/echo") {
      out = method + "|" + body + "|" + note;
    } else {
      status = "404 Not Found";
      out = "not here";
    }
    std::string reply = "HTTP/1.1 " + status + "\r\n" + extra + "Content-Length: " + std::to_string(out.size()) +
                        "\r\nConnection: close\r\n\r\n" + out;
    if (write(c, reply.data(), reply.size()) < 0) {
    }
  }

  int fd_ = -1;
  INTERNET_PORT port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex lock_;
  std::string requestLine_;
};

// Waits until the condition holds, at most the limit.
template <class F>
bool WaitFor(F condition, DWORD dwLimitMs) {
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
  // gives 32.
  for (DWORD start = ::GetTickCount(); ::GetTickCount() - start < dwLimitMs; ::Sleep(10))
    if (condition()) return true;
  // One last look, for a condition that came true during the final sleep.
  return condition();
}

std::string ReadAll(CHttpFile* f) {
  std::string out;
  // Deliberately small: the 12 bytes of "second line\n" need at least three reads, so reading on
  // from where the last read stopped is tested too.
  char buf[5];
  for (UINT n; (n = f->Read(buf, sizeof buf)) > 0;) out.append(buf, n);
  return out;
}

}  // namespace

TEST(Http, GetPostAndNotFound) {
  LoopbackServer server;
  CInternetSession session("QuelboTest", 1, INTERNET_OPEN_TYPE_DIRECT);
  session.SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, 5000);
  std::unique_ptr<CHttpConnection> conn(session.GetHttpConnection("127.0.0.1", server.port()));

  std::unique_ptr<CHttpFile> get(conn->OpenRequest(HTTP_VERB_GET, "/hello"));
  EXPECT_TRUE(get->SendRequest());
  DWORD status = 0;
  EXPECT_TRUE(get->QueryInfoStatusCode(status));
  EXPECT_EQ(status, 200u);
  // For a custom query the string goes in as the header's name and comes back as its value.
  CString value = "X-Server";
  EXPECT_TRUE(get->QueryInfo(HTTP_QUERY_CUSTOM, value));
  EXPECT_STREQ(value, "loopback");
  EXPECT_TRUE(get->QueryInfo(HTTP_QUERY_CONTENT_TYPE, value));
  EXPECT_STREQ(value, "text/plain");
  DWORD length = 0, size = sizeof length;
  EXPECT_TRUE(get->QueryInfo(HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length, &size));
  // Two lines of 12 bytes each, line ends included.
  EXPECT_EQ(length, 24u);
  EXPECT_FALSE(get->QueryInfo(HTTP_QUERY_LOCATION, value));
  CString line;
  EXPECT_TRUE(get->ReadString(line));
  EXPECT_STREQ(line, "hello world");
  // ReadString took the first line and its line end; Read must continue right behind it.
  EXPECT_EQ(ReadAll(get.get()), "second line\n");
  EXPECT_EQ(server.lastRequestLine(), "GET /hello HTTP/1.1");

  std::unique_ptr<CHttpFile> post(conn->OpenRequest("POST", "/echo"));
  EXPECT_TRUE(post->AddRequestHeaders("X-Note: first\r\nContent-Type: application/x-www-form-urlencoded\r\n"));
  EXPECT_FALSE(post->AddRequestHeaders("X-Note: again"));  // add-if-new keeps the first
  EXPECT_TRUE(post->AddRequestHeaders("X-Note: second", HTTP_ADDREQ_FLAG_REPLACE));
  // The two bytes above 0x7F must reach the server unconverted; the echo below compares them.
  char body[] = "a=1&b=\xd6\xd0";
  EXPECT_TRUE(post->SendRequest(nullptr, 0, body, (DWORD)strlen(body)));
  EXPECT_TRUE(post->QueryInfoStatusCode(status));
  EXPECT_EQ(status, 200u);
  EXPECT_EQ(ReadAll(post.get()), std::string("POST|") + body + "|second");

  std::unique_ptr<CHttpFile> missing(conn->OpenRequest(HTTP_VERB_GET, "/missing"));
  EXPECT_TRUE(missing->SendRequest());  // an answer, even an unwelcome one, is no exception
  EXPECT_TRUE(missing->QueryInfoStatusCode(status));
  EXPECT_EQ(status, 404u);
  EXPECT_EQ(ReadAll(missing.get()), "not here");

  std::unique_ptr<CHttpFile> url(session.OpenURL(("http://127.0.0.1:" + std::to_string(server.port()) + "/hello").c_str()));
  EXPECT_TRUE(url->QueryInfoStatusCode(status));
  EXPECT_EQ(status, 200u);
  EXPECT_EQ(url->GetLength(), 24u);
}

TEST(Http, ProxiesAndFailures) {
  LoopbackServer proxy;
  CInternetSession session("QuelboTest", 1, INTERNET_OPEN_TYPE_PROXY,
                           ("127.0.0.1:" + std::to_string(proxy.port())).c_str());
  // Names under .invalid never resolve, so a 200 can only come through the proxy, and the client
  // must leave the name to it.
  std::unique_ptr<CHttpFile> f(session.OpenURL("http://quote.example.invalid/hello"));
  DWORD status = 0;
  EXPECT_TRUE(f->QueryInfoStatusCode(status));
  EXPECT_EQ(status, 200u);
  EXPECT_EQ(proxy.lastRequestLine(), "GET http://quote.example.invalid/hello HTTP/1.1");

  // A port where nobody listens: the connection fails with the session's error.
  int closedPort;
  {
    // Lives just long enough to learn a port number; its destructor closes the socket at the end
    // of the block.
    LoopbackServer gone;
    closedPort = gone.port();
  }
  CInternetSession direct("QuelboTest", 1, INTERNET_OPEN_TYPE_DIRECT);
  DWORD error = 0;
  try {
    std::unique_ptr<CHttpFile> nobody(direct.OpenURL(("http://127.0.0.1:" + std::to_string(closedPort) + "/").c_str()));
  } catch (CInternetException* e) {
    // The exception arrives by pointer and is released with Delete. If nothing is thrown, error
    // stays 0 and the check below fails.
    error = e->m_dwError;
    e->Delete();
  }
  EXPECT_EQ(error, (DWORD)ERROR_INTERNET_CANNOT_CONNECT);
  error = 0;
  try {
    std::unique_ptr<CHttpFile> ftp(direct.OpenURL("ftp://127.0.0.1/x"));
  } catch (CInternetException* e) {
    error = e->m_dwError;
    e->Delete();
  }
  EXPECT_EQ(error, (DWORD)ERROR_INTERNET_UNRECOGNIZED_SCHEME);
}

TEST(Http, DownloadsToAFile) {
  LoopbackServer server;
  TempDir dir;
  std::string base = "http://127.0.0.1:" + std::to_string(server.port());
  std::string file = QToSystemPath(dir / "UpdateConfig.ini");
  EXPECT_TRUE(DeleteUrlCacheEntry((base + "/hello").c_str()));
  EXPECT_EQ(URLDownloadToFile(nullptr, (base + "/hello").c_str(), file.c_str(), 0, nullptr), S_OK);
  EXPECT_EQ(dir.Read("UpdateConfig.ini"), "hello world\nsecond line\n");
  // A failed download leaves the earlier file as it was, and no half-written one.
  EXPECT_EQ(URLDownloadToFile(nullptr, (base + "/missing").c_str(), file.c_str(), 0, nullptr), INET_E_DOWNLOAD_FAILURE);
  EXPECT_EQ(dir.Read("UpdateConfig.ini"), "hello world\nsecond line\n");
  // Exactly one entry in the folder, so no partial or temporary file stays beside the kept one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  EXPECT_NE(URLDownloadToFile(nullptr, "", file.c_str(), 0, nullptr), S_OK);
}

// A request's answer comes as it arrives: an answer that never ends is read piece by piece and
// given up by closing the file; the layer's own request stops at its limit or its receiver.
TEST(Http, AnswersStreamAndStopAtTheirLimits) {
  ScriptedHttpServer server(
      ScriptedHttpServer::Endless("HTTP/1.1 200 OK\r\nContent-Length: 3000000000\r\n\r\n", std::string(65536, 'z')));
  CInternetSession session("QuelboTest", 1, INTERNET_OPEN_TYPE_DIRECT);
  std::unique_ptr<CHttpFile> file(session.OpenURL(server.Url("/big").c_str()));
  ASSERT_TRUE(file);
  CString length;
  EXPECT_TRUE(file->QueryInfo(HTTP_QUERY_CONTENT_LENGTH, length));
  // Above the signed 32-bit maximum of 2147483647, and therefore read as text.
  EXPECT_STREQ(length, "3000000000");
  std::vector<char> buffer(1 << 20);
  size_t got = 0;
  // Sums reads of up to 1 MiB until 8 MiB (8388608 bytes) have come; a single read may bring less
  // than the buffer holds.
  for (UINT n; got < (8u << 20) && (n = file->Read(buffer.data(), UINT(buffer.size()))) > 0;) got += n;
  EXPECT_GE(got, size_t(8u << 20)) << "the first megabytes, long before the end";
  file->Close();
  file.reset();
  // The server notices the closed connection on its own time, hence the wait.
  EXPECT_TRUE(WaitFor([&] { return server.Abandoned() == 1; }, 10000)) << "closing the file ended the transfer";

  const struct {
    const char* name;
    size_t maxBody;
    bool stopAt;  // the receiver stops after 1000 bytes
  } cases[] = {{"limit", 1000, false}, {"receiver", 0, true}};
  for (const auto& c : cases) {
    QHttpRequest request;
    request.url = server.Url("/big");
    request.maxBody = c.maxBody;
    std::string streamed;
    if (c.stopAt)
      request.onBody = [&](const char* p, size_t n) {
        streamed.append(p, n);
        // Returning false ends the transfer. Pieces come in sizes the receiver does not choose, so
        // the total may pass 1000.
        return streamed.size() < 1000;
      };
    QHttpResponse response;
    EXPECT_TRUE(QHttpPerform(request, response)) << c.name << ": " << response.error;
    // An answer stopped on purpose still counts as success: the call returns true with status 200,
    // and only cut tells that the body is incomplete.
    EXPECT_TRUE(response.cut) << c.name;
    EXPECT_EQ(200, response.status) << c.name;
    // With a receiver the bytes go to it and body stays empty; without one, body holds exactly
    // maxBody bytes.
    EXPECT_EQ(c.stopAt ? 0u : 1000u, response.body.size()) << c.name;
    if (c.stopAt) {
      EXPECT_GE(streamed.size(), 1000u);
    }
  }
}

// However slowly a server trickles, a session's total time limit ends the request; a waiter's
// cancel question ends it at once.
TEST(Http, ATricklingAnswerEndsAtTheTotalTimeLimitOrWhenCancelled) {
  ScriptedHttpServer server(
      ScriptedHttpServer::Trickle("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", "ab", 300));
  CInternetSession session("QuelboTest", 1, INTERNET_OPEN_TYPE_DIRECT);
  // Covers the whole answer: the small pieces that keep arriving must not start it anew.
  session.m_totalTimeout = 1200;
  std::unique_ptr<CHttpFile> file(session.OpenURL(server.Url("/slow").c_str()));
  ASSERT_TRUE(file);
  DWORD error = 0;
  try {
    char buffer[64];
    while (file->Read(buffer, sizeof buffer) > 0) {
    }
  } catch (CInternetException* e) {
    error = e->m_dwError;
    e->Delete();
  }
  EXPECT_EQ(DWORD(ERROR_INTERNET_TIMEOUT), error);

  // Takes the total limit away again, so that ending the second request is left to the cancel
  // question.
  session.m_totalTimeout = 0;
  // Atomic because one thread sets it while the request asks for it.
  std::atomic<bool> cancel{false};
  session.m_cancelled = [&cancel] { return cancel.load(); };
  std::thread canceller([&cancel] {
    ::Sleep(300);
    cancel = true;
  });
  error = 0;
  try {
    std::unique_ptr<CHttpFile> second(session.OpenURL(server.Url("/slow").c_str()));
    char buffer[64];
    while (second->Read(buffer, sizeof buffer) > 0) {
    }
  } catch (CInternetException* e) {
    error = e->m_dwError;
    e->Delete();
  }
  // Joined before cancel goes out of scope, since the thread holds a reference to it; destroying
  // an unjoined std::thread would also end the program.
  canceller.join();
  // Any error code will do here; what matters is that the read loop did not end as if the answer
  // were complete.
  EXPECT_NE(0u, error) << "the cancelled request failed";
}
