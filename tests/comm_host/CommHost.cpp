// comm-host: loads libCommora.so by name, binds its exports by name, connects to a server
// (directly, or through the proxy it writes into the installation's site block), logs in,
// sends the records of a file and prints every notice it receives, one line each:
//   connecting
//   failed code=C text=T
//   connected length=N
//   sent code=C total=N done=N proxy=K
//   received code=C total=N done=N [data=HEX]
//   disconnected lost=L
//   raw n=N lparam=V
// and at the end "result: ok" or "result: failed (why)". Exit status 0 for ok.
//
// comm-host --server HOST:PORT [--user U] [--password P] [--code 0x102] [--flags N]
//           [--proxy KIND:HOST:PORT[:USER[:PASSWORD]]] [--records FILE] [--expect N]
//           [--timeout MS] [--settings] [--advanced] [--speedtest] [--login]
// --settings opens the library's settings sheet, --advanced its advanced page alone, before
// connecting (prints "settings: ok" or "settings: cancelled"); --speedtest runs the speed test
// of the quote servers; --login opens the login window, whose server and user the connection
// then takes (--server may be left out).
// The records file holds one record per line in hexadecimal (blanks allowed, '#' comments).
// --expect waits for that many received records after the sends.
#include <dlfcn.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/connections/QevComm.h"
#include "core/settings/IniSettings.h"
#include "core/base/Paths.h"
#include "platform/platform.h"
#include "tests/comm_host/LibraryExports.h"
#include "tests/platform_net/PumpUntil.h"

namespace {

using ByteBuffer = std::vector<BYTE>;

struct State {
  UINT message = 0;
  bool connected = false, failed = false, disconnected = false;
  size_t received = 0;
} g_state;

std::string Hex(const BYTE* data, size_t length) {
  std::string out;
  char b[3];
  for (size_t i = 0; i < length; ++i) {
    std::snprintf(b, sizeof b, "%02x", data[i]);
    out += b;
  }
  return out;
}

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != g_state.message) return DefWindowProc(hwnd, msg, wParam, lParam);
  if (wParam != 0) {
    std::printf("raw n=%d lparam=%ld\n", static_cast<int>(wParam - msg), static_cast<long>(lParam));
    std::fflush(stdout);
    return 0;
  }
  const auto& n = *reinterpret_cast<const CommNotify*>(lParam);
  switch (n.kind) {
    case COMM_CONNECTING: std::printf("connecting\n"); break;
    case COMM_FAILED:
      g_state.failed = true;
      std::printf("failed code=%u text=%s\n", n.code, n.info ? static_cast<const char*>(n.info) : "");
      break;
    case COMM_CONNECTED:
      g_state.connected = true;
      std::printf("connected length=%u\n", n.total);
      break;
    case COMM_DISCONNECTED:
      g_state.disconnected = true;
      std::printf("disconnected lost=%u\n", n.code);
      break;
    case COMM_SENT:
      std::printf("sent code=%u total=%u done=%u proxy=%u\n", n.code, n.total, n.done, n.subKind);
      break;
    case COMM_RECEIVED:
      if (n.code == COMM_COMPLETE) {
        ++g_state.received;
        std::printf("received code=%u total=%u done=%u data=%s\n", n.code, n.total, n.done,
                    Hex(n.data, n.total).c_str());
      } else {
        std::printf("received code=%u total=%u done=%u\n", n.code, n.total, n.done);
      }
      break;
    default: std::printf("notice kind=%u code=%u\n", n.kind, n.code); break;
  }
  std::fflush(stdout);
  return 0;
}

size_t g_expected = 0;

int Finish(const char* why) {
  if (why)
    std::printf("result: failed (%s)\n", why);
  else
    std::printf("result: ok\n");
  std::fflush(stdout);
  return why ? 1 : 0;
}

bool ReadRecords(const char* file, std::vector<ByteBuffer>& records) {
  std::ifstream in(file);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::string digits;
    for (char c : line)
      if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
      else if (!std::isspace(static_cast<unsigned char>(c))) return false;
    if (digits.empty()) continue;
    if (digits.size() % 2) return false;
    ByteBuffer record;
    for (size_t i = 0; i < digits.size(); i += 2)
      record.push_back(static_cast<BYTE>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    records.push_back(std::move(record));
  }
  return true;
}

// The proxy goes where the library looks for it: the site block of the installation.
bool WriteProxy(const std::string& spec) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t colon = spec.find(':', start);
    parts.push_back(spec.substr(start, colon - start));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  if (parts.size() < 3) return false;
  SiteBlock site{};
  site.bUseProxy = 1;
  site.nProxyPresent = 1;
  std::snprintf(site.proxy.szAddress, sizeof site.proxy.szAddress, "%s", parts[1].c_str());
  if (parts.size() > 3) std::snprintf(site.proxy.szUser, sizeof site.proxy.szUser, "%s", parts[3].c_str());
  if (parts.size() > 4)
    std::snprintf(site.proxy.szPassword, sizeof site.proxy.szPassword, "%s", parts[4].c_str());
  INT32 kind = std::atoi(parts[0].c_str()), port = std::atoi(parts[2].c_str());
  site.proxy.nType = kind;
  site.proxy.nPort = port;
  site.bMainMarket[0] = 1;
  CString file = GetPathOfType(PATH_SETTING) + "Communication.ini";
  // The site block is read only when the settings file exists: make it, saying that the
  // browser's settings are not used.
  WritePrivateProfileString("\xd0\xd0\xc7\xe9\xd5\xbe\xb5\xe3\xd0\xc5\xcf\xa2",  // 行情站点信息
                            "\xca\xb9\xd3\xc3IE\xcd\xf8\xc2\xe7\xc9\xe8\xd6\xc3", "0", file);  // 使用IE网络设置
  CIniSettings settings;
  return settings.WriteSiteBlock(&site, file) != FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  std::string server, user, password, proxy, records;
  DWORD code = 0x102, flags = QEV_FLAG_INFLATE;
  int timeout = 5000;
  int optionFlags = 0;  // QevSetCommOptions before connecting
  for (int i = 1; i < argc; i += 2) {
    std::string arg = argv[i];
    if (arg == "--settings" || arg == "--advanced" || arg == "--speedtest" || arg == "--login") {
      optionFlags |= arg == "--settings" ? 0x2 : arg == "--advanced" ? 0x10 : arg == "--speedtest" ? 0x8 : 0x1;
      --i;
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "comm-host: %s needs a value\n", arg.c_str());
      return 2;
    }
    std::string value = argv[i + 1];
    if (arg == "--server") server = value;
    else if (arg == "--user") user = value;
    else if (arg == "--password") password = value;
    else if (arg == "--code") code = static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 0));
    else if (arg == "--flags") flags = static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 0));
    else if (arg == "--proxy") proxy = value;
    else if (arg == "--records") records = value;
    else if (arg == "--expect") g_expected = std::strtoul(value.c_str(), nullptr, 0);
    else if (arg == "--timeout") timeout = std::atoi(value.c_str());
    else {
      std::fprintf(stderr, "comm-host: unknown option %s\n", arg.c_str());
      return 2;
    }
  }
  if (server.empty() && (optionFlags & 0x1)) server = ":0";  // the login window names it
  size_t colon = server.rfind(':');
  if (server.empty() || colon == std::string::npos) {
    std::fprintf(stderr, "comm-host: --server HOST:PORT is required\n");
    return 2;
  }
  std::vector<ByteBuffer> toSend;
  if (!records.empty() && !ReadRecords(records.c_str(), toSend)) {
    std::fprintf(stderr, "comm-host: cannot read the records of %s\n", records.c_str());
    return 2;
  }
  if (!proxy.empty() && !WriteProxy(proxy)) {
    std::fprintf(stderr, "comm-host: bad --proxy %s\n", proxy.c_str());
    return 2;
  }

  // The library's file name in the program's own folder, as the terminal loads it.
  std::string folder = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
  void* library = dlopen((folder + "/libCommora.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "comm-host: %s\n", dlerror());
    return 2;
  }
  CommoraExports x;
  if (!BindCommoraExports(library, x, [](const char* name) { std::fprintf(stderr, "comm-host: no export %s\n", name); }))
    return 2;

  g_state.message = RegisterWindowMessage(kCommDataMessageName);
  WNDCLASS wc{};
  wc.lpfnWndProc = OwnerProc;
  wc.lpszClassName = "CommHostOwner";
  RegisterClass(&wc);
  HWND owner = CreateWindowEx(0, "CommHostOwner", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);

  QevConnectBlock block{};
  QEVHANDLE handle = nullptr;
  std::snprintf(block.address, sizeof block.address, "%s", server.substr(0, colon).c_str());
  block.port = static_cast<WORD>(std::atoi(server.c_str() + colon + 1));
  std::snprintf(block.user, sizeof block.user, "%s", user.c_str());
  std::snprintf(block.password, sizeof block.password, "%s", password.c_str());
  block.flags = static_cast<SHORT>(flags | QEV_FLAG_OWN_USER);
  block.connectionCode = code;
  block.owner = owner;
  block.handleSlot = &handle;
  x.init(nullptr, &block);
  for (int flag : {0x2, 0x10}) {
    if (optionFlags & flag)
      std::printf("settings: %s\n", x.options(nullptr, "", owner, flag, &block) ? "ok" : "cancelled");
  }
  if (optionFlags & 0x8) x.options(nullptr, "", reinterpret_cast<HWND>(1), 0x8, &block);  // quote servers
  if (optionFlags & 0x1) {
    bool ok = x.options(nullptr, "", owner, 0x1, &block) != 0;
    std::printf("login: %s %s:%d\n", ok ? "ok" : "cancelled", block.address, block.port);
    if (!ok) return Finish("login cancelled");
  }

  const char* why = nullptr;
  if (!x.connect(&block)) {
    char text[256] = "";
    x.lastError(text, sizeof text);
    std::printf("connect refused: %s\n", text);
    why = "not started";
  } else if (!PumpUntil([] { return g_state.connected || g_state.failed || g_state.disconnected; }, timeout)) {
    why = "no answer";
  } else if (!g_state.connected) {
    why = "not logged in";
  } else {
    for (const auto& record : toSend) {
      if (!x.send(handle, record.data(), static_cast<int>(record.size()))) {
        why = "send refused";
        break;
      }
    }
    if (!why && !PumpUntil([] { return g_state.received >= g_expected || g_state.disconnected; }, timeout))
      why = "records missing";
    if (!why && g_state.received < g_expected) why = "records missing";
  }
  if (handle && x.status(handle, 0) >= 0) {
    x.disconnect(handle);
    PumpUntil([] { return g_state.disconnected; }, 2000);
  }
  DestroyWindow(owner);
  dlclose(library);
  return Finish(why);
}
