/*
 * Checks the array classes by editing small arrays and comparing their whole contents as text.
 * Each case of the editing table starts from 1,2,3, and the second test covers strings and the
 * arrays with fixed element types.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"

template <class A>
static std::string Dump(const A& a) {
  std::string s;
  // The comma goes before each element but the first, so an empty array gives an empty string.
  for (INT_PTR i = 0; i < a.GetSize(); ++i) s += (i ? "," : "") + std::to_string(a[i]);
  return s;
}

TEST(CArray, Editing) {
  struct Case {
    const char* name;
    void (*edit)(CArray<int, int>&);
    const char* want;
  };
  // In "add own element" the argument refers into the array's own storage, which may move while
  // growing, so the value must survive that. It leaves 43 elements, and removing 41 gives "1,1".
  const Case cases[] = {
      {"add", [](CArray<int, int>& a) { a.Add(4); }, "1,2,3,4"},
      {"insert middle", [](CArray<int, int>& a) { a.InsertAt(1, 9, 2); }, "1,9,9,2,3"},
      {"insert past end pads with zeros", [](CArray<int, int>& a) { a.InsertAt(5, 7); }, "1,2,3,0,0,7"},
      {"remove", [](CArray<int, int>& a) { a.RemoveAt(0, 2); }, "3"},
      {"remove past end", [](CArray<int, int>& a) { a.RemoveAt(1, 10); }, "1"},
      {"set at grow", [](CArray<int, int>& a) { a.SetAtGrow(4, 5); }, "1,2,3,0,5"},
      {"set size shrinks", [](CArray<int, int>& a) { a.SetSize(1); }, "1"},
      {"set size grows zeroed", [](CArray<int, int>& a) { a.SetSize(4, 10); }, "1,2,3,0"},
      {"append self", [](CArray<int, int>& a) { a.Append(a); }, "1,2,3,1,2,3"},
      {"add own element", [](CArray<int, int>& a) { for (int i = 0; i < 40; ++i) a.Add(a[0]); a.RemoveAt(0, 41); }, "1,1"},
      {"remove all", [](CArray<int, int>& a) { a.RemoveAll(); }, ""},
  };
  for (const auto& c : cases) {
    CArray<int, int> a;
    for (int v : {1, 2, 3}) a.Add(v);
    c.edit(a);
    EXPECT_EQ(Dump(a), c.want) << c.name;
  }
}

TEST(CArray, StringsAndNamedArrays) {
  CStringArray s;
  EXPECT_EQ(s.Add("a"), 0);
  s.Add(CString("b"));
  s.InsertAt(0, CString("z"));
  // Again adds from the array itself: z,a,b plus 100 copies makes 103, and the removal leaves
  // three.
  for (int i = 0; i < 100; ++i) s.Add(s[0]);
  s.RemoveAt(3, 100);
  ASSERT_EQ(s.GetSize(), 3);
  EXPECT_STREQ(s[0], "z");
  EXPECT_STREQ(s[2], "b");
  EXPECT_EQ(s.GetUpperBound(), 2);

  CStringArray t;
  t.Copy(s);
  // Inserts the whole of s at index 1, so z,a,b becomes z, then z,a,b, then a,b.
  t.InsertAt(1, &s);
  std::string joined;
  for (const CString& x : t) joined += x.GetString();
  EXPECT_EQ(joined, "zzabab");

  CDWordArray d;
  d.SetSize(3);
  EXPECT_EQ(Dump(d), "0,0,0");
  CByteArray b;
  b.Add(0xFF);
  EXPECT_EQ(b[0], 0xFF);
  CPtrArray p;
  p.Add(&d);
  EXPECT_EQ(p[0], &d);
  CObArray o;
  o.Add(&d);
  EXPECT_EQ(o.GetCount(), 1);
  CWordArray w;
  CUIntArray u;
  w.Add(1);
  u.Add(2);
  EXPECT_EQ(w[0] + u[0], 3u);
}
