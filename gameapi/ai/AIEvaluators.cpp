/*
 * On Update a group hands itself to the evaluator it owns, which picks one of two states and calls
 * the group's Apply with the chosen packet first. Apply runs on every evaluation, whether or not
 * the choice has changed. Ownership runs down the chain: the group deletes its evaluator, which
 * deletes its packets.
 */
#include "gameapi/ai/AIEvaluators.h"

#include "gameapi/editor/EdClassRegistry.h"

#include <cstddef>

Evaluatorable::~Evaluatorable()
{
    delete evaluator_;
}

void Evaluatorable::Update(float timeStep)
{
    if (evaluator_ && evaluator_->Enabled())
        evaluator_->Evaluate(this, timeStep);
}

void Evaluatorable::SetEvaluator(Evaluator* evaluator)
{
    // Without this test, setting the current evaluator again would delete the object about to be
    // kept.
    if (evaluator == evaluator_)
        return;
    delete evaluator_;
    evaluator_ = evaluator;
}

Evaluator::Evaluator(EvaluatorPacket* a_, EvaluatorPacket* b_) : a(a_), b(b_) {}

Evaluator::~Evaluator()
{
    delete a;
    // One packet may serve as both states; it is then deleted once.
    if (b != a)
        delete b;
}

void Evaluator::Pass(Evaluatorable* target, bool on)
{
    if (!target)
        return;
    if (on)
        target->Apply(a, b);
    else
        target->Apply(b, a);
}

TimeEvaluator::TimeEvaluator(EvaluatorPacket* a_, EvaluatorPacket* b_, float period_, float switchTime_)
    : Evaluator(a_, b_), period(period_), switchTime(switchTime_)
{
}

void TimeEvaluator::Evaluate(Evaluatorable* target, float timeStep)
{
    elapsed += timeStep;
    // The overshoot is dropped. With period 4 and switchTime 3, B holds below 3 and A from 3 to 4.
    if (elapsed > period)
        elapsed = 0.0f;
    Pass(target, elapsed >= switchTime);
}

AnimEvaluator::AnimEvaluator(EvaluatorPacket* a_, EvaluatorPacket* b_, int32_t maskBytes)
    : Evaluator(a_, b_), mask(size_t(maskBytes > 0 ? maskBytes : 0), 0)
{
}

void AnimEvaluator::Evaluate(Evaluatorable* target, float)
{
    if (!watched)
        return;
    // Frame 1 is bit 0; frames below 1 wrap far beyond any mask.
    const uint32_t k = uint32_t(EdFloatToInt32(watched->GetFrame())) - 1u;
    const bool on = k / 8 < mask.size() && (mask[k / 8] & (1u << (k % 8))) != 0;
    Pass(target, on);
}

void AnimEvaluator::SetRange(int32_t first, int32_t last, bool on)
{
    // Bits count from 0, so SetRange(0, 9, true) covers frames 1 to 10.
    for (int64_t i = first < 0 ? 0 : first; i <= last; ++i) {
        const size_t byte = size_t(i / 8);
        if (byte >= mask.size())
            break;
        const uint8_t bit = uint8_t(1u << (i % 8));
        mask[byte] = on ? uint8_t(mask[byte] | bit) : uint8_t(mask[byte] & ~bit);
    }
}
