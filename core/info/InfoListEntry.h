// The records of info (news and research) lists: the 256-byte entry the info server sends,
// the 520-byte record of local info files, and the date group of a grouped list.
#pragma once

#include <cstddef>
#include <cstring>

#include "core/base/FixedField.h"
#include "platform/platform.h"

#pragma pack(push, 1)
// One item of an info list; only the fields the program reads are named, the rest travels
// unchanged.
struct InfoListEntry {
  BYTE m_head[3];
  INT32 m_lDate;          // +3: date number; also the group key of grouped lists
  DWORD m_dwId;           // +7: with the date, identifies the item
  char m_szTitle[64];     // +11: zero-terminated
  char m_szPath[80];      // +75: the item's file, zero-terminated
  INT32 m_lRangeStart;    // +155: the item's range in its file
  INT32 m_lRangeLength;   // +159
  BYTE m_reserved[91];    // +163
  WORD m_wMarketType;     // +254

  // The texts, cut at their fields' ends when the sender left them unterminated.
  CString GetTitle() const { return FieldText(m_szTitle, sizeof m_szTitle); }
  CString GetPath() const { return FieldText(m_szPath, sizeof m_szPath); }
  // The publisher's name of a broker's item: the first eight bytes after the range.
  CString GetAuthor() const { return FieldText(reinterpret_cast<const char*>(m_reserved), 8); }
};

// One record of a local info file (favourites, saved searches, downloaded lists).
struct InfoItemRecord {
  InfoListEntry m_entry;  // +0
  BYTE m_value[8];        // +256: the writer's own value, zero when none
  char m_szKey[256];      // +264: the info key text, zero-terminated, cut at 256 bytes
};
#pragma pack(pop)
static_assert(sizeof(InfoListEntry) == 256, "info list entry layout");
static_assert(offsetof(InfoListEntry, m_szPath) == 75 && offsetof(InfoListEntry, m_lRangeStart) == 155);
static_assert(offsetof(InfoListEntry, m_wMarketType) == 254);
static_assert(sizeof(InfoItemRecord) == 520, "info item record layout");

// A group of a date-grouped list: the date and the copies of its entries (each a 256-byte
// block the group owns).
struct InfoDateGroup {
  DWORD m_dwDate = 0;
  CPtrArray m_list;
  DWORD m_dwTail = 0;
};

// Deletes the blocks of an entry list (and the lists of a group list) and empties it.
void FreeInfoEntryList(CPtrArray& entries);
void FreeInfoGroupList(CPtrArray& groups);
