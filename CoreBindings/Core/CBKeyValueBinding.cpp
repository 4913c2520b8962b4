#include "CoreBindings/Core/CBKeyValueBinding.h"

#include "CoreBindings/Core/CBDebug.h"

CBKeyValueBinding::~CBKeyValueBinding()
{
    while (!mBindings.empty()) {
        OSStatus status = Unbind(mBindings.begin()->first, nullptr);
        CBCheckStatus(status);
    }
}

CBString CBKeyValueBinding::GetDescription() const
{
    return CBString("[CBKeyValueBinding ") + DescribeAddress(static_cast<const CBKeyValueStore*>(this)) + "]";
}

bool CBKeyValueBinding::IsBindableKey(const CBString& theKeyName) const
{
    return theKeyName != kKeyAnyValue;
}

void CBKeyValueBinding::AddEntry(const CBString& boundKey, CBKeyValueBinding* boundTo, const CBString& keyPath,
                                 CBValueTransform* transform)
{
    if (transform != nullptr)
        transform->Retain();
    mBindings[boundKey].push_back(BindingEntry{boundTo, keyPath, transform});
    boundTo->AddObserver(keyPath, this);
}

OSStatus CBKeyValueBinding::Bind(const CBString& boundKey, CBKeyValueBinding* boundTo, const CBString& keyPath,
                                 CBValueTransform* transform, CBValueTransform* reverseTransform)
{
    CBAssert(boundKey.IsNotEmpty());
    CBAssert(boundTo != NULL);
    CBAssert(keyPath.IsNotEmpty());
    if (!boundKey.IsNotEmpty() || boundTo == nullptr || !keyPath.IsNotEmpty() || !IsBindableKey(boundKey) ||
        !boundTo->IsBindableKey(keyPath))
        return paramErr;
    AddEntry(boundKey, boundTo, keyPath, transform);
    boundTo->AddEntry(keyPath, this, boundKey, reverseTransform);

    CBValue current = boundTo->GetValueForKeyPath(keyPath);
    if (current.IsValid()) {
        if (transform != nullptr)
            current = transform->TransformValue(current);
        SetValueForKeyPath(boundKey, current, false);
    }
    return noErr;
}

void CBKeyValueBinding::ValueDidChange(CBKeyValueStore* theStore, const CBString& theKeyPath)
{
    CBKeyValueBinding* other = dynamic_cast<CBKeyValueBinding*>(theStore);
    for (auto& [ownKey, entries] : mBindings) {
        for (BindingEntry& entry : entries) {
            if (entry.keyPath != theKeyPath || entry.boundTo != other || other == nullptr)
                continue;
            CBValue value = theStore->GetValueForKeyPath(theKeyPath);
            if (entry.transform != nullptr)
                value = entry.transform->TransformValue(value);
            // The key is copied: setting it may change the table.
            const CBString key = ownKey;
            bool logging = IsLogging();
            if (logging) {
                Indent();
                Log("Updating %s.%s", GetDescription().GetCString(), key.GetCString());
            }
            SetValueForKeyPath(key, value, false);
            if (logging)
                Outdent();
            return;
        }
    }
}

OSStatus CBKeyValueBinding::Unbind(const CBString& theBoundKey, CBKeyValueBinding* boundTo)
{
    // A copy: the caller's string may be the table's own key, erased below.
    const CBString boundKey = theBoundKey;
    CBAssert(boundKey.IsNotEmpty());
    auto found = mBindings.find(boundKey);
    if (found == mBindings.end())
        return paramErr;
    std::list<BindingEntry>& entries = found->second;
    if (boundTo == nullptr) {
        while (!entries.empty())
            UnbindEntry(entries, entries.begin(), boundKey, entries.front().boundTo);
        mBindings.erase(boundKey);
        return noErr;
    }
    for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
        if (entry->boundTo == boundTo) {
            UnbindEntry(entries, entry, boundKey, boundTo);
            break;
        }
    }
    return noErr;
}

void CBKeyValueBinding::UnbindEntry(std::list<BindingEntry>& theList, std::list<BindingEntry>::iterator theEntry,
                                    const CBString& boundKey, CBKeyValueBinding* boundTo)
{
    CBAssert(boundTo != NULL);
    const CBString keyPath = theEntry->keyPath;
    const CBString ownKey = boundKey;
    CBValueTransform* transform = theEntry->transform;
    bool logging = IsLogging();
    if (logging) {
        Indent();
        Log("Unbinding %s.%s from %s.%s", GetDescription().GetCString(), ownKey.GetCString(),
            boundTo != nullptr ? boundTo->GetDescription().GetCString() : "NULL", keyPath.GetCString());
    }
    if (transform != nullptr)
        transform->Release();
    theList.erase(theEntry);
    if (boundTo != nullptr) {
        boundTo->RemoveObserver(keyPath, this);
        OSStatus status = boundTo->Unbind(keyPath, this);
        CBCheckStatus(status);
    }
    if (logging)
        Outdent();
}
