/*
 * Turns info-service calls into 0x0C0A request records and turns the answers back into rows of
 * text. A request text from a builder is packed into a block with function number and requester
 * key, wrapped in a record and sent through the page frame or straight to the connection, with a
 * pause after each attempt. An answer takes the reverse path: the notification is matched to its
 * requester, the block is located and checked, and a reply table splits the text and maps the
 * columns. One table of function numbers, column lists and default requests drives the creation of
 * reply tables. The separate tag record is a fixed 70-byte, blank-padded layout.
 */
#include "info/service/InfoServiceRequests.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <thread>

#include "core/connections/QevComm.h"
#include "core/connections/CommConnection.h"
#include "core/connections/CommDataManager.h"
#include "core/base/Paths.h"
#include "datastore/files/MemBlock.h"
#include "chartlib/data/PageFrame.h"

namespace {

#define TEXT_INVALID_FUNCTION "\xCE\xDE\xD0\xA7,\xBB\xF2\xD5\xDF\xB9\xA6\xC4\xDC\xBA\xC5\xB4\xED\xCE\xF3!!"  // 无效,或者功能号错误!!
// The placeholder takes the function number when ParseReply formats this message, so the text must
// keep exactly one %d.
#define TEXT_INCOMPLETE "%d \xB4\xFD\xBD\xE2\xCE\xF6\xB5\xC4\xCA\xFD\xBE\xDD\xB2\xBB\xCD\xEA\xD5\xFB!!"  // %d 待解析的数据不完整!!
// 数据分解完成,传回数据个数和行列不匹配
#define TEXT_COUNT_MISMATCH                                                                        \
  "\xCA\xFD\xBE\xDD\xB7\xD6\xBD\xE2\xCD\xEA\xB3\xC9,\xB4\xAB\xBB\xD8\xCA\xFD\xBE\xDD\xB8\xF6\xCA\xFD" \
  "\xBA\xCD\xD0\xD0\xC1\xD0\xB2\xBB\xC6\xA5\xC5\xE4"
// 返回表结构,和内部存储表格不匹配
#define TEXT_COLUMN_MISMATCH \
  "\xB7\xB5\xBB\xD8\xB1\xED\xBD\xE1\xB9\xB9,\xBA\xCD\xC4\xDA\xB2\xBF\xB4\xE6\xB4\xA2\xB1\xED\xB8\xF1\xB2\xBB\xC6\xA5\xC5\xE4"

// Consecutive requests are spaced by this pause after each send.
constexpr int kPauseMs = 40;

// The range of first bytes of a two-byte GBK character. Both scanning loops below use it to step
// over the second byte, so they must agree on it.
bool IsLeadByte(BYTE c) { return c >= 0x81 && c <= 0xFE; }

// A text value made safe for the wire: a comma or a 0x01 byte would end its field.
CString CleanValue(LPCSTR psz) {
  CString s(psz ? psz : "");
  const int n = s.GetLength();
  char* p = s.GetBuffer(n);
  for (int i = 0; i < n; ++i) {
    const BYTE c = BYTE(p[i]);
    // A pair is skipped whole, so its second byte is never taken for a separator. A lead byte at
    // the very end has no partner and falls through to the plain test, which leaves it alone.
    if (IsLeadByte(c) && i + 1 < n) {
      ++i;
      continue;
    }
    // Each replacement is one byte for one byte, so the length stays n, as ReleaseBuffer below
    // assumes.
    if (c == ',' || c == BYTE(TEXT_TABLE_SEPARATOR)) p[i] = ' ';
  }
  s.ReleaseBuffer(n);
  return s;
}
// A zero char would be printed by %c as a real NUL inside the request, so it becomes a blank like
// the two separators.
char CleanChar(char c) { return c == ',' || c == TEXT_TABLE_SEPARATOR || c == 0 ? ' ' : c; }

// The request text: the format filled, then every comma (outside double-byte characters)
// turned into the separator.
CString FormatRequest(LPCSTR pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  // The first vsnprintf only measures, but it uses up its argument list. The second pass therefore
  // needs its own unread one.
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, pszFormat, copy);
  va_end(copy);
  // One byte is added for the terminator that vsnprintf writes. A negative count from a formatting
  // error leaves a one-byte buffer and ends in an empty text, which the packing step refuses.
  std::vector<char> buffer(size_t(n > 0 ? n : 0) + 1);
  std::vsnprintf(buffer.data(), buffer.size(), pszFormat, args);
  va_end(args);
  CString text(buffer.data(), n > 0 ? n : 0);
  char* p = text.GetBuffer(text.GetLength());
  for (int i = 0; i < text.GetLength(); ++i) {
    const BYTE c = BYTE(p[i]);
    if (IsLeadByte(c) && i + 1 < text.GetLength()) {
      ++i;
      continue;
    }
    // Commas of the format itself, those between column names included, become separators here.
    // Commas inside values have to be gone by now, which is why the builders pass text through
    // CleanValue first.
    if (c == ',') p[i] = TEXT_TABLE_SEPARATOR;
  }
  text.ReleaseBuffer(text.GetLength());
  return text;
}

// A variadic call needs a plain char pointer, hence the cast. The temporary CString lives until
// the end of the full FormatRequest call, so the pointer is good there and must not be stored.
#define V(x) (LPCSTR)CleanValue(x)
#define C(x) CleanChar(x)

// Blocks the calling thread; a caller that sends five requests in a row waits at least 200 ms.
void Pause() {
  std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
}

// The pause runs even when the record is empty or no page frame is active, so the caller's timing
// is the same whether or not anything went out. A missing page frame is only logged and not
// reported to the caller.
void SendRecord(const std::vector<BYTE>& record) {
  if (!record.empty()) {
    if (CPageFrame* pFrame = GetActivePageFrame()) {
      pFrame->SendRequest(record.data(), int(record.size()), 1, 1);
    } else {
      WriteRunLog("info service: no page frame to send a request through");
    }
  }
  Pause();
}

// Copies the bytes because p may be unaligned; the caller must have checked that four bytes are
// there.
UINT32 ReadInfoServiceU32(const BYTE* p) {
  UINT32 v;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace

// ---- Builders ----

CString BuildRankQuery(int nDepart, int nRank, char cIndexType, int nRankType, LPCSTR pszAuditNo, int nAuditDepart) {
  // In each builder the leading number counts the names, the 1 is the row count, and the values
  // must follow in the order of the names. Adding a field means changing the count, the name list,
  // the format and the arguments together.
  return FormatRequest("6,1,l_depart_no,l_rank_no,c_index_type,l_rank_type,vc_audit_no,vc_audit_depart,%d,%d,%c,%d,%s,%d,",
                       nDepart, nRank, C(cIndexType), nRankType, V(pszAuditNo), nAuditDepart);
}
CString BuildServiceQuery(int nService, LPCSTR pszAuditNo, int nAuditDepart) {
  // For example, service 5 with audit number "A,1" and depart 0 gives
  // 3|1|l_service_no|vc_audit_no|vc_audit_depart|5|A 1|0| where | stands for the 0x01 separator.
  return FormatRequest("3,1,l_service_no,vc_audit_no,vc_audit_depart,%d,%s,%d,", nService, V(pszAuditNo), nAuditDepart);
}
CString BuildRankServiceQuery(int nDepart, int nRank, int nService, int nTitle, LPCSTR pszAuditNo, int nAuditDepart) {
  return FormatRequest(
      "6,1,l_depart_no,l_rank_no,l_service_no,l_title,vc_audit_no,vc_audit_depart,%d,%d,%d,%d,%s,%d,", nDepart, nRank,
      nService, nTitle, V(pszAuditNo), nAuditDepart);
}
CString BuildOperatorQuery(LPCSTR pszOperator, int nDepart, char cKind, LPCSTR pszBegin, LPCSTR pszEnd, char cStatus,
                           LPCSTR pszAuditNo, int nAuditDepart) {
  return FormatRequest(
      "8,1,vc_operator_no,l_depart_no,c_operator_kind,l_registe_date_begin,l_registe_date_end,c_status,vc_audit_no,"
      "vc_audit_depart,%s,%d,%c,%s,%s,%c,%s,%d,",
      V(pszOperator), nDepart, C(cKind), V(pszBegin), V(pszEnd), C(cStatus), V(pszAuditNo), nAuditDepart);
}
CString BuildDepartmentQuery(int nCompany, int nDepart, LPCSTR pszBranch, LPCSTR pszRegion, LPCSTR pszAuditNo,
                             int nAuditDepart) {
  return FormatRequest(
      "6,1,l_company_no,l_depart_no,vc_branch_no,vc_region_no,vc_audit_no,vc_audit_depart,%d,%d,%s,%s,%s,%d,", nCompany,
      nDepart, V(pszBranch), V(pszRegion), V(pszAuditNo), nAuditDepart);
}
CString BuildUserServiceQuery(int nDepart, LPCSTR pszUser, int nCrc) {
  return FormatRequest("3,1,l_depart_no,vc_user_no,l_crc_zx,%d,%s,%d,", nDepart, V(pszUser), nCrc);
}
CString BuildUserInfoQuery(LPCSTR pszUser) { return FormatRequest("1,1,vc_user_no,%s,", V(pszUser)); }
CString BuildOperatorServiceQuery(int nFuncType, LPCSTR pszOperator, int nService, LPCSTR pszAuditNo,
                                  int nAuditDepart) {
  // c_func_type is written here as a decimal number, unlike the c_ fields of the other builders,
  // which go out as a single character through %c.
  return FormatRequest("5,1,c_func_type,vc_operator_no,l_service_no,vc_audit_no,vc_audit_depart,%d,%s,%d,%s,%d,",
                       nFuncType, V(pszOperator), nService, V(pszAuditNo), nAuditDepart);
}
CString BuildOperatorLogin(int nDepart, LPCSTR pszOperator, LPCSTR pszPassword) {
  return FormatRequest("3,1,l_depart_no,vc_operator_no,vc_passwords,%d,%s,%s,", nDepart, V(pszOperator),
                       V(pszPassword));
}
CString BuildGradeApplication(int nDepart, LPCSTR pszUser, char cFeeType, LPCSTR pszFee, char cApplicationType,
                              LPCSTR pszOriginRank, LPCSTR pszRank, char cState, char cServiceType, int nAction) {
  return FormatRequest(
      "10,1,l_depart_no,vc_user_no,c_fee_type,en_rank_fee,c_application_type,vc_origin_rank,vc_rank_no,c_state,"
      "c_service_type,l_action_in,%d,%s,%c,%s,%c,%s,%s,%c,%c,%d,",
      nDepart, V(pszUser), C(cFeeType), V(pszFee), C(cApplicationType), V(pszOriginRank), V(pszRank), C(cState),
      C(cServiceType), nAction);
}
CString BuildColumnFeedback(int nDepart, LPCSTR pszUser, int nService, LPCSTR pszAdvice, LPCSTR pszTel,
                            LPCSTR pszMail, int nAction) {
  return FormatRequest(
      "7,1,l_depart_no,vc_user_no,l_service_no,vc_advice,vc_tel_no,vc_e_mail,l_action_in,%d,%s,%d,%s,%s,%s,%d,", nDepart,
      V(pszUser), nService, V(pszAdvice), V(pszTel), V(pszMail), nAction);
}
CString BuildReservation(int nDepart, LPCSTR pszUser, int nReservation, LPCSTR pszTel, LPCSTR pszMail,
                         LPCSTR pszComments, int nAction) {
  return FormatRequest(
      "7,1,l_depart_no,vc_user_no,l_reservation_no,vc_tel_no,vc_e_mail,vc_comments,l_action_in,%d,%s,%d,%s,%s,%s,%d,",
      nDepart, V(pszUser), nReservation, V(pszTel), V(pszMail), V(pszComments), nAction);
}
CString BuildReservationQuery(int nReservation) { return FormatRequest("1,1,l_reservation_no,%d,", nReservation); }
CString BuildInfoReadReport(int nIndex, LPCSTR pszSendDate, int nService, LPCSTR pszTitle) {
  return FormatRequest("4,1,l_index_no,l_send_date,l_service_no,vc_zx_title,%d,%s,%d,%s,", nIndex, V(pszSendDate),
                       nService, V(pszTitle));
}
CString BuildAssetIndexQuery(int nDepart, LPCSTR pszUser, float fIndex) {
  // A float is promoted to double in a variadic call anyway; %f writes six decimals, so 1.5 goes
  // out as 1.500000.
  return FormatRequest("3,1,l_depart_no,vc_user_no,en_index,%d,%s,%f,", nDepart, V(pszUser), double(fIndex));
}

#undef V
#undef C

// ---- Packing and sending ----

int PackInfoServiceRequest(const CString& strText, SHORT nFunction, INT32 lRequester, MemBlock& block) {
  if (strText.IsEmpty()) return 0;
  // The text is handed over with its explicit length, so its size does not depend on a terminator.
  const std::vector<BYTE> bytes =
      MakeInfoServiceBlock(nFunction, lRequester, 0, std::string(strText.GetString(), size_t(strText.GetLength())));
  block.Allocate(int(bytes.size()));
  // Allocation is judged by its result: without a buffer of exactly the wanted size nothing is
  // copied and 0 tells the caller not to send.
  if (!block.m_pData || block.m_nSize != int(bytes.size())) return 0;
  std::memcpy(block.m_pData, bytes.data(), bytes.size());
  return block.m_nSize;
}

std::vector<BYTE> WrapInfoServicePacket(const void* pBlock, int nLength, INT32 lRequester) {
  std::vector<BYTE> record;
  if (!pBlock || nLength <= 0) return record;
  // Zero-filling matters because the header bytes that are not written below go out as they are.
  record.assign(size_t(nLength) + TEXT_TABLE_REQUEST_BLOCK_OFFSET, 0);
  const WORD type = TEXT_TABLE_REQUEST_TYPE;
  std::memcpy(record.data(), &type, 2);
  std::memcpy(record.data() + 4, &lRequester, 4);
  // The 16-bit field wraps for large records: a record of 70024 bytes stores 4488. The 32-bit
  // block length written next keeps the full value.
  const WORD size = WORD(record.size() & 0xFFFF);
  std::memcpy(record.data() + 16, &size, 2);
  const INT32 length = nLength;
  std::memcpy(record.data() + TEXT_TABLE_REQUEST_BLOCK_LENGTH_OFFSET, &length, 4);
  std::memcpy(record.data() + TEXT_TABLE_REQUEST_BLOCK_OFFSET, pBlock, size_t(nLength));
  return record;
}

std::vector<BYTE> PackBusinessText(const CString& strText, INT32 lRequester) {
  std::vector<BYTE> record;
  if (strText.IsEmpty()) return record;
  const INT32 n = strText.GetLength();
  record.assign(size_t(n) + BUSINESS_TEXT_OFFSET, 0);
  const WORD type = TEXT_TABLE_REQUEST_TYPE;
  std::memcpy(record.data(), &type, 2);
  std::memcpy(record.data() + 4, &lRequester, 4);
  const WORD size = WORD(record.size() & 0xFFFF);
  std::memcpy(record.data() + 16, &size, 2);
  // The length counts what follows it: two bytes of mark, four bytes of text length and the text.
  // A text of 8 bytes gives 14.
  const INT32 length = n + 6;
  std::memcpy(record.data() + 20, &length, 4);
  const WORD mark = BUSINESS_TEXT_MARK;
  std::memcpy(record.data() + 24, &mark, 2);
  std::memcpy(record.data() + 26, &n, 4);
  std::memcpy(record.data() + BUSINESS_TEXT_OFFSET, strText.GetString(), size_t(n));
  return record;
}

void SendInfoServiceRequest(const MemBlock& block, INT32 lRequester) {
  SendRecord(WrapInfoServicePacket(block.m_pData, block.m_nSize, lRequester));
}

void SendBusinessText(const CString& strText, INT32 lRequester) { SendRecord(PackBusinessText(strText, lRequester)); }

// Unlike the page frame path this one reports the outcome: FALSE also covers an empty block and a
// SendData that returned 0. The pause follows in each case.
BOOL SendInfoServiceDirect(const MemBlock& block, INT32 lRequester) {
  const std::vector<BYTE> record = WrapInfoServicePacket(block.m_pData, block.m_nSize, lRequester);
  BOOL bSent = FALSE;
  if (CCommConnection* pConnection = GetCommDataManager()->GetConnection(1)) {
    bSent = !record.empty() && pConnection->SendData(record.data(), int(record.size())) != 0;
  }
  Pause();
  return bSent;
}

void SendInfoServiceText(const CString& strText, SHORT nFunction, INT32 lRequester) {
  MemBlock block;
  // Sending depends on the packed size, so an empty text or a failed allocation ends silently,
  // without even the pause. The block is freed on both paths.
  if (PackInfoServiceRequest(strText, nFunction, lRequester, block) > 0) SendInfoServiceRequest(block, lRequester);
  block.Free();
}

// ---- Answers ----

int FindInfoServiceBlock(const BYTE* pAnswer, int nLength, const BYTE*& pBlock, size_t& nBlock,
                         std::vector<BYTE>& storage) {
  // Both outputs are reset first, so after any result other than 1 the caller holds a null block
  // and length 0.
  pBlock = nullptr;
  nBlock = 0;
  if (!pAnswer || nLength < TEXT_TABLE_ANSWER_PAYLOAD_OFFSET) return 0;
  INT32 nPayload;
  std::memcpy(&nPayload, pAnswer + TEXT_TABLE_ANSWER_LENGTH_OFFSET, 4);
  // The stated length comes from the wire and is checked against the bytes that arrived before it
  // is used. A negative one is refused before the conversion to size_t would make it huge.
  if (nPayload < 0 || nPayload > nLength - TEXT_TABLE_ANSWER_PAYLOAD_OFFSET) return -2;
  const BYTE* p = pAnswer + TEXT_TABLE_ANSWER_PAYLOAD_OFFSET;
  size_t n = size_t(nPayload);
  if (n >= 4 && std::memcmp(p, TEXT_TABLE_PREFIX, 4) == 0) {
    // The prefix takes 8 bytes and must state exactly the rest: with a payload of 48 bytes it has
    // to say 40. The size test comes first so that the length is not read past the end.
    if (n < 8 || ReadInfoServiceU32(p + 4) != n - 8) return -1;
    p += 8;
    n -= 8;
  }
  TextTableReplyHead head;
  // Head and record are both copied out below, so both must fit. This is measured after the
  // optional prefix has been taken off.
  if (n < sizeof head + sizeof(InfoServiceRecord)) return -2;
  std::memcpy(&head, p, sizeof head);
  // The check word is computed over the two head fields as received; the packet length is
  // byte-swapped only afterwards, for the size test.
  if (head.m_dwCheck != TextTableCheckWord(head.m_dwValue, head.m_dwPacketLength)) return -2;
  if (SwapBytes32(head.m_dwPacketLength) < sizeof(InfoServiceRecord)) return -2;
  InfoServiceRecord record;
  std::memcpy(&record, p + sizeof head, sizeof record);
  if (record.m_nFunction == TEXT_TABLE_VERIFY_FUNCTION) {
    // The text stands far behind the block: hand on the block with the text joined to it.
    if (n < TEXT_TABLE_VERIFY_ROWS_OFFSET) return -2;
    const size_t nText = n - TEXT_TABLE_VERIFY_ROWS_OFFSET;
    // The text length is replaced by the number of bytes actually behind the rows offset, so the
    // joined block describes itself correctly. With 700 bytes from the head on and an offset of
    // 563, that is 137.
    record.m_dwTextLength = UINT32(nText);
    storage.assign(sizeof record + nText, 0);
    std::memcpy(storage.data(), &record, sizeof record);
    if (nText) std::memcpy(storage.data() + sizeof record, p + TEXT_TABLE_VERIFY_ROWS_OFFSET, nText);
    // Here the block points into storage, in the ordinary case into the answer itself. The caller
    // must keep both alive and unchanged while using pBlock.
    pBlock = storage.data();
    nBlock = storage.size();
    return 1;
  }
  pBlock = p + sizeof head;
  nBlock = n - sizeof head;
  return 1;
}

int ReadInfoServiceAnswer(const CommNotify* pNotify, INT32 lRequester, const BYTE*& pBlock, size_t& nBlock,
                          std::vector<BYTE>& storage) {
  pBlock = nullptr;
  nBlock = 0;
  // The minimum size tested here also covers the reads of the type at 0 and the key at 4 below.
  if (!pNotify || pNotify->code != COMM_COMPLETE || !pNotify->data || pNotify->total < TEXT_TABLE_ANSWER_PAYLOAD_OFFSET)
    return 0;
  const BYTE* p = pNotify->data;
  WORD type;
  std::memcpy(&type, p, 2);
  INT32 key;
  std::memcpy(&key, p + 4, 4);
  if (type != TEXT_TABLE_REQUEST_TYPE || key != lRequester) return 0;
  return FindInfoServiceBlock(p, int(pNotify->total), pBlock, nBlock, storage);
}

// A block too short for the record head gives 0. A verification block gives the verification
// number, not the number of the function that was asked.
SHORT InfoServiceBlockFunction(const BYTE* pBlock, size_t nBlock) {
  if (!pBlock || nBlock < sizeof(InfoServiceRecord)) return 0;
  InfoServiceRecord record;
  std::memcpy(&record, pBlock, sizeof record);
  return record.m_nFunction;
}

// ---- Text helpers ----

BOOL SplitFirst(const CString& strText, CString& strHead, CString& strRest, const CString& strSeparator) {
  // On FALSE neither output is touched. strHead must not be the same object as strText, because it
  // is assigned before the rest is cut from strText.
  if (strText.IsEmpty() || strSeparator.IsEmpty()) return FALSE;
  const int nAt = strText.Find(strSeparator);
  if (nAt < 0) {
    strHead = strText;
    strRest.Empty();
  } else {
    strHead = strText.Left(nAt);
    strRest = strText.Mid(nAt + strSeparator.GetLength());
  }
  return TRUE;
}

int SplitToStringArray(const CString& strText, CStringArray& parts, const CString& strSeparator) {
  if (strText.IsEmpty() || strSeparator.IsEmpty()) return 0;
  parts.RemoveAll();
  CString strRest = strText, strHead, strNext;
  // The loop ends when the rest is empty, which is what drops a trailing empty field: "a,b," gives
  // 2 parts, "a,,b" gives 3 and "a,," gives 2.
  while (!strRest.IsEmpty()) {
    SplitFirst(strRest, strHead, strNext, strSeparator);
    parts.Add(strHead);
    strRest = strNext;
  }
  return int(parts.GetSize());
}

int FindColumnName(const CStringArray& names, const CString& strName, int nStart) {
  if (strName.IsEmpty() || nStart < 0 || nStart >= names.GetSize()) return -1;
  for (int i = nStart; i < names.GetSize(); ++i)
    if (names[i].CompareNoCase(strName) == 0) return i;
  return -1;
}

// ---- Reply tables ----

InfoReplyTable::InfoReplyTable(SHORT nFunction, const CStringArray& columns) : m_nFunction(nFunction) {
  m_Columns.Copy(columns);
  // The mapping from table column to answer column starts as the identity; ParseReply replaces it
  // with the order found in the answer.
  for (INT_PTR i = 0; i < m_Columns.GetSize(); ++i) m_Positions.push_back(UINT32(i));
}

InfoReplyTable::~InfoReplyTable() = default;

BOOL InfoReplyTable::IsValid() const { return m_bValid != 0; }

// -1 means no readable rows, which includes a successful answer without any rows, so callers
// should not wait for a 0.
int InfoReplyTable::GetRowCount() const { return m_bValid ? int(m_Rows.size()) : -1; }

int InfoReplyTable::GetColumnCount() const {
  return m_bValid && !m_Rows.empty() ? int(m_Rows.front().size()) : -1;
}

// The column index here, as in GetRow and GetValue, counts in the order of the answer, not of
// GetColumnNames. On -1 the values array is left as it was.
int InfoReplyTable::GetColumn(int nColumn, CStringArray& values) const {
  if (!m_bValid || nColumn < 0 || nColumn >= GetColumnCount()) return -1;
  values.RemoveAll();
  for (const auto& row : m_Rows) values.Add(size_t(nColumn) < row.size() ? row[size_t(nColumn)] : CString());
  return int(values.GetSize());
}

int InfoReplyTable::GetRow(int nRow, CStringArray& values) const {
  if (!m_bValid || nRow < 0 || nRow >= int(m_Rows.size())) return -1;
  values.RemoveAll();
  for (const CString& cell : m_Rows[size_t(nRow)]) values.Add(cell);
  return int(values.GetSize());
}

CString InfoReplyTable::GetValue(int nRow, int nColumn) const {
  if (!m_bValid || nRow < 0 || nRow >= int(m_Rows.size()) || nColumn < 0 || nColumn >= GetColumnCount())
    return CString();
  const auto& row = m_Rows[size_t(nRow)];
  return size_t(nColumn) < row.size() ? row[size_t(nColumn)] : CString();
}

CString InfoReplyTable::GetValueByName(int nRow, LPCSTR pszColumn) const {
  const int k = FindColumnName(m_Columns, pszColumn);
  if (k < 0 || size_t(k) >= m_Positions.size()) return CString();
  // Translates through the mapping: if the table lists a,b and the answer came as b,x,a, the
  // positions are 2,0 and "a" reads answer column 2.
  return GetValue(nRow, int(m_Positions[size_t(k)]));
}

CString InfoReplyTable::GetAnswerValue(int nRow, LPCSTR pszColumn) const {
  const int k = FindColumnName(m_AnswerColumns, pszColumn);
  return k < 0 ? CString() : GetValue(nRow, k);
}

// The base class knows no request; the empty text makes PackInfoServiceRequest return 0. The
// tables made by CreateInfoReplyTable override this.
CString InfoReplyTable::BuildDefaultRequest() const { return CString(); }

void InfoReplyTable::Clear() {
  m_bValid = 0;
  // Only the cells are emptied; the outer vector keeps its size. The valid flag is what hides the
  // rows from the accessors, so it has to be cleared as well.
  for (auto& row : m_Rows) row.clear();
}

BOOL InfoReplyTable::ParseReply(const BYTE* pRecord, size_t nLength) {
  // Validity is dropped before anything is checked, so a failed parse never leaves the rows of an
  // earlier answer readable.
  m_bValid = 0;
  m_nErrorCode = 0;
  m_strErrorText.Empty();
  InfoServiceRecord record{};
  if (pRecord && nLength >= sizeof record) std::memcpy(&record, pRecord, sizeof record);
  // A verification block answers for the function that was asked.
  if (!pRecord || nLength < sizeof record || record.m_cKind != 1 ||
      (record.m_nFunction != m_nFunction && record.m_nFunction != TEXT_TABLE_VERIFY_FUNCTION)) {
    m_strErrorText = TEXT_INVALID_FUNCTION;
    return FALSE;
  }
  // The stated length never reaches past what arrived.
  const size_t nText = std::min<size_t>(record.m_dwTextLength, nLength - sizeof record);
  const CString strText(reinterpret_cast<const char*>(pRecord + sizeof record), int(nText));
  CStringArray fields;
  SplitToStringArray(strText, fields, CString(TEXT_TABLE_SEPARATOR));
  const int nFields = int(fields.GetSize());
  // Without two fields there are no column and row counts. This returns FALSE even if the return
  // code is 0, so callers must test the result and not the error code alone.
  if (nFields < 2) {
    m_nErrorCode = record.m_lReturnCode;
    if (nFields == 1) m_strErrorText = fields[0];
    if (m_strErrorText.IsEmpty()) m_strErrorText.Format(TEXT_INCOMPLETE, int(record.m_nFunction == TEXT_TABLE_VERIFY_FUNCTION ? m_nFunction : record.m_nFunction));
    return FALSE;
  }
  if (record.m_lReturnCode != 0) {
    // A short error answer keeps the return code and its first field as the text.
    m_nErrorCode = nFields > 4 ? atoi(fields[4]) : record.m_lReturnCode;
    // An error laid out as a two-column, one-row table has counts in fields 0 and 1, names in 2
    // and 3, the code in 4 and the text in 5. With fewer than six fields the last one serves as
    // the text.
    m_strErrorText = nFields > 5 ? fields[5] : fields[nFields - 1];
    // atoi gives 0 for a field that is not a number; the record's nonzero return code then stands
    // in, so this path never reports error 0.
    if (m_nErrorCode == 0) m_nErrorCode = record.m_lReturnCode;
    return FALSE;
  }
  const int nColumns = atoi(fields[0]);
  const int nRows = atoi(fields[1]);
  // Two counts, one line of names and the rows must add up exactly: 3 columns and 2 rows need 3 *
  // 3 + 2 = 11 fields. The indexing below relies on this.
  if (nColumns < 0 || nRows < 0 || (long long)nFields != (long long)nColumns * (nRows + 1) + 2) {
    m_strErrorText = TEXT_COUNT_MISMATCH;
    return FALSE;
  }
  m_Rows.clear();
  m_AnswerColumns.RemoveAll();
  for (int i = 0; i < nColumns; ++i) m_AnswerColumns.Add(fields[2 + i]);
  m_Positions.assign(size_t(m_Columns.GetSize()), 0);
  int nMatches = 0;
  std::vector<bool> matched(m_Positions.size(), false);
  for (int i = 0; i < nColumns; ++i) {
    const int k = FindColumnName(m_Columns, fields[2 + i], 0);
    // A name repeated in the answer counts once and its first position wins; otherwise a duplicate
    // could make up for a missing column in the match count.
    if (k >= 0 && !matched[size_t(k)]) {
      matched[size_t(k)] = true;
      m_Positions[size_t(k)] = UINT32(i);
      ++nMatches;
    }
  }
  // Each table column must be present, in any order. Extra answer columns are accepted and can be
  // read through GetAnswerValue.
  if (nMatches != int(m_Columns.GetSize())) {
    m_strErrorText = TEXT_COLUMN_MISMATCH;
    return FALSE;
  }
  // An answer without rows is a success, yet the table stays invalid: ParseReply returns TRUE
  // while IsValid gives FALSE and the counts give -1.
  if (nColumns <= 0 || nRows <= 0) return TRUE;
  m_Rows.assign(size_t(nRows), std::vector<CString>(size_t(nColumns)));
  // Cells start after the two counts and the names. With 3 columns, row 1, column 2 is field 3 + 2
  // + 1 * 3 + 2 = 10, the last of 11.
  for (int r = 0; r < nRows; ++r)
    for (int c = 0; c < nColumns; ++c) m_Rows[size_t(r)][size_t(c)] = fields[nColumns + 2 + r * nColumns + c];
  m_bValid = nRows >= 1 && !m_Rows.empty();
  return TRUE;
}

namespace {

// One function's number, the comma-separated columns its answer must contain, and a maker of its
// default request. The maker is a plain function pointer, so the lambdas in the table cannot
// capture anything.
struct ReplyKind {
  SHORT function;
  LPCSTR columns;
  CString (*request)();
};

// The column names are matched against the answer regardless of case, and a name the service does
// not return makes each parse of that function fail. Their order fixes GetColumnNames only.
const ReplyKind kReplyKinds[] = {
    {kFnRankQuery,
     "l_depart_no,l_rank_no,c_index_type,l_rank_type,vc_rank_name,en_index_max,en_index_min,en_rank_fee,en_rank_fee1,"
     "en_rank_fee2,en_rank_fee3,l_rank_ts,vc_agreement,en_commision,l_level",
     [] { return BuildRankQuery(10000, 0, '0', 3, "", 0); }},
    {kFnServiceQuery,
     "l_service_no,vc_service_site,vc_service_name,vc_service_type,vc_service_content,vc_send_time,vc_sources,vc_link,"
     "l_color",
     [] { return BuildServiceQuery(0, "", 0); }},
    {kFnRankServiceQuery,
     "l_depart_no,l_rank_no,vc_rank_name,l_service_no,l_title,vc_service_name,vc_kind_link,vc_service_site,"
     "vc_service_type,vc_service_content",
     [] { return BuildRankServiceQuery(10000, 0, 0, 0, "", 0); }},
    {kFnOperatorQuery,
     "vc_operator_no,vc_operator_name,l_depart_no,c_operator_kind,c_status,l_registe_date,l_cancel_date,vc_passwords,"
     "l_login_times,l_modipwd_date",
     [] { return BuildOperatorQuery("", 10000, '0', "", "", 'a', "", 0); }},
    {kFnDepartmentQuery,
     "l_company_no,l_depart_no,vc_branch_no,vc_region_no,vc_depart_name,vc_manager,vc_address,vc_tel_no,vc_summary,"
     "l_realcellindex",
     [] { return BuildDepartmentQuery(1, 10000, "", "", "", 0); }},
    {kFnUserServiceQuery,
     "l_service_no,vc_service_site,vc_service_name,vc_service_type,vc_service_content,l_color,l_crc_zx,l_title",
     [] { return BuildUserServiceQuery(10000, "", 0); }},
    {kFnUserInfoQuery,
     "l_depart_no,vc_user_no,vc_user_name,vc_depart_name,l_open_star,l_date_zx,l_hq_depart,l_getzx_count,l_getzx_date,"
     "vc_remind_info,l_pass,l_falg,l_zb_appliction,l_vip_appliction,vc_rank_no,vc_applicate_rank",
     [] { return BuildUserInfoQuery(""); }},
    {kFnOperatorServiceQuery, "c_func_type,vc_operator_no,l_service_no,vc_operator_name,vc_service_name",
     [] { return BuildOperatorServiceQuery(0, "", 0, "", 0); }},
    {kFnOperatorLogin, "l_depart_no,vc_operator_no,vc_operator_name,c_status",
     [] { return BuildOperatorLogin(10000, "", ""); }},
    {kFnGradeApplication, "error_no,error_info",
     [] { return BuildGradeApplication(10000, "", '0', "0", '3', "0", "0", '1', '1', 1); }},
    {kFnColumnFeedback, "error_no,error_info", [] { return BuildColumnFeedback(10000, "", 0, "", "", "", 1); }},
    {kFnReservation, "error_no,error_info", [] { return BuildReservation(10000, "", 0, "", "", "", 1); }},
    {kFnReservationQuery, "l_reservation_no,vc_reservation_name,vc_comments", [] { return BuildReservationQuery(0); }},
    {kFnInfoReadReport, "error_no,error_info", [] { return BuildInfoReadReport(0, "", 0, ""); }},
    {kFnAssetIndexQuery, "vc_answer,vc_applicate_rank", [] { return BuildAssetIndexQuery(10000, "", 0.0f); }},
};

const ReplyKind* FindReplyKind(SHORT nFunction) {
  for (const ReplyKind& kind : kReplyKinds)
    if (kind.function == nFunction) return &kind;
  return nullptr;
}

// Ties a reply table to its row in kReplyKinds. The stored pointer stays valid because that array
// is static.
class CInfoReplyTableOf : public InfoReplyTable {
 public:
  CInfoReplyTableOf(const ReplyKind& kind, const CStringArray& columns)
      : InfoReplyTable(kind.function, columns), m_pKind(&kind) {}
  CString BuildDefaultRequest() const override { return m_pKind->request(); }

 private:
  const ReplyKind* m_pKind;
};

}  // namespace

const CStringArray& GetInfoReplyColumns(SHORT nFunction) {
  // Built once; the tables copy them.
  static const std::vector<CStringArray*> lists = [] {
    std::vector<CStringArray*> all;
    for (const ReplyKind& kind : kReplyKinds) {
      // The arrays are held by pointer and not deleted, so the references handed out stay valid
      // for the rest of the run. Entry i belongs to row i of kReplyKinds, which the lookup below
      // depends on.
      auto* names = new CStringArray;
      SplitToStringArray(kind.columns, *names, ",");
      all.push_back(names);
    }
    return all;
  }();
  static const CStringArray empty;
  for (size_t i = 0; i < std::size(kReplyKinds); ++i)
    if (kReplyKinds[i].function == nFunction) return *lists[i];
  return empty;
}

InfoReplyTable* CreateInfoReplyTable(SHORT nFunction) {
  const ReplyKind* pKind = FindReplyKind(nFunction);
  // The object is returned as its base class; the virtual destructor there lets the owner delete
  // it through that pointer.
  return pKind ? new CInfoReplyTableOf(*pKind, GetInfoReplyColumns(nFunction)) : nullptr;
}

// ---- Tag record ----

const char kInfoTagSignature[9] = {'W', 'O', 'L', 'Q', 'E', '\x01', '\x02', 'K', 'P'};

void ResetInfoTagRecord(InfoTagRecord& record) {
  // Blanks are the padding of the text fields; the kind and the signature are then written over
  // them, so the fill has to come first.
  std::memset(&record, ' ', sizeof record);
  record.m_cKind = 255;
  std::memcpy(record.m_szSignature, kInfoTagSignature, sizeof record.m_szSignature);
}

void InfoTagRecord::Fill(BYTE cKind, LPCSTR pszText1, LPCSTR pszText2) {
  ResetInfoTagRecord(*this);
  m_cKind = cKind;
  // Copies without the terminator and at most the field's size: "AB" leaves 18 blanks behind it,
  // and a text of 25 bytes keeps its first 20. A null text leaves the field blank.
  if (pszText1) std::memcpy(m_szText1, pszText1, std::min(std::strlen(pszText1), sizeof m_szText1));
  if (pszText2) std::memcpy(m_szText2, pszText2, std::min(std::strlen(pszText2), sizeof m_szText2));
}

// The length is given explicitly because the fields carry no terminator and a kind of 0 is a NUL
// in the middle of the record.
CString InfoTagRecord::ToText() const { return CString(reinterpret_cast<const char*>(this), int(sizeof *this)); }

BOOL InfoTagRecord::HasSignature() const {
  return std::memcmp(m_szSignature, kInfoTagSignature, sizeof m_szSignature) == 0;
}
