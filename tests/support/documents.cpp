/*
 * Reads documents back as text for tests. A hand-written scanner turns RTF bytes into paragraphs
 * with their tab stops and space before. The unrtf and pdftotext command-line tools, run through
 * QProcess with a 30-second limit, give plain text, word boxes and page sizes. Each reader returns
 * an empty optional on failure and writes a reason through the error pointer when one is passed.
 * wordsOutsideTheirBoxes compares pdfWords' output with the text objects of the PreparedReport
 * behind the PDF.
 */
#include "support/documents.h"

#include <QProcess>
#include <QRegularExpression>
#include <cctype>

namespace documents {

namespace {

// The appended "-" makes pdftotext write to standard output. A timeout, crash or non-zero exit
// gives none, with the arguments, Qt's error string and the tool's standard error in error.
std::optional<QByteArray> runPdftotext(const QStringList& arguments, QString* error)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), arguments + QStringList{QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("pdftotext %1 failed (scripts/install-deps installs it): %2 %3")
                         .arg(arguments.join(u' '), process.errorString(),
                              QString::fromLocal8Bit(process.readAllStandardError()));
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

// &amp; is replaced last, so "&amp;lt;" becomes the text "&lt;" rather than "<".
QString unescapeHtml(QString text)
{
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

}  // namespace

std::optional<QList<Paragraph>> rtfParagraphs(QByteArrayView document, QString* error)
{
    const QByteArray rtf = document.toByteArray();
    const auto fail = [error](const QString& why) -> std::optional<QList<Paragraph>> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!rtf.startsWith("{\\rtf1"))
        return fail(QStringLiteral("no {\\rtf1 at the start"));

    // Starts with one empty paragraph; text always goes to the last one, and each \par appends a
    // new one.
    QList<Paragraph> paragraphs{Paragraph{}};
    // Per group: whether its text is skipped (font table, \* destinations).
    QList<bool> skipping;
    int skipAfterUnicode = 0;
    int unicodeSkip = 1;
    // skipping is never empty here, because the document must start with "{", which opens the
    // first group.
    const auto text = [&](QChar c) {
        if (!skipping.back())
            paragraphs.back().text += c;
    };
    qsizetype i = 0;
    while (i < rtf.size()) {
        const char c = rtf[i];
        if (c == '{') {
            // A new group inherits its parent's skipping, so groups nested in a font table stay
            // skipped; the outermost group starts unskipped.
            skipping.append(!skipping.isEmpty() && skipping.back());
            ++i;
        } else if (c == '}') {
            skipping.removeLast();
            if (skipping.isEmpty()) {
                // Closing the outermost group ends the document; anything but whitespace after it
                // fails.
                if (!rtf.mid(i + 1).trimmed().isEmpty())
                    return fail(QStringLiteral("text after the closing brace"));
                // The paragraph after the last \par holds nothing unless text follows it.
                if (paragraphs.back().text.isEmpty())
                    paragraphs.removeLast();
                return paragraphs;
            }
            ++i;
        } else if (c == '\r' || c == '\n') {
            ++i;
        } else if (c != '\\') {
            if (skipAfterUnicode > 0)
                --skipAfterUnicode;
            else
                text(QLatin1Char(c));
            ++i;
        } else if (i + 1 < rtf.size() && QByteArrayView("\\{}").contains(rtf[i + 1])) {
            if (skipAfterUnicode > 0)
                --skipAfterUnicode;
            else
                text(QLatin1Char(rtf[i + 1]));
            i += 2;
        } else if (i + 1 < rtf.size() && rtf[i + 1] == '*') {
            // \* marks the rest of the current group as a destination whose text is skipped.
            skipping.back() = true;
            i += 2;
        } else {
            // A control word is letters, then an optional "-" and digits, then one optional space
            // that belongs to it. For "\tx720 ", word is "tx", number is 720, and i moves past the
            // space.
            qsizetype end = i + 1;
            while (end < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[end])))
                ++end;
            const QByteArray word = rtf.mid(i + 1, end - i - 1);
            qsizetype numberEnd = end;
            if (numberEnd < rtf.size() && rtf[numberEnd] == '-')
                ++numberEnd;
            while (numberEnd < rtf.size() &&
                   std::isdigit(static_cast<unsigned char>(rtf[numberEnd])))
                ++numberEnd;
            // No digits gives toInt of an empty array, 0.
            const int number = rtf.mid(end, numberEnd - end).toInt();
            i = numberEnd;
            if (i < rtf.size() && rtf[i] == ' ')
                ++i;
            // A backslash followed by anything else, such as \', fails here.
            if (word.isEmpty())
                return fail(QStringLiteral("a backslash before '%1'").arg(QLatin1Char(rtf[end])));
            // These tables skip the rest of their group; control words not listed below are
            // ignored.
            if (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info")
                skipping.back() = true;
            else if (word == "par") {
                // A \par inside a skipped group does not start a paragraph.
                if (!skipping.back())
                    paragraphs.append(Paragraph{});
            } else if (word == "tab")
                text(u'\t');
            else if (word == "tx")
                paragraphs.back().tabStops.append(number);
            else if (word == "sb")
                paragraphs.back().spaceBefore = number;
            else if (word == "uc")
                unicodeSkip = number;
            else if (word == "u") {
                text(QChar(char16_t(number < 0 ? number + 65536 : number)));
                skipAfterUnicode = unicodeSkip;
            }
        }
    }
    // The input ran out before the outermost group closed.
    return fail(QStringLiteral("the outer group is not closed"));
}

std::optional<QString> unrtfText(const QString& path, QString* error)
{
    QProcess process;
    process.start(QStringLiteral("unrtf"), {QStringLiteral("--text"), path});
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("unrtf --text %1 failed (scripts/install-deps installs it): "
                                    "%2 %3")
                         .arg(path, process.errorString(),
                              QString::fromLocal8Bit(process.readAllStandardError()));
        return std::nullopt;
    }
    QString text = QString::fromUtf8(process.readAllStandardOutput());
    // The banner: comment lines starting with "###", then a rule of dashes.
    if (text.startsWith(QLatin1String("###"))) {
        // MultilineOption lets ^ and $ match at each line, so the first line of dashes ends the
        // banner. Removal stops right after the dashes, and simplified() removes the line end left
        // behind.
        static const QRegularExpression rule(QStringLiteral("^-+$"),
                                             QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = rule.match(text);
        if (match.hasMatch())
            text.remove(0, match.capturedEnd());
    }
    return text.simplified();
}

std::optional<QString> pdfText(const QString& path, QString* error)
{
    const auto bytes = runPdftotext(
        {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path}, error);
    if (!bytes)
        return std::nullopt;
    // Decoded as UTF-8 to match the -enc argument.
    return QString::fromUtf8(*bytes);
}

std::optional<QList<PdfWord>> pdfWords(const QString& path, QString* error)
{
    const auto bytes = runPdftotext(
        {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path}, error);
    if (!bytes)
        return std::nullopt;
    // Matches either the start of a page element or a whole word element with its four coordinates
    // and text.
    static const QRegularExpression item(
        QStringLiteral("<page |<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" "
                       "xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>"));
    QList<PdfWord> words;
    int page = 0;
    for (const QRegularExpressionMatch& match : item.globalMatch(QString::fromUtf8(*bytes))) {
        // Only the first alternative captures "<page ", so the words of the first page get page 1.
        if (match.captured(0) == u"<page ") {
            ++page;
            continue;
        }
        const QPointF from(match.captured(1).toDouble(), match.captured(2).toDouble());
        const QPointF to(match.captured(3).toDouble(), match.captured(4).toDouble());
        // Word text is escaped in the -bbox output, so it is unescaped before storing.
        words.append({unescapeHtml(match.captured(5)), page, QRectF(from, to)});
    }
    return words;
}

QStringList wordsOutsideTheirBoxes(const report::PreparedReport& report,
                                   const QList<PdfWord>& words)
{
    // Converts report units to points, the unit of pdftotext's boxes.
    const double points = 72 / report::kUnitsPerInch;
    QStringList outside;
    for (const PdfWord& word : words) {
        // Pages count from 1 and the list from 0; value() gives an empty page when the index is
        // out of range, so the word then belongs to no text.
        const QList<report::TextObject>& texts = report.pages.value(word.page - 1).texts;
        const report::TextObject* owner = nullptr;
        double distance = 0;
        for (const report::TextObject& text : texts) {
            // A word cut off ends in an ellipsis.
            const QString stem =
                word.text.endsWith(QChar(0x2026)) ? word.text.chopped(1) : word.text;
            if (stem.isEmpty() || !text.text.contains(stem))
                continue;
            const QRectF box(text.box.topLeft() * points, text.box.size() * points);
            // Estimates the text's height as lines × point size × 1.4 + 2 pt: two lines at 10 pt
            // from top 100 give a bottom of 130.
            const double lines = double(text.text.count(u'\n') + 1);
            const double bottom = box.top() + lines * text.font.pointSize * 1.4 + 2;
            // The word's vertical middle must lie from 2 pt above the box's top down to that
            // estimated bottom.
            if (word.box.center().y() < box.top() - 2 || word.box.center().y() > bottom)
                continue;
            // A box the word's middle stands in first: short words occur in many texts.
            const double x = word.box.center().x();
            // Zero when the word's middle lies within the box's width, otherwise the distance from
            // the box's centre.
            const double off =
                x >= box.left() && x <= box.right() ? 0 : std::abs(x - box.center().x());
            // The smallest distance wins; on a tie the first text keeps ownership.
            if (!owner || off < distance) {
                owner = &text;
                distance = off;
            }
        }
        if (!owner) {
            outside << QStringLiteral("'%1' on page %2 belongs to no text")
                           .arg(word.text)
                           .arg(word.page);
            continue;
        }
        const QRectF box(owner->box.topLeft() * points, owner->box.size() * points);
        // Half a point of tolerance on each side allows for rounding between the two sets of
        // coordinates.
        if (word.box.left() < box.left() - 0.5 || word.box.right() > box.right() + 0.5)
            outside << QStringLiteral("'%1' at %2..%3 pt outside its box %4..%5 pt")
                           .arg(word.text)
                           .arg(word.box.left(), 0, 'f', 1)
                           .arg(word.box.right(), 0, 'f', 1)
                           .arg(box.left(), 0, 'f', 1)
                           .arg(box.right(), 0, 'f', 1);
    }
    return outside;
}

std::optional<QList<QSizeF>> pdfPageSizes(const QString& path, QString* error)
{
    // Runs pdftotext with -bbox again, reading only each page element's width and height, in page
    // order.
    const auto bytes = runPdftotext(
        {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path}, error);
    if (!bytes)
        return std::nullopt;
    static const QRegularExpression page(
        QStringLiteral("<page width=\"([-0-9.]+)\" height=\"([-0-9.]+)\">"));
    QList<QSizeF> sizes;
    for (const QRegularExpressionMatch& match : page.globalMatch(QString::fromUtf8(*bytes)))
        sizes.append(QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()));
    return sizes;
}

}  // namespace documents
