#include "tonegen/heardtiming.h"
#include "tonegen/sounddriver.h"

#include <QTest>

// When the output's frames are heard, worked out from a known frame at a known moment; and the
// silent output's clock, which keeps the same time without a server. Every moment is handed in,
// so these cases need no sound server and no waiting.
class TestHeardTiming : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void heardAt_data();
    void heardAt();
    void heardFrame_data();
    void heardFrame();
    void clockKeepsItsQueueAhead();
};

namespace {

using Clock = HeardTiming::Clock;
using namespace std::chrono_literals;

const Clock::time_point t0 = Clock::time_point() + 1000s;

Clock::time_point at(double ms)
{
    return t0 + std::chrono::duration_cast<Clock::duration>(
                    std::chrono::duration<double, std::milli>(ms));
}

double msFromT0(Clock::time_point when)
{
    return std::chrono::duration<double, std::milli>(when - t0).count();
}

}  // namespace

void TestHeardTiming::heardAt_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<double>("anchorFrame");  // heard at t0
    QTest::addColumn<bool>("holding");
    QTest::addColumn<qint64>("frame");
    QTest::addColumn<double>("nowMs");
    QTest::addColumn<double>("expectedMs");

    QTest::newRow("ahead") << 96000 << 96000.0 << false << qint64(144000) << 0.0 << 500.0;
    QTest::newRow("behind") << 96000 << 96000.0 << false << qint64(48000) << 0.0 << -500.0;
    QTest::newRow("the anchor") << 48000 << 480.5 << false << qint64(480) << 7.0 << -0.5 / 48.0;
    QTest::newRow("ahead of now, unaffected by it")
        << 1000 << 0.0 << false << qint64(250) << 400.0 << 250.0;
    // A stream that holds its sound unstarted: nothing from the anchor on is heard yet, however
    // long it holds it; what came before is heard when it was.
    QTest::newRow("held, at the anchor") << 1000 << 100.0 << true << qint64(100) << 40.0 << 41.0;
    QTest::newRow("held, later than now anyway")
        << 1000 << 100.0 << true << qint64(400) << 40.0 << 300.0;
    QTest::newRow("held, before the anchor")
        << 1000 << 100.0 << true << qint64(50) << 40.0 << -50.0;
}

void TestHeardTiming::heardAt()
{
    QFETCH(int, rate);
    QFETCH(double, anchorFrame);
    QFETCH(bool, holding);
    QFETCH(qint64, frame);
    QFETCH(double, nowMs);
    QFETCH(double, expectedMs);

    HeardTiming timing(rate);
    timing.anchor(anchorFrame, t0);
    timing.setHolding(holding);
    QCOMPARE(qRound64(msFromT0(timing.heardAt(frame, at(nowMs))) * 1000),
             qRound64(expectedMs * 1000));
}

void TestHeardTiming::heardFrame_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<bool>("holding");
    QTest::addColumn<double>("atMs");
    QTest::addColumn<qint64>("expected");

    // Anchored at frame 1000 heard at t0.
    QTest::newRow("at the anchor") << 1000 << false << 0.0 << qint64(1000);
    QTest::newRow("a second on") << 96000 << false << 1000.0 << qint64(97000);
    QTest::newRow("before the anchor") << 1000 << false << -250.0 << qint64(750);
    QTest::newRow("held: stays at the anchor") << 96000 << true << 5000.0 << qint64(1000);
}

void TestHeardTiming::heardFrame()
{
    QFETCH(int, rate);
    QFETCH(bool, holding);
    QFETCH(double, atMs);
    QFETCH(qint64, expected);

    HeardTiming timing(rate);
    timing.anchor(1000, t0);
    timing.setHolding(holding);
    QCOMPARE(timing.heardFrame(at(atMs)), expected);
}

// Without a device the output is kept 400 ms ahead of the clock, as a stream would be, and a
// time line that ran empty goes on from the moment it is written again, not from the past.
void TestHeardTiming::clockKeepsItsQueueAhead()
{
    HeardTiming timing(1000);
    timing.restart(1000, t0);
    ClockDriver clock(timing, false);
    QVERIFY(clock.silent());
    QVERIFY(clock.ready());

    QCOMPARE(clock.room(0, t0), qint64(400));
    QVERIFY(clock.write(0, nullptr, 400));
    QCOMPARE(clock.room(400, at(100)), qint64(100));
    QCOMPARE(clock.room(500, at(100)), qint64(0));
    // Heard out at 500 ms; written again at 2 s: frame 500 is heard then.
    QCOMPARE(clock.room(500, at(2000)), qint64(400));
    QCOMPARE(msFromT0(timing.heardAt(500, at(2000))), 2000.0);
    QCOMPARE(timing.heardFrame(at(2100)), qint64(600));
    // Dropped sound leaves nothing behind: the time line's end is where it writes next.
    QCOMPARE(clock.unwant(550, 900, 600), qint64(600));
    // It wakes to top up only while there is more to write.
    QCOMPARE(clock.due(true, 900, at(2100)), at(2120));
    QCOMPARE(clock.due(false, 900, at(2100)), Clock::time_point::max());
}

QTEST_GUILESS_MAIN(TestHeardTiming)
#include "tst_heardtiming.moc"
