/*
 * Builds and reads the fixed-layout byte records that carry info items to and from the server, and
 * holds the list, history and attachment rules that go with them. A new item passes through
 * ComposeInfoItemRecord, then BuildSubmissionPayload, which adds body and attachments, then
 * BuildInfoSendRecord, which puts the 20-byte head in front; a void takes BuildVoidPayload and the
 * same head. In the other direction ReadInfoTitleAnswer picks records out of an answer, and an
 * InfoIndexEntry keeps a copy of one for the column texts, colours and sorting. The functions
 * share no state, so what must be looked after is the heap copy inside an entry.
 */
#include "info/service/InfoSendRecords.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "datastore/files/RecordSort.h"
#include "info/service/InfoItemContent.h"
#include "info/service/InfoTextMaps.h"

namespace {

// The texts are spelled as byte escapes, so their bytes do not depend on the encoding this source
// is saved in.
#define SEND_TEXT_APPROVED "\xD2\xD1\xC9\xF3\xBA\xCB"  // 已审核
#define SEND_TEXT_NOT_APPROVED "\xCE\xB4\xC9\xF3\xBA\xCB"  // 未审核
#define SEND_TEXT_RETURNED "\xD2\xD1\xCD\xCB\xBB\xD8"  // 已退回
#define SEND_TEXT_VOIDED "\xD2\xD1\xD7\xF7\xB7\xCF"  // 已作废
#define SEND_TEXT_RETURN_COUNT "\xB4\xE6\xD4\xDA\xCD\xCB\xBB\xD8\xD7\xCA\xD1\xB6  [\xB8\xF6\xCA\xFD:%d]"  // 存在退回资讯  [个数:%d]
#define SEND_TEXT_NO_RETURN "\xC3\xBB\xD3\xD0\xCD\xCB\xBB\xD8\xD7\xCA\xD1\xB6."  // 没有退回资讯.
#define SEND_TEXT_RETURN_NOTICE "\xD7\xCA\xD1\xB6\xCD\xCB\xBB\xD8\xD0\xC5\xCF\xA2.txt"  // 资讯退回信息.txt

// The byte copy lets a number stand at an offset that is not a multiple of four. There is no range
// check, so the caller sizes the vector first.
void PutInt32(std::vector<BYTE>& out, size_t at, INT32 value) { std::memcpy(out.data() + at, &value, 4); }

// The sort record of an entry: its place in the list, then its key text.
#pragma pack(push, 1)
struct InfoSendSortRecord {
  INT32 lIndex;
  char szKey[64];
};
#pragma pack(pop)
// The sort finds the key at the fixed offset 4, so no padding may creep in: 4 + 64 = 68.
static_assert(sizeof(InfoSendSortRecord) == 68, "sort record layout");

}  // namespace

// The copy lets the entry outlive the buffer pRecord points into. The caller owns the entry and
// ends it with DeleteInfoIndexEntry, because a plain delete would leak the copy. A null record
// gives a null entry.
InfoIndexEntry* CreateInfoIndexEntry(const BYTE* pRecord, INT32 lPosition) {
  if (!pRecord) return nullptr;
  auto* pEntry = new InfoIndexEntry;
  pEntry->m_pRecord = new BYTE[kInfoTitleRecordSize];
  std::memcpy(pEntry->m_pRecord, pRecord, kInfoTitleRecordSize);
  pEntry->m_lId = InfoRecordInt(pRecord, INFOREC_ITEM_ID);
  pEntry->m_lPosition = lPosition;
  return pEntry;
}

// The pointer is cleared after the free, so a second release, or a delete after a release, frees
// nothing twice.
void ReleaseInfoIndexEntry(InfoIndexEntry* pEntry) {
  if (!pEntry) return;
  delete[] pEntry->m_pRecord;
  pEntry->m_pRecord = nullptr;
  pEntry->m_lId = -1;
  pEntry->m_lPosition = -1;
}

void DeleteInfoIndexEntry(InfoIndexEntry* pEntry) {
  ReleaseInfoIndexEntry(pEntry);
  delete pEntry;
}

void ReturnedItemRecord::Reset() {
  lFirst = lSecond = 0;
  std::memset(szText, 0, sizeof szText);
  std::fill(std::begin(lValues), std::end(lValues), 0);
}

void ComposeInfoItemRecord(const InfoItemDraft& draft, BYTE record[kInfoTitleRecordSize]) {
  // The zeros pad a short title and stand in the fields that are not set below.
  std::memset(record, 0, kInfoTitleRecordSize);
  // A title of 64 bytes or more leaves no closing zero, so a reader must stop at 64 bytes.
  std::memcpy(record + INFOREC_TITLE, draft.strTitle.GetString(), std::min(draft.strTitle.GetLength(), 64));
  SetInfoRecordInt(record, INFOREC_DATE, draft.lDate);
  SetInfoRecordInt(record, INFOREC_TIME, draft.lTime);
  SetInfoRecordInt(record, INFOREC_ITEM_ID, 1);
  SetInfoRecordInt(record, INFOREC_STATUS, 0);
  SetInfoRecordInt(record, INFOREC_GRADE, INT32(draft.dwGrade));
  for (int i = 0; i < 5; ++i) SetInfoRecordInt(record, INFOREC_ATTACHMENTS + 4 * i, draft.lAttachmentIds[i]);
  SetInfoRecordInt(record, INFOREC_DEPARTMENT, 1);
  SetInfoRecordInt(record, kInfoPublisherOffset, draft.lPublisherKey);
}

void InfoSendLocalStamp(time_t tMoment, INT32& lDate, INT32& lTime) {
  struct tm local {};
  if (!localtime_r(&tMoment, &local)) {
    lDate = lTime = 0;
    return;
  }
  // The parts are packed by decimal place, so a later date is a greater number: 5 March 2024 gives
  // 20240305, and 09:07:02 gives 90702, without a leading zero.
  lDate = (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
  lTime = local.tm_hour * 10000 + local.tm_min * 100 + local.tm_sec;
}

// Different small n at the same moment give different ids, so attachments added within one second
// can be told apart. The cut to 32 bits can make the id negative.
INT32 InfoSendAttachmentId(time_t tMoment, int n) {
  return INT32(UINT32(static_cast<unsigned long long>(tMoment + n) & 0xFFFFFFFFull));
}

// The fixed part is four zero bytes, the record at 4, the text length at 260 and five sizes from
// 264 to 283, where unused sizes stay 0. With a body of 10 bytes and one attachment of 100, nText
// is 10 + 2 + 82 = 94 and the payload is 284 + 94 + 100 + 1 = 479 bytes.
std::vector<BYTE> BuildSubmissionPayload(const BYTE record[kInfoTitleRecordSize], const std::string& strBody,
                                         const std::vector<const InfoAttachment*>& attachments) {
  const size_t k = std::min<size_t>(attachments.size(), 5);
  size_t nData = 0;
  for (size_t i = 0; i < k; ++i) nData += attachments[i]->m_dwSize;
  const size_t nText = strBody.size() + 2 + INFO_ATTACHMENT_NAME_ENTRY * k;
  std::vector<BYTE> out(284 + nText + nData + 1, 0);
  std::memcpy(out.data() + 4, record, kInfoTitleRecordSize);
  PutInt32(out, 260, INT32(nText));
  for (size_t i = 0; i < k; ++i) PutInt32(out, 264 + 4 * i, INT32(attachments[i]->m_dwSize));
  size_t at = 284;
  std::memcpy(out.data() + at, strBody.data(), strBody.size());
  at += strBody.size();
  out[at++] = '\r';
  out[at++] = '\n';
  for (size_t i = 0; i < k; ++i) {
    // The whole name field is copied, not just the name, so the entries have equal length and
    // agree with nText.
    std::memcpy(out.data() + at, attachments[i]->m_szName, sizeof attachments[i]->m_szName);
    at += sizeof attachments[i]->m_szName;
    out[at++] = '\r';
    out[at++] = '\n';
  }
  for (size_t i = 0; i < k; ++i) {
    const InfoAttachment* pEntry = attachments[i];
    // The data lies directly behind the InfoAttachment header in the same block, so pEntry + 1 is
    // its first byte. m_dwSize must not exceed what the block holds there.
    std::memcpy(out.data() + at, reinterpret_cast<const BYTE*>(pEntry + 1), pEntry->m_dwSize);
    at += pEntry->m_dwSize;
  }
  return out;
}

std::vector<BYTE> BuildVoidPayload(INT32 lPosition, const BYTE record[kInfoTitleRecordSize]) {
  std::vector<BYTE> out(8 + kInfoTitleRecordSize, 0);
  PutInt32(out, 4, lPosition);
  std::memcpy(out.data() + 8, record, kInfoTitleRecordSize);
  // The bit is added in the copy: the other status bits survive and the caller's record is
  // unchanged.
  SetInfoRecordInt(out.data() + 8, INFOREC_STATUS, InfoRecordInt(record, INFOREC_STATUS) | INFO_STATUS_VOIDED);
  return out;
}

std::vector<BYTE> BuildInfoSendRecord(WORD wType, const void* pPayload, int nLength) {
  std::vector<BYTE> out;
  if (!pPayload || nLength <= 0) return out;
  // The payload is rounded up to units of 8 before the head is added: 264 stays 264 and gives 284
  // bytes, 265 becomes 272 and gives 292. The field at 4 keeps the unrounded length, which tells
  // payload from padding.
  out.assign(size_t((nLength + 7) / 8) * 8 + 20, 0);
  std::memcpy(out.data(), &wType, 2);
  const UINT32 dwLength = UINT32(nLength);
  std::memcpy(out.data() + 4, &dwLength, 4);
  const WORD wCount = 0xFFFF;
  std::memcpy(out.data() + 16, &wCount, 2);
  std::memcpy(out.data() + 20, pPayload, size_t(nLength));
  return out;
}

std::vector<BYTE> BuildTitleRequestBundle(const std::vector<std::vector<BYTE>>& requests) {
  size_t nSize = 18 + 2 * requests.size();
  for (const auto& r : requests) nSize += r.size();
  std::vector<BYTE> out(nSize, 0);
  const WORD wType = INFO_SEND_BUNDLE;
  std::memcpy(out.data(), &wType, 2);
  const WORD wCount = WORD(requests.size());
  std::memcpy(out.data() + 16, &wCount, 2);
  // The requests start behind the table of 2-byte lengths: with two of them the first stands at 18
  // + 4 = 22.
  size_t at = 18 + 2 * requests.size();
  for (size_t i = 0; i < requests.size(); ++i) {
    const WORD wLength = WORD(requests[i].size());
    std::memcpy(out.data() + 18 + 2 * i, &wLength, 2);
    std::memcpy(out.data() + at, requests[i].data(), requests[i].size());
    at += requests[i].size();
  }
  return out;
}

BOOL ReadInfoTitleAnswer(const BYTE* pAnswer, int nLength, INT32 lPublisher, INT32 lDepartment,
                         std::vector<InfoTitleRecordRef>& records) {
  // Clearing first means a refused answer leaves an empty list, not the records of an earlier
  // call.
  records.clear();
  if (!pAnswer || nLength < kInfoAnswerDataOffset + kInfoTitleAnswerHead) return FALSE;
  INT32 lData = 0;
  std::memcpy(&lData, pAnswer + kInfoAnswerLengthOffset, 4);
  const INT32 lRecords = lData - kInfoTitleAnswerHead;
  // A data length of 528 leaves 512 bytes after the 16-byte head, which is two records; 530 is
  // refused. A length of 16 is valid and gives TRUE with no records.
  if (lRecords < 0 || lRecords % kInfoTitleRecordSize != 0) return FALSE;
  // A length that runs past what arrived is as wrong as a broken one.
  if (lData > nLength - kInfoAnswerDataOffset) return FALSE;
  const BYTE* p = pAnswer + kInfoAnswerDataOffset + kInfoTitleAnswerHead;
  for (INT32 i = 0; i < lRecords / kInfoTitleRecordSize; ++i) {
    const BYTE* pRecord = p + size_t(i) * kInfoTitleRecordSize;
    if (!IsServiceInfoItem(pRecord)) continue;
    if (InfoRecordInt(pRecord, kInfoPublisherOffset) != lPublisher) continue;
    if (InfoRecordInt(pRecord, INFOREC_DEPARTMENT) != lDepartment) continue;
    // i counts the skipped records too, since the position must be the place in the answer.
    // pRecord points into pAnswer, so the references last no longer than that buffer.
    records.push_back({pRecord, i});
  }
  return TRUE;
}

CString InfoAuditText(INT32 lStatus) { return (lStatus & INFO_STATUS_APPROVED) ? SEND_TEXT_APPROVED : SEND_TEXT_NOT_APPROVED; }
CString InfoReturnText(INT32 lStatus) { return (lStatus & INFO_STATUS_RETURNED) ? SEND_TEXT_RETURNED : ""; }
CString InfoValidityText(INT32 lStatus) { return (lStatus & INFO_STATUS_VOIDED) ? SEND_TEXT_VOIDED : ""; }

COLORREF InfoRowColour(const InfoIndexEntry* pEntry) {
  if (!pEntry || !pEntry->m_pRecord) return 0xFF7F00;
  const INT32 lStatus = InfoRecordInt(pEntry->m_pRecord, INFOREC_STATUS);
  if (lStatus == 0) return 0xFF7F3F;
  // A status can hold several bits and the first match wins: 0x5, approved and voided, gets the
  // voided colour. A COLORREF has blue in its high byte, so 0x0000FF is red.
  if (lStatus & INFO_STATUS_VOIDED) return 0x00C8C8;
  if (lStatus & INFO_STATUS_APPROVED) return 0x64FF00;
  if (lStatus & INFO_STATUS_RETURNED) return 0x0000FF;
  return 0xFF7F00;
}

CString InfoReturnLine(const std::vector<InfoIndexEntry*>& entries, COLORREF* pColour) {
  int n = 0;
  // The whole status must equal the returned bit, so an item with 0x9, returned and approved, is
  // not counted.
  for (const InfoIndexEntry* pEntry : entries)
    if (pEntry && pEntry->m_pRecord && InfoRecordInt(pEntry->m_pRecord, INFOREC_STATUS) == INFO_STATUS_RETURNED) ++n;
  CString strText;
  if (n > 0) {
    strText.Format(SEND_TEXT_RETURN_COUNT, n);
    if (pColour) *pColour = 0x0000FF;
  } else {
    strText = SEND_TEXT_NO_RETURN;
    if (pColour) *pColour = 0xFF7F3F;
  }
  return strText;
}

CString InfoColumnText(const InfoIndexEntry* pEntry, int nColumn, const InfoTextMap& departments) {
  if (!pEntry || !pEntry->m_pRecord) return CString();
  const INT32 lStatus = InfoRecordInt(pEntry->m_pRecord, INFOREC_STATUS);
  switch (nColumn) {
    case 1: return InfoAuditText(lStatus);
    case 2: return InfoReturnText(lStatus);
    case 3: return InfoValidityText(lStatus);
    case 4: return GetMapText(UINT(InfoRecordInt(pEntry->m_pRecord, INFOREC_DEPARTMENT)), departments);
    default: return FormatInfoTitleText(pEntry->m_pRecord);
  }
}

// The sort runs on fixed-size keys instead of the entries: a key holds the entry's old index and
// its column text, and the pointers are collected in key order afterwards. The entries themselves
// are not copied or changed. A negative column keeps the present order.
void SortInfoIndexEntries(std::vector<InfoIndexEntry*>& entries, int nColumn, int nDirection,
                          const InfoTextMap& departments) {
  if (nColumn < 0 || entries.empty()) return;
  std::vector<InfoSendSortRecord> keys(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    std::memset(&keys[i], 0, sizeof keys[i]);
    keys[i].lIndex = INT32(i);
    const CString strKey = InfoColumnText(entries[i], nColumn, departments);
    // Stopping at 63 bytes keeps the last zero from the memset as the end of the text. Titles that
    // agree in their first 63 bytes get equal keys.
    std::memcpy(keys[i].szKey, strKey.GetString(), std::min(strKey.GetLength(), 63));
  }
  RecordSortSpec spec;
  spec.data = keys.data();
  spec.recordSize = SHORT(sizeof(InfoSendSortRecord));
  spec.keyOffset = 4;
  spec.keyType = 64;
  spec.first = 0;
  // This is the index of the final record, not the count.
  spec.last = INT(keys.size()) - 1;
  if (nDirection == 1)
    SortRecordsDescending(&spec);
  else
    SortRecordsAscending(&spec);
  std::vector<InfoIndexEntry*> sorted;
  sorted.reserve(entries.size());
  for (const InfoSendSortRecord& key : keys) sorted.push_back(entries[size_t(key.lIndex)]);
  entries.swap(sorted);
}

// Titles A and B give ;,?."A";,?."B";,?. and an empty list gives the separator alone.
CString FormatTitleHistory(const CStringArray& history) {
  CString strValue = INFO_SEND_HISTORY_SEPARATOR;
  for (INT_PTR i = 0; i < history.GetSize(); ++i) strValue += "\"" + history[i] + "\"" INFO_SEND_HISTORY_SEPARATOR;
  return strValue;
}

// For ;,?."a,b";,?. the separator at 0 is skipped, the quote at 4 opens a title, the closing quote
// is found at 8, and the piece from 4 to 8 loses its quotes to become a,b. Text without quotes
// runs to the next separator or the end. Blank pieces are dropped and do not count towards the
// limit.
void ParseTitleHistory(const CString& strStored, CStringArray& titles) {
  titles.RemoveAll();
  const CString strSep = INFO_SEND_HISTORY_SEPARATOR;
  const CString strQuotedEnd = "\"" INFO_SEND_HISTORY_SEPARATOR;
  const int n = strStored.GetLength();
  int at = 0;
  while (at < n && titles.GetSize() < kInfoSendHistoryMax) {
    if (strStored.Mid(at, strSep.GetLength()) == strSep) {
      at += strSep.GetLength();
      continue;
    }
    int end;
    if (strStored[at] == '"') {
      // A quoted title ends at the quote that the separator (or the text's end) follows.
      const int close = strStored.Find(strQuotedEnd, at + 1);
      end = close >= 0 ? close + 1 : n;
    } else {
      const int next = strStored.Find(strSep, at);
      end = next >= 0 ? next : n;
    }
    CString strPiece = strStored.Mid(at, end - at);
    at = end;
    if (strPiece.Left(1) == "\"") strPiece = strPiece.Mid(1);
    if (strPiece.Right(1) == "\"") strPiece = strPiece.Left(strPiece.GetLength() - 1);
    strPiece.Trim();
    if (!strPiece.IsEmpty()) titles.Add(strPiece);
  }
}

BOOL PushTitleHistory(CStringArray& titles, const CString& strTitle) {
  CString strTrimmed = strTitle;
  strTrimmed.Trim();
  if (strTrimmed.IsEmpty()) return FALSE;
  // Going from the end keeps the indexes still to be visited valid after a removal.
  for (INT_PTR i = titles.GetSize() - 1; i >= 0; --i)
    if (titles[i] == strTrimmed) titles.RemoveAt(i);
  titles.InsertAt(0, strTrimmed);
  while (titles.GetSize() > kInfoSendHistoryMax) titles.RemoveAt(titles.GetSize() - 1);
  return TRUE;
}

CString StripColumnPrefix(const CString& strTitle) {
  const int n = strTitle.Find(']');
  // The 2 skips the bracket and the space after it: in "[News] Rates" the bracket is at 5 and the
  // title starts at 7. A title without a bracket comes back unchanged.
  return n < 0 ? strTitle : strTitle.Mid(n + 2);
}

CString InfoAttachmentRowText(const InfoAttachment* pEntry) {
  CString strText;
  if (!pEntry) return strText;
  // A name that fills its field has no closing zero, so the field's size bounds the search.
  const CString strName(pEntry->m_szName, int(strnlen(pEntry->m_szName, sizeof pEntry->m_szName)));
  strText.Format("%s    [%.3f KB]", strName.GetString(), double(pEntry->m_dwSize) / 1024.0);
  return strText;
}

BOOL IsReturnNoticeName(const CString& strName) { return strName.CompareNoCase(SEND_TEXT_RETURN_NOTICE) == 0; }

// The first rule that fails gives the answer, so a full list is reported before the file's name or
// size is looked at.
AttachmentCheck CheckNewAttachment(const CPtrArray& attachments, const CString& strName, INT64 nSize, int nUsedBytes) {
  if (attachments.GetSize() >= kInfoSendMaxAttachments) return AttachmentCheck::kTooMany;
  // The last dot decides, so report.txt.exe counts as a program. A name without a dot has an empty
  // extension and passes this test.
  const int nDot = strName.ReverseFind('.');
  const CString strExt = nDot >= 0 ? strName.Mid(nDot + 1) : CString();
  if (strExt.CompareNoCase("EXE") == 0 || strExt.CompareNoCase("COM") == 0 || strExt.CompareNoCase("BAT") == 0)
    return AttachmentCheck::kProgram;
  if (nSize <= 0) return AttachmentCheck::kEmpty;
  // Names are kept at 80 bytes: two files are the same attachment when their kept names are.
  const CString strKept = strName.Left(80);
  for (INT_PTR i = 0; i < attachments.GetSize(); ++i) {
    const auto* pEntry = static_cast<const InfoAttachment*>(attachments[i]);
    const CString strOld(pEntry->m_szName, int(strnlen(pEntry->m_szName, sizeof pEntry->m_szName)));
    if (strOld.CompareNoCase(strKept) == 0) return AttachmentCheck::kDuplicate;
  }
  // The sum is made in 64 bits because nSize can exceed an int. Filling the space exactly is
  // allowed: 4,000,000 used plus 194,304 makes 4,194,304.
  if (INT64(nUsedBytes) + nSize > kInfoSendAttachmentSpace) return AttachmentCheck::kNoSpace;
  return AttachmentCheck::kAccepted;
}

void SplitInfoAnswerLines(const CString& strText, CStringArray& lines) {
  lines.RemoveAll();
  CString strLine;
  for (int i = 0; i < strText.GetLength(); ++i) {
    const char c = strText[i];
    if (c == '\r' || c == '\n') {
      // Between the two characters of "\r\n" the line is empty, so the pair ends one line and adds
      // no blank one.
      if (!strLine.IsEmpty()) lines.Add(strLine);
      strLine.Empty();
    } else {
      strLine += c;
    }
  }
  // The last line may come without a line break and would otherwise be lost.
  if (!strLine.IsEmpty()) lines.Add(strLine);
}

CString ServiceColumnSettingValue(int nColumn) {
  CString strValue;
  // The doubled percent sign leaves a literal %s in the value.
  strValue.Format("%d\\%d;%d\\%%s", nColumn, nColumn, nColumn);
  return strValue;
}
