// The address space of the own process: regions and their allocations, reads that fail
// instead of faulting, the file behind a mapping; and the system's error texts.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/sys/process/KernelVersion.h"
#include "platform/sys/process/Memory.h"
#include "platform/sys/process/SystemMessage.h"

TEST(Memory, RegionsOfTheOwnAddressSpace) {
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  auto* pages = static_cast<char*>(mmap(nullptr, 3 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(pages, MAP_FAILED);
  ASSERT_EQ(mprotect(pages + page, page, PROT_READ), 0);
  MEMORY_BASIC_INFORMATION mbi;
  ASSERT_EQ(VirtualQuery(pages + page + 100, &mbi, sizeof mbi), sizeof mbi);
  EXPECT_EQ(mbi.BaseAddress, pages + page);
  EXPECT_EQ(mbi.RegionSize, page);
  EXPECT_EQ(mbi.State, DWORD(MEM_COMMIT));
  EXPECT_EQ(mbi.Type, DWORD(MEM_PRIVATE));
  EXPECT_EQ(mbi.Protect, DWORD(PAGE_READONLY));

  // Every region of a library answers its load address, which starts with the image's mark.
  char szProgram[MAX_PATH] = "";
  GetModuleFileName(nullptr, szProgram, sizeof szProgram);
  ASSERT_EQ(VirtualQuery(reinterpret_cast<LPCVOID>(&VirtualQuery), &mbi, sizeof mbi), sizeof mbi);
  EXPECT_EQ(mbi.Type, DWORD(MEM_IMAGE));
  char magic[4] = {};
  SIZE_T got = 0;
  EXPECT_TRUE(ReadProcessMemory(GetCurrentProcess(), mbi.AllocationBase, magic, 4, &got));
  EXPECT_EQ(memcmp(magic, "\x7f" "ELF", 4), 0);
  char szMapped[MAX_PATH] = "";
  ASSERT_GT(GetMappedFileName(GetCurrentProcess(), mbi.AllocationBase, szMapped, sizeof szMapped), 0u);
  EXPECT_NE(std::string(szMapped).find("platform"), std::string::npos) << szMapped;
  EXPECT_EQ(GetMappedFileName(GetCurrentProcess(), pages, szMapped, sizeof szMapped), 0u) << "no file";

  // A free gap below the first mapping.
  ASSERT_EQ(VirtualQuery(nullptr, &mbi, sizeof mbi), sizeof mbi);
  EXPECT_EQ(mbi.State, DWORD(MEM_FREE));
  EXPECT_GT(mbi.RegionSize, 0u);

  // A read across the end of readable memory gives what could be read, without a fault.
  ASSERT_EQ(mprotect(pages + 2 * page, page, PROT_NONE), 0);
  char buffer[8] = {};
  EXPECT_FALSE(ReadProcessMemory(GetCurrentProcess(), pages + 2 * page - 4, buffer, 8, &got));
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(GetLastError(), 299u);
  EXPECT_FALSE(ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<LPCVOID>(0x10), buffer, 1, &got));
  munmap(pages, 3 * page);
}

TEST(SystemMessage, TextsOfErrorCodes) {
  char text[256];
  EXPECT_EQ(FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, 5, 0, text,
                          sizeof text, nullptr),
            19u);
  EXPECT_STREQ(text, "Access is denied.\r\n");
  EXPECT_EQ(FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0x7ABCDEF, 0, text, sizeof text, nullptr), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_MR_MID_NOT_FOUND));
  EXPECT_EQ(FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 5, 0, text, 10, nullptr), 0u) << "too small";
  DWORD major = 0, minor = 0, build = 0;
  EXPECT_TRUE(QGetKernelVersion(&major, &minor, &build));
  EXPECT_GT(major, 0u);
}
