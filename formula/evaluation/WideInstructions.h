// Whether the loops that have a copy for the wider instruction set (AVX2 on x86-64) use it:
// by default where the processor has it. The copies compute the same operations on the same
// values; tests switch them off to run the plain copies over the same tables.
#pragma once

bool UseWideInstructions();
// Switching on only takes where the processor has the wider set.
void SetWideInstructions(bool on);
