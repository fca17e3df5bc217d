// The records and plain rules of the info composer: the item record the composer writes, the
// submission and void records, the request record that carries them, the bundle of column
// title requests, the filter of title answers, the state texts and colours of listed items,
// the title history's stored form and the checks of a new attachment. None of them needs a
// window, so the dialog and the tests share them.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "info/service/InfoItemContent.h"
#include "platform/platform.h"

class InfoTextMap;

enum : WORD {
  INFO_SEND_SUBMIT = 0x0C06,
  INFO_SEND_VOID = 0x0C08,
  INFO_SEND_TEXT = 0x0C0A,
  INFO_SEND_BUNDLE = 0x8FFE,
};

// Status bits of a listed item.
enum : INT32 {
  INFO_STATUS_APPROVED = 0x1,
  INFO_STATUS_VOIDED = 0x4,
  INFO_STATUS_RETURNED = 0x8,
};

constexpr int kInfoSendMaxAttachments = 4;
constexpr int kInfoSendAttachmentSpace = 4194304;
constexpr int kInfoSendHistoryMax = 20;
constexpr int kInfoSendTitleMax = 63;
constexpr int kInfoPublisherOffset = 235;
constexpr DWORD kInfoGradeMask = 0x0F800000;
constexpr DWORD kInfoPublishBits = 0x40000000 | 0x10000000;
// The answer of an info request: the data's length at 416, the data from 420; a title answer's
// data starts with 16 bytes of its own before its 256-byte records.
constexpr int kInfoAnswerLengthOffset = 416;
constexpr int kInfoAnswerDataOffset = 420;
constexpr int kInfoTitleAnswerHead = 16;
#define INFO_SEND_HISTORY_SEPARATOR ";,?."

// One listed item: its id, its own copy of the 256-byte record, and the record's place in the
// title answer it came in (needed by the void record).
struct InfoIndexEntry {
  INT32 m_lId = -1;
  BYTE* m_pRecord = nullptr;
  INT32 m_lPosition = -1;
};
InfoIndexEntry* CreateInfoIndexEntry(const BYTE* pRecord, INT32 lPosition);
// Frees the copy and marks the entry unused (id and position -1); the entry itself stays.
void ReleaseInfoIndexEntry(InfoIndexEntry* pEntry);
void DeleteInfoIndexEntry(InfoIndexEntry* pEntry);

// The record a submission carries: zeros; "[column] title" (64 bytes at most); the local date
// and time; id 1, status 0, the grade, the attachment ids, department 1 and the publisher key.
// The server fills in the rest.
struct InfoItemDraft {
  CString strTitle;  // already with its column prefix
  INT32 lDate = 0;
  INT32 lTime = 0;
  DWORD dwGrade = 0;
  INT32 lAttachmentIds[5] = {};
  INT32 lPublisherKey = 0;
};
void ComposeInfoItemRecord(const InfoItemDraft& draft, BYTE record[kInfoTitleRecordSize]);

// The local date (YYYYMMDD) and time (HHMMSS) of a moment; the composer passes the clock plus
// the seconds it must stay apart, so a time never reads 60 seconds or more.
void InfoSendLocalStamp(time_t tMoment, INT32& lDate, INT32& lTime);
// An attachment id: the low 32 bits of the moment plus n seconds.
INT32 InfoSendAttachmentId(time_t tMoment, int n);

// The payload of 0x0C06: 0, the record, the text length (body + 2 + 82 per attachment), the
// five sizes, the body, "\r\n", each name field with "\r\n", the data in the same order and a
// closing 0. At most five attachments are taken.
std::vector<BYTE> BuildSubmissionPayload(const BYTE record[kInfoTitleRecordSize], const std::string& strBody,
                                         const std::vector<const InfoAttachment*>& attachments);
// The payload of 0x0C08 (264 bytes): 0, the entry's position, the record with the voided bit.
std::vector<BYTE> BuildVoidPayload(INT32 lPosition, const BYTE record[kInfoTitleRecordSize]);
// The request record of the composer: type, the payload's length at 4, 0xFFFF at 16, the payload
// from 20, the whole rounded up to whole 8-byte units after the head. Empty for no payload.
std::vector<BYTE> BuildInfoSendRecord(WORD wType, const void* pPayload, int nLength);
// The bundle of requests sent as one: 0x8FFE, the count at 16, each length from 18, then the
// requests in order.
std::vector<BYTE> BuildTitleRequestBundle(const std::vector<std::vector<BYTE>>& requests);

// The records of a title answer that belong to the user: kind 127, sub-kind 0 or 2, the
// publisher and the department. FALSE (nothing taken) when the answer is short or its data is
// not a whole number of records.
struct InfoTitleRecordRef {
  const BYTE* pRecord;
  INT32 lPosition;
};
BOOL ReadInfoTitleAnswer(const BYTE* pAnswer, int nLength, INT32 lPublisher, INT32 lDepartment,
                         std::vector<InfoTitleRecordRef>& records);

// The audit, return and validity texts of a status word.
CString InfoAuditText(INT32 lStatus);
CString InfoReturnText(INT32 lStatus);
CString InfoValidityText(INT32 lStatus);
// The text colour of a listed item by its status (null entry: the colour of an unknown one).
COLORREF InfoRowColour(const InfoIndexEntry* pEntry);
// The return line: the number of items returned and nothing else, its text and colour.
CString InfoReturnLine(const std::vector<InfoIndexEntry*>& entries, COLORREF* pColour);
// The text of a list column of an item (0 the title text, 1-3 the states, 4 the department).
CString InfoColumnText(const InfoIndexEntry* pEntry, int nColumn, const InfoTextMap& departments);
// Orders the entries by a column's text: direction 1 descending, else ascending.
void SortInfoIndexEntries(std::vector<InfoIndexEntry*>& entries, int nColumn, int nDirection,
                          const InfoTextMap& departments);

// The history as stored: the separator, then each title quoted and followed by the separator.
CString FormatTitleHistory(const CStringArray& history);
// The titles of a stored history, newest first, without quotes, at most 20. The separator
// splits only as a whole and a quoted title is taken whole, so a title keeps its commas,
// question marks and stops.
void ParseTitleHistory(const CString& strStored, CStringArray& titles);
// Puts a title first (an equal one is removed) and keeps the 20 newest; FALSE for an empty title.
BOOL PushTitleHistory(CStringArray& titles, const CString& strTitle);

// What the server says of a returned item: two numbers, an 80-byte text and three numbers.
struct ReturnedItemRecord {
  INT32 lFirst = 0;
  INT32 lSecond = 0;
  char szText[80] = {};
  INT32 lValues[3] = {};
  // All numbers 0, the text all zero bytes.
  void Reset();
};
constexpr int kReturnedItemCount = 5;

// A loaded item's title without its "[column] " prefix.
CString StripColumnPrefix(const CString& strTitle);
// The row text of an attachment: its name and size in KB.
CString InfoAttachmentRowText(const InfoAttachment* pEntry);
// TRUE for the return notice a returned item carries ("资讯退回信息.txt", any case).
BOOL IsReturnNoticeName(const CString& strName);

// What becomes of a file offered as an attachment.
enum class AttachmentCheck { kAccepted, kTooMany, kProgram, kEmpty, kDuplicate, kNoSpace };
AttachmentCheck CheckNewAttachment(const CPtrArray& attachments, const CString& strName, INT64 nSize, int nUsedBytes);

// The lines of a text answer (split at every "\r" and "\n", empty lines dropped).
void SplitInfoAnswerLines(const CString& strText, CStringArray& lines);
// The value of a column's key in "资讯类别" of ServiceTree.ini ("12\12;12\%s").
CString ServiceColumnSettingValue(int nColumn);
