#pragma once

#include <QuorlinLectureKit/Sessions/SessionEvent.h>

#include <QJsonObject>
#include <QString>

#include <optional>

// One timed event of a session in the form it has in the session JSON's "events" list (a
// session's journal stores them one by one), with the same rules and failures as the whole
// session's coding (LectureSessionCoding.cpp).
namespace SessionEventCoding {

std::optional<QJsonObject> encoded(const SessionTimedEvent& event, QString* error = nullptr);
std::optional<SessionTimedEvent> decoded(const QJsonObject& object, QString* error = nullptr);

} // namespace SessionEventCoding
