#include <QuorlinPlatform/Permissions/PulseSourceList.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>

using namespace std::chrono_literals;

TEST(PulseSourceList, TellsOutputMonitorsFromMicrophones)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QFile::exists(runtime + QStringLiteral("/pulse/native")))
        GTEST_SKIP() << "needs the PulseAudio server of scripts/test.sh";

    const auto sources = PulseSourceList::read(2s);
    ASSERT_TRUE(sources.has_value());
    QMap<QString, bool> isMonitor;
    for (const PulseSourceList::Source& source : *sources)
        isMonitor.insert(source.name, source.isMonitor);
    ASSERT_TRUE(isMonitor.contains(QStringLiteral("mic")));
    ASSERT_TRUE(isMonitor.contains(QStringLiteral("sysaudio.monitor")));
    EXPECT_FALSE(isMonitor.value(QStringLiteral("mic")));
    EXPECT_TRUE(isMonitor.value(QStringLiteral("sysaudio.monitor")));
}
