// The running processes (for starting an outside program only when it does not run yet),
// bringing a process's window to the front, and the process-wide write-data manager.
#pragma once

#include "platform/platform.h"

// One running process: its id, its name or path, and a handle for querying it (query and
// memory-read access) while the entry lives.
class CProcessEntry {
 public:
  CProcessEntry(DWORD dwProcessId, LPCSTR pszName);
  virtual ~CProcessEntry();
  CProcessEntry(const CProcessEntry&) = delete;
  CProcessEntry& operator=(const CProcessEntry&) = delete;

  DWORD m_dwProcessId;
  CString m_strName;
  HANDLE m_hProcess = nullptr;
};

// An ordered list of entries read by Populate and walked by Next.
class CProcessList {
 public:
  CProcessList() = default;
  CProcessList(const CProcessList&) = delete;
  CProcessList& operator=(const CProcessList&) = delete;
  // Fills the list anew; the walk starts again at the first entry.
  virtual BOOL Populate() = 0;
  // The next entry, null after the last (until the next Populate).
  virtual CProcessEntry* Next();
  virtual ~CProcessList();

  int GetCount() const { return int(m_entries.GetSize()); }

 protected:
  void Clear();
  void Add(DWORD dwProcessId, LPCSTR pszName);

 private:
  CPtrArray m_entries;
  int m_nPosition = 0;
};

// The two ways of reading the list: the system's process snapshot (program file names without
// folder) and the process-status functions (full program paths; "" for a process that
// cannot be opened).
class CToolhelpProcessList : public CProcessList {
 public:
  BOOL Populate() override;
};
class CPsapiProcessList : public CProcessList {
 public:
  BOOL Populate() override;
};

// The process list of the system's process snapshot (program file names without folder) when
// it is available, else of the process-status functions (full paths); null when neither is.
CProcessList* CreateProcessList();

class CProcessWindowActivator {
 public:
  CProcessWindowActivator();
  virtual ~CProcessWindowActivator();
  // Brings the first visible, titled top-level window of the process to the front (restored
  // when minimised); FALSE when the process has none.
  BOOL ActivateProcessWindow(int nProcessId);
  // A message box with the stop icon: `text`, a line break and the system's text for `code`.
  virtual void ShowSystemError(int nCode, LPCSTR pszText);
  // The box's text: `text`, "\r\n" and the system's text for `code` without its line break,
  // "Unknown error." when the system has none.
  static CString FormatSystemError(int nCode, LPCSTR pszText);

 private:
  CString m_strSeparator = " \t";
  [[maybe_unused]] int m_nReserved[3] = {0, 0, 0};
  BOOL m_bComInitialised = FALSE;
};

// The write-data worker's owner: a queue of records and a run state (0 stopped, 1 running,
// -1 stop asked), each under a mutex of its own. Nothing in the program starts the worker, so
// it stays stopped; the shut-down still stops it.
class CWriteDataManager {
 public:
  CWriteDataManager();
  ~CWriteDataManager();
  CWriteDataManager(const CWriteDataManager&) = delete;
  CWriteDataManager& operator=(const CWriteDataManager&) = delete;
  // Asks a running worker to stop; returns at once when it is not running.
  void Stop();
  int GetRunState();

 private:
  HANDLE m_hQueueMutex;
  HANDLE m_hStateMutex;
  int m_nRunState = 0;
  CPtrArray m_queue;  // owned records (byte arrays)
};
CWriteDataManager& GetWriteDataManager();
