/*
 * Frees what the reference and source holders own, and copies expression trees so that a copied
 * call's argument list points into the copy, not into the original.
 */
#include "formula/compiler/NodeHolders.h"

#include "formula/values/ExpValue.h"
#include "formula/evaluation/Expression.h"
#include "formula/values/KPDataSource.h"

CReferenceHolder::~CReferenceHolder() { delete instance; }

CSourceHolder::~CSourceHolder() { delete source; }

// Going left before right keeps the written order: `a,b,c` adds a, b, c however the chain nests. A
// null tree adds nothing, and the list only borrows the nodes.
void CollectListItems(CExprNode* tree, LazyPtrList& items) {
  if (!tree) return;
  if (tree->op == OpList) {
    CollectListItems(tree->left, items);
    CollectListItems(tree->right, items);
    return;
  }
  items.Add(tree);
}

CExprNode* CopyTree(const CExprNode* node) {
  if (!node) return nullptr;
  auto* copy = new CExprNode(node->op, 0.0);
  copy->left = CopyTree(node->left);
  copy->right = CopyTree(node->right);
  copy->height = node->height;
  // The holder flags are cleared because `object` is copied below as a bare pointer to the
  // original's holder; only a call gets a new holder and its flag back.
  copy->kind = node->kind & ~BYTE(CExprNode::CallHolder | CExprNode::ReferenceHolder | CExprNode::SourceHolder |
                                  CExprNode::Evaluating);
  if (node->kind & CExprNode::OwnsText)
    copy->text = node->text ? new CString(*node->text) : nullptr;
  else
    copy->value = node->value;
  copy->object = node->object;
  if (node->op == OpCall && node->object) {
    // A call gets its own holder over its own copied arguments.
    auto* holder = new CCallHolder();
    holder->function = static_cast<const CCallHolder*>(node->object)->function;
    CollectListItems(copy->left, holder->args);
    copy->object = holder;
    copy->kind |= CExprNode::CallHolder;
  }
  // The recursion already gave the copied call its own holder, whose list is still empty because
  // the call has no left subtree, so filling it leaves the original untouched.
  if (node->op == OpOtherStock && copy->right && copy->right->op == OpCall && copy->right->object && !copy->right->left) {
    // The call inside another security's node takes its arguments from this node.
    auto* holder = static_cast<CCallHolder*>(copy->right->object);
    CollectListItems(copy->left, holder->args);
  }
  return copy;
}
