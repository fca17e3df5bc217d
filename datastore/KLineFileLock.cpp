/*
 * Serialises work on a file path within this process and replaces data files as a whole. A global
 * table maps each normalised path to an entry that one lock object holds at a time, and the table
 * is touched only under its mutex.
 */
#include "datastore/KLineFileLock.h"

#include <cctype>
#include <condition_variable>
#include <map>
#include <mutex>

#include "platform/platform.h"

namespace {

// Holders of a path wait on its entry; the entry goes when its last user leaves.
struct FileLockEntry {
  bool m_bHeld = false;
  // Counts the holder and the waiters, so the entry is not erased while a thread still waits on
  // it.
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
  // Waiting releases the table mutex, so other paths stay usable. The reference stays valid
  // because std::map does not move its elements.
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

BOOL ReplaceDataFile(const CString& strPath, const void* pData, size_t nLength) {
  // WriteFile takes a 32-bit length.
  if (strPath.IsEmpty() || nLength > 0xFFFFFFFFu) return FALSE;
  // The temporary file sits beside the target so that the rename stays on one file system.
  CString strTemp = strPath + ".new";
  HANDLE file = CreateFile(strTemp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  DWORD written = 0;
  BOOL ok = nLength == 0 || (WriteFile(file, pData, static_cast<DWORD>(nLength), &written, nullptr) &&
                             written == nLength);
  // The data is flushed before the rename gives it the real name.
  ok = ok && FlushFileBuffers(file);
  CloseHandle(file);
  if (ok) ok = MoveFileEx(strTemp, strPath, MOVEFILE_REPLACE_EXISTING);
  if (!ok) DeleteFile(strTemp);
  return ok;
}
