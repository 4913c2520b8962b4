#pragma once

#include "CoreBindings/Core/CBKeyValueObserver.h"
#include "CoreBindings/Core/CBKeyValueStore.h"
#include "CoreBindings/Core/CBValueTransform.h"

#include <list>
#include <map>

class CBKeyValueBinding;

struct BindingEntry {
    CBKeyValueBinding* boundTo;
    CBString keyPath;
    // One reference owned by the entry, or none.
    CBValueTransform* transform;
};

// A store and an observer at once: some of its own keys follow keys of other
// bindings, in pairs (when K follows B's P, B's P follows K).
class CBKeyValueBinding : public CBKeyValueObserver, public CBKeyValueStore {
public:
    CBKeyValueBinding() = default;
    ~CBKeyValueBinding() override;

    CBString GetDescription() const override;
    void ValueDidChange(CBKeyValueStore* theStore, const CBString& theKeyPath) override;
    virtual bool IsBindableKey(const CBString& theKeyName) const;

    // Binds own key boundKey to key keyPath of boundTo, both ways. The
    // transform (when given) converts values coming from boundTo, the reverse
    // transform values going to it; each entry takes a reference. A pair
    // whose values are set on both sides needs both transforms, or the two
    // sides keep converting each other's values. When boundTo has a value
    // for keyPath, the own key takes it.
    OSStatus Bind(const CBString& boundKey, CBKeyValueBinding* boundTo, const CBString& keyPath,
                  CBValueTransform* transform = nullptr, CBValueTransform* reverseTransform = nullptr);
    // 0, or -50 when the own key has no entry list. With no other binding,
    // every entry of the key goes and the key with them.
    OSStatus Unbind(const CBString& boundKey, CBKeyValueBinding* boundTo);
    void UnbindEntry(std::list<BindingEntry>& theList, std::list<BindingEntry>::iterator theEntry,
                     const CBString& boundKey, CBKeyValueBinding* boundTo);

    // The own keys' entries, for inspection.
    const std::map<CBString, std::list<BindingEntry>>& GetBindings() const { return mBindings; }

private:
    void AddEntry(const CBString& boundKey, CBKeyValueBinding* boundTo, const CBString& keyPath,
                  CBValueTransform* transform);

    std::map<CBString, std::list<BindingEntry>> mBindings;
};
