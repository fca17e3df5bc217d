// The info rights table, the owning list array and the news tree control.
#include <gtest/gtest.h>

#include "ControlsTestUtil.h"
#include "chartlib/InfoRightsTable.h"
#include "chartlib/NewsTreeCtrl.h"
#include "chartlib/OwnedListArray.h"
#include "chartlib/TitleTextItem.h"

// The program's application object: the news tree writes its selection to its profile.
CWinApp g_testApp("chartlib_blocks");
