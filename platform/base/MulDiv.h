// MulDiv: a * b / c computed in 64 bits and rounded half away from zero, as the Windows call
// does; -1 when c is 0 or the result does not fit into an int.
#pragma once

int MulDiv(int nNumber, int nNumerator, int nDenominator);
