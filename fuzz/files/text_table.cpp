// Text tables: the payload of a server's table reply parsed into columns.
#include <cstdint>

#include "core/tables/TextTable.h"

#include "fuzz/FuzzTarget.h"

QUELBO_FUZZ_TARGET(text_table)(const uint8_t* data, size_t size) {
  CTextTableColumns columns;
  CString error;
  ParseTextTableReply(columns, data, size, error);
  return 0;
}
