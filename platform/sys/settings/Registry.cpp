/*
 * Serves the Reg* calls from trees of nodes held in memory, one per predefined root key, and
 * mirrors them to a text file. A typical call takes the registry's lock, turns its handle into a
 * node through Resolve, which also loads the file the first time, and then works on that node's
 * children or values. A change marks the registry dirty through Touch, and Flush later writes
 * everything out in one go. Opening a file extension missing under HKEY_CLASSES_ROOT takes a
 * detour through the functions at the end, which read the desktop's MIME and program lists and so
 * supply volatile keys.
 */
#include "platform/sys/settings/Registry.h"

#include <time.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/files/AtomicFile.h"
#include "platform/sys/shell/DesktopAssociations.h"
#include "platform/sys/files/FileApi.h"
#include "platform/sys/process/LastError.h"
#include "platform/sys/files/PathMap.h"
#include "platform/sys/settings/SysText.h"

namespace {

using qsys::IsLead;

// Stored names and looked-up names must both go through this one folding, or a lookup misses an
// existing entry.
std::string FoldKey(const std::string& s) { return qsys::FoldCase(s); }

// Components of a key path; a trail byte 0x5C of a double-byte character does not split.
std::vector<std::string> SplitPath(const char* path) {
  // Empty components vanish, so "\A\\B\" gives A and B. A null or empty path gives no components,
  // which callers take as the key itself.
  std::vector<std::string> parts;
  std::string cur;
  for (size_t i = 0; path && path[i]; ++i) {
    unsigned char c = path[i];
    // Both bytes of a double-byte character are copied together, so the trail byte never reaches
    // the separator test below. A lead byte at the very end has no partner and is copied as a
    // plain byte.
    if (IsLead(c) && path[i + 1]) {
      cur += path[i];
      cur += path[++i];
    } else if (c == '\\') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += (char)c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

FILETIME Now() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return QUnixToFileTime(ts.tv_sec, ts.tv_nsec);
}

// One named value. `folded` must stay FoldKey of `name`, since lookups compare only the folded
// form; an empty name is the key's default value. `data` holds the raw bytes as the caller gave
// them, including the closing zero of a text if there was one.
struct Value {
  std::string name;
  std::string folded;
  DWORD type = REG_NONE;
  std::string data;
};

// Keys nest at most this deep, as in the system registry.
constexpr size_t kMaxKeyDepth = 512;

// One key. Children are owned by the map, while `parent` is a bare pointer that is valid only as
// long as the node is part of the tree. Once `deleted` is set the parent may be gone, and Resolve
// refuses the node before anyone can follow it.
struct Node {
  std::string name;
  Node* parent = nullptr;
  std::map<std::string, std::shared_ptr<Node>> children;  // by folded name: enumeration order
  std::vector<Value> values;                               // in the order first set
  bool deleted = false;
  bool isVolatile = false;
  // Not saved in the file, so a key read from there carries the time of loading.
  FILETIME lastWrite = Now();

  // A null name means the default value. The pointer leads into the vector, so it is stale as soon
  // as a value is added or removed.
  Value* FindValue(const char* name) {
    std::string f = FoldKey(name ? name : "");
    for (auto& v : values)
      if (v.folded == f) return &v;
    return nullptr;
  }
};

// The position in this table is also the index into Registry::roots_. The roots are five separate
// trees: a key made under one does not show up under another. The names are those expected as
// first component of a block header in the file.
const struct Root {
  HKEY key;
  const char* name;
} kRoots[] = {
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},   {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"}, {HKEY_USERS, "HKEY_USERS"},
    {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG"},
};
constexpr size_t kRootCount = sizeof kRoots / sizeof kRoots[0];

// Owns the trees, the open handles and the dirty flag. The roots are filled in by the first
// Resolve, so nodes are reached through it. Each open handle shares ownership of its node, which
// keeps the node's memory alive after the key has been removed from the tree.
class Registry {
 public:
  std::mutex lock;

  // With the lock held from here on.
  std::shared_ptr<Node> Resolve(HKEY key, LONG* error) {
    // Loading happens here rather than at start-up, so even a call with a bad handle reads the
    // file if it is not loaded.
    EnsureLoaded();
    // Predefined keys are compared by value and need no entry in open_, so they are always open
    // and cannot become invalid.
    for (size_t i = 0; i < kRootCount; ++i)
      if (kRoots[i].key == key) return roots_[i];
    auto it = open_.find(reinterpret_cast<uintptr_t>(key));
    if (it == open_.end()) {
      *error = ERROR_INVALID_HANDLE;
      return nullptr;
    }
    // The handle is still known but its key is gone, either through RegDeleteKey or because the
    // tree was dropped by Reload. This gets its own error, apart from that of an unknown handle.
    if (it->second->deleted) {
      *error = ERROR_KEY_DELETED;
      return nullptr;
    }
    return it->second;
  }

  // Each call gives a new number, even for a key that is already open, so each handle is closed on
  // its own. The counter only grows, starting at 0x30000 in steps of 4, so a stale handle does not
  // come to mean another key.
  HKEY NewHandle(std::shared_ptr<Node> node) {
    uintptr_t h = next_;
    next_ += 4;
    open_[h] = std::move(node);
    return reinterpret_cast<HKEY>(h);
  }

  // Looks only at open_ and not at `deleted`, so a handle of a deleted key can still be closed.
  bool Close(HKEY key) {
    auto it = open_.find(reinterpret_cast<uintptr_t>(key));
    if (it == open_.end()) return false;
    open_.erase(it);
    return true;
  }

  // To be called after a change to the node's values or children. The write time moves in any
  // case, but the file is due for rewriting only when neither the node nor an ancestor is
  // volatile, because Write leaves out whole volatile subtrees.
  void Touch(Node* node) {
    node->lastWrite = Now();
    bool isVolatile = false;
    for (Node* n = node; n; n = n->parent) isVolatile |= n->isVolatile;
    if (!isVolatile) dirty_ = true;
  }

  void Flush() {
    // The path is empty until the first load. Without pending changes the file is left alone, so
    // closing keys that were only read costs no disk write.
    if (!dirty_ || path_.empty()) return;
    // Parse skips this line because it starts with a semicolon.
    std::string text = "; Registry of this installation. Texts are GBK.\r\n";
    for (size_t i = 0; i < kRootCount; ++i) Write(*roots_[i], kRoots[i].name, true, &text);
    // The flag is cleared only after success, so a failed write is tried again at the next close
    // or flush.
    if (qsys::WriteFileAtomically(path_, text)) {
      dirty_ = false;
    } else {
      fprintf(stderr, "Registry: cannot write %s: %s\n", path_.c_str(), strerror(errno));
    }
  }

  // Flushes first, while path_ still names the old file. The handles stay in open_ but are marked
  // deleted: they answer ERROR_KEY_DELETED until closed, instead of working on a tree that is no
  // longer saved.
  void Reload() {
    Flush();
    loaded_ = false;
    for (auto& kv : open_) kv.second->deleted = true;
  }

 private:
  void EnsureLoaded() {
    if (loaded_) return;
    loaded_ = true;
    dirty_ = false;
    // New roots replace the old ones, which frees the former tree except for nodes that open
    // handles still hold.
    for (size_t i = 0; i < kRootCount; ++i) {
      roots_[i] = std::make_shared<Node>();
      roots_[i]->name = kRoots[i].name;
    }
    // Read at every load, which is how a changed QUELBO_HOME takes effect after a reload. Set but
    // empty counts as unset.
    const char* home = getenv("QUELBO_HOME");
    std::string dir = home && *home ? std::string(home) : QGetModuleDirectory();
    path_ = QMapPath((QToSystemPath(dir) + "\\Registry.txt").c_str(), true);
    std::string text;
    // When the file cannot be read, the roots simply stay empty. Parse adds nodes without calling
    // Touch, so a freshly loaded tree is not dirty.
    if (qsys::ReadWholeFile(path_, &text)) Parse(text);
    // The load can run several times in one process, but the exit handler must be registered only
    // once. It saves changes that no close or flush has written.
    static bool hooked = false;
    if (!hooked) {
      hooked = true;
      atexit([] { QRegistryReload(); });
    }
  }

  // Works byte by byte, as Unescape does, so a double-byte character whose trail byte is 0x5C gets
  // that byte doubled in the file and restored on reading. Control bytes become \xHH, which keeps
  // a value on one line: a line feed is written as \x0a.
  static std::string Escape(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += (char)c;
      } else if (c < 0x20 || c == 0x7F) {
        char hex[8];
        snprintf(hex, sizeof hex, "\\x%02x", c);
        out += hex;
      } else {
        out += (char)c;
      }
    }
    return out + "\"";
  }

  static std::string Hex(const std::string& data) {
    std::string out;
    char b[4];
    for (size_t i = 0; i < data.size(); ++i) {
      snprintf(b, sizeof b, "%02x", (unsigned char)data[i]);
      if (i) out += ',';
      out += b;
    }
    return out;
  }

  // Picks the readable form only where reading it back gives the same bytes; anything else falls
  // through to hex with the type number.
  static std::string Data(const Value& v) {
    // True when the only zero byte is the last one. The quoted form drops that zero and Parse adds
    // it again, so a REG_SZ of the bytes 61 62 without a terminator must be saved as hex(1):61,62
    // instead.
    bool text = !v.data.empty() && v.data.back() == '\0' && v.data.find('\0') == v.data.size() - 1;
    if (v.type == REG_SZ && text) return "sz:" + Escape(v.data.substr(0, v.data.size() - 1));
    if (v.type == REG_EXPAND_SZ && text) return "expand:" + Escape(v.data.substr(0, v.data.size() - 1));
    // A REG_DWORD of another size than four bytes also ends up in the hex form, as hex(4). Four
    // bytes holding 42 give dword:0000002a.
    if (v.type == REG_DWORD && v.data.size() == 4) {
      DWORD d;
      memcpy(&d, v.data.data(), 4);
      char b[16];
      snprintf(b, sizeof b, "dword:%08x", (unsigned)d);
      return b;
    }
    if (v.type == REG_BINARY) return "hex:" + Hex(v.data);
    return "hex(" + std::to_string(v.type) + "):" + Hex(v.data);
  }

  // Writes a key and everything below it, depth first in enumeration order, without
  // recursion so that no tree can exhaust the stack.
  void Write(const Node& top, const std::string& topPath, bool root, std::string* out) {
    std::vector<std::pair<const Node*, std::string>> stack{{&top, topPath}};
    while (!stack.empty()) {
      auto [node, path] = std::move(stack.back());
      stack.pop_back();
      // Skips the children too, since they are pushed only further down.
      if (node->isVolatile) continue;
      // A root without values needs no header, as the roots exist anyway. Any other key is written
      // even when it has no values, or it would be gone after the next load.
      if (!(root && node == &top) || !node->values.empty()) {
        *out += "\r\n[" + path + "]\r\n";
        for (const auto& v : node->values)
          *out += (v.name.empty() ? std::string("@") : Escape(v.name)) + "=" + Data(v) + "\r\n";
      }
      // Pushed in reverse because the stack hands back the last one first: children a, b are
      // pushed as b, a and written as a, b.
      for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
        stack.emplace_back(it->second.get(), path + "\\" + it->second->name);
    }
  }

  // Reads a quoted text at `p` (after the opening quote); false when it is not closed.
  static bool Unescape(const std::string& line, size_t* p, std::string* out) {
    while (*p < line.size()) {
      char c = line[(*p)++];
      if (c == '"') return true;
      if (c != '\\') {
        *out += c;
        continue;
      }
      // A backslash at the end of the line escapes nothing, so the text counts as unclosed.
      if (*p >= line.size()) return false;
      char e = line[(*p)++];
      // \x takes exactly two digits, so in \x0a1 the 1 is an ordinary character. Any other escaped
      // character stands for itself, which covers \" and \\.
      if (e == 'x' && *p + 2 <= line.size()) {
        *out += (char)strtol(line.substr(*p, 2).c_str(), nullptr, 16);
        *p += 2;
      } else {
        *out += e;
      }
    }
    return false;
  }

  // Commas and blanks are skipped wherever they stand between bytes, and an empty text is valid
  // and gives no data. Each byte needs two digits: "1,ff" is refused, "01,ff" is not.
  static bool ParseHex(const std::string& s, std::string* out) {
    size_t i = 0;
    while (i < s.size()) {
      if (s[i] == ',' || s[i] == ' ') {
        ++i;
        continue;
      }
      if (i + 2 > s.size() || !isxdigit((unsigned char)s[i]) || !isxdigit((unsigned char)s[i + 1])) return false;
      *out += (char)strtol(s.substr(i, 2).c_str(), nullptr, 16);
      i += 2;
    }
    return true;
  }

  // Adds the file's keys and values to the roots. A bad line is reported and skipped while the
  // rest is still read, so one damaged entry does not cost the others.
  void Parse(const std::string& text) {
    std::shared_ptr<Node> current;
    size_t pos = 0;
    int lineNo = 0;
    auto bad = [&](const char* why) {
      fprintf(stderr, "Registry: %s line %d: %s; line skipped\n", path_.c_str(), lineNo, why);
    };
    while (pos < text.size()) {
      size_t nl = text.find('\n', pos);
      std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
      // The last line may lack its line feed; the position then goes to the end and stops the
      // loop.
      pos = nl == std::string::npos ? text.size() : nl + 1;
      ++lineNo;
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
      size_t start = line.find_first_not_of(" \t");
      if (start == std::string::npos || line[start] == ';') continue;
      line = line.substr(start);
      if (line[0] == '[') {
        if (line.back() != ']') {
          bad("unclosed key name");
          // With no current key, the values below a bad header are reported and skipped rather
          // than landing in the key before it.
          current = nullptr;
          continue;
        }
        auto parts = SplitPath(line.substr(1, line.size() - 2).c_str());
        current = nullptr;
        // The extra one is for the root's name, which is the first component but not a nesting
        // level.
        if (parts.size() > kMaxKeyDepth + 1) {
          bad("key nested deeper than the registry allows");
          continue;
        }
        // An empty header "[]" has no components and is reported as an unknown root like any other
        // name outside the table.
        for (size_t i = 0; !parts.empty() && i < kRootCount; ++i)
          if (FoldKey(parts[0]) == FoldKey(kRoots[i].name)) current = roots_[i];
        if (!current) {
          bad("unknown root key");
          continue;
        }
        // Parents missing from the file are created on the way, so a block does not depend on an
        // earlier block for its parent.
        for (size_t i = 1; i < parts.size(); ++i) current = Child(current, parts[i], true);
        continue;
      }
      if (!current) {
        bad("value outside a key");
        continue;
      }
      Value v;
      size_t p = 0;
      if (line[0] == '@') {
        p = 1;
      } else if (line[0] == '"') {
        p = 1;
        if (!Unescape(line, &p, &v.name)) {
          bad("unclosed value name");
          continue;
        }
      } else {
        bad("not a value");
        continue;
      }
      if (p >= line.size() || line[p] != '=') {
        bad("'=' missing");
        continue;
      }
      std::string data = line.substr(p + 1);
      bool ok = true;
      // Reads the quoted text that follows a prefix of `skip` characters. For sz:"ab" skip is 3,
      // reading starts at 4 and must stop at 7, the full length; anything behind the closing quote
      // makes the line unreadable. The zero that Data left out is added back.
      auto text = [&](DWORD type, size_t skip) {
        v.type = type;
        size_t q = skip + 1;
        ok = data.size() > skip && data[skip] == '"' && Unescape(data, &q, &v.data) && q == data.size();
        v.data += '\0';
      };
      if (data.rfind("sz:", 0) == 0) {
        text(REG_SZ, 3);
      } else if (data.rfind("expand:", 0) == 0) {
        text(REG_EXPAND_SZ, 7);
      } else if (data.rfind("dword:", 0) == 0) {
        char* end = nullptr;
        unsigned long d = strtoul(data.c_str() + 6, &end, 16);
        // Requires at least one character after the prefix and nothing left over after the number.
        ok = end && *end == 0 && data.size() > 6;
        DWORD dw = (DWORD)d;
        v.type = REG_DWORD;
        v.data.assign(reinterpret_cast<const char*>(&dw), 4);
      } else if (data.rfind("hex:", 0) == 0) {
        v.type = REG_BINARY;
        ok = ParseHex(data.substr(4), &v.data);
      } else if (data.rfind("hex(", 0) == 0) {
        // In hex(7):61,00,00 the ")" is at 5, so the type is the text from 4 to 5, "7", and the
        // bytes start at 7. The type number is decimal, as Data writes it.
        size_t close = data.find("):");
        ok = close != std::string::npos;
        if (ok) {
          v.type = (DWORD)strtoul(data.substr(4, close - 4).c_str(), nullptr, 10);
          ok = ParseHex(data.substr(close + 2), &v.data);
        }
      } else {
        ok = false;
      }
      if (!ok) {
        bad("unreadable data");
        continue;
      }
      v.folded = FoldKey(v.name);
      // When a name occurs twice in a key, the later line wins but keeps the place of the first in
      // the enumeration order.
      if (Value* old = current->FindValue(v.name.c_str()))
        *old = std::move(v);
      else
        current->values.push_back(std::move(v));
    }
  }

 public:
  // Finds a direct child by its folded name, or makes it if `create` is set. An existing child
  // keeps the spelling it was first given. `created` is only ever set to true, so the caller must
  // start it at false. A new child takes over the parent's volatility, but marking the registry
  // dirty is left to the caller.
  static std::shared_ptr<Node> Child(const std::shared_ptr<Node>& parent, const std::string& name, bool create,
                                     bool* created = nullptr) {
    std::string f = FoldKey(name);
    auto it = parent->children.find(f);
    if (it != parent->children.end()) return it->second;
    if (!create) return nullptr;
    auto node = std::make_shared<Node>();
    node->name = name;
    node->parent = parent.get();
    node->isVolatile = parent->isVolatile;
    parent->children[f] = node;
    if (created) *created = true;
    return node;
  }

 private:
  bool loaded_ = false;
  bool dirty_ = false;
  std::string path_;
  std::shared_ptr<Node> roots_[kRootCount];
  std::map<uintptr_t, std::shared_ptr<Node>> open_;
  uintptr_t next_ = 0x30000;
};

Registry& Reg() {
  // Allocated once and not destroyed, so the handler that runs at exit can still use it whatever
  // the order in which static objects go away.
  static Registry* r = new Registry;
  return *r;
}

// Runs `fn(registry, node)` on the key behind `key` with the registry locked; the error of a
// bad or deleted handle otherwise.
template <class Fn>
LONG WithKey(HKEY key, Fn fn) {
  Registry& r = Reg();
  // The lock stays held while fn runs and is not recursive, so fn must not call a Reg* function;
  // it uses Registry and Node directly.
  std::lock_guard<std::mutex> g(r.lock);
  LONG error = ERROR_SUCCESS;
  auto node = r.Resolve(key, &error);
  if (!node) return error;
  return fn(r, node);
}

// Copies a name with the length convention of the enumerations (characters, zero excluded).
LONG CopyName(const std::string& name, LPSTR out, LPDWORD length) {
  if (!length) return ERROR_INVALID_PARAMETER;
  // The zero needs room too: a name of 6 characters takes a length of at least 7 and reports 6
  // back.
  if (!out || name.size() >= *length) {
    return ERROR_MORE_DATA;
  }
  memcpy(out, name.c_str(), name.size() + 1);
  *length = (DWORD)name.size();
  return ERROR_SUCCESS;
}

// The type is reported even when the data does not fit. Null data with a size asks for the size
// alone: "ab" stored with its zero gives 3. Too small a buffer gets the needed size back and no
// partial data.
LONG CopyData(const Value& v, LPDWORD type, LPBYTE data, LPDWORD size) {
  if (type) *type = v.type;
  if (data) {
    if (!size) return ERROR_INVALID_PARAMETER;
    if (*size < v.data.size()) {
      *size = (DWORD)v.data.size();
      return ERROR_MORE_DATA;
    }
    memcpy(data, v.data.data(), v.data.size());
  }
  if (size) *size = (DWORD)v.data.size();
  return ERROR_SUCCESS;
}

}  // namespace

namespace {

// Adds without looking for an existing default value, so it is meant for a key that was just
// created.
void SetDefaultText(Node& node, const std::string& text) {
  node.values.push_back(Value{"", "", REG_SZ, text + std::string(1, '\0')});
}

// HKEY_CLASSES_ROOT answers a file extension that it does not hold from the desktop's
// associations: ".ext" names a class whose shell\open\command is the program's command.
// The keys are volatile: they are never written to the registry file.
void AddDesktopAssociation(const std::shared_ptr<Node>& classesRoot, const std::string& extension) {
  const std::string mimeType = qsys::DesktopMimeTypeOfExtension(extension);
  if (mimeType.empty()) return;
  // The slash in a MIME type does not split a key path, so "xdg.text/plain" is a single key
  // directly under the root.
  const std::string className = "xdg." + mimeType;
  auto ext = Registry::Child(classesRoot, extension, true);
  ext->isVolatile = true;
  SetDefaultText(*ext, className);
  // Several extensions can share one MIME type; the class is then already there and its command is
  // not looked up again.
  if (Registry::Child(classesRoot, className, false)) return;
  const std::string command = qsys::DesktopOpenCommandOfMimeType(mimeType);
  auto cls = Registry::Child(classesRoot, className, true);
  // Must be set before the subkeys are made, since Child copies the flag from the parent at
  // creation.
  cls->isVolatile = true;
  SetDefaultText(*cls, mimeType);
  if (command.empty()) return;
  auto open = Registry::Child(Registry::Child(cls, "shell", true), "open", true);
  SetDefaultText(*Registry::Child(open, "command", true), command);
}

}  // namespace

LONG RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = NULL;
  return WithKey(key, [&](Registry& r, std::shared_ptr<Node> node) -> LONG {
    const auto parts = SplitPath(subKey);
    // Applies only to the predefined handle itself and to a first component such as ".txt" that is
    // not held yet. If the desktop knows the extension, the walk below finds the keys just added;
    // if not, it fails as for any missing key.
    if (key == HKEY_CLASSES_ROOT && !parts.empty() && parts[0].size() > 1 && parts[0][0] == '.' &&
        !Registry::Child(node, parts[0], false))
      AddDesktopAssociation(node, parts[0]);
    for (const auto& part : parts) {
      node = Registry::Child(node, part, false);
      if (!node) return ERROR_FILE_NOT_FOUND;
    }
    *result = r.NewHandle(node);
    return ERROR_SUCCESS;
  });
}

LONG RegOpenKey(HKEY key, LPCSTR subKey, PHKEY result) {
  // No path means the same key. The result is the very handle passed in, not a new one, so a
  // single RegCloseKey ends both.
  if (result && (!subKey || !*subKey)) {
    *result = key;
    return WithKey(key, [](Registry&, std::shared_ptr<Node>) -> LONG { return ERROR_SUCCESS; });
  }
  return RegOpenKeyEx(key, subKey, 0, KEY_ALL_ACCESS, result);
}

LONG RegCreateKeyEx(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD options, REGSAM,
                    LPSECURITY_ATTRIBUTES, PHKEY result, LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = NULL;
  return WithKey(key, [&](Registry& r, std::shared_ptr<Node> node) -> LONG {
    bool created = false;
    // Creates whatever is missing along the path. With A present, "A\B\C" makes B and C, and the
    // disposition says created; had all three existed, it would say opened.
    for (const auto& part : SplitPath(subKey)) {
      bool made = false;
      node = Registry::Child(node, part, true, &made);
      if (made) {
        // Only components made here become volatile; existing ones keep their state. The flag
        // comes before Touch, which would otherwise mark the registry dirty for a key that is not
        // saved.
        if (options & REG_OPTION_VOLATILE) node->isVolatile = true;
        r.Touch(node.get());
        created = true;
      }
    }
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = r.NewHandle(node);
    return ERROR_SUCCESS;
  });
}

LONG RegCreateKey(HKEY key, LPCSTR subKey, PHKEY result) {
  return RegCreateKeyEx(key, subKey, 0, NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL, result, NULL);
}

LONG RegQueryValueEx(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  return WithKey(key, [&](Registry&, std::shared_ptr<Node> node) -> LONG {
    Value* v = node->FindValue(valueName);
    if (!v) return ERROR_FILE_NOT_FOUND;
    return CopyData(*v, type, data, dataSize);
  });
}

LONG RegSetValueEx(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
  if (!data && dataSize) return ERROR_INVALID_PARAMETER;
  return WithKey(key, [&](Registry& r, std::shared_ptr<Node> node) -> LONG {
    Value* v = node->FindValue(valueName);
    const std::string_view bytes(reinterpret_cast<const char*>(data), dataSize);
    if (v && v->type == type && v->data == bytes) {
      // The key is written to all the same; the file already holds the value, and a start
      // that notes the same value each time need not write the whole file again.
      node->lastWrite = Now();
      return ERROR_SUCCESS;
    }
    if (!v) {
      node->values.push_back(Value{valueName ? valueName : "", FoldKey(valueName ? valueName : ""), type, {}});
      // Taken after the push, which may have moved the values in memory.
      v = &node->values.back();
    }
    v->type = type;
    v->data.assign(bytes);
    r.Touch(node.get());
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteValue(HKEY key, LPCSTR valueName) {
  return WithKey(key, [&](Registry& r, std::shared_ptr<Node> node) -> LONG {
    Value* v = node->FindValue(valueName);
    if (!v) return ERROR_FILE_NOT_FOUND;
    // The pointer's distance from the start is the index to erase; the values behind it move up
    // and keep their order.
    node->values.erase(node->values.begin() + (v - node->values.data()));
    r.Touch(node.get());
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteKey(HKEY key, LPCSTR subKey) {
  return WithKey(key, [&](Registry& r, std::shared_ptr<Node> node) -> LONG {
    for (const auto& part : SplitPath(subKey)) {
      node = Registry::Child(node, part, false);
      if (!node) return ERROR_FILE_NOT_FOUND;
    }
    if (!node->parent) return ERROR_ACCESS_DENIED;  // a root key
    if (!node->children.empty()) return ERROR_ACCESS_DENIED;
    Node* parent = node->parent;
    // Other handles of this key now answer ERROR_KEY_DELETED, even if a key of the same name is
    // created later, because that one is a new node. The local pointer keeps this node alive after
    // the map lets go of it.
    node->deleted = true;
    parent->children.erase(FoldKey(node->name));
    r.Touch(parent);
    return ERROR_SUCCESS;
  });
}

LONG RegEnumKeyEx(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD, LPSTR keyClass,
                  LPDWORD classLength, PFILETIME lastWriteTime) {
  return WithKey(key, [&](Registry&, std::shared_ptr<Node> node) -> LONG {
    // The index is the current position among the sorted children, so deleting a key moves the
    // later ones down by one.
    if (index >= node->children.size()) return ERROR_NO_MORE_ITEMS;
    auto it = node->children.begin();
    std::advance(it, index);
    if (keyClass && classLength && *classLength) *keyClass = 0;
    if (classLength) *classLength = 0;
    if (lastWriteTime) *lastWriteTime = it->second->lastWrite;
    return CopyName(it->second->name, name, nameLength);
  });
}

LONG RegEnumKey(HKEY key, DWORD index, LPSTR name, DWORD nameLength) {
  // The length is a local copy here, so the caller does not learn the length of the name and
  // relies on its closing zero.
  return RegEnumKeyEx(key, index, name, &nameLength, NULL, NULL, NULL, NULL);
}

LONG RegEnumValue(HKEY key, DWORD index, LPSTR valueName, LPDWORD valueNameLength, LPDWORD,
                  LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  return WithKey(key, [&](Registry&, std::shared_ptr<Node> node) -> LONG {
    if (index >= node->values.size()) return ERROR_NO_MORE_ITEMS;
    const Value& v = node->values[index];
    LONG e = CopyName(v.name, valueName, valueNameLength);
    if (e != ERROR_SUCCESS) return e;
    return CopyData(v, type, data, dataSize);
  });
}

// The longest lengths match what the enumerations use: names without their zero, so a name buffer
// needs one more, and data in bytes as stored. Key classes are not kept and are reported as empty.
LONG RegQueryInfoKey(HKEY key, LPSTR keyClass, LPDWORD classLength, LPDWORD, LPDWORD subKeys,
                     LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values,
                     LPDWORD maxValueNameLength, LPDWORD maxValueLength, LPDWORD securityDescriptor,
                     PFILETIME lastWriteTime) {
  return WithKey(key, [&](Registry&, std::shared_ptr<Node> node) -> LONG {
    if (keyClass && classLength && *classLength) *keyClass = 0;
    if (classLength) *classLength = 0;
    DWORD maxKey = 0, maxName = 0, maxData = 0;
    for (const auto& kv : node->children) maxKey = std::max<DWORD>(maxKey, (DWORD)kv.second->name.size());
    for (const auto& v : node->values) {
      maxName = std::max<DWORD>(maxName, (DWORD)v.name.size());
      maxData = std::max<DWORD>(maxData, (DWORD)v.data.size());
    }
    if (subKeys) *subKeys = (DWORD)node->children.size();
    if (maxSubKeyLength) *maxSubKeyLength = maxKey;
    if (maxClassLength) *maxClassLength = 0;
    if (values) *values = (DWORD)node->values.size();
    if (maxValueNameLength) *maxValueNameLength = maxName;
    if (maxValueLength) *maxValueLength = maxData;
    if (securityDescriptor) *securityDescriptor = 0;
    if (lastWriteTime) *lastWriteTime = node->lastWrite;
    return ERROR_SUCCESS;
  });
}

LONG RegCloseKey(HKEY key) {
  // Predefined keys are not closed, and closing one does not write the file either. Changes made
  // directly through them wait for another handle's close, a RegFlushKey or the exit.
  for (const auto& root : kRoots)
    if (root.key == key) return ERROR_SUCCESS;
  Registry& r = Reg();
  std::lock_guard<std::mutex> g(r.lock);
  if (!r.Close(key)) return ERROR_INVALID_HANDLE;
  // Saves all pending changes, not only those below the closed key.
  r.Flush();
  return ERROR_SUCCESS;
}

LONG RegFlushKey(HKEY key) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> g(r.lock);
  LONG error = ERROR_SUCCESS;
  if (!r.Resolve(key, &error)) return error;
  r.Flush();
  return ERROR_SUCCESS;
}

void QRegistryReload() {
  Registry& r = Reg();
  std::lock_guard<std::mutex> g(r.lock);
  r.Reload();
}

// ---- The desktop's file associations (declared in DesktopAssociations.h) ----

namespace qsys {
namespace {

// Empty parts are dropped, so "a;b;" gives a and b.
std::vector<std::string> SplitXdgList(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, separator))
    if (!part.empty()) parts.push_back(part);
  return parts;
}

std::string XdgEnvOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  // A variable that is set but empty counts as unset.
  return value && *value ? std::string(value) : fallback;
}

std::string XdgUserHome() { return XdgEnvOr("HOME", "/"); }

// Data folders, the user's first.
std::vector<std::string> DataFolders() {
  std::vector<std::string> folders{XdgEnvOr("XDG_DATA_HOME", XdgUserHome() + "/.local/share")};
  for (const auto& f : SplitXdgList(XdgEnvOr("XDG_DATA_DIRS", "/usr/local/share:/usr/share"), ':')) folders.push_back(f);
  return folders;
}

// The mimeapps.list files in the order of precedence.
std::vector<std::string> MimeAppsLists() {
  std::vector<std::string> files{XdgEnvOr("XDG_CONFIG_HOME", XdgUserHome() + "/.config") + "/mimeapps.list"};
  for (const auto& f : SplitXdgList(XdgEnvOr("XDG_CONFIG_DIRS", "/etc/xdg"), ':')) files.push_back(f + "/mimeapps.list");
  for (const auto& f : DataFolders()) files.push_back(f + "/applications/mimeapps.list");
  return files;
}

// Carriage returns are trimmed as well, so files with CRLF line ends read the same.
std::string TrimDesktopLine(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// The first program of `mimeType` in a section of a key file.
std::string FirstProgramIn(const std::string& file, const std::string& section, const std::string& mimeType) {
  std::ifstream in(file);
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    line = TrimDesktopLine(line);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      // Every header decides anew, so entries of other sections do not count.
      inSection = line == "[" + section + "]";
      continue;
    }
    const size_t eq = line.find('=');
    if (!inSection || eq == std::string::npos || TrimDesktopLine(line.substr(0, eq)) != mimeType) continue;
    const auto programs = SplitXdgList(TrimDesktopLine(line.substr(eq + 1)), ';');
    // For "text/plain=a.desktop;b.desktop;" this gives a.desktop. An entry with an empty list does
    // not end the search.
    if (!programs.empty()) return programs.front();
  }
  return {};
}

// Goes through the data folders in order, so the user's copy of a desktop file comes before the
// system's. A copy without a command is passed over for the next folder. The command is returned
// as written, with field codes such as %f left in place.
std::string ExecOfDesktopFile(const std::string& desktopFile) {
  for (const auto& folder : DataFolders()) {
    std::ifstream in(folder + "/applications/" + desktopFile);
    if (!in) continue;
    std::string line;
    bool inEntry = false;
    while (std::getline(in, line)) {
      line = TrimDesktopLine(line);
      // A desktop file can have further sections with an Exec line of their own, such as extra
      // actions; only the main entry counts.
      if (!line.empty() && line[0] == '[') inEntry = line == "[Desktop Entry]";
      else if (inEntry && line.rfind("Exec=", 0) == 0) return TrimDesktopLine(line.substr(5));
    }
  }
  return {};
}

}  // namespace

std::string DesktopMimeTypeOfExtension(const std::string& extension) {
  std::string ext = extension;
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  if (ext.empty()) return {};
  // Just patterns of the plain form "*.ext" can match; folding both sides makes ".TXT" find
  // "*.txt".
  const std::string wanted = "*." + FoldCase(ext);
  int bestWeight = -1;
  std::string best;
  for (const auto& folder : DataFolders()) {
    std::ifstream in(folder + "/mime/globs2");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      // weight:type:pattern[:flags]
      const auto fields = SplitXdgList(TrimDesktopLine(line), ':');
      // A line "50:text/plain:*.txt" splits into weight 50, the type and the pattern; lines with
      // fewer than three fields are ignored.
      if (fields.size() < 3 || FoldCase(fields[2]) != wanted) continue;
      const int weight = std::atoi(fields[0].c_str());
      // The highest weight wins, and on a tie the earlier line. Starting at -1 lets a weight of 0
      // win too.
      if (weight > bestWeight) {
        bestWeight = weight;
        best = fields[1];
      }
    }
    // The first folder with a match decides, so a user's entry beats a system entry of higher
    // weight.
    if (!best.empty()) break;
  }
  return best;
}

std::string DesktopOpenCommandOfMimeType(const std::string& mimeType) {
  if (mimeType.empty()) return {};
  // The configured defaults come first. A default whose desktop file yields no command is skipped,
  // and the search goes on in the next list.
  for (const auto& file : MimeAppsLists()) {
    const std::string program = FirstProgramIn(file, "Default Applications", mimeType);
    if (!program.empty()) {
      const std::string exec = ExecOfDesktopFile(program);
      if (!exec.empty()) return exec;
    }
  }
  // Without a usable default, the first program registered for the type in a folder's cache is
  // taken.
  for (const auto& folder : DataFolders()) {
    const std::string program = FirstProgramIn(folder + "/applications/mimeinfo.cache", "MIME Cache", mimeType);
    if (!program.empty()) {
      const std::string exec = ExecOfDesktopFile(program);
      if (!exec.empty()) return exec;
    }
  }
  return {};
}

}  // namespace qsys
