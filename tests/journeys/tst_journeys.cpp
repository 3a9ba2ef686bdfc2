#include "catalogue/cataloguereports.h"
#include "catalogue/tonescursor.h"
#include "catalogue/tonesdatabase.h"
#include "catalogue/ui/addform.h"
#include "catalogue/ui/reportsetupform.h"
#include "console/render.h"
#include "console/tonesettings.h"
#include "console/ui/toneform.h"
#include "journeys/desktop.h"
#include "numerology/ui/calcform.h"
#include "numerology/ui/calculatorform.h"
#include "report/ui/reportpreview.h"
#include "shell/ui/donateform.h"
#include "shell/ui/helpwindow.h"
#include "shell/ui/internetform.h"
#include "shell/webaddresses.h"
#include "support/controls.h"
#include "support/documents.h"
#include "support/passcomparison.h"
#include "support/printqueue.h"
#include "support/recordinguiservices.h"
#include "support/sinkrecorder.h"
#include "support/soundcheck.h"
#include "support/textlinks.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace {

// The index of the look that differs from the picture in the fewest pixels: the caret and the
// focus frame differ alike for every look, the selected digit does not.
int closestLook(const QImage& picture, const QList<QImage>& looks)
{
    int best = -1;
    qsizetype fewest = std::numeric_limits<qsizetype>::max();
    for (int i = 0; i < looks.size(); ++i) {
        if (looks[i].size() != picture.size())
            continue;
        qsizetype differing = 0;
        for (int y = 0; y < picture.height(); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(looks[i].constScanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                differing += a[x] != b[x];
        }
        if (differing < fewest) {
            fewest = differing;
            best = i;
        }
    }
    return best;
}

// The maintenance window built here for the places of its controls only, on an empty
// catalogue of its own.
struct MaintenanceForPlaces
{
    MaintenanceForPlaces()
    {
        QString error;
        const QString path = folder.filePath(QLatin1String(catalogue::kFileName));
        if (!catalogue::createCatalogueFile(path, {}, false, &error))
            qFatal("%s", qPrintable(error));
        if (!database.open(path, catalogue::TonesDatabase::Missing::Refuse))
            qFatal("%s", qPrintable(database.errorString()));
        form = std::make_unique<TAddFrm>(database);
    }

    QTemporaryDir folder;
    catalogue::TonesDatabase database{QStringLiteral("positions")};
    std::unique_ptr<TAddFrm> form;
};

}  // namespace

// What a user does with the program, from its main window, with real keys and clicks.
class TestJourneys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void numerologyWindowsOpenAndEscapeClosesThem();
    void mathCalculatorReduces();
    void playIsHeard();
    void theHighlightedDigitIsTheOneSounding();
    void saveClearAndLoadBringTheTextsBack();
    void exportSoundWritesWhatTheCommandLineRenders();
    void failedLoadChangesNothingAndExportIsWhatIsHeard();
    void longExportShowsProgressAndCancelKeepsTheFile();
    void badDefaultsAreToldOverTheWindow();
    void damagedCatalogueIsToldOverTheWindow();
    void catalogueFrequenciesFillTheSlots();
    void recordAddedWithDataIsInTheGrid();
    void maintenanceHighlightIsTheRecordActedOn();
    void typingReplacesTheStartUpText();
    void refusedFrequencyIsReplacedByWhatIsTypedNext();
    void helpOpensFollowsLinksAndClosesWithTheProgram();
    void sourceListingIsPreviewed();
    void linksOpenTheBrowserAndEscapeClosesThem();
    void numerologyReportIsExported();
    void numerologyReportIsPrinted();
    void mainJobsByKeyboardAlone();
    void windowRepaintsWhileAToneSounds();
    void slotClicksDuringAToneSoundInOrder();
    void loopPlayStopsByKeyboardAlone();
    void closeDuringAToneEndsTheProgramAsTheToneEnds();
    void exitEndsTheProgram();

private:
    // One pass of text as `sonarith-cli render` writes it with the built-in settings, which a
    // console just started has; empty when the command failed.
    static QByteArray rendered(const QString& text)
    {
        QTemporaryDir here;
        const QString file = here.filePath(QStringLiteral("pass.wav"));
        QProcess cli;
        cli.start(QStringLiteral(SONARITH_CLI),
                  {QStringLiteral("render"), text, QStringLiteral("-o"), file});
        QFile wave(file);
        if (!cli.waitForFinished(60000) || cli.exitCode() != 0 || !wave.open(QIODevice::ReadOnly))
            return {};
        return wave.readAll();
    }
    // One pass of digits with the built-in settings and tones of this length.
    static QByteArray renderedDigits(const QString& digits, double seconds)
    {
        ConsoleSettings settings = ConsoleSettings::builtInDefaults();
        settings.durationSeconds = seconds;
        QString error;
        const std::optional<QByteArray> wave = renderPass(digits, settings, &error);
        if (!wave)
            qFatal("cannot render %s: %s", qPrintable(digits), qPrintable(error));
        return *wave;
    }
    // Sets the tone duration in the console, as typed, and leaves the field for slot's.
    void setDuration(const QWidget& console, const QString& seconds, const char* slotField)
    {
        typeInto(main_, console, "NTime", seconds);
        clickOn(main_, console, slotField);
    }
    // Names what the journey does next, for the report of a failure.
    void step(const char* what) { step_ = QString::fromLatin1(what); }
    // Whether the program ends with status 0, after "Donate" and "Exit" in the donation window
    // when the draw shows it.
    bool endsAfterTheDonationWindow()
    {
        const QString donation = QStringLiteral("Kindlyware - Good Karma for All of Us.");
        QElapsedTimer waited;
        waited.start();
        while (!program_->waitForExit(100)) {
            if (const qulonglong window = program_->waitForWindow(donation, 0);
                window && !donateAndExit(window, donation))
                return false;
            if (waited.elapsed() > 20000) {
                qWarning("the program did not end");
                return false;
            }
        }
        return program_->exitCode() == 0;
    }
    // "Donate" hands the donation page to the browser and the window stays; "Exit" hides it.
    bool donateAndExit(qulonglong window, const QString& title)
    {
        const TDonateFrm form;
        clickOn(window, form, "DonateBtn");
        const QUrl donation(shell::webAddress(shell::WebPage::Donation));
        if (!QTest::qWaitFor([&] { return !browserAddresses().isEmpty(); }, 5000) ||
            QUrl(browserAddresses().constLast()) != donation) {
            qWarning("Donate did not hand the donation page to the browser: %s",
                     qPrintable(browserAddresses().join(u' ')));
            return false;
        }
        if (!program_->windowTitles().contains(title)) {
            qWarning("Donate closed the donation window");
            return false;
        }
        clickOn(window, form, "ExitBtn");
        return program_->waitUntilGone(title);
    }
    // The addresses the program handed to the browser, in order: a stand-in browser of the
    // tests' own, first on the program's PATH, writes each one down.
    QStringList browserAddresses() const
    {
        QFile opened(browser_.filePath(QStringLiteral("opened")));
        if (!opened.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLocal8Bit(opened.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // Whether the screen shows a pixel of exactly this colour in the area.
    static bool screenHas(const QRect& area, const QColor& colour)
    {
        const QImage shown = QGuiApplication::primaryScreen()
                                 ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < shown.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
            for (int x = 0; x < shown.width(); ++x) {
                if (line[x] == colour.rgb())
                    return true;
            }
        }
        return false;
    }
    // Where the link to href stands on the screen in the program's help window showing page:
    // a help window built here on the same file, at the same size, says.
    QPoint linkOnScreen(qulonglong window, const QString& page, const QString& href) const
    {
        HelpWindow here;
        QString error;
        if (!here.openFile(program_->dataFolder() + QStringLiteral("/Velnora.chm"), &error))
            qFatal("%s", qPrintable(error));
        const QRect shown = program_->geometry(window);
        here.resize(shown.size());
        here.showPage(page);
        here.grab();  // lays the window out, off the screen
        auto* browser = findControl<QTextBrowser>(here, "Browser");
        const QPoint link = linkPoint(*browser, href);
        if (link.isNull())
            qFatal("no link to %s in sight", qPrintable(href));
        return shown.topLeft() + browser->viewport()->mapTo(&here, link);
    }
    QPoint at(qulonglong window, const QWidget& form, const char* control) const
    {
        return program_->geometry(window).topLeft() + centreOf(form, control);
    }
    void clickOn(qulonglong window, const QWidget& form, const char* control)
    {
        desktop::click(at(window, form, control));
    }
    // Rests the pointer in a window, so that the keys typed next go there.
    void hover(qulonglong window)
    {
        desktop::moveTo(program_->geometry(window).topLeft() + QPoint(2, 2));
    }
    // Escape with the pointer in the window; true once the window is gone.
    bool closeWithEscape(qulonglong window, const QString& title)
    {
        hover(window);
        desktop::key(QStringLiteral("Escape"));
        return program_->waitUntilGone(title);
    }
    // The text of a field as a user copies it: select all, copy, read the clipboard.
    QString copyOf(qulonglong window, const QWidget& form, const char* control)
    {
        QProcess::execute(
            QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("printf nothing | xclip -selection clipboard")});
        clickOn(window, form, control);
        desktop::key(QStringLiteral("ctrl+a"));
        desktop::key(QStringLiteral("ctrl+c"));
        return desktop::clipboard();
    }
    // Where a title or a row of the console's grid is on the screen. The grid's rows all have
    // its default height.
    QPoint titleOf(const QWidget& console, int column) const
    {
        const auto* titles = findControl<QTableView>(console, "DBGrid1")->horizontalHeader();
        const QPoint inTitles(titles->sectionViewportPosition(column) +
                                  titles->sectionSize(column) / 2,
                              titles->height() / 2);
        return program_->geometry(main_).topLeft() + titles->mapTo(&console, inTitles);
    }
    QPoint rowOf(const QWidget& console, int row) const
    {
        const auto* grid = findControl<QTableView>(console, "DBGrid1");
        const int height = grid->verticalHeader()->defaultSectionSize();
        const QPoint inRows(grid->columnViewportPosition(1) + grid->columnWidth(1) / 2,
                            row * height + height / 2);
        return program_->geometry(main_).topLeft() + grid->viewport()->mapTo(&console, inRows);
    }
    // The Source title is mostly out of sight: the grid's scroll bar arrow is clicked until the
    // grid is at its right end, where the last title stretches to the grid's right edge. The
    // points follow from the grid's frame alone: the program's grid, holding more rows than it
    // shows, has both scroll bars, the one built here does not.
    QPoint lastTitleScrolledIntoView(const QWidget& console)
    {
        const auto* grid = findControl<QTableView>(console, "DBGrid1");
        const int frame = grid->frameWidth();
        const int bar = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
        const QPoint origin = program_->geometry(main_).topLeft() + grid->mapTo(&console, QPoint());
        const QPoint arrow(grid->width() - frame - bar - bar / 2, grid->height() - frame - bar / 2);
        for (int column = 1; column < grid->model()->columnCount(); ++column)
            desktop::click(origin + arrow);
        const int titles = grid->horizontalHeader()->height();
        return origin + QPoint(grid->width() - frame - bar - 40, frame + titles / 2);
    }
    // Types path into the program's file dialog titled title and accepts it; whether the
    // dialog appeared and closed.
    bool answerFileDialog(const QString& title, const QString& path)
    {
        const qulonglong dialog = program_->waitForWindow(title);
        if (!dialog)
            return false;
        hover(dialog);
        desktop::key(QStringLiteral("ctrl+a"));
        desktop::type(path);
        desktop::key(QStringLiteral("Return"));
        return program_->waitUntilGone(title);
    }
    // Whether the program's message box shows this error text, as a message box built here
    // with it shows it; Return then closes it.
    bool errorSays(const QString& text, QMessageBox::Icon icon = QMessageBox::Critical)
    {
        const QString title = QStringLiteral("Sonarith");
        const qulonglong box = program_->waitForWindow(title);
        if (!box)
            return false;
        QMessageBox here(icon, title, text, QMessageBox::Ok);
        here.setAttribute(Qt::WA_DontShowOnScreen);
        here.show();  // lays the box out at its size, off the screen
        const bool shown = QTest::qWaitFor(
            [&] { return screenShows(program_->geometry(box), here, "qt_msgbox_label"); });
        hover(box);
        desktop::key(QStringLiteral("Return"));
        return program_->waitUntilGone(title) && shown;
    }
    // Starts the program with these files in its data folder: its main window shows, and a
    // message over it says what is wrong (%DATA% standing for the data folder); Return closes
    // the message.
    void startWithProblems(const QMap<QString, QByteArray>& files, const QString& told)
    {
        program_ = std::make_unique<RunningProgram>();
        QString error;
        QVERIFY2(program_->start(&error, files), qPrintable(error));
        main_ = program_->waitForWindow(QStringLiteral("Sonarith Ver. 1.50"));
        QVERIFY2(main_, "the main window did not show");
        const qulonglong box = program_->waitForWindow(QStringLiteral("Sonarith"));
        QVERIFY2(box, "no message");
        QVERIFY2(program_->geometry(main_).contains(program_->geometry(box).center()),
                 "the message does not stand over the main window");
        QVERIFY(errorSays(QString(told).replace(QStringLiteral("%DATA%"), program_->dataFolder())));
    }
    // Plays the console's digits once with the pointer's clicks, and exports them to path
    // (".wav" is added); what was heard, and the file.
    std::pair<Recording, QByteArray> playAndExport(const QWidget& console, const QString& path)
    {
        step("press Play and listen");
        SinkRecorder recorder;
        const Recording heard = measureSound(recorder, [&] {
            clickOn(main_, console, "PlayBtn");
            QTest::qWait(3500);
        });
        step("press Export Sound and type a file name into the file dialog");
        clickOn(main_, console, "ExportBtn");
        QFile exported(path + QStringLiteral(".wav"));
        if (!answerFileDialog(QStringLiteral("Export Sound"), path) ||
            !QTest::qWaitFor([&] { return exported.exists(); }) ||
            !exported.open(QIODevice::ReadOnly))
            return {heard, {}};
        return {heard, exported.readAll()};
    }
    // The records of the program's catalogue, in the order the maintenance window opens on.
    QList<catalogue::ToneRecord> programCatalogue() const
    {
        catalogue::TonesDatabase database(QStringLiteral("journey"));
        if (!database.open(program_->dataFolder() + u'/' + QLatin1String(catalogue::kFileName),
                           catalogue::TonesDatabase::Missing::Refuse))
            return {};
        catalogue::TonesCursor cursor(database);
        QList<catalogue::ToneRecord> records;
        if (cursor.open()) {
            for (int r = 0; r < cursor.rowCount(); ++r)
                records << cursor.record(r);
        }
        cursor.close();
        return records;
    }
    void typeInto(qulonglong window, const QWidget& form, const char* control, const QString& text)
    {
        clickOn(window, form, control);
        desktop::key(QStringLiteral("ctrl+a"));
        desktop::type(text);
    }

    // Types a name into the console and opens the numerology calculator on it; its window.
    qulonglong numerologyOn(const QString& name)
    {
        const TToneFrm console;
        TCalcFrm numerology;
        step("type a name and press Numerology");
        typeInto(main_, console, "DataBx", name);
        clickOn(main_, console, "NumCalcBtn");
        const qulonglong calc = program_->waitForWindow(QStringLiteral("Numerology Calculator"));
        if (calc &&
            !QTest::qWaitFor([&] { return copyOf(calc, numerology, "Data") == name.toUpper(); }))
            return 0;
        return calc;
    }

    RecordingUiServices services_;  // for the windows built here to find positions
    QTemporaryDir browser_;
    std::unique_ptr<RunningProgram> program_;
    qulonglong main_ = 0;
    QString step_;
};

void TestJourneys::initTestCase()
{
    // Pictures of earlier failures would pass for this run's.
    QDir(QStringLiteral(SONARITH_JOURNEY_OUTPUT)).removeRecursively();
    // The desktop opens a web address with xdg-open from the PATH: here a script that writes
    // the address down instead of starting a browser.
    QVERIFY(browser_.isValid());
    QFile browser(browser_.filePath(QStringLiteral("xdg-open")));
    QVERIFY(browser.open(QIODevice::WriteOnly));
    browser.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/opened\"\n");
    browser.close();
    QVERIFY(browser.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("PATH", QFile::encodeName(browser_.path()) + ':' + qgetenv("PATH"));
}

void TestJourneys::init()
{
    QFile::remove(browser_.filePath(QStringLiteral("opened")));
    step("start the program");
    program_ = std::make_unique<RunningProgram>();
    QString error;
    QVERIFY2(program_->start(&error), qPrintable(error));
    main_ = program_->waitForWindow(QStringLiteral("Sonarith Ver. 1.50"));
    QVERIFY(main_);
}

void TestJourneys::cleanup()
{
    if (QTest::currentTestFailed()) {
        const QString shot = desktop::saveScreen(QString::fromLatin1(QTest::currentTestFunction()));
        std::fprintf(stderr, "journey %s failed at the step \"%s\"; the screen is in %s\n%s\n",
                     QTest::currentTestFunction(), qPrintable(step_), qPrintable(shot),
                     qPrintable(program_->errors()));
    }
    program_.reset();
}

void TestJourneys::numerologyWindowsOpenAndEscapeClosesThem()
{
    const TToneFrm console;
    TCalcFrm numerology;

    step("type a name into the data field");
    typeInto(main_, console, "DataBx", QStringLiteral("Anna Lee"));
    step("press Numerology");
    clickOn(main_, console, "NumCalcBtn");
    const qulonglong calc = program_->waitForWindow(QStringLiteral("Numerology Calculator"));
    QVERIFY(calc);
    step("read the analysis of the handed-over text");
    QTRY_COMPARE(copyOf(calc, numerology, "Data"), QStringLiteral("ANNA LEE"));
    numerology.HandOver(0, QStringLiteral("Anna Lee"));
    QCOMPARE(findControl<QLineEdit>(numerology, "Total")->text(), QStringLiteral("25 / 7"));
    QTRY_VERIFY(screenShows(program_->geometry(calc), numerology, "Total"));

    step("type a Y into the name");
    clickOn(calc, numerology, "Data");
    desktop::key(QStringLiteral("End"));
    desktop::type(QStringLiteral("Y"));
    const qulonglong question = program_->waitForWindow(QStringLiteral("Y Character"));
    QVERIFY(question);
    step("Escape closes the Y question");
    QVERIFY(closeWithEscape(question, QStringLiteral("Y Character")));

    step("press Calculator in the numerology calculator");
    clickOn(calc, numerology, "CalculatorBtn");
    const qulonglong math = program_->waitForWindow(QStringLiteral("Math Calculator"));
    QVERIFY(math);
    step("Escape closes the math calculator");
    QVERIFY(closeWithEscape(math, QStringLiteral("Math Calculator")));

    step("open the date calculator: the date field takes the focus");
    clickOn(calc, numerology, "CalendarBtn");
    QTRY_VERIFY(program_->geometry(calc).width() > numerology.width());
    step("Escape in the date field closes the numerology calculator");
    QVERIFY(closeWithEscape(calc, QStringLiteral("Numerology Calculator")));
    QVERIFY(program_->windowTitles().contains(QStringLiteral("Sonarith Ver. 1.50")));
}

void TestJourneys::mathCalculatorReduces()
{
    const TToneFrm console;
    const TCalculatorFrm calculator;
    step("press Calculator");
    clickOn(main_, console, "CalcBtn");
    const qulonglong math = program_->waitForWindow(QStringLiteral("Math Calculator"));
    QVERIFY(math);
    step("type 1234 and press Reduce");
    hover(math);
    desktop::type(QStringLiteral("1234"));
    clickOn(math, calculator, "ReduceBtn");
    step("read the result from the clipboard");
    QTRY_COMPARE(desktop::clipboard(), QStringLiteral("127"));
}

void TestJourneys::playIsHeard()
{
    if (SinkRecorder::sink().isEmpty())
        QSKIP("no test sink set up for the tests (the test command sets one up)");
    TToneFrm console;
    step("type MARY and switch looping off");
    typeInto(main_, console, "DataBx", QStringLiteral("MARY"));
    console.findChild<QLineEdit*>(QStringLiteral("DataBx"))->setText(QStringLiteral("MARY"));
    QCOMPARE(console.findChild<QLineEdit*>(QStringLiteral("NumbBx"))->text(),
             QStringLiteral("4197"));
    QTRY_VERIFY(screenShows(program_->geometry(main_), console, "NumbBx"));
    clickOn(main_, console, "LoopBx");

    step("press Play and listen");
    SinkRecorder recorder;
    const Recording heard = measureSound(recorder, [&] {
        clickOn(main_, console, "PlayBtn");
        QTest::qWait(3500);
    });
    SONARITH_VERIFY_MEASURED(heard);

    step("compare what was heard with the command line's render of MARY");
    const QByteArray pass = rendered(QStringLiteral("MARY"));
    QVERIFY2(!pass.isEmpty(), "sonarith-cli render failed");
    const PassVerdict verdict = comparePass(heard, pass);
    QVERIFY2(verdict.ok(), qPrintable(verdict.describe()));
}

// Pictures of the numerology field taken while a pass sounds show the digit whose tone is
// heard at that moment, and none before the first tone.
void TestJourneys::theHighlightedDigitIsTheOneSounding()
{
    if (SinkRecorder::sink().isEmpty())
        QSKIP("no test sink set up for the tests (the test command sets one up)");
    TToneFrm console;
    step("type MARY and switch looping off");
    typeInto(main_, console, "DataBx", QStringLiteral("MARY"));
    clickOn(main_, console, "LoopBx");
    // How the field looks with no digit selected and with each one selected.
    console.findChild<QLineEdit*>(QStringLiteral("DataBx"))->setText(QStringLiteral("MARY"));
    auto* numbers = findControl<QLineEdit>(console, "NumbBx");
    QList<QImage> looks{numbers->grab().toImage().convertToFormat(QImage::Format_RGB32)};
    for (int k = 0; k < 4; ++k) {
        numbers->setSelection(k, 1);
        looks << numbers->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    const QRect field(program_->geometry(main_).topLeft() + numbers->mapTo(&console, QPoint()),
                      numbers->size());

    step("press Play and take pictures of the field while it sounds");
    SinkRecorder recorder;
    QList<std::pair<double, int>> shown;  // when, and which look is closest (0: none)
    const Recording heard = measureSound(recorder, [&] {
        shown.clear();
        clickOn(main_, console, "PlayBtn");
        const double end = SinkRecorder::clock() + 3.0;
        while (SinkRecorder::clock() < end) {
            const double before = SinkRecorder::clock();
            const QImage picture =
                QGuiApplication::primaryScreen()
                    ->grabWindow(0, field.x(), field.y(), field.width(), field.height())
                    .toImage()
                    .convertToFormat(QImage::Format_RGB32);
            const double at = (before + SinkRecorder::clock()) / 2;
            shown.append({at, closestLook(picture, looks)});
            QTest::qWait(40);
        }
    });
    SONARITH_VERIFY_MEASURED(heard);

    step("compare the pictures with what was heard");
    const QByteArray pass = rendered(QStringLiteral("MARY"));
    QVERIFY2(!pass.isEmpty(), "sonarith-cli render failed");
    const PassVerdict verdict = comparePass(heard, pass);
    QVERIFY2(verdict.ok(), qPrintable(verdict.describe()));
    // When each of the four tones began to be heard, and when the pass ended.
    QList<double> edges;
    for (int k = 0; k < 4; ++k)
        edges << heard.heardAt(verdict.recordingFrame(k * verdict.imageFrames / 4));
    edges << heard.heardAt(verdict.end);
    int judged = 0;
    for (const auto& [at, look] : shown) {
        // A picture within 40 ms of a change of tone may show either digit.
        const bool nearEdge = std::any_of(edges.begin(), edges.end(),
                                          [at](double edge) { return std::abs(at - edge) < 0.04; });
        if (nearEdge || at > edges.back())
            continue;
        // A machine held up just before the picture leaves the program no turn to show the
        // change in time.
        if (heard.heldUpAround(at - 0.06, at))
            continue;
        const int expected = int(std::count_if(edges.begin(), edges.end() - 1,
                                               [at](double edge) { return edge <= at; }));
        QVERIFY2(look == expected, qPrintable(QStringLiteral("%1 ms into the pass the field shows "
                                                             "look %2 instead of %3")
                                                  .arg(qRound((at - edges.first()) * 1000))
                                                  .arg(look)
                                                  .arg(expected)));
        ++judged;
    }
    QVERIFY2(judged >= 20, qPrintable(QStringLiteral("only %1 pictures to judge").arg(judged)));
}

void TestJourneys::saveClearAndLoadBringTheTextsBack()
{
    TToneFrm console;
    const QString file = program_->dataFolder() + QStringLiteral("/ToneData/journey.tns");
    step("type a name");
    typeInto(main_, console, "DataBx", QStringLiteral("Mary Ann Lee"));
    console.findChild<QLineEdit*>(QStringLiteral("DataBx"))
        ->setText(QStringLiteral("Mary Ann Lee"));
    QTRY_VERIFY(screenShows(program_->geometry(main_), console, "NumbBx"));

    step("save through the file dialog");
    clickOn(main_, console, "SaveBtn");
    QVERIFY(answerFileDialog(QStringLiteral("Save Tone Settings"), file));
    QTRY_VERIFY(QFile::exists(file));

    step("clear");
    clickOn(main_, console, "ClearBtn");
    QTRY_COMPARE(copyOf(main_, console, "DataBx"), QStringLiteral("nothing"));
    QTRY_VERIFY(!screenShows(program_->geometry(main_), console, "NumbBx"));

    step("load through the file dialog");
    clickOn(main_, console, "LoadBtn");
    QVERIFY(answerFileDialog(QStringLiteral("Load Tone Settings"), file));
    step("the texts are back");
    QTRY_COMPARE(copyOf(main_, console, "DataBx"), QStringLiteral("Mary Ann Lee"));
    QTRY_VERIFY(screenShows(program_->geometry(main_), console, "NumbBx"));
}

// "Export Sound" on a typed name, a file name typed into the program's file dialog: the WAVE
// file is the one the command line renders for that name with the start-up settings.
void TestJourneys::exportSoundWritesWhatTheCommandLineRenders()
{
    const TToneFrm console;
    const QString file = program_->dataFolder() + QStringLiteral("/ToneData/mary");
    QVERIFY(!QFile::exists(file + QStringLiteral(".wav")));
    step("type a name");
    typeInto(main_, console, "DataBx", QStringLiteral("MARY"));

    step("press Export Sound and type a file name into the file dialog");
    clickOn(main_, console, "ExportBtn");
    QVERIFY(answerFileDialog(QStringLiteral("Export Sound"), file));

    step("compare the file with the command line's");
    QTRY_VERIFY(QFile::exists(file + QStringLiteral(".wav")));
    QTemporaryDir here;
    const QString expected = here.filePath(QStringLiteral("mary.wav"));
    QProcess cli;
    cli.start(QStringLiteral(SONARITH_CLI),
              {QStringLiteral("render"), QStringLiteral("MARY"), QStringLiteral("-o"), expected});
    QVERIFY(cli.waitForFinished(60000));
    QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
    QFile exported(file + QStringLiteral(".wav"));
    QVERIFY(exported.open(QIODevice::ReadOnly));
    QFile rendered(expected);
    QVERIFY(rendered.open(QIODevice::ReadOnly));
    const QByteArray sound = exported.readAll();
    QVERIFY(sound.size() > 44);  // more than a header
    QVERIFY2(sound == rendered.readAll(), "the program exported another sound");
}

// A settings file that breaks off before its duration changes nothing and says which line
// failed; a file with no wave form chosen leaves the slots sounding the sawtooth loaded
// before, and Export Sound writes exactly what Play is heard to play.
void TestJourneys::failedLoadChangesNothingAndExportIsWhatIsHeard()
{
    if (SinkRecorder::sink().isEmpty())
        QSKIP("no test sink set up for the tests (the test command sets one up)");
    const TToneFrm console;
    ConsoleSettings saw = ConsoleSettings::builtInDefaults();
    saw.dataText = QStringLiteral("MARY");
    saw.numerologyText = QStringLiteral("4197");
    saw.waveItem = 3;
    saw.loop = false;
    ConsoleSettings none = saw;
    none.waveItem = -1;
    ConsoleSettings broken = saw;
    broken.dataText = QStringLiteral("BROKEN");
    const QString folder = program_->dataFolder() + QStringLiteral("/ToneData/");
    const QMap<QString, QStringList> files{
        {QStringLiteral("saw.tns"), tonesettings::linesOf(saw)},
        {QStringLiteral("none.tns"), tonesettings::linesOf(none)},
        {QStringLiteral("broken.tns"), tonesettings::linesOf(broken).mid(0, 14)}};
    for (auto file = files.begin(); file != files.end(); ++file) {
        QFile written(folder + file.key());
        QVERIFY(written.open(QIODevice::WriteOnly));
        written.write(tonesettings::fileBytes(*file));
    }

    step("load a file with a sawtooth");
    clickOn(main_, console, "LoadBtn");
    QVERIFY(answerFileDialog(QStringLiteral("Load Tone Settings"), folder + "saw.tns"));
    QTRY_COMPARE(copyOf(main_, console, "DataBx"), QStringLiteral("MARY"));

    step("load a file that ends before its duration line");
    clickOn(main_, console, "LoadBtn");
    QVERIFY(answerFileDialog(QStringLiteral("Load Tone Settings"), folder + "broken.tns"));
    QVERIFY(errorSays(
        QStringLiteral("Cannot load broken.tns: line 15: '' is not a valid floating point value")));
    QCOMPARE(copyOf(main_, console, "DataBx"), QStringLiteral("MARY"));

    step("load a file with no wave form chosen");
    clickOn(main_, console, "LoadBtn");
    QVERIFY(answerFileDialog(QStringLiteral("Load Tone Settings"), folder + "none.tns"));
    QTest::qWait(500);
    const auto [heard, exported] = playAndExport(console, folder + QStringLiteral("none"));
    SONARITH_VERIFY_MEASURED(heard);
    QVERIFY2(!exported.isEmpty(), "nothing was exported");
    const PassVerdict verdict = comparePass(heard, exported);
    QVERIFY2(verdict.ok(), qPrintable(verdict.describe()));
    QString error;
    QVERIFY2(exported == renderPass(QStringLiteral("4197"), saw, &error),
             "the export is not the sawtooth loaded first");
}

// An export long enough to take a while shows its progress and writes the file once done; a
// Cancel pressed in the middle leaves the file written before as it was, and says so.
void TestJourneys::longExportShowsProgressAndCancelKeepsTheFile()
{
    const TToneFrm console;
    const QString folder = program_->dataFolder() + QStringLiteral("/ToneData/");
    QFile earlier(folder + QStringLiteral("long.ogg"));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("the earlier sound");
    earlier.close();
    step("type a long name and tones of 30 seconds");
    typeInto(main_, console, "DataBx", QStringLiteral("MARY ANN LEE MARY ANN LEE MARY ANN LEE"));
    typeInto(main_, console, "NTime", QStringLiteral("30"));

    step("export 19 minutes of sound as FLAC");
    clickOn(main_, console, "ExportBtn");
    QVERIFY(answerFileDialog(QStringLiteral("Export Sound"), folder + QStringLiteral("long.flac")));
    QVERIFY2(program_->waitForWindow(QStringLiteral("Exporting Sound")), "no progress was shown");
    QVERIFY(program_->waitUntilGone(QStringLiteral("Exporting Sound"), 60000));
    QString error;
    const std::optional<soundcheck::Decoded> flac =
        soundcheck::decode(folder + QStringLiteral("long.flac"), &error);
    QVERIFY2(flac, qPrintable(error));
    QCOMPARE(qsizetype(flac->samples.size()), qsizetype(38) * 30 * 96000);

    step("export the same as Ogg Vorbis over an earlier file, and press Cancel");
    clickOn(main_, console, "ExportBtn");
    QVERIFY(answerFileDialog(QStringLiteral("Export Sound"), folder + QStringLiteral("long.ogg")));
    const qulonglong dialog = program_->waitForWindow(QStringLiteral("Exporting Sound"));
    QVERIFY2(dialog, "no progress was shown");
    // Where the dialog has its Cancel button, as one built here at the same size has it.
    QProgressDialog here(QStringLiteral("Exporting long.ogg ..."), QStringLiteral("Cancel"), 0,
                         1000);
    here.setAttribute(Qt::WA_DontShowOnScreen);
    here.show();
    const QRect shown = program_->geometry(dialog);
    here.resize(shown.size());
    QTest::qWait(50);
    const QPushButton* cancel = here.findChild<QPushButton*>();
    QVERIFY(cancel);
    desktop::click(shown.topLeft() + cancel->mapTo(&here, cancel->rect().center()));
    QVERIFY(program_->waitUntilGone(QStringLiteral("Exporting Sound")));
    QVERIFY(errorSays(QStringLiteral("The export was cancelled; the earlier %1 is unchanged.")
                          .arg(folder + QStringLiteral("long.ogg")),
                      QMessageBox::Information));
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("the earlier sound"));
    QCOMPARE(QDir(folder).entryList({QStringLiteral("long*")}, QDir::Files),
             (QStringList{QStringLiteral("long.flac"), QStringLiteral("long.ogg")}));
}

// A default.tns that cannot be read whole is told, naming its line, over the main window
// once it shows; the program starts with its built-in settings, and plays what it exports.
void TestJourneys::badDefaultsAreToldOverTheWindow()
{
    if (SinkRecorder::sink().isEmpty())
        QSKIP("no test sink set up for the tests (the test command sets one up)");
    step("start the program with a default.tns that is not a settings file");
    startWithProblems({{QStringLiteral("default.tns"), "not a settings file"}},
                      QStringLiteral("Cannot load default.tns: line 15: '' is not a valid "
                                     "floating point value"));
    if (QTest::currentTestFailed())
        return;

    const TToneFrm console;
    step("type MARY and switch looping off");
    typeInto(main_, console, "DataBx", QStringLiteral("MARY"));
    clickOn(main_, console, "LoopBx");
    const auto [heard, exported] =
        playAndExport(console, program_->dataFolder() + QStringLiteral("/ToneData/mary"));
    SONARITH_VERIFY_MEASURED(heard);
    QVERIFY2(exported == rendered(QStringLiteral("MARY")),
             "the export is not the built-in settings' pass");
    const PassVerdict verdict = comparePass(heard, exported);
    QVERIFY2(verdict.ok(), qPrintable(verdict.describe()));
}

// A catalogue that is no database, with a bad default.tns: both are told in one message over
// the main window, which stands before it and is whole after it.
void TestJourneys::damagedCatalogueIsToldOverTheWindow()
{
    step("start the program with a catalogue that is no database and a bad default.tns");
    startWithProblems(
        {{QLatin1String(catalogue::kFileName), "not a catalogue"},
         {QStringLiteral("default.tns"), "not a settings file"}},
        QStringLiteral("Cannot load default.tns: line 15: '' is not a valid floating point "
                       "value\n\n\"%DATA%/%1\" is not a tone catalogue: it is not a database "
                       "file.")
            .arg(QLatin1String(catalogue::kFileName)));
}

// The grid sorted by frequency, a row chosen with the mouse, and "Tones" pressed twice: the
// first two slots hold that row's frequency and the next one's.
void TestJourneys::catalogueFrequenciesFillTheSlots()
{
    TToneFrm console;
    console.grab();  // lays the grid out, off the screen
    QStringList byCps;
    QString byCategory;
    {
        catalogue::TonesDatabase database(QStringLiteral("journey"));
        QVERIFY2(database.open(program_->dataFolder() + u'/' + QLatin1String(catalogue::kFileName),
                               catalogue::TonesDatabase::Missing::Refuse),
                 qPrintable(database.errorString()));
        catalogue::TonesCursor cursor(database);
        QVERIFY(cursor.open());
        byCategory = cursor.record(2).text(catalogue::Field::Cps);
        QVERIFY(cursor.setIndex(catalogue::ToneIndex::Cps));
        byCps = {cursor.record(2).text(catalogue::Field::Cps),
                 cursor.record(3).text(catalogue::Field::Cps)};
        cursor.close();
    }
    QVERIFY2(byCps[0] != byCategory, "the catalogue's third row is the same in both orders");

    step("click the CPS title, then First");
    desktop::click(titleOf(console, 0));
    clickOn(main_, console, "NavFirst");
    step("click the third row and press Tones twice");
    desktop::click(rowOf(console, 2));
    clickOn(main_, console, "ToneDB");
    clickOn(main_, console, "ToneDB");

    step("read the first two slots");
    const auto number = [](QString text) { return text.remove(u','); };
    QTRY_COMPARE(number(copyOf(main_, console, "Tbx0")), byCps[0]);
    QCOMPARE(number(copyOf(main_, console, "Tbx1")), byCps[1]);
}

// A record typed into the maintenance window that "Data " opens is in the console's grid once
// the window is closed, in every order: the record is made to stand first in some orders and
// last in the others, and "Tones" copies the frequency of the record there into the slots.
void TestJourneys::recordAddedWithDataIsInTheGrid()
{
    TToneFrm console;
    console.grab();  // lays the grid out, off the screen
    const MaintenanceForPlaces places;
    TAddFrm& maintenance = *places.form;

    step("press Data");
    clickOn(main_, console, "EditBtn");
    const QString title = QStringLiteral("Maintain Tone Database");
    const qulonglong window = program_->waitForWindow(title);
    QVERIFY(window);
    step("press Add New and type the record");
    clickOn(window, maintenance, "AddBtn");
    // No record of the shipped catalogue has CPS 1, sorts after "Zither" by Category or after
    // "Workshop notes" by Source, or before "A string" by SubCategory.
    typeInto(window, maintenance, "CatBx", QStringLiteral("Zither"));
    typeInto(window, maintenance, "SubBx", QStringLiteral("A string"));
    typeInto(window, maintenance, "CpsBx", QStringLiteral("1"));
    typeInto(window, maintenance, "SrcBx", QStringLiteral("Workshop notes"));
    step("press Close: the record is kept");
    clickOn(window, maintenance, "CloseBtn");
    QVERIFY(program_->waitUntilGone(title));

    const std::pair<int, const char*> orders[] = {
        {0, "NavFirst"}, {1, "NavLast"}, {2, "NavFirst"}, {3, "NavLast"}};
    for (const auto& [column, end] : orders) {
        step("click a title, go to the end where the record stands and press Tones");
        desktop::click(column == 3 ? lastTitleScrolledIntoView(console) : titleOf(console, column));
        clickOn(main_, console, end);
        clickOn(main_, console, "ToneDB");
    }
    step("read the slots filled");
    for (const char* slot : {"Tbx0", "Tbx1", "Tbx2", "Tbx3"})
        QTRY_COMPARE(copyOf(main_, console, slot), QStringLiteral("1"));
}

// "Data ": the first record's category edited so that it sorts last, then another row
// clicked. The highlight stands on the record the boxes show, and Ctrl+Delete deletes it.
void TestJourneys::maintenanceHighlightIsTheRecordActedOn()
{
    TToneFrm console;
    const MaintenanceForPlaces places;
    TAddFrm& maintenance = *places.form;
    maintenance.grab();  // lays the grid out, off the screen
    auto* grid = findControl<QTableView>(maintenance, "DBGrid1");
    const int rowHeight = grid->verticalHeader()->defaultSectionSize();
    const QColor highlight = grid->palette().color(QPalette::Active, QPalette::Highlight);

    step("press Data");
    clickOn(main_, console, "EditBtn");
    const QString title = QStringLiteral("Maintain Tone Database");
    const qulonglong window = program_->waitForWindow(title);
    QVERIFY(window);
    const QPoint gridAt =
        program_->geometry(window).topLeft() + grid->viewport()->mapTo(&maintenance, QPoint());
    const auto rowArea = [&](int row) {
        return QRect(gridAt + QPoint(grid->columnViewportPosition(2) + 2, row * rowHeight + 2),
                     QSize(grid->columnWidth(2) - 4, rowHeight - 4));
    };
    step("click the first row and give it a category that sorts last");
    desktop::click(rowArea(0).center());
    typeInto(window, maintenance, "CatBx", QStringLiteral("Zz edited"));
    step("click the third row");
    desktop::click(rowArea(2).center());
    QTest::qWait(300);
    const QString shown = copyOf(window, maintenance, "SubBx");

    step("find the record shown in the catalogue's order");
    const QList<catalogue::ToneRecord> records = programCatalogue();
    int row = -1;
    for (int r = 0; r < std::min(int(records.size()), 8) && row < 0; ++r) {
        if (records[r].subCategory == shown)
            row = r;
    }
    QVERIFY2(row >= 0, qPrintable(shown + QStringLiteral(" is not among the first rows")));
    step("the highlight stands on that row alone");
    for (int r = 0; r < 6; ++r) {
        QVERIFY2(screenHas(rowArea(r), highlight) == (r == row),
                 qPrintable(QStringLiteral("row %1 %2 highlighted; the boxes show row %3")
                                .arg(r)
                                .arg(r == row ? "is not" : "is")
                                .arg(row)));
    }

    step("Ctrl+Delete on the grid and OK");
    desktop::click(rowArea(row).center());
    desktop::key(QStringLiteral("ctrl+Delete"));
    const qulonglong question = program_->waitForWindow(QStringLiteral("Sonarith"));
    QVERIFY(question);
    {
        QMessageBox asked(QMessageBox::Question, QStringLiteral("Sonarith"),
                          QStringLiteral("Delete record?"), QMessageBox::Ok | QMessageBox::Cancel);
        asked.setAttribute(Qt::WA_DontShowOnScreen);
        asked.show();  // lays the box out at its size, off the screen
        const QWidget* ok = asked.button(QMessageBox::Ok);
        desktop::click(program_->geometry(question).topLeft() +
                       ok->mapTo(&asked, ok->rect().center()));
    }
    QVERIFY(program_->waitUntilGone(QStringLiteral("Sonarith")));
    clickOn(window, maintenance, "CloseBtn");
    QVERIFY(program_->waitUntilGone(title));
    const QList<catalogue::ToneRecord> left = programCatalogue();
    QCOMPARE(left.size(), records.size() - 1);
    for (const catalogue::ToneRecord& record : left)
        QVERIFY2(record.subCategory != shown, "another record was deleted");
}

// A CPS of "-" is refused when the box is left; once the message is closed, what is typed
// replaces it.
void TestJourneys::refusedFrequencyIsReplacedByWhatIsTypedNext()
{
    const TToneFrm console;
    const MaintenanceForPlaces places;
    const TAddFrm& maintenance = *places.form;

    step("press Data, type - as the CPS and click into Category");
    clickOn(main_, console, "EditBtn");
    const qulonglong window = program_->waitForWindow(QStringLiteral("Maintain Tone Database"));
    QVERIFY(window);
    typeInto(window, maintenance, "CpsBx", QStringLiteral("-"));
    clickOn(window, maintenance, "CatBx");
    step("close the message and type 5");
    const qulonglong box = program_->waitForWindow(QStringLiteral("Sonarith"));
    QVERIFY2(box, "the CPS was not refused");
    hover(box);
    desktop::key(QStringLiteral("Return"));
    QVERIFY(program_->waitUntilGone(QStringLiteral("Sonarith")));
    hover(window);
    desktop::type(QStringLiteral("5"));
    QCOMPARE(copyOf(window, maintenance, "CpsBx"), QStringLiteral("5"));
}

// The data field holds "Enter Date Here" at start-up; clicked into and typed, it holds what was
// typed.
void TestJourneys::typingReplacesTheStartUpText()
{
    const TToneFrm console;
    step("click into the data field and type a name");
    clickOn(main_, console, "DataBx");
    desktop::type(QStringLiteral("Anna"));
    QCOMPARE(copyOf(main_, console, "DataBx"), QStringLiteral("Anna"));
}

// " Help" opens the help at the console's page, whose links lead on; F1 in the numerology
// calculator shows that window's page in the same help window, which is used while the
// calculator waits for its answer; "Exit" ends the program and its help window.
void TestJourneys::helpOpensFollowsLinksAndClosesWithTheProgram()
{
    const TToneFrm console;
    const TCalcFrm numerology;
    step("press Help");
    clickOn(main_, console, "HelpBtn");
    qulonglong help = program_->waitForWindow(QStringLiteral("Sonarith Help - The tone console"));
    QVERIFY(help);
    step("click the link to the math calculator's page");
    desktop::click(linkOnScreen(help, QString(), QStringLiteral("veln5n02.htm")));
    QVERIFY(program_->waitForWindow(QStringLiteral("Sonarith Help - Math calculator")));

    step("open the numerology calculator and press F1 in it");
    clickOn(main_, console, "NumCalcBtn");
    const qulonglong calc = program_->waitForWindow(QStringLiteral("Numerology Calculator"));
    QVERIFY(calc);
    hover(calc);
    desktop::key(QStringLiteral("F1"));
    help = program_->waitForWindow(QStringLiteral("Sonarith Help - Numerology calculator"));
    QVERIFY(help);
    QCOMPARE(program_->windowTitles().filter(QStringLiteral("Sonarith Help")).size(), 1);
    step("follow a link in the help while the numerology calculator is open");
    desktop::click(
        linkOnScreen(help, QStringLiteral("html/veln7lf6.htm"), QStringLiteral("index.htm")));
    QVERIFY(program_->waitForWindow(QStringLiteral("Sonarith Help - The tone console")));

    step("close the numerology calculator and press Exit");
    clickOn(calc, numerology, "ExitBtn");
    QVERIFY(program_->waitUntilGone(QStringLiteral("Numerology Calculator")));
    clickOn(main_, console, "CloseBtn");
    step("the help window closes and the program ends");
    QVERIFY(endsAfterTheDonationWindow());
}

// "Data ", "Reports", the listing by source and "Preview": the preview shows the listing of the
// program's catalogue and finds a source in it, as the same listing here finds it.
void TestJourneys::sourceListingIsPreviewed()
{
    const TToneFrm console;
    const MaintenanceForPlaces places;
    const TAddFrm& maintenance = *places.form;
    QString error;
    TReportSetupFrm chooser;
    chooser.grab();  // lays the chooser out as its first showing does, off the screen
    // The same listing of the same catalogue, for what the preview must show.
    catalogue::TonesDatabase catalogue(QStringLiteral("journey"));
    QVERIFY2(catalogue.open(program_->dataFolder() + u'/' + QLatin1String(catalogue::kFileName),
                            catalogue::TonesDatabase::Missing::Refuse),
             qPrintable(catalogue.errorString()));
    const auto listing =
        catalogue::prepareListing(catalogue, catalogue::ReportOrder::Source, &error);
    QVERIFY2(listing, qPrintable(error));
    const QString title = QStringLiteral("Preview - Tones Listed by Source");
    ReportPreview expected(*listing, catalogue::listingTitle(catalogue::ReportOrder::Source));
    expected.grab();

    step("press Data");
    clickOn(main_, console, "EditBtn");
    const QString maintain = QStringLiteral("Maintain Tone Database");
    const qulonglong window = program_->waitForWindow(maintain);
    QVERIFY(window);
    step("press Reports: the chooser opens 268 pixels tall");
    clickOn(window, maintenance, "ReportBtn");
    const qulonglong report = program_->waitForWindow(QStringLiteral("Report"));
    QVERIFY(report);
    QTRY_COMPARE(program_->geometry(report).size(), QSize(120, TReportSetupFrm::kShownHeight));
    step("mark Source and click Preview");
    clickOn(report, chooser, "s3chk");
    clickOn(report, chooser, "PrVw");
    QVERIFY(program_->waitUntilGone(QStringLiteral("Report")));
    const qulonglong preview = program_->waitForWindow(title);
    QVERIFY(preview);
    QTRY_VERIFY(screenShows(program_->geometry(preview), expected, "PageLbl"));

    step("find a source: the preview turns to its first place");
    typeInto(preview, expected, "FindBx", QStringLiteral("Cousto"));
    desktop::key(QStringLiteral("Return"));
    findControl<QLineEdit>(expected, "FindBx")->setText(QStringLiteral("Cousto"));
    expected.FindBtnClick();
    QVERIFY(findControl<QLabel>(expected, "FoundLbl")->text().startsWith(QStringLiteral("1 of ")));
    QTRY_VERIFY(screenShows(program_->geometry(preview), expected, "FoundLbl"));
    QTRY_VERIFY(screenShows(program_->geometry(preview), expected, "PageLbl"));

    step("Escape closes the preview, then the maintenance window");
    QVERIFY(closeWithEscape(preview, title));
    QVERIFY(program_->windowTitles().contains(maintain));
    QVERIFY(closeWithEscape(window, maintain));
}

// "Internet" in the numerology calculator opens the links window over it; a click on a link
// hands its page to the browser and the link turns red, maroon once the pointer has left it;
// Escape closes the links window and leaves the calculator open.
void TestJourneys::linksOpenTheBrowserAndEscapeClosesThem()
{
    const TToneFrm console;
    const TCalcFrm numerology;
    const TInternetFrm links;
    const QString title = QStringLiteral("Numerology Calculator");  // both windows' title
    step("press Numerology, then Internet");
    clickOn(main_, console, "NumCalcBtn");
    const qulonglong calc = program_->waitForWindow(title);
    QVERIFY(calc);
    clickOn(calc, numerology, "InternetBtn");
    const auto opened = [&] {
        QList<qulonglong> shown = program_->windows(title);
        shown.removeAll(calc);
        return shown.isEmpty() ? 0 : shown.constFirst();
    };
    QTRY_VERIFY(opened());
    const qulonglong window = opened();
    QCOMPARE(program_->geometry(window).size(), QSize(346, 382));

    step("click Check for Program Update");
    const auto* update = findControl<QWidget>(links, "OvcURL6");
    const QRect link(program_->geometry(window).topLeft() + update->mapTo(&links, QPoint()),
                     update->size());
    clickOn(window, links, "OvcURL6");
    step("the browser is handed the update page");
    QTRY_COMPARE(browserAddresses(), QStringList{shell::webAddress(shell::WebPage::Update)});
    step("the link is red under the pointer and maroon once the pointer has left it");
    QTRY_VERIFY(screenHas(link, QColor(255, 0, 0)));
    hover(window);
    QTRY_VERIFY(screenHas(link, QColor(128, 0, 0)) && !screenHas(link, QColor(255, 0, 0)));
    QVERIFY(program_->windows(title).contains(window));

    step("Escape closes the links window; the calculator stays");
    desktop::key(QStringLiteral("Escape"));
    QTRY_COMPARE(program_->windows(title), QList<qulonglong>{calc});
    QCOMPARE(browserAddresses().size(), 1);
}

// "Export" in the numerology calculator, a new name typed into the file dialog without its
// extension: the rich-text file holds what the same window here exports.
void TestJourneys::numerologyReportIsExported()
{
    const qulonglong calc = numerologyOn(QStringLiteral("Anna Lee"));
    QVERIFY(calc);
    TCalcFrm numerology;
    const QString file = program_->dataFolder() + QStringLiteral("/ToneData/anna");
    QVERIFY(!QFile::exists(file + QStringLiteral(".rtf")));

    step("press Export and type a new name into the file dialog");
    clickOn(calc, numerology, "ExportBtn");
    QVERIFY(answerFileDialog(QStringLiteral("Save As"), file));
    QVERIFY(program_->windowTitles().contains(QStringLiteral("Numerology Calculator")));

    step("read the file back");
    QTRY_VERIFY(QFile::exists(file + QStringLiteral(".rtf")));
    const auto paragraphs = [](const QString& path) {
        QStringList texts;
        QFile exported(path);
        if (!exported.open(QIODevice::ReadOnly))
            return QStringList{QStringLiteral("unreadable")};
        for (const documents::Paragraph& p :
             documents::rtfParagraphs(exported.readAll()).value_or(QList<documents::Paragraph>{}))
            texts << p.text;
        return texts;
    };
    const QStringList shown = paragraphs(file + QStringLiteral(".rtf"));
    QVERIFY2(shown.join(u'\n').contains(QStringLiteral("ANNA LEE")), qPrintable(shown.join(u'\n')));
    QTemporaryDir here;
    const QString expected = here.filePath(QStringLiteral("anna.rtf"));
    numerology.HandOver(0, QStringLiteral("Anna Lee"));
    services_.fileAnswers = {expected};
    findControl<QPushButton>(numerology, "ExportBtn")->click();
    QCOMPARE(shown, paragraphs(expected));
}

// "Print" in the numerology calculator with a printer installed: the print dialog shows, Return
// prints one copy on the printer it offers, and the page printed holds the analysis.
void TestJourneys::numerologyReportIsPrinted()
{
    if (PrintQueue::name().isEmpty())
        QSKIP(PrintQueue::missingReason());
    const qulonglong calc = numerologyOn(QStringLiteral("Anna Lee"));
    QVERIFY(calc);
    TCalcFrm numerology;
    PrintQueue queue;

    step("press Print: the print dialog shows");
    clickOn(calc, numerology, "PrintBtn");
    const qulonglong dialog = program_->waitForWindow(QStringLiteral("Print"));
    QVERIFY(dialog);
    step("Return prints");
    hover(dialog);
    desktop::key(QStringLiteral("Return"));
    QVERIFY(program_->waitUntilGone(QStringLiteral("Print")));

    step("read the page the printer printed");
    QString error;
    const std::optional<QString> printed = queue.waitForPrinted(30000, &error);
    QVERIFY2(printed, qPrintable(error));
    const std::optional<QString> text = documents::pdfText(*printed, &error);
    QVERIFY2(text, qPrintable(error));
    QCOMPARE(text->count(u'\f'), 1);
    for (const QString& expected :
         {QStringLiteral("ANNA LEE"), QStringLiteral("25 / 7"), QStringLiteral("Notes:"),
          QStringLiteral("Printed:"), QStringLiteral("https://sonarith.org")})
        QVERIFY2(text->contains(expected), qPrintable(expected + u'\n' + *text));
    QVERIFY(program_->windowTitles().contains(QStringLiteral("Numerology Calculator")));
}

// Without the mouse: a name typed over the start-up text, an envelope slider moved with an
// arrow key, the numerology calculator opened on the name and closed with Esc, and Exit.
void TestJourneys::mainJobsByKeyboardAlone()
{
    TToneFrm console;
    TCalcFrm numerology;
    const auto keys = [](const QString& key, int times) {
        for (int i = 0; i < times; ++i)
            desktop::key(key);
    };
    hover(main_);
    step("type a name into the data field, which has the focus");
    desktop::type(QStringLiteral("ANNA"));
    findControl<QLineEdit>(console, "DataBx")->setText(QStringLiteral("ANNA"));
    QTRY_VERIFY(screenShows(program_->geometry(main_), console, "NumbBx"));

    step("Tab to the Attack slider and press Down");
    // Clear, the method, the digits, Play, Stop Play, then the slider.
    keys(QStringLiteral("Tab"), 6);
    desktop::key(QStringLiteral("Down"));
    findControl<QSlider>(console, "TrackBar1")->setValue(95);  // Attack 5 %
    QTRY_VERIFY(screenShows(program_->geometry(main_), console, "Panel1"));

    step("Tab on to Numerology, past the grid, and press Space");
    // From the slider to "Numerology": 4 sliders, the wave form, 12 notes, the octave slider
    // and field, the duration, the grid, its 4 buttons, Tones, 10 slots with their buttons,
    // Play All, Stop Play and the 2 options.
    keys(QStringLiteral("Tab"), 4 + 1 + 12 + 2 + 1 + 1 + 4 + 1 + 20 + 2 + 2 + 1);
    desktop::key(QStringLiteral("space"));
    const qulonglong calc = program_->waitForWindow(QStringLiteral("Numerology Calculator"));
    QVERIFY(calc);
    numerology.HandOver(0, QStringLiteral("ANNA"));
    QTRY_VERIFY(screenShows(program_->geometry(calc), numerology, "Total"));
    step("Esc closes it");
    hover(calc);
    desktop::key(QStringLiteral("Escape"));
    QVERIFY(program_->waitUntilGone(QStringLiteral("Numerology Calculator")));

    step("Tab on to Exit and press Space");
    hover(main_);
    // Calculator, Save, Load, Export Sound, Data, Help, Exit.
    keys(QStringLiteral("Tab"), 7);
    desktop::key(QStringLiteral("space"));
    QVERIFY(endsAfterTheDonationWindow());
}

// A 10 s tone: while it sounds, part of the console is covered by another window and bared
// again; the console paints it again within 100 ms.
void TestJourneys::windowRepaintsWhileAToneSounds()
{
    TToneFrm console;
    step("set a 10 s tone and play slot 1");
    typeInto(main_, console, "NTime", QStringLiteral("10"));
    clickOn(main_, console, "Tbx1");
    clickOn(main_, console, "BitBtn1");
    QTest::qWait(1000);

    const QWidget* notes = findControl<QWidget>(console, "ToolButton1")->parentWidget();
    const QRect area(program_->geometry(main_).topLeft() + notes->mapTo(&console, QPoint()),
                     notes->size());
    const auto shown = [&area] {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const QImage before = shown();
    QWidget cover(nullptr, Qt::ToolTip);
    cover.setAutoFillBackground(true);
    cover.setPalette(QPalette(QColor(255, 0, 255)));
    cover.setGeometry(area);

    step("cover the notes and bare them again while the tone sounds");
    // A try during which this process was held up itself measures nothing.
    std::optional<double> repaintedMs;
    for (int attempt = 0; attempt < 3 && !repaintedMs; ++attempt) {
        cover.show();
        QTRY_VERIFY(shown() != before);
        cover.hide();
        QElapsedTimer waited;
        waited.start();
        qint64 lastTurn = 0;
        bool heldUp = false;
        while (waited.elapsed() < 1000) {
            QCoreApplication::processEvents();
            if (shown() == before) {
                if (!heldUp)
                    repaintedMs = double(waited.nsecsElapsed()) / 1e6;
                break;
            }
            heldUp |= waited.elapsed() - lastTurn > 30;
            lastTurn = waited.elapsed();
        }
        QVERIFY2(shown() == before, "the console did not paint the bared part again");
    }
    QVERIFY2(repaintedMs, "this process was held up at every try");
    QVERIFY2(*repaintedMs <= 100,
             qPrintable(QStringLiteral("painted again after %1 ms").arg(*repaintedMs)));
}

// Two slot buttons clicked during a 3 s tone: the second tone follows the first without a
// gap, and nothing waits for a later input.
void TestJourneys::slotClicksDuringAToneSoundInOrder()
{
    if (SinkRecorder::sink().isEmpty())
        QSKIP("no test sink set up for the tests (the test command sets one up)");
    TToneFrm console;
    step("set 3 s tones");
    setDuration(console, QStringLiteral("3"), "Tbx4");

    step("click slot 4's button, and slot 7's a second later");
    SinkRecorder recorder;
    const Recording heard = measureSound(recorder, [&] {
        clickOn(main_, console, "BitBtn4");
        QTest::qWait(1000);
        clickOn(main_, console, "BitBtn7");
        QTest::qWait(5600);
    });
    SONARITH_VERIFY_MEASURED(heard);
    const PassVerdict verdict = comparePass(heard, renderedDigits(QStringLiteral("47"), 3));
    QVERIFY2(verdict.ok(), qPrintable(verdict.describe()));
}

// A looping pass is ended by keyboard alone, by Tab to "Stop Play" and by Escape: the focus
// stays where the user put it while the digits are shown, and the sound ends with its tone.
void TestJourneys::loopPlayStopsByKeyboardAlone()
{
    if (SinkRecorder::sink().isEmpty())
        QSKIP("no test sink set up for the tests (the test command sets one up)");
    TToneFrm console;
    step("type MARY into the data field; Loop Play is on");
    typeInto(main_, console, "DataBx", QStringLiteral("MARY"));
    QVERIFY(findControl<QCheckBox>(console, "LoopBx")->isChecked());

    // Each way starts the loop by keys and stops it with one key during the second pass. A key
    // pressed within half a second of Play disarms the pass, so the first way waits that out.
    struct Way
    {
        const char* step;
        std::function<void()> start;
        int waitMs;  // from the end of start to the key: during pass 2's second tone
        const char* stopKey;
    };
    const Way ways[] = {{"Tab to Play, Space, then Tab to Stop Play and Space",
                         [] {
                             for (int i = 0; i < 4; ++i)
                                 desktop::key(QStringLiteral("Tab"));
                             desktop::key(QStringLiteral("space"));
                             QTest::qWait(600);
                             desktop::key(QStringLiteral("Tab"));
                         },
                         2800, "space"},
                        {"Shift+Tab to Play, Space, then Escape",
                         [] {
                             desktop::key(QStringLiteral("shift+Tab"));
                             desktop::key(QStringLiteral("space"));
                         },
                         3500, "Escape"}};
    for (const Way& way : ways) {
        step(way.step);
        double stoppedAt = 0;
        SinkRecorder recorder;
        const Recording heard = measureSound(recorder, [&] {
            way.start();
            // Pass 1 (0.5 to 2.5 s after the press), the gap, then pass 2 from 3 s: the focus
            // has had time to move if anything moved it.
            QTest::qWait(way.waitMs);
            stoppedAt = SinkRecorder::clock();
            desktop::key(QString::fromLatin1(way.stopKey));
            QTest::qWait(2000);
        });
        SONARITH_VERIFY_MEASURED(heard);
        const qsizetype last = heard.lastSound();
        QVERIFY2(last > 0, "nothing was heard");
        // The key comes while a tone sounds; that tone ends whole (0.5 s), and nothing follows.
        const double lateMs = (heard.heardAt(last) - stoppedAt) * 1000;
        QVERIFY2(lateMs > 0 && lateMs < 600,
                 qPrintable(QStringLiteral("sound ended %1 ms after the key").arg(lateMs)));
    }
}

// The window's close button pressed during a 10 s tone: the window goes at once, the tone is
// heard out whole, and the program ends as it ends, by the path Exit takes.
void TestJourneys::closeDuringAToneEndsTheProgramAsTheToneEnds()
{
    if (SinkRecorder::sink().isEmpty())
        QSKIP("no test sink set up for the tests (the test command sets one up)");
    TToneFrm console;
    step("set 10 s tones and play slot 1");
    setDuration(console, QStringLiteral("10"), "Tbx1");
    SinkRecorder recorder;
    QString error;
    QVERIFY2(recorder.start(&error), qPrintable(error));
    clickOn(main_, console, "BitBtn1");
    QTest::qWait(1000);

    step("close the window as the window manager does");
    desktop::closeAsWindowManager(main_);
    QVERIFY(program_->waitUntilGone(QStringLiteral("Sonarith Ver. 1.50"), 1000));
    QVERIFY(endsAfterTheDonationWindow());
    const double endedAt = SinkRecorder::clock();
    QTest::qWait(300);
    const Recording heard = recorder.stop();
    SONARITH_VERIFY_MEASURED(heard);

    step("the tone was heard whole, and the program ended with it");
    const PassVerdict verdict = comparePass(heard, renderedDigits(QStringLiteral("1"), 10));
    QVERIFY2(verdict.ok(), qPrintable(verdict.describe()));
    const double toneEnd = heard.heardAt(verdict.end);
    QVERIFY2(endedAt < toneEnd + 1.0,
             qPrintable(QStringLiteral("the program ended %1 ms after the tone")
                            .arg(qRound((endedAt - toneEnd) * 1000))));
}

void TestJourneys::exitEndsTheProgram()
{
    const TToneFrm console;
    step("press Exit");
    clickOn(main_, console, "CloseBtn");
    step("the program ends, after the donation window when the draw shows it");
    QVERIFY(endsAfterTheDonationWindow());
}

int main(int argc, char* argv[])
{
    VirtualScreen screen;
    QString error;
    if (!screen.start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    int status = 0;
    {
        QApplication app(argc, argv);
        TestJourneys journeys;
        status = QTest::qExec(&journeys, argc, argv);
    }
    screen.stop();
    return status;
}

#include "tst_journeys.moc"
