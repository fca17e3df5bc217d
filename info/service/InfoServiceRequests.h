// The info service's business functions: the request texts and their builders, packing and
// sending them (and the "Action=" business texts) as 0x0C0A records on the quotes connection,
// finding the answer block in a 0x0C0A answer, and the reply tables that turn an answer's
// text into rows. Also the 70-byte tag record of an info item and the text splitters.
#pragma once

#include <vector>

#include "core/tables/TextTableRecords.h"
#include "platform/platform.h"

struct MemBlock;
struct CommNotify;

// Function numbers of the info service.
enum InfoServiceFunction : SHORT {
  kFnOperatorQuery = 20003,
  kFnRankQuery = 20012,
  kFnServiceQuery = 20018,
  kFnOperatorLogin = 20020,
  kFnDepartmentQuery = 20027,
  kFnGradeApplication = 20030,
  kFnRankServiceQuery = 20037,
  kFnUserServiceQuery = 20054,
  kFnUserInfoQuery = 20056,
  kFnOperatorServiceQuery = 20061,
  kFnInfoReadReport = 20096,
  kFnColumnFeedback = 20098,
  kFnReservation = 20100,
  kFnReservationQuery = 20105,
  kFnAssetIndexQuery = 20111,
};

// ---- Request texts: fields separated by 0x01 (count, 1 row, names, values) ----
// Text values lose their commas and 0x01 bytes (each becomes a blank), so that a value never
// splits into two fields on the wire.
CString BuildRankQuery(int nDepart, int nRank, char cIndexType, int nRankType, LPCSTR pszAuditNo, int nAuditDepart);
CString BuildServiceQuery(int nService, LPCSTR pszAuditNo, int nAuditDepart);
CString BuildRankServiceQuery(int nDepart, int nRank, int nService, int nTitle, LPCSTR pszAuditNo, int nAuditDepart);
CString BuildOperatorQuery(LPCSTR pszOperator, int nDepart, char cKind, LPCSTR pszBegin, LPCSTR pszEnd, char cStatus,
                           LPCSTR pszAuditNo, int nAuditDepart);
CString BuildDepartmentQuery(int nCompany, int nDepart, LPCSTR pszBranch, LPCSTR pszRegion, LPCSTR pszAuditNo,
                             int nAuditDepart);
CString BuildUserServiceQuery(int nDepart, LPCSTR pszUser, int nCrc);
CString BuildUserInfoQuery(LPCSTR pszUser);
CString BuildOperatorServiceQuery(int nFuncType, LPCSTR pszOperator, int nService, LPCSTR pszAuditNo,
                                  int nAuditDepart);
CString BuildOperatorLogin(int nDepart, LPCSTR pszOperator, LPCSTR pszPassword);
CString BuildGradeApplication(int nDepart, LPCSTR pszUser, char cFeeType, LPCSTR pszFee, char cApplicationType,
                              LPCSTR pszOriginRank, LPCSTR pszRank, char cState, char cServiceType, int nAction);
CString BuildColumnFeedback(int nDepart, LPCSTR pszUser, int nService, LPCSTR pszAdvice, LPCSTR pszTel,
                            LPCSTR pszMail, int nAction);
CString BuildReservation(int nDepart, LPCSTR pszUser, int nReservation, LPCSTR pszTel, LPCSTR pszMail,
                         LPCSTR pszComments, int nAction);
CString BuildReservationQuery(int nReservation);
CString BuildInfoReadReport(int nIndex, LPCSTR pszSendDate, int nService, LPCSTR pszTitle);
CString BuildAssetIndexQuery(int nDepart, LPCSTR pszUser, float fIndex);

// ---- Packing and sending ----
// The block sized to the text + 19 bytes: the record head and the text. The block's size, or
// 0 for an empty text (the block untouched).
int PackInfoServiceRequest(const CString& strText, SHORT nFunction, INT32 lRequester, MemBlock& block);
// A 0x0C0A record around a packed block: type, requester key, record size (low 16 bits) at
// 16, block length at 20, block from 24. Empty for an empty block.
std::vector<BYTE> WrapInfoServicePacket(const void* pBlock, int nLength, INT32 lRequester);
// A business text in a 0x0C0A record; empty for an empty text.
std::vector<BYTE> PackBusinessText(const CString& strText, INT32 lRequester);
// Wraps and sends on connection 1 through the active page frame (flags 1), then waits 40 ms
// so that consecutive requests are spaced; nothing is sent for an empty block.
void SendInfoServiceRequest(const MemBlock& block, INT32 lRequester);
void SendBusinessText(const CString& strText, INT32 lRequester);
// The same record sent straight to connection 1 of the connection manager (dialogs that do
// not go through a page frame); FALSE when that connection does not exist.
BOOL SendInfoServiceDirect(const MemBlock& block, INT32 lRequester);
// Pack, wrap and send in one (through the page frame).
void SendInfoServiceText(const CString& strText, SHORT nFunction, INT32 lRequester);

// ---- Answers ----
// Finds the info-service block of a 0x0C0A answer record: payload length at 16, payload at
// 20, an optional "2003" + length prefix, the reply head with its check word, then the
// block. A verification block has its text 563 bytes after the head's start; the block is
// then handed on with the text behind it (`storage` holds the copy). 1 found; 0 not an
// answer of this kind; -1 a "2003" prefix whose stated length is wrong; -2 damaged.
int FindInfoServiceBlock(const BYTE* pAnswer, int nLength, const BYTE*& pBlock, size_t& nBlock,
                         std::vector<BYTE>& storage);
// The checks of a dialog on a notification: complete (code 4), type 0x0C0A and the given
// requester key. Then as FindInfoServiceBlock; 0 for anything not meant for the requester.
int ReadInfoServiceAnswer(const CommNotify* pNotify, INT32 lRequester, const BYTE*& pBlock, size_t& nBlock,
                          std::vector<BYTE>& storage);
// The function number of a found block.
SHORT InfoServiceBlockFunction(const BYTE* pBlock, size_t nBlock);

// ---- Text helpers ----
// Head before the first separator and the rest after it (no separator: the whole text and
// an empty rest). 0 for an empty text or separator.
BOOL SplitFirst(const CString& strText, CString& strHead, CString& strRest, const CString& strSeparator);
// Every field; a trailing separator adds no empty field, two adjacent ones add one. 0 and
// the array untouched for an empty text or separator; else the count.
int SplitToStringArray(const CString& strText, CStringArray& parts, const CString& strSeparator);
// The first name at or after `start` equal to `name` ignoring case; -1 when none.
int FindColumnName(const CStringArray& names, const CString& strName, int nStart = 0);

// ---- Reply tables ----
class InfoReplyTable {
 public:
  InfoReplyTable(SHORT nFunction, const CStringArray& columns);
  virtual ~InfoReplyTable();
  InfoReplyTable(const InfoReplyTable&) = delete;
  InfoReplyTable& operator=(const InfoReplyTable&) = delete;

  SHORT GetFunctionNumber() const { return m_nFunction; }
  virtual BOOL IsValid() const;
  virtual int GetColumnCount() const;
  virtual int GetRowCount() const;
  virtual int GetColumn(int nColumn, CStringArray& values) const;
  virtual int GetRow(int nRow, CStringArray& values) const;
  virtual CString GetValue(int nRow, int nColumn) const;
  virtual CString BuildDefaultRequest() const;
  // Fills the table from an answer block (record head and text, at most nLength bytes).
  virtual BOOL ParseReply(const BYTE* pRecord, size_t nLength);
  virtual void Clear();

  // The cell of a table column by its name (the answer's position of that column).
  CString GetValueByName(int nRow, LPCSTR pszColumn) const;
  // The cell of any column of the last answer, also one the table does not list; empty when
  // the answer had no such column.
  CString GetAnswerValue(int nRow, LPCSTR pszColumn) const;
  INT32 GetErrorCode() const { return m_nErrorCode; }
  const CString& GetErrorText() const { return m_strErrorText; }
  const CStringArray& GetColumnNames() const { return m_Columns; }

 protected:
  SHORT m_nFunction;
  CStringArray m_Columns;
  INT32 m_bValid = 0;
  std::vector<UINT32> m_Positions;
  std::vector<std::vector<CString>> m_Rows;
  CStringArray m_AnswerColumns;  // the column names of the last answer, in its order
  INT32 m_nErrorCode = 0;
  CString m_strErrorText;
};

// The table of one of the fifteen functions, with its column list and default request; null
// for another number. The caller owns it.
InfoReplyTable* CreateInfoReplyTable(SHORT nFunction);
// The column list of a function (empty for another number).
const CStringArray& GetInfoReplyColumns(SHORT nFunction);

// ---- The tag record of an info item ----
#pragma pack(push, 1)
struct InfoTagRecord {
  char m_szSignature[9];  // "WOLQE" 0x01 0x02 "KP"
  BYTE m_cKind;           // 255: none
  char m_szText1[20];     // blank-padded
  char m_szText2[40];

  // Resets the record, then sets the kind and the two texts (cut at 20 and 40 bytes).
  void Fill(BYTE cKind, LPCSTR pszText1, LPCSTR pszText2);
  BOOL HasSignature() const;
  // The record's 70 bytes as they go into an item's body.
  CString ToText() const;
};
static_assert(sizeof(InfoTagRecord) == 70);
#pragma pack(pop)
extern const char kInfoTagSignature[9];
void ResetInfoTagRecord(InfoTagRecord& record);
