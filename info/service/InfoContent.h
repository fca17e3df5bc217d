// Info items of the provider's own service (records of kind 127): the attachment entry of an
// item, the parser that cuts a downloaded body into its text, tag records and attachment
// names, the title text of a record, the star-grade texts and the shell test of a file type.
#pragma once

#include "info/service/InfoTextMaps.h"
#include "platform/platform.h"

struct InfoTagRecord;

#pragma pack(push, 1)
// The head of an attachment entry; the file data follows it in the same heap block.
struct InfoAttachment {
  UINT32 m_dwSize;   // 0 while the data is not fetched
  INT32 m_lId;       // the attachment id of a loaded item, else the time it was added
  BYTE m_cFlags;     // bit 7: still on the server; bits 0-6: 1-based number within the item
  BYTE m_Reserved[29];
  char m_szName[80];  // without folder, zero-padded

  BYTE* Data() { return reinterpret_cast<BYTE*>(this + 1); }
  // A new entry with room for `size` data bytes (zeroed); free it with FreeInfoAttachment.
  static InfoAttachment* Create(UINT32 dwSize, INT32 lId, BYTE cFlags, const char* pName, size_t nNameLength);
};
static_assert(sizeof(InfoAttachment) == 118);
#pragma pack(pop)
void FreeInfoAttachment(InfoAttachment* pEntry);
// Frees every entry of the array and empties it.
void FreeInfoAttachments(CPtrArray& entries);

// Offsets in the 256-byte title record.
#define INFO_TITLE_KIND 0
#define INFO_TITLE_DATE 3
#define INFO_TITLE_TIME 7
#define INFO_TITLE_TEXT 11
#define INFO_TITLE_ATTACHMENTS 211
#define INFO_TITLE_COUNT_FLAG 247
#define INFO_TITLE_SUB_KIND 255
#define INFO_TITLE_RECORD_SIZE 256
#define INFO_ATTACHMENT_NAME_ENTRY 82

// The attachments of a record: the value at 211 when the count flag is set, else the
// non-zero ids of a kind-127 item of sub-kind 0 or 2, else 0.
int GetInfoAttachmentCount(const BYTE* pRecord);
// Cuts a body (see the algorithm in the .cpp); 0 without data.
BOOL ParseInfoContent(const BYTE* pRecord, const BYTE* pData, int nLength, CString& strBody, CPtrArray* pAttachments,
                      InfoTagRecord* pTag1, InfoTagRecord* pTag2);
// "YYYY年MM月DD日" (none for date 0), "HH:MM:SS", two blanks and the title.
CString FormatInfoTitleText(const BYTE* pRecord);

// Star grades: the five grade bits and their blank-padded texts.
extern const DWORD kStarGradeBits[5];
void FillStarGradeMap(InfoTextMap& map);
// The highest star-grade bit set in the flags (0: the user's flag word); 0 when none.
DWORD TopGradeBit(DWORD dwFlags);
CString GetGradeText(DWORD dwFlags, const InfoTextMap& map);
CString GetMapText(UINT nKey, const InfoTextMap& map);

// TRUE when the shell has a program to open the file's type.
BOOL HasShellOpenCommand(LPCSTR pszFileName);
