/*
 * Tests the shared SoundOutput end to end. Each test generates stereo tone images with TToneGen
 * and plays them through the singleton while SinkRecorder captures the test sink. comparePass then
 * checks the recording against the expected samples, and the tests check timing and level as well.
 * The singleton carries its state from test to test, so init restores full volume, and cleanup
 * stops, drains and checks that no underrun occurred.
 */
#include "support/passcomparison.h"
#include "support/sinkrecorder.h"
#include "tonegen/soundoutput.h"
#include "tonegen/tonegen.h"

#include <QElapsedTimer>
#include <QTest>
#include <thread>

// Plays through the real sound output into the test sink and compares what was heard, sample
// for sample, with the images played.
class TestSoundOutput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void synchronousToneSoundsItsLength();
    void loopedImageRepeats();
    void stopSilencesAtOnce();
    void synchronousPlaysFollowWithoutGap();
    void droppingTheQueueKeepsTheToneHeard();
    void playAfterAPauseIsHeardAtOnce_data();
    void playAfterAPauseIsHeardAtOnce();
    void levelsApplyPerChannel();
    void stopWithNothingSoundingIsHarmless();
    void imageAtAnOddRateIsNotPlayed();

private:
    QByteArray tone(int hz, int ms);
    static ExpectedSound expected(const QByteArray& image);
    Recording record(const std::function<void()>& play, int tailMs = 150);

    SinkRecorder recorder_;
};

// Skips every test when no sink is named, but fails outright when a sink is named and its sound
// server does not answer.
void TestSoundOutput::initTestCase()
{
    if (SinkRecorder::sink().isEmpty())
        QSKIP("no test sink set up for the tests (the test command sets one up)");
    QVERIFY2(SoundOutput::instance().hasDevice(), "the test sink's sound server did not answer");
}

void TestSoundOutput::init()
{
    // Full level on both channels before each test, since levelsApplyPerChannel leaves the output
    // at other levels.
    SoundOutput::instance().setVolume(0xffffffffu);
}

void TestSoundOutput::cleanup()
{
    SoundOutput::instance().stop();
    SoundOutput::instance().drain();
    // Whatever the test played, the stream never ran dry while it had sound to give.
    QCOMPARE(SoundOutput::instance().statistics().underruns, 0);
}

// Builds a stereo wave image of the given pitch and length. qFatal ends the whole run, since no
// test can go on without an image.
QByteArray TestSoundOutput::tone(int hz, int ms)
{
    TToneGen generator;
    generator.SetFrequency(hz);
    generator.SetDuration(ms);
    generator.SetStereo(true);
    if (!generator.Prepare())
        qFatal("no image");
    return generator.GetDataBuffer().toByteArray();
}

// Parses a wave image into the samples that comparePass expects. A parse failure also ends the
// run, with the parser's message.
ExpectedSound TestSoundOutput::expected(const QByteArray& image)
{
    QString error;
    const std::optional<ExpectedSound> sound = ExpectedSound::fromWave(image, &error);
    if (!sound)
        qFatal("%s", qPrintable(error));
    return *sound;
}

// Records while play runs, then drains so that a synchronous play's end is heard. It then waits
// tailMs so that trailing silence is in the recording for checks such as silencedAfter.
Recording TestSoundOutput::record(const std::function<void()>& play, int tailMs)
{
    return measureSound(recorder_, [&] {
        play();
        // A synchronous play returns before its end is heard.
        SoundOutput::instance().drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(tailMs));
    });
}

void TestSoundOutput::synchronousToneSoundsItsLength()
{
    const QByteArray image = tone(440, 1000);
    qint64 blockedMs = 0;
    // blockedMs measures only the play call, not the drain and tail that record adds afterwards.
    const Recording heard = record([&] {
        QElapsedTimer blocked;
        blocked.start();
        SoundOutput::instance().play(image, SoundOutput::Mode::Synchronous);
        blockedMs = blocked.elapsed();
    });
    SONARITH_VERIFY_MEASURED(heard);
    const PassVerdict verdict = comparePass(heard, image);
    QVERIFY2(verdict.ok(), qPrintable(verdict.describe()));
    // The caller is held while most of the tone sounds, and let go before its end so that a
    // next tone can join on.
    QVERIFY2(blockedMs > 600 && blockedMs < 950, qPrintable(QString::number(blockedMs)));
}

void TestSoundOutput::loopedImageRepeats()
{
    const QByteArray image = tone(880, 100);
    const Recording heard = record([&] {
        // A 100 ms image looped for about 450 ms is heard roughly four and a half times. Ten
        // repeats are expected as an upper bound, and only faithful is asked rather than ok, since
        // the stop cuts the expected sound short.
        SoundOutput::instance().play(image, SoundOutput::Mode::Looped);
        std::this_thread::sleep_for(std::chrono::milliseconds(450));
        SoundOutput::instance().stop();
    });
    SONARITH_VERIFY_MEASURED(heard);
    // The image again and again without a break, until the stop silences it.
    const PassVerdict verdict = comparePass(heard, expected(image).repeated(10));
    QVERIFY2(verdict.faithful() && verdict.silencedAfter, qPrintable(verdict.describe()));
    const double seconds = heard.seconds(verdict.heardFrames);
    // The heard length must stay within 100 ms of the 450 ms sleep, either side.
    QVERIFY2(seconds > 0.35 && seconds < 0.55, qPrintable(QString::number(seconds)));
}

void TestSoundOutput::stopSilencesAtOnce()
{
    // A 3000 ms tone is long enough that only the stop after about 400 ms can end it inside the
    // recording.
    const QByteArray image = tone(440, 3000);
    QElapsedTimer sounding;
    qint64 stoppedAfter = 0;
    const Recording heard = record(
        [&] {
            sounding.start();
            SoundOutput::instance().play(image, SoundOutput::Mode::Asynchronous);
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            stoppedAfter = sounding.elapsed();
            SoundOutput::instance().stop();
        },
        400);
    SONARITH_VERIFY_MEASURED(heard);
    const PassVerdict verdict = comparePass(heard, image);
    QVERIFY2(verdict.faithful() && verdict.silencedAfter, qPrintable(verdict.describe()));
    const double heardMs = heard.seconds(verdict.heardFrames) * 1000;
    // Allows 50 ms past the moment of the stop. More sound than that means the stop did not
    // silence the output at once.
    QVERIFY2(
        heardMs <= double(stoppedAfter) + 50,
        qPrintable(
            QStringLiteral("heard %1 ms, stopped after %2 ms").arg(heardMs).arg(stoppedAfter)));
    // The tone must also not be cut early: more than 300 of the roughly 400 ms before the stop
    // must be heard.
    QVERIFY2(heardMs > 300, qPrintable(QString::number(heardMs)));
}

void TestSoundOutput::synchronousPlaysFollowWithoutGap()
{
    const QByteArray low = tone(440, 250);
    const QByteArray high = tone(660, 250);
    const Recording heard = record([&] {
        TToneGen stopper;  // each play begins with a stop, as a generator's play does
        SoundOutput::instance().play(low, SoundOutput::Mode::Synchronous);
        stopper.Stop();
        SoundOutput::instance().play(high, SoundOutput::Mode::Synchronous);
    });
    SONARITH_VERIFY_MEASURED(heard);
    // The expected sound is low followed directly by high, so any gap or overlap between the two
    // plays fails ok.
    ExpectedSound both = expected(low);
    both.append(expected(high));
    const PassVerdict verdict = comparePass(heard, both);
    QVERIFY2(verdict.ok(), qPrintable(verdict.describe()));
}

// A Stop while the next tone waits for its turn: the tone heard ends whole, and the one handed
// over after it is not heard at all.
void TestSoundOutput::droppingTheQueueKeepsTheToneHeard()
{
    const QByteArray first = tone(440, 500);
    const QByteArray next = tone(660, 500);
    bool nextHanded = false;
    const Recording heard = record([&] {
        // The callback runs between one sound and the next. It drops the queue only after the
        // first play has returned and the second is being handed over.
        SoundOutput::instance().setBetweenSounds([&] {
            if (nextHanded)
                SoundOutput::instance().dropQueued();
        });
        SoundOutput::instance().play(first, SoundOutput::Mode::Synchronous);
        nextHanded = true;
        SoundOutput::instance().play(next, SoundOutput::Mode::Synchronous);
        // The output is a singleton, so the callback is cleared before leaving. Otherwise later
        // tests would have their queued sounds dropped.
        SoundOutput::instance().setBetweenSounds({});
    });
    SONARITH_VERIFY_MEASURED(heard);
    const PassVerdict verdict = comparePass(heard, first);
    QVERIFY2(verdict.ok(), qPrintable(verdict.describe()));
    // Searches the recording for sound after the tone's end. A negative result means none was
    // found.
    const qsizetype after = heard.firstSound(0, verdict.end);
    QVERIFY2(after < 0, qPrintable(QStringLiteral("sound %1 ms after the tone")
                                       .arg(heard.seconds(after - verdict.end) * 1000)));
}

void TestSoundOutput::playAfterAPauseIsHeardAtOnce_data()
{
    QTest::addColumn<int>("pauseMs");
    QTest::addColumn<bool>("synchronous");
    QTest::newRow("asynchronous after a short pause") << 1000 << false;
    QTest::newRow("synchronous after a long pause") << 4000 << true;
}

// A slot's button is heard as soon as it is pressed, however long the output was silent
// before, and its tone is heard whole.
void TestSoundOutput::playAfterAPauseIsHeardAtOnce()
{
    QFETCH(int, pauseMs);
    QFETCH(bool, synchronous);
    const auto mode =
        synchronous ? SoundOutput::Mode::Synchronous : SoundOutput::Mode::Asynchronous;
    const QByteArray image = tone(1000, 200);
    double requestedAt = 0;
    const Recording heard = record(
        [&] {
            // Drains first so that the pause is real silence on the output, not the end of an
            // earlier sound.
            SoundOutput::instance().drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
            // Taken on the sink's clock, the same one heardAt uses, so the two values can be
            // subtracted.
            requestedAt = SinkRecorder::clock();
            SoundOutput::instance().play(image, mode);
        },
        350);
    SONARITH_VERIFY_MEASURED(heard);
    const PassVerdict verdict = comparePass(heard, image);
    QVERIFY2(verdict.ok(), qPrintable(verdict.describe()));
    // The delay runs from the request to the first heard sample of the image. For example, a
    // sample heard 0.08 s after the request gives 80 ms, within the 100 ms bound.
    const double delayMs = (heard.heardAt(verdict.start) - requestedAt) * 1000;
    QVERIFY2(delayMs <= 100, qPrintable(QStringLiteral("heard after %1 ms").arg(delayMs)));
}

void TestSoundOutput::levelsApplyPerChannel()
{
    const QByteArray image = tone(440, 300);
    SoundOutput::instance().setVolume(0x0000ffffu);  // left full, right silent
    const Recording heard =
        record([&] { SoundOutput::instance().play(image, SoundOutput::Mode::Synchronous); });
    SONARITH_VERIFY_MEASURED(heard);
    ExpectedSound leftOnly = expected(image);
    // The expected right channel is zeroed to match the silent right level, and the left channel
    // is kept as in the image.
    std::fill(leftOnly.right.begin(), leftOnly.right.end(), std::int16_t(0));
    const PassVerdict verdict = comparePass(heard, leftOnly);
    QVERIFY2(verdict.ok(), qPrintable(verdict.describe()));

    // About half level on each channel. The getter must return exactly the value that was set.
    SoundOutput::instance().setVolume(0x7fff7fffu);
    QCOMPARE(SoundOutput::instance().volume(), 0x7fff7fffu);
    const Recording half =
        record([&] { SoundOutput::instance().play(image, SoundOutput::Mode::Synchronous); });
    SONARITH_VERIFY_MEASURED(half);
    // The peak on each channel must fall within 100 of 16383.
    QVERIFY(std::abs(half.peak(half.left) - 16383) < 100);
    QVERIFY(std::abs(half.peak(half.right) - 16383) < 100);
}

void TestSoundOutput::stopWithNothingSoundingIsHarmless()
{
    // Two stops with nothing sounding, then a play, a drain and a stop. The test passes if none of
    // these fails or hangs and cleanup finds no underrun.
    SoundOutput::instance().stop();
    SoundOutput::instance().stop();
    const QByteArray image = tone(440, 100);
    SoundOutput::instance().play(image, SoundOutput::Mode::Synchronous);
    SoundOutput::instance().drain();
    SoundOutput::instance().stop();
}

void TestSoundOutput::imageAtAnOddRateIsNotPlayed()
{
    QByteArray image = tone(440, 100);
    image[24] = char(100);  // 100 frames per second
    image[25] = image[26] = image[27] = 0;
    QElapsedTimer played;
    played.start();
    // A refused image returns at once instead of blocking for the 100 ms of the tone.
    SoundOutput::instance().play(image, SoundOutput::Mode::Synchronous);
    QVERIFY(played.elapsed() < 50);
}

QTEST_GUILESS_MAIN(TestSoundOutput)
#include "tst_soundoutput.moc"
