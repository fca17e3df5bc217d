/*
 * Turns a parsed service table into the HTML page of a user's info services and writes matching
 * entries to InfoTree.ini. The grade prefix is shared state and must be set first: it names the
 * page file, and without it BuildInfoServiceTree writes the no-grade text instead. With a grade,
 * the rows are sorted into groups and joined into lines, BuildServiceGroupHtml splits those lines
 * again to fill the item templates, and the body and main templates wrap the result. The table
 * request and the site address are built separately.
 */
#include "info/service/InfoServicePage.h"

#include <cstring>

#include "chartlib/display/ProfileHelpers.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/settings/IniSettings.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "info/web/MekReplaceText.h"

namespace {

#define TEXT_SYSTEM_INFO "_\xCF\xB5\xCD\xB3\xD0\xC5\xCF\xA2_"  // _系统信息_
#define TEXT_INFO_SITE "\xD7\xCA\xD1\xB6\xD5\xBE\xB5\xE3"       // 资讯站点
// 您还没有申请资讯等级,不能浏览资讯服务。
#define TEXT_NO_GRADE                                                                                  \
  "\xC4\xFA\xBB\xB9\xC3\xBB\xD3\xD0\xC9\xEA\xC7\xEB\xD7\xCA\xD1\xB6\xB5\xC8\xBC\xB6,\xB2\xBB\xC4\xDC" \
  "\xE4\xAF\xC0\xC0\xD7\xCA\xD1\xB6\xB7\xFE\xCE\xF1\xA1\xA3"

// A missing column gives null, which CellOf turns into empty text, so optional columns need no
// check of their own.
const std::vector<CString>* ColumnOf(const CTextTableColumns& table, LPCSTR pszName) {
  const auto it = table.find(pszName);
  return it == table.end() ? nullptr : &it->second;
}

// A column shorter than the others also reads as empty text.
CString CellOf(const std::vector<CString>* pColumn, size_t nRow) {
  return pColumn && nRow < pColumn->size() ? (*pColumn)[nRow] : CString();
}

// "%06X" of the number read blue-green-red, turned to "#RRGGBB".
CString ServiceColorText(const CString& strNumber) {
  // The mask keeps the text at six digits, which the cuts below rely on. 255 becomes 0000FF and
  // then #FF0000; an empty cell counts as 0 and gives #000000.
  CString strHex;
  strHex.Format("%06X", unsigned(strtoul(strNumber, nullptr, 10)) & 0xFFFFFFu);
  return "#" + strHex.Mid(4, 2) + strHex.Mid(2, 2) + strHex.Left(2);
}

// Quotes and angle brackets of an address would end the attribute that holds it.
CString EscapeLinkText(const CString& strLink) {
  // The apostrophe is replaced last, so HtmlEscape does not get to see the ampersand of &#39;.
  CString strText = HtmlEscape(strLink);
  strText.Replace("'", "&#39;");
  return strText;
}

BOOL WriteInfoPageFile(const CString& strPath, const CString& strText) {
  CFile file;
  // modeCreate empties an existing file, and binary mode keeps the line ends as they are in the
  // text.
  if (!file.Open(strPath, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) {
    WriteRunLog("info service: cannot write " + strPath);
    return FALSE;
  }
  file.Write(strText.GetString(), UINT(strText.GetLength()));
  file.Close();
  return TRUE;
}

}  // namespace

CString& InfoGradePrefix() {
  // The static is made on the first call, and the reference lets callers change the one prefix
  // that the page path is built from.
  static CString strPrefix;
  return strPrefix;
}

void SetInfoGradePrefix(INT32 nGrade) {
  if (nGrade > 0) InfoGradePrefix().Format("%d", int(nGrade));
  else InfoGradePrefix().Empty();
}

// The path is put together at each call, so it follows a change of the prefix.
CString GetLeftInfoPagePath() { return GetPathOfType(PATH_SETTING) + InfoGradePrefix() + "leftinfo.htm"; }

CString GetInfoTemplateFolder() { return GetPathOfType(PATH_SETTING) + "InfoTemplate\\"; }

// Empty text stands for a missing file, an empty one and one of 16 MB or more alike, so the caller
// cannot tell these apart.
CString FillTemplateFile(LPCSTR pszFile, LPCSTR pszPlaceholder, LPCSTR pszValue) {
  CFile file;
  if (!pszFile || !file.Open(pszFile, CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone)) return CString();
  const ULONGLONG nLength = file.GetLength();
  CString strText;
  if (nLength > 0 && nLength < 0x1000000) {
    std::vector<char> bytes(static_cast<size_t>(nLength));
    const UINT nRead = file.Read(bytes.data(), UINT(nLength));
    strText = CString(bytes.data(), int(nRead));
  }
  file.Close();
  // Without a placeholder the text stays as read; a null value removes the placeholder.
  if (pszPlaceholder && *pszPlaceholder) strText.Replace(pszPlaceholder, pszValue ? pszValue : "");
  return strText;
}

CString HexOfText(LPCSTR pszText) {
  CString strHex;
  // Reading the bytes as unsigned keeps them at two digits: a signed 0xD7 would be widened to
  // FFFFFFD7. "A|" gives 417C.
  for (const BYTE* p = reinterpret_cast<const BYTE*>(pszText ? pszText : ""); *p; ++p) {
    CString strByte;
    strByte.Format("%02X", unsigned(*p));
    strHex += strByte;
  }
  return strHex;
}

// The fields of a line are name, number, colour, view type, reservation, link and title flag, in
// the order BuildInfoServiceTree joins them. If Item.txt yields no text, the whole group comes out
// empty.
CString BuildServiceGroupHtml(LPCSTR pszFolder, LPCSTR pszGroup, const CStringArray& lines, int nGroup) {
  const CString strFolder(pszFolder ? pszFolder : "");
  const CString strGroup = HtmlEscape(pszGroup ? pszGroup : "");
  CString strItem = FillTemplateFile(strFolder + "Item.txt", "@@@Item@@@", strGroup);
  CString strSubItems;
  for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
    CStringArray fields;
    SplitString(lines[i], "|", fields);
    // A short line ends the loop, so the lines after it are left out while those before it stay.
    if (fields.GetSize() < 7) break;
    auto field = [&](int n, LPCSTR pszDefault) {
      const CString strValue = n < fields.GetSize() ? fields[n] : CString();
      return strValue.IsEmpty() ? CString(pszDefault) : strValue;
    };
    CString strColor = field(2, "#000000");
    if (strColor == "0") strColor = "#000000";
    // The configuration is the group and the raw fields joined by &, before defaults or escaping.
    // It goes into the page as hexadecimal digits, so quotes and ampersands in it cannot disturb
    // the HTML.
    CString strConfig = pszGroup;
    for (INT_PTR f = 0; f < fields.GetSize(); ++f) strConfig += "&" + fields[f];
    CString strSub = FillTemplateFile(strFolder + "SubItem.txt", "@@@Item@@@", strGroup);
    strSub.Replace("@@@Key@@@", HtmlEscape(fields[0]));
    strSub.Replace("@@@SubItemID@@@", HtmlEscape(fields[1]));
    strSub.Replace("@@@FontColor@@@", HtmlEscape(strColor));
    strSub.Replace("@@@ShowType@@@", HtmlEscape(field(3, "1")));
    strSub.Replace("@@@Reservation@@@", HtmlEscape(field(4, "0")));
    strSub.Replace("@@@LinkURL@@@", EscapeLinkText(field(5, "about:blank")));
    strSub.Replace("@@@ShowTitle@@@", HtmlEscape(field(6, "1")));
    strSub.Replace("@@@HEX_Herf_Config@@@", HexOfText(strConfig));
    if (!strSubItems.IsEmpty()) strSubItems += "\r\n";
    strSubItems += strSub;
  }
  CString strKeyId;
  strKeyId.Format("KeyId%d", nGroup);
  strItem.Replace("@@@SubItem@@@", strSubItems);
  // KeyId is replaced after the sub-items are in place, so a KeyId placeholder inside SubItem.txt
  // is filled as well.
  strItem.Replace("@@@KeyId@@@", strKeyId);
  return strItem;
}

BOOL WriteLeftInfoPage(const CString& strText) { return WriteInfoPageFile(GetLeftInfoPagePath(), strText); }

BOOL BuildInfoServiceTree(const CTextTableColumns& table) {
  if (InfoGradePrefix().IsEmpty()) {
    // A text in the program profile takes precedence over the built-in one.
    CString strText = GetIniString("Wq_ZXINFO_HELP", "NO_ZIXUN_INFO", "", GetProgramProfilePath());
    if (strText.IsEmpty()) strText = TEXT_NO_GRADE;
    WriteLeftInfoPage(strText);
    return TRUE;
  }
  // The table is a map of columns, so this counts columns, not rows.
  if (table.size() < 2) return FALSE;
  const CString strVersion = CellOf(ColumnOf(table, "l_crc_zx"), 0);
  // A version of -1 returns before anything is written, so the present page and settings stay.
  if (strVersion == "-1") return FALSE;
  const CString strPageName = InfoGradePrefix() + "leftinfo.htm";
  ::WritePrivateProfileString("LastUpdated", strPageName, strVersion, GetProgramProfilePath());

  const auto* pNumbers = ColumnOf(table, "l_service_no");
  const auto* pNames = ColumnOf(table, "vc_service_name");
  const auto* pColors = ColumnOf(table, "l_color");
  const auto* pTitles = ColumnOf(table, "l_title");
  const auto* pSites = ColumnOf(table, "vc_service_site");
  // These five columns are required; the three fetched below may be missing and then get default
  // values.
  if (!pNumbers || !pNames || !pColors || !pTitles || !pSites || pNames->empty()) return FALSE;
  const auto* pViewTypes = ColumnOf(table, "c_view_type");
  const auto* pLinks = ColumnOf(table, "vc_link");
  const auto* pReservations = ColumnOf(table, "l_reservation_no");
  const size_t nRows = pNames->size();

  // Groups: the one-character sites, in the order they appear.
  std::vector<CString> groupOrder;
  // The maps are ordered by key, so groupOrder is what keeps the table's order for the page.
  std::map<CString, CString> groupOfSite;  // site character -> group name
  std::map<CString, CStringArray*> linesOfGroup;
  // The groups are gathered in a pass of their own, so a service may stand above its group's row
  // in the table.
  for (size_t r = 0; r < nRows; ++r) {
    const CString strSite = CellOf(pSites, r);
    const CString strName = CellOf(pNames, r);
    if (strSite.GetLength() != 1 || groupOfSite.count(strSite)) continue;
    groupOfSite[strSite] = strName;
    groupOrder.push_back(strName);
    linesOfGroup[strName] = new CStringArray;
  }
  const CString strTree = GetPathOfType(PATH_SETTING) + "InfoTree.ini";
  for (size_t r = 0; r < nRows; ++r) {
    const CString strSite = CellOf(pSites, r);
    const CString strName = CellOf(pNames, r);
    if (strSite.GetLength() < 2 || strName.IsEmpty()) continue;
    // The first character of a service's site names its group: a site "A3" belongs to the group
    // whose site is "A".
    const auto group = groupOfSite.find(strSite.Left(1));
    if (group == groupOfSite.end()) continue;  // a service of a group the table does not have
    const CString strNumber = CellOf(pNumbers, r);
    auto orDefault = [](const CString& s, LPCSTR d) { return s.IsEmpty() ? CString(d) : s; };
    // A service News with number 12, colour 255 and no other values gives
    // News|12|#FF0000|1|0|about:blank|1. The defaults keep the last four fields from being empty.
    const CString strLine = strName + "|" + strNumber + "|" + ServiceColorText(CellOf(pColors, r)) + "|" +
                            orDefault(CellOf(pViewTypes, r), "1") + "|" + orDefault(CellOf(pReservations, r), "0") +
                            "|" + orDefault(CellOf(pLinks, r), "about:blank") + "|" + orDefault(CellOf(pTitles, r), "1");
    linesOfGroup[group->second]->Add(strLine);
    // Number 12 gives 12\12;12\%s, the form ServiceColumnSettingValue also makes. The text is
    // joined, not formatted, so a single percent sign is enough.
    const CString strValue = strNumber + "\\" + strNumber + ";" + strNumber + "\\%s";
    ::WritePrivateProfileString(TEXT_SYSTEM_INFO, strName, strValue, strTree);
  }
  const CString strFolder = GetInfoTemplateFolder();
  CString strBody;
  int nGroup = 0;
  for (const CString& strGroup : groupOrder) {
    CStringArray* pLines = linesOfGroup[strGroup];
    // The number goes up only for a group that has lines, so the KeyId numbers have no gaps.
    if (pLines->GetSize() > 0) strBody += BuildServiceGroupHtml(strFolder, strGroup, *pLines, ++nGroup) + "\r\n";
  }
  // The map holds plain pointers and would not free the arrays itself.
  for (auto& entry : linesOfGroup) delete entry.second;
  const CString strBodyPart = FillTemplateFile(strFolder + "Body.txt", "@@@Body@@@", strBody);
  // When Body.txt yields no text, the groups go straight into Main.txt.
  CString strPage = FillTemplateFile(strFolder + "Main.txt", "@@@Body@@@", strBodyPart.IsEmpty() ? strBody : strBodyPart);
  return WriteLeftInfoPage(strPage);
}

int BuildServiceTableRequest(LPCSTR pszUser, int nVersion, INT32 lRequester, std::vector<BYTE>& out) {
  // The values stand in the order of the columns named in the template, user and then version. The
  // list holds strings, so the version is turned into text first.
  CStringArray values;
  values.Add(pszUser ? pszUser : "");
  CString strVersion;
  strVersion.Format("%d", nVersion);
  values.Add(strVersion);
  return BuildTextTableRequest(values, "2,1,\r\nvc_user_no,l_crc_zx,\r\n%s,%d,\r\n", out, lRequester,
                               kServiceTableFunction);
}

CString BuildInfoSiteUrl(LPCSTR pszPath, LPCSTR pszCommand) {
  CIniSettings settings;
  ServerRecord record{};
  // Without a usable server record the loopback address is returned, and neither path nor command
  // is used.
  if (!settings.ReadServerRecord(TEXT_INFO_SITE, &record, SERVER_KIND_ANY) || !record.szAddress[0])
    return "http://127.0.0.1/info/Info.dll?Info&";
  const CString strAddress(record.szAddress, int(strnlen(record.szAddress, sizeof record.szAddress)));
  // The slash is added here, so the path comes without one in front. The & after a command lets
  // the caller append parameters directly.
  CString strUrl = "http://" + strAddress + "/" + (pszPath ? pszPath : "");
  if (pszCommand && *pszCommand) strUrl += CString(pszCommand) + "&";
  return strUrl;
}
