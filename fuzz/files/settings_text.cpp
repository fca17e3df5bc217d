// The server's settings text after a login: the input is the text, spread over the settings
// files of a private installation as a quotes login and as another connection's.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/connections/RequestHeader.h"
#include "core/settings/ServerSettings.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"
#include "platform/platform.h"

QUELBO_FUZZ_TARGET(settings_text)(const uint8_t* data, size_t size) {
  fuzz::Home();
  if (size > (1u << 20)) return 0;
  for (WORD type : {WORD(LOGIN_QUOTES), WORD(0x108)}) {
    std::vector<BYTE> record(kServerSettingsTextOffset + size + 1, 0);
    memcpy(record.data(), &type, sizeof type);
    const INT32 length = static_cast<INT32>(size);
    memcpy(record.data() + 20, &length, sizeof length);
    if (size) memcpy(record.data() + kServerSettingsTextOffset, data, size);
    CString home;
    CStringArray express, groups;
    int userClass = 0;
    ProcessServerSettings(record.data(), static_cast<int>(record.size()), &home, &express, &groups, &userClass);
  }
  return 0;
}
