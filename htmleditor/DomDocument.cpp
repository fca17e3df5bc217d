/*
 * Wraps the browser component's document: Bind fetches the COM interfaces, and the other methods
 * work through them to load text, read it back, run commands, and edit the selection and style
 * sheet. Loading encodes the text as entities, feeds it through the in-memory stream at the end,
 * then starts the owner's refresh timer so that the clean-up can follow once the document is
 * ready. The clean-up walks the element tree, removes or dissolves what the tag lists do not keep,
 * and reports the tags. Selection methods start from SelectionRange, whose result is either a
 * control range or a text range and must be released. The base font size is cached, and both a new
 * Bind and a rule change reset it.
 */
#include "htmleditor/DomDocument.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "htmleditor/HtmlEditor.h"
#include "htmleditor/ComRef.h"
#include "htmleditor/DomTable.h"
#include "htmleditor/HtmlText.h"
#include "htmleditor/TagFilter.h"

namespace {

// Inline elements that the font-size commands look through to the block around them.
const char kInlineFormattingTags[] = "<A><B><U><I><EM><STRONG><NOBR>";

// Pixels of the legacy FONT sizes 1 to 7.
const int kFontSizePixels[] = {0, 10, 14, 16, 18, 24, 32, 48};

// Reads only the size written in the element's own style attribute, not the size in effect. Empty
// means no element, no style object or no inline size, and GetPixelFontSize then turns to the Size
// attribute.
CString ElementInlineFontSize(const CDomElement& element) {
  CString out;
  if (!element.m_pElement) return out;
  IHTMLStyle* style = nullptr;
  if (FAILED(element.m_pElement->get_style(&style)) || !style) return out;
  VARIANT v;
  if (SUCCEEDED(style->get_fontSize(&v))) out = VariantToText(v);
  VariantClear(&v);
  style->Release();
  return out;
}

// The variant owns the BSTR, so VariantClear frees it whether or not the style accepted the value.
BOOL SetElementInlineFontSize(const CDomElement& element, const CString& size) {
  if (!element.m_pElement) return FALSE;
  IHTMLStyle* style = nullptr;
  if (FAILED(element.m_pElement->get_style(&style)) || !style) return FALSE;
  VARIANT v;
  v.vt = VT_BSTR;
  v.bstrVal = AnsiToBstr(size);
  HRESULT hr = style->put_fontSize(v);
  VariantClear(&v);
  style->Release();
  return SUCCEEDED(hr);
}

}  // namespace

// Only the leading whole number counts, and the unit is searched for in the text after the first
// character. With integer arithmetic "12pt" gives 12 * 4 / 3 = 16, "10mm" gives 380 / 10 = 38 and
// "1in" gives 96. "16px" and a bare "16" match no unit and return the number itself.
int CssLengthToPixels(LPCSTR text) {
  if (!text) return 0;
  long n = atol(text);
  if (n == 0) return 0;
  const char* rest = *text ? text + 1 : text;
  if (strstr(rest, "pt")) return int(n * 4 / 3);
  if (strstr(rest, "mm")) return int(n * 38 / 10);
  if (strstr(rest, "cm")) return int(n * 38);
  if (strstr(rest, "pc")) return int(n * 16);
  if (strstr(rest, "in")) return int(n * 96);
  return int(n);
}

// CDomDocument

CDomDocument::~CDomDocument() { ReleaseAll(); }

// Drop nulls each pointer after releasing it, so this can run again on an unbound document, as it
// does in Bind and then in the destructor.
void CDomDocument::ReleaseAll() {
  domref::Drop(m_pDocument2);
  domref::Drop(m_pDocument3);
  domref::Drop(m_pPersist);
  domref::Drop(m_pCommandTarget);
  SetNode(nullptr);
}

// Stricter than the single methods need: each of them tests just the pointer it uses, so a partly
// bound document can still answer some calls.
BOOL CDomDocument::IsValid() const {
  return m_pDocument2 && m_pDocument3 && m_pPersist && m_pCommandTarget;
}

// The caller's reference keeps `document` alive while the old interfaces go, even if it is the
// document already bound. Each Query adds a reference of its own, which is why the caller's can be
// dropped at the end.
void CDomDocument::Bind(IDispatch* document, CHtmlEditor* owner) {
  m_pOwner = owner;
  ReleaseAll();
  if (document) {
    m_pDocument2 = domref::Query<IHTMLDocument2>(document, IID_IHTMLDocument2);
    m_pDocument3 = domref::Query<IHTMLDocument3>(document, IID_IHTMLDocument3);
    m_pPersist = domref::Query<IPersistStreamInit>(document, IID_IPersistStreamInit);
    m_pCommandTarget = domref::Query<IOleCommandTarget>(document, IID_IOleCommandTarget);
    if (IHTMLDOMNode* node = domref::Query<IHTMLDOMNode>(document, IID_IHTMLDOMNode)) {
      SetNode(node);
      node->Release();
    }
    document->Release();
  }
  // A size cached from the previous document must not answer for this one.
  m_nBaseFontPx = -1;
}

// The comparison ignores case; any other mode, such as "Off" or "Inherit", counts as not
// designing.
BOOL CDomDocument::IsDesignMode() const {
  if (!m_pDocument2) return FALSE;
  BSTR b = nullptr;
  if (FAILED(m_pDocument2->get_designMode(&b))) b = nullptr;
  BOOL on = BstrToAnsi(b).CompareNoCase("On") == 0;
  SysFreeString(b);
  return on;
}

DWORD CDomDocument::QueryStatus(UINT command) const {
  if (!m_pCommandTarget) return 0;
  OLECMD cmd{command, 0};
  if (FAILED(m_pCommandTarget->QueryStatus(&CGID_MSHTML, 1, &cmd, nullptr))) return 0;
  return cmd.cmdf;
}

// Returns the number of elements and hands the collection to the caller with a reference. A count
// of 0 can still come with a collection, so callers must release on a non-null pointer, not on the
// count.
long CDomDocument::GetElementsByTagName(LPCSTR tag, IHTMLElementCollection** collection) const {
  if (collection) *collection = nullptr;
  if (!m_pDocument3 || !collection) return 0;
  BSTR b = AnsiToBstr(tag);
  HRESULT hr = m_pDocument3->getElementsByTagName(b, collection);
  SysFreeString(b);
  if (FAILED(hr) || !*collection) {
    if (*collection) (*collection)->Release();
    *collection = nullptr;
    return 0;
  }
  long n = 0;
  if (FAILED((*collection)->get_length(&n))) n = 0;
  return n;
}

// The component's item() takes a name or index and a sub-index; the same number is passed for both
// to select by position. A null collection or a position without an element gives an empty
// wrapper. The wrapper holds its own reference, so the queried one is released here.
CDomElement CDomDocument::CollectionItem(IHTMLElementCollection* collection, long index) {
  if (!collection) return CDomElement();
  VARIANT name, at;
  name.vt = at.vt = VT_I4;
  name.lVal = at.lVal = index;
  IDispatch* disp = nullptr;
  if (FAILED(collection->item(name, at, &disp)) || !disp) return CDomElement();
  IHTMLElement* el = domref::Query<IHTMLElement>(disp, IID_IHTMLElement);
  disp->Release();
  CDomElement out(el);
  if (el) el->Release();
  return out;
}

namespace {
// The count can be ignored: CollectionItem copes with a null collection and with one that has no
// item 0.
CDomElement FirstOfTag(const CDomDocument& doc, LPCSTR tag) {
  IHTMLElementCollection* all = nullptr;
  doc.GetElementsByTagName(tag, &all);
  CDomElement out = CDomDocument::CollectionItem(all, 0);
  if (all) all->Release();
  return out;
}
}  // namespace

CDomElement CDomDocument::GetHtmlElement() const { return FirstOfTag(*this, "HTML"); }
CDomElement CDomDocument::GetHeadElement() const { return FirstOfTag(*this, "HEAD"); }

// `create` governs only a missing BODY. An existing empty one is given its paragraph even when
// `create` is FALSE, so this call can change the document.
CDomElement CDomDocument::GetBodyElement(BOOL create) {
  CDomElement body = FirstOfTag(*this, "BODY");
  if (body.IsValid()) {
    if (body.IsEmpty()) body.SetInnerHtml("<P></P>");
    return body;
  }
  if (!create) return CDomElement();
  body = GetHtmlElement().AppendNewChild("BODY");
  if (body.IsValid() && body.IsEmpty()) body.SetInnerHtml("<P></P>");
  return body;
}

CString CDomDocument::GetDocumentHtml() const { return EntityTextToAnsi(GetHtmlElement().GetOuterHtml()); }

BOOL CDomDocument::LoadHtml(LPCSTR html) {
  if (!m_pPersist) return FALSE;
  if (!html) html = "";
  int bytes = int(strlen(html));
  int chars = bytes ? MultiByteToWideChar(CP_ACP, 0, html, bytes, nullptr, 0) : 0;
  // The extra element keeps data() valid for an empty text, where no conversion takes place.
  std::vector<WCHAR> wide(size_t(chars > 0 ? chars : 0) + 1, 0);
  if (chars > 0) MultiByteToWideChar(CP_ACP, 0, html, bytes, wide.data(), chars);
  int count = chars > 0 ? chars : 0;
  // Eight bytes for each UTF-16 unit hold a decimal reference as long as "&#65535;", and one more
  // holds the terminator. Five units therefore get 41 bytes.
  std::vector<char> entities(size_t(count) * 8 + 1);
  int size = int(entities.size());
  EncodeEntities(wide.data(), count, entities.data(), size);

  // The stream lives on the stack and its AddRef and Release count nothing, so nobody may keep the
  // pointer beyond the Load call.
  CHtmlTextStream stream;
  stream.SetText(entities.data());
  HRESULT hr = m_pPersist->Load(&stream);
  // The new document is cleaned once it is ready, whether or not the load went well.
  if (m_pOwner) m_pOwner->StartRefreshTimer();
  return SUCCEEDED(hr);
}

// The range is a control range when objects such as images are selected and a text range
// otherwise. Callers query for one or the other to find out which they have.
IDispatch* CDomDocument::SelectionRange() const {
  if (!m_pDocument2) return nullptr;
  IHTMLSelectionObject* selection = nullptr;
  if (FAILED(m_pDocument2->get_selection(&selection)) || !selection) return nullptr;
  IDispatch* range = nullptr;
  if (FAILED(selection->createRange(&range))) range = nullptr;
  selection->Release();
  return range;
}

// For a control range the first control is the answer and `allowEmpty` plays no part. For a text
// range it is the element enclosing the whole range.
CDomElement CDomDocument::GetSelectedElement(BOOL allowEmpty) const {
  IDispatch* range = SelectionRange();
  if (!range) return CDomElement();
  CDomElement out;
  if (IHTMLControlRange* controls = domref::Query<IHTMLControlRange>(range, IID_IHTMLControlRange)) {
    IHTMLElement* el = nullptr;
    if (SUCCEEDED(controls->item(0, &el)) && el) {
      out = CDomElement(el);
      el->Release();
    }
    controls->Release();
  } else if (IHTMLTxtRange* text = domref::Query<IHTMLTxtRange>(range, IID_IHTMLTxtRange)) {
    IHTMLElement* parent = nullptr;
    if (SUCCEEDED(text->parentElement(&parent)) && parent) {
      out = CDomElement(parent);
      parent->Release();
    }
    // A caret is a text range with no text. The font-size methods pass TRUE so that they also work
    // at a caret.
    if (!allowEmpty) {
      BSTR b = nullptr;
      if (FAILED(text->get_text(&b))) b = nullptr;
      if (!b || SysStringLen(b) == 0) out = CDomElement();
      SysFreeString(b);
    }
    text->Release();
  }
  range->Release();
  return out;
}

// pasteHTML exists only on text ranges, so selected controls are removed from the document first
// and the paste goes to the selection left behind.
BOOL CDomDocument::PasteHtml(LPCSTR html) {
  IDispatch* range = SelectionRange();
  if (!range) return FALSE;
  if (IHTMLControlRange* controls = domref::Query<IHTMLControlRange>(range, IID_IHTMLControlRange)) {
    long n = 0;
    if (FAILED(controls->get_length(&n))) n = 0;
    for (long i = 0; i < n; ++i) {
      IHTMLElement* el = nullptr;
      if (SUCCEEDED(controls->item(i, &el)) && el) {
        CDomElement(el).RemoveNode();
        el->Release();
      }
    }
    controls->Release();
    range->Release();
    // The old range described the removed controls; the selection must be read again to obtain a
    // text range.
    range = SelectionRange();
    if (!range) return FALSE;
  }
  BOOL ok = FALSE;
  if (IHTMLTxtRange* text = domref::Query<IHTMLTxtRange>(range, IID_IHTMLTxtRange)) {
    BSTR b = AnsiToBstr(html ? html : "");
    ok = SUCCEEDED(text->pasteHTML(b));
    SysFreeString(b);
    text->Release();
  }
  range->Release();
  return ok;
}

// Consumes `value` on every path, failures included, so the caller must neither reuse nor clear
// its content. The pixel font size is handled here and accepts only VT_I4; other commands go to
// the component.
BOOL CDomDocument::ExecCommand(int command, VARIANT& value, BOOL defaultOption) {
  BOOL ok = FALSE;
  if (command == HTMLEDITOR_CMD_PIXELFONTSIZE) {
    ok = value.vt == VT_I4 ? SetPixelFontSize(UINT(value.lVal)) : FALSE;
  } else if (m_pCommandTarget) {
    DWORD option = defaultOption ? OLECMDEXECOPT_DODEFAULT : OLECMDEXECOPT_DONTPROMPTUSER;
    ok = SUCCEEDED(m_pCommandTarget->Exec(&CGID_MSHTML, DWORD(command), option, &value, nullptr));
  }
  VariantClear(&value);
  return ok;
}

// `result` must be an initialised variant, because the pixel-size branch clears it before writing.
// Other values come from Exec with no input argument and `result` as the output.
BOOL CDomDocument::QueryCommandValue(int command, VARIANT* result) {
  if (!result) return FALSE;
  if (command == HTMLEDITOR_CMD_PIXELFONTSIZE) {
    VariantClear(result);
    result->vt = VT_I4;
    result->lVal = GetPixelFontSize();
    return TRUE;
  }
  if (!m_pCommandTarget) return FALSE;
  return SUCCEEDED(m_pCommandTarget->Exec(&CGID_MSHTML, DWORD(command), OLECMDEXECOPT_DODEFAULT, nullptr, result));
}

BOOL CDomDocument::SetPixelFontSize(UINT pixels) {
  VARIANT seven;
  seven.vt = VT_BSTR;
  seven.bstrVal = AnsiToBstr("7");
  // The component can only size in its seven steps: mark the selection with the largest and
  // turn those marks into the pixel size.
  if (!ExecCommand(IDM_FONTSIZE, seven, TRUE)) return FALSE;
  // The search climbs out of inline elements so that the marks made above lie at or below the
  // start. FONT is not among the tags climbed through, so the start may itself be a mark;
  // ApplyPixelFontSize therefore treats its root as well as the descendants.
  CDomElement block = GetSelectedElement(TRUE).ClimbFormatting(kInlineFormattingTags);
  if (!block.IsValid()) return FALSE;
  CString size;
  size.Format("%upx", pixels);
  ApplyPixelFontSize(block, size);
  return TRUE;
}

// Only a FONT with a Size attribute is changed: 20 pixels turns Size 7 into the inline size
// "20px". A FONT that already carries a pixel size but no Size attribute is left as it is. Only
// attributes change, so the children can be visited in ascending order.
void CDomDocument::ApplyPixelFontSize(const CDomElement& element, const CString& size) {
  if (!element.IsValid()) return;
  if (element.GetTagName() == "FONT" && !element.GetAttribute("Size").IsEmpty()) {
    CDomElement font(element);
    font.RemoveAttribute("Size");
    SetElementInlineFontSize(font, size);
  }
  IHTMLElementCollection* children = nullptr;
  long n = element.GetChildCount(&children);
  for (long i = 0; i < n; ++i) ApplyPixelFontSize(CollectionItem(children, i), size);
  if (children) children->Release();
}

// Climbs from the selection through nested FONT elements. On each one the inline size wins over
// the Size attribute, so Size 5 without an inline size gives 24. A FONT with neither, for instance
// one that only sets a colour, passes the question to its parent; the first other block ends the
// search with the base size.
int CDomDocument::GetPixelFontSize() {
  CDomElement at = GetSelectedElement(TRUE);
  for (;;) {
    at = at.ClimbFormatting(kInlineFormattingTags);
    if (!at.IsValid() || at.GetTagName() != "FONT") return GetBaseFontSize();
    if (int px = CssLengthToPixels(ElementInlineFontSize(at))) return px;
    int step = atoi(at.GetAttribute("Size"));
    if (step >= 1 && step <= 7) return kFontSizePixels[step];
    at = at.GetParent();
  }
}

// Anything under 4 pixels counts as unknown, both in the cache and in the rule. A BODY rule of
// "12pt" gives 16, and a missing rule gives 0 and so the default of 16. The sheet is looked up
// without creating one, so asking for the size never alters the document.
int CDomDocument::GetBaseFontSize() {
  if (m_nBaseFontPx >= 4) return m_nBaseFontPx;
  int px = CssLengthToPixels(FindOwnStyleSheet().FindRule("BODY").GetProperty(CDomStyle::PROP_FONTSIZE));
  m_nBaseFontPx = px < 4 ? 16 : px;
  return m_nBaseFontPx;
}

// Works on text selections only; selected controls and an empty selection return FALSE and leave
// the document alone.
BOOL CDomDocument::WrapSelection(const CString& openingTag, const CString& closingTag) {
  IDispatch* range = SelectionRange();
  IHTMLTxtRange* text = domref::Query<IHTMLTxtRange>(range, IID_IHTMLTxtRange);
  if (range) range->Release();
  if (!text) return FALSE;
  BSTR b = nullptr;
  if (FAILED(text->get_htmlText(&b))) b = nullptr;
  CString html = BstrToAnsi(b);
  SysFreeString(b);
  BOOL ok = FALSE;
  if (!html.IsEmpty()) {
    // An outer DIV is stripped from the range's markup first, so that the new tags do not enclose
    // a block the user did not select.
    CString wrapped = openingTag + StripOuterTag(html, "Div") + closingTag;
    BSTR paste = AnsiToBstr(wrapped);
    ok = SUCCEEDED(text->pasteHTML(paste));
    SysFreeString(paste);
  }
  text->Release();
  return ok;
}

// Of several selected controls only the first is copied. The copy fails only when both the markup
// and the plain text are empty.
HRESULT CDomDocument::CopySelectionToClipboard() {
  IDispatch* range = SelectionRange();
  if (!range) return E_FAIL;
  CString html, plain;
  if (IHTMLControlRange* controls = domref::Query<IHTMLControlRange>(range, IID_IHTMLControlRange)) {
    IHTMLElement* el = nullptr;
    if (SUCCEEDED(controls->item(0, &el)) && el) {
      CDomElement item(el);
      el->Release();
      html = item.GetOuterHtml();
      // The plain text goes to the clipboard in the program's code page, not as entities.
      plain = EntityTextToAnsi(item.GetInnerText());
    }
    controls->Release();
  } else if (IHTMLTxtRange* text = domref::Query<IHTMLTxtRange>(range, IID_IHTMLTxtRange)) {
    BSTR b = nullptr;
    if (FAILED(text->get_htmlText(&b))) b = nullptr;
    html = BstrToEntityText(b);
    b = nullptr;
    if (FAILED(text->get_text(&b))) b = nullptr;
    plain = BstrToAnsi(b);
    SysFreeString(b);
    text->Release();
  }
  range->Release();
  if (html.IsEmpty() && plain.IsEmpty()) return E_FAIL;
  return CopyHtmlToClipboard(html, plain);
}

// Style sheets

CDomStyleSheet CDomDocument::FindOwnStyleSheet() const {
  IHTMLStyleSheetsCollection* sheets = nullptr;
  if (!m_pDocument2 || FAILED(m_pDocument2->get_styleSheets(&sheets)) || !sheets) return CDomStyleSheet();
  long n = 0;
  if (FAILED(sheets->get_length(&n))) n = 0;
  CDomStyleSheet own;
  for (long i = 0; i < n && !own.IsValid(); ++i) {
    VARIANT index, item;
    index.vt = VT_I4;
    index.lVal = i;
    // Starting from VT_EMPTY keeps the VariantClear below valid when item() fails; after a success
    // it releases the sheet's dispatch pointer.
    item.vt = VT_EMPTY;
    if (SUCCEEDED(sheets->item(&index, &item)) && item.vt == VT_DISPATCH && item.pdispVal) {
      if (IHTMLStyleSheet* sheet = domref::Query<IHTMLStyleSheet>(item.pdispVal, IID_IHTMLStyleSheet)) {
        BSTR href = nullptr;
        if (FAILED(sheet->get_href(&href))) href = nullptr;
        // A linked sheet is someone else's: the editor writes only into its own.
        if (!href || SysStringLen(href) == 0) own = CDomStyleSheet(sheet);
        SysFreeString(href);
        sheet->Release();
      }
    }
    VariantClear(&item);
  }
  sheets->Release();
  return own;
}

CDomStyleSheet CDomDocument::GetEditableStyleSheet() {
  // The first pass looks for a sheet and appends a STYLE element if there is none; the second
  // looks again, since the sheet interface is reached through the document's collection. Two
  // passes at most means that a STYLE which yields no sheet is not appended over and over.
  for (int pass = 1; pass <= 2; ++pass) {
    CDomStyleSheet own = FindOwnStyleSheet();
    if (own.IsValid()) return own;
    CDomElement head = GetHeadElement();
    if (!head.IsValid()) break;
    if (pass == 1) head.AppendNewChild("STYLE");
  }
  return CDomStyleSheet();
}

BOOL CDomDocument::SetRuleProperty(LPCSTR selector, int index, LPCSTR value) {
  // The selector may be BODY, whose font size feeds the cached base size.
  m_nBaseFontPx = -1;
  CDomStyleSheet sheet = GetEditableStyleSheet();
  return sheet.IsValid() ? sheet.SetRuleProperty(selector, index, value) : FALSE;
}

// The clean-up

void CDomDocument::RemoveUnsupportedTags() {
  GetBodyElement(TRUE);  // a blank body gets its empty paragraph first
  CString report;
  FilterElement(GetHtmlElement(), report);
  // Sent before the early return and before the message box, so the owner hears of the clean-up
  // even when nothing was reported and does not wait for the user to close the box.
  if (m_pOwner) m_pOwner->Notify(HTMLEDITOR_NOTIFY_CLEANED, FALSE);
  if (report.IsEmpty()) return;
  HWND owner = m_pOwner && m_pOwner->m_pParentWnd ? m_pOwner->m_pParentWnd->GetSafeHwnd() : nullptr;
  ::MessageBox(owner, "The following tags have been removed as the Editor does not support them:\n" + report,
               "Unsupported Tags", MB_ICONWARNING);
}

namespace {

// One element of the clean-up walk whose children are being cleaned.
struct FilterStep {
  CDomElement element;
  CString tag;
  // Holds one reference that copies of the step share without counting; the walk releases it once,
  // after popping the step.
  IHTMLElementCollection* children = nullptr;
  long next = 0;  // the child to clean next, counting down
};

}  // namespace

// The walk keeps its own stack: a document may nest deeper than the program's stack would
// allow for one call per level.
void CDomDocument::FilterElement(CDomElement root, CString& report) {
  std::vector<FilterStep> stack;
  // Runs before an element's children are seen. It either settles the element at once or strips
  // its attributes and pushes it, leaving the rest to `close`.
  auto open = [&](CDomElement element) {
    if (!element.IsValid()) return;
    CString tagName = element.GetTagName();
    if (tagName.IsEmpty()) return;
    CString tag = "<" + tagName + ">";
    if (IsTagInList(TAGLIST_REMOVED, tag)) {
      element.RemoveNode();
    } else if (tag == "<STYLE>") {
      // Style elements go without being reported to the user.
      element.RemoveNode();
      return;
    } else if (tag == "<META>") {
      // Only a META whose markup mentions REFRESH is removed; the upper-casing makes the search
      // independent of case. Neither outcome is reported.
      CString outer = element.GetOuterHtml();
      outer.MakeUpper();
      if (outer.Find("REFRESH", 1) > 0) element.RemoveNode();
      return;
    } else if (tag == "<TH>") {
      // A heading cell takes its whole table row with it, and the report names <TH>.
      CDomTableRow row(element.GetParent().m_pElement);
      if (row.IsValid()) row.RemoveNode();
    } else {
      if (!IsTagInList(TAGLIST_STYLE_KEPT, tag)) element.RemoveAttribute("Style");
      element.RemoveAttribute("className");
      RemoveScriptAttributes(element);
      FilterStep step;
      step.element = element;
      step.tag = tag;
      // Children go from the last: removing one leaves the indexes before it as they were.
      step.next = element.GetChildCount(&step.children) - 1;
      stack.push_back(step);
      return;
    }
    // Each tag is listed once. The brackets are part of the search, so "<B>" is not mistaken for
    // "<BR>". Names that begin with a slash, from stray closing tags, are left out.
    if (report.Find(tag) < 0 && tag[1] != '/') report += " " + tag;
  };
  // After the children: the element's own changes.
  auto close = [&](CDomElement& element, const CString& tag) {
    if (IsTagInList(TAGLIST_HEADINGS, tag)) {
      ConvertHeading(tag, element);
      return;
    }
    if (tag == "<P>") {
      NormaliseParagraph(element);
      return;
    }
    if (tag == "<TABLE>") {
      MakeBordersCollapsed(element);
      return;
    }
    if (IsTagInList(TAGLIST_INLINE, tag)) {
      if (element.IsEmpty()) element.RemoveNode();
      return;
    }
    if (IsTagInList(TAGLIST_KEPT, tag)) return;
    // Tags on none of the lists are dissolved and their content stays. That content was cleaned
    // before this point, and since the parent continues with lower indexes, it is not visited
    // again in its new place.
    element.RemoveTag();
    if (report.Find(tag) < 0 && tag[1] != '/') report += " " + tag;
  };
  open(root);
  while (!stack.empty()) {
    FilterStep& top = stack.back();
    if (top.next >= 0) {
      CDomElement child = CollectionItem(top.children, top.next--);
      open(child);  // may grow the stack: `top` is not used after this
      continue;
    }
    // Copied because pop_back destroys the entry that `top` refers to.
    FilterStep done = stack.back();
    stack.pop_back();
    if (done.children) done.children->Release();
    close(done.element, done.tag);
  }
}

// The component resolves an image's address against the document's URL; writing that result back
// as the source makes it absolute. An image without a resolved address keeps its source.
void CDomDocument::MakeImageSourcesAbsolute() {
  if (!m_pDocument2) return;
  BSTR url = nullptr;
  if (FAILED(m_pDocument2->get_URL(&url))) url = nullptr;
  bool blank = BstrToAnsi(url) == "about:blank";
  SysFreeString(url);
  if (blank) return;
  IHTMLElementCollection* images = nullptr;
  long n = GetElementsByTagName("IMG", &images);
  for (long i = 0; i < n; ++i) {
    CDomImage image(CollectionItem(images, i).m_pElement);
    CString href = image.GetHref();
    if (!href.IsEmpty()) image.SetSrc(href);
  }
  if (images) images->Release();
}

// CHtmlTextStream

CHtmlTextStream::~CHtmlTextStream() { delete[] m_pText; }

// The copy is made before the old buffer is freed, so `text` may point into the current one. Null
// becomes an empty text, and reading starts again from the beginning.
void CHtmlTextStream::SetText(LPCSTR text) {
  long n = text ? long(strlen(text)) : 0;
  char* copy = new char[size_t(n) + 1];
  if (n) memcpy(copy, text, size_t(n));
  copy[n] = 0;
  delete[] m_pText;
  m_pText = copy;
  m_nLength = n;
  m_nPosition = 0;
}

// Refuses every interface, so a reader has only the IStream pointer it was handed.
HRESULT CHtmlTextStream::QueryInterface(REFIID, void** object) {
  if (object) *object = nullptr;
  return E_NOINTERFACE;
}

// Hands out the text piece by piece: 10 bytes read 4 at a time come as 4, 4 and 2 with S_OK, then
// S_FALSE with a count of 0. A short last piece is thus still a success.
HRESULT CHtmlTextStream::Read(void* buffer, ULONG count, ULONG* read) {
  if (read) *read = 0;
  if (!buffer) return E_POINTER;
  // An empty read must not touch the caller's buffer: it may have no byte at all.
  if (count > 0) static_cast<char*>(buffer)[0] = 0;
  long remaining = m_nLength - m_nPosition;
  if (remaining <= 0) return S_FALSE;
  long n = long(count) < remaining ? long(count) : remaining;
  // A request for no bytes while text remains rewinds to the start.
  if (n <= 0) {
    m_nPosition = 0;
    return S_FALSE;
  }
  memcpy(buffer, m_pText + m_nPosition, size_t(n));
  if (read) *read = ULONG(n);
  m_nPosition += n;
  return S_OK;
}
