// Tree operations of the editing component on places and ranges (inside of the component).
#pragma once

#include <vector>

#include "platform/html/HtmlEdit.h"

namespace qhtml::edit {

// Document order of two places: -1, 0, 1.
int Compare(const EditPoint& a, const EditPoint& b);
// A marker node put at a place (a text is split there); TakeMarker removes it again and
// gives the place it held, joined texts merged.
dom::NodeP PlaceMarker(const EditPoint& p);
EditPoint TakeMarker(const dom::NodeP& marker);
bool IsMarker(const dom::Node* n);
// Removes every node after `from` and before `to` in document order (not their ancestors);
// to = null: everything after `from` below `root`.
void RemoveBetween(dom::Node* from, dom::Node* to, dom::Node* root);
// Removes what lies between two places; two blocks it spans become one. The caret's place.
EditPoint DeleteRange(dom::Node* root, EditPoint a, EditPoint b);
// Splits `top` at the node `at` (a marker inside it): what follows goes into a copy of the
// path inserted after `top`; the copy of `top` is returned.
dom::NodeP SplitTree(dom::Node* top, dom::Node* at);
EditPoint StartOf(dom::Node* n);
// An element place next to a text becomes a place in that text.
EditPoint Normalise(const EditPoint& p, bool preferEnd);
std::vector<dom::Node*> TextsBetween(dom::Node* markerA, dom::Node* markerB, dom::Node* root);
dom::Node* CommonAncestor(dom::Node* a, dom::Node* b);
// A copy of the common ancestor of a and b holding only what lies between them.
dom::NodeP CloneRange(dom::Node* root, const EditPoint& a, const EditPoint& b, dom::Node** common);
void MergeTexts(dom::Node* parent);
// The same for the children from index `first` to `last` only, where a change made texts meet:
// a wide element's other children are not walked again.
void MergeTexts(dom::Node* parent, size_t first, size_t last);
// Drops the formatting elements below `n` that hold nothing (what a deletion leaves behind).
void PruneEmptyInlines(dom::Node* n);
bool Joinable(const dom::Node* block);

}  // namespace qhtml::edit
