#include "Platform/SystemFailure.h"

extern "C" {
#include <libavutil/error.h>
}

#include <cerrno>

namespace SystemFailures {

SystemFailure ofErrno(int code)
{
    switch (code) {
    case ENOSPC:
    case EDQUOT:
        return SystemFailure::diskFull;
    case EACCES:
    case EPERM:
        return SystemFailure::noPermission;
    case EROFS:
        return SystemFailure::readOnly;
    case ENOENT:
    case ENOTDIR:
        return SystemFailure::missing;
    case EISDIR:
    case ENXIO:
    case ENODEV:
    case ESPIPE:
        return SystemFailure::notRegularFile;
    case EFBIG:
    case ENAMETOOLONG:
    case EOVERFLOW:
        return SystemFailure::tooLarge;
    case ENOMEM:
        return SystemFailure::outOfMemory;
    case EIO:
    case ESTALE:
    case ENOTCONN:
    case EHOSTDOWN:
        return SystemFailure::deviceGone;
    case EMFILE:
    case ENFILE:
    case EAGAIN:
    case EBUSY:
    case ETXTBSY:
        return SystemFailure::busy;
    case EILSEQ:
        return SystemFailure::damaged;
    default:
        return SystemFailure::other;
    }
}

SystemFailure ofLibav(int code)
{
    switch (code) {
    case AVERROR_INVALIDDATA:
    case AVERROR_EOF:
        return SystemFailure::damaged;
    case AVERROR_DECODER_NOT_FOUND:
    case AVERROR_DEMUXER_NOT_FOUND:
    case AVERROR_ENCODER_NOT_FOUND:
    case AVERROR_MUXER_NOT_FOUND:
    case AVERROR_STREAM_NOT_FOUND:
    case AVERROR_PROTOCOL_NOT_FOUND:
    case AVERROR_OPTION_NOT_FOUND:
    case AVERROR_PATCHWELCOME:
        return SystemFailure::unsupported;
    default:
        break;
    }
    // libav's other errors are negated errno numbers.
    return code < 0 ? ofErrno(-code) : SystemFailure::other;
}

} // namespace SystemFailures
