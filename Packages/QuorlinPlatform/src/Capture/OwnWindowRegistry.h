#pragma once

#include <QList>
#include <QMutex>
#include <QSet>

#include <optional>

// What counts as one of this application's own windows when a picture leaves them out: window
// ids registered by the application, and every id from the resource range of an X connection this
// process owns (Qt's connection above all). Safe on any thread.
class OwnWindowRegistry {
public:
    static OwnWindowRegistry& shared();

    void add(quint32 windowId);
    void remove(quint32 windowId);
    QSet<quint32> windows() const;

    // The windows that show the pointer or what it does (a loupe, the pointer overlays with their
    // click and key captions, a halo): left out of the pictures that show every other window of
    // ours, so that a loupe magnifies what the user sees beneath the pointer, not the pointer's
    // own marks.
    void addPointerWindow(quint32 windowId);
    void removePointerWindow(quint32 windowId);
    QSet<quint32> pointerWindows() const;
    bool isPointerWindow(quint32 windowId) const;

    // The windows of the lesson tools (the pointer overlays, the halo, the loupe, the drawing
    // canvases, the lecture backdrops): a recording that shows the lesson tools keeps them in its
    // pictures, whenever they show, those registered while it runs too.
    void addLessonToolWindow(quint32 windowId);
    void removeLessonToolWindow(quint32 windowId);
    QSet<quint32> lessonToolWindows() const;

    // A recording runs that keeps the lesson tools in its video and leaves our other windows out
    // (except `kept`, the webcam overlay): the pictures shown in a lesson tool (the loupe's, which
    // otherwise show our other windows as the user sees them) leave out what the video leaves
    // out, so that the loupe brings no HUD or panel into it. Counted: each start is ended once.
    void beginRecordingOfLessonTools(const QSet<quint32>& kept);
    void endRecordingOfLessonTools();
    // While such a recording runs, the windows of ours besides the lesson tools that it keeps.
    std::optional<QSet<quint32>> keptByRecordingOfLessonTools() const;

    // An X client's ids are `base | n` for n within `mask` (from the connection's setup).
    void addClientRange(quint32 base, quint32 mask);
    bool isInOwnClientRange(quint32 windowId) const;

private:
    void insertInto(QSet<quint32>& set, quint32 windowId);
    void removeFrom(QSet<quint32>& set, quint32 windowId);
    QSet<quint32> copyOf(const QSet<quint32>& set) const;
    struct Range {
        quint32 base;
        quint32 mask;
    };
    mutable QMutex mutex_;
    QSet<quint32> windows_;
    QSet<quint32> pointerWindows_;
    QSet<quint32> lessonToolWindows_;
    int lessonToolRecordings_ = 0;
    QSet<quint32> keptByRecording_;
    QList<Range> ranges_;
};
