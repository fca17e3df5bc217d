/*
 * Keeps visited addresses in a text file, one tab-separated line per row: three decimal times, the
 * address and the title. Changes take the process-wide lock, load the rows, alter them in memory
 * and write the whole file back, while ClearHistory writes an empty set without reading.
 * Enumeration takes the lock only to load its own copy of the rows, which CEnumStatUrl then hands
 * out without touching the file.
 */
#include "platform/sys/shell/UrlHistory.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/base/SysTime.h"
#include "platform/sys/files/AtomicFile.h"
#include "platform/sys/shell/ShellFolders.h"

namespace {

// Must be held from ReadRows through WriteRows; otherwise two adds could start from the same rows
// and the later write would drop the other's change.
std::mutex& HistoryLock() {
  static std::mutex lock;
  return lock;
}

std::string HistoryFile() {
  char folder[MAX_PATH] = {};
  // The empty name makes ReadRows return no rows and WriteRows fail, so an add ends in E_FAIL.
  if (!SHGetSpecialFolderPath(nullptr, folder, CSIDL_APPDATA, TRUE)) return std::string();
  return std::string(folder) + "/UrlHistory.txt";
}

// Tabs and line ends would break the row apart.
std::string Clean(LPCSTR text) {
  std::string s = text ? text : "";
  for (char& c : s)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return s;
}

std::vector<STATURL> ReadRows(const std::string& file) {
  std::vector<STATURL> rows;
  FILE* f = file.empty() ? nullptr : std::fopen(file.c_str(), "rb");
  if (!f) return rows;
  std::string line;
  // The end of the file also ends a row, so a last line without a line feed is still read.
  for (int c = 0; c != EOF;) {
    c = std::fgetc(f);
    if (c != '\n' && c != EOF) {
      line += char(c);
      continue;
    }
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      parts.push_back(line.substr(start, tab - start));
    parts.push_back(line.substr(start));
    line.clear();
    // Also drops the empty line that follows the final line feed.
    if (parts.size() < 5) continue;
    STATURL row;
    row.ftLastVisited = QUInt64ToFileTime(std::strtoull(parts[0].c_str(), nullptr, 10));
    row.ftLastUpdated = QUInt64ToFileTime(std::strtoull(parts[1].c_str(), nullptr, 10));
    row.ftExpires = QUInt64ToFileTime(std::strtoull(parts[2].c_str(), nullptr, 10));
    row.pwcsUrl = parts[3].c_str();
    row.pwcsTitle = parts[4].c_str();
    if (!row.pwcsUrl.IsEmpty()) rows.push_back(row);
  }
  std::fclose(f);
  return rows;
}

BOOL WriteRows(const std::string& file, const std::vector<STATURL>& rows) {
  if (file.empty()) return FALSE;
  std::string text;
  // Three 64-bit numbers of up to 20 digits, three tabs and the terminator need at most 64 bytes.
  char line[80];
  for (const STATURL& row : rows) {
    std::snprintf(line, sizeof line, "%llu\t%llu\t%llu\t", static_cast<unsigned long long>(QFileTimeToUInt64(row.ftLastVisited)),
                  static_cast<unsigned long long>(QFileTimeToUInt64(row.ftLastUpdated)),
                  static_cast<unsigned long long>(QFileTimeToUInt64(row.ftExpires)));
    text += line;
    text += Clean(row.pwcsUrl) + '\t' + Clean(row.pwcsTitle) + '\n';
  }
  // Replaced whole and on the disk before the rename: a power loss keeps one history or the other.
  return qsys::WriteFileAtomically(file, text) ? TRUE : FALSE;
}

}  // namespace

// Asking for 3 with 2 rows left fetches 2 and gives S_FALSE; a null array fetches none.
HRESULT CEnumStatUrl::Next(ULONG celt, STATURL* rgelt, ULONG* pceltFetched) {
  ULONG n = 0;
  while (n < celt && rgelt && m_nNext < m_Rows.size()) rgelt[n++] = m_Rows[m_nNext++];
  if (pceltFetched) *pceltFetched = n;
  return n == celt ? S_OK : S_FALSE;
}

HRESULT CUrlHistory::AddUrl(LPCSTR pszUrl, LPCSTR pszTitle, DWORD dwFlags) {
  // Cleaned before the search, so the address is compared in the form in which it is stored.
  const CString strUrl = Clean(pszUrl).c_str();
  if (strUrl.IsEmpty() || strUrl.Left(6).CompareNoCase("about:") == 0) return S_FALSE;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const ULONGLONG kDay = 864000000000ULL;  // 100-nanosecond units
  std::lock_guard<std::mutex> guard(HistoryLock());
  const std::string file = HistoryFile();
  std::vector<STATURL> rows = ReadRows(file);
  STATURL* pRow = nullptr;
  // AddRow may have stored an address more than once; the last match is the one renewed.
  for (STATURL& row : rows)
    if (row.pwcsUrl.CompareNoCase(strUrl) == 0) pRow = &row;
  if (!pRow) {
    rows.emplace_back();
    // Taken after the row is added, since growing the vector can move its elements.
    pRow = &rows.back();
    pRow->pwcsUrl = strUrl;
  }
  if (pszTitle && *pszTitle) pRow->pwcsTitle = Clean(pszTitle).c_str();
  pRow->ftLastVisited = pRow->ftLastUpdated = now;
  pRow->ftExpires = QUInt64ToFileTime(QFileTimeToUInt64(now) + 20 * kDay);
  pRow->dwFlags = dwFlags;
  return WriteRows(file, rows) ? S_OK : E_FAIL;
}

// Appends without looking for the same address, unlike AddUrl.
HRESULT CUrlHistory::AddRow(const STATURL& row) {
  std::lock_guard<std::mutex> guard(HistoryLock());
  const std::string file = HistoryFile();
  std::vector<STATURL> rows = ReadRows(file);
  rows.push_back(row);
  return WriteRows(file, rows) ? S_OK : E_FAIL;
}

HRESULT CUrlHistory::EnumUrls(std::unique_ptr<CEnumStatUrl>* ppEnum) {
  if (!ppEnum) return E_POINTER;
  std::lock_guard<std::mutex> guard(HistoryLock());
  *ppEnum = std::make_unique<CEnumStatUrl>(ReadRows(HistoryFile()));
  return S_OK;
}

HRESULT CUrlHistory::ClearHistory() {
  std::lock_guard<std::mutex> guard(HistoryLock());
  return WriteRows(HistoryFile(), {}) ? S_OK : E_FAIL;
}
