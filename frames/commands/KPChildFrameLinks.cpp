// The information menu of the page frames: its fixed items (browser, information tree, search,
// favourites), the news and custom items that the menus build from InfoTree.ini, the links of
// the profile, and the opening of one link.
#include <algorithm>
#include <cstring>
#include <vector>

#include "app/bars/DialogBarMap.h"
#include "app/bars/DlgToolBarInfoTree.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/MainMenuBuilders.h"
#include "core/base/RegisteredMessages.h"
#include "app/startup/app/PageTemplateMap.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/connections/PacketSequence.h"
#include "core/info/InfoProvider.h"
#include "core/info/InfoRequest.h"
#include "core/info/InfoItemFile.h"
#include "info/web/DlgKPInfoDataBrowse.h"
#include "datastore/local/LiveComment.h"
#include "tools/common/FormulaDllLoader.h"
#include "core/connections/CommDataManager.h"
#include "frames/comm/RequestSender.h"
#include "chartlib/display/ProfileHelpers.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "core/securities/DragData.h"
#include "core/info/LinkKind.h"
#include "frames/FrameUtilities.h"
#include "frames/KPChildFrame.h"
#include "views/pageview/ViewCutPage.h"
#include "core/securities/StockRecord.h"
#include "frames/PageFrameServices.h"
#include "core/connections/FrameRequesterKey.h"
#include "info/web/DlgInfoSearch.h"
#include "frames/commands/FrameCommands.h"
#include "frames/commands/MainCommandServices.h"

namespace {

// The bytes are compared with and sent as section names, key names and file names, so an edit that
// changes a single byte makes the lookups below miss without any error.
#define TEXT_LINKS "\xCD\xE2\xB2\xBF\xB3\xAC\xC1\xAC\xBD\xD3\xC9\xE8\xD6\xC3"        // 外部超连接设置
#define TEXT_TRADE_LINKS "\xCD\xE2\xB2\xBF\xCE\xAF\xCD\xD0\xC9\xE8\xD6\xC3"           // 外部委托设置
#define TEXT_SINGLE_LINKS "\xB5\xA5\xB6\xC0\xB2\xCB\xB5\xA5\xCF\xEE\xC1\xAC\xBD\xD3"  // 单独菜单项连接
#define TEXT_BROWSER_SECTION "\xC4\xAC\xC8\xCF\xE4\xAF\xC0\xC0\xC6\xF7\xB5\xD8\xD6\xB7"  // 默认浏览器地址
#define TEXT_ADDRESS "\xB5\xD8\xD6\xB7"                                                   // 地址
#define TEXT_FAVOURITES_FILE "\xD7\xEE\xBD\xFC\xCA\xD5\xB2\xD8.fav"                     // 最近收藏.fav
#define TEXT_NO_FAVOURITES \
  "\xD7\xCA\xD1\xB6\xCA\xD5\xB2\xD8\xBC\xD0\xCA\xC7\xBF\xD5\xB5\xC4,\xB2\xBB\xC4\xDC\xB4\xF2\xBF\xAA\xA1\xA3"  // 资讯收藏夹是空的,不能打开。
#define TEXT_NO_INFO "\xCE\xDE\xB4\xCB\xD0\xC5\xCF\xA2!"                       // 无此信息!
#define TEXT_PROMPT "\xCC\xE1\xCA\xBE"                                           // 提示
#define TEXT_PROFILE_LINKS "\xCD\xF8\xC9\xCF\xB8\xF6\xB9\xC9\xD7\xCA\xC1\xCF"   // 网上个股资料
#define TEXT_SEPARATOR_KEY "\xB2\xCB\xB5\xA5\xB7\xD6\xB8\xEE\xCC\xF5"           // 菜单分割条
#define TEXT_LIVE_COMMENT "\xCA\xB5\xCA\xB1\xBD\xE2\xC5\xCC"                      // 实时解盘
// This half and the next enclose the link's key, which OpenServiceLink puts between them, so the
// angle brackets close only when the two are used as a pair.
#define TEXT_NOTHING_FOUND "\xC3\xBB\xD3\xD0\xB7\xA2\xCF\xD6\xC8\xCE\xBA\xCE<"  // 没有发现任何<
#define TEXT_NOTHING_FOUND_END ">\xCA\xFD\xBE\xDD!"                                 // >数据!
#define TEXT_NO_LIVE_COMMENT \
  "\xC3\xBB\xD3\xD0\xB7\xA2\xCF\xD6\xC8\xCE\xBA\xCE\xCA\xB5\xCA\xB1\xBD\xE2\xC5\xCC\xCA\xFD\xBE\xDD!"  // 没有发现任何实时解盘数据!
#define TEXT_FEATURE_PATH "%s\xCC\xD8\xC9\xAB\xD7\xCA\xD1\xB6\xC2\xB7\xBE\xB6"  // %s特色资讯路径

// The browser command 28490 opens this template as well, so the browser and the profile command
// 28691 share one page template and differ in the selector that ShowInfoPageOf sets.
constexpr int kInfoPageTemplate = 28691;

// Declared ahead because OnBrowserCommand uses it before its definition further down.
void ShowSavedCommentary(CKPChildFrame* pFrame, const CString& strFolder, const CString& strMissing);

}  // namespace

// Walks the keys of one section and returns the value of the matching key, whose name goes to
// strKey. A non-empty pszName selects by name in any letter case and nIndex is then ignored.
// Otherwise nIndex counts from 0 over the keys that have a value: with a empty, b=x and c=y, index
// 1 gives y and strKey becomes c.
CString FindProfileLink(LPCSTR pszFile, int nIndex, CString& strKey, LPCSTR pszSection, LPCSTR pszName) {
  // The program's profile may live elsewhere than the settings folder.
  const CString strFile = CString(pszFile).CompareNoCase("ZindleStar.ini") == 0 ? GetProgramProfilePath()
                                                                                 : GetPathOfType(PATH_SETTING) + pszFile;
  CStringArray keys;
  ReadIniSectionKeys(pszSection, keys, strFile);
  int n = 0;
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    const CString strValue = GetIniString(pszSection, keys[i], "", strFile);
    if (strValue.IsEmpty()) continue;
    // n is advanced after the comparison, so it holds the number of valued keys before this one,
    // which is the zero-based index.
    const bool bMatch = pszName && *pszName ? keys[i].CompareNoCase(pszName) == 0 : n == nIndex;
    ++n;
    if (!bMatch) continue;
    strKey = keys[i];
    return strValue;
  }
  // On a miss strKey keeps what the caller had in it; the empty return value is the sign of
  // failure.
  return CString();
}

// The same search as FindProfileLink, but over each section of a file in the settings folder, and
// it also reports the section of the hit. When a name occurs in several sections the first in file
// order wins.
CString FindIniLink(LPCSTR pszFile, int nIndex, CString& strKey, CString& strSection, LPCSTR pszName) {
  const CString strFile = GetPathOfType(PATH_SETTING) + pszFile;
  CStringArray sections;
  // With a null section the call lists the section names instead of the keys of one section.
  ReadIniSectionKeys(nullptr, sections, strFile);
  // The count runs on from section to section and is not reset. If the first section holds three
  // valued keys, index 3 is the first valued key of the second section.
  int n = 0;
  for (INT_PTR i = 0; i < sections.GetSize(); ++i) {
    CStringArray keys;
    ReadIniSectionKeys(sections[i], keys, strFile);
    for (INT_PTR k = 0; k < keys.GetSize(); ++k) {
      const CString strValue = GetIniString(sections[i], keys[k], "", strFile);
      // Keys without a value are not counted, so an empty one shifts no later item.
      if (strValue.IsEmpty()) continue;
      const bool bMatch = pszName && *pszName ? keys[k].CompareNoCase(pszName) == 0 : n == nIndex;
      ++n;
      if (!bMatch) continue;
      strKey = keys[k];
      strSection = sections[i];
      return strValue;
    }
  }
  // strKey and strSection stay untouched on a miss, so callers must test the returned text first.
  return CString();
}

namespace {

// A bar of the main frame that exists is shown or hidden; a missing one is made and shown.
BOOL ToggleMainDialogBar(WORD wType) {
  CMainFrame* pMain = GetMainFrame();
  if (!pMain) return FALSE;
  // A bar whose window no longer exists counts as missing and falls through to the creation below.
  if (CControlBar* pBar = GetMainFrameDialogBar(wType); pBar && ::IsWindow(pBar->GetSafeHwnd())) {
    pMain->ShowControlBar(pBar, !pBar->IsWindowVisible(), FALSE);
    return TRUE;
  }
  // The cast turns a failed creation and an object that is no control bar into the same null,
  // which the caller receives as FALSE.
  auto* pBar = dynamic_cast<CControlBar*>(GetOrCreateDialogBar(&pMain->m_DialogBars, pMain, nullptr, wType));
  if (!pBar) return FALSE;
  pMain->ShowControlBar(pBar, TRUE, FALSE);
  return TRUE;
}

}  // namespace

// The worker takes a signed id because it also accepts the negative ids -76 to -71, which an
// unsigned command id cannot express.
void CKPChildFrame::OnBrowserCommandRange(UINT nID) { OnBrowserCommand(int(nID)); }

namespace {
// The info page of a frame shows its page (96 a security's profile, 28490 the browser) for the
// security.
void ShowInfoPageOf(CKPChildFrame* pFrame, int nPage, StockRecord* pStock) {
  // A frame whose current view is not a cut page gets no parameters but is still brought to the
  // front below.
  auto* pView = DYNAMIC_DOWNCAST(CViewCutPage, pFrame->GetCurrentView());
  if (pView) {
    PageParams params;
    params.Clear();
    params.type = 80;
    params.selector = nPage;
    // Without a security the key stays as Clear left it, which is how the browser page is opened.
    if (pStock) params.stock = pStock->m_Key;
    pView->SetPageParams(&params);
  }
  pFrame->ActivateFrame(-1);
}
}  // namespace

// Works in two stages. Ids with a fixed action are finished inside the switch; the remaining ones
// are resolved to a link value with its section and key, and OpenWebLink decides what that value
// means. The order of the lookups matters, because some id ranges overlap.
void CKPChildFrame::OnBrowserCommand(int nID) {
  CMainCommandServices& services = GetMainCommandServices();
  switch (nID) {
    case 28490: {
      CKPChildFrame* pFrame = OpenPageByTemplate(kInfoPageTemplate, TRUE);
      if (pFrame) ShowInfoPageOf(pFrame, nID, nullptr);
      // The address is loaded after the page has been switched to the browser. When the profile
      // has none, the page simply stays as ShowInfoPageOf left it.
      const CString strAddress = ReadProgramProfileString(TEXT_BROWSER_SECTION, TEXT_ADDRESS, "");
      if (pFrame && !strAddress.IsEmpty()) ShowInfoPage(pFrame->GetCurrentView(), strAddress, FALSE);
      return;
    }
    case 28491:
    case 28691: {
      // The company profile of the security shown here, in the info page of the template.
      StockRecord* pStock = GetCurrentStock();
      // Both ids open their own template but the same selector 96. The security was read from this
      // frame beforehand, so it is the one the user was looking at when choosing the command.
      if (CKPChildFrame* pFrame = OpenPageByTemplate(nID, TRUE)) ShowInfoPageOf(pFrame, 96, pStock);
      return;
    }
    case 28496:
      if (CKPChildFrame* pFrame = OpenPageByTemplate(28496, TRUE)) pFrame->ActivateFrame(-1);
      return;
    case 28497:
      if (CKPChildFrame* pFrame = OpenPageByTemplate(28497, TRUE)) pFrame->ActivateFrame(-1);
      return;
    case 28500:
      if (!ToggleMainDialogBar(BAR_TRADING))
        WriteQuelboError("KPChildFrameLinks", __LINE__, "the trading bar could not be made");
      return;
    case 28502: services.OpenWindow(UINT(nID), "CDlgInfoProvider", this); return;
    case 28508: ToggleMainInfoTreeBar(); return;
    case 28509: services.OpenWindow(UINT(nID), "CDlgInfoSearch", this); return;
    case 28510: {
      const CString strFile = GetFavoritesPath("") + TEXT_FAVOURITES_FILE;
      // Tested here so that an absent favourites file gives the user a message instead of an empty
      // result page.
      if (!PathExists(strFile)) {
        services.ShowMessage(this, TEXT_NO_FAVOURITES, nullptr, MB_OK);
        return;
      }
      // Titled by the file's name, as the info search's results are.
      CString strTitle = TEXT_FAVOURITES_FILE;
      // Cuts the extension at the last dot. The test for a position above 0 keeps a name that
      // starts with its only dot from becoming empty.
      if (const int nDot = strTitle.ReverseFind('.'); nDot > 0) strTitle = strTitle.Left(nDot);
      ShowSearchResults(strTitle, strFile);
      return;
    }
    case 28512: ShowSavedCommentary(this, TEXT_LIVE_COMMENT, TEXT_NO_LIVE_COMMENT); return;
    case 28585: OpenSystemSettings(10020); return;
    default: break;
  }
  // The order is fixed by the ids, because the index is nID + 76: -76 takes entry 0 and -71 takes
  // entry 5. A new entry needs a matching change of the range test below.
  static const char* const kNamedLinks[] = {
      "\xBD\xF4\xBC\xB1\xB9\xAB\xB8\xE6",      // -76 紧急公告
      "\xB2\xC6\xBE\xAD\xD0\xC5\xCF\xA2",      // -75 财经信息
      "\xC8\xAF\xC9\xCC\xD0\xC5\xCF\xA2\x32",  // -74 券商信息2
      "\xC8\xAF\xC9\xCC\xD0\xC5\xCF\xA2\x31",  // -73 券商信息1
      "\xC9\xEE\xD6\xA4\xD0\xC5\xCF\xA2",      // -72 深证信息
      "\xC9\xCF\xD6\xA4\xD0\xC5\xCF\xA2",      // -71 上证信息
  };
  const bool bNamed = nID >= -76 && nID <= -71;
  // Ids that came through the switch without a case end here unless they are a named link or lie
  // from 28513 to 28690.
  if (!bNamed && (nID < 28513 || nID > 28690)) return;  // 28491-28511 without an item of their own: nothing
  CString strSection, strKey, strLink;
  if (bNamed) {
    // The name decides here, so the index 0 has no effect.
    strLink = FindIniLink("InfoTree.ini", 0, strKey, strSection, kNamedLinks[nID + 76]);
  } else if (nID == 28586 || nID == 28579) {
    strSection = TEXT_SINGLE_LINKS;
    // These two ids are taken before the menu lookup below, so an item of the news or custom menu
    // under 28579 or 28586 would not be reached.
    strKey = nID == 28586 ? "Url" : "Url2";
    strLink = ReadProgramProfileString(strSection, strKey, "");
  } else if (FindInfoMenuLink(UINT(nID), GetPathOfType(PATH_SETTING) + "InfoTree.ini", strSection, strKey, strLink)) {
    // The item the news or custom menu shows under this id.
  } else if (nID >= 28575 && nID <= 28578) {
    // Reached only when the menus did not assign the id. The offset is the index among the valued
    // keys of the section, so 28577 asks for index 2, the third link.
    strSection = TEXT_LINKS;
    strLink = FindProfileLink("ZindleStar.ini", nID - 28575, strKey, strSection);
  } else if (nID >= 28581 && nID <= 28584) {
    // Counted like the range above but from 28581, in the section of the trade links.
    strSection = TEXT_TRADE_LINKS;
    strLink = FindProfileLink("ZindleStar.ini", nID - 28581, strKey, strSection);
  }
  // A missing link is reported to the user for the named links only; for a menu id without a link
  // nothing happens.
  if (!strLink.IsEmpty()) OpenWebLink(strLink, strSection, strKey);
  else if (bNamed) services.ShowMessage(this, TEXT_NO_INFO, TEXT_PROMPT, MB_ICONWARNING);
}


namespace {

// The information request for a link's section and key, sent through the frame.
void SendLinkInfoRequest(CKPChildFrame* pFrame, const CString& strSection, const CString& strKey, LPCSTR pszFile,
                         const StockKey* pKey = nullptr) {
  // Tolerates a null frame so that callers can pass on what they have.
  if (!pFrame) return;
  int nCount = 0;
  const INT32 lRequester = GetFrameRequesterKey(pFrame);
  // The packet comes back as an array this function owns, with its length in nCount. It has to be
  // released with delete[] on each path after this point.
  BYTE* pPacket = BuildInfoRequest(pKey, NextPacketSequence(1), &nCount, 0x0502, TEXT_FEATURE_PATH, lRequester,
                                   nullptr, strSection, strKey, pszFile);
  // Without a packet there is nothing to free; the log line names the section and key whose
  // request failed.
  if (!pPacket) {
    WriteQuelboError("KPChildFrame", __LINE__, strSection + "-" + strKey);
    return;
  }
  // An empty packet is not sent but is still released by the next statement.
  if (nCount > 0) pFrame->SendRequestAuto(pPacket, nCount, 1, 0);
  delete[] pPacket;
}

// Replaces the first occurrence of a placeholder, found in any letter case.
void ReplaceFirstNoCase(CString& strText, LPCSTR pszPlaceholder, const CString& strValue) {
  // The search runs on an upper-case copy and the cut on the original text, so the rest of the
  // link keeps its letter case. The placeholder itself must be given in upper case, or it is not
  // found.
  CString strUpper = strText;
  strUpper.MakeUpper();
  const int nAt = strUpper.Find(pszPlaceholder);
  if (nAt < 0) return;
  // With "id=%%user&x" and the value bob the placeholder starts at 3 and is 6 long, so the text
  // becomes "id=" + "bob" + the part from 9 on: "id=bob&x".
  strText = strText.Left(nAt) + strValue + strText.Mid(nAt + int(strlen(pszPlaceholder)));
}

}  // namespace

// Fills in user, password and security code in that order, the first occurrence of each. A
// placeholder without its counterpart in the link changes nothing.
CString SubstituteLinkText(const CString& strLink, const CString& strUser, const CString& strPassword,
                           const StockRecord* pStock) {
  CString strText = strLink;
  // The text is searched literally and is no format, so the link has to carry both percent signs
  // in front of the name.
  ReplaceFirstNoCase(strText, "%%USER", strUser);
  ReplaceFirstNoCase(strText, "%%PASSWORD", strPassword);
  // The code goes in as text: the link is never a format, so that a '%' of an address
  // ("%2F") stays as it is.
  const int nAt = strText.Find("%s");
  // Without a security the "%s" stays in the text. The 2 skips the placeholder, which is matched
  // in lower case only.
  if (nAt >= 0 && pStock) strText = strText.Left(nAt) + pStock->m_Key.GetCode() + strText.Mid(nAt + 2);
  // The limit applies to the finished text, after the substitutions, so a long user name or code
  // can push the end of an address out.
  return strText.Left(255);
}

namespace {
// The link's record with the substitutions for the login and the active page's security.
void FillLinkDragData(DragData& data, int nKind, const CString& strTarget) {
  data.command = nKind;
  // The security is that of the frame active at this moment, which need not be the frame that
  // handles the command. Callers therefore fill the record before they open another page.
  CKPChildFrame* pActive = GetActiveChildFrame();
  StockRecord* pStock = pActive ? pActive->GetCurrentStock() : nullptr;
  data.SetText(SubstituteLinkText(strTarget, GetLoginUserName(nullptr), GetLoginPassword(nullptr), pStock));
}

// Saved live commentary of every commentary server under the favourites folder: shown in
// the info browser, titled by the folder, else the message that nothing was found.
void ShowSavedCommentary(CKPChildFrame* pFrame, const CString& strFolder, const CString& strMissing) {
  // Filled by the call below as a by-product; the work here uses the list of servers.
  CString strName;
  CStringArray servers;
  ReadRealtimeCommentServers(strName, -1, &servers, nullptr);
  std::vector<InfoItemRecord> records;
  for (INT_PTR i = 0; i < servers.GetSize(); ++i) {
    int nCount = 0;
    const CString strPath =
        GetFavoritesPath(CString("Favorites\\") + strFolder) + MakeServerFolderName(servers[i]) + ".fav";
    InfoItemRecord* pRecords = LoadInfoItemFile(&nCount, strPath);
    // A server without a readable file contributes nothing. The lower limit of 0 keeps a negative
    // count from forming a reversed range. The records are copied, so each loaded array can be
    // freed at once.
    if (pRecords) records.insert(records.end(), pRecords, pRecords + std::max(nCount, 0));
    delete[] pRecords;
  }
  if (records.empty()) {
    GetMainCommandServices().ShowMessage(pFrame, strMissing, TEXT_PROMPT, MB_ICONWARNING);
    return;
  }
  // The pointer refers to the local vector, which lives until this function returns.
  ShowInfoItem(pFrame, "", nullptr, nullptr, nullptr, nullptr, TEXT_LIVE_COMMENT, "", "", "", records.data(),
               int(records.size()), 45, 0);
}
}  // namespace

// A link value is a list separated by semicolons: field 0 is the target and field 1 names the
// kind. EXE and Extern start programs, other words go through GetLinkKind, and a value without a
// second field is turned into an information request for its section and key.
void CKPChildFrame::OpenWebLink(const CString& strValue, const CString& strSection, const CString& strKey) {
  CKPChildFrame* pActive = GetActiveChildFrame();
  if (!pActive) return;
  CStringArray fields;
  SplitString(strValue, ";", fields);
  auto sendRequest = [&] { SendLinkInfoRequest(pActive, strSection, strKey, "InfoTree.ini"); };
  if (fields.GetSize() < 2) {
    sendRequest();
    return;
  }
  // The target is joined directly to the installation folder, which relies on GetAppDirectory
  // ending with a separator.
  if (fields[1].CompareNoCase("EXE") == 0) {
    StartExternalProgram(GetAppDirectory() + fields[0], nullptr, nullptr, nullptr);
    return;
  }
  if (fields[1].CompareNoCase("Extern") == 0) {
    // The drive goes: the program lies below the installation.
    CString strPath = fields[0];
    strPath.Replace('\\', '/');
    // "C:\Tools\a.exe" has become "C:/Tools/a.exe" by now; this leaves "/Tools/a.exe" and the trim
    // below "Tools/a.exe", which is then appended to the installation folder.
    if (strPath.GetLength() > 1 && strPath[1] == ':') strPath = strPath.Mid(2);
    strPath.TrimLeft('/');
    StartExternalProgram(GetAppDirectory() + strPath, nullptr, nullptr, nullptr);
    return;
  }
  const int nKind = GetLinkKind(fields[1]);
  // Later fields are optional. Indexing the array past its end is not allowed, so a missing field
  // is read as empty text.
  auto field = [&](int n) { return n < fields.GetSize() ? fields[n] : CString(); };
  switch (nKind) {
    case 0: sendRequest(); return;
    case 4: {
      CString strProgram = field(2), strFolder = field(5);
      const CString strName = field(0);
      // An empty name or program, or the word for none in either, marks an entry that is not set
      // up; it is skipped without a message.
      if (strName.IsEmpty() || strProgram.IsEmpty() || strName == "\xCE\xDE" || strProgram == "\xCE\xDE") return;  // 无
      // True when there is no colon, or when there is no slash of either kind. A full path fails
      // both tests and keeps the folder from field 5; here that folder is replaced.
      if (strProgram.Find(':') < 0 || (strProgram.Find('\\') < 0 && strProgram.Find('/') < 0)) {
        // A path without a drive or a folder lies below the installation.
        CString strRelative = strProgram;
        strRelative.Replace('\\', '/');
        const int nSlash = strRelative.ReverseFind('/');
        CString strSub = nSlash >= 0 ? strRelative.Left(nSlash) : CString();
        // "tools\calc.exe" gives the subfolder "tools", the folder installation + "tools/" and the
        // program "calc.exe" in it. A bare "calc.exe" has no slash, so nSlash is -1, the subfolder
        // is empty and Mid(0) takes the whole name.
        strSub.Trim('/');
        strFolder = GetAppDirectory() + strSub + (strSub.IsEmpty() ? "" : "/");
        strProgram = strFolder + strRelative.Mid(nSlash + 1);
      }
      StartExternalProgram(strProgram, field(3), strFolder, field(4));
      return;
    }
    case 3: {
      DragData data;
      data.command = 3;
      data.SetText(fields[0]);
      // Sent and not posted, because the record is a local variable and must still exist while the
      // receiver reads it. The request to the server follows afterwards.
      pActive->SendMessage(g_nMsgCompileDragData, 4105, reinterpret_cast<LPARAM>(&data));
      sendRequest();
      return;
    }
    default: {
      // A web page (kinds 1, 2 and 5): the company-profile links in the info page, the
      // others in the active page.
      DragData data;
      // Filled before the info page opens, since the substitution takes the security of the active
      // frame and opening a page can change which frame that is.
      FillLinkDragData(data, nKind, fields[0]);
      const WPARAM wCode = nKind == 5 ? 4105 : 4115;
      // A search inside the name, so a section counts as a profile section when it contains this
      // text anywhere.
      if (strSection.Find(TEXT_PROFILE_LINKS) < 0) {
        pActive->SendMessage(g_nMsgCompileDragData, wCode, reinterpret_cast<LPARAM>(&data));
        return;
      }
      CKPChildFrame* pInfo = OpenPageByTemplate(28491, FALSE);
      if (!pInfo) pInfo = OpenPageByTemplate(28491, TRUE);
      CViewCutPage* pPage = pInfo ? pInfo->GetCurrentCutPage() : nullptr;
      if (!pPage) return;
      // When the command came from the info page itself, the page already shows its security and
      // is not set up again.
      if (pInfo != this) {
        pInfo->ActivateFrame(-1);
        CViewCutPage* pHere = GetCurrentCutPage();
        if (StockRecord* pStock = pHere ? pHere->GetCurrentStock() : nullptr) {
          PageParams params;
          params.Clear();
          params.type = 80;
          // The page is put on the profile of this frame's security first; the link is sent to it
          // afterwards.
          params.selector = 96;
          params.stock = pStock->m_Key;
          pPage->SetPageParams(&params);
        }
      }
      pPage->SendMessage(g_nMsgCompileDragData, wCode, reinterpret_cast<LPARAM>(&data));
      return;
    }
  }
}

// The counterpart of OpenWebLink for the service tree. A known kind goes to the active page,
// "express" opens a formula, "info" shows saved commentary, and any other word becomes an
// information request. A value with fewer than two fields is ignored here, while OpenWebLink
// requests it.
void CKPChildFrame::OpenServiceLink(const CString& strValue, const CString& strSection, const CString& strKey) {
  CStringArray fields;
  SplitString(strValue, ";", fields);
  if (fields.GetSize() < 2) return;
  CKPChildFrame* pActive = GetActiveChildFrame();
  // A result of 0 means the word is no known link kind, and the tests below look at it again.
  if (const int nKind = GetLinkKind(fields[1])) {
    if (!pActive) return;
    DragData data;
    FillLinkDragData(data, nKind, fields[0]);
    pActive->SendMessage(g_nMsgCompileDragData, 4105, reinterpret_cast<LPARAM>(&data));
    return;
  }
  if (fields[1].CompareNoCase("express") == 0) {
    // A formula link needs a page with a real security (the index placeholder without a
    // name does not count).
    if (!pActive) return;
    CViewCutPage* pPage = GetCurrentCutPage();
    StockRecord* pStock = pPage && ::IsWindow(pPage->GetSafeHwnd()) ? pPage->GetCurrentStock() : nullptr;
    // The length is taken with a limit, so a name that fills its whole array without a terminating
    // zero is not read past the end.
    if (!pStock || (pStock->m_Key.GetCode() == "000001" && strnlen(pStock->m_szName, sizeof pStock->m_szName) == 0))
      return;
    // A page that is of neither type 4 nor 5 is sent command 30012 before the formula is looked
    // up; since the message is sent, it has been handled by then.
    if (!pPage->IsPageType(4) && !pPage->IsPageType(5)) pPage->SendMessage(WM_COMMAND, 30012, 0);
    CFormulaDllLoader& loader = GetFormulaDllLoader();
    if (fields.GetSize() == 2) {
      loader.OpenCompile(GetSafeHwnd(), nullptr, nullptr);
    } else if (fields[2].CompareNoCase("Tech") == 0) {
      CString strName = fields[0];
      // A result of 0 means no formula of this name, and then nothing is sent.
      if (const int nFound = loader.FindExpression(const_cast<char*>(strName.GetString())))
        pActive->SendMessage(g_nMsgCompileDragData, 4099, LPARAM(nFound));
    } else if (fields[2].CompareNoCase("Select") == 0) {
      GetMainCommandServices().OpenFormulaWindow(0x900, fields[0], nullptr, 0);
    }
    return;
  }
  if (fields[1].CompareNoCase("info") == 0) {
    // Field 0 is the folder to look in, while the key appears in the message when that folder
    // yields no records.
    ShowSavedCommentary(this, fields[0], CString(TEXT_NOTHING_FOUND) + strKey + TEXT_NOTHING_FOUND_END);
    return;
  }
  SendLinkInfoRequest(this, strSection, strKey, "ServiceTree.ini");
}

void CKPChildFrame::OnServiceTreeCommand(UINT nID) {
  // Leaves before the lookup, so choosing the placeholder shows no message about missing
  // information.
  if (nID == 41122) return;  // the placeholder of a menu the server did not fill
  CString strKey, strSection;
  const CString strLink = FindIniLink("ServiceTree.ini", int(nID) - 41122, strKey, strSection);
  if (strLink.IsEmpty()) {
    GetMainCommandServices().ShowMessage(this, TEXT_NO_INFO, TEXT_PROMPT, MB_ICONWARNING);
    return;
  }
  OpenServiceLink(strLink, strSection, strKey);
}

// Handles two ids and ignores the others. 28696 gathers the links into two parallel arrays, shows
// them as a menu and hands the chosen pair to OpenWebLink.
void CKPChildFrame::OnInfoMenuCommand(UINT nID) {
  if (nID == 28694) {
    GetMainCommandServices().OpenWindow(nID, "CInfoSend", this);
    return;
  }
  if (nID != 28696) return;
  // The company-profile links of every such section, as a menu at the cursor.
  const CString strFile = GetPathOfType(PATH_SETTING) + "InfoTree.ini";
  CStringArray sections, keys, values;
  ReadIniSectionKeys(nullptr, sections, strFile);
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  for (INT_PTR i = 0; i < sections.GetSize(); ++i) {
    if (sections[i].Find(TEXT_PROFILE_LINKS) < 0) continue;
    CStringArray sectionKeys;
    ReadIniSectionKeys(sections[i], sectionKeys, strFile);
    for (INT_PTR k = 0; k < sectionKeys.GetSize(); ++k) {
      // Tested before the value is read, because a separator key is drawn as a line even when it
      // has no value.
      if (sectionKeys[k] == TEXT_SEPARATOR_KEY) {
        menu.AppendMenu(MF_SEPARATOR, UINT_PTR(0), LPCSTR(nullptr));
        continue;
      }
      const CString strValue = GetIniString(sections[i], sectionKeys[k], "", strFile);
      if (strValue.IsEmpty()) continue;
      keys.Add(sectionKeys[k]);
      values.Add(strValue);
      // The pair has just been added, so the size serves as an id counting from 1. That leaves 0
      // free for a menu closed without a choice.
      menu.AppendMenu(MF_STRING, UINT(keys.GetSize()), sectionKeys[k]);
    }
  }
  // Without at least one link the menu is not shown, even if separators were added.
  if (keys.IsEmpty()) return;
  CPoint point;
  ::GetCursorPos(&point);
  const int nChosen = GetMainCommandServices().TrackMenu(&menu, 0x182, point, this);
  // Id 1 belongs to element 0. The fixed section text is passed instead of the section's own name,
  // and it makes OpenWebLink take the profile branch and use the info page.
  if (nChosen >= 1 && nChosen <= keys.GetSize()) OpenWebLink(values[nChosen - 1], TEXT_PROFILE_LINKS, keys[nChosen - 1]);
}
