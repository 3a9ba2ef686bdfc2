#pragma once

#include <QDir>
#include <QString>

// Texts the console's files share: the names it proposes and the messages of a failed write.
namespace consolefiles {

// The message for a file that cannot be written, with the reason.
inline QString cannotCreate(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot create file %1. %2").arg(QDir::toNativeSeparators(path), reason);
}

// A name a file can have: "/" and control characters become "-" ("12/25/1990" would name
// folders).
inline QString fileNameOf(QString text)
{
    for (QChar& c : text) {
        if (c == u'/' || c.category() == QChar::Other_Control)
            c = u'-';
    }
    return text;
}

}  // namespace consolefiles
