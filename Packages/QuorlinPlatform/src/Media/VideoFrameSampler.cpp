#include "Media/VideoFrameSampler.h"

#include "Media/LibavSupport.h"
#include "Media/MediaFileLength.h"

#include <QTransform>

#include <cmath>

namespace {

// A seek is cheaper than decoding on further than this.
constexpr double longestDecodeAhead = 2.0;
constexpr double frameTimeSlack = 1.0 / 1200;
constexpr int maximumFrameSide = 16384;

} // namespace

struct VideoFrameSampler::State {
    Libav::Input input;
    Libav::CodecContext decoder;
    Libav::Frame held;
    Libav::Frame decoded;
    Libav::Packet packet;
    Libav::Sws sws;
    int index = -1;
    int rotation = 0;
    double heldTime = -1;
    bool haveHeld = false;
    bool atEnd = false;
    double duration = 0;
    double frameRate = 0;

    double secondsOf(const AVFrame& frame) const
    {
        const AVStream* stream = input->streams[index];
        const int64_t stamp = frame.best_effort_timestamp != AV_NOPTS_VALUE ? frame.best_effort_timestamp : frame.pts;
        if (stamp == AV_NOPTS_VALUE)
            return heldTime + 1e-3;
        const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
        return double(stamp - start) * av_q2d(stream->time_base);
    }

    void seekBefore(double seconds)
    {
        const AVStream* stream = input->streams[index];
        const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
        const int64_t target = start + int64_t(std::floor(std::max(0.0, seconds) / av_q2d(stream->time_base)));
        if (av_seek_frame(input.get(), index, target, AVSEEK_FLAG_BACKWARD) < 0)
            av_seek_frame(input.get(), index, start, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(decoder.get());
        haveHeld = false;
        heldTime = -1;
        atEnd = false;
    }

    // Decodes the next frame into `decoded`; false at the end of the stream.
    bool decodeNext()
    {
        for (;;) {
            const int received = avcodec_receive_frame(decoder.get(), decoded.get());
            if (received == 0)
                return true;
            if (received == AVERROR_EOF)
                return false;
            if (received != AVERROR(EAGAIN))
                return false;
            const int read = av_read_frame(input.get(), packet.get());
            if (read < 0) {
                avcodec_send_packet(decoder.get(), nullptr);
                continue;
            }
            if (packet->stream_index == index)
                avcodec_send_packet(decoder.get(), packet.get());
            av_packet_unref(packet.get());
        }
    }
};

VideoFrameSampler::VideoFrameSampler()
    : state_(std::make_unique<State>())
{
}

VideoFrameSampler::~VideoFrameSampler() = default;

std::unique_ptr<VideoFrameSampler> VideoFrameSampler::open(const QString& path, Decoding decoding)
{
    std::unique_ptr<VideoFrameSampler> sampler(new VideoFrameSampler);
    State& s = *sampler->state_;
    QString error;
    s.input = Libav::openLocalInput(path, Libav::movieFormats, &error);
    if (!s.input)
        return nullptr;
    for (unsigned i = 0; i < s.input->nb_streams; ++i) {
        if (s.input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            s.index = int(i);
            break;
        }
    }
    if (s.index < 0)
        return nullptr;
    const AVStream* stream = s.input->streams[s.index];
    const int width = stream->codecpar->width;
    const int height = stream->codecpar->height;
    if (width <= 0 || height <= 0 || width > maximumFrameSide || height > maximumFrameSide)
        return nullptr;
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return nullptr;
    s.decoder.reset(avcodec_alloc_context3(codec));
    if (!s.decoder || avcodec_parameters_to_context(s.decoder.get(), stream->codecpar) < 0)
        return nullptr;
    s.decoder->pkt_timebase = stream->time_base;
    s.decoder->thread_count = decoding == Decoding::oneThread ? 1 : 0;
    if (avcodec_open2(s.decoder.get(), codec, nullptr) < 0)
        return nullptr;
    s.held.reset(av_frame_alloc());
    s.decoded.reset(av_frame_alloc());
    s.packet.reset(av_packet_alloc());
    if (!s.held || !s.decoded || !s.packet)
        return nullptr;
    s.rotation = Libav::uprightRotation(stream);
    // The file's own length; the header's figure only when that cannot be read.
    if (const std::optional<double> length = MediaFileLength::read(path))
        s.duration = *length;
    else if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        s.duration = double(stream->duration) * av_q2d(stream->time_base);
    else if (s.input->duration != AV_NOPTS_VALUE && s.input->duration > 0)
        s.duration = double(s.input->duration) / AV_TIME_BASE;
    for (const AVRational rate : { stream->avg_frame_rate, stream->r_frame_rate }) {
        if (rate.num > 0 && rate.den > 0) {
            s.frameRate = av_q2d(rate);
            break;
        }
    }
    return sampler;
}

QSize VideoFrameSampler::naturalSize() const
{
    const AVStream* stream = state_->input->streams[state_->index];
    return { stream->codecpar->width, stream->codecpar->height };
}

double VideoFrameSampler::duration() const
{
    return state_->duration;
}

double VideoFrameSampler::nominalFrameRate() const
{
    return state_->frameRate;
}

namespace {

std::optional<QImage> toImage(const AVFrame& frame, int rotation, const QSize& maximumSize, Libav::Sws& sws)
{
    const int w = frame.width;
    const int h = frame.height;
    const bool turned = rotation == 90 || rotation == 270;
    QSize upright = turned ? QSize(h, w) : QSize(w, h);
    if (!maximumSize.isEmpty() && (upright.width() > maximumSize.width() || upright.height() > maximumSize.height()))
        upright = upright.scaled(maximumSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const QSize stored = turned ? upright.transposed() : upright;
    sws.reset(sws_getCachedContext(sws.release(), w, h, AVPixelFormat(frame.format), stored.width(), stored.height(),
        AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    QImage picture(stored, QImage::Format_RGB32);
    uint8_t* planes[4] = { picture.bits(), nullptr, nullptr, nullptr };
    int strides[4] = { int(picture.bytesPerLine()), 0, 0, 0 };
    if (!sws || picture.isNull() || sws_scale(sws.get(), frame.data, frame.linesize, 0, h, planes, strides) <= 0)
        return std::nullopt;
    return rotation ? picture.transformed(QTransform().rotate(rotation)) : picture;
}

} // namespace

std::optional<QImage> VideoFrameSampler::frameAt(double seconds, const QSize& maximumSize)
{
    State& s = *state_;
    if (!std::isfinite(seconds) || seconds < 0)
        return std::nullopt;
    if (!s.haveHeld || seconds < s.heldTime - frameTimeSlack || seconds > s.heldTime + longestDecodeAhead)
        s.seekBefore(seconds);
    // `held` is the newest frame starting at or before the wanted time; decode on until the next
    // one starts later.
    while (!s.atEnd) {
        if (!s.decodeNext()) {
            s.atEnd = true;
            break;
        }
        const double t = s.secondsOf(*s.decoded);
        if (s.haveHeld && t > seconds + frameTimeSlack) {
            // The answer is the held frame; the later one is kept as the start of the next call.
            std::optional<QImage> image = toImage(*s.held, s.rotation, maximumSize, s.sws);
            std::swap(s.held, s.decoded);
            av_frame_unref(s.decoded.get());
            s.heldTime = t;
            return image;
        }
        std::swap(s.held, s.decoded);
        av_frame_unref(s.decoded.get());
        s.heldTime = t;
        s.haveHeld = true;
    }
    if (!s.haveHeld)
        return std::nullopt;
    // Past the last frame: the last frame stays on screen.
    return toImage(*s.held, s.rotation, maximumSize, s.sws);
}
