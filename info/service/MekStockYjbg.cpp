/*
 * Fetches a comma-separated list of report titles over HTTP, turns it into an HTML page and has
 * the active page frame open it. The dialog fills a shared job on the UI thread and starts a
 * detached worker, which downloads the list, builds the rows and stores the page back in the job.
 * The two sides talk through the job's atomic state, its locked texts and posted messages:
 * WM_REPORT_STATUS for progress and g_nMsgCommData for the end. Setting the state to stop or close
 * is how the dialog cancels a fetch, and the worker looks at it between its steps. Open dialogs
 * are kept in a registry, newest first, and delete themselves when their window goes.
 */
#include "info/service/MekStockYjbg.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "chartlib/info/InfoUserRecord.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/securities/StockRecord.h"
#include "core/securities/DragData.h"
#include "chartlib/data/PageFrame.h"
#include "core/base/RegisteredMessages.h"
#include "info/service/res/InfoNotesIds.h"
#include "info/web/DlgAutoInfoPrompt.h"
#include "info/web/MekReplaceText.h"

namespace {
const char kStart[] = "\xBF\xAA\xCA\xBC";  // 开始
const char kStop[] = "\xCD\xA3\xD6\xB9";  // 停止
const char kReportStopQuestion[] = "\xCA\xC7\xB7\xF1\xCD\xA3\xD6\xB9?";  // 是否停止?
const char kReportPromptCaption[] = "\xCC\xE1\xCA\xBE";  // 提示
const char kNoStocks[] = "\xC3\xBB\xD3\xD0\xD2\xAA\xBC\xEC\xCB\xF7\xB5\xC4\xB9\xC9\xC6\xB1\xD0\xC5\xCF\xA2\xA3\xA1";  // 没有要检索的股票信息！
const char kFetching[] = "\xBB\xF1\xC8\xA1..";  // 获取..
const char kFetchedOk[] = "\xBB\xF1\xC8\xA1\xB3\xC9\xB9\xA6\xA3\xA1";  // 获取成功！
const char kPromptTitle[] = "\xBB\xF1\xC8\xA1\xD0\xC5\xCF\xA2\xCB\xD9\xB5\xDD%d\xCC\xF5,\xB5\xE3\xBB\xF7\xB4\xF2\xBF\xAA\xD0\xC5\xCF\xA2\xCB\xD9\xB5\xDD\xA3\xA1";  // 获取信息速递%d条,点击打开信息速递！
const char kNoTable[] = "\xC3\xBB\xD3\xD0\xCF\xE0\xD3\xA6\xB5\xC4\xB1\xEA\xCC\xE2\xCA\xFD\xBE\xDD\xA3\xA1";  // 没有相应的标题数据！

constexpr UINT WM_REPORT_STATUS = WM_APP + 41;  // the job's status text changed (wParam 1: button reads "\xBF\xAA\xCA\xBC")  // 开始

// Registered dialogs, newest first; each leaves when it is deleted.
std::vector<CMekStockYjbg*> g_reportDialogs;

// The atomic is read once into a local, so both comparisons judge the same value even when the
// other thread changes it in between.
bool JobStopped(const ReportFetchJob& job) {
  const int nState = job.m_nState;
  return nState == REPORT_STOP || nState == REPORT_CLOSE;
}

// Stores the text in the job and posts a message without it; OnJobStatus fetches the text from the
// job. The lock is held over the handle test and the post, so the dialog cannot clear its handle
// between them. Posting keeps the worker from waiting for the UI thread.
void PostJobStatus(ReportFetchJob& job, const CString& strText, BOOL bResetButton = FALSE) {
  std::lock_guard<std::mutex> lock(job.m_lock);
  job.m_strStatus = strText;
  if (job.m_hDialog) ::PostMessage(job.m_hDialog, WM_REPORT_STATUS, bResetButton, 0);
}

// Percent-encodes byte by byte and leaves letters, digits and "-_.~" as they are: "a b" becomes
// "a%20b".
CString UrlEncode(const CString& strText) {
  CString out;
  for (int i = 0; i < strText.GetLength(); ++i) {
    // The cast to BYTE matters for bytes of 0x80 and up: a signed char B1 would otherwise be
    // widened as a negative number and print more than two hex digits.
    const BYTE c = BYTE(strText[i]);
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += char(c);
    } else {
      CString hex;
      hex.Format("%%%02X", c);
      out += hex;
    }
  }
  return out;
}

// The fields of one line of the answer: commas split it except inside double quotes, which
// are stripped ("" inside quotes is one quote). An unclosed quote runs to the end.
int SplitReportFields(const CString& strLine, CStringArray& fields) {
  fields.RemoveAll();
  CString field;
  bool quoted = false;
  for (int i = 0; i < strLine.GetLength(); ++i) {
    const char c = strLine[i];
    if (quoted) {
      if (c == '"' && i + 1 < strLine.GetLength() && strLine[i + 1] == '"') {
        field += '"';
        // Steps over the second quote of the pair, which would otherwise end the quoted part.
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.Add(field);
      field.Empty();
    } else {
      field += c;
    }
  }
  // The last field has no comma behind it and is added here. An empty line therefore gives one
  // empty field, and "a," gives two.
  fields.Add(field);
  return int(fields.GetSize());
}

// The type is an index into the icon names: "3" shows DOC, while "7", "x" and an empty text fall
// back to index 2.
CString AttachmentIcon(const CString& strType) {
  static const char* const kIcons[] = {"TXT", "HTM", "PDF", "DOC", "XLS"};
  int n = strType.IsEmpty() ? 0 : atoi(strType);
  bool digits = !strType.IsEmpty();
  for (int i = 0; i < strType.GetLength(); ++i) digits = digits && strType[i] >= '0' && strType[i] <= '9';
  if (!digits || n < 0 || n > 4) n = 2;  // any other type shows the PDF icon
  CString icon;
  icon.Format("<IMG boder:none border=0 height=16 width=16 src=\"images\\\xCD\xBC\xB1\xEA%s.bmp\">", kIcons[n]);  // 图标
  return icon;
}

// A null heading marks a column whose value the rows need but do not show: WJ is the file id and
// LX the type, both used to build links.
struct HeadingCode {
  const char* code;
  const char* heading;  // null: no cell
};
const HeadingCode kHeadingCodes[] = {
    {"WJ", nullptr},     {"WZWJ", "\xB8\xBD\xBC\xFE"}, {"BBRQ", "\xC8\xD5\xC6\xDA"}, {"LX", nullptr}, {"BT", "\xB1\xEA\xCC\xE2"},  // 附件 日期 标题
    {"CC", "\xB3\xF6\xB4\xA6"},      {"ZZ", "\xD7\xF7\xD5\xDF"},   {"PJ", "\xC6\xC0\xBC\xB6"},   {"CODE", "\xB4\xFA\xC2\xEB"}, {"JC", "\xC3\xFB\xB3\xC6"},  // 出处 作者 评级 代码 名称
};

const char* HeadingOf(const CString& strCode) {
  for (const HeadingCode& h : kHeadingCodes)
    if (strCode == h.code) return h.heading;
  return nullptr;
}

// HeadingOf returns null both for an unlisted code and for a listed one without a heading; this
// tells the two apart.
bool IsKnownCode(const CString& strCode) {
  for (const HeadingCode& h : kHeadingCodes)
    if (strCode == h.code) return true;
  return false;
}

// The default applies when the key is absent from the file. The buffer holds 1023 characters and
// the terminator, so a longer value arrives cut.
CString ProfileValue(LPCSTR pszKey, LPCSTR pszDefault) {
  char buffer[1024] = "";
  ::GetPrivateProfileString("SETURL", pszKey, pszDefault, buffer, sizeof buffer,
                            GetPathOfType(PATH_SETTING) + "ZindleStar.ini");
  return buffer;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Settings, rows and the fetch

ReportFetchSettings ReadReportFetchSettings(int nKind) {
  // Kind 2 has its own addresses and is the one kind with an attachment address. The other kinds
  // share the list and report addresses and differ in title, output file and, for kind 3, in the
  // count and limit taken from the user record.
  ReportFetchSettings s;
  s.m_nKind = nKind;
  const InfoUserRecord& user = GetInfoUserRecord();
  const char* const kListDefault = "/YCPJ/YJBGByCodes.aspx?codes=[CODES]&topcount=[TOPCOUNT]";
  const char* const kReportDefault = "/YCPJ/YCPJYW.aspx?wjs=[WJ]";
  int nCount = 0;
  if (nKind == 2) {
    s.m_strTitle = ProfileValue("Gsgg_Title", "\xD0\xC5\xCF\xA2\xCB\xD9\xB5\xDD");  // 信息速递
    s.m_strListUrl = ProfileValue("Gsgg_CodeUrl", "/YCPJ/GSGGBycodes.aspx?codes=[CODES]&topcount=[TOPCOUNT]");
    s.m_strReportUrl = ProfileValue("Gsgg_FileUrl", "/YCPJ/GetContentWithHeader.aspx?bmlb=gpgg&istext=yes&wj=[WJ]");
    s.m_strAttachUrl =
        ProfileValue("Gsgg_AttachUrl", "/YCPJ/GetContentWithHeader.aspx?bmlb=gpgg&istext=no&wj=[WZWJ]&lx=[LX]");
    s.m_strOutputPath = ProfileValue("Xxsd_FILENAME", "XxsdHtml.html");
    nCount = user.m_nStockReportCount;
    s.m_nLimit = user.m_nStockReportLimit;
  } else {
    s.m_strTitle = nKind == 3 ? ProfileValue("SearchTitle", "\xD1\xD0\xB1\xA8\xBC\xEC\xCB\xF7") : ProfileValue("Title", "\xB8\xF6\xB9\xC9\xD1\xD0\xBE\xBF\xB1\xA8\xB8\xE6");  // 研报检索 个股研究报告
    s.m_strListUrl = ProfileValue("CodeUrl", kListDefault);
    s.m_strReportUrl = ProfileValue("FileUrl", kReportDefault);
    s.m_strOutputPath = ProfileValue("FILENAME", nKind == 3 ? "SearChHtml.html" : "GgyjHtml.html");
    nCount = nKind == 3 ? user.m_nReportSearchCount : user.m_nStockReportCount;
    s.m_nLimit = nKind == 3 ? user.m_nReportSearchLimit : user.m_nStockReportLimit;
  }
  s.m_strTopCount.Format("%d", nCount);
  // A count of zero or less, as in a user record that was not filled, asks for 20 titles.
  if (nCount <= 0) s.m_strTopCount = "20";
  s.m_strHost = user.m_strWebHost;
  const CString strCopy = ProfileValue("DataFile", "");
  // Without a DataFile entry the copy path stays empty instead of becoming the bare settings
  // folder.
  if (!strCopy.IsEmpty()) s.m_strCopyFile = GetPathOfType(PATH_SETTING) + strCopy;
  s.m_strOutputPath = GetPathOfType(PATH_SETTING) + s.m_strOutputPath;
  return s;
}

// Works in three passes: the answer is cut into lines, the first line gives the column codes, and
// each later line becomes one table row. Column positions come from the codes, so the service may
// send its columns in another order.
CString BuildReportRows(const CString& strAnswer, const CString& strReportUrl, const CString& strAttachUrl, int nKind,
                        int& nRowCounter, const std::function<void(const CString&)>& pStatus,
                        const std::function<bool()>& pStopped) {
  auto status = [&](const CString& text) {
    if (pStatus) pStatus(text);
  };
  auto stopped = [&] { return pStopped && pStopped(); };
  // Set before the first return, so that the counter minus one is the number of reports on every
  // path, including the empty ones.
  nRowCounter = 1;
  if (stopped()) return CString();
  status("\xBB\xF1\xC8\xA1\xB1\xEA\xCC\xE2\xCA\xFD\xBE\xDD""0%...");  // 获取标题数据0%...
  CStringArray lines;
  {
    CString line;
    // The loop runs one step past the end with a made-up line break, which flushes a last line
    // that has none. The empty line between "\r" and "\n" is dropped, so both kinds of line ending
    // work.
    for (int i = 0; i <= strAnswer.GetLength(); ++i) {
      const char c = i < strAnswer.GetLength() ? strAnswer[i] : '\n';
      if (c == '\r' || c == '\n') {
        if (!line.IsEmpty()) lines.Add(line);
        line.Empty();
      } else {
        line += c;
      }
    }
  }
  const int n = int(lines.GetSize());
  // A table needs the line of codes and at least one line below it.
  if (n < 2) {
    status(kNoTable);
    return CString();
  }
  CStringArray codes;
  {
    CStringArray pieces;
    SplitString(lines[0], ",", pieces);
    for (INT_PTR i = 0; i < pieces.GetSize(); ++i) {
      CString code = pieces[i];
      // Trimming and upper-casing let " bt" match the code BT.
      code.Trim();
      code.MakeUpper();
      if (!pieces[i].IsEmpty()) codes.Add(code);
    }
  }
  auto columnOf = [&codes](LPCSTR pszCode) {
    for (INT_PTR i = 0; i < codes.GetSize(); ++i)
      if (codes[i] == pszCode) return int(i);
    return -1;
  };
  const int nBT = columnOf("BT"), nWJ = columnOf("WJ"), nWZWJ = columnOf("WZWJ"), nLX = columnOf("LX");
  const int nCodes = int(codes.GetSize());
  // Without a title or a file id column no link could be made, so such an answer counts as no
  // table.
  if (nCodes < 4 || nBT < 0 || nWJ < 0) {
    status(kNoTable);
    return CString();
  }
  const CString strTr = LoadTemplateSection("[TABLE_TR]");
  const CString strTitleTd = LoadTemplateSection("[TABLE_TITLETD]");
  const CString strCodeTd = LoadTemplateSection("[TABLE_CODETD]");
  const CString strHrefTd = LoadTemplateSection("[TABLE_HREFTD]");

  CString heading;
  for (int i = 0; i < nCodes; ++i)
    if (const char* pszHead = HeadingOf(codes[i])) heading += ReplaceToken(strTitleTd, "@@@CODE@@@", pszHead) + "\r\n";
  CString result = ReplaceToken(strTr, "@@@CODE@@@", heading);

  // A record can be broken over several lines. Text with too few fields waits here and is put
  // before the next line. With 6 codes, a line of 3 fields is held; if joining the next line gives
  // 5 or 6 fields, they make one row.
  CString held;
  for (int i = 1; i < n; ++i) {
    if (stopped()) return CString();
    CString progress;
    progress.Format("\xBB\xF1\xC8\xA1\xB1\xEA\xCC\xE2\xCA\xFD\xBE\xDD%d%%...", i * 100 / n);  // 获取标题数据%d%%...
    status(progress);
    CString text = held + lines[i];
    CStringArray fields;
    SplitReportFields(text, fields);
    if (!held.IsEmpty() && fields.GetSize() > nCodes) {
      // The held lines were no part of this one: it is read by itself.
      held.Empty();
      text = lines[i];
      SplitReportFields(text, fields);
    }
    // One missing field is accepted, and fieldAt returns an empty text for it. Text still held
    // when the lines run out makes no row.
    if (fields.GetSize() < nCodes - 1) {
      held = text;
      continue;
    }
    held.Empty();
    auto fieldAt = [&fields](int nColumn) {
      return nColumn >= 0 && nColumn < fields.GetSize() ? fields[nColumn] : CString();
    };
    const CString strTitle = fieldAt(nBT);
    const CString strFileId = fieldAt(nWJ);
    const CString strAttachId = nWZWJ > 0 ? fieldAt(nWZWJ) : CString();
    CString strType = fieldAt(nLX);
    strType.Trim();
    // An empty type becomes "0", so the link tail has a value in its last place and the attachment
    // shows the first icon.
    if (strType.IsEmpty()) strType = "0";
    // A record without a title gets no row and does not advance the counter.
    if (strTitle.IsEmpty()) continue;
    // The tail carries the file id and the type behind a marker: file 12 of type 2 ends in
    // "&KPINFOKPURL&12&2". For kind 2 the title link carries 0 whatever the type is.
    const CString strLinkTail = "&KPINFOKPURL&" + UrlEncode(strFileId) + "&" + (nKind == 2 ? CString("0") : strType);
    CString cells;
    for (int c = 0; c < nCodes; ++c) {
      const CString& code = codes[c];
      // Skips the columns that got no heading cell above, so that the remaining cells stand under
      // their headings.
      if (!IsKnownCode(code) || code == "WJ" || code == "LX") continue;
      if (code == "BT") {
        if (strFileId.IsEmpty()) continue;
        // The id is URL-encoded before it goes into the address, and the whole address is
        // HTML-escaped afterwards, because its "&" signs end up inside the page's markup.
        const CString address = ReplaceToken(strReportUrl, "[WJ]", UrlEncode(strFileId)) + strLinkTail;
        cells += ReplaceToken(ReplaceToken(strHrefTd, "@@@CODE@@@", HtmlEscape(strTitle)), "@@@HREFADDRESS@@@",
                              HtmlEscape(address)) +
                 "\r\n";
      } else if (code == "WZWJ") {
        if (!strAttachId.IsEmpty() && !strAttachUrl.IsEmpty()) {
          CString address = ReplaceToken(strAttachUrl, "[WZWJ]", UrlEncode(strAttachId));
          address = ReplaceToken(address, "[LX]", UrlEncode(strType)) + "&KPINFOKPURL&" + UrlEncode(strFileId) + "&" +
                    UrlEncode(strType);
          cells += ReplaceToken(ReplaceToken(strHrefTd, "@@@CODE@@@", AttachmentIcon(strType)), "@@@HREFADDRESS@@@",
                                HtmlEscape(address)) +
                   "\r\n";
        } else {
          // An empty cell keeps the later columns in place when a report has no attachment.
          cells += ReplaceToken(strCodeTd, "@@@CODE@@@", "") + "\r\n";
        }
      } else {
        cells += ReplaceToken(strCodeTd, "@@@CODE@@@", HtmlEscape(fieldAt(c))) + "\r\n";
      }
    }
    // The class is filled in before the cells, so the cells' own text is not searched for the
    // class token. Rows alternate: 1 and 3 get lb5, 2 and 4 get lb6.
    CString row = ReplaceToken(strTr, "@@@CLASS@@@", nRowCounter % 2 ? "lb5" : "lb6");
    row = ReplaceToken(row, "@@@CODE@@@", cells);
    result += row + "\r\n";
    ++nRowCounter;
  }
  return result;
}

namespace {
// （列表已截断：应答超过%d KB，其余部分未下载）
const char kListCut[] = "\xA3\xA8\xC1\xD0\xB1\xED\xD2\xD1\xBD\xD8\xB6\xCF\xA3\xBA\xD3\xA6\xB4\xF0\xB3\xAC\xB9\xFD%d KB\xA3\xAC\xC6\xE4\xD3\xE0\xB2\xBF\xB7\xD6\xCE\xB4\xCF\xC2\xD4\xD8\xA3\xA9";
}  // namespace

// Runs on the worker thread. An empty result means either a failure, with its reason left as the
// status text, or a stop; the caller tells them apart with JobStopped.
CString FetchResearchReports(ReportFetchJob& job) {
  PostJobStatus(job, "\xBF\xAA\xCA\xBC\xBB\xF1\xC8\xA1...");  // 开始获取...
  if (JobStopped(job)) return CString();
  CString strCodes = job.m_strCodes;
  if (strCodes.IsEmpty()) {
    PostJobStatus(job, "\xBB\xF1\xC8\xA1\xB9\xC9\xC6\xB1\xC1\xD0\xB1\xED\xCA\xA7\xB0\xDC\xA3\xA1");  // 获取股票列表失败！
    return CString();
  }
  // SetReportStocks puts a comma behind each code, so "600000,000001," loses its last comma here.
  if (strCodes.Right(1) == ",") strCodes = strCodes.Left(strCodes.GetLength() - 1);
  const ReportFetchSettings& s = job.m_Settings;
  // The attachment address is not required, because two of the three kinds have none.
  if (s.m_strListUrl.IsEmpty() || s.m_strHost.IsEmpty() || s.m_strReportUrl.IsEmpty()) {
    PostJobStatus(job, "\xBB\xF1\xC8\xA1URL\xCA\xA7\xB0\xDC\xA3\xA1");  // 获取URL失败！
    return CString();
  }
  CString strList = ReplaceToken(s.m_strListUrl, "[TOPCOUNT]", s.m_strTopCount);
  strList = ReplaceToken(strList, "[CODES]", strCodes);
  strList = s.m_strHost + strList;
  const CString strReport = s.m_strHost + s.m_strReportUrl;
  const CString strAttach = s.m_strAttachUrl.IsEmpty() ? CString() : s.m_strHost + s.m_strAttachUrl;
  PostJobStatus(job, "\xD5\xFD\xD4\xDA\xCF\xC2\xD4\xD8...");  // 正在下载...
  WebFetchLimits limits;
  // The download gets the same stop test as the steps around it, so that a cancel can also reach a
  // transfer in progress.
  limits.m_stopped = [&job] { return JobStopped(job); };
  CString strAnswer = CMekReplaceText::GetFromWeb(strList, s.m_strCopyFile, FALSE, nullptr, TRUE, &limits);
  if (JobStopped(job)) return CString();
  if (strAnswer.IsEmpty()) {
    PostJobStatus(job, "\xBB\xF1\xC8\xA1\xCA\xFD\xBE\xDD\xCA\xA7\xB0\xDC\xA3\xA1");  // 获取数据失败！
    return CString();
  }
  if (limits.m_bCut && !job.m_bZip) {
    // A line cut in its middle makes no row.
    const int nEnd = std::max(strAnswer.ReverseFind('\n'), strAnswer.ReverseFind('\r'));
    strAnswer = strAnswer.Left(nEnd + 1);
  }
  if (job.m_bZip) strAnswer = UnzipFirstFile(strAnswer);
  PostJobStatus(job, "\xCF\xC2\xD4\xD8\xCD\xEA\xB3\xC9...");  // 下载完成...
  int nRowCounter = 0;
  // The worker's status posting and stop test are passed in as callbacks, which leaves
  // BuildReportRows without any knowledge of the job.
  const CString strRows = BuildReportRows(
      strAnswer, strReport, strAttach, s.m_nKind, nRowCounter, [&job](const CString& text) { PostJobStatus(job, text); },
      [&job] { return JobStopped(job); });
  {
    std::lock_guard<std::mutex> lock(job.m_lock);
    job.m_nRowCounter = nRowCounter;
  }
  if (JobStopped(job)) return CString();
  PostJobStatus(job, "\xBB\xF1\xC8\xA1\xB1\xEA\xCC\xE2\xCA\xFD\xBE\xDD\xCD\xEA\xB3\xC9...");  // 获取标题数据完成...
  if (strRows.IsEmpty()) {
    PostJobStatus(job, "\xC3\xBB\xD3\xD0\xCF\xE0\xD3\xA6\xB5\xC4\xCA\xFD\xBE\xDD\xA3\xA1");  // 没有相应的数据！
    return CString();
  }
  CString strShown = strRows;
  if (limits.m_bCut) {
    // The list went on past what is fetched: its last row says so.
    CString strNote;
    // The shift turns bytes into KB: a limit of 1048576 would read as 1024.
    strNote.Format(kListCut, int(WEB_TEXT_LIMIT >> 10));
    const CString strCell = ReplaceToken(LoadTemplateSection("[TABLE_CODETD]"), "@@@CODE@@@", HtmlEscape(strNote));
    // The note is added after the rows were counted, so it does not raise the number of reports.
    strShown += ReplaceToken(ReplaceToken(LoadTemplateSection("[TABLE_TR]"), "@@@CLASS@@@", "lb5"), "@@@CODE@@@",
                             strCell + "\r\n") +
                "\r\n";
  }
  // The templates nest: the rows go into the table, the table into the page body, and the title is
  // put into the finished page.
  const CString strTable = ReplaceToken(LoadTemplateSection("[BODY_TABLE]"), "@@@CODE@@@", strShown);
  CString strPage = ReplaceToken(LoadTemplateSection("[HTML_BODY]"), "@@@CODE@@@", strTable);
  strPage = ReplaceToken(strPage, "@@@TITLE@@@", HtmlEscape(s.m_strTitle));
  // A failed write is logged, and the page is still returned to the worker.
  if (!s.m_strOutputPath.IsEmpty() && !WriteTextFile(strPage, s.m_strOutputPath))
    WriteQuelboError("MekStockYjbg", __LINE__, "cannot write " + s.m_strOutputPath);
  return strPage;
}

namespace {
// Takes the job as a shared_ptr by value, which keeps it alive when the dialog is deleted during
// the fetch.
void ResearchReportWorker(std::shared_ptr<ReportFetchJob> job) {
  // Leaving the starting state releases the UI thread waiting in StartFetch. The dialog can handle
  // a cancel only after that, so this line does not overwrite one.
  job->m_nState = REPORT_RUNNING;
  const CString strPage = FetchResearchReports(*job);
  {
    std::lock_guard<std::mutex> lock(job->m_lock);
    job->m_strPage = strPage;
  }
  // A failure goes back to idle, so that the button can start a new fetch. The present text is
  // posted again just to carry the flag that resets the button.
  if (strPage.IsEmpty() && !JobStopped(*job)) {
    job->m_nState = REPORT_IDLE;
    PostJobStatus(*job, job->m_strStatus, TRUE);
    return;
  }
  if (!strPage.IsEmpty()) PostJobStatus(*job, kFetchedOk);
  // After a stop by the user no end notice is sent: the dialog stays open, idle and ready to start
  // again.
  if (job->m_nState == REPORT_STOP) {
    job->m_nState = REPORT_IDLE;
    PostJobStatus(*job, job->m_strStatus, TRUE);
    return;
  }
  // The notice carries 1 when a hidden dialog of kind 2 has a page; OnFetchDone then shows a
  // prompt instead of opening the page.
  const LPARAM lParam = job->m_bHidden && job->m_Settings.m_nKind == 2 && !strPage.IsEmpty() ? 1 : 0;
  // Held over the post for the same reason as in PostJobStatus. A close request also comes this
  // way, since the notice is what makes the dialog destroy itself.
  std::lock_guard<std::mutex> lock(job->m_lock);
  // The dialog handles the notice and then closes itself when a cancel or the notice asked
  // for it; without a dialog the job just ends.
  if (!job->m_hDialog || !::PostMessage(job->m_hDialog, g_nMsgCommData, 0, lParam)) job->m_nState = REPORT_IDLE;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// The dialog

int CMekStockYjbg::s_nRegistered = 0;

BEGIN_MESSAGE_MAP(CMekStockYjbg, CQevBaseDialog)
  ON_REGISTERED_MESSAGE(g_nMsgCommData, OnFetchDone)
  ON_MESSAGE(WM_REPORT_STATUS, OnJobStatus)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CMekStockYjbg::CMekStockYjbg(CWnd* pParent)
    : CQevBaseDialog(IDD_RESEARCH_REPORT, pParent), m_pJob(std::make_shared<ReportFetchJob>()) {
  Create(IDD_RESEARCH_REPORT, pParent);
  // The worker finds its dialog through this handle. It is null when the window could not be
  // created, which GetResearchReportDialog checks.
  std::lock_guard<std::mutex> lock(m_pJob->m_lock);
  m_pJob->m_hDialog = GetSafeHwnd();
}

CMekStockYjbg::~CMekStockYjbg() {
  // Harmless for a dialog that was never registered: remove then finds nothing and erase gets an
  // empty range.
  g_reportDialogs.erase(std::remove(g_reportDialogs.begin(), g_reportDialogs.end(), this), g_reportDialogs.end());
  std::lock_guard<std::mutex> lock(m_pJob->m_lock);
  m_pJob->m_hDialog = nullptr;
}

BOOL CMekStockYjbg::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  // The caption is more than a label: OnOK compares it to decide whether a press starts or stops.
  SetDlgItemText(IDOK, kStart);
  return TRUE;
}

CString CMekStockYjbg::GetStatusText() {
  CString text;
  if (GetSafeHwnd()) GetDlgItemText(IDC_REPORT_STATUS, text);
  return text;
}

// A null or empty list returns with the dialog open and idle. The message and the close come when
// the list has entries but all of them are null.
void CMekStockYjbg::SetReportStocks(const CArray<StockRecord*, StockRecord*>* pStocks) {
  SetDlgItemText(IDOK, kStart);
  SetState(REPORT_IDLE);
  if (!pStocks || pStocks->GetSize() == 0) return;
  const int nLimit = ReadReportFetchSettings(m_nKind).m_nLimit;
  m_strCodes.Empty();
  int nTaken = 0;
  // Null entries do not use up the limit: with a limit of 2, the list null, A, B, C gives "A,B,".
  for (INT_PTR i = 0; i < pStocks->GetSize() && (nLimit <= 0 || nTaken < nLimit); ++i) {
    if (!pStocks->GetAt(i)) continue;
    CString code = pStocks->GetAt(i)->GetCode();
    code.Trim();
    m_strCodes += code + ",";
    ++nTaken;
  }
  if (!m_strCodes.IsEmpty()) {
    // The button was set to its start caption above, so this goes on to StartFetch and asks no
    // question.
    OnOK();
    return;
  }
  AfxMessageBox(kNoStocks);
  // Posted and not sent: closing deletes this object, and the callers up the stack are still using
  // it.
  PostMessage(WM_CLOSE);
}

// Does nothing unless the job is idle, so that one job does not get two workers.
void CMekStockYjbg::StartFetch() {
  if (GetState() != REPORT_IDLE) return;
  SetDlgItemText(IDOK, kStop);
  // Must come before the thread starts: set later, it could overwrite the worker's running state,
  // and the wait at the end would not finish.
  SetState(REPORT_STARTING);
  {
    // Everything the worker needs is copied into the job before the thread exists, so it has no
    // need to read the dialog's members.
    std::lock_guard<std::mutex> lock(m_pJob->m_lock);
    m_pJob->m_Settings = ReadReportFetchSettings(m_nKind);
    m_pJob->m_strCodes = m_strCodes;
    m_pJob->m_bZip = FALSE;
    m_pJob->m_bHidden = !IsWindowVisible();
    m_pJob->m_strPage.Empty();
    m_strOutputPath = m_pJob->m_Settings.m_strOutputPath;
  }
  SetWindowText(m_pJob->m_Settings.m_strTitle);
  // The thread gets its own reference to the job and is detached, so nobody joins it. The wait
  // that follows holds the UI thread until the worker has taken over the state.
  std::thread(ResearchReportWorker, m_pJob).detach();
  while (GetState() == REPORT_STARTING) ::Sleep(20);
}

// One button both starts and stops. The stop question has No as its default, and a confirmed stop
// sets the state for the worker to notice.
void CMekStockYjbg::OnOK() {
  CString strButton;
  GetDlgItemText(IDOK, strButton);
  if (strButton.CompareNoCase(kStop) == 0) {
    if (::MessageBox(GetSafeHwnd(), kReportStopQuestion, kReportPromptCaption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) ==
        IDYES) {
      SetState(REPORT_STOP);
      SetDlgItemText(IDOK, kStart);
    }
    return;
  }
  StartFetch();
}

void CMekStockYjbg::OnCancel() {
  if (GetState() != REPORT_IDLE) {
    SetState(REPORT_CLOSE);  // the dialog closes when the worker has ended
    return;
  }
  DestroyWindow();
}

// Shows the job's text as it is now. When several notices are queued, the earlier ones may already
// show the newest text.
LRESULT CMekStockYjbg::OnJobStatus(WPARAM wParam, LPARAM) {
  CString strStatus;
  {
    std::lock_guard<std::mutex> lock(m_pJob->m_lock);
    strStatus = m_pJob->m_strStatus;
  }
  SetDlgItemText(IDC_REPORT_STATUS, strStatus);
  if (wParam) {
    SetDlgItemText(IDOK, kStart);
  }
  return 0;
}

// Has three outcomes: open the saved page in the active frame, show the prompt for a hidden fetch,
// or stay open with the button reset. The first two set the close state, which the end of the
// method acts on.
LRESULT CMekStockYjbg::OnFetchDone(WPARAM, LPARAM lParam) {
  {
    std::lock_guard<std::mutex> lock(m_pJob->m_lock);
    m_nRowCounter = m_pJob->m_nRowCounter;
    m_strAnswer = m_pJob->m_strPage;
    SetDlgItemText(IDC_REPORT_STATUS, m_pJob->m_strStatus);
  }
  LRESULT result = 0;
  CPageFrame* pFrame = GetActivePageFrame();
  // Only a page of this fetch is opened: a cancelled one must not bring up the last page.
  if (lParam == 0 && !m_strAnswer.IsEmpty() && PathExists(m_strOutputPath) && pFrame) {
    DragData data;
    data.command = 0;
    data.SetText(m_strOutputPath);
    // SendMessage returns after the frame has handled the data, so a local DragData is enough.
    pFrame->SendMessage(g_nMsgCompileDragData, 4105, reinterpret_cast<LPARAM>(&data));
    SetState(REPORT_CLOSE);
    result = 1;
  } else if (lParam == 1) {
    if (CDlgAutoInfoPrompt* pPrompt = ShowAutoInfoPrompt(nullptr, TRUE)) {
      CString strTitle;
      // The counter starts at 1, so three reports leave it at 4 and the prompt says 3.
      strTitle.Format(kPromptTitle, m_nRowCounter - 1);
      pPrompt->SetPromptTarget(strTitle, m_strOutputPath, nullptr);
    }
    SetState(REPORT_CLOSE);
    result = 1;
  } else {
    SetDlgItemText(IDOK, kStart);
    SetDlgItemText(IDC_REPORT_STATUS, kFetching);
  }
  // The close state may come from the branches above or from OnCancel during the fetch. Idle is
  // set before destroying, so OnDestroy does not request a close again. DestroyWindow deletes this
  // object, and after it only the local result may be used.
  if (GetState() == REPORT_CLOSE) {
    SetState(REPORT_IDLE);
    DestroyWindow();
  } else {
    SetState(REPORT_IDLE);
  }
  return result;
}

void CMekStockYjbg::OnDestroy() {
  {
    std::lock_guard<std::mutex> lock(m_pJob->m_lock);
    // From here on the worker posts nothing more to this window.
    m_pJob->m_hDialog = nullptr;
  }
  // A worker still running ends at its next check and touches nothing of the dialog.
  if (GetState() != REPORT_IDLE) SetState(REPORT_CLOSE);
  CQevBaseDialog::OnDestroy();
}

void CMekStockYjbg::PostNcDestroy() {
  CDialog::PostNcDestroy();
  // The dialog owns itself, so it must be created with new, and no member may be touched once its
  // window is destroyed.
  delete this;
}

CMekStockYjbg* GetResearchReportDialog(CWnd* pParent, BOOL bCreate) {
  if (g_reportDialogs.size() >= 10) {
    // Walks a copy, because each destroyed dialog erases itself from g_reportDialogs and would
    // invalidate the loop.
    const std::vector<CMekStockYjbg*> all = g_reportDialogs;
    for (CMekStockYjbg* pDialog : all) {
      pDialog->SetState(REPORT_IDLE);
      // Destroying deletes the dialog, which leaves the registry.
      if (::IsWindow(pDialog->GetSafeHwnd())) pDialog->DestroyWindow();
    }
  }
  if (bCreate) {
    for (CMekStockYjbg* pDialog : g_reportDialogs) pDialog->SetState(REPORT_IDLE);
    auto* pDialog = new CMekStockYjbg(pParent);
    // A dialog whose window was not created is dropped before it enters the registry, and the
    // previous front dialog, if there is one, is returned.
    if (!pDialog->GetSafeHwnd()) {
      delete pDialog;
      return g_reportDialogs.empty() ? nullptr : g_reportDialogs.front();
    }
    g_reportDialogs.insert(g_reportDialogs.begin(), pDialog);
  }
  return g_reportDialogs.empty() ? nullptr : g_reportDialogs.front();
}

namespace {
// Points to a record owned elsewhere and is handed over once: a second take without a new set
// returns null.
StockRecord* g_pPendingReportStock = nullptr;
}  // namespace

void SetPendingReportStock(StockRecord* pStock) { g_pPendingReportStock = pStock; }

StockRecord* TakePendingReportStock() {
  StockRecord* pStock = g_pPendingReportStock;
  g_pPendingReportStock = nullptr;
  return pStock;
}

int GetResearchReportDialogCount() { return int(g_reportDialogs.size()); }

CMekStockYjbg* ShowResearchReportSearch(const CArray<StockRecord*, StockRecord*>* pStocks) {
  CMekStockYjbg* pDialog = GetResearchReportDialog(nullptr, TRUE);
  if (!pDialog) return nullptr;
  // The kind must be set before SetReportStocks, which reads the limit and the settings by it. The
  // window is shown first as well, because StartFetch records whether it is visible.
  pDialog->m_nKind = 3;
  pDialog->AnimateShowWindow(SW_SHOW);
  pDialog->SetReportStocks(pStocks);
  return pDialog;
}
