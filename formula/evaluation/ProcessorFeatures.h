// What the processor offers the program, asked in C: the C library's interface to its view of
// the processor is a C header (its answers are _Bool), which C++ compilers need not take.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Nonzero where the processor has AVX2 and the C library lets programs use it: the system's
// tunable that masks the set for every program (GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2) is heeded.
int ProcessorHasAvx2(void);

#ifdef __cplusplus
}
#endif
