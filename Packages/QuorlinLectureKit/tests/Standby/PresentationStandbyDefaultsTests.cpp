#include <QuorlinLectureKit/Sessions/SessionBookmarkCategory.h>
#include <QuorlinLectureKit/Slides/LetterboxStyle.h>
#include <QuorlinLectureKit/Standby/PresentationStandbyDefaults.h>

#include <gtest/gtest.h>

TEST(PresentationStandbyDefaults, TemplatesMatchOnTitleMessageAndFooterOnly)
{
    const QList<PresentationStandbyTemplate> templates = PresentationStandbyDefaults::templates();
    ASSERT_EQ(templates.size(), 5);
    const PresentationStandbyTemplate& pause = templates.at(1);
    EXPECT_EQ(pause.id, QStringLiteral("break"));
    EXPECT_TRUE(PresentationStandbyDefaults::matches(pause, pause.title, pause.message, pause.footer));
    EXPECT_FALSE(PresentationStandbyDefaults::matches(pause, pause.title, pause.message, QStringLiteral("x")));
    PresentationStandbyTemplate renamed = pause;
    renamed.id = QStringLiteral("other");
    renamed.label = QStringLiteral("Other");
    EXPECT_TRUE(PresentationStandbyDefaults::matches(renamed, pause.title, pause.message, pause.footer));

    const PresentationStandbyTemplate& first = templates.at(0);
    EXPECT_EQ(first.title, PresentationStandbyDefaults::title());
    EXPECT_EQ(first.message, PresentationStandbyDefaults::message());
    EXPECT_EQ(first.footer, QStringLiteral("Quorlin"));
}

TEST(PresentationStandbyDefaults, CanonicallyEquivalentTextsMatch)
{
    const QString precomposed = QStringLiteral("휴식 시간");
    const QString decomposed = precomposed.normalized(QString::NormalizationForm_D);
    ASSERT_NE(precomposed, decomposed);
    const PresentationStandbyTemplate standby { QStringLiteral("t"), QString(), QString(), precomposed,
        QStringLiteral("m"), QStringLiteral("f") };
    EXPECT_TRUE(PresentationStandbyDefaults::matches(standby, decomposed, QStringLiteral("m"), QStringLiteral("f")));
}

TEST(LectureKitEnumerations, RawValuesAreExactAndInOrder)
{
    EXPECT_EQ(fromRawValue<LetterboxStyle>(QStringLiteral("darkGradient")), LetterboxStyle::darkGradient);
    EXPECT_FALSE(fromRawValue<LetterboxStyle>(QStringLiteral("Black")));
    EXPECT_EQ(allCases<SessionBookmarkCategory>(),
        (QList<SessionBookmarkCategory> { SessionBookmarkCategory::note, SessionBookmarkCategory::important,
            SessionBookmarkCategory::question, SessionBookmarkCategory::conclusion,
            SessionBookmarkCategory::chapter }));
    EXPECT_EQ(rawValue(SessionBookmarkCategory::conclusion), QStringLiteral("conclusion"));
    EXPECT_EQ(displayName(SessionBookmarkCategory::chapter), QStringLiteral("Chapter"));
}
