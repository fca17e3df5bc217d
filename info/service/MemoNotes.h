// The memo notes of a security on disk: Memo\<code>\<code>.idx, an array of 335-byte records,
// and one content file per note, named by the note's creation time ("<time>.cnt"). Notes
// without a security live in Memo\default\ with the index default.idx.
#pragma once

#include <cstddef>

#include "core/securities/StockKey.h"
#include "platform/platform.h"

#pragma pack(push, 1)
struct MemoNoteRecord {
  BYTE m_reserved0[2];
  BYTE m_bState;         // +2: 0 in the file; in memory 0 saved, 1 changed, 0xFF new
  BYTE m_reserved1[2];
  char m_szTitle[64];    // +5: zero-padded
  BYTE m_reserved2[126];
  INT32 m_lDate;         // +195: YYYYMMDD
  INT32 m_lCreated;      // +199: seconds since 1970; names the content file
  BYTE m_reserved3[132];

  CString GetTitle() const;
  void SetTitle(const CString& strTitle);
};
#pragma pack(pop)
static_assert(sizeof(MemoNoteRecord) == 335, "memo index record layout");
static_assert(offsetof(MemoNoteRecord, m_lDate) == 195 && offsetof(MemoNoteRecord, m_lCreated) == 199);

enum { MEMO_SAVED = 0, MEMO_CHANGED = 1, MEMO_NEW = 0xFF };

// The group of a key: its code without blanks, or "default" for no key or an empty code.
CString MemoGroupOf(const StockKey* pKey);
// Memo\<group>\ with the trailing separator.
CString MemoFolderOf(const StockKey* pKey);
CString MemoIndexPathOf(const StockKey* pKey);
CString MemoContentPathOf(const StockKey* pKey, const MemoNoteRecord& record);

// A creation time for a new note: `now`, raised while a note of the array or a content file
// of the group already has it.
INT32 FreeMemoCreationTime(const StockKey* pKey, INT32 lNow, const CPtrArray& notes);

// The index's whole records, each a new MemoNoteRecord (delete) with state 0; a missing index
// of an existing folder is created empty. Returns the count.
int ReadMemoNotes(const StockKey* pKey, CPtrArray& notes);
void FreeMemoNotes(CPtrArray& notes);
// The note's text; a "default" note written before notes had files of their own is read from
// default.cnt. Empty when there is none.
CString ReadMemoContent(const StockKey* pKey, const MemoNoteRecord& record);
// Writes the note's content file (the folder made when missing); TRUE on success.
BOOL WriteMemoContent(const StockKey* pKey, const MemoNoteRecord& record, const CString& strText);
// Writes the index from the notes in order, leaving out never saved ones (0xFF) and marking the
// rest saved; no notes deletes a security's folder. Content files of the group that no note
// written names any more are removed. TRUE when the index (or its absence) is as asked.
BOOL WriteMemoNotes(const StockKey* pKey, const CPtrArray& notes);
// The first line of a text, at most 64 characters (a two-byte character is not split).
CString MemoTitleFromText(const CString& strText);
