#include "datastore/files/KLineFileLock.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>

#include "platform/platform.h"
#include "core/base/KeptFile.h"
#include "platform/sys/files/FileSystemSync.h"

namespace {

// Holders of a path wait on its entry; the entry goes when its last user leaves.
struct FileLockEntry {
  bool m_bHeld = false;
  int m_nUsers = 0;
  std::condition_variable m_Free;
};

std::mutex g_lockTableMutex;
std::map<std::string, FileLockEntry> g_lockTable;

std::string LockKeyOf(const CString& strPath) {
  std::string key(static_cast<LPCSTR>(strPath));
  for (char& c : key) {
    if (c == '/') c = '\\';
    else c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return key;
}

}  // namespace

CKLineFileLock::CKLineFileLock(const CString& strPath) : m_strKey(LockKeyOf(strPath)) {
  std::unique_lock<std::mutex> guard(g_lockTableMutex);
  FileLockEntry& entry = g_lockTable[m_strKey];
  ++entry.m_nUsers;
  entry.m_Free.wait(guard, [&entry] { return !entry.m_bHeld; });
  entry.m_bHeld = true;
}

CKLineFileLock::~CKLineFileLock() {
  std::lock_guard<std::mutex> guard(g_lockTableMutex);
  auto it = g_lockTable.find(m_strKey);
  if (it == g_lockTable.end()) return;
  it->second.m_bHeld = false;
  if (--it->second.m_nUsers == 0) g_lockTable.erase(it);
  else it->second.m_Free.notify_one();
}

namespace {

// The temporary file sits beside the target so that the rename stays on one file system.
CString TempPathOf(const CString& strPath) { return strPath + ".new"; }

// Writes the temporary file of `strPath` (not yet flushed); on failure it is removed.
BOOL WriteTempFile(const CString& strPath, const void* pData, size_t nLength) {
  if (strPath.IsEmpty() || nLength > 0xFFFFFFFFu) return FALSE;
  const CString strTemp = TempPathOf(strPath);
  HANDLE file = CreateFile(strTemp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  DWORD written = 0;
  BOOL ok = nLength == 0 || (WriteFile(file, pData, static_cast<DWORD>(nLength), &written, nullptr) &&
                             written == nLength);
  if (!CloseHandle(file)) ok = FALSE;
  if (!ok) DeleteFile(strTemp);
  return ok;
}

CString FolderOf(const CString& strPath) {
  const int slash = std::max(strPath.ReverseFind('\\'), strPath.ReverseFind('/'));
  return slash < 0 ? CString(".") : strPath.Left(slash + 1);
}

}  // namespace

BOOL ReplaceDataFile(const CString& strPath, const void* pData, size_t nLength) {
  if (!WriteTempFile(strPath, pData, nLength)) return FALSE;
  return CommitKeptFile(TempPathOf(strPath), strPath);
}

CDataFileBatch::~CDataFileBatch() { Clear(); }

BOOL CDataFileBatch::Add(const CString& strPath, const void* pData, size_t nLength) {
  if (m_bCommitted) Clear();
  std::string key = LockKeyOf(strPath);
  // A file already in the batch (two securities sharing a file) is written again under the
  // lock the batch holds: taking it a second time would wait for ever.
  auto same = std::find_if(m_entries.begin(), m_entries.end(),
                           [&key](const Entry& entry) { return entry.m_strKey == key; });
  if (same != m_entries.end()) {
    m_nLastIndex = static_cast<int>(same - m_entries.begin());
    // A failed write removes the temporary file: the entry stays, so that the indexes do
    // not move, but its file is left as it was.
    same->m_bFailed = !WriteTempFile(same->m_strPath, pData, nLength);
    return !same->m_bFailed;
  }
  auto lock = std::make_unique<CKLineFileLock>(strPath);
  if (!WriteTempFile(strPath, pData, nLength)) return FALSE;
  m_entries.push_back(Entry{strPath, std::move(key), std::move(lock), false, false});
  m_nLastIndex = static_cast<int>(m_entries.size()) - 1;
  return TRUE;
}

BOOL CDataFileBatch::Commit() {
  if (m_bCommitted) return FALSE;
  m_bCommitted = true;
  // Every temporary file is on disk before the first rename, so that no rename can
  // outrun its data.
  std::vector<std::string> temps;
  temps.reserve(m_entries.size());
  for (const Entry& entry : m_entries)
    if (!entry.m_bFailed) temps.emplace_back(static_cast<LPCSTR>(TempPathOf(entry.m_strPath)));
  BOOL all = temps.empty() || QSyncFileSystems(temps);
  const bool flushed = all != FALSE;
  std::set<std::string> folders;
  for (Entry& entry : m_entries) {
    entry.m_bReplaced = flushed && !entry.m_bFailed && MoveFileEx(TempPathOf(entry.m_strPath), entry.m_strPath, MOVEFILE_REPLACE_EXISTING);
    if (!entry.m_bReplaced) {
      all = FALSE;
      if (!entry.m_bFailed) DeleteFile(TempPathOf(entry.m_strPath));
    } else {
      folders.insert(static_cast<LPCSTR>(FolderOf(entry.m_strPath)));
    }
  }
  for (const std::string& folder : folders)
    if (!QFlushFolder(folder.c_str())) all = FALSE;
  // The outcomes stay readable; the locks go now.
  for (Entry& entry : m_entries) entry.m_pLock.reset();
  return all;
}

void CDataFileBatch::Clear() {
  if (!m_bCommitted)
    for (const Entry& entry : m_entries) DeleteFile(TempPathOf(entry.m_strPath));
  m_entries.clear();
  m_bCommitted = false;
  m_nLastIndex = -1;
}
