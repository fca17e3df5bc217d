/*
 * Asks about the processor once, on first use, and keeps the answer.
 */
#include "formula/evaluation/WideInstructions.h"

#include "formula/evaluation/ProcessorFeatures.h"

bool UseWideInstructions() {
  static const bool on = ProcessorHasAvx2() != 0;
  return on;
}
