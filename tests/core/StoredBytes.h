// The stored form of an object that serializes itself through an archive, and an object loaded
// back from such bytes.
#pragma once

#include <vector>

#include "platform/platform.h"
#include "platform/sys/files/Archive.h"
#include "platform/sys/files/MemFile.h"

template <class T>
std::vector<BYTE> Stored(T& object) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    object.Serialize(ar);
  }
  std::vector<BYTE> bytes((size_t)file.GetLength());
  file.SeekToBegin();
  file.Read(bytes.data(), (UINT)bytes.size());
  return bytes;
}

template <class T>
void LoadFrom(T& object, std::vector<BYTE> bytes) {
  CMemFile file(bytes.data(), (UINT)bytes.size());
  CArchive ar(&file, CArchive::load);
  object.Serialize(ar);
}
