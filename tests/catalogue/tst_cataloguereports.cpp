/*
 * Checks the catalogue listings in their four orders in two ways. As printed: each prepared report
 * is written to a PDF file and its text is read back. As laid out: text objects are looked up on
 * the prepared report's first page, and their boxes, fonts and alignment are checked. printedPages
 * goes the whole way from records to lines: it creates a catalogue file, opens it through
 * TonesDatabase, prepares the listing, writes the PDF and splits the extracted text into pages of
 * non-blank lines. init sets a United States English default locale before every test, so CPS
 * values print with comma grouping, and kPrepared fixes the time of preparation, so footers
 * compare as text.
 */
#include "catalogue/cataloguereports.h"
#include "catalogue/tonesdatabase.h"
#include "report/render.h"
#include "support/documents.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace catalogue;

namespace {

// The time every listing here is prepared at; the date at the front of each footer comes from it,
// so the expected footers can be written out in full.
const QDateTime kPrepared(QDate(2024, 3, 5), QTime(14, 7));

// Two spellings of one category and of one source, a frequency in the thousands, an empty CPS
// and two records that differ in Source alone.
const QList<ToneRecord> kRecords{
    {"Solfeggio", "UT", 396, "Horowitz"},   {"Solfeggio", "MI", 528, "Puleo"},
    {"Planets", "Earth", 136, "Cousto"},    {"planets", "Moon", 210, "cousto"},
    {"Brain", "Gamma", 12500, "Cousto"},    {"Brain", "Gamma", 12500, "Lab notes"},
    {"Tuning", "Silent", std::nullopt, ""},
};

// The listing of the catalogue as a PDF file, read back: each page's lines, blanks between
// words folded to one.
QList<QStringList> printedPages(const QList<ToneRecord>& records, ReportOrder kind)
{
    // The temporary directory, with the catalogue file and the PDF in it, is removed when the
    // function returns; only the extracted strings leave it.
    QTemporaryDir dir;
    const QString catalogueFile = dir.filePath(QLatin1String(kFileName));
    QString error;
    // Failures stop the whole run with qFatal: QVERIFY and its kin return from the function they
    // are in, and cannot be used in one that returns a value.
    if (!createCatalogueFile(catalogueFile, records, false, &error))
        qFatal("%s", qPrintable(error));
    TonesDatabase database(QStringLiteral("listing"));
    if (!database.open(catalogueFile, TonesDatabase::Missing::Refuse))
        qFatal("%s", qPrintable(database.errorString()));
    // This overload reads the records through the open database and signals failure with an empty
    // optional and the error text; the tests further down use the overload that takes the records
    // directly.
    const std::optional<report::PreparedReport> listing =
        prepareListing(database, kind, &error, kPrepared);
    if (!listing)
        qFatal("%s", qPrintable(error));
    const QString pdf = dir.filePath(QStringLiteral("listing.pdf"));
    if (!report::writePdf(*listing, pdf, listingTitle(kind), &error))
        qFatal("%s", qPrintable(error));
    const std::optional<QString> text = documents::pdfText(pdf, &error);
    if (!text)
        qFatal("%s", qPrintable(error));
    QList<QStringList> pages;
    // Each page ends with a form feed, so splitting leaves an empty last element: "A\fB\f" gives
    // "A", "B" and "". Dropping it makes the page count right.
    QStringList pageTexts = text->split(u'\f');
    pageTexts.removeLast();  // after the last form feed
    for (const QString& page : std::as_const(pageTexts)) {
        QStringList lines;
        // Each line is taken by value so simplified() can replace it: runs of blanks fold to one
        // and the ends are trimmed. Lines left empty are dropped, so the PDF's spacing never
        // reaches the comparisons.
        for (QString line : page.split(u'\n')) {
            line = line.simplified();
            if (!line.isEmpty())
                lines << line;
        }
        pages << lines;
    }
    return pages;
}

// Returns the first text object whose text matches exactly, or null; the pointer points into
// page.texts and is good as long as the page is. Where a text repeats, as "12,500" does, only the
// first is seen.
const report::TextObject* findText(const report::Page& page, const QString& text)
{
    for (const report::TextObject& t : page.texts) {
        if (t.text == text)
            return &t;
    }
    return nullptr;
}

}  // namespace

class TestCatalogueReports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest calls init before each test function and before each row of a data-driven one, so a
    // locale changed by one test does not reach the next.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void listingsReadBack_data();
    void listingsReadBack();
    void longTextsStayInTheirColumns_data();
    void longTextsStayInTheirColumns();
    void layoutPlacesTexts_data();
    void layoutPlacesTexts();
    void pagesCountInTheFooter();
    void separatorsWhateverTheLocale();
};

void TestCatalogueReports::listingsReadBack_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("lines");

    // The footer read back as one line: the date from kPrepared, the address and the page of
    // pages.
    const QString footer = QStringLiteral("3/5/24 https://sonarith.org 1 of 1");
    // Groups sort without regard to case, so "planets" sits next to "Planets" rather than after
    // "Tuning", yet each spelling gets a header of its own. The two Gamma records differ only in
    // Source, which this listing does not print, so they read back as two equal lines. The record
    // with no CPS prints its subcategory alone.
    QTest::newRow("category") << int(ReportOrder::Category)
                              << QStringList{"Tones Listed by Category",
                                             "CPS SubCategory",
                                             "Brain",
                                             "12,500 Gamma",
                                             "12,500 Gamma",
                                             "Planets",
                                             "136 Earth",
                                             "planets",
                                             "210 Moon",
                                             "Solfeggio",
                                             "396 UT",
                                             "528 MI",
                                             "Tuning",
                                             "Silent",
                                             footer};
    // A blank CPS sorts before every number, and the order is numeric: as text "12,500" would come
    // before "136", here it comes last.
    QTest::newRow("frequency") << int(ReportOrder::Frequency)
                               << QStringList{"Tones Listed by Frequency",
                                              "CPS Category SubCategory",
                                              "Tuning Silent",
                                              "136 Planets Earth",
                                              "210 planets Moon",
                                              "396 Solfeggio UT",
                                              "528 Solfeggio MI",
                                              "12,500 Brain Gamma",
                                              "12,500 Brain Gamma",
                                              footer};
    // An empty source is a group of its own; rows within a group by category, then CPS.
    QTest::newRow("source") << int(ReportOrder::Source)
                            << QStringList{"Tones Listed by Source",
                                           "CPS Category SubCategory",
                                           "Tuning Silent",
                                           "Cousto",
                                           "12,500 Brain Gamma",
                                           "136 Planets Earth",
                                           "cousto",
                                           "210 planets Moon",
                                           "Horowitz",
                                           "396 Solfeggio UT",
                                           "Lab notes",
                                           "12,500 Brain Gamma",
                                           "Puleo",
                                           "528 Solfeggio MI",
                                           footer};
    // The subcategory is the group header here, so each row prints CPS and Category only; the
    // record with no CPS prints "Tuning" alone under "Silent".
    QTest::newRow("subcategory") << int(ReportOrder::SubCategory)
                                 << QStringList{"Tones Listed by SubCategory",
                                                "CPS Category",
                                                "Earth",
                                                "136 Planets",
                                                "Gamma",
                                                "12,500 Brain",
                                                "12,500 Brain",
                                                "MI",
                                                "528 Solfeggio",
                                                "Moon",
                                                "210 planets",
                                                "Silent",
                                                "Tuning",
                                                "UT",
                                                "396 Solfeggio",
                                                footer};
}

// The whole listing as printed: title, column titles, a group header wherever the group's
// value changes (letter case included), rows in the listing's order, and the footer.
void TestCatalogueReports::listingsReadBack()
{
    QFETCH(int, kind);
    QFETCH(QStringList, lines);
    // Seven records fit on one page, so one page is expected and compared line for line, title to
    // footer.
    const QList<QStringList> pages = printedPages(kRecords, ReportOrder(kind));
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages[0], lines);
}

void TestCatalogueReports::longTextsStayInTheirColumns_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("by category") << int(ReportOrder::Category);
    QTest::newRow("by frequency") << int(ReportOrder::Frequency);
    QTest::newRow("by source") << int(ReportOrder::Source);
    QTest::newRow("by subcategory") << int(ReportOrder::SubCategory);
}

// Texts as long as the catalogue takes, in wide capitals, and a ten-digit CPS: every word of
// the printed listing stays in its column.
void TestCatalogueReports::longTextsStayInTheirColumns()
{
    QFETCH(int, kind);
    // Wide capitals take the most room per character, so these are the hardest texts to keep
    // inside a column.
    const QString wide = QStringLiteral("WWWWWWW MMMMMMMM WWWWWWWW MMMMMMM WWWWWW");
    // Forty characters, the most a Category holds by the seed reader's rule; wide plus its first
    // 20 characters makes the Source 60, its own maximum.
    QCOMPARE(wide.size(), 40);
    // 2147483647 is the largest 32-bit int: ten digits, "2,147,483,647" once grouped.
    const QList<ToneRecord> rows{{wide, wide, 2147483647, wide + wide.left(20)},
                                 {"Body", "Heart", 528, "Puleo"}};
    // Prepared straight from records, without a catalogue file, so the report's own text boxes are
    // at hand to compare with where the PDF put each word.
    const report::PreparedReport listing = prepareListing(ReportOrder(kind), rows, kPrepared);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("listing.pdf"));
    QString error;
    QVERIFY2(report::writePdf(listing, pdf, listingTitle(ReportOrder(kind)), &error),
             qPrintable(error));
    const auto words = documents::pdfWords(pdf, &error);
    QVERIFY2(words, qPrintable(error));
    // Each entry names a word printed outside the box of the text it belongs to; the entries
    // joined make the failure message.
    const QStringList outside = documents::wordsOutsideTheirBoxes(listing, *words);
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
}

void TestCatalogueReports::layoutPlacesTexts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    // left and width are in millimetres and are turned into report units with unitsFromMm before
    // comparing; QCOMPARE compares doubles with a fuzzy tolerance.
    QTest::addColumn<double>("left");   // mm
    QTest::addColumn<double>("width");  // mm
    QTest::addColumn<double>("size");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("align");

    constexpr int left = int(report::Align::Left);
    constexpr int right = int(report::Align::Right);
    constexpr int centre = int(report::Align::Centre);
    const int cat = int(ReportOrder::Category);
    const int cps = int(ReportOrder::Frequency);
    const int src = int(ReportOrder::Source);
    const int sub = int(ReportOrder::SubCategory);
    // Enum values go in as ints because the data columns are declared int.
    const auto row = [](const char* name, int kind, const QString& text, double x, double w,
                        double size, bool bold, int align) {
        QTest::newRow(name) << kind << text << x << w << size << bold << align;
    };
    // In the frequency listing the CPS column spans 20.0 to 32.8 mm and Category starts at 40.8, 8
    // mm to its right. The category listing is narrower: its title runs from 25.5 to 201.8 mm,
    // against 20.0 to 201.9 here.
    row("frequency title", cps, "Tones Listed by Frequency", 20.0, 181.9, 14, true, centre);
    row("frequency CPS title", cps, "CPS", 20.0, 12.8, 10, true, right);
    row("frequency CPS", cps, "12,500", 20.0, 12.8, 10, false, right);
    row("frequency category", cps, "Brain", 40.8, 78.7, 10, false, left);
    row("frequency subcategory", cps, "Gamma", 122.8, 86.5, 10, false, left);
    row("source group", src, "Horowitz", 20.0, 187.4, 10, true, left);
    row("source date", src, "3/5/24", 20.0, 17.7, 8, false, left);
    row("source address", src, "https://sonarith.org", 38.8, 150.8, 8, false, centre);
    row("source pages", src, "1 of 1", 190.7, 17.7, 8, false, right);
    row("category title", cat, "Tones Listed by Category", 25.5, 176.3, 14, true, centre);
    row("category CPS", cat, "396", 39.6, 22.2, 10, false, right);
    row("category group", cat, "Solfeggio", 26.6, 90.9, 10, true, left);
    row("category subcategory", cat, "UT", 67.4, 88.7, 10, false, left);
    row("category pages", cat, "1 of 1", 184.1, 17.7, 8, false, right);
    row("subcategory title", sub, "Tones Listed by SubCategory", 25.5, 176.3, 14, true, centre);
    row("subcategory column title", sub, "Category", 67.4, 88.7, 10, true, left);
    row("subcategory address", sub, "https://sonarith.org", 44.4, 138.6, 8, false, centre);
}

void TestCatalogueReports::layoutPlacesTexts()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(double, left);
    QFETCH(double, width);
    QFETCH(double, size);
    QFETCH(bool, bold);
    QFETCH(int, align);
    // Each row prepares the listing afresh from kRecords; only the first page is searched, and all
    // seven records fit on it.
    const report::PreparedReport listing = prepareListing(ReportOrder(kind), kRecords, kPrepared);
    const report::TextObject* found = findText(listing.pages[0], text);
    QVERIFY2(found, qPrintable(text));
    QCOMPARE(found->box.left(), report::unitsFromMm(left));
    QCOMPARE(found->box.width(), report::unitsFromMm(width));
    // Font family, size and boldness are compared together as one TextFont.
    QCOMPARE(found->font, (report::TextFont{QStringLiteral("Arial"), size, bold}));
    QCOMPARE(int(found->align), align);
}

// A catalogue of three pages: the column titles head every page and each footer counts the
// pages; the rows go on from page to page, none lost.
void TestCatalogueReports::pagesCountInTheFooter()
{
    // 100 records with CPS 1,001 to 1,100, the first 50 from source "First" and the rest from
    // "Second", enough for three pages.
    QList<ToneRecord> records;
    for (int i = 1; i <= 100; ++i)
        records << ToneRecord{QStringLiteral("Tone %1").arg(i), QStringLiteral("Sub"), 1000 + i,
                              i <= 50 ? QStringLiteral("First") : QStringLiteral("Second")};
    const QList<QStringList> pages = printedPages(records, ReportOrder::Source);
    QCOMPARE(pages.size(), 3);
    QStringList rows;
    QStringList groups;
    for (int page = 0; page < pages.size(); ++page) {
        const QStringList& lines = pages[page];
        // The column titles follow the report title on the first page and open every later one;
        // value() gives an empty string, not a crash, on a page too short.
        QCOMPARE(lines.value(page == 0 ? 1 : 0), QStringLiteral("CPS Category SubCategory"));
        QCOMPARE(lines.back(), QStringLiteral("3/5/24 https://sonarith.org %1 of 3").arg(page + 1));
        for (const QString& line : lines) {
            // Rows are gathered across all pages, so exactly 100 means none was dropped or printed
            // twice at a page break. Group headers are gathered too, and each must appear exactly
            // once.
            if (line.contains(QStringLiteral("Tone ")))
                rows << line;
            else if (line == u"First" || line == u"Second")
                groups << line;
        }
    }
    QCOMPARE(pages[0].value(0), QStringLiteral("Tones Listed by Source"));
    QCOMPARE(rows.size(), 100);
    QCOMPARE(rows.front(), QStringLiteral("1,001 Tone 1 Sub"));
    // Within a source, rows go by category compared as text. "Tone 1" comes first, and in "Second"
    // "Tone 100" sorts before "Tone 51", so "Tone 99" at CPS 1,099 is last.
    QCOMPARE(rows.back(), QStringLiteral("1,099 Tone 99 Sub"));  // "Tone 99" sorts last
    QCOMPARE(groups, (QStringList{"First", "Second"}));
}

// In a locale that leaves thousands ungrouped the listing still groups them.
void TestCatalogueReports::separatorsWhateverTheLocale()
{
    // The C locale leaves out group separators by default, so any grouping must come from the
    // listing itself; init restores the English locale for the next test.
    QLocale::setDefault(QLocale::c());
    // A negative seven-digit CPS checks that the sign is kept and that the digits are grouped in
    // threes.
    const report::PreparedReport listing =
        prepareListing(ReportOrder::Frequency, {{"Brain", "Gamma", -1234567, "Lab"}}, kPrepared);
    QVERIFY(findText(listing.pages[0], QStringLiteral("-1,234,567")));
}

QTEST_MAIN(TestCatalogueReports)
#include "tst_cataloguereports.moc"
