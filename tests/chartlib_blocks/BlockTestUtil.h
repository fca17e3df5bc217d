// Helpers of the block tests: the block folder of the test's installation, block file bytes,
// catalogue keys and a small security list.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ControlsTestUtil.h"
#include "chartlib/display/PublicData.h"
#include "core/base/Paths.h"
#include "core/securities/StockManager.h"
#include "platform/sys/files/PathMap.h"
#include "tests/core/TestUtil.h"

namespace blocktest {

inline std::string BlockFolder() {
  std::string folder = QMapPath(GetPathOfType(PATH_BLOCK, 0));
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}
// The file of a block named in UTF-8 (the layer keeps GBK names as UTF-8 on disk).
inline std::string Blk(const std::string& name) { return BlockFolder() + name + ".blk"; }
inline std::string UserCatalogue() { return BlockFolder() + "UsrDefblock.def"; }
inline std::string SystemCatalogue() { return BlockFolder() + "block.def"; }

inline std::string Magic(int magic) { return std::string(reinterpret_cast<const char*>(&magic), 4); }
inline StockKey Key(WORD type, const char* code) {
  StockKey key{};
  key.Set(type, code);
  return key;
}
inline std::string Entry(WORD type, const char* code) {
  const StockKey key = Key(type, code);
  return std::string(reinterpret_cast<const char*>(&key), sizeof(key));
}

inline std::vector<std::string> Strings(const CStringArray& a) {
  std::vector<std::string> v;
  for (INT_PTR i = 0; i < a.GetSize(); ++i) v.emplace_back(a[i]);
  return v;
}
// The keys of a section (the section names for none) of an ini file.
inline std::vector<std::string> Names(const char* section, const std::string& file) {
  CStringArray names;
  CPublicData::ReadSectionKeys(section, names, file.c_str(), "");
  return Strings(names);
}

// A fresh block folder and the securities 600000-600002 of market 0x1100 (sub-type 0x1101).
class BlockFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    std::error_code ec;
    std::filesystem::remove_all(BlockFolder(), ec);
    std::filesystem::create_directories(BlockFolder());
    FreeAllMarketInfos();
    CreateReservedMarkets();
    auto* market = new MarketInfo(0x1100);
    market->m_nSubTypeCount = 2;
    market->m_SubTypes[1].m_wType = 0x1101;
    market->m_SubTypes[1].m_nStockCount = 3;
    market->ResizeStockArray(3);
    const char* codes[] = {"600000", "600001", "600002"};
    const std::string names[] = {Gbk("浦发银行"), "B", "C"};
    for (int i = 0; i < 3; ++i) {
      StockRecord* r = market->GetStockAt(i);
      r->m_Key.Set(0x1101, codes[i]);
      std::memcpy(r->m_szName, names[i].data(), names[i].size());
      market->AddStockToIndexes(codes[i], names[i].c_str(), "", i);
    }
    ASSERT_TRUE(AddMarketInfo(market));
  }
  void TearDown() override { FreeAllMarketInfos(); }

  static StockRecord* Stock(const char* code) { return FindStock(code, 0x1101, FIND_BY_CODE | FIND_NO_DEFAULT, FALSE); }
};

}  // namespace blocktest
