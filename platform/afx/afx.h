// The application framework: command targets and message maps, windows as C++ objects, the
// application and its threads, dialogs and data exchange, the wrappers of controls, menus and
// drawing objects. Each group has its own header; this umbrella takes whichever exist.
#pragma once

#include "platform/afx/CmdTarget.h"
#include "platform/afx/Wnd.h"
#include "platform/afx/GdiObjects.h"
#include "platform/afx/DC.h"
#include "platform/afx/WinApp.h"
#include "platform/afx/ImageList.h"
#include "platform/afx/Menu.h"
#include "platform/afx/Dialog.h"
#include "platform/afx/DataExchange.h"
#include "platform/afx/Controls.h"
#include "platform/afx/FileDialog.h"
#include "platform/afx/CommonDialogs.h"
#include "platform/afx/RectTracker.h"
#include "platform/afx/Ole.h"
#include "platform/afx/Picture.h"
#include "platform/afx/OleDrop.h"
#include "platform/afx/Internet.h"
