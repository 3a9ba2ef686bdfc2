/*
 * Maps each Format to its file suffix and dialog name through a table indexed by the enum's value.
 * The static_assert keeps the table as long as kFormats. The dialog filter lists the formats in
 * enum order, which is what makes entryOf the enum's value.
 */
#include "soundfile/soundformat.h"

#include <QStringList>
#include <iterator>

namespace soundfile {

namespace {

struct Kind
{
    const char* suffix;
    const char* name;
};

// In the order of Format.
constexpr Kind kKinds[] = {{"wav", "Wave Sound"}, {"flac", "FLAC"}, {"ogg", "Ogg Vorbis"},
                           {"opus", "Opus"},      {"mp3", "MP3"},   {"mid", "MIDI"}};
static_assert(std::size(kKinds) == std::size(kFormats));

}  // namespace

QString suffixOf(Format format)
{
    return QLatin1String(kKinds[int(format)].suffix);
}

// Compares against each suffix without regard to case: "MP3" gives Mp3, "mpeg" gives none.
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
    return QLatin1String(kKinds[int(format)].name);
}

// For example "Wave Sound (*.wav)|*.wav|FLAC (*.flac)|*.flac" and so on.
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

// Opus at 44,100 gives 48,000; FLAC at 44,100 stays 44,100.
int fileRate(Format format, int imageRate)
{
    return format == Format::Opus || format == Format::Mp3 ? 48000 : imageRate;
}

}  // namespace soundfile
