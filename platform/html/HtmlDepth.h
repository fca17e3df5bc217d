// Bounds on what a document handed to the HTML engine may cost: its nesting, and the parse
// errors gumbo keeps (each holds a copy of the open elements, so a deep, broken document
// would otherwise keep the square of its depth).
#pragma once

#include <string>
#include <string_view>

struct GumboInternalOptions;

namespace qhtml {

// Elements nested deeper than this are flattened: their content goes into the element at this
// depth (elements without content stay). Real pages stay far below it; layout and the document walks recurse
// once per level.
constexpr int kMaxElementDepth = 256;
// Tables inside tables cost the layout engine a multiple of their content's work for every
// level (each cell is measured for its narrowest and widest width): beyond this many, the inner
// tables' parts are flattened likewise.
constexpr int kMaxTableDepth = 8;

// gumbo's default options with the kept parse errors bounded.
const GumboInternalOptions& BoundedParseOptions();

// Whether a document may pass either bound: a quick count of its tags, so that most pages
// are parsed only once.
bool MayNestTooDeeply(std::string_view html);

// The document as the layout engine may take it: "" when it stays within both bounds, else
// the document written again from gumbo's tree with what lies below them flattened.
// `deepest` and `deepestTable` are the depths of elements and of tables found.
std::string FlattenDeepDocument(const std::string& utf8, int& deepest, int& deepestTable);

// Where the engine reports what it changed in a document it was handed. The program sends it
// to its run log; without a receiver the text goes to the debug output.
using NoticeReceiver = void (*)(const char* text);
void SetNoticeReceiver(NoticeReceiver receiver);
void Notice(const char* text);

}  // namespace qhtml
