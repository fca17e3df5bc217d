// Web archives and pages from bytes: the first byte picks a web archive (.mht) with its parts
// decoded, an address typed into the view and loaded when it needs no network (a file of the
// installation, a program resource, about:), or a page's bytes decoded by a charset named in
// the next bytes and laid out. A page's bytes after its first zero byte are what every style
// sheet and image of the page loads.
#include <cstdint>
#include <string>
#include <utility>

#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"
#include "platform/html/HtmlPage.h"
#include "platform/html/HtmlSource.h"

namespace {

// A page's surroundings that offer no style sheets or images.
class ResourceHost : public qhtml::PageHost {
 public:
  explicit ResourceHost(std::string resource) : m_resource(std::move(resource)) {}
  void OnPageTitle(const std::string&) override {}
  void OnPageCursor(bool) override {}
  bool LoadSubresource(const std::string&, std::string& bytes, bool) override {
    if (m_resource.empty()) return false;
    bytes = m_resource;
    return true;
  }

 private:
  std::string m_resource;
};

// An address typed into the view, normalised, and loaded at once when it is local.
void Navigate(const fuzz::Input& in) {
  fuzz::Home();
  fuzz::WriteFile("Html/page.htm", reinterpret_cast<const uint8_t*>("<p>x</p>"), 8);
  // A leading "~" stands for the installation folder, whose name changes from run to run.
  std::string typed(reinterpret_cast<const char*>(in.data), in.size);
  if (!typed.empty() && typed[0] == '~') typed = fuzz::Home() + typed.substr(1);
  qhtml::Fetch f;
  f.url = qhtml::NormaliseUrl(typed);
  qhtml::FilePathOf(f.url);
  qhtml::IsHttpUrl(f.url);
  if (qhtml::FetchLocal(f) && f.ok) qhtml::DecodeToUtf8(f);
  else qhtml::ErrorPage(f.url, f.status);
}

}  // namespace

QUELBO_FUZZ_TARGET(web_archive)(const uint8_t* data, size_t size) {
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
  if (kind & 4) {
    Navigate(in);
    return 0;
  }
  const size_t nameLength = std::min<size_t>(in.Byte() % 16, in.size);
  qhtml::Fetch page;
  page.ok = true;
  page.contentType = kind & 2 ? "text/html" : "text/plain";
  page.charset.assign(reinterpret_cast<const char*>(in.data), nameLength);
  page.body.assign(reinterpret_cast<const char*>(in.data) + nameLength, in.size - nameLength);
  std::string resource;
  if (const size_t zero = page.body.find('\0'); zero != std::string::npos) {
    resource = page.body.substr(zero + 1);
    page.body.resize(zero);
  }
  std::string used;
  const std::string utf8 = qhtml::DecodeToUtf8(page, &used);
  if (kind & 2) {
    fuzz::Home();
    ResourceHost host(resource);
    qhtml::Page laidOut(host, utf8, "http://host/a/b.htm", used, 100);
    laidOut.Layout(400, 300);
    laidOut.Text();
  }
  qhtml::PercentDecode(page.body);
  qhtml::ResolveUrl("http://host/a/b.htm", page.body);
  return 0;
}
