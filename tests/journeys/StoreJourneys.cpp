// The local store under the K-line page as a person meets it: a security's day file damaged on
// the disk (a record overwritten, a broken record at its end) and the page opened over it.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ChartRoad.h"

namespace fs = std::filesystem;

namespace journeys {
namespace {

constexpr size_t kRecord = 40;
constexpr char kCode[] = "600038";

class StoreJourneys : public ChartRoad {
 protected:
  // The K-line or intraday plot of a chart page, left of its right-hand column.
  Rect Plot() {
    const Rect page = PageArea();
    return {page.x + 60, page.y + 30, page.w * 6 / 10, page.h / 2};
  }

  // A rising candle on the plot: a column with a run of bright red, which the intraday chart
  // has none of.
  bool CandleShown() {
    const Rect plot = Plot();
    const Image img = Screen().Grab(plot);
    for (int x = plot.x; x < plot.Right(); ++x)
      for (int y = plot.y, run = 0; y < plot.Bottom(); ++y) {
        const uint32_t c = img.At(x, y);
        const bool red = (c >> 16) > 200 && ((c >> 8) & 0xFF) < 100 && (c & 0xFF) < 100;
        if ((run = red ? run + 1 : 0) >= 4) return true;
      }
    return false;
  }

  // The security's K-line page, typed on the report: F5 turns an intraday page to it.
  bool OpenKLinePage() {
    const std::string first = OpenByWizard(kCode);
    if (first.empty()) return false;
    const Rect plot = Plot();
    WaitFor([&] { return Screen().Grab(plot).Drawn(plot) > plot.w * plot.h / 100; }, kPatience);
    if (WaitFor([&] { return CandleShown(); }, 3)) return true;
    Screen().Key("F5");
    WaitFor([&] { return Caption() != first; }, kPatience);
    SettledCaption();
    return WaitFor([&] { return CandleShown(); }, kPatience);
  }

  // The security's day file in the installation's data folder, or "" while there is none.
  std::string DayFile() {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(App().Home() + "/data", ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
      if (it->path().filename() == std::string(kCode) + ".day" && it->path().parent_path().filename() == "day")
        return it->path().string();
    return "";
  }

  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static uint32_t DateAt(const std::string& bytes, size_t record) {
    uint32_t date = 0;
    std::memcpy(&date, bytes.data() + record * kRecord, 4);
    return date;
  }

  static bool SoundDate(uint32_t d) {
    const uint32_t year = d / 10000, month = d / 100 % 100, day = d % 100;
    return year >= 1990 && year <= 2100 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
  }

  // Whole records with sound dates in ascending order, starting at `first`.
  static bool SoundFile(const std::string& bytes, uint32_t first) {
    if (bytes.empty() || bytes.size() % kRecord != 0 || DateAt(bytes, 0) != first) return false;
    for (size_t i = 0; i < bytes.size() / kRecord; ++i)
      if (!SoundDate(DateAt(bytes, i)) || (i > 0 && DateAt(bytes, i) <= DateAt(bytes, i - 1))) return false;
    return true;
  }

  // The dates of the whole records.
  static std::vector<uint32_t> Dates(const std::string& bytes) {
    std::vector<uint32_t> dates;
    for (size_t i = 0; i < bytes.size() / kRecord; ++i) dates.push_back(DateAt(bytes, i));
    return dates;
  }

  // Every date of `wanted` (ascending) is one of `dates` (ascending).
  static bool HoldsAll(const std::vector<uint32_t>& dates, const std::vector<uint32_t>& wanted) {
    return std::includes(dates.begin(), dates.end(), wanted.begin(), wanted.end());
  }
};

// The page shows the file's readable days with the server's: the older days that only the file
// holds stay, the overwritten record and the broken end never reach the chart, and the file the
// page writes back holds sound dates only. The run log names the damaged file.
TEST_F(StoreJourneys, AKLinePageOverADamagedDayFileShowsItsSoundDays) {
  App().Stop();
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(OpenKLinePage()) << "no K-line page of " << kCode;
  // The page keeps the server's days in the security's day file.
  std::string path, stored;
  WaitFor([&] {
    path = DayFile();
    stored = path.empty() ? "" : Bytes(path);
    return stored.size() >= 20 * kRecord && stored.size() % kRecord == 0;
  }, kPatience);
  ASSERT_FALSE(path.empty()) << "the K-line page kept no day file of " << kCode;
  ASSERT_GE(stored.size(), 20 * kRecord) << path;
  ASSERT_TRUE(BackToReport());

  // Days of 1995 that the server does not send, one of the file's records with a date that
  // cannot be, and a broken record at the end.
  std::string damaged;
  const uint32_t oldFirst = 19950103;
  for (uint32_t month = 1; month <= 3; ++month)
    for (uint32_t day = 3; day <= 22; ++day) {
      std::string record = stored.substr(0, kRecord);
      const uint32_t date = 19950000 + month * 100 + day;
      std::memcpy(record.data(), &date, 4);
      damaged += record;
    }
  std::string recent = stored;
  const uint32_t wrecked = 0xEFBEADDE;
  std::memcpy(recent.data() + (recent.size() / kRecord / 2) * kRecord, &wrecked, 4);
  // The days the page must write back: every sound one of the file, and the overwritten one,
  // which the server sends again (the page asks for as many newest days as it did before).
  std::vector<uint32_t> kept = Dates(damaged + stored);
  damaged += recent + std::string(17, '\x5A');
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(damaged.data(), std::streamsize(damaged.size()));
  NewErrors();

  ASSERT_TRUE(OpenKLinePage()) << "no K-line page of " << kCode << " over the damaged file";
  std::string after;
  const bool rewritten = WaitFor([&] {
    after = Bytes(path);
    return SoundFile(after, oldFirst) && HoldsAll(Dates(after), kept);
  }, kPatience);
  Shot("kline-over-damaged-day-file");
  std::string missing;
  for (const uint32_t date : kept)
    if (!HoldsAll(Dates(after), {date})) missing += " " + std::to_string(date);
  Check(nullptr, rewritten,
        "the day file written back holds the 1995 days it had, every day kept before and only sound dates in "
        "order (" + std::to_string(after.size()) + " bytes, first date " +
            std::to_string(after.size() >= kRecord ? DateAt(after, 0) : 0) + ", missing:" + missing + ")");
  Check(nullptr, after.find(std::string(reinterpret_cast<const char*>(&wrecked), 4)) == std::string::npos,
        "the overwritten record is not written back");
  bool named = false;
  for (const std::string& e : NewErrors()) {
    if (Has(e, std::string(kCode) + ".day")) named = true;
    else ADD_FAILURE() << "the run log says " << e;
  }
  Check(nullptr, named, "the run log names the damaged day file");
}

}  // namespace
}  // namespace journeys
