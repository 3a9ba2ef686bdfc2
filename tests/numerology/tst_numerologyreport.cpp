/*
 * Tests the numerology report end to end: the values it looks up by field name, the layout of the
 * single printed page, the date line, and the text that comes back out of exported RTF and printed
 * PDF files. Each test builds a ReportValues with AnalysisReportValues, or edits it by hand, and
 * passes it with a report definition and the fixed time kPrepared to PrepareReport. The prepared
 * pages are then inspected directly, or written with writeRtf or writePdf and read back through
 * the documents helpers. The file-local helpers find text objects on a page by their exact text
 * and top coordinate.
 */
#include "numerology/letters.h"
#include "numerology/numerologyreport.h"
#include "report/render.h"
#include "report/rtf.h"
#include "support/documents.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace numerology;

namespace {

// Fixed preparation time handed to every PrepareReport call, so the "Printed:" footer is
// predictable; under the US locale it reads 3/5/24 2:07.
const QDateTime kPrepared(QDate(2024, 3, 5), QTime(14, 7));

// "MARY" with the date calculator on 25 December 1990, as the window shows it.
ReportValues maryWithDate()
{
    // The date digits add up to 1+2+2+5+1+9+9+0 = 29, and with MARY's total of 21 this gives the
    // 29 / 11 / 2 and 50 / 5 seen in the layout rows.
    return AnalysisReportValues(Pythagorean, QStringLiteral("MARY"), QDate(1990, 12, 25));
}

// Returns the first text object whose string and top edge both match, or null when none does. The
// top is compared with ==, so callers must pass the exact layout coordinate and not a rounded one.
const report::TextObject* find(const report::Page& page, const QString& text, double top)
{
    for (const report::TextObject& t : page.texts) {
        if (t.text == text && t.box.top() == top)
            return &t;
    }
    return nullptr;
}

// The texts that start at height top, left to right.
QStringList textsAt(const report::PreparedReport& prepared, double top)
{
    // Only the first page is searched; the matches are ordered by their left edge so that a
    // printed line reads in visual order.
    QList<report::TextObject> texts;
    for (const report::TextObject& t : prepared.pages[0].texts) {
        if (t.box.top() == top)
            texts << t;
    }
    std::sort(texts.begin(), texts.end(),
              [](const auto& a, const auto& b) { return a.box.left() < b.box.left(); });
    QStringList line;
    for (const report::TextObject& t : texts)
        line << t.text;
    return line;
}

}  // namespace

class TestNumerologyReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every test starts from US English because the date label and the printed timestamp follow
    // the default locale, and dateLine changes it.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void values_data();
    void values();
    void printLayout_data();
    void printLayout();
    void printRulesAndFooter();
    void dateLine_data();
    void dateLine();
    void emptyData();
    void exportReadsBack_data();
    void exportReadsBack();
    void exportReadsBackInUnrtf();
    void printedPdfReadsBack();
    void longNameStaysInItsBoxes();
};

void TestNumerologyReport::values_data()
{
    // Every row queries the same values, those of "MARy" without a date; known says whether
    // frReport1GetValue recognises the field name at all.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("value");
    // "MARy": the lower-case y is marked as a vowel (7 in the Pythagorean table).
    QTest::newRow("method") << "Method" << true << "Pythagorean";
    QTest::newRow("data upper-cased") << "Data" << true << "MARY";
    QTest::newRow("vowels carry the y") << "Vowels" << true << " 1 7";
    QTest::newRow("consonants") << "Consonants" << true << "4 9 ";
    QTest::newRow("vowel total") << "VTot" << true << "8";
    // Consonants M=4 and R=9 give 13, reduced by adding its digits: 1+3 = 4. The lower-case y is
    // not counted among them.
    QTest::newRow("consonant total") << "CTot" << true << "13 / 4";
    // 1+7+4+9 = 21, and 2+1 = 3.
    QTest::newRow("total") << "Total" << true << "21 / 3";
    QTest::newRow("V7") << "V7" << true << "1";
    QTest::newRow("C9") << "C9" << true << "1";
    QTest::newRow("T1") << "T1" << true << "1";
    QTest::newRow("T2") << "T2" << true << "0";
    QTest::newRow("vvt") << "vvt" << true << "2";
    QTest::newRow("cct") << "cct" << true << "2";
    QTest::newRow("ttt") << "ttt" << true << "4";
    // Without a date the field still exists but prints empty.
    QTest::newRow("no date") << "Dates" << true << "";
    QTest::newRow("footer") << "nameftr" << true << "https://sonarith.org";
    QTest::newRow("master") << "master" << true << "33";
    QTest::newRow("date results while the panel is hidden") << "DayTot" << false << "";
    // Lookups are case sensitive, so "data" is unknown even though "Data" is known.
    QTest::newRow("names keep their case") << "data" << false << "";
    // Digit fields cover 1 to 9 only, so names for 0 and 10 give no value.
    QTest::newRow("no digit 0") << "V0" << false << "";
    QTest::newRow("no digit 10") << "V10" << false << "";
}

void TestNumerologyReport::values()
{
    QFETCH(QString, name);
    QFETCH(bool, known);
    QFETCH(QString, value);
    // An empty optional means the field name is unknown, which is different from a known field
    // with an empty value.
    const std::optional<QString> got =
        frReport1GetValue(AnalysisReportValues(Pythagorean, QStringLiteral("MARy")), name);
    QCOMPARE(got.has_value(), known);
    if (known)
        QCOMPARE(*got, value);
}

void TestNumerologyReport::printLayout_data()
{
    QTest::addColumn<QString>("text");
    // Each row gives the text, its box, its font and its alignment on page 1 of frReport1 filled
    // with maryWithDate().
    QTest::addColumn<QRectF>("box");  // height not checked
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("size");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("align");
    const QString arial = QStringLiteral("Arial");
    const QString courier = QStringLiteral("Courier New");
    constexpr int left = int(report::Align::Left);
    constexpr int right = int(report::Align::Right);
    constexpr int centre = int(report::Align::Centre);
    // Rows carry a zero height because printLayout checks only the left edge, the top (through
    // find) and the width of each box.
    const auto row = [&](const char* name, const QString& text, double x, double y, double w,
                         const QString& family, double size, bool bold, int align) {
        QTest::newRow(name) << text << QRectF(x, y, w, 0) << family << size << bold << align;
    };
    row("title", "MARY", 92, 96, 636, arial, 18, false, left);
    row("totals heading", "Total", 612, 136, 116, arial, 12, true, left);
    row("vowels label", "Vowels:", 94, 164, 94, arial, 11, true, right);
    // One character per letter of MARY: only the A (1) is a vowel, so the other positions are
    // blank and the digits stay under their letters.
    row("vowel string", " 1  ", 192, 164, 416, courier, 12, true, left);
    row("vowel total", "1", 612, 164, 116, arial, 11, false, left);
    row("data label", "Data:", 94, 192, 94, arial, 11, true, right);
    row("data", "MARY", 192, 192, 416, courier, 12, true, left);
    row("total", "21 / 3", 612, 192, 116, arial, 11, false, left);
    row("consonants label", "Consonants:", 94, 220, 94, arial, 11, true, right);
    // Here the y is upper case and counts as a consonant (7), so the consonant total becomes 4+9+7
    // = 20, which reduces to 2.
    row("consonant string", "4 97", 192, 220, 412, courier, 12, true, left);
    row("consonant total", "20 / 2", 612, 220, 116, arial, 11, false, left);
    row("header 1", "1", 192, 256, 22, arial, 11, true, right);
    row("header 9", "9", 416, 256, 22, arial, 11, true, right);
    row("header total", "Total", 444, 256, 42, arial, 11, true, right);
    // Multi-line cells are single text objects whose lines are joined with newlines; the three
    // labels and each column are matched as a whole.
    row("row labels", "Vowels:\nConsonants:\nTotals:", 94, 284, 94, arial, 11, true, right);
    row("column 1", "1\n0\n1", 192, 284, 22, arial, 11, false, right);
    row("column 4", "0\n1\n1", 276, 284, 22, arial, 11, false, right);
    row("row totals", "1\n3\n4", 456, 284, 30, arial, 11, false, right);
    row("method", "Pythagorean\nSystem", 592, 284, 112, arial, 14, false, centre);
    // The date label is written in the default locale's order and separator, followed by a colon.
    row("date label", "12/25/1990:", 96, 356, 94, arial, 11, true, right);
    row("date total", "29 / 11 / 2", 192, 356, 108, arial, 11, false, left);
    row("name and date label", "Name and Date:", 336, 356, 126, arial, 11, true, right);
    row("name and date", "50 / 5", 464, 356, 108, arial, 11, false, left);
    row("day label", "Day:", 616, 356, 38, arial, 11, true, right);
    row("day total", "25 / 7", 656, 356, 68, arial, 11, false, left);
    row("notes", "Notes:", 92, 392, 56, arial, 11, true, left);
    row("site", "https://sonarith.org", 284, 896, 440, arial, 8, false, right);
}

void TestNumerologyReport::printLayout()
{
    QFETCH(QString, text);
    QFETCH(QRectF, box);
    QFETCH(QString, family);
    QFETCH(double, size);
    QFETCH(bool, bold);
    QFETCH(int, align);
    // The report is prepared anew for every row. The page count, margins and paper size are
    // checked each time along with the row's text object.
    const report::PreparedReport prepared = PrepareReport(frReport1(), maryWithDate(), kPrepared);
    QCOMPARE(prepared.pages.size(), 1);
    QCOMPARE(prepared.setup.margins, QMarginsF(91, 91, 47, 91));
    QCOMPARE(prepared.setup.paper.id(), QPageSize::Letter);
    const report::TextObject* found = find(prepared.pages[0], text, box.top());
    QVERIFY2(found, qPrintable(text));
    QCOMPARE(found->box.left(), box.left());
    QCOMPARE(found->box.width(), box.width());
    QCOMPARE(found->font, (report::TextFont{family, size, bold}));
    QCOMPARE(int(found->align), align);
}

void TestNumerologyReport::printRulesAndFooter()
{
    const report::PreparedReport prepared = PrepareReport(frReport1(), maryWithDate(), kPrepared);
    // The first rule runs under the title, the second under the "Notes:" heading, and the rest
    // make the ruled lines for notes.
    QList<QLineF> expected{QLineF(92, 126, 728, 126), QLineF(148, 408, 728, 408)};
    // From 448 to 848 in steps of 40 gives 11 more rules, 13 in all. Comparing the lists also
    // checks their order.
    for (int y = 448; y <= 848; y += 40)
        expected << QLineF(92, y, 728, y);
    QList<QLineF> lines;
    for (const report::LineObject& line : prepared.pages[0].lines)
        lines << line.line;
    QCOMPARE(lines, expected);

    // At the footer height there are exactly two texts: the printed timestamp on the left and the
    // site text on the right.
    const QStringList footer = textsAt(prepared, 896);
    QCOMPARE(footer.size(), 2);
    // Only the start is checked, since what follows the time is not fixed by this test.
    QVERIFY2(footer[0].startsWith(QStringLiteral("Printed:  3/5/24 2:07")), qPrintable(footer[0]));
}

void TestNumerologyReport::dateLine_data()
{
    QTest::addColumn<bool>("panelShown");
    QTest::addColumn<bool>("calculated");
    QTest::addColumn<QLocale>("locale");
    // The six texts at the date line's height, ordered left to right.
    QTest::addColumn<QStringList>("line");  // left to right
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("a date") << true << true << us << QStringList{"12/25/1990:",    "29 / 11 / 2",
                                                                 "Name and Date:", "50 / 5",
                                                                 "Day:",           "25 / 7"};
    // The German locale changes the separator but not the order of the fields: month, day, year.
    QTest::newRow("the system's separator")
        << true << true << QLocale(QLocale::German, QLocale::Germany)
        << QStringList{"12.25.1990:", "29 / 11 / 2", "Name and Date:", "50 / 5", "Day:", "25 / 7"};
    // The results stay in their fields, but a hidden panel prints none of them.
    QTest::newRow("panel hidden after a calculation")
        << false << true << us << QStringList{"", "", "", "", "", ""};
    QTest::newRow("panel shown, nothing calculated")
        << true << false << us << QStringList{"", "", "", "", "", ""};
}

void TestNumerologyReport::dateLine()
{
    QFETCH(bool, panelShown);
    QFETCH(bool, calculated);
    QFETCH(QLocale, locale);
    QFETCH(QStringList, line);
    // Changing the default locale here is undone by init before the next test.
    QLocale::setDefault(locale);
    ReportValues values = maryWithDate();
    values.datePanelShown = panelShown;
    // Clearing these four fields reproduces what the window holds once the date has been edited
    // after a calculation.
    if (!calculated) {
        // What the window holds after the date field changed: the results cleared.
        values.dateSum = 0;
        values.dayTotal.clear();
        values.dateTotal.clear();
        values.nameAndDate.clear();
    }
    // The date line lies at 356 in frReport1 and at 244 in frReport2. Both reports must print the
    // same six texts, empty ones included.
    QCOMPARE(textsAt(PrepareReport(frReport1(), values, kPrepared), 356), line);
    QCOMPARE(textsAt(PrepareReport(frReport2(), values, kPrepared), 244), line);
}

void TestNumerologyReport::emptyData()
{
    const report::PreparedReport prepared =
        PrepareReport(frReport1(), AnalysisReportValues(Chaldean, QString()), kPrepared);
    const report::Page& page = prepared.pages[0];
    // Looking up an empty QString at the title height finds the title object, which shows that it
    // is still placed, only empty.
    QVERIFY(find(page, QString(), 96));  // the title
    QVERIFY(find(page, QStringLiteral("0"), 164));
    QVERIFY(find(page, QStringLiteral("0"), 192));
    QVERIFY(find(page, QStringLiteral("0"), 220));
    // Each column of the count table prints "0" on all three lines.
    QVERIFY(find(page, QStringLiteral("0\n0\n0"), 284));
    QVERIFY(find(page, QStringLiteral("Chaldean\nSystem"), 284));
}

void TestNumerologyReport::exportReadsBack_data()
{
    QTest::addColumn<bool>("withDate");
    QTest::addColumn<QString>("dateLine");
    // Paragraph texts use tabs between cells, so even an empty date line keeps its six tabs.
    QTest::newRow("with a date")
        << true << "\t12/25/1990:\t29 / 11 / 2\tName and Date:\t50 / 5\tDay:\t25 / 7";
    // Empty lines are kept.
    QTest::newRow("without") << false << "\t\t\t\t\t\t";
}

void TestNumerologyReport::exportReadsBack()
{
    QFETCH(bool, withDate);
    QFETCH(QString, dateLine);
    // Without a date the date results stay empty, but the date line is still written.
    const ReportValues values =
        withDate ? maryWithDate() : AnalysisReportValues(Pythagorean, QStringLiteral("MARY"));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("mary.rtf"));
    QString error;
    // writeRtf returns false on failure and puts the reason into error.
    QVERIFY2(report::writeRtf(PrepareReport(frReport2(), values, kPrepared), path, &error),
             qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const auto paragraphs = documents::rtfParagraphs(file.readAll(), &error);
    QVERIFY2(paragraphs, qPrintable(error));
    QStringList texts;
    for (const documents::Paragraph& p : *paragraphs)
        texts << p.text;
    // The spaces before some labels are part of the exported text; they pad those labels to a
    // common width.
    QCOMPARE(texts, (QStringList{
                        "\tPythagorean System\tTotal",
                        "\t        Vowels:\t 1  \t1",
                        "\t             Data:\tMARY\t21 / 3",
                        "\tConsonants:\t4 97\t20 / 2",
                        "\t1\t2\t3\t4\t5\t6\t7\t8\t9\tTotal",
                        "\t         Vowels:\t1\t0\t0\t0\t0\t0\t0\t0\t0\t1",
                        "\tConsonants:\t0\t0\t0\t1\t0\t0\t1\t0\t1\t3",
                        "\t          Totals:\t1\t0\t0\t1\t0\t0\t1\t0\t1\t4",
                        dateLine,
                    }));
}

// A reader that is not ours finds every row of the export, in order. unrtf ends a line at each
// tab, so the text is compared with its blanks collapsed.
void TestNumerologyReport::exportReadsBackInUnrtf()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("mary.rtf"));
    QString error;
    const ReportValues values =
        AnalysisReportValues(Pythagorean, QStringLiteral("MARY ANN LEE"), QDate(1990, 12, 25));
    QVERIFY2(report::writeRtf(PrepareReport(frReport2(), values, kPrepared), path, &error),
             qPrintable(error));
    const std::optional<QString> text = documents::unrtfText(path, &error);
    QVERIFY2(text, qPrintable(error));
    const QStringList rows{
        "Pythagorean System Total",
        "Vowels: 1 1 55 12 / 3",
        "Data: MARY ANN LEE 45 / 9",
        "Consonants: 4 97 55 3 33 / 6",
        "1 2 3 4 5 6 7 8 9 Total",
        "Vowels: 2 0 0 0 2 0 0 0 0 4",
        "Consonants: 0 0 1 1 2 0 1 0 1 6",
        "Totals: 2 0 1 1 4 0 1 0 1 10",
        "12/25/1990: 29 / 11 / 2",
        "Name and Date: 74 / 11 / 2",
        "Day: 25 / 7",
    };
    // Row after row, nothing between them and nothing after the last.
    QCOMPARE(*text, rows.join(u' '));
}

void TestNumerologyReport::printedPdfReadsBack()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("mary.pdf"));
    QString error;
    QVERIFY2(report::writePdf(PrepareReport(frReport1(), maryWithDate(), kPrepared), path,
                              QStringLiteral("MARY"), &error),
             qPrintable(error));
    const std::optional<QString> text = documents::pdfText(path, &error);
    QVERIFY2(text, qPrintable(error));
    // The extracted text must hold exactly one form feed. "System" is checked on its own because
    // the method cell prints as two lines.
    QCOMPARE(text->count(u'\f'), 1);
    QVERIFY(text->contains(QStringLiteral("System")));
    // Top to bottom, as a reader meets them.
    qsizetype at = 0;
    // Each string is searched for only after the end of the previous match, so the order is
    // enforced. That is also why "MARY" is listed twice: once for the title and once for the data
    // row.
    for (const char* expected :
         {"MARY", "Total", "Vowels:", "Data:", "MARY", "21 / 3", "Consonants:", "4 97",
          "Pythagorean", "Totals:", "12/25/1990:", "Name and Date:", "50 / 5",
          "Notes:", "Printed:", "3/5/24", "https://sonarith.org"}) {
        const qsizetype found = text->indexOf(QString::fromUtf8(expected), at);
        QVERIFY2(found >= 0,
                 qPrintable(QString::fromUtf8(expected) + QStringLiteral(" in ") + text->mid(at)));
        at = found + qsizetype(qstrlen(expected));
    }
}

// A name as long as the field takes, in wide letters: every word of the printed report stays
// in its box.
void TestNumerologyReport::longNameStaysInItsBoxes()
{
    const QString name =
        QStringLiteral("Wolfgang Maximilian Bartholomew Montgomery Wetherington Wyat");
    // The length is checked so that the test fails if the literal is ever edited to a different
    // size.
    QCOMPARE(name.size(), 60);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("long.pdf"));
    const report::PreparedReport prepared = PrepareReport(
        frReport1(), AnalysisReportValues(Pythagorean, name, QDate(1990, 12, 25)), kPrepared);
    QString error;
    QVERIFY2(report::writePdf(prepared, path, name, &error), qPrintable(error));
    const auto words = documents::pdfWords(path, &error);
    QVERIFY2(words, qPrintable(error));
    // wordsOutsideTheirBoxes returns a description for each extracted word that lies outside its
    // text object's box, so an empty list means every word fits.
    const QStringList outside = documents::wordsOutsideTheirBoxes(prepared, *words);
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
}

QTEST_MAIN(TestNumerologyReport)
#include "tst_numerologyreport.moc"
