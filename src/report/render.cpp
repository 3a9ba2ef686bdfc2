/*
 * Paints a prepared report, whose positions are template units from the paper's corner, onto
 * images, paged devices and PDF bytes, and finds text in it. Every route goes through paintPage,
 * which scales units by the device's logical dots per inch and fits each text with fitted, so a
 * text too wide for its box is shrunk or cut the same way on every device. findText's hits are
 * handed back to pageImage to mark the same spans.
 */
#include "report/render.h"

#include "fileio/files.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>

namespace report {

namespace {

Qt::Alignment alignmentOf(Align align)
{
    switch (align) {
    case Align::Right:
        return Qt::AlignRight;
    case Align::Centre:
        return Qt::AlignHCenter;
    case Align::Left:
        break;
    }
    return Qt::AlignLeft;
}

QFont fontOf(const TextObject& text)
{
    QFont font(text.font.family);
    font.setPointSizeF(text.font.pointSize);
    font.setBold(text.font.bold);
    return font;
}

// A text too wide for its box is drawn smaller, down to kSmallestShare of its size, and what
// still does not fit is cut off with an ellipsis: nothing is drawn outside the box.
constexpr double kSmallestShare = 0.7;

struct FittedText
{
    QFont font;
    QString text;
};

// Worked case: 10 point text needing 200 pixels in a 150 pixel box gets 10 × max(0.7, 0.75 × 0.98)
// = 7.35 points; in a 100 pixel box the share 0.49 is held at 0.7, 7 points, and lines still too
// wide are elided.
FittedText fitted(const TextObject& text, double width, QPaintDevice* device)
{
    FittedText fit{fontOf(text), text.text};
    const QStringList lines = text.text.split(u'\n');
    const auto widest = [&](const QFont& font) {
        const QFontMetricsF metrics(font, device);
        double most = 0;
        for (const QString& line : lines)
            most = std::max(most, metrics.horizontalAdvance(line));
        return most;
    };
    const double needed = widest(fit.font);
    // A box of zero or negative width would give a share of zero or less, so such a text is drawn
    // as it is.
    if (needed <= width || width <= 0)
        return fit;
    fit.font.setPointSizeF(text.font.pointSize * std::max(kSmallestShare, width / needed * 0.98));
    const QFontMetricsF metrics(fit.font, device);
    QStringList shown;
    // Only the lines still too wide at the smaller size are cut, so the shown text differs from
    // its object's text only where a line was elided.
    for (const QString& line : lines)
        shown << (metrics.horizontalAdvance(line) <= width
                      ? line
                      : metrics.elidedText(line, Qt::ElideRight, width));
    fit.text = shown.join(u'\n');
    return fit;
}

// Paints a page with the paper's corner at -corner; sx and sy are device pixels per unit.
void paintPage(QPainter& painter, const Page& page, double sx, double sy, QPointF corner,
               const QList<TextHit>& hits = {})
{
    // At 300 dots an inch sx is 300 / 91.44 ≈ 3.28, so a point 10 units in lands about 33 pixels
    // in, less the corner.
    const auto toDevice = [&](const QPointF& p) {
        return QPointF(p.x() * sx - corner.x(), p.y() * sy - corner.y());
    };
    for (const TextHit& hit : hits) {
        const TextObject& object = page.texts[hit.text];
        const QRectF box(toDevice(object.box.topLeft()), toDevice(object.box.bottomRight()));
        // A hit is marked where the text as drawn shows it; in a cut-off part, not at all.
        const FittedText text = fitted(object, box.width(), painter.device());
        // The - 1 leaves out the ellipsis that elision puts at the end, so a hit that reaches it
        // is skipped.
        if (text.text != object.text && hit.start + hit.length > text.text.size() - 1)
            continue;
        const QFontMetricsF metrics(text.font, painter.device());
        // For "ab\ncd" and a hit at 3, lineStart is 2 + 1 = 3, lineEnd is -1 so the line is "cd",
        // and lineNumber counts the one newline before it.
        const qsizetype lineStart = QStringView(text.text).left(hit.start).lastIndexOf(u'\n') + 1;
        const qsizetype lineEnd = text.text.indexOf(u'\n', hit.start);
        const QString line = text.text.mid(lineStart, lineEnd < 0 ? -1 : lineEnd - lineStart);
        const int lineNumber = int(QStringView(text.text).left(lineStart).count(u'\n'));
        const double width = metrics.horizontalAdvance(line);
        // The line's left edge is found the way drawText aligns it in the box, then moved on by
        // the width of the line's text before the hit.
        double x = box.left();
        if (object.align == Align::Right)
            x = box.right() - width;
        else if (object.align == Align::Centre)
            x = box.center().x() - width / 2;
        x += metrics.horizontalAdvance(line.left(hit.start - lineStart));
        painter.fillRect(QRectF(x, box.top() + lineNumber * metrics.lineSpacing(),
                                metrics.horizontalAdvance(text.text.mid(hit.start, hit.length)),
                                metrics.height()),
                         QColor(255, 255, 0));
    }
    for (const LineObject& line : page.lines) {
        painter.setPen(QPen(Qt::black, line.width * sx));
        painter.drawLine(QLineF(toDevice(line.line.p1()), toDevice(line.line.p2())));
    }
    painter.setPen(Qt::black);
    for (const TextObject& object : page.texts) {
        const QRectF box(toDevice(object.box.topLeft()), toDevice(object.box.bottomRight()));
        const FittedText text = fitted(object, box.width(), painter.device());
        painter.setFont(text.font);
        // Nothing is clipped to the box: fitted keeps each line within its width, but the height
        // is never checked, so extra lines run below it.
        painter.drawText(box, int(alignmentOf(object.align) | Qt::AlignTop | Qt::TextDontClip),
                         text.text);
    }
}

}  // namespace

// Case is ignored and the search goes on after each whole match, so matches never overlap: "aa" in
// "aaa" gives one hit, at 0. Pages and texts count from 0.
QList<TextHit> findText(const PreparedReport& report, const QString& needle)
{
    QList<TextHit> hits;
    if (needle.isEmpty())
        return hits;
    for (int page = 0; page < report.pages.size(); ++page) {
        const QList<TextObject>& texts = report.pages[page].texts;
        for (int text = 0; text < texts.size(); ++text) {
            qsizetype from = 0;
            while ((from = texts[text].text.indexOf(needle, from, Qt::CaseInsensitive)) >= 0) {
                hits.append({page, text, from, needle.size()});
                from += needle.size();
            }
        }
    }
    return hits;
}

QImage pageImage(const PreparedReport& report, int page, double dpi, const QList<TextHit>& hits)
{
    const QSizeF paper = report.setup.sizeInUnits() * (dpi / kUnitsPerInch);
    QImage image(paper.toSize(), QImage::Format_RGB32);
    // The dots per metre set the image's logical dpi, which the scale below is read from: 96 dpi
    // gives 96 / 0.0254 ≈ 3780.
    const int dotsPerMetre = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    // A page out of range still gives a blank white image of the paper's size.
    if (page < 0 || page >= report.pages.size())
        return image;
    QList<TextHit> onPage;
    for (const TextHit& hit : hits) {
        if (hit.page == page)
            onPage << hit;
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double scale = image.logicalDpiX() / kUnitsPerInch;
    paintPage(painter, report.pages[page], scale, image.logicalDpiY() / kUnitsPerInch, QPointF(),
              onPage);
    return image;
}

bool paintReport(QPagedPaintDevice& device, const PreparedReport& report, int firstPage,
                 int lastPage)
{
    // A lastPage of 0 or less means the last page and a larger one is cut to the page count; a
    // firstPage below 1 becomes 1. If first ends above last, nothing is painted and only the
    // painter's end decides the result.
    const int last = lastPage <= 0 ? int(report.pages.size())
                                   : std::min<int>(lastPage, int(report.pages.size()));
    const int first = std::max(firstPage, 1);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    const double sx = device.logicalDpiX() / kUnitsPerInch;
    const double sy = device.logicalDpiY() / kUnitsPerInch;
    // The device paints from the corner of its paint area; move the origin to the paper's.
    const QPointF corner = device.pageLayout().paintRectPixels(device.logicalDpiX()).topLeft();

    for (int number = first; number <= last; ++number) {
        // Each page after the first starts with newPage; if that fails the result is false.
        if (number > first && !device.newPage())
            return false;
        paintPage(painter, report.pages[number - 1], sx, sy, corner);
    }
    return painter.end();
}

QByteArray pdfDocument(const PreparedReport& report, const QString& title)
{
    return pdfDocument(report, title,
                       QPageLayout(report.setup.paper, QPageLayout::Portrait, QMarginsF()), 1, 0);
}

QByteArray pdfDocument(const PreparedReport& report, const QString& title,
                       const QPageLayout& layout, int firstPage, int lastPage)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Sonarith"));
        // Only size and orientation are kept: with zero margins the paint area is the whole paper,
        // so the corner paintReport shifts by is the paper's own.
        writer.setPageLayout(QPageLayout(layout.pageSize(), layout.orientation(), QMarginsF()));
        paintReport(writer, report, firstPage, lastPage);
    }
    return buffer.data();
}

bool writePdf(const PreparedReport& report, const QString& path, const QString& title,
              QString* error)
{
    return fileio::saveFile(path, pdfDocument(report, title), error);
}

}  // namespace report
