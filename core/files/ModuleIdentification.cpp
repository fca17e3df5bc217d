#include "core/files/ModuleIdentification.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// The marker, each byte one above its value: the scanner's own file must not carry the
// marker as it stands, or a scan of it would stop at this copy instead of its block.
constexpr char kShiftedMarker[] = "RvfmcpNpevmfJefoujgjdbujpo;9G4B.72E3.D5C8.1F:6.8B24";
static_assert(sizeof kShiftedMarker == MODULE_MARKER_LENGTH + 1);

// Copies the NUL-terminated text at `at` (bounded by `end`) into a field of `room` bytes when
// it is not empty; answers the address behind the text's NUL, or null at the end.
const BYTE* TakeText(const BYTE* at, const BYTE* end, char* field, size_t room) {
  if (!at || at >= end) return nullptr;
  const size_t length = strnlen(reinterpret_cast<const char*>(at), size_t(end - at));
  if (length) {
    const size_t n = length < room - 1 ? length : room - 1;
    std::memcpy(field, at, n);
    field[n] = '\0';
  }
  return at + length < end ? at + length + 1 : nullptr;
}

bool IsExecutable(LPCSTR path, LPCSTR name) {
  if (std::strstr(name, ".so")) return false;
  struct stat st {};
  return ::stat(QMapPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR);
}

// Reads every file that matches the pattern; `found` gets each identified file's name and
// scan buffer. FALSE when nothing matches.
BOOL ForEachIdentified(LPCSTR pattern, BOOL executablesOnly, const std::function<void(LPCSTR, const char*)>& found) {
  if (!pattern) return FALSE;
  WIN32_FIND_DATA data{};
  HANDLE find = ::FindFirstFile(pattern, &data);
  if (find == INVALID_HANDLE_VALUE) return FALSE;
  const CString text(pattern);
  const int slash = std::max(text.ReverseFind('\\'), text.ReverseFind('/'));
  const CString folder = text.Left(slash + 1);
  const CString marker = GetModuleMarker();
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const CString path = folder + data.cFileName;
    if (executablesOnly && !IsExecutable(path, data.cFileName)) continue;
    // A fresh buffer per file: a module without a description or version must not show
    // those of the module before it.
    char buffer[MODULE_SCAN_BUFFER_SIZE] = {};
    std::memcpy(buffer, marker.GetString(), MODULE_MARKER_LENGTH);
    if (ReadModuleIdentification(path, buffer)) found(data.cFileName, buffer);
  } while (::FindNextFile(find, &data));
  ::FindClose(find);
  return TRUE;
}

}  // namespace

CString GetModuleMarker() {
  CString marker;
  for (const char* p = kShiftedMarker; *p; ++p) marker += char(*p - 1);
  return marker;
}

const BYTE* FindBytes(const BYTE* pBuffer, size_t nLength, LPCSTR lpszText) {
  if (!pBuffer || !lpszText || !*lpszText) return nullptr;
  return static_cast<const BYTE*>(memmem(pBuffer, nLength, lpszText, std::strlen(lpszText)));
}

BOOL ReadModuleIdentification(LPCSTR lpszPath, char* pScanBuffer) {
  if (!lpszPath || !pScanBuffer || !pScanBuffer[0]) return FALSE;
  CFile file;
  if (!file.Open(lpszPath, CFile::modeRead | CFile::shareDenyNone)) return FALSE;
  char marker[MODULE_SCAN_DESCRIPTION] = {};
  std::strncpy(marker, pScanBuffer, sizeof marker - 1);
  const size_t markerLength = std::strlen(marker);
  // The file is read a block at a time, with the marker's length less one carried over, so
  // that a folder of large programs is scanned without holding any of them whole.
  constexpr size_t kBlock = size_t(1) << 20;
  constexpr size_t kTexts = 64 * 1024;  // room for the texts after the marker
  std::vector<BYTE> content(kBlock + kTexts + 1);
  size_t kept = 0;
  for (;;) {
    const size_t read = file.Read(content.data() + kept, UINT(kBlock));
    size_t have = kept + read;
    const BYTE* at = FindBytes(content.data(), have, marker);
    if (!at) {
      if (read == 0) return FALSE;
      kept = std::min(have, markerLength - 1);
      std::memmove(content.data(), content.data() + have - kept, kept);
      continue;
    }
    const size_t offset = size_t(at - content.data());
    have += file.Read(content.data() + have, UINT(std::min(kTexts, content.size() - 1 - have)));
    content[have] = 0;
    const BYTE* end = content.data() + have;
    at = content.data() + offset + markerLength;
    if (at < end && *at == 0) ++at;
    at = TakeText(at, end, pScanBuffer + MODULE_SCAN_DESCRIPTION, MODULE_SCAN_VERSION - MODULE_SCAN_DESCRIPTION);
    TakeText(at, end, pScanBuffer + MODULE_SCAN_VERSION, MODULE_SCAN_BUFFER_SIZE - MODULE_SCAN_VERSION);
    return TRUE;
  }
}

BOOL ScanModuleVersions(LPCSTR lpszPattern, CStringArray& list, int nMode, BOOL bExecutablesOnly) {
  return ForEachIdentified(lpszPattern, bExecutablesOnly, [&](LPCSTR name, const char* buffer) {
    CString entry;
    if (nMode == 1)
      entry.Format("%s(%s)\t%s", buffer + MODULE_SCAN_DESCRIPTION, name, buffer + MODULE_SCAN_VERSION);
    else
      entry = buffer + MODULE_SCAN_VERSION;
    list.Add(entry);
  });
}

BOOL CollectModuleVersions(LPCSTR lpszPattern, CPtrArray& list, BOOL bExecutablesOnly) {
  return ForEachIdentified(lpszPattern, bExecutablesOnly, [&](LPCSTR name, const char* buffer) {
    auto* record = new ModuleVersion;
    record->strFileName = name;
    std::memcpy(record->szVersion, buffer + MODULE_SCAN_VERSION, sizeof record->szVersion - 1);
    list.Add(record);
  });
}
