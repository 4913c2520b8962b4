#pragma once

// Evaluators switch the edge and node groups of the navigation graph between
// two states, by time or by an animated object's frame.

#include <cstdint>
#include <vector>

class Evaluator;

// One state of a switched group (what it holds is the group's).
struct EvaluatorPacket {
    EvaluatorPacket() = default;
    explicit EvaluatorPacket(uint32_t v) : value(v) {}
    // Kinds of packet are deleted through the base.
    virtual ~EvaluatorPacket() = default;
    uint32_t value = 0;
};

// A group an evaluator switches.
class Evaluatorable {
public:
    Evaluatorable() = default;
    Evaluatorable(const Evaluatorable&) = delete;
    Evaluatorable& operator=(const Evaluatorable&) = delete;
    // Deletes its evaluator.
    virtual ~Evaluatorable();
    // Receives the packet to use first and the other one.
    virtual void Apply(EvaluatorPacket* first, EvaluatorPacket* second) = 0;
    // Passes the time step to an enabled evaluator, naming itself as the
    // target (groups that re-check themselves instead override it).
    virtual void Update(float timeStep);
    // Takes over the evaluator (the previous one is deleted).
    void SetEvaluator(Evaluator* evaluator);
    Evaluator* GetEvaluator() const { return evaluator_; }

private:
    Evaluator* evaluator_ = nullptr;
};

class Evaluator {
public:
    // Takes over both packets.
    Evaluator(EvaluatorPacket* a, EvaluatorPacket* b);
    Evaluator(const Evaluator&) = delete;
    Evaluator& operator=(const Evaluator&) = delete;
    virtual ~Evaluator();
    virtual void Evaluate(Evaluatorable* target, float timeStep) = 0;

    bool Enabled() const { return (flags & 1u) != 0; }
    void SetEnabled(bool on) { flags = on ? (flags | 1u) : (flags & ~1u); }

    EvaluatorPacket* a;
    EvaluatorPacket* b;
    uint32_t flags = 1;

protected:
    // (A, B) when on, else (B, A).
    void Pass(Evaluatorable* target, bool on);
};

// A for the part of every period from the switch time on, B before it.
class TimeEvaluator : public Evaluator {
public:
    TimeEvaluator(EvaluatorPacket* a, EvaluatorPacket* b, float period, float switchTime);
    void Evaluate(Evaluatorable* target, float timeStep) override;

    float period;
    float switchTime;
    float elapsed = 0.0f;
};

// The frame counter an animation evaluator watches.
class EvaluatorFrameSource {
public:
    virtual ~EvaluatorFrameSource() = default;
    virtual float GetFrame() const = 0;
    // The animation's number of frames: 0 none (or no animation state),
    // below 0 an animation state without an animation.
    virtual int32_t FrameCount() const { return 0; }
};

// A on the frames whose bit is set in its mask, B on the others.
class AnimEvaluator : public Evaluator {
public:
    AnimEvaluator(EvaluatorPacket* a, EvaluatorPacket* b, int32_t maskBytes);
    void Evaluate(Evaluatorable* target, float timeStep) override;
    // Sets or clears the bits from first to last, inclusive; bits beyond the
    // mask are skipped.
    void SetRange(int32_t first, int32_t last, bool on);

    const EvaluatorFrameSource* watched = nullptr;
    std::vector<uint8_t> mask;
};
