/*
 * Runs each way the program saves a file (the console, the calculator, the report preview, the
 * command-line tool and the screenshot run) against a small file system that already holds an
 * earlier file and is then filled to a set number of free bytes. Each test puts the 4096-byte
 * earlier file, fills the rest and starts the save, either through RecordingUiServices or as a
 * child process. It then checks the one error reported and calls verifyEarlierFileAlone. init
 * mounts a fresh 256 KiB file system for every row and cleanup unmounts it, so rows share no
 * files. If initTestCase cannot enter its own namespace, the whole class is skipped.
 */
#include "app/program.h"
#include "catalogue/tonesdatabase.h"
#include "console/ui/toneform.h"
#include "numerology/letters.h"
#include "numerology/numerologyreport.h"
#include "numerology/ui/calcform.h"
#include "numerology/ui/yform.h"
#include "report/ui/reportpreview.h"
#include "support/controls.h"
#include "support/recordinguiservices.h"
#include "support/smallfilesystem.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Every way the program saves a file, into a real file system that runs full: the save says
// so, naming the file, and the file saved before stays byte for byte, with nothing beside it.
class TestFullFileSystem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void windowSave_data();
    void windowSave();
    void commandLineSave_data();
    void commandLineSave();
    void screenshots();

private:
    QString path(const QString& name) const { return small_.path(name); }
    void putEarlierFile(const QString& name);
    void fillLeaving(qint64 bytes) { small_.fillLeaving(bytes); }
    void verifyEarlierFileAlone(const QString& name) const;

    // Holds the catalogue database for commandLineSave on the ordinary file system, outside the
    // small one, so the database lasts across rows and is never short of space.
    QTemporaryDir folder_;
    SmallFileSystem small_;
    // Repeats the alphabet, so a save that overwrites part of the earlier file shows up in the
    // byte comparison.
    QByteArray earlier_;
};

void TestFullFileSystem::initTestCase()
{
    // Programs started from here see the small file systems too.
    QString why;
    if (!SmallFileSystem::enterOwnNamespace(&why))
        QSKIP(qPrintable(why));
    QVERIFY(folder_.isValid());
    // Takes i % 26 over 4096 bytes, which gives 157 whole alphabets followed by 'a'..'n'.
    for (int i = 0; i < 4096; ++i)
        earlier_ += char('a' + i % 26);
}

void TestFullFileSystem::init()
{
    QString why;
    // Skips a row, rather than failing it, when no file system can be mounted; why carries the
    // reason.
    if (!small_.mount(256 * 1024, &why))
        QSKIP(qPrintable(why));
}

void TestFullFileSystem::cleanup()
{
    // Unmounting throws away the earlier file and the filler, so the next row's init starts from
    // an empty file system.
    small_.unmount();
}

void TestFullFileSystem::putEarlierFile(const QString& name)
{
    // A failure here is recorded, but it only returns from this helper; the calling test goes on.
    QVERIFY(small_.put(name, earlier_));
}

// The earlier file with its bytes, and nothing but the filler beside it: no temporary file.
void TestFullFileSystem::verifyEarlierFileAlone(const QString& name) const
{
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), earlier_);
    // Any temporary file left by the failed save, or a new file written beside the earlier one,
    // adds a name here and fails the row.
    QCOMPARE(small_.namesBesideFiller(), QStringList{name});
}

void TestFullFileSystem::windowSave_data()
{
    QTest::addColumn<QString>("save");
    QTest::addColumn<QString>("file");
    // With 0 nothing fits. With 64 KiB or 2 KiB part of the output can be written before space
    // runs out, which checks that a partly written file never takes the earlier file's place.
    QTest::addColumn<qint64>("free");  // bytes left free by the filler

    QTest::newRow("console Save") << "console save"
                                  << "earlier.tns" << 0LL;
    QTest::newRow("console Export Sound") << "console export"
                                          << "earlier.wav" << 0LL;
    QTest::newRow("console Export Sound, a part fits") << "console export"
                                                       << "earlier.wav" << 64LL * 1024;
    QTest::newRow("console Export Sound as FLAC") << "console export"
                                                  << "earlier.flac" << 0LL;
    QTest::newRow("calculator Export") << "calculator export"
                                       << "earlier.rtf" << 0LL;
    QTest::newRow("preview Save as PDF") << "preview save"
                                         << "earlier.pdf" << 0LL;
    QTest::newRow("preview Save as saved report") << "preview save"
                                                  << "earlier.srp" << 0LL;
    // The print dialog's "Print to File" as a user chooses it.
    QTest::newRow("preview Print to a PDF file") << "preview print"
                                                 << "earlier.pdf" << 0LL;
    QTest::newRow("preview Print to a PDF file, a part fits") << "preview print"
                                                              << "earlier.pdf" << 2LL * 1024;
}

void TestFullFileSystem::windowSave()
{
    QFETCH(QString, save);
    QFETCH(QString, file);
    QFETCH(qint64, free);
    putEarlierFile(file);
    fillLeaving(free);
    RecordingUiServices services;
    // Answers the file dialog with the earlier file's own path, so a save that succeeded would
    // replace it.
    services.fileAnswers << path(file);

    if (save.startsWith(u"console")) {
        TToneFrm console;
        findControl<QLineEdit>(console, "DataBx")->setText(QStringLiteral("MARY"));
        if (save == u"console save")
            console.SaveBtnClick();
        else
            console.ExportBtnClick();
        // The export can finish after the click returns, so the checks wait up to 60 seconds for
        // Exporting() to turn false.
        QTRY_VERIFY_WITH_TIMEOUT(!console.Exporting(), 60000);
    } else if (save == u"calculator export") {
        TCalcFrm calculator;
        TYFrm yForm;
        calculator.SetYForm(&yForm);
        calculator.SetDataText(QStringLiteral("MARY"));
        calculator.ExportBtnClick();
    } else {
        ReportPreview preview(
            numerology::PrepareReport(
                numerology::frReport1(),
                numerology::AnalysisReportValues(numerology::Pythagorean, QStringLiteral("MARY"))),
            QStringLiteral("MARY"));
        if (save == u"preview save") {
            preview.SaveBtnClick();
        } else {
            services.printers << QStringLiteral("Office");
            // Answers the print dialog as a user choosing Print to File would: PDF output, written
            // to the earlier file's path.
            services.printAnswer = [&](QPrinter& printer) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(path(file));
                return true;
            };
            preview.PrintBtnClick();
        }
    }

    // The failure is reported exactly once, as an error that names the full path and gives the
    // system's reason.
    QCOMPARE(services.messages.size(), 1);
    QCOMPARE(services.messages[0].text,
             QStringLiteral("Cannot create file %1. No space left on device").arg(path(file)));
    QCOMPARE(services.messages[0].kind, UiServices::MessageKind::Error);
    verifyEarlierFileAlone(file);
}

void TestFullFileSystem::commandLineSave_data()
{
    QTest::addColumn<QStringList>("arguments");  // "{file}" stands for the file's path
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("free");
    QTest::addColumn<QString>("message");  // the line on standard error; %1 the file's path

    using L = QStringList;
    // render and tone report "cannot write", while the report commands report "Cannot create
    // file". For example, cannotWrite.arg("render", "%1") keeps a %1 in the text, and
    // message.arg(path(file)) fills that in later.
    const QString cannotWrite = QStringLiteral("sonarith-cli: %1: cannot write %2: No space left "
                                               "on device\n");
    const QString cannotCreate = QStringLiteral("sonarith-cli: %1: Cannot create file %2. No "
                                                "space left on device\n");
    QTest::newRow("render") << L{"render", "MARY", "-o", "{file}"} << "earlier.wav" << 0LL
                            << cannotWrite.arg(QStringLiteral("render"), QStringLiteral("%1"));
    QTest::newRow("render, a part fits")
        << L{"render", "MARY", "-o", "{file}"} << "earlier.wav" << 64LL * 1024
        << cannotWrite.arg(QStringLiteral("render"), QStringLiteral("%1"));
    QTest::newRow("render MIDI") << L{"render", "MARY", "-o", "{file}"} << "earlier.mid" << 0LL
                                 << cannotWrite.arg(QStringLiteral("render"), QStringLiteral("%1"));
    QTest::newRow("tone") << L{"tone", "--freq", "440", "--ms", "1000", "-o", "{file}"}
                          << "earlier.wav" << 0LL
                          << cannotWrite.arg(QStringLiteral("tone"), QStringLiteral("%1"));
    QTest::newRow("report numerology --rtf")
        << L{"report", "numerology", "MARY", "--rtf", "{file}"} << "earlier.rtf" << 0LL
        << cannotCreate.arg(QStringLiteral("report numerology"), QStringLiteral("%1"));
    QTest::newRow("report numerology --pdf")
        << L{"report", "numerology", "MARY", "--date", "1990-12-25", "--pdf", "{file}"}
        << "earlier.pdf" << 0LL
        << cannotCreate.arg(QStringLiteral("report numerology"), QStringLiteral("%1"));
    QTest::newRow("report catalogue --pdf")
        << L{"report", "catalogue", "--kind", "source", "--db", "{db}", "--pdf", "{file}"}
        << "earlier.pdf" << 0LL
        << cannotCreate.arg(QStringLiteral("report catalogue"), QStringLiteral("%1"));
}

void TestFullFileSystem::commandLineSave()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QFETCH(qint64, free);
    QFETCH(QString, message);
    // Creates the catalogue on the first row and reuses it in later rows, because folder_ lives as
    // long as the test object.
    const QString db = folder_.filePath(QLatin1String(catalogue::kFileName));
    if (!QFile::exists(db)) {
        QString error;
        QVERIFY2(
            catalogue::createCatalogueFile(db, {{"Body", "Heart", 528, "Solfeggio"}}, true, &error),
            qPrintable(error));
    }
    // The path is only known once the row's file system is mounted, so the placeholders are
    // replaced here.
    arguments.replaceInStrings(QStringLiteral("{file}"), path(file));
    arguments.replaceInStrings(QStringLiteral("{db}"), db);
    putEarlierFile(file);
    fillLeaving(free);

    QProcess cli;
    cli.start(QStringLiteral(SONARITH_CLI), arguments);
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    // The tool must end normally with exit code 3, write nothing to standard output, and write
    // only the one line to standard error.
    QCOMPARE(cli.exitCode(), 3);
    QCOMPARE(cli.readAllStandardOutput(), QByteArray());
    QCOMPARE(QString::fromLocal8Bit(cli.readAllStandardError()), message.arg(path(file)));
    verifyEarlierFileAlone(file);
}

// "--screenshots" replaces the pictures of an earlier run only with whole ones.
void TestFullFileSystem::screenshots()
{
    const QString file = QStringLiteral("TToneFrm.png");
    putEarlierFile(file);
    fillLeaving(0);
    QTemporaryDir working;
    QVERIFY(working.isValid());
    const QString previous = QDir::currentPath();
    // Moves the working directory into a folder that is thrown away afterwards, so anything the
    // program writes relative to the current directory lands there.
    QVERIFY(QDir::setCurrent(working.path()));
    RecordingUiServices services;
    bool saved = true;
    QString error;
    {
        Program program;
        // path(QString()) is the small file system's root, used as the folder for the pictures.
        // Program is destroyed before the working directory is put back.
        saved = program.saveScreenshots(path(QString()), &error);
    }
    // Restores the working directory before the checks, because a failing QVERIFY returns at once
    // and would leave the process inside the temporary folder.
    QDir::setCurrent(previous);
    QVERIFY(!saved);
    QCOMPARE(error,
             QStringLiteral("Cannot create file %1. No space left on device").arg(path(file)));
    verifyEarlierFileAlone(file);
}

QTEST_MAIN(TestFullFileSystem)
#include "tst_fullfilesystem.moc"
