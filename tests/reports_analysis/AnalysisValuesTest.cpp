// The values of the analysis reports: kind-0 texts with units, the number each sorts by and
// the archive form of a security's values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/sys/files/Archive.h"
#include "platform/sys/files/MemFile.h"
#include "reports/quote/ReportCellValue.h"

namespace {

// Checks the value map of the analysis reports on its own, without a grid or window. Values go in
// through SetValue or SetNumberValue and come back as text, as a sort number, or through an
// archive held in memory. Units are stored as GBK bytes, so the UTF-8 literals here are converted
// before they are stored or compared.
std::string Gbk(const std::string& utf8) { return QUtf8ToGbk(utf8); }

TEST(AnalysisValues, NumbersTakeTheirUnitAndSortBackByIt) {
  struct Case {
    double value;
    const char* number;
    const char* unitUtf8;
    double sortValue;
  } cases[] = {
      {100000000.0, "1.00", "亿", 1e8},  {-1500.0, "-1.50", "千", -1500}, {999.99, "999.99", "", 999.99},
      {123456.0, "12.35", "万", 123500}, {0.0, "0.00", "", 0},             {-250000000.0, "-2.50", "亿", -2.5e8},
  };
  // The unit goes by magnitude, so -1500 becomes -1.50 with 千, while 999.99 stays just below the
  // first unit and has none.
  for (const Case& c : cases) {
    CReportValueMap map;
    SetNumberValue(&map, 11400, c.value);
    const ReportCellValue* p = map.Find(11400);
    ASSERT_TRUE(p);
    EXPECT_EQ(0, p->isText);
    EXPECT_STREQ(c.number, p->number) << c.value;
    EXPECT_EQ(Gbk(c.unitUtf8), std::string(p->unit)) << c.value;
    // The sort number is rebuilt from the shown text and unit, not from the original: 123456 is
    // shown as 12.35 with 万 and so sorts as 123500.
    EXPECT_DOUBLE_EQ(c.sortValue, ValueForSort(&map, 11400)) << c.value;
  }
}

TEST(AnalysisValues, TwoDecimalsAreWrittenAsTheCLibraryWritesThem) {
  // A fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937 r(5);
  // Chosen for rounding: 0.125 and 0.375 lie exactly halfway between two results, 2.675 has no
  // exact binary form, and -0.001 keeps its sign as -0.00.
  std::vector<double> values = {0, -0.001, 0.125, 0.375, 2.675, -1.005, 999.995, 1e12, -123456.789, 9.0e13};
  for (int i = 0; i < 20000; ++i) {
    // The exponent runs from -4 to 7. The remainder is made an int before 4 is taken off, as an
    // unsigned subtraction would wrap.
    const double scale = std::pow(10.0, double(int(r() % 12)) - 4);
    values.push_back((double(r()) / double(r.max()) - 0.5) * scale);
    values.push_back(double(int(r() % 2000000) - 1000000) / 1000.0);  // prices in thousandths
  }
  for (double v : values) {
    char expected[64], actual[64];
    std::snprintf(expected, sizeof expected, "%.2f", v);
    FormatTwoDecimals(v, actual);
    ASSERT_STREQ(expected, actual) << v;
  }
}

TEST(AnalysisValues, SortValuesOfTimesTextsMissingEntriesAndUnknownUnits) {
  CReportValueMap map;
  SetValue(&map, kTimeColumnId, "09:35", "", 0);
  SetValue(&map, 11401, "abc", "", 1);
  SetValue(&map, 11402, "3.5", "X", 0);
  SetValue(&map, 11403, "2", Gbk("万").c_str(), 0);
  SetNumberValue(&map, 11404, kReportMissingValue);
  // The colon is dropped and the digits read as one number, so 09:35 sorts as 935.
  EXPECT_DOUBLE_EQ(935, ValueForSort(&map, kTimeColumnId));
  EXPECT_DOUBLE_EQ(0, ValueForSort(&map, 11401));
  // An unknown unit makes the whole value 0; it does not fall back to the bare 3.5.
  EXPECT_DOUBLE_EQ(0, ValueForSort(&map, 11402)) << "an unknown unit";
  EXPECT_DOUBLE_EQ(20000, ValueForSort(&map, 11403));
  // The entry exists but its text is empty, unlike id 99 below, which has no entry.
  EXPECT_EQ("", std::string(map.Find(11404)->GetText())) << "a missing value shows nothing";
  EXPECT_DOUBLE_EQ(0, ValueForSort(&map, 99)) << "no entry";
  EXPECT_DOUBLE_EQ(0, ValueForSort(nullptr, 11401));
}

TEST(AnalysisValues, ArchiveRoundTripKeepsEveryFieldAndLongTexts) {
  CReportValueMap map;
  SetValue(&map, 11324, "+1.25", Gbk("亿").c_str(), 0);
  SetValue(&map, 11325, CString('x', 300), "", 1);    // 0xFF and a 16-bit length
  SetValue(&map, 11326, CString('y', 70000), "", 1);  // 0xFF 0xFFFF and a 32-bit length
  CMemFile file;
  {
    // The inner block ends the archive's life, which flushes its buffer into the file before the
    // file is rewound and read.
    CArchive ar(&file, CArchive::store);
    map.Serialize(ar);
  }
  file.SeekToBegin();
  CReportValueMap loaded;
  // An entry that is not in the file, to show that loading clears the map first.
  SetValue(&loaded, 1, "stale", "", 0);
  {
    CArchive ar(&file, CArchive::load);
    loaded.Serialize(ar);
  }
  ASSERT_EQ(3, loaded.GetCount()) << "loading replaces what was there";
  for (UINT id : {11324u, 11325u, 11326u}) {
    const ReportCellValue* a = map.Find(id);
    const ReportCellValue* b = loaded.Find(id);
    ASSERT_TRUE(b) << id;
    EXPECT_EQ(a->isText, b->isText);
    EXPECT_EQ(std::string(a->number), std::string(b->number));
    EXPECT_EQ(std::string(a->unit), std::string(b->unit));
  }
}

TEST(AnalysisValues, AnArchiveOutOfIdOrderLoadsInOrderWithARepeatedIdsLastValue) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    // Written by hand in the stored layout: a count, then for each entry the id, the text flag,
    // the number and the unit. Four entries go in with id 7 twice, and three come out.
    ar << DWORD(4);
    const struct {
      DWORD id;
      BYTE isText;
      const char *number, *unit;
    } entries[] = {{7, 0, "a", ""}, {3, 0, "b", ""}, {7, 1, "c", "u"}, {9, 0, "d", ""}};
    for (const auto& e : entries) ar << e.id << e.isText << CString(e.number) << CString(e.unit);
  }
  file.SeekToBegin();
  CReportValueMap loaded;
  {
    CArchive ar(&file, CArchive::load);
    loaded.Serialize(ar);
  }
  ASSERT_EQ(3, loaded.GetCount());
  const auto& entries = loaded.Entries();
  EXPECT_EQ(3u, entries[0].id);
  EXPECT_EQ(7u, entries[1].id);
  EXPECT_EQ(9u, entries[2].id);
  EXPECT_EQ(std::string("b"), std::string(entries[0].value.number));
  // The second entry for 7 wins as a whole: its text, unit and flag all replace those of the
  // first.
  EXPECT_EQ(std::string("c"), std::string(entries[1].value.number));
  EXPECT_EQ(std::string("u"), std::string(entries[1].value.unit));
  EXPECT_EQ(1, entries[1].value.isText);
}

TEST(AnalysisValues, ATruncatedArchiveThrowsAndKeepsWhatWasRead) {
  CReportValueMap map;
  SetValue(&map, 11324, "1.00", "", 0);
  SetValue(&map, 11325, "2.00", "", 0);
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    map.Serialize(ar);
  }
  const ULONGLONG nFull = file.GetLength();
  // The file ends with the text 2.00 and an empty unit of one length byte. Cutting three bytes
  // takes that byte and the last two characters, so the first entry is whole and the second is
  // not.
  file.SetLength(nFull - 3);
  file.SeekToBegin();
  // Declared outside the try block, so that it can still be examined after the exception.
  CReportValueMap loaded;
  bool bThrown = false;
  try {
    CArchive ar(&file, CArchive::load);
    loaded.Serialize(ar);
  } catch (CException* e) {
    // MFC exceptions are thrown as pointers, and the handler that ends them must call Delete.
    e->Delete();
    bThrown = true;
  }
  EXPECT_TRUE(bThrown);
  EXPECT_EQ(1, loaded.GetCount());
}

}  // namespace
