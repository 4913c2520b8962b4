#include "Pellum/CHThread.h"

#include "platform/foundation/system/CMutex.h"
#include "platform/foundation/threads/CPThread.h"

#include <map>
#include <mutex>

namespace {

// Kernel thread id to the thread's object. A new thread's entry replaces one
// left by an ended thread whose id the kernel reused.
struct ThreadMap {
    std::mutex lock;
    std::map<DWORD, CHThread*> threads;
};

ThreadMap& Map()
{
    static ThreadMap* map = new ThreadMap;
    return *map;
}

thread_local CHThread* t_current = nullptr;

// Caller holds the map lock. Registers the main-thread object under the
// calling thread when nothing is registered yet.
void RegisterMainLocked(ThreadMap& map)
{
    if (!map.threads.empty())
        return;
    CHThread* main = MainThreadObject();
    map.threads[main->GetThreadId()] = main;
    t_current = main;
}

// The thread object registered under the id, with a reference for the caller.
CHThread* AcquireById(DWORD id)
{
    ThreadMap& map = Map();
    std::lock_guard<std::mutex> guard(map.lock);
    RegisterMainLocked(map);
    auto found = map.threads.find(id);
    if (found == map.threads.end())
        return nullptr;
    // Through the handle table: an object whose last reference is going is
    // no longer there, so it is never revived.
    return static_cast<CHThread*>(AcquireHandle(found->second->GetHandle(), kHandleThread));
}

} // namespace

CHThread* MainThreadObject()
{
    // Lives for the whole process, attached to the thread that first needs it.
    static CHThread* main = [] {
        auto* thread = new CHThread(CString("CHThread_Main"));
        thread->fIsMain = true;
        // Closing what GetCurrentThread gave must not end the process-wide object.
        thread->SetOwned(false);
        thread->fThread = new CPThread();
        thread->fThread->AttachCurrent();
        thread->fThreadId = static_cast<DWORD>(CurrentThreadId());
        return thread;
    }();
    return main;
}

CHThread::CHThread(const CString& name) : CHSyncObject(kHandleThread, name) {}

CHThread::~CHThread()
{
    if (fThreadId) {
        ThreadMap& map = Map();
        std::lock_guard<std::mutex> guard(map.lock);
        auto found = map.threads.find(fThreadId);
        if (found != map.threads.end() && found->second == this)
            map.threads.erase(found);
    }
    delete fThread; // detaches a thread that still runs
}

SIZE_T CHThread::RequestedStackSize(SIZE_T stackSize)
{
    return stackSize ? stackSize + 65536 : 1114112;
}

bool CHThread::Start(SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter, bool suspended)
{
    fStoreExitCode = true;
    fStart = start;
    fParameter = parameter;
    fExitCode = 0;
    {
        ThreadMap& map = Map();
        std::lock_guard<std::mutex> guard(map.lock);
        RegisterMainLocked(map);
    }
    // The running thread keeps the object alive until its routine has ended.
    AddRef();
    auto* thread = new CPThread(&CHThread::Trampoline, this, true, RequestedStackSize(stackSize));
    if (!thread->HasThread()) {
        delete thread;
        Release();
        return false;
    }
    fThreadId = static_cast<DWORD>(thread->GetThreadId());
    {
        ThreadMap& map = Map();
        std::lock_guard<std::mutex> guard(map.lock);
        map.threads[fThreadId] = this;
    }
    fThread = thread;
    if (!suspended)
        Resume();
    return true;
}

void CHThread::Resume()
{
    if (fThread)
        fThread->Resume();
}

UInt32 CHThread::Trampoline(void* argument)
{
    auto* self = static_cast<CHThread*>(argument);
    // Released also when the routine ends the thread early (ExitThread
    // unwinds through here).
    struct Keep {
        CHThread* thread;
        ~Keep()
        {
            t_current = nullptr;
            thread->Release();
        }
    } keep{self};
    t_current = self;
    DWORD result = self->fStart(self->fParameter);
    if (self->fStoreExitCode)
        self->fExitCode = result;
    return self->fExitCode;
}

DWORD CHThread::Acquire(DWORD milliseconds)
{
    if (!fThread || fIsMain)
        return WAIT_OBJECT_0;
    UInt32 result = fThread->Wait(milliseconds == INFINITE ? CPThread::kWaitForever : milliseconds);
    if (!fThread->IsFinished())
        return WAIT_TIMEOUT;
    fExitCode = result;
    return WAIT_OBJECT_0;
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD flags, LPDWORD threadId)
{
    if (!start)
        return nullptr;
    auto* thread = new CHThread(CString());
    if (!thread->Start(stackSize, start, parameter, true)) {
        thread->Release();
        return nullptr;
    }
    if (threadId)
        *threadId = thread->GetThreadId();
    if (!(flags & CREATE_SUSPENDED))
        thread->Resume();
    return thread->GetHandle();
}

DWORD ResumeThread(HANDLE handle)
{
    THandleRef<CHThread> thread(handle, kHandleThread);
    if (!thread)
        return 0xFFFFFFFFu;
    thread->Resume();
    return 1;
}

void ExitThread(DWORD exitCode)
{
    CHThread* self = t_current;
    if (!self || !self->fThread || self->fIsMain || !self->fThread->IsRunning())
        return;
    self->fExitCode = exitCode;
    self->fThread->Terminate(exitCode); // does not return
}

HANDLE GetCurrentThread()
{
    if (CHThread* current = t_current)
        return current->GetHandle();
    ThreadMap& map = Map();
    std::lock_guard<std::mutex> guard(map.lock);
    if (!map.threads.empty())
        return nullptr;
    RegisterMainLocked(map);
    return t_current->GetHandle();
}

DWORD GetCurrentThreadId()
{
    return static_cast<DWORD>(CurrentThreadId());
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode)
{
    THandleRef<CHThread> thread(handle, kHandleThread);
    if (!thread || !exitCode)
        return FALSE;
    CPThread* pthread = thread->GetPThread();
    if (pthread && pthread->HasThread() && !thread->IsMain() && !pthread->IsFinished())
        *exitCode = STILL_ACTIVE;
    else
        *exitCode = pthread && pthread->IsFinished() ? pthread->GetResult() : thread->GetExitCode();
    return TRUE;
}

BOOL SetThreadPriority(HANDLE, INT)
{
    return TRUE;
}

void RaiseException(DWORD code, DWORD, DWORD argumentCount, const ULONG_PTR* arguments)
{
    if (code != MS_VC_EXCEPTION || !arguments || argumentCount < 3)
        return;
    const char* name = reinterpret_cast<const char*>(arguments[1]);
    DWORD id = static_cast<DWORD>(arguments[2]);
    if (id == 0xFFFFFFFFu)
        id = GetCurrentThreadId(); // -1 names the caller
    CHThread* thread = AcquireById(id);
    if (!thread)
        return;
    if (thread->GetPThread() && name)
        thread->GetPThread()->SetName(name);
    thread->Release();
}
