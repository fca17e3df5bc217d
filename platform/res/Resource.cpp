#include "platform/res/Resource.h"

#include "platform/sys/files/PathMap.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/base/String.h"
#include "platform/gdi/ImageApi.h"
#include "platform/sys/process/LastError.h"

namespace {

// A resource's type or name as a lookup key: a number (an int resource or "#123") and a
// name (kept upper-case in the tables) never share a key, as they never match each other.
std::string NumberKey(WORD id) { return std::string{'#', char(id & 0xFF), char(id >> 8)}; }
std::string NameKey(const char* upper) { return std::string("$") + upper; }

// The entries of one table by type and name, built at the table's first lookup: the program
// looks up hundreds of strings and pictures at start, each of which went through every
// entry. Only the first entry of a type and name is kept, the one a search in order finds.
struct TableIndex {
  std::unordered_map<std::string, const QResourceEntry*> entries;  // type key '\0' name key
  std::unordered_set<std::string> types;
};

struct Registered {
  const QResourceTable* table;
  HINSTANCE instance = nullptr;  // worked out on first use: the module may still be loading
  std::unique_ptr<TableIndex> index;
};

const TableIndex& IndexOf(Registered& r) {
  if (!r.index) {
    auto index = std::make_unique<TableIndex>();
    for (DWORD i = 0; i < r.table->count; ++i) {
      const QResourceEntry& e = r.table->entries[i];
      std::string type = e.typeName ? NameKey(e.typeName) : NumberKey(e.typeId);
      index->types.insert(type);
      index->entries.emplace(type + '\0' + (e.name ? NameKey(e.name) : NumberKey(e.id)), &e);
    }
    r.index = std::move(index);
  }
  return *r.index;
}

std::mutex g_resourceLock;
std::vector<Registered>& Tables() {
  static std::vector<Registered> tables;
  return tables;
}

HINSTANCE ProgramInstance() {
  void* h = dlopen(nullptr, RTLD_LAZY);
  if (h) dlclose(h);
  return static_cast<HINSTANCE>(h);
}

HINSTANCE InstanceOf(Registered& r) {
  if (!r.instance) r.instance = QGetModuleInstance(r.table);
  return r.instance;
}

std::string Upper(const char* s) {
  std::string u(s);
  for (auto& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return u;
}

// A name or type given as "#123" stands for the number.
bool NumericName(LPCSTR name, WORD* id) {
  if (IS_INTRESOURCE(name)) {
    *id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
    return true;
  }
  if (name[0] != '#' || !name[1]) return false;
  unsigned long v = 0;
  for (const char* p = name + 1; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + static_cast<unsigned long>(*p - '0');
    if (v > 0xFFFF) return false;
  }
  *id = static_cast<WORD>(v);
  return true;
}

// The lookup key of a type or name as a caller gives it.
std::string WantedKey(LPCSTR wanted) {
  WORD id = 0;
  if (NumericName(wanted, &id)) return NumberKey(id);
  return NameKey(Upper(wanted).c_str());
}

const QResourceEntry* Find(HINSTANCE instance, LPCSTR name, LPCSTR type, const QResourceTable** owner) {
  if (!name || !type) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!instance) instance = ProgramInstance();
  const std::string typeKey = WantedKey(type);
  const std::string key = typeKey + '\0' + WantedKey(name);
  std::lock_guard<std::mutex> lock(g_resourceLock);
  bool moduleKnown = false, typeKnown = false;
  for (auto& r : Tables()) {
    if (InstanceOf(r) != instance) continue;
    moduleKnown = true;
    const TableIndex& index = IndexOf(r);
    auto it = index.entries.find(key);
    if (it != index.entries.end()) {
      if (owner) *owner = r.table;
      return it->second;
    }
    typeKnown = typeKnown || index.types.count(typeKey) > 0;
  }
  SetLastError(!moduleKnown ? ERROR_RESOURCE_DATA_NOT_FOUND
                            : !typeKnown ? ERROR_RESOURCE_TYPE_NOT_FOUND : ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

const QResourceTable* OwnerOf(const QResourceEntry* e) {
  std::lock_guard<std::mutex> lock(g_resourceLock);
  for (auto& r : Tables())
    if (e >= r.table->entries && e < r.table->entries + r.table->count) return r.table;
  return nullptr;
}

BOOL LoadImageBytes(HINSTANCE inst, LPCSTR name, UINT type, const void** data, DWORD* size) {
  LPCSTR rt = type == IMAGE_ICON ? RT_GROUP_ICON : type == IMAGE_CURSOR ? RT_GROUP_CURSOR : RT_BITMAP;
  return QFindResourceData(inst, name, rt, data, size);
}

BOOL LoadStringForCString(UINT id, CString& out) {
  std::string s;
  if (!QLoadStringAnyModule(id, s)) return FALSE;
  out = s.c_str();
  return TRUE;
}

// Resources are found from the first image or string the program loads.
struct InstallLoaders {
  InstallLoaders() {
    QSetImageResourceLoader(&LoadImageBytes);
    AfxSetStringLoader(&LoadStringForCString);
  }
} g_installLoaders;

bool StringFromTable(HINSTANCE instance, UINT id, std::string& out) {
  const void* data = nullptr;
  DWORD size = 0;
  if (!QFindResourceData(instance, MAKEINTRESOURCE((id >> 4) + 1), RT_STRING, &data, &size)) return false;
  const auto* p = static_cast<const unsigned char*>(data);
  DWORD at = 0;
  // A block holds 16 strings, each a WORD count of UTF-16 units and the units.
  for (UINT i = 0; i < 16; ++i) {
    if (at + 2 > size) return false;
    WORD n = static_cast<WORD>(p[at] | (p[at + 1] << 8));
    at += 2;
    if (at + 2u * n > size) return false;
    if (i == (id & 15)) {
      if (n == 0) return false;
      std::u16string text(n, u'\0');
      for (WORD k = 0; k < n; ++k) text[k] = static_cast<char16_t>(p[at + 2 * k] | (p[at + 2 * k + 1] << 8));
      out = QUtf16ToGbk(text);
      return true;
    }
    at += 2u * n;
  }
  return false;
}

}  // namespace

void QRegisterResourceTable(const QResourceTable* table) {
  if (!table) return;
  std::lock_guard<std::mutex> lock(g_resourceLock);
  Tables().push_back({table, nullptr, nullptr});
}

void QUnregisterResourceTable(const QResourceTable* table) {
  std::lock_guard<std::mutex> lock(g_resourceLock);
  auto& t = Tables();
  t.erase(std::remove_if(t.begin(), t.end(), [&](const Registered& r) { return r.table == table; }), t.end());
}

HINSTANCE QGetModuleInstance(const void* address) {
  Dl_info info;
  void* map = nullptr;
  if (!dladdr1(address, &info, &map, RTLD_DL_LINKMAP) || !map) return nullptr;
  HINSTANCE program = ProgramInstance();
  void* programMap = nullptr;
  if (program && dlinfo(program, RTLD_DI_LINKMAP, &programMap) == 0 && programMap == map) return program;
  if (!info.dli_fname) return static_cast<HINSTANCE>(map);
  void* h = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
  if (!h) return static_cast<HINSTANCE>(map);
  dlclose(h);
  // The program's own code split off into a library finds the resources the program carries.
  if (program && QIsProgramPart(address)) return program;
  return static_cast<HINSTANCE>(h);
}

BOOL QFindResourceData(HINSTANCE instance, LPCSTR name, LPCSTR type, const void** data, DWORD* size) {
  const QResourceTable* table = nullptr;
  const QResourceEntry* e = Find(instance, name, type, &table);
  if (!e) return FALSE;
  if (data) *data = table->data + e->offset;
  if (size) *size = e->size;
  return TRUE;
}

HRSRC FindResource(HMODULE module, LPCSTR name, LPCSTR type) {
  return reinterpret_cast<HRSRC>(const_cast<QResourceEntry*>(Find(module, name, type, nullptr)));
}

HRSRC FindResourceEx(HMODULE module, LPCSTR type, LPCSTR name, WORD) { return FindResource(module, name, type); }

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  if (!resource) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const auto* e = reinterpret_cast<const QResourceEntry*>(resource);
  const QResourceTable* table = OwnerOf(e);
  if (!table) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return const_cast<unsigned char*>(table->data + e->offset);
}

LPVOID LockResource(HGLOBAL resourceData) { return resourceData; }

DWORD SizeofResource(HMODULE, HRSRC resource) {
  if (!resource) return 0;
  const auto* e = reinterpret_cast<const QResourceEntry*>(resource);
  return OwnerOf(e) ? e->size : 0;
}

BOOL FreeResource(HGLOBAL) { return FALSE; }

int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax) {
  if (!buffer || bufferMax <= 0) return 0;
  std::string s;
  if (!StringFromTable(instance, id, s)) {
    buffer[0] = 0;
    return 0;
  }
  // Cut on a character boundary: a lone lead byte at the end would eat the next character.
  size_t n = 0;
  while (n < s.size()) {
    size_t step = (static_cast<unsigned char>(s[n]) >= 0x81 && n + 1 < s.size()) ? 2 : 1;
    if (n + step > static_cast<size_t>(bufferMax - 1)) break;
    n += step;
  }
  memcpy(buffer, s.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

BOOL QLoadStringAnyModule(UINT id, std::string& out) {
  HINSTANCE program = ProgramInstance();
  if (StringFromTable(program, id, out)) return TRUE;
  std::vector<HINSTANCE> others;
  {
    std::lock_guard<std::mutex> lock(g_resourceLock);
    for (auto& r : Tables())
      if (InstanceOf(r) != program && std::find(others.begin(), others.end(), r.instance) == others.end())
        others.push_back(r.instance);
  }
  for (HINSTANCE h : others)
    if (StringFromTable(h, id, out)) return TRUE;
  return FALSE;
}

std::string QTemplateText(const WORD* text, const WORD** next) {
  std::u16string s;
  const WORD* p = text;
  while (*p) s.push_back(static_cast<char16_t>(*p++));
  if (next) *next = p + 1;
  return QUtf16ToGbk(s);
}
