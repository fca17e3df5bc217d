// The market-initialisation worker looks at its queue once a second in the program; the
// tests here let it look every few milliseconds so that they wait on the work, not the clock.
#include "core/securities/MarketInitWorker.h"

namespace {
const bool kFastWorker = (SetInitWorkerInterval(5), true);
}
