/*
 * Runs the sonarith-cli executable, named by the SONARITH_CLI macro, as a child process and checks
 * its exit status, standard output and standard error. Several tests then rebuild the same file in
 * this process, with TToneGen, renderPass, exportPass, rtfDocument or catalogue files, and compare
 * bytes, decoded sound or extracted PDF text. Each test works in its own QTemporaryDir, and
 * "{dir}" in arguments is replaced with that folder's path before the program starts. checkOutcome
 * holds the rule shared by the table-driven tests. The play tests need a test sink from
 * SinkRecorder and skip themselves without one.
 */
#include "catalogue/tonesdatabase.h"
#include "cli/flatsettings.h"
#include "console/exportpass.h"
#include "console/render.h"
#include "console/tonesettings.h"
#include "numerology/letters.h"
#include "numerology/numerologyreport.h"
#include "report/rtf.h"
#include "support/documents.h"
#include "support/passcomparison.h"
#include "support/sinkrecorder.h"
#include "support/soundcheck.h"
#include "tonegen/tonegen.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

// What one run gave back: the exit code, and standard output and standard error decoded from
// UTF-8.
struct Outcome
{
    int status;
    QString out;
    QString err;
};

// The exit status; standard output exactly, or a usage text for "*"; and on failure one line
// on standard error that says what was wrong.
void checkOutcome(const Outcome& got, int status, const QString& output, const QString& usage,
                  const QString& errorPrefix)
{
    QCOMPARE(got.status, status);
    // "*" rows only require standard output to begin with the usage text, so help wording can
    // change without failing.
    if (output == QStringLiteral("*"))
        QVERIFY(got.out.startsWith(usage));
    else
        QCOMPARE(got.out, output);
    if (status == 0) {
        QCOMPARE(got.err, QString());
    } else {
        // Counting newlines checks that a failure says exactly one line. The prefix check ties
        // that line to the program, or to a command in catalogue().
        QCOMPARE(got.err.count(u'\n'), 1);
        QVERIFY(got.err.startsWith(errorPrefix));
    }
}

}  // namespace

// Runs the command-line program as a user would and checks what it prints and returns.
class TestCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void run_data();
    void run();
    void toneIsTheGeneratorsImage();
    void renderIsThePass();
    void renderIsTheExport_data();
    void renderIsTheExport();
    void playWithoutDevice();
    void playPrintsEachDigit();
    void playPrintsEachDigitAsItSounds();
    void analyzePreparesTheText();
    void reportIsTheWindows();
    void catalogue_data();
    void catalogue();
    void reportListing();
};

void TestCli::run_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("output");  // exact standard output; "*" for any

    using L = QStringList;
    // Pythagorean values R 9, I 9, P 7, with each dot a 0, give 909070. The Chaldean row below
    // uses R 2, I 1, P 8 for 201080.
    QTest::newRow("digits") << L{"digits", "R.I.P."} << 0 << "909070\n";
    QTest::newRow("digits chaldean")
        << L{"digits", "R.I.P.", "--method", "chaldean"} << 0 << "201080\n";
    QTest::newRow("digits blank kept") << L{"digits", "A B", "--space-blank"} << 0 << "1 2\n";
    // Without --space-blank a blank counts as 0: "A B" gives 1, 0, 2. With the option the blank is
    // printed as a blank: "1 2".
    QTest::newRow("digits blank as zero") << L{"digits", "A B"} << 0 << "102\n";
    QTest::newRow("options before the text")
        << L{"digits", "--method=chaldean", "MARY"} << 0 << "4121\n";
    QTest::newRow("leading and trailing blanks kept")
        << L{"digits", "--space-blank", " A "} << 0 << " 1 \n";
    // Each character, not each UTF-16 unit, gives one digit: É 0, A 1, and the emoji 0 although it
    // is two units.
    QTest::newRow("non-ASCII is one character") << L{"digits", "\u00c9A\U0001F600"} << 0 << "010\n";
    // After "--", "-A" is text: the minus gives 0 and A gives 1.
    QTest::newRow("double dash ends options") << L{"digits", "--", "-A"} << 0 << "01\n";
    QTest::newRow("empty text") << L{"digits", ""} << 0 << "\n";
    // Usage mistakes exit with 2 and print nothing on standard output; the one-line error goes to
    // standard error.
    QTest::newRow("unknown method") << L{"digits", "--method", "latin", "A"} << 2 << "";
    QTest::newRow("unknown option") << L{"digits", "--loud", "A"} << 2 << "";
    QTest::newRow("missing text") << L{"digits"} << 2 << "";
    QTest::newRow("two texts") << L{"digits", "A", "B"} << 2 << "";
    QTest::newRow("no command") << L{} << 2 << "";
    QTest::newRow("unknown command") << L{"dance"} << 2 << "";
    QTest::newRow("version") << L{"--version"} << 0 << "sonarith-cli 1.50\n";
    QTest::newRow("help") << L{"--help"} << 0 << "*";
    QTest::newRow("command help") << L{"digits", "--help"} << 0 << "*";

    QTest::newRow("note") << L{"note", "A-"} << 0 << "415 3\n";
    QTest::newRow("note from an octave") << L{"note", "--octave", "0", "A"} << 0 << "28 0\n";
    QTest::newRow("note octave reached") << L{"note", "<<A"} << 0 << "110 2\n";
    // An unusable note still prints its line, with 0 first, and exits with 1 rather than the usage
    // status 2.
    QTest::newRow("note out of range") << L{"note", "N122"} << 1 << "0 4\n";
    QTest::newRow("note unusable") << L{"note", "H", "--octave=6"} << 1 << "0 6\n";
    QTest::newRow("note bad octave") << L{"note", "A", "--octave", "10"} << 2 << "";
    QTest::newRow("note help") << L{"note", "--help"} << 0 << "*";

    QTest::newRow("tone") << L{"tone", "--freq", "440", "--ms", "1000", "-o", "{dir}/a.wav"} << 0
                          << "";
    // An out-of-range frequency is not refused; the program limits it as the generator does and
    // exits with 0.
    QTest::newRow("tone clamps as the generator")
        << L{"tone", "--freq", "99999999999", "-o", "{dir}/b.wav"} << 0 << "";
    QTest::newRow("tone without output") << L{"tone", "--freq", "440"} << 2 << "";
    QTest::newRow("tone bad number") << L{"tone", "--ms", "1s", "-o", "{dir}/c.wav"} << 2 << "";
    QTest::newRow("tone bad bits") << L{"tone", "--bits", "12", "-o", "{dir}/c.wav"} << 2 << "";
    QTest::newRow("tone bad rate") << L{"tone", "--rate", "48000", "-o", "{dir}/c.wav"} << 2 << "";
    QTest::newRow("tone bad wave") << L{"tone", "--wave", "hum", "-o", "{dir}/c.wav"} << 2 << "";
    QTest::newRow("tone bad envelope")
        << L{"tone", "--envelope", "1,2,3", "-o", "{dir}/c.wav"} << 2 << "";
    QTest::newRow("tone bad layer")
        << L{"tone", "--am", "8:10:2:sine", "-o", "{dir}/c.wav"} << 2 << "";
    QTest::newRow("tone bad amplitude")
        << L{"tone", "--am", "0:40000:2:sine", "-o", "{dir}/c.wav"} << 2 << "";
    // A file that cannot be created exits with 3, apart from usage mistakes.
    QTest::newRow("tone unwritable") << L{"tone", "-o", "{dir}/missing/c.wav"} << 3 << "";

    QTest::newRow("render") << L{"render", "MARY", "-o", "{dir}/m.wav"} << 0 << "";
    QTest::newRow("render without output") << L{"render", "MARY"} << 2 << "";
    // The text and --digits are alternatives: giving both, or neither, is a usage mistake.
    QTest::newRow("render text and digits")
        << L{"render", "MARY", "--digits", "41", "-o", "{dir}/m.wav"} << 2 << "";
    QTest::newRow("render neither") << L{"render", "-o", "{dir}/m.wav"} << 2 << "";
    QTest::newRow("render missing settings")
        << L{"render", "A", "--settings", "{dir}/none.tns", "-o", "{dir}/m.wav"} << 2 << "";
    QTest::newRow("render bad method")
        << L{"render", "A", "--method", "x", "-o", "{dir}/m.wav"} << 2 << "";
    QTest::newRow("render unwritable") << L{"render", "A", "-o", "{dir}/missing/m.wav"} << 3 << "";
    QTest::newRow("render unknown extension") << L{"render", "A", "-o", "{dir}/m.snd"} << 2 << "";
    QTest::newRow("render nothing to export") << L{"render", "", "-o", "{dir}/n.flac"} << 2 << "";
    // Having nothing to export is reported with 2 before any attempt to write, so the missing
    // folder's status 3 never appears.
    QTest::newRow("render nothing, said before the file")
        << L{"render", "", "-o", "{dir}/missing/n.flac"} << 2 << "";
    QTest::newRow("render digits without a sound")
        << L{"render", "--digits", "abc", "-o", "{dir}/n.wav"} << 2 << "";
    // Writing into an existing folder is a write failure, 3, not a usage mistake.
    QTest::newRow("render into a folder")
        << L{"render", "A", "--format", "wav", "-o", "{dir}"} << 3 << "";
    QTest::newRow("render unknown format")
        << L{"render", "A", "--format", "aiff", "-o", "{dir}/m.wav"} << 2 << "";
    QTest::newRow("render quality beyond 10")
        << L{"render", "A", "--quality", "11", "-o", "{dir}/m.ogg"} << 2 << "";
    QTest::newRow("render quality not a number")
        << L{"render", "A", "--quality", "best", "-o", "{dir}/m.ogg"} << 2 << "";
    QTest::newRow("play help") << L{"play", "--help"} << 0 << "*";

    // 3 + 8 = 11, then 1 + 1 = 2; each step is printed.
    QTest::newRow("chain") << L{"chain", "38"} << 0 << "38 / 11 / 2\n";
    QTest::newRow("chain not a number") << L{"chain", "-3"} << 2 << "";
    QTest::newRow("reduce") << L{"reduce", "1234"} << 0 << "127\n";
    QTest::newRow("reduce negative") << L{"reduce", "-1234.50"} << 0 << "-127.50\n";
    QTest::newRow("reduce single digit") << L{"reduce", "7"} << 0 << "7\n";
    QTest::newRow("reduce lone minus") << L{"reduce", "-"} << 0 << "-\n";
    QTest::newRow("sum minus and fraction") << L{"sum", "-.50"} << 0 << "-.50\n";
    QTest::newRow("reduce too long") << L{"reduce", "123456789012345678901"} << 2 << "";
    // The digits before the point are summed (1 + 5 = 6) and the fraction is kept as written.
    QTest::newRow("sum") << L{"sum", "15.00"} << 0 << "6.00\n";
    // Without "--", "-15" would be read as an option.
    QTest::newRow("sum negative after --") << L{"sum", "--", "-15"} << 0 << "-6\n";
    QTest::newRow("sum not a number") << L{"sum", "1e5"} << 2 << "";
    // Pythagorean M 4, A 1, R 9, Y 7 total 21, reduced to 3; consonants 4 + 9 + 7 = 20, reduced to
    // 2. The date digits 1+9+9+0+1+2+2+5 = 29, reduced to 11 and then 2. Name and date 21 + 29 =
    // 50, reduced to 5.
    QTest::newRow("analyze")
        << L{"analyze", "MARY", "--date", "1990-12-25", "--json"} << 0
        << "{\"consonantCount\":3,\"consonantCounts\":[0,0,0,1,0,0,1,0,1],\"consonantSum\":20,"
           "\"consonantTotal\":\"20 / 2\",\"consonants\":\"4 97\",\"data\":\"MARY\","
           "\"date\":{\"date\":\"1990-12-25\",\"dateSum\":29,\"dateTotal\":\"29 / 11 / 2\","
           "\"dayTotal\":\"25 / 7\",\"monthDayTotal\":\"10 / 1\",\"nameAndDate\":\"50 / 5\"},"
           "\"digitSum\":0,\"letterCount\":4,\"method\":\"Pythagorean\",\"nameTotal\":21,"
           "\"total\":\"21 / 3\",\"totalCounts\":[1,0,0,1,0,0,1,0,1],\"vowelCount\":1,"
           "\"vowelCounts\":[1,0,0,0,0,0,0,0,0],\"vowelSum\":1,\"vowelTotal\":\"1\","
           "\"vowels\":\" 1  \"}\n";
    QTest::newRow("analyze bad date") << L{"analyze", "MARY", "--date", "25.12.1990"} << 2 << "";
    QTest::newRow("analyze raw with y-vowel")
        << L{"analyze", "MARY", "--raw", "--y-vowel", "all"} << 2 << "";
    // MARY has one Y, so a second Y cannot be marked as a vowel.
    QTest::newRow("analyze y number beyond") << L{"analyze", "MARY", "--y-vowel", "2"} << 2 << "";

    QTest::newRow("report pdf") << L{"report", "numerology", "MARY", "--pdf", "{dir}/m.pdf"} << 0
                                << "";
    // An empty name is accepted for an RTF report.
    QTest::newRow("report rtf") << L{"report", "numerology", "--rtf", "{dir}/m.rtf", ""} << 0 << "";
    QTest::newRow("report neither file") << L{"report", "numerology", "MARY"} << 2 << "";
    QTest::newRow("report both files")
        << L{"report", "numerology", "MARY", "--pdf", "{dir}/m.pdf", "--rtf", "{dir}/m.rtf"} << 2
        << "";
    QTest::newRow("report bad date")
        << L{"report", "numerology", "MARY", "--date", "1990-13-01", "--rtf", "{dir}/m.rtf"} << 2
        << "";
    QTest::newRow("report unwritable")
        << L{"report", "numerology", "MARY", "--pdf", "{dir}/missing/m.pdf"} << 3 << "";
    QTest::newRow("report unknown kind") << L{"report", "tones"} << 2 << "";
    QTest::newRow("report help") << L{"report", "numerology", "--help"} << 0 << "*";
}

void TestCli::run()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, output);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Only now is the folder known, so the placeholder is filled per row.
    arguments.replaceInStrings(QStringLiteral("{dir}"), dir.path());
    QProcess cli;
    cli.start(QStringLiteral(SONARITH_CLI), arguments);
    QVERIFY(cli.waitForFinished(10000));
    // NormalExit separates a crash from a non-zero exit code, which checkOutcome judges.
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    checkOutcome({cli.exitCode(), QString::fromUtf8(cli.readAllStandardOutput()),
                  QString::fromUtf8(cli.readAllStandardError())},
                 status, output, QStringLiteral("Usage: "), QStringLiteral("sonarith-cli: "));
}

// The written file is the generator's own image, byte for byte.
void TestCli::toneIsTheGeneratorsImage()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("t.wav"));
    QProcess cli;
    cli.start(QStringLiteral(SONARITH_CLI),
              {QStringLiteral("tone"), QStringLiteral("--freq=1000"), QStringLiteral("--ms=250"),
               QStringLiteral("--wave=triangle"), QStringLiteral("--bits=8"),
               QStringLiteral("--rate=44100"), QStringLiteral("--stereo"),
               QStringLiteral("--envelope=10,5,20,50,30"), QStringLiteral("--am=1:30:1.5:square"),
               QStringLiteral("--am=7:20:2:noise"), QStringLiteral("-o"), path});
    QVERIFY(cli.waitForFinished(10000));
    QCOMPARE(cli.exitCode(), 0);

    TToneGen generator;
    generator.SetFrequency(1000);
    generator.SetDuration(250);
    generator.SetWaveform(tgTriangle);
    generator.SetResolution(tg8Bit);
    // --rate=44100 corresponds to tgLoQ and --bits=8 to tg8Bit. The five --envelope numbers are
    // attack, hold, decay, sustain and release in that order.
    generator.SetQuality(tgLoQ);
    generator.SetStereo(true);
    // --am=1 maps to tgAMLevel2 and --am=7 to tgAMLevel8; the other fields are amplitude, rate and
    // waveform.
    generator.SetAMParameter(tgAMLevel2, 30, 1.5f, tgSquare);
    generator.SetAMParameter(tgAMLevel8, 20, 2.0f, tgNoise);
    generator.SetAttack(10);
    generator.SetHold(5);
    generator.SetDecay(20);
    generator.SetSustain(50);
    generator.SetRelease(30);
    // PrepareADSR must succeed before the buffer holds the full image that is compared.
    QVERIFY(generator.PrepareADSR());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), generator.GetDataBuffer().toByteArray());
}

// The written file is one pass with the file's settings and the options given.
void TestCli::renderIsThePass()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ConsoleSettings settings = ConsoleSettings::builtInDefaults();
    settings.durationSeconds = 0.05;
    settings.frequencies[5] = 880;
    settings.waveItem = 3;
    QFile file(dir.filePath(QStringLiteral("s.tns")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The settings go through the same tonesettings writer the program reads back, so the child
    // renders exactly these values.
    file.write(tonesettings::fileBytes(tonesettings::linesOf(settings)));
    file.close();

    const QString out = dir.filePath(QStringLiteral("r.wav"));
    QProcess cli;
    cli.start(QStringLiteral(SONARITH_CLI),
              {QStringLiteral("render"), QStringLiteral("--settings"), file.fileName(),
               QStringLiteral("A N"), QStringLiteral("--method=chaldean"),
               QStringLiteral("--space-blank"), QStringLiteral("-o"), out});
    QVERIFY(cli.waitForFinished(10000));
    QCOMPARE(cli.exitCode(), 0);
    QFile rendered(out);
    QVERIFY(rendered.open(QIODevice::ReadOnly));
    QString error;
    // Chaldean A 1 and N 5, with the blank kept by --space-blank, give the digits "1 5". value_or
    // makes a failed renderPass an empty array, which cannot equal the file.
    QCOMPARE(rendered.readAll(),
             renderPass(QStringLiteral("1 5"), settings, &error).value_or(QByteArray()));

    // A pass too long for a WAVE file is refused, not cut.
    settings.durationSeconds = 1e12;
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(tonesettings::fileBytes(tonesettings::linesOf(settings)));
    file.close();
    QProcess tooLong;
    tooLong.start(QStringLiteral(SONARITH_CLI),
                  {QStringLiteral("render"), QStringLiteral("--settings"), file.fileName(),
                   QStringLiteral("--digits"), QStringLiteral("P"), QStringLiteral("-o"), out});
    QVERIFY(tooLong.waitForFinished(10000));
    QCOMPARE(tooLong.exitStatus(), QProcess::NormalExit);
    // NormalExit with 2 shows the pass is refused as a bad input, not a crash, and no truncated
    // file is accepted.
    QCOMPARE(tooLong.exitCode(), 2);
}

void TestCli::renderIsTheExport_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<soundfile::Format>("format");
    QTest::addColumn<int>("quality");
    QTest::addColumn<QString>("warning");  // on standard error

    using F = soundfile::Format;
    // The format comes from the extension, matched regardless of case as in "m.OGG", unless
    // --format names one. Quality is 5 when not given.
    QTest::newRow("FLAC") << "m.flac" << QStringList() << F::Flac << 5 << "";
    QTest::newRow("Ogg Vorbis, quality 2")
        << "m.OGG" << QStringList{"--quality", "2"} << F::Ogg << 2 << "";
    QTest::newRow("Opus") << "m.opus" << QStringList() << F::Opus << 5 << "";
    QTest::newRow("MP3 by --format, quality 9")
        << "m.snd" << QStringList{"--format", "mp3", "--quality=9"} << F::Mp3 << 9 << "";
    // --format wins over the extension, and the mismatch is reported with one warning line while
    // the exit status stays 0.
    QTest::newRow("WAVE by --format over the extension")
        << "m.mp3" << QStringList{"--format", "wav"} << F::Wav << 5
        << "sonarith-cli: warning: render: writing Wave Sound into {out}, whose extension says "
           "MP3\n";
    // frequencies[4] is set to 19000 in the test settings. MIDI cannot reach that frequency, so
    // the program warns and plays those notes at 14080 Hz.
    QTest::newRow("MIDI, a frequency beyond reach")
        << "m.mid" << QStringList() << F::Midi << 5
        << "sonarith-cli: warning: render: digit 4's frequency of 19000 Hz is out of MIDI's "
           "reach; its notes sound at 14080 Hz\n";
}

// The file is what the window exports for the same settings, text, format and quality.
void TestCli::renderIsTheExport()
{
    QFETCH(QString, file);
    QFETCH(QStringList, options);
    QFETCH(soundfile::Format, format);
    QFETCH(int, quality);
    QFETCH(QString, warning);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ConsoleSettings settings = ConsoleSettings::builtInDefaults();
    settings.durationSeconds = 0.25;
    settings.frequencies[4] = 19000;
    QFile tns(dir.filePath(QStringLiteral("s.tns")));
    QVERIFY(tns.open(QIODevice::WriteOnly));
    tns.write(tonesettings::fileBytes(tonesettings::linesOf(settings)));
    tns.close();

    const QString out = dir.filePath(file);
    QProcess cli;
    cli.start(QStringLiteral(SONARITH_CLI),
              QStringList{QStringLiteral("render"), QStringLiteral("--settings"), tns.fileName(),
                          QStringLiteral("Mary"), QStringLiteral("-o"), out} +
                  options);
    QVERIFY(cli.waitForFinished(30000));
    // The warning quotes the output path, which is only known once the temporary folder exists.
    warning.replace(QStringLiteral("{out}"), out);
    QCOMPARE(QString::fromUtf8(cli.readAllStandardError()), warning);
    QCOMPARE(cli.exitCode(), 0);
    // For rows that warn, the same render into a missing folder must exit with 3 and print only
    // the "cannot write" line. The warning is not printed when no file was written.
    if (!warning.isEmpty()) {
        // A file that cannot be written is the one thing said: nothing was clamped in it.
        QProcess unwritable;
        unwritable.start(QStringLiteral(SONARITH_CLI),
                         QStringList{QStringLiteral("render"), QStringLiteral("--settings"),
                                     tns.fileName(), QStringLiteral("Mary"), QStringLiteral("-o"),
                                     dir.filePath(QStringLiteral("missing/") + file)} +
                             options);
        QVERIFY(unwritable.waitForFinished(30000));
        QCOMPARE(unwritable.exitCode(), 3);
        const QString said = QString::fromUtf8(unwritable.readAllStandardError());
        QCOMPARE(said.count(u'\n'), 1);
        QVERIFY2(said.startsWith(QStringLiteral("sonarith-cli: render: cannot write ")),
                 qPrintable(said));
    }
    QFile rendered(out);
    QVERIFY(rendered.open(QIODevice::ReadOnly));

    exportpass::Request request;
    request.format = format;
    request.quality = quality;
    // Pythagorean M 4, A 1, R 9, Y 7 turn "Mary" into the digits 4197 that the window would
    // export.
    request.tags = exportpass::tagsOf(QStringLiteral("Mary"), QStringLiteral("4197"), 0);
    const soundfile::Written expected =
        exportpass::exportPass(QStringLiteral("4197"), settings, request);
    QVERIFY(expected.ok());
    // Ogg and Opus files differ in their random stream serial number, so the sound decoded to
    // 16-bit samples and the tags are compared instead of bytes.
    if (format == soundfile::Format::Ogg || format == soundfile::Format::Opus) {
        // An Ogg stream's serial number is drawn at random; the sound is the same.
        QFile here(dir.filePath(QStringLiteral("expected.ogg")));
        QVERIFY(here.open(QIODevice::WriteOnly));
        here.write(expected.bytes);
        here.close();
        QString error;
        const std::optional<QByteArray> ours = soundcheck::decode16(here.fileName(), &error);
        QVERIFY2(ours, qPrintable(error));
        QVERIFY(ours == soundcheck::decode16(out, &error));
        QCOMPARE(soundcheck::tags(out), soundcheck::tags(here.fileName()));
        return;
    }
    // Every other format must match byte for byte; the message gives the expected size.
    QVERIFY2(rendered.readAll() == expected.bytes,
             qPrintable(QStringLiteral("%1 bytes expected").arg(expected.bytes.size())));
}

void TestCli::playWithoutDevice()
{
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points the PulseAudio client at a socket that does not exist, so opening a device fails. The
    // program must then exit with 3 and say so.
    environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent/native"));
    cli.setProcessEnvironment(environment);
    cli.start(QStringLiteral(SONARITH_CLI), {QStringLiteral("play"), QStringLiteral("A")});
    QVERIFY(cli.waitForFinished(10000));
    QCOMPARE(cli.exitCode(), 3);
    QVERIFY(cli.readAllStandardError().contains("no sound device"));
}

void TestCli::playPrintsEachDigit()
{
    if (SinkRecorder::sink().isEmpty())
        QSKIP("no test sink to play into");
    QProcess cli;
    cli.start(QStringLiteral(SONARITH_CLI),
              {QStringLiteral("play"), QStringLiteral("--digits"), QStringLiteral("4P 1")});
    QVERIFY(cli.waitForFinished(10000));
    QCOMPARE(cli.exitCode(), 0);
    // Only the digits are printed; "P" and the blank in "4P 1" give no line.
    QCOMPARE(cli.readAllStandardOutput(), QByteArray("4\n1\n"));
}

// Each digit is printed as its tone is heard, and the program ends as its sound does: the
// lines are timed as they arrive and set against the recording of the sink, which holds the
// pass exactly as `render` writes it.
void TestCli::playPrintsEachDigitAsItSounds()
{
    if (SinkRecorder::sink().isEmpty())
        QSKIP("no test sink to play into");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString flat = dir.filePath(QStringLiteral("flat.tns"));
    QVERIFY(writeFlatSettings(flat));
    const QString rendered = dir.filePath(QStringLiteral("pass.wav"));
    QProcess render;
    render.start(QStringLiteral(SONARITH_CLI),
                 {QStringLiteral("render"), QStringLiteral("--settings"), flat,
                  QStringLiteral("--digits"), QStringLiteral("4197"), QStringLiteral("-o"),
                  rendered});
    QVERIFY(render.waitForFinished(10000));
    QCOMPARE(render.exitCode(), 0);
    QFile renderedFile(rendered);
    QVERIFY(renderedFile.open(QIODevice::ReadOnly));
    // The rendered file is the reference the recording is compared with.
    const QByteArray pass = renderedFile.readAll();

    SinkRecorder recorder;
    QList<std::pair<double, QByteArray>> printed;
    double exitedAt = 0;
    int exitCode = -1;
    QByteArray said;
    // The lambda clears its results first, so each call measureSound makes starts from an empty
    // record.
    const Recording heard = measureSound(recorder, [&] {
        printed.clear();
        exitedAt = 0;
        QProcess cli;
        cli.start(QStringLiteral(SONARITH_CLI),
                  {QStringLiteral("play"), QStringLiteral("--settings"), flat,
                   QStringLiteral("--digits"), QStringLiteral("4197"), QStringLiteral("--stats")});
        QElapsedTimer waited;
        waited.start();
        // waitForReadyRead returns within 5 ms, so each line's timestamp is taken within about 5
        // ms of its arrival. Exit is recorded only once no data arrived and the process has
        // stopped; the loop gives up after 10 s.
        while (exitedAt == 0 && waited.elapsed() < 10000) {
            const bool more = cli.waitForReadyRead(5);
            const double at = SinkRecorder::clock();
            while (cli.canReadLine())
                printed.append({at, cli.readLine().trimmed()});
            if (!more && cli.state() == QProcess::NotRunning)
                exitedAt = at;
        }
        exitCode = cli.exitCode();
        said = cli.readAllStandardError();
        // Recording continues 200 ms past the exit so the end of the sound is in the recording.
        QThread::msleep(200);
    });
    SONARITH_VERIFY_MEASURED(heard);
    QVERIFY2(exitedAt > 0, "play did not end");
    QCOMPARE(exitCode, 0);

    const PassVerdict verdict = comparePass(heard, pass);
    QVERIFY2(verdict.ok(), qPrintable(verdict.describe()));
    QCOMPARE(verdict.underruns, 0);
    // What the player tells of itself: one pass, and no underrun reported by the server.
    QVERIFY2(said.startsWith("passes 1 underruns 0 worst-lag-ms "), said.constData());
    QCOMPARE(printed.size(), 4);
    const char digits[] = "4197";
    int judged = 0;
    for (int k = 0; k < 4; ++k) {
        QCOMPARE(printed[k].second, QByteArray(1, digits[k]));
        // The four digits take equal quarters of the pass, so digit k starts at frame
        // k·imageFrames/4, converted to the time it was heard.
        const double toneAt = heard.heardAt(verdict.recordingFrame(k * verdict.imageFrames / 4));
        // When the machine was held up between the tone and the print, the timing says nothing and
        // that digit is skipped; at least one digit must still be judged.
        if (heard.heldUpAround(std::min(toneAt, printed[k].first), printed[k].first)) {
            qInfo("digit %d is not timed: the machine was held up then", k);
            continue;
        }
        ++judged;
        const double shownMs = (printed[k].first - toneAt) * 1000;
        QVERIFY2(std::abs(shownMs) <= 30,
                 qPrintable(QStringLiteral("%1 printed %2 ms from its tone").arg(k).arg(shownMs)));
    }
    QVERIFY2(judged > 0, "the machine was held up at every digit");
    const double soundEnded = heard.heardAt(verdict.end);
    if (heard.heldUpAround(std::min(soundEnded, exitedAt), exitedAt)) {
        qInfo("the end is not timed: the machine was held up then");
        return;
    }
    const double endedMs = (exitedAt - soundEnded) * 1000;
    // Only a late end fails; an exit before the recorded end gives a negative gap.
    QVERIFY2(endedMs <= 100,
             qPrintable(QStringLiteral("ended %1 ms after the sound").arg(endedMs)));
}

// The calculator's preparation of a handed-over text, and Ys marked as vowels.
// The command writes what the calculator window prints and exports for the same inputs.
void TestCli::reportIsTheWindows()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A failed run or a missing file gives an empty array, which cannot match the expected
    // document.
    const auto report = [&](const QString& option, const QString& name) {
        QProcess cli;
        cli.start(QStringLiteral(SONARITH_CLI),
                  {QStringLiteral("report"), QStringLiteral("numerology"), QStringLiteral(" mary "),
                   QStringLiteral("--y-vowel=1"), QStringLiteral("--method=chaldean"),
                   QStringLiteral("--date=1990-12-25"), option, dir.filePath(name)});
        cli.waitForFinished(10000);
        QFile file(dir.filePath(name));
        return cli.exitCode() == 0 && file.open(QIODevice::ReadOnly) ? file.readAll()
                                                                     : QByteArray();
    };
    // " mary " with --y-vowel=1 is prepared as "MARy": trimmed and upper-cased, with the first Y
    // kept lower-case as a vowel.
    const numerology::ReportValues values = numerology::AnalysisReportValues(
        numerology::Chaldean, QStringLiteral("MARy"), QDate(1990, 12, 25));
    QCOMPARE(report(QStringLiteral("--rtf"), QStringLiteral("m.rtf")),
             report::rtfDocument(numerology::PrepareReport(numerology::frReport2(), values)));

    // The PDF is not compared byte for byte; its extracted text must contain the name, the method,
    // the date, the print line and the footer address.
    QVERIFY(!report(QStringLiteral("--pdf"), QStringLiteral("m.pdf")).isEmpty());
    QString error;
    const std::optional<QString> text =
        documents::pdfText(dir.filePath(QStringLiteral("m.pdf")), &error);
    QVERIFY2(text, qPrintable(error));
    for (const QString& expected :
         {QStringLiteral("MARY"), QStringLiteral("Chaldean"), QStringLiteral("12/25/1990:"),
          QStringLiteral("Printed:"), QStringLiteral("https://sonarith.org")})
        QVERIFY2(text->contains(expected), qPrintable(expected));
}

void TestCli::analyzePreparesTheText()
{
    const auto analyze = [](const QStringList& arguments) {
        QProcess cli;
        cli.start(QStringLiteral(SONARITH_CLI),
                  QStringList{QStringLiteral("analyze"), QStringLiteral("--json")} + arguments);
        cli.waitForFinished(10000);
        return QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
    };
    // Trimming and upper-casing give "YVY MARY". The Ys are counted 1, 2, 3 in order, so
    // --y-vowel=1,3 keeps the first and third lower-case: "yVY MARy". The vowel line has y 7, A 1
    // and y 7 in their places and blanks elsewhere.
    const QJsonObject prepared =
        analyze({QStringLiteral(" \tyvy mary\n"), QStringLiteral("--y-vowel=1,3")});
    QCOMPARE(prepared.value(QStringLiteral("data")).toString(), QStringLiteral("yVY MARy"));
    QCOMPARE(prepared.value(QStringLiteral("vowels")).toString(), QStringLiteral("7    1 7"));
    // --raw skips that preparation. The expected vowel line has only the final y, Chaldean 1, and
    // the total is 1.
    const QJsonObject raw = analyze(
        {QStringLiteral("mary"), QStringLiteral("--raw"), QStringLiteral("--method=chaldean")});
    QCOMPARE(raw.value(QStringLiteral("vowels")).toString(), QStringLiteral("   1"));
    QCOMPARE(raw.value(QStringLiteral("total")).toString(), QStringLiteral("1"));
    QCOMPARE(raw.value(QStringLiteral("method")).toString(), QStringLiteral("Chaldean"));
    // Without --date the JSON has no date object.
    QVERIFY(raw.value(QStringLiteral("date")).isNull());
}

void TestCli::catalogue_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("after");  // the catalogue listed afterwards

    using L = QStringList;
    // Columns are CPS, category, subcategory and source, separated by tabs; a record without a CPS
    // prints an empty first field.
    const QString byCategory = "136\tplanets\tEarth\tCousto\n"
                               "\tSOLFEGGIO\t\t\n"
                               "528\tSolfeggio\tMI\tPuleo\n";
    const auto record = [](const QString& cps, const QString& category) {
        return L{"--db",   "{dir}/Tones.abs", "--cps", cps,        "--category",
                 category, "--subcategory",   "MI",    "--source", "Puleo"};
    };
    QTest::newRow("list by category") << L{"catalogue", "list"} << 0 << byCategory << byCategory;
    QTest::newRow("list by cps")
        << L{"catalogue", "list", "--order", "cps"} << 0
        << "\tSOLFEGGIO\t\t\n136\tplanets\tEarth\tCousto\n528\tSolfeggio\tMI\tPuleo\n"
        << byCategory;
    QTest::newRow("list by source")
        << L{"catalogue", "list", "--order=source", "--db", "{dir}/Tones.abs"} << 0
        << "\tSOLFEGGIO\t\t\n136\tplanets\tEarth\tCousto\n528\tSolfeggio\tMI\tPuleo\n"
        << byCategory;
    QTest::newRow("list unknown order")
        << L{"catalogue", "list", "--order", "hz"} << 2 << "" << byCategory;
    QTest::newRow("list missing file")
        << L{"catalogue", "list", "--db", "{dir}/none.abs"} << 2 << "" << byCategory;
    QTest::newRow("list a file that is not a catalogue")
        << L{"catalogue", "list", "--db", "{dir}/notes.txt"} << 2 << "" << byCategory;
    // "solfeggio" differs in case from "Solfeggio", so it is accepted as a new record and listed
    // next to it.
    QTest::newRow("add") << L{"catalogue", "add"} + record("417", "solfeggio") << 0 << ""
                         << "136\tplanets\tEarth\tCousto\n"
                            "\tSOLFEGGIO\t\t\n"
                            "417\tsolfeggio\tMI\tPuleo\n"
                            "528\tSolfeggio\tMI\tPuleo\n";
    QTest::newRow("add a duplicate")
        << L{"catalogue", "add"} + record("528", "Solfeggio") << 2 << "" << byCategory;
    QTest::newRow("add a bad CPS")
        << L{"catalogue", "add"} + record("5x", "Solfeggio") << 2 << "" << byCategory;
    // A 41-character category is refused.
    QTest::newRow("add a long category")
        << L{"catalogue", "add"} + record("1", QString(41, u'c')) << 2 << "" << byCategory;
    QTest::newRow("add without a field")
        << L{"catalogue", "add", "--db", "{dir}/Tones.abs", "--cps", "1"} << 2 << "" << byCategory;
    // The later --db overrides the one in record(). The row expects 3, Tones.abs unchanged, and
    // locked.abs unchanged byte for byte.
    QTest::newRow("add to a read-only file")
        << L{"catalogue", "add"} + record("1", "x") + L{"--db", "{dir}/locked.abs"} << 3 << ""
        << byCategory;
    QTest::newRow("delete") << L{"catalogue", "delete"} + record("528", "Solfeggio") << 0 << ""
                            << "136\tplanets\tEarth\tCousto\n\tSOLFEGGIO\t\t\n";
    // Empty fields match the record that has no CPS, subcategory or source.
    QTest::newRow("delete empty fields")
        << L{"catalogue", "delete",        "--db", "{dir}/Tones.abs", "--cps", "", "--category",
             "SOLFEGGIO", "--subcategory", "",     "--source",        ""}
        << 0 << ""
        << "136\tplanets\tEarth\tCousto\n528\tSolfeggio\tMI\tPuleo\n";
    // Case must match: no record is "solfeggio", so nothing is deleted and the status is 1.
    QTest::newRow("delete matches letter case")
        << L{"catalogue", "delete"} + record("528", "solfeggio") << 1 << "" << byCategory;
    QTest::newRow("unknown action") << L{"catalogue", "sort"} << 2 << "" << byCategory;
    QTest::newRow("catalogue help") << L{"catalogue", "--help"} << 0 << "*" << byCategory;
    QTest::newRow("add help") << L{"catalogue", "add", "--help"} << 0 << "*" << byCategory;

    const auto listing = [](const QString& kind, const QString& db) {
        return L{"report", "catalogue", "--kind", kind, "--db", db, "--pdf", "{dir}/l.pdf"};
    };
    QTest::newRow("report listing")
        << listing("source", "{dir}/Tones.abs") << 0 << "" << byCategory;
    // Listing only reads the catalogue, so a read-only file is enough.
    QTest::newRow("report listing from a read-only file")
        << listing("Frequency", "{dir}/locked.abs") << 0 << "" << byCategory;
    QTest::newRow("report listing unknown kind")
        << listing("price", "{dir}/Tones.abs") << 2 << "" << byCategory;
    QTest::newRow("report listing without kind")
        << L{"report", "catalogue", "--pdf", "{dir}/l.pdf"} << 2 << "" << byCategory;
    QTest::newRow("report listing without file")
        << L{"report", "catalogue", "--kind", "category"} << 2 << "" << byCategory;
    QTest::newRow("report listing missing catalogue")
        << listing("category", "{dir}/none.abs") << 2 << "" << byCategory;
    QTest::newRow("report listing of a file that is not a catalogue")
        << listing("category", "{dir}/notes.txt") << 2 << "" << byCategory;
    QTest::newRow("report listing unwritable")
        << L{"report", "catalogue", "--kind", "category", "--pdf", "{dir}/missing/l.pdf"} << 3 << ""
        << byCategory;
    QTest::newRow("report listing help")
        << L{"report", "catalogue", "--help"} << 0 << "*" << byCategory;
}

// The catalogue commands on a catalogue in the working folder.
void TestCli::catalogue()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, output);
    QFETCH(QString, after);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QList<catalogue::ToneRecord> records{{"Solfeggio", "MI", 528, "Puleo"},
                                               {"planets", "Earth", 136, "Cousto"},
                                               {"SOLFEGGIO", "", std::nullopt, ""}};
    QString error;
    QVERIFY(catalogue::createCatalogueFile(dir.filePath("Tones.abs"), records, false, &error));
    QVERIFY(catalogue::createCatalogueFile(dir.filePath("locked.abs"), records, false, &error));
    // Only the owner may read locked.abs; writing to it fails, which the "read-only" rows need.
    QVERIFY(QFile::setPermissions(dir.filePath("locked.abs"), QFileDevice::ReadOwner));
    QFile notes(dir.filePath("notes.txt"));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("not a catalogue\n");
    notes.close();
    // The bytes of locked.abs before the run, to show afterwards that no command changed it.
    const QByteArray locked = [&] {
        QFile file(dir.filePath("locked.abs"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    // Commands run in the temporary folder. Rows without --db expect the listing of Tones.abs
    // there.
    const auto run = [&](const QStringList& list, QString* err = nullptr) {
        QProcess cli;
        cli.setWorkingDirectory(dir.path());
        cli.start(QStringLiteral(SONARITH_CLI), list);
        cli.waitForFinished(10000);
        if (err)
            *err = QString::fromUtf8(cli.readAllStandardError());
        return std::pair{cli.exitCode(), QString::fromUtf8(cli.readAllStandardOutput())};
    };
    arguments.replaceInStrings(QStringLiteral("{dir}"), dir.path());
    QString err;
    // The command word, "catalogue" or "report", forms both the usage prefix and the error prefix
    // checkOutcome expects.
    const auto [code, out] = run(arguments, &err);
    const QString command = arguments.value(0);
    checkOutcome({code, out, err}, status, output, QStringLiteral("Usage: sonarith-cli ") + command,
                 QStringLiteral("sonarith-cli: ") + command);
    // After a failed check the listing and file checks would only add noise.
    if (QTest::currentTestFailed())
        return;
    // The catalogue as listed after the command shows what it changed, or that a refused command
    // changed nothing.
    QCOMPARE(run({"catalogue", "list"}).second, after);
    QFile file(dir.filePath("locked.abs"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), locked);
}

// The listing written is the one the maintenance window prints from the catalogue in the
// working folder.
void TestCli::reportListing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString error;
    // The catalogue is written under its default name in the working folder, so the command finds
    // it without --db.
    QVERIFY(catalogue::createCatalogueFile(dir.filePath(QLatin1String(catalogue::kFileName)),
                                           {{"Solfeggio", "MI", 528, "Puleo"},
                                            {"Brain", "Gamma", 12500, "Cousto"},
                                            {"Planets", "Earth", 136, "Cousto"}},
                                           false, &error));
    QProcess cli;
    cli.setWorkingDirectory(dir.path());
    cli.start(QStringLiteral(SONARITH_CLI),
              {QStringLiteral("report"), QStringLiteral("catalogue"), QStringLiteral("--kind"),
               QStringLiteral("source"), QStringLiteral("--pdf"), QStringLiteral("cli.pdf")});
    QVERIFY(cli.waitForFinished(10000));
    QCOMPARE(cli.exitCode(), 0);

    const std::optional<QString> text = documents::pdfText(dir.filePath("cli.pdf"), &error);
    QVERIFY2(text, qPrintable(error));
    QStringList lines;
    // Lines are normalised with simplified() and blank lines dropped, so spacing in the extracted
    // text does not matter.
    for (const QString& line : text->split(u'\n')) {
        if (!line.simplified().isEmpty())
            lines << line.simplified();
    }
    QVERIFY(lines.size() > 1);
    // The last line is the page footer, ending with the address and "1 of 1"; it is removed before
    // the body is compared.
    QVERIFY2(lines.takeLast().endsWith(QStringLiteral(" https://sonarith.org 1 of 1")),
             qPrintable(*text));
    // Records are grouped under each source, Cousto then Puleo; within Cousto, Brain comes before
    // Planets. 12500 is printed with a thousands separator.
    QCOMPARE(lines,
             (QStringList{"Tones Listed by Source", "CPS Category SubCategory", "Cousto",
                          "12,500 Brain Gamma", "136 Planets Earth", "Puleo", "528 Solfeggio MI"}));
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
