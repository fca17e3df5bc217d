// The report tabs of a table window: the entries of the report-tab files (the user's file
// first, then the installation's), the tab records made of them, the matching of a report to
// its tab and the captions of reports.
#include <cstdlib>

#include "chartlib/display/ClassNames.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/securities/StockManager.h"
#include "core/settings/DamagedSettings.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "formula/compiler/FormulaLexer.h"
#include "reports/quote/ReportSettingsFiles.h"
#include "reports/tables/TableBaseWnd.h"

namespace {

// Turns "key=value" tab entries into ReportTabRecord objects and items of the tab bar, and finds
// the tab that belongs to a report. LoadTabs takes the entries from the caller or from an ini
// section and hands each to ParseTabEntry, which stores the record in m_TabRecords and its pointer
// as the bar item's data. FindOrAddTab later matches by caption and SelectTabOfParams by kind and
// market. On a match both write the caller's parameters into the tab's record, so a tab remembers
// the report last shown in it.
const char kMarketNameKey[] = "\xCA\xD0\xB3\xA1\xC3\xFB";  // 市场名
[[maybe_unused]] const char kWatchList[] = "\xD7\xD4\xD1\xA1\xB0\xE5\xBF\xE9";  // 自选板块

CString SettingFile(LPCSTR name) { return GetPathOfType(PATH_SETTING) + name; }

// A damaged tab file is told in the run log, with a copy of it kept beside it, once for each
// form of it: every table window reads the tabs again.
void CheckTabFile(const CString& path) {
  CheckSettingsFileOnce(path, DamagedFileAction::kCopyAside,
                        "\xB6\xC1\xC8\xA1\xC6\xE4\xD6\xD0\xCD\xEA\xBA\xC3\xB5\xC4\xB1\xEA\xC7\xA9");  // 读取其中完好的标签
}

// The keys of a section and the file that gave them: the user's file, else the
// installation's when the user's has none.
CString ReadTabSectionKeys(LPCSTR section, CStringArray& keys) {
  const CString user = GetUserReportTabIniPath();
  CheckTabFile(user);
  // The two files are not merged: a single key in the user's section hides the whole installed
  // section. Callers must read the values from the path returned here, since the keys belong to
  // that file.
  if (ReadIniSectionKeys(section, keys, user) && keys.GetSize() > 0) return user;
  const CString installed = GetReportTabIniPath();
  CheckTabFile(installed);
  ReadIniSectionKeys(section, keys, installed);
  return installed;
}

// Parsing stops at the first character that is not a hex digit, and text without digits gives 0: "
// 1100 " becomes 0x1100.
DWORD Hex(CString text) { return DWORD(strtoul(text.Trim(), nullptr, 16)); }

}  // namespace

// Applied both to class captions in TabCaptionOf and to market-name tabs in ParseTabEntry, so the
// two agree when FindOrAddTab compares captions.
CString RenamedClass(CString name) {
  name.Trim();
  if (name == "\xB9\xF3\xBD\xF0\xCA\xF4") return "\xC9\xCF\xBA\xA3\xBB\xC6\xBD\xF0";  // 贵金属 → 上海黄金
  if (name == "LIBOR") return "\xCF\xD6\xBB\xF5\xBB\xC6\xBD\xF0";                     // LIBOR → 现货黄金
  return name;
}

CString GetTableColMapPath() { return SettingFile("TableColMap.cfg"); }
CString GetReportTabIniPath() { return SettingFile("ReportTab.ini"); }
CString GetUserReportTabIniPath() { return SettingFile("ReportTabUsr.ini"); }

CString FormatReportTabTitle(const PageParams* pp, CPageFrame*) {
  CString text;
  if (!pp) return text;
  // Only the top four bits are kept, so market types 0x1101 and 0x1A00 both give "1000". LoadTabs
  // uses this text as the section name when the caller gives none.
  text.Format("%hx", short(pp->stock.m_wMarketType & 0xF000));
  return text;
}

CString CTableBaseWnd::TabCaptionOf(const PageParams* pp, CString* pName) {
  CString caption, name;
  if (pp) {
    switch (ReportClassOf(*pp)) {
      case REPORT_CLASS_LIST:
        name = RenamedClass(GetClassListName(pp));
        caption = name;
        break;
      case REPORT_CLASS_BLOCK:
      case REPORT_CLASS_USER_BLOCK:
        name = pp->GetName();
        caption = name;
        break;
      case 0x700: caption = "\xCC\xF5\xBC\xFE\xD1\xA1\xB9\xC9"; break;  // 条件选股
      case 0xA00: caption = "\xB9\xC9\xB1\xBE\xC8\xA8\xCF\xA2"; break;  // 股本权息
      case 0xB00: caption = "\xB2\xC6\xCE\xF1\xCA\xFD\xBE\xDD"; break;  // 财务数据
      case 0xC00: caption = "\xB2\xC6\xCE\xF1\xD6\xB8\xB1\xEA"; break;  // 财务指标
      case 0xD00: caption = "\xBB\xF9\xBD\xF0\xD6\xDC\xB1\xA8"; break;  // 基金周报
      default: break;
    }
  }
  // The name is filled only for lists and blocks. The classes with fixed captions, such as 0x700,
  // return a caption while *pName becomes empty.
  if (pName) *pName = name;
  return caption;
}

BOOL CTableBaseWnd::IsTabCaptionUsed(LPCSTR caption) {
  for (INT_PTR i = 0; i < m_TabRecords.GetSize(); ++i) {
    auto* pRecord = static_cast<ReportTabRecord*>(m_TabRecords[i]);
    // Menu tabs are passed over, so a plain tab may carry the same caption as an existing menu.
    // Sub-records are not in m_TabRecords and are not compared either.
    if (!pRecord->IsMenuTab() && CString(pRecord->caption).CompareNoCase(caption) == 0) return TRUE;
  }
  return FALSE;
}

// Builds one record from fields split at ";": type, selector, market or market list, then
// optionally heading, image and menu section, with the numbers in hex. Null means either that the
// entry was rejected or that it went to pParent, so callers can't tell the two apart by the
// result.
ReportTabRecord* CTableBaseWnd::ParseTabEntry(LPCSTR key, LPCSTR value, ReportTabRecord* pParent) {
  // Fields are positional: an empty one keeps its place.
  CStringArray fields;
  if (SplitString(CString(value), ";", fields) < 3) return nullptr;
  auto* pRecord = new ReportTabRecord;
  pRecord->owner = this;
  pRecord->SetCaption(key);
  pRecord->report.type = int(Hex(fields[0]));
  pRecord->report.selector = int(Hex(fields[1]));
  CStringArray markets;
  // Two or more markets fill the record's market list, at most 12 of them, and the single market
  // type is set to 0. A lone "1100" becomes the market type 0x1100 itself.
  if (SplitText(fields[2], ",", markets) >= 2) {
    WORD* list = ReportMarketList(pRecord->report);
    for (int i = 0; i < 12 && i < markets.GetSize(); ++i) list[i] = WORD(Hex(markets[i]));
    pRecord->report.stock.m_wMarketType = 0;
  } else {
    pRecord->report.stock.m_wMarketType = WORD(Hex(fields[2]));
  }
  // A key naming the market's sub-type takes the sub-type's name.
  if (CString(key).Find(kMarketNameKey) >= 0) {
    // The low four bits are the index of the sub-type: 0x1104 looks up market 0x1100 and takes
    // display name 4. An unknown market or an index past the count drops the entry; only the
    // unknown market is noted.
    const WORD wType = pRecord->report.stock.m_wMarketType;
    MarketInfo* pInfo = GetMarketInfo(WORD(wType & 0xFFF0));
    const int nIndex = wType & 0xF;
    if (!pInfo || nIndex >= pInfo->m_nSubTypeCount) {
      if (!pInfo) NoteMissingMarket(wType);
      delete pRecord;
      return nullptr;
    }
    // The length of 20 keeps the read inside the fixed field even when it has no terminator. The
    // next line then cuts the copy at its first null character.
    CString name(pInfo->m_szDisplayNames[nIndex], 20);
    name = CString(LPCSTR(name));
    pRecord->SetCaption(RenamedClass(name));
  }
  if (fields.GetSize() >= 4) pRecord->SetHeading(fields[3]);
  // A sub-record ends here: the parent's list holds it, with no bar item and no check for a
  // duplicate caption. It also can't open a further menu level, as the menu fields are read below.
  if (pParent) {
    pParent->subRecords.Add(pRecord);
    return nullptr;
  }
  int nImage = 0;
  // The mere presence of a fifth field makes a menu tab, even when the field is empty. Image value
  // 0x100 with a sixth field names a section whose entries become this record's sub-records.
  if (fields.GetSize() >= 5) {
    nImage = int(Hex(fields[4]));
    pRecord->flags |= REPORT_TAB_MENU;
    if (nImage == 0x100 && fields.GetSize() >= 6) {
      CStringArray keys;
      fields[5].Trim();
      const CString file = ReadTabSectionKeys(fields[5], keys);
      for (INT_PTR i = 0; i < keys.GetSize(); ++i)
        ParseTabEntry(keys[i], GetIniString(fields[5], keys[i], "", file), pRecord);
    }
  }
  if (IsTabCaptionUsed(pRecord->caption)) {
    delete pRecord;
    return nullptr;
  }
  // The bar item below carries this record's address as its data, so the record must live as long
  // as the item.
  m_TabRecords.Add(pRecord);
  // A menu tab opens its menu on every click, also on the current tab: the bar notifies again
  // for such tabs. (0x10000000 is the record's own mark; to the bar it would mean a fixed tab.)
  m_TabBar.InsertItem(pRecord->IsMenuTab() ? (COOLTAB_RECLICK | COOLTAB_TEXT | COOLTAB_PARAM)
                                           : (COOLTAB_TEXT | COOLTAB_PARAM),
                      m_TabBar.GetItemCount(), pRecord->caption, nImage, DWORD_PTR(pRecord), 0);
  return pRecord;
}

int CTableBaseWnd::LoadTabs(PageParams* pp, int nMode, LPCSTR section, const CStringArray* pEntries, void* pPage) {
  // Other report kinds return 0 and keep the present tabs; null parameters pass the test and still
  // load.
  if (pp && pp->type != REPORT_KIND_QUOTE && pp->type != REPORT_KIND_RANKING) return 0;
  ClearTabs(FALSE);
  if (pEntries && pPage) {
    CStringArray copy;
    copy.Copy(*pEntries);
    for (INT_PTR i = 0; i < copy.GetSize(); ++i) {
      CStringArray parts;
      if (SplitString(copy[i], "=", parts) >= 2) ParseTabEntry(parts[0], parts[1], nullptr);
    }
    m_TabEntries.Copy(copy);
    m_bOwnTabs = TRUE;
    ReportTabRecord* pRecord = nullptr;
    if (m_TabBar.GetItemCount() > 0) {
      const int nSaved = m_nSavedTab;
      // The saved index may come from a longer set of tabs: with 5 tabs and a saved 7, the first
      // tab's record is used.
      if (nSaved >= 0 && nSaved < m_TabBar.GetItemCount() && GetTabRecord(nSaved)) {
        m_TabBar.SetCurSel(nSaved, TRUE);
        pRecord = GetTabRecord(nSaved);
      } else {
        pRecord = GetTabRecord(0);
      }
    }
    // The chosen tab's report is written back to the caller. Block reports take their name from
    // the caption, since the entry has no field for it.
    if (pRecord && pp) {
      *pp = pRecord->report;
      if (IsBlockReport(*pp)) pp->SetName(pRecord->caption);
    }
    if (nMode == 2 && pp) {
      ShowReport(pp, 0, 0);
      RequestData(-1, -1, 0, 0);
    }
    return 1;
  }
  CString strSection = section ? section : "";
  if (strSection.IsEmpty()) strSection = FormatReportTabTitle(pp, GetOwnerFrame());
  m_strTabSection = strSection;
  m_bOwnTabs = FALSE;
  CStringArray keys;
  const CString file = ReadTabSectionKeys(strSection, keys);
  ReportTabRecord* pFirst = nullptr;
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    const CString value = GetIniString(strSection, keys[i], "", file);
    if (value.IsEmpty()) continue;
    ReportTabRecord* pRecord = ParseTabEntry(keys[i], value, nullptr);
    // Becomes the default report. A menu tab is used for it only when no plain tab was added.
    if (pRecord && !pFirst && !pRecord->IsMenuTab()) pFirst = pRecord;
    // Kept in the "key=value" form that the branch above splits, including entries ParseTabEntry
    // rejected.
    m_TabEntries.Add(keys[i] + "=" + value);
  }
  if (nMode != 0 && pp && m_TabBar.GetItemCount() > 0) {
    ReportTabRecord* pRecord = pFirst ? pFirst : GetTabRecord(0);
    // The caller's report is replaced only if its market differs beyond the sub-type and it has no
    // name: 0x1101 stays beside a first tab of 0x1105 but gives way to one of 0x2110.
    if (pRecord && (pp->stock.m_wMarketType & 0xFFF0) != (pRecord->report.stock.m_wMarketType & 0xFFF0) &&
        pp->GetName().IsEmpty())
      *pp = pRecord->report;
  }
  return 1;
}

ReportTabRecord* CTableBaseWnd::FindOrAddTab(LPCSTR caption, const PageParams* pp, int* pIndex) {
  if (!caption || !*caption || !pp) return nullptr;
  for (int i = 0; i < m_TabBar.GetItemCount(); ++i) {
    if (m_TabBar.GetItemText(i).Left(128).CompareNoCase(CString(caption).Left(128)) != 0) continue;
    ReportTabRecord* pRecord = GetTabRecord(i);
    if (!pRecord) continue;
    m_TabBar.SetCurSel(i, TRUE);
    pRecord->report = *pp;
    if (pIndex) *pIndex = i;
    return pRecord;
  }
  m_TabBar.SetCurSel(-1);
  // One scratch record serves every report without a tab of its own. The next such report
  // overwrites it, so a pointer returned earlier then describes the new report.
  m_ScratchTab.report = *pp;
  m_ScratchTab.owner = this;
  m_ScratchTab.SetCaption(caption);
  // Searched by record address, because the caption has just changed and the bar may still show
  // the old one.
  int nIndex = m_TabBar.FindItemByData(DWORD_PTR(&m_ScratchTab));
  if (nIndex < 0)
    nIndex = m_TabBar.InsertItem(COOLTAB_TEXT | COOLTAB_PARAM, m_TabBar.GetItemCount(), m_ScratchTab.caption, 49,
                                 DWORD_PTR(&m_ScratchTab), 0);
  else
    m_TabBar.SetItem(nIndex, m_ScratchTab.caption);
  m_TabBar.SetCurSel(nIndex, TRUE);
  if (pIndex) *pIndex = nIndex;
  return &m_ScratchTab;
}

ReportTabRecord* CTableBaseWnd::SelectTabOfParams(const PageParams* pp, int* pIndex, LPCSTR name) {
  if (!pp) return nullptr;
  if (pIndex) *pIndex = -1;
  for (int i = 0; i < m_TabBar.GetItemCount(); ++i) {
    ReportTabRecord* r = GetTabRecord(i);
    if (!r) continue;
    BOOL bMatch = FALSE;
    // The first tab that fits wins. A class tab compares only the low four bits of the selector,
    // so 0x13 and 0x23 match, whatever the caller's kind. A market tab needs the full market type,
    // sub-type included. Otherwise kind and report class must agree; a list must then also have
    // the same market, while a block tab accepts any block of its class.
    if (r->report.type == REPORT_KIND_CLASS) {
      bMatch = (r->report.selector & 0xF) == (pp->selector & 0xF);
    } else if (r->report.type == REPORT_KIND_MARKET) {
      bMatch = r->report.stock.m_wMarketType == pp->stock.m_wMarketType;
    } else if (r->report.type == pp->type && ReportClassOf(r->report) == ReportClassOf(*pp)) {
      const int nClass = ReportClassOf(*pp);
      if (nClass == REPORT_CLASS_LIST) bMatch = r->report.stock.m_wMarketType == pp->stock.m_wMarketType;
      else bMatch = nClass == REPORT_CLASS_BLOCK || nClass == REPORT_CLASS_USER_BLOCK;
    }
    if (!bMatch) continue;
    m_TabBar.SetCurSel(i, TRUE);
    r->report = *pp;
    if (pIndex) *pIndex = i;
    return r;
  }
  // An unmatched market report gets the first tab's record unchanged, while *pIndex stays -1 and
  // the bar's selection is not moved.
  if (pp->type == REPORT_KIND_MARKET) return GetTabRecord(0);
  auto* pRecord = new ReportTabRecord;
  pRecord->owner = this;
  pRecord->report = *pp;
  pRecord->SetCaption(name);
  // The new record gets no bar item, so *pIndex stays -1 and the loop above won't find it on a
  // later call. Its caption does count in IsTabCaptionUsed.
  m_TabRecords.Add(pRecord);
  return pRecord;
}
