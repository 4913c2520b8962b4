#pragma once

#include "CoreBindings/Core/CBDebugObject.h"
#include "CoreBindings/Core/CBString.h"

#include <list>

class CBKeyValueStore;

// Base of everything that watches stores. It remembers which keys of which
// stores it watches, so that either side can detach from the other.
class CBKeyValueObserver : public CBDebugObject {
public:
    struct ObservedKey {
        CBKeyValueStore* theStore;
        CBString theKeyPath;
    };

    CBKeyValueObserver();
    CBKeyValueObserver(const CBKeyValueObserver&) = delete;
    CBKeyValueObserver& operator=(const CBKeyValueObserver&) = delete;
    ~CBKeyValueObserver() override;

    virtual void ValueWillChange(CBKeyValueStore* theStore, const CBString& theKeyPath);
    virtual void ValueDidChange(CBKeyValueStore* theStore, const CBString& theKeyPath);

    bool AmObserving(const CBKeyValueStore* theStore, const CBString& theKeyPath) const;
    // Called by the store once it has removed this observer.
    void StoppedObserving(CBKeyValueStore* theStore, const CBString& theKeyPath);
    void StopObservingAll();

    // False once the observer is destroyed: an announcement runs over a copy
    // of its observer list and skips those destroyed during its calls.
    static bool IsAlive(const CBKeyValueObserver* theObserver);

private:
    friend class CBKeyValueStore;
    // Called by the store when it registers this observer.
    void StartedObserving(CBKeyValueStore* theStore, const CBString& theKeyPath);

    std::list<ObservedKey> mObservedKeys;
};
