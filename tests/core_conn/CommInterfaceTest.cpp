/*
 * Checks the wrapper around the communication library in three situations: no library, a library
 * lacking the status export, and two wrappers at once. Calls with nothing to reach give fixed
 * answers; the others go through to the library, whose recorded state or error text shows what
 * arrived.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/connections/CommInterface.h"
#include "lib/FakeCommState.h"
#include "platform/platform.h"

namespace {

TEST(CommInterface, MissingLibraryAnswersZeroAndStatusMinusOne) {
  CCommInterface binding("NoSuchCommLibrary.dll");
  EXPECT_FALSE(binding.IsLoaded());
  QevConnectBlock block{};
  char text[16] = {};
  EXPECT_EQ(0, binding.CommInit("x.ini", &block));
  EXPECT_EQ(0, binding.Connect(&block));
  EXPECT_EQ(0, binding.IsConnect(&block));
  EXPECT_EQ(0, binding.Disconnect(&block));
  EXPECT_EQ(0, binding.SendData(&block, text, 4));
  EXPECT_EQ(0, binding.SendFile(&block, 0));
  EXPECT_EQ(0, binding.GetLastError(text, sizeof text));
  EXPECT_EQ(0, binding.SetCommOptions(nullptr, "", nullptr, 2, &block));
  binding.SetControlColor(1, nullptr);
  // The one query here whose fallback is not 0.
  EXPECT_EQ(-1, binding.GetConnectStatus(&block, 0));
}

TEST(CommInterface, LibraryWithoutStatusExportStillWorks) {
  CCommInterface binding("CommoraNoStatus.dll");
  ASSERT_TRUE(binding.IsLoaded());
  // Loading the same name again yields the module already in the process, so this is the state the
  // binding's calls change.
  auto state = reinterpret_cast<FakeCommState* (*)()>(
      GetProcAddress(LoadLibrary("CommoraNoStatus.dll"), "FakeCommGetState"))();
  QEVHANDLE handle = nullptr;
  QevConnectBlock block{};
  // Connect stores the new connection's handle through this slot; the two status queries below
  // take that handle, not the block.
  block.handleSlot = &handle;
  EXPECT_EQ(1, binding.CommInit("x.ini", &block));
  EXPECT_EQ(1, binding.Connect(&block));
  ASSERT_NE(nullptr, handle);
  EXPECT_EQ(1, binding.IsConnect(handle));
  EXPECT_EQ(-1, binding.GetConnectStatus(handle, 0));
  binding.SetControlColor(7, nullptr);
  EXPECT_EQ(7, state->colourKind);
  // The caller's arguments reach the export unchanged.
  EXPECT_EQ(1, binding.SetCommOptions(nullptr, "caption", reinterpret_cast<HWND>(0x1234), 5, &block));
  EXPECT_STREQ("caption", state->optionCaption);
  EXPECT_EQ(5, state->optionFlags);
  EXPECT_EQ(reinterpret_cast<HWND>(0x1234), state->optionWindow);
  EXPECT_EQ(&block, state->optionBlock);
}

TEST(CommInterface, EachObjectHoldsItsOwnLoad) {
  auto first = std::make_unique<CCommInterface>();
  auto second = std::make_unique<CCommInterface>();
  ASSERT_TRUE(first->IsLoaded() && second->IsLoaded());
  // Gives up the first load only; were it shared, the calls below would no longer reach the
  // library.
  first.reset();
  // The second still reaches the library: an unknown handle is refused with its error text.
  EXPECT_EQ(1, second->CommInit(nullptr, nullptr));
  // The address of a local serves as a handle the library never gave out.
  int bogus = 0;
  EXPECT_EQ(0, second->IsConnect(&bogus));
  char text[64] = {};
  EXPECT_EQ(1, second->GetLastError(text, sizeof text));
  EXPECT_STREQ("\xB7\xC7\xB7\xA8\xB5\xC4\xCD\xA8\xD1\xB6\xBE\xE4\xB1\xFA", text);  // 非法的通讯句柄
  EXPECT_EQ(-1, second->GetConnectStatus(&bogus, 0));
}

}  // namespace
