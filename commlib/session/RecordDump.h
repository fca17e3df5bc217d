// The dump of received records for diagnosis ("CommData.dat"): per entry a text header
// "R: <date>-<time> : <length> :", the record (whole, or its first 13 bytes), then eight
// 0xFF bytes. The file is made anew at a transport's first entry; a file left by an
// earlier transport is kept as "<name>.bak" instead of being erased.
#pragma once

#include <cstdio>
#include <string>

#include "platform/base/WinTypes.h"

class CRecordDump {
 public:
  ~CRecordDump();

  // 0 off; 2 whole records; 1, 3 and 4 the first 13 bytes; 5 and above nothing.
  void SetMode(int mode) { m_mode = mode; }
  int Mode() const { return m_mode; }
  // The file name; empty means "CommData.dat" (relative names from the current folder).
  void SetFileName(const std::string& name) { m_name = name; }

  void DumpRecord(char direction, const BYTE* record, size_t length);
  void CloseFile();

  static constexpr size_t kHeadBytes = 13;

 private:
  int m_mode = 0;
  std::string m_name;
  std::FILE* m_file = nullptr;
  bool m_openFailed = false;
};
