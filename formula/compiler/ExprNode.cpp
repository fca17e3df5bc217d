/*
 * Frees formula trees bottom-up, with kind bits deciding whether a node's text and object are
 * deleted.
 */
#include "formula/compiler/ExprNode.h"

CExprNode::~CExprNode() {
  if (kind & OwnsText) {
    delete text;
    text = nullptr;
  }
  if (kind & (CallHolder | ReferenceHolder | SourceHolder)) delete object;
  object = nullptr;
}

void FreeTree(CExprNode* node) {
  if (!node) return;
  FreeTree(node->left);
  FreeTree(node->right);
  delete node;
}
