#pragma once

#include "CoreBindings/Core/CBDebugObject.h"
#include "CoreBindings/Core/CBString.h"
#include "CoreBindings/Core/CBValue.h"

#include <list>
#include <map>

class CBKeyValueObserver;

// The key that stands for every key in observer registrations.
extern const CBString kKeyAnyValue;

// Named values, with observers told before and after a key changes.
class CBKeyValueStore : public CBDebugObject {
public:
    struct KeyRecord {
        std::list<CBString> dependentKeys;
        // Ascending object address.
        std::list<CBKeyValueObserver*> observers;
    };

    CBKeyValueStore() = default;
    CBKeyValueStore(const CBKeyValueStore&) = delete;
    CBKeyValueStore& operator=(const CBKeyValueStore&) = delete;
    ~CBKeyValueStore() override;

    // A copy of the stored value; invalid when the key has none.
    virtual CBValue GetValue(const CBString& theKeyName) const;
    // Stores a copy, telling nobody.
    virtual void SetValue(const CBString& theKeyName, const CBValue& theValue);

    bool HasKey(const CBString& theKeyName) const;
    CBValue GetValueForKeyPath(const CBString& theKeyPath) const;
    // Stores the value and announces it, unless it equals the stored one and
    // force is not set.
    void SetValueForKeyPath(const CBString& theKeyPath, const CBValue& theValue, bool force = false);

    // Registers an observer of a key ("*" for every announced key); nothing
    // when it is registered there already.
    void AddObserver(const CBString& theKeyPath, CBKeyValueObserver* theObserver);
    // Whenever theKeyName changes, theDependentKey is announced as changed too.
    void AddDependentKey(const CBString& theKeyName, const CBString& theDependentKey);

    bool IsObserving(const CBString& theKeyPath, const CBKeyValueObserver* theObserver) const;
    void RemoveObserver(const CBString& theKeyPath, CBKeyValueObserver* theObserver);
    void RemoveAllObservers();

    void NotifyObservers(const CBString& theKeyName, bool changed);
    void NotifyDependentKeys(const CBString& theKeyName);

private:
    std::map<CBString, KeyRecord> mObservers;
    std::map<CBString, CBValue> mValues;
};
