// Web archives and pages from bytes: the first byte picks a web archive (.mht) with its parts
// decoded, or a page's bytes decoded by a charset named in the next bytes and laid out.
#include <cstdint>
#include <string>

#include "fuzz/FuzzUtil.h"
#include "platform/html/HtmlPage.h"
#include "platform/html/HtmlSource.h"

namespace {

// A page's surroundings that offer no style sheets or images.
class NoHost : public qhtml::PageHost {
 public:
  void OnPageTitle(const std::string&) override {}
  void OnPageCursor(bool) override {}
  bool LoadSubresource(const std::string&, std::string&, bool) override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in{data, size};
  const uint8_t kind = in.Byte();
  if (kind & 1) {
    qhtml::Archive archive;
    if (qhtml::ParseArchive(std::string(reinterpret_cast<const char*>(in.data), in.size), archive))
      for (const auto& part : archive.parts) {
        qhtml::DecodeToUtf8(part.second);
        qhtml::ResolveUrl(archive.pageUrl, part.first);
      }
    return 0;
  }
  const size_t nameLength = std::min<size_t>(in.Byte() % 16, in.size);
  qhtml::Fetch page;
  page.ok = true;
  page.contentType = kind & 2 ? "text/html" : "text/plain";
  page.charset.assign(reinterpret_cast<const char*>(in.data), nameLength);
  page.body.assign(reinterpret_cast<const char*>(in.data) + nameLength, in.size - nameLength);
  std::string used;
  const std::string utf8 = qhtml::DecodeToUtf8(page, &used);
  if (kind & 2) {
    fuzz::Home();
    NoHost host;
    qhtml::Page laidOut(host, utf8, "http://host/a/b.htm", used, 100);
    laidOut.Layout(400, 300);
    laidOut.Text();
  }
  qhtml::PercentDecode(page.body);
  qhtml::ResolveUrl("http://host/a/b.htm", page.body);
  return 0;
}
