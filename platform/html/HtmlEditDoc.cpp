// The editing component's document: its interfaces, the selection, the editing operations,
// the commands of the command target and the undo steps.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>

#include "platform/base/CodePage.h"
#include "platform/dialogs/CommonDialogKit.h"
#include "platform/html/HtmlEditCore.h"
#include "platform/html/HtmlEditObjects.h"
#include "platform/html/HtmlSource.h"
#include "platform/win/MessagesTaken.h"

namespace qhtml {

namespace edit {

using namespace dom;

namespace {

// PushUndo drops the oldest step beyond this number. A step holds a full copy of the tree, so the
// memory used grows with this limit times the size of the document.
constexpr size_t kUndoSteps = 128;
const char kBlankPage[] = "<HTML><HEAD></HEAD><BODY></BODY></HTML>";

// A place kept across a copy of the tree: the path of child numbers and the offset.
struct PlaceKey {
  // Child numbers from the root downwards: {0, 1, 2} is the third child of the second child of the
  // root's first child.
  std::vector<int> path;
  int offset = 0;
  // Tells a key made from no node apart from the key of the root, whose path is empty as well.
  bool set = false;
};

// Climbs from the node to the root collecting child numbers, then turns them round. A node pointer
// would be no use in an undo step, because the step holds a copy of the tree with other nodes in
// it.
PlaceKey KeyOf(const Node* n, int offset) {
  PlaceKey k;
  if (!n) return k;
  for (const Node* x = n; x && x->parent; x = x->parent) k.path.push_back(x->Index());
  std::reverse(k.path.begin(), k.path.end());
  k.offset = offset;
  k.set = true;
  return k;
}

// Follows a path from KeyOf in a tree of the same shape. A number that does not fit gives null,
// not a neighbouring node, so the caller can fall back.
Node* NodeAtPath(Node* root, const std::vector<int>& path) {
  Node* n = root;
  for (int i : path) {
    if (!n || i < 0 || size_t(i) >= n->children.size()) return nullptr;
    n = n->children[size_t(i)].get();
  }
  return n;
}

// One state of the document to go back to: a deep copy of the tree and the selection as paths.
// Restore resolves the paths in the copy once it has become the live tree.
struct UndoStep {
  NodeP root;
  PlaceKey anchor, focus, control;
};

// Passed between PromptForAddress and the dialog: `value` fills the field at the start and takes
// the text on OK. The dialog keeps its address, so it has to outlive the dialog; it lives on the
// stack of PromptForAddress while the box runs.
struct PromptState {
  std::string label, value;
};

INT_PTR CALLBACK PromptProc(HWND d, UINT msg, WPARAM w, LPARAM l) {
  constexpr int kField = 100;
  if (msg == WM_INITDIALOG) {
    auto* s = reinterpret_cast<PromptState*>(l);
    // Kept for the later WM_COMMAND, which does not carry the state pointer.
    SetWindowLongPtr(d, GWLP_USERDATA, l);
    commdlg::Add(d, "Static", s->label.c_str(), 0, -1, 7, 7, 190, 10);
    commdlg::Add(d, "Edit", s->value.c_str(), WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kField, 7, 19, 190, 13);
    commdlg::OkCancel(d, 87, 40);
    SetFocus(GetDlgItem(d, kField));
    // FALSE tells the dialog manager that the focus has been set here; TRUE would let it choose
    // the control itself.
    return FALSE;
  }
  if (msg == WM_COMMAND && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) {
    if (LOWORD(w) == IDOK) {
      auto* s = reinterpret_cast<PromptState*>(GetWindowLongPtr(d, GWLP_USERDATA));
      // The field is read with room for the closing zero, so at most 2047 bytes of an address are
      // taken. On Cancel the state is left as it was.
      char buf[2048] = "";
      GetDlgItemText(d, kField, buf, sizeof buf);
      s->value = buf;
    }
    EndDialog(d, LOWORD(w));
    return TRUE;
  }
  return FALSE;
}

// The small box that asks for the address of a link or an image.
bool PromptForAddress(HWND owner, const char* caption, CString& value) {
  PromptState s{"\xB5\xD8\xD6\xB7\x3A", ""};  // 地址:
  if (commdlg::Run(caption, 204, 62, owner, PromptProc, &s) != IDOK) return false;
  value = s.value.c_str();
  return true;
}

bool InSet(const Node* n, const std::set<std::string>& tags) { return n->IsElement() && tags.count(n->tag); }

// Only A to Z change; other letters pass through, which is enough for comparing keywords.
std::u16string Lower16(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  return s;
}

// Everything from 0x80 up counts as part of a word. A run of Chinese characters is therefore
// selected as one word, and so are accented letters and non-ASCII punctuation next to it.
bool IsWordChar(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c >= 0x80;
}

// Each set names the tags that count as one format. ToggleFormat accepts any of them as already
// formatted but creates only the tag it is given, so text in STRONG is recognised as bold and new
// bold is B.
const std::set<std::string> kBold{"B", "STRONG"};
const std::set<std::string> kItalic{"I", "EM"};
const std::set<std::string> kUnderline{"U"};
const std::set<std::string> kStrike{"STRIKE", "S"};
// What RemoveFormat takes away. A is not among them, so links survive it.
const std::set<std::string> kFormats{"B", "STRONG", "I", "EM", "U", "STRIKE", "S", "FONT", "SPAN", "SUB", "SUP"};

}  // namespace

// Holds the tree, the selection and the undo steps behind several COM interfaces. An edit runs
// BeginChange, which stores the old state unless a run goes on, then DeleteSelection and the tree
// change, then SetSel, then EndChange, which validates the selection and calls the host. The order
// matters: a change made before BeginChange would be missing from the undo step. The selection is
// either the places anchor_ and focus_ or, when control_ is set, one whole object.
class Doc final : public EditDocument,
                  public DocAccess,
                  public IHTMLDocument2,
                  public IHTMLDocument3,
                  public IPersistStreamInit,
                  public IOleCommandTarget {
 public:
  Doc() { Reset(ParseDocument(kBlankPage), "about:blank"); }

  // ------------------------------------------------------------ IUnknown
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // IUnknown and IDispatch are answered through the IHTMLDocument2 base. Several bases carry an
    // IUnknown of their own, and COM needs the same pointer for each IUnknown query.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLDocument2)
      *out = static_cast<IHTMLDocument2*>(this);
    else if (iid == IID_IHTMLDocument3)
      *out = static_cast<IHTMLDocument3*>(this);
    else if (iid == IID_IPersistStreamInit)
      *out = static_cast<IPersistStreamInit*>(this);
    else if (iid == IID_IOleCommandTarget)
      *out = static_cast<IOleCommandTarget*>(this);
    else if (iid == IID_IHTMLDOMNode)
      *out = NodeObject(this, root_.get());
    if (!*out) return E_NOINTERFACE;
    // The node interface comes from a separate object, so the document's own count is raised only
    // for the interfaces it implements itself.
    if (iid != IID_IHTMLDOMNode) AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  // The count is read once into a local, because the members are gone after the delete.
  ULONG Release() override {
    ULONG left = --refs_;
    if (!left) delete this;
    return left;
  }

  // ------------------------------------------------------------ DocAccess
  void AddRefDoc() override { AddRef(); }
  void ReleaseDoc() override { Release(); }
  IDispatch* DocDispatch() override {
    // The reference added here belongs to the caller, who has to release it.
    AddRef();
    return static_cast<IHTMLDocument2*>(this);
  }
  void BeginChange() override { Begin(false); }
  void BeginObjectChange() override { Begin(true); }
  // Changes nest, and only the outermost end reports. The selection is validated before the
  // callbacks run, so the host does not see places that the edit has removed. `block` is passed on
  // to `changed`; the loading and undo paths pass null there.
  void EndChange(Node* block) override {
    if (depth_ > 0) --depth_;
    if (depth_ == 0) {
      dirty_ = true;
      Validate();
      if (changed) changed(block);
      if (updateUI) updateUI();
    }
  }
  std::string DocUrl() const override { return url_; }
  Node* DocRoot() override { return root_.get(); }
  void SelectRange(const EditPoint& a, const EditPoint& b) override { Select(a, b); }
  void SelectObject(Node* n) override { SelectControl(n); }
  bool ObjectSelected(Node** n) override {
    Validate();
    if (!control_) return false;
    if (n) *n = control_.get();
    return true;
  }
  // Gives the selection in document order, while anchor_ and focus_ keep the direction in which it
  // was made. With an object selected the result is the place in its parent, so callers that care
  // look at control_ too.
  void CurrentRange(EditPoint& a, EditPoint& b) override {
    Validate();
    a = anchor_;
    b = focus_;
    if (Compare(a, b) > 0) std::swap(a, b);
  }
  bool PasteAt(EditPoint& a, EditPoint& b, const std::u16string& html) override {
    // Places kept by a caller may belong to nodes that have since left the tree; these are refused
    // before an undo step is stored.
    if (!Contains(root_.get(), a.node.get()) || !Contains(root_.get(), b.node.get())) return false;
    BeginChange();
    EditPoint p = Compare(a, b) == 0 ? a : DeleteRange(root_.get(), a, b);
    p = InsertHtmlAt(p, html);
    // Both of the caller's places move behind the pasted content, so a second paste through them
    // continues there and replaces nothing.
    a = b = p;
    SetSel(p, p);
    EndChange(BlockOf(p.node.get()));
    return true;
  }
  bool LayoutBox(Node* n, RECT& r) override { return layoutBox && layoutBox(n, r); }
  // Has to run while `n` is still in the tree, as it needs the parent and the child number. If the
  // selection touches the subtree, it collapses to the slot of `n`. After the removal that slot
  // lies before the next sibling, or at the end of the parent.
  void Removing(Node* n) override {
    if (!n || !n->parent) return;
    bool moves = (control_ && Contains(n, control_.get())) || Contains(n, anchor_.node.get()) ||
                 Contains(n, focus_.node.get());
    if (!moves) return;
    EditPoint p{n->parent->Self(), n->Index()};
    control_.reset();
    anchor_ = focus_ = p;
  }

  // ------------------------------------------------------------ EditDocument
  IHTMLDocument2* Document() override { return this; }
  void LoadUtf8(const std::string& html, const std::string& url) override {
    // An empty address keeps the present one. Reset also drops the undo and redo steps, so a load
    // cannot be undone.
    Reset(ParseDocument(html), url.empty() ? url_ : url);
    if (changed) changed(nullptr);
    if (updateUI) updateUI();
  }
  std::string Url() const override { return url_; }
  Node* Root() override { return root_.get(); }
  std::string HtmlUtf8() const override { return ToUtf8(OuterHtml(*root_)); }
  bool DesignMode() const override { return design_; }

  EditPoint Anchor() const override { return anchor_; }
  EditPoint Focus() const override { return focus_; }
  Node* SelectedControl() const override { return control_.get(); }
  // For a change of selection without an edit. Places that do not fit the tree are replaced by
  // Validate, and SetSel ends a typed run, so typing after a click starts a new undo step.
  void Select(const EditPoint& a, const EditPoint& b) override {
    SetSel(a, b);
    Validate();
    if (updateUI) updateUI();
  }
  void SelectControl(Node* n) override {
    if (!n || !Contains(root_.get(), n)) return;
    merging_ = objectRun_ = false;
    control_ = n->Self();
    // The text places are put at the object's slot in its parent, so code that looks only at them
    // still finds the right spot.
    anchor_ = focus_ = EditPoint{n->parent->Self(), n->Index()};
    if (updateUI) updateUI();
  }
  void SelectAll() override {
    Node* body = Body(root_.get());
    if (!body) return;
    // From the first text to the end of the last one: the blocks themselves stay.
    Node* last = body;
    // Goes down along the last children and stops above a void element. If the body ends in an
    // image, `last` is the image's parent, and the end is the place behind its last child.
    while (!last->children.empty() && !(last->children.back()->IsElement() && IsVoidTag(last->children.back()->tag)))
      last = last->children.back().get();
    EditPoint end = last->IsText() ? EditPoint{last->Self(), int(last->text.size())}
                                   : EditPoint{last->Self(), int(last->children.size())};
    Select(StartOf(body), end);
  }
  bool HasSelection() const override { return control_ || (anchor_.node && Compare(anchor_, focus_) != 0); }

  void TypeText(const std::u16string& text) override {
    if (text.empty()) return;
    // Typing joins the previous undo step only when it goes on from a caret. Typing over a
    // selection clears the flag first, so the replaced text comes back as a step of its own.
    bool run = merging_ && !HasSelection();
    if (!run) merging_ = false;
    BeginChange();
    merging_ = true;
    EditPoint p = DeleteSelection();
    Node* n = p.node.get();
    // Three cases follow: into a text at the caret; behind a void element, which cannot hold
    // children; or as a new text at a child slot of an element.
    if (n && n->IsText()) {
      n->text.insert(size_t(p.offset), text);
      p.offset += int(text.size());
    } else if (n) {
      NodeP t = NewText(text);
      if (n->IsElement() && IsVoidTag(n->tag) && n->parent) {
        InsertChild(n->parent, size_t(n->Index() + 1), t);
      } else {
        // Text typed straight into BODY gets a paragraph of its own.
        if (n->Is("BODY")) {
          NodeP para = NewElement("P");
          InsertChild(n, size_t(p.offset), para);
          n = para.get();
          p.offset = 0;
        }
        InsertChild(n, size_t(p.offset), t);
      }
      p = {t, int(text.size())};
    }
    SetSel(p, p);
    // SetSel has just ended the run, so the flag is raised again. It is raised once more after
    // EndChange, because a callback there may set a selection and clear it. Without this each
    // character would become an undo step.
    merging_ = true;
    EndChange(BlockOf(p.node.get()));
    merging_ = true;
  }

  void NewParagraph() override {
    merging_ = false;
    BeginChange();
    EditPoint p = DeleteSelection();
    Node* block = BlockOf(p.node.get());
    if (!block || block->Is("BODY") || block->Is("TD") || block->Is("TH") || block->Is("HTML")) {
      // A bare line in BODY or a cell: its inline run becomes a paragraph first.
      block = WrapRunInParagraph(p);
    }
    if (block && Joinable(block) && block->parent) {
      NodeP m = PlaceMarker(p);
      // The text behind the caret moves into the second block. With the caret after "ab" in
      // "abcd", `block` keeps "ab" and `right` holds "cd". A heading split in the middle gives two
      // headings; only an empty second half is turned into a paragraph.
      NodeP right = SplitTree(block, m.get());
      Detach(m.get());
      if (right && right->Is("LI") == false && (right->Is("H1") || right->Is("H2") || right->Is("H3") || right->Is("H4") ||
                                                 right->Is("H5") || right->Is("H6")) &&
          TextContent(*right).empty())
        right->tag = "P";  // Enter at the end of a heading goes on in a paragraph
      EditPoint caret = right ? StartOf(right.get()) : p;
      SetSel(caret, caret);
      EndChange(block->parent);
    } else {
      EndChange(nullptr);
      LineBreak();
      return;
    }
  }

  void LineBreak() override {
    merging_ = false;
    BeginChange();
    EditPoint p = DeleteSelection();
    NodeP br = NewElement("BR");
    NodeP m = PlaceMarker(p);
    // The BR goes in before the marker, so removing the marker leaves the caret behind the break.
    if (m->parent) InsertChild(m->parent, size_t(m->Index()), br);
    EditPoint caret = TakeMarker(m);
    SetSel(caret, caret);
    EndChange(BlockOf(br.get()));
  }

  void DeleteBackward() override { DeleteOne(-1); }
  void DeleteForward() override { DeleteOne(1); }

  void MoveCharacter(int dir, bool extend) override {
    Validate();
    merging_ = false;
    EditPoint f = focus_;
    // Without extending, a text selection collapses to the end that lies in the direction of the
    // move, and the caret goes no further. With "bcd" selected in "abcde", moving left gives the
    // place before "b" and moving right the place after "d".
    if (!extend && HasSelection() && !control_) {
      EditPoint a = anchor_, b = focus_;
      if (Compare(a, b) > 0) std::swap(a, b);
      EditPoint p = dir < 0 ? a : b;
      Select(p, p);
      return;
    }
    control_.reset();
    EditPoint to = Step(f, dir);
    // At the edge of the document Step gives no place, and the focus stays where it was.
    if (!to.node) to = f;
    Select(extend ? anchor_ : to, to);
  }

  void SelectWordAt(const EditPoint& p0) override {
    EditPoint p = Normalise(p0, false);
    Node* t = p.node.get();
    if (!t || !t->IsText()) {
      Select(p, p);
      return;
    }
    // Both ends start at the place and move outwards. In "foo bar", offset 5 gives 4 to 7, and
    // offset 3 gives 0 to 3, as the word before the space still touches it. With no word character
    // on either side the result is a caret.
    int a = std::clamp(p.offset, 0, int(t->text.size())), b = a;
    while (a > 0 && IsWordChar(t->text[size_t(a - 1)])) --a;
    while (size_t(b) < t->text.size() && IsWordChar(t->text[size_t(b)])) ++b;
    Select({t->Self(), a}, {t->Self(), b});
  }

  bool CanUndo() const override { return !undo_.empty(); }
  bool CanRedo() const override { return !redo_.empty(); }

  // ------------------------------------------------------------ IHTMLDocument2
  HRESULT get_selection(IHTMLSelectionObject** p) override {
    if (!p) return E_POINTER;
    *p = NewSelection(this);
    return S_OK;
  }
  HRESULT get_designMode(BSTR* p) override { return PutBstr(p, design_ ? u"On" : u"Off"); }
  // Letter case is ignored, and "inherit" counts as off. An unknown value is refused without
  // changing the mode, and the host is called only when the mode really changes.
  HRESULT put_designMode(BSTR v) override {
    std::u16string s = Lower16(FromBstr(v));
    bool on;
    if (s == u"on")
      on = true;
    else if (s == u"off" || s == u"inherit")
      on = false;
    else
      return E_INVALIDARG;
    if (on != design_) {
      design_ = on;
      if (designModeChanged) designModeChanged(on);
    }
    return S_OK;
  }
  HRESULT get_styleSheets(IHTMLStyleSheetsCollection** p) override {
    if (!p) return E_POINTER;
    *p = StyleSheets(this);
    return S_OK;
  }
  HRESULT get_URL(BSTR* p) override { return PutBstr(p, FromUtf8(url_)); }
  HRESULT get_title(BSTR* p) override {
    std::vector<NodeP> t;
    Collect(root_.get(), "TITLE", t);
    return PutBstr(p, t.empty() ? u"" : TextContent(*t.front()));
  }
  HRESULT get_readyState(BSTR* p) override { return PutBstr(p, u"complete"); }
  HRESULT get_body(IHTMLElement** p) override {
    if (!p) return E_POINTER;
    *p = ElementObject(this, Body(root_.get()));
    return S_OK;
  }
  HRESULT get_all(IHTMLElementCollection** p) override {
    if (!p) return E_POINTER;
    std::vector<NodeP> all;
    Collect(root_.get(), "*", all);
    *p = NewCollection(this, std::move(all));
    return S_OK;
  }
  HRESULT createElement(BSTR tag, IHTMLElement** p) override {
    if (!p) return E_POINTER;
    *p = nullptr;
    std::string t = ToUtf8(FromBstr(tag));
    // "<P align=center>" makes an element with its attributes, as the editor's callers may ask.
    if (!t.empty() && t[0] == '<') {
      std::vector<NodeP> made = ParseFragment(t, "DIV");
      // Only the first node of the fragment is used, and it has to be an element. Further nodes in
      // the string are dropped.
      if (made.empty() || !made.front()->IsElement()) return E_INVALIDARG;
      *p = ElementObject(this, Keep(made.front()));
      return S_OK;
    }
    // A plain tag name must not hold blanks, brackets, slashes, equals signs or quotes, as these
    // would not form one name when the tree is written as markup.
    if (t.empty() || t.find_first_of(" <>/\"'=") != std::string::npos) return E_INVALIDARG;
    *p = ElementObject(this, Keep(NewElement(t)));
    return S_OK;
  }

  // ------------------------------------------------------------ IHTMLDocument3
  HRESULT getElementsByTagName(BSTR tag, IHTMLElementCollection** p) override {
    if (!p) return E_POINTER;
    std::vector<NodeP> found;
    Collect(root_.get(), Upper(ToUtf8(FromBstr(tag))), found);
    *p = NewCollection(this, std::move(found));
    return S_OK;
  }
  HRESULT get_documentElement(IHTMLElement** p) override {
    if (!p) return E_POINTER;
    *p = ElementObject(this, HtmlElement(root_.get()));
    return S_OK;
  }
  // The comparison is exact, including letter case, and the first match in the collected order
  // wins. No match is not an error: the call succeeds with a null element.
  HRESULT getElementById(BSTR id, IHTMLElement** p) override {
    if (!p) return E_POINTER;
    *p = nullptr;
    std::vector<NodeP> all;
    Collect(root_.get(), "*", all);
    std::u16string want = FromBstr(id);
    for (const NodeP& n : all)
      if (n->GetAttr("id") == want) {
        *p = ElementObject(this, n.get());
        break;
      }
    return S_OK;
  }

  // ------------------------------------------------------------ IPersistStreamInit
  HRESULT IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
  HRESULT Load(LPSTREAM stream) override {
    if (!stream) return E_POINTER;
    std::string bytes;
    char buf[4096];
    for (;;) {
      ULONG got = 0;
      HRESULT hr = stream->Read(buf, sizeof buf, &got);
      if (FAILED(hr)) return hr;
      // The bytes are appended before the end is tested, since the last read may deliver data
      // together with S_FALSE. A failing read returns before LoadUtf8, so the present document
      // stays.
      bytes.append(buf, std::min<ULONG>(got, sizeof buf));
      if (hr == S_FALSE || got == 0) break;
    }
    Fetch f;
    f.contentType = "text/html";
    f.body = std::move(bytes);
    f.ok = true;
    LoadUtf8(DecodeToUtf8(f), url_);
    return S_OK;
  }
  // The page is written as GBK. The dirty flag is cleared only if the caller asks for it and the
  // write succeeded.
  HRESULT Save(LPSTREAM stream, BOOL clearDirty) override {
    if (!stream) return E_POINTER;
    std::string bytes = QUtf8ToGbk(HtmlUtf8());
    ULONG wrote = 0;
    HRESULT hr = stream->Write(bytes.data(), ULONG(bytes.size()), &wrote);
    if (SUCCEEDED(hr) && clearDirty) dirty_ = false;
    return hr;
  }
  HRESULT InitNew() override {
    LoadUtf8(kBlankPage, "about:blank");
    return S_OK;
  }

  // ------------------------------------------------------------ IOleCommandTarget
  HRESULT QueryStatus(const GUID* group, ULONG n, OLECMD cmds[], OLECMDTEXT*) override {
    if (group && *group != CGID_MSHTML) return OLECMDERR_E_UNKNOWNGROUP;
    if (!cmds) return E_POINTER;
    for (ULONG i = 0; i < n; ++i) cmds[i].cmdf = Status(cmds[i].cmdID);
    return S_OK;
  }
  HRESULT Exec(const GUID* group, DWORD cmd, DWORD option, VARIANT* in, VARIANT* out) override {
    if (group && *group != CGID_MSHTML) return OLECMDERR_E_UNKNOWNGROUP;
    return Exec(cmd, option, in, out);
  }

  HRESULT Exec(DWORD cmd, DWORD option, VARIANT* in, VARIANT* out) override;
  DWORD Status(DWORD cmd) override;

 private:
  ~Doc() override = default;

  // A new element of the document that is not in the tree yet lives with the document.
  Node* Keep(const NodeP& n) {
    // The list holds the newest 256 loose elements, and the oldest reference is dropped beyond
    // that. The returned raw pointer is meant for making the element's object straight away.
    loose_.push_back(n);
    if (loose_.size() > 256) loose_.erase(loose_.begin());
    return n.get();
  }

  // Replaces the document without calling the host, so the constructor can use it too; LoadUtf8
  // adds the callbacks. Old undo steps hold other trees and go away with the old document.
  void Reset(NodeP root, const std::string& url) {
    root_ = std::move(root);
    url_ = url;
    undo_.clear();
    redo_.clear();
    merging_ = objectRun_ = false;
    dirty_ = false;
    control_.reset();
    Node* body = Body(root_.get());
    EditPoint start = body ? StartOf(body) : EditPoint{root_, 0};
    anchor_ = focus_ = start;
  }

  // Used after an edit or by Select. It removes an object selection and ends both kinds of undo
  // run; TypeText has to raise merging_ again afterwards.
  void SetSel(const EditPoint& a, const EditPoint& b) {
    control_.reset();
    anchor_ = a;
    focus_ = b;
    merging_ = objectRun_ = false;
  }

  // A selection whose places left the tree falls back to the start of the body.
  void Validate() {
    if (control_ && !Contains(root_.get(), control_.get())) control_.reset();
    // The highest offset is inclusive, because a place may lie behind the last character or child.
    // A text of three characters has the offsets 0 to 3.
    auto ok = [&](const EditPoint& p) {
      if (!p.node || !Contains(root_.get(), p.node.get())) return false;
      int max = p.node->IsText() ? int(p.node->text.size()) : int(p.node->children.size());
      return p.offset >= 0 && p.offset <= max;
    };
    // One bad end replaces both, so the selection becomes a caret and is not stretched from the
    // start of the body to the end that was still good.
    if (!ok(anchor_) || !ok(focus_)) {
      Node* body = Body(root_.get());
      anchor_ = focus_ = body ? StartOf(body) : EditPoint{root_, 0};
    }
  }

  // An undo step starts unless the change goes on with a typed run, or with a run of changes
  // made through the object model while handling the same message, that no edit, selection or
  // undo has broken: a program that cleans a document element by element makes one step of
  // it, not a copy of the whole document for every element it touches.
  void Begin(bool objectModel) {
    // Only the outermost change can store a step. Two object-model changes under the same message
    // count therefore share one copy, while the same two changes in different messages get a step
    // each. A typed run stores nothing further while merging_ is set.
    if (depth_++ == 0) {
      const DWORD turn = QMessagesTaken();
      if (!merging_ && !(objectModel && objectRun_ && turn == objectTurn_)) PushUndo();
      objectRun_ = objectModel;
      objectTurn_ = turn;
      // A new edit makes the undone states unreachable, even when it goes on with an existing run.
      redo_.clear();
    }
  }

  void PushUndo() {
    UndoStep s = Snapshot();
    undo_.push_back(std::move(s));
    if (undo_.size() > kUndoSteps) undo_.erase(undo_.begin());
  }

  UndoStep Snapshot() const {
    UndoStep s;
    // The copy is deep. A shallow one would share children with the live tree, and later edits
    // would change the stored state.
    s.root = Clone(*root_, true);
    s.anchor = KeyOf(anchor_.node.get(), anchor_.offset);
    s.focus = KeyOf(focus_.node.get(), focus_.offset);
    if (control_) s.control = KeyOf(control_.get(), 0);
    return s;
  }

  void Restore(UndoStep s) {
    // The stored tree becomes the live one without another copy, so the step is used up. Objects
    // and pointers to nodes of the former tree no longer refer to the document. The selection
    // paths can be resolved only after this line.
    root_ = s.root;
    control_.reset();
    if (s.control.set)
      if (Node* c = NodeAtPath(root_.get(), s.control.path)) control_ = c->Self();
    Node* a = NodeAtPath(root_.get(), s.anchor.path);
    Node* f = NodeAtPath(root_.get(), s.focus.path);
    anchor_ = {a ? a->Self() : nullptr, s.anchor.offset};
    focus_ = {f ? f->Self() : nullptr, s.focus.offset};
    Validate();
    // Typing after an undo or redo must not join an older step, so both runs end here.
    merging_ = objectRun_ = false;
    dirty_ = true;
    if (changed) changed(nullptr);
    if (updateUI) updateUI();
  }

  bool Undo() {
    if (undo_.empty()) return false;
    // The present state is saved for Redo before the old one is put back. Each undo moves one
    // state across: with three undo steps, one Undo leaves two there and one in redo_. Redo does
    // the same the other way.
    redo_.push_back(Snapshot());
    UndoStep s = std::move(undo_.back());
    undo_.pop_back();
    Restore(std::move(s));
    return true;
  }
  bool Redo() {
    if (redo_.empty()) return false;
    undo_.push_back(Snapshot());
    UndoStep s = std::move(redo_.back());
    redo_.pop_back();
    Restore(std::move(s));
    return true;
  }

  // Removes the selection (text or object); the caret's place.
  EditPoint DeleteSelection() {
    // Has to run inside a change, as it edits the tree without storing a step. With a mere caret
    // nothing is removed, and the place is only moved into a neighbouring text where there is one.
    Validate();
    if (control_) {
      Node* c = control_.get();
      // The slot is worked out before the detaching, while the object still knows its parent and
      // number.
      EditPoint p{c->parent->Self(), c->Index()};
      control_.reset();
      Detach(c);
      p = Normalise(p, true);
      anchor_ = focus_ = p;
      return p;
    }
    EditPoint a = anchor_, b = focus_;
    if (Compare(a, b) == 0) return Normalise(a, true);
    EditPoint p = DeleteRange(root_.get(), a, b);
    anchor_ = focus_ = p;
    return p;
  }

  EditPoint InsertHtmlAt(const EditPoint& p, const std::u16string& html) {
    // The fragment is parsed for the element it will stand in, since what markup is accepted can
    // depend on the surrounding element.
    Node* ctx = p.node.get();
    while (ctx && !ctx->IsElement()) ctx = ctx->parent;
    std::vector<NodeP> nodes = ParseFragment(ToUtf8(html), ctx ? ctx->tag : "BODY");
    NodeP m = PlaceMarker(p);
    Node* parent = m->parent;
    if (!parent) return p;
    // The index is read again for each node, because each insertion pushes the marker one further.
    // With the marker at 2, three nodes go to 2, 3 and 4 and the marker ends at 5, so their order
    // is kept and the caret comes out behind them.
    for (const NodeP& k : nodes) InsertChild(parent, size_t(m->Index()), k);
    MergeTexts(parent);
    return TakeMarker(m);
  }

  // The inline run around a place in BODY or a cell, wrapped in a new paragraph.
  Node* WrapRunInParagraph(const EditPoint& p) {
    Node* block = BlockOf(p.node.get());
    if (!block) return nullptr;
    Node* top = p.node.get();
    if (top == block) {
      // A place between the block's children: the run is around that child slot.
      NodeP para = NewElement("P");
      int at = std::min(p.offset, int(block->children.size()));
      int a = at, b = at;
      while (a > 0 && !IsBlockTag(block->children[size_t(a - 1)]->tag)) --a;
      while (size_t(b) < block->children.size() && !IsBlockTag(block->children[size_t(b)]->tag)) ++b;
      // The run is copied first, because moving its nodes into the paragraph changes the child
      // list it was taken from. The paragraph goes in at `a`, where the run began.
      std::vector<NodeP> run(block->children.begin() + a, block->children.begin() + b);
      InsertChild(block, size_t(a), para);
      for (const NodeP& k : run) AppendChild(para.get(), k);
      // The caret's slot is counted anew inside the paragraph. With a run starting at child 2 and
      // the caret at child 4, it becomes slot 2 of the paragraph.
      anchor_ = focus_ = {para, at - a};
      return para.get();
    }
    while (top->parent != block) top = top->parent;
    int at = top->Index();
    int a = at, b = at + 1;
    while (a > 0 && !IsBlockTag(block->children[size_t(a - 1)]->tag)) --a;
    while (size_t(b) < block->children.size() && !IsBlockTag(block->children[size_t(b)]->tag)) ++b;
    std::vector<NodeP> run(block->children.begin() + a, block->children.begin() + b);
    NodeP para = NewElement("P");
    InsertChild(block, size_t(a), para);
    for (const NodeP& k : run) AppendChild(para.get(), k);
    return para.get();
  }

  // One place further in text order: the next character, or across an object.
  EditPoint Step(const EditPoint& p0, int dir) const {
    // Gives a place with no node when there is nothing further in that direction, and changes
    // nothing in the tree. Callers test for the empty place before using it.
    EditPoint p = Normalise(p0, dir < 0);
    Node* n = p.node.get();
    if (!n) return {};
    if (n->IsText()) {
      int len = int(n->text.size());
      if (dir > 0 && p.offset < len) {
        // A character outside the basic plane takes two units, a high and a low surrogate.
        // Starting at its high half the step is 2, so the place does not land inside the pair.
        int step = (n->text[size_t(p.offset)] >= 0xD800 && n->text[size_t(p.offset)] < 0xDC00) ? 2 : 1;
        return {p.node, std::min(len, p.offset + step)};
      }
      if (dir < 0 && p.offset > 0) {
        // Going back, the unit before the place is tested for being a low surrogate. In "a"
        // followed by one such pair, offset 3 leads to 1.
        int step = (p.offset >= 2 && n->text[size_t(p.offset - 1)] >= 0xDC00 && n->text[size_t(p.offset - 1)] < 0xE000) ? 2 : 1;
        return {p.node, p.offset - step};
      }
    }
    // Into the neighbouring text, an object counting as one step.
    Node* body = Body(root_.get());
    Node* from = n;
    if (!n->IsText() && n->IsElement()) {
      // A place between children: start from the child before or after it.
      if (dir > 0 && size_t(p.offset) < n->children.size())
        from = n->children[size_t(p.offset)].get();
      else if (dir < 0 && p.offset > 0)
        from = n->children[size_t(p.offset - 1)].get();
      if (from != n && from->IsText()) return {from->Self(), dir > 0 ? std::min(1, int(from->text.size())) : std::max(0, int(from->text.size()) - 1)};
      if (from != n && from->IsElement() && IsVoidTag(from->tag))
        return {from->parent->Self(), from->Index() + (dir > 0 ? 1 : 0)};
    }
    Node* block = BlockOf(from);
    // Walks on in document order until something can hold the next place. Empty texts and plain
    // inline elements are passed over, as crossing them would show no movement.
    for (Node* k = dir > 0 ? NextInOrder(from, body) : PrevInOrder(from); k && Contains(body, k);
         k = dir > 0 ? NextInOrder(k, body) : PrevInOrder(k)) {
      // Across the end of a block: the place is the end (or start) of the block beyond.
      Node* kb = BlockOf(k);
      // The block found must be a real neighbour: neither the body, nor one around the starting
      // node, nor one inside the present block. Stopping at the block itself also lets the caret
      // enter an empty paragraph, which has no text to land in.
      if (kb != block && !Contains(k, from) && kb && kb != body && !Contains(kb, from) && !Contains(block, kb)) {
        if (dir < 0) return {kb->Self(), int(kb->children.size())};
        return {kb->Self(), 0};
      }
      if (k->IsText() && !k->text.empty()) {
        // Inside one block the end of a text and the start of the next are the same spot, so one
        // character has to be passed: from the end of "ab" in <B>ab</B>cd the place is offset 1 in
        // "cd". In another block, crossing over is already the step, and the place is the near
        // edge of the text.
        bool same = BlockOf(k) == block;
        int len = int(k->text.size());
        if (dir > 0) return {k->Self(), same ? 1 : 0};
        return {k->Self(), same ? len - 1 : len};
      }
      if (k->IsElement() && (k->Is("BR") || k->Is("IMG") || k->Is("HR")))
        return {k->parent->Self(), k->Index() + (dir > 0 ? 1 : 0)};
    }
    return {};
  }

  void DeleteOne(int dir) {
    Validate();
    merging_ = false;
    // A selection is removed as a whole, whatever the direction. Cut relies on this by calling
    // DeleteBackward.
    if (HasSelection()) {
      BeginChange();
      EditPoint p = DeleteSelection();
      SetSel(p, p);
      EndChange(BlockOf(p.node.get()));
      return;
    }
    EditPoint here = Normalise(focus_, dir < 0);
    EditPoint there = Step(here, dir);
    // Nothing to delete at the edge of the document; leaving before BeginChange avoids an undo
    // step that changes nothing.
    if (!there.node) return;
    BeginChange();
    EditPoint p = DeleteRange(root_.get(), here, there);
    SetSel(p, p);
    EndChange(BlockOf(p.node.get())->parent);
  }

  // Text nodes of the selection, split at its ends, between two markers.
  struct Span {
    // The markers are nodes in the tree, so a Span from MarkSelection must be handed to Unmark
    // before the change ends. In between, the texts may be wrapped and moved freely, since the
    // markers and not offsets remember the ends.
    NodeP ma, mb;
    std::vector<Node*> texts;
  };
  Span MarkSelection() {
    Span s;
    EditPoint a, b;
    CurrentRange(a, b);
    if (control_) {
      // For an object the span covers what lies inside it, and it is no longer selected as an
      // object.
      a = {control_->Self(), 0};
      b = {control_->Self(), int(control_->children.size())};
      control_.reset();
    }
    // The later end goes first. In "abcdef" with the ends 1 and 4, a split at 1 would leave offset
    // 4 pointing past the first piece, while a split at 4 leaves offset 1 good. The same holds for
    // child numbers, which a marker in front would shift.
    s.mb = PlaceMarker(b);
    s.ma = PlaceMarker(a);
    s.texts = TextsBetween(s.ma.get(), s.mb.get(), root_.get());
    return s;
  }
  void Unmark(Span& s) {
    EditPoint b = TakeMarker(s.mb);
    EditPoint a = TakeMarker(s.ma);
    // Removing the first marker can join texts and take the node of `b` out of the tree; the
    // selection then becomes a caret at `a`. Afterwards it runs in document order, whatever
    // direction it had.
    if (!Contains(root_.get(), b.node.get())) b = a;
    SetSel(a, b);
  }

  static Node* FormatAncestor(Node* t, const std::set<std::string>& tags) {
    // The search ends at the text's block, so a format element that encloses whole blocks is not
    // found.
    Node* block = BlockOf(t);
    for (Node* x = t->parent; x && x != block; x = x->parent)
      if (InSet(x, tags)) return x;
    return nullptr;
  }

  // Takes the formats away from the texts of the span; what those elements hold outside the
  // span keeps them, runs of neighbours in one copy of the element.
  void Unformat(Span& s, const std::set<std::string>& tags) {
    // Works element by element: what has to keep the format gets copies of the element, then the
    // element itself is unwrapped. With "two" marked in <B>one two three</B>, "one " and " three"
    // each go into a new B, and taking away the old one leaves <B>one </B>two<B> three</B>.
    std::set<Node*> inside(s.texts.begin(), s.texts.end());
    std::vector<Node*> els;
    // An element around several selected texts is listed once. For nested formats the inner
    // element comes before the outer one.
    for (Node* t : s.texts) {
      Node* block = BlockOf(t);
      for (Node* x = t->parent; x && x != block; x = x->parent)
        if (InSet(x, tags) && std::find(els.begin(), els.end(), x) == els.end()) els.push_back(x);
    }
    auto holdsInside = [&](Node* n) {
      if (inside.count(n)) return true;
      for (Node* k = NextInOrder(n, n); k; k = NextInOrder(k, n))
        if (inside.count(k)) return true;
      return false;
    };
    for (Node* e : els) {
      // A copy of the child list, because the loop below moves children and adds new elements to
      // it.
      std::vector<NodeP> kids = e->children;
      std::vector<NodeP> run;
      auto flush = [&] {
        if (run.empty()) return;
        NodeP w = Clone(*e, false);
        // The copy is put before the first node of the run, and then the run moves into it, so the
        // order of the content does not change. Only the element and not its children is cloned,
        // which keeps its attributes.
        InsertChild(e, size_t(run.front()->Index()), w);
        for (const NodeP& k : run) AppendChild(w.get(), k);
        run.clear();
      };
      for (const NodeP& k : kids) {
        if (IsMarker(k.get())) {  // the selection's ends stay outside the copies
          flush();
          continue;
        }
        if (!holdsInside(k.get())) {
          run.push_back(k);
          continue;
        }
        flush();
        // Partly inside: its outside texts keep the format one by one.
        std::vector<Node*> outside;
        // The texts are gathered before they are wrapped, as wrapping changes the tree this walk
        // follows.
        for (Node* t = NextInOrder(k.get(), k.get()); t; t = NextInOrder(t, k.get()))
          if (t->IsText() && !inside.count(t) && !t->text.empty()) outside.push_back(t);
        for (Node* t : outside) {
          NodeP w = Clone(*e, false);
          InsertChild(t->parent, size_t(t->Index()), w);
          AppendChild(w.get(), t->Self());
        }
      }
      flush();
      Unwrap(e);
    }
  }

  // Puts the new element in the text's slot and then moves the text into it, so the neighbours
  // keep their order. `w` has to be fresh and empty.
  void Wrap(Node* t, const NodeP& w) {
    InsertChild(t->parent, size_t(t->Index()), w);
    AppendChild(w.get(), t->Self());
  }

  bool AllFormatted(const std::vector<Node*>& texts, const std::set<std::string>& tags) const {
    // An empty list counts as not formatted: a button does not show as pressed when no text is
    // selected.
    if (texts.empty()) return false;
    for (Node* t : texts)
      if (!FormatAncestor(t, tags)) return false;
    return true;
  }

  // The texts that have a part in the selection (the caret's text for a caret), read only.
  std::vector<Node*> SelectedTexts() {
    EditPoint a, b;
    CurrentRange(a, b);
    std::vector<Node*> out;
    if (control_) return out;
    // A caret counts as the text it stands in or at the end of, so the state of a button can be
    // shown without a selection.
    if (Compare(a, b) == 0) {
      EditPoint p = Normalise(a, true);
      if (p.node && p.node->IsText()) out.push_back(p.node.get());
      return out;
    }
    Node* body = Body(root_.get());
    for (Node* k = body; k; k = NextInOrder(k, body)) {
      if (!k->IsText() || k->text.empty()) continue;
      // A text that only touches the selection is left out: one ending exactly at `a` is skipped,
      // and one starting exactly at `b` ends the walk. The tree is compared and not marked,
      // because Status uses this and must not alter the document.
      if (Compare({k->Self(), int(k->text.size())}, a) <= 0) continue;
      if (Compare({k->Self(), 0}, b) >= 0) break;
      out.push_back(k);
    }
    return out;
  }

  HRESULT ToggleFormat(const std::set<std::string>& tags, const char* tag) {
    // A caret or a selected object is left alone, and the call still succeeds. No undo step is
    // stored.
    if (!HasSelection() || control_) return S_OK;
    BeginChange();
    Span s = MarkSelection();
    // Takes the format away only if each text has it. A mixed selection first becomes formatted
    // throughout, so a second call is needed to remove the format.
    if (AllFormatted(s.texts, tags)) {
      Unformat(s, tags);
    } else {
      for (Node* t : s.texts)
        if (!FormatAncestor(t, tags)) Wrap(t, NewElement(tag));
    }
    Unmark(s);
    EndChange(nullptr);
    return S_OK;
  }

  // Gives the texts of the selection a FONT attribute (or style declaration).
  HRESULT FontFormat(const char* attr, const std::u16string& value, bool style) {
    if (!HasSelection() || control_) return S_OK;
    BeginChange();
    Span s = MarkSelection();
    for (Node* t : s.texts) {
      // An existing FONT is used again only if the text is its sole child. Otherwise the new value
      // would also reach neighbours outside the selection.
      Node* font = t->parent && t->parent->Is("FONT") && t->parent->children.size() == 1 ? t->parent : nullptr;
      if (!font) {
        NodeP f = NewElement("FONT");
        Wrap(t, f);
        font = f.get();
      }
      if (style) {
        Declarations d;
        // The style is taken apart and written back whole, so setting the background leaves the
        // other declarations in place.
        d.Parse(font->GetAttr("style"));
        d.Set(attr, value);
        font->SetAttr("style", d.Text());
      } else {
        font->SetAttr(attr, value);
      }
    }
    Unmark(s);
    EndChange(nullptr);
    return S_OK;
  }

  std::u16string FontValue(const char* attr, bool style) {
    EditPoint a, b;
    CurrentRange(a, b);
    // Looks at the start of the selection only; a mixed selection reports the value found there. A
    // FONT without the asked value is passed over, so a size set on an outer FONT is found through
    // an inner one that has only a colour. An empty string means that no FONT above sets it.
    Node* n = control_ ? control_.get() : Normalise(a, false).node.get();
    for (Node* x = n; x; x = x->parent)
      if (x->Is("FONT")) {
        if (style) {
          Declarations d;
          d.Parse(x->GetAttr("style"));
          if (!d.Get(attr).empty()) return d.Get(attr);
        } else if (x->HasAttr(attr)) {
          return x->GetAttr(attr);
        }
      }
    return u"";
  }

  // The blocks that the selection touches, bare runs made into paragraphs.
  std::vector<Node*> SelectedBlocks() {
    std::vector<Node*> blocks;
    EditPoint a, b;
    CurrentRange(a, b);
    std::vector<Node*> places{Normalise(a, false).node.get()};
    if (Compare(a, b) != 0) {
      // The markers split texts that are only partly selected, so the walk between them meets
      // exactly the selected ones. The later marker goes first, for the same reason as in
      // MarkSelection.
      NodeP mb = PlaceMarker(b), ma = PlaceMarker(a);
      for (Node* k = NextInOrder(ma.get(), root_.get()); k && k != mb.get(); k = NextInOrder(k, root_.get()))
        if (k->IsText() && !k->text.empty()) places.push_back(k);
      EditPoint nb = TakeMarker(mb), na = TakeMarker(ma);
      anchor_ = na;
      focus_ = nb;
      // The start is taken again from the removed marker, because splitting and joining may have
      // put it in another node.
      places[0] = na.node.get();
    }
    for (Node* p : places) {
      if (!p || !Contains(root_.get(), p)) continue;
      Node* block = BlockOf(p);
      if (!block) continue;
      if (block->Is("BODY") || block->Is("HTML") || block->Is("TD") || block->Is("TH")) {
        EditPoint at = p->IsText() ? EditPoint{p->Self(), 0} : EditPoint{p->Self(), 0};
        block = WrapRunInParagraph(at);
      }
      // Several texts often lie in the same block; a block is listed once, in the order in which
      // it is met.
      if (block && std::find(blocks.begin(), blocks.end(), block) == blocks.end()) blocks.push_back(block);
    }
    return blocks;
  }

  HRESULT Justify(const char* how) {
    // The change has to begin before SelectedBlocks is called, since that may already wrap bare
    // runs in paragraphs. Otherwise the undo step would contain those paragraphs.
    BeginChange();
    for (Node* b : SelectedBlocks()) b->SetAttr("align", U16(how));
    EndChange(nullptr);
    return S_OK;
  }

  bool JustifyLatched(const char* how) {
    EditPoint a, b;
    CurrentRange(a, b);
    Node* block = BlockOf(control_ ? control_.get() : Normalise(a, false).node.get());
    if (!block) return false;
    std::string al = Upper(ToUtf8(block->GetAttr("align")));
    // A block without an align attribute shows as left aligned.
    if (al.empty()) return std::string(how) == "left";
    return EqualNoCase(al, how);
  }

  Node* ListOf(Node* block, const char* tag) const {
    // Only the direct parent counts, and it has to be the asked kind: an item of an OL is not in a
    // UL, so choosing the other kind moves it to a new list.
    if (block && block->Is("LI") && block->parent && block->parent->Is(tag)) return block->parent;
    return nullptr;
  }

  HRESULT List(const char* tag) {
    BeginChange();
    std::vector<Node*> blocks = SelectedBlocks();
    bool all = !blocks.empty();
    for (Node* b : blocks)
      if (!ListOf(b, tag)) all = false;
    if (all) {
      // Out of the list: items become paragraphs where the list stood.
      std::set<Node*> lists;
      for (Node* b : blocks) {
        // The parent is noted before the tag changes. The new tag takes the item out of the count
        // of remaining LI children below.
        lists.insert(b->parent);
        b->tag = "P";
      }
      for (Node* l : lists) {
        // Stays true when no LI is left among the children. Only then is the list element
        // dissolved.
        bool onlyItems = true;
        for (const NodeP& c : l->children)
          if (c->Is("LI")) onlyItems = false;
        if (onlyItems) Unwrap(l);
      }
    } else {
      NodeP list = NewElement(tag);
      Node* first = blocks.empty() ? nullptr : blocks.front();
      if (first && first->Is("LI") && first->parent && (first->parent->Is("OL") || first->parent->Is("UL")))
        first = first->parent;
      if (first && first->parent) {
        InsertChild(first->parent, size_t(first->Index()), list);
        std::set<Node*> emptied;
        for (Node* b : blocks) {
          // The old list is remembered before the item moves. Once all blocks are moved, a list
          // left without children is removed; doing it earlier could detach one that still has
          // items to give.
          Node* oldList = b->Is("LI") ? b->parent : nullptr;
          if (!b->Is("LI")) {
            // Cells and the body keep their tags, as turning them into items would destroy the
            // table or the page.
            if (b->Is("TD") || b->Is("TH") || b->Is("BODY")) continue;
            b->tag = "LI";
            b->RemoveAttr("align");
          }
          AppendChild(list.get(), b->Self());
          if (oldList) emptied.insert(oldList);
        }
        for (Node* l : emptied)
          if (l->children.empty()) Detach(l);
      }
    }
    EndChange(nullptr);
    return S_OK;
  }

  HRESULT RemoveFormat() {
    if (!HasSelection()) return S_OK;
    BeginChange();
    Span s = MarkSelection();
    // Unlike ToggleFormat this also runs for a selected object, whose inside is then the span.
    Unformat(s, kFormats);
    Unmark(s);
    EndChange(nullptr);
    return S_OK;
  }

  HRESULT PasteHtmlHere(const std::u16string& html) {
    EditPoint a, b;
    CurrentRange(a, b);
    BeginChange();
    EditPoint p = DeleteSelection();
    p = InsertHtmlAt(p, html);
    SetSel(p, p);
    EndChange(nullptr);
    return S_OK;
  }

  // The selection as markup and as text.
  bool SelectionContent(std::u16string& html, std::u16string& text) {
    Validate();
    if (control_) {
      // An object is given with its own tags. For a range only the inside of the clone is given,
      // because its outermost element is just the common ancestor and not part of the selection.
      html = OuterHtml(*control_);
      text = InnerText(*control_);
      return true;
    }
    EditPoint a, b;
    CurrentRange(a, b);
    if (Compare(a, b) == 0) return false;
    NodeP c = CloneRange(root_.get(), a, b, nullptr);
    if (!c) return false;
    html = InnerHtml(*c);
    text = InnerText(*c);
    return true;
  }

  HRESULT Copy();
  HRESULT Paste();
  HRESULT SaveAs(DWORD option, VARIANT* in);
  HRESULT Open(DWORD option, VARIANT* in);

  std::atomic<ULONG> refs_{1};
  NodeP root_;
  std::string url_;
  bool design_ = false;
  bool dirty_ = false;
  EditPoint anchor_, focus_;
  // When set, the object is selected as a whole, and most commands on text ranges leave it alone.
  // SetSel clears it.
  NodeP control_;
  std::vector<UndoStep> undo_, redo_;
  // Number of open changes; only the step from 0 to 1 and the one back to 0 have effects.
  int depth_ = 0;
  // The next TypeText may go on in the last undo step.
  bool merging_ = false;
  bool objectRun_ = false;  // the last step was begun by a change through the object model
  DWORD objectTurn_ = 0;    // the messages the thread had taken then
  std::vector<NodeP> loose_;
};

// ---------------------------------------------------------------- the clipboard

namespace {

// Builds the clipboard's HTML text, whose header gives byte offsets counted from its own start.
// The numbers are first written as eight zeros and later overwritten at the same width, so filling
// them in moves nothing. The fragment has to be UTF-8 already, as the offsets count bytes. For
// <B>x</B>, 8 bytes long, the header takes 97 bytes, the fragment runs from 131 to 139, and the
// whole ends at 175.
std::string ClipHeader(const std::string& fragment) {
  const char* head =
      "Version:0.9\r\nStartHTML:00000000\r\nEndHTML:00000000\r\nStartFragment:00000000\r\nEndFragment:00000000\r\n";
  std::string s = head;
  size_t startHtml = s.size();
  s += "<html><body>\r\n<!--StartFragment-->";
  size_t startFrag = s.size();
  s += fragment;
  size_t endFrag = s.size();
  s += "<!--EndFragment-->\r\n</body>\r\n</html>";
  auto put = [&](const char* field, size_t v) {
    // The first match is the one in the header, even if the fragment contains the same words.
    size_t at = s.find(field);
    char num[16];
    std::snprintf(num, sizeof num, "%08u", unsigned(v));
    s.replace(at + strlen(field), 8, num);
  };
  put("StartHTML:", startHtml);
  put("EndHTML:", s.size());
  put("StartFragment:", startFrag);
  put("EndFragment:", endFrag);
  return s;
}

// The fragment of an "HTML Format" text: between its fragment offsets, else between the
// fragment comments, else the whole body.
std::string FragmentOf(const std::string& clip) {
  auto num = [&](const char* field) -> long {
    size_t at = clip.find(field);
    return at == std::string::npos ? -1 : std::atol(clip.c_str() + at + strlen(field));
  };
  long a = num("StartFragment:"), b = num("EndFragment:");
  // The offsets come from another program, so they are used only if they are ordered and lie
  // within the text. A missing field gives -1 and leads on to the comments.
  if (a >= 0 && b >= a && size_t(b) <= clip.size()) return clip.substr(size_t(a), size_t(b - a));
  size_t s = clip.find("<!--StartFragment");
  size_t e = clip.find("<!--EndFragment");
  if (s != std::string::npos && e != std::string::npos && e > s) {
    s = clip.find("-->", s);
    // The start comment is skipped up to its closing mark, as it may hold more than the bare word.
    // The test keeps the length from going below zero.
    if (s != std::string::npos && s + 3 <= e) return clip.substr(s + 3, e - s - 3);
  }
  return clip;
}

bool SetClip(UINT format, const std::string& bytes) {
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
  if (!g) return false;
  char* p = static_cast<char*>(GlobalLock(g));
  memcpy(p, bytes.data(), bytes.size());
  p[bytes.size()] = 0;
  GlobalUnlock(g);
  // On success the system owns the memory and it must not be freed here; after a failure it is
  // still ours.
  if (!SetClipboardData(format, g)) {
    GlobalFree(g);
    return false;
  }
  return true;
}

std::string GetClip(UINT format) {
  HANDLE h = GetClipboardData(format);
  if (!h) return {};
  const char* p = static_cast<const char*>(GlobalLock(h));
  // Stops at the first zero or at the size of the block, whichever comes first, because the data
  // need not be terminated.
  std::string s = p ? std::string(p, strnlen(p, GlobalSize(h))) : std::string();
  GlobalUnlock(h);
  return s;
}

UINT HtmlFormat() {
  static UINT id = RegisterClipboardFormat("HTML Format");
  return id;
}

}  // namespace

HRESULT Doc::Copy() {
  std::u16string html, text;
  if (!SelectionContent(html, text)) return S_OK;  // nothing selected: the clipboard stays
  if (!OpenClipboard(owner)) return E_FAIL;
  EmptyClipboard();
  // Two forms are offered: the markup as UTF-8 for programs that read HTML, and the plain text as
  // GBK for the rest.
  SetClip(HtmlFormat(), ClipHeader(ToUtf8(html)));
  SetClip(CF_TEXT, QUtf8ToGbk(ToUtf8(text)));
  CloseClipboard();
  return S_OK;
}

HRESULT Doc::Paste() {
  if (!OpenClipboard(owner)) return E_FAIL;
  // HTML is preferred, and plain text is read only when there is none. The clipboard is closed
  // before the document changes, so it is not held open while the host's callbacks run.
  std::string html = IsClipboardFormatAvailable(HtmlFormat()) ? GetClip(HtmlFormat()) : std::string();
  std::string text = html.empty() ? GetClip(CF_TEXT) : std::string();
  CloseClipboard();
  if (!html.empty()) return PasteHtmlHere(FromUtf8(FragmentOf(html)));
  if (text.empty()) return S_OK;
  // Plain text: line breaks become BR elements, markup characters stay text.
  std::u16string t = FromUtf8(QGbkToUtf8(text)), esc;
  for (size_t i = 0; i < t.size(); ++i) {
    char16_t c = t[i];
    // Of a CR and LF pair only the LF makes a break: "a\r\nb" becomes a<BR>b. A lone CR or LF also
    // makes one.
    if (c == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n') continue;
    if (c == u'\n' || c == u'\r')
      esc += u"<BR>";
    else if (c == u'&')
      esc += u"&amp;";
    else if (c == u'<')
      esc += u"&lt;";
    else if (c == u'>')
      esc += u"&gt;";
    else
      esc += c;
  }
  return PasteHtmlHere(esc);
}

HRESULT Doc::SaveAs(DWORD option, VARIANT* in) {
  CString name = in && in->vt == VT_BSTR ? BstrToString(in->bstrVal) : CString();
  // A given name is only a suggestion here unless the caller asked for no prompt; then it is used
  // as it stands.
  if (option != OLECMDEXECOPT_DONTPROMPTUSER) {
    char file[MAX_PATH] = {};
    // The suggested name goes without its folder into the dialog's field.
    CString suggested = name;
    int cut = std::max(suggested.ReverseFind('\\'), suggested.ReverseFind('/'));
    if (cut >= 0) suggested = suggested.Mid(cut + 1);
    // The buffer starts as zeros and its last byte is not written, so a longer name is cut and
    // still terminated.
    strncpy(file, suggested, sizeof file - 1);
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    // The list must end in two zeros: one is written here, and the other is the literal's own end.
    ofn.lpstrFilter = "HTML (*.htm;*.html)\0*.htm;*.html\0*.*\0*.*\0";
    ofn.lpstrDefExt = "htm";
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    if (!GetSaveFileName(&ofn)) return OLECMDERR_E_CANCELED;
    name = file;
  }
  if (name.IsEmpty()) return E_INVALIDARG;
  CFile f;
  if (!f.Open(name, CFile::modeCreate | CFile::modeWrite)) return E_FAIL;
  std::string bytes = QUtf8ToGbk(HtmlUtf8());
  f.Write(bytes.data(), UINT(bytes.size()));
  f.Close();
  // Saving to a file clears the flag without being asked, unlike Save, which leaves that to its
  // caller.
  dirty_ = false;
  return S_OK;
}

HRESULT Doc::Open(DWORD option, VARIANT* in) {
  CString name = in && in->vt == VT_BSTR ? BstrToString(in->bstrVal) : CString();
  if (name.IsEmpty()) {
    if (option == OLECMDEXECOPT_DONTPROMPTUSER) return E_INVALIDARG;
    char file[MAX_PATH] = {};
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrFilter = "HTML (*.htm;*.html)\0*.htm;*.html\0*.*\0*.*\0";
    ofn.Flags = OFN_FILEMUSTEXIST;
    if (!GetOpenFileName(&ofn)) return OLECMDERR_E_CANCELED;
    name = file;
  }
  CFile f;
  if (!f.Open(name, CFile::modeRead)) return E_FAIL;
  Fetch fetch;
  fetch.contentType = "text/html";
  fetch.body.resize(size_t(f.GetLength()));
  if (!fetch.body.empty()) f.Read(fetch.body.data(), UINT(fetch.body.size()));
  f.Close();
  fetch.ok = true;
  // Reached only after the file has been read, so a cancelled dialog or a file that cannot be
  // opened leaves the present document alone. The document keeps its former address.
  LoadUtf8(DecodeToUtf8(fetch), url_);
  return S_OK;
}

// ---------------------------------------------------------------- commands

HRESULT Doc::Exec(DWORD cmd, DWORD option, VARIANT* in, VARIANT* out) {
  Validate();
  // An empty or null VARIANT counts as no value, the same as a null pointer. This decides between
  // asking for a format and setting it.
  const bool haveIn = in && in->vt != VT_EMPTY && in->vt != VT_NULL;
  std::u16string value = haveIn ? VariantText(*in) : std::u16string();
  // Commands that read without editing answer in browse mode too.
  switch (cmd) {
    case IDM_COPY: return Copy();
    case IDM_SELECTALL:
      SelectAll();
      return S_OK;
    case IDM_SAVEAS: return SaveAs(option, in);
    case IDM_KEEPSELECTION:
    case IDM_AUTOURLDETECT_MODE: return S_OK;
    default: break;
  }
  // Unknown commands are told apart from those that are only disabled in browse mode, so this test
  // comes before the one on design_.
  if (Status(cmd) == 0) return OLECMDERR_E_NOTSUPPORTED;
  if (!design_) return OLECMDERR_E_DISABLED;
  // A value asked for (no value given): the format at the selection.
  if (out && !haveIn) {
    switch (cmd) {
      case IDM_FONTNAME: return SetVariantText(out, FontValue("face", false));
      case IDM_FONTSIZE: {
        VariantInit(out);
        out->vt = VT_I4;
        long n = std::atol(ToUtf8(FontValue("size", false)).c_str());
        // A missing or unusable size reads as 0 and is reported as 3, so the caller gets a size
        // from 1 to 7.
        out->lVal = n >= 1 && n <= 7 ? n : 3;
        return S_OK;
      }
      case IDM_FORECOLOR: return SetVariantText(out, FontValue("color", false));
      case IDM_BACKCOLOR: return SetVariantText(out, FontValue("background-color", true));
      default: break;
    }
  }
  switch (cmd) {
    case IDM_CUT: {
      if (!HasSelection()) return S_OK;
      HRESULT hr = Copy();
      // The text is removed only after the copy succeeded; if the clipboard cannot be opened, the
      // selection stays in the document.
      if (FAILED(hr)) return hr;
      DeleteBackward();
      return S_OK;
    }
    case IDM_PASTE: return Paste();
    case IDM_DELETE:
      DeleteForward();
      return S_OK;
    case IDM_UNDO: return Undo() ? S_OK : S_FALSE;
    case IDM_REDO: return Redo() ? S_OK : S_FALSE;
    case IDM_BOLD: return ToggleFormat(kBold, "B");
    case IDM_ITALIC: return ToggleFormat(kItalic, "I");
    case IDM_UNDERLINE: return ToggleFormat(kUnderline, "U");
    case IDM_STRIKETHROUGH: return ToggleFormat(kStrike, "STRIKE");
    case IDM_FONTNAME:
      if (value.empty()) return E_INVALIDARG;
      return FontFormat("face", value, false);
    case IDM_FONTSIZE: {
      long n = std::atol(ToUtf8(value).c_str());
      if (n < 1 || n > 7) return E_INVALIDARG;
      // The size is written from the parsed number and not from the given text, so " 4" is stored
      // as "4".
      return FontFormat("size", U16(std::to_string(n)), false);
    }
    case IDM_FORECOLOR:
      if (value.empty()) return E_INVALIDARG;
      return FontFormat("color", value, false);
    case IDM_BACKCOLOR:
      if (value.empty()) return E_INVALIDARG;
      return FontFormat("background-color", value, true);
    case IDM_JUSTIFYCENTER: return Justify("center");
    case IDM_JUSTIFYLEFT: return Justify("left");
    case IDM_JUSTIFYRIGHT: return Justify("right");
    case IDM_ORDERLIST: return List("OL");
    case IDM_UNORDERLIST: return List("UL");
    case IDM_REMOVEFORMAT: return RemoveFormat();
    case IDM_HORIZONTALLINE: return PasteHtmlHere(u"<HR>");
    case IDM_IMAGE:
    case IDM_HYPERLINK: {
      if (value.empty()) {
        // Without an address the user is asked, unless the caller said not to.
        if (option == OLECMDEXECOPT_DONTPROMPTUSER) return E_INVALIDARG;
        CString text;
        if (!PromptForAddress(owner, cmd == IDM_IMAGE ? "\xCD\xBC\xC6\xAC" : "\xB3\xAC\xC1\xB4\xBD\xD3", text)) return OLECMDERR_E_CANCELED;
        value = FromUtf8(QGbkToUtf8(std::string(LPCSTR(text))));
        if (value.empty()) return OLECMDERR_E_CANCELED;
      }
      if (cmd == IDM_IMAGE) {
        NodeP img = NewElement("IMG");
        img->SetAttr("src", value);
        // The element is built as a node and then written out, so OuterHtml and not this code has
        // to deal with special characters in the address.
        return PasteHtmlHere(OuterHtml(*img));
      }
      // With only a caret there is nothing to link, so the address itself becomes the link's text.
      if (!HasSelection()) {
        NodeP a = NewElement("A");
        a->SetAttr("href", value);
        AppendChild(a.get(), NewText(value));
        return PasteHtmlHere(OuterHtml(*a));
      }
      BeginChange();
      Span s = MarkSelection();
      // Old links in the selection go first, as links must not nest. Parts of an old link outside
      // the selection keep it.
      Unformat(s, {"A"});
      for (Node* t : s.texts) {
        NodeP a = NewElement("A");
        a->SetAttr("href", value);
        Wrap(t, a);
      }
      Unmark(s);
      EndChange(nullptr);
      return S_OK;
    }
    case IDM_OPEN: return Open(option, in);
    default: return OLECMDERR_E_NOTSUPPORTED;
  }
}

DWORD Doc::Status(DWORD cmd) {
  const DWORD on = OLECMDF_SUPPORTED | OLECMDF_ENABLED;
  switch (cmd) {
    // These are answered before the test on design_, in step with Exec, which runs them in browse
    // mode too.
    case IDM_COPY: return HasSelection() ? on : OLECMDF_SUPPORTED;
    case IDM_SELECTALL:
    case IDM_SAVEAS:
    case IDM_KEEPSELECTION:
    case IDM_AUTOURLDETECT_MODE: return on;
    default: break;
  }
  // The commands that need design mode. A command added to Exec below its Status test has to be
  // listed here as well, or it is refused as not supported.
  static const DWORD kKnown[] = {IDM_CUT,        IDM_PASTE,         IDM_DELETE,        IDM_UNDO,         IDM_REDO,
                                 IDM_BOLD,       IDM_ITALIC,        IDM_UNDERLINE,     IDM_STRIKETHROUGH, IDM_FONTNAME,
                                 IDM_FONTSIZE,   IDM_FORECOLOR,     IDM_BACKCOLOR,     IDM_JUSTIFYCENTER, IDM_JUSTIFYLEFT,
                                 IDM_JUSTIFYRIGHT, IDM_ORDERLIST,   IDM_UNORDERLIST,   IDM_REMOVEFORMAT, IDM_HORIZONTALLINE,
                                 IDM_IMAGE,      IDM_HYPERLINK,     IDM_OPEN};
  // 0 means unknown, which differs from supported but not enabled.
  if (std::find(std::begin(kKnown), std::end(kKnown), cmd) == std::end(kKnown)) return 0;
  if (!design_) return OLECMDF_SUPPORTED;
  Validate();
  auto latched = [&](const std::set<std::string>& tags) {
    std::vector<Node*> texts = SelectedTexts();
    // Latched means that the whole selection has the format, the same test by which ToggleFormat
    // decides to remove it. The button therefore shows what the next click will do.
    return AllFormatted(texts, tags) ? OLECMDF_LATCHED : 0u;
  };
  switch (cmd) {
    case IDM_CUT: return HasSelection() ? on : OLECMDF_SUPPORTED;
    case IDM_UNDO: return CanUndo() ? on : OLECMDF_SUPPORTED;
    case IDM_REDO: return CanRedo() ? on : OLECMDF_SUPPORTED;
    case IDM_PASTE: {
      bool any = IsClipboardFormatAvailable(CF_TEXT) || IsClipboardFormatAvailable(HtmlFormat());
      return any ? on : OLECMDF_SUPPORTED;
    }
    case IDM_BOLD: return on | latched(kBold);
    case IDM_ITALIC: return on | latched(kItalic);
    case IDM_UNDERLINE: return on | latched(kUnderline);
    case IDM_STRIKETHROUGH: return on | latched(kStrike);
    case IDM_JUSTIFYCENTER: return on | (JustifyLatched("center") ? OLECMDF_LATCHED : 0u);
    case IDM_JUSTIFYLEFT: return on | (JustifyLatched("left") ? OLECMDF_LATCHED : 0u);
    case IDM_JUSTIFYRIGHT: return on | (JustifyLatched("right") ? OLECMDF_LATCHED : 0u);
    case IDM_ORDERLIST:
    case IDM_UNORDERLIST: {
      EditPoint a, b;
      CurrentRange(a, b);
      Node* block = BlockOf(Normalise(a, false).node.get());
      return on | (ListOf(block, cmd == IDM_ORDERLIST ? "OL" : "UL") ? OLECMDF_LATCHED : 0u);
    }
    default: return on;
  }
}

}  // namespace edit

// The count starts at 1, so the new document already carries the caller's reference; Release and
// not delete gives it back.
EditDocument* EditDocument::Create() { return new edit::Doc(); }

}  // namespace qhtml
