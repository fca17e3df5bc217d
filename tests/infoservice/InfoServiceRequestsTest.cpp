// The info service's request texts, their records on the wire, the answer blocks and the reply
// tables that read them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/connections/QevComm.h"
#include "datastore/files/MemBlock.h"
#include "info/service/InfoContent.h"
#include "info/service/InfoSendRecords.h"
#include "info/service/InfoServiceRequests.h"

namespace {

// Built from the length, not up to a terminator, so that a zero byte inside the text would show up
// in a comparison.
std::string Wire(const CString& s) { return std::string(s.GetString(), size_t(s.GetLength())); }
// A format text with commas as the separators the wire carries.
std::string Sep(std::string s) {
  for (char& c : s)
    if (c == ',') c = '\x01';
  // Because commas in the expected text turn into separators, that text cannot express a comma
  // inside a value.
  return s;
}

// A request text is the number of columns, the number of rows, the column names and then the
// values, with a separator after each part, the last included. So "3,1," is followed by three
// names and three values. An empty value still takes its place, which shows as two separators in a
// row, and dropping it would shift the values after it.
TEST(InfoServiceRequests, EveryBuilderWritesItsFields) {
  struct Case {
    CString text;
    std::string expected;
  } cases[] = {
      {BuildRankQuery(10000, 0, '0', 3, "", 0),
       "6,1,l_depart_no,l_rank_no,c_index_type,l_rank_type,vc_audit_no,vc_audit_depart,10000,0,0,3,,0,"},
      {BuildServiceQuery(5, "a", 2), "3,1,l_service_no,vc_audit_no,vc_audit_depart,5,a,2,"},
      {BuildRankServiceQuery(1, 2, 3, 4, "x", 5),
       "6,1,l_depart_no,l_rank_no,l_service_no,l_title,vc_audit_no,vc_audit_depart,1,2,3,4,x,5,"},
      {BuildOperatorQuery("op", 10000, '0', "b", "e", 'a', "", 0),
       "8,1,vc_operator_no,l_depart_no,c_operator_kind,l_registe_date_begin,l_registe_date_end,c_status,vc_audit_no,"
       "vc_audit_depart,op,10000,0,b,e,a,,0,"},
      {BuildDepartmentQuery(1, 10000, "br", "rg", "", 0),
       "6,1,l_company_no,l_depart_no,vc_branch_no,vc_region_no,vc_audit_no,vc_audit_depart,1,10000,br,rg,,0,"},
      {BuildUserServiceQuery(10000, "u", 7), "3,1,l_depart_no,vc_user_no,l_crc_zx,10000,u,7,"},
      {BuildUserInfoQuery("u"), "1,1,vc_user_no,u,"},
      {BuildOperatorServiceQuery(0, "op", 9, "", 0),
       "5,1,c_func_type,vc_operator_no,l_service_no,vc_audit_no,vc_audit_depart,0,op,9,,0,"},
      {BuildOperatorLogin(10000, "op", "pw"), "3,1,l_depart_no,vc_operator_no,vc_passwords,10000,op,pw,"},
      {BuildGradeApplication(10000, "u", '3', "180", '3', "1", "2", '2', '2', 1),
       "10,1,l_depart_no,vc_user_no,c_fee_type,en_rank_fee,c_application_type,vc_origin_rank,vc_rank_no,c_state,"
       "c_service_type,l_action_in,10000,u,3,180,3,1,2,2,2,1,"},
      {BuildColumnFeedback(10000, "u", 101, "good", "1234567", "a@b.cn", 1),
       "7,1,l_depart_no,vc_user_no,l_service_no,vc_advice,vc_tel_no,vc_e_mail,l_action_in,10000,u,101,good,1234567,"
       "a@b.cn,1,"},
      {BuildReservation(10000, "u", 301, "1234567", "a@b.cn", "", 1),
       "7,1,l_depart_no,vc_user_no,l_reservation_no,vc_tel_no,vc_e_mail,vc_comments,l_action_in,10000,u,301,1234567,"
       "a@b.cn,,1,"},
      {BuildReservationQuery(0), "1,1,l_reservation_no,0,"},
      {BuildInfoReadReport(1, "20260101", 2, "t"), "4,1,l_index_no,l_send_date,l_service_no,vc_zx_title,1,20260101,2,t,"},
      {BuildAssetIndexQuery(10000, "u", 0.0f), "3,1,l_depart_no,vc_user_no,en_index,10000,u,0.000000,"},
  };
  // The comma form is printed on failure, since the separator byte itself is not readable.
  for (const Case& c : cases) EXPECT_EQ(Sep(c.expected), Wire(c.text)) << c.expected;
}

TEST(InfoServiceRequests, ValuesNeverSplitAndDoubleByteTextStaysWhole) {
  // A comma or a separator byte inside a value would make two fields of it.
  EXPECT_EQ(Sep("1,1,vc_user_no,") + "a b c\x01", Wire(BuildUserInfoQuery("a,b\x01" "c")));
  // A float is written with six decimals and keeps its sign, so -1.5 becomes -1.500000.
  EXPECT_EQ(Sep("3,1,l_depart_no,vc_user_no,en_index,1,u,") + "-1.500000\x01",
            Wire(BuildAssetIndexQuery(1, "u", -1.5f)));
  // The bytes must come out unchanged; replacing or cutting single bytes would break a character
  // in two.
  const char* gbk = "\xD5\xC5\xC8\xFD";  // 张三
  EXPECT_EQ(Sep("1,1,vc_user_no,") + gbk + "\x01", Wire(BuildUserInfoQuery(gbk)));
  // A character value that is a comma becomes a blank as well.
  const std::string rank = Wire(BuildRankQuery(1, 0, ',', 3, "", 0));
  // Looks for a field made of one blank. An empty field would put two separators side by side and
  // a surviving comma would stand between them, so neither could match.
  EXPECT_NE(rank.find("\x01 \x01"), std::string::npos);
}

TEST(InfoServiceRequests, PackWrapAndBusinessTextBytes) {
  MemBlock block;
  EXPECT_EQ(0, PackInfoServiceRequest("", 20012, 7, block));
  EXPECT_EQ(nullptr, block.m_pData) << "an empty text leaves the block untouched";
  // The packet is a 19-byte head followed by the text.
  ASSERT_EQ(19 + 3, PackInfoServiceRequest("abc", 20012, 0x11223344, block));
  const std::vector<BYTE> packed(static_cast<BYTE*>(block.m_pData), static_cast<BYTE*>(block.m_pData) + 22);
  // The numbers are little-endian: 2C 4E is 0x4E2C = 20012, the function, and 44 33 22 11 is the
  // 0x11223344 passed in. The 3 at byte 11 is the text's length and the text starts at 19.
  const std::vector<BYTE> head = {1, 0, 1, 0, 0x2C, 0x4E, 0x44, 0x33, 0x22, 0x11, 0, 3, 0, 0, 0, 0, 0, 0, 0, 'a', 'b', 'c'};
  EXPECT_EQ(head, packed);

  const std::vector<BYTE> record = WrapInfoServicePacket(block.m_pData, block.m_nSize, 0x11223344);
  // A 24-byte head goes in front of the 22-byte packet, 46 in all. Bytes 16 and 20 hold the low
  // bytes of the total size and of the payload's length.
  ASSERT_EQ(size_t(22 + 24), record.size());
  EXPECT_EQ(0x0A, record[0]);
  EXPECT_EQ(0x0C, record[1]);
  EXPECT_EQ(0x44, record[4]);
  EXPECT_EQ(46, record[16]) << "the record's size";
  EXPECT_EQ(22, record[20]) << "the payload's length";
  EXPECT_EQ(0, std::memcmp(record.data() + 24, packed.data(), 22));
  EXPECT_TRUE(WrapInfoServicePacket(nullptr, 0, 1).empty());
  // Packing allocated the block's memory and the wrapped record has its own copy, so the block can
  // be freed here.
  block.Free();

  const std::vector<BYTE> text = PackBusinessText("Action=x\r\n", 9);
  ASSERT_EQ(size_t(10 + 30), text.size());
  WORD mark;
  INT32 length, inner;
  std::memcpy(&mark, text.data() + 24, 2);
  std::memcpy(&length, text.data() + 20, 4);
  std::memcpy(&inner, text.data() + 26, 4);
  EXPECT_EQ(1974, mark);
  // The length at 20 counts what follows the 24-byte head: 2 for the mark, 4 for the inner length
  // and 10 for the text. The whole record is therefore 24 + 16 = 40 bytes.
  EXPECT_EQ(16, length);
  EXPECT_EQ(10, inner);
  EXPECT_EQ(40, text[16]);
  EXPECT_EQ(9, text[4]);
  EXPECT_EQ("Action=x\r\n", std::string(text.begin() + 30, text.end()));
  EXPECT_TRUE(PackBusinessText("", 9).empty());
}

// An answer block: the record head and the text given as comma-separated fields.
std::vector<BYTE> ReplyBlock(SHORT function, const std::string& fields, INT32 returnCode = 0, BYTE kind = 1) {
  std::vector<BYTE> block = MakeInfoServiceBlock(function, 1, returnCode, Sep(fields));
  // The kind is the block's first byte. It is patched after building, so that a test can make a
  // block that is correct except for its kind.
  block[0] = kind;
  return block;
}

// A string array made of literals, where a const array is wanted.
struct NameList {
  NameList(std::initializer_list<const char*> names) {
    for (const char* n : names) a.Add(n);
  }
  // Refers to the member, so a temporary NameList serves only within the statement that creates
  // it; whoever needs the names longer must copy them.
  operator const CStringArray&() const { return a; }
  CStringArray a;
};

TEST(InfoReplyTable, ParsesOverTheEdgeCases) {
  struct Case {
    const char* name;
    // The columns the table is told to expect; their order may differ from the answer's, and the
    // answer may bring more.
    std::vector<const char*> columns;
    std::vector<BYTE> answer;
    // Needed beside the row count, because -1 rows stands both for a refused answer and for a
    // valid one without rows.
    BOOL result;
    int rows;          // GetRowCount
    const char* error;
    // For a complete error answer this is the value of error_no, so -101 replaces the block's own
    // -1. When the error table is cut short, or a single field such as "busy" arrives, the block's
    // return code is kept: -3 and 7.
    INT32 code;
  } cases[] = {
      {"row in the answer's order", {"a", "b"}, ReplyBlock(1, "2,1,a,b,x,y,"), TRUE, 1, "", 0},
      {"columns the other way round", {"b", "a"}, ReplyBlock(1, "2,1,a,b,x,y,"), TRUE, 1, "", 0},
      {"a column missing", {"a", "b"}, ReplyBlock(1, "1,1,a,x,"), FALSE, -1,
       "\xB7\xB5\xBB\xD8\xB1\xED\xBD\xE1\xB9\xB9,\xBA\xCD\xC4\xDA\xB2\xBF\xB4\xE6\xB4\xA2\xB1\xED\xB8\xF1\xB2\xBB\xC6\xA5"
       "\xC5\xE4",
       0},
      {"an extra column", {"a", "b"}, ReplyBlock(1, "3,1,a,b,c,x,y,z,"), TRUE, 1, "", 0},
      {"no rows", {"a", "b"}, ReplyBlock(1, "2,0,a,b,"), TRUE, -1, "", 0},
      {"wrong count", {"a", "b"}, ReplyBlock(1, "2,2,a,b,x,y,"), FALSE, -1,
       "\xCA\xFD\xBE\xDD\xB7\xD6\xBD\xE2\xCD\xEA\xB3\xC9,\xB4\xAB\xBB\xD8\xCA\xFD\xBE\xDD\xB8\xF6\xCA\xFD\xBA\xCD\xD0"
       "\xD0\xC1\xD0\xB2\xBB\xC6\xA5\xC5\xE4",
       0},
      {"another function", {"a", "b"}, ReplyBlock(2, "2,1,a,b,x,y,"), FALSE, -1,
       "\xCE\xDE\xD0\xA7,\xBB\xF2\xD5\xDF\xB9\xA6\xC4\xDC\xBA\xC5\xB4\xED\xCE\xF3!!", 0},
      {"kind 2", {"a", "b"}, ReplyBlock(1, "2,1,a,b,x,y,", 0, 2), FALSE, -1,
       "\xCE\xDE\xD0\xA7,\xBB\xF2\xD5\xDF\xB9\xA6\xC4\xDC\xBA\xC5\xB4\xED\xCE\xF3!!", 0},
      {"one field", {"a"}, ReplyBlock(1, "busy", 7), FALSE, -1, "busy", 7},
      {"no text", {"a"}, ReplyBlock(1, ""), FALSE, -1,
       "1 \xB4\xFD\xBD\xE2\xCE\xF6\xB5\xC4\xCA\xFD\xBE\xDD\xB2\xBB\xCD\xEA\xD5\xFB!!", 0},
      {"error answer", {"error_no", "error_info"}, ReplyBlock(1, "2,1,error_no,error_info,-101,refused,", -1), FALSE, -1,
       "refused", -101},
      {"short error answer", {"error_no", "error_info"}, ReplyBlock(1, "2,1,error_no,", -3), FALSE, -1, "error_no", -3},
  };
  for (const Case& c : cases) {
    CStringArray names;
    for (const char* n : c.columns) names.Add(n);
    // A new table for each case, so no error text or row carries over. It expects function 1,
    // which is why the block made for function 2 is refused.
    InfoReplyTable table(1, names);
    EXPECT_EQ(c.result, table.ParseReply(c.answer.data(), c.answer.size())) << c.name;
    EXPECT_EQ(c.rows, table.GetRowCount()) << c.name;
    EXPECT_EQ(std::string(c.error), std::string(table.GetErrorText())) << c.name;
    EXPECT_EQ(c.code, table.GetErrorCode()) << c.name;
  }
  // Asks for b before a, while the answer sends a before b. Index 0 gives a's value "x", so
  // indexes follow the answer's order and callers who think in their own order should look up by
  // name.
  InfoReplyTable table(1, NameList({"b", "a"}));
  const auto answer = ReplyBlock(1, "2,1,a,b,x,y,");
  ASSERT_TRUE(table.ParseReply(answer.data(), answer.size()));
  EXPECT_EQ("x", std::string(table.GetValue(0, 0)));
  EXPECT_EQ("y", std::string(table.GetValueByName(0, "b")));
  CStringArray column;
  EXPECT_EQ(1, table.GetColumn(1, column));
  EXPECT_EQ("y", std::string(column[0]));
  // A column outside the table gives -1, and a row outside it gives an empty value below.
  EXPECT_EQ(-1, table.GetColumn(2, column));
  EXPECT_EQ("", std::string(table.GetValue(1, 0)));
  // A failed parse also withdraws the success before it: the table no longer counts as valid, so
  // old rows are not taken for a new reply.
  EXPECT_FALSE(table.ParseReply(nullptr, 0));
  EXPECT_FALSE(table.IsValid());
  // The stated length never reads past what arrived.
  std::vector<BYTE> cut = ReplyBlock(1, "2,1,a,b,x,y,");
  // Takes off the four bytes of the row's values, "x" and "y" with their separators, while the
  // length in the head stays as it was.
  cut.resize(cut.size() - 4);
  EXPECT_FALSE(table.ParseReply(cut.data(), cut.size()));
}

TEST(InfoReplyTable, TheFifteenKindsAnswerTheirDefaults) {
  const SHORT functions[] = {20012, 20018, 20037, 20003, 20027, 20054, 20056, 20061,
                             20020, 20030, 20098, 20100, 20105, 20096, 20111};
  for (SHORT f : functions) {
    // The factory gives ownership to the caller, and null for a number it does not know, as
    // checked after the loop.
    std::unique_ptr<InfoReplyTable> table(CreateInfoReplyTable(f));
    ASSERT_TRUE(table) << f;
    EXPECT_EQ(f, table->GetFunctionNumber());
    EXPECT_FALSE(table->BuildDefaultRequest().IsEmpty()) << f;
    EXPECT_GT(table->GetColumnNames().GetSize(), 1) << f;
  }
  EXPECT_EQ(nullptr, CreateInfoReplyTable(1));
  std::unique_ptr<InfoReplyTable> grades(CreateInfoReplyTable(20012));
  EXPECT_EQ(15, grades->GetColumnNames().GetSize());
  // The default request must equal the builder's text for these values, so changing a default
  // means changing this line too.
  EXPECT_EQ(Wire(BuildRankQuery(10000, 0, '0', 3, "", 0)), Wire(grades->BuildDefaultRequest()));
}

TEST(InfoServiceAnswers, FoundInAnswerRecordsAndVerificationBlocks) {
  const std::vector<BYTE> block = MakeInfoServiceBlock(20105, 3, 0, Sep("3,1,l_reservation_no,vc_reservation_name,vc_comments,1,r,c,"));
  // Byte 4 is the requester, 3, which the reader compares with the key it is given. The bytes not
  // listed are zero.
  BYTE header[20] = {0x0A, 0x0C, 0, 0, 3};
  // The same block travels once plain and once in the verification form; both have to lead to the
  // same table.
  for (bool verify : {false, true}) {
    const std::vector<BYTE> answer = MakeTextTableAnswerRecord(header, MakeTextTableAnswerPayload(block, 0x1234, verify));
    CommNotify notify{};
    notify.code = COMM_COMPLETE;
    notify.data = answer.data();
    notify.total = DWORD(answer.size());
    const BYTE* p = nullptr;
    size_t n = 0;
    // Declared next to the pointer and kept until the parse is over, because p may point into this
    // storage as well as into the answer.
    std::vector<BYTE> storage;
    ASSERT_EQ(1, ReadInfoServiceAnswer(&notify, 3, p, n, storage)) << verify;
    // An answer meant for someone else is 0, not an error, and so differs from the negative
    // results for damaged data.
    EXPECT_EQ(0, ReadInfoServiceAnswer(&notify, 4, p, n, storage)) << "another requester";
    // Read once more so that p and n come from an accepted answer, not from the call just refused.
    ASSERT_EQ(1, ReadInfoServiceAnswer(&notify, 3, p, n, storage));
    std::unique_ptr<InfoReplyTable> table(CreateInfoReplyTable(20105));
    ASSERT_TRUE(table->ParseReply(p, n)) << std::string(table->GetErrorText());
    EXPECT_EQ("r", std::string(table->GetValueByName(0, "vc_reservation_name"))) << verify;
  }
  // A "2003" prefix whose length is wrong, and a damaged check word.
  std::vector<BYTE> payload = {'2', '0', '0', '3', 99, 0, 0, 0};
  const auto inner = MakeTextTableAnswerPayload(block, 1);
  payload.insert(payload.end(), inner.begin(), inner.end());
  std::vector<BYTE> answer = MakeTextTableAnswerRecord(header, payload);
  const BYTE* p = nullptr;
  size_t n = 0;
  std::vector<BYTE> storage;
  EXPECT_EQ(-1, FindInfoServiceBlock(answer.data(), int(answer.size()), p, n, storage));
  answer = MakeTextTableAnswerRecord(header, inner);
  // Skips the 20-byte record head and flips one bit at byte 12 of the payload. That is enough to
  // turn the answer into -2.
  answer[20 + 12] ^= 1;
  EXPECT_EQ(-2, FindInfoServiceBlock(answer.data(), int(answer.size()), p, n, storage));
  answer = MakeTextTableAnswerRecord(header, inner);
  // The record is whole again, but only 30 bytes are said to have arrived, 10 after the head.
  EXPECT_EQ(-2, FindInfoServiceBlock(answer.data(), 30, p, n, storage)) << "a payload longer than what arrived";
}

TEST(InfoServiceText, SplittersAndColumnNames) {
  CStringArray parts;
  // Two separators in a row keep an empty part between them, while the single one at the end of
  // the next text adds none.
  EXPECT_EQ(3, SplitToStringArray("a\x01\x01" "b", parts, "\x01"));
  EXPECT_EQ("", std::string(parts[1]));
  EXPECT_EQ(1, SplitToStringArray("a\x01", parts, "\x01"));
  parts.RemoveAll();
  // Put in first to show that empty input returns 0 without clearing the caller's array; a caller
  // who reuses an array must not take old parts for new ones.
  parts.Add("kept");
  EXPECT_EQ(0, SplitToStringArray("", parts, "\x01"));
  EXPECT_EQ(1, parts.GetSize()) << "untouched";
  CString head, rest;
  EXPECT_TRUE(SplitFirst("k|v|w", head, rest, "|"));
  EXPECT_EQ("k", std::string(head));
  EXPECT_EQ("v|w", std::string(rest));
  // A missing separator is still a success: the rest is emptied, so the "v|w" from before does not
  // linger. Only an empty separator fails.
  EXPECT_TRUE(SplitFirst("k", head, rest, "|"));
  EXPECT_EQ("", std::string(rest));
  EXPECT_FALSE(SplitFirst("k", head, rest, ""));
  const NameList names({"Error_No", "b", "error_no"});
  EXPECT_EQ(0, FindColumnName(names, "ERROR_NO", 0));
  // The last argument is where the search starts, so beginning at 1 skips the first match and
  // finds the one at 2. Upper and lower case are treated alike.
  EXPECT_EQ(2, FindColumnName(names, "error_no", 1));
  EXPECT_EQ(-1, FindColumnName(names, "", 0));
  EXPECT_EQ(-1, FindColumnName(names, "b", 3));
}

TEST(InfoTagRecord, ResetAndFill) {
  InfoTagRecord tag;
  ResetInfoTagRecord(tag);
  const std::string bytes(reinterpret_cast<const char*>(&tag), sizeof tag);
  // The record is 70 bytes with no padding: 9 of signature, 1 of kind, which a reset sets to 0xFF,
  // then text fields of 20 and 40 filled with blanks.
  EXPECT_EQ(std::string("WOLQE\x01\x02KP\xFF", 10) + std::string(60, ' '), bytes);
  tag.Fill(1, "editor-with-a-long-role-name", "name");
  EXPECT_EQ(1, tag.m_cKind);
  // The role name is cut at 20 characters and no terminator is written, so these fields must be
  // read by their fixed width.
  EXPECT_EQ("editor-with-a-long-r", std::string(tag.m_szText1, 20));
  EXPECT_EQ("name" + std::string(36, ' '), std::string(tag.m_szText2, 40));
  EXPECT_TRUE(tag.HasSignature());
  // The literal is split after \x01 because the following "e" would otherwise be read as part of
  // the hexadecimal escape. The 34 is 10 + 20 + 4.
  EXPECT_EQ(std::string("WOLQE\x01\x02KP\x01" "editor-with-a-long-r" "name", 34) + std::string(36, ' '),
            std::string(tag.ToText().GetString(), size_t(tag.ToText().GetLength())));
  // Index 8 is the signature's last byte, so the comparison has to cover the full nine.
  tag.m_szSignature[8] = 'Q';  // another signature, as the service may fill in
  EXPECT_FALSE(tag.HasSignature());
}

TEST(InfoSenderRecords, HighestGradeAndReturnedItems) {
  // 0x01800000 has two bits set, 0x01000000 and 0x00800000, and only the higher one is returned.
  EXPECT_EQ(0x01000000u, TopGradeBit(0x01800000));
  EXPECT_EQ(0u, TopGradeBit(0x00400000 | 0x10000000)) << "no grade bit";
  ReturnedItemRecord item;
  item.lFirst = 3;
  item.lValues[2] = 7;
  // Filled without a terminator, so a reset that cleared only the first byte would fail the
  // 80-byte comparison.
  std::memset(item.szText, 'x', sizeof item.szText);
  item.Reset();
  EXPECT_EQ(0, item.lFirst);
  EXPECT_EQ(0, item.lValues[2]);
  EXPECT_EQ(std::string(80, '\0'), std::string(item.szText, 80));
}

}  // namespace
