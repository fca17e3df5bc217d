// The archive form of an analysis report's values per security (the block report's saved
// file holds one per block): any bytes are read as one value map.
#include <cstdint>

#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"
#include "platform/platform.h"
#include "platform/sys/files/MemFile.h"
#include "reports/quote/ReportCellValue.h"

QUELBO_FUZZ_TARGET(report_values)(const uint8_t* data, size_t size) {
  CMemFile file(const_cast<BYTE*>(data), UINT(size));
  CReportValueMap map;
  try {
    CArchive ar(&file, CArchive::load);
    map.Serialize(ar);
  } catch (CException* e) {
    e->Delete();
  }
  for (const CReportValueMap::Entry& e : map.Entries()) (void)ValueForSort(&map, e.id);
  return 0;
}
