#pragma once

#include "platform/platform.h"

// The ranking item of the program profile (section "排名菜单项目"): a column and the commands
// of its two directions with their menu texts.
#pragma pack(push, 1)
struct RankingMenuItem {
  INT32 columnId;
  INT32 firstCommand;   // 0 = none
  INT32 secondCommand;  // 0 = none
  char firstText[32];
  char secondText[32];
};
#pragma pack(pop)
static_assert(sizeof(RankingMenuItem) == 76);
