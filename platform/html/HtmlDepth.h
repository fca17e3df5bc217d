// Bounds on what a document handed to the HTML engine may cost: its nesting, and the parse
// errors gumbo keeps (each holds a copy of the open elements, so a deep, broken document
// would otherwise keep the square of its depth).
#pragma once

#include <string>

struct GumboInternalOptions;

namespace qhtml {

// Elements nested deeper than this are flattened: their content goes into the element at this
// depth (elements without content stay). Real pages stay far below it; layout and the document walks recurse
// once per level.
constexpr int kMaxElementDepth = 256;

// gumbo's default options with the kept parse errors bounded.
const GumboInternalOptions& BoundedParseOptions();

// The document as the layout engine may take it: "" when it stays within kMaxElementDepth,
// else the document written again from gumbo's tree with the elements below that depth
// flattened. `deepest` is the depth found.
std::string FlattenDeepDocument(const std::string& utf8, int& deepest);

// Where the engine reports what it changed in a document it was handed. The program sends it
// to its run log; without a receiver the text goes to the debug output.
using NoticeReceiver = void (*)(const char* text);
void SetNoticeReceiver(NoticeReceiver receiver);
void Notice(const char* text);

}  // namespace qhtml
