// Whether the loops that have a copy for the wider instruction set (AVX2 on x86-64) use it:
// where the processor has it and the C library lets programs use it. The copies compute the
// same operations on the same values. The system's tunable that masks the set for every
// program (GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2) makes this one run its plain copies too;
// the test suite runs the loops' tables a second time so.
#pragma once

bool UseWideInstructions();
