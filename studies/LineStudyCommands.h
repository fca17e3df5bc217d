// The view's line-study commands on the K-line main figure of its chart page.
#pragma once

#include "platform/platform.h"

class CKPMinuteFigure;
class CViewObject;

// The K-line main figure of the view's current chart page, or null.
CKPMinuteFigure* GetKLineMainFigure(CViewObject* pView);
// 30081-30100 choose a tool (refused in pan mode), 30101 the list of studies, 30102 deletes
// the studies of the current period, 30103 properties, 30104 duplicate, 30105 delete, 30106
// save, 30107 reload. 1 when the command was handled.
int OnLineStudyCommand(CViewObject* pView, UINT nID);
