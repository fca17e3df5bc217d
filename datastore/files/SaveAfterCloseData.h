// Storing a security's complete K-line array in its local file after the close.
#pragma once

#include <vector>

#include "core/tables/KLineRecord.h"
#include "datastore/local/KLineRequest.h"

class CDataFileBatch;

// A stored K-line file holds at most this many records; a longer array keeps its newest.
#define AFTER_CLOSE_MAX_RECORDS 19999

// The argument of the data provider's after-close command (3089): one security's K-lines
// to keep in its local file.
struct AfterCloseData {
  KLineRequestPart part;  // the security, its data type and period
  const KLineRecord* records;
  int count;
};

// Replaces the file of `pPart`'s security, data type and period with `nCount` records; those
// with an impossible time or price are left out with a line in the run log (none left: 0).
// Returns 1 when the file was written, 0 after a line in the run log; the old file stays
// as it was whenever 0 is returned.
// With a batch the file is only written to its temporary name and joins the batch (1), to be
// replaced by CommitAfterCloseData with the batch's other files at the cost of one flush.
int SaveAfterCloseData(const KLineRequestPart* pPart, const KLineRecord* pRecords, int nCount,
                       CDataFileBatch* pBatch = nullptr);
// Writes `nCount` records over the file of `pPart` as a chart page
// holds them: the page holds the days it asked for (a screen's worth of the server's newest
// when it did not read the file first), so the file's own sound records before and after their
// range stay; inside it the page's records replace the file's. As SaveAfterCloseData otherwise.
int SaveKLinesOverFile(const KLineRequestPart* pPart, const KLineRecord* pRecords, int nCount);
// Combines old records with a received block: the old records before the block, the block,
// the old records after it; old records inside the block's range go. Times compare as
// unsigned 32-bit numbers. FALSE (and `out` untouched) when either list is empty or the
// block is not in ascending time order.
bool MergeKLineRecords(std::vector<KLineRecord>& out, const KLineRecord* pOld, int nOld,
                       const KLineRecord* pReceived, int nReceived);
// Commits the batch, with a run-log line for each file that could not be replaced; the
// number of files replaced.
int CommitAfterCloseData(CDataFileBatch& batch);
