/*
 * Holds values by key name and tells registered observers before and after a change.
 * SetValueForKeyPath drives the sequence: announce the coming change, store the value, announce
 * the finished change, then announce the dependent keys. Observers and dependent keys share one
 * record per key, and that record outlives the observers in it. Registration is mirrored in the
 * observer, so adding and removing must go through AddObserver and RemoveObserver to keep both
 * sides equal.
 */
#include "CoreBindings/Core/CBKeyValueStore.h"

#include "CoreBindings/Core/CBDebug.h"
#include "CoreBindings/Core/CBKeyValueObserver.h"

#include <algorithm>
#include <functional>
#include <iterator>

const CBString kKeyAnyValue("*");

namespace {

// std::less orders pointers to unrelated objects, which the plain < operator does not guarantee.
bool AddressBefore(const CBKeyValueObserver* a, const CBKeyValueObserver* b)
{
    return std::less<const CBKeyValueObserver*>()(a, b);
}

} // namespace

CBKeyValueStore::~CBKeyValueStore()
{
    // Observers may outlive the store; clearing their records here keeps them from calling a
    // destroyed store later.
    RemoveAllObservers();
}

CBValue CBKeyValueStore::GetValue(const CBString& theKeyName) const
{
    CBAssert(theKeyName.IsNotEmpty());
    CBAssert(theKeyName != kKeyAnyValue);
    auto found = mValues.find(theKeyName);
    if (found == mValues.end())
        return CBValue();
    return found->second;
}

void CBKeyValueStore::SetValue(const CBString& theKeyName, const CBValue& theValue)
{
    CBAssert(theKeyName.IsNotEmpty());
    CBAssert(theKeyName != kKeyAnyValue);
    mValues[theKeyName] = theValue;
}

bool CBKeyValueStore::HasKey(const CBString& theKeyName) const
{
    CBAssert(theKeyName.IsNotEmpty());
    if (theKeyName == kKeyAnyValue)
        return true;
    // A key that was stored with an invalid value counts as absent.
    return GetValue(theKeyName).IsValid();
}

CBValue CBKeyValueStore::GetValueForKeyPath(const CBString& theKeyPath) const
{
    CBAssert(theKeyPath.IsNotEmpty());
    const CBString& theKeyName = theKeyPath;
    CBAssert(theKeyName != kKeyAnyValue);
    return GetValue(theKeyName);
}

void CBKeyValueStore::SetValueForKeyPath(const CBString& theKeyPath, const CBValue& theValue, bool force)
{
    CBAssert(theKeyPath.IsNotEmpty());
    // The key is copied, so it stays intact if a callback changes or frees the caller's string.
    const CBString theKeyName = theKeyPath;
    CBAssert(theKeyName != kKeyAnyValue);
    // Numbers compare by their integer part: with 1.7 stored, setting 1.2 returns here and 1.7
    // stays, unless force is set.
    if (!force && GetValue(theKeyName) == theValue)
        return;
    // Observers told here still read the old value from the store; those told after SetValue read
    // the new one.
    NotifyObservers(theKeyName, false);
    SetValue(theKeyName, theValue);
    NotifyObservers(theKeyName, true);
    NotifyDependentKeys(theKeyName);
}

void CBKeyValueStore::AddObserver(const CBString& theKeyPath, CBKeyValueObserver* theObserver)
{
    CBAssert(theKeyPath.IsNotEmpty());
    CBAssert(theObserver != NULL);
    if (theObserver == nullptr || IsObserving(theKeyPath, theObserver))
        return;
    // This creates the key's record if there is none, which also makes the key audible to "*"
    // observers.
    std::list<CBKeyValueObserver*>& observers = mObservers[theKeyPath].observers;
    // Inserting before the first higher address keeps the list ascending, as the merge in
    // NotifyObservers requires.
    auto at = std::find_if(observers.begin(), observers.end(),
                           [&](CBKeyValueObserver* other) { return AddressBefore(theObserver, other); });
    observers.insert(at, theObserver);
    theObserver->StartedObserving(this, theKeyPath);
}

void CBKeyValueStore::AddDependentKey(const CBString& theKeyName, const CBString& theDependentKey)
{
    CBAssert(theKeyName.IsNotEmpty());
    CBAssert(theDependentKey.IsNotEmpty());
    // Repeats are not filtered: adding the same pair twice announces the dependent key twice per
    // change.
    mObservers[theKeyName].dependentKeys.push_back(theDependentKey);
}

bool CBKeyValueStore::IsObserving(const CBString& theKeyPath, const CBKeyValueObserver* theObserver) const
{
    CBAssert(theKeyPath.IsNotEmpty());
    CBAssert(theObserver != NULL);
    auto found = mObservers.find(theKeyPath);
    if (found == mObservers.end())
        return false;
    const std::list<CBKeyValueObserver*>& observers = found->second.observers;
    return std::find(observers.begin(), observers.end(), theObserver) != observers.end();
}

void CBKeyValueStore::RemoveObserver(const CBString& theKeyPath, CBKeyValueObserver* theObserver)
{
    CBAssert(IsObserving(theKeyPath, theObserver));
    if (IsLogging())
        Log("Observer %s stopped watching Key '%s' in Store %s",
            theObserver != nullptr ? theObserver->GetDescription().GetCString() : "NULL", theKeyPath.GetCString(),
            GetDescription().GetCString());
    // The record stays even when its list becomes empty, so "*" observers still hear this key.
    mObservers[theKeyPath].observers.remove(theObserver);
    if (theObserver != nullptr)
        theObserver->StoppedObserving(this, theKeyPath);
}

void CBKeyValueStore::RemoveAllObservers()
{
    for (auto& [key, record] : mObservers) {
        // RemoveObserver shortens this list on each pass and adds no map entry, since the key
        // exists, so the outer iteration stays valid.
        while (!record.observers.empty())
            RemoveObserver(key, record.observers.front());
    }
}

void CBKeyValueStore::NotifyObservers(const CBString& theKeyName, bool changed)
{
    // Read once, so that Indent and Outdent stay paired even if an observer switches logging
    // during its call.
    bool logging = IsLogging();
    if (logging) {
        Indent();
        Log("%s %s.%s", changed ? "changed " : "changing", GetDescription().GetCString(), theKeyName.GetCString());
    }
    auto found = mObservers.find(theKeyName);
    // Without a record for the key itself, nobody is told, not even "*" observers.
    if (found != mObservers.end()) {
        // Callbacks may add or remove observers, so the loop runs over copies; an observer removed
        // meanwhile but still alive is told all the same.
        std::list<CBKeyValueObserver*> own = found->second.observers;
        std::list<CBKeyValueObserver*> observers;
        auto any = mObservers.find(kKeyAnyValue);
        if (any != mObservers.end()) {
            std::list<CBKeyValueObserver*> everyKey = any->second.observers;
            // A stable merge: at equal addresses the key's own entry comes first.
            std::merge(own.begin(), own.end(), everyKey.begin(), everyKey.end(), std::back_inserter(observers),
                       AddressBefore);
        } else {
            observers.swap(own);
        }
        for (CBKeyValueObserver* observer : observers) {
            if (!CBKeyValueObserver::IsAlive(observer))
                continue;
            if (changed)
                observer->ValueDidChange(this, theKeyName);
            else
                observer->ValueWillChange(this, theKeyName);
        }
    }
    if (logging)
        Outdent();
}

void CBKeyValueStore::NotifyDependentKeys(const CBString& theKeyName)
{
    CBAssert(HasKey(theKeyName));
    auto found = mObservers.find(theKeyName);
    if (found == mObservers.end())
        return;
    // Copied because observers may add dependent keys during the calls.
    std::list<CBString> dependentKeys = found->second.dependentKeys;
    // Only one level is followed, so two keys that depend on each other cannot loop. Dependents
    // get the "did" call without a preceding "will".
    for (const CBString& key : dependentKeys)
        NotifyObservers(key, true);
}
