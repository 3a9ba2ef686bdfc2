/*
 * Hands comparePass() recordings and expected sounds written as space-separated samples, with the
 * same samples on both channels. It checks where the image starts, how many frames were heard, the
 * gaps, the first mismatch and whether the sound was silenced, and that recordingFrame() points
 * each heard image frame at an equal recording sample. It also builds small wave files in memory
 * to check how ExpectedSound::fromWave() converts samples and which files it refuses.
 */
#include "support/passcomparison.h"

#include <QTest>

namespace {

// Words that are not numbers become 0, and values are cut to 16 bits by the cast.
std::vector<std::int16_t> samples(const QString& text)
{
    std::vector<std::int16_t> values;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts))
        values.push_back(std::int16_t(word.toInt()));
    return values;
}

// The same samples on both channels.
Recording recordingOf(const QString& text)
{
    Recording heard;
    heard.left = samples(text);
    heard.right = heard.left;
    return heard;
}

ExpectedSound soundOf(const QString& text)
{
    ExpectedSound sound;
    sound.left = samples(text);
    sound.right = sound.left;
    return sound;
}

// A PCM wave file: a 16-byte fmt chunk with format 1, then the data chunk. For 2 channels of 16
// bits at 96,000 Hz, the byte rate is 384,000 and each frame is 4 bytes.
QByteArray wave(int channels, int bits, int rate, const QByteArray& data)
{
    QByteArray bytes("RIFF....WAVEfmt ");
    // Writes value low byte first, as a wave file's little-endian fields need.
    const auto put = [&](quint32 value, int size) {
        for (int k = 0; k < size; ++k)
            bytes.append(char(value >> (8 * k)));
    };
    put(16, 4);
    put(1, 2);
    put(quint32(channels), 2);
    put(quint32(rate), 4);
    put(quint32(rate * channels * bits / 8), 4);
    put(quint32(channels * bits / 8), 2);
    put(quint32(bits), 2);
    bytes.append("data");
    put(quint32(data.size()), 4);
    return bytes + data;
}

}  // namespace

// The judge of the sound tests: what it calls a gap, a mismatch or a cut must be exactly that.
class TestPassComparison : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void walk_data();
    void walk();
    void waveImagesSoundAsThePlayerPlaysThem();
};

void TestPassComparison::walk_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("heard");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("heardFrames");
    QTest::addColumn<QString>("gaps");  // image frame:frames ...
    QTest::addColumn<int>("mismatchAt");
    QTest::addColumn<bool>("silencedAfter");

    // start 2 is the recording frame where the image's first frame lies, and all 8 image frames
    // are heard, the pause included. A mismatchAt of -1 means no mismatch.
    QTest::newRow("heard as it is, pause included")
        << "0 5 6 7 0 0 8 9"
        << "0 0 0 5 6 7 0 0 8 9 0 0" << 0 << 2 << 8 << "" << -1 << false;
    QTest::newRow("sound before from is not the image's")
        << "5 6"
        << "9 0 5 6" << 1 << 2 << 2 << "" << -1 << false;
    // After image frames 5 6 come three zeros before 7 8, so there is one gap at image frame 2 of
    // 3 frames. The final 0 is silence after the image.
    QTest::newRow("zeros inserted into sound")
        << "5 6 7 8"
        << "5 6 0 0 0 7 8 0" << 0 << 0 << 4 << "2:3" << -1 << false;
    QTest::newRow("two gaps") << "5 6 7 8"
                              << "5 0 6 7 0 0 8" << 0 << 0 << 4 << "1:1 3:2" << -1 << false;
    QTest::newRow("pause heard too long") << "5 0 0 6"
                                          << "5 0 0 0 6" << 0 << 0 << 4 << "3:1" << -1 << false;
    // Image frames 0 and 1 match, but image frame 2 (a 0) meets the recorded 6. That makes a
    // mismatch at 2, with 2 frames heard.
    QTest::newRow("pause heard too short") << "5 0 0 6"
                                           << "5 0 6 7" << 0 << 0 << 2 << "" << 2 << false;
    QTest::newRow("a sample differs") << "5 6 7"
                                      << "5 6 9" << 0 << 0 << 2 << "" << 2 << false;
    // Only zeros follow 5 6, so two frames are heard and the rest is silenced.
    QTest::newRow("cut off") << "5 6 7 8"
                             << "5 6 0 0 0" << 0 << 0 << 2 << "" << -1 << true;
    QTest::newRow("cut off at a zero sample of the wave")
        << "5 0 6"
        << "5 0 0 0" << 0 << 0 << 1 << "" << -1 << true;
    QTest::newRow("silence after the image's own")
        << "5 6 0 0"
        << "5 6 0 0 0 0 0" << 0 << 0 << 4 << "" << -1 << false;
    // The recording ends while still sounding, which is not counted as silenced.
    QTest::newRow("the recording ends in sound") << "5 6 7 8"
                                                 << "0 5 6" << 0 << 1 << 2 << "" << -1 << false;
}

void TestPassComparison::walk()
{
    QFETCH(QString, image);
    QFETCH(QString, heard);
    QFETCH(int, from);
    const Recording recording = recordingOf(heard);
    const ExpectedSound expected = soundOf(image);
    const PassVerdict verdict = comparePass(recording, expected, from);

    QVERIFY2(verdict.error.isEmpty(), qPrintable(verdict.error));
    QTEST(int(verdict.start), "start");
    QTEST(int(verdict.heardFrames), "heardFrames");
    QStringList gaps;
    for (const PassVerdict::Gap& gap : verdict.gaps)
        gaps << QStringLiteral("%1:%2").arg(gap.imageFrame).arg(gap.frames);
    QTEST(gaps.join(u' '), "gaps");
    QTEST(verdict.mismatch ? int(verdict.mismatch->imageFrame) : -1, "mismatchAt");
    QTEST(verdict.silencedAfter, "silencedAfter");
    // ok() must mean exactly a whole pass with no gap and no mismatch.
    QCOMPARE(verdict.ok(), verdict.whole() && gaps.isEmpty() && !verdict.mismatch);
    // Every frame counted as heard is where recordingFrame() says.
    for (qsizetype k = 0; k < verdict.heardFrames; ++k) {
        const qsizetype at = verdict.recordingFrame(k);
        QVERIFY(at >= 0 && at < recording.frames());
        QCOMPARE(recording.left[std::size_t(at)], expected.left[std::size_t(k)]);
    }
}

void TestPassComparison::waveImagesSoundAsThePlayerPlaysThem()
{
    QString error;
    // 8-bit mono: centred on 128, scaled to 16 bits, on both channels.
    const auto mono =
        ExpectedSound::fromWave(wave(1, 8, 96000, QByteArray::fromHex("8081007f")), &error);
    QVERIFY2(mono, qPrintable(error));
    QCOMPARE(mono->left, (std::vector<std::int16_t>{0, 256, -32768, -256}));
    QCOMPARE(mono->right, mono->left);

    // One frame, left sample first and then right.
    const auto stereo =
        ExpectedSound::fromWave(wave(2, 16, 96000, QByteArray::fromHex("0100ffff")), &error);
    QVERIFY2(stereo, qPrintable(error));
    QCOMPARE(stereo->left, std::vector<std::int16_t>{1});
    QCOMPARE(stereo->right, std::vector<std::int16_t>{-1});

    // The sound server would resample it: no sample comparison can hold.
    QVERIFY(!ExpectedSound::fromWave(wave(2, 16, 44100, QByteArray(4, '\0')), &error));
    // Four bytes are too few to be a wave file.
    QVERIFY(!ExpectedSound::fromWave("RIFF", &error));
}

QTEST_GUILESS_MAIN(TestPassComparison)
#include "tst_passcomparison.moc"
