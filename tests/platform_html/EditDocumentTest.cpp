// The HTML editing component's document: parsing and writing, the element, table, style and
// style-sheet interfaces, the selection with its ranges, the commands and undo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/html/HtmlEdit.h"

namespace {

using qhtml::EditDocument;
using qhtml::EditPoint;
using qhtml::dom::Node;
using qhtml::dom::NodeP;

std::u16string U(const std::string& utf8) { return qhtml::dom::FromUtf8(utf8); }
std::string S(const std::u16string& s) { return qhtml::dom::ToUtf8(s); }

// Takes a BSTR's text and frees it.
std::string Take(BSTR b) {
  // A null BSTR gives an empty string. The length comes from the BSTR's own count rather than from
  // a search for a zero, so text after an embedded zero is kept.
  std::string s = b ? S(std::u16string(reinterpret_cast<const char16_t*>(b), SysStringLen(b))) : std::string();
  SysFreeString(b);
  return s;
}
// The caller owns the result: it is freed with SysFreeString, or by VariantClear once it has been
// put into a VARIANT.
BSTR B(const std::string& utf8) {
  std::u16string u = U(utf8);
  return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(u.data()), UINT(u.size()));
}

// A document loaded from a text, with helpers to reach its elements.
struct EditDoc {
  EditDocument* d = EditDocument::Create();
  // Not released by the helper, unlike d, so it must not be used after the destructor has let go
  // of the document.
  IHTMLDocument2* doc = d->Document();
  // Design mode is switched on first because the formatting commands answer OLECMDERR_E_DISABLED
  // without it. The constructor that takes markup delegates here, so its load happens in design
  // mode too.
  EditDoc() { Design(true); }
  explicit EditDoc(const std::string& html) : EditDoc() { Load(html); }
  ~EditDoc() { d->Release(); }
  void Load(const std::string& html) { d->LoadUtf8(html, "about:blank"); }
  void Design(bool on) {
    BSTR v = B(on ? "On" : "Off");
    doc->put_designMode(v);
    SysFreeString(v);
  }
  Node* Body() { return qhtml::dom::Body(d->Root()); }
  std::string BodyHtml() { return S(qhtml::dom::InnerHtml(*Body())); }
  // Gives the i-th element with this tag, counted from zero, or null when there are fewer. The
  // pointer carries no reference of its own; it lasts as long as the tree holds the node.
  Node* Find(const std::string& tag, size_t i = 0) {
    std::vector<NodeP> all;
    qhtml::dom::Collect(d->Root(), tag, all);
    return i < all.size() ? all[i].get() : nullptr;
  }
  // Reaches the element through the COM interfaces, as a caller of the component would, where Find
  // goes straight to the nodes. The caller must release the result, which is null when the
  // collection has no item i.
  IHTMLElement* El(const std::string& tag, size_t i = 0) {
    IHTMLDocument3* d3 = nullptr;
    doc->QueryInterface(IID_IHTMLDocument3, reinterpret_cast<void**>(&d3));
    IHTMLElementCollection* c = nullptr;
    BSTR t = B(tag);
    d3->getElementsByTagName(t, &c);
    SysFreeString(t);
    d3->Release();
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = LONG(i);
    IDispatch* disp = nullptr;
    c->item(v, v, &disp);
    c->Release();
    IHTMLElement* el = nullptr;
    if (disp) {
      disp->QueryInterface(IID_IHTMLElement, reinterpret_cast<void**>(&el));
      disp->Release();
    }
    return el;
  }
  // The place of `within` in the first text below a `tag` element that holds it.
  EditPoint At(const std::string& tag, const std::string& within, int extra = 0) {
    std::vector<NodeP> all;
    qhtml::dom::Collect(d->Root(), tag, all);
    for (const NodeP& el : all)
      for (Node* n = el.get(); n; n = qhtml::dom::NextInOrder(n, el.get()))
        if (n->IsText()) {
          size_t at = S(n->text).find(within);
          // The search runs on UTF-8 bytes but an EditPoint counts UTF-16 units, so the text
          // before the match is converted back and measured. For "x" in "中x" the match is at byte
          // 3, the prefix is one unit, and the offset becomes 1.
          if (at != std::string::npos) return {n->Self(), int(U(S(n->text).substr(0, at)).size()) + extra};
        }
    // No text matched: the point has no node, so a misspelt search shows up as a selection that
    // goes nowhere.
    return {};
  }
  // Both ends are put into the same text node, so the text must not run across an element
  // boundary.
  void SelectText(const std::string& tag, const std::string& text) {
    EditPoint a = At(tag, text);
    EditPoint b = a;
    b.offset += int(U(text).size());
    d->Select(a, b);
  }
  // `in` carries a value for the command and `out` receives its current one; either may be null.
  // The prompt is turned off so that a command such as IDM_HYPERLINK works from the value given.
  HRESULT Exec(DWORD cmd, VARIANT* in = nullptr, VARIANT* out = nullptr) {
    IOleCommandTarget* t = nullptr;
    doc->QueryInterface(IID_IOleCommandTarget, reinterpret_cast<void**>(&t));
    HRESULT hr = t->Exec(&CGID_MSHTML, cmd, OLECMDEXECOPT_DONTPROMPTUSER, in, out);
    t->Release();
    return hr;
  }
  HRESULT ExecText(DWORD cmd, const std::string& value) {
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = B(value);
    HRESULT hr = Exec(cmd, &v);
    // The variant owns the string made by B, so this frees it once the command has returned.
    VariantClear(&v);
    return hr;
  }
  DWORD Status(DWORD cmd) {
    IOleCommandTarget* t = nullptr;
    doc->QueryInterface(IID_IOleCommandTarget, reinterpret_cast<void**>(&t));
    // The flags start at zero, so what comes back is what QueryStatus has set.
    OLECMD c{cmd, 0};
    t->QueryStatus(&CGID_MSHTML, 1, &c, nullptr);
    t->Release();
    return c.cmdf;
  }
  // Makes a range from the selection as it is now. Callers ask it for IHTMLTxtRange or
  // IHTMLControlRange to learn which kind it is, and release it themselves.
  IDispatch* Range() {
    IHTMLSelectionObject* sel = nullptr;
    doc->get_selection(&sel);
    IDispatch* r = nullptr;
    sel->createRange(&r);
    sel->Release();
    return r;
  }
};

TEST(BstrVariant, CountedStringsAndTaggedValues) {
  BSTR b = SysAllocStringA("\xD6\xD0x");  // 中x in GBK
  ASSERT_NE(b, nullptr);
  // The three bytes become two units: the first two bytes are one GBK character.
  EXPECT_EQ(SysStringLen(b), 2u);
  EXPECT_EQ(b[0], 0x4E2D);
  EXPECT_EQ(std::string(BstrToString(b)), "\xD6\xD0x");
  VARIANT a, c;
  a.vt = VT_BSTR;
  a.bstrVal = b;
  ASSERT_EQ(VariantCopy(&c, &a), S_OK);
  EXPECT_NE(c.bstrVal, a.bstrVal);  // a copy of its own
  EXPECT_EQ(SysStringLen(c.bstrVal), 2u);
  // Frees b as well, since the variant took it over above; a SysFreeString(b) after this would
  // free it twice. The copy in c has to be cleared on its own.
  VariantClear(&a);
  VariantClear(&c);
  EXPECT_EQ(c.vt, VT_EMPTY);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  // With no source text the call still gives a string of the asked length. The count is 3, and
  // z[3] is the terminator that lies outside the count.
  BSTR z = SysAllocStringLen(nullptr, 3);
  EXPECT_EQ(SysStringLen(z), 3u);
  EXPECT_EQ(z[3], 0);
  SysFreeString(z);
}

// Each case goes in through the parser and comes out through the writer. Tag names come out in
// upper case, a missing TBODY is added, and character references become characters, except where
// markup needs them escaped. Quotes are dropped where a value can do without: colspan=2 and
// #FF0000 stand bare, while "+1", "100%" and values with spaces are quoted.
TEST(EditDocument, ParsesAndWritesMarkupAsCallersExpect) {
  struct Case {
    const char* in;
    const char* body;
  } cases[] = {
      {"<table border=1 cellpadding=3><tr><td>x</td></tr></table>",
       "<TABLE border=1 cellpadding=3><TBODY><TR><TD>x</TD></TR></TBODY></TABLE>"},
      {"<p style=\"color: red\" align=center>a&amp;b&lt;c&gt;d&nbsp;e</p>",
       "<P style=\"color: red\" align=center>a&amp;b&lt;c&gt;d&nbsp;e</P>"},
      {"<p>&#x4E2D;&#25991;\xE6\x96\x87</p>", "<P>\xE4\xB8\xAD\xE6\x96\x87\xE6\x96\x87</P>"},
      {"<table><tr><td colspan=2 rowspan=\"2\">a</td></tr><tr><td>b</td></tr></table>",
       "<TABLE><TBODY><TR><TD colspan=2 rowspan=2>a</TD></TR><TR><TD>b</TD></TR></TBODY></TABLE>"},
      {"<font color=#FF0000 face='Times New Roman' size=+1>f</font><hr width=100%><br><!--c-->",
       "<FONT color=#FF0000 face=\"Times New Roman\" size=\"+1\">f</FONT><HR width=\"100%\"><BR><!--c-->"},
      {"<p title='say \"hi\" & go'>q</p>", "<P title=\"say &quot;hi&quot; &amp; go\">q</P>"},
      {"<custom-tag data-x=1>t</custom-tag>", "<CUSTOM-TAG data-x=1>t</CUSTOM-TAG>"},
  };
  for (const Case& c : cases) {
    EditDoc e(c.in);
    EXPECT_EQ(e.BodyHtml(), c.body) << c.in;
  }
  // The whole document always has its three parts.
  EditDoc e("text");
  EXPECT_EQ(e.d->HtmlUtf8(), "<HTML><HEAD></HEAD><BODY>text</BODY></HTML>");
  // Attribute names keep their case; scripts keep their text as it is.
  e.Load("<html><head><META http-equiv=Refresh content=5><style>p{a:b}</style></head><body></body></html>");
  EXPECT_EQ(S(qhtml::dom::OuterHtml(*e.Find("META"))), "<META http-equiv=Refresh content=5>");
  EXPECT_EQ(S(qhtml::dom::OuterHtml(*e.Find("STYLE"))), "<STYLE>p{a:b}</STYLE>");
}

TEST(EditDocument, LoadsFromAStreamUntilItEnds) {
  EditDoc e;
  IPersistStreamInit* persist = nullptr;
  ASSERT_EQ(e.doc->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)), S_OK);
  // Entity text as the editor writes it: all ASCII.
  std::string text = "<HTML><BODY><P>&#x4E2D;&#x6587; &amp; more</P></BODY></HTML>";
  // The block is allocated for the text alone and no terminating zero is written, so the end of
  // the document has to come from the stream.
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, text.size());
  memcpy(GlobalLock(g), text.data(), text.size());
  GlobalUnlock(g);
  LPSTREAM stream = nullptr;
  // TRUE hands the memory block to the stream, which frees it with its last reference. That is why
  // there is no GlobalFree here.
  ASSERT_EQ(CreateStreamOnHGlobal(g, TRUE, &stream), S_OK);
  EXPECT_EQ(persist->Load(stream), S_OK);
  stream->Release();
  // The two numeric references have become the characters themselves, while the ampersand has to
  // stay escaped in markup.
  EXPECT_EQ(e.BodyHtml(), "<P>\xE4\xB8\xAD\xE6\x96\x87 &amp; more</P>");
  EXPECT_FALSE(e.d->CanUndo());  // a load forgets the steps
  persist->Release();
}

TEST(EditDocument, InsertAdjacentHtmlAtTheFourPlaces) {
  struct Case {
    const char* where;
    const char* body;
  } cases[] = {
      {"beforeBegin", "<I>n</I><P>x</P>"},
      {"afterBegin", "<P><I>n</I>x</P>"},
      {"beforeEnd", "<P>x<I>n</I></P>"},
      {"afterEnd", "<P>x</P><I>n</I>"},
  };
  for (const Case& c : cases) {
    // A fresh document for each place, because every insertion changes the one it works on.
    EditDoc e("<p>x</p>");
    IHTMLElement* p = e.El("P");
    BSTR w = B(c.where), h = B("<i>n</i>");
    EXPECT_EQ(p->insertAdjacentHTML(w, h), S_OK);
    SysFreeString(w);
    SysFreeString(h);
    EXPECT_EQ(e.BodyHtml(), c.body) << c.where;
    p->Release();
  }
  EditDoc e("<p>x</p>");
  IHTMLElement* p = e.El("P");
  BSTR w = B("nowhere"), h = B("<i>n</i>");
  // An unknown place name is refused with an error instead of falling back to one of the four.
  EXPECT_EQ(p->insertAdjacentHTML(w, h), E_INVALIDARG);
  SysFreeString(w);
  SysFreeString(h);
  p->Release();
}

TEST(EditDocument, RemovesNodesDeepOrJustTheTag) {
  for (bool deep : {true, false}) {
    EditDoc e("<p>a<b>b<i>c</i></b>d</p>");
    IHTMLElement* b = e.El("B");
    IHTMLDOMNode* node = nullptr;
    b->QueryInterface(IID_IHTMLDOMNode, reinterpret_cast<void**>(&node));
    IHTMLDOMNode* removed = nullptr;
    EXPECT_EQ(node->removeNode(deep ? VARIANT_TRUE : VARIANT_FALSE, &removed), S_OK);
    // The same pointer comes back, but with a reference of its own, hence the separate Release for
    // removed and node.
    EXPECT_EQ(removed, node);
    EXPECT_EQ(e.BodyHtml(), deep ? "<P>ad</P>" : "<P>ab<I>c</I>d</P>");
    removed->Release();
    node->Release();
    b->Release();
    // Both are one undo step.
    e.ExecText(IDM_UNDO, "");
    EXPECT_EQ(e.BodyHtml(), "<P>a<B>b<I>c</I></B>d</P>");
  }
}

// Changes through the object model that follow each other in the handling of one message are
// one undo step: a clean-up of a long document must not copy the document once per element. A
// selection, an edit, an undo or the next message starts the next step.
TEST(EditDocument, ARunOfObjectModelChangesIsOneUndoStep) {
  EditDoc e("<p align=center class=k>one</p><p align=right>two</p>");
  // Removes one attribute from the i-th paragraph and demands that it was there. It fetches the
  // element anew each time; these look-ups do not start a new undo step, or the first part of the
  // test would need three undos.
  auto drop = [&](size_t i, const char* name) {
    IHTMLElement* p = e.El("P", i);
    BSTR n = B(name);
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(p->removeAttribute(n, 0, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE) << name;
    SysFreeString(n);
    p->Release();
  };
  drop(0, "align");
  // className is the object model's name for the class attribute, and removing it takes class=k
  // out of the markup.
  drop(0, "className");
  drop(1, "align");
  EXPECT_EQ(e.BodyHtml(), "<P>one</P><P>two</P>");
  e.Exec(IDM_UNDO);
  EXPECT_EQ(e.BodyHtml(), "<P align=center class=k>one</P><P align=right>two</P>");
  // The single undo above has used up the history, so the three removals were one step and loading
  // left none of its own.
  EXPECT_FALSE(e.d->CanUndo());

  e.Load("<p align=center class=k>one</p><p align=right>two</p>");
  drop(0, "align");
  // The selection between the two removals closes the first step. The first undo therefore
  // restores the second paragraph alone, and another is needed for the first.
  e.SelectText("P", "two");
  drop(1, "align");
  e.Exec(IDM_UNDO);
  EXPECT_EQ(e.BodyHtml(), "<P class=k>one</P><P align=right>two</P>");
  e.Exec(IDM_UNDO);
  EXPECT_EQ(e.BodyHtml(), "<P align=center class=k>one</P><P align=right>two</P>");

  e.Load("<p align=center class=k>one</p><p align=right>two</p>");
  drop(0, "align");
  MSG msg;
  // Stands for the arrival of the next message without a window: it is posted to this thread and
  // fetched at once. The filter from WM_USER to WM_USER keeps other queued messages from being
  // taken in its place.
  PostThreadMessage(GetCurrentThreadId(), WM_USER, 0, 0);
  ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE));
  drop(1, "align");
  e.Exec(IDM_UNDO);
  // One undo brings back the second paragraph's attribute and leaves the first without its own,
  // which shows that the fetched message parted the steps.
  EXPECT_EQ(e.BodyHtml(), "<P class=k>one</P><P align=right>two</P>");
}

TEST(EditDocument, AttributesMarkupAndTextOfElements) {
  EditDoc e("<p class=k align=center>one <b>two</b></p><div id=d>old</div>");
  IHTMLElement* p = e.El("P");
  VARIANT_BOOL ok = VARIANT_FALSE;
  BSTR n = B("align");
  EXPECT_EQ(p->removeAttribute(n, 0, &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  // Removing an attribute that is absent still succeeds as a call; whether anything was removed is
  // told by ok alone.
  EXPECT_EQ(p->removeAttribute(n, 0, &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_FALSE);  // nothing left to remove
  SysFreeString(n);
  VARIANT v;
  n = B("className");
  p->getAttribute(n, 0, &v);
  SysFreeString(n);
  EXPECT_EQ(v.vt, VT_BSTR);
  EXPECT_EQ(Take(v.bstrVal), "k");
  BSTR text = nullptr;
  p->get_innerText(&text);
  // The text is gathered through the nested B element, without its tags.
  EXPECT_EQ(Take(text), "one two");
  BSTR tag = nullptr;
  p->get_tagName(&tag);
  EXPECT_EQ(Take(tag), "P");
  p->Release();

  // outerHTML put: the markup takes the element's place; the old element is out.
  IHTMLElement* div = e.El("DIV");
  BSTR h = B("<table border=1><tr><td>t</td></tr></table>");
  EXPECT_EQ(div->put_outerHTML(h), S_OK);
  SysFreeString(h);
  EXPECT_EQ(e.BodyHtml(), "<P class=k>one <B>two</B></P><TABLE border=1><TBODY><TR><TD>t</TD></TR></TBODY></TABLE>");
  IHTMLElement* parent = nullptr;
  // The reference held here keeps the replaced element usable, but it no longer has a parent.
  div->get_parentElement(&parent);
  EXPECT_EQ(parent, nullptr);
  div->Release();

  IHTMLDocument3* d3 = nullptr;
  e.doc->QueryInterface(IID_IHTMLDocument3, reinterpret_cast<void**>(&d3));
  // The nine elements for "*" are HTML, HEAD, BODY, P, B, TABLE, TBODY, TR and TD. TBODY counts
  // although the markup put in had none, and the lower-case "td" shows that the search ignores
  // case.
  for (auto [name, count] : std::vector<std::pair<const char*, long>>{{"td", 1}, {"B", 1}, {"div", 0}, {"*", 9}}) {
    IHTMLElementCollection* c = nullptr;
    BSTR t = B(name);
    d3->getElementsByTagName(t, &c);
    SysFreeString(t);
    long len = -1;
    c->get_length(&len);
    EXPECT_EQ(len, count) << name;
    c->Release();
  }
  d3->Release();
}

TEST(EditDocument, TablesRowsAndCells) {
  EditDoc e("<table><tr><td colspan=2>a</td><td>b</td></tr><tr><td>c</td></tr></table>");
  IHTMLElement* el = e.El("TABLE");
  IHTMLTable* t = nullptr;
  ASSERT_EQ(el->QueryInterface(IID_IHTMLTable, reinterpret_cast<void**>(&t)), S_OK);
  IHTMLTableRow* notRow = nullptr;
  // An element answers for the interfaces of its own tag, so a table refuses the row interface.
  // Nothing is handed out, and notRow needs no release.
  EXPECT_EQ(el->QueryInterface(IID_IHTMLTableRow, reinterpret_cast<void**>(&notRow)), E_NOINTERFACE);
  IDispatch* rowDisp = nullptr;
  // Row positions count from zero, so 1 puts the new row between the two existing ones, and
  // get_rowIndex must report the same number.
  ASSERT_EQ(t->insertRow(1, &rowDisp), S_OK);
  IHTMLTableRow* row = nullptr;
  rowDisp->QueryInterface(IID_IHTMLTableRow, reinterpret_cast<void**>(&row));
  long index = -1;
  row->get_rowIndex(&index);
  EXPECT_EQ(index, 1);
  IDispatch* cellDisp = nullptr;
  row->insertCell(0, &cellDisp);
  IHTMLTableCell* cell = nullptr;
  cellDisp->QueryInterface(IID_IHTMLTableCell, reinterpret_cast<void**>(&cell));
  cell->put_colSpan(3);
  // A span of zero is refused and the earlier 3 stays, as the markup below shows.
  EXPECT_EQ(cell->put_colSpan(0), E_INVALIDARG);
  IHTMLElementCollection* rows = nullptr;
  t->get_rows(&rows);
  long n = 0;
  rows->get_length(&n);
  EXPECT_EQ(n, 3);
  VARIANT v;
  v.vt = VT_BSTR;
  v.bstrVal = B("#FFFFFF");
  t->put_bgColor(v);
  VariantClear(&v);
  // Attributes set through the interfaces are written as bgColor and colSpan, while the parsed
  // colspan keeps the spelling it came with.
  EXPECT_EQ(e.BodyHtml(),
            "<TABLE bgColor=#FFFFFF><TBODY><TR><TD colspan=2>a</TD><TD>b</TD></TR><TR><TD colSpan=3></TD></TR>"
            "<TR><TD>c</TD></TR></TBODY></TABLE>");
  // The table has three rows by now, so index 7 is out of range.
  EXPECT_EQ(t->deleteRow(7), E_INVALIDARG);
  // Each QueryInterface gave a reference of its own, so cell and cellDisp, or row and rowDisp, are
  // both released even where they stand for one object.
  for (IUnknown* u : std::vector<IUnknown*>{rows, cell, cellDisp, row, rowDisp, t, el}) u->Release();
}

TEST(EditDocument, InlineStylesAndStyleSheets) {
  EditDoc e("<html><head><link rel=stylesheet href=\"s.css\"><style>BODY {font-size: 12px}</style></head>"
            "<body><p style=\"color: red\">x</p></body></html>");
  IHTMLElement* p = e.El("P");
  IHTMLStyle* st = nullptr;
  p->get_style(&st);
  VARIANT v;
  v.vt = VT_BSTR;
  v.bstrVal = B("20px");
  // Setting a property leaves the others in the style attribute alone: color stays first, and the
  // new ones are added behind it in the order they were set.
  st->put_fontSize(v);
  VariantClear(&v);
  BSTR family = B("SimSun");
  st->put_fontFamily(family);
  SysFreeString(family);
  st->get_color(&v);
  // The getter hands over a new string, which Take frees; a VariantClear on v after this would
  // free it again.
  EXPECT_EQ(Take(v.bstrVal), "red");
  st->Release();
  p->Release();
  EXPECT_EQ(e.BodyHtml(), "<P style=\"color: red; font-size: 20px; font-family: SimSun\">x</P>");

  IHTMLStyleSheetsCollection* sheets = nullptr;
  e.doc->get_styleSheets(&sheets);
  long n = 0;
  sheets->get_length(&n);
  // The LINK and the STYLE element each count as a sheet, even though no s.css is supplied.
  ASSERT_EQ(n, 2);
  VARIANT i, item;
  i.vt = VT_I4;
  std::vector<std::string> hrefs;
  IHTMLStyleSheet* own = nullptr;
  for (i.lVal = 0; i.lVal < 2; ++i.lVal) {
    sheets->item(&i, &item);
    IHTMLStyleSheet* s = nullptr;
    item.pdispVal->QueryInterface(IID_IHTMLStyleSheet, reinterpret_cast<void**>(&s));
    // Drops the reference held by the item. The sheet lives on through the interface just queried
    // from it.
    VariantClear(&item);
    BSTR href = nullptr;
    s->get_href(&href);
    hrefs.push_back(Take(href));
    // An empty href marks the sheet of the STYLE element, which is kept for the rule tests below
    // and released at the end.
    if (hrefs.back().empty())
      own = s;
    else
      s->Release();
  }
  EXPECT_EQ(hrefs, (std::vector<std::string>{"s.css", ""}));  // the STYLE element has none
  ASSERT_NE(own, nullptr);
  BSTR sel = B("table"), decl = B("font-family:SimSun");
  long at = -1;
  // Position -1 appends. BODY is rule 0, so the new rule lands at 1, and that is the index
  // returned.
  EXPECT_EQ(own->addRule(sel, decl, -1, &at), S_OK);
  EXPECT_EQ(at, 1);
  SysFreeString(sel);
  SysFreeString(decl);
  IHTMLStyleSheetRulesCollection* rules = nullptr;
  own->get_rules(&rules);
  rules->get_length(&n);
  EXPECT_EQ(n, 2);
  std::vector<std::string> selectors;
  for (long k = 0; k < n; ++k) {
    IHTMLStyleSheetRule* r = nullptr;
    rules->item(k, &r);
    BSTR text = nullptr;
    r->get_selectorText(&text);
    selectors.push_back(Take(text));
    // The first rule is changed while the loop is still reading, and the second must still be
    // found at its index afterwards.
    if (k == 0) {
      IHTMLRuleStyle* rs = nullptr;
      r->get_style(&rs);
      VARIANT size;
      size.vt = VT_BSTR;
      size.bstrVal = B("16");
      rs->put_fontSize(size);
      VariantClear(&size);
      rs->Release();
    }
    r->Release();
  }
  EXPECT_EQ(selectors, (std::vector<std::string>{"BODY", "table"}));
  // Changes to the rules are written back into the STYLE element's text. The value 16 is kept
  // without a unit, the added declaration gains a space after its colon, and the rules are parted
  // by a line break.
  EXPECT_EQ(S(qhtml::dom::InnerHtml(*e.Find("STYLE"))), "BODY {font-size: 16}\r\ntable {font-family: SimSun}");
  rules->Release();
  own->Release();
  sheets->Release();
}

TEST(EditDocument, SelectionGivesTextAndControlRanges) {
  EditDoc e("<p>first line</p><p>x<img src=\"a.png\">y</p><table><tr><td>t</td></tr></table>");
  // A caret: empty text, its paragraph as the parent.
  e.d->Select(e.At("P", "line"), e.At("P", "line"));
  IDispatch* r = e.Range();
  IHTMLTxtRange* tr = nullptr;
  ASSERT_EQ(r->QueryInterface(IID_IHTMLTxtRange, reinterpret_cast<void**>(&tr)), S_OK);
  BSTR text = nullptr;
  tr->get_text(&text);
  EXPECT_EQ(Take(text), "");
  IHTMLElement* parent = nullptr;
  tr->parentElement(&parent);
  BSTR tag = nullptr;
  parent->get_tagName(&tag);
  EXPECT_EQ(Take(tag), "P");
  parent->Release();
  // pasteHTML at the caret.
  BSTR h = B("<b>new </b>");
  EXPECT_EQ(tr->pasteHTML(h), S_OK);
  SysFreeString(h);
  // The markup goes in at the caret between "first " and "line", and the trailing space inside the
  // B element is kept.
  EXPECT_EQ(S(qhtml::dom::OuterHtml(*e.Find("P"))), "<P>first <B>new </B>line</P>");
  tr->Release();
  r->Release();

  // A selection across two paragraphs.
  e.d->Select(e.At("P", "line", 2), e.At("P", "y"));
  // The selection starts two characters into "line" and ends before "y", so it covers "ne", "x"
  // and the image.
  r = e.Range();
  r->QueryInterface(IID_IHTMLTxtRange, reinterpret_cast<void**>(&tr));
  tr->get_htmlText(&text);
  // Paragraphs that are covered in part are still written with both their tags, so the result is
  // balanced markup.
  EXPECT_EQ(Take(text), "<P>ne</P><P>x<IMG src=a.png></P>");
  tr->Release();
  r->Release();

  // A selected image gives a control range.
  e.d->SelectControl(e.Find("IMG"));
  r = e.Range();
  IHTMLControlRange* cr = nullptr;
  ASSERT_EQ(r->QueryInterface(IID_IHTMLControlRange, reinterpret_cast<void**>(&cr)), S_OK);
  IHTMLElement* img = nullptr;
  cr->item(0, &img);
  img->get_tagName(&tag);
  EXPECT_EQ(Take(tag), "IMG");
  img->Release();
  cr->Release();
  r->Release();

  // Pasting over a selected table: the table goes, the markup comes where it stood.
  e.d->SelectControl(e.Find("TABLE"));
  r = e.Range();
  r->QueryInterface(IID_IHTMLControlRange, reinterpret_cast<void**>(&cr));
  IHTMLElement* table = nullptr;
  cr->item(0, &table);
  IHTMLDOMNode* node = nullptr;
  table->QueryInterface(IID_IHTMLDOMNode, reinterpret_cast<void**>(&node));
  // The removed node is not asked for, so there is no extra reference to release.
  node->removeNode(VARIANT_TRUE, nullptr);
  for (IUnknown* u : std::vector<IUnknown*>{node, table, cr, r}) u->Release();
  // A new range is needed because the old one was made for the selected table. With the table
  // gone, the selection is a place in the text, so this range is of the text kind.
  r = e.Range();
  ASSERT_EQ(r->QueryInterface(IID_IHTMLTxtRange, reinterpret_cast<void**>(&tr)), S_OK);
  h = B("<p>instead</p>");
  EXPECT_EQ(tr->pasteHTML(h), S_OK);
  SysFreeString(h);
  EXPECT_EQ(e.BodyHtml(), "<P>first <B>new </B>line</P><P>x<IMG src=a.png>y</P><P>instead</P>");
  tr->Release();
  r->Release();
}

TEST(EditDocument, FormatCommandsToggleAndReportTheirState) {
  EditDoc e("<p>plain words here</p>");
  e.SelectText("P", "words");
  EXPECT_EQ(e.Status(IDM_BOLD), DWORD(OLECMDF_SUPPORTED | OLECMDF_ENABLED));
  EXPECT_EQ(e.Exec(IDM_BOLD), S_OK);
  EXPECT_EQ(e.BodyHtml(), "<P>plain <B>words</B> here</P>");
  // The selection still covers the word after the command, so the state reads as latched and the
  // next IDM_BOLD takes the format off instead of adding a second one.
  EXPECT_EQ(e.Status(IDM_BOLD), DWORD(OLECMDF_SUPPORTED | OLECMDF_ENABLED | OLECMDF_LATCHED));
  EXPECT_EQ(e.Exec(IDM_BOLD), S_OK);  // and off again
  EXPECT_EQ(e.BodyHtml(), "<P>plain words here</P>");
  // Switching on and switching off were two steps, so the first undo brings the bold back and the
  // second removes it.
  e.Exec(IDM_UNDO);
  EXPECT_EQ(e.BodyHtml(), "<P>plain <B>words</B> here</P>");
  e.Exec(IDM_UNDO);
  EXPECT_EQ(e.BodyHtml(), "<P>plain words here</P>");
  e.Exec(IDM_REDO);
  EXPECT_EQ(e.BodyHtml(), "<P>plain <B>words</B> here</P>");

  struct Case {
    DWORD cmd;
    const char* value;
    const char* body;
  } cases[] = {
      {IDM_ITALIC, nullptr, "<P>a <I>bc</I> d</P>"},
      {IDM_UNDERLINE, nullptr, "<P>a <U>bc</U> d</P>"},
      {IDM_STRIKETHROUGH, nullptr, "<P>a <STRIKE>bc</STRIKE> d</P>"},
      {IDM_FONTNAME, "SimHei", "<P>a <FONT face=SimHei>bc</FONT> d</P>"},
      {IDM_FONTSIZE, "7", "<P>a <FONT size=7>bc</FONT> d</P>"},
      {IDM_FORECOLOR, "#FF0000", "<P>a <FONT color=#FF0000>bc</FONT> d</P>"},
      {IDM_BACKCOLOR, "yellow", "<P>a <FONT style=\"background-color: yellow\">bc</FONT> d</P>"},
      {IDM_JUSTIFYCENTER, nullptr, "<P align=center>a bc d</P>"},
      {IDM_JUSTIFYRIGHT, nullptr, "<P align=right>a bc d</P>"},
      {IDM_ORDERLIST, nullptr, "<OL><LI>a bc d</LI></OL>"},
      {IDM_UNORDERLIST, nullptr, "<UL><LI>a bc d</LI></UL>"},
      {IDM_HYPERLINK, "http://x.cn/", "<P>a <A href=\"http://x.cn/\">bc</A> d</P>"},
  };
  // Character formats wrap the two selected letters, while alignment and list commands act on the
  // whole paragraph around them. Each command must then undo and redo as a single step.
  for (const Case& c : cases) {
    EditDoc f("<p>a bc d</p>");
    f.SelectText("P", "bc");
    EXPECT_EQ(c.value ? f.ExecText(c.cmd, c.value) : f.Exec(c.cmd), S_OK) << c.cmd;
    EXPECT_EQ(f.BodyHtml(), c.body) << c.cmd;
    EXPECT_EQ(f.Exec(IDM_UNDO), S_OK);
    EXPECT_EQ(f.BodyHtml(), "<P>a bc d</P>") << c.cmd;
    EXPECT_EQ(f.Exec(IDM_REDO), S_OK);
    EXPECT_EQ(f.BodyHtml(), c.body) << c.cmd;
  }
}

TEST(EditDocument, CommandValuesListsAndRemoveFormat) {
  EditDoc e("<p><font face=SimSun size=5>ab</font></p><p>cd</p>");
  e.d->Select(e.At("P", "ab", 1), e.At("P", "ab", 1));
  VARIANT out;
  // With no input value and a place for the output, the command reports the value at the caret and
  // changes nothing. The face comes as a string, the size as a number.
  EXPECT_EQ(e.Exec(IDM_FONTNAME, nullptr, &out), S_OK);
  EXPECT_EQ(Take(out.bstrVal), "SimSun");
  EXPECT_EQ(e.Exec(IDM_FONTSIZE, nullptr, &out), S_OK);
  EXPECT_EQ(out.vt, VT_I4);
  EXPECT_EQ(out.lVal, 5);
  // Font sizes in HTML run from 1 to 7, so 9 is refused.
  EXPECT_EQ(e.ExecText(IDM_FONTSIZE, "9"), E_INVALIDARG);

  // A list toggles off again: the items become paragraphs.
  e.d->Select(e.At("P", "ab"), e.At("P", "ab"));
  e.Exec(IDM_ORDERLIST);
  // The caret now lies in a list item, which is what makes the second call take the list away
  // again.
  EXPECT_EQ(e.Status(IDM_ORDERLIST) & OLECMDF_LATCHED, DWORD(OLECMDF_LATCHED));
  e.Exec(IDM_ORDERLIST);
  EXPECT_EQ(e.BodyHtml(), "<P><FONT face=SimSun size=5>ab</FONT></P><P>cd</P>");

  // Remove format keeps the formats outside the selection.
  e.Load("<p><b>bold <i>both</i></b></p>");
  e.SelectText("P", "old");
  e.Exec(IDM_REMOVEFORMAT);
  EXPECT_EQ(e.BodyHtml(), "<P><B>b</B>old<B> <I>both</I></B></P>");
  EXPECT_EQ(e.Exec(IDM_UNDO), S_OK);
  EXPECT_EQ(e.BodyHtml(), "<P><B>bold <I>both</I></B></P>");

  // In browse mode the editing commands are off.
  e.Design(false);
  // Supported without enabled: the command is known but may not run now. An unknown number gets a
  // different error from Exec, so callers can tell the two apart.
  EXPECT_EQ(e.Status(IDM_BOLD), DWORD(OLECMDF_SUPPORTED));
  EXPECT_EQ(e.Exec(IDM_BOLD), OLECMDERR_E_DISABLED);
  EXPECT_EQ(e.Exec(12345), OLECMDERR_E_NOTSUPPORTED);
}

TEST(EditDocument, TypingEnterAndBackspace) {
  EditDoc e("<p>one</p><p>two</p>");
  e.d->Select(e.At("P", "one", 3), e.At("P", "one", 3));
  // One call per character, as typing delivers them; the step count at the end depends on the
  // three being joined into one.
  for (char16_t c : std::u16string(u"abc")) e.d->TypeText(std::u16string(1, c));
  EXPECT_EQ(e.BodyHtml(), "<P>oneabc</P><P>two</P>");
  e.d->NewParagraph();
  e.d->TypeText(u"N");
  EXPECT_EQ(e.BodyHtml(), "<P>oneabc</P><P>N</P><P>two</P>");
  e.d->LineBreak();
  EXPECT_EQ(e.BodyHtml(), "<P>oneabc</P><P>N<BR></P><P>two</P>");
  // Backspace at the start of a paragraph joins it to the one before.
  e.d->Select(e.At("P", "two"), e.At("P", "two"));
  e.d->DeleteBackward();
  EXPECT_EQ(e.BodyHtml(), "<P>oneabc</P><P>N<BR>two</P>");
  e.d->DeleteBackward();  // the line break
  EXPECT_EQ(e.BodyHtml(), "<P>oneabc</P><P>Ntwo</P>");
  // Takes the "N", which leaves the caret in front of "two".
  e.d->DeleteBackward();
  EXPECT_EQ(e.BodyHtml(), "<P>oneabc</P><P>two</P>");
  // Shift+arrows select, Delete takes the selection.
  e.d->MoveCharacter(1, true);
  e.d->MoveCharacter(1, true);
  e.d->DeleteForward();
  EXPECT_EQ(e.BodyHtml(), "<P>oneabc</P><P>o</P>");
  // The typed run is one undo step; so is each Enter and deletion.
  int steps = 0;
  while (e.d->CanUndo()) {
    e.Exec(IDM_UNDO);
    ++steps;
  }
  // The eight steps are the typed "abc", the Enter, the typed "N", the line break, three
  // backspaces and the final Delete. Moving the caret or extending the selection adds none.
  EXPECT_EQ(steps, 8);
  EXPECT_EQ(e.BodyHtml(), "<P>one</P><P>two</P>");
  // A word under a double click.
  e.d->SelectWordAt(e.At("P", "two", 1));
  IDispatch* r = e.Range();
  IHTMLTxtRange* tr = nullptr;
  r->QueryInterface(IID_IHTMLTxtRange, reinterpret_cast<void**>(&tr));
  BSTR text = nullptr;
  tr->get_text(&text);
  EXPECT_EQ(Take(text), "two");
  tr->Release();
  r->Release();
}

}  // namespace
