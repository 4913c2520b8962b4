/*
 * Keeps installed hooks in one vector per id, in order of installation, and hands a call to a
 * single hook. CallHooks starts at the front; later hooks get that call only when a procedure
 * passes it on through CallNextHookEx, and results return through the nested calls.
 */
#include "Pellum/CHHook.h"

#include "Pellum/CHThread.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kChainCount = 15;

// Does no range check: callers pass an id from 0 to 14, checked first or taken from an installed
// hook.
std::vector<CHHook*>& Chain(int id)
{
    static std::vector<CHHook*> chains[kChainCount];
    return chains[id];
}

bool Applicable(const CHHook* hook)
{
    return hook->threadId == 0 || hook->threadId == GetCurrentThreadId();
}

LRESULT CallFrom(const std::vector<CHHook*>& chain, size_t start, int code, WPARAM wParam, LPARAM lParam)
{
    for (size_t i = start; i < chain.size(); ++i)
        if (Applicable(chain[i]))
            return chain[i]->procedure(code, wParam, lParam);
    return 0;
}

} // namespace

CHHook::CHHook(int id, HOOKPROC proc, DWORD thread)
    : CHObject(kHandleHook, CString()), idHook(id), procedure(proc), threadId(thread)
{
}

CHHook::~CHHook() = default;

HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE, DWORD threadId)
{
    // Ids without a chain and hooks without a procedure are refused.
    if (idHook < 0 || idHook >= kChainCount || !proc)
        return nullptr;
    auto* hook = new CHHook(idHook, proc, threadId);
    Chain(idHook).push_back(hook);
    return hook->GetHandle();
}

BOOL UnhookWindowsHookEx(HHOOK handle)
{
    THandleRef<CHHook> hook(handle, kHandleHook);
    if (!hook)
        return FALSE;
    auto& chain = Chain(hook->idHook);
    if (std::find(chain.begin(), chain.end(), hook.Get()) == chain.end())
        return FALSE; // already removed: its creation reference is gone
    // Leaves the chain before the handle is closed, so the chain keeps no pointer to a hook
    // without its creation reference.
    std::erase(chain, hook.Get());
    CloseHandle(handle);
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK handle, int code, WPARAM wParam, LPARAM lParam)
{
    THandleRef<CHHook> hook(handle, kHandleHook);
    if (!hook)
        return 0;
    const auto& chain = Chain(hook->idHook);
    auto it = std::find(chain.begin(), chain.end(), hook.Get());
    if (it == chain.end())
        return 0;
    // A copy: a hook may unhook itself or others while it runs.
    std::vector<CHHook*> copy(chain);
    // The search starts just past the caller's own place: a hook at index 1 of 3 passes on to
    // index 2, and the last one gets 0.
    return CallFrom(copy, size_t(it - chain.begin()) + 1, code, wParam, lParam);
}

bool HookChainHasEntry(int id)
{
    // Thread ids are not looked at, so true does not promise a hook for the calling thread.
    return id >= 0 && id < kChainCount && !Chain(id).empty();
}

LRESULT CallHooks(int id, int code, WPARAM wParam, LPARAM lParam)
{
    if (!HookChainHasEntry(id))
        return 0;
    std::vector<CHHook*> copy(Chain(id));
    return CallFrom(copy, 0, code, wParam, lParam);
}
