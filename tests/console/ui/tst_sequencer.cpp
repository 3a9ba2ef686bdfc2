#include "console/render.h"
#include "console/tonesettings.h"
#include "console/ui/toneform.h"
#include "support/controls.h"
#include "support/passcomparison.h"
#include "support/recordinguiservices.h"
#include "support/sinkrecorder.h"
#include "tonegen/soundoutput.h"

#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

// Notes when the numerology field is painted with another character selected.
class SelectionPaints : public QObject
{
public:
    explicit SelectionPaints(QLineEdit* field) : field_(field) { field_->installEventFilter(this); }

    // Each selected character painted, with the time it was painted on SinkRecorder::clock().
    QList<std::pair<double, int>> shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == field_ && event->type() == QEvent::Paint) {
            const int selected = field_->selectionStart();
            if (selected >= 0 && (shown.isEmpty() || shown.back().second != selected))
                shown.append({SinkRecorder::clock(), selected});
        }
        return false;
    }

private:
    QLineEdit* field_;
};

// The console's passes, heard through the real sound output in the test sink and compared
// sample for sample with the pass as "Export Sound" renders it.
class TestSequencer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void passPlaysTheDigitsBackToBack();
    void selectionFollowsTheSoundPassAfterPass();
    void pauseLastsOneDuration();
    void stopEndsThePassAfterTheToneInProgress();
    void inputDuringAPass_data();
    void inputDuringAPass();
    void loopRearmsAfterAPass();
    void keyCancelsAnArmedPass();
    void closingEndsThePass();
    void playAllLeavesSlotNineCurrent();

private:
    template <typename T = QWidget> T* control(const char* name) const
    {
        return findControl<T>(*form, name);
    }
    void prepare(const char* digits, const char* seconds, bool loop);
    // One pass of the numerology field (or of digits) rendered from the settings "Save" writes.
    QByteArray renderedPass(const QString& digits = {}) const;
    Recording record(int ms, const std::function<void()>& start);

    RecordingUiServices services;
    SinkRecorder recorder;
    std::unique_ptr<TToneFrm> form;
};

void TestSequencer::initTestCase()
{
    if (SinkRecorder::sink().isEmpty())
        QSKIP("no test sink set up for the tests (the test command sets one up)");
}

void TestSequencer::init()
{
    form = std::make_unique<TToneFrm>();
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void TestSequencer::cleanup()
{
    form->StopBtnClick();
    form.reset();
    // The end of the last tone, still in the stream, is not heard by the next test.
    SoundOutput::instance().drain();
}

// Tones at a constant level (no attack, decay or release), so that a tone cut off ends in
// sound, not in a release that fades to zero anyway.
void TestSequencer::prepare(const char* digits, const char* seconds, bool loop)
{
    control<QCheckBox>("LoopBx")->setChecked(loop);
    const std::pair<const char*, int> flat[] = {{"TrackBar1", 100},
                                                {"TrackBar7", 100},
                                                {"TrackBar2", 100},
                                                {"TrackBar3", 0},
                                                {"TrackBar4", 100}};
    for (const auto& [name, position] : flat)
        control<QSlider>(name)->setValue(position);
    control<QLineEdit>("NTime")->setText(
        QLocale().toString(QString::fromLatin1(seconds).toDouble(), 'f', 3));
    form->NTimeAfterExit();
    control<QLineEdit>("NumbBx")->setText(QString::fromLatin1(digits));
}

QByteArray TestSequencer::renderedPass(const QString& digits) const
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pass.tns"));
    QFile file(path);
    QString error;
    std::optional<QByteArray> wave;
    if (form->saveSettingsFile(path) && file.open(QIODevice::ReadOnly)) {
        if (const auto settings =
                tonesettings::settingsOf(tonesettings::readLines(file.readAll()), &error))
            wave = renderPass(digits.isEmpty() ? control<QLineEdit>("NumbBx")->text() : digits,
                              *settings, &error);
    }
    if (!wave)
        qFatal("cannot render the pass: %s", qPrintable(error));
    return *wave;
}

Recording TestSequencer::record(int ms, const std::function<void()>& start)
{
    return measureSound(recorder, [&] {
        start();
        QTest::qWait(ms);
    });
}

// The digits are shown as they sound without taking the keyboard from the field the user is in.
void TestSequencer::passPlaysTheDigitsBackToBack()
{
    prepare("4197", "0.5", false);
    control("DataBx")->setFocus();
    const Recording heard = record(3000, [&] { control<QPushButton>("PlayBtn")->click(); });
    SONARITH_VERIFY_MEASURED(heard);
    const PassVerdict verdict = comparePass(heard, renderedPass());
    QVERIFY2(verdict.ok(), qPrintable(verdict.describe()));
    const auto& numbers = *control<QLineEdit>("NumbBx");
    QCOMPARE(numbers.selectionStart(), 3);
    QCOMPARE(numbers.selectedText(), QStringLiteral("7"));
    QVERIFY(control("DataBx")->hasFocus());
    QVERIFY(!control<QTimer>("Timer1")->isActive());
}

// Each character is shown selected as its tone starts to sound, pass after pass, with the
// output left idle between the passes; each pass plays its tones back to back.
void TestSequencer::selectionFollowsTheSoundPassAfterPass()
{
    prepare("4197", "0.5", false);
    SelectionPaints painted(control<QLineEdit>("NumbBx"));
    // Each pass starts 500 ms after its click and lasts 2 s; 2 s of silence follow.
    const Recording heard = record(500 + 2000 + 300, [&] {
        painted.shown.clear();
        for (int pass = 0; pass < 3; ++pass) {
            if (pass > 0)
                QTest::qWait(500 + 2000 + 2000);
            control<QPushButton>("PlayBtn")->click();
        }
    });
    SONARITH_VERIFY_MEASURED(heard);
    QCOMPARE(painted.shown.size(), 3 * 4);
    const QByteArray pass = renderedPass();
    qsizetype from = 0;
    int judged = 0;
    for (int p = 0; p < 3; ++p) {
        const PassVerdict verdict = comparePass(heard, pass, from);
        QVERIFY2(verdict.ok(), qPrintable(QStringLiteral("pass %1: ").arg(p) + verdict.describe()));
        QCOMPARE(verdict.underruns, 0);
        from = verdict.end;
        for (int k = 0; k < 4; ++k) {
            const QString tone = QStringLiteral("pass %1 tone %2").arg(p).arg(k);
            const auto [shownAt, selected] = painted.shown[p * 4 + k];
            QCOMPARE(selected, k);
            // The first tone of a pass also tells how soon a play after a pause is heard.
            const double startedAt =
                heard.heardAt(verdict.recordingFrame(k * verdict.imageFrames / 4));
            if (heard.heldUpAround(std::min(startedAt, shownAt), shownAt)) {
                qInfo("%s is not timed: the machine was held up then", qPrintable(tone));
                continue;
            }
            ++judged;
            const double shownMs = (shownAt - startedAt) * 1000;
            QVERIFY2(
                std::abs(shownMs) <= 30,
                qPrintable(QStringLiteral("%1 shown %2 ms from its start").arg(tone).arg(shownMs)));
        }
    }
    QVERIFY2(judged > 0, "the machine was held up at every tone");
}

void TestSequencer::pauseLastsOneDuration()
{
    prepare("4P 4", "0.2", false);
    const Recording heard = record(1600, [&] { control<QPushButton>("PlayBtn")->click(); });
    SONARITH_VERIFY_MEASURED(heard);
    // The pause is silence of exactly one tone's length between the two tones.
    const QByteArray pass = renderedPass();
    QCOMPARE(pass.size(), 44 + 3 * 19200 * 2);
    const PassVerdict verdict = comparePass(heard, pass);
    QVERIFY2(verdict.ok(), qPrintable(verdict.describe()));
}

void TestSequencer::stopEndsThePassAfterTheToneInProgress()
{
    prepare("4197", "0.3", false);
    const Recording heard = record(2500, [&] {
        control<QPushButton>("PlayBtn")->click();
        // During the third tone; it is handled when that tone has ended.
        QTimer::singleShot(500 + 750, control<QPushButton>("StopBtn"), &QPushButton::click);
    });
    SONARITH_VERIFY_MEASURED(heard);
    // Three tones of 300 ms whole, then nothing.
    const PassVerdict verdict = comparePass(heard, renderedPass());
    QVERIFY2(verdict.faithful() && verdict.silencedAfter, qPrintable(verdict.describe()));
    QCOMPARE(verdict.heardFrames, 3 * 28800);
    QVERIFY(!control<QTimer>("Timer1")->isActive());
    QVERIFY(!control<QTimer>("Timer2")->isActive());
    QVERIFY(form->StopRequest());
}

// What the console does with each input made during a pass's second tone: the pass goes on,
// or it ends once that tone has ended (and a slot's tone follows it).
void TestSequencer::inputDuringAPass_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("heard");  // the digits heard whole, back to back, and no more
    QTest::newRow("Play") << "PlayBtn"
                          << "4197";
    QTest::newRow("Play All") << "PlayAllBtn"
                              << "4197";
    QTest::newRow("typing in the data field") << "typing"
                                              << "4197";
    QTest::newRow("Clear") << "ClearBtn"
                           << "4197";
    QTest::newRow("a slot's button") << "BitBtn1"
                                     << "411";
    QTest::newRow("Load") << "load"
                          << "41";
    QTest::newRow("Export Sound") << "ExportBtn"
                                  << "41";
    QTest::newRow("an envelope slider") << "TrackBar2"
                                        << "41";
}

void TestSequencer::inputDuringAPass()
{
    QFETCH(QString, input);
    QFETCH(QString, heard);
    prepare("4197", "0.3", false);
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("same.tns"));
    QVERIFY(form->saveSettingsFile(settings));
    const QByteArray expected = renderedPass(heard);
    const auto act = [&] {
        if (input == u"typing")
            QTest::keyClicks(control("DataBx"), QStringLiteral("X"));
        else if (input == u"load")
            form->loadSettingsFile(settings);
        else if (input == u"TrackBar2")
            control<QSlider>("TrackBar2")->setValue(90);
        else
            control<QPushButton>(qPrintable(input))->click();
    };
    const Recording recording = record(2500, [&] {
        control<QPushButton>("PlayBtn")->click();
        QTimer::singleShot(500 + 450, form.get(), act);
    });
    SONARITH_VERIFY_MEASURED(recording);
    const PassVerdict verdict = comparePass(recording, expected);
    QVERIFY2(verdict.ok(), qPrintable(verdict.describe()));
    QVERIFY2(recording.lastSound() < verdict.end,
             qPrintable(QStringLiteral("sound after the pass, at frame %1 of %2")
                            .arg(recording.lastSound())
                            .arg(verdict.end)));
}

void TestSequencer::loopRearmsAfterAPass()
{
    prepare("4", "0.05", true);
    const Recording heard = record(1500, [&] {
        control<QPushButton>("PlayBtn")->click();
        QTest::qWait(700);
        QVERIFY(control<QTimer>("Timer1")->isActive());  // armed again after the first pass
    });
    form->StopBtnClick();
    SONARITH_VERIFY_MEASURED(heard);
    const QByteArray pass = renderedPass();
    const PassVerdict first = comparePass(heard, pass);
    QVERIFY2(first.ok(), qPrintable(first.describe()));
    const PassVerdict second = comparePass(heard, pass, first.end);
    QVERIFY2(second.ok(), qPrintable(QStringLiteral("the second pass: ") + second.describe()));
    // About 500 ms pass between the 50 ms tone and the next pass: the pass ends as its tone
    // ends as heard, give or take 20 ms, and the coarse timer that arms the next pass may
    // fire up to 25 ms early or late.
    const double apart = heard.seconds(second.start - first.start);
    QVERIFY2(std::abs(apart - 0.55) < 0.08, qPrintable(QString::number(apart)));
}

void TestSequencer::keyCancelsAnArmedPass()
{
    prepare("4", "0.05", false);
    const Recording heard = record(900, [&] {
        control<QPushButton>("PlayBtn")->click();
        QTest::keyClick(control("DataBx"), Qt::Key_Shift);
    });
    SONARITH_VERIFY_MEASURED(heard);
    QVERIFY(!control<QTimer>("Timer1")->isActive());
    QVERIFY2(heard.firstSound(0) == -1, qPrintable(QStringLiteral("sound at frame %1 of %2")
                                                       .arg(heard.firstSound(0))
                                                       .arg(heard.frames())));
}

void TestSequencer::closingEndsThePass()
{
    prepare("4197", "0.3", true);
    const Recording heard = record(2000, [&] {
        control<QPushButton>("PlayBtn")->click();
        QTimer::singleShot(500 + 100, form.get(), &QWidget::close);
    });
    SONARITH_VERIFY_MEASURED(heard);
    // The first tone whole, then nothing.
    const PassVerdict verdict = comparePass(heard, renderedPass());
    QVERIFY2(verdict.faithful() && verdict.silencedAfter, qPrintable(verdict.describe()));
    QCOMPARE(verdict.heardFrames, 28800);
    QVERIFY(!control<QTimer>("Timer1")->isActive());
}

void TestSequencer::playAllLeavesSlotNineCurrent()
{
    prepare("", "0.02", false);
    const Recording heard = record(1500, [&] { control<QPushButton>("PlayAllBtn")->click(); });
    SONARITH_VERIFY_MEASURED(heard);
    QCOMPARE(form->CurrentSlot(), 9);
    QVERIFY(!control<QTimer>("Timer2")->isActive());
    const qsizetype first = heard.firstSound();
    const qsizetype last = heard.lastSound();
    QVERIFY2(first >= 0, "nothing was heard");
    // Slot 0 sounds at 20 Hz, slot 9 at 963 Hz: the last tone is the highest.
    QVERIFY(heard.frequency(last - 1700, last) > 900);
}

QTEST_MAIN(TestSequencer)
#include "tst_sequencer.moc"
