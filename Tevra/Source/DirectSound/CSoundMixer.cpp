/*
 * Plays queued sample buffers and chunked streams through Sound Manager channels and works out
 * each channel's volume and rate. QueueBuffer puts a node on a channel's queue, StartNode sends
 * its samples out with a callback command behind them, and SoundCallBack then repeats the node,
 * starts the next one or marks the channel idle. Finished nodes stay queued until Service,
 * RemoveNode or StopChannel takes them out. Setters act at once or park a deferred value under a
 * pending bit for the commit calls. A gain or rate change on an idle channel only sets a dirty
 * bit, which QueueBuffer acts on before it starts a node there.
 */
#include "Tevra/Source/DirectSound/CSoundMixer.h"

#include "platform/foundation/files/CFile.h"
#include "platform/foundation/system/Clock.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// The live mixers in order of construction, walked by PauseAll and ResumeAll. Being a
// function-local static, the list exists from the first call on, so a mixer built during static
// initialisation can register too.
std::vector<CSoundMixer*>& Mixers()
{
    static std::vector<CSoundMixer*> mixers;
    return mixers;
}

uint32_t g_nodeSerial = 0;

// Milliseconds cut to 32 bits, so the value wraps after about 49.7 days. Compare two times by
// subtracting them, not with less-than.
uint32_t Now()
{
    return static_cast<uint32_t>(GetMilliseconds());
}

// Float to an integer gain: toward zero, negatives and NaN as 0.
uint32_t GainUnits(float g)
{
    // Unity gain is 256, the scale volumeCmd uses, so 0.5 becomes 128.
    const float v = g * 256.0f;
    // The negated test also catches NaN, which fails every ordered comparison and has no defined
    // conversion to an integer.
    if (!(v > 0.0f)) return 0;
    // Each gain fills one 16-bit half of the packed volume; a larger left value would spill into
    // the right one.
    if (v >= 65535.0f) return 65535;
    return static_cast<uint32_t>(v);
}

// A zero vector comes back unchanged, since dividing by its length would give NaN.
SoundMixerVector Normalised(SoundMixerVector v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length == 0.0f) return v;
    return {v.x / length, v.y / length, v.z / length};
}

SoundMixerVector Cross(SoundMixerVector a, SoundMixerVector b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

SoundMixerNode* FirstNode(const QHdr& queue)
{
    return reinterpret_cast<SoundMixerNode*>(queue.qHead);
}

SoundMixerNode* NextNode(const SoundMixerNode* node)
{
    return reinterpret_cast<SoundMixerNode*>(node->element.qLink);
}

// Searches from the head, and Enqueue appends at the tail, so this finds the oldest node in that
// state and buffers play in the order they were queued. Call it with the channel lock held.
SoundMixerNode* NodeInState(const QHdr& queue, uint32_t state)
{
    for (SoundMixerNode* n = FirstNode(queue); n; n = NextNode(n))
        if (n->state == state) return n;
    return nullptr;
}

// SndDoImmediate bypasses the channel's command queue, so the command does not wait behind a
// callBackCmd still queued there.
OSErr Immediate(SndChannelPtr channel, uint16_t cmd, intptr_t param2 = 0)
{
    SndCommand command{cmd, 0, param2};
    return SndDoImmediate(channel, &command);
}

} // namespace

// FirstNode and NextNode cast a queue element pointer straight to its node, which holds only while
// the element is the first member.
static_assert(offsetof(SoundMixerNode, element) == 0, "nodes are queue elements");

CSoundMixer::CSoundMixer(uint32_t channelCount, uint32_t sampleRate, bool swapAxes, uint32_t scratchSize, bool lazy)
    : fChannelCount(channelCount), fSampleRate(sampleRate), fSwap(swapAxes), fLazy(lazy), fScratchSize(scratchSize)
{
    Mixers().push_back(this);
    if (fScratchSize) {
        fScratch = std::malloc(fScratchSize);
        // A failed scratch allocation is not reported; the size drops to 0 so that pointer and
        // size agree.
        if (!fScratch) fScratchSize = 0;
    }
    RebuildListenerMatrix();
    // Segments go to a dump folder beside the application bundle when it exists.
    const CFile folder(CFile::GetApplicationBundle().GetParent(), CString("CSoundMixer.logs"));
    if (folder.IsFolder()) {
        const CString path = folder.GetPath(kCFURLPOSIXPathStyle);
        std::snprintf(fDumpFolder, sizeof fDumpFolder, "%s", path.GetStdString(kCFStringEncodingUTF8).c_str());
        fDump = fDumpFolder[0] != 0;
    }
}

// Leaves the list before its channels go, so that a later PauseAll or ResumeAll does not reach a
// dead mixer.
CSoundMixer::~CSoundMixer()
{
    auto& mixers = Mixers();
    mixers.erase(std::remove(mixers.begin(), mixers.end(), this), mixers.end());
    DisposeChannels();
    std::free(fScratch);
}

// Null for an index out of range, and for any index before Init or after DisposeChannels. Most
// methods rely on this as their only argument check.
SoundMixerChannel* CSoundMixer::Channel(uint32_t channel) const
{
    return fChannels && channel < fChannelCount ? &fChannels[channel] : nullptr;
}

// Indexes fChannels directly, so the array must exist and the index must be in range; Init and
// QueueBuffer see to both.
OSErr CSoundMixer::NewSoundChannel(uint32_t channel)
{
    SoundMixerChannel& c = fChannels[channel];
    OSErr error = SndNewChannel(&c.soundChannel, sampledSynth, initStereo | initNoInterp, &CSoundMixer::SoundCallBack);
    if (error != noErr) {
        // Null marks the channel as not created, so a lazy mixer tries again at its next
        // QueueBuffer.
        c.soundChannel = nullptr;
        return error;
    }
    ++fCreated;
    return noErr;
}

// May be called again, as it first drops the channels of an earlier call. It is all or nothing:
// one failure disposes of everything made so far. A lazy mixer allocates only the arrays here and
// leaves each sound channel to the first QueueBuffer that needs it.
OSErr CSoundMixer::Init()
{
    DisposeChannels();
    fChannels = new (std::nothrow) SoundMixerChannel[fChannelCount];
    // The empty parentheses zero the flags, so no channel starts out paused.
    fPaused = new (std::nothrow) uint8_t[fChannelCount]();
    fPausedSnapshot = new (std::nothrow) uint8_t[fChannelCount]();
    if (!fChannels || !fPaused || !fPausedSnapshot) {
        DisposeChannels();
        return memFullErr;
    }
    if (fLazy) return noErr;
    for (uint32_t i = 0; i < fChannelCount; ++i) {
        OSErr error = NewSoundChannel(i);
        if (error != noErr) {
            DisposeChannels();
            return error;
        }
    }
    return noErr;
}

void CSoundMixer::DisposeChannels()
{
    if (fChannels) {
        for (uint32_t i = 0; i < fChannelCount; ++i) {
            // Frees the queued nodes without notifying anyone. It looks the channel up through
            // fChannels, so the arrays can only be deleted after this loop.
            StopChannel(i, false);
            if (fChannels[i].soundChannel) SndDisposeChannel(fChannels[i].soundChannel, true);
            fChannels[i].soundChannel = nullptr;
        }
    }
    delete[] fChannels;
    delete[] fPaused;
    delete[] fPausedSnapshot;
    // With the pointers null, Channel refuses every index and a second call does nothing.
    fChannels = nullptr;
    fPaused = nullptr;
    fPausedSnapshot = nullptr;
    fCreated = 0;
}

// The lock has to be recursive: QueueBuffer, for one, holds it while calling UpdateGain, which
// takes it again.
void CSoundMixer::LockChannel(uint32_t channel)
{
    if (SoundMixerChannel* c = Channel(channel)) c->lock.Lock();
}

void CSoundMixer::UnlockChannel(uint32_t channel)
{
    if (SoundMixerChannel* c = Channel(channel)) c->lock.Unlock();
}

// Appends a buffer to the channel and starts it if the channel is idle. Without a node from the
// caller the mixer allocates one and deletes it later; a caller's node is overwritten here and
// stays the caller's to free. Once queued, the node owns its stream, which FreeNode deletes.
OSErr CSoundMixer::QueueBuffer(uint32_t channel, const void* data, uint32_t size, uint32_t channels, uint32_t bits,
                               uint32_t rate, uintptr_t id, const SoundMixerRange& range, SoundMixerStream* stream,
                               SoundMixerNode* node, uint32_t notification, SoundMixerCallback callback, void* user)
{
    SoundMixerChannel* c = Channel(channel);
    // Tested before the channel, so null data counts as success even with a bad channel number.
    if (!data) return noErr;
    if (!c) return badParam;
    bool owned = false;
    if (!node) {
        node = new (std::nothrow) SoundMixerNode;
        if (!node) return memFullErr;
        owned = true;
    }
    c->lock.Lock();
    if (fLazy && !c->soundChannel) {
        OSErr error = NewSoundChannel(channel);
        if (error != noErr) {
            c->lock.Unlock();
            if (owned) delete node;
            return error;
        }
    }
    node->element = QElem{};
    node->serial = g_nodeSerial++;
    node->header = ExtSoundHeader{};
    node->state = kSoundNodeQueued;
    node->notification = notification;
    node->callback = callback;
    node->user = user;
    node->data = static_cast<const uint8_t*>(data);
    // One sample less than given, so the frame count drops the last frame.
    node->size = size >= bits / 8 ? size - bits / 8 : 0;
    node->channels = channels;
    node->bits = bits;
    node->rate = rate;
    node->id = id;
    node->startTime = 0;
    node->endTime = 0;
    node->stream = stream;
    node->owned = owned;
    node->range = range;
    // Filled before the node can start, since StartNode finds a stream starved when no written
    // chunk is waiting.
    if (stream) FillStream(node);
    Enqueue(&node->element, &c->queue);
    // Keeps the samples resident in memory; SoundCallBack ends the hold, with the same address and
    // size, when the node finishes.
    HoldMemory(node->data, node->size);
    // On an idle channel no callback is due that could start this node, so it starts here. On a
    // busy one it waits for SoundCallBack.
    if (c->idle) {
        // Forced, because the channel still counts as idle and an unforced call would only set the
        // dirty bit again.
        if (c->dirty & 1) UpdateGain(channel, true);
        // The rate is passed in because no node is playing yet from which SetRate could take it.
        if (c->dirty & 2) SetRate(channel, rate, c->current.frequency, true);
        // Must be clear while the node plays, as SoundCallBack does not repeat a node on an idle
        // channel.
        c->idle = 0;
        c->idleSince = 0;
        StartNode(channel, node);
    }
    c->lock.Unlock();
    return noErr;
}

// Tops up the stream's ring of 16 chunks, each node->size bytes long, stopping when the ring is
// full or the source has ended. With 18 chunks written and 5 played, 13 are outstanding and the
// next goes to slot 18 % 16 = 2.
void CSoundMixer::FillStream(SoundMixerNode* node)
{
    SoundMixerStream* s = node->stream;
    while (s->moreData && s->chunksWritten - s->chunksPlayed < 16) {
        uint8_t* chunk = const_cast<uint8_t*>(node->data) + size_t(s->chunksWritten % 16) * node->size;
        const int more = s->fill ? s->fill(chunk, node->size, s->user) : 0;
        // The chunk counts even when fill returns 0, so a 0 means that this chunk is the last, and
        // it is still played. A stream without a fill function ends the same way after one chunk.
        ++s->chunksWritten;
        if (!more) s->moreData = 0;
    }
}

// Sends the node's next stretch of samples to the sound channel: one ring chunk for a stream, one
// pass over the range for a plain buffer. Callers hold the channel lock.
void CSoundMixer::StartNode(uint32_t channel, SoundMixerNode* node)
{
    SoundMixerChannel& c = fChannels[channel];
    const uint32_t frameBytes = node->bits / 8 * node->channels;
    // Zero channels or fewer than 8 bits would make the divisions below divide by zero.
    if (frameBytes == 0) {
        node->state = kSoundNodeStarved;
        return;
    }
    const uint8_t* segment;
    uint32_t frames;
    if (node->stream) {
        SoundMixerStream* s = node->stream;
        if (s->chunksPlayed < s->chunksWritten) {
            segment = node->data + size_t(s->chunksPlayed % 16) * node->size;
            frames = node->size / frameBytes;
        } else {
            // The ring ran dry. With no frames nothing is sent and no callback follows, so the
            // node waits until Service has refilled the ring and starts it again.
            node->state = kSoundNodeStarved;
            segment = node->data;
            frames = 0;
        }
    } else {
        const SoundMixerRange& r = node->range;
        // QueueBuffer took one sample off the size: 4000 bytes of 16-bit stereo are stored as
        // 3998, and 3998 / 4 gives 999 frames.
        const uint32_t all = node->size / frameBytes;
        // Take a first range of 0 to 100 and a loop range of 20 to 80. A loopCount of 2 plays 0 to
        // 80, then 20 to 80, and ends; 0 plays 0 to 100 once; -1 repeats 0 to 100 until the
        // channel is stopped.
        const uint32_t start = (r.firstPass || r.loopCount == -1) ? r.firstStart : r.loopStart;
        uint32_t end = (r.loopCount == 0 || r.loopCount == -1) ? r.firstEnd : r.loopEnd;
        // An end of 0 stands for the end of the data.
        if (end == 0) end = all;
        end = std::min(end, all);
        // An empty or reversed range gives 0 frames, where the unsigned subtraction would wrap to
        // a huge count.
        frames = end > start ? end - start : 0;
        segment = node->data + size_t(std::min(start, all)) * frameBytes;
    }
    node->header = ExtSoundHeader{};
    node->header.samplePtr = segment;
    node->header.numChannels = node->channels;
    // The field is unsigned 16.16 fixed point, so whole rates up to 65535 Hz fit.
    node->header.sampleRate = node->rate << 16;
    node->header.sampleSize = static_cast<UInt16>(node->bits);
    node->header.encode = extSH;
    node->header.numFrames = frames;
    // Taken afresh on each pass; GetPosition measures from here.
    node->startTime = Now();
    node->range.firstPass = 0;
    // Counts this pass as used, so SoundCallBack sees only the passes still to come. A count of -1
    // is not lowered and so does not run out.
    if (node->range.loopCount > 0) --node->range.loopCount;

    if (fDump && frames) {
        const size_t bytes = size_t(frames) * frameBytes;
        // Segments of pure silence are not written. The file holds bare samples without a header,
        // so its name carries the channels, bits and rate needed to read it.
        if (std::any_of(segment, segment + bytes, [](uint8_t b) { return b != 0; })) {
            char name[1200];
            std::snprintf(name, sizeof name, "%s/%" PRIu32 "_%" PRIu32 "_%" PRIu32 "_%" PRIu32, fDumpFolder,
                          node->startTime, node->channels, node->bits, node->rate);
            if (FILE* f = std::fopen(name, "wb")) {
                std::fwrite(segment, 1, bytes, f);
                std::fclose(f);
            }
        }
    }
    if (frames == 0) return;
    node->state = kSoundNodePlaying;
    if (c.soundChannel) {
        // The channel is handed the address of the header inside the node, so the node must stay
        // alive while it plays.
        Immediate(c.soundChannel, bufferCmd, reinterpret_cast<intptr_t>(&node->header));
        // Queued behind the buffer, so it fires when the samples have been played. The channel
        // number passes through a signed 16-bit field, and SoundCallBack reads it back as
        // unsigned, which keeps numbers up to 65535 intact.
        SndCommand callback{callBackCmd, static_cast<SInt16>(channel), reinterpret_cast<intptr_t>(this)};
        SndDoCommand(c.soundChannel, &callback, false);
    }
}

// Runs when a node's segment has finished, with the mixer and channel number taken from the
// command that StartNode queued.
void CSoundMixer::SoundCallBack(SndChannelPtr, SndCommand* command)
{
    auto* mixer = reinterpret_cast<CSoundMixer*>(command->param2);
    const uint32_t channel = static_cast<uint16_t>(command->param1);
    SoundMixerChannel* c = mixer->Channel(channel);
    if (!c) return;
    c->lock.Lock();
    SoundMixerNode* node = NodeInState(c->queue, kSoundNodePlaying);
    // StopChannel may have emptied the queue since the command was sent.
    if (!node) {
        c->lock.Unlock();
        return;
    }
    if (node->stream) {
        SoundMixerStream* s = node->stream;
        // Frees the finished chunk's slot in the ring for FillStream.
        ++s->chunksPlayed;
        // A stream that expects more data goes on even with no chunk ready; StartNode then marks
        // it starved instead of ending it.
        if ((s->moreData || s->chunksPlayed < s->chunksWritten) && !c->idle) {
            mixer->StartNode(channel, node);
            c->lock.Unlock();
            return;
        }
    } else if (node->range.loopCount != 0 && !c->idle) {
        mixer->StartNode(channel, node);
        c->lock.Unlock();
        return;
    }
    UnholdMemory(node->data, node->size);
    // Only marked here; Service later unlinks and frees it.
    node->state = kSoundNodeDone;
    node->endTime = Now();
    // The next node starts before the client is told of the finished one, so a slow callback does
    // not delay the sound.
    if (SoundMixerNode* next = NodeInState(c->queue, kSoundNodeQueued)) {
        mixer->StartNode(channel, next);
    } else {
        c->idle = 1;
        c->idleSince = Now();
    }
    // Notification 2 reports from here, as soon as the sound ends; 1 waits for Service. The node
    // is not touched after the call.
    if (node->notification == 2 && node->callback) node->callback(channel, node->id, node->user);
    c->lock.Unlock();
}

// The stream goes in every case, the node itself only if the mixer allocated it. A caller's node
// is left with a null stream, not a dangling pointer. Unlink the node first.
void CSoundMixer::FreeNode(SoundMixerNode* node)
{
    delete node->stream;
    node->stream = nullptr;
    if (node->owned) delete node;
}

// Drops a node without notifying its callback. The node must be on this channel's queue.
void CSoundMixer::RemoveNode(uint32_t channel, SoundMixerNode* node)
{
    SoundMixerChannel* c = Channel(channel);
    if (!c || !node) return;
    c->lock.Lock();
    Dequeue(&node->element, &c->queue);
    FreeNode(node);
    c->lock.Unlock();
}

// The periodic upkeep of a channel: refills its streams, restarts those that ran dry, then reports
// and frees finished nodes.
void CSoundMixer::Service(uint32_t channel)
{
    SoundMixerChannel* c = Channel(channel);
    if (!c) return;
    c->lock.Lock();
    for (SoundMixerNode* n = FirstNode(c->queue); n; n = NextNode(n)) {
        if (!n->stream) continue;
        FillStream(n);
        if (n->state == kSoundNodeStarved) StartNode(channel, n);
    }
    // Searches again from the head each time, because the callback and the removal both change the
    // queue.
    while (SoundMixerNode* done = NodeInState(c->queue, kSoundNodeDone)) {
        if (done->notification == 1 && done->callback) done->callback(channel, done->id, done->user);
        Dequeue(&done->element, &c->queue);
        FreeNode(done);
    }
    c->lock.Unlock();
}

uintptr_t CSoundMixer::GetPlayingId(uint32_t channel)
{
    SoundMixerChannel* c = Channel(channel);
    if (!c) return 0;
    // Polling for the id therefore also refills streams and delivers notifications.
    Service(channel);
    c->lock.Lock();
    SoundMixerNode* node = NodeInState(c->queue, kSoundNodePlaying);
    const uintptr_t id = node ? node->id : 0;
    c->lock.Unlock();
    return id;
}

// Estimates the play position from the time since the node started, as milliseconds or as a byte
// offset on a whole frame. Returns 0 when nothing is playing.
uint32_t CSoundMixer::GetPosition(uint32_t channel, bool inMilliseconds)
{
    SoundMixerChannel* c = Channel(channel);
    if (!c) return 0;
    c->lock.Lock();
    SoundMixerNode* node = NodeInState(c->queue, kSoundNodePlaying);
    uint32_t result = 0;
    if (node && node->rate && node->bits && node->channels) {
        const uint32_t frameBytes = node->bits / 8 * node->channels;
        const double rate = node->rate;
        // The unsigned difference read as signed survives a clock wrap: from 0xFFFFFFF0 to 0x10 is
        // 32 ms.
        const double elapsed = static_cast<double>(static_cast<int32_t>(Now() - node->startTime));
        double frames = std::max(0.0, std::trunc(elapsed * rate * 0.001));
        const SoundMixerRange& r = node->range;
        const double loopLength = static_cast<double>(r.loopEnd) - r.loopStart;
        const double firstLength = r.loopCount == -1 ? loopLength : static_cast<double>(r.firstEnd) - r.firstStart;
        double time;
        // Still in the first pass, or there is no loop: the time is capped at the length of the
        // whole buffer.
        if (firstLength == 0 || frames <= firstLength || loopLength <= 0) {
            const double duration = static_cast<double>(node->size) / (frameBytes * rate) * 1000.0;
            if (duration < elapsed) {
                frames = std::trunc(duration * rate * 0.001);
                time = duration;
            } else {
                time = elapsed;
            }
        } else {
            // Folds the time past the first pass into the loop. With a first pass of 100 frames
            // and a loop from 20 to 80, frame 250 becomes (250 - 100) mod 60 + 20 = 50.
            frames = std::fmod(frames - firstLength, loopLength) + r.loopStart;
            time = frames / rate * 1000.0;
        }
        result = inMilliseconds ? static_cast<uint32_t>(std::max(0.0, time))
                                : static_cast<uint32_t>(frames) * frameBytes;
    }
    c->lock.Unlock();
    return result;
}

// Silences the channel and empties its queue. With notify set, each node that has a callback and a
// nonzero notification reports, whichever of the two kinds it uses.
OSErr CSoundMixer::StopChannel(uint32_t channel, bool notify)
{
    SoundMixerChannel* c = Channel(channel);
    if (!c) return badParam;
    c->lock.Lock();
    c->idle = 1;
    c->idleSince = Now();
    OSErr error = noErr;
    // flushCmd drops queued commands such as a waiting callBackCmd, and quietCmd ends the current
    // sound. The two codes are ORed, so the result is noErr only if both succeed and may otherwise
    // match neither code.
    if (c->soundChannel)
        error = static_cast<OSErr>(Immediate(c->soundChannel, flushCmd) | Immediate(c->soundChannel, quietCmd));
    while (SoundMixerNode* n = FirstNode(c->queue)) {
        n->state = kSoundNodeDone;
        // Out of the queue before the callback, which may remove its node itself.
        Dequeue(&n->element, &c->queue);
        if (notify && n->notification != 0 && n->callback) n->callback(channel, n->id, n->user);
        // A caller's node that its callback queued again is in use once more.
        if (n->owned || n->state == kSoundNodeDone) FreeNode(n);
    }
    c->lock.Unlock();
    return error;
}

// Sets the playback speed as the ratio of hz to the rate of the data. A baseRate of 0 takes the
// rate of the playing node; when there is none, the change stays marked dirty.
void CSoundMixer::SetRate(uint32_t channel, uint32_t baseRate, uint32_t hz, bool force)
{
    SoundMixerChannel* c = Channel(channel);
    if (!c) return;
    c->lock.Lock();
    if (!force && (!c->soundChannel || c->idle)) {
        c->dirty |= 2;
        c->lock.Unlock();
        return;
    }
    if (baseRate == 0) {
        Service(channel);
        SoundMixerNode* node = NodeInState(c->queue, kSoundNodePlaying);
        if (!node || node->rate == 0) {
            c->dirty |= 2;
            c->lock.Unlock();
            return;
        }
        baseRate = node->rate;
    }
    // An hz of 0 plays the data at its own rate.
    const double ratio = hz ? static_cast<double>(hz) / baseRate : 1.0;
    const double whole = std::floor(ratio);
    // The multiplier is 16.16 fixed point. Playing 22050 Hz data at 33075 Hz gives 1.5: integer 1
    // and fraction 32767, packed as 0x00017FFF.
    const uint32_t fraction = static_cast<uint32_t>((ratio - whole) * 65535.0);
    const uint32_t integer = whole >= 65535.0 ? 65535u : static_cast<uint32_t>(whole);
    if (c->soundChannel) Immediate(c->soundChannel, rateMultiplierCmd, static_cast<intptr_t>((integer << 16) | fraction));
    c->dirty &= ~2u;
    c->lock.Unlock();
}

void CSoundMixer::SetFrequency(uint32_t channel, uint32_t hz, bool immediate)
{
    SoundMixerChannel* c = Channel(channel);
    if (!c) return;
    if (!immediate) {
        c->deferred.frequency = hz;
        c->pending |= kPendingFrequency;
        return;
    }
    // An immediate set cancels a deferred one that is still waiting, so a later commit cannot
    // bring the older value back.
    c->pending &= ~kPendingFrequency;
    if (c->current.frequency == hz) return;
    c->current.frequency = hz;
    SetRate(channel, 0, hz, false);
}

// The common path of the single-value setters, with the field chosen by member pointer. A deferred
// value waits in c->deferred under its pending bit; an immediate one clears that bit and
// recomputes the gain only if the value changed.
template <typename T>
void CSoundMixer::SetValue(uint32_t channel, T SoundMixerChannelValues::*field, T value, uint32_t bit, bool immediate)
{
    SoundMixerChannel* c = Channel(channel);
    if (!c) return;
    if (!immediate) {
        c->deferred.*field = value;
        c->pending |= bit;
        return;
    }
    c->pending &= ~bit;
    if (c->current.*field == value) return;
    c->current.*field = value;
    UpdateGain(channel, false);
}

// ComputeGain tests three bits: 1 turns on distance and side, 8 fades to silence at the maximum
// distance, and 4 holds a faint level beyond it.
void CSoundMixer::SetMode(uint32_t channel, uint32_t mode, bool immediate)
{
    SetValue(channel, &SoundMixerChannelValues::mode, mode, kPendingMode, immediate);
}

// Reports the value in force, not a deferred one.
uint32_t CSoundMixer::GetMode(uint32_t channel) const
{
    const SoundMixerChannel* c = Channel(channel);
    return c ? c->current.mode : 0;
}

void CSoundMixer::SetVolume(uint32_t channel, float volume, bool immediate)
{
    SetValue(channel, &SoundMixerChannelValues::volume, volume, kPendingVolume, immediate);
}

float CSoundMixer::GetVolume(uint32_t channel) const
{
    const SoundMixerChannel* c = Channel(channel);
    return c ? c->current.volume : 0.0f;
}

void CSoundMixer::SetVelocity(uint32_t channel, SoundMixerVector velocity, bool immediate)
{
    SetValue(channel, &SoundMixerChannelValues::velocity, Swapped(velocity), kPendingVelocity, immediate);
}

void CSoundMixer::SetPosition(uint32_t channel, SoundMixerVector position, bool immediate)
{
    SoundMixerChannel* c = Channel(channel);
    if (!c) return;
    position = Swapped(position);
    if (!immediate) {
        c->deferred.position = position;
        c->deferred.positionKind = 1;
        c->pending |= kPendingPosition;
        return;
    }
    c->pending &= ~kPendingPosition;
    // The kind is compared too, because equal numbers mean another place when they were spherical
    // coordinates.
    if (c->current.position == position && c->current.positionKind == 1) return;
    c->current.position = position;
    c->current.positionKind = 1;
    UpdateGain(channel, false);
}

void CSoundMixer::SetConeAngles(uint32_t channel, float inside, float outside, bool immediate)
{
    SoundMixerChannel* c = Channel(channel);
    if (!c) return;
    if (!immediate) {
        c->deferred.coneInside = inside;
        c->deferred.coneOutside = outside;
        // Both angles share one bit, so they are deferred and committed as a pair.
        c->pending |= kPendingConeAngles;
        return;
    }
    c->pending &= ~kPendingConeAngles;
    if (c->current.coneInside == inside && c->current.coneOutside == outside) return;
    c->current.coneInside = inside;
    c->current.coneOutside = outside;
    UpdateGain(channel, false);
}

void CSoundMixer::SetConeOrientation(uint32_t channel, SoundMixerVector orientation, bool immediate)
{
    SetValue(channel, &SoundMixerChannelValues::coneOrientation, Swapped(orientation), kPendingConeOrientation,
             immediate);
}

void CSoundMixer::SetMinDistance(uint32_t channel, float distance, bool immediate)
{
    SetValue(channel, &SoundMixerChannelValues::minDistance, distance, kPendingMinDistance, immediate);
}

void CSoundMixer::SetMaxDistance(uint32_t channel, float distance, bool immediate)
{
    SetValue(channel, &SoundMixerChannelValues::maxDistance, distance, kPendingMaxDistance, immediate);
}

void CSoundMixer::SetRolloff(uint32_t channel, float rolloff, bool immediate)
{
    SetValue(channel, &SoundMixerChannelValues::rolloff, rolloff, kPendingRolloff, immediate);
}

void CSoundMixer::SetOutsideVolume(uint32_t channel, float volume, bool immediate)
{
    SetValue(channel, &SoundMixerChannelValues::outsideVolume, volume, kPendingOutsideVolume, immediate);
}

// Points at the live values, not a copy, so it dies with DisposeChannels. On a mixer that swaps
// axes the vectors are the swapped ones.
const SoundMixerChannelValues* CSoundMixer::GetChannelValues(uint32_t channel) const
{
    const SoundMixerChannel* c = Channel(channel);
    return c ? &c->current : nullptr;
}

void CSoundMixer::CommitChannel(uint32_t channel)
{
    SoundMixerChannel* c = Channel(channel);
    if (!c) return;
    const SoundMixerChannelValues d = c->deferred;
    // Copied first, since each step below clears its own bit in c->pending.
    const uint32_t pending = c->pending;
    // Each in bit order, as the immediate setter would apply it; the values
    // are stored already swapped.
    if (pending & kPendingMode) SetValue(channel, &SoundMixerChannelValues::mode, d.mode, kPendingMode, true);
    if (pending & kPendingVolume) SetValue(channel, &SoundMixerChannelValues::volume, d.volume, kPendingVolume, true);
    if (pending & kPendingVelocity)
        SetValue(channel, &SoundMixerChannelValues::velocity, d.velocity, kPendingVelocity, true);
    if (pending & kPendingFrequency) SetFrequency(channel, d.frequency, true);
    if (pending & kPendingPosition) {
        // Done by hand, as SetPosition would swap the axes a second time and force the kind to 1.
        c->pending &= ~kPendingPosition;
        if (!(c->current.position == d.position) || c->current.positionKind != d.positionKind) {
            c->current.position = d.position;
            c->current.positionKind = d.positionKind;
            UpdateGain(channel, false);
        }
    }
    if (pending & kPendingConeAngles) {
        c->pending &= ~kPendingConeAngles;
        if (c->current.coneInside != d.coneInside || c->current.coneOutside != d.coneOutside) {
            c->current.coneInside = d.coneInside;
            c->current.coneOutside = d.coneOutside;
            UpdateGain(channel, false);
        }
    }
    if (pending & kPendingConeOrientation)
        SetValue(channel, &SoundMixerChannelValues::coneOrientation, d.coneOrientation, kPendingConeOrientation, true);
    if (pending & kPendingMinDistance)
        SetValue(channel, &SoundMixerChannelValues::minDistance, d.minDistance, kPendingMinDistance, true);
    if (pending & kPendingMaxDistance)
        SetValue(channel, &SoundMixerChannelValues::maxDistance, d.maxDistance, kPendingMaxDistance, true);
    if (pending & kPendingRolloff)
        SetValue(channel, &SoundMixerChannelValues::rolloff, d.rolloff, kPendingRolloff, true);
    if (pending & kPendingOutsideVolume)
        SetValue(channel, &SoundMixerChannelValues::outsideVolume, d.outsideVolume, kPendingOutsideVolume, true);
}

void CSoundMixer::CommitAllChannels()
{
    for (uint32_t i = 0; i < GetChannelCount(); ++i) CommitChannel(i);
}

// Exchanges y and z when the mixer swaps axes. Applying it twice restores the vector, so the same
// call also converts back.
SoundMixerVector CSoundMixer::Swapped(SoundMixerVector v) const
{
    return fSwap ? SoundMixerVector{v.x, v.z, v.y} : v;
}

void CSoundMixer::SetListenerOrientation(SoundMixerVector front, SoundMixerVector top, bool immediate)
{
    front = Swapped(front);
    top = Swapped(top);
    if (!immediate) {
        fDeferredFront = front;
        fDeferredTop = top;
        fListenerPending |= 4;
        return;
    }
    fListenerPending &= ~4u;
    if (fFront == front && fTop == top) return;
    fFront = front;
    fTop = top;
    // The matrix has to be rebuilt first, because ComputeGain places sources with it.
    RebuildListenerMatrix();
    UpdateAllGains();
}

void CSoundMixer::SetListenerPosition(SoundMixerVector position, bool immediate)
{
    position = Swapped(position);
    if (!immediate) {
        fDeferredPosition = position;
        fListenerPending |= 8;
        return;
    }
    fListenerPending &= ~8u;
    if (fPosition == position) return;
    fPosition = position;
    RebuildListenerMatrix();
    UpdateAllGains();
}

void CSoundMixer::SetListenerVelocity(SoundMixerVector velocity, bool immediate)
{
    velocity = Swapped(velocity);
    if (!immediate) {
        fDeferredVelocity = velocity;
        fListenerPending |= 16;
        return;
    }
    fListenerPending &= ~16u;
    if (fVelocity == velocity) return;
    fVelocity = velocity;
    UpdateAllGains();
}

SoundMixerVector CSoundMixer::GetListenerPosition() const
{
    return Swapped(fPosition);
}

void CSoundMixer::CommitListener()
{
    const uint32_t pending = fListenerPending;
    // The deferred values are stored swapped already: swap back for the setters.
    if (pending & 4) SetListenerOrientation(Swapped(fDeferredFront), Swapped(fDeferredTop), true);
    if (pending & 8) SetListenerPosition(Swapped(fDeferredPosition), true);
    if (pending & 16) SetListenerVelocity(Swapped(fDeferredVelocity), true);
}

// Builds the transform from world to listener space. The second cross product makes up
// perpendicular to front even if the given top leans. Front (0,0,1) and top (0,1,0) give right
// (1,0,0) and up (0,1,0).
void CSoundMixer::RebuildListenerMatrix()
{
    const SoundMixerVector f = Normalised(fFront);
    const SoundMixerVector t = Normalised(fTop);
    const SoundMixerVector r = Normalised(Cross(t, f));
    const SoundMixerVector u = Normalised(Cross(f, r));
    const SoundMixerVector p = fPosition;
    // Row vectors: p' = p M, columns r, u, f, after a translation by -position.
    float* m = fListenerMatrix;
    const float rows[16] = {r.x, u.x, f.x, 0, r.y, u.y, f.y, 0, r.z, u.z, f.z, 0,
                            -(p.x * r.x + p.y * r.y + p.z * r.z), -(p.x * u.x + p.y * u.y + p.z * u.z),
                            -(p.x * f.x + p.y * f.y + p.z * f.z), 1};
    std::memcpy(m, rows, sizeof rows);
}

// Packs the right gain in the high 16 bits and the left in the low. Without mode bit 1 both sides
// get the plain volume: 0.5 gives 0x00800080.
uint32_t CSoundMixer::ComputeGain(uint32_t channel) const
{
    const SoundMixerChannel* c = Channel(channel);
    if (!c) return 0;
    const SoundMixerChannelValues& v = c->current;
    const float V = v.volume;
    uint32_t left, right;
    if (!(v.mode & 1)) {
        left = right = GainUnits(V);
        return (right << 16) | left;
    }
    SoundMixerVector rel{0, 0, 0};
    // If either distance is 0 the source stays at the listener, and the plain volume results.
    if (v.minDistance != 0.0f && v.maxDistance != 0.0f) {
        if (v.positionKind == 1) {
            const float* m = fListenerMatrix;
            const SoundMixerVector p = v.position;
            rel = {p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
                   p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]};
        } else {
            // Radius, azimuth and polar angle in radians. They are already relative to the
            // listener, so the matrix is not applied.
            const float r = v.spherical.x, azimuth = v.spherical.y, polar = v.spherical.z;
            rel = {r * std::sin(polar) * std::cos(azimuth), r * std::sin(polar) * std::sin(azimuth), r * std::cos(polar)};
        }
    }
    const float d = std::sqrt(rel.x * rel.x + rel.y * rel.y + rel.z * rel.z);
    const float m = v.minDistance, M = v.maxDistance, R = v.rolloff;
    float g;
    // Full volume up to the minimum distance. This also settles a minimum of 0, which would be a
    // divisor further down.
    if (d <= m) {
        left = right = GainUnits(V);
        return (right << 16) | left;
    }
    if (v.mode & 8) {
        if (d >= M) return 0;
        // With distances 1 to 11 and a rolloff of 1, a source at 6 gets (11 - 6) / 10, half the
        // volume.
        g = V * std::pow((M - d) / (M - m), R);
    } else if ((v.mode & 4) && d >= M) {
        // This is 1/256, a single gain unit: in front of the listener the near side gets 1 and the
        // far side truncates to 0.
        g = 0.00390625f;
    } else {
        // Inverse distance: with a minimum of 1 and a rolloff of 1, a source at 3 gets a third of
        // the volume. A rolloff of 0 does not fade.
        g = V / ((d / m - 1.0f) * R + 1.0f);
    }
    if (g == 0.0f) return 0;
    if (rel.z < 0.0f) g *= 0.9f;
    // Behind the listener costs a tenth, and the far ear gets 0.8 of the near one. A gain of 0.5
    // ahead on the right gives right 128 and left 102.
    if (rel.x < 0.0f) {
        left = GainUnits(g);
        right = GainUnits(g * 0.8f);
    } else {
        right = GainUnits(g);
        left = GainUnits(g * 0.8f);
    }
    return (right << 16) | left;
}

void CSoundMixer::UpdateGain(uint32_t channel, bool force)
{
    SoundMixerChannel* c = Channel(channel);
    if (!c) return;
    c->lock.Lock();
    if (!force && (!c->soundChannel || c->idle)) {
        // Nothing is playing, so the gain is left for QueueBuffer to send.
        c->dirty |= 1;
    } else {
        if (c->soundChannel) Immediate(c->soundChannel, volumeCmd, static_cast<intptr_t>(ComputeGain(channel)));
        c->dirty &= ~1u;
    }
    c->lock.Unlock();
}

void CSoundMixer::UpdateAllGains()
{
    for (uint32_t i = 0; i < GetChannelCount(); ++i) UpdateGain(i, false);
}

OSErr CSoundMixer::PauseAll()
{
    OSErr result = noErr;
    for (CSoundMixer* mixer : Mixers()) {
        if (!mixer->fChannels) continue;
        result = noErr;
        // Remembers which channels were paused before this call, so that ResumeAll leaves those
        // alone.
        std::memcpy(mixer->fPausedSnapshot, mixer->fPaused, mixer->fChannelCount);
        for (uint32_t i = 0; i < mixer->fChannelCount; ++i) {
            if (mixer->fPaused[i]) continue;
            if (SndChannelPtr sc = mixer->fChannels[i].soundChannel) {
                OSErr error = Immediate(sc, quietCmd);
                if (error == noErr) error = Immediate(sc, pauseCmd);
                // A failure ends the work on this mixer only; its remaining channels stay unpaused
                // and the next mixer still gets its turn.
                if (error != noErr) {
                    result = error;
                    break;
                }
            }
            // Also set where no sound channel exists yet, so the flag alone does not mean that a
            // command was sent.
            mixer->fPaused[i] = 1;
        }
    }
    return result;
}

// Resumes the channels that the last PauseAll itself paused. It stops at the first error with the
// rest still flagged, so another call takes up from there.
OSErr CSoundMixer::ResumeAll()
{
    for (CSoundMixer* mixer : Mixers()) {
        if (!mixer->fChannels) continue;
        for (uint32_t i = 0; i < mixer->fChannelCount; ++i) {
            if (!mixer->fPaused[i] || mixer->fPausedSnapshot[i]) continue;
            if (SndChannelPtr sc = mixer->fChannels[i].soundChannel) {
                OSErr error = Immediate(sc, resumeCmd);
                if (error != noErr) return error;
            }
            mixer->fPaused[i] = 0;
        }
    }
    return noErr;
}
