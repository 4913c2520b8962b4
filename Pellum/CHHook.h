#pragma once

#include "Pellum/CHObject.h"
#include "Pellum/WinUser.h"

// A hook of one of the chains 0 to 14; the layer calls only the keyboard and
// mouse chains, from the post core.
class CHHook : public CHObject {
public:
    CHHook(int id, HOOKPROC procedure, DWORD threadId);
    ~CHHook() override;

    int idHook;
    HOOKPROC procedure;
    DWORD threadId;
};

bool HookChainHasEntry(int id);
// The first applicable hook of the chain; 0 when there is none.
LRESULT CallHooks(int id, int code, WPARAM wParam, LPARAM lParam);
