#pragma once

// The save records of gizmo, special-object and item progress: each moves its
// state through an edit stream in the stream's direction.

class EdStream;

class Serialisable {
public:
    virtual void Serialise(EdStream* stream) = 0;
    virtual ~Serialisable() = default;
};
