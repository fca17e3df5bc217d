// The page templates by template command id (26043 the split page, 26201 the report page,
// -1 the default quote page...). The document manager owns the templates; the map only
// finds them.
#pragma once

#include "platform/platform.h"

class CKPChildFrame;
class CKPMultiDocTemplate;

// Stores the template under the id, replacing an earlier one; nothing for a null template.
void RegisterDocTemplateId(int nId, CKPMultiDocTemplate* pTemplate);
// The template of the id, or null.
CKPMultiDocTemplate* FindDocTemplate(int nId);
// Forgets every template (the document manager's end).
void ClearDocTemplateMap();
// The page frame of a template id, found or opened through the document manager
// (CKPDocManager::OpenPageById); null on any failure or when the frame's window is gone.
CKPChildFrame* OpenPageByTemplate(int nId, BOOL bOpen, void* p = nullptr, void* q = nullptr, void* r = nullptr);
