#pragma once

// The per-character records of the climbing gizmos (ledge hang, ladder climb,
// grapple hang): one record per character, kept between frames, made empty on
// first use and dropped at level end. A record knows its character through
// its `owner` field.

#include <unordered_map>

struct CharacterInstance;

template <class Record>
class ClimbRecords {
public:
    // The character's record, made on first use with its owner set; null without a character.
    Record* Of(CharacterInstance* character)
    {
        if (!character)
            return nullptr;
        Record& r = records_[character];
        r.owner = character;
        return &r;
    }
    // The record when the character has one; never makes one.
    Record* Find(const CharacterInstance* character)
    {
        auto it = records_.find(character);
        return it == records_.end() ? nullptr : &it->second;
    }
    // Calls visit (character, record) for every record.
    template <class Visit>
    void ForEach(Visit visit)
    {
        for (auto& [who, r] : records_)
            visit(const_cast<CharacterInstance*>(who), r);
    }
    void Clear() { records_.clear(); }

private:
    std::unordered_map<const CharacterInstance*, Record> records_;
};
