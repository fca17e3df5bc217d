// CShadeButtonSubclasser: puts a CQevShadeButton on every plain push button of a dialog,
// sheet or page, and owns those button objects until it takes them off again.
#pragma once

#include <unordered_map>

#include "platform/platform.h"

class CQevShadeButton;

class CShadeButtonSubclasser {
 public:
  CShadeButtonSubclasser() = default;
  ~CShadeButtonSubclasser();
  CShadeButtonSubclasser(const CShadeButtonSubclasser&) = delete;
  CShadeButtonSubclasser& operator=(const CShadeButtonSubclasser&) = delete;

  // Every direct child but nested dialogs ("#32770").
  void SubclassChildren(HWND hParent);
  // FALSE for a window that has an object already, is no plain push button (push, default
  // push or user button without BS_FLAT) or is skinned already.
  BOOL SubclassChild(HWND hButton, LPCSTR lpszClassName = nullptr);
  // Takes the skin off the parent's children and deletes the button objects.
  void UnsubclassAll(HWND hParent);

  int GetCount() const { return static_cast<int>(m_map.size()); }
  CQevShadeButton* Lookup(HWND hButton) const;

 private:
  std::unordered_map<HWND, CQevShadeButton*> m_map;
};
