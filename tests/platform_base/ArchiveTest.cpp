/*
 * Pins down the byte format of CArchive and the failure causes it reports. Store runs a writing
 * callback over a memory file and returns the bytes; Load feeds bytes to a reading callback and
 * turns an archive exception into its cause. Expected bytes are written out by hand, and several
 * of the same literals are then read back, so both directions are held to one format. Object tests
 * use small serializable classes, one of which notes the schema number it was loaded with in
 * g_leafSchemaSeen; tests that check this number zero it first.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/platform.h"

typedef std::vector<BYTE> Bytes;

// The inner block matters: the archive buffers what it is given and flushes on destruction, so the
// file holds the full output only after that block ends. Measuring the length inside it could miss
// buffered bytes.
static Bytes Store(const std::function<void(CArchive&)>& write) {
  CMemFile f;
  {
    CArchive ar(&f, CArchive::store);
    write(ar);
  }
  f.SeekToBegin();
  Bytes out(static_cast<size_t>(f.GetLength()));
  f.Read(out.data(), static_cast<UINT>(out.size()));
  return out;
}

// Runs `read` over the bytes; returns the archive exception's cause, or -1 if none.
static int Load(const Bytes& bytes, const std::function<void(CArchive&)>& read) {
  CMemFile f;
  f.Write(bytes.data(), static_cast<UINT>(bytes.size()));
  f.SeekToBegin();
  CArchive ar(&f, CArchive::load);
  try {
    read(ar);
  } catch (CArchiveException* e) {
    // The exception is heap allocated and belongs to the catcher, so the cause is copied out
    // before Delete frees it. Exceptions of other types pass through to the test.
    const int cause = e->m_cause;
    e->Delete();
    return cause;
  }
  return -1;
}

// Joins fragments in order, so an expected stream can be written as one piece per field, mixing
// byte lists with Text.
static Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// Gives the characters alone, with no terminator or length, as names and string bodies stand in
// the stream.
static Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(CArchive, Scalars) {
  struct Case {
    const char* name;
    std::function<void(CArchive&)> write;
    Bytes want;
  };
  // Numbers are stored low byte first: (short)-2 is 0xFFFE and gives FE FF, and 1.0f is 0x3F800000
  // and gives 00 00 80 3F. A count up to 0xFFFE fits one WORD; 0xFFFF is the escape value, so the
  // count 0xFFFF itself is written as the escape followed by a DWORD. WriteString adds neither a
  // length nor a terminator.
  const Case cases[] = {
      {"BYTE", [](CArchive& ar) { ar << (BYTE)0xAB; }, {0xAB}},
      {"char", [](CArchive& ar) { ar << (char)-2; }, {0xFE}},
      {"bool", [](CArchive& ar) { ar << true << false; }, {1, 0}},
      {"WORD", [](CArchive& ar) { ar << (WORD)0x1234; }, {0x34, 0x12}},
      {"short", [](CArchive& ar) { ar << (short)-2; }, {0xFE, 0xFF}},
      {"DWORD", [](CArchive& ar) { ar << (DWORD)0x12345678; }, {0x78, 0x56, 0x34, 0x12}},
      {"LONG", [](CArchive& ar) { ar << (LONG)-1; }, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"int", [](CArchive& ar) { ar << 258; }, {2, 1, 0, 0}},
      {"LONGLONG", [](CArchive& ar) { ar << (LONGLONG)0x0102030405060708LL; }, {8, 7, 6, 5, 4, 3, 2, 1}},
      {"float", [](CArchive& ar) { ar << 1.0f; }, {0, 0, 0x80, 0x3F}},
      {"double", [](CArchive& ar) { ar << -2.0; }, {0, 0, 0, 0, 0, 0, 0, 0xC0}},
      {"count small", [](CArchive& ar) { ar.WriteCount(0xFFFE); }, {0xFE, 0xFF}},
      {"count big", [](CArchive& ar) { ar.WriteCount(0xFFFF); }, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0}},
      {"rect", [](CArchive& ar) { ar << CRect(1, 2, 3, -1); }, {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"WriteString", [](CArchive& ar) { ar.WriteString("ab\r\n"); }, {'a', 'b', '\r', '\n'}},
  };
  for (const auto& c : cases) EXPECT_EQ(Store(c.write), c.want) << c.name;

  LONGLONG ll = 0;
  double d = 0;
  WORD w = 0;
  DWORD_PTR count = 0;
  // Eight bytes go to the LONGLONG, eight to the double and two to the WORD. The count then starts
  // with the escape 0xFFFF, and its DWORD 0x00011170 is 70000.
  EXPECT_EQ(Load({8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0x34, 0x12, 0xFF, 0xFF, 0x70, 0x11, 1, 0},
                 [&](CArchive& ar) {
                   ar >> ll >> d >> w;
                   count = ar.ReadCount();
                 }),
            -1);
  EXPECT_EQ(ll, 0x0102030405060708LL);
  EXPECT_EQ(d, -2.0);
  EXPECT_EQ(w, 0x1234);
  EXPECT_EQ(count, 70000u);
  // Three bytes cannot fill a DWORD, so the read throws; dw stays unset and is not looked at. The
  // line after it shows that storing into a loading archive is refused too.
  DWORD dw;
  EXPECT_EQ(Load({1, 2, 3}, [&](CArchive& ar) { ar >> dw; }), CArchiveException::endOfFile);
  EXPECT_EQ(Load({}, [&](CArchive& ar) { ar << 1; }), CArchiveException::readOnly);
}

TEST(CArchive, StringLengthPrefixes) {
  struct Case {
    int length;
    Bytes prefix;
  };
  // A length below 255 takes one byte. From 255 on, 0xFF comes first and a WORD follows, so 65533
  // (0xFFFD) is FF FD FF. The long form is 0xFF, the WORD 0xFFFF and a DWORD, so 70000
  // (0x00011170) ends in 70 11 01 00.
  const Case cases[] = {
      {0, {0x00}},
      {254, {0xFE}},
      {255, {0xFF, 0xFF, 0x00}},
      {65533, {0xFF, 0xFD, 0xFF}},
      // 0xFFFE after 0xFF would mark UTF-16 text, so this length takes the long form.
      {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
      {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
  };
  for (const auto& c : cases) {
    std::string body(static_cast<size_t>(c.length), 'x');
    // Cycling through the alphabet makes a lost, repeated or shifted block show up in the
    // comparison, which a run of one letter would hide.
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
    const CString s(body);
    const Bytes want = Cat({c.prefix, Text(body)});
    EXPECT_EQ(Store([&](CArchive& ar) { ar << s; }), want) << c.length;
    // The old content proves that reading replaces the string, which matters most at length 0,
    // where no characters arrive to overwrite it.
    CString back("old");
    EXPECT_EQ(Load(want, [&](CArchive& ar) { ar >> back; }), -1) << c.length;
    EXPECT_EQ(back.str(), body) << c.length;
    // Dropping the last byte removes the final character, or at length 0 the prefix itself. Both
    // must end in endOfFile rather than a shortened string.
    Bytes cut(want.begin(), want.end() - 1);
    EXPECT_EQ(Load(cut, [&](CArchive& ar) { ar >> back; }), CArchiveException::endOfFile) << c.length;
  }

  CString s;
  // UTF-16 text: 0xFF, 0xFFFE, then the length in characters.
  EXPECT_EQ(Load({0xFF, 0xFE, 0xFF, 0x02, 'A', 0, 0x2D, 0x4E}, [&](CArchive& ar) { ar >> s; }), -1);
  EXPECT_STREQ(s, "A\xD6\xD0");
  // A corrupt huge length fails at the end of the data.
  EXPECT_EQ(Load({0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0x7F, 'a'}, [&](CArchive& ar) { ar >> s; }),
            CArchiveException::endOfFile);
}

TEST(CArchive, Lines) {
  CString a, b, c;
  // The start values are the opposite of what is expected, so each flag has to be set by its call.
  // The text gives two lines: "two" counts although no line end follows it, and the third call
  // finds nothing left and returns FALSE.
  BOOL ra = FALSE, rb = FALSE, rc = TRUE;
  EXPECT_EQ(Load(Text("one\r\ntwo"), [&](CArchive& ar) {
              ra = ar.ReadString(a);
              rb = ar.ReadString(b);
              rc = ar.ReadString(c);
            }),
            -1);
  EXPECT_TRUE(ra && rb);
  EXPECT_FALSE(rc);
  EXPECT_STREQ(a, "one");
  EXPECT_STREQ(b, "two");
  // The size passed includes the terminator, so four bytes take "abc" and the rest of the line
  // stays unread. Load's result is not checked here, but r would still be null after an exception
  // and fail the comparison.
  char buf[4];
  LPSTR r = nullptr;
  Load(Text("abcdef\n"), [&](CArchive& ar) { r = ar.ReadString(buf, sizeof buf); });
  EXPECT_STREQ(r, "abc");
}

namespace {

// A named node with one link, enough to build chains and shared references. Serialize must handle
// its fields in the same order both ways, since the stream carries no field names.
class CTestNode : public CObject {
  DECLARE_SERIAL(CTestNode)
 public:
  CString m_name;
  // The link is not owned. A loaded graph therefore has to be deleted object by object, and an
  // object reached by two paths just once.
  CObject* m_pNext = nullptr;
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      // Storing the pointer writes the next object in full the first time it is met, so its bytes
      // land inside this node's. Later references write an index instead.
      ar << m_name << m_pNext;
    } else {
      ar >> m_name >> m_pNext;
    }
  }
};

// Written as a side effect of loading a CTestLeaf. Without a reset, a value left by an earlier
// load could satisfy a later check.
UINT g_leafSchemaSeen = 0;
class CTestLeaf : public CObject {
  DECLARE_SERIAL(CTestLeaf)
 public:
  DWORD m_value = 0;
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << m_value;
    } else {
      // This is the number found in the stream, not the 2 the class is registered with: a stream
      // marked schema 1 gives 1 here.
      g_leafSchemaSeen = ar.GetObjectSchema();
      ar >> m_value;
    }
  }
};

// Has no Serialize of its own and so no data in these streams; it serves to test the class header
// alone.
class CTestFixed : public CObject {
  DECLARE_SERIAL(CTestFixed)
};

// The macro registers the class under its name, by which ReadObject finds it, along with its
// schema number. VERSIONABLE_SCHEMA lets CTestLeaf read streams with another number, while
// CTestFixed accepts 3 and rejects 4 with badSchema.
IMPLEMENT_SERIAL(CTestNode, CObject, 1)
IMPLEMENT_SERIAL(CTestLeaf, CObject, VERSIONABLE_SCHEMA | 2)
IMPLEMENT_SERIAL(CTestFixed, CObject, 3)

}  // namespace

TEST(CArchive, ObjectGraph) {
  // The objects live on the stack and the array merely points at them, so nothing has to be
  // deleted on the storing side.
  CTestNode a, b;
  CTestLeaf leaf1, leaf2;
  a.m_name = "a";
  b.m_name = "b";
  a.m_pNext = &b;
  b.m_pNext = &leaf1;
  leaf1.m_value = 0x11223344;
  leaf2.m_value = 0x88776655;
  CObArray arr;
  // These five entries need each kind of object tag: a new class, a known class with a new object,
  // an object already stored, and null.
  for (CObject* p : {(CObject*)&a, (CObject*)&b, (CObject*)&a, (CObject*)&leaf2, (CObject*)nullptr}) arr.Add(p);

  // Index 1 is the class CTestNode, 2 is a, 3 is b, 4 the class CTestLeaf, 5 leaf1, 6 leaf2.
  const Bytes want = Cat({
      {0x05, 0x00},                                      // count
      {0xFF, 0xFF, 0x01, 0x00, 0x09, 0x00}, Text("CTestNode"),  // new class, schema 1
      {0x01, 'a'},                                       // a.m_name
      {0x01, 0x80},                                      // a.m_pNext: class index 1, new object b
      {0x01, 'b'},                                       // b.m_name
      {0xFF, 0xFF, 0x02, 0x00, 0x09, 0x00}, Text("CTestLeaf"),  // b.m_pNext: new class, schema 2
      {0x44, 0x33, 0x22, 0x11},                          // leaf1
      {0x03, 0x00},                                      // b again
      {0x02, 0x00},                                      // a again
      {0x04, 0x80},                                      // class index 4, new object leaf2
      {0x55, 0x66, 0x77, 0x88},                          // leaf2
      {0x00, 0x00},                                      // null
  });
  EXPECT_EQ(Store([&](CArchive& ar) { arr.Serialize(ar); }), want);

  CObArray back;
  g_leafSchemaSeen = 0;
  ASSERT_EQ(Load(want, [&](CArchive& ar) { back.Serialize(ar); }), -1);
  ASSERT_EQ(back.GetSize(), 5);
  // DYNAMIC_DOWNCAST gives null for an object of another class, so the assertion below has to come
  // before these pointers are used.
  auto* ra = DYNAMIC_DOWNCAST(CTestNode, back[0]);
  auto* rb = DYNAMIC_DOWNCAST(CTestNode, back[1]);
  auto* rl = DYNAMIC_DOWNCAST(CTestLeaf, back[3]);
  ASSERT_TRUE(ra && rb && rl);
  // Compares addresses: a repeated index must give back the same object, not an equal copy.
  EXPECT_EQ(back[2], back[0]);
  EXPECT_EQ(back[4], nullptr);
  EXPECT_STREQ(ra->m_name, "a");
  EXPECT_EQ(ra->m_pNext, rb);
  auto* rl1 = DYNAMIC_DOWNCAST(CTestLeaf, rb->m_pNext);
  ASSERT_NE(rl1, nullptr);
  EXPECT_EQ(rl1->m_value, 0x11223344u);
  EXPECT_EQ(rl->m_value, 0x88776655u);
  EXPECT_EQ(g_leafSchemaSeen, 2u);
  // The array does not own its elements. Entries 0 and 2 are the same object, deleted once, and
  // rl1 can be reached only through rb, so it was fetched before rb goes.
  delete ra;
  delete rb;
  delete rl;
  delete rl1;
}

TEST(CArchive, BadObjectStreams) {
  // A complete header for a new CTestLeaf with schema 1, one below the registered 2. Four data
  // bytes after it make a full object.
  const Bytes leafClass = Cat({{0xFF, 0xFF, 0x01, 0x00, 0x09, 0x00}, Text("CTestLeaf")});
  struct Case {
    const char* name;
    Bytes bytes;
    const CRuntimeClass* requested;
    int cause;  // -1: read fine
  };
  // The tags follow the layout used in ObjectGraph. 0x0005 asks for object 5 and 0x8003 for class
  // 3, both from an empty table. A name of 64 characters is refused for its length. The requested
  // class is checked against the class in the stream, but null passes for any request.
  const Case cases[] = {
      {"older schema of a versionable class", Cat({leafClass, {1, 0, 0, 0}}), nullptr, -1},
      {"other schema of a fixed class", Cat({{0xFF, 0xFF, 0x04, 0x00, 0x0A, 0x00}, Text("CTestFixed")}), nullptr,
       CArchiveException::badSchema},
      {"unknown class", Cat({{0xFF, 0xFF, 0x01, 0x00, 0x05, 0x00}, Text("CNone")}), nullptr, CArchiveException::badClass},
      {"class name too long", Cat({{0xFF, 0xFF, 0x01, 0x00, 0x40, 0x00}, Bytes(64, 'x')}), nullptr,
       CArchiveException::badClass},
      {"object index never stored", {0x05, 0x00}, nullptr, CArchiveException::badIndex},
      {"class index never stored", {0x03, 0x80}, nullptr, CArchiveException::badIndex},
      {"wrong class asked for", Cat({leafClass, {1, 0, 0, 0}}), RUNTIME_CLASS(CTestNode), CArchiveException::badClass},
      {"truncated object", Cat({leafClass, {1, 0}}), nullptr, CArchiveException::endOfFile},
      {"null", {0x00, 0x00}, RUNTIME_CLASS(CTestNode), -1},
  };
  for (const auto& c : cases) {
    // If ReadObject throws, the assignment does not happen and p stays null, which delete accepts.
    CObject* p = nullptr;
    EXPECT_EQ(Load(c.bytes, [&](CArchive& ar) { p = ar.ReadObject(c.requested); }), c.cause) << c.name;
    delete p;
  }
  g_leafSchemaSeen = 0;
  // Reading through a typed pointer makes the class a part of the request, so no cast is needed
  // afterwards.
  CTestLeaf* leaf = nullptr;
  EXPECT_EQ(Load(Cat({leafClass, {1, 0, 0, 0}}), [&](CArchive& ar) { ar >> leaf; }), -1);
  EXPECT_EQ(g_leafSchemaSeen, 1u);
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(leaf->m_value, 1u);
  delete leaf;

  // SerializeClass writes the class once, then its index.
  EXPECT_EQ(Store([](CArchive& ar) {
              ar.SerializeClass(RUNTIME_CLASS(CTestFixed));
              ar.SerializeClass(RUNTIME_CLASS(CTestFixed));
            }),
            Cat({{0xFF, 0xFF, 0x03, 0x00, 0x0A, 0x00}, Text("CTestFixed"), {0x01, 0x80}}));
}

TEST(CArchive, Collections) {
  CStringArray sa;
  sa.Add("a");
  sa.Add("bc");
  CDWordArray dw;
  dw.Add(1);
  dw.Add(0x01020304);
  CWordArray wa;
  wa.Add(0xBEEF);
  CStringList sl;
  sl.AddTail("x");
  sl.AddTail("");
  CMapStringToString map;
  // The hash is h * 33 + c over the characters. "SH" gives 83 * 33 + 72 = 2811, and 2811 modulo 17
  // is 6; "A" gives 65, and 65 modulo 17 is 14. Maps are stored in bucket order, so "SH" comes
  // first.
  map["SH"] = "1";  // bucket 6
  map["A"] = "2";   // bucket 14
  CMap<WORD, WORD, CString, const CString&> wmap;
  wmap[0x20] = "w";
  struct Case {
    const char* name;
    CObject* obj;
    Bytes want;
  };
  // Each stream starts with the element count as a WORD. Strings carry their own length byte, so
  // the empty one in the list is a lone 0, and maps alternate key and value.
  const Case cases[] = {
      {"CStringArray", &sa, {2, 0, 1, 'a', 2, 'b', 'c'}},
      {"CDWordArray", &dw, {2, 0, 1, 0, 0, 0, 4, 3, 2, 1}},
      {"CWordArray", &wa, {1, 0, 0xEF, 0xBE}},
      {"CStringList", &sl, {2, 0, 1, 'x', 0}},
      {"CMapStringToString", &map, {2, 0, 2, 'S', 'H', 1, '1', 1, 'A', 1, '2'}},
      {"CMap template", &wmap, {1, 0, 0x20, 0, 1, 'w'}},
  };
  for (const auto& c : cases) EXPECT_EQ(Store([&](CArchive& ar) { c.obj->Serialize(ar); }), c.want) << c.name;

  CStringArray sa2;
  EXPECT_EQ(Load({2, 0, 1, 'a', 2, 'b', 'c'}, [&](CArchive& ar) { sa2.Serialize(ar); }), -1);
  ASSERT_EQ(sa2.GetSize(), 2);
  EXPECT_STREQ(sa2[1], "bc");
  CMapStringToString map2;
  EXPECT_EQ(Load({2, 0, 2, 'S', 'H', 1, '1', 1, 'A', 1, '2'}, [&](CArchive& ar) { map2.Serialize(ar); }), -1);
  CString v;
  EXPECT_TRUE(map2.Lookup("A", v));
  EXPECT_STREQ(v, "2");
  CStringList sl2;
  EXPECT_EQ(Load({2, 0, 1, 'x', 0}, [&](CArchive& ar) { sl2.Serialize(ar); }), -1);
  EXPECT_EQ(sl2.GetCount(), 2);
  CDWordArray dw2;
  // A count far beyond the data fails before anything is allocated for it.
  EXPECT_EQ(Load({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 1, 2}, [&](CArchive& ar) { dw2.Serialize(ar); }),
            CArchiveException::endOfFile);
  // Here the count is modest, but three elements need 12 bytes and only 4 follow.
  EXPECT_EQ(Load({3, 0, 1, 0, 0, 0}, [&](CArchive& ar) { dw2.Serialize(ar); }), CArchiveException::endOfFile);
}

TEST(CArchive, HostileCountsMarksAndNesting) {
  // A 64-bit count whose product with the element size wraps must not pass the size check.
  const Bytes wrapping = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0, 0, 0, 0, 0, 0, 0x40, 1, 2, 3, 4, 5};
  CDWordArray dw;
  EXPECT_EQ(Load(wrapping, [&](CArchive& ar) { dw.Serialize(ar); }), CArchiveException::endOfFile);
  EXPECT_EQ(dw.GetSize(), 0);
  // Read as strings, the 5 bytes hold one entry of length 1 and then a length of 3 with two bytes
  // behind it, so a list or map runs out of data as well.
  CStringList sl;
  EXPECT_EQ(Load(wrapping, [&](CArchive& ar) { sl.Serialize(ar); }), CArchiveException::endOfFile);
  CMapStringToString map;
  EXPECT_EQ(Load(wrapping, [&](CArchive& ar) { map.Serialize(ar); }), CArchiveException::endOfFile);

  // Any number of UTF-16 marks before a string's length reads without recursion.
  Bytes marks;
  // Each mark announces that a UTF-16 length follows, and what follows is another mark. One call
  // per mark would go 200000 deep.
  for (int i = 0; i < 200000; ++i) marks.insert(marks.end(), {0xFF, 0xFE, 0xFF});
  marks.push_back(1);
  marks.insert(marks.end(), {'A', 0});
  CString text;
  EXPECT_EQ(Load(marks, [&](CArchive& ar) { ar >> text; }), -1);
  EXPECT_STREQ(text, "A");

  // Lists nested in lists, 4 bytes a level, stop at a depth no real file reaches.
  Bytes nested = Cat({{0xFF, 0xFF, 0x00, 0x00, 0x07, 0x00}, Text("CObList"), {0x01, 0x00}});
  // Each step adds 0x8001, a new object of class 1, and a count of 1, so every list holds the next
  // one. Loading a list calls ReadObject again, which makes the stream's depth the depth of the
  // call stack. The cause is badIndex, not endOfFile, so the limit stops it before the data runs
  // out.
  for (int i = 0; i < 100000; ++i) nested.insert(nested.end(), {0x01, 0x80, 0x01, 0x00});
  CObject* p = nullptr;
  EXPECT_EQ(Load(nested, [&](CArchive& ar) { p = ar.ReadObject(nullptr); }), CArchiveException::badIndex);
  EXPECT_EQ(p, nullptr);
  // A shallow nesting still reads.
  Bytes shallow = Cat({{0xFF, 0xFF, 0x00, 0x00, 0x07, 0x00}, Text("CObList"), {0x01, 0x00}, {0x01, 0x80, 0x00, 0x00}});
  EXPECT_EQ(Load(shallow, [&](CArchive& ar) { p = ar.ReadObject(nullptr); }), -1);
  ASSERT_NE(p, nullptr);
  auto* outer = static_cast<CObList*>(p);
  ASSERT_EQ(outer->GetCount(), 1);
  // The list does not own its elements, so the inner list is deleted first, while the outer one
  // can still hand it out.
  delete outer->GetHead();
  delete p;
}

TEST(CArchive, FlushReturnsUnreadBytes) {
  CMemFile f;
  f.Write("abcdef", 6);
  f.SeekToBegin();
  // A loading archive reads ahead into its buffer, so after one extracted byte the file may
  // already stand further on. Flush moves it back by what was not consumed, leaving position 1 for
  // whoever reads the file next.
  CArchive ar(&f, CArchive::load);
  BYTE b;
  ar >> b;
  ar.Flush();
  EXPECT_EQ(f.GetPosition(), 1u);
}
