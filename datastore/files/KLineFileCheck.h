// What the local store takes from its K-line files (day, minute and the longer periods): a
// record whose time or prices cannot be right never reaches a chart nor a file written anew,
// and a file that holds no readable record at all is set aside for a look.
#pragma once

#include <vector>

#include "core/tables/KLineRecord.h"
#include "platform/base/String.h"

// TRUE when the time field reads as a valid moment (a date of 1900-2100, a packed minute time,
// or a month-day-time) and, for a bar with a high or a low, the low is not above the high and
// the open and close (where given) lie between them.
BOOL IsSoundKLineRecord(const KLineRecord& record);

// Moves the sound records of the n at `pRecords` to its front, in their order; their number.
int KeepSoundKLineRecords(KLineRecord* pRecords, int n);

// Leaves out the records of `records` that are not sound, with a line in the run log naming the
// file at `strPath` they are for and how many of the records `pszWhat` went; the number left.
int DropUnsoundKLineRecords(std::vector<KLineRecord>& records, const CString& strPath, LPCSTR pszWhat);

// Tells the run log what a reader found wrong with the K-line file at `strPath`: its length
// (`nLength` bytes) is not a whole number of records, and/or `nDropped` of its `nRead` records
// read are not sound. With `bWhole` (every record of the file was read) and nothing sound left
// the file is set aside (SetDamagedFileAside), so that the next save writes a whole one; the
// caller then holds the file's CKLineFileLock, and a file whose length changed since is left.
// Nothing is written for a sound file.
void ReportKLineFileDamage(const CString& strPath, LONGLONG nLength, int nRead, int nDropped, BOOL bWhole);

// Every sound record of the K-line file at `strPath`, from the start (a broken last record is
// left out), with the damage reported as above (the caller holds the file's lock). FALSE when
// the file is missing or cannot be read.
BOOL ReadSoundKLineFile(const CString& strPath, std::vector<KLineRecord>& records);
