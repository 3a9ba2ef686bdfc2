/*
 * Drives a ReportPreview window through its named child controls over a three-page prepared
 * report: turning pages, zooming, finding and marking text, printing, saving, reopening a saved
 * report, refusing bad files and closing. init builds a fresh temporary folder, a
 * RecordingUiServices whose queued answers and recorded requests stand in for dialogs, printers
 * and message boxes, and a shown, active preview. cleanup drops them again, preview first. Shown
 * pages are compared pixel for pixel with what pageImage paints, and found text is located by the
 * pixels painted in kMark.
 */
#include "fileio/files.h"
#include "report/render.h"
#include "report/ui/reportpreview.h"
#include "support/controls.h"
#include "support/documents.h"
#include "support/recordinguiservices.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace report;

namespace {

// The colour found text is marked in. marked() counts only pixels of exactly this value, so the
// mark tests rely on text and page never otherwise showing it.
constexpr QRgb kMark = qRgb(255, 255, 0);

// Places one text 400 units wide and 40 high, with its left edge at 100 and the given top, in the
// font set here at size 12.
TextObject textAt(double top, const QString& text, Align align = Align::Left)
{
    return {QRectF(100, top, 400, 40), text, {QStringLiteral("Arial"), 12, false}, align};
}

// Three pages; "gamma" stands twice on the second, once in another letter case.
PreparedReport threePages()
{
    PreparedReport report;
    // The two texts on page 2 stand at tops 100 and 200, 100 units apart. That is what lets
    // findMarksEveryPlace expect a mark taller than one line.
    report.pages = {
        Page{{textAt(100, QStringLiteral("Alpha"))}, {}},
        Page{{textAt(100, QStringLiteral("Gamma ray")), textAt(200, QStringLiteral("a gamma"))},
             {}},
        Page{{textAt(100, QStringLiteral("Omega"))}, {}},
    };
    return report;
}

// The columns and rows of the picture that show the mark, as a rectangle; empty for none.
QRect marked(const QImage& image)
{
    // A null QRect united with each matching 1 x 1 pixel grows into their bounding box. For
    // example, matches at (10, 5) and (12, 9) give 10,5 3 x 5. No match leaves it null, which
    // isEmpty() reports.
    QRect found;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Exact colour match, so a pixel whose colour differs from kMark even slightly is not
            // counted.
            if (image.pixel(x, y) == kMark)
                found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

}  // namespace

// QtTest runs each private slot as a test function, calling init before and cleanup after each
// one. A slot ending in _data supplies the rows its namesake is run once for.
class TestReportPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void pagesTurn();
    void zoomScalesThePage_data();
    void zoomScalesThePage();
    void findMarksEveryPlace();
    void marksSitUnderTheirLetters_data();
    void marksSitUnderTheirLetters();
    void printsAndSaves();
    void savedReportOpensAgain();
    void badFileChangesNothing_data();
    void badFileChangesNothing();
    void closes_data();
    void closes();

private:
    // Finds a child of the current preview by object name and type. T defaults to QWidget where
    // only the enabled state or a target for keys is needed.
    template <typename T = QWidget> T* control(const char* name)
    {
        return findControl<T>(*preview_, name);
    }
    // The page label's text, which reads as "Page n of m" with n counted from 1.
    QString page() { return control<QLabel>("PageLbl")->text(); }
    // Types the text afresh, key by key as a user would, so the box's edit handling runs and
    // clears old results. It then presses Return to search.
    void find(const QString& text)
    {
        auto* box = control<QLineEdit>("FindBx");
        box->clear();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<RecordingUiServices> services_;
    std::unique_ptr<ReportPreview> preview_;
};

void TestReportPreview::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    // The services object is made before the preview and removed after it in cleanup, so it exists
    // for the preview's whole life.
    services_ = std::make_unique<RecordingUiServices>();
    preview_ = std::make_unique<ReportPreview>(threePages(), QStringLiteral("Greek"));
    preview_->show();
    preview_->activateWindow();
    // If the window never becomes active, this QVERIFY fails init and the test function after it
    // is not run.
    QVERIFY(QTest::qWaitForWindowActive(preview_.get()));
}

void TestReportPreview::cleanup()
{
    // The window goes first, then the services it was shown with, then the folder holding any
    // files written.
    preview_.reset();
    services_.reset();
    dir_.reset();
}

void TestReportPreview::pagesTurn()
{
    // The title joins "Preview - " to the name given to the constructor. On page 1 the First and
    // Prior buttons are disabled.
    QCOMPARE(preview_->windowTitle(), QStringLiteral("Preview - Greek"));
    QCOMPARE(page(), QStringLiteral("Page 1 of 3"));
    QVERIFY(!control("FirstBtn")->isEnabled());
    QVERIFY(!control("PriorBtn")->isEnabled());
    control<QToolButton>("NextBtn")->click();
    QCOMPARE(page(), QStringLiteral("Page 2 of 3"));
    // currentPage() counts from zero, so the label's page 2 is index 1.
    QCOMPARE(preview_->currentPage(), 1);
    control<QToolButton>("LastBtn")->click();
    QCOMPARE(page(), QStringLiteral("Page 3 of 3"));
    // On the last page Next and Last are disabled, as First and Prior were on the first.
    QVERIFY(!control("NextBtn")->isEnabled());
    QVERIFY(!control("LastBtn")->isEnabled());
    // PageUp sent to the find box turns back one page, so the page keys act even while the find
    // box receives the keys.
    QTest::keyClick(control("FindBx"), Qt::Key_PageUp);
    QCOMPARE(page(), QStringLiteral("Page 2 of 3"));
    control<QToolButton>("FirstBtn")->click();
    QCOMPARE(page(), QStringLiteral("Page 1 of 3"));
    // What shows is the page itself, as the renderer paints it.
    QCOMPARE(preview_->shownPage(), pageImage(threePages(), 0, ReportPreview::kScreenDpi));
}

void TestReportPreview::zoomScalesThePage_data()
{
    QTest::addColumn<QString>("zoom");
    QTest::addColumn<QSize>("size");  // Letter: 8.5 x 11 inches at 96 dots per inch and zoom
    // 8.5 x 96 x 0.5 = 408 and 11 x 96 x 0.5 = 528; 100 % and 200 % scale the same way.
    QTest::newRow("50%") << "50%" << QSize(408, 528);
    QTest::newRow("100%") << "100%" << QSize(816, 1056);
    QTest::newRow("200%") << "200%" << QSize(1632, 2112);
}

void TestReportPreview::zoomScalesThePage()
{
    QFETCH(QString, zoom);
    QFETCH(QSize, size);
    // Turning to page 2 first shows that choosing a zoom keeps the page that is shown.
    control<QToolButton>("NextBtn")->click();
    auto* zoomBox = control<QComboBox>("ZoomBx");
    // Chosen by index, as the drop-down list does, so the box's change of selection drives the new
    // scale.
    zoomBox->setCurrentIndex(zoomBox->findText(zoom));
    QCOMPARE(preview_->shownPage().size(), size);
    // The PageView label takes exactly the picture's size, with no margin around it.
    QCOMPARE(control<QLabel>("PageView")->size(), size);
    QCOMPARE(preview_->currentPage(), 1);
}

// Find goes from place to place, turning to the page; every place is marked, and a new text
// takes the marks away until it is looked for.
void TestReportPreview::findMarksEveryPlace()
{
    auto* found = control<QLabel>("FoundLbl");
    // Upper-case "GAMMA" matches "Gamma ray" and "a gamma" on page 2, so the search ignores case
    // and turns there from page 1.
    find(QStringLiteral("GAMMA"));
    QCOMPARE(page(), QStringLiteral("Page 2 of 3"));
    QCOMPARE(found->text(), QStringLiteral("1 of 2"));
    const QRect marks = marked(preview_->shownPage());
    // Both lines of the page are marked: the texts stand 100 units apart, 26.7 pixels at 100 %.
    QVERIFY2(marks.height() > 26, qPrintable(QStringLiteral("%1").arg(marks.height())));
    // Return again moves to the next place. The Find button, pressed at the last place, goes round
    // to the first.
    QTest::keyClick(control("FindBx"), Qt::Key_Return);
    QCOMPARE(found->text(), QStringLiteral("2 of 2"));
    control<QPushButton>("FindBtn")->click();
    QCOMPARE(found->text(), QStringLiteral("1 of 2"));

    // One more letter changes the text, so the count is emptied and the marks go until the new
    // text is searched.
    QTest::keyClicks(control("FindBx"), QStringLiteral("x"));
    QVERIFY(marked(preview_->shownPage()).isEmpty());
    QCOMPARE(found->text(), QString());
    // From the last page, a failed search says so and stays on that page.
    control<QToolButton>("LastBtn")->click();
    find(QStringLiteral("zeta"));
    QCOMPARE(found->text(), QStringLiteral("Not found"));
    QCOMPARE(page(), QStringLiteral("Page 3 of 3"));
    // Lower-case "omega" finds "Omega" on the page already shown, and marks it.
    find(QStringLiteral("omega"));
    QCOMPARE(found->text(), QStringLiteral("1 of 1"));
    QVERIFY(!marked(preview_->shownPage()).isEmpty());
}

void TestReportPreview::marksSitUnderTheirLetters_data()
{
    // The alignment goes in as an int and is turned back into Align when the row is read.
    QTest::addColumn<int>("align");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::newRow("left, the whole text") << int(Align::Left) << "Gamma"
                                          << "gamma";
    QTest::newRow("right, the whole text") << int(Align::Right) << "Gamma"
                                           << "Gamma";
    QTest::newRow("centred, the whole text") << int(Align::Centre) << "Gamma"
                                             << "gamma";
    // A needle on the second line checks that the mark follows the line break.
    QTest::newRow("left, the end of the second line") << int(Align::Left) << "Ray\nof gamma"
                                                      << "gamma";
    QTest::newRow("right, the start") << int(Align::Right) << "Gamma ray"
                                      << "gamma";
}

// A mark covers the place its letters are painted: the letters are what the text without them
// lacks (the rows place the needle so that the other letters stay where they are).
void TestReportPreview::marksSitUnderTheirLetters()
{
    QFETCH(int, align);
    QFETCH(QString, text);
    QFETCH(QString, needle);
    PreparedReport report;
    report.pages = {Page{{textAt(100, text, Align(align))}, {}}};
    // findText searches the whole report and gives each place with its start and length in the
    // text. Each row's needle occurs exactly once.
    const QList<TextHit> hits = findText(report, needle);
    QCOMPARE(hits.size(), 1);
    // At 192 dots per inch each letter covers more pixels, so the 2-pixel slack and the 12-pixel
    // width allowance below are small against it.
    constexpr double dpi = 192;
    const QRect mark = marked(pageImage(report, 0, dpi, hits));
    QVERIFY(!mark.isEmpty());

    PreparedReport others = report;
    // The report without the needle's characters. For "Gamma ray" with start 0 and length 5 that
    // is " ray", which a right alignment still paints where it stood.
    others.pages[0].texts[0].text.remove(hits[0].start, hits[0].length);
    const QImage all = pageImage(report, 0, dpi);
    const QImage rest = pageImage(others, 0, dpi);
    QRect ink;
    for (int y = 0; y < all.height(); ++y) {
        for (int x = 0; x < all.width(); ++x) {
            // Dark in the full page and light in the page without the needle: the pixels that only
            // the needle's letters paint, with 128 as the line between dark and light.
            if (qGray(all.pixel(x, y)) < 128 && qGray(rest.pixel(x, y)) >= 128)
                ink |= QRect(x, y, 1, 1);
        }
    }
    QVERIFY(!ink.isEmpty());
    const auto place = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    // The mark, widened by 2 pixels on each side, must cover every such pixel. place formats both
    // rectangles for the failure text.
    QVERIFY2(mark.adjusted(-2, -2, 2, 2).contains(ink),
             qPrintable(QStringLiteral("mark %1, letters %2").arg(place(mark), place(ink))));
    // ... and the mark is not much wider than they are.
    QVERIFY(mark.width() < ink.width() + 12);
}

void TestReportPreview::printsAndSaves()
{
    // Without a printer the dialog is offered on a file; cancelled here.
    control<QPushButton>("PrintBtn")->click();
    // One request is recorded even though no printer is listed. Clearing it lets the next check
    // count from zero.
    QCOMPARE(services_->printRequests.size(), 1);
    services_->printRequests.clear();

    const QString printed = dir_->filePath(QStringLiteral("printed.pdf"));
    // With a printer listed, the answer points the printer at a PDF file in the temporary folder
    // and returns true, accepting the dialog.
    services_->printers << QStringLiteral("Office");
    services_->printAnswer = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    };
    control<QPushButton>("PrintBtn")->click();
    QCOMPARE(services_->printRequests.size(), 1);
    // All three pages are sent to the printer.
    QCOMPARE(services_->printRequests[0].pageCount, 3);

    // Save offers both kinds of file, a saved report first.
    const QString saved = dir_->filePath(QStringLiteral("saved.PDF"));
    // No answer is queued, so the file dialog is cancelled and nothing is written.
    control<QPushButton>("SaveBtn")->click();  // cancelled
    QCOMPARE(services_->fileRequests.size(), 1);
    // Pairs of description and pattern separated by bars, the saved report first. srp is the
    // default suffix, and the report's name gives the proposed file name.
    QCOMPARE(services_->fileRequests[0].filter,
             QStringLiteral("Saved Report  (*.srp)|*.srp|PDF Document  (*.pdf)|*.pdf"));
    QCOMPARE(services_->fileRequests[0].defaultSuffix, QStringLiteral("srp"));
    QCOMPARE(services_->fileRequests[0].proposedName, QStringLiteral("Greek.srp"));
    QVERIFY(!QFile::exists(saved));
    services_->fileAnswers << saved;
    control<QPushButton>("SaveBtn")->click();

    // Both the printed file and the upper-case ".PDF" file read back as PDF text, with three form
    // feeds for the three pages and each page's text.
    for (const QString& path : {printed, saved}) {
        QString error;
        const std::optional<QString> text = documents::pdfText(path, &error);
        QVERIFY2(text, qPrintable(error));
        QCOMPARE(text->count(u'\f'), 3);
        for (const char* expected : {"Alpha", "Gamma ray", "Omega"})
            QVERIFY2(text->contains(QLatin1String(expected)), qPrintable(*text));
    }

    // A folder that does not exist makes the save fail, and the message gives the path and the
    // system's reason.
    const QString unwritable = dir_->filePath(QStringLiteral("missing/saved.pdf"));
    services_->fileAnswers << unwritable;
    control<QPushButton>("SaveBtn")->click();
    QCOMPARE(services_->messages.size(), 1);
    QCOMPARE(services_->messages[0].text,
             QStringLiteral("Cannot create file %1. No such file or directory").arg(unwritable));
}

// A report saved from one preview opens in another, in place of what that one showed.
void TestReportPreview::savedReportOpensAgain()
{
    // Saved from the fixture's three-page report named "Greek".
    const QString saved = dir_->filePath(QStringLiteral("greek.srp"));
    services_->fileAnswers << saved;
    control<QPushButton>("SaveBtn")->click();
    // messages.value(0) gives a default message when there is none, so the failure text can be
    // built either way.
    QVERIFY2(services_->messages.isEmpty(), qPrintable(services_->messages.value(0).text));

    PreparedReport other;
    other.pages = {Page{{textAt(300, QStringLiteral("Delta"))}, {}}};
    // A second preview with a different one-page report and a search already done, so opening a
    // file must replace title, pages, marks and count.
    ReportPreview preview(other, QStringLiteral("Other"));
    findControl<QLineEdit>(preview, "FindBx")->setText(QStringLiteral("delta"));
    // FindBtnClick is the handler behind the Find button, called directly here.
    preview.FindBtnClick();
    services_->fileAnswers << saved;
    // The queued path answers the Open dialog, whose title and single filter are then checked.
    findControl<QPushButton>(preview, "OpenBtn")->click();
    QCOMPARE(services_->fileRequests.last().title, QStringLiteral("Open Report"));
    QCOMPARE(services_->fileRequests.last().filter, QStringLiteral("Saved Report  (*.srp)|*.srp"));
    QVERIFY2(services_->messages.isEmpty(), qPrintable(services_->messages.value(0).text));
    QCOMPARE(preview.windowTitle(), QStringLiteral("Preview - Greek"));
    QCOMPARE(findControl<QLabel>(preview, "PageLbl")->text(), QStringLiteral("Page 1 of 3"));
    QCOMPARE(findControl<QLabel>(preview, "FoundLbl")->text(), QString());
    // The same pages, painted alike, without the marks of the text found before.
    QCOMPARE(preview.shownPage(), pageImage(threePages(), 0, ReportPreview::kScreenDpi));
    // The last page matches page 3 of the saved report, not the one-page report shown before.
    findControl<QToolButton>(preview, "LastBtn")->click();
    QCOMPARE(preview.shownPage(), pageImage(threePages(), 2, ReportPreview::kScreenDpi));
    // Printing and finding work on the report opened.
    findControl<QLineEdit>(preview, "FindBx")->setText(QStringLiteral("gamma"));
    // Find works on the opened report, counting its two "gamma" places.
    preview.FindBtnClick();
    QCOMPARE(findControl<QLabel>(preview, "FoundLbl")->text(), QStringLiteral("1 of 2"));
}

void TestReportPreview::badFileChangesNothing_data()
{
    QTest::addColumn<QByteArray>("content");  // none: no file at all
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("cut");  // content is a saved report cut short

    // The cut row writes its own file from a saved report, so its content stays empty here.
    QTest::newRow("cut short") << QByteArray() << "damaged: " << true;
    // The length is given because the bytes begin with a zero, which would otherwise end the
    // string at once.
    QTest::newRow("garbage") << QByteArray("\x00\xff\xfe garbage\n\x01", 13) << "not a saved report"
                             << false;
    QTest::newRow("rich text export")
        << QByteArray("{\\rtf1\\ansi MARY\\par}") << "not a saved report" << false;
    // With empty content and no cut, no file is written, so opening meets a missing file.
    QTest::newRow("missing") << QByteArray() << "No such file or directory" << false;
}

// Opening a file that holds no report says why and leaves the preview as it was.
void TestReportPreview::badFileChangesNothing()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QFETCH(bool, cut);
    const QString path = dir_->filePath(QStringLiteral("bad.srp"));
    if (cut) {
        services_->fileAnswers << path;
        control<QPushButton>("SaveBtn")->click();
        QString error;
        std::optional<QByteArray> whole = fileio::readFile(path, &error);
        QVERIFY2(whole, qPrintable(error));
        // A real saved report cut to two thirds of its bytes, for example 900 down to 600.
        QVERIFY(fileio::saveFile(path, whole->left(whole->size() * 2 / 3)));
    } else if (!content.isEmpty()) {
        QVERIFY(fileio::saveFile(path, content));
    }
    // Page 2 and a search are set up before opening, so they are the state that must survive the
    // failure.
    control<QToolButton>("NextBtn")->click();
    find(QStringLiteral("gamma"));
    const QImage before = preview_->shownPage();

    services_->fileAnswers << path;
    control<QPushButton>("OpenBtn")->click();
    QCOMPARE(services_->messages.size(), 1);
    // startsWith is used because the reason may go on past the part the row gives.
    QVERIFY2(services_->messages[0].text.startsWith(
                 QStringLiteral("Cannot open file %1: %2").arg(path, reason)),
             qPrintable(services_->messages[0].text));
    QCOMPARE(services_->messages[0].kind, UiServices::MessageKind::Error);
    QCOMPARE(preview_->windowTitle(), QStringLiteral("Preview - Greek"));
    QCOMPARE(page(), QStringLiteral("Page 2 of 3"));
    QCOMPARE(control<QLabel>("FoundLbl")->text(), QStringLiteral("1 of 2"));
    // An identical picture shows that the page and its marks are left as they were.
    QCOMPARE(preview_->shownPage(), before);
}

void TestReportPreview::closes_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Close") << false;
    QTest::newRow("Esc") << true;
}

// Esc in the find box and the Close button both hide the window. preview_ still owns it, so
// isVisible() can be asked.
void TestReportPreview::closes()
{
    QFETCH(bool, escape);
    if (escape)
        QTest::keyClick(control("FindBx"), Qt::Key_Escape);
    else
        control<QPushButton>("CloseBtn")->click();
    QVERIFY(!preview_->isVisible());
}

QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
