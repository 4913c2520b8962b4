/*
 * Builds the tests' media from a short description. WriteMovie sets up an FFmpeg muxer with one
 * encoder per wanted track, writes the header, passes the frames through Drain and closes with the
 * trailer. The tracks must exist before the header, and the encoders must be flushed before the
 * trailer. MakeToneWav needs no FFmpeg and lays out its bytes itself.
 */
#include "platform/media/movies/MovieFixtures_test.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <cstdio>
#include <cstring>

namespace movietest {

namespace {

// Owns the codec context, so each early return frees it; freeing a null context is harmless. The
// stream belongs to the format context and is not freed here.
struct Encoder {
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    ~Encoder() { avcodec_free_context(&codec); }
};

// Sends one frame and writes whatever packets are ready, which may be none or several. A null
// frame tells the encoder that the input is over and brings out what it still holds.
bool Drain(AVFormatContext* out, Encoder& e, AVFrame* frame)
{
    if (avcodec_send_frame(e.codec, frame) < 0)
        return false;
    AVPacket* packet = av_packet_alloc();
    while (avcodec_receive_packet(e.codec, packet) == 0) {
        // The muxer may choose another time base for the stream when the header is written. A time
        // of 60 in 1/600 s, for example, becomes 100 in 1/1000 s.
        av_packet_rescale_ts(packet, e.codec->time_base, e.stream->time_base);
        packet->stream_index = e.stream->index;
        av_interleaved_write_frame(out, packet);
    }
    av_packet_free(&packet);
    return true;
}

} // namespace

bool WriteMovie(const std::string& path, const MovieSpec& spec, std::string* error)
{
    AVFormatContext* out = nullptr;
    // Captures the context by reference, so it frees whatever has been allocated by the time it is
    // called, or nothing if the pointer is still null.
    auto fail = [&](const char* why) {
        if (error)
            *error = why;
        avformat_free_context(out);
        return false;
    };
    if (avformat_alloc_output_context2(&out, nullptr, spec.container.c_str(), path.c_str()) < 0 || !out)
        return fail("no muxer");
    // The movie muxers pick their own track time scale unless told.
    if (out->oformat->priv_class && (spec.container == "mov" || spec.container == "mp4"))
        av_opt_set_int(out->priv_data, "video_track_timescale", spec.timeBase, 0);
    Encoder video, audio;
    const bool hasVideo = spec.width > 0 && !spec.frames.empty();
    if (hasVideo) {
        const AVCodec* c = avcodec_find_encoder(spec.rawVideo ? AV_CODEC_ID_RAWVIDEO : AV_CODEC_ID_MPEG4);
        if (!c)
            return fail("no video encoder");
        video.stream = avformat_new_stream(out, nullptr);
        video.codec = avcodec_alloc_context3(c);
        video.codec->width = spec.width;
        video.codec->height = spec.height;
        video.codec->pix_fmt = AV_PIX_FMT_YUV420P;
        video.codec->time_base = AVRational{1, spec.timeBase};
        video.codec->framerate = AVRational{spec.timeBase, spec.frameTicks};
        // With a group size of 1 each frame is a key frame and can be decoded without its
        // neighbours.
        video.codec->gop_size = 1;
        // A fixed quantiser of 2 instead of a bit rate keeps the solid colours close to what was
        // asked.
        video.codec->flags |= AV_CODEC_FLAG_QSCALE;
        video.codec->global_quality = FF_QP2LAMBDA * 2;
        // Some containers keep the codec's headers in one place instead of in the packets. The
        // encoder has to know before it is opened.
        if (out->oformat->flags & AVFMT_GLOBALHEADER)
            video.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(video.codec, c, nullptr) < 0)
            return fail("video encoder refused");
        // Copied after opening, when the encoder has filled in its extra data.
        avcodec_parameters_from_context(video.stream->codecpar, video.codec);
        video.stream->time_base = video.codec->time_base;
    }
    if (spec.toneSeconds > 0) {
        const AVCodec* c = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
        audio.stream = avformat_new_stream(out, nullptr);
        audio.codec = avcodec_alloc_context3(c);
        audio.codec->sample_fmt = AV_SAMPLE_FMT_S16;
        audio.codec->sample_rate = spec.sampleRate;
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        av_channel_layout_copy(&audio.codec->ch_layout, &mono);
        audio.codec->time_base = AVRational{1, spec.sampleRate};
        if (avcodec_open2(audio.codec, c, nullptr) < 0)
            return fail("audio encoder refused");
        avcodec_parameters_from_context(audio.stream->codecpar, audio.codec);
        audio.stream->time_base = audio.codec->time_base;
        if (!spec.language.empty())
            av_dict_set(&audio.stream->metadata, "language", spec.language.c_str(), 0);
    }
    if (!(out->oformat->flags & AVFMT_NOFILE) && avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return fail("cannot write the file");
    if (avformat_write_header(out, nullptr) < 0) {
        // Freeing the format context does not close its file, so that is done before fail.
        avio_closep(&out->pb);
        return fail("header refused");
    }

    if (hasVideo) {
        AVFrame* frame = av_frame_alloc();
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = spec.width;
        frame->height = spec.height;
        av_frame_get_buffer(frame, 0);
        for (size_t i = 0; i < spec.frames.size(); ++i) {
            // The encoder may still hold a reference to the previous picture; in that case this
            // gives the frame a buffer of its own before it is painted over.
            av_frame_make_writable(frame);
            // Colour{0, 200, 0}, for example, becomes y 117, u 70 and v 54 after rounding.
            const Colour c = spec.frames[i];
            // BT.601 limited range, as the decoder's converter reads it.
            const double y = 16 + (65.481 * c.r + 128.553 * c.g + 24.966 * c.b) / 255;
            const double u = 128 + (-37.797 * c.r - 74.203 * c.g + 112.0 * c.b) / 255;
            const double v = 128 + (112.0 * c.r - 93.786 * c.g - 18.214 * c.b) / 255;
            for (int row = 0; row < spec.height; ++row)
                std::memset(frame->data[0] + row * frame->linesize[0], int(std::lround(y)), size_t(spec.width));
            // In 4:2:0 the two chroma planes have half the width and height. Rows are stepped by
            // linesize, which can be larger than the width.
            for (int row = 0; row < spec.height / 2; ++row) {
                std::memset(frame->data[1] + row * frame->linesize[1], int(std::lround(u)), size_t(spec.width / 2));
                std::memset(frame->data[2] + row * frame->linesize[2], int(std::lround(v)), size_t(spec.width / 2));
            }
            // Counted in ticks of the codec's time base: with the default 60 ticks a frame, frame
            // 3 is at 180, or 0.3 s.
            frame->pts = int64_t(i) * spec.frameTicks;
            Drain(out, video, frame);
        }
        Drain(out, video, nullptr);
        av_frame_free(&frame);
    }
    if (audio.codec) {
        // Half a second at 22050 Hz is 11025 samples: ten chunks of 1024 and a last one of 785.
        const int total = int(spec.toneSeconds * spec.sampleRate);
        const int chunk = 1024;
        AVFrame* frame = av_frame_alloc();
        for (int start = 0; start < total; start += chunk) {
            frame->format = AV_SAMPLE_FMT_S16;
            frame->sample_rate = spec.sampleRate;
            frame->nb_samples = std::min(chunk, total - start);
            AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
            av_channel_layout_copy(&frame->ch_layout, &mono);
            av_frame_get_buffer(frame, 0);
            auto* samples = reinterpret_cast<int16_t*>(frame->data[0]);
            // The phase runs on from start + i, so the tone has no click where two chunks meet.
            for (int i = 0; i < frame->nb_samples; ++i)
                samples[i] = int16_t(12000 * std::sin(2 * M_PI * spec.toneHz * (start + i) / spec.sampleRate));
            frame->pts = start;
            Drain(out, audio, frame);
            // Each chunk asks for a new buffer, so the old one has to be let go first. This also
            // resets the fields, which is why they are set inside the loop.
            av_frame_unref(frame);
        }
        Drain(out, audio, nullptr);
        av_frame_free(&frame);
    }
    av_write_trailer(out);
    if (!(out->oformat->flags & AVFMT_NOFILE))
        avio_closep(&out->pb);
    avformat_free_context(out);
    return true;
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return bytes;
}

// Three seconds at 22050 Hz are 66150 samples and 132300 data bytes, behind a 44-byte header.
std::vector<uint8_t> MakeToneWav(double seconds, double hz, int rate)
{
    const uint32_t frames = uint32_t(seconds * rate);
    const uint32_t dataSize = frames * 2;
    std::vector<uint8_t> w;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            w.push_back(uint8_t(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        w.push_back(uint8_t(v));
        w.push_back(uint8_t(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            w.push_back(uint8_t(t[i]));
    };
    tag("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data.
    put32(36 + dataSize);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    // Format 1 is uncompressed PCM; the second 1 is the channel count.
    put16(1);
    put16(1);
    put32(uint32_t(rate));
    put32(uint32_t(rate) * 2);
    put16(2);
    put16(16);
    tag("data");
    put32(dataSize);
    for (uint32_t i = 0; i < frames; ++i)
        put16(uint16_t(int16_t(12000 * std::sin(2 * M_PI * hz * i / rate))));
    return w;
}

} // namespace movietest
