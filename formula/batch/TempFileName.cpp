/*
 * Finds a free file name by testing numbered candidates against the file system, and writes bytes
 * as pairs of characters. The two halves are independent and keep no state between calls.
 */
#include "formula/batch/TempFileName.h"

#include <vector>

namespace {

const char kTempBase[] = "\xC1\xD9\xCA\xB1";  // 临时

// The colon and both slashes are refused, so a name with a folder or drive counts as unusable.
bool IsUnusable(const CString& name) { return name.IsEmpty() || name.FindOneOf("\\/:*\"<>|") >= 0; }

bool FileExists(const CString& name) { return GetFileAttributes(name) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

void SplitTempName(const CString& name, CString& base, CString& extension) {
  if (IsUnusable(name)) {
    base = kTempBase;
    extension = "tmp";
    return;
  }
  // The last dot decides: "a.b.txt" gives "a.b" and "txt".
  const int dot = name.ReverseFind('.');
  base = dot >= 0 ? name.Left(dot) : name;
  extension = dot >= 0 ? name.Mid(dot + 1) : CString();
}

CString MakeUniqueTempName(const CString& name) {
  CString candidate = IsUnusable(name) ? CString(kTempBase) + ".tmp" : name;
  if (!FileExists(candidate)) return candidate;
  CString base, extension;
  SplitTempName(candidate, base, extension);
  for (int i = 1;; ++i) {
    candidate.Format("%s%i.%s", static_cast<LPCSTR>(base), i, static_cast<LPCSTR>(extension));
    if (!FileExists(candidate)) return candidate;
  }
}

CString EncodeLetterPairs(const BYTE* bytes, int length) {
  CString text;
  if (!bytes || length <= 0) return text;
  std::string out;
  out.reserve(size_t(length) * 2);
  for (int i = 0; i < length; ++i) {
    // The sign matters: FE is read as -2, giving 63 and 65, the pair "?A". Encoded marked text
    // thus begins with "?A?A?A?A".
    const int b = static_cast<signed char>(bytes[i]);
    out += char(65 + b % 16);
    out += char(65 + b / 16);
  }
  text = out.c_str();
  return text;
}

CString EncodeMarkedText(const BYTE* bytes, int length) {
  std::vector<BYTE> marked(4, 0xFE);
  if (bytes && length > 0) marked.insert(marked.end(), bytes, bytes + length);
  return EncodeLetterPairs(marked.data(), int(marked.size()));
}
