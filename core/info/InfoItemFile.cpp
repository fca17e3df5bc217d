/*
 * Reads, filters and extends files of info items. A search runs from SearchInfoFiles into the
 * recursive SearchFolder, which loads each matching list file, has CheckInfoDataHeader locate its
 * entries, picks some with one of the three filters and hands them to a single CInfoItemAppender
 * that writes the result file. Filters return pointers into the loaded bytes, so these must
 * outlive the matches. Items count as the same by ItemIdentity wherever duplicates are checked.
 */
#include "core/info/InfoItemFile.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/base/Folders.h"
#include "core/info/FileBytes.h"
#include "core/info/InfoProvider.h"
#include "core/base/Paths.h"

namespace {
const int kEntrySize = sizeof(InfoListEntry);
const int kRecordSize = sizeof(InfoItemRecord);
const int kInfoHeaderSize = 16;

// Value 3 stops both the folder walk and a running filter; value 4 counts only where bAbortToo is
// set, so the current file is still filtered to its end before the walk stops. Relaxed order is
// enough because the flag guards no other data.
BOOL Cancelled(const std::atomic<int>* pCancel, bool bAbortToo) {
  if (!pCancel) return FALSE;
  const int v = pCancel->load(std::memory_order_relaxed);
  return v == INFO_SEARCH_CANCEL || (bAbortToo && v == INFO_SEARCH_ABORT);
}

// What makes two entries one item: the 8 bytes of date and id, and the title in any case.
std::string ItemIdentity(const InfoListEntry& e) {
  // Date and id are adjacent in the packed entry (bytes 3 to 10), so one 8-byte copy takes both.
  // The explicit length keeps zero bytes, and the fixed width keeps the title from blending into
  // them.
  const BYTE* head = reinterpret_cast<const BYTE*>(&e) + offsetof(InfoListEntry, m_lDate);
  return std::string(reinterpret_cast<const char*>(head), 8) + LowerGbkText(e.GetTitle()).GetString();
}

// Appends records to a local info file, skipping items it already holds. The file is read
// once, so that a search that finds thousands of items does not re-read it for each.
class CInfoItemAppender {
 public:
  BOOL Open(LPCSTR pszPath) {
    if (!pszPath || !*pszPath) return FALSE;
    // modeNoTruncate keeps the records of an existing file; a missing file is created.
    if (!m_file.Open(pszPath, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite |
                                  CFile::shareDenyNone | CFile::typeBinary))
      return FALSE;
    try {
      const ULONGLONG length = m_file.GetLength();
      const ULONGLONG count = length / kRecordSize;
      InfoItemRecord record;
      for (ULONGLONG i = 0; i < count; ++i) {
        if (m_file.Read(&record, kRecordSize) != (UINT)kRecordSize) break;
        m_items.insert(ItemIdentity(record.m_entry));
      }
      // Append writes at the current position, so the file has to be left at its end.
      m_file.SeekToEnd();
    } catch (CException* e) {
      e->Delete();
      m_file.Close();
      return FALSE;
    }
    return TRUE;
  }
  BOOL Append(const InfoListEntry& entry, const BYTE* pValue, LPCSTR psz1, LPCSTR psz2, LPCSTR psz3, LPCSTR psz4) {
    // The set holds the items read by Open and those added since, so an item found in two list
    // files is written once.
    if (!m_items.insert(ItemIdentity(entry)).second) return FALSE;
    InfoItemRecord record{};
    record.m_entry = entry;
    if (pValue) std::memcpy(record.m_value, pValue, sizeof record.m_value);
    const CString key = JoinInfoKeyFields(psz1, psz2, psz3, psz4);
    // At most 255 bytes are copied into the zeroed field, so a 300-byte key is cut and still ends
    // in a zero.
    std::memcpy(record.m_szKey, key.GetString(), std::min<size_t>(key.GetLength(), sizeof record.m_szKey - 1));
    try {
      m_file.Write(&record, kRecordSize);
    } catch (CException* e) {
      e->Delete();
      return FALSE;
    }
    return TRUE;
  }

 private:
  CFile m_file;
  std::unordered_set<std::string> m_items;
};

struct InfoSearchTarget {
  CString extension;
  CString listName;  // empty: every list file of the extension
  int nMatch = INFO_MATCH_TITLE;
};

int SearchFolder(const CString& folder, const CStringArray& keywords, INT32 lFrom, INT32 lTo, LPCSTR psz2,
                 LPCSTR psz3, LPCSTR psz4, CInfoItemAppender& result, const InfoSearchTarget& target, HWND hProgress,
                 const std::atomic<int>* pCancel) {
  int appended = 0;
  CFileFind find;
  BOOL more = find.FindFile(folder + "*.*");
  while (more && !Cancelled(pCancel, true)) {
    // FindNextFile has to run before the file's details can be asked for. It returns FALSE on the
    // last file, which the rest of the loop body still handles.
    more = find.FindNextFile();
    // Following "." or ".." would make the recursion endless.
    if (find.IsDots()) continue;
    const CString path = find.GetFilePath();
    if (find.IsDirectory()) {
      appended += SearchFolder(path + "\\", keywords, lFrom, lTo, psz2, psz3, psz4, result, target, hProgress,
                               pCancel);
      continue;
    }
    const CString name = find.GetFileName();
    const int dot = name.ReverseFind('.');
    const CString stem = dot < 0 ? name : name.Left(dot);
    const CString extension = dot < 0 ? CString() : name.Mid(dot + 1);
    // Extension "dat" alone takes any name with that extension; list name "a" alone takes "a" with
    // any extension or none; with both set, both must match.
    if (target.listName.IsEmpty() || !target.extension.IsEmpty()) {
      if (dot < 0 || extension.CompareNoCase(target.extension) != 0) continue;
    }
    if (!target.listName.IsEmpty() && stem.CompareNoCase(target.listName) != 0) continue;
    if (hProgress) ::SetWindowText(hProgress, path);
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) continue;
    int count = 0;
    const InfoListEntry* entries =
        CheckInfoDataHeader(reinterpret_cast<const BYTE*>(bytes.data()), (int)bytes.size(), &count);
    if (!entries || count <= 0) continue;
    CPtrArray matches;
    // Keywords take precedence: when there are some, the date range is not looked at.
    if (keywords.GetSize() > 0 && target.nMatch == INFO_MATCH_AUTHOR)
      FilterInfoEntriesByAuthor(entries, count, matches, keywords, pCancel);
    else if (keywords.GetSize() > 0)
      FilterInfoEntriesByKeywords(entries, count, matches, keywords, hProgress, pCancel);
    else
      FilterInfoEntriesByDate(entries, count, matches, lFrom, lTo, hProgress, pCancel);
    // Matches collected before a cancel are still written. Items that Append refuses as duplicates
    // are not counted.
    for (INT_PTR i = 0; i < matches.GetSize(); ++i)
      if (result.Append(*static_cast<const InfoListEntry*>(matches[i]), nullptr, INFO_KEY_FEATURED, psz2, psz3, psz4))
        ++appended;
  }
  return appended;
}
}  // namespace

const InfoListEntry* CheckInfoDataHeader(const BYTE* pBlock, int nLength, int* pCount) {
  if (pCount) *pCount = 0;
  if (!pBlock || nLength <= 0) return nullptr;
  static const char* const kTags[] = {"kpinfo", "MORIVANT", "NewsSend"};
  for (const char* tag : kTags) {
    const int n = (int)std::strlen(tag);
    if (nLength >= n && std::memcmp(pBlock, tag, n) == 0) {
      // A tagged block is settled here and does not fall through: 528 bytes hold (528 - 16) / 256
      // = 2 entries, but 512 bytes are refused, although the untagged test below would read them
      // as two entries.
      if (nLength < kInfoHeaderSize || (nLength - kInfoHeaderSize) % kEntrySize != 0) return nullptr;
      if (pCount) *pCount = (nLength - kInfoHeaderSize) / kEntrySize;
      return reinterpret_cast<const InfoListEntry*>(pBlock + kInfoHeaderSize);
    }
  }
  // Without a tag the length decides: 528 leaves 16, so a header is skipped; 512 leaves 0, so
  // entries start at once; 600 leaves 88 and is refused.
  if (nLength % kEntrySize == kInfoHeaderSize) {
    if (pCount) *pCount = (nLength - kInfoHeaderSize) / kEntrySize;
    return reinterpret_cast<const InfoListEntry*>(pBlock + kInfoHeaderSize);
  }
  if (nLength % kEntrySize == 0) {
    if (pCount) *pCount = nLength / kEntrySize;
    return reinterpret_cast<const InfoListEntry*>(pBlock);
  }
  return nullptr;
}

InfoItemRecord* LoadInfoItemFile(int* pCount, LPCSTR pszPath) {
  if (pCount) *pCount = 0;
  if (!pszPath || !*pszPath) return nullptr;
  CFile file;
  if (!file.Open(pszPath, CFile::modeReadWrite | CFile::shareDenyNone | CFile::typeBinary)) return nullptr;
  try {
    const ULONGLONG length = file.GetLength();
    if (length == 0) {
      // The open handle does not share deletion, so it must be closed before Remove can work.
      file.Close();
      try {
        CFile::Remove(pszPath);
      } catch (CException* e) {
        e->Delete();
      }
      return nullptr;
    }
    if (length % kRecordSize != 0 || length > 0x7FFFFFFF) return nullptr;
    const int count = (int)(length / kRecordSize);
    std::unique_ptr<InfoItemRecord[]> records(new (std::nothrow) InfoItemRecord[count]);
    if (!records || file.Read(records.get(), (UINT)length) != (UINT)length) return nullptr;
    if (pCount) *pCount = count;
    // Ownership passes to the caller only after a complete read; on earlier exits the array is
    // freed here.
    return records.release();
  } catch (CException* e) {
    e->Delete();
    return nullptr;
  }
}

BOOL RemoveOrEmptyFile(LPCSTR pszPath, BOOL bRemove) {
  if (!pszPath || !*pszPath) return FALSE;
  if (bRemove) {
    if (::DeleteFile(pszPath)) return TRUE;
    CString text;
    text.Format("%sCann't Remove!", pszPath);
    WriteCoreError("qevanysistextdata", 899, text);
    return FALSE;  // the file is still there: the caller must not take it as gone
  }
  // Opening with modeCreate alone already cuts the file to zero length, so nothing is written. A
  // missing file is created empty and also gives TRUE.
  CFile file;
  if (!file.Open(pszPath, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyNone | CFile::typeBinary))
    return FALSE;
  return TRUE;
}

BOOL IsInfoItemInFile(const InfoListEntry* pEntry, LPCSTR pszPath) {
  if (!pEntry) return FALSE;
  std::string bytes;
  if (!pszPath || !*pszPath || !ReadFileBytes(pszPath, bytes)) return FALSE;
  const std::string identity = ItemIdentity(*pEntry);
  // The division drops an incomplete record at the end of the file.
  const int count = (int)(bytes.size() / kRecordSize);
  for (int i = 0; i < count; ++i) {
    InfoItemRecord record;
    std::memcpy(&record, bytes.data() + (size_t)i * kRecordSize, kRecordSize);
    if (ItemIdentity(record.m_entry) == identity) return TRUE;
  }
  return FALSE;
}

// Each call opens and reads the whole file again to find duplicates. FALSE can mean a failed open
// or write as well as an item already present.
BOOL AppendInfoItemToFile(const InfoListEntry* pEntry, const BYTE* pValue, LPCSTR psz1, LPCSTR psz2, LPCSTR psz3,
                          LPCSTR psz4, LPCSTR pszPath) {
  if (!pEntry) return FALSE;
  CInfoItemAppender file;
  return file.Open(pszPath) && file.Append(*pEntry, pValue, psz1, psz2, psz3, psz4);
}

int FilterInfoEntriesByDate(const InfoListEntry* pEntries, int nCount, CPtrArray& out, INT32 lFrom, INT32 lTo,
                            HWND, const std::atomic<int>* pCancel) {
  // This return comes before `out` is cleared, here and in the other two filters, so the list
  // keeps its old content when the arguments are refused. Both limits are inclusive: 10 to 20
  // keeps 10 and 20.
  if (!pEntries || nCount <= 0 || (lFrom == 0 && lTo == 0)) return 0;
  out.RemoveAll();
  for (int i = 0; i < nCount && !Cancelled(pCancel, false); ++i)
    if (pEntries[i].m_lDate >= lFrom && pEntries[i].m_lDate <= lTo)
      out.Add(const_cast<InfoListEntry*>(&pEntries[i]));
  return (int)out.GetSize();
}

int FilterInfoEntriesByKeywords(const InfoListEntry* pEntries, int nCount, CPtrArray& out,
                                const CStringArray& keywords, HWND, const std::atomic<int>* pCancel) {
  if (!pEntries || nCount <= 0 || keywords.GetSize() == 0) return 0;
  out.RemoveAll();
  std::vector<std::string_view> words;
  // The views borrow the keywords' own buffers, so no string is copied per title; `keywords` must
  // stay unchanged during the loop.
  for (INT_PTR k = 0; k < keywords.GetSize(); ++k) words.emplace_back(keywords[k].GetString(), keywords[k].GetLength());
  for (int i = 0; i < nCount && !Cancelled(pCancel, false); ++i) {
    const char* text = pEntries[i].m_szTitle;
    const std::string_view title(text, strnlen(text, sizeof pEntries[i].m_szTitle));
    BOOL all = TRUE;
    // Each keyword must occur, in exact case; the first one missing ends the test.
    for (size_t k = 0; k < words.size() && all; ++k) all = title.find(words[k]) != std::string_view::npos;
    if (all) out.Add(const_cast<InfoListEntry*>(&pEntries[i]));
  }
  return (int)out.GetSize();
}

int FilterInfoEntriesByAuthor(const InfoListEntry* pEntries, int nCount, CPtrArray& out,
                              const CStringArray& keywords, const std::atomic<int>* pCancel) {
  if (!pEntries || nCount <= 0 || keywords.GetSize() == 0) return 0;
  out.RemoveAll();
  for (int i = 0; i < nCount && !Cancelled(pCancel, false); ++i) {
    const CString author = pEntries[i].GetAuthor();
    BOOL all = TRUE;
    // Find gives a position, so 0 is a hit at the very start and only a negative result is a miss.
    for (INT_PTR k = 0; k < keywords.GetSize() && all; ++k) all = author.Find(keywords[k]) >= 0;
    if (all) out.Add(const_cast<InfoListEntry*>(&pEntries[i]));
  }
  return (int)out.GetSize();
}

int SearchInfoFiles(LPCSTR pszFolder, const CStringArray& keywords, INT32 lFrom, INT32 lTo, LPCSTR psz2, LPCSTR psz3,
                    LPCSTR psz4, LPCSTR pszResultFile, LPCSTR pszExtension, HWND hProgress,
                    const std::atomic<int>* pCancel, int nMatch, LPCSTR pszListName) {
  // With neither keywords nor dates there is nothing to select; leaving here also avoids creating
  // the result file.
  if (Cancelled(pCancel, true) || (keywords.GetSize() == 0 && lFrom == 0 && lTo == 0)) return 0;
  if (!pszFolder || !*pszFolder || !PathExists(pszFolder)) return 0;
  CString folder(pszFolder);
  // SearchFolder appends "*.*" directly, so the folder must end in one backslash: "C:/info//"
  // becomes "C:\info\".
  folder.Replace('/', '\\');
  folder.TrimRight('\\');
  folder += "\\";
  CInfoItemAppender result;
  // One appender serves the entire tree, so duplicates are caught across folders.
  if (!result.Open(pszResultFile)) return 0;
  InfoSearchTarget target;
  target.extension = pszExtension ? pszExtension : "";
  target.listName = pszListName ? pszListName : "";
  target.nMatch = nMatch;
  return SearchFolder(folder, keywords, lFrom, lTo, psz2, psz3, psz4, result, target, hProgress, pCancel);
}

int LoadLineSet(LPCSTR pszText, int nLength, CMapStringToPtr* pMap) {
  if (!pszText || nLength <= 0 || !pMap) return 0;
  // The map is emptied only after the arguments pass, so a result of 0 leaves its old keys in
  // place.
  pMap->RemoveAll();
  CStringArray lines;
  // The text ends at its first zero byte or at nLength, whichever comes first. "a\r\nb\r\na"
  // leaves the keys a and b, and the result is still 130, not a line count.
  SplitString(CString(pszText, (int)strnlen(pszText, (size_t)nLength)), "\r\n", lines);
  for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
    if (lines[i].IsEmpty()) continue;
    void* existing = nullptr;
    if (!pMap->Lookup(lines[i], existing)) pMap->SetAt(lines[i], nullptr);
  }
  return 130;
}
