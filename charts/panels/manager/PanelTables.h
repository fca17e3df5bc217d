// The tables and panels of the right-hand column that the lower pane and the panel manager
// build, in one include.
#pragma once

#include "charts/panels/manager/CutRIndex.h"
#include "charts/panels/quotes/DrawRForexInfo.h"
#include "charts/panels/quotes/DrawRFutures.h"
#include "charts/panels/quotes/DrawRIndexInfo.h"
#include "charts/panels/quotes/DrawRStockTitle.h"
#include "charts/panels/quotes/DrawRTradeDetail.h"
