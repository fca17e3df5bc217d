// Saved forms compared byte for byte with hand-made archives, and read back.
#include "EngineFixture.h"

#include "core/securities/DragData.h"
#include "formula/values/NumericValue.h"
#include "formula/batch/SelectResult.h"
#include "platform/sys/files/Archive.h"
#include "platform/sys/files/MemFile.h"

namespace {

using Bytes = std::vector<BYTE>;

template <class T>
Bytes Store(T& object) {
  // The archive buffers what it writes, so it is closed, and gone, before the file's length is
  // taken and its bytes are read back.
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    object.Serialize(ar);
    ar.Close();
  }
  const auto n = size_t(file.GetLength());
  Bytes out(n);
  file.SeekToBegin();
  file.Read(out.data(), UINT(n));
  return out;
}

// Takes the bytes by value because CMemFile wants a writable buffer and works on it in place; the
// copy lives until the load ends. A CArchiveException passes through to the caller.
template <class T>
void Load(T& object, Bytes bytes) {
  CMemFile file(bytes.data(), UINT(bytes.size()));
  CArchive ar(&file, CArchive::load);
  object.Serialize(ar);
}

// Little-endian pieces of a hand-made archive.
struct Maker {
  Bytes b;
  Maker& u8(int v) { b.push_back(BYTE(v)); return *this; }
  Maker& i16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
  // The parameter is 64 bits wide so that 0x80000000 can be given as it is; only the low 32 bits
  // are written, here 00 00 00 80.
  Maker& i32(int64_t v) { return i16(int(v & 0xFFFF)).i16(int((v >> 16) & 0xFFFF)); }
  Maker& f64(double v) {
    BYTE raw[8];
    std::memcpy(raw, &v, 8);
    b.insert(b.end(), raw, raw + 8);
    return *this;
  }
  // One length byte and the characters, with no terminator: "MA" becomes 02 4D 41. This form holds
  // only for short strings, as CArchive marks lengths from 255 up with an escape byte.
  Maker& str(const std::string& s) {
    u8(int(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  Maker& raw(const void* p, size_t n) {
    b.insert(b.end(), static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + n);
    return *this;
  }
};

// The archive of a formula MA with the single parameter N = 5. The version, source and flags vary
// by test, and everything else is fixed, so a difference in the bytes points to one of those.
Bytes FormulaBytes(int version, const std::string& source, int flags, int flags2) {
  Maker m;
  m.i32(version).u8(1).str("MA").str("").str(source).str("full").str("").str("").str("").i16(flags).i16(flags2);
  // After the parameter count come the name, value, second, third, note and fourth, the order that
  // ParameterSavedForm checks by itself.
  m.i32(16).i32(1).str("N").f64(5).f64(0).f64(0).str("").f64(0);
  return m.b;
}

TEST_F(EngineTest, FormulaSavedForm) {
  CExpression f;
  f.type = FormulaTech;
  f.name = "MA";
  f.fullName = "full";
  f.source = "A:=1";
  // Saving normalizes: the name "n" is expected back as "N", and the source "A:=1" gains its
  // closing semicolon.
  f.AddParam("n", new CNumericValue(5));
  const Bytes saved = Store(f);
  EXPECT_EQ(FormulaBytes(2, "A:=1;", 0, 64), saved);

  CExpression loaded;
  Load(loaded, saved);
  EXPECT_STREQ("A:=1;", loaded.source);
  EXPECT_EQ(5.0, loaded.GetParamTable()->Lookup("N")->GetValue(nullptr));
  EXPECT_EQ(saved, Store(loaded)) << "saving again stores the same bytes";
  ASSERT_EQ(0, loaded.Compile());

  CExpression old;
  // The 7 and 9 stand in the archive but must not come through: version 1 loads with flags 0 and
  // 64, the values a new formula is saved with above.
  Load(old, FormulaBytes(1, "A:=1;", 7, 9));
  EXPECT_EQ(0, old.flags) << "a version-1 archive";
  EXPECT_EQ(64, old.flags2);

  // A3 BB is the full-width semicolon in GBK. Had the load or the save missed it as an ending, an
  // ASCII semicolon would follow it and the bytes would differ.
  Bytes wide = FormulaBytes(2, "A:1\xA3\xBB", 0, 64);
  CExpression fullWidth;
  Load(fullWidth, wide);
  EXPECT_EQ(wide, Store(fullWidth)) << "a full-width semicolon ends the source too";
}

TEST_F(EngineTest, BadFormulaArchivesThrow) {
  const Bytes good = FormulaBytes(2, "A:=1;", 0, 64);
  // The first cut keeps 4 + 1 + 3 + 1 + 6 + 5 = 20 bytes and so ends right after "full"; the
  // second stops inside the last double. The others are a version the loader does not know and an
  // empty archive.
  const Bytes cases[] = {Bytes(good.begin(), good.begin() + 20), Bytes(good.begin(), good.end() - 3),
                         FormulaBytes(7, "A:=1;", 0, 64), Bytes()};
  for (const Bytes& bytes : cases) {
    CExpression f;
    bool thrown = false;
    try {
      Load(f, bytes);
    } catch (CArchiveException* e) {
      thrown = true;
      // MFC throws exceptions by pointer, and whoever catches one has to release it with Delete.
      e->Delete();
    }
    EXPECT_TRUE(thrown) << bytes.size();
  }
}

TEST_F(EngineTest, NumbersBeyondIntAndNamelessParameters) {
  // A saved parameter far beyond int and one without a name: the first shows saturated, the
  // second is dropped without being kept anywhere.
  Maker m;
  m.i32(2).u8(1).str("MA").str("").str("A:=1;").str("full").str("").str("").str("").i16(0).i16(64);
  m.i32(16).i32(2).str("N").f64(1e300).f64(0).f64(0).str("").f64(0);
  // The nameless parameter is complete, so the loader has to read past all its fields even though
  // it drops it.
  m.str("").f64(7).f64(0).f64(0).str("").f64(0);
  CExpression f;
  Load(f, m.b);
  ASSERT_EQ(1, f.GetParamTable()->GetCount());
  EXPECT_STREQ("2147483647", CExpression::ParamValuesText(&f));

  // Constants and periods beyond int evaluate without undefined conversions.
  UseBars({10, 11, 12, 13});
  // These need only compile and calculate; no values are compared.
  for (const char* text : {"99999999999;", "A:MA(C,99999999999);", "A:REF(C,-99999999999);", "A:C*99999999999;"}) {
    CExpression g;
    g.type = FormulaTech;
    ASSERT_EQ(0, Compile(g, text)) << text;
    lines.Calculate(&g, &source);
  }
  CExpression ma;
  ma.type = FormulaTech;
  ASSERT_EQ(0, Compile(ma, "A:MA(C,99999999999);"));
  // Four bars can never fill a window of 99999999999, so every bar is missing. A period that
  // wrapped round to a small number would give values here.
  for (double v : Line(ma, "A")) EXPECT_EQ(kMissing, v);
}

TEST_F(EngineTest, ParameterSavedForm) {
  CNumericValue never;
  EXPECT_EQ(Maker().f64(0).f64(0).f64(0).str("").f64(0).b, Store(never));
  CNumericValue v;
  v.SetValue(1.5);
  v.SetSecond(2);
  v.SetThird(3);
  v.SetFourth(4);
  v.SetNote("n");
  // The note lies between the third and fourth numbers. All the values differ, so two swapped
  // fields would show.
  const Bytes bytes = Maker().f64(1.5).f64(2).f64(3).str("n").f64(4).b;
  EXPECT_EQ(bytes, Store(v));
  CNumericValue back;
  Load(back, bytes);
  EXPECT_EQ(4.0, back.GetFourth());
  EXPECT_STREQ("n", back.GetNote());
}

TEST_F(EngineTest, ValueSavedForms) {
  CExpValue empty;
  // A single 0 byte means no formula follows. A formula with StyleNotSaved is stored the same way,
  // so a reader cannot tell it from an empty value.
  EXPECT_EQ(Bytes{0}, Store(empty));
  auto* hidden = new CExpression();
  hidden->name = "X";
  hidden->SetStyle(CExpression::StyleNotSaved);
  CExpValue notSaved(hidden);
  EXPECT_EQ(Bytes{0}, Store(notSaved));

  auto* formula = new CExpression();
  formula->type = FormulaTech;
  formula->name = "MA";
  formula->fullName = "full";
  formula->source = "A:=1;";
  formula->AddParam("N", new CNumericValue(5));
  CExpValue value(formula);
  // The tag 1 comes first, then exactly the bytes the formula has when stored alone.
  Bytes want{1};
  const Bytes body = FormulaBytes(2, "A:=1;", 0, 64);
  want.insert(want.end(), body.begin(), body.end());
  const Bytes saved = Store(value);
  EXPECT_EQ(want, saved);
  CMemFile file(const_cast<BYTE*>(saved.data()), UINT(saved.size()));
  CArchive ar(&file, CArchive::load);
  // LoadTagged reads the tag itself and returns an object that the caller must delete.
  std::unique_ptr<CExpValue> loaded(CExpValue::LoadTagged(ar));
  ASSERT_NE(nullptr, loaded);
  EXPECT_STREQ("1MA", loaded->GetName());
}

TEST(ArchiveTest, SelectionConditions) {
  CSelectResult one;
  one.title = "T";
  auto group = std::make_unique<SelectCondGroup>();
  group->name = "G";
  group->rangeStart = 1;
  group->rangeEnd = 2;
  group->extra = 3;
  group->value = 4;
  group->allMustHold = 1;
  // Only the item's name is set, so the rest of its bytes below are the defaults of a new item.
  group->items.push_back(std::make_unique<SelectParamItem>());
  group->items.back()->name = "F";
  one.groups.push_back(std::move(group));
  Maker m;
  m.str("T").i32(1).str("G").i16(1).i16(2).i16(3).i32(4).u8(1).i32(1);
  m.str("F").i32(0x80000000LL).i16(64).str("").u8(255).str("").str("");
  EXPECT_EQ(m.b, Store(one));

  // Two groups of three items, one of them with an unset type, survive a round trip.
  CSelectResult two;
  two.title = "two";
  for (int g = 0; g < 2; ++g) {
    auto grp = std::make_unique<SelectCondGroup>();
    grp->name.Format("g%d", g);
    for (int i = 0; i < 3; ++i) {
      auto item = std::make_unique<SelectParamItem>();
      item->name.Format("F%d", i);
      item->formulaType = i == 1 ? SelectParamItem::UnsetType : 1;
      // Periods run 5, 6, 7 within each group, so the third item is expected to come back with 7.
      item->period = WORD(i + 5);
      item->op = BYTE(i);
      item->left = "1.5";
      grp->items.push_back(std::move(item));
    }
    two.groups.push_back(std::move(grp));
  }
  const Bytes saved = Store(two);
  CSelectResult back;
  Load(back, saved);
  ASSERT_EQ(2u, back.groups.size());
  EXPECT_EQ(SelectParamItem::UnsetType, back.groups[1]->items[1]->formulaType);
  EXPECT_EQ(7, back.groups[0]->items[2]->period);
  EXPECT_EQ(saved, Store(back));

  // A truncated archive keeps the groups read so far.
  CSelectResult partial;
  bool thrown = false;
  try {
    // Five bytes less cuts into the last item of the second group. That group still counts, so it
    // must join the list before its items are read.
    Load(partial, Bytes(saved.begin(), saved.end() - 5));
  } catch (CArchiveException* e) {
    thrown = true;
    e->Delete();
  }
  EXPECT_TRUE(thrown);
  EXPECT_EQ(2u, partial.groups.size());
}

TEST(ArchiveTest, PageParams) {
  PageParams page;
  page.Clear();
  page.type = 5;
  page.stock.Set(0x1101, "600000");
  page.SetName("K");
  for (int i = 0; i < 12; ++i) page.tail[i] = short(i + 1);
  Maker m;
  m.i32(5).i32(0).i16(0x1101).str("600000");
  // The name fills a fixed 32 bytes padded with zeros and has no length byte, unlike the stock
  // code before it.
  char name[32] = {'K'};
  m.raw(name, 32);
  for (int i = 0; i < 12; ++i) m.i16(i + 1);
  EXPECT_EQ(m.b, Store(page));

  PageParams loaded;
  loaded.Clear();
  // 99 is not among the stored 1 to 12, so it shows whether a load touched the tail.
  for (short& v : loaded.tail) v = 99;
  PageFormatVersion = 0;
  Load(loaded, m.b);
  EXPECT_EQ(99, loaded.tail[0]) << "version 0: the tail keeps its value";
  EXPECT_STREQ("600000", StockCodeText(loaded.stock));
  EXPECT_EQ(0x1101, loaded.stock.m_wMarketType);
  // The same bytes now load with their tail: the global decides this, not anything in the archive.
  PageFormatVersion = 1;
  Load(loaded, m.b);
  EXPECT_EQ(12, loaded.tail[11]);
  // The global outlives the test, so it is set back for tests that load pages later in the same
  // process.
  PageFormatVersion = 0;
}

}  // namespace
