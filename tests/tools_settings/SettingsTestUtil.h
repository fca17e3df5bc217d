// Shared by the display settings tests: a fresh settings folder and profile for each test, the
// display catalogue and the column catalogue, and message boxes answered by the test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/ModalAnswer.h"

class CPublicData;
extern CWinApp g_testApp;

class SettingsTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The text of an ini value of a settings file ("" when missing).
  static std::string IniValue(const char* file, const char* section, const char* key);
  static std::string ProfileValue(const char* section, const char* key);

  CPublicData* data = nullptr;
  ModalAnswer boxes{IDYES};  // the message boxes, answered Yes (or OK) unless a test says otherwise
  std::vector<std::string> Messages() const { return boxes.Texts(); }
};

// The index of the list item whose data is the value, -1 when none.
int FindItemData(CListBox& list, DWORD_PTR value);
