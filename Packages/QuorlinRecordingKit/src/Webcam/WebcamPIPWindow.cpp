#include "Webcam/WebcamPIPWindow.h"

#include <QuorlinCore/Localization/L.h>

QString rawValue(WebcamPIPWindow::Corner corner)
{
    switch (corner) {
    case WebcamPIPWindow::Corner::topLeft:
        return QStringLiteral("topLeft");
    case WebcamPIPWindow::Corner::topRight:
        return QStringLiteral("topRight");
    case WebcamPIPWindow::Corner::bottomLeft:
        return QStringLiteral("bottomLeft");
    case WebcamPIPWindow::Corner::bottomRight:
        return QStringLiteral("bottomRight");
    }
    return QStringLiteral("bottomRight");
}

QString displayName(WebcamPIPWindow::Corner corner)
{
    switch (corner) {
    case WebcamPIPWindow::Corner::topLeft:
        return L::t(QStringLiteral("좌상단"), QStringLiteral("Top Left"));
    case WebcamPIPWindow::Corner::topRight:
        return L::t(QStringLiteral("우상단"), QStringLiteral("Top Right"));
    case WebcamPIPWindow::Corner::bottomLeft:
        return L::t(QStringLiteral("좌하단"), QStringLiteral("Bottom Left"));
    case WebcamPIPWindow::Corner::bottomRight:
        return L::t(QStringLiteral("우하단"), QStringLiteral("Bottom Right"));
    }
    return QString();
}

QString rawValue(WebcamPIPWindow::Shape shape)
{
    switch (shape) {
    case WebcamPIPWindow::Shape::circle:
        return QStringLiteral("circle");
    case WebcamPIPWindow::Shape::rounded:
        return QStringLiteral("rounded");
    }
    return QStringLiteral("circle");
}

QString displayName(WebcamPIPWindow::Shape shape)
{
    switch (shape) {
    case WebcamPIPWindow::Shape::circle:
        return L::t(QStringLiteral("원형"), QStringLiteral("Circle"));
    case WebcamPIPWindow::Shape::rounded:
        return L::t(QStringLiteral("둥근 사각형"), QStringLiteral("Rounded Rectangle"));
    }
    return QString();
}

template <> std::optional<WebcamPIPWindow::Corner> fromRawValue<WebcamPIPWindow::Corner>(const QString& text)
{
    return caseWithRawValue<WebcamPIPWindow::Corner>(text);
}

template <> QList<WebcamPIPWindow::Corner> allCases<WebcamPIPWindow::Corner>()
{
    return { WebcamPIPWindow::Corner::topLeft, WebcamPIPWindow::Corner::topRight, WebcamPIPWindow::Corner::bottomLeft,
        WebcamPIPWindow::Corner::bottomRight };
}

template <> std::optional<WebcamPIPWindow::Shape> fromRawValue<WebcamPIPWindow::Shape>(const QString& text)
{
    return caseWithRawValue<WebcamPIPWindow::Shape>(text);
}

template <> QList<WebcamPIPWindow::Shape> allCases<WebcamPIPWindow::Shape>()
{
    return { WebcamPIPWindow::Shape::circle, WebcamPIPWindow::Shape::rounded };
}
