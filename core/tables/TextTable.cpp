/*
 * Turns a format and its values into a separator-delimited table text, wraps that text in a
 * request record, and takes replies apart into named columns. A request passes through
 * FormatTextTable first, and the record's lengths are computed from the finished text. A reply is
 * checked from the outside in: prefix, head, check word, block header, then the row and column
 * counts. The caller's columns are touched only after all these checks have passed.
 */
#include "core/tables/TextTable.h"

#include <cstdlib>

#include "core/connections/RequestHeader.h"

namespace {

// The fields of a table text; a text that ends with a separator has an empty last field.
std::vector<CString> SplitFields(const BYTE* p, size_t len) {
  std::vector<CString> fields;
  // Without this test the loop would produce one empty field for an empty text, because it treats
  // the end as a separator.
  if (len == 0) return fields;
  size_t start = 0;
  for (size_t i = 0; i <= len; ++i) {
    if (i == len || p[i] == BYTE(TEXT_TABLE_SEPARATOR)) {
      fields.emplace_back(reinterpret_cast<const char*>(p + start), static_cast<int>(i - start));
      start = i + 1;
    }
  }
  return fields;
}

UINT32 ReadU32(const BYTE* p) {
  UINT32 v;
  memcpy(&v, p, 4);
  return v;
}

}  // namespace

BOOL FormatTextTable(const CStringArray& values, LPCSTR pszFormat, CString& text) {
  text.Empty();
  if (!pszFormat) return FALSE;
  std::vector<CString> parts;
  // Cuts the format at each percent sign. The first part is plain text, and each later one begins
  // with its conversion letter: "2,%s,%d" gives "2,", "s," and "d".
  for (LPCSTR p = pszFormat;;) {
    LPCSTR percent = strchr(p, '%');
    if (!percent) {
      parts.emplace_back(p);
      break;
    }
    parts.emplace_back(p, static_cast<int>(percent - p));
    p = percent + 1;
  }
  const INT_PTR n = values.GetSize();
  // There must be at least one value and a conversion for each; conversions beyond the last value
  // are left out together with the text after them.
  if (n < 1 || n >= static_cast<INT_PTR>(parts.size())) return FALSE;
  text = parts[0];
  for (INT_PTR i = 0; i < n; ++i) {
    const CString& part = parts[size_t(i) + 1];
    if (part.IsEmpty()) continue;
    const CString& value = values[i];
    CString converted;
    switch (toupper(static_cast<unsigned char>(part[0]))) {
      case 'D':
        converted.Format("%d", atoi(value.IsEmpty() ? "0" : (LPCSTR)value));
        break;
      case 'S':
        converted = value;
        break;
      case 'C':
        converted = value.IsEmpty() ? CString("0") : value.Left(1);
        break;
      default:
        continue;  // not a conversion: the part is dropped
    }
    text += converted + part.Mid(1);
  }
  text.Replace("\r\n", "");
  // With "x" and "7", the format "2,1,\r\na,b,\r\n%s,%d,\r\n" ends as 2, 1, a, b, x and 7, each
  // followed by the separator byte.
  text.Replace(",", "\x01");
  return TRUE;
}

int BuildTextTableRequest(const CStringArray& values, LPCSTR pszFormat, std::vector<BYTE>& out, INT32 lRequester,
                          SHORT nFunction) {
  out.clear();
  CString text;
  if (!FormatTextTable(values, pszFormat, text)) return 0;
  const size_t blockLength = sizeof(TextTableBlockHeader) + text.GetLength();
  // A text of 30 bytes makes a block of 19 + 30 = 49 and a record of 24 + 49 = 73 bytes; the
  // header's count field carries 73, the length field at 20 carries 49.
  const size_t total = TEXT_TABLE_REQUEST_BLOCK_OFFSET + blockLength;
  if (total > 0x7FFF) return 0;  // the record's length must fit its header's count field
  out.assign(total, 0);
  RequestHeader header{};
  header.m_wType = TEXT_TABLE_REQUEST_TYPE;
  header.m_lRequester = lRequester;
  header.m_nCount = static_cast<SHORT>(total);
  WriteRequestHeader(header, out.data(), out.size());
  const INT32 length = static_cast<INT32>(blockLength);
  memcpy(out.data() + TEXT_TABLE_REQUEST_BLOCK_LENGTH_OFFSET, &length, 4);
  BYTE* block = out.data() + TEXT_TABLE_REQUEST_BLOCK_OFFSET;
  block += WriteRecordBytes(MakeTextTableBlockHeader(nFunction, text.GetLength()), block,
                                     sizeof(TextTableBlockHeader));
  memcpy(block, (LPCSTR)text, text.GetLength());
  return static_cast<int>(total);
}

int ParseTextTableReply(CTextTableColumns& columns, const BYTE* p, size_t len, CString& error) {
  // A null payload is handled as an empty one and so ends as a short head.
  if (!p) len = 0;
  if (len >= 4 && memcmp(p, TEXT_TABLE_PREFIX, 4) == 0) {
    if (len < 8) return -1;
    if (ReadU32(p + 4) != len - 8) {
      error = "Worning!!!!";
      return -2;
    }
    p += 8;
    len -= 8;
  }
  TextTableReplyHead head;
  if (!ReadRecordBytes(p, len, head)) {
    error = "\xCA\xFD\xBE\xDDTcp\xCD\xB7\xB3\xA4\xB6\xC8\xB4\xED\xCE\xF3";  // 数据Tcp头长度错误
    return -3;
  }
  // The check word covers the packet length as stored, so it is compared before the bytes are
  // swapped.
  if (head.m_dwCheck != TextTableCheckWord(head.m_dwValue, head.m_dwPacketLength)) {
    error = "\xCA\xFD\xBE\xDD\xCD\xB7\xD0\xA3\xD1\xE9\xB4\xED\xCE\xF3";  // 数据头校验错误
    return -4;
  }
  TextTableBlockHeader block;
  const BYTE* rows = p + sizeof head + sizeof block;
  // The block header must be there and the rows it announces must lie inside the payload.
  if (SwapBytes32(head.m_dwPacketLength) < sizeof block ||
      !ReadRecordBytes(p + sizeof head, len - sizeof head, block)) {
    error = "\xCA\xFD\xBE\xDD\xB0\xFCPacket\xCA\xFD\xBE\xDD\xB3\xA4\xB6\xC8\xB4\xED\xCE\xF3";  // 数据包Packet数据长度错误
    return -5;
  }
  size_t rowsLength;
  if (block.m_nFunction == TEXT_TABLE_VERIFY_FUNCTION) {
    if (len <= TEXT_TABLE_VERIFY_ROWS_OFFSET) {
      error = "\xD1\xE9\xD6\xA4(-30000)\xB3\xA4\xB6\xC8\xB4\xED\xCE\xF3";  // 验证(-30000)长度错误
      return -10;
    }
    // A verification block has its rows at a fixed distance, and they run to the end of the
    // payload; the text length in its header is not used.
    rows = p + TEXT_TABLE_VERIFY_ROWS_OFFSET;
    rowsLength = len - TEXT_TABLE_VERIFY_ROWS_OFFSET;
  } else {
    rowsLength = block.m_dwTextLength;
    if (rowsLength > len - sizeof head - sizeof block) {
      error = "\xCA\xFD\xBE\xDD\xB0\xFCPacket\xCA\xFD\xBE\xDD\xB3\xA4\xB6\xC8\xB4\xED\xCE\xF3";  // 数据包Packet数据长度错误
      return -5;
    }
  }

  const std::vector<CString> fields = SplitFields(rows, rowsLength);
  if (fields.size() < 2) {
    if (fields.size() == 1) error = fields[0];
    return -99;
  }
  const int c = atoi(fields[0]);
  const int r = atoi(fields[1]);
  if (c <= 0) {
    error = "\xD0\xD0\xC1\xD0\xB7\xB5\xBB\xD8\xB4\xED\xCE\xF3\xA3\xA1";  // 行列返回错误！
    return -1;
  }
  // After the two counts there must be one row of names and r rows of values. Two columns and one
  // row with a trailing separator give 7 fields, and (7 - 2) / 2 = 2 matches 1 + 1. This also
  // keeps the field indexes below in range.
  if (r < 0 || (fields.size() - 2) / size_t(c) != size_t(r) + 1) {
    error = "\xD0\xD0\xC1\xD0\xB7\xB5\xBB\xD8\xB4\xED\xCE\xF3\xA3\xA1";  // 行列返回错误！
    return -99;
  }
  // The pointers stay valid while further names are added, because a std::map does not move its
  // elements on insertion.
  std::vector<std::vector<CString>*> lists;
  for (int i = 0; i < c; ++i) {
    auto& list = columns[fields[2 + size_t(i)]];
    list.clear();
    lists.push_back(&list);
  }
  // Row 0, column 1 of a two-column table is field 2 + 2 * 1 + 1 = 5, just past the counts, the
  // names and the first value.
  for (int row = 0; row < r; ++row)
    for (int col = 0; col < c; ++col) lists[size_t(col)]->push_back(fields[2 + size_t(c) * (row + 1) + col]);
  const auto info = columns.find("error_info");
  if (info != columns.end() && !info->second.empty()) error = info->second.front();
  return c;
}
