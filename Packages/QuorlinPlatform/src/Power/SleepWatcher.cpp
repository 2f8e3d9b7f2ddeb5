#include <QuorlinPlatform/Power/SleepWatcher.h>

#include <QuorlinPlatform/Platform/PlatformMode.h>

#include <QDBusConnection>

namespace {

class LogindSleepWatcher : public SleepWatcher {
    Q_OBJECT
public:
    explicit LogindSleepWatcher(QObject* parent)
        : SleepWatcher(parent)
    {
        QDBusConnection bus = QDBusConnection::systemBus();
        available_ = bus.isConnected() &&
                     bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                 QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
                                 this, SLOT(prepareForSleep(bool)));
    }

    bool isAvailable() const override { return available_; }

private slots:
    void prepareForSleep(bool start)
    {
        if (start)
            emit willSleep();
        else
            emit didWake();
    }

private:
    bool available_ = false;
};

}  // namespace

std::unique_ptr<SleepWatcher> SleepWatcher::create(QObject* parent)
{
    if (Platform::useFakes())
        return std::make_unique<FakeSleepWatcher>(parent);
    return std::make_unique<LogindSleepWatcher>(parent);
}

#include "SleepWatcher.moc"
