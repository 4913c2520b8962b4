/*
 * Gives GUI objects their name, type and parent link, and gives lists the ownership of their
 * members. Property exchange and binding do nothing here, so a derived class overrides what it
 * needs.
 */
#include "gameapi/gui/ISerialise.h"

#include "gameapi/gui/GUIString.h"

ISerialise::ISerialise(const char* typeName) : type(GUITypeTable_Intern(typeName)) {}

ISerialise::~ISerialise()
{
    GUIString_Free(&name);
}

void ISerialise::CopyFrom(const ISerialise& other)
{
    // The parent and list links are left alone, so the object keeps its own place in the tree.
    GUIString_Copy(&name, other.name);
    type = other.type;
}

void ISerialise::RegisterProperties(ISerialiser*) {}

void ISerialise::Bind(ParseNode*) {}

const char* ISerialise::Name() const
{
    return GUIString_Text(name);
}

void ISerialiseList::DeleteAll()
{
    // The next link is taken before its member goes.
    ISerialise* member = First();
    while (member) {
        ISerialise* next = Next(member);
        delete member;
        member = next;
    }
    first = nullptr;
    last = nullptr;
    count = 0;
}

void ISerialiseList::Adopt(ISerialise* object)
{
    object->parent = owner;
    Append(object);
}

void ISerialiseList::AdoptFront(ISerialise* object)
{
    object->parent = owner;
    Prepend(object);
}
