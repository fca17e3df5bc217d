// The process list in both of its ways, the activation of a process's window, the system
// error box and the write-data manager that stays stopped.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/startup/process/ProcessList.h"
#include "platform/sys/process/SystemMessage.h"

namespace {

// The entry of this process in a freshly read list, null when it is not there; the walk
// goes on to its end and must then stay there.
const CProcessEntry* FindOwnEntry(CProcessList& list, int* pnCount) {
  const CProcessEntry* pOwn = nullptr;
  int nCount = 0;
  while (CProcessEntry* pEntry = list.Next()) {
    ++nCount;
    if (pEntry->m_dwProcessId == ::GetCurrentProcessId()) pOwn = pEntry;
  }
  *pnCount = nCount;
  return pOwn;
}

std::string OwnProgramPath() {
  char szPath[MAX_PATH] = "";
  ::GetModuleFileName(nullptr, szPath, sizeof szPath);
  return szPath;
}

std::string ProgramFileName(const std::string& path) { return path.substr(path.find_last_of('\\') + 1); }

}  // namespace

TEST(ProcessList, FindsThisProcessByNameAndByPath) {
  const std::string path = OwnProgramPath();
  ASSERT_FALSE(path.empty());
  CToolhelpProcessList byName;
  CPsapiProcessList byPath;
  struct Case {
    CProcessList* list;
    std::string expected;
  } cases[] = {{&byName, ProgramFileName(path)}, {&byPath, path}};
  for (const Case& c : cases) {
    ASSERT_TRUE(c.list->Populate());
    int nCount = 0;
    const CProcessEntry* pOwn = FindOwnEntry(*c.list, &nCount);
    ASSERT_NE(pOwn, nullptr) << c.expected;
    EXPECT_EQ(std::string(pOwn->m_strName), c.expected);
    EXPECT_NE(pOwn->m_hProcess, nullptr) << "the entry holds a query handle";
    EXPECT_EQ(nCount, c.list->GetCount());
    EXPECT_EQ(c.list->Next(), nullptr) << "after the end";
    EXPECT_EQ(c.list->Next(), nullptr) << "and still after the end";
    // A new reading starts the walk again, without the old entries.
    ASSERT_TRUE(c.list->Populate());
    EXPECT_NE(c.list->Next(), nullptr);
    EXPECT_LE(c.list->GetCount(), nCount + 50);
  }
  // The program's own choice is the snapshot, which names the program file only.
  std::unique_ptr<CProcessList> pList(CreateProcessList());
  ASSERT_NE(pList, nullptr);
  ASSERT_TRUE(pList->Populate());
  int nCount = 0;
  const CProcessEntry* pOwn = FindOwnEntry(*pList, &nCount);
  ASSERT_NE(pOwn, nullptr);
  EXPECT_EQ(std::string(pOwn->m_strName), ProgramFileName(path));
}

TEST(ProcessWindowActivator, BringsTheFirstVisibleTitledWindowForward) {
  CProcessWindowActivator activator;
  const int nSelf = int(::GetCurrentProcessId());
  EXPECT_FALSE(activator.ActivateProcessWindow(0x7FFFFFF0)) << "a process without windows";

  HWND hUntitled = ::CreateWindow("STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  HWND hHidden = ::CreateWindow("STATIC", "hidden", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  HWND hOther = ::CreateWindow("STATIC", "other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  HWND hMain = ::CreateWindow("STATIC", "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                              nullptr, nullptr);
  ::ShowWindow(hMain, SW_MINIMIZE);
  ::SetForegroundWindow(hOther);
  // An untitled and a hidden window are passed over; the others are candidates.
  EXPECT_TRUE(activator.ActivateProcessWindow(nSelf));
  HWND hForeground = ::GetForegroundWindow();
  EXPECT_TRUE(hForeground == hMain || hForeground == hOther);
  EXPECT_NE(hForeground, hUntitled);
  EXPECT_NE(hForeground, hHidden);
  if (hForeground == hMain) {
    EXPECT_FALSE(::IsIconic(hMain)) << "restored";
  }
  for (HWND h : {hUntitled, hHidden, hOther, hMain}) ::DestroyWindow(h);
}

TEST(ProcessWindowActivator, SystemErrorTextNamesTheError) {
  EXPECT_EQ(std::string(CProcessWindowActivator::FormatSystemError(2, "Start failed")),
            "Start failed\r\nThe system cannot find the file specified.");
  EXPECT_EQ(std::string(CProcessWindowActivator::FormatSystemError(0x7ABCDEF, "Start failed")),
            "Start failed\r\nUnknown error.");
}

TEST(WriteDataManager, StaysStoppedAndStopsAtOnce) {
  CWriteDataManager& manager = GetWriteDataManager();
  EXPECT_EQ(&manager, &GetWriteDataManager());
  EXPECT_EQ(manager.GetRunState(), 0);
  manager.Stop();
  EXPECT_EQ(manager.GetRunState(), 0) << "a stopped worker is not asked to stop";
}
