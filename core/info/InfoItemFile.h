// Local info files (nothing but 520-byte InfoItemRecord records), the info data block that
// list answers and list files carry, and the filters and the search over list files.
#pragma once

#include <atomic>

#include "core/info/InfoListEntry.h"

// Cancel values the UI thread sets for the search worker.
enum { INFO_SEARCH_CANCEL = 3, INFO_SEARCH_ABORT = 4 };

// The first entry and the entry count of a data block: an optional 16-byte header (required
// behind the tags "kpinfo", "MORIVANT" and "NewsSend"), then 256-byte entries. Null for a
// refused block.
const InfoListEntry* CheckInfoDataHeader(const BYTE* pBlock, int nLength, int* pCount);

// A new array of the file's records (delete[]) and their count; null for an empty path, an
// unreadable or empty file (an empty file is deleted) or a length not a multiple of 520.
InfoItemRecord* LoadInfoItemFile(int* pCount, LPCSTR pszPath);
// Deletes the file (with the flag) or empties it. FALSE for an empty path or a failure.
BOOL RemoveOrEmptyFile(LPCSTR pszPath, BOOL bRemove);
// TRUE when the file holds a record with the entry's title (any case) and date and id.
BOOL IsInfoItemInFile(const InfoListEntry* pEntry, LPCSTR pszPath);
// Appends one record (entry, value, joined key) unless the item is already there.
BOOL AppendInfoItemToFile(const InfoListEntry* pEntry, const BYTE* pValue, LPCSTR psz1, LPCSTR psz2, LPCSTR psz3,
                          LPCSTR psz4, LPCSTR pszPath);

// The filters fill `out` with pointers into the entries and return its size; they stop early
// when the cancel flag becomes 3. The progress window, when given, is left as it is.
int FilterInfoEntriesByDate(const InfoListEntry* pEntries, int nCount, CPtrArray& out, INT32 lFrom, INT32 lTo,
                            HWND hProgress, const std::atomic<int>* pCancel);
int FilterInfoEntriesByKeywords(const InfoListEntry* pEntries, int nCount, CPtrArray& out,
                                const CStringArray& keywords, HWND hProgress, const std::atomic<int>* pCancel);
// What keywords are looked for in.
enum { INFO_MATCH_TITLE = 0, INFO_MATCH_AUTHOR = 1 };
// Every keyword found in the entry's publisher (bytes 163-170).
int FilterInfoEntriesByAuthor(const InfoListEntry* pEntries, int nCount, CPtrArray& out,
                              const CStringArray& keywords, const std::atomic<int>* pCancel);
// Walks the folder tree; entries of each list file with the extension (any extension when it
// is empty and a list name is given) and, with a list name, whose name without extension is
// that name, that match the keywords in their titles or publishers (or, without keywords, the
// dates) are appended to the result file. Returns the number of records appended.
int SearchInfoFiles(LPCSTR pszFolder, const CStringArray& keywords, INT32 lFrom, INT32 lTo, LPCSTR psz2, LPCSTR psz3,
                    LPCSTR psz4, LPCSTR pszResultFile, LPCSTR pszExtension, HWND hProgress,
                    const std::atomic<int>* pCancel, int nMatch = INFO_MATCH_TITLE, LPCSTR pszListName = nullptr);

// Enters each "\r\n"-separated line of the text as a key of the map (value 0); 130, or 0 for
// no text or no map.
int LoadLineSet(LPCSTR pszText, int nLength, CMapStringToPtr* pMap);
