// Shared by the block dialog tests: a small security list of two exchanges and a futures
// market, a block folder with a system category and a user block, and windows that stand in
// for the page frame and its page view, recording what they are sent.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ControlsTestUtil.h"
#include "ModalScript.h"
#include "chartlib/display/PublicData.h"
#include "core/base/Paths.h"
#include "core/securities/StockManager.h"
#include "platform/sys/files/PathMap.h"
#include "tests/core/TestUtil.h"
#include "tests/ModalAnswer.h"

namespace blockstest {

inline std::string BlockFolder() {
  std::string folder = QMapPath(GetPathOfType(PATH_BLOCK, 0));
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}
// The file of a block named in UTF-8.
inline std::string Blk(const std::string& name) { return BlockFolder() + name + ".blk"; }

inline StockKey Key(WORD type, const char* code) {
  StockKey key{};
  key.Set(type, code);
  return key;
}
// Adds a market of named sub-types (their codes) with their market types.
void AddMarket(WORD type, const std::vector<std::pair<std::string, std::vector<const char*>>>& subTypes,
               const std::vector<WORD>& subTypeTypes);
// Block file bytes: the magic and the keys.
std::string BlockBytes(const std::vector<StockKey>& keys);
std::vector<StockKey> BlockKeys(const std::string& bytes);

// A window that records the messages it is sent: (message, wParam, the record's key code).
class RecordingWnd : public CWnd {
 public:
  struct Sent {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::string code;  // the key code of a drag record, the code of an overlay's security
    CWnd* view = nullptr;
    int kind = 0;
  };
  BOOL Make(CWnd* pParent);
  std::vector<Sent> sent;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// Markets 0x1100 (index 1A0001; A shares 600000-600002), 0x1200 (index 2A01; A shares
// 000001, 000002) and 0x4000 (futures IF01, IF02); block.def [行业板块] with 银行 and 地产,
// 银行.blk = 600000, 600001; the user block 我的 = 000001.
class BlocksTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  static StockRecord* Stock(const char* code);
  // The block dialogs' boxes, answered Yes (or OK) unless a test says otherwise, and their texts.
  ModalAnswer boxes{IDYES};
  std::vector<std::string> Messages() const { return boxes.Texts(); }
};

std::vector<std::string> ListTexts(CListCtrl& list);
std::string Caption(HWND window);
// Selects the row of a text alone (every other row loses its selection).
void SelectText(CListCtrl& list, const std::string& text);
std::vector<std::string> ListTexts(CListBox& list);

}  // namespace blockstest
