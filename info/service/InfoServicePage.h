// The info service the users subscribe to by grade: the table of the user's services (a
// text-table answer of function 20054) becomes the left info page leftinfo.htm, made from the
// templates Main.txt, Body.txt, Item.txt and SubItem.txt, and the section "_系统信息_" of
// InfoTree.ini. The info web site's address comes from the server list.
#pragma once

#include <vector>

#include "core/tables/TextTable.h"
#include "platform/platform.h"

// The user's info-grade prefix (empty without a grade), which names the user's left page.
CString& InfoGradePrefix();
// The prefix of a grade number: its digits, empty for no grade (0 or less). The user record
// of the login and the info-grade window set it.
void SetInfoGradePrefix(INT32 nGrade);
// Setting\ + prefix + "leftinfo.htm".
CString GetLeftInfoPagePath();
// The folder of the page templates.
CString GetInfoTemplateFolder();
// The function number of the service-table request.
constexpr SHORT kServiceTableFunction = 20054;

// The file's text with every occurrence of the placeholder replaced; empty for a missing file.
CString FillTemplateFile(LPCSTR pszFile, LPCSTR pszPlaceholder, LPCSTR pszValue);
// Upper-case hexadecimal digits of the text's bytes, two per byte.
CString HexOfText(LPCSTR pszText);
// The HTML of one group: Item.txt with the group's SubItem.txt lines.
CString BuildServiceGroupHtml(LPCSTR pszFolder, LPCSTR pszGroup, const CStringArray& lines, int nGroup);
// Writes leftinfo.htm and "_系统信息_" from a parsed service table; FALSE when the table
// changes nothing (no grade: the no-grade page is written, and TRUE).
BOOL BuildInfoServiceTree(const CTextTableColumns& table);
// The no-grade page or the placeholder page written over leftinfo.htm.
BOOL WriteLeftInfoPage(const CString& strText);
// The request that asks for the service table for the user and the page's version.
int BuildServiceTableRequest(LPCSTR pszUser, int nVersion, INT32 lRequester, std::vector<BYTE>& out);

// The info site's address for a path and command.
CString BuildInfoSiteUrl(LPCSTR pszPath, LPCSTR pszCommand);
