// The toolkit's saved bar layout: the stream a frame stores of its bars, read back without a
// frame to apply it to.
#include <cstdint>

#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"
#include "toolkit/bars/docking/TkFrameBarState.h"

QUELBO_FUZZ_TARGET(bar_layout)(const uint8_t* data, size_t size) {
  fuzz::Home();
  CMemFile file(const_cast<BYTE*>(data), static_cast<UINT>(size));
  CTkFrameBarState state(nullptr);
  try {
    CArchive ar(&file, CArchive::load);
    state.Serialize(ar);
  } catch (CException* e) {
    e->Delete();
  }
  return 0;
}
