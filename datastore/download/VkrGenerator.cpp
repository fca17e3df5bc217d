/*
 * Builds one .vkr file from the local K-line files. Generate sets the paths, lists the source
 * files, works out the dates and writes one block for each file that has records on them. The
 * order matters: CollectDates may read the first listed file, and Write tells the market from a
 * file's place in m_files, where the Shanghai files come first. The outcome is returned as a text
 * for the user.
 */
#include "datastore/download/VkrGenerator.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "core/base/DateHelpers.h"
#include "core/securities/StockManager.h"
#include "datastore/download/DadFileReader.h"
#include "datastore/download/InstallProgress.h"
#include "core/tables/KLineRecord.h"
#include "datastore/files/KLineTime.h"
#include "datastore/files/LocalDataPath.h"

namespace {

const char kNoTarget[] = "^_^ \xC7\xEB\xC4\xFA\xB8\xE6\xCB\xDF\xCE\xD2\xC4\xFA\xD2\xAA\xBD\xAB\xBD\xE1\xB9\xFB\xCA\xE4\xB3\xF6\xB5\xBD\xBA\xCE\xB4\xA6?\r\n\r\n\xBB\xF2\xD5\xDF\xC4\xFA\xD6\xB8\xB6\xA8\xB5\xC4\xC8\xD5\xC6\xDA\xCE\xAA\xCE\xDE\xD0\xA7\xC8\xD5\xC6\xDA\r\n\r\n";  // ^_^ 请您告诉我您要将结果输出到何处?\r\n\r\n或者您指定的日期为无效日期\r\n\r\n
const char kFileFailed[] = ":-( \xB2\xD9\xD7\xF7\xCE\xC4\xBC\xFE:%s\xCA\xA7\xB0\xDC\r\n\r\n";  // :-( 操作文件:%s失败\r\n\r\n
const char kVkrStopped[] = "O_O \xD3\xC3\xBB\xA7\xD6\xD5\xD6\xB9\xC9\xFA\xB3\xC9%s\r\n\r\n";  // O_O 用户终止生成%s\r\n\r\n
const char kNothingFound[] = ":-( \xC3\xBB\xD3\xD0\xD5\xD2\xB5\xBD\xC8\xCE\xBA\xCE\xCA\xFD\xBE\xDD,\xC9\xFA\xB3\xC9 %s \xCA\xA7\xB0\xDC!\r\n\r\n";  // :-( 没有找到任何数据,生成 %s 失败!\r\n\r\n
const char kVkrDone[] = "^_^ \xCA\xFD\xBE\xDD\xC9\xFA\xB3\xC9\xB3\xC9\xB9\xA6!\r\n\r\n";  // ^_^ 数据生成成功!\r\n\r\n
const char kResultFile[] = "^_^ \xBD\xE1\xB9\xFB\xCE\xC4\xBC\xFE:";  // ^_^ 结果文件:
const char kDoneDates[] = "^_^ \xCA\xFD\xBE\xDD\xC9\xFA\xB3\xC9\xB3\xC9\xB9\xA6,\xBD\xE1\xB9\xFB\xCE\xC4\xBC\xFE:%s\r\n\r\n";  // ^_^ 数据生成成功,结果文件:%s\r\n\r\n
const char kBroken[] = ":-( \xCA\xFD\xBE\xDD\xC9\xFA\xB3\xC9\xB9\xFD\xB3\xCC\xD6\xD0\xB3\xF6\xCF\xD6\xD2\xEC\xB3\xA3\xB4\xED\xCE\xF3,\xBD\xE1\xB9\xFB\xCE\xC4\xBC\xFE:%s\xBF\xC9\xC4\xDC\xCA\xFD\xBE\xDD\xB2\xBB\xCD\xEA\xD5\xFB!\r\n\r\n";  // :-( 数据生成过程中出现异常错误,结果文件:%s可能数据不完整!\r\n\r\n

// The format must hold exactly one %s; the cast passes a plain pointer through the variable
// arguments.
CString Formatted(LPCSTR format, const CString& path) {
  CString text;
  text.Format(format, static_cast<LPCSTR>(path));
  return text;
}

// GetDaysInMonth is given the month counted from 0. 20061231 gives d = 32, above 31, so day 1 of
// month 13, which becomes 20070101.
int NextDay(int date) {
  int y = date / 10000, m = date / 100 % 100, d = date % 100 + 1;
  if (d > GetDaysInMonth(y, m - 1)) {
    d = 1;
    if (++m > 12) m = 1, ++y;
  }
  return y * 10000 + m * 100 + d;
}

// The whole file, or empty when it cannot be read.
std::vector<BYTE> ReadWholeFile(LPCSTR pszPath) {
  std::vector<BYTE> bytes;
  try {
    CFile file;
    if (!file.Open(pszPath, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) return bytes;
    const ULONGLONG length = file.GetLength();
    // An empty file and one above 2 GB - 1 both come back empty, the same as an unreadable one.
    if (length == 0 || length > 0x7FFFFFFF) return bytes;
    bytes.resize(static_cast<size_t>(length));
    if (file.Read(bytes.data(), static_cast<UINT>(length)) != length) bytes.clear();
  } catch (CFileException* e) {
    e->Delete();
    bytes.clear();
  }
  return bytes;
}

// The 30-byte records of a file image for one date (mode 0: the first match only).
int PickRecords(const std::vector<BYTE>& image, int nDate, int nMode, std::vector<BYTE>& records) {
  const size_t before = records.size();
  // An incomplete record at the end of the image is ignored.
  for (size_t at = 0; at + KLINE_RECORD_SIZE <= image.size(); at += KLINE_RECORD_SIZE) {
    DWORD time;
    memcpy(&time, image.data() + at, 4);
    // Mode 0 compares the stored time directly with the yyyymmdd number; other modes split the
    // time and compare its day, so many records may match.
    const bool match = nMode == 0 ? time == static_cast<DWORD>(nDate) : IsTimeOnDate(time, nDate) != FALSE;
    if (!match) continue;
    // Only the first 30 bytes of each record are kept; the block format has no room for the rest.
    records.insert(records.end(), image.data() + at, image.data() + at + VKR_RECORD_SIZE);
    if (nMode == 0) break;
  }
  // The count is in bytes and covers only what this call appended: two records give 60.
  return static_cast<int>(records.size() - before);
}

CString TitleOf(const CString& path) {
  // ReverseFind gives -1 when there is no separator, so the + 1 then keeps the whole path. A path
  // ending in "\day\600000.day" gives "600000".
  CString title = path.Mid(std::max(path.ReverseFind('\\'), path.ReverseFind('/')) + 1);
  const int dot = title.ReverseFind('.');
  return dot >= 0 ? title.Left(dot) : title;
}

}  // namespace

BOOL IsTimeOnDate(DWORD dwTime, int nDate) {
  const int year = nDate / 10000;
  KLineTimeParts parts;
  if (!SplitKLineTime(dwTime, year, parts)) return FALSE;
  return parts.m_nYear == year && parts.m_nMonth == nDate / 100 % 100 && parts.m_nDay == nDate % 100;
}

CVkrGenerator::CVkrGenerator() {
  m_header[0] = VKR_MAGIC;
  m_header[1] = static_cast<INT32>(time(nullptr));
  m_header[2] = 0;
  m_header[3] = 4000;
}

void CVkrGenerator::SetProgressTarget(HWND hWnd, UINT nMessage) {
  m_hProgress = hWnd;
  m_nMessage = nMessage;
}

// The value sent is always the number of listed files. Without a window the answer is 0, which
// Write takes as having no continue flag.
LRESULT CVkrGenerator::Notify(int nCode, int nCounter) {
  if (m_hProgress == nullptr || !::IsWindow(m_hProgress)) return 0;
  InstallProgressRecord record{};
  record.m_nCode = nCode;
  record.m_nValue = static_cast<INT32>(m_files.GetSize());
  record.m_nCounter = nCounter;
  record.m_nKind = 2;
  return ::SendMessage(m_hProgress, m_nMessage, INSTALL_MSG_PROGRESS, reinterpret_cast<LPARAM>(&record));
}

void CVkrGenerator::SetPaths(LPCSTR pszSource, LPCSTR pszOutput) {
  m_strSource = pszSource;
  // ScanSource appends folders that begin with a backslash, so closing separators are cut here.
  while (!m_strSource.IsEmpty() && (m_strSource.Right(1) == "\\" || m_strSource.Right(1) == "/"))
    m_strSource = m_strSource.Left(m_strSource.GetLength() - 1);
  m_strOutput = pszOutput;
}

CString CVkrGenerator::Generate(const VkrGenerationJob& job) {
  CString source = GetDataRootPath();
  SetPaths(source, job.m_strOutput);
  m_files.RemoveAll();
  // CollectDates only ever sets this flag, so it must be cleared for each job; left set, it would
  // let GenerateDates accept an empty date list.
  m_bCollectDates = FALSE;
  ScanSource(job.m_nMinute);
  std::vector<int> dates;
  CollectDates(job.m_nStartDate, job.m_nCountOrEnd, dates);
  return GenerateDates(dates, job.m_nMinute);
}

int CVkrGenerator::ScanSource(int nMinute) {
  m_files.RemoveAll();
  // Shanghai must be listed first: Write gives market 0x1100 to every index below
  // m_nShanghaiFiles.
  m_nShanghaiFiles = ListFiles(m_strSource + (nMinute ? "\\shase\\min" : "\\shase\\day"), 0x1100);
  m_nShenzhenFiles = ListFiles(m_strSource + (nMinute ? "\\sznse\\min" : "\\sznse\\day"), 0x1200);
  m_header[1] = static_cast<INT32>(time(nullptr));
  m_header[2] = m_nShanghaiFiles + m_nShenzhenFiles;
  return m_header[2];
}

int CVkrGenerator::ListFiles(LPCSTR pszFolder, WORD wMarket) {
  const CString folder = pszFolder;
  if (folder.IsEmpty()) return 0;
  const DWORD attributes = ::GetFileAttributes(folder);
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  int added = 0;
  std::vector<StockRecord*> stocks;
  CollectStocksOfGroup(&stocks, 0);
  // With securities loaded, only files of known codes of this market are taken; otherwise every
  // file in the folder is.
  if (!stocks.empty()) {
    for (const StockRecord* stock : stocks) {
      // The mask drops the low four bits, so a type such as 0x1101 still counts as 0x1100.
      if ((stock->m_Key.m_wMarketType & 0xFFF0) != wMarket) continue;
      // Takes exactly six characters, since the code field need not end in a zero, and trims the
      // padding blanks.
      const CString path = folder + "\\" + CString(stock->m_Key.m_szCode, 6).Trim() + ".day";
      const DWORD a = ::GetFileAttributes(path);
      if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY)) continue;
      m_files.Add(path);
      ++added;
    }
    return added;
  }
  CFileFind find;
  BOOL more = find.FindFile(folder + "\\*");
  CStringArray names;
  while (more) {
    // CFileFind describes a file only after FindNextFile, whose result tells whether another
    // follows; so it is called before the entry is examined.
    more = find.FindNextFile();
    if (find.IsDots() || find.IsDirectory()) continue;
    names.Add(find.GetFilePath());
  }
  find.Close();
  for (INT_PTR i = 0; i < names.GetSize(); ++i) m_files.Add(names[i]);
  return static_cast<int>(names.GetSize());
}

// The second number selects the way: above 9999999 it is an end date, included; from 1 up it is a
// count of calendar days, so 20060228 with 3 gives 20060228, 20060301 and 20060302; at 0 or below
// the dates come from the data.
void CVkrGenerator::CollectDates(int nStart, int nCountOrEnd, std::vector<int>& dates) {
  dates.clear();
  if (nCountOrEnd > 9999999) {
    for (int d = nStart; d <= nCountOrEnd && IsValidDateNumber(d); d = NextDay(d)) dates.push_back(d);
    return;
  }
  if (nCountOrEnd > 0) {
    for (int d = nStart, i = 0; i < nCountOrEnd && IsValidDateNumber(d); ++i, d = NextDay(d)) dates.push_back(d);
    return;
  }
  m_bCollectDates = TRUE;
  // Only the first listed file is read, and its days stand for those of all files.
  const std::vector<BYTE> image = m_files.GetSize() > 0 ? ReadWholeFile(m_files[0]) : std::vector<BYTE>();
  // Minute records count by their day, so that each day is generated once.
  for (size_t at = 0; at + KLINE_RECORD_SIZE <= image.size(); at += KLINE_RECORD_SIZE) {
    DWORD time;
    memcpy(&time, image.data() + at, 4);
    KLineTimeParts parts;
    const int year = nStart > 0 ? nStart / 10000 : 2000;
    if (!SplitKLineTime(time, year, parts)) continue;
    const int date = parts.m_nYear * 10000 + parts.m_nMonth * 100 + parts.m_nDay;
    if (std::find(dates.begin(), dates.end(), date) == dates.end()) dates.push_back(date);
  }
  // With no file to read, the start date is the one date left, and GenerateOneDate checks it.
  if (image.empty()) dates.push_back(nStart);
}

int CVkrGenerator::ReadRecordsForDate(int nDate, LPCSTR pszFile, int nMode, std::vector<BYTE>& records) {
  records.clear();
  const std::vector<BYTE> image = ReadWholeFile(pszFile);
  return image.empty() ? 0 : PickRecords(image, nDate, nMode, records);
}

CString CVkrGenerator::GenerateOneDate(int nDate, int nMode) {
  if (m_strOutput.IsEmpty() || !IsValidDateNumber(nDate)) return kNoTarget;
  return Write(std::vector<int>{nDate}, nMode, TRUE);
}

CString CVkrGenerator::GenerateDates(const std::vector<int>& dates, int nMode) {
  // An empty list passes when the dates were to come from the data; Write then finds no records
  // and reports that.
  if (m_strOutput.IsEmpty() || (dates.empty() && !m_bCollectDates)) return kNoTarget;
  // One date, also one taken from the data, is generated for itself.
  if (dates.size() == 1) return GenerateOneDate(dates[0], nMode);
  return Write(dates, nMode, FALSE);
}

CString CVkrGenerator::Write(const std::vector<int>& dates, int nMode, BOOL bOneDate) {
  CFile out;
  if (!out.Open(m_strOutput, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite | CFile::typeBinary))
    return Formatted(kFileFailed, m_strOutput);
  try {
    // The header carries the number of files listed by ScanSource, not the number of blocks that
    // follow.
    out.Write(m_header, sizeof m_header);
    const LRESULT answer = Notify(INSTALL_PROGRESS_START, 0);
    // The window answers the start notice with the address of a flag that is read again before
    // each file; 0 there stops the job. The flag must stay valid until the loop ends, and a null
    // answer means the job cannot be stopped.
    volatile INT32* pContinue = reinterpret_cast<volatile INT32*>(answer);
    int blocks = 0;
    std::vector<BYTE> records;
    for (INT_PTR i = 0; i < m_files.GetSize(); ++i) {
      if (pContinue != nullptr && *pContinue == 0) {
        // Abort closes the file without throwing, and this must come first: Windows does not
        // delete the file while this handle is open.
        out.Abort();
        ::DeleteFile(m_strOutput);
        return Formatted(kVkrStopped, m_strOutput);
      }
      const CString title = TitleOf(m_files[i]);
      // A title that is not a code cannot name the block: the file is left out.
      if (!title.IsEmpty() && title.GetLength() <= 6) {
        const std::vector<BYTE> image = ReadWholeFile(m_files[i]);
        records.clear();
        // Each source file is read once and searched for every date, so a block's records follow
        // the order of the date list.
        for (int date : dates) PickRecords(image, date, nMode, records);
        if (!records.empty()) {
          BYTE head[VKR_HEAD_SIZE] = {};
          const INT32 marker = -1;
          const WORD market = i < m_nShanghaiFiles ? 0x1100 : 0x1200;
          const INT32 length = static_cast<INT32>(records.size());
          memcpy(head, &marker, 4);
          memcpy(head + 4, &market, 2);
          // The code is padded with blanks to six characters: "0001" leaves two. Market and code
          // together form the key that the reader expects 4 bytes into the head; bytes 12 to 23
          // stay zero.
          memset(head + 6, ' ', 6);
          memcpy(head + 6, static_cast<LPCSTR>(title), static_cast<size_t>(title.GetLength()));
          memcpy(head + 24, &length, 4);
          out.Write(head, sizeof head);
          out.Write(records.data(), static_cast<UINT>(records.size()));
          ++blocks;
        }
      }
      // Sent for skipped files too, so the counter reaches the total.
      Notify(INSTALL_PROGRESS_COUNT, static_cast<int>(i + 1));
    }
    // A file with only a header is not left behind.
    if (blocks == 0) {
      out.Abort();
      ::DeleteFile(m_strOutput);
      return Formatted(kNothingFound, m_strOutput);
    }
    const INT32 end[2] = {-1, 0};
    out.Write(end, sizeof end);
    // Closed inside the try block because flushing can still throw, and that must not be reported
    // as success.
    out.Close();
  } catch (CFileException* e) {
    e->Delete();
    // Unlike a stopped job, a failed one leaves its partial file, and the text returned warns that
    // it may be incomplete.
    out.Abort();
    return Formatted(kBroken, m_strOutput);
  }
  if (bOneDate) return CString(kVkrDone) + kResultFile + m_strOutput + "!\r\n\r\n";
  return Formatted(kDoneDates, m_strOutput);
}
