/*
 * Keeps the ticker's settings as one record in memory and stores it as encoded binary in the
 * program's profile file. The shown columns live beside it as a list of ids, which callers edit
 * directly. Loading parses that list from the record's text, and saving writes it back into the
 * text first, so edits to the list reach the record only on a save.
 */
#include "info/web/DynNewsSettings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/connections/CommDataManager.h"
#include "core/settings/IniSettings.h"
#include "core/settings/WriteReadStandardConfig.h"

namespace {
constexpr char kSettingsKey[] = "QevDynNews";
// 27 slots of 6 bytes fill the 162-byte text exactly; a slot holds a five-digit id and its
// semicolon.
constexpr int kFieldSlot = 6;
constexpr int kFieldSlots = 27;
constexpr UINT kDefaultFields[] = {10047, 10049, 10050, 10057, 10052, 10051, 10048};

DynNewsSettings& SettingsRecord() {
  static DynNewsSettings s_settings = DynNewsSettings::Defaults();
  return s_settings;
}
}  // namespace

DynNewsSettings DynNewsSettings::Defaults() {
  DynNewsSettings s;
  std::memset(&s, 0, sizeof s);
  s.m_crUnused = 0x00FF00;
  s.m_crWindow = 0xDDDDDD;
  s.m_crStrip = 0x000000;
  s.m_crText = 0xFFFFFF;
  s.m_bDrag = 1;
  s.m_nStep = 1;
  s.m_nInterval = 80;
  s.m_nGap = 5;
  s.m_nKept = 10;
  s.m_font.lfHeight = -14;
  s.m_font.lfWeight = 400;
  s.m_font.lfCharSet = 1;
  std::strcpy(s.m_font.lfFaceName, "\xCB\xCE\xCC\xE5");  // 宋体
  s.m_nClickMode = 1;
  s.m_wFlags = DYNNEWS_HORIZONTAL | DYNNEWS_TEXT_ITEMS | DYNNEWS_ANNOUNCEMENTS;
  s.m_nDirection = DYNNEWS_FORWARD;
  std::strcpy(s.m_szBlock, "\xD7\xD4\xD1\xA1\xB0\xE5\xBF\xE9");  // 自选板块
  return s;
}

DynNewsSettings& GetDynNewsSettings() { return SettingsRecord(); }

std::vector<UINT>& GetDynNewsFields() {
  static std::vector<UINT> s_fields;
  return s_fields;
}

// A full text has no terminating zero, so the length is bounded by the array. Empty pieces are
// skipped: "10047;;10049;" gives two ids.
std::vector<UINT> ParseDynNewsFields(const char (&text)[162]) {
  const std::string all(text, strnlen(text, sizeof text));
  std::vector<UINT> ids;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find(';', start);
    if (end == std::string::npos) end = all.size();
    if (end > start) ids.push_back(static_cast<UINT>(std::atoi(all.substr(start, end - start).c_str())));
    start = end + 1;
  }
  return ids;
}

// Relies on five-digit ids, so that slots join without gaps: 10047 takes bytes 0 to 5, the next id
// 6 to 11. Ids after the 27th are not stored.
void FormatDynNewsFields(const std::vector<UINT>& ids, char (&text)[162]) {
  std::memset(text, 0, sizeof text);
  for (size_t i = 0; i < ids.size() && i < kFieldSlots; ++i) {
    char slot[24];
    const int n = std::snprintf(slot, sizeof slot, "%i;", static_cast<int>(ids[i]));
    std::memcpy(text + i * kFieldSlot, slot, static_cast<size_t>(n < kFieldSlot ? n : kFieldSlot));
  }
}

// Returns FALSE when no stored record of exactly this size could be decoded; the record then keeps
// its present values. An empty field text gets the default columns in either case.
BOOL LoadDynNewsSettings() {
  DynNewsSettings& s = SettingsRecord();
  const CString text = GetIniString(kSettingsKey, kSettingsKey, "", GetProgramProfileFile());
  BOOL bRead = FALSE;
  if (text.GetLength() == 2 * static_cast<int>(sizeof(DynNewsSettings))) {
    BYTE buffer[sizeof(DynNewsSettings) + 1];
    if (DecodeIniBinary(text, text.GetLength(), buffer, sizeof(DynNewsSettings)) == sizeof(DynNewsSettings)) {
      std::memcpy(&s, buffer, sizeof s);
      bRead = TRUE;
    }
  }
  if (!s.m_szFields[0]) {
    FormatDynNewsFields(std::vector<UINT>(std::begin(kDefaultFields), std::end(kDefaultFields)), s.m_szFields);
  }
  GetDynNewsFields() = ParseDynNewsFields(s.m_szFields);
  return bRead;
}

BOOL SaveDynNewsSettings() {
  DynNewsSettings& s = SettingsRecord();
  FormatDynNewsFields(GetDynNewsFields(), s.m_szFields);
  return WriteIniBinary(kSettingsKey, kSettingsKey, &s, sizeof s, GetProgramProfileFile());
}
