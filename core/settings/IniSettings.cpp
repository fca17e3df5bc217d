/*
 * Stores connection settings in ini files, partly as plain text keys and partly as fixed-size
 * records written as letter pairs under a key named like its section, and picks servers from them.
 * Server records live in the settings file itself; the site block is written to the default file
 * beside it and looked up there first. Loading a server goes from the site block, which names one
 * server per kind, to the section of that name, and the site's common credentials may then replace
 * the record's own. CheckCommunicationIni has to come before these reads, because it can move the
 * settings file away and put a copy of the default file in its place.
 */
#include "core/settings/IniSettings.h"

#include <random>

#include <mutex>
#include <vector>

#include "core/connections/QevComm.h"
#include "core/base/FixedField.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/connections/RequestHeader.h"
#include "core/settings/DamagedSettings.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "platform/sys/files/FileSystemSync.h"
#include "platform/sys/settings/IniText.h"

namespace {

const char kSiteSection[] = "\xD5\xBE\xB5\xE3\xB9\xAB\xB9\xB2\xD0\xC5\xCF\xA2";  // 站点公共信息
const char kProxyPrefix[] = "\xB4\xFA\xC0\xED";  // 代理
const char kCommunicationIni[] = "Communication.ini";
const char kCommunicationDefaultIni[] = "Communication_Default.ini";
// Longest value in letters, without the terminator. The site block takes 2 * 1606 = 3212 letters
// and a server record 2 * 830 = 1660, so both fit; a record of more than 2047 bytes would be cut
// when read back.
const int kMaxValue = 4095;

bool FileExists(LPCSTR file) { return file && *file && _access(file, 0) == 0; }

// A path that does not contain Communication.ini comes back unchanged, so for such a file the site
// block is read from and written to the file itself. The default file's own path is unchanged too,
// which makes a second call harmless.
CString DefaultFileOf(const CString& file) {
  CString def = file;
  def.Replace(kCommunicationIni, kCommunicationDefaultIni);
  return def;
}

// With an empty default, a missing key and an empty value look the same to the caller, which is
// why the callers test for an empty text only.
CString ReadProfile(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPCSTR file) {
  CString value;
  char* buffer = value.GetBuffer(kMaxValue + 1);
  GetPrivateProfileString(section, key, defaultValue ? defaultValue : "", buffer, kMaxValue + 1, file);
  value.ReleaseBuffer();
  return value;
}

// One random non-zero byte per password step. Seeded once per process: seeding from the clock
// at every step would give the same byte to two passwords saved within one second.
BYTE RandomByte() {
  static std::mt19937 generator(std::random_device{}());
  // Each draw changes the generator's state, so threads that save passwords at the same time have
  // to take turns.
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  BYTE value;
  // Zero is drawn again because EncodePassword XORs the first character with this byte, and zero
  // would leave that character as it is.
  do {
    value = (BYTE)(generator() & 0xFF);
  } while (value == 0);
  return value;
}

bool StartsWith(const CString& text, LPCSTR prefix) {
  int n = (int)strlen(prefix);
  return text.GetLength() >= n && memcmp((LPCSTR)text, prefix, n) == 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Letter pairs

int DecodeIniBinary(const char* text, int textLength, BYTE* buffer, int bufferLength) {
  // The buffer needs bufferLength + 1 bytes, since a zero is put behind the last decoded byte. The
  // count returned leaves that zero out.
  int n = 0;
  for (int i = 0; i < textLength && n < bufferLength; i += 2) {
    char c0 = text[i];
    if (c0 == 0) break;
    // An odd text reads its terminator as the high half.
    char c1 = i + 1 < textLength ? text[i + 1] : 0;
    // The low half comes first, each half offset by 65. The offsets add up to 65 + 16 * 65 = 1105,
    // and taking off 81 leaves 1024, which vanishes in a byte. "BE" gives 66 + 16 * 69 - 81 =
    // 1089, which is 65 modulo 256.
    buffer[n++] = (BYTE)((BYTE)c0 + 16 * (BYTE)c1 - 81);
  }
  buffer[n] = 0;
  return n;
}

CString EncodeIniBinary(const BYTE* data, int length) {
  CString text;
  char* out = text.GetBuffer(length * 2 + 1);
  for (int i = 0; i < length; ++i) {
    // Bytes from 0x80 up count as negative, so their letters can fall below 'A': 0xFF is -1, with
    // remainder -1 and quotient 0, and becomes "@A". Decoding gives 64 + 16 * 65 - 81 = 1023,
    // which is 0xFF again in a byte.
    int b = (signed char)data[i];
    out[2 * i] = (char)(65 + b % 16);
    out[2 * i + 1] = (char)(65 + b / 16);
  }
  text.ReleaseBuffer(length * 2);
  return text;
}

// Returns the number of letters found, not of bytes, and 0 for a missing or empty value. The
// buffer is cleared in either case, so what it held before the call is lost even when nothing is
// read.
int ReadIniBinary(LPCSTR section, LPCSTR key, void* buffer, int length, LPCSTR file) {
  memset(buffer, 0, length);
  CString text = ReadProfile(section, key, "", file);
  if (text.IsEmpty()) return 0;
  // One byte more than half the letters covers an odd text, and another holds the zero
  // DecodeIniBinary appends.
  std::vector<BYTE> decoded(text.GetLength() / 2 + 2);
  int n = DecodeIniBinary(text, text.GetLength(), decoded.data(), (int)decoded.size() - 1);
  // A stored text shorter than the record leaves the rest of the buffer zero; the surplus of a
  // longer one is dropped.
  memcpy(buffer, decoded.data(), n < length ? n : length);
  return text.GetLength();
}

BOOL WriteIniBinary(LPCSTR section, LPCSTR key, const void* data, int length, LPCSTR file) {
  CString text = EncodeIniBinary((const BYTE*)data, length);
  return WritePrivateProfileString(section, key, text, file);
}

// The result has 2 * (n + 1) letters for n characters, the extra pair being the random first byte.
// An empty text therefore still gives two letters.
CString EncodePassword(const CString& text) {
  int n = text.GetLength();
  std::vector<BYTE> t(n + 1);
  t[0] = RandomByte();
  memcpy(t.data() + 1, (LPCSTR)text, n);
  // Runs from the end so that each byte is XORed with its neighbour's plain value. With first byte
  // 0x10, "AB" (41 42) becomes 10 51 03: 42 ^ 41 = 03, then 41 ^ 10 = 51.
  for (int i = n; i >= 1; --i) t[i] ^= t[i - 1];
  return EncodeIniBinary(t.data(), n + 1);
}

CString DecodePassword(const CString& text) {
  std::vector<BYTE> t(text.GetLength() / 2 + 2);
  int n = DecodeIniBinary(text, text.GetLength(), t.data(), (int)t.size() - 1);
  // A single byte is the random one alone, which is how an empty password is stored.
  if (n <= 1) return CString();
  // Runs forwards, the reverse of EncodePassword, because each step needs the byte before it
  // already decoded: 51 ^ 10 = 41, then 03 ^ 41 = 42.
  for (int i = 1; i < n; ++i) t[i] ^= t[i - 1];
  return CString((LPCSTR)t.data() + 1, n - 1);
}

// Two rounds turn n characters into 4 * n + 6 letters, so 8 characters take 38.
// DecodeSavedPassword must undo the same number of rounds, or stored passwords can no longer be
// read.
CString EncodeSavedPassword(const CString& text) { return EncodePassword(EncodePassword(text)); }

CString DecodeSavedPassword(const CString& text) { return DecodePassword(DecodePassword(text)); }

LPCSTR GetIniKeyPrefix() { return "Socket/Http/Https"; }

// ---------------------------------------------------------------------------------------------
// Site block helpers

CString GetSiteServerName(const SiteBlock* site, int kind) {
  if (kind >= 1 && kind <= 6) return FieldText(site->szServerName[kind - 1], 128);
  if (kind == SERVER_KIND_TRADING) return FieldText(site->szTradingServer, 128);
  return CString();
}

BYTE GetSiteRandomFlag(const SiteBlock* site, int kind) {
  if (kind >= 1 && kind <= 6) return site->bRandomServer[kind - 1];
  if (kind == SERVER_KIND_TRADING) return site->bTradingRandom;
  return 0;
}

// At most one main market byte is set and it holds its own kind number, so the sum is that kind: 0
// 0 3 0 0 0 gives 3. ReadSiteBlock sets the first byte to 1 when none is set, so a stored block
// does not give 0.
int GetMainConnectionId() {
  SiteBlock site = {};
  CIniSettings settings;
  if (!settings.ReadSiteBlock(&site)) return 1;
  signed char sum = 0;
  for (BYTE b : site.bMainMarket) sum = (signed char)(sum + (signed char)b);
  return sum;
}

// Other fields of the target, such as the operator, are left alone. A null site means the record's
// own credentials are taken. The copies are sized by the target's fields, so a field of the record
// or the site block must not be made shorter than its counterpart.
void CopyServerRecord(ServerRecord* target, const ServerRecord* record, const SiteBlock* site) {
  memcpy(target->szName, record->szName, sizeof(target->szName));
  memcpy(target->szAddress, record->szAddress, sizeof(target->szAddress));
  target->wPort = record->wPort;
  if (site && site->bCommonUser) {
    memcpy(target->szUser, site->szCommonUser, sizeof(target->szUser));
    memcpy(target->szPassword, site->szCommonPassword, sizeof(target->szPassword));
    target->bSavePassword = site->bCommonSavePassword;
  } else {
    memcpy(target->szUser, record->szUser, sizeof(target->szUser));
    memcpy(target->szPassword, record->szPassword, sizeof(target->szPassword));
    target->bSavePassword = record->bSavePassword;
  }
}

void CopyServerRecord(QevConnectBlock* block, const ServerRecord* record, const SiteBlock* site) {
  memcpy(block->serverName, record->szName, sizeof(block->serverName));
  memcpy(block->address, record->szAddress, sizeof(block->address));
  block->port = record->wPort;
  if (site && site->bCommonUser) {
    memcpy(block->user, site->szCommonUser, sizeof(block->user));
    memcpy(block->password, site->szCommonPassword, sizeof(block->password));
    block->savePassword = site->bCommonSavePassword;
  } else {
    memcpy(block->user, record->szUser, sizeof(block->user));
    memcpy(block->password, record->szPassword, sizeof(block->password));
    block->savePassword = record->bSavePassword;
  }
}

// ---------------------------------------------------------------------------------------------
// A damaged settings file

CString FindCommunicationIniDamage(const std::string& bytes) {
  // The general test comes first, so the record lengths are judged only in bytes that already pass
  // as an ini text.
  CString strWhy = FindIniDamage(bytes);
  if (!strWhy.IsEmpty()) return strWhy;
  // A key named as its section holds a record: the site block or a server record, as letter
  // pairs.
  std::string section, eol;
  for (const qsys::IniLine& line : qsys::ParseIniLines(bytes, &eol)) {
    if (line.kind == qsys::IniLine::kSection) {
      section = line.name;
      continue;
    }
    // Ordinary keys, such as the user and proxy entries, do not carry their section's name and are
    // passed over. Names are compared folded, so a difference in case alone does not hide a record
    // from the length test.
    if (line.kind != qsys::IniLine::kEntry || !line.hasEquals || section.empty() ||
        line.folded != qsys::IniFold(section))
      continue;
    // EncodeIniBinary writes exactly two letters per byte, so a whole site block has 3212 letters
    // and a whole server record 1660. Changing the size of either struct makes every file stored
    // before count as damaged.
    const size_t nWanted = 2 * (section == kSiteSection ? sizeof(SiteBlock) : sizeof(ServerRecord));
    if (line.value.size() != nWanted) {
      // [%s] 的记录长度不对
      strWhy.Format("[%s] \xB5\xC4\xBC\xC7\xC2\xBC\xB3\xA4\xB6\xC8\xB2\xBB\xB6\xD4", section.c_str());
      return strWhy;
    }
  }
  return CString();
}

CString KeepPasswordFile(const CString& path) {
  // A failure is only logged and the path is returned all the same, so the caller's read or write
  // still goes ahead.
  if (!path.IsEmpty() && !QKeepFileOwnerOnly(path))
    WriteCoreError("IniSettings", __LINE__, "cannot make " + path + " readable by its owner alone");
  return path;
}

CString GetCommunicationIniPath() { return KeepPasswordFile(GetPathOfType(4) + kCommunicationIni); }

CString CheckCommunicationIni() {
  const CString path = GetCommunicationIniPath();
  const CString def = DefaultFileOf(path);
  // Looked up before the check because the text for the log and the user depends on it.
  const BOOL bDefault = FileExists(def);
  // 改用 Communication_Default.ini 的站点设置，服务器地址需重新设置 / 站点设置与服务器地址需重新设置
  CString strWhatNow = bDefault ? CString("\xB8\xC4\xD3\xC3 ") + kCommunicationDefaultIni +
                                      " \xB5\xC4\xD5\xBE\xB5\xE3\xC9\xE8\xD6\xC3\xA3\xAC\xB7\xFE\xCE\xF1\xC6\xF7"
                                      "\xB5\xD8\xD6\xB7\xD0\xE8\xD6\xD8\xD0\xC2\xC9\xE8\xD6\xC3"
                                : CString("\xD5\xBE\xB5\xE3\xC9\xE8\xD6\xC3\xD3\xEB\xB7\xFE\xCE\xF1\xC6\xF7"
                                          "\xB5\xD8\xD6\xB7\xD0\xE8\xD6\xD8\xD0\xC2\xC9\xE8\xD6\xC3");
  const CString strText = CheckSettingsFile(path, DamagedFileAction::kMoveAside, strWhatNow, FindCommunicationIniDamage);
  // When the damaged file is still in place, the move did not succeed; the copy below would
  // overwrite it, so it is left as it is.
  if (strText.IsEmpty() || FileExists(path)) return strText;
  // Without a settings file the site block would not be read at all: the default file's copy
  // stands in.
  if (bDefault && !::CopyFile(def, path, FALSE))
    WriteCoreError("IniSettings", __LINE__, "cannot copy " + def + " to " + path);
  // The copy took the default file's permissions.
  KeepPasswordFile(path);
  return strText;
}

// ---------------------------------------------------------------------------------------------
// CIniSettings

CIniSettings::CIniSettings() = default;

CIniSettings::~CIniSettings() = default;

// The path is worked out once and then kept for the life of the object. The method is virtual, so
// a derived class can direct every call without a file of its own elsewhere.
CString CIniSettings::GetFileName() {
  if (m_strFileName.IsEmpty()) {
    m_strFileName = GetCommunicationIniPath();
  }
  return m_strFileName;
}

// Only null selects the object's own file; an empty string is passed on as it is.
CString CIniSettings::FileOrDefault(LPCSTR file) { return file ? CString(file) : GetFileName(); }

int CIniSettings::GetInt(LPCSTR section, LPCSTR key, int defaultValue) {
  return (int)GetPrivateProfileInt(section, key, defaultValue, GetFileName());
}

BOOL CIniSettings::WriteInt(LPCSTR section, LPCSTR key, int value) {
  CString text;
  text.Format("%d", value);
  return WritePrivateProfileString(section, key, text, GetFileName());
}

CString CIniSettings::GetString(LPCSTR section, LPCSTR key, LPCSTR defaultValue) {
  return ReadProfile(section, key, defaultValue, GetFileName());
}

BOOL CIniSettings::WriteString(LPCSTR section, LPCSTR key, LPCSTR text) {
  return WritePrivateProfileString(section, key, text, GetFileName());
}

// On FALSE the pointer is null and there is nothing to free. On TRUE the buffer must be freed even
// when the length is 0, which a text of a single letter gives.
BOOL CIniSettings::GetBinary(LPCSTR section, LPCSTR key, BYTE** data, UINT* length) {
  *data = nullptr;
  *length = 0;
  CString text = GetString(section, key, nullptr);
  if (text.IsEmpty()) return FALSE;
  // A last letter without a partner is dropped: five letters give two bytes. The extra byte
  // allocated takes the zero that DecodeIniBinary appends.
  UINT n = text.GetLength() / 2;
  BYTE* buffer = new BYTE[n + 1];
  DecodeIniBinary(text, n * 2, buffer, n);
  *data = buffer;
  *length = n;
  return TRUE;
}

BOOL CIniSettings::WriteBinary(LPCSTR section, LPCSTR key, const BYTE* data, UINT length) {
  CString text;
  char* out = text.GetBuffer(length * 2 + 1);
  for (UINT i = 0; i < length; ++i) {
    // Works on unsigned halves, so the letters stay within 'A' to 'P'. 0xFF becomes "PP" here and
    // "@A" in EncodeIniBinary; DecodeIniBinary turns both into 0xFF.
    out[2 * i] = (char)(65 + (data[i] & 0x0F));
    out[2 * i + 1] = (char)(65 + (data[i] >> 4));
  }
  text.ReleaseBuffer(length * 2);
  return WriteString(section, key, text);
}

int CIniSettings::ReadSiteBlock(SiteBlock* block, LPCSTR file) {
  CString path = FileOrDefault(file);
  // Without a settings file there is no block: the caller's zero-filled block must not be taken
  // for a stored one.
  if (!FileExists(path)) return 0;
  // The default file comes first because WriteSiteBlock saves there; a block in the settings file
  // counts only while the default file has none.
  int result = ReadIniBinary(kSiteSection, kSiteSection, block, sizeof(SiteBlock), DefaultFileOf(path));
  if (result == 0) result = ReadIniBinary(kSiteSection, kSiteSection, block, sizeof(SiteBlock), path);
  if (result == 0) return 0;
  // A block without the present flag keeps its proxy in the old fields, which are carried over
  // here. This changes only the caller's copy; the file follows when the block is next written.
  if (block->nProxyPresent == 0) {
    block->nProxyPresent = 1;
    memcpy(block->proxy.szUser, block->szOldProxyUser, 64);
    memcpy(block->proxy.szPassword, block->szOldProxyPassword, 64);
    // The old address may fill all 17 bytes without a terminator, so it goes through a buffer one
    // byte longer that ends in zero.
    char address[sizeof(block->szOldProxyAddress) + 1] = {};
    memcpy(address, block->szOldProxyAddress, sizeof(block->szOldProxyAddress));
    CopyField(block->proxy.szAddress, sizeof(block->proxy.szAddress), address);
    block->proxy.nPort = block->nOldProxyPort;
    block->proxy.nType = block->nOldProxyType;
  }
  BYTE sum = 0;
  for (BYTE b : block->bMainMarket) sum = (BYTE)(sum + b);
  // Makes kind 1 the main market when none is chosen, which GetMainConnectionId relies on.
  if (sum == 0) block->bMainMarket[0] = 1;
  // The dial-up library is loaded along with the first block this object reads. A failed load does
  // not affect the result and is tried again at the next read.
  if (!m_hRasLibrary) LoadRasLibrary();
  return result;
}

BOOL CIniSettings::WriteSiteBlock(const SiteBlock* block, LPCSTR file) {
  // The block holds the common and the proxy passwords.
  const CString def = KeepPasswordFile(DefaultFileOf(FileOrDefault(file)));
  return WriteIniBinary(kSiteSection, kSiteSection, block, sizeof(SiteBlock), def);
}

// The record may be overwritten even when 0 is returned, because the kind is judged from the name
// just read. Callers that must keep their old record on failure read into a local one.
int CIniSettings::ReadServerRecord(LPCSTR section, ServerRecord* record, int kind, LPCSTR file) {
  CString name(section);
  // The site block and the proxy sections are not server records, so they are turned away before
  // anything is decoded.
  if (name == kSiteSection || StartsWith(name, kProxyPrefix)) return 0;
  if (ReadIniBinary(section, section, record, sizeof(ServerRecord), FileOrDefault(file)) == 0) return 0;
  if (kind == SERVER_KIND_ANY) return 1;
  LPCSTR word = GetConnectionKindWord(kind);
  if (!word || !*word) return 0;
  // The kind is not stored as a number: a server belongs to a kind when its name begins with that
  // kind's word.
  return strncmp(record->szName, word, strlen(word)) == 0 ? 1 : 0;
}

BOOL CIniSettings::WriteServerRecord(LPCSTR name, const ServerRecord* record, LPCSTR file) {
  const CString path = KeepPasswordFile(FileOrDefault(file));  // a record holds the server's user and password
  return WriteIniBinary(name, name, record, sizeof(ServerRecord), path);
}

int CIniSettings::ListServers(CStringArray& names, int kind, LPCSTR file) {
  names.RemoveAll();
  CString path = FileOrDefault(file);
  CStringArray sections;
  ReadIniSectionKeys(nullptr, sections, path);
  // Serves only as scratch space for the kind test; just the section names are handed back.
  ServerRecord record;
  for (int i = 0; i < sections.GetSize(); ++i) {
    if (ReadServerRecord(sections[i], &record, kind, path)) names.Add(sections[i]);
  }
  return (int)names.GetSize();
}

int CIniSettings::PickRandomServer(ServerRecord* record, int kind, LPCSTR file) {
  CString path = FileOrDefault(file);
  CStringArray names;
  // Returning on an empty list also keeps the modulo below from dividing by zero.
  if (ListServers(names, kind, path) == 0) return 0;
  static std::mt19937 generator(std::random_device{}());
  int index = (int)(generator() % (unsigned)names.GetSize());
  return ReadServerRecord(names[index], record, kind, path);
}

// Returns 0 when the current server is not in the list of its kind. With a single server the next
// one is that server again.
int CIniSettings::SelectNextServer(LPCSTR current, ServerRecord* record, int kind, LPCSTR file) {
  CString path = FileOrDefault(file);
  CStringArray names;
  int count = ListServers(names, kind, path);
  for (int i = 0; i < count; ++i) {
    if (names[i].CompareNoCase(current) == 0) {
      // Read into a local record so that the caller's stays whole if the read fails.
      ServerRecord next = {};
      // The modulo wraps past the end: of three servers, the one after index 2 is (2 + 1) % 3 = 0.
      if (!ReadServerRecord(names[(i + 1) % count], &next, kind, path)) return 0;
      *record = next;
      return 1;
    }
  }
  return 0;
}

BOOL CIniSettings::SaveCurrentServer(LPCSTR name, int kind, LPCSTR file) {
  CString path = FileOrDefault(file);
  SiteBlock site = {};
  // The whole block is read, changed and written back. Without a stored block nothing is written,
  // so a zero-filled one never replaces the settings.
  if (!ReadSiteBlock(&site, path)) return FALSE;
  if (kind >= 1 && kind <= 6) CopyField(site.szServerName[kind - 1], 128, name);
  return WriteSiteBlock(&site, path);
}

int CIniSettings::LoadCurrentServer(ServerRecord* record, int kind, SiteBlock* site, LPCSTR file) {
  CString path = FileOrDefault(file);
  // Without a settings file, a server the caller has already filled in is accepted if it has both
  // an address and a port.
  if (!FileExists(path)) return record->szAddress[0] && record->wPort ? 1 : 0;
  SiteBlock local = {};
  SiteBlock* block = site ? site : &local;
  if (!ReadSiteBlock(block, path)) return 0;
  // Keeps a failed read, or a record of the wrong kind, away from the caller's record.
  ServerRecord stored = {};
  if (!ReadServerRecord(GetSiteServerName(block, kind), &stored, kind, path)) return 0;
  CopyServerRecord(record, &stored, block);
  return 1;
}

int CIniSettings::LoadCurrentServer(QevConnectBlock* block, int kind, SiteBlock* site, LPCSTR file) {
  CString path = FileOrDefault(file);
  // Tested here on the block itself, because the fresh record below has neither address nor port
  // and would fail the same test.
  if (!FileExists(path)) return block->address[0] && block->port ? 1 : 0;
  ServerRecord record = {};
  if (!LoadCurrentServer(&record, kind, site, path)) return 0;
  // No site is passed because the common credentials, if switched on, are already in the record.
  CopyServerRecord(block, &record, nullptr);
  return 1;
}

int CIniSettings::ReadServerEntry(LPCSTR section, ServerEntry* entry, int index, LPCSTR file) {
  CString path = FileOrDefault(file);
  CString sectionName(section);
  LPCSTR prefix = GetIniKeyPrefix();
  CString key;
  // A negative index means the current server: the given section then only names another section,
  // whose entry 0 is read. Success returns the index used, so 0 in this case.
  if (index < 0) {
    key.Format("%s_Cur_Server", prefix);
    sectionName = ReadProfile(section, key, "", path);
    index = 0;
  }
  key.Format("%s_Name%d", prefix, index);
  entry->strName = ReadProfile(sectionName, key, "", path);
  key.Format("%s_Address%d", prefix, index);
  entry->strAddress = ReadProfile(sectionName, key, "", path);
  // An entry without an address does not exist, and -1 says so. The name has been overwritten by
  // then, while the port and the virtual path still hold their old values.
  if (entry->strAddress.IsEmpty()) return -1;
  key.Format("%s_Port%d", prefix, index);
  entry->nPort = (int)GetPrivateProfileInt(sectionName, key, 8001, path);
  key.Format("%s_HttpVirtualPath%d", prefix, index);
  entry->strVirtualPath = ReadProfile(sectionName, key, "", path);
  return index;
}

int CIniSettings::ReadUserEntry(LPCSTR section, UserEntry* entry, int index, LPCSTR file) {
  CString path = FileOrDefault(file);
  CString sectionName(section);
  LPCSTR prefix = GetIniKeyPrefix();
  CString key;
  // Only -1 leads to the current server's section here, while ReadServerEntry takes any negative
  // index that way.
  if (index == -1) {
    key.Format("%s_Cur_Server", prefix);
    sectionName = ReadProfile(section, key, "", path);
    index = 0;
  }
  key.Format("%s_UserID%d", prefix, index);
  entry->strUser = ReadProfile(sectionName, key, "", path);
  // The result is 1 on every path, so a caller has to look at the user name to learn whether an
  // entry was found. The save flag and the password are untouched here.
  if (entry->strUser.IsEmpty()) return 1;
  key.Format("%s_SavePwd%d", prefix, index);
  entry->nSavePassword = (int)GetPrivateProfileInt(sectionName, key, 0, path);
  if (entry->nSavePassword == 0) {
    entry->strPassword.Empty();
    return 1;
  }
  key.Format("%s_Pwd%d", prefix, index);
  CString stored = ReadProfile(sectionName, key, "", path);
  if (!stored.IsEmpty()) entry->strPassword = DecodeSavedPassword(stored);
  return 1;
}

int CIniSettings::ReadProxySettings(LPCSTR section, ProxySettings* proxy, LPCSTR file) {
  // The browser's proxy, when switched on, replaces the section's settings altogether; 0xFFFF lets
  // ReadBrowserProxy try both kinds.
  if (UseBrowserProxy()) return ReadBrowserProxy(proxy, 0xFFFF);
  CString path = FileOrDefault(file);
  LPCSTR prefix = GetIniKeyPrefix();
  CString key;
  key.Format("%s_UseProxy", prefix);
  int useProxy = (int)GetPrivateProfileInt(section, key, 0, path);
  key.Format("%s_ProxyAddr", prefix);
  proxy->strAddress = ReadProfile(section, key, "", path);
  key.Format("%s_ProxyPort", prefix);
  proxy->nPort = (int)GetPrivateProfileInt(section, key, 1080, path);
  key.Format("%s_ProxyUser", prefix);
  proxy->strUser = ReadProfile(section, key, "", path);
  key.Format("%s_ProxyType", prefix);
  proxy->nType = (int)GetPrivateProfileInt(section, key, 0, path);
  // The password is read only when there is a proxy user; otherwise the caller's password field
  // stays as it was.
  if (!proxy->strUser.IsEmpty()) {
    key.Format("%s_ProxyPwd", prefix);
    CString stored = ReadProfile(section, key, "", path);
    if (!stored.IsEmpty()) proxy->strPassword = DecodeSavedPassword(stored);
  }
  // The address, port and type are filled in even when this is 0, so the caller must go by the
  // result and not by the address.
  return useProxy;
}

BOOL CIniSettings::UseBrowserProxy() {
  // Asks the common settings file directly, so neither a file given to ReadProxySettings nor an
  // overridden GetFileName has a say in this switch.
  const CString path = GetCommunicationIniPath();
  return GetPrivateProfileInt("\xD0\xD0\xC7\xE9\xD5\xBE\xB5\xE3\xD0\xC5\xCF\xA2", "\xCA\xB9\xD3\xC3IE\xCD\xF8\xC2\xE7\xC9\xE8\xD6\xC3", 0, path) == 1;  // 行情站点信息 使用IE网络设置
}

int CIniSettings::ReadBrowserProxy(ProxySettings* proxy, int kind) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", 0,
                   0x2003F, &key) != ERROR_SUCCESS) {
    WriteCoreError("WriteReadStandardConfig", __LINE__, "open regedit HKEY_CURRENT_USER error");
    return 0;
  }
  DWORD enable = 0, size = sizeof(enable), type = 0;
  if (RegQueryValueEx(key, "ProxyEnable", nullptr, &type, (LPBYTE)&enable, &size) != ERROR_SUCCESS) {
    WriteCoreError("WriteReadStandardConfig", __LINE__, "RegQueryValueEx regedit HKEY_CURRENT_USER - ProxyEnable error");
    RegCloseKey(key);
    return 0;
  }
  if (enable == 0) {
    RegCloseKey(key);
    return 0;
  }
  // Tries kind 1 and then kind 0. Each try opens the key for itself, so this handle is closed
  // first.
  if (kind == 0xFFFF) {
    RegCloseKey(key);
    int result = ReadBrowserProxy(proxy, 1);
    return result ? result : ReadBrowserProxy(proxy, 0);
  }
  size = 0;
  if (RegQueryValueEx(key, "ProxyServer", nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
    WriteCoreError("WriteReadStandardConfig", __LINE__, "RegQueryValueEx regedit HKEY_CURRENT_USER - ProxyServer error");
    RegCloseKey(key);
    return 0;
  }
  // Registry text need not end in a zero; the extra zeroed byte makes sure that this one does.
  std::vector<char> value(size + 1, 0);
  if (RegQueryValueEx(key, "ProxyServer", nullptr, &type, (LPBYTE)value.data(), &size) != ERROR_SUCCESS) {
    WriteCoreError("WriteReadStandardConfig", __LINE__, "RegQueryValueEx regedit HKEY_CURRENT_USER - ProxyServer error");
    RegCloseKey(key);
    return 0;
  }
  RegCloseKey(key);

  CStringArray parts;
  SplitString(CString(value.data()), ";", parts);
  CString text;
  // The value is either one address for all protocols or a list by protocol. For kind 1,
  // "ftp=p:21;http=h:8080" yields "http=h:8080", then "h:8080" without the part up to '=', and so
  // host h with port 8080.
  if (parts.GetSize() > 1) {
    LPCSTR word = kind == 1 ? "http" : "sockets";
    for (int i = 0; i < parts.GetSize(); ++i) {
      if (parts[i].Find(word) >= 0) {
        text = parts[i];
        break;
      }
    }
    if (text.IsEmpty()) return 0;
  } else if (parts.GetSize() == 1) {
    text = parts[0];
  }
  int equals = text.Find('=');
  if (equals >= 0) text = text.Mid(equals + 1);
  CStringArray hostPort;
  SplitString(text, ":", hostPort);
  // The caller's settings are written only once the text has split into exactly a host and a port.
  if (hostPort.GetSize() != 2) return 0;
  proxy->nType = kind;
  proxy->strAddress = hostPort[0];
  proxy->nPort = atoi(hostPort[1]);
  return 1;
}

void* g_RasEntryPoints[8];

BOOL CIniSettings::LoadRasLibrary() {
  m_hRasLibrary = LoadLibrary("RasAPI32.DLL");
  if (!m_hRasLibrary) return FALSE;
  memset(g_RasEntryPoints, 0, sizeof(g_RasEntryPoints));
  // The position in this list is the index in g_RasEntryPoints, so the order must stay in step
  // with the one given in the header.
  static const char* const kEntries[] = {"RasEnumEntriesA",     "RasGetEntryDialParamsA", "RasSetEntryDialParamsA",
                                         "RasDialA",            "RasHangUpA",             "RasGetErrorStringA",
                                         "RasEnumConnectionsA", "RasGetConnectStatusA"};
  for (int i = 0; i < 8; ++i) {
    g_RasEntryPoints[i] = (void*)GetProcAddress(m_hRasLibrary, kEntries[i]);
    // One missing entry point rejects the whole library, so TRUE means that all eight are bound.
    if (!g_RasEntryPoints[i]) {
      FreeRasLibrary();
      return FALSE;
    }
  }
  return TRUE;
}

void CIniSettings::FreeRasLibrary() {
  if (m_hRasLibrary) FreeLibrary(m_hRasLibrary);
  // Clearing the handle makes a second call harmless and lets ReadSiteBlock load the library
  // again.
  m_hRasLibrary = nullptr;
}
