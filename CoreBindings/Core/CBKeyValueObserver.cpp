/*
 * Keeps the observer's half of each registration and a process-wide set of the observers that
 * exist. The store calls StartedObserving and StoppedObserving to keep this half in step with its
 * own list. Destruction runs StopObservingAll, which goes back through the store so that both
 * halves are cleared together.
 */
#include "CoreBindings/Core/CBKeyValueObserver.h"

#include "CoreBindings/Core/CBDebug.h"
#include "CoreBindings/Core/CBKeyValueStore.h"

#include <unordered_set>

namespace {

std::unordered_set<const CBKeyValueObserver*>& LiveObservers()
{
    // Built on first use, so an observer created during static initialisation finds the set ready.
    static std::unordered_set<const CBKeyValueObserver*> observers;
    return observers;
}

} // namespace

CBKeyValueObserver::CBKeyValueObserver()
{
    LiveObservers().insert(this);
}

CBKeyValueObserver::~CBKeyValueObserver()
{
    // Stores hold raw pointers to this object, so its registrations must go before its memory
    // does.
    StopObservingAll();
    LiveObservers().erase(this);
}

bool CBKeyValueObserver::IsAlive(const CBKeyValueObserver* theObserver)
{
    // Only the address is looked up, so a pointer to a destroyed observer may be passed.
    return LiveObservers().count(theObserver) != 0;
}

void CBKeyValueObserver::ValueWillChange(CBKeyValueStore*, const CBString&) {}

void CBKeyValueObserver::ValueDidChange(CBKeyValueStore*, const CBString&) {}

bool CBKeyValueObserver::AmObserving(const CBKeyValueStore* theStore, const CBString& theKeyPath) const
{
    CBAssert(theStore != NULL);
    CBAssert(theKeyPath.IsNotEmpty());
    for (const ObservedKey& key : mObservedKeys) {
        if (key.theStore == theStore && key.theKeyPath == theKeyPath)
            return true;
    }
    return false;
}

void CBKeyValueObserver::StartedObserving(CBKeyValueStore* theStore, const CBString& theKeyPath)
{
    mObservedKeys.push_back(ObservedKey{theStore, theKeyPath});
}

void CBKeyValueObserver::StoppedObserving(CBKeyValueStore* theStore, const CBString& theKeyPath)
{
    CBAssert(theStore != NULL);
    CBAssert(AmObserving(theStore, theKeyPath));
    mObservedKeys.remove_if([&](const ObservedKey& key) {
        return key.theStore == theStore && key.theKeyPath == theKeyPath;
    });
}

void CBKeyValueObserver::StopObservingAll()
{
    while (!mObservedKeys.empty()) {
        // A copy is needed, because RemoveObserver leads back to StoppedObserving, which erases
        // the list node while the key is still in use.
        ObservedKey theKey = mObservedKeys.front();
        CBAssert(AmObserving(theKey.theStore, theKey.theKeyPath));
        size_t before = mObservedKeys.size();
        theKey.theStore->RemoveObserver(theKey.theKeyPath, this);
        // A store that no longer knows this observer does not call back; drop
        // the record here so the loop ends.
        if (mObservedKeys.size() == before && !mObservedKeys.empty() &&
            mObservedKeys.front().theStore == theKey.theStore &&
            mObservedKeys.front().theKeyPath == theKey.theKeyPath)
            mObservedKeys.pop_front();
    }
}
