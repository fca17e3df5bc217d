/*
 * Checks the text-table exchange in both directions: values and a format become a request record,
 * and a reply payload becomes named columns. Fields are separated by the byte 1, and a table
 * starts with its column count and row count, followed by the column names and the cells row by
 * row. The reply tests build payloads by hand and damage them one check at a time. The last test
 * sends a built request to a simulator process and parses what comes back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commlib/wire/WireRecords.h"
#include "core/connections/RequestHeader.h"
#include "core/tables/TextTable.h"
#include "tests/core/TestUtil.h"
#include "tests/sim/SimClient.h"
#include "tests/sim/SimProcess.h"

namespace {

// Commas turn into the byte 1 and line breaks vanish, so with the two values below this becomes
// six fields: 2, 1, the two names, abc and 5.
const char kFormat[] = "2,1,\r\nvc_user_no,l_crc_zx,\r\n%s,%d,\r\n";

// The values "abc" and "5".
void AbcAndFive(CStringArray& out) {
  out.RemoveAll();
  out.Add("abc");
  out.Add("5");
}

// A reply payload: optional "2003" prefix, head with check word, block, rows.
std::vector<BYTE> Reply(const std::string& rows, SHORT function = 7, bool prefix = false) {
  // The full size is reserved first, because the head, the block header and the rows are then
  // written in place through a moving pointer.
  std::vector<BYTE> out(sizeof(TextTableReplyHead) + sizeof(TextTableBlockHeader) + rows.size());
  BYTE* p = out.data();
  p += WriteRecordBytes(MakeTextTableReplyHead(UINT32(sizeof(TextTableBlockHeader) + rows.size()), 0x1234567),
                               p, out.size());
  p += WriteRecordBytes(MakeTextTableBlockHeader(function, UINT32(rows.size())), p, out.size());
  memcpy(p, rows.data(), rows.size());
  if (prefix) {
    // Taken before the insert, so the stated length leaves out the 8 bytes of the prefix itself.
    const UINT32 length = UINT32(out.size());
    BYTE head[8] = {'2', '0', '0', '3'};
    memcpy(head + 4, &length, 4);
    out.insert(out.begin(), head, head + 8);
  }
  return out;
}

TEST(TextTable, BuildsTheRequestRecord) {
  std::vector<BYTE> record;
  CStringArray values;
  AbcAndFive(values);
  const int length = BuildTextTableRequest(values, kFormat, record, 0x55AA, 1203);
  // The literals are split because a hex escape swallows any hex digits that follow it: joined to
  // the byte 1, the a of abc would become part of the escape.
  const std::string text = "2\x01" "1\x01vc_user_no\x01l_crc_zx\x01" "abc\x01" "5\x01";
  // 24 bytes come before the block (the request header, with the block length at 20), then 19
  // bytes of block header and 30 of text, 73 in all.
  ASSERT_EQ(int(24 + 19 + text.size()), length);
  ASSERT_EQ(size_t(length), record.size());
  RequestHeader header;
  ASSERT_TRUE(ReadRequestHeader(record.data(), record.size(), header));
  EXPECT_EQ(0x0C0A, header.m_wType);
  EXPECT_EQ(0x55AA, header.m_lRequester);
  EXPECT_EQ(length, header.m_nCount);
  INT32 blockLength;
  memcpy(&blockLength, record.data() + 20, 4);
  EXPECT_EQ(int(19 + text.size()), blockLength);
  TextTableBlockHeader block;
  ASSERT_TRUE(ReadRecordBytes(record.data() + 24, record.size() - 24, block));
  // Copied out first, since EXPECT_EQ binds references and the fields of this 19-byte record need
  // not be aligned.
  const SHORT function = block.m_nFunction;
  const UINT32 textLength = block.m_dwTextLength;
  EXPECT_EQ(1203, function);
  EXPECT_EQ(text.size(), textLength);
  // Bytes 4 and 5 hold the function with its low byte first: 1203 is 0x04B3.
  EXPECT_EQ(0, memcmp(record.data() + 24, "\x01\x00\x01\x00\xB3\x04\x08\x08\x08\x08\x00", 11));
  EXPECT_EQ(text, std::string(record.begin() + 43, record.end()));
}

TEST(TextTable, ConvertsValuesByTheFormat) {
  struct Case {
    const char* format;
    std::vector<const char*> values;
    const char* text;  // null: the values do not fit
  } cases[] = {
      {"%d,%C,%s,", {"", "", "50%d"}, "0\x01" "0\x01" "50%d\x01"},
      {"n,%d\r\n", {"12abc"}, "n\x01" "12"},
      {"%c,%S,", {"xyz", "a,b"}, "x\x01" "a\x01" "b\x01"},
      {"%q,%s,", {"dropped", "kept"}, "kept\x01"},
      {"%s,%s,", {"only"}, "only\x01"},
      {"%s,", {"a", "b"}, nullptr},
      {"no conversion", {"a"}, nullptr},
      {"%s,", {}, nullptr},
  };
  for (const Case& c : cases) {
    CStringArray values;
    for (const char* v : c.values) values.Add(v);
    CString text;
    std::vector<BYTE> record;
    if (!c.text) {
      EXPECT_FALSE(FormatTextTable(values, c.format, text)) << c.format;
      // Values that do not fit the format make the builder return 0 as well.
      EXPECT_EQ(0, BuildTextTableRequest(values, c.format, record, 0, 1)) << c.format;
      continue;
    }
    EXPECT_TRUE(FormatTextTable(values, c.format, text)) << c.format;
    EXPECT_EQ(std::string(c.text), std::string(text)) << c.format;
  }
}

TEST(TextTable, ParsesReplies) {
  struct Case {
    const char* name;
    std::vector<BYTE> payload;
    int result;
    std::string error;
  } cases[] = {
      {"two columns, one row", Reply("2\x01" "1\x01" "a\x01" "b\x01" "x\x01" "y"), 2, ""},
      {"trailing separator", Reply("2\x01" "1\x01" "a\x01" "b\x01" "x\x01" "y\x01"), 2, ""},
      {"prefixed", Reply("2\x01" "1\x01" "a\x01" "b\x01" "x\x01" "y", 7, true), 2, ""},
      {"one message field", Reply(Gbk("用户不存在")), -99, Gbk("用户不存在")},
      {"no fields", Reply(""), -99, ""},
      {"no columns", Reply("0\x01" "0\x01"), -1, Gbk("行列返回错误！")},
      {"rows do not agree", Reply("2\x01" "2\x01" "a\x01" "b\x01" "x\x01" "y"), -99, Gbk("行列返回错误！")},
      {"negative row count", Reply("3\x01-1\x01" "a"), -99, Gbk("行列返回错误！")},
      {"error column", Reply("1\x01" "1\x01" "error_info\x01" "bad grade"), 1, "bad grade"},
  };
  for (const Case& c : cases) {
    CTextTableColumns columns;
    CString error;
    EXPECT_EQ(c.result, ParseTextTableReply(columns, c.payload.data(), c.payload.size(), error)) << c.name;
    EXPECT_EQ(c.error, std::string(error)) << c.name;
    if (c.result == 2) {
      EXPECT_EQ(std::vector<CString>{"x"}, columns["a"]) << c.name;
      EXPECT_EQ(std::vector<CString>{"y"}, columns["b"]) << c.name;
    }
  }
}

TEST(TextTable, RejectsDamagedReplies) {
  const std::vector<BYTE> good = Reply("1\x01" "1\x01" "a\x01" "x");
  // Works on a copy, so that one case's damage does not reach the next.
  auto damaged = [&](auto change) {
    std::vector<BYTE> p = good;
    change(p);
    return p;
  };
  std::vector<BYTE> prefixed = Reply("1\x01" "1\x01" "a\x01" "x", 7, true);
  prefixed.pop_back();  // the prefix's length is now one byte too long
  std::vector<BYTE> verify = Reply("1\x01" "1\x01" "a\x01" "x", TEXT_TABLE_VERIFY_FUNCTION);
  struct Case {
    const char* name;
    std::vector<BYTE> payload;
    int result;
    std::string error;
  } cases[] = {
      {"short prefix", {'2', '0', '0', '3', 1}, -1, ""},
      {"prefix length one short", prefixed, -2, "Worning!!!!"},
      {"short head", std::vector<BYTE>(good.begin(), good.begin() + 15), -3, Gbk("数据Tcp头长度错误")},
      {"check word", damaged([](auto& p) { p[8] ^= 1; }), -4, Gbk("数据头校验错误")},
      {"packet length", damaged([](auto& p) {
         // The head is built anew so that its check word stays valid and only the length is wrong:
         // 18 is one less than the 19 bytes of a block header.
         const TextTableReplyHead h = MakeTextTableReplyHead(18, 1);
         memcpy(p.data(), &h, sizeof h);
       }),
       -5, Gbk("数据包Packet数据长度错误")},
      {"rows beyond the payload", damaged([](auto& p) { p[16 + 11] = 200; }), -5, Gbk("数据包Packet数据长度错误")},
      {"short verification block", verify, -10, Gbk("验证(-30000)长度错误")},
  };
  for (const Case& c : cases) {
    CTextTableColumns columns;
    CString error;
    EXPECT_EQ(c.result, ParseTextTableReply(columns, c.payload.data(), c.payload.size(), error)) << c.name;
    EXPECT_EQ(c.error, std::string(error)) << c.name;
  }

  // A verification block's rows start at 563 and run to the end.
  std::vector<BYTE> longVerify = verify;
  // The zeros only fill the gap up to the rows. The lengths stated in the head and block still
  // describe the short version, and the reply is accepted all the same.
  longVerify.resize(563, 0);
  const std::string rows = "1\x01" "1\x01" "ok\x01" "yes";
  longVerify.insert(longVerify.end(), rows.begin(), rows.end());
  CTextTableColumns columns;
  CString error;
  EXPECT_EQ(1, ParseTextTableReply(columns, longVerify.data(), longVerify.size(), error));
  EXPECT_EQ(std::vector<CString>{"yes"}, columns["ok"]);
}

TEST(TextTable, RoundTripWithTheSimulator) {
  // Declared before the client, so the client is destroyed first and the simulator outlives the
  // connection.
  SimProcess sim({"--answer", "accept", "--text-table", std::string(QUELBO_TEST_DATA) + "/grades.txt"});
  ASSERT_GT(sim.Port(), 0);
  SimClient client(sim.Port());
  ASSERT_TRUE(client.Send(WriteLoginPacket({0x102, false, "tester", "x"})));
  ByteBuffer answer;
  // The login's answer has to be read off first, or the read after the request would return it
  // instead of the table.
  ASSERT_TRUE(client.ReadInflated(answer));

  std::vector<BYTE> request;
  CStringArray values;
  AbcAndFive(values);
  ASSERT_GT(BuildTextTableRequest(values, kFormat, request, 0x7788, 1203), 0);
  ASSERT_TRUE(client.Send(request));
  ASSERT_TRUE(client.ReadInflated(answer));
  RequestHeader header;
  ASSERT_TRUE(ReadRequestHeader(answer.data(), answer.size(), header));
  EXPECT_EQ(0x0C0A, header.m_wType);
  EXPECT_EQ(0x7788, header.m_lRequester);
  // An answer carries its payload's length at 16 and the payload from 20.
  INT32 payloadLength;
  memcpy(&payloadLength, answer.data() + 16, 4);
  ASSERT_EQ(answer.size() - 20, size_t(payloadLength));

  CTextTableColumns columns;
  CString error;
  // The result 3 counts the columns; the two rows show up as two cells in each of them.
  ASSERT_EQ(3, ParseTextTableReply(columns, answer.data() + 20, answer.size() - 20, error)) << std::string(error);
  // The extra parentheses are needed because the preprocessor would split the braces at their
  // comma into separate macro arguments.
  EXPECT_EQ((std::vector<CString>{"abc", "xyz"}), columns["vc_user_no"]);
  EXPECT_EQ((std::vector<CString>{"5", "7"}), columns["l_grade"]);
  EXPECT_EQ((std::vector<CString>{"", ""}), columns["error_info"]);
  // An error_info column with empty cells leaves the error text empty.
  EXPECT_EQ("", std::string(error));
  TextTableBlockHeader block;
  // The block header follows the payload's 16-byte head, hence 20 + 16 = 36 from the start of the
  // answer.
  ASSERT_TRUE(ReadRecordBytes(answer.data() + 20 + 16, answer.size() - 36, block));
  const SHORT function = block.m_nFunction;
  EXPECT_EQ(1203, function);
}

}  // namespace
