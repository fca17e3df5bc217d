// The ".dawline" files: layout, every tool's round trip, periods, points outside the series,
// damaged files and failed writes.
#include <cmath>
#include <cstring>
#include <filesystem>

#include "StudyTestUtil.h"
#include "core/base/Paths.h"

using namespace studytest;

namespace {

// The path is relative to the test installation, and the name comes from the code of the view's
// security.
const char kFile[] = "SaveDrawInfo/600000.dawline";

// Copies the value's bytes as they lie in memory. The explicit length keeps zero bytes, which
// would otherwise end the string.
std::string Int(INT32 v) { return std::string((const char*)&v, 4); }
std::string Dbl(double v) { return std::string((const char*)&v, 8); }

// Removes the file before and after each test, since a study file left by one test would be read
// by the next. Damaged files are renamed with ".bad", so that name is cleared too.
class StudyFileTest : public ::testing::Test {
 protected:
  void SetUp() override { RemoveFile(kFile); }
  void TearDown() override {
    RemoveFile(kFile);
    RemoveFile(std::string(kFile) + ".bad");
  }
  StudyView view;
};

TEST_F(StudyFileTest, EmptyListWritesHeaderAndCount) {
  BarFigure figure;
  ASSERT_TRUE(figure.SerializeDrawLines(&view.stock, TRUE));
  // Five 4-byte numbers make a header of 20 bytes. The second is the format number, 2 here and 1
  // in older files, and the last is the count of studies.
  EXPECT_EQ(Int(0) + Int(2) + Int(0) + Int(0) + Int(0), FileBytes(kFile));
  // Only the K-line main figure keeps a file, and only for a security with a code.
  CKPMinuteFigure other(CRect(0, 0, 10, 10));
  // This figure lacks the main K-line style that BarFigure's constructor adds.
  EXPECT_FALSE(other.SerializeDrawLines(&view.stock, TRUE));
  StockRecord blank = panestest::Stock(0x1101, "", "");
  EXPECT_FALSE(figure.SerializeDrawLines(&blank, TRUE));
}

TEST_F(StudyFileTest, TrendLineEntryByteForByte) {
  BarFigure figure;
  // The corners map to bar (60 - 20) / 20 = 2 at value (400 - 100) / 2 = 150, and to bar 10 at
  // value 120. Bar 2 has date 20240102 + 2 = 20240104, and bar 10 has 20240112.
  auto* line = static_cast<CDrawLineStudy*>(figure.CreateLineStudy(30084, CRect(60, 100, 220, 160)));
  line->SetKind(30084);
  line->SetStudyName("\xCF\xDF\xB6\xCE");  // 线段
  figure.AddStudy(line);
  ASSERT_TRUE(figure.SerializeDrawLines(&view.stock, TRUE));
  std::string name("\xCF\xDF\xB6\xCE", 4);
  // The name takes a fixed 32 bytes, filled up with zeros.
  name.resize(32, '\0');
  // Fields follow each other without padding, and the shown flag takes a single byte, so later
  // fields lie at odd offsets. The entry is 161 bytes long; the tests below patch files by these
  // offsets.
  const std::string expected = Int(0) + Int(2) + Int(0) + Int(0) + Int(1) +            // header, N
                               Int(30084) + Int((INT32)line->GetId()) +                 // kind, object
                               Int(60) + Int(100) + Int(220) + Int(160) +               // rectangle
                               Int(0) + Int(0) + Int(0) + Int(0) + Int(0) + Int(0) +    // drawn, base words
                               Int(7) + std::string(1, '\1') +                         // style, shown
                               Int(0) + Int(1) + Int(0) + Int(255) + Int(-1) + Int(-1) +  // pen, last point
                               Dbl(20240104) + Int(6) + Dbl(150) + Dbl(20240112) + Dbl(120) +  // dated points
                               Int(4) + name + Int(30084) + Int(0) + Int(0);            // step, name, kind, offsets
  EXPECT_EQ(expected, FileBytes(kFile));
  // Saving also writes the dates and the period into the live study, not just into the file.
  EXPECT_EQ(20240104, line->Anchors().date1);
  EXPECT_EQ(6, line->Anchors().period) << "the period is set on saving";
}

TEST_F(StudyFileTest, EveryToolComesBackAsItsClass) {
  const int kinds[] = {30084, 30085, 30095, 30096, 30097, 30098, 30099, 30100};
  BarFigure figure;
  for (int kind : kinds) {
    auto* study = static_cast<CDrawLineStudy*>(figure.CreateLineStudy(kind, CRect(60, 40, 160, 140)));
    ASSERT_NE(nullptr, study) << kind;
    study->SetKind(kind);
    figure.AddStudy(study);
  }
  // Index 4 is kind 30097 and index 5 is kind 30098. Both carry data of their own beyond the
  // common entry, which must come back too.
  static_cast<CDrawHalfArc*>(figure.GetStudyAt(4))->GetRatios()[6] = 0.25;
  static_cast<CDrawText*>(figure.GetStudyAt(5))->SetText("note");
  ASSERT_TRUE(figure.SerializeDrawLines(&view.stock, TRUE));
  BarFigure loaded;
  ASSERT_TRUE(loaded.SerializeDrawLines(&view.stock, FALSE));
  ASSERT_EQ((int)std::size(kinds), loaded.GetStudyCount());
  for (int i = 0; i < loaded.GetStudyCount(); ++i) {
    auto* a = static_cast<CDrawLineStudy*>(figure.GetStudyAt(i));
    auto* b = static_cast<CDrawLineStudy*>(loaded.GetStudyAt(i));
    EXPECT_EQ(kinds[i], b->GetKind());
    // Both pointers have the base type; typeid on the objects themselves gives the class really
    // created.
    EXPECT_EQ(typeid(*a), typeid(*b)) << kinds[i];
    EXPECT_EQ(&loaded, b->GetFigure());
    EXPECT_EQ(std::string(a->GetSection()), b->GetSection());
  }
  // Index 1 is kind 30085. The mask leaves its other style bits out of the comparison.
  EXPECT_EQ(STUDY_OPEN_LEFT | STUDY_OPEN_RIGHT, static_cast<CDrawLineStudy*>(loaded.GetStudyAt(1))->GetStyleBits() & (STUDY_OPEN_LEFT | STUDY_OPEN_RIGHT));
  EXPECT_EQ(0.25, static_cast<CDrawHalfArc*>(loaded.GetStudyAt(4))->GetRatios()[6]);
  EXPECT_STREQ("note", static_cast<CDrawText*>(loaded.GetStudyAt(5))->GetText());
}

TEST_F(StudyFileTest, StudiesKeepTheirPeriod) {
  BarFigure daily(21, 6);
  daily.AddStudy(daily.CreateLineStudy(30084, CRect(60, 100, 220, 160)));
  daily.GetStudyAt(0)->SetKind(30084);
  // The study gets its period, 6, from the figure when it is saved, so this must come before the
  // checks by period.
  ASSERT_TRUE(daily.SerializeDrawLines(&view.stock, TRUE));

  BarFigure weekly(21, 7);
  ASSERT_TRUE(weekly.SerializeDrawLines(&view.stock, FALSE));
  panestest::Canvas canvas(402, 200);
  weekly.DrawLineStudies(&canvas.cdc, 0);
  EXPECT_EQ(402 * 200, canvas.Count(0xFFFFFF)) << "a daily study is not drawn on the weekly chart";
  EXPECT_EQ(0, weekly.DeleteStudiesOfPeriod(7, &view));
  ASSERT_EQ(1, weekly.GetStudyCount()) << "delete-all on the weekly chart keeps it";
  // The canvas is still blank from the weekly chart, so any ink now comes from the daily one.
  daily.DrawLineStudies(&canvas.cdc, 0);
  EXPECT_LT(canvas.Count(0xFFFFFF), 402 * 200);
  EXPECT_EQ(1, daily.DeleteStudiesOfPeriod(6, &view));
  EXPECT_EQ(0, daily.GetStudyCount());
}

TEST_F(StudyFileTest, PointsOutsideTheSeriesComeBackInPlace) {
  BarFigure figure;
  auto* line = static_cast<CDrawLineStudy*>(figure.CreateLineStudy(30084, CRect(0, 0, 0, 0)));
  line->SetKind(30084);
  // With bars 0 to 20, the points lie 3 bars before the first and 4 bars after the last. A date
  // exists only for a real bar, so the file keeps the nearest bar's date and the distance from it.
  line->Anchors() = LineStudyAnchors{0, 0, 0, 0, -3, 150, 24, 120};
  figure.AddStudy(line);
  ASSERT_TRUE(figure.SerializeDrawLines(&view.stock, TRUE));
  EXPECT_EQ(20240102, line->Anchors().date1) << "the first bar's date";
  EXPECT_EQ(20240122, line->Anchors().date2) << "the last bar's date";
  panestest::Canvas canvas(402, 200);
  // Drawing works out the times again from dates and distances, so each figure below is drawn
  // before its times are checked.
  figure.DrawLineStudies(&canvas.cdc, 0);
  EXPECT_DOUBLE_EQ(-3, line->Anchors().time1);
  EXPECT_DOUBLE_EQ(24, line->Anchors().time2);

  BarFigure loaded;
  ASSERT_TRUE(loaded.SerializeDrawLines(&view.stock, FALSE));
  loaded.DrawLineStudies(&canvas.cdc, 0);
  EXPECT_DOUBLE_EQ(-3, loaded.GetStudyAt(0)->Anchors().time1);
  EXPECT_DOUBLE_EQ(24, loaded.GetStudyAt(0)->Anchors().time2);

  // Bars removed since: a date without its bar goes to the first bar after it, or the last.
  BarFigure thinned;
  thinned.bars.erase(thinned.bars.begin());
  ASSERT_TRUE(thinned.SerializeDrawLines(&view.stock, FALSE));
  thinned.DrawLineStudies(&canvas.cdc, 0);
  // Date 20240102 is gone, so the point falls back to the new first bar, index 0, and keeps its
  // distance of -3.
  EXPECT_DOUBLE_EQ(-3, thinned.GetStudyAt(0)->Anchors().time1);
  thinned.bars.resize(10);
  thinned.DrawLineStudies(&canvas.cdc, 0);
  // The stored last date lies after all ten remaining bars, so the point counts from bar 9 and
  // keeps its distance of 4.
  EXPECT_DOUBLE_EQ(9 + 4, thinned.GetStudyAt(0)->Anchors().time2);
}

TEST_F(StudyFileTest, OlderFilesMarkPointsOutsideAsOneBarPastTheLast) {
  BarFigure figure;
  auto* line = static_cast<CDrawLineStudy*>(figure.CreateLineStudy(30084, CRect(60, 100, 220, 160)));
  line->SetKind(30084);
  figure.AddStudy(line);
  ASSERT_TRUE(figure.SerializeDrawLines(&view.stock, TRUE));
  std::string bytes = FileBytes(kFile);
  // Bytes 4 to 7 hold the format number; 1 makes the reader treat the file as an older one.
  std::memcpy(&bytes[4], Int(1).data(), 4);
  const size_t entry = 20;
  // 4294967295 stands in place of a date for a point outside the series. With 21 bars it becomes
  // bar 21, while point 1 keeps a real date and returns to bar 2.
  std::memcpy(&bytes[entry + 97], Dbl(4294967295.0).data(), 8);  // time of point 2
  // In the current format these last eight bytes of an entry hold the two points' distances in
  // bars.
  std::memcpy(&bytes[entry + 153], Int(170).data(), 4);           // value bounds
  std::memcpy(&bytes[entry + 157], Int(110).data(), 4);
  Installation::Write(kFile, bytes);
  BarFigure loaded;
  ASSERT_TRUE(loaded.SerializeDrawLines(&view.stock, FALSE));
  panestest::Canvas canvas(402, 200);
  loaded.DrawLineStudies(&canvas.cdc, 0);
  EXPECT_DOUBLE_EQ(2, loaded.GetStudyAt(0)->Anchors().time1);
  EXPECT_DOUBLE_EQ(21, loaded.GetStudyAt(0)->Anchors().time2);
}

TEST_F(StudyFileTest, DamagedFilesAreKeptAsideWithTheStudiesReadBefore) {
  BarFigure figure;
  for (int i = 0; i < 2; ++i) {
    auto* line = static_cast<CDrawLineStudy*>(figure.CreateLineStudy(30084, CRect(60, 100 + 10 * i, 220, 160)));
    line->SetKind(30084);
    figure.AddStudy(line);
  }
  ASSERT_TRUE(figure.SerializeDrawLines(&view.stock, TRUE));
  const std::string good = FileBytes(kFile);
  const size_t second = 20 + 161;  // the second entry's kind
  // Guards the offsets used below: 20 + 2 * 161 = 342 bytes. If the entry layout changes, this
  // stops the test before it patches the wrong fields.
  ASSERT_EQ(second + 161, good.size());
  std::string unknown = good, damaged = good;
  std::memcpy(&unknown[second], Int(40000).data(), 4);
  // Offset 77 in an entry is the date of point 1.
  std::memcpy(&damaged[second + 77], Dbl(std::nan("")).data(), 8);
  struct Case {
    const char* name;
    std::string bytes;
    int studies;
  } cases[] = {
      {"cut inside the second entry", good.substr(0, second + 30), 1},
      {"cut inside the header", good.substr(0, 10), 0},
      {"an unknown kind ends reading", unknown, 1},
      {"a time that is no number", damaged, 1},
  };
  for (const Case& c : cases) {
    Installation::Write(kFile, c.bytes);
    BarFigure loaded;
    // A failed read still leaves the studies before the damage in the figure, so callers cannot
    // take FALSE to mean an empty list.
    EXPECT_FALSE(loaded.SerializeDrawLines(&view.stock, FALSE)) << c.name;
    EXPECT_EQ(c.studies, loaded.GetStudyCount()) << c.name;
    EXPECT_FALSE(FileExists(kFile)) << c.name;
    // The bytes are kept unchanged, and each case replaces the ".bad" file of the case before.
    EXPECT_EQ(c.bytes, FileBytes(std::string(kFile) + ".bad")) << c.name;
  }
  EXPECT_NE(std::string::npos, Installation::Read("Setting/runlog.dat").find("600000.dawline.bad"));
  // The last case has moved the file away. A missing file also gives FALSE, just as a damaged one
  // does.
  BarFigure none;
  EXPECT_FALSE(none.SerializeDrawLines(&view.stock, FALSE)) << "no file";
}

TEST_F(StudyFileTest, FailedWriteKeepsTheOldFile) {
  BarFigure figure;
  figure.AddStudy(figure.CreateLineStudy(30084, CRect(60, 100, 220, 160)));
  figure.GetStudyAt(0)->SetKind(30084);
  // The target cannot be replaced: a folder stands where the file goes.
  std::filesystem::create_directories(Installation::Path(kFile));
  EXPECT_EQ(0, ArchiveLineStudyFile(&figure, GetPathOfType(PATH_SAVE_DRAW) + "600000.dawline", 0));
  EXPECT_TRUE(std::filesystem::is_directory(Installation::Path(kFile)));
  // The folder must go before the good write below can put a file in its place.
  std::filesystem::remove(Installation::Path(kFile));
  for (const auto& entry : std::filesystem::directory_iterator(Installation::Path("SaveDrawInfo")))
    EXPECT_EQ(std::string::npos, entry.path().filename().string().find("qev")) << "no temporary file is left";
  // A good write replaces the old file whole.
  Installation::Write(kFile, std::string(1000, 'x'));
  ASSERT_TRUE(figure.SerializeDrawLines(&view.stock, TRUE));
  // Writing over the start of the old file would leave 1000 bytes; header and one entry make 181.
  EXPECT_EQ(20u + 161u, FileBytes(kFile).size());
}

TEST_F(StudyFileTest, SecuritiesOfOneCodeInTwoMarketsKeepTheirOwnFiles) {
  panestest::AddTradingMarket(0x1100, "600000", "A");
  panestest::AddTradingMarket(0x1200, "600000", "B");
  StockRecord* first = FindStockAny("600000", 0, FIND_BY_CODE | FIND_NO_DEFAULT);
  ASSERT_NE(nullptr, first);
  // The lookup may return either market's record, so the second record is built for whichever
  // market it did not return.
  const StockRecord other = panestest::Stock(first->m_Key.m_wMarketType == 0x1100 ? 0x1200 : 0x1100, "600000", "B");
  // The plain name has 14 characters. Taking 15 also shows the one before it, which must be the
  // folder separator, so a prefixed name fails.
  EXPECT_TRUE(CKPMinuteFigure::GetStudyFilePath(first).Right(15) == "600000.dawline" ||
              CKPMinuteFigure::GetStudyFilePath(first).Right(15) == "\\600000.dawline");
  CString expected;
  // The market type is added in hexadecimal, for example 600000_1200.dawline when the first record
  // is of market 0x1100.
  expected.Format("600000_%x.dawline", (UINT)other.m_Key.m_wMarketType);
  EXPECT_EQ(expected, CKPMinuteFigure::GetStudyFilePath(&other).Right(expected.GetLength()));
  // The markets are registered outside the fixture, so TearDown does not remove them and they
  // would stay for later tests.
  RemoveMarketInfo(0x1100);
  RemoveMarketInfo(0x1200);
}

}  // namespace
