// What the toolkit reads back of its own saving and of the skin folder: the first byte picks
// the reader (a bitmap saved into an archive, with or without its file header; the command
// profile's usage counts; the profile kept in the registry by the registry archiver, whose
// stored size the next four bytes replace; a skin picture read with its colour table); the
// rest is the stream or the file.
#include <cstdint>
#include <cstring>

#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"
#include "platform/platform.h"
#include "toolkit/bars/paint/TkDrawHelpers.h"
#include "toolkit/bars/paint/TkSkinBitmaps.h"
#include "toolkit/menus/commands/TkCommandItem.h"
#include "toolkit/menus/commands/TkCommandProfile.h"
#include "toolkit/menus/commands/TkRegistryArchiver.h"

namespace {

void ReadSavedBitmap(const fuzz::Input& in, bool bWithSize) {
  CMemFile file(const_cast<BYTE*>(in.data), static_cast<UINT>(in.size));
  HBITMAP hBitmap = nullptr;
  try {
    CArchive ar(&file, CArchive::load);
    SerializeBitmap(ar, &hBitmap, bWithSize ? static_cast<DWORD>(in.size) : 0);
  } catch (CException* e) {
    e->Delete();
  }
  if (hBitmap) ::DeleteObject(hBitmap);
}

// A profile of a few commands, as the main frame makes it.
void AddCommands(CTkCommandProfile& profile) {
  for (UINT id : {100u, 200u, 57600u}) {
    CTkCommandItem item;
    item.m_nCmdID = id;
    profile.AddCommand(item, false, nullptr);
  }
}

void ReadProfile(const fuzz::Input& in) {
  CTkCommandProfile profile("fuzz");
  AddCommands(profile);
  CMemFile file(const_cast<BYTE*>(in.data), static_cast<UINT>(in.size));
  try {
    CArchive ar(&file, CArchive::load);
    profile.Serialize(ar);
  } catch (CException* e) {
    e->Delete();
  }
}

void ReadRegistryProfile(fuzz::Input in) {
  DWORD dwSize = 0;
  for (int i = 0; i < 4; ++i) dwSize |= DWORD(in.Byte()) << (8 * i);
  CTkCommandProfile profile("fuzz");
  AddCommands(profile);
  const CString path = profile.GetRegistryPath("Fuzz", "Tool");
  {
    CMemFile stream(const_cast<BYTE*>(in.data), static_cast<UINT>(in.size));
    RegistryArchiveWrite(stream, path);
  }
  HKEY hKey = nullptr;
  if (::RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &hKey) == ERROR_SUCCESS) {
    ::RegSetValueEx(hKey, "data_size", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwSize), sizeof dwSize);
    ::RegCloseKey(hKey);
  }
  profile.PersistToRegistry("Fuzz", "Tool", false);
  RegDeleteKeyTree(HKEY_CURRENT_USER, "Software\\Fuzz");
}

void ReadSkinPicture(const fuzz::Input& in) {
  const std::string path = fuzz::WriteFile("Face/2/images/fuzz.bmp", in.data, in.size);
  CBitmap bitmap;
  CPalette palette;
  LoadBitmapFile(bitmap, GetSkinImagePath("fuzz.bmp", TKSKIN_DEFAULT), &palette);
}

}  // namespace

QUELBO_FUZZ_TARGET(toolkit_files)(const uint8_t* data, size_t size) {
  static const bool ready = (fuzz::Home(), true);
  (void)ready;
  fuzz::Input in{data, size};
  switch (in.Byte() % 5) {
    case 0: ReadSavedBitmap(in, false); break;
    case 1: ReadSavedBitmap(in, true); break;
    case 2: ReadProfile(in); break;
    case 3: ReadRegistryProfile(in); break;
    default: ReadSkinPicture(in); break;
  }
  return 0;
}
