/*
 * Keeps the notes of one security in a folder of their own: an index of fixed-size records plus a
 * text file per note. The paths all derive from the key's group, so readers and writers agree on
 * the place. A caller loads the records into an array it owns, fetches a note's text on demand
 * through its creation time, and stores text and index separately. The state byte links these
 * steps: records marked new are left out of the index, yet their text files survive its cleanup.
 */
#include "info/service/MemoNotes.h"

#include <cstring>
#include <new>
#include <set>

#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/info/MemoIndex.h"

namespace {
const char kDefaultGroup[] = "default";

// The time a content file's name gives, or -1 for a name that is not a number.
long long MemoFileTime(const CString& strName) {
  const int nDot = strName.ReverseFind('.');
  const CString stem = nDot >= 0 ? strName.Left(nDot) : strName;
  if (stem.IsEmpty() || stem.GetLength() > 11) return -1;
  for (int i = 0; i < stem.GetLength(); ++i)
    if ((stem[i] < '0' || stem[i] > '9') && !(i == 0 && stem[i] == '-')) return -1;
  return atoll(stem);
}
}  // namespace

// A title of exactly 64 bytes fills the field with no terminator, so the length is bounded by the
// field size.
CString MemoNoteRecord::GetTitle() const { return CString(m_szTitle, int(strnlen(m_szTitle, sizeof m_szTitle))); }

void MemoNoteRecord::SetTitle(const CString& strTitle) {
  // Clearing first keeps the tail of a longer previous title out of the record, which is written
  // to disk whole.
  std::memset(m_szTitle, 0, sizeof m_szTitle);
  std::memcpy(m_szTitle, strTitle.GetString(), std::min<size_t>(strTitle.GetLength(), sizeof m_szTitle));
}

CString MemoGroupOf(const StockKey* pKey) {
  CString code = pKey ? pKey->GetCode() : CString();
  code.Trim();
  return code.IsEmpty() ? CString(kDefaultGroup) : code;
}

CString MemoFolderOf(const StockKey* pKey) { return GetPathOfType(PATH_MEMO) + MemoGroupOf(pKey) + "\\"; }

CString MemoIndexPathOf(const StockKey* pKey) { return MemoFolderOf(pKey) + MemoGroupOf(pKey) + ".idx"; }

CString MemoContentPathOf(const StockKey* pKey, const MemoNoteRecord& record) {
  CString name;
  name.Format("%d.cnt", int(record.m_lCreated));
  return MemoFolderOf(pKey) + name;
}

// Both the array and the disk are checked, because an unsaved note may have no file yet. With lNow
// 1000, a note at 1000 and an existing 1001.cnt, the result is 1002.
INT32 FreeMemoCreationTime(const StockKey* pKey, INT32 lNow, const CPtrArray& notes) {
  // Two notes made in one second would otherwise share a content file.
  for (INT32 lTime = lNow;; ++lTime) {
    bool used = false;
    for (INT_PTR i = 0; i < notes.GetSize() && !used; ++i)
      used = static_cast<const MemoNoteRecord*>(notes[i])->m_lCreated == lTime;
    MemoNoteRecord probe{};
    probe.m_lCreated = lTime;
    if (!used && !PathExists(MemoContentPathOf(pKey, probe))) return lTime;
  }
}

// The array must hold only heap-allocated records; any pointer to one kept elsewhere dangles
// afterwards.
void FreeMemoNotes(CPtrArray& notes) {
  for (INT_PTR i = 0; i < notes.GetSize(); ++i) delete static_cast<MemoNoteRecord*>(notes[i]);
  notes.RemoveAll();
}

int ReadMemoNotes(const StockKey* pKey, CPtrArray& notes) {
  FreeMemoNotes(notes);
  if (!PathExists(MemoFolderOf(pKey))) return 0;
  CFile file;
  // modeNoTruncate preserves an existing index; modeCreate alone would empty it.
  if (!file.Open(MemoIndexPathOf(pKey), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeRead |
                                            CFile::shareDenyNone | CFile::typeBinary))
    return 0;
  try {
    // Integer division drops an incomplete tail: 700 bytes give two records of 335, and the last
    // 30 bytes are ignored.
    const ULONGLONG count = file.GetLength() / sizeof(MemoNoteRecord);
    for (ULONGLONG i = 0; i < count; ++i) {
      auto* record = new (std::nothrow) MemoNoteRecord;
      if (!record) break;
      if (file.Read(record, sizeof *record) != sizeof *record) {
        delete record;
        break;
      }
      record->m_bState = MEMO_SAVED;
      notes.Add(record);
    }
  } catch (CException* e) {
    // Records added before a read error stay in the array and are counted.
    e->Delete();
  }
  return int(notes.GetSize());
}

CString ReadMemoContent(const StockKey* pKey, const MemoNoteRecord& record) {
  CString path = MemoContentPathOf(pKey, record);
  if (!PathExists(path) && MemoGroupOf(pKey) == kDefaultGroup) path = MemoFolderOf(pKey) + "default.cnt";
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) return CString();
  CString text;
  try {
    // At most 64 MB is read; a longer file is cut there.
    const UINT nLength = UINT(std::min<ULONGLONG>(file.GetLength(), 64u << 20));
    if (nLength > 0) {
      char* p = text.GetBuffer(int(nLength));
      const UINT nRead = file.Read(p, nLength);
      text.ReleaseBuffer(int(nRead));
    }
  } catch (CException* e) {
    e->Delete();
    text.Empty();
  }
  return text;
}

BOOL WriteMemoContent(const StockKey* pKey, const MemoNoteRecord& record, const CString& strText) {
  if (!CreatePathFolders(MemoFolderOf(pKey), TRUE)) return FALSE;
  CFile file;
  if (!file.Open(MemoContentPathOf(pKey, record), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) {
    WriteQuelboError("MemoNotes", __LINE__, "cannot write " + MemoContentPathOf(pKey, record));
    return FALSE;
  }
  try {
    file.Write(strText.GetString(), UINT(strText.GetLength()));
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  }
  return TRUE;
}

BOOL WriteMemoNotes(const StockKey* pKey, const CPtrArray& notes) {
  NoteMemoIndexWritten();  // the chart pages take the index again
  const CString folder = MemoFolderOf(pKey);
  const bool isDefault = MemoGroupOf(pKey) == kDefaultGroup;
  // Removing the folder takes the index and the text files together. The default group instead
  // goes on to write an empty index.
  if (notes.GetSize() == 0 && !isDefault) return PathExists(folder) ? DeleteDirectoryTree(folder) : TRUE;
  if (notes.GetSize() == 0 && !PathExists(folder)) return TRUE;
  if (!CreatePathFolders(folder, TRUE)) return FALSE;
  CFile file;
  if (!file.Open(MemoIndexPathOf(pKey), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) {
    WriteQuelboError("MemoNotes", __LINE__, "cannot write " + MemoIndexPathOf(pKey));
    return FALSE;
  }
  std::set<long long> kept;
  try {
    for (INT_PTR i = 0; i < notes.GetSize(); ++i) {
      auto* record = static_cast<MemoNoteRecord*>(notes[i]);
      kept.insert(record->m_lCreated);  // a new note keeps its file for when it is saved
      // Skipped records stay marked new in memory, so a later index write skips them too until
      // their state changes.
      if (record->m_bState == MEMO_NEW) continue;
      record->m_bState = MEMO_SAVED;
      file.Write(record, sizeof *record);
    }
  } catch (CException* e) {
    e->Delete();
    // Returning here skips the cleanup, so a failed index write deletes no text files.
    return FALSE;
  }
  file.Close();
  // Deleted notes leave no files behind.
  CFileFind find;
  for (BOOL more = find.FindFile(folder + "*.cnt"); more;) {
    // FindNextFile must run before the name is read; its result tells whether another file
    // follows, so the last match is still handled.
    more = find.FindNextFile();
    const long long lTime = MemoFileTime(find.GetFileName());
    if (lTime >= 0 && !kept.count(lTime)) ::DeleteFile(find.GetFilePath());
  }
  return TRUE;
}

CString MemoTitleFromText(const CString& strText) {
  CString line = strText;
  const int nBreak = line.FindOneOf("\r\n");
  if (nBreak >= 0) line = line.Left(nBreak);
  if (line.GetLength() <= 64) return line;
  int n = 0;
  while (n < 64) {
    // A byte from 0x81 up starts a two-byte character. After 63 single bytes such a pair would
    // reach 65, so the title ends at 63.
    const int step = (BYTE(line[n]) >= 0x81 && n + 1 < line.GetLength()) ? 2 : 1;
    if (n + step > 64) break;
    n += step;
  }
  return line.Left(n);
}
