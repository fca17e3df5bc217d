// Helpers shared by the data-table tests.
#pragma once

#include <fstream>
#include <string>

#include "core/securities/StockKey.h"

// The bytes of a fixture file of tests/core_tables/data.
inline std::string Fixture(const char* name) {
  std::ifstream f(std::string(QUELBO_TEST_DATA) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

inline StockKey Key(WORD type, const char* code) {
  StockKey k;
  k.Set(type, code);
  return k;
}
