// What the report window tests share: a temporary installation with the settings files the
// tests write, a headless program with one report page frame and its page view, the market
// records of a small universe and GBK texts from UTF-8.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "frames/KPChildFrame.h"
#include "platform/base/CodePage.h"
#include "reports/quote/GridTableReport.h"
#include "reports/tables/TableBaseWnd.h"
#include "tests/HeadlessPageProgram.h"
#include "tests/core/Installation.h"
#include "views/pageview/ViewCutPage.h"

inline std::string G(const std::string& utf8) { return QUtf8ToGbk(utf8); }

// A market of the given type with sub-types named and filled with codes.
struct TestSubType {
  const char* nameUtf8;
  std::vector<std::string> codes;
};
void AddTestMarket(WORD wType, const std::vector<TestSubType>& subTypes);
// The markets every report test starts with, put back in place of any that replaced them.
void AddReportsTestMarkets();
void WriteSetting(const std::string& name, const std::string& utf8Text);
void RemoveSetting(const std::string& name);

class ReportsPage : public HeadlessPageProgram {
 protected:
  ReportsPage() : HeadlessPageProgram(800, 600) {}
  void SetUp() override;
  void TearDown() override;
  // A report of kind, class word and market type.
  static PageParams Report(int nKind, int nClass, WORD wMarket, const char* pszNameUtf8 = nullptr);
  // A table window in the page view, created for the report.
  CTableBaseWnd* NewTable(const PageParams* pp);

  CViewCutPage* m_pView = nullptr;
  CKPChildFrame* m_pFrame = nullptr;
  std::vector<CTableBaseWnd*> m_tables;
};
