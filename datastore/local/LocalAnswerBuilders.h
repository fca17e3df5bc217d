// The answer builders of the local request server by request family, and the helpers
// they share with the store of received answers. Each builder checks the request's length
// for every byte it reads and hands its answers to the sink.
#pragma once

#include <cstring>
#include <vector>

#include "core/base/RecordBytes.h"  // LoadField, StoreField
#include "datastore/local/LocalRequestServer.h"

struct MemBlock;


// Body size of a request in bytes as its header states it (8-byte units, or -n bytes).
int RequestBodyBytes(const RequestHeader* pRequest);
// TRUE when the body-size word is 0, at least nBytes in units rounded up, or -n >= nBytes.
BOOL CheckBodySize(const RequestHeader* pRequest, int nBytes);

// The security's stored intraday series: the 432-byte head and its 36-byte minute points.
struct IntradaySeries {
  std::vector<BYTE> head;    // 432 bytes
  std::vector<BYTE> points;  // count * 36 bytes
  int count = 0;
  // The ticks the head holds: the 24-byte records before the first empty one.
  int TickCount() const;
};
// Reads the series of a key through its market store; FALSE when none can be read.
BOOL ReadIntradaySeries(const StockKey& key, IntradaySeries& series);

// How an answer type carries the fields of minute points.
struct PointField {
  int pointOffset;
  int width;  // 2 or 4
};
struct PointLayout {
  WORD type;
  int countOffset;  // i32 count, or u16 at 96 for the 0x07xx answers
  bool shortCount;
  int firstPoint;   // answer offset of the first item
  int itemSize;
  int fieldCount;
  PointField fields[5];
};
// The layout of a minute-point answer type, or null.
const PointLayout* FindPointLayout(WORD wType);

// Family builders; each returns nothing and answers through the sink when it can.
void BuildIntradayAnswer(const RequestHeader* pRequest, int nLength, const LocalAnswerSink& sink);
void BuildReportAnswer(const RequestHeader* pRequest, int nLength, const LocalAnswerSink& sink);
// Info texts (0x0501-0x0504) from the local info files.
void BuildInfoTextAnswer(const RequestHeader* pRequest, int nLength, const LocalAnswerSink& sink);
