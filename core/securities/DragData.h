// The drag-and-drop and "open this" record sent with "Compile Drag Data".
#pragma once

#include "core/securities/PageParams.h"

#pragma pack(push, 1)
struct DragData {
  int command;      // the receiver's command; -1 none
  char text[256];   // zero-terminated, at most 255 characters
  StockKey stock;
  PageParams page;

  DragData();
  // Clears text, key and page; keeps the command.
  void Reset();
  // Copies text, key and page (not the command); a null source clears them.
  void CopyFrom(const DragData* source);
  void SetText(LPCSTR value);
  void SetData(const StockKey* key);
  bool HasText() const { return text[0] != 0; }
  // The text, else the code of the key.
  CString GetText() const;
};
#pragma pack(pop)
static_assert(sizeof(DragData) == 340);

// True when the record holds no text and no security.
bool IsEmptySelectCondition(const DragData* record);
