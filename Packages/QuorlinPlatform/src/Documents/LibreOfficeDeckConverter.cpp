#include "Documents/LibreOfficeDeckConverter.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

// What is kept of the converter's own output for a message.
constexpr qsizetype maxMessageBytes = 4096;

QString lastLine(const QByteArray& output)
{
    const QList<QByteArray> lines = output.trimmed().split('\n');
    return lines.isEmpty() ? QString() : QString::fromUtf8(lines.last().trimmed()).left(300);
}

// Stops the whole process group: soffice starts helpers of its own.
void killGroup(QProcess& process)
{
    const qint64 pid = process.processId();
    if (pid > 0)
        ::kill(-static_cast<pid_t>(pid), SIGKILL);
    process.kill();
    process.waitForFinished(5000);
}

} // namespace

LibreOfficeDeckConverter::LibreOfficeDeckConverter(QString program)
    : program_(std::move(program))
{
}

QString LibreOfficeDeckConverter::resolvedProgram() const
{
    if (!program_.isEmpty())
        return QFileInfo(program_).isExecutable() ? program_ : QString();
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

bool LibreOfficeDeckConverter::isAvailable() const
{
    return !resolvedProgram().isEmpty();
}

QStringList LibreOfficeDeckConverter::arguments(const QString& sourcePath, const QString& outDir, const QString& profileDir)
{
    return { QStringLiteral("--headless"), QStringLiteral("--norestore"),
        QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profileDir).toString(QUrl::FullyEncoded),
        QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), outDir,
        QFileInfo(sourcePath).absoluteFilePath() };
}

OfficeDeckConverter::Result LibreOfficeDeckConverter::convertToPDF(const QString& sourcePath, const QString& outputPath,
    const QString& privateDir, std::chrono::milliseconds limit, const std::function<bool()>& cancelled)
{
    const QString program = resolvedProgram();
    if (program.isEmpty())
        return { Status::converterNotFound, {} };

    // soffice names its output after the source; a folder of its own keeps that name ours alone.
    const QString jobDir = QDir(privateDir).filePath(QStringLiteral("job-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!QDir().mkpath(jobDir))
        return { Status::failed, QStringLiteral("cannot create %1").arg(jobDir) };
    auto removeJob = qScopeGuard([&jobDir] { QDir(jobDir).removeRecursively(); });

    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments(sourcePath, jobDir, QDir(privateDir).filePath(QStringLiteral("profile"))));
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start();
    if (!process.waitForStarted(10000))
        return { Status::failed, process.errorString() };

    const auto deadline = std::chrono::steady_clock::now() + limit;
    QByteArray output;
    while (!process.waitForFinished(50)) {
        if (process.state() == QProcess::NotRunning)
            break;
        output += process.readAll();
        if (output.size() > maxMessageBytes)
            output = output.right(maxMessageBytes);
        if (cancelled && cancelled()) {
            killGroup(process);
            return { Status::cancelled, {} };
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            killGroup(process);
            return { Status::timedOut, {} };
        }
    }
    output += process.readAll();
    // Helpers left behind by the converter go with it.
    if (process.processId() > 0)
        ::kill(-static_cast<pid_t>(process.processId()), SIGKILL);

    const QString produced = QDir(jobDir).filePath(QFileInfo(sourcePath).completeBaseName() + QStringLiteral(".pdf"));
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !QFileInfo(produced).isFile())
        return { Status::failed, lastLine(output) };
    QFile::remove(outputPath);
    if (!QFile::rename(produced, outputPath))
        return { Status::failed, QStringLiteral("cannot move the PDF into place") };
    return { Status::converted, {} };
}
