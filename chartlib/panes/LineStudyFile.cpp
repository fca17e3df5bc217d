// The ".dawline" file of a figure's studies: a 16-byte header {0, format, 0, 0}, the number of
// studies and one entry per study. A new file is written whole beside the old one and then
// takes its place, so that a failed write never leaves a cut file behind.
#include "platform/platform.h"

#include <algorithm>

#include "chartlib/panes/KPMinuteFigure.h"
#include "chartlib/panes/LineStudyBase.h"
#include "core/base/Paths.h"
#include "platform/sys/files/Archive.h"
#include "platform/sys/files/File.h"
#include "platform/sys/files/FileApi.h"
#include "core/base/KeptFile.h"

namespace {
void WriteStudyFileError(int nLine, const CString& text) {
  WriteRunLog(FormatErrorLine(MODULE_CHARTLIB, "LineStudyFile.cpp", nLine, text));
}

CString FolderOf(const CString& path) {
  const int n = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
  return n < 0 ? CString(".") : path.Left(n + 1);
}

int SaveStudyFile(CKPMinuteFigure* pFigure, const CString& path) {
  auto fail = [&](int nLine, const CString& temp) {
    if (!temp.IsEmpty()) ::DeleteFile(temp);
    CString text;
    text.Format("\xB1\xA3\xB4\xE6\xBB\xAD\xCF\xDF\xCE\xC4\xBC\xFE\x25\x73\xCA\xA7\xB0\xDC\xA3\xAC\xD4\xAD\xCE\xC4\xBC\xFE\xCE\xB4\xB8\xC4\xB6\xAF\xA1\xA3", path.GetString());  // 保存画线文件%s失败，原文件未改动。
    WriteStudyFileError(nLine, text);
    return 0;
  };
  char temp[MAX_PATH + 1] = {};
  if (!::GetTempFileName(FolderOf(path), "qev", 0, temp)) return fail(__LINE__, CString());
  CFile file;
  if (!file.Open(temp, CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyNone | CFile::typeBinary))
    return fail(__LINE__, temp);
  try {
    CArchive ar(&file, CArchive::store, 4096);
    ar << (INT32)0 << (INT32)LINESTUDY_FILE_FORMAT << (INT32)0 << (INT32)0;
    pFigure->SerializeStudies(ar, LINESTUDY_FILE_FORMAT, nullptr);
    ar.Close();
    file.Close();
  } catch (CException* e) {
    e->Delete();
    file.Abort();
    return fail(__LINE__, temp);
  }
  if (!CommitKeptFile(temp, path)) return fail(__LINE__, CString());
  return 1;
}

int LoadStudyFile(CKPMinuteFigure* pFigure, const CString& path) {
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) return 0;
  int nRead = 0;
  try {
    CArchive ar(&file, CArchive::load, 4096);
    INT32 header[4];
    for (INT32& word : header) ar >> word;
    // Format 1 files know no bar offsets; later formats carry them.
    pFigure->SerializeStudies(ar, header[1] == 1 ? 1 : LINESTUDY_FILE_FORMAT, &nRead);
    ar.Close();
    file.Close();
    return 1;
  } catch (CException* e) {
    e->Delete();
    file.Abort();
  }
  // The damaged file is kept aside for the user; the studies read before the damage show.
  const CString bad = path + ".bad";
  ::MoveFileEx(path, bad, MOVEFILE_REPLACE_EXISTING);
  CString text;
  text.Format("\xBB\xAD\xCF\xDF\xCE\xC4\xBC\xFE\x25\x73\xD2\xD1\xCB\xF0\xBB\xB5\xA3\xAC\xB6\xC1\xB3\xF6\x25\x64\xCC\xF5\xBB\xAD\xCF\xDF\xA3\xAC\xD4\xAD\xCE\xC4\xBC\xFE\xB8\xC4\xC3\xFB\xCE\xAA\x25\x73", path.GetString(), nRead, bad.GetString());  // 画线文件%s已损坏，读出%d条画线，原文件改名为%s
  WriteStudyFileError(__LINE__, text);
  return 0;
}
}  // namespace

int ArchiveLineStudyFile(CKPMinuteFigure* pFigure, LPCSTR pszPath, int bLoad) {
  if (!pFigure || !pszPath || !*pszPath) return 0;
  return bLoad ? LoadStudyFile(pFigure, pszPath) : SaveStudyFile(pFigure, pszPath);
}
