/*
 * Builds prepared reports in memory, writes them as PDF and RTF through writePdf, writeRtf and
 * rtfDocument, and reads the output back with the documents helpers. The checks cover text, word
 * positions, paragraphs and tab stops. Report coordinates are in units of kUnitsPerInch per inch;
 * points and the twips lambda convert them to 72 and 1440 per inch to match what the readers
 * return. PDF files go into one temporary folder that lives as long as the test object. Failed
 * writes are checked to leave nothing at their path.
 */
#include "report/render.h"
#include "report/rtf.h"
#include "support/documents.h"

#include <QTemporaryDir>
#include <QTest>

using namespace report;

namespace {

const TextFont kArial{QStringLiteral("Arial"), 12, false};
const TextFont kBold{QStringLiteral("Arial"), 11, true};
const TextFont kCourier{QStringLiteral("Courier New"), 12, true};

// Two pages with the kinds of text a report holds: left, right and centred boxes, a text of
// several lines, an empty text, a rule, and text with RTF's control characters and beyond ASCII.
PreparedReport sample(const QString& secondPage)
{
    PreparedReport report;
    // QMarginsF takes left, top, right, bottom. The left 91 is the origin of the RTF tab stops,
    // and the top 91 is where the first paragraph's space is measured from.
    report.setup.margins = QMarginsF(91, 91, 47, 91);
    Page first;
    // Texts sharing a top (164, and 284) form one row, which RTF joins into tab-separated
    // paragraphs. The empty text at 200 still keeps a line.
    first.texts = {
        {QRectF(92, 100, 500, 28), QStringLiteral("Zoë Ångström – ½ {a} \\b\\"), kArial},
        {QRectF(94, 164, 94, 20), QStringLiteral("Vowels:"), kBold, Align::Right},
        {QRectF(192, 164, 416, 20), QStringLiteral(" 1  7"), kCourier},
        {QRectF(192, 200, 108, 20), QString(), kArial},
        {QRectF(592, 284, 112, 52), QStringLiteral("Pythagorean\nSystem"), kArial, Align::Centre},
        {QRectF(192, 284, 22, 52), QStringLiteral("1\n0\n1"), kArial, Align::Right},
    };
    // A one-unit rule, which gives no RTF paragraph.
    first.lines = {{QLineF(92, 126, 728, 126), 1}};
    Page second;
    second.texts = {{QRectF(92, 100, 500, 20), secondPage, kArial}};
    report.pages = {first, second};
    return report;
}

double points(double units)
{
    // For example, 92 units become 92 * 72 / kUnitsPerInch points.
    return units * 72 / kUnitsPerInch;
}

}  // namespace

class TestExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pdfText();
    void pdfPlacesTexts_data();
    void pdfPlacesTexts();
    void textsStayInTheirBoxes_data();
    void textsStayInTheirBoxes();
    void rtfText();
    void rtfColumns();
    void failedWritesLeaveNoFile_data();
    void failedWritesLeaveNoFile();

private:
    // Writes the two-page sample again, to the same path, on every call. qFatal aborts the run if
    // writing fails, since no check can go on without the file.
    QString writtenPdf()
    {
        const QString path = folder.filePath(QStringLiteral("sample.pdf"));
        QString error;
        if (!writePdf(sample(QStringLiteral("Page two ends here")), path, QStringLiteral("Sample"),
                      &error))
            qFatal("%s", qPrintable(error));
        return path;
    }

    QTemporaryDir folder;
};

void TestExport::pdfText()
{
    QString error;
    const std::optional<QString> text = documents::pdfText(writtenPdf(), &error);
    QVERIFY2(text, qPrintable(error));
    // Extracted pages are divided by form feeds. Empty parts are dropped, so a trailing feed does
    // not count as a page.
    const QStringList pages = text->split(u'\f', Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), 2);
    QVERIFY2(pages[0].contains(QStringLiteral("Zoë Ångström – ½ {a} \\b\\")), qPrintable(pages[0]));
    // A pattern is used because the label and " 1  7" sit in separate boxes, and the spaces
    // between them in extracted text vary.
    QVERIFY2(pages[0].contains(QRegularExpression(QStringLiteral("Vowels: +1 +7"))),
             qPrintable(pages[0]));
    QVERIFY2(pages[0].contains(QStringLiteral("Pythagorean")), qPrintable(pages[0]));
    QVERIFY2(pages[1].contains(QStringLiteral("Page two ends here")), qPrintable(pages[1]));
}

void TestExport::pdfPlacesTexts_data()
{
    // Where a word's box starts or ends, in points from the page's left edge.
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("edge");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("top");
    QTest::newRow("left") << "Zoë" << 1 << "left" << points(92) << points(100);
    // "Vowels:" is right-aligned in the box 94..188, so it ends at 188.
    QTest::newRow("right") << "Vowels:" << 1 << "right" << points(188) << points(164);
    // "System" is centred in the box 592..704, so it centres on 648.
    QTest::newRow("centred") << "System" << 1 << "centre" << points(648) << points(284);
    QTest::newRow("second page") << "Page" << 2 << "left" << points(92) << points(100);
}

void TestExport::pdfPlacesTexts()
{
    QFETCH(QString, word);
    QFETCH(int, page);
    QFETCH(QString, edge);
    QFETCH(double, x);
    QFETCH(double, top);
    QString error;
    const auto words = documents::pdfWords(writtenPdf(), &error);
    QVERIFY2(words, qPrintable(error));
    // Takes the first extracted word that matches exactly.
    const auto found =
        std::find_if(words->begin(), words->end(), [&](const auto& w) { return w.text == word; });
    QVERIFY2(found != words->end(), qPrintable(word));
    QCOMPARE(found->page, page);
    const double at = edge == u"left"    ? found->box.left()
                      : edge == u"right" ? found->box.right()
                                         : found->box.center().x();
    // The chosen edge must lie within 1.5 points of the expected one.
    QVERIFY2(std::abs(at - x) < 1.5,
             qPrintable(QStringLiteral("%1 at %2, not %3").arg(edge).arg(at).arg(x)));
    // The box reaches from the font's ascent: a little below the text's top.
    const bool second = word == u"System";
    // "System" is the second line of its text, so its box top is expected 14 * 1.15 = 16.1 points
    // below the text's top, with 4 points of slack.
    const double expectedTop = second ? top + 14 * 1.15 : top;
    QVERIFY2(std::abs(found->box.top() - expectedTop) < 4,
             qPrintable(QStringLiteral("top %1, not %2").arg(found->box.top()).arg(expectedTop)));
}

void TestExport::textsStayInTheirBoxes_data()
{
    QTest::addColumn<int>("characters");  // of the text, in a 300-unit box
    QTest::addColumn<int>("align");
    QTest::addColumn<bool>("whole");  // every word is shown
    // With six-character words such as "Wrd00 ", 42 characters give the seven words Wrd00..Wrd06
    // and 60 give ten.
    QTest::newRow("a little too wide: smaller") << 42 << int(Align::Left) << true;
    QTest::newRow("far too wide, left: cut off") << 60 << int(Align::Left) << false;
    QTest::newRow("far too wide, right") << 60 << int(Align::Right) << false;
    QTest::newRow("far too wide, centred") << 60 << int(Align::Centre) << false;
}

// Each word of a text too wide for its box is drawn inside the box.
void TestExport::textsStayInTheirBoxes()
{
    QFETCH(int, characters);
    QFETCH(int, align);
    QFETCH(bool, whole);
    QString text;
    // Appends zero-padded words until the length is reached, then cuts at the character count and
    // trims the trailing space; 42 thus gives 41 characters.
    for (int word = 0; text.size() < characters; ++word)
        text += QStringLiteral("Wrd%1 ").arg(word, 2, 10, QLatin1Char('0'));
    text = text.left(characters).trimmed();
    const QRectF box(200, 100, 300, 40);
    PreparedReport report;
    Page page;
    page.texts = {{box, text, kArial, Align(align)},
                  {QRectF(520, 100, 200, 40), QStringLiteral("Next"), kArial}};
    report.pages = {page};
    const QString path = folder.filePath(QStringLiteral("boxes.pdf"));
    QString error;
    QVERIFY2(writePdf(report, path, QStringLiteral("Boxes"), &error), qPrintable(error));
    const auto words = documents::pdfWords(path, &error);
    QVERIFY2(words, qPrintable(error));
    int shown = 0;
    for (const documents::PdfWord& word : *words) {
        if (word.text == u"Next")
            continue;
        ++shown;
        // Every drawn word of the long text must lie between the box's left and right edges,
        // within half a point; vertical position is not checked.
        QVERIFY2(word.box.left() >= points(box.left()) - 0.5 &&
                     word.box.right() <= points(box.right()) + 0.5,
                 qPrintable(QStringLiteral("%1 at %2..%3 pt, the box %4..%5 pt")
                                .arg(word.text)
                                .arg(word.box.left())
                                .arg(word.box.right())
                                .arg(points(box.left()))
                                .arg(points(box.right()))));
    }
    // The words are single-spaced after trimming, so the word count is the number of spaces plus
    // one.
    const qsizetype words_ = text.count(u' ') + 1;
    QVERIFY(shown > 0);
    // Rows marked whole need every word drawn, with the text made smaller to fit. The other rows
    // need at least one word drawn but not all.
    QCOMPARE(shown == words_, whole);
}

void TestExport::rtfText()
{
    // The second page holds a character beyond the Basic Multilingual Plane as well as braces and
    // a backslash, all of which must come back unchanged.
    const QByteArray rtf = rtfDocument(sample(QStringLiteral("second 𝄞 page {}\\")));
    // Every byte must be 7-bit, so every character beyond ASCII has to be written as an escape.
    for (const char byte : rtf)
        QVERIFY2(uchar(byte) < 0x80, "RTF is 7-bit");
    QString error;
    const auto paragraphs = documents::rtfParagraphs(rtf, &error);
    QVERIFY2(paragraphs, qPrintable(error));
    QStringList texts;
    for (const documents::Paragraph& p : *paragraphs)
        texts << p.text;
    // One paragraph per line of each row; the empty text keeps its line; no page break.
    QCOMPARE(texts, (QStringList{QStringLiteral("\tZoë Ångström – ½ {a} \\b\\"),
                                 QStringLiteral("\tVowels:\t 1  7"), QStringLiteral("\t"),
                                 QStringLiteral("\t1\tPythagorean"), QStringLiteral("\t0\tSystem"),
                                 QStringLiteral("\t1\t"), QStringLiteral("\tsecond 𝄞 page {}\\")}));
    // The second page follows the first with no page break control word.
    QVERIFY(!rtf.contains("\\page"));
}

void TestExport::rtfColumns()
{
    QString error;
    const auto paragraphs = documents::rtfParagraphs(rtfDocument(sample(QString())), &error);
    QVERIFY2(paragraphs, qPrintable(error));
    // Tab stops in twips from the left margin (91 units): "Vowels:" ends at 188, the
    // string starts at 192; the count column ends at 214, the centred text centres on 648.
    const auto twips = [](double units) {
        // For example, 188 gives (188 - 91) * 1440 / kUnitsPerInch, rounded to whole twips.
        return int(std::lround((units - 91) * 1440 / kUnitsPerInch));
    };
    QCOMPARE(paragraphs->at(1).tabStops, (QList<int>{twips(188), twips(192)}));
    QCOMPARE(paragraphs->at(3).tabStops, (QList<int>{twips(214), twips(648)}));
    // The next line of the same row keeps the same stops.
    QCOMPARE(paragraphs->at(4).tabStops, paragraphs->at(3).tabStops);
    // The space above the first row is its distance from the top margin.
    QCOMPARE(paragraphs->at(0).spaceBefore, int(std::lround(9 * 1440 / kUnitsPerInch)));
}

void TestExport::failedWritesLeaveNoFile_data()
{
    QTest::addColumn<bool>("pdf");
    QTest::newRow("pdf") << true;
    QTest::newRow("rtf") << false;
}

void TestExport::failedWritesLeaveNoFile()
{
    QFETCH(bool, pdf);
    // The folder "missing" is never created, so the file cannot be opened for writing.
    const QString path = folder.filePath(QStringLiteral("missing/report.out"));
    QString error;
    const bool written = pdf ? writePdf(sample(QString()), path, QString(), &error)
                             : writeRtf(sample(QString()), path, &error);
    QVERIFY(!written);
    QVERIFY(!error.isEmpty());
    // A failing writer must give a reason and leave no partial file at the path.
    QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(TestExport)
#include "tst_export.moc"
