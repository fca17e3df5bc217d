// Files an installation takes from outside, by the first byte: a bitmap file as pictures are
// loaded, a program file whose main icon is exported, a file scanned for the module
// identification block, and a data file or archive offered to the data installation (by its
// extension: .dad, .vkr or .zip), whose reader is made and dropped again.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/base/Folders.h"
#include "core/files/DibFile.h"
#include "core/files/ModuleIdentification.h"
#include "core/files/ProgramIcon.h"
#include "datastore/download/InstallDataJob.h"
#include "datastore/local/LocalDataReader.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"

namespace {

// The system path of a file below the installation, written from the input.
CString PutInput(const std::string& rel, const fuzz::Input& in) {
  fuzz::WriteFile(rel, in.data, in.size);
  CString path = GetAppDirectory() + rel.c_str();
  path.Replace('/', '\\');
  return path;
}

void OfferToInstallation(const CString& path) {
  int kind = 0;
  delete ClassifyDataSource(path, kind, nullptr);
  CStringArray list, folders;
  kind = 0;
  ClassifyDataSource(path, kind, &list, &folders);
  std::error_code ec;
  for (INT_PTR i = 0; i < folders.GetSize(); ++i) {
    CString folder = folders[i];
    folder.Replace('\\', '/');
    std::filesystem::remove_all(folder.GetString(), ec);
  }
}

}  // namespace

QUELBO_FUZZ_TARGET(install_files)(const uint8_t* data, size_t size) {
  static const bool ready = (fuzz::Home(), true);
  (void)ready;
  fuzz::Input in{data, size};
  switch (in.Byte() % 6) {
    case 0: {
      CBitmap bitmap;
      CPalette palette;
      LoadBitmapFile(&bitmap, PutInput("Pic/fuzz.bmp", in), &palette);
      break;
    }
    case 1: ExportProgramIconFrom(PutInput("fuzz.exe", in), GetAppDirectory() + "Pic\\fuzz.ico"); break;
    case 2: {
      char buffer[MODULE_SCAN_BUFFER_SIZE] = {};
      const CString marker = GetModuleMarker();
      std::strncpy(buffer, marker, MODULE_SCAN_DESCRIPTION - 1);
      ReadModuleIdentification(PutInput("fuzz.so", in), buffer);
      break;
    }
    case 3: OfferToInstallation(PutInput("Import/fuzz.dad", in)); break;
    case 4: OfferToInstallation(PutInput("Import/fuzz.vkr", in)); break;
    default: OfferToInstallation(PutInput("Import/fuzz.zip", in)); break;
  }
  return 0;
}
