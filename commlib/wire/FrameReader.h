// Reassembles framed records ("0419" + little-endian length + payload) from a byte stream
// that arrives in pieces of any size. A marker or length field cut between two reads is
// kept here until its remaining bytes come, so reading never has to wait for them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "commlib/wire/WireRecords.h"

class CFrameReader {
 public:
  class Sink {
   public:
    virtual ~Sink() = default;
    // A record of this length begins (its buffer is still empty).
    virtual void OnRecordStart(size_t length) { (void)length; }
    // Bytes of the record in progress arrived.
    virtual void OnRecordBytes() {}
    // A record is complete; the sink may take it. False stops the reading at once.
    virtual bool OnRecordComplete(ByteBuffer& record) = 0;
    // A frame announced a length that no record has (negative, or beyond kLargestRecord); the
    // reader scans on behind it for the next marker.
    virtual void OnLengthRefused(int32_t announced) { (void)announced; }
  };

  // Feeds the bytes of one read; false when the sink stopped the reading.
  bool Feed(const BYTE* data, size_t length, Sink& sink);
  void Reset();

  bool InProgress() const { return m_state == kBody; }
  size_t Expected() const { return m_expected; }
  size_t Filled() const { return m_record.size(); }
  const BYTE* Buffer() const { return m_record.data(); }

 private:
  enum State { kMarker, kLength, kBody };
  bool Complete(Sink& sink);

  State m_state = kMarker;
  int m_matched = 0;  // characters of the marker seen, or bytes of the length field
  BYTE m_lengthBytes[4] = {};
  size_t m_expected = 0;
  ByteBuffer m_record;
};
