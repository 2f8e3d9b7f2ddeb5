#include <QuorlinApp/Settings/LegacyDefaultsMigration.h>

#include <QuorlinCore/Defaults/UserDefaults.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

struct TwoStores {
    QTemporaryDir dir;
    UserDefaults standard { dir.filePath(QStringLiteral("quorlin.json")) };
    UserDefaults former { dir.filePath(QStringLiteral("vostik.json")) };
};

const QString flag = QStringLiteral("quorlinLegacyDefaultsMigrated");

} // namespace

TEST(LegacyDefaultsMigration, CopiesOnlyKeysTheStandardStoreLacksAndWritesTheFlag)
{
    TwoStores stores;
    stores.former.setValue(QStringLiteral("drawTool"), QStringLiteral("brush"));
    stores.former.setValue(QStringLiteral("spotlightRadius"), 150);
    stores.former.setValue(QStringLiteral("haloColor"), QByteArray("\x01\x02", 2));
    stores.standard.setValue(QStringLiteral("spotlightRadius"), 200);

    LegacyDefaultsMigration::migrateLegacyDefaultsIfNeeded(stores.standard, &stores.former);

    EXPECT_EQ(stores.standard.value(QStringLiteral("drawTool")).toString(), QStringLiteral("brush"));
    EXPECT_EQ(stores.standard.value(QStringLiteral("spotlightRadius")).toInt(), 200);
    EXPECT_EQ(stores.standard.value(QStringLiteral("haloColor")).toByteArray(), QByteArray("\x01\x02", 2));
    EXPECT_EQ(stores.standard.value(flag), QVariant(true));
    // The former store itself is left as it was.
    EXPECT_EQ(stores.former.value(QStringLiteral("spotlightRadius")).toInt(), 150);
}

TEST(LegacyDefaultsMigration, AnyFlagValueMeansDone)
{
    for (const QVariant& flagValue : { QVariant(false), QVariant(QStringLiteral("no")), QVariant(0) }) {
        TwoStores stores;
        stores.standard.setValue(flag, flagValue);
        stores.former.setValue(QStringLiteral("drawTool"), QStringLiteral("brush"));
        LegacyDefaultsMigration::migrateLegacyDefaultsIfNeeded(stores.standard, &stores.former);
        EXPECT_FALSE(stores.standard.contains(QStringLiteral("drawTool"))) << flagValue.toString().toStdString();
        EXPECT_EQ(stores.standard.value(flag), flagValue);
    }
}

TEST(LegacyDefaultsMigration, WithoutAFormerStoreOnlyTheFlagIsWritten)
{
    TwoStores stores;
    LegacyDefaultsMigration::migrateLegacyDefaultsIfNeeded(stores.standard, nullptr);
    EXPECT_EQ(stores.standard.allKeys(), QStringList { flag });

    TwoStores empty;
    LegacyDefaultsMigration::migrateLegacyDefaultsIfNeeded(empty.standard, &empty.former);
    EXPECT_EQ(empty.standard.allKeys(), QStringList { flag });
}

TEST(LegacyDefaultsMigration, MigratedBoolPrefersTheCurrentKeyThenTheFirstLegacyBoolean)
{
    const QString current = QStringLiteral("recordQuorlinUI");
    const QStringList legacy { QStringLiteral("recordTovanUI"), QStringLiteral("recordVostikUI") };
    struct Case {
        QVariant current, tovan, vostik;
        bool expected;
        QVariant storedAfter; // under the current key
    };
    const Case cases[] = {
        { {}, true, {}, true, true },
        { false, true, {}, false, false },
        { {}, QStringLiteral("yes"), true, true, true },
        { {}, 2, 0, false, false },
        { {}, {}, {}, false, {} },
        { QStringLiteral("true"), {}, {}, false, QStringLiteral("true") },
    };
    for (const Case& c : cases) {
        TwoStores stores;
        if (c.current.isValid())
            stores.standard.setValue(current, c.current);
        if (c.tovan.isValid())
            stores.standard.setValue(legacy[0], c.tovan);
        if (c.vostik.isValid())
            stores.standard.setValue(legacy[1], c.vostik);
        EXPECT_EQ(LegacyDefaultsMigration::migratedBool(SettingsDefaults(stores.standard), current, legacy, false),
            c.expected);
        EXPECT_EQ(stores.standard.value(current), c.storedAfter);
        // Legacy keys stay where they are.
        EXPECT_EQ(stores.standard.value(legacy[1]), c.vostik);
    }
}
