// A packed finance statement file installed into the statements folder of the installation.
#include <cstdint>

#include "datastore/files/FinanceStatmentFile.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"

QUELBO_FUZZ_TARGET(finance_statement)(const uint8_t* data, size_t size) {
  const std::string path = fuzz::WriteFile("statements.pak", data, size);
  CFinanceStatmentFile file;
  CString text;
  file.InstallPackedFile(text, path.c_str(), nullptr, nullptr);
  file.CloseAll();
  return 0;
}
