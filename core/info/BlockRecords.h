// The records a window hands the page frame with a compile-data request for a named block
// (lParam of the message): the block copied into the caller's list, or read into a list.
#pragma once

#include "platform/platform.h"

class StockRecord;

// Code 30: a named block copied into a caller's list of a capacity.
struct BlockCopyRecord {
  char szName[32];
  StockRecord** pList;
  int nCapacity;
};
// Code 80: a named block read into a list.
struct BlockListRecord {
  char szName[32];
  CPtrArray list;
};
