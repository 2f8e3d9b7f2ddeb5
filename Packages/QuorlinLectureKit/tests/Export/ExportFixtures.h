#pragma once

#include <QuorlinLectureKit/Export/SessionBookFilmExport.h>
#include <QuorlinLectureKit/Export/SessionVideoExportModelProviding.h>
#include <QuorlinLectureKit/Export/SessionVideoExporter.h>
#include <QuorlinLectureKit/Replay/SessionReplayModel.h>
#include <QuorlinPlatform/Media/MediaPlaybackEngine.h>

#include <QColor>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <optional>

namespace ExportFixtures {

// A session model with coloured pages: a page with a colour has a picture of that colour (after
// `pendingPolls` answers of "still drawing"), any other page has none.
class FakeExportModel : public SessionVideoExportModelProviding {
public:
    QList<SessionTimedEvent> events;
    double sessionDuration = 1.0;
    double offset = 0;
    std::optional<QUrl> audio;
    QHash<int, QColor> pageColours;
    // Answers of "still drawing" before a page's picture comes (a slow deck).
    int pendingPolls = 0;
    // Every answer of slideImage without a picture for a page that has one.
    int missesAnswered = 0;

    bool hasExportableEvents() const override { return !events.isEmpty(); }
    std::optional<QUrl> exportAudioURL() const override { return audio; }
    double duration() const override { return sessionDuration; }
    double audioStartOffset() const override { return offset; }
    SessionReplayDrawingSnapshot compose(double atTime) const override
    {
        return SessionReplayComposer::composeDrawings(events, atTime);
    }
    QRectF slideContentRect(int, const QRectF& in) const override { return in; }
    std::optional<QImage> slideImage(int forPage, const QSizeF& targetSize) override
    {
        if (!pageColours.contains(forPage))
            return std::nullopt;
        if (polls_.value(forPage) < pendingPolls) {
            ++missesAnswered;
            return std::nullopt;
        }
        QImage image(targetSize.toSize(), QImage::Format_RGB32);
        image.fill(pageColours.value(forPage));
        return image;
    }
    QList<SessionTimedEvent> exportEvents() const override { return events; }
    bool isSlideImagePending(int forPage) const override
    {
        if (!pageColours.contains(forPage) || polls_.value(forPage) >= pendingPolls)
            return false;
        ++polls_[forPage];
        return true;
    }

private:
    mutable QHash<int, int> polls_;
};

// Runs one export to its end on the GUI thread's event loop; the outcome and the progress seen.
struct ExportRun {
    std::optional<SessionVideoExporter::ExportError> error;
    QList<double> progress;
};

inline ExportRun runExport(
    SessionVideoExportModelProviding& model, const QString& destination, const SessionVideoExporter::Config& config)
{
    ExportRun run;
    SessionVideoExporter exporter(model);
    exporter.onProgress = [&run](double value) { run.progress.append(value); };
    QEventLoop loop;
    bool finished = false;
    exporter.exportTo(destination, config, [&](std::optional<SessionVideoExporter::ExportError> error) {
        run.error = error;
        finished = true;
        loop.quit();
    });
    if (!finished)
        loop.exec();
    return run;
}

inline QString runTool(const QString& program, const QStringList& arguments, QString* errors = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(180000);
    if (errors)
        *errors = QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// ffprobe's view of the file's streams (frames counted) and format.
inline QJsonObject probe(const QString& path)
{
    const QString out = runTool(QStringLiteral("ffprobe"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
            QStringLiteral("-print_format"), QStringLiteral("json"), QStringLiteral("-show_streams"),
            QStringLiteral("-show_format"), path });
    return QJsonDocument::fromJson(out.toUtf8()).object();
}

inline QList<QJsonObject> streams(const QJsonObject& probed, const QString& type)
{
    QList<QJsonObject> result;
    for (const QJsonValue& stream : probed.value(QStringLiteral("streams")).toArray()) {
        if (stream.toObject().value(QStringLiteral("codec_type")).toString() == type)
            result.append(stream.toObject());
    }
    return result;
}

// The film's frame at `seconds`, decoded by ffmpeg.
inline QImage frameAt(const QString& path, double seconds)
{
    const QString png = path + QStringLiteral(".frame.png");
    runTool(QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-ss"),
            QString::number(seconds), QStringLiteral("-i"), path, QStringLiteral("-frames:v"), QStringLiteral("1"),
            png });
    QImage image(png);
    QFile::remove(png);
    return image;
}

// The loudest sample (dBFS) of the first audio track between two times; -inf without sound.
inline double maxVolume(const QString& path, double from, double to)
{
    QString log;
    runTool(QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"), QStringLiteral("info"), QStringLiteral("-ss"), QString::number(from),
            QStringLiteral("-t"), QString::number(to - from), QStringLiteral("-i"), path, QStringLiteral("-map"),
            QStringLiteral("0:a:0"), QStringLiteral("-af"), QStringLiteral("volumedetect"), QStringLiteral("-f"),
            QStringLiteral("null"), QStringLiteral("-") },
        &log);
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("max_volume: (-?[0-9.inf]+) dB")).match(log);
    if (!match.hasMatch())
        return -INFINITY;
    const QString value = match.captured(1);
    return value.contains(QStringLiteral("inf")) ? -INFINITY : value.toDouble();
}

inline bool near(QRgb pixel, const QColor& colour, int tolerance = 12)
{
    return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance
        && std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// The test's own temporary folder, so parallel tests never see each other's films.
class PrivateTemp {
public:
    PrivateTemp()
        : saved_(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", folder_.path().toUtf8());
    }
    ~PrivateTemp()
    {
        if (saved_.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", saved_);
    }

private:
    QTemporaryDir folder_;
    QByteArray saved_;
};

// Every file left in the films' private folder (temporary films, joined sound, hidden scratch).
inline QStringList leftoverTemporaryFilms()
{
    const std::optional<QString> folder = SessionVideoExporter::temporaryFolder();
    return folder ? QDir(*folder).entryList(QDir::Files | QDir::Hidden | QDir::System) : QStringList();
}

// A real replay model without a player, answered once its deck load has ended (as the replay
// window does it), or nothing when the session cannot be read.
inline void loadReplayModel(const QString& path, const SessionBookFilmExport::Hooks::ModelReady& ready)
{
    auto model = std::make_shared<SessionReplayModel>(nullptr, [] { return std::unique_ptr<MediaPlaybackEngine>(); });
    model->load(QUrl::fromLocalFile(path));
    if (!model->session()) {
        ready(nullptr);
        return;
    }
    if (!model->isDeckLoading()) {
        ready(model);
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection
        = QObject::connect(model.get(), &SessionReplayModel::deckLoadEnded, model.get(), [model, ready, connection] {
              QObject::disconnect(*connection);
              QTimer::singleShot(0, [model, ready] { ready(model); });
          });
}

} // namespace ExportFixtures
