#include "soundfile/soundformat.h"

#include <QStringList>

namespace soundfile {

QString suffixOf(Format format)
{
    switch (format) {
    case Format::Wav:
        return QStringLiteral("wav");
    case Format::Flac:
        return QStringLiteral("flac");
    case Format::Ogg:
        return QStringLiteral("ogg");
    case Format::Opus:
        return QStringLiteral("opus");
    case Format::Mp3:
        return QStringLiteral("mp3");
    case Format::Midi:
        return QStringLiteral("mid");
    }
    return {};
}

std::optional<Format> formatOfSuffix(QStringView suffix)
{
    for (const Format format : kFormats) {
        if (suffix.compare(suffixOf(format), Qt::CaseInsensitive) == 0)
            return format;
    }
    return std::nullopt;
}

QString nameOf(Format format)
{
    switch (format) {
    case Format::Wav:
        return QStringLiteral("Wave Sound");
    case Format::Flac:
        return QStringLiteral("FLAC");
    case Format::Ogg:
        return QStringLiteral("Ogg Vorbis");
    case Format::Opus:
        return QStringLiteral("Opus");
    case Format::Mp3:
        return QStringLiteral("MP3");
    case Format::Midi:
        return QStringLiteral("MIDI");
    }
    return {};
}

QString dialogFilter()
{
    QStringList entries;
    for (const Format format : kFormats) {
        const QString pattern = QStringLiteral("*.") + suffixOf(format);
        entries << QStringLiteral("%1 (%2)|%2").arg(nameOf(format), pattern);
    }
    return entries.join(u'|');
}

int entryOf(Format format)
{
    return int(format);
}

int fileRate(Format format, int imageRate)
{
    return format == Format::Opus || format == Format::Mp3 ? 48000 : imageRate;
}

}  // namespace soundfile
