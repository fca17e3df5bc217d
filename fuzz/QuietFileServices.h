// The received-file services of the fuzz targets that reach the received-file readers: the
// installs succeed without doing anything, formula imports fail, and no notice or prompt
// window opens.
#pragma once

#include "frames/comm/ReceivedFiles.h"

namespace fuzz {

class QuietFileServices : public CReceivedFileServices {
 public:
  BOOL InstallSystemBlocks(LPCSTR) override { return TRUE; }
  BOOL InstallFolderArchive(LPCSTR, UINT) override { return TRUE; }
  BOOL ImportFormulaFile(LPCSTR) override { return FALSE; }
  void ShowLatestNotice(const char*, int) override {}
  void ShowInfoPrompt(LPCSTR, LPCSTR) override {}
};

}  // namespace fuzz
