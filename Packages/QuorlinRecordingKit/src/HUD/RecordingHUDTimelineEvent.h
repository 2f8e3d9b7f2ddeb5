#pragma once

#include <optional>

// The bookmark categories the recording HUD shows (the lecture sessions' five, mirrored here so
// that the recording package needs nothing of the lecture package).
enum class RecordingHUDBookmarkCategory { note, important, question, conclusion, chapter };

// What a mark on the HUD's time line stands for: a bookmark (with its category, or none) or a
// slide change.
struct RecordingHUDTimelineEventKind {
    enum class Type { bookmark, slideChanged };

    Type type = Type::slideChanged;
    std::optional<RecordingHUDBookmarkCategory> category; // bookmarks only

    static RecordingHUDTimelineEventKind bookmark(std::optional<RecordingHUDBookmarkCategory> category)
    {
        return { Type::bookmark, category };
    }
    static RecordingHUDTimelineEventKind slideChanged() { return { Type::slideChanged, std::nullopt }; }

    bool operator==(const RecordingHUDTimelineEventKind&) const = default;
};

// One mark of the running lecture session's time line.
struct RecordingHUDTimelineEvent {
    double elapsedSeconds = 0.0; // since the session started
    RecordingHUDTimelineEventKind kind;

    bool operator==(const RecordingHUDTimelineEvent&) const = default;
};
