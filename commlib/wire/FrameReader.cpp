#include "commlib/wire/FrameReader.h"

#include <algorithm>

void CFrameReader::Reset() {
  m_state = kMarker;
  m_matched = 0;
  m_expected = 0;
  m_record.clear();
}

bool CFrameReader::Complete(Sink& sink) {
  ByteBuffer record;
  record.swap(m_record);
  Reset();
  return sink.OnRecordComplete(record);
}

bool CFrameReader::Feed(const BYTE* data, size_t length, Sink& sink) {
  size_t pos = 0;
  while (pos < length) {
    switch (m_state) {
      case kMarker: {
        BYTE b = data[pos++];
        if (b == static_cast<BYTE>(kFrameMarker[m_matched])) {
          if (++m_matched == 4) {
            m_state = kLength;
            m_matched = 0;
          }
        } else {
          // '0' occurs only at the start of the marker, so a mismatch can only restart here.
          m_matched = b == '0' ? 1 : 0;
        }
        break;
      }
      case kLength: {
        m_lengthBytes[m_matched++] = data[pos++];
        if (m_matched < 4) break;
        int32_t announced = static_cast<int32_t>(m_lengthBytes[0] | m_lengthBytes[1] << 8 |
                                                 m_lengthBytes[2] << 16 |
                                                 static_cast<uint32_t>(m_lengthBytes[3]) << 24);
        m_matched = 0;
        if (announced < 0 || announced > kLargestRecord) {
          // Not a record start: scan on after the length field.
          m_state = kMarker;
          sink.OnLengthRefused(announced);
          break;
        }
        m_state = kBody;
        m_expected = static_cast<size_t>(announced);
        m_record.clear();
        // Grow with the bytes that really arrive rather than trusting a huge length at once.
        m_record.reserve(std::min<size_t>(m_expected, 64 * 1024));
        sink.OnRecordStart(m_expected);
        if (m_expected == 0 && !Complete(sink)) return false;
        break;
      }
      case kBody: {
        size_t take = std::min(m_expected - m_record.size(), length - pos);
        m_record.insert(m_record.end(), data + pos, data + pos + take);
        pos += take;
        sink.OnRecordBytes();
        if (m_record.size() == m_expected && !Complete(sink)) return false;
        break;
      }
    }
  }
  return true;
}
