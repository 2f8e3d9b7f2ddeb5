#pragma once

// Another program's text window (Tk) of numbered lines, each with a background colour that says
// its number (red for the ones, green for the sixteens), and a wheel that moves `linesPerNotch`
// lines a notch: a pager when that is more than a screenful. The scrolling capture's X11 tests
// scroll it and read the line numbers down the left margin of the joined picture.

#include <QColor>
#include <QFile>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>
#include <utility>

class NumberedTextWindow {
public:
    static constexpr int lines = 250;

    static QColor lineColor(int line) { return QColor((line % 16) * 16 + 8, (line / 16 % 16) * 16 + 8, 128); }
    static bool available() { return !QStandardPaths::findExecutable(QStringLiteral("wish")).isEmpty(); }

    // The window is 380 × 470 at `at` (its window manager may move it by its frame).
    NumberedTextWindow(const QPoint& at, int linesPerNotch)
    {
        const QString wish = QStandardPaths::findExecutable(QStringLiteral("wish"));
        if (wish.isEmpty() || !folder_.isValid())
            return;
        QString script = QStringLiteral(
            "wm title . \"Numbered Lines\"\n"
            "wm geometry . 380x470+%1+%2\n"
            "text .t -font {Courier 12} -wrap none -borderwidth 0 -highlightthickness 0 -padx 0 -pady 0 "
            "-insertwidth 0 -cursor {}\n"
            "pack .t -fill both -expand 1\n")
                             .arg(at.x())
                             .arg(at.y());
        for (int line = 0; line < lines; ++line) {
            script += QStringLiteral(".t tag configure l%1 -background %2\n.t insert end \"    %3\\n\" l%1\n")
                          .arg(line)
                          .arg(lineColor(line).name())
                          .arg(line + 1);
        }
        script += QStringLiteral(".t configure -state disabled\n"
                                 "bind .t <Button-5> {.t yview scroll %1 units; break}\n"
                                 "bind .t <Button-4> {.t yview scroll -%1 units; break}\n")
                      .arg(linesPerNotch);
        QFile file(folder_.filePath(QStringLiteral("lines.tcl")));
        if (!file.open(QIODevice::WriteOnly) || file.write(script.toUtf8()) < 0)
            return;
        file.close();
        process_.start(wish, { file.fileName() });
        started_ = process_.waitForStarted();
    }
    ~NumberedTextWindow()
    {
        process_.kill();
        process_.waitForFinished();
    }
    NumberedTextWindow(const NumberedTextWindow&) = delete;
    NumberedTextWindow& operator=(const NumberedTextWindow&) = delete;
    bool started() const { return started_; }

    // The line numbers (from 0) down the left margin of a joined picture, one entry per run of
    // rows, with the run lengths (a run shorter than 4 rows is where the scaled picture blends
    // two lines).
    static QList<std::pair<int, int>> lineRuns(const QImage& image)
    {
        QList<std::pair<int, int>> runs;
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(2, y);
            int line = -1;
            for (int candidate = 0; candidate < lines; ++candidate) {
                if (near(c, lineColor(candidate))) {
                    line = candidate;
                    break;
                }
            }
            if (!runs.isEmpty() && runs.last().first == line)
                ++runs.last().second;
            else
                runs.append({ line, 1 });
        }
        return withoutShortRuns(runs, 4);
    }

    // Runs of (label, rows) without those shorter than `shortest` rows or without a label (below
    // 0), the neighbours of a dropped run joined when they have the same label.
    static QList<std::pair<int, int>> withoutShortRuns(const QList<std::pair<int, int>>& runs, int shortest)
    {
        QList<std::pair<int, int>> kept;
        for (const auto& run : runs) {
            if (run.second < shortest || run.first < 0)
                continue;
            if (!kept.isEmpty() && kept.last().first == run.first)
                kept.last().second += run.second;
            else
                kept.append(run);
        }
        return kept;
    }

private:
    static bool near(const QColor& a, const QColor& b)
    {
        return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6
            && std::abs(a.blue() - b.blue()) <= 6;
    }

    QTemporaryDir folder_;
    QProcess process_;
    bool started_ = false;
};
