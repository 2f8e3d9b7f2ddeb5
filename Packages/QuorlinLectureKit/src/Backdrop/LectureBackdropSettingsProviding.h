#pragma once

#include <QuorlinLectureKit/Slides/LetterboxStyle.h>

#include <QuorlinCore/Lecture/LectureTheme.h>

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>

class SlideDeckLoader;

// What the audience backdrop windows show; the application's settings object implements it.
class LectureBackdropSettingsProviding {
public:
    virtual ~LectureBackdropSettingsProviding() = default;

    // Calls `handler` before every change of the provider's state, until `context` is destroyed
    // or the returned connection is disconnected.
    virtual QMetaObject::Connection lectureBackdropStateDidChange(QObject* context, std::function<void()> handler) = 0;
    virtual LectureTheme lectureBackdropTheme() const = 0;
    virtual bool isLecturePresentationActive() const = 0;
    virtual QString presentationStandbyTitle() const = 0;
    virtual QString presentationStandbyMessage() const = 0;
    virtual QString presentationStandbyFooter() const = 0;
    virtual double presentationStandbyTitleSize() const = 0;
    virtual double presentationStandbyMessageSize() const = 0;
    virtual LetterboxStyle slideDeckLetterboxStyle() const = 0;
    virtual SlideDeckLoader* slideDeckLoader() const = 0;
    virtual int blackboardPageIndex() const = 0;
};
