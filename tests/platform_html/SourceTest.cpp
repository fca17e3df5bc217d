// Addresses as the browser reads them: relative links against the page, what callers type,
// and the file behind a file: address.
#include <gtest/gtest.h>

#include "platform/html/HtmlSource.h"

namespace {

TEST(HtmlSource, ResolvesLinksAgainstThePage) {
  struct Case {
    const char* base;
    const char* ref;
    const char* want;
  } cases[] = {
      {"http://h/a/b/c.htm", "d.htm", "http://h/a/b/d.htm"},
      {"http://h/a/b/c.htm", "../d.htm?x=1", "http://h/a/d.htm?x=1"},
      {"http://h/a/b/c.htm", "/d.htm", "http://h/d.htm"},
      {"http://h/a/b/c.htm?q=1", "?p=2", "http://h/a/b/c.htm?p=2"},
      {"http://h/a/b/c.htm?q=1#top", "#end", "http://h/a/b/c.htm?q=1#end"},
      {"http://h/a/c.htm", "//other/x.htm", "http://other/x.htm"},
      {"http://h", "x.htm", "http://h/x.htm"},
      {"http://h/a/c.htm", "../../../x.htm", "http://h/x.htm"},
      {"file:///tmp/a/c.htm", "img/p.gif", "file:///tmp/a/img/p.gif"},
      {"http://h/a/c.htm", "https://s/y", "https://s/y"},
      {"http://h/a/c.htm", "javascript:void(0)", "javascript:void(0)"},
      {"http://h/a/c.htm", "", "http://h/a/c.htm"},
  };
  for (const auto& c : cases) EXPECT_EQ(qhtml::ResolveUrl(c.base, c.ref), c.want) << c.base << " + " << c.ref;
}

TEST(HtmlSource, TurnsWhatCallersWriteIntoAddresses) {
  struct Case {
    const char* in;
    const char* url;   // what NormaliseUrl gives
    const char* file;  // FilePathOf of that, "" when it is not a file
  } cases[] = {
      {"http://h/x.htm", "http://h/x.htm", ""},
      {" www.example.invalid/x ", "http://www.example.invalid/x", ""},
      {"about:blank", "about:blank", ""},
      {"res://prog/10045", "res://prog/10045", ""},
      {"/tmp/x y#100%.htm", "file:///tmp/x%20y%23100%25.htm", "/tmp/x y#100%.htm"},
      {"file:///C:/a/b.htm", "file:///C:/a/b.htm", "C:/a/b.htm"},
      {"mailto:a@b", "mailto:a@b", ""},
  };
  for (const auto& c : cases) {
    std::string url = qhtml::NormaliseUrl(c.in);
    EXPECT_EQ(url, c.url) << c.in;
    // The path is taken from the address just made, so this checks the way back: the space, "#"
    // and "%" became %20, %23 and %25 and must turn into the same characters again. An unescaped
    // "#" would begin a fragment.
    EXPECT_EQ(qhtml::FilePathOf(url), c.file) << c.in;
  }
}

TEST(HtmlSource, EncodesFormValuesByteByByte) {
  // The two last bytes are one GBK character. Each byte gets its own escape and nothing is
  // converted to UTF-8 first.
  EXPECT_EQ(qhtml::FormEncode("a b&c=d\xD6\xD0"), "a+b%26c%3Dd%D6%D0");
  EXPECT_EQ(qhtml::PercentDecode("a%20b%zz%4"), "a b%zz%4");  // broken escapes stay as they are
}

}  // namespace
