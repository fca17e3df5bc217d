// Turns the two downloaded system-block files into the block folder's files: the catalogue
// block.def (a copy of the definition file, one section per category, one key per block
// with the value "first,count") and one <name>.blk per block (the magic 888, then the
// block's StockKeys taken from the 12-byte entries of the data file).
#pragma once

#include <atomic>

#include "platform/platform.h"

struct BlockConvertArgs {
  CString m_strDefinition;  // the downloaded INI file
  CString m_strData;        // the downloaded entry file
  CString m_strBlockFolder; // with a trailing backslash
  std::atomic<INT32> m_nStarted{0};
  HWND m_hNotify = nullptr; // told with m_nMessage (wParam 2, lParam 0) when done
  UINT m_nMessage = 0;
};

// The worker's body; 1 done, 0 when it ended early (logged).
UINT BlockConvertWorker(BlockConvertArgs* pArgs);
