/*
 * Assembles request records after a login and queues them in two lists, first and second, for the
 * caller. BuildStartupRequests drives the rest: the single-record builders return a new packet and
 * its length, and AddTargeted sets the connection on it and passes ownership to a list, or drops
 * it when nothing was built. Configuration file, plug-in, data file and archive requests are added
 * only when IsLastConnection accepts the login type. The dates under "LastUpdated" in the program
 * profile tell the server how old the local copy is; 0 goes out when that copy is absent.
 */
#include "frames/comm/StartupTransfer.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/base/RegisteredMessages.h"
#include "chartlib/data/RequestDispatcher.h"
#include "core/base/FixedField.h"
#include "core/base/Paths.h"
#include "core/connections/CommConnection.h"
#include "core/connections/CommDataManager.h"
#include "core/connections/RequestHeader.h"
#include "core/info/InfoProvider.h"
#include "core/info/InfoRequest.h"
#include "core/securities/MarketStartup.h"
#include "core/settings/IniSettings.h"
#include "frames/DataSide.h"
#include "frames/DataSideServices.h"
#include "frames/comm/ReceivedFiles.h"
#include "frames/comm/RequestSender.h"
#include "frames/comm/TransferRequests.h"
#include "info/web/DynNewsSettings.h"
#include "info/web/QevDynNews.h"

namespace {

constexpr char kTransferSource[] = "StartupTransfer";
// The requester of the intraday info list that the news ticker takes.
constexpr INT32 kTickerAnnouncements = 1282;
// "未知"
constexpr char kUnknownName[] = "\xCE\xB4\xD6\xAA";
// "%s报表资讯路径"
constexpr char kReportInfoKey[] = "%s\xB1\xA8\xB1\xED\xD7\xCA\xD1\xB6\xC2\xB7\xBE\xB6";
// "插件文件名过长,已跳过:"
constexpr char kNameTooLongText[] = "\xB2\xE5\xBC\xFE\xCE\xC4\xBC\xFE\xC3\xFB\xB9\xFD\xB3\xA4,\xD2\xD1\xCC\xF8\xB9\xFD:";
// "插件文件名不合法,已跳过:"
constexpr char kTransferBadNameText[] = "\xB2\xE5\xBC\xFE\xCE\xC4\xBC\xFE\xC3\xFB\xB2\xBB\xBA\xCF\xB7\xA8,\xD2\xD1\xCC\xF8\xB9\xFD:";

// The field offsets used below add up to these lengths: the plug-in name starts at 36, and 36 +
// 256 = 292; an archive request has its path type at 280, and 280 + 4 = 284.
constexpr int kPluginRequestLength = 292;
constexpr int kPluginNameField = 256;
constexpr int kSavedPartLength = 285;
constexpr int kArchiveRequestLength = 284;
constexpr int kDataFileRequestLength = 28;

const char* const kSettingFiles[] = {"dynnews.ini",  "Notice.cfg",    "clientversion.ini",
                                     "sjsxxn.ini",   "condition.ini", "SelectStockTree.ini"};

// Copies bytes because an offset need not be aligned. The caller keeps the offset and the value's
// size within the record.
void PutInt(BYTE* p, int nOffset, INT32 n) { std::memcpy(p + nOffset, &n, 4); }
void PutShort(BYTE* p, int nOffset, SHORT n) { std::memcpy(p + nOffset, &n, 2); }

// Header fields not set here are zero. The header is copied to offset 0, so a value that lies
// inside it, such as the requester at offset 4, has to be written after this call.
BYTE* NewHeaderRecord(int nLength, WORD wType, BYTE cSequence, SHORT nCount) {
  BYTE* p = NewRequestPacket(nLength);
  RequestHeader header{};
  header.m_wType = wType;
  header.m_cSequence = cSequence;
  header.m_nCount = nCount;
  std::memcpy(p, &header, sizeof header);
  return p;
}

// Every request of the transfer goes on the login type's connection.
void AddTargeted(TransferLists& lists, BYTE* p, int nLength, WORD wLoginType) {
  // A builder that refuses gives null and length 0, so callers pass its result on unchecked. From
  // here the packet belongs to the list or has been freed.
  if (!p || nLength <= 0) {
    FreeRequestPacket(p);
    return;
  }
  SetRequestConnection(reinterpret_cast<RequestHeader*>(p), nLength, wLoginType);
  lists.Add(p, nLength);
}

void AddFileRequest(TransferLists& lists, LPCSTR pszName, BYTE cSequence, WORD wLoginType) {
  int nLength = 0;
  BYTE* p = BuildFileRequest(GetPathOfType(PATH_SETTING) + pszName, cSequence, nLength);
  AddTargeted(lists, p, nLength, wLoginType);
}

}  // namespace

TransferLists::~TransferLists() { Free(); }

// Takes ownership of the packet, which must come from NewRequestPacket because Free releases it
// that way. The length is kept in 16 bits, so it must not exceed 65535.
void TransferLists::Add(BYTE* pRequest, int nLength) {
  requests.Add(pRequest);
  lengths.Add(static_cast<WORD>(nLength));
}

// Both arrays are emptied together to keep their indexes paired, and a second call finds nothing
// to free. The destructor runs this too, so a packet handed on elsewhere must first be taken out
// of the list.
void TransferLists::Free() {
  for (INT_PTR i = 0; i < requests.GetSize(); ++i) FreeRequestPacket(requests[i]);
  requests.RemoveAll();
  lengths.RemoveAll();
}

const FolderArchive kFolderArchives[8] = {
    {PATH_MARKET_BLOCK, "selfBlock.zip"},           {PATH_SETTING, "_selfSetting.zip"},
    {PATH_SELF_DIR, "_selfSelfDir.zip"},            {PATH_FACE, "_selfFace.zip"},
    {PATH_SPLIT, "_selfSplitDir.zip"},              {PATH_SPLIT_RESTORE, "_selfSplitRestoreDir.zip"},
    {PATH_SPLIT_SETTING, "_selfSplitSetting.zip"}, {PATH_EXTERN_DLL, "_selfExternDll.zip"},
};

const FolderArchive* FindFolderArchive(UINT nPathType) {
  for (const FolderArchive& a : kFolderArchives)
    if (a.nPathType == nPathType) return &a;
  return nullptr;
}

INT32 ReadLastUpdated(LPCSTR pszName) {
  return static_cast<INT32>(GetPrivateProfileInt("LastUpdated", pszName, 0, GetProgramProfileFile()));
}

void WriteLastUpdated(LPCSTR pszName, INT32 lDate) {
  // The longest value, -2147483648, needs 11 characters and the terminator, so 16 bytes hold any
  // date.
  char text[16];
  std::snprintf(text, sizeof text, "%d", lDate);
  WritePrivateProfileString("LastUpdated", pszName, text, GetProgramProfileFile());
}

BOOL IsLastConnection(int nLoginType, int nConnectionId, int nFlag) {
  (void)nFlag;
  // A connection id of -1 means that the login type decides which connection is tested.
  const int nId = nConnectionId != -1 ? nConnectionId : GetConnectionIdOfLoginType(static_cast<WORD>(nLoginType));
  SiteBlock site{};
  CIniSettings settings;
  // Without a readable site block every connection counts as the main one, so the files are asked
  // for rather than left out.
  if (!settings.ReadSiteBlock(&site)) return TRUE;
  // The market choice holds the main connection's own number in at most one place.
  int nMain = 0;
  // Because the other places are 0, the sum is the number itself: one place holding 3 gives 3.
  for (BYTE b : site.bMainMarket) nMain += static_cast<signed char>(b);
  return nId == nMain;
}

CString ConnectionNameOfLoginType(WORD wLoginType) {
  CCommConnection* pConnection = GetCommDataManager()->GetConnection(GetConnectionIdOfLoginType(wLoginType));
  if (!pConnection) return kUnknownName;
  const CString name = pConnection->GetServerName();
  return name.IsEmpty() ? CString(kUnknownName) : name;
}

int BuildFolderArchiveRequest(BYTE cSequence, UINT nPathType, LPCSTR pszName, BYTE*& pRequest) {
  pRequest = NewHeaderRecord(kArchiveRequestLength, 0x0808, cSequence, 33);
  // The archive is looked for in the settings folder, whichever folder its path type stands for.
  // If it is gone, a date left in the profile is ignored and 0 is sent.
  const INT32 lDate = IsExistingFile(GetPathOfType(PATH_SETTING) + pszName) ? ReadLastUpdated(pszName) : 0;
  PutInt(pRequest, 20, lDate);
  CopyField(reinterpret_cast<char*>(pRequest + 24), 256, pszName);
  PutInt(pRequest, 280, static_cast<INT32>(nPathType));
  return kArchiveRequestLength;
}

int BuildDataFileRequest(BYTE cSequence, WORD wType, LPCSTR pszName, LPCSTR pszLocalFile, int nMode,
                         BYTE*& pRequest) {
  pRequest = NewHeaderRecord(kDataFileRequestLength, wType, cSequence, 1);
  const BOOL bPresent = IsExistingFile(GetPathOfType(PATH_SETTING) + pszLocalFile);
  // The date key and the local file can differ: the date of "exright.dat" counts only while
  // "default.PWR" exists. Mode 2 sends 0 even when the file is present.
  PutInt(pRequest, 20, nMode == 2 || !bPresent ? 0 : ReadLastUpdated(pszName));
  return kDataFileRequestLength;
}

UINT32 ReadPluginFileHeader(LPCSTR pszName) {
  const CString name(pszName ? pszName : "");
  if (name.GetLength() < 4 || name.Right(4).CompareNoCase(".dll") != 0 || !IsPlainFileName(name)) return 0;
  CFile file;
  if (!file.Open(GetPathOfType(PATH_EXTERN_DLL) + name, CFile::modeReadWrite | CFile::shareDenyNone)) return 0;
  const ULONGLONG nSize = file.GetLength();
  INT32 h = 0;
  BYTE part[kSavedPartLength];
  UINT32 uVersion = 0;
  if (file.Read(&h, 4) == 4 && h > 0 && static_cast<ULONGLONG>(h) <= nSize) {
    // The file starts with a 4-byte length h, then h bytes, then the saved part with the version
    // at its offset 20. With h = 1000 the part starts at 1004 and the version at 1024. A file that
    // ends before all 285 bytes gives a short read, and the version stays 0.
    file.Seek(4 + h, CFile::begin);
    if (file.Read(part, kSavedPartLength) == kSavedPartLength) std::memcpy(&uVersion, part + 20, 4);
  }
  file.Close();
  return uVersion;
}

int BuildPluginFileRequest(LPCSTR pszName, INT32 lRequester, BYTE*& pRequest) {
  pRequest = nullptr;
  const CString name(pszName ? pszName : "");
  if (name.IsEmpty()) return 0;
  // Tested before the name's form, so an overlong name reaches the log cut to 64 bytes. An empty
  // name is refused without a log line.
  if (name.GetLength() > kPluginNameField) {
    WriteQuelboError(kTransferSource, __LINE__, kNameTooLongText + name.Left(64));
    return 0;
  }
  if (!IsPlainFileName(name)) {
    WriteQuelboError(kTransferSource, __LINE__, kTransferBadNameText + name);
    return 0;
  }
  pRequest = NewHeaderRecord(kPluginRequestLength, 0x0708, 0, 272);
  PutInt(pRequest, 4, lRequester);
  PutShort(pRequest, 20, 13);
  // A name that does not end in ".dll", such as a ".fun", gives version 0.
  const UINT32 uVersion = ReadPluginFileHeader(name);
  std::memcpy(pRequest + 24, &uVersion, 4);
  // A name of exactly 256 bytes fills the field to the end of the record, with no terminator after
  // it.
  std::memcpy(pRequest + 36, static_cast<LPCSTR>(name), name.GetLength());
  return kPluginRequestLength;
}

int BuildFolderArchiveRequests(BYTE cSequence, TransferLists& lists, int nMode, WORD wLoginType) {
  (void)nMode;  // the archives keep their dates when everything else is asked for again
  for (const FolderArchive& a : kFolderArchives) {
    BYTE* p = nullptr;
    const int nLength = BuildFolderArchiveRequest(cSequence, a.nPathType, a.pszName, p);
    AddTargeted(lists, p, nLength, wLoginType);
  }
  return static_cast<int>(lists.requests.GetSize());
}

int BuildPluginFileRequests(TransferLists& lists, WORD wLoginType, const CStringArray& texts, INT32 lRequester) {
  for (INT_PTR i = 0; i < texts.GetSize(); ++i) {
    CString name = texts[i];
    const int nColon = name.Find(':');
    // Only the part before the first colon is the file name: "a.dll:5" asks for "a.dll". A refused
    // name adds nothing and the loop goes on with the next text.
    if (nColon >= 0) name = name.Left(nColon);
    BYTE* p = nullptr;
    const int nLength = BuildPluginFileRequest(name, lRequester, p);
    AddTargeted(lists, p, nLength, wLoginType);
  }
  return static_cast<int>(lists.requests.GetSize());
}

// The news ticker's share of a quotes login: the pushes of its block's securities (its own
// 0x0A03 subscription) and, when it shows them, the market's real-time announcements.
namespace {
void AddNewsTickerRequests(TransferLists& lists, BYTE cSequence, WORD wLoginType) {
  auto* pTicker = DYNAMIC_DOWNCAST(CQevDynNews, GetNewsTickerWindow());
  if (wLoginType != LOGIN_QUOTES || !pTicker || !::IsWindow(pTicker->GetSafeHwnd())) return;
  WORD wValue = cSequence;
  // wValue works both ways: it carries the sequence to the ticker and comes back as the length of
  // the returned buffer. That buffer is a new[] array, so it is copied into a request packet, the
  // kind the lists can free, and then deleted here.
  if (auto* p = reinterpret_cast<BYTE*>(pTicker->SendMessage(g_nMsgCompileData, 3, reinterpret_cast<LPARAM>(&wValue)))) {
    BYTE* pCopy = NewRequestPacket(wValue);
    std::memcpy(pCopy, p, wValue);
    delete[] p;
    AddTargeted(lists, pCopy, wValue, wLoginType);
  }
  // The list is the intraday info of the index strip's first security: its market names the
  // path in infopath.ini.
  std::vector<StockKey> keys;
  GetDataSideServices().CollectTickerKeys(keys);
  // The test for an empty list must come before &keys[0], which needs a first element.
  if ((GetDynNewsSettings().m_wFlags & DYNNEWS_ANNOUNCEMENTS) && !keys.empty()) {
    int nLength = 0;
    BYTE* p = BuildInfoRequest(&keys[0], cSequence, &nLength, INFO_REQ_LIST, INFO_KEY_INTRADAY, kTickerAnnouncements,
                               nullptr, "", INFO_KEY_INTRADAY, "infopath.ini");
    AddTargeted(lists, p, nLength, wLoginType);
  }
}
}  // namespace

int BuildStartupRequests(const TransferContext& context, WORD wLoginType, int nMode, TransferLists& first,
                         TransferLists& second) {
  // An information login adds nothing; the result is the number of entries the list already had.
  if (wLoginType == LOGIN_INFO) return static_cast<int>(first.requests.GetSize());
  const BYTE cSequence = context.cSequence;

  std::vector<BYTE> init;
  const int nInit = BuildMarketInitRequest(cSequence, wLoginType, nMode, context.lRequester, init);
  if (nInit > 0) {
    BYTE* p = NewRequestPacket(nInit);
    // The builder fills a vector, so its bytes are copied into a packet that the list can own. It
    // is added directly, without setting a connection here.
    std::memcpy(p, init.data(), nInit);
    first.Add(p, nInit);
  }

  if (wLoginType == LOGIN_QUOTES) {
    int nLength = 0;
    BYTE* p = BuildInfoPathRequest(cSequence, kReportInfoKey, context.lRequester, "infopath.ini", nLength);
    if (p && nLength > 0) std::memset(p + sizeof(RequestHeader), 0, 16);
    AddTargeted(first, p, nLength, wLoginType);
  }

  const BOOL bLast = IsLastConnection(wLoginType, -1, 1);
  if (bLast) {
    for (const char* pszName : kSettingFiles) AddFileRequest(first, pszName, cSequence, wLoginType);
    if (context.pServerTexts) BuildPluginFileRequests(first, wLoginType, *context.pServerTexts, context.lRequester);
    const CString negative = GetPathOfType(PATH_SETTING) + "NegativeIndex.ini";
    if (IsExistingFile(negative)) {
      std::vector<char> keys(32768);
      // With a null key the call returns the key names one after another, each ended by a zero
      // byte, and n counts them without the final zero. The loop steps from name to name by its
      // length plus 1.
      const DWORD n = GetPrivateProfileString("SHOWVALUE", nullptr, "", keys.data(), keys.size(), negative);
      for (const char* k = keys.data(); k < keys.data() + n && *k; k += std::strlen(k) + 1) {
        char value[260] = {};
        GetPrivateProfileString("SHOWVALUE", k, "", value, sizeof value, negative);
        // The value names the file to ask for; a key "abc" with an empty value asks for "abc.ini".
        AddFileRequest(second, value[0] ? CString(value) : CString(k) + ".ini", cSequence, wLoginType);
      }
    }
  }

  // Sent for each login type that gets this far, not just on the main connection.
  BYTE* pStation = NewHeaderRecord(kDataFileRequestLength, 0x0103, cSequence, 0);
  AddTargeted(second, pStation, kDataFileRequestLength, wLoginType);

  if (bLast) {
    static const struct {
      WORD wType;
      const char* pszName;
      const char* pszLocal;
    } kDataFiles[] = {{0x0806, "sysblock", "sysblock"},
                      {0x0803, "exright.dat", "default.PWR"},
                      {0x0801, "curfinance.fin", "curfinance.fin"}};
    // nMode reaches these requests, so mode 2 asks for the data files with date 0, while the
    // archives that follow keep their dates.
    for (const auto& d : kDataFiles) {
      BYTE* p = nullptr;
      const int nLength = BuildDataFileRequest(cSequence, d.wType, d.pszName, d.pszLocal, nMode, p);
      AddTargeted(first, p, nLength, wLoginType);
    }
    BuildFolderArchiveRequests(cSequence, first, nMode, wLoginType);
  }

  CPtrArray pushes;
  CDWordArray pushLengths;
  BuildPushSubscriptions(pushes, pushLengths);
  for (INT_PTR i = 0; i < pushes.GetSize(); ++i) {
    auto* p = static_cast<BYTE*>(pushes[i]);
    // The list stores lengths in 16 bits, so a longer request would be cut and is left out, as is
    // an empty one. Each buffer is a new[] array owned by this loop and is deleted on both paths.
    if (pushLengths[i] == 0 || pushLengths[i] > 0xFFFF) {
      delete[] p;
      continue;
    }
    BYTE* pCopy = NewRequestPacket(static_cast<int>(pushLengths[i]));
    std::memcpy(pCopy, p, pushLengths[i]);
    delete[] p;
    second.Add(pCopy, static_cast<int>(pushLengths[i]));
  }
  AddNewsTickerRequests(second, cSequence, wLoginType);
  return static_cast<int>(first.requests.GetSize());
}
