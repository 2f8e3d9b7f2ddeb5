#include <QuorlinCaptureKit/Recognition/RecognitionQueue.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

void RecognitionQueue::run(std::function<std::optional<QString>()> work, Completion completion)
{
    QThreadPool::globalInstance()->start([work = std::move(work), completion = std::move(completion)]() mutable {
        deliver(std::move(completion), work());
    });
}

void RecognitionQueue::deliver(Completion completion, std::optional<QString> result)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!completion || !application)
        return;
    QMetaObject::invokeMethod(
        application, [completion = std::move(completion), result = std::move(result)] { completion(result); },
        Qt::QueuedConnection);
}
