// The dialog manager and the message box.
#pragma once

#include "platform/dialogs/DialogApi.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/dialogs/CommonDialogApi.h"
