// The items of the info service's own columns (title records of kind 127): their fields, the
// attachment entries of an item, the body of a downloaded item cut into its text and its
// attachment names, the row text and the star-grade text of an item, and whether the shell
// has a program for a file type. None of them needs a window.
#pragma once

#include <cstddef>
#include <cstring>

#include "info/service/InfoContent.h"
#include "platform/platform.h"

// Byte offsets of a 256-byte title record.
enum : int {
  INFOREC_KIND = 0,
  INFOREC_DATE = 3,
  INFOREC_TIME = 7,
  INFOREC_TITLE = 11,
  INFOREC_PATH = 75,
  INFOREC_AUTHOR = 163,
  INFOREC_SOURCE = 171,
  INFOREC_ITEM_ID = 199,
  INFOREC_STATUS = 203,
  INFOREC_GRADE = 207,
  INFOREC_ATTACHMENTS = 211,
  INFOREC_DEPARTMENT = 231,
  INFOREC_COUNT_FLAG = 247,
  INFOREC_SUBKIND = 255,
};
constexpr int kInfoTitleRecordSize = 256;
constexpr BYTE kServiceItemKind = 127;

inline INT32 InfoRecordInt(const BYTE* pRecord, int nOffset) {
  INT32 value = 0;
  std::memcpy(&value, pRecord + nOffset, sizeof value);
  return value;
}
inline void SetInfoRecordInt(BYTE* pRecord, int nOffset, INT32 value) {
  std::memcpy(pRecord + nOffset, &value, sizeof value);
}
// A fixed text field of the record, cut at its first zero byte.
CString InfoRecordText(const BYTE* pRecord, int nOffset, int nWidth);

// An item of the service: kind 127 and sub-kind 0 or 2 (2: the text is an MHT archive).
BOOL IsServiceInfoItem(const BYTE* pRecord);
// The non-zero attachment ids among the five of a service item; 0 for any other record.
int CountLinkedFields(const BYTE* pRecord);
// The file name of an attachment entry.
CString InfoAttachmentName(const InfoAttachment* pEntry);

// Cuts a downloaded body: with a record, the attachment names (82 bytes each: 80 of name and
// "\r\n") that end it become entries of the array (emptied first) and the body is the text
// before them followed by "\r\n". FALSE for no data.
BOOL ParseInfoContent(const BYTE* pRecord, const char* pData, int nLength, CString& strBody, CPtrArray& attachments);

// "★" to "★★★★★" blank-padded to 10 bytes for the top grade bit of the flags; empty when none.
CString GetStarGradeText(DWORD dwFlags);
