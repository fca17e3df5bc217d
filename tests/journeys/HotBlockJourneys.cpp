// The hot-block report as a person opens it from the menu: one row per system block with the
// values computed over its members, the block's row known by its name.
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
  // The name the saved report keeps for a block's code: the file holds per block its code and
  // then its name, each as a counted text (a length byte, then the bytes); empty when the code
  // is not there.
  std::string SavedBlockName(const std::string& code) const {
    std::ifstream file(SavedReport(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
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
  EXPECT_TRUE(fs::exists(App().Home() + "/Block/" + name + ".blk"))
      << "the first row's block " << GbkToUtf8(name) << " is none of the system blocks";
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
