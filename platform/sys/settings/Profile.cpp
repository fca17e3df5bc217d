#include "platform/sys/settings/Profile.h"
#include "platform/sys/settings/ProfileReads.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <time.h>

#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/sys/files/AtomicFile.h"
#include "platform/sys/settings/IniText.h"
#include "platform/sys/process/LastError.h"
#include "platform/sys/files/PathMap.h"
#include "platform/sys/settings/SysText.h"
#include "platform/sys/process/SysInfo.h"

namespace {


using Line = qsys::IniLine;
std::string Trim(const std::string& s) { return qsys::IniTrim(s); }
std::string Fold(const std::string& s) { return qsys::FoldCase(s); }
Line Classify(std::string text, std::string eol) { return qsys::ClassifyIniLine(std::move(text), std::move(eol)); }

struct Ini {
  std::vector<Line> lines;
  std::string eol = "\r\n";  // for lines this code adds

  void Parse(const std::string& bytes) {
    lines = qsys::ParseIniLines(bytes, &eol);
    indexed = false;
  }

  std::string Join() const {
    std::string out;
    for (const auto& l : lines) out += l.text + l.eol;
    return out;
  }

  int FindSection(const std::string& name, int from = 0) const {
    std::string f = Fold(Trim(name));
    for (int i = from; i < (int)lines.size(); ++i)
      if (lines[i].kind == Line::kSection && lines[i].folded == f) return i;
    return -1;
  }
  // The first header of a section as the readers look it up: through an index of the section
  // names, made at the first look-up, so that reading every section of a file with many
  // costs the file's length, not its square. Only the cached copies, which nothing changes
  // but a new parse or a writer's fresh copy, keep one (see Reindex).
  int FindSectionIndexed(const std::string& name) const {
    if (!indexed) {
      sectionAt.clear();
      for (int i = 0; i < (int)lines.size(); ++i)
        if (lines[i].kind == Line::kSection) sectionAt.emplace(lines[i].folded, i);
      indexed = true;
    }
    auto it = sectionAt.find(Fold(Trim(name)));
    return it == sectionAt.end() ? -1 : it->second;
  }
  // The lines changed: the index is made again at the next look-up.
  void Reindex() { indexed = false; }
  // One past the last line of the section that starts at `header`.
  int SectionEnd(int header) const {
    int i = header + 1;
    while (i < (int)lines.size() && lines[i].kind != Line::kSection) ++i;
    return i;
  }
  // One past the last line of the section that is not blank.
  int ContentEnd(int header) const {
    int end = SectionEnd(header);
    while (end > header + 1 && lines[end - 1].kind == Line::kBlank) --end;
    return end;
  }
  int FindKey(int header, const std::string& key) const {
    std::string f = Fold(Trim(key));
    for (int i = header + 1, end = SectionEnd(header); i < end; ++i)
      if (lines[i].kind == Line::kEntry && lines[i].folded == f) return i;
    return -1;
  }
  // Inserts at `at`, making sure the line before ends with a line end.
  void Insert(int at, const std::string& text) {
    if (at > 0 && lines[at - 1].eol.empty()) lines[at - 1].eol = eol;
    lines.insert(lines.begin() + at, Classify(text, eol));
  }
  void AppendSection(const std::string& name) { Insert((int)lines.size(), "[" + name + "]"); }

  mutable std::unordered_map<std::string, int> sectionAt;
  mutable bool indexed = false;
};

std::mutex& ProfileLock() {
  static std::mutex* m = new std::mutex;
  return *m;
}

// The Linux path of an ini file: a name without a folder lives in the platform's folder;
// NULL names win.ini. An empty name names no file (the caller checks).
std::string IniPath(LPCSTR fileName, bool forCreate) {
  if (fileName && !*fileName) return std::string();
  std::string name = fileName ? fileName : "win.ini";
  bool folder = (name.size() > 1 && name[1] == ':') || qsys::LastSeparator(name) != std::string::npos;
  if (!folder) name = QToSystemPath(QWindowsDirectory()) + "\\" + name;
  return QMapPath(name.c_str(), forCreate);
}

// Parsed files, reused while the file on disk is the same (same inode, size and time of the
// last change), so that reading many keys does not read and parse the file each time.
struct Cached {
  ino_t inode = 0;
  off_t size = 0;
  struct timespec changed = {};
  bool written = false;  // the copy this process saved itself
  Ini ini;
};

std::atomic<unsigned long> g_fileReads{0};

std::map<std::string, Cached>& Cache() {
  static auto* cache = new std::map<std::string, Cached>;
  return *cache;
}

// File times advance in clock ticks, so a file changed in the last moments may change again
// without its time moving: such a file is read again each time until it has settled. A file
// this process saved itself is the exception: the save renamed a fresh file into place, so
// while inode, size and time are those it left, the parsed copy is what is on disk, and a run
// of writes to one file reads it once.
bool Same(const Cached& c, const struct stat& st) {
  if (c.inode != st.st_ino || c.size != st.st_size || c.changed.tv_sec != st.st_mtim.tv_sec ||
      c.changed.tv_nsec != st.st_mtim.tv_nsec)
    return false;
  if (c.written) return true;
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec - st.st_mtim.tv_sec >= 2;
}

void Remember(const std::string& path, const Ini& ini) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    Cache().erase(path);
    return;
  }
  if (Cache().size() > 64) Cache().clear();
  Cached& c = Cache()[path];
  c.inode = st.st_ino;
  c.size = st.st_size;
  c.changed = st.st_mtim;
  c.written = true;
  c.ini = ini;
  c.ini.Reindex();
}

// The parsed file (empty when missing, with ERROR_FILE_NOT_FOUND); with ProfileLock() held.
const Ini& Load(const std::string& path) {
  static const Ini empty;
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0) {
    if (!path.empty()) Cache().erase(path);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return empty;
  }
  auto it = Cache().find(path);
  if (it != Cache().end() && Same(it->second, st)) return it->second.ini;
  if (Cache().size() > 64) Cache().clear();
  Cached& c = Cache()[path];
  c.inode = st.st_ino;
  c.size = st.st_size;
  c.changed = st.st_mtim;
  c.written = false;
  c.ini = Ini();
  std::string bytes;
  ++g_fileReads;
  if (qsys::ReadWholeFile(path, &bytes)) c.ini.Parse(bytes);
  return c.ini;
}

BOOL Save(const std::string& path, const Ini& ini) {
  if (!qsys::WriteFileAtomically(path, ini.Join())) {
    SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : QErrnoToError(errno));
    Cache().erase(path);
    return FALSE;
  }
  Remember(path, ini);
  return TRUE;
}

DWORD CopyValue(const std::string& v, LPSTR out, DWORD size) {
  if (!out || size == 0) return 0;
  if (v.size() >= size) {
    memcpy(out, v.data(), size - 1);
    out[size - 1] = 0;
    return size - 1;
  }
  memcpy(out, v.c_str(), v.size() + 1);
  return (DWORD)v.size();
}

DWORD CopyList(const std::vector<std::string>& items, LPSTR out, DWORD size) {
  if (!out || size == 0) return 0;
  if (size == 1) {
    out[0] = 0;
    return 0;
  }
  size_t pos = 0;
  for (const auto& item : items) {
    // A list must leave a byte to spare: one that fills the buffer exactly counts as cut.
    if (pos + item.size() + 2 >= size) {
      size_t room = size - 2 - pos;
      memcpy(out + pos, item.data(), room < item.size() ? room : item.size());
      out[size - 2] = 0;
      out[size - 1] = 0;
      return size - 2;
    }
    memcpy(out + pos, item.c_str(), item.size() + 1);
    pos += item.size() + 1;
  }
  out[pos] = 0;
  if (pos == 0) out[1] = 0;
  return (DWORD)pos;
}

std::string Unquote(const std::string& v) { return qsys::IniUnquote(v); }

std::string DefaultOf(LPCSTR d) {
  std::string s = d ? d : "";
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

// A value is one line: what follows a line break would become lines of its own.
std::string OneLine(const char* s) {
  std::string v = s;
  size_t cut = v.find_first_of("\r\n");
  if (cut != std::string::npos) v.resize(cut);
  return v;
}

bool AddUnique(std::vector<std::string>& items, std::unordered_set<std::string>& folded, const Line& l) {
  if (!folded.insert(l.folded).second) return false;
  items.push_back(l.name);
  return true;
}

}  // namespace

namespace qsys {

std::string IniTrim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

std::string IniFold(const std::string& s) { return FoldCase(s); }

std::string IniUnquote(const std::string& v) {
  if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) return v.substr(1, v.size() - 2);
  return v;
}

IniLine ClassifyIniLine(std::string text, std::string eol) {
  IniLine l;
  l.text = std::move(text);
  l.eol = std::move(eol);
  std::string t = IniTrim(l.text);
  if (t.empty()) {
    l.kind = IniLine::kBlank;
  } else if (t[0] == ';') {
    l.kind = IniLine::kComment;
  } else if (t[0] == '[') {
    l.kind = IniLine::kSection;
    size_t end = std::string::npos;
    for (size_t i = 1; i < t.size(); ++i) {
      if (IsLead((unsigned char)t[i]) && i + 1 < t.size()) {
        ++i;
      } else if (t[i] == ']') {
        end = i;
        break;
      }
    }
    l.name = IniTrim(t.substr(1, end == std::string::npos ? std::string::npos : end - 1));
  } else {
    l.kind = IniLine::kEntry;
    size_t eq = t.find('=');
    l.hasEquals = eq != std::string::npos;
    l.name = IniTrim(l.hasEquals ? t.substr(0, eq) : t);
    if (l.hasEquals) l.value = IniTrim(t.substr(eq + 1));
  }
  l.folded = FoldCase(l.name);
  return l;
}

std::vector<IniLine> ParseIniLines(const std::string& bytes, std::string* eol) {
  std::vector<IniLine> lines;
  *eol = "\r\n";
  bool eolSeen = false;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t nl = bytes.find_first_of("\r\n", pos);
    std::string text, end;
    if (nl == std::string::npos) {
      text = bytes.substr(pos);
      pos = bytes.size();
    } else {
      text = bytes.substr(pos, nl - pos);
      if (bytes[nl] == '\r' && nl + 1 < bytes.size() && bytes[nl + 1] == '\n') end = "\r\n";
      else end = bytes[nl] == '\r' ? "\r" : "\n";
      pos = nl + end.size();
      if (!eolSeen) *eol = end;
      eolSeen = true;
    }
    lines.push_back(ClassifyIniLine(std::move(text), std::move(end)));
  }
  return lines;
}

}  // namespace qsys

DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR returned,
                              DWORD size, LPCSTR fileName) {
  if (!returned || size == 0) return 0;
  std::string path = IniPath(fileName, false);
  std::lock_guard<std::mutex> g(ProfileLock());
  const Ini& ini = Load(path);
  std::vector<std::string> items;
  std::unordered_set<std::string> folded;
  if (!section) {
    for (const auto& l : ini.lines)
      if (l.kind == Line::kSection) AddUnique(items, folded, l);
    return CopyList(items, returned, size);
  }
  int h = ini.FindSectionIndexed(section);
  if (!key) {
    // Keys are the lines with '='; one without a name would end the list early.
    if (h >= 0) {
      for (int i = h + 1, end = ini.SectionEnd(h); i < end; ++i) {
        const Line& l = ini.lines[i];
        if (l.kind == Line::kEntry && l.hasEquals && !l.name.empty()) AddUnique(items, folded, l);
      }
    }
    if (items.empty()) return CopyValue(DefaultOf(defaultValue), returned, size);
    return CopyList(items, returned, size);
  }
  int k = h >= 0 ? ini.FindKey(h, key) : -1;
  if (k < 0) return CopyValue(DefaultOf(defaultValue), returned, size);
  return CopyValue(Unquote(ini.lines[k].value), returned, size);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
  char buf[256];
  DWORD n = GetPrivateProfileString(section, key, "", buf, sizeof buf, fileName);
  if (n == 0) return (UINT)defaultValue;
  const char* p = buf;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  int base = 10;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) base = 16, p += 2;
  else if (p[0] == '0' && (p[1] == 'o' || p[1] == 'O')) base = 8, p += 2;
  else if (p[0] == '0' && (p[1] == 'b' || p[1] == 'B')) base = 2, p += 2;
  uint32_t v = 0;
  for (;; ++p) {
    int d;
    char c = *p;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    if (d >= base) break;
    v = v * base + d;
  }
  return negative ? (UINT)(0u - v) : v;
}

DWORD GetPrivateProfileSection(LPCSTR section, LPSTR returned, DWORD size, LPCSTR fileName) {
  if (!returned || size == 0 || !section) {
    SetLastError(ERROR_INVALID_PARAMETER);
    if (returned && size > 0) CopyList({}, returned, size);
    return 0;
  }
  std::string path = IniPath(fileName, false);
  std::lock_guard<std::mutex> g(ProfileLock());
  const Ini& ini = Load(path);
  std::vector<std::string> items;
  int h = ini.FindSectionIndexed(section);
  if (h >= 0) {
    for (int i = h + 1, end = ini.SectionEnd(h); i < end; ++i) {
      const Line& l = ini.lines[i];
      if (l.kind == Line::kEntry) items.push_back(l.hasEquals ? l.name + "=" + l.value : l.name);
    }
  }
  return CopyList(items, returned, size);
}

DWORD GetPrivateProfileSectionNames(LPSTR returned, DWORD size, LPCSTR fileName) {
  return GetPrivateProfileString(NULL, NULL, NULL, returned, size, fileName);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  if (!section) {
    // Three NULLs ask for the cache to be flushed, which always answers FALSE; a NULL section
    // with anything else names nothing to write.
    if (key || value) SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (fileName && !*fileName) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  std::string path = IniPath(fileName, true);
  std::lock_guard<std::mutex> g(ProfileLock());
  Ini ini = Load(path);
  int h = ini.FindSection(section);
  if (!key) {
    if (h < 0) return TRUE;
    for (; h >= 0; h = ini.FindSection(section, h)) {
      ini.lines.erase(ini.lines.begin() + h, ini.lines.begin() + ini.ContentEnd(h));
    }
    return Save(path, ini);
  }
  if (!value) {
    if (h < 0) return TRUE;
    bool changed = false;
    for (int k; (k = ini.FindKey(h, key)) >= 0; changed = true) ini.lines.erase(ini.lines.begin() + k);
    return changed ? Save(path, ini) : TRUE;
  }
  std::string v = OneLine(value);
  std::string name = Trim(key);
  if (h < 0) {
    ini.AppendSection(Trim(section));
    ini.Insert((int)ini.lines.size(), name + "=" + v);
    return Save(path, ini);
  }
  int k = ini.FindKey(h, key);
  if (k >= 0) {
    Line& l = ini.lines[k];
    if (l.hasEquals && l.value == Trim(v)) return TRUE;  // nothing changes
    ini.lines[k] = Classify(l.name + "=" + v, l.eol);
  } else {
    ini.Insert(ini.ContentEnd(h), name + "=" + v);
  }
  return Save(path, ini);
}

BOOL WritePrivateProfileSection(LPCSTR section, LPCSTR entries, LPCSTR fileName) {
  if (!section) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!entries) return WritePrivateProfileString(section, NULL, NULL, fileName);
  if (fileName && !*fileName) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  std::vector<std::string> items;
  for (const char* p = entries; *p; p += strlen(p) + 1) items.push_back(OneLine(p));
  std::string path = IniPath(fileName, true);
  std::lock_guard<std::mutex> g(ProfileLock());
  Ini ini = Load(path);
  int h = ini.FindSection(section);
  if (h < 0) {
    ini.AppendSection(Trim(section));
    h = (int)ini.lines.size() - 1;
  } else {
    ini.lines.erase(ini.lines.begin() + h + 1, ini.lines.begin() + ini.ContentEnd(h));
  }
  // All in one insertion: a section of thousands of entries must not shift the rest of the
  // file once per entry.
  std::vector<Line> added;
  added.reserve(items.size());
  for (auto& item : items) added.push_back(Classify(std::move(item), ini.eol));
  const int at = h + 1;
  if (!added.empty() && ini.lines[at - 1].eol.empty()) ini.lines[at - 1].eol = ini.eol;
  ini.lines.insert(ini.lines.begin() + at, std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
  return Save(path, ini);
}

BOOL GetPrivateProfileStruct(LPCSTR section, LPCSTR key, LPVOID data, UINT size, LPCSTR fileName) {
  if (!section || !key || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<char> buf(2 * (size_t)size + 8);
  DWORD n = GetPrivateProfileString(section, key, "", buf.data(), (DWORD)buf.size(), fileName);
  if (n != 2 * (size_t)size + 2) {
    SetLastError(n == 0 ? ERROR_FILE_NOT_FOUND : ERROR_BAD_LENGTH);
    return FALSE;
  }
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::vector<BYTE> bytes(size + 1);
  for (UINT i = 0; i <= size; ++i) {
    int hi = hex(buf[2 * i]), lo = hex(buf[2 * i + 1]);
    if (hi < 0 || lo < 0) {
      SetLastError(ERROR_INVALID_DATA);
      return FALSE;
    }
    bytes[i] = (BYTE)(hi * 16 + lo);
  }
  BYTE sum = 0;
  for (UINT i = 0; i < size; ++i) sum += bytes[i];
  if (sum != bytes[size]) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  memcpy(data, bytes.data(), size);
  return TRUE;
}

BOOL WritePrivateProfileStruct(LPCSTR section, LPCSTR key, LPCVOID data, UINT size, LPCSTR fileName) {
  if (!data) return WritePrivateProfileString(section, key, NULL, fileName);
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  BYTE sum = 0;
  const BYTE* p = static_cast<const BYTE*>(data);
  for (UINT i = 0; i <= size; ++i) {
    BYTE b = i < size ? p[i] : sum;
    if (i < size) sum += b;
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return WritePrivateProfileString(section, key, text.c_str(), fileName);
}

DWORD GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR returned, DWORD size) {
  return GetPrivateProfileString(section, key, defaultValue, returned, size, "win.ini");
}
UINT GetProfileInt(LPCSTR section, LPCSTR key, INT defaultValue) {
  return GetPrivateProfileInt(section, key, defaultValue, "win.ini");
}
DWORD GetProfileSection(LPCSTR section, LPSTR returned, DWORD size) {
  return GetPrivateProfileSection(section, returned, size, "win.ini");
}
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
  return WritePrivateProfileString(section, key, value, "win.ini");
}
BOOL WriteProfileSection(LPCSTR section, LPCSTR entries) {
  return WritePrivateProfileSection(section, entries, "win.ini");
}

unsigned long QProfileFileReads() { return g_fileReads; }
