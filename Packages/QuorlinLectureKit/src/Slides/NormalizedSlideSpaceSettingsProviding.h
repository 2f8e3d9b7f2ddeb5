#pragma once

#include <QuorlinCore/Lecture/LectureTheme.h>

class SlideDeckLoader;

// What the slide-normalized coordinate converter needs; the application's settings object
// implements it.
class NormalizedSlideSpaceSettingsProviding {
public:
    virtual ~NormalizedSlideSpaceSettingsProviding() = default;

    virtual LectureTheme lectureTheme() const = 0;
    virtual SlideDeckLoader* slideDeckLoader() const = 0;
    virtual int blackboardPageIndex() const = 0;
};
