// The hot-block report as a person opens it from the menu: one row per system block with the
// values computed over its members, the block's row known by its name.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Journey.h"

namespace journeys {
namespace {

namespace fs = std::filesystem;

class HotBlockJourneys : public Journey {
 protected:
  std::string SavedReport() const { return App().Home() + "/Setting/BlockReport.dat"; }
  std::string SavedBytes() const {
    std::ifstream file(SavedReport(), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
  // The number of blocks the saved report holds (after the five header words and the empty
  // extra list).
  size_t SavedBlockCount() const {
    const std::string bytes = SavedBytes();
    uint32_t n = 0;
    if (bytes.size() >= 28) std::memcpy(&n, bytes.data() + 24, 4);
    return n;
  }
  // The text a block's value map keeps for a column after the block's name: the column's id,
  // a zero byte, then a counted text.
  std::string SavedValue(const std::string& name, int column) const {
    const std::string bytes = SavedBytes();
    const size_t at = bytes.find(char(name.size()) + name);
    const std::string id(reinterpret_cast<const char*>(&column), 4);
    const size_t value = at == std::string::npos ? at : bytes.find(id, at);
    if (value == std::string::npos || value + 6 > bytes.size()) return "";
    return bytes.substr(value + 6, static_cast<unsigned char>(bytes[value + 5]));
  }
  // The name the saved report keeps for a block's code: the file holds per block its code and
  // then its name, each as a counted text (a length byte, then the bytes); empty when the code
  // is not there.
  std::string SavedBlockName(const std::string& code) const {
    const std::string bytes = SavedBytes();
    const std::string counted = char(code.size()) + code;
    const size_t at = bytes.find(counted);
    if (at == std::string::npos || at + counted.size() >= bytes.size()) return "";
    const size_t length = static_cast<unsigned char>(bytes[at + counted.size()]);
    return bytes.substr(at + counted.size() + 1, length);
  }
};

// 技术 → 热门板块分析 shows the system blocks as rows with their values and saves them; the
// first row is a block whose name is one of the block files the provider sent.
TEST_F(HotBlockJourneys, TheReportShowsTheSystemBlocksWithTheirValues) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(BackToReport());
  // A report saved by an earlier journey would be shown without asking the server again.
  fs::remove(SavedReport());
  NewErrors();
  ASSERT_TRUE(ChooseMenuItem(2, "热门板块分析(R)")) << "技术 → 热门板块分析 is not in the menu";
  ASSERT_TRUE(WaitFor([&] { return !IsReport(); }, kPatience)) << "热门板块分析 left the quote report in front";
  // The rows below the report's header: black while the report has no block.
  const Rect page = PageArea();
  const Rect rows{page.x, page.y + 56, page.w / 2, 200};
  const bool drawn = WaitFor([&] { return Screen().Grab(rows).Drawn(rows) > rows.w * rows.h / 40; }, kPatience);
  Shot("hot-blocks");
  ASSERT_TRUE(drawn) << "the hot-block report shows no rows";
  EXPECT_TRUE(WaitFor([&] { return fs::exists(SavedReport()) && fs::file_size(SavedReport()) > 28; }, kPatience))
      << "the report saved no block";

  // The first row, chosen as a person clicks it, copies its block's code.
  Screen().Click(rows.x + 40, rows.y + 8);
  const std::string code = CopyFocusedCode();
  EXPECT_EQ(0u, code.rfind("BK", 0)) << "the first row is no block: " << code;
  const std::string name = SavedBlockName(code);
  ASSERT_FALSE(name.empty()) << "the saved report names no block of code " << code;
  EXPECT_TRUE(fs::exists(App().Home() + "/Block/" + GbkToUtf8(name) + ".blk"))
      << "the first row's block " << GbkToUtf8(name) << " is none of the system blocks";
  // Every system block is a row, and a block's member count is computed from its block file.
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(App().Home() + "/Block")) files += entry.path().extension() == ".blk";
  Check("hot-block-values", SavedBlockCount() == files,
        "the report holds " + std::to_string(SavedBlockCount()) + " of " + std::to_string(files) + " system blocks");
  const std::string members = SavedValue(name, 11373);  // 股票数
  Check("hot-block-values", std::atoi(members.c_str()) > 0,
        "block " + GbkToUtf8(name) + " shows the member count '" + GbkToUtf8(members) + "'");
  // The block job logs its own course (its thread made, its calculation begun and done) in the
  // error form: that is no fault.
  for (const std::string& line : NewErrors()) {
    const bool course = line.find("FormulaCalc") != std::string::npos &&
                        (line.find("计算线程") != std::string::npos || line.find("开始计算") != std::string::npos ||
                         line.find("计算完成") != std::string::npos);
    EXPECT_TRUE(course) << "hot-block report: the run log says " << line;
  }
  CloseOthers();
}

}  // namespace
}  // namespace journeys
