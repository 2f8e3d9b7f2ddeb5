#include "Settings/LectureSettings.h"

#include <QuorlinLectureKit/Standby/PresentationStandbyDefaults.h>

namespace {

namespace Key {
const QString recordQuorlinUI = QStringLiteral("recordQuorlinUI");
const QString lectureChromeTheme = QStringLiteral("lectureChromeTheme");
const QString lectureToolbarPosition = QStringLiteral("lectureToolbarPosition");
const QString drawingToolDisplayID = QStringLiteral("drawingToolDisplayID");
const QString presenterDisplayID = QStringLiteral("presenterDisplayID");
const QString controlDisplayID = QStringLiteral("controlDisplayID");
const QString slideDeckLetterboxStyle = QStringLiteral("slideDeckLetterboxStyle");
const QString presentationStandbyTitle = QStringLiteral("presentationStandbyTitle");
const QString presentationStandbyMessage = QStringLiteral("presentationStandbyMessage");
const QString presentationStandbyFooter = QStringLiteral("presentationStandbyFooter");
const QString presentationStandbyTitleSize = QStringLiteral("presentationStandbyTitleSize");
const QString presentationStandbyMessageSize = QStringLiteral("presentationStandbyMessageSize");
} // namespace Key

namespace Default {
constexpr bool recordQuorlinUI = false;
constexpr LectureChromeTheme lectureChromeTheme = LectureChromeTheme::dark;
constexpr LectureToolbarPosition lectureToolbarPosition = LectureToolbarPosition::top;
constexpr quint32 drawingToolDisplayID = 0;
constexpr quint32 presenterDisplayID = 0;
constexpr quint32 controlDisplayID = 0;
constexpr LetterboxStyle slideDeckLetterboxStyle = LetterboxStyle::black;
QString presentationStandbyTitle()
{
    return PresentationStandbyDefaults::title();
}
QString presentationStandbyMessage()
{
    return PresentationStandbyDefaults::message();
}
QString presentationStandbyFooter()
{
    return PresentationStandbyDefaults::footer();
}
constexpr double presentationStandbyTitleSize = PresentationStandbyDefaults::titleSize;
constexpr double presentationStandbyMessageSize = PresentationStandbyDefaults::messageSize;
} // namespace Default

} // namespace

LectureSettings::LectureSettings(QObject* parent)
    : SettingsGroup(parent)
    , recordQuorlinUI_(Default::recordQuorlinUI)
    , lectureChromeTheme_(Default::lectureChromeTheme)
    , lectureToolbarPosition_(Default::lectureToolbarPosition)
    , drawingToolDisplayID_(Default::drawingToolDisplayID)
    , presenterDisplayID_(Default::presenterDisplayID)
    , controlDisplayID_(Default::controlDisplayID)
    , slideDeckLetterboxStyle_(Default::slideDeckLetterboxStyle)
    , presentationStandbyTitle_()
    , presentationStandbyMessage_()
    , presentationStandbyFooter_()
    , presentationStandbyTitleSize_(Default::presentationStandbyTitleSize)
    , presentationStandbyMessageSize_(Default::presentationStandbyMessageSize)
{
}

void LectureSettings::setRecordQuorlinUI(bool value)
{
    assign(recordQuorlinUI_, value, &LectureSettings::recordQuorlinUIChanged);
}

void LectureSettings::setLectureChromeTheme(LectureChromeTheme value)
{
    assign(lectureChromeTheme_, value, &LectureSettings::lectureChromeThemeChanged);
}

void LectureSettings::setLectureToolbarPosition(LectureToolbarPosition value)
{
    assign(lectureToolbarPosition_, value, &LectureSettings::lectureToolbarPositionChanged);
}

void LectureSettings::setDrawingToolDisplayID(quint32 value)
{
    assign(drawingToolDisplayID_, value, &LectureSettings::drawingToolDisplayIDChanged);
}

void LectureSettings::setPresenterDisplayID(quint32 value)
{
    assign(presenterDisplayID_, value, &LectureSettings::presenterDisplayIDChanged);
}

void LectureSettings::setControlDisplayID(quint32 value)
{
    assign(controlDisplayID_, value, &LectureSettings::controlDisplayIDChanged);
}

void LectureSettings::setSlideDeckLetterboxStyle(LetterboxStyle value)
{
    assign(slideDeckLetterboxStyle_, value, &LectureSettings::slideDeckLetterboxStyleChanged);
}

void LectureSettings::setPresentationStandbyTitle(const QString& value)
{
    assign(presentationStandbyTitle_, value, &LectureSettings::presentationStandbyTitleChanged);
}

void LectureSettings::setPresentationStandbyMessage(const QString& value)
{
    assign(presentationStandbyMessage_, value, &LectureSettings::presentationStandbyMessageChanged);
}

void LectureSettings::setPresentationStandbyFooter(const QString& value)
{
    assign(presentationStandbyFooter_, value, &LectureSettings::presentationStandbyFooterChanged);
}

void LectureSettings::setPresentationStandbyTitleSize(double value)
{
    assign(presentationStandbyTitleSize_, value, &LectureSettings::presentationStandbyTitleSizeChanged);
}

void LectureSettings::setPresentationStandbyMessageSize(double value)
{
    assign(presentationStandbyMessageSize_, value, &LectureSettings::presentationStandbyMessageSizeChanged);
}

void LectureSettings::reload(SettingsDefaults defaults, bool migratedRecordQuorlinUI)
{
    setRecordQuorlinUI(migratedRecordQuorlinUI);
    setLectureChromeTheme(defaults.enumValue(Key::lectureChromeTheme, Default::lectureChromeTheme));
    setLectureToolbarPosition(defaults.enumValue(Key::lectureToolbarPosition, Default::lectureToolbarPosition));
    setDrawingToolDisplayID(defaults.displayIDValue(Key::drawingToolDisplayID, Default::drawingToolDisplayID));
    setPresenterDisplayID(defaults.displayIDValue(Key::presenterDisplayID, Default::presenterDisplayID));
    setControlDisplayID(defaults.displayIDValue(Key::controlDisplayID, Default::controlDisplayID));
    setSlideDeckLetterboxStyle(defaults.enumValue(Key::slideDeckLetterboxStyle, Default::slideDeckLetterboxStyle));
    setPresentationStandbyTitle(
        defaults.stringValue(Key::presentationStandbyTitle, Default::presentationStandbyTitle()));
    setPresentationStandbyMessage(
        defaults.stringValue(Key::presentationStandbyMessage, Default::presentationStandbyMessage()));
    setPresentationStandbyFooter(
        defaults.stringValue(Key::presentationStandbyFooter, Default::presentationStandbyFooter()));
    setPresentationStandbyTitleSize(
        defaults.doubleValue(Key::presentationStandbyTitleSize, Default::presentationStandbyTitleSize, 16.0, 96.0));
    setPresentationStandbyMessageSize(
        defaults.doubleValue(Key::presentationStandbyMessageSize, Default::presentationStandbyMessageSize, 10.0, 60.0));
}

void LectureSettings::attachPersistence(SettingsDefaults defaults)
{
    persist(&LectureSettings::recordQuorlinUIChanged,
        [defaults](bool value) mutable { defaults.setBool(Key::recordQuorlinUI, value); });
    persist(&LectureSettings::lectureChromeThemeChanged,
        [defaults](LectureChromeTheme value) mutable { defaults.setEnum(Key::lectureChromeTheme, value); });
    persist(&LectureSettings::lectureToolbarPositionChanged,
        [defaults](LectureToolbarPosition value) mutable { defaults.setEnum(Key::lectureToolbarPosition, value); });
    persist(&LectureSettings::drawingToolDisplayIDChanged,
        [defaults](quint32 value) mutable { defaults.setDisplayID(Key::drawingToolDisplayID, value); });
    persist(&LectureSettings::presenterDisplayIDChanged,
        [defaults](quint32 value) mutable { defaults.setDisplayID(Key::presenterDisplayID, value); });
    persist(&LectureSettings::controlDisplayIDChanged,
        [defaults](quint32 value) mutable { defaults.setDisplayID(Key::controlDisplayID, value); });
    persist(&LectureSettings::slideDeckLetterboxStyleChanged,
        [defaults](LetterboxStyle value) mutable { defaults.setEnum(Key::slideDeckLetterboxStyle, value); });
    persist(&LectureSettings::presentationStandbyTitleChanged,
        [defaults](const QString& value) mutable { defaults.setString(Key::presentationStandbyTitle, value); });
    persist(&LectureSettings::presentationStandbyMessageChanged,
        [defaults](const QString& value) mutable { defaults.setString(Key::presentationStandbyMessage, value); });
    persist(&LectureSettings::presentationStandbyFooterChanged,
        [defaults](const QString& value) mutable { defaults.setString(Key::presentationStandbyFooter, value); });
    persist(&LectureSettings::presentationStandbyTitleSizeChanged,
        [defaults](double value) mutable { defaults.setDouble(Key::presentationStandbyTitleSize, value); });
    persist(&LectureSettings::presentationStandbyMessageSizeChanged,
        [defaults](double value) mutable { defaults.setDouble(Key::presentationStandbyMessageSize, value); });
}

const QStringList& LectureSettings::legacyRecordQuorlinUIKeys()
{
    static const QStringList keys { QStringLiteral("recordTovanUI"), QStringLiteral("recordVostikUI") };
    return keys;
}

const QString& LectureSettings::recordQuorlinUIKey()
{
    return Key::recordQuorlinUI;
}

const QStringList& LectureSettings::preferenceKeys()
{
    static const QStringList keys {
        Key::recordQuorlinUI,
        legacyRecordQuorlinUIKeys().at(0),
        legacyRecordQuorlinUIKeys().at(1),
        Key::lectureChromeTheme,
        Key::lectureToolbarPosition,
        Key::drawingToolDisplayID,
        Key::presenterDisplayID,
        Key::controlDisplayID,
        Key::slideDeckLetterboxStyle,
        Key::presentationStandbyTitle,
        Key::presentationStandbyMessage,
        Key::presentationStandbyFooter,
        Key::presentationStandbyTitleSize,
        Key::presentationStandbyMessageSize,
    };
    return keys;
}
