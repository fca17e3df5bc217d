// HTML handed to the editing component: the first byte picks a document loaded as the editor
// loads an info item, cleaned of what the editor does not keep and written back as it saves,
// or a fragment pasted into a small document's body. The rest is the HTML (UTF-8). The
// clean-up's warning box is answered at once.
#include <cstdint>
#include <string>

#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"
#include "fuzz/FuzzWindows.h"
#include "htmleditor/DomDocument.h"
#include "platform/html/HtmlDom.h"
#include "platform/html/HtmlEdit.h"
#include "platform/platform.h"

QUELBO_FUZZ_TARGET(html_document)(const uint8_t* data, size_t size) {
  static const bool answering = (fuzz::Home(), fuzz::AnswerModalDialogs(), true);
  (void)answering;
  fuzz::Input in{data, size};
  const uint8_t kind = in.Byte();
  const std::string html(reinterpret_cast<const char*>(in.data), in.size);
  qhtml::EditDocument* edit = qhtml::EditDocument::Create();
  IHTMLDocument2* document = edit->Document();
  document->AddRef();
  CDomDocument doc;
  doc.Bind(document, nullptr);
  if (kind & 1) {
    edit->LoadUtf8("<html><body><p>before</p><p>after</p></body></html>", "about:blank");
    CDomElement body = doc.GetBodyElement(TRUE);
    body.InsertHtml(html.c_str(), (kind & 2) != 0, TRUE);
  } else {
    edit->LoadUtf8(html, "http://host.invalid/info/item.htm");
    doc.RemoveUnsupportedTags();
    doc.MakeImageSourcesAbsolute();
  }
  doc.GetDocumentHtml();
  qhtml::dom::InnerText(*edit->Root());
  doc.Bind(nullptr, nullptr);
  edit->Release();
  return 0;
}
