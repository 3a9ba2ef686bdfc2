/*
 * Tests tonesettings, which turns a console settings file into ConsoleSettings and back. readLines
 * splits raw bytes into exactly kLineCount lines. settingsOf parses those lines and reports the
 * first field it cannot read. linesOf and fileBytes write settings out, and seconds, wholeNumber
 * and frequencyNotes read single fields. The write tests go through linesOf, fileBytes, readLines
 * and settingsOf in that order, then compare the result with what was written.
 */
#include "console/tonesettings.h"

#include <QTest>

using namespace tonesettings;

class TestToneSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readLines_data();
    void readLines();
    void seconds_data();
    void seconds();
    void frequencyNotes_data();
    void frequencyNotes();
    void writtenLinesReadBack();
    void settingsOfShortAndOddLines();
    void controlCharactersKeepTheLines();
    void nativeDigitsReadBack();
};

void TestToneSettings::readLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("first");  // the first lines read

    // Lines are padded with empty strings up to kLineCount, so a three-line file also shows a
    // fourth, empty line.
    QTest::newRow("CR LF") << QByteArray("1\r\nMARY\r\n4197\r\n")
                           << QStringList{"1", "MARY", "4197", ""};
    QTest::newRow("CR alone ends a line") << QByteArray("1\rA\r") << QStringList{"1", "A", ""};
    // A bare LF stays inside the line's text; only CR LF or a lone CR ends a line.
    QTest::newRow("LF alone does not") << QByteArray("1\nA\r\nB") << QStringList{"1\nA", "B", ""};
    // Everything after Ctrl-Z is dropped, so the B and C lines never appear.
    QTest::newRow("Ctrl-Z ends the text") << QByteArray("1\r\nA\x1a"
                                                        "B\r\nC\r\n")
                                          << QStringList{"1", "A", ""};
    QTest::newRow("UTF-8") << QByteArray("1\r\nJos\xc3\xa9\r\n") << QStringList{"1", "Jos\u00e9"};
    // Bytes that are not valid UTF-8 are read as Latin-1, which gives the same text as the UTF-8
    // row.
    QTest::newRow("not UTF-8: Latin-1")
        << QByteArray("1\r\nJos\xe9\r\n") << QStringList{"1", "Jos\u00e9"};
    QTest::newRow("empty file") << QByteArray() << QStringList{"", ""};
}

void TestToneSettings::readLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, first);
    const QStringList lines = tonesettings::readLines(bytes);
    QCOMPARE(lines.size(), kLineCount);
    QCOMPARE(lines.mid(0, first.size()), first);
}

void TestToneSettings::seconds_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<double>("value");  // -1: not a number

    QTest::newRow("point") << "0.500" << 0.5;
    QTest::newRow("comma, blanks around") << "  0,750 " << 0.75;
    QTest::newRow("whole") << "2" << 2.0;
    QTest::newRow("empty") << "" << -1.0;
    QTest::newRow("letters") << "abc" << -1.0;
    // Either a point or a comma is accepted as the separator, but only one of them.
    QTest::newRow("two separators") << "1.2.3" << -1.0;
    // Infinity is refused even though it parses as a number.
    QTest::newRow("infinity") << "inf" << -1.0;
}

void TestToneSettings::seconds()
{
    QFETCH(QString, line);
    QFETCH(double, value);
    const std::optional<double> read = tonesettings::seconds(line);
    QCOMPARE(read.value_or(-1.0), value);
}

void TestToneSettings::frequencyNotes_data()
{
    QTest::addColumn<QString>("line");  // the frequency line of digit 1 (line 6)
    QTest::addColumn<QString>("note");  // empty: none

    // Whole numbers are read without a note, even 0 and 8, which lie below the lowest tone. A
    // fraction, letters or an empty line read as 0 Hz, and a negative number reads as itself; each
    // of these gets a note naming the line and the digit.
    QTest::newRow("whole") << "440"
                           << "";
    QTest::newRow("blanks around, zero, below the lowest tone") << " 0 "
                                                                << "";
    QTest::newRow("eight, below the lowest tone") << "8"
                                                  << "";
    QTest::newRow("a fraction") << "440.7"
                                << "line 6 (digit 1): \"440.7\" read as 0 Hz";
    QTest::newRow("letters") << "abc"
                             << "line 6 (digit 1): \"abc\" read as 0 Hz";
    QTest::newRow("empty") << ""
                           << "line 6 (digit 1): \"\" read as 0 Hz";
    QTest::newRow("negative") << "-300"
                              << "line 6 (digit 1): \"-300\" read as -300 Hz";
}

// A frequency line that holds no frequency is still read, and told.
void TestToneSettings::frequencyNotes()
{
    QFETCH(QString, line);
    QFETCH(QString, note);
    QStringList lines = linesOf(ConsoleSettings::builtInDefaults());
    lines[FirstFrequency + 1 - 1] = line;
    QCOMPARE(tonesettings::frequencyNotes(lines),
             note.isEmpty() ? QStringList() : QStringList{note});
    // The frequency that settingsOf stores matches what wholeNumber makes of the same line,
    // whether or not a note was given.
    QCOMPARE(settingsOf(lines, nullptr)->frequencies[1], wholeNumber(line));
}

void TestToneSettings::writtenLinesReadBack()
{
    ConsoleSettings settings = ConsoleSettings::builtInDefaults();
    settings.numerologyText = QStringLiteral("41P 7");
    settings.method = 1;
    settings.durationSeconds = 1.25;
    settings.waveItem = 2;
    settings.loop = false;
    // A German locale writes the duration with a decimal comma, so reading it back proves that
    // settingsOf accepts the comma.
    const QByteArray bytes = fileBytes(linesOf(settings, QLocale(QLocale::German)));
    QCOMPARE(bytes.count("\r\n"), kLineCount);
    QVERIFY(bytes.startsWith("1\r\nEnter Date Here\r\n41P 7\r\n1\r\n0\r\n174\r\n"));
    QVERIFY(bytes.contains("\r\n1,250\r\n"));  // as the duration field shows it there

    QString error;
    const std::optional<ConsoleSettings> read = settingsOf(tonesettings::readLines(bytes), &error);
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(read->numerologyText, settings.numerologyText);
    QCOMPARE(read->method, 1);
    QCOMPARE(read->frequencies, settings.frequencies);
    QCOMPARE(read->durationSeconds, 1.25);
    QCOMPARE(read->sliders, settings.sliders);
    QCOMPARE(read->waveItem, 2);
    // Octave and space-as-zero were not set above, so these are the built-in defaults read back.
    QCOMPARE(read->octave, QStringLiteral("4"));
    QVERIFY(!read->loop);
    QVERIFY(read->spaceAsZero);
}

void TestToneSettings::settingsOfShortAndOddLines()
{
    QString error;
    QVERIFY(!settingsOf(tonesettings::readLines("1\r\nA\r\n"), &error));
    QCOMPARE(error, QStringLiteral("line 15: '' is not a valid floating point value"));

    QStringList lines = tonesettings::readLines("1\r\nA\r\n\r\n1\r\nx\r\n");
    lines[14] = QStringLiteral("0.5");
    lines[15] = QStringLiteral("150");  // slider beyond the bottom
    lines[16] = QStringLiteral("-3");   // above the top
    lines[20] = QStringLiteral("7");    // wave item above the last
    const std::optional<ConsoleSettings> read = settingsOf(lines, &error);
    QVERIFY(read);
    QCOMPARE(read->method, 1);
    // The fourth line gave the method as 1, and the fifth line, "x", becomes 0 Hz for digit 0
    // instead of failing the read.
    QCOMPARE(read->frequencies[0], 0);  // "x" is not a whole number
    // Sliders are clamped to 0..100 and the wave item to at most 3, rather than failing the read.
    QCOMPARE(read->sliders[0], 100);
    QCOMPARE(read->sliders[1], 0);
    QCOMPARE(read->waveItem, 3);
    // The lines past the five given are empty, so there is no octave, and loop and space-as-zero
    // read as false.
    QCOMPARE(read->octave, QString());
    QVERIFY(!read->loop);
    QVERIFY(!read->spaceAsZero);
}

// A text with a carriage return or Ctrl-Z keeps the file's 24 lines readable.
void TestToneSettings::controlCharactersKeepTheLines()
{
    ConsoleSettings settings = ConsoleSettings::builtInDefaults();
    // The data text holds a CR and a Ctrl-Z, which readLines would take as a line end and as the
    // end of the text.
    settings.dataText = QStringLiteral("A\rB\x1a"
                                       "C");
    QString error;
    const std::optional<ConsoleSettings> read =
        settingsOf(tonesettings::readLines(fileBytes(linesOf(settings))), &error);
    QVERIFY2(read, qPrintable(error));
    // Both control characters were written as blanks. The duration and sliders after that line
    // still read correctly, so no line shifted.
    QCOMPARE(read->dataText, QStringLiteral("A B C"));
    QCOMPARE(read->durationSeconds, 0.5);
    QCOMPARE(read->sliders, settings.sliders);
}

// A locale that writes its own digits reads its files back.
void TestToneSettings::nativeDigitsReadBack()
{
    const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
    // seconds reads with the default locale, so the default is set to the locale that wrote the
    // digits.
    QLocale::setDefault(arabic);
    const QString written = durationText(1.25, arabic);
    const std::optional<double> read = tonesettings::seconds(written);
    // The default is restored before the comparison, because a failing QCOMPARE returns at once
    // and would leave the Arabic default in place for later tests.
    QLocale::setDefault(QLocale::c());
    QCOMPARE(read.value_or(-1), 1.25);
}

QTEST_GUILESS_MAIN(TestToneSettings)
#include "tst_tonesettings.moc"
