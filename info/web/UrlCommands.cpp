/*
 * Turns command addresses into words, parameter lists, link kinds and fixed-layout request
 * records. SplitUrlText does the cutting for both CUrlParamList and ParseWebLink. The two record
 * builders parse their argument into a CUrlParamList and copy what they need into zero-filled
 * bytes, so whatever is absent stays 0. They also share one sequence counter, which wraps from 255
 * to 0.
 */
#include "info/web/UrlCommands.h"

#include <algorithm>
#include <cstring>

#include "core/settings/IniSettings.h"

namespace {

BOOL StartsWithNoCase(const CString& strText, LPCSTR pszPrefix) {
  const int n = int(strlen(pszPrefix));
  return strText.GetLength() >= n && strText.Left(n).CompareNoCase(pszPrefix) == 0;
}

// The decimal value of an item of the add-user parameters: its value, the default when it
// has no '=', 0 when absent.
BYTE ParamByte(const CUrlParamList& list, LPCSTR pszKey, BYTE byNoValue) {
  const CUrlParamList::Item* pItem = list.Find(pszKey);
  if (!pItem) return 0;
  if (!pItem->bHasValue) return byNoValue;
  // Only the low eight bits are kept: "300" becomes 44, and text that is no number becomes 0.
  return BYTE(atoi(pItem->strValue));
}

void CopyParamText(const CUrlParamList& list, LPCSTR pszKey, char* pField, size_t nSize) {
  const CUrlParamList::Item* pItem = list.Find(pszKey);
  if (!pItem || !pItem->bHasValue) return;
  // Fixed-width fields: a value that fills the field has no terminator.
  memcpy(pField, pItem->strValue, std::min(size_t(pItem->strValue.GetLength()), nSize));
}

}  // namespace

// The parts of a text between separators, empty ones kept.
void SplitUrlText(const CString& strText, char chSeparator, CStringArray& parts) {
  // There is at least one part: "a&&b" gives "a", "" and "b", and an empty text gives a single
  // empty part.
  parts.RemoveAll();
  int nStart = 0;
  for (;;) {
    const int nAt = strText.Find(chSeparator, nStart);
    if (nAt < 0) {
      parts.Add(strText.Mid(nStart));
      return;
    }
    parts.Add(strText.Mid(nStart, nAt - nStart));
    nStart = nAt + 1;
  }
}

void CUrlParamList::Parse(LPCSTR pszArgument) {
  m_Items.clear();
  // Without this return the single empty part of an empty text would count as an item.
  if (!pszArgument || !*pszArgument) return;
  CStringArray parts;
  SplitUrlText(pszArgument, '&', parts);
  for (INT_PTR i = 0; i < parts.GetSize(); ++i) {
    Item item;
    item.strText = parts[i];
    // Only the first '=' divides: "a=b=c" has the key "a" and the value "b=c". "a=" has an empty
    // value, which differs from "a" with none.
    const int nEq = item.strText.Find('=');
    item.bHasValue = nEq >= 0;
    item.strKey = item.bHasValue ? item.strText.Left(nEq) : item.strText;
    if (item.bHasValue) item.strValue = item.strText.Mid(nEq + 1);
    m_Items.push_back(item);
  }
}

// The pointer leads into m_Items, so the next Parse invalidates it.
const CUrlParamList::Item* CUrlParamList::Find(LPCSTR pszKey) const {
  for (const Item& item : m_Items)
    if (item.strKey.CompareNoCase(pszKey) == 0) return &item;
  return nullptr;
}

// In "x?Abc1&y" the word is "Abc1" and the result "Abc". An '&' that ends the address, or a '?'
// that comes after the first '&', gives an empty result.
CString ExtractCommandWord(LPCSTR pszUrl) {
  const CString strUrl = pszUrl ? pszUrl : "";
  const int nAmp = strUrl.Find('&');
  if (nAmp < 0 || nAmp + 1 >= strUrl.GetLength()) return CString();
  const int nQuery = strUrl.Find('?');
  if (nQuery < 0 || nQuery + 1 >= nAmp) return CString();
  CString strWord = strUrl.Mid(nQuery + 1, nAmp - nQuery - 1);
  return strWord.Left(strWord.GetLength() - 1);
}

CString ExtractCommandArgument(LPCSTR pszUrl, LPCSTR pszKeyword, char chSeparator) {
  const CString strUrl = pszUrl ? pszUrl : "";
  int nAt;
  if (chSeparator == '-') {
    nAt = strUrl.ReverseFind('?');
    if (nAt < 0) nAt = strUrl.ReverseFind('/');
  } else {
    nAt = strUrl.ReverseFind(chSeparator);
  }
  if (nAt < 0) return CString();
  const CString strRest = strUrl.Mid(nAt + 1);
  if (!pszKeyword || !*pszKeyword) return strRest;
  if (!StartsWithNoCase(strRest, pszKeyword)) return CString();
  return strRest.Mid(int(strlen(pszKeyword)));
}

CString ReplaceWideQuestionMarks(LPCSTR pszText) {
  CString strOut;
  if (!pszText) return strOut;
  // Walk by characters: a byte pair that looks like "？" across two characters is no mark.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pszText); *p;) {
    // A lead byte is taken together with its partner, so in B0 A3 BF A1 the inner A3 BF is not
    // mistaken for a mark. A lead byte right before the terminator is copied alone, which keeps
    // the walk from stepping over the end.
    if (*p >= 0x81 && *p <= 0xFE && p[1]) {
      if (p[0] == 0xA3 && p[1] == 0xBF)
        strOut += '?';
      else {
        strOut += char(p[0]);
        strOut += char(p[1]);
      }
      p += 2;
    } else {
      strOut += char(*p++);
    }
  }
  return strOut;
}

// Callers advance the counter through the reference, in different orders: from 5,
// BuildExpressRequest stores 5 and leaves 6, and a following BuildAddUserRequest stores 7.
BYTE& UrlRequestSequence() {
  static BYTE bySequence = 0;
  return bySequence;
}

std::vector<BYTE> BuildExpressRequest(LPCSTR pszArgument) {
  const CUrlParamList list(pszArgument);
  const int nCount = list.GetCount();
  // The slots start at byte 20, so 260 zero bytes remain behind the last one. Two items make 800
  // bytes, with slots at 20 and 280 that end at 540.
  std::vector<BYTE> record(size_t(nCount) * 260 + 280, 0);
  const WORD wType = 9;
  memcpy(&record[0], &wType, 2);
  record[2] = UrlRequestSequence()++;
  const INT32 nItems = nCount;
  memcpy(&record[16], &nItems, 4);
  size_t nSlot = 20;
  for (int i = 0; i < nCount; ++i) {
    CString strKey = list[i].strKey;
    if (StartsWithNoCase(strKey, "QevExpressCommand")) strKey = strKey.Mid(int(strlen("QevExpressCommand")));
    // Two letters a byte; an odd last letter has no partner and is dropped.
    BYTE text[261] = {};
    // At most 520 letters are decoded, which fill one 260-byte slot exactly.
    const int nDecoded = DecodeIniBinary(strKey, std::min(strKey.GetLength() & ~1, 520), text, 260);
    // A skipped item takes no slot and the next one moves up, while the count at byte 16 still
    // includes it.
    if (nDecoded <= 0 || text[0] == 0) continue;
    memcpy(&record[nSlot], text, size_t(nDecoded));
    nSlot += 260;
  }
  return record;
}

AddUserRequest BuildAddUserRequest(LPCSTR pszArgument) {
  const CUrlParamList list(pszArgument);
  AddUserRequest record{};
  record.wType = 0x0B30;
  record.bySequence = ++UrlRequestSequence();
  record.wOne = 1;
  record.byCommand = ParamByte(list, "QevAddUsrCommand", 255);
  CopyParamText(list, "user", record.szUser, sizeof(record.szUser));
  CopyParamText(list, "password", record.szPassword, sizeof(record.szPassword));
  // "limit=3" gives 3, a bare "limit" gives 1, and a list without the key gives 0.
  record.byLimit = ParamByte(list, "limit", 1);
  record.byOvertime = ParamByte(list, "overtime", 5);
  CopyParamText(list, "comment", record.szComment, sizeof(record.szComment));
  return record;
}

WebLink ParseWebLink(LPCSTR pszUrl) {
  WebLink link;
  CStringArray parts;
  SplitUrlText(pszUrl ? pszUrl : "", '&', parts);
  for (INT_PTR i = 0; i < parts.GetSize(); ++i) link.parts.push_back(parts[i]);
  // The parts are already stored here, so a caller gets them even when the kind is none.
  if (link.parts.size() < 3) return link;
  // The order is fixed by nUrlKind, which is the index plus one: "txt" gives 3.
  static const char* const kUrlKinds[] = {"url", "urlie", "txt", "xiadan", "urlnotBar"};
  const CString& strKind = link.parts[1];
  if (strKind.CompareNoCase("report") == 0)
    link.kind = WEB_LINK_REPORT;
  else if (strKind.CompareNoCase("page") == 0)
    link.kind = WEB_LINK_PAGE;
  else if (strKind.CompareNoCase("file") == 0)
    link.kind = WEB_LINK_FILE;
  for (int i = 0; i < 5 && link.kind == WEB_LINK_NONE; ++i)
    if (strKind.CompareNoCase(kUrlKinds[i]) == 0) {
      link.kind = WEB_LINK_URL;
      link.nUrlKind = i + 1;
    }
  return link;
}

// Judges the text alone and does not look at the disk. Only a whole part equal to ".." is refused,
// so "a..b" passes and "a/../b" does not.
BOOL IsSafeRelativePath(LPCSTR pszPath) {
  if (!pszPath || !*pszPath) return FALSE;
  const CString strPath = pszPath;
  if (strPath[0] == '\\' || strPath[0] == '/' || strPath.Find(':') >= 0) return FALSE;
  CString strPart;
  // The loop runs one step past the end and supplies a closing separator, so that the last part is
  // tested too, as in "a/..".
  for (int i = 0; i <= strPath.GetLength(); ++i) {
    const char c = i < strPath.GetLength() ? strPath[i] : '\\';
    if (c == '\\' || c == '/') {
      if (strPart == "..") return FALSE;
      strPart.Empty();
    } else {
      strPart += c;
    }
  }
  return TRUE;
}
