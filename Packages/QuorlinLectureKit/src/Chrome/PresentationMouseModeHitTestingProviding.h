#pragma once

#include <QuorlinCore/Lecture/LectureTheme.h>

// What the presentation hosting view needs to decide which pointer events it takes; the
// application's settings object implements it.
class PresentationMouseModeHitTestingProviding {
public:
    virtual ~PresentationMouseModeHitTestingProviding() = default;

    virtual LectureTheme lectureTheme() const = 0;
    virtual bool mousePassThroughEnabled() const = 0;
};
