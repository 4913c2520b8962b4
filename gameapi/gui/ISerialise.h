#pragma once

// The serialisable base of every GUI tree object and the list that owns them.
// An object sits in exactly one list (or in a parse node's object slot only);
// its parent is the object owning that list.

#include "gameapi/framework/CSList.h"

#include <cstdint>

struct GUIString;
struct GUITypeRecord;
struct ParseNode;
class ISerialiser;

class ISerialise : public CSListLink<ISerialise> {
public:
    ISerialise(const ISerialise&) = delete;
    ISerialise& operator=(const ISerialise&) = delete;

    virtual ~ISerialise();
    // The name and the type.
    virtual void CopyFrom(const ISerialise& other);
    // Exchanges the object's properties with a serialiser, in file-line order.
    virtual void RegisterProperties(ISerialiser* serialiser);
    // Connects the object's child lists with the nodes read under its block.
    virtual void Bind(ParseNode* node);

    const char* Name() const;

    GUIString* name = nullptr;
    const GUITypeRecord* type = nullptr;
    ISerialise* parent = nullptr;

protected:
    ISerialise() = default;
    // The type keyword is interned.
    explicit ISerialise(const char* typeName);
};

// A list that owns its members. Destroying or emptying it deletes every member,
// in list order, and clears the header.
class ISerialiseList : public CSListHeader<ISerialise> {
public:
    ISerialiseList() = default;
    explicit ISerialiseList(ISerialise* owner) : owner(owner) {}
    ISerialiseList(const ISerialiseList&) = delete;
    ISerialiseList& operator=(const ISerialiseList&) = delete;
    virtual ~ISerialiseList();

    void DeleteAll();
    // Appends the object with the owner as its parent.
    void Adopt(ISerialise* object);
    // The same at the head.
    void AdoptFront(ISerialise* object);

    ISerialise* owner = nullptr;
};
