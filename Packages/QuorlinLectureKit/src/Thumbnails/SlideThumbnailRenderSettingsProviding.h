#pragma once

#include <QuorlinCore/Lecture/LectureTheme.h>

class BlackboardPagesStore;
class SlideDeckLoader;

// What the page-thumbnail renderer draws from; the application's settings object implements it.
class SlideThumbnailRenderSettingsProviding {
public:
    virtual ~SlideThumbnailRenderSettingsProviding() = default;

    virtual LectureTheme lectureTheme() const = 0;
    virtual SlideDeckLoader* slideDeckLoader() const = 0;
    virtual BlackboardPagesStore* blackboardPagesStore() const = 0;
};
