/*
 * Measures how deep an HTML document nests and, when it passes either bound, writes it out again
 * with the excess levels taken away. MayNestTooDeeply is a cheap scan of the raw text that needs
 * no parser. FlattenDeepDocument does the full work: it parses with BoundedParseOptions, lets
 * Deepest measure the tree, calls Write only when a bound is passed, and frees the tree before it
 * returns. Both tree walks keep their own stack instead of recursing, since the input may nest
 * deeper than the call stack allows.
 */
#include "platform/html/HtmlDepth.h"

#include <gumbo.h>

#include <algorithm>
#include <atomic>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace qhtml {

namespace {

// Nobody reads gumbo's errors; a few are kept so that a broken document costs no more than a
// sound one.
constexpr int kMaxParseErrors = 16;

// Atomic so that one thread may set the receiver while another sends a notice.
std::atomic<NoticeReceiver> g_receiver{nullptr};

std::string_view Piece(const GumboStringPiece& p) { return p.data ? std::string_view(p.data, p.length) : ""; }

// Gumbo has no normalized name for an unknown tag, so the name is cut out of the source text.
// gumbo_tag_from_original_text narrows the local copy of the piece from a whole start tag to its
// name, say My-Tag, and the loop makes that my-tag, in line with the lower-case names of known
// tags.
std::string TagName(const GumboElement& e) {
  if (e.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(e.tag);
  GumboStringPiece piece = e.original_tag;
  gumbo_tag_from_original_text(&piece);
  std::string name(Piece(piece));
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return name;
}

// Elements that Write gives neither content nor an end tag.
bool IsVoid(GumboTag t) {
  switch (t) {
    case GUMBO_TAG_AREA: case GUMBO_TAG_BASE: case GUMBO_TAG_BASEFONT: case GUMBO_TAG_BGSOUND:
    case GUMBO_TAG_BR: case GUMBO_TAG_COL: case GUMBO_TAG_EMBED: case GUMBO_TAG_FRAME: case GUMBO_TAG_HR:
    case GUMBO_TAG_IMG: case GUMBO_TAG_INPUT: case GUMBO_TAG_KEYGEN: case GUMBO_TAG_LINK: case GUMBO_TAG_META:
    case GUMBO_TAG_PARAM: case GUMBO_TAG_SOURCE: case GUMBO_TAG_TRACK: case GUMBO_TAG_WBR: return true;
    default: return false;
  }
}

// Elements whose text is written as it is.
bool IsRawText(GumboTag t) {
  switch (t) {
    case GUMBO_TAG_SCRIPT: case GUMBO_TAG_STYLE: case GUMBO_TAG_XMP: case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_NOEMBED: case GUMBO_TAG_NOFRAMES: case GUMBO_TAG_PLAINTEXT: return true;
    default: return false;
  }
}

// Gumbo hands out decoded text, so characters that would read as markup are encoded again. Between
// the double quotes of an attribute only the ampersand and the quote need it; in text it is the
// ampersand and the angle brackets.
void Escape(std::string_view text, std::string& out, bool attr) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += attr ? "<" : "&lt;"; break;
      case '>': out += attr ? ">" : "&gt;"; break;
      case '"': out += attr ? "&quot;" : "\""; break;
      default: out += c;
    }
  }
}

// The parts of a table, which nest as deep as the tables they belong to.
bool IsTablePart(GumboTag t) {
  switch (t) {
    case GUMBO_TAG_TABLE: case GUMBO_TAG_CAPTION: case GUMBO_TAG_COLGROUP: case GUMBO_TAG_COL:
    case GUMBO_TAG_THEAD: case GUMBO_TAG_TBODY: case GUMBO_TAG_TFOOT: case GUMBO_TAG_TR: case GUMBO_TAG_TD:
    case GUMBO_TAG_TH: return true;
    default: return false;
  }
}

// How deep a node lies: its elements and its tables above it.
struct Level {
  int elements = 0;
  int tables = 0;
  // The level of n itself, when this is the level of its parent. A table counts itself: in html,
  // body, table the table lies at elements 3, tables 1.
  Level Below(const GumboNode* n) const {
    Level l{elements + 1, tables};
    if (n->type == GUMBO_NODE_ELEMENT && n->v.element.tag == GUMBO_TAG_TABLE) ++l.tables;
    return l;
  }
  // Both limits are inclusive: 256 elements and 8 tables still pass, 257 or 9 do not.
  bool Within() const { return elements <= kMaxElementDepth && tables <= kMaxTableDepth; }
};

// The two maxima are taken separately and may come from different branches. Texts and comments get
// a level too but do not count.
Level Deepest(const GumboNode* document) {
  Level deepest;
  std::vector<std::pair<const GumboNode*, Level>> todo{{document, Level()}};
  while (!todo.empty()) {
    auto [n, level] = todo.back();
    todo.pop_back();
    const GumboVector* kids = nullptr;
    if (n->type == GUMBO_NODE_DOCUMENT) {
      kids = &n->v.document.children;
    } else if (n->type == GUMBO_NODE_ELEMENT || n->type == GUMBO_NODE_TEMPLATE) {
      kids = &n->v.element.children;
      deepest.elements = std::max(deepest.elements, level.elements);
      deepest.tables = std::max(deepest.tables, level.tables);
    }
    if (kids)
      for (unsigned i = 0; i < kids->length; ++i) {
        auto* kid = static_cast<const GumboNode*>(kids->data[i]);
        todo.push_back({kid, level.Below(kid)});
      }
  }
  return deepest;
}

// Writes the tree again; elements below kMaxElementDepth give up their tags (those without
// content, which nest nothing, stay), and so do the parts of tables nested deeper than
// kMaxTableDepth; the texts of scripts and styles down there are dropped.
std::string Write(const GumboOutput& out) {
  std::string html;
  const GumboDocument& d = out.document->v.document;
  if (d.has_doctype) {
    html += "<!DOCTYPE ";
    html += d.name;
    if (*d.public_identifier) html += std::string(" PUBLIC \"") + d.public_identifier + "\"";
    if (*d.system_identifier) html += std::string(" \"") + d.system_identifier + "\"";
    html += ">";
  }
  struct Step {
    const GumboNode* node;
    Level level;
    bool close;
  };
  std::vector<Step> todo;
  // Last child first, because the stack hands back its newest entry first; the children then come
  // out in document order.
  auto pushKids = [&](const GumboVector& kids, Level above) {
    for (unsigned i = kids.length; i-- > 0;) {
      auto* kid = static_cast<const GumboNode*>(kids.data[i]);
      todo.push_back({kid, above.Below(kid), false});
    }
  };
  pushKids(d.children, Level());
  while (!todo.empty()) {
    Step s = todo.back();
    todo.pop_back();
    const GumboNode* n = s.node;
    switch (n->type) {
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE: {
        const GumboElement& e = n->v.element;
        if (s.close) {
          html += "</" + TagName(e) + ">";
          break;
        }
        bool kept = s.level.elements <= kMaxElementDepth || e.children.length == 0;
        // Overrides the exception for elements without content: even an empty cell of a ninth
        // nested table loses its tags. A div in that cell keeps its own while the element limit
        // allows.
        if (IsTablePart(e.tag) && s.level.tables > kMaxTableDepth) kept = false;
        if (!kept) {
          // The children go on counting from the dropped element's level, so with content at 257
          // and 258 both elements lose their tags. Script or style content is not passed on, as
          // without its tags it would show as page text.
          if (!IsRawText(e.tag)) pushKids(e.children, s.level);
          break;
        }
        html += "<" + TagName(e);
        for (unsigned i = 0; i < e.attributes.length; ++i) {
          auto* a = static_cast<const GumboAttribute*>(e.attributes.data[i]);
          html += " ";
          html += a->name;
          html += "=\"";
          Escape(a->value, html, true);
          html += "\"";
        }
        html += ">";
        if (IsVoid(e.tag)) break;
        // Pushed before the children, so it is popped once they and all their descendants are
        // written.
        todo.push_back({n, s.level, true});
        pushKids(e.children, s.level);
        break;
      }
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_WHITESPACE:
      case GUMBO_NODE_CDATA: {
        const GumboNode* p = n->parent;
        bool raw = p && (p->type == GUMBO_NODE_ELEMENT || p->type == GUMBO_NODE_TEMPLATE) && IsRawText(p->v.element.tag);
        if (raw)
          html += n->v.text.text;
        else
          Escape(n->v.text.text, html, false);
        break;
      }
      case GUMBO_NODE_COMMENT:
        html += "<!--";
        html += n->v.text.text;
        html += "-->";
        break;
      default: break;
    }
  }
  return html;
}

}  // namespace

const GumboInternalOptions& BoundedParseOptions() {
  // Built once, on the first call. A parse and the matching gumbo_destroy_output need the same
  // options, which also hold the functions that allocate and free the tree.
  static const GumboOptions options = [] {
    GumboOptions o = kGumboDefaultOptions;
    o.max_errors = kMaxParseErrors;
    return o;
  }();
  return options;
}

// Counts every opening angle bracket, those of end tags and comments too, so a long flat page also
// gives true, which costs only a parse. With the margin of 8, 248 brackets still give false and
// 249 give true.
bool MayNestTooDeeply(std::string_view html) {
  size_t tags = 0, tables = 0;
  for (size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) {
    ++tags;
    std::string_view name = html.substr(at + 1, 5);
    // Setting bit 0x20 folds ASCII case: T is 0x54 and becomes 0x74, t. An end tag does not match,
    // since its name starts with a slash.
    if (name.size() == 5 && (name[0] | 0x20) == 't' && (name[1] | 0x20) == 'a' && (name[2] | 0x20) == 'b' &&
        (name[3] | 0x20) == 'l' && (name[4] | 0x20) == 'e')
      ++tables;
  }
  return tags + 8 > size_t(kMaxElementDepth) || tables > size_t(kMaxTableDepth);
}

// An empty result also stands for a failed parse; both depths are 0 then.
std::string FlattenDeepDocument(const std::string& utf8, int& deepest, int& deepestTable) {
  deepest = deepestTable = 0;
  GumboOutput* out = gumbo_parse_with_options(&BoundedParseOptions(), utf8.data(), utf8.size());
  if (!out) return "";
  std::string html;
  const Level level = Deepest(out->document);
  deepest = level.elements;
  deepestTable = level.tables;
  // Write reads names and texts straight out of gumbo's tree, so it has to run before the tree is
  // destroyed.
  if (!level.Within()) html = Write(*out);
  gumbo_destroy_output(&BoundedParseOptions(), out);
  return html;
}

void SetNoticeReceiver(NoticeReceiver receiver) { g_receiver = receiver; }

void Notice(const char* text) {
  // Loaded once, so that the pointer tested is the pointer called even if the receiver changes in
  // between.
  if (NoticeReceiver r = g_receiver.load()) {
    r(text);
    return;
  }
  OutputDebugString(text);
}

}  // namespace qhtml
