/*
 * Reads and builds the flat byte records exchanged with the info server and prepares info texts
 * for display. Incoming records are checked against their total size before a field is used, and
 * fields are copied out with memcpy because a record need not be aligned. The functions keep no
 * state between calls. Results are either copies or, in ReadInfoAnswer, a view into the caller's
 * buffer.
 */
#include "info/service/InfoRecords.h"

#include <cstring>

#include "core/base/Folders.h"
#include "core/settings/IniSettings.h"

namespace {
constexpr int kAnswerLengthOffset = 416;
constexpr int kAnswerTextOffset = 420;

BOOL StartsWithNoCase(const CString& strText, LPCSTR pszStart) {
  const int n = (int)std::strlen(pszStart);
  return strText.GetLength() >= n && strText.Left(n).CompareNoCase(pszStart) == 0;
}
}  // namespace

// The view points into pRecord and copies no text, so it must not outlive the record. It is reset
// first, so a refused record leaves it empty rather than holding the previous answer.
BOOL ReadInfoAnswer(const BYTE* pRecord, int nTotal, InfoAnswerView& view) {
  view = InfoAnswerView();
  if (!pRecord || nTotal < kAnswerTextOffset) return FALSE;
  RequestHeader header;
  std::memcpy(&header, pRecord, sizeof header);
  INT32 lLength = 0;
  std::memcpy(&lLength, pRecord + kAnswerLengthOffset, sizeof lLength);
  // Subtracting from nTotal avoids the overflow that adding the offset to a huge stated length
  // could cause.
  if (lLength < 0 || lLength > nTotal - kAnswerTextOffset) return FALSE;
  view.type = header.m_wType;
  view.sequence = header.m_cSequence;
  view.requester = header.m_lRequester;
  view.text = reinterpret_cast<const char*>(pRecord + kAnswerTextOffset);
  view.length = view.dataLength = lLength;
  // A text that ends early ends there.
  if (const void* pEnd = std::memchr(view.text, 0, (size_t)lLength))
    view.length = int(static_cast<const char*>(pEnd) - view.text);
  return TRUE;
}

// Works out as n / 8 + 2 units. A text of 7 bytes gives 0 + 16 / 8 = 2 units, a record of 36 bytes
// for 28 + 7 used; 8 bytes give 1 + 17 / 8 = 3 units, 44 bytes for 36 used. At least one zero byte
// therefore follows the text.
int TextQueryUnits(int nLength) { return ((nLength & 7) != 7) + (nLength + 9) / 8; }

BYTE* BuildTextQueryRequest(LPCSTR pszText, INT32 lQuery, INT32 lRequester, BYTE cSequence, int* pSize) {
  if (pSize) *pSize = 0;
  const int nLength = pszText ? (int)std::strlen(pszText) : 0;
  const int nUnits = TextQueryUnits(nLength);
  const int nSize = nUnits * 8 + 20;
  BYTE* pRecord = new BYTE[nSize];
  // The bytes behind the text are sent too, so they must be zero and not leftover heap content.
  std::memset(pRecord, 0, nSize);
  TextQueryHead head;
  std::memset(&head, 0, sizeof head);
  head.m_header.m_wType = INFO_TEXT_QUERY;
  head.m_header.m_cSequence = cSequence;
  head.m_header.m_lRequester = lRequester;
  head.m_header.m_nCount = SHORT(nUnits);
  head.m_lQuery = lQuery;
  head.m_lLength = nLength;
  std::memcpy(pRecord, &head, sizeof head);
  if (nLength) std::memcpy(pRecord + sizeof head, pszText, nLength);
  if (pSize) *pSize = nSize;
  return pRecord;
}

BOOL ReadQueryAnswerLines(const BYTE* pRecord, int nTotal, CArray<QueryAnswerLine, const QueryAnswerLine&>& lines) {
  lines.RemoveAll();
  if (!pRecord || nTotal < kQueryAnswerTextOffset) return FALSE;
  const char* pText = reinterpret_cast<const char*>(pRecord + kQueryAnswerTextOffset);
  const int nLength = nTotal - kQueryAnswerTextOffset;
  // The text may fill the record without a closing zero, so the search is bounded and the full
  // length is used when none is found.
  const void* pEnd = std::memchr(pText, 0, (size_t)nLength);
  const CString strText(pText, pEnd ? int(static_cast<const char*>(pEnd) - pText) : nLength);
  CStringArray rows;
  SplitString(strText, "\r\n", rows);
  for (INT_PTR i = 0; i < rows.GetSize(); ++i) {
    CStringArray fields;
    SplitString(rows[i], ",", fields);
    if (fields.GetSize() < 3) continue;
    QueryAnswerLine line;
    line.type = fields[0];
    line.exchange = fields[1];
    line.code = fields[2].Left(6);
    if (fields.GetSize() > 3) line.remark = fields[3];
    lines.Add(line);
  }
  return TRUE;
}

InfoTextKind ClassifyInfoText(const CString& strText) {
  InfoTextKind kind;
  kind.bHtml = strText.GetLength() >= 4 && (strText.Left(2) == "<P" || strText.Left(2) == "<p");
  kind.bAddress = strText.GetLength() >= 5 && (StartsWithNoCase(strText, "http") || StartsWithNoCase(strText, "www"));
  // A short one-line address is shown as a page too.
  if (kind.bAddress && strText.GetLength() < 256 && strText.Find("\r\n") < 0) kind.bHtml = TRUE;
  return kind;
}

// Parts are put in front of what is already there, so the code runs backwards through the result:
// HEAD, charset meta, BASEFONT, end of HEAD, title, BODY.
CString BuildInfoHtmlHead(const InfoHtmlHead& head) {
  CString strHead;
  strHead.Format("<BODY text=RGB(%i,%i,%i) bgColor=RGB(%i,%i,%i) ></body>", GetRValue(head.crText),
                 GetGValue(head.crText), GetBValue(head.crText), GetRValue(head.crBack), GetGValue(head.crBack),
                 GetBValue(head.crBack));
  CString strPart;
  if (!head.strTitle.IsEmpty()) {
    strPart.Format("<title>%s</title>", (LPCSTR)head.strTitle);
    strHead = strPart + strHead;
  }
  strHead = "</HEAD>" + strHead;
  if (!head.strFace.IsEmpty()) {
    strPart.Format("<BASEFONT face=%s size=%d >", (LPCSTR)head.strFace, head.nFontSize);
    strHead = strPart + strHead;
  }
  if (head.bTitleSelected)
    strHead = CString(head.bBig5 ? "<meta http-equiv=Content-Type content=text/html;charset=BIG5>"
                                 : "<meta http-equiv=Content-Type content=text/html;charset=gb2312>") +
              strHead;
  return "<HEAD>" + strHead;
}

CRect DecodePageMargins(const CString& strStored) {
  const CRect rcDefault(612, 1440, 1179, 1440);
  if (strStored.IsEmpty() || (strStored.GetLength() & 1)) return rcDefault;
  BYTE bytes[64] = {};
  // Two characters make one byte, so this keeps the decoded length under the 64 bytes of the
  // buffer.
  if (strStored.GetLength() / 2 >= (int)sizeof bytes) return rcDefault;
  if (DecodeIniBinary(strStored, strStored.GetLength(), bytes, sizeof bytes) != 16) return rcDefault;
  INT32 v[4];
  std::memcpy(v, bytes, sizeof v);
  return CRect(v[0], v[1], v[2], v[3]);
}

CString EncodePageMargins(const CRect& rcMargins) {
  // The order must match the one in which DecodePageMargins hands the four values to CRect.
  const INT32 v[4] = {rcMargins.left, rcMargins.top, rcMargins.right, rcMargins.bottom};
  return EncodeIniBinary(reinterpret_cast<const BYTE*>(v), sizeof v);
}
