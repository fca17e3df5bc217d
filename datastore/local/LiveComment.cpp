#include "datastore/local/LiveComment.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/base/Folders.h"
#include "core/info/InfoProvider.h"
#include "core/base/Paths.h"
#include "core/connections/RequestHeader.h"
#include "core/settings/ServerSettings.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "datastore/local/LocalAnswerBuilders.h"
#include "datastore/files/StoreErrorLog.h"
#include "platform/platform.h"

namespace {

const char kCommentSource[] = ".\\KPDiskWriteData";
const char kCommentWord[] = "\xCA\xB5\xCA\xB1\xBD\xE2\xC5\xCC";              // 实时解盘
const WORD kSectionOrder[] = {LOGIN_HK, LOGIN_FUTURES, LOGIN_FOREX, LOGIN_QUOTES, LOGIN_INFO, LOGIN_OVERSEAS};

// "实时解盘应答长度不足:第%d条", GBK.
const char kShortItems[] = "\xCA\xB5\xCA\xB1\xBD\xE2\xC5\xCC\xD3\xA6\xB4\xF0\xB3\xA4\xB6\xC8\xB2\xBB\xD7\xE3:\xB5\xDA%d\xCC\xF5";
#define ITEM_HEAD 76
#define TITLE_SIZE 64
#define TEXT_IN_RECORD 80

CString SettingsFile() { return GetPathOfType(PATH_SETTING, 0) + "serversetting.ini"; }

CString FirstField(const CString& value) {
  CString first = value;
  const int at = first.Find(';');
  if (at >= 0) first = first.Left(at);
  first.Trim();
  return first;
}

}  // namespace

CString ReadRealtimeCommentServers(CString& strName, int nServer, CStringArray* pNames, int* pLoginType) {
  if (pLoginType != nullptr) *pLoginType = -1;
  const CString file = SettingsFile();
  CheckServerSettingFile(file);
  if (pNames != nullptr) {
    pNames->RemoveAll();
    for (WORD login : kSectionOrder) {
      CString section;
      section.Format("%s-%d", kCommentWord, static_cast<int>(login));
      CStringArray values;
      ReadIniSectionValues(section, values, file);
      for (int i = 0; i < values.GetSize(); ++i) {
        const CString first = FirstField(values[i]);
        if (!first.IsEmpty()) pNames->Add(first);
      }
    }
  }
  strName.Empty();
  CString key;
  key.Format("%d", nServer);
  for (WORD login : kSectionOrder) {
    CString section, value;
    section.Format("%s-%d", kCommentWord, static_cast<int>(login));
    if (ReadIniString(section, key, value, file)) {
      strName = FirstField(value);
      if (pLoginType != nullptr) *pLoginType = login;
      break;
    }
  }
  return strName;
}

CString MakeServerFolderName(const CString& strName) {
  CString name = strName;
  for (int i = 0; i < name.GetLength(); ++i) {
    const BYTE c = static_cast<BYTE>(name[i]);
    if (c >= 0x81 && c <= 0xFE && i + 1 < name.GetLength()) {
      ++i;  // a double-byte character is kept whole, whatever its trail byte
      continue;
    }
    if (c < 0x20 || strchr("\\/:*?\"<>|", c) != nullptr) name.SetAt(i, '_');
  }
  name.Trim();
  if (name.IsEmpty() || name == "." || name == "..") name = "none";
  return name;
}

int StoreLiveCommentItem(const BYTE* pItem, int nRoom, CString strServer) {
  if (pItem == nullptr || nRoom < ITEM_HEAD) return 0;
  const int textLength = LoadField<WORD>(pItem, 74);
  if (ITEM_HEAD + textLength > nRoom) return 0;
  if (strServer.IsEmpty()) strServer = "none";
  const CString server = MakeServerFolderName(strServer);
  const INT32 firstId = LoadField<INT32>(pItem, 0), secondId = LoadField<INT32>(pItem, 4);
  const char* text = reinterpret_cast<const char*>(pItem + ITEM_HEAD);
  const CString favorites = GetFavoritesPath(CString("Favorites\\") + kCommentWord);
  const CString folder = favorites + server + "\\";
  CreatePathFolders(folder, TRUE);

  BYTE record[INFO_ITEM_RECORD_SIZE] = {};
  StoreField<INT32>(record, 3, firstId);
  StoreField<INT32>(record, 7, secondId);
  const char* title = reinterpret_cast<const char*>(pItem + 8);
  const size_t titleLength = strnlen(title, TITLE_SIZE);
  try {
    if (pItem[72] == 1) {
      memcpy(record + 11, title, std::min<size_t>(titleLength, TITLE_SIZE - 1));
      memcpy(record + 75, text, static_cast<size_t>(std::min(textLength, TEXT_IN_RECORD - 1)));
    } else {
      if (titleLength > 0)
        memcpy(record + 11, title, std::min<size_t>(titleLength, TITLE_SIZE - 1));
      else
        memcpy(record + 11, text, static_cast<size_t>(std::min(textLength, TITLE_SIZE - 1)));
      // The two ids are kept apart in the name, so that ids 1, 23 and 12, 3 name two files.
      CString name;
      name.Format("%d_%d.cnt", static_cast<int>(firstId), static_cast<int>(secondId));
      memcpy(record + 75, static_cast<LPCSTR>(name), static_cast<size_t>(std::min(name.GetLength(), 79)));
      CFile content(folder + name, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary | CFile::shareDenyNone);
      content.Write(text, static_cast<UINT>(textLength));
      content.Close();
    }
    const CString key = JoinInfoKeyFields(kCommentWord, INFO_KEY_F10, strServer, "");
    memcpy(record + 264, static_cast<LPCSTR>(key), static_cast<size_t>(std::min(key.GetLength(), 255)));
    CFile list(favorites + server + ".fav",
               CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite | CFile::typeBinary | CFile::shareDenyNone);
    BYTE first[INFO_ITEM_RECORD_SIZE];
    list.SeekToBegin();
    if (list.Read(first, sizeof first) == sizeof first && LoadField<INT32>(first, 3) != firstId) list.SetLength(0);
    list.SeekToEnd();
    list.Write(record, sizeof record);
    list.Close();
    return 1;
  } catch (CFileException* e) {
    LogStoreFileException(kCommentSource, 0, e);
    e->Delete();
  } catch (const std::bad_alloc&) {
    LogStoreMemoryException(kCommentSource, 0);
  }
  return 0;
}

void StoreLiveCommentAnswer(const BYTE* pAnswer, int nLength) {
  if (pAnswer == nullptr || nLength < 20) return;
  const int count = LoadField<SHORT>(pAnswer, 18);
  if (count < 1) return;
  CString server;
  ReadRealtimeCommentServers(server, LoadField<WORD>(pAnswer, 16), nullptr, nullptr);
  int at = 20;
  for (int i = 0; i < count && at + ITEM_HEAD <= nLength; ++i) {
    const int length = LoadField<WORD>(pAnswer, at + 74);
    if (at + ITEM_HEAD + length > nLength) {
      CString text;
      text.Format(kShortItems, i);
      WriteRunLog(text);
      return;
    }
    StoreLiveCommentItem(pAnswer + at, nLength - at, server);
    at += length == 0 ? ITEM_HEAD + 1 : ITEM_HEAD + length;
  }
}
