/*
 * Takes the settings text out of a received record and spreads its sections over the info tree and
 * path files, the program profile, the server list, and the rights and user group held in memory.
 * StartServerSettingsWorker starts a thread and waits until the thread has its own copy of the
 * answer; the thread then runs ProcessServerSettings and tells the notify window. The text passes
 * through a temporary ini file, so the ordinary ini functions do the parsing. The queries at the
 * end read InfoTree.ini, which the processing of a quotes login fills.
 */
#include "core/ServerSettings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>

#include "core/CommDataManager.h"
#include "core/Folders.h"
#include "core/HiddenStocks.h"
#include "core/IniSettings.h"
#include "core/InfoProvider.h"
#include "core/Paths.h"
#include "core/RequestHeader.h"
#include "core/WriteReadStandardConfig.h"
#include "platform/platform.h"

namespace {

const char kSourceName[] = "DOVavir";
const char kSectionHomePage[] = "\xCA\xD7\xD2\xB3\xB3\xAC\xCE\xC4\xB1\xBE";  // 首页超文本
const char kSectionLinks[] = "\xCD\xE2\xB2\xBF\xB3\xAC\xC1\xAC\xBD\xD3\xC9\xE8\xD6\xC3";  // 外部超连接设置
const char kSectionTitleButtons[] = "\xB1\xEA\xCC\xE2\xB0\xB4\xC5\xA5";  // 标题按钮
const char kSectionServers[] = "\xD0\xD0\xC7\xE9\xB7\xFE\xCE\xF1\xC6\xF7\xB5\xD8\xD6\xB7";  // 行情服务器地址
const char kSectionRealTime[] = "\xCA\xB5\xCA\xB1\xBD\xE2\xC5\xCC";  // 实时解盘
const char kSectionUserGroup[] = "\xD3\xC3\xBB\xA7\xB7\xD6\xD7\xE9";  // 用户分组
const char kSectionRights[] = "\xD3\xC3\xBB\xA7\xC8\xA8\xCF\xDE";  // 用户权限
const char kKeyRestricted[] = "\xCF\xDE\xD6\xC6\xB2\xE9\xBF\xB4";  // 限制查看
const char kInfoPathPrefix[] = "\xD7\xCA\xD1\xB6\xC2\xB7\xBE\xB6-";  // 资讯路径-
const char kSyncKey[] = "\xD0\xD0\xC7\xE9-\xBF\xCD\xBB\xA7\xB6\xCB\xCB\xF9\xD3\xD0\xB5\xD8\xD6\xB7\xBA\xCD\xB7\xFE\xCE\xF1\xC6\xF7\xCD\xAC\xB2\xBD";  // 行情-客户端所有地址和服务器同步

// Guards the user group, which the settings worker writes while other threads may read it.
std::mutex g_groupLock;
CString g_strUserGroup;

// The kind of a server-list key: a kind word followed by "-" at byte 4, the words tried in
// this order; else 0.
int KindOfServerKey(const CString& key) {
  static const int kOrder[] = {CONNECTION_QUOTES, CONNECTION_FUTURES, CONNECTION_INFO,
                               CONNECTION_FOREX,  CONNECTION_HK,      CONNECTION_OVERSEAS};
  // The length test comes first so that key[4] exists; a key that is just the kind word and the
  // dash still counts.
  if (key.GetLength() <= 4 || key[4] != '-') return 0;
  for (int id : kOrder)
    if (strncmp(key, GetConnectionKindWord(id), 4) == 0) return id;
  return 0;
}

// Zero-pads the field; a text of `width` bytes or more fills it completely and leaves no
// terminating zero.
void CopyText(char* target, int width, const CString& text) {
  memset(target, 0, width);
  memcpy(target, static_cast<LPCSTR>(text), std::min(width, text.GetLength()));
}

// The server list of the received settings replaces or extends the client's lists.
void ApplyServerList(const CStringArray& keys, LPCSTR pszSection, LPCSTR pszTextFile) {
  CIniSettings settings;
  CString file = settings.GetFileName();
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    if (keys[i].CompareNoCase(kSyncKey) != 0) continue;
    // Synchronise: the servers of the six kinds that the client lists go, everything else of
    // Communication.ini (proxy list, site and entry keys, trading servers) stays.
    SiteBlock site{};
    // The site block is read before sections are removed and written back afterwards, so it
    // survives even if its section goes with the servers.
    BOOL bSite = settings.ReadSiteBlock(&site, file);
    CStringArray sections;
    ReadIniSectionKeys(nullptr, sections, file);
    for (INT_PTR s = 0; s < sections.GetSize(); ++s) {
      ServerRecord record{};
      for (int kind = CONNECTION_QUOTES; kind <= CONNECTION_OVERSEAS; ++kind) {
        // A section counts as a server when it reads as a record of one of the kinds. It is
        // removed at the first match, so no further kind needs trying.
        if (settings.ReadServerRecord(sections[s], &record, kind, file)) {
          WriteIniString(sections[s], nullptr, nullptr, file);
          break;
        }
      }
    }
    if (bSite) settings.WriteSiteBlock(&site, file);
    break;
  }

  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    const CString& key = keys[i];
    int kind = KindOfServerKey(key);
    if (!kind) continue;
    // The value reads address:port,current,user,password, where the parts after the port may be
    // missing. For example "host:80,1,ann,pw" stores host, port 80, ann and pw, and the 1 makes
    // the server current for its kind. An entry without a colon in its first part is skipped.
    CString value = GetIniString(pszSection, key, "", pszTextFile);
    CStringArray parts, pieces;
    SplitString(value, ",", parts);
    if (SplitString(parts[0], ":", pieces) < 2) continue;
    ServerRecord record{};
    CopyText(record.szName, sizeof record.szName, key);
    CopyText(record.szAddress, sizeof record.szAddress, pieces[0]);
    record.wPort = static_cast<WORD>(atoi(pieces[1]));
    if (parts.GetSize() > 2) CopyText(record.szUser, sizeof record.szUser, parts[2]);
    if (parts.GetSize() > 3) CopyText(record.szPassword, sizeof record.szPassword, parts[3]);
    // The record is saved under the whole key, kind word included, and the same key then names the
    // current server.
    settings.WriteServerRecord(key, &record, file);
    if (parts.GetSize() > 1 && atoi(parts[1]) != 0) settings.SaveCurrentServer(key, kind, file);
  }
}

void ApplyRights(LPCSTR pszTextFile, CStringArray* pExpress, CStringArray* pGroups, int* pUserClass) {
  // Cleared before the entry is read, so a rights section with a missing or empty entry lifts the
  // earlier market restrictions.
  ClearHiddenMarketTypes();
  CString restricted;
  if (!ReadIniString(kSectionRights, kKeyRestricted, restricted, pszTextFile) || restricted.IsEmpty()) return;
  CStringArray restrictions;
  // The entry is a list of name=value parts split by "|", with the items of a value split by ";".
  // For example "market=07;8|class=2" hides the market types "7" and "8" and sets the user class
  // to 2. Parts without "=" or without a value are ignored.
  SplitString(restricted, "|", restrictions);
  for (const CString& part : restrictions) {
    int eq = part.Find('=');
    if (eq < 0) continue;
    CString name = part.Left(eq), value = part.Mid(eq + 1);
    if (value.IsEmpty()) continue;
    CStringArray items;
    SplitString(value, ";", items);
    if (name.CompareNoCase("market") == 0) {
      for (CString item : items) {
        item.Trim();
        if (item.IsEmpty()) continue;
        CString number;
        // Going through a number gives each type one spelling, so "07" and "7" become the same
        // entry.
        number.Format("%d", atoi(item));
        AddHiddenMarketType(number);
      }
    } else if (name.CompareNoCase("express") == 0 || name.CompareNoCase("group") == 0) {
      // Items are appended to whatever the caller's list already holds; a null list means the
      // caller does not want them.
      CStringArray* pList = name.CompareNoCase("express") == 0 ? pExpress : pGroups;
      if (!pList) continue;
      for (CString item : items) {
        item.Trim();
        if (!item.IsEmpty()) pList->Add(item);
      }
    } else if (name.CompareNoCase("class") == 0) {
      if (pUserClass) *pUserClass = atoi(items[0]);
    }
  }
}

// Overwrites key by key and leaves other keys of the target section alone; a caller that wants an
// exact copy must remove the target section first.
void CopySection(LPCSTR pszFrom, const CStringArray& keys, LPCSTR pszTo, LPCSTR pszTextFile, LPCSTR pszFile) {
  for (INT_PTR i = 0; i < keys.GetSize(); ++i)
    WriteIniString(pszTo, keys[i], GetIniString(pszFrom, keys[i], "", pszTextFile), pszFile);
}

// Writes the text into a new file of the settings folder named by a random number; its
// name, or empty when no file could be made.
CString StageText(const CString& folder, const char* pText, int nLength) {
  // The thread id is mixed into the seed so that two threads starting in the same second are
  // likely to draw different names.
  std::mt19937 random(static_cast<unsigned>(time(nullptr)) ^ static_cast<unsigned>(GetCurrentThreadId()));
  for (int attempt = 0; attempt < 8; ++attempt) {
    CString name;
    name.Format("%s%u", static_cast<LPCSTR>(folder), static_cast<unsigned>(random() % 2147483647u));
    // CREATE_NEW fails when the name is taken, so an existing file is never overwritten; the next
    // attempt draws another number.
    HANDLE file = CreateFile(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;
    DWORD written = 0;
    // A short write counts as a failure: the partial file is deleted below and another name is
    // tried.
    BOOL ok = WriteFile(file, pText, static_cast<DWORD>(nLength), &written, nullptr) && written == DWORD(nLength);
    CloseHandle(file);
    if (ok) return name;
    DeleteFile(name);
  }
  return CString();
}

}  // namespace

CString GetServerUserGroup() {
  std::lock_guard<std::mutex> lock(g_groupLock);
  return g_strUserGroup;
}

// Returns 0 for an unusable record or when the text cannot be staged, else 1, even if single
// sections were skipped. The output pointers may each be null, and they are written only when
// their section is present.
int ProcessServerSettings(const BYTE* pRecord, int nLength, CString* pHomePage, CStringArray* pExpress,
                          CStringArray* pGroups, int* pUserClass) {
  RequestHeader header;
  if (!pRecord || nLength < 0 || !ReadRequestHeader(pRecord, static_cast<size_t>(nLength), header) ||
      header.m_nCount < 0)
    return 0;
  INT32 nTextLength = 0;
  if (nLength >= kServerSettingsTextOffset) memcpy(&nTextLength, pRecord + 20, sizeof nTextLength);
  // Limits the stated length to the bytes that follow the text offset. For a record shorter than
  // the offset the upper bound is 0, so pText is never read.
  nTextLength = std::clamp<INT32>(nTextLength, 0, nLength - std::min(nLength, kServerSettingsTextOffset));
  const char* pText = reinterpret_cast<const char*>(pRecord) + kServerSettingsTextOffset;

  const BOOL bQuotes = header.m_wType == LOGIN_QUOTES;
  // A quotes login replaces the path file that the provider names a section of, so the choice
  // starts empty again. Without the save flag the choice remembered in the profile stays.
  if (bQuotes) SetInfoProviderConfig("", FALSE);
  const CString folder = GetPathOfType(PATH_SETTING);
  // Quotes logins and the other login types keep separate pairs of tree and path files, so one
  // does not wipe the other's.
  const CString treeFile = folder + (bQuotes ? "InfoTree.ini" : "baseinfotree.ini");
  const CString pathFile = folder + (bQuotes ? "infopath.ini" : "secrettree.ini");
  const CString serverSettingFile = folder + "serversetting.ini";
  const CString profile = GetProgramProfileFile();

  // The text is staged before anything is deleted, so that a failure leaves the old files.
  CString tempFile = StageText(folder, pText, nTextLength);
  if (tempFile.IsEmpty()) {
    WriteCoreError(kSourceName, __LINE__, "\xD1\xCF\xD6\xD8\xB4\xED\xCE\xF3,\xB4\xB4\xBD\xA8\xC1\xD9\xCA\xB1\xCE\xC4\xBC\xFE\xCA\xA7\xB0\xDC,\xCE\xDE\xB7\xA8\xCD\xEA\xB3\xC9\xB3\xF5\xCA\xBC\xBB\xAF\xB2\xD9\xD7\xF7!");  // 严重错误,创建临时文件失败,无法完成初始化操作!
    return 0;
  }
  // The path file is deleted only once the tree file is gone or was not there; if the tree file
  // cannot be deleted, both stay and the sections below are written into them.
  if (DeleteFile(treeFile) || GetLastError() == ERROR_FILE_NOT_FOUND) DeleteFile(pathFile);

  CString realTimeSection;
  // The login type becomes part of the section name, so each type keeps its own section in the
  // shared serversetting.ini: type 3 writes to a section ending in "-3".
  realTimeSection.Format("%s-%d", kSectionRealTime, static_cast<int>(header.m_wType));
  const int nPrefix = static_cast<int>(strlen(kInfoPathPrefix));

  CStringArray sections;
  // A null section name lists the names of the sections instead of keys.
  ReadIniSectionKeys(nullptr, sections, tempFile);
  for (INT_PTR s = 0; s < sections.GetSize(); ++s) {
    const CString& section = sections[s];
    CStringArray keys;
    if (!ReadIniSectionKeys(section, keys, tempFile)) continue;
    if (section == kSectionHomePage) {
      CString home;
      // Section and key have the same name here. Without that key the whole section is skipped,
      // including its copy in the tree file.
      if (!ReadIniString(section, kSectionHomePage, home, tempFile)) continue;
      WriteIniString(kSectionHomePage, kSectionHomePage, home, profile);
      if (pHomePage) *pHomePage = home;
      CopySection(section, keys, section, tempFile, treeFile);
    } else if (section == kSectionLinks) {
      // The old links go first, so a link that the server no longer sends disappears; entries with
      // an empty value are not written.
      WriteIniString(kSectionLinks, nullptr, nullptr, profile);
      for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
        CString value = GetIniString(section, keys[i], "", tempFile);
        if (!value.IsEmpty()) WriteIniString(kSectionLinks, keys[i], value, profile);
      }
    } else if (section == kSectionTitleButtons) {
      // Not taken over.
    } else if (section == kSectionServers) {
      ApplyServerList(keys, section, tempFile);
    } else if (section == kSectionRealTime) {
      // Removed before the copy so that keys of an earlier answer do not linger.
      WriteIniString(realTimeSection, nullptr, nullptr, serverSettingFile);
      CopySection(section, keys, realTimeSection, tempFile, serverSettingFile);
    } else if (section == kSectionUserGroup) {
      // The file is read before the lock is taken, which keeps GetServerUserGroup from waiting on
      // it.
      CString group = GetIniString(section, kSectionUserGroup, "", tempFile);
      std::lock_guard<std::mutex> lock(g_groupLock);
      g_strUserGroup = group;
    } else if (section == kSectionRights) {
      ApplyRights(tempFile, pExpress, pGroups, pUserClass);
    } else if (section.GetLength() > nPrefix && strncmp(section, kInfoPathPrefix, nPrefix) == 0) {
      CopySection(section, keys, section.Mid(nPrefix), tempFile, pathFile);
    } else {
      // Every section not recognised above is taken as part of the info tree and copied under its
      // own name.
      CopySection(section, keys, section, tempFile, treeFile);
    }
  }

  DeleteFile(tempFile);
  SetFileAttributes(treeFile, FILE_ATTRIBUTE_NORMAL);
  SetFileAttributes(pathFile, FILE_ATTRIBUTE_NORMAL);
  return 1;
}

// Sets nHandOver to 2 once the caller's answer is no longer needed. The parameter block itself is
// still read afterwards and handed to the window, so it must outlive the thread's work.
DWORD WINAPI ServerSettingsThread(LPVOID pParam) {
  auto* pParams = static_cast<ServerSettingsParams*>(pParam);
  const BYTE* pAnswer = pParams->pAnswer;
  int nLength = pParams->nAnswerLength;
  INT32 nTextLength = 0;
  if (pAnswer && nLength >= kServerSettingsTextOffset) memcpy(&nTextLength, pAnswer + 20, sizeof nTextLength);
  // Without text there is nothing to process: the starter is released and no message is sent.
  if (nTextLength <= 0) {
    pParams->nHandOver = 2;
    return 0;
  }
  if (nTextLength > nLength - kServerSettingsTextOffset) {
    // A text longer than the record that carries it is cut where the record ends.
    WriteCoreError(kSourceName, __LINE__, "ServerSettingsThread: settings text longer than its record");
    nTextLength = nLength - kServerSettingsTextOffset;
  }
  // The copy: header, length, text and a terminating zero.
  int nCopy = kServerSettingsTextOffset + nTextLength + 1;
  BYTE* pCopy = new BYTE[nCopy];
  // Copies everything but the last byte, which becomes the zero. The length field is then
  // rewritten, because the text may have been cut above.
  memcpy(pCopy, pAnswer, nCopy - 1);
  memcpy(pCopy + 20, &nTextLength, sizeof nTextLength);
  pCopy[nCopy - 1] = 0;
  pParams->pAnswer = pCopy;
  pParams->nAnswerLength = nCopy;
  HWND hNotify = pParams->hNotifyWnd;
  UINT nMessage = pParams->nMessage;
  // From here on the starter may return and its caller may release the original answer, so only
  // the copy is used below.
  pParams->nHandOver = 2;

  ProcessServerSettings(pCopy, nCopy, pParams->pHomePage, pParams->pExpress, pParams->pGroups,
                        pParams->pUserClass);
  // SendMessage returns after the window has handled the message, so pAnswer still points to the
  // live copy during the handler but not after it. The message is sent whatever
  // ProcessServerSettings returned.
  if (hNotify) SendMessage(hNotify, nMessage, nMessage + 112, reinterpret_cast<LPARAM>(pParams));
  delete[] pCopy;
  return 0;
}

// Blocks the caller in 20 ms steps until the thread has set nHandOver to 2. If no thread can be
// created it returns at once, with nHandOver left at 1 and no message to follow.
void StartServerSettingsWorker(ServerSettingsParams* pParams) {
  if (!pParams) return;
  pParams->nHandOver = 1;
  HANDLE hThread = CreateThread(nullptr, 0, ServerSettingsThread, pParams, 0, nullptr);
  if (!hThread) return;
  // Closing the handle does not stop the thread; it only gives up the reference, since nobody
  // waits for its end.
  CloseHandle(hThread);
  while (pParams->nHandOver == 1) Sleep(20);
}

// ---------------------------------------------------------------------------------------------
// Queries of the info tree

int FindOnlineInfoSections(CStringArray& sections) {
  // Matches are appended to the caller's array, and the result counts the whole array, including
  // entries it held before the call.
  CStringArray all;
  ReadIniSectionKeys(nullptr, all, GetPathOfType(PATH_SETTING) + "InfoTree.ini");
  for (INT_PTR i = 0; i < all.GetSize(); ++i)
    if (all[i].Find("\xCD\xF8\xC9\xCF\xB8\xF6\xB9\xC9\xD7\xCA\xC1\xCF") >= 0) sections.Add(all[i]);  // 网上个股资料
  return static_cast<int>(sections.GetSize());
}

// Appends the keys of each section in turn and returns how many were added by this call; a key
// found in two sections is added and counted twice.
int ReadSectionsKeys(const CStringArray& sections, CStringArray& keys) {
  CString file = GetPathOfType(PATH_SETTING) + "InfoTree.ini";
  int n = 0;
  for (INT_PTR i = 0; i < sections.GetSize(); ++i) {
    CStringArray found;
    ReadIniSectionKeys(sections[i], found, file);
    for (INT_PTR k = 0; k < found.GetSize(); ++k, ++n) keys.Add(found[k]);
  }
  return n;
}

BOOL HasOnlineInfo() {
  CStringArray sections, keys;
  // The keys are read only when a matching section exists; sections without any key do not count
  // as info.
  return FindOnlineInfoSections(sections) > 0 && ReadSectionsKeys(sections, keys) > 0;
}
