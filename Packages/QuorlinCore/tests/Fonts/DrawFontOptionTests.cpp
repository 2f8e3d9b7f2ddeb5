#include <QuorlinCore/Fonts/DrawFontOption.h>
#include <QuorlinCore/Fonts/DrawFontPanelController.h>
#include <QuorlinCore/Fonts/FontNameIndex.h>
#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowStacker.h>

#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>

#include "Support/LanguageScope.h"

#include <gtest/gtest.h>

namespace {

// DejaVu Sans ships with every build machine (fonts-dejavu-core).
const QString dejaVuBold = QStringLiteral("DejaVuSans-Bold");

class FakeFontSettings : public QObject, public DrawFontPanelSettingsProviding {
public:
    QString drawFontName() const override { return name; }
    void setDrawFontName(const QString& value) override
    {
        name = value;
        ++nameWrites;
    }
    qreal drawFontSize() const override { return size; }
    void setDrawFontSize(qreal value) override
    {
        size = value;
        ++sizeWrites;
    }

    QString name;
    qreal size = 24;
    int nameWrites = 0;
    int sizeWrites = 0;
};

} // namespace

TEST(DrawFontOption, ResolvesInstalledNamesAndFallsBackToTheSystemFont)
{
    const QFont system = DrawFontOption::systemFont(24, QFont::Normal);
    for (const std::optional<QString>& name :
        { std::optional<QString>(), std::optional<QString>(""), std::optional<QString>("NoSuchFont-Regular") }) {
        const QFont font = DrawFontOption::resolveFont(name, 24, QFont::Normal);
        EXPECT_EQ(font.family(), system.family());
        EXPECT_EQ(font.pointSizeF(), 24);
        EXPECT_EQ(font.weight(), QFont::Normal);
    }

    // A PostScript name gives that very face, whatever weight was asked for.
    const QFont bold = DrawFontOption::resolveFont(dejaVuBold, 30, QFont::Light);
    EXPECT_EQ(bold.family(), "DejaVu Sans");
    EXPECT_EQ(bold.pointSizeF(), 30);
    EXPECT_EQ(QFontInfo(bold).bold(), true);
    EXPECT_EQ(FontNameIndex::namesOf(bold)->postScriptName, dejaVuBold);
    // A family name is accepted too.
    EXPECT_EQ(DrawFontOption::installedFont("DejaVu Sans", 12)->family(), "DejaVu Sans");
    // Qt would substitute a lookalike for an unknown family; the option does not.
    EXPECT_FALSE(DrawFontOption::installedFont("Helvetica Neue", 12).has_value());
}

TEST(DrawFontOption, DisplayNames)
{
    LanguageScope language;
    language.setPreferred({ "en" });
    EXPECT_EQ(DrawFontOption::displayName(std::nullopt), "System");
    EXPECT_EQ(DrawFontOption::displayName(QString()), "System");
    EXPECT_EQ(DrawFontOption::displayName(QStringLiteral("NoSuchFont-Regular")), "NoSuchFont-Regular");
    EXPECT_EQ(DrawFontOption::displayName(dejaVuBold), "DejaVu Sans Bold");
    language.setPreferred({ "ko" });
    EXPECT_EQ(DrawFontOption::displayName(QString()), QStringLiteral("시스템"));
}

TEST(DrawFontPanelController, PlacesThePanelBesideThePoint)
{
    // One 1920×1080 screen with a 24-point bar at its top (y-up: visible frame ends at 1056).
    const QList<DrawFontPanelController::ScreenArea> screens {
        { QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1056) },
    };
    const QSizeF panel(400, 300);
    struct Case {
        const char* name;
        QPointF point;
        QPointF origin;
    } cases[] = {
        { "room on the right", { 500, 500 }, { 518, 356 } },
        { "near the right edge: to the left", { 1800, 500 }, { 1382, 356 } },
        { "at the left edge: to the right", { 20, 500 }, { 38, 356 } },
        { "low on the screen: raised to the inset", { 500, 20 }, { 518, 16 } },
        { "high on the screen: below the bar", { 500, 1050 }, { 518, 740 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DrawFontPanelController::preferredOrigin(panel, c.point, screens, 0), c.origin);
    }
    // A screen that fits neither side pins the panel 16 inside its right edge.
    const QList<DrawFontPanelController::ScreenArea> narrow { { QRectF(0, 0, 600, 800), QRectF(0, 0, 600, 800) } };
    EXPECT_EQ(DrawFontPanelController::preferredOrigin(panel, { 300, 400 }, narrow, 0), QPointF(184, 256));
    // A point on no screen uses the main screen's area.
    const QList<DrawFontPanelController::ScreenArea> two {
        { QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1080) },
        { QRectF(1920, 0, 1920, 1080), QRectF(1920, 100, 1920, 980) },
    };
    EXPECT_EQ(DrawFontPanelController::preferredOrigin(panel, { -100, 0 }, two, 1).y(), 116);
    EXPECT_EQ(DrawFontPanelController::preferredOrigin(panel, { -100, 0 }, two, -1).y(), 16);
    // No screen at all: a 900×700 area at the origin.
    EXPECT_EQ(DrawFontPanelController::preferredOrigin(panel, { 450, 10 }, {}, -1), QPointF(468, 16));
    EXPECT_EQ(DrawFontPanelController::preferredOrigin(panel, { 880, 690 }, {}, -1), QPointF(462, 384));
}

TEST(DrawFontPanelController, StartsOnTheSettingsFontAndWritesPicksBack)
{
    DrawFontPanelController& controller = DrawFontPanelController::shared();
    EXPECT_EQ(&controller, &DrawFontPanelController::shared());

    auto settings = std::make_unique<FakeFontSettings>();
    settings->size = 30;
    controller.show(settings.get());
    ASSERT_NE(controller.fontPanel(), nullptr);
    EXPECT_TRUE(controller.fontPanel()->isVisible());
    EXPECT_FALSE(controller.fontPanel()->isModal());
    // At the dialog level: above the full-screen drawing canvas (floating level).
    EXPECT_EQ(WindowStacker::shared().level(controller.fontPanel()), WindowLevel::quorlinDialogWindow);
    EXPECT_GT(WindowStacker::shared().level(controller.fontPanel()), WindowLevel::floating);
    // An empty name starts on the semibold system font of the settings' size; opening writes nothing.
    EXPECT_EQ(controller.selectedFont().family(), DrawFontOption::systemFont(30, QFont::DemiBold).family());
    EXPECT_EQ(controller.selectedFont().weight(), QFont::DemiBold);
    EXPECT_EQ(controller.selectedFont().pointSizeF(), 30);
    EXPECT_EQ(settings->nameWrites + settings->sizeWrites, 0);

    // The user picks DejaVu Sans Bold at 18: name and size go back to the settings.
    QFont picked = FontNameIndex::fontForPostScriptName(dejaVuBold, 18).value();
    controller.fontPanel()->setCurrentFont(picked);
    EXPECT_EQ(settings->name, dejaVuBold);
    EXPECT_EQ(settings->size, 18);

    // Only the panel may send a change.
    QObject stranger;
    const int writes = settings->nameWrites;
    controller.changeFont(&stranger);
    EXPECT_EQ(settings->nameWrites, writes);

    // Settings that went away are not written; the pick is still remembered.
    settings.reset();
    EXPECT_EQ(controller.settings(), nullptr);
    picked.setPointSize(40);
    controller.fontPanel()->setCurrentFont(picked);
    EXPECT_EQ(controller.selectedFont().pointSizeF(), 40);

    // Reopened for a known name, the panel starts on that face.
    FakeFontSettings other;
    other.name = dejaVuBold;
    other.size = 20;
    controller.show(&other);
    EXPECT_EQ(FontNameIndex::namesOf(controller.selectedFont())->postScriptName, dejaVuBold);
    EXPECT_EQ(controller.selectedFont().pointSizeF(), 20);
    controller.fontPanel()->hide();
}
