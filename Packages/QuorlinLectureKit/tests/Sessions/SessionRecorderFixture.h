#pragma once

#include <QuorlinCore/Drawing/BlackboardPagesStore.h>
#include <QuorlinLectureKit/Sessions/SessionRecorder.h>
#include <QuorlinLectureKit/Sessions/SessionRecorderSettingsProviding.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>

#include <QDateTime>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimeZone>

#include <functional>
#include <vector>

// The settings side of a recorder under test: a real pages store and deck loader, a page index
// that tests set, and a session folder in a temporary directory.
class FakeSessionSettings : public SessionRecorderSettingsProviding {
public:
    SlideDeckLoader* slideDeckLoader() const override { return loader.get(); }
    int blackboardPageIndex() const override { return pageIndex; }
    QMetaObject::Connection blackboardPageIndexPublisher(QObject* context, std::function<void(int)> handler) override
    {
        handler(pageIndex);
        subscribers.push_back({ QPointer<QObject>(context), std::move(handler) });
        return {};
    }
    BlackboardPagesStore* blackboardPagesStore() const override { return store.get(); }
    std::optional<QUrl> sessionStorageURL() override
    {
        if (folder.isEmpty())
            return std::nullopt;
        return QUrl::fromLocalFile(folder);
    }

    // The page shown changes: subscribers hear it before the value is stored, as the settings do.
    void setPageIndex(int index)
    {
        for (auto& [context, handler] : subscribers) {
            if (context)
                handler(index);
        }
        pageIndex = index;
    }

    std::unique_ptr<SlideDeckLoader> loader = std::make_unique<SlideDeckLoader>();
    std::unique_ptr<BlackboardPagesStore> store = std::make_unique<BlackboardPagesStore>();
    int pageIndex = 0;
    QString folder;
    std::vector<std::pair<QPointer<QObject>, std::function<void(int)>>> subscribers;
};

// A clock that moves only when told to.
struct ManualClock {
    QDateTime now = QDateTime(QDate(2025, 3, 14), QTime(9, 26, 53), QTimeZone::utc());
    std::function<QDateTime()> function()
    {
        return [this] { return now; };
    }
    void advance(double seconds) { now = now.addMSecs(qint64(seconds * 1000)); }
};
