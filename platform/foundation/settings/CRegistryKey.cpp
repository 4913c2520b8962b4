/*
 * Holds one node of a settings tree: child keys and values sit in ordered maps, and beside each
 * map is a hash index of iterators keyed by case-folded name. Lookups by name go through the
 * index, so a change to a map must update it or mark it stale, or it would keep iterators to
 * entries that are gone. SetValue and the delete methods match names ignoring case, while
 * AddSubKey and PutValue match them exactly. When a file is read again, Refill keeps entries in
 * place while file and map agree; nodes that fall out of step go to Spares for reuse.
 */
#include "platform/foundation/settings/CRegistryKey.h"

#include <iterator>
#include <utility>

namespace {

// Gives a view, not a copy, so the name must outlive every use of the result.
std::u16string_view UnitsOf(const CString& name)
{
    if (name.IsEmpty())
        return {};
    return name.GetCFString()->units;
}

std::u16string_view UnitsOf(const std::u16string& name)
{
    return name;
}

// Case folding maps unit to unit, so names of other lengths never match.
bool SameName(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    // Equal units are settled by the first test, so folding is done just for units that differ.
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && host::cf::FoldLower(a[i]) != host::cf::FoldLower(b[i]))
            return false;
    return true;
}

// FNV-1a over the case-folded units: names equal ignoring case hash alike.
UInt64 FoldedHash(std::u16string_view name)
{
    UInt64 hash = 14695981039346656037ull;
    for (char16_t unit : name) {
        hash ^= host::cf::FoldLower(unit);
        hash *= 1099511628211ull;
    }
    return hash;
}

// The index stores map iterators, which stay valid while other entries of the map come and go.
// That is why single changes can be patched in by IndexAdd and IndexRemove instead of forcing a
// rebuild.
template <typename Map, typename Index>
void BuildIndex(const Map& map, Index& index, bool& stale)
{
    if (!stale)
        return;
    index.clear();
    index.reserve(map.size());
    for (auto it = map.begin(); it != map.end(); ++it)
        index.emplace(FoldedHash(UnitsOf(it->first)), it);
    stale = false;
}

// The first entry in map order whose name equals the name ignoring case.
template <typename Map, typename Index>
typename Map::const_iterator FindFolded(const Map& map, Index& index, bool& stale, std::u16string_view name)
{
    BuildIndex(map, index, stale);
    auto range = index.equal_range(FoldedHash(name));
    auto found = map.end();
    // The whole range is walked because a hash table keeps no map order and different names may
    // share a hash. With "Font" and "font" both present, a search for "FONT" meets both and
    // settles on "Font", since 'F' (0x46) sorts before 'f' (0x66).
    for (auto it = range.first; it != range.second; ++it) {
        auto entry = it->second;
        if (SameName(UnitsOf(entry->first), name) && (found == map.end() || map.key_comp()(entry->first, found->first)))
            found = entry;
    }
    return found;
}

// Keeps a built index in step with one map change; a stale one is rebuilt later.
template <typename Index, typename Iterator>
void IndexAdd(Index& index, bool stale, Iterator entry)
{
    if (!stale)
        index.emplace(FoldedHash(UnitsOf(entry->first)), entry);
}

// Must run before the entry leaves the map, as the name is read through the iterator. Entries are
// told apart by iterator and not by name, so a twin that differs only in case keeps its place in
// the index.
template <typename Index, typename Iterator>
void IndexRemove(Index& index, bool stale, Iterator entry)
{
    if (stale)
        return;
    auto range = index.equal_range(FoldedHash(UnitsOf(entry->first)));
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == entry) {
            index.erase(it);
            return;
        }
}

} // namespace

CRegistryKey::CRegistryKey(CRegistryKey* parent, const CString& name) : fParent(parent), fName(name) {}

// The indexes go first because they hold iterators into the maps emptied after them.
CRegistryKey::~CRegistryKey()
{
    // Children (each with its subtree) first, then the values.
    fSubKeyIndex.clear();
    fValueIndex.clear();
    while (!fSubKeys.empty())
        fSubKeys.erase(fSubKeys.begin());
    fValues.clear();
}

// Steps through the map from its beginning, so the cost grows with the index.
CRegistryKey* CRegistryKey::GetSubKeyAt(UInt32 index) const
{
    if (index >= fSubKeys.size())
        return nullptr;
    return std::next(fSubKeys.begin(), index)->second.get();
}

// A value with an empty name and an index past the end both give an empty string; GetValueCount
// tells them apart.
CString CRegistryKey::GetValueNameAt(UInt32 index) const
{
    if (index >= fValues.size())
        return CString();
    const std::u16string& name = std::next(fValues.begin(), index)->first;
    return name.empty() ? CString() : CString(name.data(), int(name.size()));
}

UInt32 CRegistryKey::GetValueTypeAt(UInt32 index) const
{
    if (index >= fValues.size())
        return kRegistryTypeNone;
    return std::next(fValues.begin(), index)->second.GetType();
}

const UInt8* CRegistryKey::GetBinaryValueAt(UInt32 index, UInt32& size) const
{
    size = 0;
    if (index >= fValues.size())
        return nullptr;
    return std::next(fValues.begin(), index)->second.GetBinary(size);
}

// Although const, this may rebuild the mutable index, so a lookup can write to the key.
CRegistryKey::KeyMap::const_iterator CRegistryKey::FindSubKeyEntry(const CString& name) const
{
    return FindFolded(fSubKeys, fSubKeyIndex, fSubKeyIndexStale, UnitsOf(name));
}

CRegistryKey::ValueMap::const_iterator CRegistryKey::FindValueUnits(std::u16string_view name) const
{
    return FindFolded(fValues, fValueIndex, fValueIndexStale, name);
}

// The pointer leads into the map itself and dies when the entry is deleted or when SetValue
// replaces it.
const CRegistryKey::ValueMap::value_type* CRegistryKey::FindValueEntry(const CString& name) const
{
    auto it = FindValueUnits(UnitsOf(name));
    return it == fValues.end() ? nullptr : &*it;
}

CRegistryKey* CRegistryKey::FindSubKey(const CString& name) const
{
    auto it = FindSubKeyEntry(name);
    return it == fSubKeys.end() ? nullptr : it->second.get();
}

// With '/' as separator, "A/B/" finds A, goes on with "B/", finds B and returns it because nothing
// is left. Empty names elsewhere are not skipped: "A//B" looks for a child of A with an empty
// name. The first name not found ends the walk with null.
CRegistryKey* CRegistryKey::FindKeyPath(const CString& path, UniChar separator) const
{
    const CRegistryKey* key = this;
    CString rest = path;
    const CString sep(separator);
    for (;;) {
        SInt32 at = -1;
        for (UInt32 i = 0; i < rest.GetLength(); ++i)
            if (rest.GetCharAt(i) == separator) {
                at = SInt32(i);
                break;
            }
        if (at < 0)
            return key->FindSubKey(rest);
        CRegistryKey* child = key->FindSubKey(rest.Left(UInt32(at)));
        CString tail(rest, UInt32(at) + 1);
        if (!child || tail.IsEmpty())
            return child;
        key = child;
        rest = tail;
    }
}

CRegistryKey* CRegistryKey::AddSubKey(const CString& name)
{
    // Hinted at the end: a name past the last, as a saved file lists them,
    // costs one comparison.
    const size_t count = fSubKeys.size();
    auto entry = fSubKeys.try_emplace(fSubKeys.end(), name);
    // The hinted try_emplace returns just an iterator, so a grown map is the sign of a new entry,
    // whose pointer is still null and is filled here.
    if (fSubKeys.size() != count) {
        entry->second = std::make_unique<CRegistryKey>(this, name);
        IndexAdd(fSubKeyIndex, fSubKeyIndexStale, entry);
    }
    return entry->second.get();
}

CRegistryKey* CRegistryKey::AddSubKey(const CString& name, Spares& spares)
{
    // A spare serves a name past the last; anything else goes the usual way.
    if (spares.fNextKey == spares.fKeys.size() || (!fSubKeys.empty() && !(fSubKeys.rbegin()->first < name)))
        return AddSubKey(name);
    // Reuses both the map node and the key object in it, which TakeContents has already emptied.
    // Parent and name still belong to the old place and are set anew. As the name sorts after the
    // last one, the insert below cannot collide, and the map takes ownership of the child.
    KeyMap::node_type entry = std::move(spares.fKeys[spares.fNextKey++]);
    entry.key() = name;
    CRegistryKey* child = entry.mapped().get();
    child->fParent = this;
    child->fName = name;
    IndexAdd(fSubKeyIndex, fSubKeyIndexStale, fSubKeys.insert(fSubKeys.end(), std::move(entry)));
    return child;
}

// Deletes the first match ignoring case, with its whole subtree; pointers to keys in it become
// invalid. No match is no error.
void CRegistryKey::DeleteSubKey(const CString& name)
{
    auto it = FindSubKeyEntry(name);
    if (it != fSubKeys.end()) {
        IndexRemove(fSubKeyIndex, fSubKeyIndexStale, it);
        fSubKeys.erase(it);
    }
}

CRegistryKey* CRegistryKey::CopySubKey(const CRegistryKey& source)
{
    // Copy first: the source may lie inside the child it replaces.
    auto copy = std::make_unique<CRegistryKey>(this, source.fName);
    // Each child is copied by the same call on the new node, so parent links inside the copy lead
    // to the copied keys. The copy is attached at the end, so a source that contains this key is
    // not walked into its own copy.
    for (const auto& child : source.fSubKeys)
        copy->CopySubKey(*child.second);
    for (const auto& value : source.fValues)
        copy->fValues.emplace(value.first, value.second);
    copy->fValueIndexStale = true;
    DeleteSubKey(source.fName);
    CRegistryKey* made = copy.get();
    IndexAdd(fSubKeyIndex, fSubKeyIndexStale, fSubKeys.insert_or_assign(source.fName, std::move(copy)).first);
    return made;
}

// Children that match ignoring case are merged in depth and keep this key's spelling. For values,
// if this key has "Size" and the source "size", overwrite removes "Size" and stores "size";
// without overwrite "Size" stays and "size" is not added.
void CRegistryKey::Merge(const CRegistryKey& source, bool overwrite)
{
    // Overwriting from itself would erase entries of the map being iterated.
    if (&source == this)
        return;
    for (const auto& child : source.fSubKeys) {
        if (CRegistryKey* mine = FindSubKey(child.first))
            mine->Merge(*child.second, overwrite);
        else
            CopySubKey(*child.second);
    }
    for (const auto& value : source.fValues)
        if (overwrite || FindValueUnits(value.first) == fValues.end())
            SetValueUnits(value.first, value.second);
}

// On false, value is left as the caller had it.
bool CRegistryKey::FindValue(const CString& name, const CRegistryValue*& value) const
{
    const auto* entry = FindValueEntry(name);
    if (!entry)
        return false;
    value = &entry->second;
    return true;
}

UInt32 CRegistryKey::GetValueType(const CString& name) const
{
    const auto* entry = FindValueEntry(name);
    return entry ? entry->second.GetType() : kRegistryTypeNone;
}

// Like the integer, double and string getters below, this converts nothing: a value stored under
// another type gives the default, just as a missing one does.
bool CRegistryKey::GetBoolValue(const CString& name, bool defaultValue) const
{
    const auto* entry = FindValueEntry(name);
    return entry && entry->second.GetType() == kRegistryTypeBool ? entry->second.GetBool() : defaultValue;
}

SInt32 CRegistryKey::GetDWORDValue(const CString& name, SInt32 defaultValue) const
{
    const auto* entry = FindValueEntry(name);
    return entry && entry->second.GetType() == kRegistryTypeInteger ? entry->second.GetDWORD() : defaultValue;
}

double CRegistryKey::GetDoubleValue(const CString& name, double defaultValue) const
{
    const auto* entry = FindValueEntry(name);
    return entry && entry->second.GetType() == kRegistryTypeDouble ? entry->second.GetDouble() : defaultValue;
}

CString CRegistryKey::GetStringValue(const CString& name, const CString& defaultValue) const
{
    const auto* entry = FindValueEntry(name);
    return entry && entry->second.GetType() == kRegistryTypeString ? entry->second.GetString() : defaultValue;
}

const UInt8* CRegistryKey::GetBinaryValue(const CString& name, UInt32& size) const
{
    // Set first so that a missing value reports size 0 along with null.
    size = 0;
    const auto* entry = FindValueEntry(name);
    return entry ? entry->second.GetBinary(size) : nullptr;
}

void CRegistryKey::SetValue(const CString& name, const CRegistryValue& value)
{
    SetValueUnits(UnitsOf(name), value);
}

void CRegistryKey::SetValueUnits(std::u16string_view name, const CRegistryValue& value)
{
    // Copy first: the value or the name may belong to the entry being replaced.
    CRegistryValue copy(value);
    std::u16string units(name);
    auto it = FindValueUnits(units);
    if (it != fValues.end()) {
        IndexRemove(fValueIndex, fValueIndexStale, it);
        fValues.erase(it);
    }
    // An exact twin can still be there after the erase. With "Font" and "font" stored, setting
    // "font" erases "Font", the first match, and then assigns to the existing "font"; that entry
    // is already indexed, so it must not be added again.
    auto [entry, added] = fValues.insert_or_assign(std::move(units), std::move(copy));
    if (added)
        IndexAdd(fValueIndex, fValueIndexStale, entry);
}

void CRegistryKey::PutValue(const CString& name, const CRegistryValue& value)
{
    PutValue(std::u16string(UnitsOf(name)), CRegistryValue(value));
}

void CRegistryKey::PutValue(std::u16string&& name, CRegistryValue&& value)
{
    // A name past the last, as a saved file lists them, is appended after
    // one comparison.
    if (fValues.empty() || fValues.key_comp()(fValues.rbegin()->first, name)) {
        IndexAdd(fValueIndex, fValueIndexStale, fValues.emplace_hint(fValues.end(), std::move(name), std::move(value)));
        return;
    }
    auto [entry, added] = fValues.insert_or_assign(std::move(name), std::move(value));
    if (added)
        IndexAdd(fValueIndex, fValueIndexStale, entry);
}

void CRegistryKey::PutValue(ValueMap::node_type&& entry, Spares& spares)
{
    // Hinted at the end, a name past the last costs one comparison. When a
    // value of that name exists the entry stays with the caller's handle.
    auto it = fValues.insert(fValues.end(), std::move(entry));
    // A successful insert empties the handle. If it still holds the node, the name was taken: the
    // value moves into the existing entry, whose name and index entry stay right, and the spare
    // node goes back for the next TakeValue.
    if (!entry) {
        IndexAdd(fValueIndex, fValueIndexStale, it);
        return;
    }
    it->second = std::move(entry.mapped());
    spares.GiveBack(std::move(entry));
}

// For a key with value v and children A and C, where A holds value a and child B, fValues receives
// v, a and fKeys receives A, B, C.
void CRegistryKey::Spares::TakeContents(CRegistryKey& key)
{
    key.fSubKeyIndex.clear();
    key.fValueIndex.clear();
    key.fSubKeyIndexStale = true;
    key.fValueIndexStale = true;
    // In the order a file lists them: a key's values, then each child
    // before its own contents.
    while (!key.fValues.empty())
        fValues.push_back(key.fValues.extract(key.fValues.begin()));
    while (!key.fSubKeys.empty()) {
        fKeys.push_back(key.fSubKeys.extract(key.fSubKeys.begin()));
        // The recursion may make fKeys reallocate, but the reference passed is to the key object
        // on the heap, which does not move with the vector.
        TakeContents(*fKeys.back().mapped());
    }
}

CRegistryKey::Refill::Refill(CRegistryKey& key, Spares& spares)
    : fKey(key), fSpares(spares), fValue(key.fValues.begin()), fChild(key.fSubKeys.begin())
{
}

// Compares exact names and leaves the cursor where it is until ValueRead. If the key holds a, b, d
// and the file lists a, b, c, then a and b are kept; at c, d becomes a spare and null tells the
// caller to add c itself.
CRegistryValue* CRegistryKey::Refill::Value(std::u16string_view name)
{
    if (fValue != fKey.fValues.end() && fValue->first == name)
        return &fValue->second;
    LeaveValues();
    return nullptr;
}

// Valid only after Value() returned an entry, since true steps the cursor past it. False gives up
// that entry and all values after it.
void CRegistryKey::Refill::ValueRead(bool read)
{
    if (read)
        ++fValue;
    else
        LeaveValues();
}

// Moves past the child at once, so there is no counterpart to ValueRead. The child is returned
// with its old contents still in it.
CRegistryKey* CRegistryKey::Refill::Child(const CString& name)
{
    if (fChild != fKey.fSubKeys.end() && !(fChild->first < name) && !(name < fChild->first))
        return (fChild++)->second.get();
    LeaveChildren();
    return nullptr;
}

// Leaves the cursor at the end of the map. Values added afterwards are therefore out of reach of
// Finish, and later calls to Value() return null.
void CRegistryKey::Refill::LeaveValues()
{
    if (fValue == fKey.fValues.end())
        return;
    fKey.fValueIndex.clear();
    fKey.fValueIndexStale = true;
    // The cursor steps on before the node is extracted, because extraction invalidates iterators
    // to that node.
    while (fValue != fKey.fValues.end())
        fSpares.fValues.push_back(fKey.fValues.extract(fValue++));
}

void CRegistryKey::Refill::LeaveChildren()
{
    if (fChild == fKey.fSubKeys.end())
        return;
    fKey.fSubKeyIndex.clear();
    fKey.fSubKeyIndexStale = true;
    while (fChild != fKey.fSubKeys.end()) {
        fSpares.fKeys.push_back(fKey.fSubKeys.extract(fChild++));
        // Spare keys must be empty before AddSubKey hands them out again.
        fSpares.TakeContents(*fSpares.fKeys.back().mapped());
    }
}

// Call once the key's entries have all been read: whatever lies from the cursors onward is
// destroyed, not kept as spares. A file that now lists two of three values in order leaves the
// cursor on the third, which is erased here.
void CRegistryKey::Refill::Finish()
{
    if (fValue != fKey.fValues.end()) {
        fKey.fValueIndex.clear();
        fKey.fValueIndexStale = true;
        fKey.fValues.erase(fValue, fKey.fValues.end());
        fValue = fKey.fValues.end();
    }
    if (fChild != fKey.fSubKeys.end()) {
        fKey.fSubKeyIndex.clear();
        fKey.fSubKeyIndexStale = true;
        fKey.fSubKeys.erase(fChild, fKey.fSubKeys.end());
        fChild = fKey.fSubKeys.end();
    }
}

CRegistryKey::ValueMap::node_type CRegistryKey::Spares::TakeValue()
{
    if (fNextValue < fValues.size())
        return std::move(fValues[fNextValue++]);
    // A node handle can be had only by extracting from a map, so a temporary one makes the node;
    // the handle owns it after the map is gone.
    ValueMap made;
    made.try_emplace(std::u16string());
    return made.extract(made.begin());
}

void CRegistryKey::Spares::GiveBack(ValueMap::node_type&& entry)
{
    // Slots below fNextValue have been handed out and are empty, so the entry fits in the last of
    // them and is the next to be taken. At 0 no slot is free and it goes in at the front.
    if (fNextValue > 0)
        fValues[--fNextValue] = std::move(entry);
    else
        fValues.insert(fValues.begin(), std::move(entry));
}

// Removes one entry, the first match: with "Font" and "font" stored, deleting "font" removes
// "Font" and leaves "font".
void CRegistryKey::DeleteValue(const CString& name)
{
    auto it = FindValueUnits(UnitsOf(name));
    if (it != fValues.end()) {
        IndexRemove(fValueIndex, fValueIndexStale, it);
        fValues.erase(it);
    }
}
