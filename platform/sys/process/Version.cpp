/*
 * Reads a module's version resource and answers queries on it. The resource is a tree of nodes
 * with UTF-16 texts, while callers expect GBK, so GetFileVersionInfo writes the raw resource into
 * the caller's block and appends a tail: a mark, a size, and the texts in GBK in the order Walk
 * meets them. VerQueryValue walks the same tree again, follows the path to a node, and returns
 * either the raw value or the text at the same place in the tail. Callers ask for the size, fetch
 * the block, then query it; the pointers handed out lie inside that block.
 */
#include "platform/sys/process/Version.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/res/Resource.h"
#include "platform/sys/process/LastError.h"
#include "platform/sys/process/Module.h"
#include "platform/sys/files/PathMap.h"

namespace {

const char kTailMagic[4] = {'Q', 'G', 'B', 'K'};

// Rounds up to a multiple of 4: 13 gives 16, and 16 stays.
size_t Align4(size_t v) { return (v + 3) & ~size_t(3); }

// Put together from single bytes, low byte first, so the address needs no alignment.
WORD Word(const BYTE* p) { return (WORD)(p[0] | p[1] << 8); }

// One node of the tree, read from `base` within `limit` bytes; false when malformed.
struct Node {
  // Positions are offsets from the base of the resource, not pointers.
  size_t at = 0, length = 0, valueAt = 0, valueBytes = 0, childrenAt = 0;
  WORD valueLength = 0, type = 0;
  std::u16string key;
};

// A node is three words (length, value length, type), a key ended by a zero, the value, then the
// children. Value and children start at multiples of 4 counted from `base`, so `base` must be the
// start of the whole resource, even for an inner node.
bool ReadNode(const BYTE* base, size_t limit, size_t at, Node& n) {
  if (at + 6 > limit) return false;
  n.at = at;
  n.length = Word(base + at);
  n.valueLength = Word(base + at + 2);
  n.type = Word(base + at + 4);
  if (n.length < 6 || at + n.length > limit) return false;
  size_t end = at + n.length;
  size_t p = at + 6;
  n.key.clear();
  for (;;) {
    // The key has to end inside the node; without this test a missing zero would send the loop
    // into the bytes that follow.
    if (p + 2 > end) return false;
    char16_t c = (char16_t)Word(base + p);
    p += 2;
    if (!c) break;
    n.key += c;
  }
  n.valueAt = Align4(p);
  // For type 1 the value length counts UTF-16 units, otherwise bytes: a length of 10 means 20
  // bytes of text or 10 of binary data.
  n.valueBytes = n.type == 1 ? (size_t)n.valueLength * 2 : n.valueLength;
  if (n.valueAt + n.valueBytes > end) {
    // A block without a value may end right after its key.
    if (n.valueBytes) return false;
    // Rounding up may have moved valueAt past the node; setting it to `end` keeps it in range and
    // leaves no room for children.
    n.valueAt = end;
  }
  n.childrenAt = std::min(end, Align4(n.valueAt + n.valueBytes));
  return true;
}

// The nodes of the tree in pre-order, each with its depth.
void Walk(const BYTE* base, size_t limit, size_t at, int depth, std::vector<std::pair<Node, int>>& out) {
  Node n;
  // The depth limit bounds the recursion on a deeply nested resource. A malformed node adds
  // nothing, and nodes collected before it stay.
  if (depth > 16 || !ReadNode(base, limit, at, n)) return;
  out.push_back({n, depth});
  size_t end = n.at + n.length;
  for (size_t c = n.childrenAt; c + 6 <= end;) {
    Node child;
    // Read here for its length, and limited to the parent's end so that a child cannot claim bytes
    // outside it. A malformed child ends the loop, since the start of the next one cannot be
    // known.
    if (!ReadNode(base, end, c, child)) break;
    Walk(base, end, c, depth + 1, out);
    // ReadNode accepts no length below 6, so this always moves forward.
    c = Align4(c + child.length);
  }
}

// Decides which nodes own a place in the tail. The writer and the reader must use the same test,
// or the count in VerQueryValue would point at the wrong text.
bool IsText(const Node& n) { return n.type == 1 && n.valueLength > 0; }

std::string TextOf(const BYTE* base, const Node& n) {
  std::u16string s;
  for (size_t i = 0; i + 2 <= n.valueBytes; i += 2) {
    char16_t c = (char16_t)Word(base + n.valueAt + i);
    // Stopping at the first zero means each text brings exactly one zero into the tail, the one
    // its caller adds.
    if (!c) break;
    s += c;
  }
  return QUtf16ToGbk(s);
}

// Ignores case for the letters A to Z only; any other unit must equal the byte's value.
bool KeyEquals(const std::u16string& key, const std::string& want) {
  if (key.size() != want.size()) return false;
  for (size_t i = 0; i < key.size(); ++i) {
    char16_t a = key[i];
    char b = want[i];
    if (a >= 'A' && a <= 'Z') a = char16_t(a + 32);
    if (b >= 'A' && b <= 'Z') b = char(b + 32);
    if (a != (char16_t)(unsigned char)b) return false;
  }
  return true;
}

// The version resource of the module named by `fileName`.
bool FindVersion(LPCSTR fileName, std::vector<BYTE>& out) {
  if (!fileName || !*fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  auto copy = [&](HINSTANCE inst) {
    const void* data = nullptr;
    DWORD size = 0;
    if (!QFindResourceData(inst, MAKEINTRESOURCE(1), RT_VERSION, &data, &size) || size < 6) return false;
    // The bytes are copied because the module may be released right after.
    out.assign(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size);
    return true;
  };
  std::string path = QMapPath(fileName);
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  bool found = false, exists = false;
  // The running program is asked through a NULL instance, a module already loaded through its
  // handle; only a file that is neither gets loaded, and released again, for this one question.
  if (n > 0 && path == std::string(self, (size_t)n)) {
    exists = true;
    found = copy(NULL);
  } else if (HMODULE loaded = GetModuleHandle(fileName)) {
    exists = true;
    found = copy(reinterpret_cast<HINSTANCE>(loaded));
  } else if (HMODULE h = LoadLibrary(fileName)) {
    exists = true;
    found = copy(reinterpret_cast<HINSTANCE>(h));
    FreeLibrary(h);
  }
  // `exists` tells a module without a version resource from one that could not be opened at all.
  if (!found) SetLastError(exists ? ERROR_RESOURCE_TYPE_NOT_FOUND : ERROR_FILE_NOT_FOUND);
  return found;
}

}  // namespace

// A 90-byte resource gives 92 + 8 + 90 = 190: the texts start at 100, after the mark at 92 and the
// size at 96.
DWORD GetFileVersionInfoSize(LPCSTR fileName, LPDWORD handle) {
  if (handle) *handle = 0;
  std::vector<BYTE> raw;
  if (!FindVersion(fileName, raw)) return 0;
  // The resource, the tail's mark and size, and room for every text in GBK (never longer than
  // its UTF-16 form).
  return (DWORD)(Align4(raw.size()) + 8 + raw.size());
}

BOOL GetFileVersionInfo(LPCSTR fileName, DWORD, DWORD length, LPVOID data) {
  std::vector<BYTE> raw;
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!FindVersion(fileName, raw)) return FALSE;
  BYTE* out = static_cast<BYTE*>(data);
  // The root's own length may be smaller than the resource when padding follows it. The tail's
  // place is worked out from this length, as VerQueryValue does from the root's first word.
  size_t rawSize = std::min<size_t>(raw.size(), Word(raw.data()));
  memcpy(out, raw.data(), std::min<size_t>(rawSize, length));
  if (length < rawSize) {
    // Cut short, as asked. The root then claims only the bytes that are there, so that
    // VerQueryValue never reads past the caller's block; what was cut is not found.
    if (length >= 2) {
      out[0] = (BYTE)(length & 0xFF);
      out[1] = (BYTE)(length >> 8);
    }
    return TRUE;
  }
  std::vector<std::pair<Node, int>> nodes;
  Walk(raw.data(), rawSize, 0, 0, nodes);
  std::string tail;
  for (const auto& [node, depth] : nodes)
    if (IsText(node)) tail += TextOf(raw.data(), node) + '\0';
  size_t at = Align4(rawSize);
  if (at + 8 + tail.size() > length) return TRUE;
  memset(out + rawSize, 0, at - rawSize);
  memcpy(out + at, kTailMagic, 4);
  DWORD size = (DWORD)tail.size();
  memcpy(out + at + 4, &size, 4);
  memcpy(out + at + 8, tail.data(), tail.size());
  return TRUE;
}

BOOL VerQueryValue(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length) {
  if (!block || !subBlock || !buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const BYTE* base = static_cast<const BYTE*>(block);
  size_t rawSize = Word(base);
  std::vector<std::pair<Node, int>> nodes;
  Walk(base, rawSize, 0, 0, nodes);
  if (nodes.empty()) return FALSE;
  // The path's parts, "\\" alone naming the root.
  std::vector<std::string> parts;
  std::string cur;
  // Both slashes separate, and empty parts are dropped: "\\" yields no parts and leaves `index` at
  // the root.
  for (const char* p = subBlock;; ++p) {
    if (*p == '\\' || *p == '/' || !*p) {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
      if (!*p) break;
    } else {
      cur += *p;
    }
  }
  size_t index = 0;  // into nodes
  int depth = 0;
  for (const auto& part : parts) {
    size_t found = nodes.size();
    // In pre-order a node's descendants follow it directly, so the first node no deeper than the
    // current one ends the search. Only those exactly one level down are compared.
    for (size_t i = index + 1; i < nodes.size() && nodes[i].second > depth; ++i)
      if (nodes[i].second == depth + 1 && KeyEquals(nodes[i].first.key, part)) {
        found = i;
        break;
      }
    if (found == nodes.size()) {
      SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
      return FALSE;
    }
    index = found;
    ++depth;
  }
  const Node& n = nodes[index].first;
  if (!IsText(n)) {
    // A node that only groups others has no value to hand out.
    if (n.valueBytes == 0) return FALSE;
    *buffer = const_cast<BYTE*>(base + n.valueAt);
    if (length) *length = (UINT)n.valueBytes;
    return TRUE;
  }
  // A text: its GBK copy in the tail, found by its place among the texts.
  size_t at = Align4(rawSize);
  if (memcmp(base + at, kTailMagic, 4) != 0) return FALSE;
  DWORD tailSize;
  memcpy(&tailSize, base + at + 4, 4);
  // With two texts ahead of the node, k is 2 and the loop below steps over two strings in the
  // tail.
  size_t k = 0;
  for (size_t i = 0; i < index; ++i)
    if (IsText(nodes[i].first)) ++k;
  const char* text = reinterpret_cast<const char*>(base + at + 8);
  const char* end = text + tailSize;
  for (; k > 0 && text < end; --k) text += strnlen(text, (size_t)(end - text)) + 1;
  if (text >= end) return FALSE;
  *buffer = const_cast<char*>(text);
  // The length counts the closing zero: "1.0" gives 4.
  if (length) *length = (UINT)strnlen(text, (size_t)(end - text)) + 1;
  return TRUE;
}
