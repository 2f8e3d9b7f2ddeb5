#include "Update/ReleaseManifest.h"

#include "Localization/L.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString missingMessage(const QString& key)
{
    return L::t(QStringLiteral("업데이트 정보에 \"%1\" 항목이 없습니다."),
        QStringLiteral("The update information has no \"%1\" value."))
        .arg(key);
}

QString wrongTypeMessage(const QString& key)
{
    return L::t(QStringLiteral("업데이트 정보의 \"%1\" 항목 형식이 올바르지 않습니다."),
        QStringLiteral("The update information's \"%1\" value has the wrong type."))
        .arg(key);
}

QString invalidAddressMessage(const QString& key)
{
    return L::t(QStringLiteral("업데이트 정보의 \"%1\" 항목이 올바른 주소가 아닙니다."),
        QStringLiteral("The update information's \"%1\" value is not a valid address."))
        .arg(key);
}

// Reads the keys in their fixed order and remembers the first failure.
class Reader {
public:
    explicit Reader(const QJsonObject& object)
        : object_(object)
    {
    }

    bool failed() const { return !error_.isEmpty(); }
    const QString& error() const { return error_; }
    void fail(const QString& message)
    {
        if (error_.isEmpty())
            error_ = message;
    }

    QString requiredString(const QString& key)
    {
        if (failed())
            return {};
        const QJsonValue value = object_.value(key);
        if (value.isUndefined() || value.isNull())
            fail(missingMessage(key));
        else if (!value.isString())
            fail(wrongTypeMessage(key));
        return value.toString();
    }

    std::optional<QString> optionalString(const QString& key)
    {
        if (failed())
            return std::nullopt;
        const QJsonValue value = object_.value(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        if (!value.isString()) {
            fail(wrongTypeMessage(key));
            return std::nullopt;
        }
        return value.toString();
    }

    QStringList requiredStringList(const QString& key)
    {
        if (failed())
            return {};
        const QJsonValue value = object_.value(key);
        if (value.isUndefined() || value.isNull()) {
            fail(missingMessage(key));
            return {};
        }
        if (!value.isArray()) {
            fail(wrongTypeMessage(key));
            return {};
        }
        QStringList result;
        for (const QJsonValue& entry : value.toArray()) {
            if (!entry.isString()) {
                fail(wrongTypeMessage(key));
                return {};
            }
            result.append(entry.toString());
        }
        return result;
    }

    static std::optional<QUrl> address(const QString& text)
    {
        const QUrl url(text, QUrl::StrictMode);
        if (text.isEmpty() || !url.isValid())
            return std::nullopt;
        return url;
    }

private:
    QJsonObject object_;
    QString error_;
};

}  // namespace

bool ReleaseManifest::isAcceptablePageURL(const QUrl& url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

std::optional<ReleaseManifest> ReleaseManifest::decode(const QByteArray& json, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        if (error)
            *error = L::t(QStringLiteral("업데이트 정보를 읽을 수 없습니다. 올바른 JSON 객체가 아닙니다."),
                QStringLiteral("The update information could not be read: it is not a JSON object."));
        return std::nullopt;
    }

    Reader reader(document.object());
    ReleaseManifest manifest;
    manifest.channel = reader.requiredString(QStringLiteral("channel"));
    manifest.version = reader.requiredString(QStringLiteral("version"));
    manifest.build = reader.requiredString(QStringLiteral("build"));
    manifest.publishedAt = reader.optionalString(QStringLiteral("publishedAt"));
    manifest.releaseNotes = reader.requiredStringList(QStringLiteral("releaseNotes"));
    manifest.statusLabel = reader.optionalString(QStringLiteral("statusLabel"));

    const QString page = reader.requiredString(QStringLiteral("pageUrl"));
    if (!reader.failed()) {
        if (const auto url = Reader::address(page)) {
            // The page is handed to the browser: nothing but a web page over https is opened.
            if (isAcceptablePageURL(*url))
                manifest.pageURL = *url;
            else
                reader.fail(L::t(QStringLiteral("업데이트 정보의 다운로드 페이지 주소가 https 주소가 아닙니다."),
                    QStringLiteral("The update information's download page is not an https address.")));
        } else {
            reader.fail(invalidAddressMessage(QStringLiteral("pageUrl")));
        }
    }

    if (const auto download = reader.optionalString(QStringLiteral("downloadUrl"))) {
        if (const auto url = Reader::address(*download))
            manifest.downloadURL = *url;
        else
            reader.fail(invalidAddressMessage(QStringLiteral("downloadUrl")));
    }

    if (reader.failed()) {
        if (error)
            *error = reader.error();
        return std::nullopt;
    }
    return manifest;
}
