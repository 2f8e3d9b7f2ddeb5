#pragma once

#include <QuorlinApp/Settings/SettingsGroup.h>

#include <QuorlinCore/Lecture/LectureChromeTheme.h>
#include <QuorlinCore/Lecture/LectureToolbarPosition.h>
#include <QuorlinLectureKit/Slides/LetterboxStyle.h>

#include <QString>
#include <QStringList>

// Lecture-mode preferences. The standby texts start empty until the first reload.
class LectureSettings : public SettingsGroup {
    Q_OBJECT
public:
    explicit LectureSettings(QObject* parent = nullptr);

    bool recordQuorlinUI() const { return recordQuorlinUI_; }
    void setRecordQuorlinUI(bool value);
    LectureChromeTheme lectureChromeTheme() const { return lectureChromeTheme_; }
    void setLectureChromeTheme(LectureChromeTheme value);
    LectureToolbarPosition lectureToolbarPosition() const { return lectureToolbarPosition_; }
    void setLectureToolbarPosition(LectureToolbarPosition value);
    quint32 drawingToolDisplayID() const { return drawingToolDisplayID_; }
    void setDrawingToolDisplayID(quint32 value);
    quint32 presenterDisplayID() const { return presenterDisplayID_; }
    void setPresenterDisplayID(quint32 value);
    quint32 controlDisplayID() const { return controlDisplayID_; }
    void setControlDisplayID(quint32 value);
    LetterboxStyle slideDeckLetterboxStyle() const { return slideDeckLetterboxStyle_; }
    void setSlideDeckLetterboxStyle(LetterboxStyle value);
    QString presentationStandbyTitle() const { return presentationStandbyTitle_; }
    void setPresentationStandbyTitle(const QString& value);
    QString presentationStandbyMessage() const { return presentationStandbyMessage_; }
    void setPresentationStandbyMessage(const QString& value);
    QString presentationStandbyFooter() const { return presentationStandbyFooter_; }
    void setPresentationStandbyFooter(const QString& value);
    double presentationStandbyTitleSize() const { return presentationStandbyTitleSize_; }
    void setPresentationStandbyTitleSize(double value);
    double presentationStandbyMessageSize() const { return presentationStandbyMessageSize_; }
    void setPresentationStandbyMessageSize(double value);

    // Reads every key and assigns it, in declaration order; the record flag is the value the
    // caller computed from its current and former keys. Missing standby texts are looked up in
    // the interface language current now.
    void reload(SettingsDefaults defaults, bool migratedRecordQuorlinUI);
    // From now on writes every assignment straight back to its key.
    void attachPersistence(SettingsDefaults defaults);
    // The keys of this group that a preference reset removes.
    static const QStringList& preferenceKeys();
    // "recordQuorlinUI" and the names former versions kept it under, in the order they are
    // tried ("recordTovanUI", "recordVostikUI"). The group never writes the former names.
    static const QString& recordQuorlinUIKey();
    static const QStringList& legacyRecordQuorlinUIKeys();

signals:
    void recordQuorlinUIChanged(bool value);
    void lectureChromeThemeChanged(LectureChromeTheme value);
    void lectureToolbarPositionChanged(LectureToolbarPosition value);
    void drawingToolDisplayIDChanged(quint32 value);
    void presenterDisplayIDChanged(quint32 value);
    void controlDisplayIDChanged(quint32 value);
    void slideDeckLetterboxStyleChanged(LetterboxStyle value);
    void presentationStandbyTitleChanged(const QString& value);
    void presentationStandbyMessageChanged(const QString& value);
    void presentationStandbyFooterChanged(const QString& value);
    void presentationStandbyTitleSizeChanged(double value);
    void presentationStandbyMessageSizeChanged(double value);

private:
    bool recordQuorlinUI_;
    LectureChromeTheme lectureChromeTheme_;
    LectureToolbarPosition lectureToolbarPosition_;
    quint32 drawingToolDisplayID_;
    quint32 presenterDisplayID_;
    quint32 controlDisplayID_;
    LetterboxStyle slideDeckLetterboxStyle_;
    QString presentationStandbyTitle_;
    QString presentationStandbyMessage_;
    QString presentationStandbyFooter_;
    double presentationStandbyTitleSize_;
    double presentationStandbyMessageSize_;
};
