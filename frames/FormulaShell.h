// The program's side of the formula component's shared block: the record through which the
// component enters the user's formulas into the program's catalogue and finds the program's
// formulas by name, and the building of the block at the first page frame's start-up.
#pragma once

#include "platform/platform.h"

struct KestromShellRecord;
class CExpValue;

// The record handed to the component as the last entry of the shared block.
KestromShellRecord* GetFormulaShellRecord();
// Fills the public data's shared block once (formula maps, the indicator-list command, the
// data source, the line colours, the pictures, the column groups, the allocation hooks and
// the shell record);
// answers its element count.
int BuildProgramSharedBlock();

// The record's entries, also for tests. A saved formula that names one of the program's
// built-ins gives it only its parameter values (the built-in keeps its own text); 0 when it
// has none of the built-in's parameters.
int EnterSavedFormula(const void* pSaved, int nLength);
int RemoveUserFormula(LPCSTR pszName, int nType);
CExpValue* FindProgramFormula(LPCSTR pszName, int nType);
