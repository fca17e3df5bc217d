// What the report-table tests share: the temporary installation (with its settings folder),
// GBK texts from UTF-8.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/base/CodePage.h"
#include "platform/platform.h"
#include "tests/core/Installation.h"

inline std::string G(const std::string& utf8) { return QUtf8ToGbk(utf8); }

// Runs the messages waiting in the queue.
inline void Pump() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

class GridTableHome : public Installation {
 public:
  static void Remove(const std::string& rel) {
    std::error_code ec;
    std::filesystem::remove(Path(rel), ec);
  }
  void SetUp() override {
    Installation::SetUp();
    std::filesystem::create_directories(Path("Setting"));
  }
};
