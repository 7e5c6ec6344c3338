// SPDX-License-Identifier: BSD-2-Clause
// libavcodec's float decoders (mp1float, mp2float, mp3float, by the layer of
// the first frame) through its public interface: the file is handed to the
// MPEG audio parser in 32768-byte pieces, each parsed frame is sent as a
// packet and each decoded frame, planar float, is converted to interleaved
// 16-bit (or, for comparison, left as it is).
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <vector>

#include "bench/decoder.h"
#include "tools/host/pcm_hash.h"
#include "bench/s16_output.h"

namespace {

constexpr size_t kPieceSize = 32768;

const char* CodecName(int layer) {
    return layer == 1 ? "mp1float" : layer == 2 ? "mp2float" : "mp3float";
}

// The state of one decode, from open to close.
struct AvcodecStream {
    AVCodecContext* context = nullptr;
    AVCodecParserContext* parser = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    std::vector<int16_t> pcm = std::vector<int16_t>(2 * 4608);
    DecodeOutcome outcome;
    zavhost::PcmHash hash;
    bool hashPcm = false;

    ~AvcodecStream() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        if (parser) av_parser_close(parser);
        avcodec_free_context(&context);
    }
    bool Open(const AVCodec* codec) {
        context = avcodec_alloc_context3(codec);
        if (!context) return false;
        context->thread_count = 1;
        if (avcodec_open2(context, codec, nullptr) < 0) return false;
        parser = av_parser_init(codec->id);
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        return parser && packet && frame;
    }
};

class AvcodecDecoder : public Decoder {
  public:
    explicit AvcodecDecoder(bool toS16) : toS16_(toS16) { av_log_set_level(AV_LOG_QUIET); }

    DecodeOutcome Decode(const BenchFile& file, bool hashPcm) override {
        const AVCodec* codec = avcodec_find_decoder_by_name(CodecName(FirstFrameLayer(file)));
        AvcodecStream stream;
        if (!codec || !stream.Open(codec)) return stream.outcome;
        stream.hashPcm = hashPcm && toS16_;
        size_t at = 0;
        for (;;) { // a last empty piece flushes the parser
            const size_t n = std::min(kPieceSize, file.size - at);
            const uint8_t* piece = file.data() + at;
            int left = int(n);
            do {
                uint8_t* frameBytes;
                int frameSize;
                const int used =
                    av_parser_parse2(stream.parser, stream.context, &frameBytes, &frameSize, piece,
                                     left, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
                piece += used;
                left -= used;
                if (frameSize > 0) {
                    stream.packet->data = frameBytes;
                    stream.packet->size = frameSize;
                    SendAndReceive(&stream, stream.packet);
                }
            } while (left > 0);
            if (n == 0) break;
            at += n;
        }
        SendAndReceive(&stream, nullptr); // drain
        stream.outcome.ok = true;
        stream.outcome.pcmHash = stream.hashPcm ? stream.hash.Value() : 0;
        return stream.outcome;
    }

  private:
    void SendAndReceive(AvcodecStream* stream, const AVPacket* packet) const {
        if (avcodec_send_packet(stream->context, packet) < 0) return; // a damaged frame
        AVFrame* frame = stream->frame;
        while (avcodec_receive_frame(stream->context, frame) == 0) {
            const int channels = frame->ch_layout.nb_channels;
            stream->outcome.samplesPerChannel += frame->nb_samples;
            stream->outcome.sampleRate = frame->sample_rate;
            if (!toS16_) continue;
            const size_t count = size_t(frame->nb_samples) * size_t(channels);
            if (stream->pcm.size() < count) stream->pcm.resize(count); // never for MPEG audio
            PlanarFloatToS16(reinterpret_cast<const float* const*>(frame->extended_data), channels,
                             frame->nb_samples, stream->pcm.data());
            if (stream->hashPcm) stream->hash.AddSamples(stream->pcm.data(), count);
        }
    }

    const bool toS16_;
};

} // namespace

std::unique_ptr<Decoder> MakeAvcodecDecoder(bool toS16, std::string*) {
    return std::make_unique<AvcodecDecoder>(toS16);
}
