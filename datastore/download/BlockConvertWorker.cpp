/*
 * Splits one downloaded data file into block files. The definition file lists block names by
 * category, each with a value "first,count" that selects a run of 12-byte entries in the data
 * file. The worker copies the definition as the catalogue block.def, loads all keys, then writes
 * one .blk file per block. A block that cannot be read or opened is logged and skipped, while a
 * failure of the input files ends the run with 0 and no notification.
 */
#include "datastore/download/BlockConvertWorker.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/securities/StockKey.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "core/info/BlockFileReader.h"

namespace {

const char kModule[] = "DOVAVIR";
const char kSource[] = ".\\BlockConvert";
constexpr int kEntrySize = 12;

void Log(int nLine, const CString& text) { WriteErrorLine(kModule, kSource, nLine, text); }

// A block name from the server becomes a file name: it must stay a plain name.
bool IsPlainBlockName(const CString& name) {
  return !name.IsEmpty() && name.FindOneOf("\\/:") < 0 && name.Find("..") < 0;
}

// The whole trimmed text must be a decimal number: " 12 " gives 12, while "12x" and a blank text
// are refused.
bool ParseNumber(const CString& text, long long& value) {
  CString t = text;
  t.Trim();
  if (t.IsEmpty()) return false;
  char* end = nullptr;
  value = strtoll(t, &end, 10);
  return end != nullptr && *end == 0;
}

}  // namespace

// pArgs is read again for the final notification, so it must stay valid until the worker returns.
UINT BlockConvertWorker(BlockConvertArgs* pArgs) {
  if (pArgs == nullptr) return 0;
  pArgs->m_nStarted = 1;
  const CString definition = pArgs->m_strDefinition;
  const CString data = pArgs->m_strData;
  CString folder = pArgs->m_strBlockFolder;
  if (!PathExists(definition) || !PathExists(data)) return 0;
  CreatePathFolders(folder, TRUE);
  CStringArray categories;
  if (!ReadIniSectionKeys(nullptr, categories, definition) || categories.GetSize() == 0) return 0;

  // No separator is added here or for the .blk paths, so the folder must end with one.
  const CString catalogue = folder + "block.def";
  try {
    // An existing catalogue is overwritten. Renamed blocks are later corrected in this copy only,
    // while names and values are still read from the untouched definition.
    if (!::CopyFile(definition, catalogue, FALSE)) {
      Log(115, "Copy File : " + definition + " to " + catalogue + " Fail...");
      return 0;
    }
  } catch (...) {
    Log(123, "Copy File Fail...");
    return 0;
  }

  try {
    std::vector<StockKey> keys;
    {
      CFile file;
      if (!file.Open(data, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) {
        Log(138, "Open File : " + data + " Fail ...");
        return 0;
      }
      const ULONGLONG length = file.GetLength();
      // Only whole entries are accepted: 36 bytes give 3 keys, 40 bytes are refused. An empty file
      // passes and gives no keys.
      if (length % kEntrySize != 0 || length > 0x7FFFFFFF) return 0;
      std::vector<BYTE> entries(static_cast<size_t>(length));
      if (length > 0 && file.Read(entries.data(), static_cast<UINT>(length)) != length) return 0;
      file.Close();
      keys.resize(static_cast<size_t>(length / kEntrySize));
      // The step is the file's entry size and the amount copied is the structure's size, so the
      // two need not be equal.
      for (size_t i = 0; i < keys.size(); ++i) memcpy(&keys[i], entries.data() + i * kEntrySize, sizeof(StockKey));
    }
    for (INT_PTR c = 0; c < categories.GetSize(); ++c) {
      const CString& category = categories[c];
      CStringArray names;
      if (!ReadIniSectionKeys(category, names, definition) || names.GetSize() == 0) continue;
      for (INT_PTR b = 0; b < names.GetSize(); ++b) {
        const CString& name = names[b];
        CString value;
        if (!ReadIniString(category, name, value, definition) || value.IsEmpty()) {
          Log(200, "Read blocks " + name + " fail...");
          continue;
        }
        CString fileName = name;
        // Windows allows no double quote in a file name.
        fileName.Replace('"', '\'');
        if (!IsPlainBlockName(fileName)) {
          Log(235, "Open file : " + fileName + " fail...");
          continue;
        }
        if (fileName != name) {
          // A null value removes the old key, so the catalogue lists the block under the name its
          // file really has.
          WritePrivateProfileString(category, name, nullptr, catalogue);
          WritePrivateProfileString(category, fileName, value, catalogue);
        }
        CString path;
        path.Format("%s%s.blk", static_cast<LPCSTR>(folder), static_cast<LPCSTR>(fileName));
        CFile out;
        if (!out.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite | CFile::typeBinary)) {
          Log(235, "Open file : " + path + " fail...");
          continue;
        }
        CStringArray parts;
        SplitString(value, ",", parts);
        long long first = 0, count = 0;
        // Any other value writes nothing, and the newly created file stays empty.
        if (parts.GetSize() == 2 && ParseNumber(parts[0], first) && ParseNumber(parts[1], count)) {
          const INT32 magic = BLOCK_FILE_MAGIC;
          out.Write(&magic, sizeof magic);
          // Only the entries that the data file holds are written.
          const long long size = static_cast<long long>(keys.size());
          // With 10 keys, "8,5" gives from 8 and to 10, so two keys are written; "-3,5" gives 0 to
          // 2. A range beyond the end leaves just the magic number.
          const long long from = std::clamp(first, 0LL, size);
          const long long to = std::clamp(first + std::max(count, 0LL), from, size);
          if (to > from)
            out.Write(keys.data() + from, static_cast<UINT>((to - from) * static_cast<long long>(sizeof(StockKey))));
        }
        out.Close();
      }
    }
  } catch (CFileException* e) {
    // MFC throws file exceptions as pointers, which the catcher has to release. Blocks written
    // before the failure stay on disk.
    e->Delete();
    Log(275, "Block data file read fail...");
    return 0;
  } catch (...) {
    Log(275, "Block data file read fail...");
    return 0;
  }
  // SendMessage returns only after the window has handled the notice, so the block files are
  // complete and the worker is still running at that time.
  if (pArgs->m_hNotify != nullptr && ::IsWindow(pArgs->m_hNotify))
    ::SendMessage(pArgs->m_hNotify, pArgs->m_nMessage, 2, 0);
  return 1;
}
