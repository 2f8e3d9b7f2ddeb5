#include <QuorlinCaptureKit/Screenshot/ScreenImageSource.h>

namespace {

// Stands in until the display frame source is wired in.
class UnavailableScreenImageSource : public ScreenImageSource {
public:
    QImage grab(const QRect&, QString* error) override
    {
        if (error)
            *error = QStringLiteral("no screen capture source");
        return {};
    }
};

} // namespace

std::shared_ptr<ScreenImageSource> ScreenImageSource::standard()
{
    static const std::shared_ptr<ScreenImageSource> source = std::make_shared<UnavailableScreenImageSource>();
    return source;
}
