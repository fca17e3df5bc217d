// The info user record filled from the info service's user answer (function 20056): its own
// columns and the columns that only some servers add (the current grade's name, the report
// service's host, the publisher key, limits, counts and column rights); unknown columns are
// left alone.
#pragma once

#include "platform/platform.h"

class InfoReplyTable;

// TRUE when the answer block was a user table with a row; the record is then refilled.
BOOL FillInfoUserRecordFromAnswer(const BYTE* pBlock, size_t nBlock);
BOOL FillInfoUserRecord(const InfoReplyTable& table);
