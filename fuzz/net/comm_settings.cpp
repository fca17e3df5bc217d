// The connection settings Communication.ini and Communication_Default.ini, read by every
// function that reads them: the site block, the server records of each kind with the random
// and the next choice, the current server of each connection, the entry, user and proxy keys of
// the site section, the named proxy entries, the library's switches and the current quote
// server's name. The first two bytes say where the input is cut into the two files (0xFFFF:
// all of it is Communication.ini).
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <tuple>

#include "commlib/session/CommSettings.h"
#include "core/base/Paths.h"
#include "core/connections/QevComm.h"
#include "core/info/InfoProvider.h"
#include "core/settings/IniSettings.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"
#include "platform/platform.h"

namespace {
const char kSiteSection[] = "\xd0\xd0\xc7\xe9\xd5\xbe\xb5\xe3\xd0\xc5\xcf\xa2";  // 行情站点信息

// Writing into a fixed record must stay inside it: a guard after it is checked.
template <class T>
struct GuardedRecord {
  T value{};
  unsigned char guard[16];
  GuardedRecord() { memset(guard, 0x5A, sizeof guard); }
  void Check() const {
    for (unsigned char g : guard)
      if (g != 0x5A) __builtin_trap();
  }
};
}  // namespace

QUELBO_FUZZ_TARGET(comm_settings)(const uint8_t* data, size_t size) {
  fuzz::Home();
  fuzz::Input in{data, size};
  size_t cut = size_t(in.Byte()) << 8;
  cut |= in.Byte();
  if (cut > in.size || cut == 0xFFFF) cut = in.size;  // 0xFFFF: all of it, however long
  // Files of long ago, each input's of its own time: the readers take them as settled files
  // (read and parsed once, as the program's own files are), never as the last input's.
  static long s_nInput = 0;
  const timespec times[2] = {{1000000000 + ++s_nInput, 0}, {1000000000 + s_nInput, 0}};
  for (const auto& [name, at, n] : {std::tuple<const char*, const uint8_t*, size_t>{"Setting/Communication.ini", in.data, cut},
                                    {"Setting/Communication_Default.ini", in.data + cut, in.size - cut}})
    utimensat(AT_FDCWD, fuzz::WriteFile(name, at, n).c_str(), times, 0);
  const CString file = GetPathOfType(PATH_SETTING) + "Communication.ini";

  CIniSettings settings;
  GuardedRecord<SiteBlock> site;
  settings.ReadSiteBlock(&site.value, file);
  site.Check();
  for (int kind : {1, 2, 3, 4, 5, 6, int(SERVER_KIND_TRADING), int(SERVER_KIND_ANY)}) {
    CStringArray names;
    settings.ListServers(names, kind, file);
    GuardedRecord<ServerRecord> record;
    if (kind == SERVER_KIND_ANY) {
      settings.PickRandomServer(&record.value, kind, file);
      if (names.GetSize()) settings.SelectNextServer(names[0], &record.value, kind, file);
    }
    settings.LoadCurrentServer(&record.value, kind, nullptr, file);
    record.Check();
    GuardedRecord<QevConnectBlock> block;
    settings.LoadCurrentServer(&block.value, kind, &site.value, file);
    block.Check();
    site.Check();
    GetSiteServerName(&site.value, kind);
  }
  CStringArray sections;
  ReadIniSectionKeys(nullptr, sections, file);
  for (int i = 0; i < sections.GetSize() && i < 64; ++i) {
    GuardedRecord<ProxyEntry> proxy;
    ReadNamedProxyEntry(sections[i], &proxy.value, file);
    proxy.Check();
  }
  for (int index : {-1, 0, 1, 7}) {
    ServerEntry entry;
    settings.ReadServerEntry(kSiteSection, &entry, index, file);
    UserEntry user;
    settings.ReadUserEntry(kSiteSection, &user, index, file);
  }
  ProxySettings proxy;
  settings.ReadProxySettings(kSiteSection, &proxy, file);
  CommReadProfileSwitches();
  CommReadDumpSettings();
  GetCurrentQuoteServerName();
  return 0;
}
