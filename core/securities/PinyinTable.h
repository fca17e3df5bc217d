// The pinyin initials of security names: the process-wide table from a Chinese character
// to the initial letters of its readings (read from "pyjc.dat" in the settings folder),
// and the 16-byte initials field of a name built from it.
#pragma once

#include "platform/base/base.h"

// Empties the table, then fills it from the settings folder's "pyjc.dat" when it exists:
// sections [A] to [Z], key L of section [L] listing the characters whose reading begins
// with L, separated by ",". A character listed under several letters gets them all, in
// letter order and without repetition ("C,Z").
void LoadPinyinTable();
// Empties the table and has the file read when the table is next used: a start that may
// never look a name's initials up pays nothing for them.
void ReadPinyinTableAtFirstUse();
// Empties the table; it stays empty until loaded again.
void ClearPinyinTable();
// The number of characters in the table.
int GetPinyinTableSize();

// The letters of the next character of a text: a character is 2 bytes when both bytes have
// the high bit set (and both lie inside the `nCount` bytes left), else 1 byte; the pointer
// and count advance by its length. `letters` receives the table's letters of the
// character (empty when it is not listed). Returns the number of letters.
int GetCharInitials(LPCSTR& pszText, int& nCount, CStringArray& letters);

// Fills the 16-byte initials field for the first `n` bytes of a text and returns it: four
// groups of four letters, zero where no letter stands. Group 1 takes the first reading of
// each character. When polyphonic characters occur among those read for group 1, group 2
// takes the last reading of each character; with two or more of them, group 3 takes the
// first reading of the first polyphonic character and the second reading of the later
// ones, and group 4 the opposite.
char* MakePinyinInitials(LPCSTR pszText, char* pOut, int n);
