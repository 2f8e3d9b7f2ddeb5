#pragma once

#include <TestEnvironment.h>

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>

// Shows a picture in a window of another process (the fixture program) at a given place on the X
// screen: frameless and unmanaged, or an ordinary managed window. The window goes away with the
// object.
class ForeignPictureWindow {
public:
    enum class Kind { unmanaged, managed };

    ForeignPictureWindow(const QPoint& position, const QImage& picture, Kind kind = Kind::unmanaged,
        const QString& title = QString(), int scrollingHeight = 0)
        : rect_(position, picture.size())
    {
        if (!folder_.isValid())
            return;
        const QString path = folder_.filePath(QStringLiteral("picture.png"));
        if (!picture.save(path))
            return;
        QStringList arguments { QString::number(position.x()), QString::number(position.y()), path };
        if (kind == Kind::managed) {
            arguments.append(QStringLiteral("managed"));
            if (!title.isEmpty() || scrollingHeight > 0)
                arguments.append(title.isEmpty() ? QStringLiteral("Fixture Picture") : title);
            // A window this high that scrolls the picture with the wheel.
            if (scrollingHeight > 0)
                arguments.append(QString::number(scrollingHeight));
        }
        process_.start(QStringLiteral(QUORLIN_FIXTURE_WINDOW), arguments);
        if (!process_.waitForStarted(QuorlinTest::loadedMachineCeilingMs))
            return;
        while (process_.waitForReadyRead(QuorlinTest::loadedMachineCeilingMs)) {
            if (process_.readAllStandardOutput().contains("ready")) {
                ready_ = true;
                break;
            }
        }
    }
    ~ForeignPictureWindow()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(QuorlinTest::loadedMachineCeilingMs))
            process_.kill();
        process_.waitForFinished(QuorlinTest::loadedMachineCeilingMs);
    }

    bool isReady() const { return ready_; }
    QRect rect() const { return rect_; }
    qint64 processId() const { return process_.processId(); }

private:
    QTemporaryDir folder_;
    QProcess process_;
    QRect rect_;
    bool ready_ = false;
};
