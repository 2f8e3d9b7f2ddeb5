#include "Documents/HeifImageReader.h"

#include <QuorlinPlatform/Platform/RegularFileDescriptor.h>

#include <libheif/heif.h>

#include <memory>

namespace {
struct ContextFreer {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleFreer {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageFreer {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
} // namespace

QImage HeifImageReader::read(const QString& path, int maxSide)
{
    std::unique_ptr<heif_context, ContextFreer> context(heif_context_alloc());
    if (!context)
        return {};
    // libheif opens the checked descriptor by its /proc name.
    const RegularFileDescriptor file = RegularFileDescriptor::open(path);
    if (!file.isOpen())
        return {};
    if (heif_context_read_from_file(context.get(), file.procPath().constData(), nullptr).code != heif_error_Ok)
        return {};
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return {};
    std::unique_ptr<heif_image_handle, HandleFreer> handle(rawHandle);
    const int width = heif_image_handle_get_width(handle.get());
    const int height = heif_image_handle_get_height(handle.get());
    if (width < 1 || height < 1 || width > maxSide || height > maxSide)
        return {};
    heif_image* rawImage = nullptr;
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code
        != heif_error_Ok)
        return {};
    std::unique_ptr<heif_image, ImageFreer> image(rawImage);
    int stride = 0;
    const uint8_t* pixels = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int decodedWidth = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int decodedHeight = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!pixels || decodedWidth < 1 || decodedHeight < 1 || decodedWidth > maxSide || decodedHeight > maxSide)
        return {};
    // Copy out: the decoder's buffer goes with its image.
    return QImage(pixels, decodedWidth, decodedHeight, stride, QImage::Format_RGBA8888).copy();
}
