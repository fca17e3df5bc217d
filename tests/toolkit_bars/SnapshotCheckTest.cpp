#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "TkTestUtil.h"

namespace {

// Sets or clears the reference switch for one scope and puts back what the run had.
struct WriteReferencesSwitch {
  explicit WriteReferencesSwitch(const char* value) {
    if (const char* was = getenv(kWriteReferencesVar)) saved = was, hadValue = true;
    if (value) setenv(kWriteReferencesVar, value, 1);
    else unsetenv(kWriteReferencesVar);
  }
  ~WriteReferencesSwitch() {
    if (hadValue) setenv(kWriteReferencesVar, saved.c_str(), 1);
    else unsetenv(kWriteReferencesVar);
  }
  std::string saved;
  bool hadValue = false;
};

}  // namespace

// A missing reference fails and leaves the source tree alone; only the switch writes one,
// after which the same picture agrees and another picture does not.
TEST(SnapshotCheck, MissingReferenceFailsUnlessAskedToWrite) {
  const char* name = "snapshot_check_scratch.png";
  const std::string kept = std::string(QUELBO_TEST_DATA) + "/" + name;
  unlink(kept.c_str());
  TestCanvas canvas(8, 6, RGB(10, 200, 30));
  {
    WriteReferencesSwitch off(nullptr);
    const std::string result = CheckSnapshot(canvas, name);
    EXPECT_NE(result.find("no reference"), std::string::npos) << result;
    EXPECT_NE(access(kept.c_str(), F_OK), 0);
  }
  {
    WriteReferencesSwitch off("0");
    EXPECT_NE(CheckSnapshot(canvas, name), "");
    EXPECT_NE(access(kept.c_str(), F_OK), 0);
  }
  {
    WriteReferencesSwitch on("1");
    EXPECT_EQ(CheckSnapshot(canvas, name), "");
    EXPECT_EQ(access(kept.c_str(), F_OK), 0);
  }
  {
    WriteReferencesSwitch off(nullptr);
    EXPECT_EQ(CheckSnapshot(canvas, name), "");
    canvas.dc.SetPixel(3, 2, RGB(0, 0, 0));
    const std::string result = CheckSnapshot(canvas, name);
    EXPECT_NE(result.find("1 pixels differ"), std::string::npos) << result;
  }
  unlink(kept.c_str());
}
