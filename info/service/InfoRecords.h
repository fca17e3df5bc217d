// The info server's answers as the info views read them (title lists, info texts, user
// files and text queries), the text query request 0x0506, and the plain tests that decide
// how an info text is shown. None of them needs a window.
#pragma once

#include <cstddef>

#include "core/connections/RequestHeader.h"
#include "platform/platform.h"

enum : WORD {
  INFO_ANSWER_SECRET_LIST = 0x0501,
  INFO_ANSWER_LIST = 0x0502,
  INFO_ANSWER_TEXT = 0x0503,
  INFO_ANSWER_USER_FILE = 0x0504,
  INFO_TEXT_QUERY = 0x0506,
};

// An info answer: its type, sequence and requester from the echoed header, and its text
// (the data from byte 420, as long as byte 416 says and the record holds, up to its first
// zero byte). The whole data keeps what follows a zero byte, such as the zero-padded
// attachment names that end an item of the info service.
struct InfoAnswerView {
  WORD type = 0;
  BYTE sequence = 0;
  INT32 requester = 0;
  const char* text = nullptr;
  int length = 0;
  int dataLength = 0;
};
// FALSE for a record shorter than 420 bytes or whose stated length is negative or runs
// past its end.
BOOL ReadInfoAnswer(const BYTE* pRecord, int nTotal, InfoAnswerView& view);

// The text query request: 16-bit type, sequence, connection byte, requester, the count of
// 8-byte units at 16, the query value at 20, the text's length at 24 and the text from 28.
#pragma pack(push, 1)
struct TextQueryHead {
  RequestHeader m_header;  // +0: m_nCount the 8-byte units of the record after 20 bytes
  INT32 m_lQuery;          // +20
  INT32 m_lLength;         // +24
};
#pragma pack(pop)
static_assert(sizeof(TextQueryHead) == 28, "text query head layout");
// The units of a text of n bytes and the record (count × 8 + 20 bytes, delete[]) with its
// length in *pSize; null for a negative length.
int TextQueryUnits(int nLength);
BYTE* BuildTextQueryRequest(LPCSTR pszText, INT32 lQuery, INT32 lRequester, BYTE cSequence, int* pSize);

// One line of a text query's answer (the text from byte 280): type, exchange, code and an
// optional remark, split at ",".
struct QueryAnswerLine {
  CString type, exchange, code, remark;
};
constexpr int kQueryAnswerTextOffset = 280;
// The lines of three or more fields; FALSE for a record too short to hold a text.
BOOL ReadQueryAnswerLines(const BYTE* pRecord, int nTotal, CArray<QueryAnswerLine, const QueryAnswerLine&>& lines);

// How an info text is shown: as HTML (a page that starts "<P", or a one-line address), as an
// address to go to, or as plain text.
struct InfoTextKind {
  BOOL bHtml = FALSE;
  BOOL bAddress = FALSE;
};
InfoTextKind ClassifyInfoText(const CString& strText);

// The head written before an info text shown as a page: the charset meta only when a title is
// selected (BIG5 or gb2312), the base font only when a face is given, the title only when
// one is given, and the body's colours.
struct InfoHtmlHead {
  BOOL bTitleSelected = FALSE;
  BOOL bBig5 = FALSE;
  CString strFace;
  int nFontSize = 0;
  CString strTitle;
  COLORREF crText = 0;
  COLORREF crBack = 0;
};
CString BuildInfoHtmlHead(const InfoHtmlHead& head);

// The print margins of the info text pane in twips from their profile text (letter pairs of
// 16 raw bytes: left, top, right, bottom); an empty text, an odd length or another number of
// bytes gives the defaults 612/1440/1179/1440.
CRect DecodePageMargins(const CString& strStored);
CString EncodePageMargins(const CRect& rcMargins);
