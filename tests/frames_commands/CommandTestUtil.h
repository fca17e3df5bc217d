// A page frame with a page view in a headless program, the services of the main command switch
// replaced by a recording one, and small helpers for files of the installation.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chartlib/display/PublicData.h"
#include "core/base/Paths.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "formula/batch/DragData.h"
#include "formula/batch/PageParams.h"
#include "frames/commands/FrameCommands.h"
#include "frames/commands/MainCommandServices.h"
#include "frames/ReportPageCommands.h"
#include "tests/frames/FrameTestUtil.h"

namespace cmdtest {

struct RecordingCommandServices : CMainCommandServices {
  std::vector<std::string> calls;
  int multiChart = 0;
  int chartKind = 0;
  int multiDayAnswer = 0;
  int messageAnswer = IDOK;
  INT_PTR passwordAnswer = IDCANCEL;
  int notices = 0;

  void Add(const std::string& s) { calls.push_back(s); }
  BOOL chartDisplay = TRUE;
  int GetChartKind(CViewCutPage*) override { return chartKind; }
  BOOL IsChartDisplay(CViewCutPage*) override { return chartDisplay; }
  int IsMultiChartPage(CViewCutPage*) override { return multiChart; }
  void ApplyMultiChartCommand(CViewCutPage*, UINT nID) override { Add("multi chart " + std::to_string(nID)); }
  void OpenMenuPage(LPCSTR text) override { Add(std::string("menu page ") + text); }
  void RunPageOperation(CViewCutPage*, LPCSTR op, UINT nID) override {
    Add(std::string(op) + " " + std::to_string(nID));
  }
  void OpenWindow(UINT nID, LPCSTR cls, CKPChildFrame*) override {
    Add("window " + std::to_string(nID) + " " + cls);
  }
  int RunMultiDayPrompt(CWnd*) override { return multiDayAnswer; }
  INT_PTR RunChangePassword(CWnd*, LPCSTR user, BYTE block[192]) override {
    Add(std::string("password ") + user);
    for (int i = 0; i < 192; ++i) block[i] = BYTE('a' + i / 64);
    return passwordAnswer;
  }
  INT_PTR RunSystemSettings(CWnd*, UINT page) override {
    Add("settings " + std::to_string(page));
    return IDOK;
  }
  int ShowMessage(CWnd*, LPCSTR text, LPCSTR, UINT) override {
    Add(std::string("message ") + text);
    return messageAnswer;
  }
  void ShowFullScreenNotice(CWnd*) override { ++notices; }
  void* OpenFormulaWindow(DWORD type, LPCSTR prompt, void*, int mode) override {
    char text[64];
    snprintf(text, sizeof text, "formula %X %d ", unsigned(type), mode);
    Add(text + std::string(prompt ? prompt : "-"));
    return formulaWindow;
  }
  void* formulaWindow = nullptr;  // the window the component opens; none unless a test gives one
  void OpenFormulaManagement(CWnd*) override { Add("formula management"); }
  void StartUpdateCheck() override { Add("update check"); }
  void StartDataDownload() override { Add("data download"); }
};

// A page view that records what reaches it and shows a security and page parameters.
class RecordingPage : public CViewCutPage {
 public:
  struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<Seen> seen;
  PageParams params{};
  StockRecord stock;
  BOOL hasStock = TRUE;
  int period = 0;

  PageParams* GetPageParams() override { return &params; }
  StockRecord* GetCurrentStock() override { return hasStock ? &stock : nullptr; }
  int GetPeriod() override { return period; }
  // The common indicators the page lists under a separator, from 28827 on.
  std::vector<CString> commonIndicators;
  void FillCommonIndicatorMenu(CMenu* pMenu) override {
    if (commonIndicators.empty()) return;
    pMenu->AppendMenu(MF_SEPARATOR);
    UINT nId = 28827;
    for (const CString& name : commonIndicators) pMenu->AppendMenu(MF_STRING, nId++, name);
  }
  std::vector<Seen> Of(UINT message) const {
    std::vector<Seen> out;
    for (const Seen& s : seen)
      if (s.message == message) out.push_back(s);
    return out;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND || message == WM_KEYDOWN || message == WM_LBUTTONDBLCLK || message == WM_USER + 101 ||
        message == WM_REPORT_SHOW_MARKET) {
      seen.push_back({message, wParam, lParam});
      return 0;
    }
    return CViewCutPage::WindowProc(message, wParam, lParam);
  }
};

// A page frame that keeps the requests it is asked to send.
class RecordingFrame : public CKPChildFrame {
 public:
  struct Sent {
    std::vector<BYTE> bytes;
    int flags, kind;
  };
  std::vector<Sent> sent;
  std::vector<std::pair<WPARAM, LPARAM>> jobs;  // "Compile Data"
  LRESULT OnCompileData(WPARAM w, LPARAM l) override {
    jobs.push_back({w, l});
    return 0;
  }
  // "Compile Drag Data" kept instead of handled: the code and, for 4096, the security's code,
  // else the record's text.
  bool keepDrags = false;
  std::vector<std::pair<WPARAM, std::string>> drags;
  LRESULT OnCompileDragData(WPARAM w, LPARAM l) override {
    if (!keepDrags) return CKPChildFrame::OnCompileDragData(w, l);
    std::string code;
    if (w == 4096 && l) code = reinterpret_cast<const DragData*>(l)->stock.GetCode().GetString();
    else if (l && w >= 4097) code = reinterpret_cast<const DragData*>(l)->text;
    drags.push_back({w, code});
    return 0;
  }
  void SendRequest(const void* p, int n, int flags, int kind) override {
    const auto* b = static_cast<const BYTE*>(p);
    sent.push_back({std::vector<BYTE>(b, b + n), flags, kind});
  }
};

class CommandProgram : public frametest::PageProgram {
 protected:
  void SetUp() override {
    PageProgram::SetUp();
    CloseFrameCommands();
    SetMainCommandServices(&commands);
    frame = new RecordingFrame;
    ASSERT_TRUE(frame->Create(nullptr, "Page", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), main));
    frames.push_back(frame);
    main->target = frame;
    page = new RecordingPage;
    ASSERT_TRUE(page->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), frame, 1));
    frame->SetActiveView(page, FALSE);
    ASSERT_EQ(page, frame->GetCurrentCutPage());
    page->stock.m_Key.Set(0x1101, "600000");
    if (CPublicData* data = GetPublicData()) {
      savedOptions[0] = data->m_dwOptionFlags[0];
      savedOptions[1] = data->GetExRightsViewFlags();
      data->m_dwOptionFlags[0] = 0;
      data->SetExRightsViewFlags(0);
    }
  }
  void TearDown() override {
    if (CPublicData* data = GetPublicData()) {
      data->m_dwOptionFlags[0] = savedOptions[0];
      data->SetExRightsViewFlags(savedOptions[1]);
    }
    SetMainCommandServices(nullptr);
    CloseFrameCommands();
    PageProgram::TearDown();
  }
  void Command(UINT id) { frame->SendMessage(WM_COMMAND, id, 0); }
  DWORD Options() { return GetPublicData()->m_dwOptionFlags[0]; }
  DWORD ViewFlags() { return GetPublicData()->GetExRightsViewFlags(); }

  RecordingCommandServices commands;
  RecordingFrame* frame = nullptr;
  RecordingPage* page = nullptr;
  DWORD savedOptions[2] = {0, 0};
};

// A command-update double that keeps what the handler set.
struct ItemProbe : CCmdUI {
  int enabled = -1, checked = -1, radio = -1;
  CString text;
  bool textSet = false;
  void Enable(BOOL on) override { enabled = on ? 1 : 0; }
  void SetCheck(int n) override { checked = n; }
  void SetRadio(BOOL on) override { radio = on ? 1 : 0; }
  void SetText(LPCSTR t) override {
    text = t;
    textSet = true;
  }
};

// Two markets with one security each: 0x1101 600000 and 0x1201 000001 (FreeAllMarketInfos
// forgets them).
inline void AddTwoTestMarkets() {
  FreeAllMarketInfos();
  const struct {
    WORD market, sub;
    const char* code;
  } rows[] = {{0x1100, 0x1101, "600000"}, {0x1200, 0x1201, "000001"}};
  for (const auto& row : rows) {
    auto* m = new MarketInfo(row.market);
    m->m_nSubTypeCount = 1;
    m->m_SubTypes[0].m_wType = row.sub;
    m->m_SubTypes[0].m_nStockCount = 1;
    m->ResizeStockArray(1);
    StockRecord* r = m->GetStockAt(0);
    r->m_Key.Set(row.sub, row.code);
    m->AddStockToIndexes(r->GetCode(), "S", "", 0);
    AddMarketInfo(m);
  }
}

// A whole file of the installation by its program path ("" when missing).
std::string ReadProgramFile(const CString& path);
void WriteProgramFile(const CString& path, const std::string& bytes);

}  // namespace cmdtest
