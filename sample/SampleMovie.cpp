/*
 * Encodes a short run of solid colours and a sine tone into an MPEG-4 file held in memory.
 * SampleMovie_Bytes opens both encoders, attaches the memory output, then writes the header, the
 * pictures, the tone and the trailer in that order. Frames pass through Send, which hands the
 * encoder's packets to the muxer, and the muxer writes through MemoryOutput's callbacks. A failed
 * step clears ok, which skips the later steps but still reaches the common clean-up.
 */
#include "sample/SampleMovie.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sample {

namespace {

// Also the sound's time base, so a sound timestamp is simply a count of samples.
constexpr int kSampleRate = 22050;

// A seekable output in memory: the MPEG-4 muxer writes its index last and
// goes back to patch sizes, so a plain growing buffer would not do.
struct MemoryOutput {
    std::string bytes;
    // The next write's place, which lies before the end after the muxer has gone back to patch
    // something.
    size_t at = 0;

    // Overwrites at the current place and grows the buffer only past its end. With 100 bytes held
    // and at = 40, writing 20 keeps the length at 100, while writing 80 grows it to 120.
    static int Write(void* opaque, uint8_t* data, int size)
    {
        auto* out = static_cast<MemoryOutput*>(opaque);
        if (size <= 0)
            return 0;
        if (out->at + size_t(size) > out->bytes.size())
            out->bytes.resize(out->at + size_t(size));
        std::memcpy(out->bytes.data() + out->at, data, size_t(size));
        out->at += size_t(size);
        return size;
    }

    static int64_t Seek(void* opaque, int64_t offset, int whence)
    {
        auto* out = static_cast<MemoryOutput*>(opaque);
        // A question about the size, not a move: at stays where it is.
        if (whence & AVSEEK_SIZE)
            return int64_t(out->bytes.size());
        int64_t base = 0;
        switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = int64_t(out->at); break;
        case SEEK_END: base = int64_t(out->bytes.size()); break;
        default: return -1;
        }
        if (base + offset < 0)
            return -1;
        // A place past the end is accepted; the resize in the next Write fills the gap with zeros.
        out->at = size_t(base + offset);
        return int64_t(out->at);
    }
};

// Owns its codec context only. The stream belongs to the format context and goes with it.
struct Encoder {
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    ~Encoder() { avcodec_free_context(&codec); }
};

// Encodes one frame and writes the packets that come out; a null frame tells the encoder to give
// up what it still holds.
bool Send(AVFormatContext* out, Encoder& e, const AVFrame* frame)
{
    if (avcodec_send_frame(e.codec, frame) < 0)
        return false;
    AVPacket* packet = av_packet_alloc();
    bool ok = packet != nullptr;
    // One frame may yield no packet, one or several, so this reads until the encoder has none
    // ready.
    while (ok && avcodec_receive_packet(e.codec, packet) == 0) {
        // The encoder counts in its own time base, but the muxer may have chosen another for the
        // stream when the header was written.
        av_packet_rescale_ts(packet, e.codec->time_base, e.stream->time_base);
        packet->stream_index = e.stream->index;
        // The muxer takes over the packet's data and leaves the packet blank, so the same one
        // serves the next turn.
        ok = av_interleaved_write_frame(out, packet) >= 0;
    }
    av_packet_free(&packet);
    return ok;
}

// One solid picture in BT.601 limited range, as the player's converter reads it.
void Fill(AVFrame* frame, IntroColour c)
{
    // The first colour, 220 40 40, gives y = 96.6, u = 101.3 and v = 207.1, stored as 97, 101 and
    // 207.
    const double y = 16 + (65.481 * c.r + 128.553 * c.g + 24.966 * c.b) / 255;
    const double u = 128 + (-37.797 * c.r - 74.203 * c.g + 112.0 * c.b) / 255;
    const double v = 128 + (112.0 * c.r - 93.786 * c.g - 18.214 * c.b) / 255;
    // Rows are linesize bytes apart, which may be more than the width because of padding, so each
    // is filled on its own.
    for (int row = 0; row < frame->height; ++row)
        std::memset(frame->data[0] + row * frame->linesize[0], int(std::lround(y)), size_t(frame->width));
    // In 4:2:0 the two colour planes are half as wide and half as high: 32 by 24 for a 64 by 48
    // picture.
    for (int row = 0; row < frame->height / 2; ++row) {
        std::memset(frame->data[1] + row * frame->linesize[1], int(std::lround(u)), size_t(frame->width / 2));
        std::memset(frame->data[2] + row * frame->linesize[2], int(std::lround(v)), size_t(frame->width / 2));
    }
}

bool OpenVideo(AVFormatContext* out, Encoder& video, std::string* why)
{
    const AVCodec* c = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!c) {
        *why = "FFmpeg has no MPEG-4 video encoder";
        return false;
    }
    video.stream = avformat_new_stream(out, nullptr);
    video.codec = avcodec_alloc_context3(c);
    if (!video.stream || !video.codec) {
        *why = "no memory for the video stream";
        return false;
    }
    video.codec->width = kIntroWidth;
    video.codec->height = kIntroHeight;
    video.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    video.codec->time_base = AVRational{1, kIntroFramesPerSecond};
    video.codec->framerate = AVRational{kIntroFramesPerSecond, 1};
    // Every frame a key frame at a fine quantiser: the colours come out as put in.
    video.codec->gop_size = 1;
    // QSCALE makes the encoder obey global_quality instead of a bit rate. GLOBAL_HEADER puts the
    // decoder's setup in the codec's extradata, where the MPEG-4 file wants it, not in the
    // packets.
    video.codec->flags |= AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_BITEXACT | AV_CODEC_FLAG_GLOBAL_HEADER;
    // A quantiser of 2, scaled to the lambda units this field uses.
    video.codec->global_quality = FF_QP2LAMBDA * 2;
    video.codec->thread_count = 1;
    if (avcodec_open2(video.codec, c, nullptr) < 0) {
        *why = "the MPEG-4 video encoder refused its settings";
        return false;
    }
    // Has to follow the open call, which fills in the extradata copied here.
    avcodec_parameters_from_context(video.stream->codecpar, video.codec);
    video.stream->time_base = video.codec->time_base;
    return true;
}

bool OpenAudio(AVFormatContext* out, Encoder& audio, std::string* why)
{
    const AVCodec* c = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!c) {
        *why = "FFmpeg has no AAC encoder";
        return false;
    }
    audio.stream = avformat_new_stream(out, nullptr);
    audio.codec = avcodec_alloc_context3(c);
    if (!audio.stream || !audio.codec) {
        *why = "no memory for the sound stream";
        return false;
    }
    // Planar float, the format FFmpeg's own AAC encoder takes and WriteTone fills in.
    audio.codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    audio.codec->sample_rate = kSampleRate;
    audio.codec->bit_rate = 48000;
    const AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    av_channel_layout_copy(&audio.codec->ch_layout, &mono);
    audio.codec->time_base = AVRational{1, kSampleRate};
    audio.codec->flags |= AV_CODEC_FLAG_BITEXACT | AV_CODEC_FLAG_GLOBAL_HEADER;
    audio.codec->thread_count = 1;
    if (avcodec_open2(audio.codec, c, nullptr) < 0) {
        *why = "the AAC encoder refused its settings";
        return false;
    }
    avcodec_parameters_from_context(audio.stream->codecpar, audio.codec);
    audio.stream->time_base = audio.codec->time_base;
    return true;
}

bool WritePictures(AVFormatContext* out, Encoder& video)
{
    AVFrame* frame = av_frame_alloc();
    bool ok = frame != nullptr;
    if (ok) {
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = kIntroWidth;
        frame->height = kIntroHeight;
        // Uses the format and size just set to choose the planes, so those must come first.
        ok = av_frame_get_buffer(frame, 0) >= 0;
    }
    for (int i = 0; ok && i < kIntroFrames; ++i) {
        // The encoder may still hold a reference to the last picture's buffer; this gives the
        // frame its own before Fill overwrites it.
        ok = av_frame_make_writable(frame) >= 0;
        if (!ok)
            break;
        // Integer division holds each colour for five frames: 0 to 4 take the first, 20 to 24 the
        // fifth.
        Fill(frame, kIntroColours[i / kIntroStepFrames]);
        // Counted in frames of a tenth of a second, so frame 7 is shown at 0.7 s.
        frame->pts = i;
        ok = Send(out, video, frame);
    }
    av_frame_free(&frame);
    return ok && Send(out, video, nullptr);
}

bool WriteTone(AVFormatContext* out, Encoder& audio)
{
    // 25 * 22050 / 10 = 55125 samples, the same 2.5 s as the pictures. Multiplying first keeps the
    // integer division from losing anything.
    const int total = kIntroFrames * kSampleRate / kIntroFramesPerSecond;
    const int chunk = audio.codec->frame_size > 0 ? audio.codec->frame_size : 1024;
    AVFrame* frame = av_frame_alloc();
    bool ok = frame != nullptr;
    for (int start = 0; ok && start < total; start += chunk) {
        // Set again on each turn, because the unref at the loop's end resets every field.
        frame->format = AV_SAMPLE_FMT_FLTP;
        frame->sample_rate = kSampleRate;
        // The last chunk may be short: with chunks of 1024, 53 full ones leave 853 samples.
        frame->nb_samples = std::min(chunk, total - start);
        const AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        av_channel_layout_copy(&frame->ch_layout, &mono);
        ok = av_frame_get_buffer(frame, 0) >= 0;
        if (!ok)
            break;
        auto* samples = reinterpret_cast<float*>(frame->data[0]);
        // The phase comes from start + i, not i alone, so the wave runs on without a click between
        // chunks.
        for (int i = 0; i < frame->nb_samples; ++i)
            samples[i] = float(0.35 * std::sin(2 * M_PI * kIntroToneHz * (start + i) / kSampleRate));
        frame->pts = start;
        ok = Send(out, audio, frame);
        av_frame_unref(frame);
    }
    av_frame_free(&frame);
    return ok && Send(out, audio, nullptr);
}

} // namespace

bool SampleMovie_Bytes(std::string* bytes, std::string* error)
{
    // The encoders' closing statistics are no news to the writer's user.
    if (av_log_get_level() > AV_LOG_WARNING)
        av_log_set_level(AV_LOG_WARNING);
    std::string why;
    MemoryOutput memory;
    AVFormatContext* out = nullptr;
    AVIOContext* io = nullptr;
    bool ok = avformat_alloc_output_context2(&out, nullptr, "mp4", nullptr) >= 0 && out;
    if (!ok)
        why = "FFmpeg has no MPEG-4 muxer";
    Encoder video, audio;
    if (ok) {
        // The same bytes on every run: no library versions or times in the file.
        out->flags |= AVFMT_FLAG_BITEXACT;
        // Ten ticks a second, so each picture lasts exactly one tick.
        av_opt_set_int(out->priv_data, "video_track_timescale", kIntroFramesPerSecond, 0);
        // The video is opened first and so becomes stream 0. If it fails, the sound is not tried
        // and why keeps the video's reason.
        ok = OpenVideo(out, video, &why) && OpenAudio(out, audio, &why);
    }
    if (ok) {
        constexpr int kBlock = 4096;
        auto* block = static_cast<uint8_t*>(av_malloc(kBlock));
        io = block ? avio_alloc_context(block, kBlock, 1, &memory, nullptr, &MemoryOutput::Write, &MemoryOutput::Seek)
                   : nullptr;
        if (!io) {
            // No context took the block over, so it is freed here; av_free accepts null if the
            // block itself was refused.
            av_free(block);
            ok = false;
            why = "no memory for the output";
        } else {
            out->pb = io;
            out->flags |= AVFMT_FLAG_CUSTOM_IO;
        }
    }
    if (ok && avformat_write_header(out, nullptr) < 0) {
        ok = false;
        why = "the MPEG-4 muxer refused its streams";
    }
    if (ok) {
        // The muxer interleaves by timestamp, so all the pictures can be sent before any of the
        // tone.
        ok = WritePictures(out, video) && WriteTone(out, audio) && av_write_trailer(out) >= 0;
        if (!ok)
            why = "the movie could not be encoded";
    }
    if (io) {
        // Pushes out what is still buffered, so it must come before the bytes are moved out of
        // memory.
        avio_flush(io);
        // The buffer is freed through io, not through block, since the I/O layer may have replaced
        // it; freeing the context alone would leak it.
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
    avformat_free_context(out);
    if (!ok) {
        // On failure bytes is left as it was, and a null error is allowed.
        if (error)
            *error = why;
        return false;
    }
    *bytes = std::move(memory.bytes);
    return true;
}

void SampleMovie_MemoryFiles(std::vector<SampleFile>* files, std::string* error)
{
    std::string bytes, why;
    // Encodes into a local string, so a failure adds no entry to files.
    if (SampleMovie_Bytes(&bytes, &why))
        files->push_back({kIntroMoviePath, std::move(bytes)});
    else if (error)
        *error = "the intro movie: " + why;
}

} // namespace sample
