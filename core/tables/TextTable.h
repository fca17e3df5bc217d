// Text-table requests and replies: a request built from a format text and a list of
// values, wrapped in the 0x0C0A record; a reply verified and split into columns.
#pragma once

#include <map>
#include <vector>

#include "core/tables/TextTableRecords.h"
#include "platform/base/base.h"

// Column name -> the column's values, one per row.
using CTextTableColumns = std::map<CString, std::vector<CString>>;

// Converts the values by the format's conversions ("%s" the text, "%d" a number, "%c"
// the first character; e.g. "2,1,\r\nvc_user_no,l_crc_zx,\r\n%s,%d,\r\n"), makes the
// table text (line breaks removed, commas turned into 0x01) and writes the whole 0x0C0A
// record into `out`. Answers the record's length, 0 when the values do not fit the
// format.
int BuildTextTableRequest(const CStringArray& values, LPCSTR pszFormat, std::vector<BYTE>& out, INT32 lRequester,
                          SHORT nFunction);
// The table text of a request's format and values (as sent), or FALSE.
BOOL FormatTextTable(const CStringArray& values, LPCSTR pszFormat, CString& text);

// Verifies a reply payload and adds its columns to `columns`. Answers the number of
// columns (0 when none), or a negative code with a text in `error`: -1 short "2003"
// prefix (no text) or a column count below 1, -2 prefix length wrong, -3 short head, -4
// check word wrong, -5 packet length wrong, -10 short verification block, -99 rows and
// columns that do not agree (or a one-field message as the text). A column
// "error_info" puts its first value into `error` with a non-negative result.
int ParseTextTableReply(CTextTableColumns& columns, const BYTE* pPayload, size_t nLength, CString& error);
