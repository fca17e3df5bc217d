// The record of one report tab of a table window: the report it shows, its caption, the
// column-set heading of its entry and, for a menu tab, the records of its menu items.
#pragma once

#include "core/securities/PageParams.h"
#include "platform/platform.h"

class CTableBaseWnd;
class CKPGridTable;

// A menu tab: an entry with five or more fields.
constexpr DWORD REPORT_TAB_MENU = 0x10000000;

struct ReportTabRecord {
  DWORD flags = 0;
  char caption[32] = {};
  PageParams report{};
  char heading[32] = {};
  CTableBaseWnd* owner = nullptr;
  CKPGridTable* grid = nullptr;  // not owned
  CPtrArray subRecords;          // ReportTabRecord*, owned

  ReportTabRecord() = default;
  ReportTabRecord(const ReportTabRecord&) = delete;
  ReportTabRecord& operator=(const ReportTabRecord&) = delete;
  ~ReportTabRecord() { ClearSubRecords(); }

  void ClearSubRecords() {
    for (INT_PTR i = 0; i < subRecords.GetSize(); ++i) delete static_cast<ReportTabRecord*>(subRecords[i]);
    subRecords.RemoveAll();
  }
  BOOL IsMenuTab() const { return (flags & REPORT_TAB_MENU) != 0; }
  // Copies at most 31 characters and terminates.
  static void CopyText(char (&field)[32], LPCSTR text) {
    lstrcpyn(field, text ? text : "", int(sizeof field));
  }
  void SetCaption(LPCSTR text) { CopyText(caption, text); }
  void SetHeading(LPCSTR text) { CopyText(heading, text); }
};

// The report kinds that a table window hosts and the report classes of the class word.
enum : int {
  REPORT_KIND_QUOTE = 0x82,
  REPORT_KIND_MARKET = 0x83,
  REPORT_KIND_QUOTE_B = 0x84,
  REPORT_KIND_QUOTE_C = 0x85,
  REPORT_KIND_CLASS = 0x99,
  REPORT_KIND_RANKING = 0x110,
};
enum : int {
  REPORT_CLASS_LIST = 0x100,
  REPORT_CLASS_BLOCK = 0x200,
  REPORT_CLASS_USER_BLOCK = 0x300,
};
inline int ReportClassOf(const PageParams& pp) { return pp.selector & 0xF00; }
inline BOOL IsBlockReport(const PageParams& pp) {
  return ReportClassOf(pp) == REPORT_CLASS_BLOCK || ReportClassOf(pp) == REPORT_CLASS_USER_BLOCK;
}
// The twelve market types a report's tail carries.
inline WORD* ReportMarketList(PageParams& pp) { return reinterpret_cast<WORD*>(pp.tail); }
