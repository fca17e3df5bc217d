// What the document clean-up keeps of HTML: the tag lists it sorts elements by, the scanner
// of a start tag's attributes, and the removal of scripting from an element's attributes.
// The edited text goes to the info service and is shown by other clients, so nothing that
// runs script may stay in it.
#pragma once

#include <vector>

#include "htmleditor/DomElement.h"

enum TagList {
  TAGLIST_REMOVED,     // removed with their content
  TAGLIST_INLINE,      // removed when blank, kept otherwise
  TAGLIST_KEPT,        // kept as they are
  TAGLIST_HEADINGS,    // turned into bold paragraphs
  TAGLIST_STYLE_KEPT,  // keep their Style attribute
};

// `bracketedTag` is "<" + tag name + ">"; tag names come in capitals.
BOOL IsTagInList(TagList list, const CString& bracketedTag);

// One attribute of a start tag: its name, and where its value lies in the markup
// ([valueStart, valueEnd), `quote` the quote character around it or 0; an attribute without
// a value has an empty range right after its name).
struct CTagAttribute {
  CString name;
  int valueStart = 0;
  int valueEnd = 0;
  char quote = 0;
  bool hasValue = false;  // written with "="
};

// The attributes of the start tag that begins at `tagStart` (its "<"); quoted values may hold
// ">". `tagEnd` gets the index of the tag's closing ">", -1 when the tag is not closed.
std::vector<CTagAttribute> ParseStartTag(const CString& html, int tagStart, int& tagEnd);

// Removes every event handler attribute ("on…") and every href or src that runs script
// ("javascript:", "vbscript:").
void RemoveScriptAttributes(CDomElement& element);
