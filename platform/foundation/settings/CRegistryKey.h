#pragma once

#include "platform/foundation/settings/CRegistryValue.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One node of the settings tree: named values and named child keys, each in
// the case-sensitive order of CString (so two names that differ only in case
// may coexist). Every lookup by name walks that order and takes the first
// entry equal to the name ignoring case. Key pointers stay valid for the
// key's life; the Win32 layer hands them out as key handles.
class CRegistryKey {
public:
    // UTF-16 units compared in turn, a prefix first: the order of CString.
    struct NameOrder {
        bool operator()(const std::u16string& a, const std::u16string& b) const noexcept
        {
            const size_t n = a.size() < b.size() ? a.size() : b.size();
            for (size_t i = 0; i < n; ++i)
                if (a[i] != b[i])
                    return a[i] < b[i];
            return a.size() < b.size();
        }
    };

    using KeyMap = std::map<CString, std::unique_ptr<CRegistryKey>>;
    // Values are keyed by the UTF-16 units of their names; a store holds
    // thousands, so the small key matters.
    using ValueMap = std::map<std::u16string, CRegistryValue, NameOrder>;

    // The keys and value entries of trees taken apart, emptied, for a new
    // tree to be built from: reading a file again then neither frees nor
    // allocates them one by one. Entries are handed out in the order they
    // were taken, so a file read again reuses each entry for the same one.
    class Spares {
    public:
        // Moves every value and child key below the key (the key itself
        // stays, empty) into the spares.
        void TakeContents(CRegistryKey& key);
        // An entry with an empty name and a value of type 0 or a spare one
        // of any name and value, to be set and handed to PutValue.
        ValueMap::node_type TakeValue();
        bool HasValue() const { return fNextValue < fValues.size(); }
        // Hands an entry that was not used back.
        void GiveBack(ValueMap::node_type&& entry);

    private:
        friend class CRegistryKey;
        friend class Refill;

        std::vector<KeyMap::node_type> fKeys;
        std::vector<ValueMap::node_type> fValues;
        size_t fNextKey = 0;
        size_t fNextValue = 0;
    };

    // Reading a file again into the key it was read into before: while the
    // file lists the key's entries in the order they stand, each is kept
    // where it is and only its value read again, so nothing is freed or
    // allocated, and handles to the child keys stay with their names. At the
    // first entry out of step the rest of the key's values (or child keys)
    // become spares and the file goes on the usual way.
    class Refill {
    public:
        Refill(CRegistryKey& key, Spares& spares);
        Refill(const Refill&) = delete;
        Refill& operator=(const Refill&) = delete;
        // The value the file's next value of that name is read into, or null
        // once out of step.
        CRegistryValue* Value(std::u16string_view name);
        // The value from Value() was read (it stays), or was not (it goes).
        void ValueRead(bool read);
        // The child key the file's next key of that name is read into again,
        // or null once out of step.
        CRegistryKey* Child(const CString& name);
        // Drops what the file did not list again.
        void Finish();

    private:
        void LeaveValues();
        void LeaveChildren();

        CRegistryKey& fKey;
        Spares& fSpares;
        ValueMap::iterator fValue;
        KeyMap::iterator fChild;
    };

    CRegistryKey(CRegistryKey* parent, const CString& name);
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;
    virtual ~CRegistryKey();

    CRegistryKey* GetParent() const { return fParent; }
    CString GetName() const { return fName; }
    UInt32 GetSubKeyCount() const { return UInt32(fSubKeys.size()); }
    UInt32 GetValueCount() const { return UInt32(fValues.size()); }

    // By position in map order; past the end: null, empty, 0, null with size 0.
    CRegistryKey* GetSubKeyAt(UInt32 index) const;
    CString GetValueNameAt(UInt32 index) const;
    UInt32 GetValueTypeAt(UInt32 index) const;
    const UInt8* GetBinaryValueAt(UInt32 index, UInt32& size) const;

    bool HasSubKey(const CString& name) const { return FindSubKey(name) != nullptr; }
    CRegistryKey* FindSubKey(const CString& name) const;
    // Walks the path one separator-delimited name at a time; a trailing
    // separator is ignored.
    CRegistryKey* FindKeyPath(const CString& path, UniChar separator) const;
    // The child of exactly that name (case counts), created when missing.
    CRegistryKey* AddSubKey(const CString& name);
    // The same, a new child made from a spare key when there is one.
    CRegistryKey* AddSubKey(const CString& name, Spares& spares);
    void DeleteSubKey(const CString& name);
    // A deep copy of the source as a child under its name, replacing a match.
    CRegistryKey* CopySubKey(const CRegistryKey& source);
    // Lays the source's keys and values into this key; without overwrite
    // existing values stay.
    void Merge(const CRegistryKey& source, bool overwrite);

    bool HasValue(const CString& name) const { return FindValueEntry(name) != nullptr; }
    bool FindValue(const CString& name, const CRegistryValue*& value) const;
    UInt32 GetValueType(const CString& name) const;

    bool GetBoolValue(const CString& name, bool defaultValue) const;
    SInt32 GetDWORDValue(const CString& name, SInt32 defaultValue) const;
    double GetDoubleValue(const CString& name, double defaultValue) const;
    CString GetStringValue(const CString& name, const CString& defaultValue) const;
    const UInt8* GetBinaryValue(const CString& name, UInt32& size) const;

    // Replaces the first match and stores the value under the name given.
    void SetValue(const CString& name, const CRegistryValue& value);
    void SetBoolValue(const CString& name, bool value) { SetValue(name, CRegistryValue(value)); }
    void SetDWORDValue(const CString& name, SInt32 value) { SetValue(name, CRegistryValue(value)); }
    void SetDoubleValue(const CString& name, double value) { SetValue(name, CRegistryValue(value)); }
    void SetStringValue(const CString& name, const CString& value) { SetValue(name, CRegistryValue(value)); }
    void SetBinaryValue(const CString& name, UInt32 size, const void* bytes) { SetValue(name, CRegistryValue(size, bytes)); }
    void DeleteValue(const CString& name);
    // Stores under exactly that name, replacing only an entry of exactly that
    // name: how a file's values are read in, so names that differ only in
    // case both survive. Names that come in map order, as a saved file
    // lists them, are appended without a search.
    void PutValue(const CString& name, const CRegistryValue& value);
    void PutValue(std::u16string&& name, CRegistryValue&& value);
    // The same with an entry from the spares; an entry not kept goes back.
    void PutValue(ValueMap::node_type&& entry, Spares& spares);

    const KeyMap& SubKeys() const { return fSubKeys; }
    const ValueMap& Values() const { return fValues; }

private:
    // Entries by a hash of their case-folded names, rebuilt on the first
    // lookup after a change: a lookup hashes the name and compares only the
    // entries that share its hash, and still answers the first match in map
    // order.
    template <typename Map>
    using FoldedIndex = std::unordered_multimap<UInt64, typename Map::const_iterator>;

    KeyMap::const_iterator FindSubKeyEntry(const CString& name) const;
    const ValueMap::value_type* FindValueEntry(const CString& name) const;
    ValueMap::const_iterator FindValueUnits(std::u16string_view name) const;
    void SetValueUnits(std::u16string_view name, const CRegistryValue& value);

    CRegistryKey* fParent;
    CString fName;
    KeyMap fSubKeys;
    ValueMap fValues;
    mutable FoldedIndex<KeyMap> fSubKeyIndex;
    mutable FoldedIndex<ValueMap> fValueIndex;
    mutable bool fSubKeyIndexStale = true;
    mutable bool fValueIndexStale = true;
};
