/*
 * Checks renderPass against the tone generator it builds on. A pass of a numerology text is a
 * 44-byte WAV header followed by the sample bytes of each digit's slot, in order, with silence for
 * each "P". The first test builds the expected bytes from a TToneGen that slotsound sets up for
 * each slot. The second loads every shipped .tns sample through tonesettings and checks that each
 * of its tones has sound.
 */
#include "console/render.h"
#include "console/slotsound.h"
#include "console/tonesettings.h"
#include "tonegen/tonegen.h"

#include <QDir>
#include <QFile>
#include <QTest>

// A rendered pass is the samples the console's generators play, digit by digit.
class TestRender : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void passIsTheSlotsImages();
    void shippedSamplesSound_data();
    void shippedSamplesSound();
};

void TestRender::passIsTheSlotsImages()
{
    ConsoleSettings settings = ConsoleSettings::builtInDefaults();
    settings.durationSeconds = 0.0204;  // 20 ms tones and pauses
    settings.waveItem = 1;

    QByteArray expected;
    const auto samplesOf = [&](int slot) {
        TToneGen generator;
        slotsound::setUpSlot(generator, slot, settings);
        generator.PrepareADSR();
        const QByteArrayView image = generator.GetDataBuffer();
        // Keeps only the samples of each generator image: the 44 header bytes go, and so do the
        // last 32, since size minus 76 is the size less 44 and less 32.
        return image.sliced(44, image.size() - 76).toByteArray();
    };
    expected += samplesOf(4);
    expected += samplesOf(1);
    // A pause lasts as long as a tone: 20 ms at 96 two-byte samples a millisecond gives 20 × 96 ×
    // 2 = 3840 zero bytes.
    expected += QByteArray(20 * 96 * 2, '\0');  // "P"
    expected += samplesOf(1);                   // the blank and "x" take no time
    expected += samplesOf(0);

    QString error;
    const QByteArray wave =
        renderPass(QStringLiteral("41P x10"), settings, &error).value_or(QByteArray());
    // Four tones and one pause follow the header, so the wave is 44 + 5 × 3840 bytes.
    QCOMPARE(wave.size(), 44 + expected.size());
    QCOMPARE(wave.first(4), QByteArray("RIFF"));
    QCOMPARE(wave.mid(22, 2), QByteArray::fromHex("0100"));  // mono
    QVERIFY(wave.mid(44) == expected);
}

void TestRender::shippedSamplesSound_data()
{
    QTest::addColumn<QString>("path");
    const QDir samples(QStringLiteral(SONARITH_SAMPLES));
    const QStringList names = samples.entryList({QStringLiteral("*.tns")}, QDir::Files);
    QVERIFY(!names.isEmpty());
    for (const QString& name : names)
        QTest::newRow(qPrintable(name)) << samples.filePath(name);
}

// Each sample the program ships loads and plays a pass of its digits: a tone for each, and
// sound in every tone.
void TestRender::shippedSamplesSound()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString error;
    const std::optional<ConsoleSettings> settings =
        tonesettings::settingsOf(tonesettings::readLines(file.readAll()), &error);
    QVERIFY2(settings, qPrintable(error));
    QList<int> played;
    for (const QChar c : settings->numerologyText) {
        if (c.isDigit())
            played << c.digitValue();
    }
    QVERIFY2(!played.isEmpty(), "no digit to play");
    const std::optional<QByteArray> wave = renderPass(settings->numerologyText, *settings, &error);
    QVERIFY2(wave, qPrintable(error));
    // Every tone in the pass has the same length: 96 two-byte samples for each millisecond of the
    // set duration.
    const qsizetype toneBytes =
        2 * qsizetype(96 * slotsound::milliseconds(settings->durationSeconds));
    QCOMPARE(wave->size(), 44 + played.size() * toneBytes);
    for (qsizetype k = 0; k < played.size(); ++k) {
        const QByteArray tone = wave->mid(44 + k * toneBytes, toneBytes);
        // A tone counts as silent when nine tenths or more of its bytes are zero.
        QVERIFY2(tone.count('\0') < tone.size() * 9 / 10,
                 qPrintable(QStringLiteral("tone %1 (slot %2) is silent").arg(k).arg(played[k])));
    }
}

QTEST_GUILESS_MAIN(TestRender)
#include "tst_render.moc"
