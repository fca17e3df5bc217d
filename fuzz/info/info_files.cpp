// Info, memo, Hong Kong static and block files as they lie in the installation: the first byte
// picks the reader, the rest is the file. Info item files are read whole and searched for an
// item; an info data block is checked and filtered by dates and by words; a memo index is read
// as a security's; hkstatic.dat is indexed and each indexed code read back with its hand size;
// a block file is read as keys and as the securities of the list.
#include <cstdint>
#include <cstring>
#include <string>

#include "core/base/Folders.h"
#include "core/info/BlockFileReader.h"
#include "core/info/HKStaticData.h"
#include "core/info/InfoItemFile.h"
#include "core/info/MemoIndex.h"
#include "core/securities/StockKey.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"

namespace {

// The system path of a file below the installation, written from the input.
CString PutFile(const std::string& rel, const fuzz::Input& in) {
  fuzz::WriteFile(rel, in.data, in.size);
  CString path = GetAppDirectory() + rel.c_str();
  path.Replace('/', '\\');
  return path;
}

void ReadInfoItems(const fuzz::Input& in) {
  const CString path = PutFile("InfoData/fuzz.dat", in);
  int count = 0;
  delete[] LoadInfoItemFile(&count, path);
  InfoListEntry entry{};
  IsInfoItemInFile(&entry, path);
}

void ReadInfoBlock(const fuzz::Input& in) {
  int count = 0;
  const InfoListEntry* entries = CheckInfoDataHeader(in.data, static_cast<int>(in.size), &count);
  if (entries == nullptr) return;
  CPtrArray out;
  FilterInfoEntriesByDate(entries, count, out, 20000101, 20991231, nullptr, nullptr);
  out.RemoveAll();
  CStringArray words;
  words.Add("A");
  FilterInfoEntriesByKeywords(entries, count, out, words, nullptr, nullptr);
  CMapStringToPtr lines;
  LoadLineSet(reinterpret_cast<LPCSTR>(in.data), static_cast<int>(in.size), &lines);
}

void ReadMemo(const fuzz::Input& in) {
  StockKey key;
  key.Set(0x1101, "600000");
  PutFile("Memo/600000/600000.idx", in);
  CPtrArray records;
  ReadMemoIndex(&key, records);
  for (INT_PTR i = 0; i < records.GetSize(); ++i) delete static_cast<MemoIndexRecord*>(records[i]);
}

void ReadHKStatic(const fuzz::Input& in) {
  const CString path = PutFile("Setting/hkfuzz.dat", in);
  HKStaticData data;
  if (data.Load(path) != 1) return;
  // Every code the index names, as the quote pages ask for it.
  const size_t entries = in.size >= sizeof(HKStaticFileHeader) ? (in.size - sizeof(HKStaticFileHeader)) / 16 : 0;
  for (size_t i = 0; i < entries && i < 64; ++i) {
    StockKey key;
    memcpy(&key, in.data + sizeof(HKStaticFileHeader) + i * 16, sizeof key);
    int size = 0;
    data.Find(&key, &size);
    data.GetLotSize(&key);
  }
}

void ReadBlock(const fuzz::Input& in) {
  // Where the list's block files lie: below the installation folder.
  CString rel = GetBlockFilePath("fuzz").Mid(GetAppDirectory().GetLength());
  rel.Replace('\\', '/');
  PutFile(rel.GetString(), in);
  CByteArray keys;
  ReadBlockKeys(keys, "fuzz");
  CPtrArray records;
  ReadBlockStocks(&records, "fuzz");
}

}  // namespace

QUELBO_FUZZ_TARGET(info_files)(const uint8_t* data, size_t size) {
  static const bool ready = (fuzz::Home(), true);
  (void)ready;
  fuzz::Input in{data, size};
  switch (in.Byte() % 5) {
    case 0: ReadInfoItems(in); break;
    case 1: ReadInfoBlock(in); break;
    case 2: ReadMemo(in); break;
    case 3: ReadHKStatic(in); break;
    default: ReadBlock(in); break;
  }
  return 0;
}
