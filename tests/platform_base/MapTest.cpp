/*
 * Checks maps and lists, above all the order in which maps hand out their entries, which also
 * decides the order in which they are serialized. Keys walks a map from start to end, and tests
 * compare the result with orders derived from hash, table size and insertion order. Further tests
 * cover lookup, removal, resizing the table, and editing lists through positions.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"

// K and V do not occur in the parameters, so callers must name all three types. GetNextAssoc moves
// pos on and sets it to null after the last entry, which ends the loop; an empty map starts with
// null.
template <class M, class K, class V>
static std::vector<K> Keys(const M& m) {
  std::vector<K> keys;
  K k{};
  V v{};
  for (POSITION pos = m.GetStartPosition(); pos;) {
    m.GetNextAssoc(pos, k, v);
    keys.push_back(k);
  }
  return keys;
}

// Expected orders were worked out by hand from the class library's hashing: the bucket of
// an integer is (DWORD)key >> 4 modulo the table size; newest entry first in a bucket.
TEST(CMap, IntegerKeyOrder) {
  struct Case {
    const char* name;
    UINT buckets;  // 0: default
    std::vector<int> inserted;
    std::vector<int> want;
  };
  // With 17 buckets, 1 and 272 (272 >> 4 is 17) fall in bucket 0; 16, 17 and 288 in bucket 1; 32
  // in bucket 2. Newest first gives 272, 1, 288, 17, 16, 32. The key -1 shifts to 0x0FFFFFFF and
  // lands in bucket 15, behind the others.
  const Case cases[] = {
      {"default 17 buckets", 0, {1, 16, 17, 32, 272, 288}, {272, 1, 288, 17, 16, 32}},
      {"negative keys hash as 32-bit", 0, {-1, 1, 32}, {1, 32, -1}},
      {"7 buckets", 7, {1, 16, 17, 32, 112, 128}, {112, 1, 128, 17, 16, 32}},
      {"set twice keeps place", 0, {16, 17, 16}, {17, 16}},
  };
  for (const auto& c : cases) {
    CMap<int, int, int, int> m;
    if (c.buckets) m.InitHashTable(c.buckets);
    for (int k : c.inserted) m[k] = k * 2;
    // The extra parentheses keep the macro from splitting its arguments at the commas of the
    // template list.
    EXPECT_EQ((Keys<decltype(m), int, int>(m)), c.want) << c.name;
    EXPECT_EQ(m.GetCount(), (INT_PTR)c.want.size()) << c.name;
  }

  CMap<int, int, int, int> m;
  // All three keys share bucket 1, so their order shows nothing but the order of insertion.
  for (int k : {16, 17, 288}) m.SetAt(k, k);
  EXPECT_TRUE(m.RemoveKey(17));
  EXPECT_FALSE(m.RemoveKey(17));
  m.SetAt(17, 0);  // back at the head of its bucket
  EXPECT_EQ((Keys<decltype(m), int, int>(m)), (std::vector<int>{17, 288, 16}));
  int v = -1;
  EXPECT_TRUE(m.Lookup(288, v));
  EXPECT_EQ(v, 288);
  EXPECT_FALSE(m.Lookup(5, v));

  CMapWordToPtr w;
  for (WORD k : {1, 16, 17, 32, 272, 288}) w.SetAt(k, nullptr);
  EXPECT_EQ((Keys<CMapWordToPtr, WORD, void*>(w)), (std::vector<WORD>{272, 1, 288, 17, 16, 32}));
}

TEST(CMap, PointerKeyOrder) {
  auto P = [](uintptr_t v) { return reinterpret_cast<void*>(v); };
  CMapPtrToPtr m;
  // The keys are made-up addresses that are not dereferenced. Shifted by 4, 0x110 gives 17 and
  // bucket 0, 0x10 and 0x120 share bucket 1, and 0x20 takes bucket 2.
  for (uintptr_t k : {0x10, 0x120, 0x20, 0x110}) m.SetAt(P(k), P(k));
  EXPECT_EQ((Keys<CMapPtrToPtr, void*, void*>(m)), (std::vector<void*>{P(0x110), P(0x120), P(0x10), P(0x20)}));
  CMapPtrToWord pw;
  for (uintptr_t k : {0x10, 0x120}) pw[P(k)] = 1;
  EXPECT_EQ((Keys<CMapPtrToWord, void*, WORD>(pw)), (std::vector<void*>{P(0x120), P(0x10)}));
}

// String keys hash with h = h * 33 + c, each byte a signed char: GBK bytes count negative,
// which puts "\xD6\xD0" in bucket 12 of 17 (as unsigned bytes it would be 11).
TEST(CMap, StringKeyOrder) {
  // For the pair D6 D0 the signed bytes are -42 and -48: -42 * 33 - 48 is -1434, which as a 32-bit
  // unsigned number is 4294965862, and that modulo 17 is 12.
  const std::vector<std::string> inserted = {"600000", "\xD6\xD0", "600001", "SH", "600012",
                                             "\xD6\xD0\xCE\xC4", "600008", "A", "600011"};
  struct Case {
    UINT buckets;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {17, {"600008", "\xD6\xD0\xCE\xC4", "SH", "600011", "600000", "600012", "600001", "\xD6\xD0", "A"}},
      {7, {"A", "600011", "600012", "SH", "600000", "600008", "600001", "\xD6\xD0", "\xD6\xD0\xCE\xC4"}},
  };
  for (const auto& c : cases) {
    CMapStringToString m;
    CMapStringToPtr p;
    CMapStringToOb o;
    m.InitHashTable(c.buckets);
    p.InitHashTable(c.buckets);
    // FALSE puts off allocating the table until it is needed, which must not change the order.
    o.InitHashTable(c.buckets, FALSE);
    for (const auto& k : inserted) {
      // Each value repeats its key behind a "v", so the walk over pairs below can tell if a key
      // comes with another entry's value.
      m.SetAt(k.c_str(), ("v" + k).c_str());
      p.SetAt(k.c_str(), nullptr);
      o.SetAt(k.c_str(), nullptr);
    }
    std::vector<std::string> got, gotPtr, gotOb;
    for (const CString& k : Keys<CMapStringToString, CString, CString>(m)) got.push_back(k.GetString());
    for (const CString& k : Keys<CMapStringToPtr, CString, void*>(p)) gotPtr.push_back(k.GetString());
    for (const CString& k : Keys<CMapStringToOb, CString, CObject*>(o)) gotOb.push_back(k.GetString());
    EXPECT_EQ(got, c.want) << c.buckets;
    EXPECT_EQ(gotPtr, c.want) << c.buckets;
    EXPECT_EQ(gotOb, c.want) << c.buckets;

    std::vector<std::string> viaPairs;
    for (const auto* pair = m.PGetFirstAssoc(); pair; pair = m.PGetNextAssoc(pair)) {
      viaPairs.push_back(pair->key.GetString());
      EXPECT_EQ(pair->value, "v" + std::string(pair->key.GetString()));
    }
    EXPECT_EQ(viaPairs, c.want);
  }

  CMapStringToString m;
  m["SH"] = "x";
  CString v;
  EXPECT_TRUE(m.Lookup("SH", v));
  EXPECT_STREQ(v, "x");
  EXPECT_FALSE(m.Lookup("sh", v));
  EXPECT_EQ(m.GetHashTableSize(), 17u);
}

TEST(CMap, RehashKeepsEntries) {
  CMap<CString, LPCSTR, int, int> m;
  for (int i = 0; i < 50; ++i) {
    CString k;
    k.Format("%06d", i);
    m[k] = i;
  }
  // The bucket depends on the table size, so entries already in the map have to be put into new
  // buckets, or lookups would search the wrong ones.
  m.InitHashTable(101);
  EXPECT_EQ(m.GetCount(), 50);
  int v = 0;
  EXPECT_TRUE(m.Lookup("000049", v));
  EXPECT_EQ(v, 49);
  size_t seen = Keys<decltype(m), CString, int>(m).size();
  EXPECT_EQ(seen, 50u);
  m.RemoveAll();
  EXPECT_TRUE(m.IsEmpty());
  EXPECT_EQ(m.GetStartPosition(), nullptr);
}

TEST(CList, Editing) {
  CStringList l;
  // The positions kept in b and d must stay valid while elements are added around them.
  POSITION b = l.AddTail("b");
  l.AddHead("a");
  POSITION d = l.AddTail(CString("d"));
  l.InsertBefore(d, "c");
  l.InsertAfter(d, "e");
  // With no position, InsertBefore adds at the head.
  l.InsertBefore(nullptr, "0");
  auto dump = [&] {
    std::string s;
    for (POSITION pos = l.GetHeadPosition(); pos;) s += l.GetNext(pos).GetString();
    return s;
  };
  EXPECT_EQ(dump(), "0abcde");
  EXPECT_EQ(l.Find("c"), l.FindIndex(3));
  // The search begins after the given position, so the element at b does not find itself.
  EXPECT_EQ(l.Find("b", b), nullptr);
  EXPECT_EQ(l.FindIndex(6), nullptr);
  // The position b is dead from here on and is not used again.
  l.RemoveAt(b);
  EXPECT_STREQ(l.RemoveHead(), "0");
  EXPECT_STREQ(l.RemoveTail(), "e");
  EXPECT_EQ(dump(), "acd");
  EXPECT_STREQ(l.GetHead(), "a");
  EXPECT_STREQ(l.GetTail(), "d");
  l.SetAt(l.GetTailPosition(), "z");
  std::string back;
  for (POSITION pos = l.GetTailPosition(); pos;) back += l.GetPrev(pos).GetString();
  EXPECT_EQ(back, "zca");
  EXPECT_EQ(l.GetCount(), 3);

  CPtrList p;
  int x = 0;
  p.AddTail(&x);
  CPtrList q;
  // The cast picks the overload that adds one pointer. Passing &p instead selects the one that
  // adds the elements of another list, so q ends up as &x, null, &x.
  q.AddTail((void*)nullptr);
  q.AddHead(&p);
  q.AddTail(&p);
  EXPECT_EQ(q.GetCount(), 3);
  EXPECT_EQ(q.GetHead(), &x);
  EXPECT_EQ(q.Find((void*)nullptr), q.FindIndex(1));
  q.RemoveAll();
  EXPECT_TRUE(q.IsEmpty());
  CObList o;
  EXPECT_EQ(o.GetHeadPosition(), nullptr);
}
