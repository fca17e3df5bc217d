// The chart library's own files: the first byte picks the reader (a shortcut-key template read
// in place of the tables, the line studies drawn on a minute figure); the rest is the file.
#include <cstdint>

#include "chartlib/panes/KPMinuteFigure.h"
#include "chartlib/views/ShortcutKey.h"
#include "fuzz/FuzzUtil.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in{data, size};
  const int kind = in.Byte() % 2;
  const std::string path = fuzz::WriteFile("Setting/chart.dat", in.data, in.size);
  const CString file = CString(path.c_str());
  if (kind == 0) {
    LoadShortcutKeyTemplate(file, 1);
    ClearShortcutTables();
  } else {
    CKPMinuteFigure figure(CRect(0, 0, 400, 300));
    figure.SerializeDrawLines(file, FALSE);
  }
  return 0;
}
