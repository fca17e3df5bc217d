// The tables and panels of the right-hand column that the lower pane and the panel manager
// build, in one include.
#pragma once

#include "charts/panels/CutRIndex.h"
#include "charts/panels/DrawRForexInfo.h"
#include "charts/panels/DrawRFutures.h"
#include "charts/panels/DrawRIndexInfo.h"
#include "charts/panels/DrawRStockTitle.h"
#include "charts/panels/DrawRTradeDetail.h"
