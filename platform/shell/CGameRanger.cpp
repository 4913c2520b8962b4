/*
 * Answers questions about a launcher-arranged game by looking options up in one process-wide copy
 * of the argument list. Each lookup reaches the copy through State() and holds its lock while
 * reading. The copy comes from a snapshot call or, failing that, from the first question asked.
 * Client and host answers are kept until the next snapshot, while texts and numbers are looked up
 * again on each call.
 */
#include "platform/shell/CGameRanger.h"

#include <mutex>

namespace {

constexpr SInt32 kDefaultMaxPlayers = 5;

struct CachedAnswer {
    bool computed = false;
    bool value = false;
};

struct LauncherState {
    std::mutex lock;
    bool taken = false;
    CArgumentList arguments;
    CachedAnswer client;
    CachedAnswer host;
};

LauncherState& State()
{
    // Never deleted, so a question asked during static destruction still finds a live lock and
    // list.
    static LauncherState* state = new LauncherState;  // used until exit
    return *state;
}

// Caller holds the lock.
const CArgumentList& Arguments(LauncherState& state)
{
    if (!state.taken) {
        state.arguments = GetCommandLineArguments();
        state.taken = true;
    }
    return state.arguments;
}

CString Value(const char* option)
{
    LauncherState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    return GetArgumentValue(Arguments(state), CString(option));
}

SInt32 Number(const char* option)
{
    LauncherState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    return GetArgumentNumber(Arguments(state), CString(option));
}

// The member pointer picks which cached answer to fill, so both share one locked compute-once
// path.
bool Cached(CachedAnswer LauncherState::*answer, const char* option)
{
    LauncherState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    CachedAnswer& cached = state.*answer;
    if (!cached.computed) {
        cached.value = HasArgument(Arguments(state), CString(option));
        cached.computed = true;
    }
    return cached.value;
}

} // namespace

const CString& CGameRanger::GetDefaultGameTitle()
{
    static const CString title("My Game");
    return title;
}

void CGameRanger::SnapshotArguments()
{
    SnapshotArguments(GetCommandLineArguments());
}

void CGameRanger::SnapshotArguments(const CArgumentList& arguments)
{
    LauncherState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    state.arguments = arguments;
    state.taken = true;
    // Answers kept from the old list would otherwise outlive it.
    state.client = CachedAnswer();
    state.host = CachedAnswer();
}

UInt16 CGameRanger::GetPort() const
{
    return UInt16(UInt32(Number("-grport")));
}

CString CGameRanger::GetHostAddress() const
{
    return Value("-grip");
}

CString CGameRanger::GetPlayerName() const
{
    return Value("-grname");
}

CString CGameRanger::GetGameTitle() const
{
    CString title = Value("-grtitle");
    return title.IsEmpty() ? GetDefaultGameTitle() : title;
}

SInt32 CGameRanger::GetMaxPlayers() const
{
    const SInt32 players = Number("-grmaxplayers");
    // Only 0 is replaced; a negative number is returned as it is.
    return players == 0 ? kDefaultMaxPlayers : players;
}

bool CGameRanger::IsClient() const
{
    return Cached(&LauncherState::client, "-grclient");
}

bool CGameRanger::IsHost() const
{
    return Cached(&LauncherState::host, "-grhost");
}

bool CGameRanger::IsLaunchedByLauncher() const
{
    return IsHost() || IsClient();
}
