/*
 * Saves and loads small archived objects behind a header of four words. Saving builds the whole
 * file image in memory, compares it with what the path holds, and only when they differ writes a
 * temporary file that CommitKeptFile puts in the target's place. Loading reads the header and then
 * runs the caller's function on the same archive. Exceptions thrown while archiving end here as
 * FALSE and a line in the run log.
 */
#include "platform/platform.h"
#include "core/files/ArchiveFileHeader.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/base/Paths.h"
#include "platform/sys/files/Archive.h"
#include "platform/sys/files/File.h"
#include "platform/sys/files/FileApi.h"
#include "platform/sys/files/MemFile.h"
#include "core/base/KeptFile.h"

void ArchiveFileHeader::Serialize(CArchive& ar) {
  // Both branches must name the words in the same order, since that order is the file format.
  if (ar.IsStoring())
    ar << word1 << word2 << word3 << word4;
  else
    ar >> word1 >> word2 >> word3 >> word4;
}

namespace {
void WriteArchiveError(int nLine, LPCSTR pszFormat, LPCSTR pszPath) {
  CString strText;
  strText.Format(pszFormat, pszPath);
  WriteRunLog(FormatErrorLine(MODULE_CHARTLIB, "ArchiveFileHeader.cpp", nLine, strText));
}

CString FolderOfArchive(const CString& strPath) {
  // ReverseFind gives -1 for a separator that is absent, so the larger index is the last separator
  // of either kind: "a\b/c.dat" gives "a\b/".
  const int n = std::max(strPath.ReverseFind('\\'), strPath.ReverseFind('/'));
  return n < 0 ? CString(".") : strPath.Left(n + 1);
}
}  // namespace

namespace {
// Whether the file holds exactly these bytes.
bool FileHolds(LPCSTR pszPath, const BYTE* pBytes, UINT nBytes) {
  CFile file;
  if (!file.Open(pszPath, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) return false;
  try {
    if (file.GetLength() != nBytes) return false;
    std::vector<BYTE> held(nBytes);
    return file.Read(held.data(), nBytes) == nBytes && std::equal(held.begin(), held.end(), pBytes);
  } catch (CException* e) {
    // A read error counts as a difference, so the save goes on and writes the file anew.
    e->Delete();
    return false;
  }
}
}  // namespace

BOOL SaveArchivedFile(LPCSTR pszPath, const ArchiveFileHeader& header, const ArchiveBody& store) {
  if (!pszPath || !*pszPath) return FALSE;
  // The file is made in memory first: one that holds these bytes already is left as it is (a
  // window saves its settings as it closes, most often unchanged), and a store that fails
  // leaves nothing behind.
  CMemFile memory;
  BOOL bMade = FALSE;
  try {
    CArchive ar(&memory, CArchive::store, 4096);
    // Serialize is not const because it also loads, so it needs a copy of the const header.
    ArchiveFileHeader copy = header;
    copy.Serialize(ar);
    if (store) store(ar);
    // Close pushes the last buffered bytes into the memory file; before it the length could fall
    // short.
    ar.Close();
    bMade = TRUE;
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  if (!bMade) {
    WriteArchiveError(__LINE__, "%s: not written; the file is unchanged", pszPath);
    return FALSE;
  }
  // The length is taken before Detach, which empties the memory file and leaves its buffer to be
  // freed here.
  const UINT nBytes = UINT(memory.GetLength());
  std::unique_ptr<BYTE, decltype(&std::free)> pBytes(memory.Detach(), &std::free);
  if (FileHolds(pszPath, pBytes.get(), nBytes)) return TRUE;
  // The new file lies beside the target: a rename within one folder replaces it in one step.
  char szTemp[MAX_PATH + 1] = {};
  // With 0 as its number GetTempFileName also creates the file, so each failure from here on has
  // to delete it.
  if (!::GetTempFileName(FolderOfArchive(pszPath), "qar", 0, szTemp)) {
    WriteArchiveError(__LINE__, "%s: no temporary file can be made beside it; the file is unchanged", pszPath);
    return FALSE;
  }
  CFile file;
  if (!file.Open(szTemp, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) {
    ::DeleteFile(szTemp);
    WriteArchiveError(__LINE__, "%s: the temporary file cannot be opened; the file is unchanged", pszPath);
    return FALSE;
  }
  BOOL bWritten = FALSE;
  try {
    if (nBytes) file.Write(pBytes.get(), nBytes);
    // Flush and Close stay inside the try block so that a late write error, such as a full disk,
    // is seen before the target is replaced.
    file.Flush();
    file.Close();
    bWritten = TRUE;
  } catch (CException* e) {
    e->Delete();
    // Abort closes without throwing, so no second exception can leave the handler.
    file.Abort();
  } catch (...) {
    file.Abort();
  }
  if (!bWritten || !CommitKeptFile(szTemp, pszPath)) {
    ::DeleteFile(szTemp);
    WriteArchiveError(__LINE__, "%s: not written; the file is unchanged", pszPath);
    return FALSE;
  }
  return TRUE;
}

BOOL LoadArchivedFile(LPCSTR pszPath, ArchiveFileHeader* pHeader, const ArchiveBody& load) {
  if (!pszPath || !*pszPath) return FALSE;
  CFile file;
  if (!file.Open(pszPath, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) return FALSE;
  try {
    CArchive ar(&file, CArchive::load, 4096);
    ArchiveFileHeader header;
    header.Serialize(ar);
    // The header is handed out before the body is read: load can already consult it, and it stays
    // changed even when load then fails.
    if (pHeader) *pHeader = header;
    if (load) load(ar);
    ar.Close();
    file.Close();
    return TRUE;
  } catch (CException* e) {
    e->Delete();
    file.Abort();
  } catch (...) {
    file.Abort();
  }
  // A damaged file stays for the user to repair or replace.
  WriteArchiveError(__LINE__, "%s: damaged, cannot be read; the file is kept", pszPath);
  return FALSE;
}
