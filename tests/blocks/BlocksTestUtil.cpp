/*
 * Puts the block dialog tests in a known world: market tables in memory, block catalogues and
 * block files on disk, and helpers that read a dialog's controls back as plain strings. SetUp
 * redirects the profile, empties the block folder and the market tables, then adds the markets and
 * writes the files, so that no test sees what an earlier one left. RecordingWnd copies the text
 * out of each recorded message while the sender's pointers are still valid, which lets a test
 * check the messages after the dialog has closed.
 */
#include "BlocksTestUtil.h"

#include "blocks/BlockMessages.h"
#include "blocks/DlgSelectStock.h"
#include "core/securities/DragData.h"
#include "core/securities/PageParams.h"

CWinApp g_blocksTestApp("blocks");

namespace blockstest {

std::string BlockBytes(const std::vector<StockKey>& keys) {
  // A block file is this four-byte number followed by the raw keys, so two keys take 4 + 2 *
  // sizeof(StockKey) bytes. BlockKeys steps over the number without checking it.
  const INT32 magic = 888;
  std::string bytes(reinterpret_cast<const char*>(&magic), 4);
  for (const StockKey& key : keys) bytes.append(reinterpret_cast<const char*>(&key), sizeof key);
  return bytes;
}

std::vector<StockKey> BlockKeys(const std::string& bytes) {
  std::vector<StockKey> keys;
  // Reading stops at the last whole key: a cut-off tail is ignored, and fewer than four bytes give
  // an empty list.
  for (size_t at = 4; at + sizeof(StockKey) <= bytes.size(); at += sizeof(StockKey)) {
    StockKey key;
    std::memcpy(&key, bytes.data() + at, sizeof key);
    keys.push_back(key);
  }
  return keys;
}

// The parent must already have its window, since a WS_CHILD window cannot be created without one.
// It has no WS_VISIBLE, so it stays hidden.
BOOL RecordingWnd::Make(CWnd* pParent) {
  return CreateEx(0, AfxRegisterWndClass(0), "recorder", WS_CHILD, 0, 0, 10, 10, pParent->GetSafeHwnd(), nullptr);
}

LRESULT RecordingWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A registered message has no fixed number; registering the same string yields the same one that
  // the sender uses.
  static const UINT drag = RegisterWindowMessage("Compile Drag Data");
  if (message == drag && lParam) {
    const auto* record = reinterpret_cast<const DragData*>(lParam);
    sent.push_back({message, wParam, lParam, std::string(StockCodeText(record->stock))});
    return 1;
  }
  if (message == WM_USER + 101 && lParam) {
    const auto* request = reinterpret_cast<const OverlayRequest*>(lParam);
    // An overlay request without a security is recorded with an empty code instead of being
    // dropped.
    sent.push_back({message, wParam, lParam, request->stock ? std::string(request->stock->GetCode().Trim()) : "",
                    request->view, request->kind});
    return 1;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// The two vectors run in step, so subTypeTypes needs an entry for each sub-type. All sub-types
// share one stock array as consecutive runs: for 0x1100 the total is 4, the index sub-type starts
// at 0 with one stock and the A shares start at 1 with three.
void AddMarket(WORD type, const std::vector<std::pair<std::string, std::vector<const char*>>>& subTypes,
               const std::vector<WORD>& subTypeTypes) {
  auto* market = new MarketInfo(type);
  int total = 0;
  for (const auto& s : subTypes) total += int(s.second.size());
  market->m_nSubTypeCount = SHORT(subTypes.size());
  market->ResizeStockArray(WORD(total));
  int index = 0;
  for (size_t s = 0; s < subTypes.size(); ++s) {
    MarketSubType& sub = market->m_SubTypes[s];
    sub.m_wType = subTypeTypes[s];
    sub.m_nStockCount = SHORT(subTypes[s].second.size());
    sub.m_nFirstIndex = SHORT(index);
    market->m_nCommandIds[s] = INT32(100 + s);
    std::strncpy(market->m_szDisplayNames[s], subTypes[s].first.c_str(), 19);
    std::strncpy(sub.m_szName, subTypes[s].first.c_str(), 19);
    for (const char* code : subTypes[s].second) {
      StockRecord* r = market->GetStockAt(index);
      r->m_Key.Set(subTypeTypes[s], code);
      // The display name is the code with an N in front, so a test can tell from a list's text
      // that it shows names and not codes: 600000 appears as N600000.
      const std::string name = std::string("N") + code;
      std::memcpy(r->m_szName, name.data(), std::min(name.size(), sizeof r->m_szName));
      market->AddStockToIndexes(code, name.c_str(), "", index);
      ++index;
    }
  }
  ASSERT_TRUE(AddMarketInfo(market));
}

void BlocksTest::SetUp() {
  TestHome();
  // MFC keeps the profile name in malloc memory and releases it with free, so the old one is freed
  // and the new one comes from strdup.
  free(const_cast<char*>(g_blocksTestApp.m_pszProfileName));
  g_blocksTestApp.m_pszProfileName = strdup(SettingFile("blocks.ini").c_str());
  std::filesystem::remove(SettingFile("blocks.ini"));
  std::error_code ec;
  std::filesystem::remove_all(BlockFolder(), ec);
  std::filesystem::create_directories(BlockFolder());
  FreeAllMarketInfos();
  CreateReservedMarkets();
  AddMarket(0x1100, {{Gbk("上证指数"), {"1A0001"}}, {Gbk("上证A股"), {"600000", "600001", "600002"}}}, {0x1100, 0x1101});
  AddMarket(0x1200, {{Gbk("深证指数"), {"2A01"}}, {Gbk("深证A股"), {"000001", "000002"}}}, {0x1200, 0x1201});
  AddMarket(0x4000, {{Gbk("期货"), {"IF01", "IF02"}}}, {0x4001});
  WriteFile(BlockFolder() + "block.def", Gbk("[行业板块]\r\n银行=\r\n地产=\r\n"));
  WriteFile(BlockFolder() + "UsrDefblock.def", Gbk("[自定义板块]\r\n自选板块=-\r\n我的=\r\n"));
  WriteFile(Blk("银行"), BlockBytes({Key(0x1101, "600000"), Key(0x1101, "600001")}));
  WriteFile(Blk("我的"), BlockBytes({Key(0x1201, "000001")}));
  // StockRangeTest searches this log for a code, so lines from an earlier test must not be there.
  std::filesystem::remove(SettingFile("runlog.dat"), ec);
}

void BlocksTest::TearDown() {
  FreeAllMarketInfos();
}

StockRecord* BlocksTest::Stock(const char* code) { return FindStock(code, 0, FIND_BY_CODE | FIND_NO_DEFAULT, FALSE); }

std::vector<std::string> ListTexts(CListCtrl& list) {
  std::vector<std::string> texts;
  for (int i = 0; i < list.GetItemCount(); ++i) texts.emplace_back(list.GetItemText(i, 0));
  return texts;
}

std::string Caption(HWND window) {
  char text[64] = "";
  ::GetWindowText(window, text, sizeof text);
  return text;
}

void SelectText(CListCtrl& list, const std::string& text) {
  bool found = false;
  for (int i = 0; i < list.GetItemCount(); ++i) {
    const bool hit = std::string(list.GetItemText(i, 0)) == text;
    // The mask covers both bits, so a row that does not match is actively cleared. If two rows
    // have the same text, both end up selected and the mark stays on the later one.
    list.SetItemState(i, hit ? LVIS_SELECTED | LVIS_FOCUSED : 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (hit) list.SetSelectionMark(i);
    found |= hit;
  }
  if (!found) ADD_FAILURE() << "no row " << text;
}

std::vector<std::string> ListTexts(CListBox& list) {
  std::vector<std::string> texts;
  for (int i = 0; i < list.GetCount(); ++i) {
    CString text;
    list.GetText(i, text);
    texts.emplace_back(text);
  }
  return texts;
}

}  // namespace blockstest
