/*
 * Takes a server's file answer apart and puts its contents where the program uses them.
 * InstallDownloadedFile tests the length and the path, then either passes finance and ex-rights
 * data to InstallFinanceOrExRights, which refills the tables in memory, or replaces a file on disk
 * under its lock. Files for the settings folder go on to AfterFileInstalled, which starts the work
 * that depends on them. The two sysblock flags live between calls, because the parts arrive in
 * separate answers.
 */
#include "datastore/download/InstallDownloadedFile.h"

#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "core/connections/CommDataManager.h"
#include "core/tables/ExRightsData.h"
#include "core/tables/FinanceData.h"
#include "core/base/FixedField.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/base/RegisteredMessages.h"
#include "datastore/dialogs/ActivePageFrame.h"
#include "core/securities/StockManager.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "core/info/InfoRequest.h"
#include "datastore/download/BlockConvertWorker.h"
#include "datastore/download/InstallDataJob.h"
#include "datastore/download/InstallProgress.h"
#include "datastore/local/LocalAnswerStore.h"
#include "datastore/files/KLineFileLock.h"

namespace {

// "\xCF\xC2\xD4\xD8\xCE\xC4\xBC\xFE\xB5\xC4\xC2\xB7\xBE\xB6\xB2\xBB\xBA\xCF\xB7\xA8,\xD2\xD1\xBE\xDC\xBE\xF8:%s", "\xCF\xC2\xD4\xD8\xCE\xC4\xBC\xFE\xBC\xC7\xC2\xBC\xB2\xBB\xCD\xEA\xD5\xFB,\xC0\xE0\xD0\xCD%04X,\xB3\xA4\xB6\xC8%d"  // 下载文件的路径不合法,已拒绝:%s 下载文件记录不完整,类型%04X,长度%d
const char kBadPath[] = "\xCF\xC2\xD4\xD8\xCE\xC4\xBC\xFE\xB5\xC4\xC2\xB7\xBE\xB6\xB2\xBB\xBA\xCF\xB7\xA8,\xD2\xD1\xBE\xDC\xBE\xF8:%s";  // 下载文件的路径不合法,已拒绝:%s
const char kWriteFailed[] = "\xCF\xC2\xD4\xD8\xCE\xC4\xBC\xFE\xD0\xB4\xC8\xEB\xCA\xA7\xB0\xDC,\xD4\xAD\xCE\xC4\xBC\xFE\xB1\xA3\xC1\xF4:%s";  // 下载文件写入失败,原文件保留:%s
const char kShortFile[] = "\xCF\xC2\xD4\xD8\xCE\xC4\xBC\xFE\xBC\xC7\xC2\xBC\xB2\xBB\xCD\xEA\xD5\xFB,\xC0\xE0\xD0\xCD%04X,\xB3\xA4\xB6\xC8%d";  // 下载文件记录不完整,类型%04X,长度%d

// The provider's packed finance statements, installed from the settings folder.
const char kPastFinanceFile[] = "hisfinance.dat";

// The fields follow one another: the path takes 192 bytes from 224, the length 4 bytes from 416,
// and the data starts at 420.
constexpr int kPathOffset = 224;
constexpr int kPathLength = 192;
constexpr int kLengthOffset = 416;
constexpr int kDataOffset = 420;
constexpr int kStampOffset = 16;

BYTE s_sysblock[2] = {0, 0};  // [0] the data file, [1] the ini file

// The file name of a server path, or empty when the path could lead outside its folder.
CString SafeFileName(const CString& path) {
  // Refuses a path that starts at a root or holds a colon, such as a drive letter.
  if (path.IsEmpty() || path[0] == '\\' || path[0] == '/' || path.Find(':') >= 0) return CString();
  CString name;
  int start = 0;
  // The "<=" gives a path that ends in a separator one more, empty part, so "a\" yields no name.
  // "a\b.ini" yields "b.ini", dropping the folder, and "a\..\b.ini" is refused at its second part.
  while (start <= path.GetLength()) {
    int end = start;
    while (end < path.GetLength() && path[end] != '\\' && path[end] != '/') {
      // The second byte of a GBK character may be a backslash.
      if (static_cast<BYTE>(path[end]) >= 0x81 && end + 1 < path.GetLength()) ++end;
      ++end;
    }
    const CString part = path.Mid(start, end - start);
    if (part == "..") return CString();
    name = part;
    start = end + 1;
  }
  return name == "." ? CString() : name;
}

CString NameOf(const CString& file) {
  const int dot = file.ReverseFind('.');
  return dot >= 0 ? file.Left(dot) : file;
}
// Keeps the dot, so "sysblock.ini" splits into "sysblock" and ".ini"; HasExtension, by contrast,
// compares without it.
CString ExtensionOf(const CString& file) {
  const int dot = file.ReverseFind('.');
  return dot >= 0 ? file.Mid(dot) : CString();
}

void WriteShanghaiDate(LPCSTR pszName) {
  const MarketInfo* shanghai = GetMarketInfo(0x1100);
  // With no market record or a date of 0 nothing is written, and an earlier entry stays.
  if (shanghai != nullptr && shanghai->m_dwDate != 0)
    WriteIniInt("LastUpdated", pszName, static_cast<int>(shanghai->m_dwDate), GetProgramProfileFile());
}

UINT ConvertThread(LPVOID pParam) {
  // Takes over the heap-held reference that the starter made, and releases it when the worker
  // returns.
  std::unique_ptr<std::shared_ptr<BlockConvertArgs>> args(static_cast<std::shared_ptr<BlockConvertArgs>*>(pParam));
  return BlockConvertWorker(args->get());
}

void StartBlockConversion() {
  const CString base = GetPathOfType(PATH_SETTING) + "sysblock";
  auto args = std::make_shared<BlockConvertArgs>();
  args->m_strDefinition = base + ".ini";
  args->m_strData = base + ".dat";
  args->m_strBlockFolder = GetPathOfType(PATH_BLOCK);
  CWnd* main = AfxGetMainWnd();
  args->m_hNotify = main != nullptr ? main->GetSafeHwnd() : GetInstallProgressWindow();
  args->m_nMessage = GetDownloadDataMessage();
  // The thread gets a reference of its own, because the loop below may still read m_nStarted after
  // a short conversion has ended.
  auto* param = new std::shared_ptr<BlockConvertArgs>(args);
  if (AfxBeginThread(ConvertThread, param) == nullptr) {
    delete param;
    return;
  }
  while (args->m_nStarted == 0) ::Sleep(200);
}

}  // namespace

void ForgetSystemBlockArrivals() { s_sysblock[0] = s_sysblock[1] = 0; }

BOOL InstallReceivedArchive(LPCSTR pszArchive, LPCSTR pszFolder) {
  // The folders come first, since UnzipFile refuses a target that does not exist.
  if (pszFolder == nullptr || !CreatePathFolders(pszFolder, TRUE)) return FALSE;
  return UnzipFile(pszArchive, pszFolder);
}

void AfterFileInstalled(LPCSTR pszFileName) {
  const CString file = pszFileName;
  if (NameOf(file).CompareNoCase("sysblock") == 0) {
    // Slot 1 stands for the .ini part and slot 0 for a sysblock file with another extension. The
    // order of arrival does not matter, and the same part arriving twice starts nothing.
    s_sysblock[ExtensionOf(file).CompareNoCase(".ini") == 0 ? 1 : 0] = 1;
    if (s_sysblock[0] && s_sysblock[1]) {
      // Cleared before the start, so that the next conversion needs both parts anew.
      s_sysblock[0] = s_sysblock[1] = 0;
      StartBlockConversion();
    }
  } else if (file.CompareNoCase("clientversion.ini") == 0) {
    if (CWnd* main = AfxGetMainWnd()) ::PostMessage(main->GetSafeHwnd(), GetDownloadDataMessage(), 9, 0);
  } else if (file.CompareNoCase(kPastFinanceFile) == 0) {
    // The page frame fills the finance installation's job and its install thread runs it,
    // reporting to the frame; the statements are sorted into the securities' files.
    CWnd* frame = GetActivePageFrameWnd();
    if (frame == nullptr) return;
    // Sent, not posted, because the answer is the filled job, which the second message hands back
    // to the frame; 0 means there is none to run.
    const LRESULT job = frame->SendMessage(g_nMsgDownloadKP, 6, reinterpret_cast<LPARAM>(frame->GetSafeHwnd()));
    if (job != 0) frame->SendMessage(GetDownloadDataMessage(), 4, job);
  }
}

BOOL InstallFinanceOrExRights(const BYTE* pData, int nLength, LPCSTR pszFileName) {
  const CString name = pszFileName;
  if (pData == nullptr || nLength < 0) return FALSE;
  if (name.CompareNoCase("curfinance.fin") == 0) {
    constexpr int kHead = 16, kRecord = 168;
    // At least 16 + 168 = 184 bytes are needed. The test comes before the tables are freed, so a
    // short answer leaves the present data in place.
    if (nLength < kHead + kRecord) return FALSE;
    FreeFinanceData(FALSE);
    // Whole records only: 360 bytes hold records at 16 and 184, and the 8 bytes left at 352 are
    // ignored.
    for (int at = kHead; at + kRecord <= nLength; at += kRecord) {
      StockKey key;
      // Copied out because a record in the byte stream need not be aligned for its type.
      memcpy(&key, pData + at, sizeof key);
      if (GetFinanceData(&key) != nullptr) continue;  // the first record of a code stays
      FinanceRecord record{};
      record.m_nFlag = 1;
      memcpy(record.m_fValues, pData + at + 12, sizeof record.m_fValues);
      SetFinanceData(&key, record);
    }
    LoadCurrentFinance(GetPathOfType(PATH_SETTING) + "curfinance.fin");
  } else if (name.CompareNoCase("exright.dat") == 0) {
    FreeExRightData(FALSE);
    std::set<std::string> seen;
    // Each list is an 8-byte key, 20-byte entries and an end mark of -1; another -1 in place of a
    // key ends the data. With one entry, the key is at 0, the entry at 8, the mark at 28 and the
    // next key at 32.
    int at = 0;
    auto word = [&](int offset) {
      INT32 w;
      memcpy(&w, pData + offset, 4);
      return w;
    };
    // Every list is bounded by the data, whatever its end marks say.
    while (at + 4 <= nLength && word(at) != -1) {
      if (at + 8 > nLength) break;
      StockKey key;
      memcpy(&key, pData + at, sizeof key);
      at += 8;
      const bool first = seen.insert(std::string(key.m_szCode, 6)).second;
      // A repeated code gets no list, but its entries are still stepped over so that the position
      // stays right for the next key.
      ExRightList* list = first ? FindExRightList(&key) : nullptr;
      while (at + 4 <= nLength && word(at) != -1) {
        if (at + 20 > nLength) {
          // A cut-off entry moves the position to the end, which ends the outer loop as well.
          at = nLength;
          break;
        }
        const DWORD packed = static_cast<DWORD>(word(at));
        float v[4];
        memcpy(v, pData + at + 4, sizeof v);
        at += 20;
        if (list == nullptr) continue;
        // The date is packed as year from bit 20, month in bits 16 to 19 and day in bits 11 to 15:
        // 0x7D377800 gives 2003, 7 and 15, hence 20030715.
        auto* entry = new ExRightEntry(MakeExRightEntry(
            static_cast<INT32>((packed >> 20) * 10000 + ((packed >> 16) & 0xF) * 100 + ((packed >> 11) & 0x1F)), v));
        list->push_back(entry);
      }
      at += 4;  // the list's end
    }
    LoadExRightData(GetPathOfType(PATH_SETTING) + "default.PWR");
  } else {
    return FALSE;
  }
  WriteShanghaiDate(name);
  return TRUE;
}

BOOL InstallDownloadedFile(const BYTE* pAnswer, int nLength) {
  if (pAnswer == nullptr || nLength < 2) return FALSE;
  WORD type;
  memcpy(&type, pAnswer, 2);
  if (type >= 0x0501 && type <= 0x0504) return InstallInfoAnswer(pAnswer, nLength);
  if (type != 0x0505) return FALSE;
  // Starting at -1 lets an answer too short to hold the length field fail the same test as a bad
  // length. An answer of 1420 bytes may claim up to 1000 bytes of data.
  INT32 length = -1;
  if (nLength >= kDataOffset) memcpy(&length, pAnswer + kLengthOffset, 4);
  if (length < 0 || length > nLength - kDataOffset) {
    CString line;
    line.Format(kShortFile, static_cast<unsigned>(type), nLength);
    WriteRunLog(line);
    return FALSE;
  }
  const CString path = FieldText(pAnswer + kPathOffset, kPathLength);
  const CString file = SafeFileName(path);
  if (file.IsEmpty()) {
    CString line;
    line.Format(kBadPath, static_cast<LPCSTR>(path));
    WriteRunLog(line);
    return FALSE;
  }
  // An empty file is not installed, so it cannot replace one that is already there.
  if (file.CompareNoCase("welcome.htm") == 0 || length == 0) return FALSE;
  const BYTE* data = pAnswer + kDataOffset;
  const CString settings = GetPathOfType(PATH_SETTING);
  if (file.CompareNoCase("curfinance.fin") == 0 || file.CompareNoCase("exright.dat") == 0) {
    WriteDownloadStamp(pAnswer + kStampOffset, settings, file, DOWNLOAD_STAMP_FILE);
    return InstallFinanceOrExRights(data, length, file);
  }
  const CString extension = ExtensionOf(file);
  const bool help = extension.CompareNoCase(".chm") == 0;
  // Decides the folder and the follow-up together: these files go to the settings folder and on to
  // AfterFileInstalled, the rest to the download folder with no further step here.
  const bool setting = help || extension.CompareNoCase(".cfg") == 0 || extension.CompareNoCase(".htm") == 0 ||
                       extension.CompareNoCase(".ini") == 0 || NameOf(file).CompareNoCase("sysblock") == 0 ||
                       file.CompareNoCase("hkstatic.dat") == 0 || file.CompareNoCase(kPastFinanceFile) == 0;
  const CString folder = setting ? settings : GetPathOfType(PATH_DOWNLOAD_TEMP);
  WriteDownloadStamp(pAnswer + kStampOffset, folder, file, DOWNLOAD_STAMP_FILE);
  // A settings file is read by the program at any time: it is replaced whole or not at all,
  // so that a full disk leaves the one the user had.
  BOOL written = FALSE;
  {
    // Held for the replacement alone and released at the end of the block, before the follow-up
    // work sends messages or starts threads that may use the file.
    CKLineFileLock lock(folder + file);
    written = ReplaceDataFile(folder + file, data, static_cast<size_t>(length));
  }
  if (!written) {
    CString line;
    line.Format(kWriteFailed, static_cast<LPCSTR>(folder + file));
    WriteRunLog(line);
    return FALSE;
  }
  if (setting) AfterFileInstalled(file);
  if (help) {
    CWnd* main = AfxGetMainWnd();
    ::ShellExecute(main != nullptr ? main->GetSafeHwnd() : ::GetDesktopWindow(), "open", folder + file, nullptr,
                   nullptr, SW_SHOWNORMAL);
  }
  return TRUE;
}
