/*
 * Finds the handler for a message or command by walking the chain of message maps from the most
 * derived class to the base. GetMessageMap is virtual and gives the start; each map's
 * pfnGetBaseMap gives the next. OnCmdMsg then runs the entry found through its thunk.
 */
#include "CCmdTarget.h"

#include "CWaitCursor.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    // An entry with a null thunk ends a table, and a null base function ends the chain; both
    // searches rely on this to stop.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message) const {
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->thunk; ++e) {
            if (e->nMessage == message && e->nMessage != WM_COMMAND) return e;
        }
    }
    return nullptr;
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindCommandEntry(UINT code, UINT id) const {
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->thunk; ++e) {
            // The id range includes both ends, and the first match wins, so a derived entry hides
            // a base one.
            if (e->nMessage == WM_COMMAND && e->nCode == code && id >= e->nID && id <= e->nLastID) return e;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void*, void*) {
    const AFX_MSGMAP_ENTRY* e = FindCommandEntry(static_cast<UINT>(nCode), nID);
    if (!e) return FALSE;
    // The id goes in the low word and the code in the high word: id 1 with code 2 gives
    // 0x00020001.
    AFX_MSG_CALL call{WM_COMMAND, MAKEWPARAM(static_cast<int>(nID), nCode), 0, 0};
    e->thunk(this, call);
    return TRUE;
}

void CCmdTarget::BeginWaitCursor() { AfxDoWaitCursor(1); }
void CCmdTarget::EndWaitCursor() { AfxDoWaitCursor(-1); }
void CCmdTarget::RestoreWaitCursor() { AfxDoWaitCursor(0); }
