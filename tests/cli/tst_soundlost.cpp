#include "app/program.h"
#include "cli/flatsettings.h"
#include "console/ui/toneform.h"
#include "support/controls.h"
#include "support/recordinguiservices.h"
#include "support/sinkrecorder.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <memory>
#include <thread>

// The sound server killed while `sonarith-cli play --loop` or the program sounds, and started
// again: the passes go on in their time without sound and end, the loss is told once, and
// sound comes back.
class TestSoundLost : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void passesKeepTheirTimeWithoutTheServer();
    void theProgramSaysOnceThatSoundWasLost();

private:
    struct LoopRun;

    // A sound server of this test's own with one pipe sink, reached through the socket path
    // given in PULSE_SERVER, which stays the same when the server is started again; so do the
    // sink's FIFO (a killed server leaves it for the next) and the log, which each appends to.
    bool startServer(QString* error);
    void killServer();
    // `play --loop` of 4197 while the server is killed and started again; false with the
    // reason when that could not be done.
    bool runLoopWithoutServer(LoopRun* run, QString* error);

    QTemporaryDir runtime_;
    QProcess server_;
};

namespace {

const char kSink[] = "sonarith_lost";

struct Printed
{
    double at;
    char digit;
};

}  // namespace

struct TestSoundLost::LoopRun
{
    QList<Printed> printed;
    double restartedAt = 0;
    // Until the server is killed, and from its return on.
    Recording heardBefore;
    Recording heardAfter;
    QByteArray said;
    // Stretches in which this process got no turn for over 30 ms while it read the digits:
    // the machine was held up, and nothing printed then is timed to the millisecond.
    QList<std::pair<double, double>> heldUp;
    bool heldUpAround(double from, double to) const
    {
        return std::any_of(heldUp.begin(), heldUp.end(), [&](const auto& stretch) {
            return stretch.first <= to + 0.005 && stretch.second >= from - 0.005;
        });
    }
};

void TestSoundLost::initTestCase()
{
    if (SinkRecorder::sink().isEmpty())
        QSKIP("the tests run without a sound server (the test command starts one)");
    QVERIFY(runtime_.isValid());
    // This test's player uses its own server only.
    qputenv("PULSE_RUNTIME_PATH", QFile::encodeName(runtime_.path()));
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(runtime_.filePath("native")));
    qunsetenv("PULSE_SINK");
}

bool TestSoundLost::startServer(QString* error)
{
    server_.setStandardOutputFile(QProcess::nullDevice());
    server_.setStandardErrorFile(runtime_.filePath(QStringLiteral("server.log")),
                                 QIODevice::Append);
    server_.start(QStringLiteral("pulseaudio"),
                  {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                   QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disallow-exit"),
                   QStringLiteral("--use-pid-file=no"), QStringLiteral("-vvvv"),
                   QStringLiteral("--log-time=1"), QStringLiteral("--log-target=stderr"),
                   QStringLiteral("--load=module-pipe-sink sink_name=%1 file=%2 format=s16le "
                                  "rate=96000 channels=2 use_system_clock_for_timing=yes")
                       .arg(QLatin1String(kSink), runtime_.filePath(QStringLiteral("sink.fifo"))),
                   QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") +
                       runtime_.filePath(QStringLiteral("native"))});
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
        QProcess info;
        info.setStandardOutputFile(QProcess::nullDevice());
        info.setStandardErrorFile(QProcess::nullDevice());
        info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
        if (info.waitForFinished() && info.exitStatus() == QProcess::NormalExit &&
            info.exitCode() == 0)
            return true;
        QThread::msleep(50);
    }
    *error = QStringLiteral("the test's sound server did not start (see %1)")
                 .arg(runtime_.filePath(QStringLiteral("server.log")));
    return false;
}

void TestSoundLost::killServer()
{
    server_.kill();
    server_.waitForFinished();
}

bool TestSoundLost::runLoopWithoutServer(LoopRun* run, QString* error)
{
    *run = LoopRun();
    if (!startServer(error))
        return false;
    // A pass of 4197 lasts 2 s and the next starts 500 ms after it.
    QTemporaryDir dir;
    const QString flat = dir.filePath(QStringLiteral("flat.tns"));
    if (!writeFlatSettings(flat)) {
        *error = QStringLiteral("cannot write ") + flat;
        return false;
    }

    const QString fifo = runtime_.filePath(QStringLiteral("sink.fifo"));
    const QString log = runtime_.filePath(QStringLiteral("server.log"));
    SinkRecorder before(fifo, log);
    SinkRecorder after(fifo, log);
    if (!before.start(error))
        return false;
    QProcess cli;
    cli.start(QStringLiteral(SONARITH_CLI),
              {QStringLiteral("play"), QStringLiteral("--settings"), flat,
               QStringLiteral("--digits"), QStringLiteral("4197"), QStringLiteral("--loop")});
    if (!cli.waitForStarted()) {
        *error = QStringLiteral("sonarith-cli did not start");
        return false;
    }

    double killedAt = 0;
    QElapsedTimer running;
    running.start();
    // The server goes in the second tone of the first pass and comes back in the last tone of
    // the second, so that seven digits sound without it.
    double lastTurn = SinkRecorder::clock();
    while (running.elapsed() < 10500 && cli.state() == QProcess::Running) {
        cli.waitForReadyRead(5);
        const double at = SinkRecorder::clock();
        if (at - lastTurn > 0.03)
            run->heldUp.append({lastTurn, at});
        lastTurn = at;
        while (cli.canReadLine()) {
            const QByteArray line = cli.readLine().trimmed();
            run->printed.append({at, line.isEmpty() ? '?' : line.front()});
        }
        if (killedAt == 0 && !run->printed.isEmpty() && at - run->printed.first().at > 0.7) {
            run->heardBefore = before.stop();
            killServer();
            killedAt = at;
        }
        if (run->restartedAt == 0 && killedAt > 0 && at - killedAt > 4.0) {
            run->restartedAt = at;
            if (!startServer(error) || !after.start(error))
                return false;
        }
    }
    ::kill(pid_t(cli.processId()), SIGINT);
    if (!cli.waitForFinished(2000)) {
        *error = QStringLiteral("play did not end on SIGINT");
        return false;
    }
    run->heardAfter = after.stop();
    killServer();
    run->said = cli.readAllStandardError();
    if (run->restartedAt == 0) {
        *error = QStringLiteral("the server was not started again");
        return false;
    }
    return true;
}

void TestSoundLost::passesKeepTheirTimeWithoutTheServer()
{
    // Every digit in order, and in its time until the server is back: pass k's digit j at
    // 2.5k + 0.5j s, give or take 40 ms, set by the digits' common time (the median). A sink
    // just started takes its first stream late, which a real device does not, so neither the
    // first digit nor the time after the return is judged; the other tests time a first tone
    // against what was heard. A digit read just after this process was held up is not timed;
    // when fewer than two are left, or the sink lost frames, the run measured nothing and is
    // measured once more.
    const char digits[] = "4197";
    const auto timeOf = [](qsizetype i) { return 2.5 * double(i / 4) + 0.5 * double(i % 4); };
    LoopRun run;
    QList<qsizetype> judged;
    QString error;
    for (int attempt = 0; attempt < 2; ++attempt) {
        QVERIFY2(runLoopWithoutServer(&run, &error), qPrintable(error));
        QStringList faults;
        for (const Recording* heard : {&run.heardBefore, &run.heardAfter}) {
            if (!heard->measurementFault.isEmpty())
                faults << heard->measurementFault;
        }
        QVERIFY2(run.printed.size() >= 8, qPrintable(QString::number(run.printed.size())));
        judged.clear();
        for (qsizetype i = 0; i < run.printed.size(); ++i) {
            QCOMPARE(run.printed[i].digit, digits[i % 4]);
            if (i == 0 || run.printed[i].at > run.restartedAt)
                continue;
            if (run.heldUpAround(run.printed[i].at - 0.05, run.printed[i].at)) {
                qInfo("digit %lld is not timed: the machine was held up then", qlonglong(i));
                continue;
            }
            judged << i;
        }
        if (judged.size() < 2)
            faults << QStringLiteral("only %1 digits could be timed").arg(judged.size());
        error = faults.join(QStringLiteral("; "));
        if (error.isEmpty())
            break;
        if (attempt == 0)
            qWarning("measurement fault: %s, measuring again", qPrintable(error));
    }
    QVERIFY2(error.isEmpty(), qPrintable(QStringLiteral("measurement fault: ") + error));
    const QList<Printed>& printed = run.printed;
    const double restartedAt = run.restartedAt;
    const QByteArray& said = run.said;
    const Recording& heardBefore = run.heardBefore;
    const Recording& heardAfter = run.heardAfter;

    QList<double> offsets;
    for (const qsizetype i : judged)
        offsets << printed[i].at - timeOf(i);
    std::sort(offsets.begin(), offsets.end());
    const double common = offsets[offsets.size() / 2];
    for (const qsizetype i : judged) {
        const double lateMs = (printed[i].at - timeOf(i) - common) * 1000;
        QVERIFY2(
            std::abs(lateMs) <= 40,
            qPrintable(QStringLiteral("digit %1 printed %2 ms from its time").arg(i).arg(lateMs)));
    }
    // Told once that sound was lost, and once that it is back.
    QCOMPARE(said.count("Sound output was lost"), 1);
    QCOMPARE(said.count("Sound output is back."), 1);
    QVERIFY2(!said.contains("No sound device"), said.constData());
    // Heard before the server went, and again by the pass after its return (and the new
    // sink's first 2 s).
    QVERIFY(heardBefore.firstSound() >= 0);
    const qsizetype back = heardAfter.firstSound();
    QVERIFY2(back >= 0, "no sound after the server came back");
    const double backAfter = heardAfter.heardAt(back) - restartedAt;
    QVERIFY2(backAfter <= 2.5 + 2.2,
             qPrintable(QStringLiteral("sound came back %1 s after the server").arg(backAfter)));
}

// The program, as main builds it, plays MARY; the server is killed in the second tone. The
// console says so once, after the pass, and a second pass without the server says nothing new.
void TestSoundLost::theProgramSaysOnceThatSoundWasLost()
{
    QString error;
    QVERIFY2(startServer(&error), qPrintable(error));
    RecordingUiServices services;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    Program program;
    QDir::setCurrent(previous);
    TToneFrm& console = program.ToneFrm();
    findControl<QCheckBox>(console, "LoopBx")->setChecked(false);
    findControl<QLineEdit>(console, "DataBx")->setText(QStringLiteral("MARY"));

    // The pass runs on this thread once it starts, 500 ms after the press.
    const auto server = pid_t(server_.processId());
    std::thread killer([server] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500 + 700));
        ::kill(server, SIGKILL);
    });
    findControl<QPushButton>(console, "PlayBtn")->click();
    QTRY_COMPARE_WITH_TIMEOUT(services.messages.size(), 1, 5000);
    killer.join();
    server_.waitForFinished();
    QCOMPARE(services.messages.first().text, Program::soundLostMessage());
    QCOMPARE(services.messages.first().kind, UiServices::MessageKind::Warning);
    // The pass goes on silently in its time, and ends.
    QTRY_VERIFY_WITH_TIMEOUT(!console.PassRunning(), 3000);

    findControl<QPushButton>(console, "PlayBtn")->click();
    QTest::qWait(500 + 100);
    QVERIFY(console.PassRunning());
    QTest::qWait(1900 + 300);
    QCOMPARE(services.messages.size(), 1);
    QVERIFY(!console.PassRunning());
}

QTEST_MAIN(TestSoundLost)
#include "tst_soundlost.moc"
