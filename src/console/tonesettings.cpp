/*
 * Reads and writes the 24-line tone-settings text and turns it into console settings and back.
 * readLines turns raw file bytes into exactly kLineCount strings, and fileBytes joins strings back
 * into CR LF text. settingsOf reads each value by its Line number through wholeNumber and seconds,
 * and linesOf writes the values in that same line order, so the two must change together.
 * frequencyNotes and notAFloat build the messages for lines that do not read as clean numbers.
 */
#include "console/tonesettings.h"

#include <QStringDecoder>
#include <algorithm>
#include <cmath>

namespace tonesettings {

QStringList readLines(const QByteArray& bytes)
{
    QByteArray readable = bytes;
    // Everything from the first Ctrl-Z byte on is dropped before decoding, so text after it never
    // reaches any line.
    if (const qsizetype end = readable.indexOf('\x1a'); end >= 0)
        readable.truncate(end);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(readable);
    // One bad UTF-8 sequence makes the whole text re-read as Latin-1, which maps every byte to a
    // character, so decoding cannot fail.
    if (utf8.hasError())
        text = QString::fromLatin1(readable);

    QStringList lines;
    QString line;
    // Only a carriage return ends a line, and a lone line feed stays inside it: "a\r\nb\nc\r"
    // gives "a" and "b\nc". Reading stops once 24 lines are collected.
    for (qsizetype i = 0; i < text.size() && lines.size() < kLineCount; ++i) {
        if (text[i] == u'\r') {
            lines << line;
            line.clear();
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            line += text[i];
        }
    }
    // Text after the last carriage return is kept as a final line; an empty remainder adds
    // nothing, so "a\r\n" yields one line before padding.
    if (!line.isEmpty() && lines.size() < kLineCount)
        lines << line;
    // Padding to 24 lets every Line number be read without a range check.
    while (lines.size() < kLineCount)
        lines << QString();
    return lines;
}

QByteArray fileBytes(const QStringList& lines)
{
    QByteArray bytes;
    for (QString line : lines) {
        // A carriage return would end the line early and Ctrl-Z the whole text: each is
        // written as a blank.
        line.replace(u'\r', u' ').replace(QChar(0x1a), u' ');
        bytes += line.toUtf8() + "\r\n";
    }
    return bytes;
}

int wholeNumber(const QString& line)
{
    bool ok = false;
    // Decimals, signs that fail, values outside int and empty lines all read as 0: "440.7" gives
    // 0.
    const int value = line.trimmed().toInt(&ok);
    return ok ? value : 0;
}

QStringList frequencyNotes(const QStringList& lines)
{
    QStringList notes;
    for (int digit = 0; digit < 10; ++digit) {
        const int number = FirstFrequency + digit;
        const QString line = lines.value(number - 1);
        bool whole = false;
        const int value = line.trimmed().toInt(&whole);
        if (!whole || value < 0)
            notes << QStringLiteral("line %1 (digit %2): \"%3\" read as %4 Hz")
                         .arg(number)
                         .arg(digit)
                         .arg(line)
                         .arg(wholeNumber(line));
    }
    return notes;
}

std::optional<double> seconds(const QString& line)
{
    const QString number = line.trimmed();
    bool ok = false;
    // Either separator; then the user's locale, which may write digits of its own.
    double value = QLocale::c().toDouble(QString(number).replace(u',', u'.'), &ok);
    if (!ok) {
        QLocale locale;
        // Group separators are refused, so a number written with them fails instead of being read
        // with its groups joined.
        locale.setNumberOptions(QLocale::RejectGroupSeparator);
        value = locale.toDouble(number, &ok);
    }
    // Infinite and NaN results are refused as well, so a line such as "inf" fails like text does.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString notAFloat(const QString& line)
{
    return QStringLiteral("'%1' is not a valid floating point value").arg(line);
}

QString durationText(double seconds, const QLocale& locale)
{
    QString text = locale.toString(seconds, 'f', 3);
    // The group separator is removed so that seconds() can read the text back: 1234.5 under an
    // English locale becomes "1234.500", not "1,234.500".
    text.remove(locale.groupSeparator());
    return text;
}

QStringList linesOf(const ConsoleSettings& s, const QLocale& locale)
{
    QStringList lines{QStringLiteral("1"), s.dataText, s.numerologyText, QString::number(s.method)};
    for (const int frequency : s.frequencies)
        lines << QString::number(frequency);
    lines << durationText(s.durationSeconds, locale);
    for (const int position : s.sliders)
        lines << QString::number(position);
    lines << QString::number(s.waveItem) << s.octave << QString::number(s.loop ? 1 : 0)
          << QString::number(s.spaceAsZero ? 1 : 0);
    return lines;
}

std::optional<ConsoleSettings> settingsOf(const QStringList& lines, QString* error)
{
    // Line numbers are 1-based; value() gives an empty string past the end, so a short list reads
    // as empty text and 0s.
    const auto line = [&](int number) { return lines.value(number - 1); };
    ConsoleSettings s;
    s.dataText = line(DataText);
    s.numerologyText = line(NumerologyText);
    s.method = wholeNumber(line(Method));
    for (int i = 0; i < 10; ++i)
        s.frequencies[std::size_t(i)] = wholeNumber(line(FirstFrequency + i));
    const std::optional<double> duration = seconds(line(Duration));
    // error is written without a check, so callers must pass a valid pointer.
    if (!duration) {
        *error = QStringLiteral("line %1: %2").arg(Duration).arg(notAFloat(line(Duration)));
        return std::nullopt;
    }
    s.durationSeconds = *duration;
    for (int i = 0; i < ConsoleSettings::SliderCount; ++i)
        s.sliders[std::size_t(i)] = std::clamp(wholeNumber(line(FirstSlider + i)), 0, 100);
    s.waveItem = std::clamp(wholeNumber(line(WaveItem)), -1, 3);
    s.octave = line(Octave);
    // Any non-zero whole number counts as on, and text that is not a number counts as off.
    s.loop = wholeNumber(line(Loop)) != 0;
    s.spaceAsZero = wholeNumber(line(SpaceAsZero)) != 0;
    return s;
}

}  // namespace tonesettings
