// Helpers shared by the info and side-file tests.
#pragma once

#include <string>

#include "core/base/Folders.h"
#include "core/securities/StockKey.h"
#include "tests/core/TestUtil.h"

inline std::string S(const CString& s) { return std::string(s.GetString()); }
// The system path of a file below the installation, from a path with forward slashes.
inline CString Sys(const std::string& rel) {
  CString p = GetAppDirectory() + rel.c_str();
  p.Replace('/', '\\');
  return p;
}
inline std::string Int(INT32 v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
// The 8 bytes of a security key.
inline std::string Key(WORD type, const char* code) {
  StockKey k;
  k.Set(type, code);
  return std::string(reinterpret_cast<const char*>(&k), 8);
}
