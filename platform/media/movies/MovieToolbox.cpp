/*
 * Plays movies with FFmpeg: it demuxes and decodes a file or a block of memory, scales pictures
 * into a buffer the caller supplies and queues resampled sound on a Sound Manager channel.
 * EnterMovies must come before a movie is opened, and MoviesTask has to be called repeatedly,
 * because decoding, drawing and end detection happen inside it. Event time drives the movie clock;
 * pictures are shown when due, while sound is decoded ahead of it. Rewind moves a movie by
 * resetting its queues, decoders and sound together. Movie handles are looked up in a list of live
 * movies before use.
 */
#include "platform/media/movies/MovieToolbox.h"

#include "host/events/EventLoop.h"
#include "host/sound/SoundManager.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace movies {

namespace {

constexpr size_t kIOBufferSize = 32 * 1024;
// Sound is decoded this far ahead of the movie time.
constexpr double kSoundLead = 1.0;
constexpr int kOutputRate = 44100;

// Nesting depth of EnterMovies calls. gStartCount counts only the steps from zero to one, so two
// nested calls raise it once.
int gEnterCount = 0;
UInt32 gStartCount = 0;
// Movies that opened successfully and are not yet disposed. The vector is never destroyed, so it
// stays valid during static destruction at exit.
std::vector<Movie>& LiveMovies()
{
    static std::vector<Movie>* movies = new std::vector<Movie>;
    return *movies;
}

double Now()
{
    return host::events::GetCurrentEventTime();
}

// Read cursor over bytes owned by the caller. position stays within 0 to size, so the subtraction
// in ReadMemory cannot wrap.
struct MemorySource {
    const UInt8* data = nullptr;
    size_t size = 0;
    size_t position = 0;
};

int ReadMemory(void* opaque, uint8_t* buffer, int size)
{
    auto* m = static_cast<MemorySource*>(opaque);
    if (size <= 0)
        return 0;
    const size_t left = m->size - m->position;
    if (left == 0)
        return AVERROR_EOF;
    const size_t n = std::min(left, size_t(size));
    std::memcpy(buffer, m->data + m->position, n);
    m->position += n;
    return int(n);
}

int64_t SeekMemory(void* opaque, int64_t offset, int whence)
{
    auto* m = static_cast<MemorySource*>(opaque);
    // A size query reports the length and leaves position alone. AVSEEK_FORCE is masked off below
    // because it only modifies the real whence value.
    if (whence & AVSEEK_SIZE)
        return int64_t(m->size);
    int64_t base = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
        base = 0;
        break;
    case SEEK_CUR:
        base = int64_t(m->position);
        break;
    case SEEK_END:
        base = int64_t(m->size);
        break;
    default:
        return -1;
    }
    // Bounding offset first keeps base + offset from overflowing. The sum still needs its own
    // check: with size 1000 and position 100, a SEEK_CUR of 950 passes here but gives 1050 and is
    // refused below. A target equal to size is allowed, and the next read reports the end.
    if (offset > int64_t(m->size) || offset < -base)
        return -1;
    const int64_t target = base + offset;
    if (target < 0 || target > int64_t(m->size))
        return -1;
    m->position = size_t(target);
    return target;
}

// A demuxer whose MIME types list the hint.
const AVInputFormat* FormatForMime(const char* hint)
{
    if (!hint || !*hint)
        return nullptr;
    std::string wanted(hint);
    std::transform(wanted.begin(), wanted.end(), wanted.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    void* it = nullptr;
    while (const AVInputFormat* f = av_demuxer_iterate(&it)) {
        if (!f->mime_type)
            continue;
        std::string list(f->mime_type);
        size_t start = 0;
        // An entry must equal the hint in full, so audio/aac does not match audio/aacp. After the
        // last entry start becomes size + 1, which ends the loop.
        while (start <= list.size()) {
            size_t end = list.find(',', start);
            if (end == std::string::npos)
                end = list.size();
            if (list.compare(start, end - start, wanted) == 0)
                return f;
            start = end + 1;
        }
    }
    return nullptr;
}

// Mac language codes to the ISO 639-2 codes files name their tracks by.
bool LanguageMatches(SInt32 language, const char* tag)
{
    // Indexed by the language code, with two accepted spellings in each row: code 1 matches fra or
    // fre, in upper or lower case.
    static const char* const kCodes[][2] = {
        {"eng", "en"}, {"fra", "fre"}, {"deu", "ger"}, {"ita", "it"}, {"nld", "dut"}, {"swe", "sv"},
        {"spa", "es"}, {"dan", "da"},  {"por", "pt"},  {"nor", "no"}, {"heb", "he"},  {"jpn", "ja"},
    };
    if (!tag || language < 0 || language >= SInt32(std::size(kCodes)))
        return false;
    return strcasecmp(tag, kCodes[language][0]) == 0 || strcasecmp(tag, kCodes[language][1]) == 0;
}

// One decoded chunk of sound. The queued command points at header, and header points into samples,
// so the block must stay alive and in place until its callback has been counted or the channel is
// disposed.
struct SoundBlock {
    std::vector<int16_t> samples;  // interleaved stereo
    ExtSoundHeader header{};
};

void SoundBlockDone(SndChannelPtr, SndCommand* command);

} // namespace

// All state of one movie; a Movie handle points to it. Destroy frees what it owns, but the source
// bytes and the pixel buffer belong to the caller.
struct MovieRecord {
    // Source.
    MemorySource memory;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    bool opened = false;

    // Streams and decoders.
    int videoStream = -1;
    int audioStream = -1;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    std::deque<AVPacket*> videoPackets;
    std::deque<AVPacket*> audioPackets;
    // Set when reading stops. Packets may still wait in the queues and frames in the decoders,
    // which is why each stream has an ended flag of its own.
    bool demuxEnded = false;
    bool videoEnded = true;
    bool audioEnded = true;
    AVFrame* pending = nullptr;  // decoded, not yet due
    double pendingTime = 0;
    // End of the latest video frame taken for display. It serves as the time of a frame without a
    // timestamp and helps decide when the movie is over.
    double lastVideoEnd = 0;
    double soundDecodedUntil = 0;

    // Time.
    TimeScale timeScale = 600;
    double duration = 0;
    double position = 0;       // seconds while stopped
    double clockBase = 0;      // event time that matches position while playing
    bool playing = false;
    bool done = false;

    // Video output.
    int width = 0;
    int height = 0;
    void* pixels = nullptr;
    int rowBytes = 0;
    PixelFormat pixelFormat = PixelFormat::kBGRA;
    SwsContext* scaler = nullptr;
    // The scaled picture in padded rows of its own (ShowFrame).
    std::vector<uint8_t> scaled;
    MovieDrawingCompleteProc drawingComplete = nullptr;
    intptr_t drawingRefCon = 0;
    MovieEndProc endProc = nullptr;
    void* endRefCon = nullptr;

    // Sound output.
    SwrContext* resampler = nullptr;
    SndChannelPtr channel = nullptr;
    std::deque<std::unique_ptr<SoundBlock>> blocks;
    // Raised by the sound callback; the difference from blocksFreed is the number of blocks at the
    // front of the queue that have finished playing.
    std::atomic<UInt32> blocksDone{0};
    UInt32 blocksFreed = 0;

    SInt64 videoFrameCount = -1;

    // The clock's time in the movie, not limited to its duration.
    double ClockTime() const { return std::max(0.0, playing ? position + (Now() - clockBase) : position); }
    // A duration of 0 means unknown and leaves the time unlimited.
    double CurrentTime() const
    {
        const double t = ClockTime();
        return duration > 0 ? std::min(t, duration) : t;
    }
};

namespace {

// Queued right behind each buffer. It only counts, and FreePlayedBlocks frees the block later; the
// release order pairs with the acquire load there.
void SoundBlockDone(SndChannelPtr, SndCommand* command)
{
    auto* movie = reinterpret_cast<MovieRecord*>(command->param2);
    movie->blocksDone.fetch_add(1, std::memory_order_release);
}

void ClearPackets(std::deque<AVPacket*>& packets)
{
    for (AVPacket* p : packets)
        av_packet_free(&p);
    packets.clear();
}

// Reads one packet into the queue of its stream; false at the end.
bool DemuxOne(MovieRecord& m)
{
    if (m.demuxEnded)
        return false;
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return false;
    for (;;) {
        const int r = av_read_frame(m.format, packet);
        // A read error is treated like the end of the data, so a damaged movie plays what could be
        // read and then finishes.
        if (r < 0) {
            av_packet_free(&packet);
            m.demuxEnded = true;
            return false;
        }
        // Ownership of the packet passes to the queue. Packets of the other selected stream are
        // kept too, so asking for video loses no sound.
        if (packet->stream_index == m.videoStream && m.video) {
            m.videoPackets.push_back(packet);
            return true;
        }
        if (packet->stream_index == m.audioStream && m.audio) {
            m.audioPackets.push_back(packet);
            return true;
        }
        av_packet_unref(packet);
    }
}

// The next decoded frame of a stream; null at its end.
AVFrame* DecodeNext(MovieRecord& m, AVCodecContext* codec, std::deque<AVPacket*>& packets, bool& ended)
{
    if (ended || !codec)
        return nullptr;
    AVFrame* frame = av_frame_alloc();
    if (!frame)
        return nullptr;
    for (;;) {
        // Output is taken before input is sent. EAGAIN means that the decoder needs another
        // packet; its end or another error ends the stream until Rewind clears the flag.
        const int r = avcodec_receive_frame(codec, frame);
        if (r == 0)
            return frame;
        if (r != AVERROR(EAGAIN)) {
            ended = true;
            av_frame_free(&frame);
            return nullptr;
        }
        while (packets.empty() && DemuxOne(m)) {
        }
        if (packets.empty()) {
            // The null packet starts draining, so frames the decoder still holds come out before
            // it reports its end.
            avcodec_send_packet(codec, nullptr);  // drain
            continue;
        }
        AVPacket* packet = packets.front();
        packets.pop_front();
        const int s = avcodec_send_packet(codec, packet);
        av_packet_free(&packet);
        // A corrupt packet is skipped, and decoding goes on with the next one.
        if (s < 0 && s != AVERROR(EAGAIN) && s != AVERROR_INVALIDDATA) {
            ended = true;
            av_frame_free(&frame);
            return nullptr;
        }
    }
}

// Seconds from the stream's own start: a timestamp of 180000 with a start of 90000 and a time base
// of 1/90000 gives 1.0. Returns -1 without a timestamp, and callers treat any negative time as
// unknown.
double FrameTime(const MovieRecord& m, int stream, const AVFrame* frame)
{
    int64_t pts = frame->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE)
        pts = frame->pts;
    if (pts == AV_NOPTS_VALUE)
        return -1;
    const AVStream* s = m.format->streams[stream];
    double t = double(pts) * av_q2d(s->time_base);
    if (s->start_time != AV_NOPTS_VALUE)
        t -= double(s->start_time) * av_q2d(s->time_base);
    return t;
}

// Without a pixel buffer the frame is dropped and the drawing procedure is not called.
void ShowFrame(MovieRecord& m, const AVFrame* frame)
{
    if (!m.pixels || m.width <= 0 || m.height <= 0)
        return;
    if (frame->width <= 0 || frame->height <= 0 || frame->width > kMaxFrameSide || frame->height > kMaxFrameSide)
        return;
    const AVPixelFormat target = m.pixelFormat == PixelFormat::kYCbCr422 ? AV_PIX_FMT_UYVY422 : AV_PIX_FMT_BGRA;
    m.scaler = sws_getCachedContext(m.scaler, frame->width, frame->height, AVPixelFormat(frame->format), m.width,
                                    m.height, target, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m.scaler)
        return;
    // The scaler's vector code stores whole blocks, past a row's last pixel
    // and past the end of the last row: it scales into aligned, padded rows
    // of our own, and only each row's pixels reach the caller's buffer.
    const int pixelBytes = target == AV_PIX_FMT_UYVY422 ? 2 : 4;
    const size_t rowPixelsBytes = size_t(m.width) * size_t(pixelBytes);
    // Rounds up to a multiple of 64: 100 BGRA pixels take 400 bytes and get a stride of 448. Of
    // the 128 extra bytes, up to 63 go to aligning the start, and the rest is room behind the last
    // row.
    const size_t stride = (rowPixelsBytes + 63) & ~size_t(63);
    m.scaled.resize(stride * size_t(m.height) + 128);
    auto* aligned = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(m.scaled.data()) + 63) & ~uintptr_t(63));
    uint8_t* planes[4] = {aligned, nullptr, nullptr, nullptr};
    int strides[4] = {int(stride), 0, 0, 0};
    sws_scale(m.scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    const size_t copied = std::min(rowPixelsBytes, size_t(std::max(m.rowBytes, 0)));
    for (int y = 0; y < m.height; ++y)
        std::memcpy(static_cast<uint8_t*>(m.pixels) + size_t(y) * size_t(m.rowBytes), aligned + size_t(y) * stride,
                    copied);
    // The procedure runs in the middle of MoviesTask, which goes on using the movie, so it must
    // not dispose it.
    if (m.drawingComplete)
        m.drawingComplete(&m, m.drawingRefCon);
}

void FreePlayedBlocks(MovieRecord& m)
{
    const UInt32 done = m.blocksDone.load(std::memory_order_acquire);
    while (m.blocksFreed < done && !m.blocks.empty()) {
        m.blocks.pop_front();
        ++m.blocksFreed;
    }
}

// The channel goes first, since its queued commands point into the blocks. The counters restart
// together with the empty queue; a stale count would free blocks that are yet to be played.
void CloseChannel(MovieRecord& m)
{
    if (m.channel) {
        SndDisposeChannel(m.channel, true);
        m.channel = nullptr;
    }
    m.blocks.clear();
    m.blocksDone.store(0);
    m.blocksFreed = 0;
}

// An open channel is kept, so StartMovie can resume the one StopMovie paused.
bool OpenChannel(MovieRecord& m)
{
    if (m.channel)
        return true;
    return SndNewChannel(&m.channel, sampledSynth, initStereo, SoundBlockDone) == noErr;
}

void QueueSound(MovieRecord& m, const AVFrame* frame)
{
    // Built on the first frame after opening or rewinding, from the current decoder, so a change
    // of audio track gets a matching resampler.
    if (!m.resampler) {
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (swr_alloc_set_opts2(&m.resampler, &stereo, AV_SAMPLE_FMT_S16, kOutputRate, &m.audio->ch_layout,
                                m.audio->sample_fmt, m.audio->sample_rate, 0, nullptr) < 0 ||
            swr_init(m.resampler) < 0) {
            swr_free(&m.resampler);
            return;
        }
    }
    if (frame->nb_samples <= 0 || m.audio->sample_rate <= 0)
        return;
    // Room for what the resampler still holds plus this frame, at the output rate and rounded up:
    // 1024 samples at 48000 Hz with nothing held need 941. More than ten seconds of output is
    // refused.
    const int capacity = int(av_rescale_rnd(swr_get_delay(m.resampler, m.audio->sample_rate) + frame->nb_samples,
                                            kOutputRate, m.audio->sample_rate, AV_ROUND_UP));
    if (capacity <= 0 || capacity > kOutputRate * 10)
        return;
    auto block = std::make_unique<SoundBlock>();
    block->samples.resize(size_t(capacity) * 2);
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(block->samples.data())};
    const int n = swr_convert(m.resampler, out, capacity, const_cast<const uint8_t**>(frame->extended_data),
                              frame->nb_samples);
    // Without a channel the sound is dropped, but TaskSound still advances its decoded time, so
    // the movie runs on silently to its end.
    if (n <= 0 || !m.channel)
        return;
    block->samples.resize(size_t(n) * 2);
    // Taken after the final resize. The move into the queue below transfers the pointer and not
    // the block, so this address and that of the header stay valid.
    block->header.samplePtr = reinterpret_cast<const UInt8*>(block->samples.data());
    block->header.numChannels = 2;
    // Fixed point with 16 fraction bits. The cast comes before the shift because the result does
    // not fit a signed 32-bit int.
    block->header.sampleRate = UInt32(kOutputRate) << 16;
    block->header.encode = extSH;
    block->header.baseFrequency = 60;
    block->header.numFrames = UInt32(n);
    block->header.sampleSize = 16;
    const SndCommand play{bufferCmd, 0, reinterpret_cast<intptr_t>(&block->header)};
    const SndCommand done{callBackCmd, 0, reinterpret_cast<intptr_t>(&m)};
    m.blocks.push_back(std::move(block));
    SndDoCommand(m.channel, &play, true);
    SndDoCommand(m.channel, &done, true);
}

// Frees finished blocks, then decodes until sound reaches kSoundLead past now: at time 3.0 it
// stops once sound up to 4.0 is decoded.
void TaskSound(MovieRecord& m, double now)
{
    if (!m.audio || m.audioEnded)
        return;
    FreePlayedBlocks(m);
    while (!m.audioEnded && m.soundDecodedUntil < now + kSoundLead) {
        AVFrame* frame = DecodeNext(m, m.audio, m.audioPackets, m.audioEnded);
        if (!frame)
            break;
        const double t = FrameTime(m, m.audioStream, frame);
        const double length = m.audio->sample_rate > 0 ? double(frame->nb_samples) / m.audio->sample_rate : 0;
        // At now = 10, a frame of 0.02 seconds starting at 9.90 is dropped and one starting at
        // 9.94 is queued.
        if (t < 0 || t + length > now - 0.05)  // sound from before a seek target is skipped
            QueueSound(m, frame);
        m.soundDecodedUntil = (t >= 0 ? t : m.soundDecodedUntil) + length;
        av_frame_free(&frame);
    }
}

// Shows at most one frame per call, the latest one due, by decoding one frame ahead. With frames
// at 1.00, 1.04 and 1.08 and now = 1.05, the first is dropped, the second shown and the third kept
// pending.
void TaskVideo(MovieRecord& m, double now)
{
    if (!m.video)
        return;
    for (;;) {
        if (!m.pending) {
            m.pending = DecodeNext(m, m.video, m.videoPackets, m.videoEnded);
            if (!m.pending)
                return;
            m.pendingTime = FrameTime(m, m.videoStream, m.pending);
            if (m.pendingTime < 0)
                m.pendingTime = m.lastVideoEnd;
        }
        if (m.pendingTime > now)
            return;
        // Frames already late by the next one are skipped without converting.
        double frameLength = m.pending->pkt_duration > 0
                                 ? double(m.pending->pkt_duration) * av_q2d(m.format->streams[m.videoStream]->time_base)
                                 : 0;
        m.lastVideoEnd = std::max(m.lastVideoEnd, m.pendingTime + frameLength);
        AVFrame* shown = m.pending;
        m.pending = nullptr;
        // When no frame follows, the current one is shown however late it is.
        AVFrame* next = DecodeNext(m, m.video, m.videoPackets, m.videoEnded);
        if (next) {
            m.pending = next;
            m.pendingTime = FrameTime(m, m.videoStream, next);
            if (m.pendingTime < 0)
                m.pendingTime = m.lastVideoEnd;
            if (m.pendingTime <= now) {
                av_frame_free(&shown);
                continue;
            }
        }
        ShowFrame(m, shown);
        av_frame_free(&shown);
        return;
    }
}

// Moves to target seconds and discards everything read, decoded or queued for the old place. It
// clears done, so a finished movie can be started again.
void Rewind(MovieRecord& m, double target)
{
    if (m.pending)
        av_frame_free(&m.pending);
    ClearPackets(m.videoPackets);
    ClearPackets(m.audioPackets);
    CloseChannel(m);
    const int64_t ts = int64_t(target * AV_TIME_BASE) + (m.format->start_time != AV_NOPTS_VALUE ? m.format->start_time : 0);
    // Asks for a seek point at or before the target. Frames in between are decoded and then
    // dropped by the lateness tests in TaskVideo and TaskSound.
    av_seek_frame(m.format, -1, ts, AVSEEK_FLAG_BACKWARD);
    // A decoder holds frames from the old place, and one that was drained takes packets again only
    // after a flush.
    if (m.video)
        avcodec_flush_buffers(m.video);
    if (m.audio)
        avcodec_flush_buffers(m.audio);
    if (m.resampler)
        swr_free(&m.resampler);
    m.demuxEnded = false;
    m.videoEnded = m.video == nullptr;
    m.audioEnded = m.audio == nullptr;
    m.lastVideoEnd = 0;
    m.soundDecodedUntil = target;
    m.position = target;
    m.done = false;
    if (m.playing) {
        // Restarting the clock after the seek keeps the time spent on it out of the movie time.
        m.clockBase = Now();
        if (m.audio)
            OpenChannel(m);
    }
}

// Returns null for an absent stream, an unsupported codec or a failed open. The caller owns the
// result.
AVCodecContext* OpenDecoder(AVFormatContext* format, int stream)
{
    if (stream < 0)
        return nullptr;
    const AVCodecParameters* par = format->streams[stream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec)
        return nullptr;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    if (!ctx)
        return nullptr;
    if (avcodec_parameters_to_context(ctx, par) < 0 || avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        return nullptr;
    }
    return ctx;
}

// Also called for records that failed to open, so many members may still be null here.
void Destroy(MovieRecord* m)
{
    CloseChannel(*m);
    if (m->pending)
        av_frame_free(&m->pending);
    ClearPackets(m->videoPackets);
    ClearPackets(m->audioPackets);
    avcodec_free_context(&m->video);
    avcodec_free_context(&m->audio);
    sws_freeContext(m->scaler);
    swr_free(&m->resampler);
    // The format is closed before the I/O context it reads through. With custom I/O FFmpeg leaves
    // that context to us, and the buffer is freed through io->buffer because FFmpeg may have
    // replaced the first one.
    if (m->format && m->opened)
        avformat_close_input(&m->format);
    else if (m->format)
        avformat_free_context(m->format);
    if (m->io) {
        av_freep(&m->io->buffer);
        avio_context_free(&m->io);
    }
    delete m;
}

// Takes ownership of m: on failure it is destroyed, and the caller must not touch it again.
// outMovie is written only on success.
OSErr Open(MovieRecord* m, const char* url, const AVInputFormat* hint, Movie* outMovie)
{
    if (avformat_open_input(&m->format, url, hint, nullptr) < 0) {
        // A failed avformat_open_input has already freed the context.
        m->format = nullptr;
        Destroy(m);
        return noMovieFound;
    }
    m->opened = true;
    if (avformat_find_stream_info(m->format, nullptr) < 0) {
        Destroy(m);
        return noMovieFound;
    }
    m->videoStream = av_find_best_stream(m->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    m->audioStream = av_find_best_stream(m->format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (m->videoStream >= 0) {
        const AVCodecParameters* par = m->format->streams[m->videoStream]->codecpar;
        if (par->width <= 0 || par->height <= 0) {
            m->videoStream = -1;
        } else if (par->width > kMaxFrameSide || par->height > kMaxFrameSide) {
            Destroy(m);
            return movieTooLargeErr;
        }
    }
    m->video = OpenDecoder(m->format, m->videoStream);
    m->audio = OpenDecoder(m->format, m->audioStream);
    // A stream that cannot be decoded is treated as absent; the movie opens as long as one of the
    // two works.
    if (!m->video)
        m->videoStream = -1;
    if (!m->audio)
        m->audioStream = -1;
    if (!m->video && !m->audio) {
        Destroy(m);
        return noMovieFound;
    }
    if (m->video) {
        m->width = m->video->width;
        m->height = m->video->height;
    }
    const int timed = m->videoStream >= 0 ? m->videoStream : m->audioStream;
    const AVRational base = m->format->streams[timed]->time_base;
    // A time base of 1/90000 gives a scale of 90000, while 1001/30000 falls back to 1000.
    m->timeScale = base.num == 1 && base.den > 0 && base.den <= 1000000 ? base.den : 1000;
    if (m->format->duration != AV_NOPTS_VALUE && m->format->duration > 0)
        m->duration = double(m->format->duration) / AV_TIME_BASE;
    m->videoEnded = m->video == nullptr;
    m->audioEnded = m->audio == nullptr;
    LiveMovies().push_back(m);
    *outMovie = m;
    return noErr;
}

// Looks the pointer up without dereferencing it, so it can be asked about a handle that is null or
// already disposed.
bool Usable(Movie movie)
{
    auto& live = LiveMovies();
    return movie && std::find(live.begin(), live.end(), movie) != live.end();
}

} // namespace

OSErr EnterMovies()
{
    if (gEnterCount++ == 0) {
        av_log_set_level(AV_LOG_QUIET);
        ++gStartCount;
    }
    return noErr;
}

// Surplus calls are ignored, and movies still open are not disposed.
void ExitMovies()
{
    if (gEnterCount > 0)
        --gEnterCount;
}

bool AreMoviesEntered()
{
    return gEnterCount > 0;
}

UInt32 GetMoviesStartCount()
{
    return gStartCount;
}

OSErr NewMovieFromFile(const std::string& path, Movie* outMovie)
{
    if (!outMovie)
        return paramErr;
    *outMovie = nullptr;
    if (!AreMoviesEntered())
        return movieToolboxUninitialized;
    auto* m = new MovieRecord;
    return Open(m, path.c_str(), nullptr, outMovie);
}

// Reads data in place, so the bytes must stay valid until the movie is disposed. A hinted format
// is tried first on a second record; the first one stays unread for the attempt without a hint.
OSErr NewMovieFromMemory(const void* data, size_t size, const char* typeHint, Movie* outMovie)
{
    if (!outMovie)
        return paramErr;
    *outMovie = nullptr;
    if (!AreMoviesEntered())
        return movieToolboxUninitialized;
    if (!data || size == 0)
        return noMovieFound;
    auto* m = new MovieRecord;
    m->memory.data = static_cast<const UInt8*>(data);
    m->memory.size = size;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIOBufferSize));
    if (buffer)
        m->io = avio_alloc_context(buffer, int(kIOBufferSize), 0, &m->memory, ReadMemory, nullptr, SeekMemory);
    if (!m->io) {
        av_free(buffer);
        delete m;
        return memFullErr;
    }
    m->format = avformat_alloc_context();
    if (!m->format) {
        Destroy(m);
        return memFullErr;
    }
    m->format->pb = m->io;
    m->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    const AVInputFormat* hint = FormatForMime(typeHint);
    // A hint without a slash, such as mp3, is tried as an FFmpeg format name.
    if (!hint && typeHint && !std::strchr(typeHint, '/'))
        hint = av_find_input_format(typeHint);
    if (hint) {
        // Only a hint: data of another format is probed as well.
        auto* copy = new MovieRecord;
        copy->memory = m->memory;
        auto* again = static_cast<unsigned char*>(av_malloc(kIOBufferSize));
        if (again)
            copy->io = avio_alloc_context(again, int(kIOBufferSize), 0, &copy->memory, ReadMemory, nullptr, SeekMemory);
        copy->format = copy->io ? avformat_alloc_context() : nullptr;
        if (!copy->io)
            av_free(again);
        if (copy->format) {
            copy->format->pb = copy->io;
            copy->format->flags |= AVFMT_FLAG_CUSTOM_IO;
            // If this fails, Open has already destroyed copy, and control falls through to the
            // attempt with m.
            if (Open(copy, "", hint, outMovie) == noErr) {
                Destroy(m);
                return noErr;
            }
        } else {
            Destroy(copy);
        }
    }
    return Open(m, "", nullptr, outMovie);
}

void DisposeMovie(Movie movie)
{
    auto& live = LiveMovies();
    auto it = std::find(live.begin(), live.end(), movie);
    if (it == live.end())
        return;
    live.erase(it);
    Destroy(movie);
}

TimeScale GetMovieTimeScale(Movie movie)
{
    return Usable(movie) ? movie->timeScale : 0;
}

// In units of the time scale: 12.5 seconds at a scale of 600 is 7500. An unknown duration gives 0.
TimeValue GetMovieDuration(Movie movie)
{
    return Usable(movie) ? TimeValue(std::llround(movie->duration * movie->timeScale)) : 0;
}

TimeValue GetMovieTime(Movie movie)
{
    if (!Usable(movie))
        return 0;
    return TimeValue(std::llround(movie->CurrentTime() * movie->timeScale));
}

// Negative values go to the beginning, and values past a known duration go to the end.
void SetMovieTimeValue(Movie movie, TimeValue value)
{
    if (!Usable(movie))
        return;
    double target = value <= 0 ? 0.0 : double(value) / movie->timeScale;
    if (movie->duration > 0)
        target = std::min(target, movie->duration);
    Rewind(*movie, target);
}

void GoToBeginningOfMovie(Movie movie)
{
    SetMovieTimeValue(movie, 0);
}

void StartMovie(Movie movie)
{
    if (!Usable(movie) || movie->playing)
        return;
    if (movie->done)
        return;  // stays at its end until moved
    movie->playing = true;
    // The clock runs on from the stored position, so a stopped movie continues where it was. The
    // MoviesTask call below shows a due frame at once.
    movie->clockBase = Now();
    if (movie->audio && !movie->audioEnded && OpenChannel(*movie)) {
        const SndCommand resume{resumeCmd, 0, 0};
        SndDoImmediate(movie->channel, &resume);
    }
    MoviesTask(movie);
}

void StopMovie(Movie movie)
{
    if (!Usable(movie) || !movie->playing)
        return;
    // The time is read before playing is cleared; afterwards ClockTime would return the old
    // position.
    movie->position = movie->CurrentTime();
    movie->playing = false;
    if (movie->channel) {
        const SndCommand pause{pauseCmd, 0, 0};
        SndDoImmediate(movie->channel, &pause);
    }
}

bool IsMoviePlaying(Movie movie)
{
    return Usable(movie) && movie->playing;
}

// An unusable handle counts as done, so a loop waiting for the end can finish.
bool IsMovieDone(Movie movie)
{
    return !Usable(movie) || movie->done;
}

void GetMovieBox(Movie movie, Rect* box)
{
    if (!box)
        return;
    *box = Rect{0, 0, 0, 0};
    if (Usable(movie) && movie->video) {
        box->right = SInt16(movie->width);
        box->bottom = SInt16(movie->height);
    }
}

bool MovieHasVideo(Movie movie)
{
    return Usable(movie) && movie->video;
}

bool MovieHasSound(Movie movie)
{
    return Usable(movie) && movie->audio;
}

// Null until a movie with sound is started. Rewinding disposes the channel, so the pointer must
// not be kept across a move.
SndChannelPtr GetMovieSoundChannel(Movie movie)
{
    return Usable(movie) ? movie->channel : nullptr;
}

// Counts the video stream's packets without decoding them and caches the answer, so only the first
// call reads through the movie.
UInt32 CountMovieVideoFrames(Movie movie)
{
    if (!Usable(movie) || !movie->video)
        return 0;
    if (movie->videoFrameCount >= 0)
        return UInt32(movie->videoFrameCount);
    // Count on a pass of its own, then put the reading back where it was.
    const double here = movie->CurrentTime();
    ClearPackets(movie->videoPackets);
    ClearPackets(movie->audioPackets);
    av_seek_frame(movie->format, -1, movie->format->start_time != AV_NOPTS_VALUE ? movie->format->start_time : 0,
                  AVSEEK_FLAG_BACKWARD);
    SInt64 count = 0;
    AVPacket* packet = av_packet_alloc();
    while (packet && av_read_frame(movie->format, packet) >= 0) {
        if (packet->stream_index == movie->videoStream)
            ++count;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    movie->videoFrameCount = count;
    // Rewind clears done; restoring it keeps a finished movie finished after a mere count.
    const bool wasDone = movie->done;
    Rewind(*movie, here);
    movie->done = wasDone;
    return UInt32(count);
}

// Switches to the first other audio track whose language tag matches and whose decoder opens;
// otherwise the current track stays.
void SetMovieLanguage(Movie movie, SInt32 language)
{
    if (!Usable(movie))
        return;
    for (unsigned i = 0; i < movie->format->nb_streams; ++i) {
        const AVStream* s = movie->format->streams[i];
        if (s->codecpar->codec_type != AVMEDIA_TYPE_AUDIO || int(i) == movie->audioStream)
            continue;
        const AVDictionaryEntry* tag = av_dict_get(s->metadata, "language", nullptr, 0);
        if (!tag || !LanguageMatches(language, tag->value))
            continue;
        AVCodecContext* decoder = OpenDecoder(movie->format, int(i));
        if (!decoder)
            continue;
        avcodec_free_context(&movie->audio);
        movie->audio = decoder;
        movie->audioStream = int(i);
        // Drops the packets, queued sound and resampler of the old track and continues at the same
        // time.
        Rewind(*movie, movie->CurrentTime());
        return;
    }
}

// The buffer must stay valid until another is set or the movie is disposed. A BGRA movie 640
// pixels wide needs rowBytes of at least 2560.
void SetMovieVideoOutput(Movie movie, void* pixels, int rowBytes, PixelFormat format)
{
    if (!Usable(movie))
        return;
    const int bytesPerPixel = format == PixelFormat::kBGRA ? 4 : 2;
    if (pixels && rowBytes < movie->width * bytesPerPixel)
        pixels = nullptr;  // a buffer narrower than a row is not written
    movie->pixels = pixels;
    movie->rowBytes = rowBytes;
    movie->pixelFormat = format;
}

void SetMovieDrawingCompleteProc(Movie movie, MovieDrawingCompleteProc proc, intptr_t refCon)
{
    if (!Usable(movie))
        return;
    movie->drawingComplete = proc;
    movie->drawingRefCon = refCon;
}

void SetMovieEndProc(Movie movie, MovieEndProc proc, void* refCon)
{
    if (!Usable(movie))
        return;
    movie->endProc = proc;
    movie->endRefCon = refCon;
}

void MoviesTask(Movie movie)
{
    if (!movie) {
        // A movie's end procedure may dispose movies: walk a copy.
        const std::vector<Movie> all = LiveMovies();
        // Each movie is checked again, because an end procedure called earlier in this loop may
        // have disposed it.
        for (Movie m : all)
            if (Usable(m))
                MoviesTask(m);
        return;
    }
    if (!Usable(movie) || !movie->playing || movie->done)
        return;
    MovieRecord& m = *movie;
    // The unlimited clock can pass the duration. With a duration of 10 and a pending frame stamped
    // 10.02, a time of 10.0 is raised to 10.02 below, so that frame is still shown.
    double now = m.ClockTime();
    // Frames stamped past the stated duration are shown at its end.
    if (m.duration > 0 && now >= m.duration)
        now = std::max(now, m.pendingTime);
    TaskVideo(m, now);
    TaskSound(m, now);
    const double end = std::max(m.lastVideoEnd, m.soundDecodedUntil);
    // Decoding runs ahead of the clock, so ended streams alone do not finish the movie: the clock
    // must also reach the end of what was decoded, or the stated duration.
    const bool streamsEnded = m.videoEnded && !m.pending && m.audioEnded;
    if (streamsEnded && (now >= end || (m.duration > 0 && now >= m.duration))) {
        m.done = true;
        // Stored while playing is still true, since the clock is read only then.
        m.position = m.CurrentTime();
        m.playing = false;
        // This comes last because the procedure may dispose the movie, after which m must not be
        // used.
        if (m.endProc)
            m.endProc(movie, m.endRefCon);
    }
}

} // namespace movies
