/*
 * Drives a SoundStream on a clock the test sets by hand, one millisecond per turn from 0 to 2500,
 * and records every cue each queued sound reports, stamped with the millisecond at which it
 * arrived. Each data row is a script of timed steps. At each millisecond the steps due run in
 * script order, then the stream is turned and posted events are delivered. The whole list of cues
 * told is compared as one joined string with the row's list, so order must match as well as
 * timing.
 */
#include "tonegen/soundstream.h"

#include <QCoreApplication>
#include <QHash>
#include <QTest>
#include <memory>

// What the output tells the caller of each queued sound (heard, hand-over, ended) and when, on
// the silent output's clock, turned a millisecond at a time: the cues a pass is built on, with
// no sound server and no real time in the way.
class TestSoundCues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cuesComeAsTheSoundIsHeard_data();
    void cuesComeAsTheSoundIsHeard();
};

namespace {

using Clock = SoundStream::Clock;
using namespace std::chrono_literals;

// 96000 / 1000 = 96 frames per millisecond, so every whole-millisecond length converts without
// rounding.
constexpr int kRate = 96000;

// A tone image of ms milliseconds holds ms * kRate / 1000 frames of two values each, all at a
// constant level of 1000. For 500 ms that is 48000 frames, or 96000 values. The multiply comes
// before the divide so that short lengths are not truncated.
std::shared_ptr<soundimage::Image> tone(int ms)
{
    auto image = std::make_shared<soundimage::Image>();
    image->rate = kRate;
    image->samples.assign(std::size_t(ms) * kRate / 1000 * 2, std::int16_t(1000));
    return image;
}

// A pause image holds no samples, only its length in silentMs.
std::shared_ptr<soundimage::Image> silence(int ms)
{
    auto image = std::make_shared<soundimage::Image>();
    image->silentMs = ms;
    return image;
}

}  // namespace

void TestSoundCues::cuesComeAsTheSoundIsHeard_data()
{
    // What is done at which millisecond ("MS tone NAME LENGTH", "MS silence NAME LENGTH",
    // "MS empty NAME", "MS drop", "MS gone NAME": the receiver of NAME's cues is deleted), and
    // the cues told, in order, as "NAME CUE MS". A sound's hand-over comes 300 ms before its
    // end is heard, its end 15 ms after.
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("cues");
    using L = QStringList;

    // For a 500 ms tone the hand-over comes at 500 − 300 = 200 and the end is heard at 500 + 15 =
    // 515.
    QTest::newRow("one tone") << L{"0 tone A 500"}
                              << L{"A heard 0", "A handOver 200", "A ended 515"};
    QTest::newRow("the next queued at the hand-over follows without a gap")
        << L{"0 tone A 500", "200 tone B 500"}
        << L{"A heard 0",   "A handOver 200", "B heard 500",
             "A ended 515", "B handOver 700", "B ended 1015"};
    QTest::newRow("a pause lasts its length") << L{"0 silence P 300", "0 tone A 500"}
                                              << L{"P heard 0",   "P handOver 0",   "A heard 300",
                                                   "P ended 315", "A handOver 500", "A ended 815"};
    QTest::newRow("after silence, the next sound is heard at once")
        << L{"0 tone A 100", "1000 tone B 100"}
        << L{"A heard 0",    "A handOver 0",    "A ended 115",
             "B heard 1000", "B handOver 1000", "B ended 1115"};
    // B is due at 500, so at 300 it is still 200 ms away, and the drop ends it at once with no
    // heard or hand-over cue.
    QTest::newRow("a drop ends what is not heard yet, at once")
        << L{"0 tone A 500", "200 tone B 500", "300 drop"}
        << L{"A heard 0", "A handOver 200", "B ended 300", "A ended 515"};
    // At 480, B is due 20 ms later, inside the 25 ms window, so the drop leaves it queued and its
    // cues come as if there were no drop.
    QTest::newRow("sound due within 25 ms counts as heard and is kept")
        << L{"0 tone A 500", "200 tone B 500", "480 drop"}
        << L{"A heard 0",   "A handOver 200", "B heard 500",
             "A ended 515", "B handOver 700", "B ended 1015"};
    QTest::newRow("a drop after the queue is heard out changes nothing")
        << L{"0 tone A 100", "500 drop", "500 tone B 100"}
        << L{"A heard 0",   "A handOver 0",   "A ended 115",
             "B heard 500", "B handOver 500", "B ended 615"};
    QTest::newRow("nothing to sound: every cue at once")
        << L{"0 empty E", "0 tone A 500"} << L{"E heard 0", "E handOver 0",   "E ended 0",
                                               "A heard 0", "A handOver 200", "A ended 515"};
    // Removing A's receiver at 100 deletes it, so A's hand-over at 200 and its end at 515 are
    // never told, while B still follows at 500.
    QTest::newRow("a receiver gone is told nothing more")
        << L{"0 tone A 500", "100 gone A", "100 tone B 500"}
        << L{"A heard 0", "B heard 500", "B handOver 700", "B ended 1015"};
    QTest::newRow("a long tone hands over once all of it is written")
        << L{"0 tone A 2000"} << L{"A heard 0", "A handOver 1700", "A ended 2015"};
}

void TestSoundCues::cuesComeAsTheSoundIsHeard()
{
    QFETCH(QStringList, script);
    QFETCH(QStringList, cues);

    const Clock::time_point t0 = Clock::now();
    int nowMs = 0;
    // The stream reads its time only through this callable, which returns t0 plus the current
    // nowMs and never wall time.
    SoundStream stream([&] { return t0 + std::chrono::milliseconds(nowMs); });
    // Keeps each receiver alive under its name. Dropping the last shared pointer deletes the
    // QObject, which is how a gone step works. Queuing a name again replaces the old receiver and
    // deletes it.
    QHash<QString, std::shared_ptr<QObject>> receivers;
    QStringList told;
    const auto queue = [&](const QString& name, std::shared_ptr<soundimage::Image> image) {
        auto receiver = std::make_shared<QObject>();
        receivers.insert(name, receiver);
        SoundOutput::Cues heard{receiver.get(), {}, {}, {}};
        // name is copied into each callback because the parameter reference does not outlive
        // queue. told and nowMs are captured by reference, so each cue records the millisecond at
        // which it runs.
        heard.heard = [&, name] { told << QStringLiteral("%1 heard %2").arg(name).arg(nowMs); };
        heard.handOver = [&, name] {
            told << QStringLiteral("%1 handOver %2").arg(name).arg(nowMs);
        };
        heard.ended = [&, name] { told << QStringLiteral("%1 ended %2").arg(name).arg(nowMs); };
        stream.enqueue(std::move(image), std::move(heard));
    };

    // Steps run before the turn of their millisecond, so a sound queued at 200 can take part in
    // that same turn.
    for (nowMs = 0; nowMs <= 2500; ++nowMs) {
        for (const QString& line : std::as_const(script)) {
            const QStringList words = line.split(u' ');
            if (words.at(0).toInt() != nowMs)
                continue;
            const QString& what = words.at(1);
            if (what == u"tone")
                queue(words.at(2), tone(words.at(3).toInt()));
            else if (what == u"silence")
                queue(words.at(2), silence(words.at(3).toInt()));
            else if (what == u"empty")
                queue(words.at(2), nullptr);
            else if (what == u"drop")
                stream.dropQueued();
            else if (what == u"gone")
                receivers.remove(words.at(2));
            else
                QFAIL(qPrintable(QStringLiteral("unknown step: ") + line));
        }
        stream.turnAt(t0 + std::chrono::milliseconds(nowMs));
        // Delivers events posted during the turn before the clock moves on, so cues sent through
        // the event loop are stamped with this millisecond.
        QCoreApplication::sendPostedEvents();
    }
    QCOMPARE(told.join(QStringLiteral(", ")), cues.join(QStringLiteral(", ")));
}

QTEST_GUILESS_MAIN(TestSoundCues)
#include "tst_soundcues.moc"
