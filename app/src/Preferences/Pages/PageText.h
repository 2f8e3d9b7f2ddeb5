#pragma once

#include <QuorlinCore/Localization/L.h>

#include <QString>

// The pages' texts are written as their Korean and English forms (UTF-8 literals) and looked up
// when the page is built.
inline QString pageText(const char* ko, const char* en)
{
    return L::t(QString::fromUtf8(ko), QString::fromUtf8(en));
}

// A text around a shortcut's caption: the fixed pieces of each language with the same caption.
inline QString pageText(
    const char* koBefore, const char* koAfter, const char* enBefore, const char* enAfter, const QString& keyCaption)
{
    return L::t(QString::fromUtf8(koBefore) + keyCaption + QString::fromUtf8(koAfter),
        QString::fromUtf8(enBefore) + keyCaption + QString::fromUtf8(enAfter));
}
