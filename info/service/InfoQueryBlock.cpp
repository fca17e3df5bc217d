/*
 * Turns a text query's answer into a binary block file. The name is cut down to a plain file name,
 * ReadQueryAnswerLines splits the answer, and the keys of the securities found are gathered in
 * memory. The file is opened after that, so a refused name or an unreadable answer leaves an
 * existing block as it was.
 */
#include "info/service/InfoQueryBlock.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/info/BlockFileReader.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "info/service/InfoRecords.h"

namespace {
const char kExchangeSection[] = "\xBD\xBB\xD2\xD7\xCB\xF9\xB4\xFA\xC2\xEB";  // 交易所代码
}

CString WriteQueryBlock(LPCSTR pszBlockName, const BYTE* pAnswer, int nTotal) {
  // The name comes from the server: only its file-name part is taken.
  CString strName = pszBlockName ? pszBlockName : "";
  // ReverseFind gives -1 for a missing slash, so a bare name is kept from position 0, while
  // "a\b/c" is cut after index 3 and leaves "c".
  strName = strName.Mid(std::max(strName.ReverseFind('\\'), strName.ReverseFind('/')) + 1);
  MakeValidFileName(strName);
  strName.Trim();
  if (strName.IsEmpty() || strName == "." || strName == "..") return CString();
  CArray<QueryAnswerLine, const QueryAnswerLine&> lines;
  if (!ReadQueryAnswerLines(pAnswer, nTotal, lines)) return CString();
  const CString strTypes = GetPathOfType(PATH_SETTING) + "SelectStockType.ini";
  // The magic comes first, so an answer that names no known security still gives a file of these
  // four bytes.
  std::string bytes(4, '\0');
  const INT32 magic = BLOCK_FILE_MAGIC;
  std::memcpy(bytes.data(), &magic, 4);
  for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
    const CString strType = GetIniString(kExchangeSection, lines[i].exchange, "", strTypes);
    if (strType.IsEmpty()) continue;  // an exchange of no known market names no security
    StockKey key{};
    // The setting is read as hexadecimal: "10" becomes 16.
    key.Set(WORD(std::strtoul(strType, nullptr, 16)), lines[i].code);
    StockRecord* pStock = FindStockByCode(&key, FALSE);
    if (!pStock) continue;
    bytes.append(reinterpret_cast<const char*>(&pStock->m_Key), sizeof(StockKey));
  }
  CFile file;
  if (!file.Open(GetBlockFilePath(strName), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) {
    WriteQuelboError("InfoQueryBlock", __LINE__, "\xCE\xDE\xB7\xA8\xD0\xB4\xC8\xEB" + GetBlockFilePath(strName));  // 无法写入
    return CString();
  }
  file.Write(bytes.data(), UINT(bytes.size()));
  file.Close();
  return strName;
}
