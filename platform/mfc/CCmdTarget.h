#pragma once
// The base of every class that owns a message map: looks up handlers for
// window messages and commands, derived class first, then its bases.

#include "CObject.h"
#include "MessageMap.h"

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)

public:
    CCmdTarget() = default;

    // Routes a command (WM_COMMAND with id `nID` and notification `nCode`)
    // to the first matching ON_COMMAND / ON_CONTROL / range entry. TRUE when
    // a handler ran.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra = nullptr, void* pHandlerInfo = nullptr);

    // Wait cursor for long operations on the UI thread.
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

    // The first entry handling `message` (not a command entry), searching the
    // maps from the most derived class to the base; null if none.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message) const;
    // The first command entry for (code, id); null if none.
    const AFX_MSGMAP_ENTRY* FindCommandEntry(UINT code, UINT id) const;

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};
