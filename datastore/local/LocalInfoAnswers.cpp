// Info texts of the local request server and the keeping of received info texts: both find
// the same local file for a request type, an info key, an item title and a file path, so
// that a text kept from a server is answered again from where it was written.
#include <algorithm>
#include <cstring>

#include "core/base/FixedField.h"
#include "core/base/Folders.h"
#include "core/info/InfoProvider.h"
#include "core/base/Paths.h"
#include "core/securities/StockManager.h"
#include "core/info/InfoRequest.h"
#include "datastore/local/LocalAnswerBuilders.h"
#include "datastore/local/LocalAnswerStore.h"
#include "datastore/files/MemBlock.h"
#include "datastore/files/StoreErrorLog.h"
#include "platform/platform.h"

namespace {

#define INFO_KEY_FIELD 128
#define INFO_TITLE_FIELD 64
#define INFO_PATH_FIELD 192
// Offsets of the info answer: version record, key text, title, path, length, text.
#define ANSWER_STAMP 16
#define ANSWER_KEY 32
#define ANSWER_TITLE 160
#define ANSWER_PATH 224
#define ANSWER_LENGTH 416
#define ANSWER_TEXT 420

const char kInfoWriteSource[] = ".\\KPDiskWriteData";
// "资讯应答长度不足:类型%04X,长度%d", GBK.
const char kShortInfo[] =
    "\xD7\xCA\xD1\xB6\xD3\xA6\xB4\xF0\xB3\xA4\xB6\xC8\xB2\xBB\xD7\xE3:\xC0\xE0\xD0\xCD%04X,\xB3\xA4\xB6\xC8%d";

// The file-name part of a path, cut at its first character that no file name may hold.
CString ValidFileName(const CString& path) {
  CString name = path.Mid(std::max(path.ReverseFind('\\'), path.ReverseFind('/')) + 1);
  MakeValidFileName(name);
  return name;
}

// Where an info text of the type lives: the file and, for an item, the shared file of its
// list that holds the item's range. FALSE when the key cannot be resolved or no name is left.
struct InfoFile {
  CString folder;
  CString name;      // the file itself
  CString fallback;  // 0x0503: the list's file, read in the item's range
};

BOOL FindInfoFile(WORD type, const StockKey& key, const CString& keyText, const CString& title, const CString& path,
                  InfoFile& file) {
  const CString name = ValidFileName(path);
  if (name.IsEmpty()) return FALSE;
  if (type == 0x0504) {
    file.folder = GetUsrDefInfoPath();
    file.name = name;
    return TRUE;
  }
  CString format, provider, infoKey, config;
  SplitInfoKeyFields(keyText, format, provider, infoKey, config);
  // The report info list is only ever a server's.
  if (type != 0x0503 && format == INFO_KEY_REPORT) return FALSE;
  const StockKey* pKey = key.m_wMarketType != 0 ? &key : nullptr;
  if (!ResolveInfoPath(pKey, format, nullptr, nullptr, &file.folder, provider, infoKey, config)) return FALSE;
  if (type == 0x0503) {
    file.name = ValidFileName(title + "-" + name);
    file.fallback = name;
    return !file.name.IsEmpty();
  }
  file.name = name;
  return TRUE;
}

// The whole file, or its range [start, end): a start at or past the end reads from 0, a
// range that is empty or runs past the end reads to the end.
BOOL ReadInfoText(const CString& path, BOOL bRange, INT32 lStart, INT32 lEnd, std::string& text) {
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) return FALSE;
  try {
    const ULONGLONG size = file.GetLength();
    if (size > 0x7FFFFFF0) {
      file.Close();
      return FALSE;
    }
    const long long total = static_cast<long long>(size);
    long long start = bRange ? lStart : 0;
    long long length = bRange ? static_cast<long long>(lEnd) - lStart : 0;
    if (start < 0 || start >= total) start = 0;
    if (length < 1 || start + length > total) length = total - start;
    text.assign(static_cast<size_t>(length), '\0');
    file.Seek(start, CFile::begin);
    const UINT got = length > 0 ? file.Read(text.data(), static_cast<UINT>(length)) : 0;
    text.resize(got);
    file.Close();
    return TRUE;
  } catch (CFileException* e) {
    e->Delete();
    file.Abort();
    return FALSE;
  }
}

}  // namespace

void BuildInfoTextAnswer(const RequestHeader* pRequest, int nLength, const LocalAnswerSink& sink) {
  const int need = static_cast<int>(sizeof(InfoRequest));
  if (nLength < need || !(pRequest->m_nCount >= 50 || -pRequest->m_nCount >= 400)) return;
  InfoRequest request;
  memcpy(&request, pRequest, sizeof request);
  const BYTE* raw = reinterpret_cast<const BYTE*>(&request);
  const WORD type = request.m_header.m_wType;
  InfoFile file;
  if (!FindInfoFile(type, request.m_header.m_Key, FieldText(raw + 36, INFO_KEY_FIELD),
                    FieldText(raw + 164, INFO_TITLE_FIELD), FieldText(raw + 228, INFO_PATH_FIELD), file))
    return;
  std::string text;
  if (!ReadInfoText(file.folder + file.name, FALSE, 0, 0, text) &&
      !(type == 0x0503 &&
        ReadInfoText(file.folder + file.fallback, TRUE, request.m_lRangeStart, request.m_lRangeEnd, text)))
    return;
  ZeroFilledBuffer answer;
  BYTE* p = static_cast<BYTE*>(answer.Allocate(static_cast<int>(ANSWER_TEXT + 1 + text.size())));
  if (p == nullptr) return;
  CopyAnswerHeader(p, pRequest);
  memcpy(p + ANSWER_KEY, raw + 36, INFO_KEY_FIELD);
  memcpy(p + ANSWER_TITLE, raw + 164, INFO_TITLE_FIELD);
  // The path goes back too, so that the answer can be kept where it is answered from.
  memcpy(p + ANSWER_PATH, raw + 228, INFO_PATH_FIELD);
  StoreField<INT32>(p, ANSWER_LENGTH, static_cast<INT32>(text.size()));
  memcpy(p + ANSWER_TEXT, text.data(), text.size());
  sink(p, answer.m_nSize);
}

BOOL InstallInfoAnswer(const BYTE* pAnswer, int nLength) {
  if (pAnswer == nullptr || nLength < ANSWER_TEXT) return FALSE;
  const WORD type = LoadField<WORD>(pAnswer, 0);
  const INT32 length = LoadField<INT32>(pAnswer, ANSWER_LENGTH);
  if (length < 0 || length > nLength - ANSWER_TEXT) {
    CString line;
    line.Format(kShortInfo, static_cast<unsigned>(type), nLength);
    WriteRunLog(line);
    return FALSE;
  }
  const StockKey key = LoadField<StockKey>(pAnswer, 8);
  if (type != 0x0504 && FindStockByCode(&key, FALSE) == nullptr) return FALSE;
  InfoFile file;
  if (!FindInfoFile(type, key, FieldText(pAnswer + ANSWER_KEY, INFO_KEY_FIELD),
                    FieldText(pAnswer + ANSWER_TITLE, INFO_TITLE_FIELD), FieldText(pAnswer + ANSWER_PATH, INFO_PATH_FIELD),
                    file))
    return FALSE;
  WriteDownloadStamp(pAnswer + ANSWER_STAMP, file.folder, file.name, DOWNLOAD_STAMP_FILE);
  try {
    CFile out(file.folder + file.name, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary | CFile::shareDenyNone);
    out.Write(pAnswer + ANSWER_TEXT, static_cast<UINT>(length));
    out.Close();
    return TRUE;
  } catch (CFileException* e) {
    LogStoreFileException(kInfoWriteSource, 683, e);
    e->Delete();
  }
  return FALSE;
}
