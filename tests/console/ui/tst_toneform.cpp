/*
 * Drives the TToneFrm console window through its widgets, found by object name, and checks what it
 * shows, what its slot tone generators are set to, and what it saves, loads and exports. Each test
 * function gets a fresh form in init. RecordingUiServices records the beeps, messages, file
 * requests and dialogs the form produces, and it hands out the file and entry answers a test
 * queues in it beforehand. Saved settings are read back through tonesettings and rendered with
 * renderPass and with the command-line program, so the window, the file format and the renderer
 * are held to one result. Tests that need focus or key events show and activate the window first.
 */
#include "console/render.h"
#include "console/tonesettings.h"
#include "console/ui/toneform.h"
#include "controls/numericedit.h"
#include "support/controls.h"
#include "support/recordinguiservices.h"
#include "support/soundcheck.h"
#include "tonegen/tonegen.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

// Each private slot is one Qt Test function, run in declaration order with init before it and
// cleanup after it. A slot ending in _data supplies the rows for the slot of the same name.
class TestToneForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void window();
    void controls_data();
    void controls();
    void startupDefaults();
    void foldersFollowTheWorkingFolder();

    void typingConvertsAtOnce();
    void dataFieldHoldsSixtyCharacters();
    void methodButtonSwitchesAndRewrites();
    void spaceOptionRewrites();
    void clearEmptiesBothAndFocusesData();
    void numerologyKeyFilter_data();
    void numerologyKeyFilter();
    void stopIsPerformed_data();
    void stopIsPerformed();
    void anyKeyDisarmsTimers();
    void escapeStopsAndTypesNothing();

    void calculatorOpensModally();
    void enterPressesTheFocusedButton();
    void slotHighlightFollowsFocus();
    void noteEntersCurrentSlot();
    void octaveSliderAndField();
    void fieldsRefuseBadValues_data();
    void fieldsRefuseBadValues();
    void slotPreparesOnlyWhenFlagged();
    void slotBelowTheLowestToneSaysWhatItPlays();
    void slidersSetPanelsAndGenerators_data();
    void slidersSetPanelsAndGenerators();
    void waveChoiceSetsGeneratorsWithoutStop();
    void durationGoesToGenerators();
    void envelopeDrawing_data();
    void envelopeDrawing();

    void settingsRoundTrip();
    void settingsSavedAfterStartup();
    void settingsFileFailures_data();
    void settingsFileFailures();
    void oddFrequencyLinesLoadAndAreTold();
    void unreadableSettingsFile_data();
    void unreadableSettingsFile();
    void octaveLineGoesThroughTheField_data();
    void octaveLineGoesThroughTheField();
    void saveProposesAFileName_data();
    void saveProposesAFileName();
    void defaultSettingsAtStartup();
    void exportedSoundIsTheRenderedPass_data();
    void exportedSoundIsTheRenderedPass();
    void exportSoundsAsPlayAfterAFileWithoutAWaveForm();
    void exportOffersTheFormatChosenLast();
    void exportOfNothingSaysSo();
    void closingDuringAnExportWaitsForIt();
    void exportFailuresLeaveFilesAlone_data();
    void exportFailuresLeaveFilesAlone();

private:
    // Looks up a child of the form by object name and type through findControl, so a renamed
    // control fails at the lookup instead of passing unnoticed.
    template <typename T = QWidget> T* control(const char* name) const
    {
        return findControl<T>(*form, name);
    }
    QLineEdit* field(const char* name) const { return control<QLineEdit>(name); }
    // Slot n's frequency field is the NumericEdit named Tbx followed by n, so slot 3 is Tbx3;
    // slots run from 0 to 9.
    NumericEdit* slotField(int slot) const
    {
        return control<NumericEdit>(("Tbx" + QByteArray::number(slot)).constData());
    }
    // Slot n's generator is named Tg followed by n. Its Frequency, Duration and envelope are what
    // the slot plays with, so tests check it beside the field.
    TToneGen* generator(int slot) const
    {
        return control<TToneGen>(("Tg" + QByteArray::number(slot)).constData());
    }
    // Tones this short keep the tests quick.
    void setDuration(const char* seconds)
    {
        field("NTime")->setText(QString::fromLatin1(seconds));
        // NTimeAfterExit applies the new text without moving focus out of the field.
        // durationGoesToGenerators reaches the same result through focus.
        form->NTimeAfterExit();
    }
    QString writeFile(const QString& name, const QStringList& lines);
    QTimer* timer(const char* name) const { return control<QTimer>(name); }
    void showActive();
    // Presses Export Sound and waits until the export has ended.
    void exportSound();

    // Init clears it before each test, so beeps, messages and queued answers never carry over from
    // one test to the next.
    RecordingUiServices services;
    // Rebuilt in init and destroyed in cleanup, so no test sees another test's window, timers or
    // generators.
    std::unique_ptr<TToneFrm> form;
    // One folder for the whole run, since the test object outlives every test function. Tests that
    // need a folder of their own declare a local QTemporaryDir named folder, which hides this one.
    QTemporaryDir folder;
};

// Writes the lines in the settings-file byte form that tonesettings::fileBytes produces. A failed
// open or write ends the whole run through qFatal, because the calling test cannot go on without
// the file.
QString TestToneForm::writeFile(const QString& name, const QStringList& lines)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(tonesettings::fileBytes(lines)) < 0)
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestToneForm::init()
{
    // Answers left queued, or messages recorded by an earlier test, would otherwise be counted by
    // this one.
    services.clear();
    // The form is built but not shown; only tests that call showActive put it on screen.
    form = std::make_unique<TToneFrm>();
}

void TestToneForm::cleanup()
{
    // Deleting the form also deletes its child widgets, timers and generators before the next test
    // builds a fresh one.
    form.reset();
}

void TestToneForm::exportSound()
{
    // The click starts the export; the form reports through Exporting until the export has ended.
    control<QPushButton>("ExportBtn")->click();
    // Polls for up to 60 seconds while the event loop runs, so an export that proceeds in the
    // background can finish before the test reads the file.
    QTRY_VERIFY_WITH_TIMEOUT(!form->Exporting(), 60000);
}

void TestToneForm::showActive()
{
    form->show();
    form->activateWindow();
    // Focus and key clicks only reach the window once it is active. A QVERIFY inside this helper
    // returns from the helper only: the failure is recorded, but the calling test goes on.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void TestToneForm::window()
{
    QCOMPARE(form->objectName(), QStringLiteral("TToneFrm"));
    QCOMPARE(form->windowTitle(), QStringLiteral("Sonarith Ver. 1.50"));
    QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    // Equal minimum and maximum sizes make the window fixed in size, which matches the missing
    // maximize button.
    QCOMPARE(form->minimumSize(), form->maximumSize());
    // Both timers tick every 500 ms and start idle. The sequencer tests show Timer1 armed again
    // between looped passes.
    QCOMPARE(timer("Timer1")->interval(), 500);
    QCOMPARE(timer("Timer2")->interval(), 500);
    QVERIFY(!timer("Timer1")->isActive());
    QVERIFY(!timer("Timer2")->isActive());

    // Both fields line up so that each digit stands under its character.
    const QLineEdit* data = field("DataBx");
    const QLineEdit* numbers = field("NumbBx");
    // The same x position, width and fixed-pitch font put each digit of NumbBx under the DataBx
    // character it came from, because every character then has the same width.
    QCOMPARE(data->x(), numbers->x());
    QCOMPARE(data->width(), numbers->width());
    QCOMPARE(data->font(), numbers->font());
    QCOMPARE(data->font().pixelSize(), 13);
    QVERIFY(QFontInfo(data->font()).fixedPitch());

    // Every control lies inside the window.
    for (const QWidget* child : form->findChildren<QWidget*>()) {
        // Only direct children are checked, because a grandchild's geometry is relative to its own
        // parent. Objects whose names start with qt_ are Qt's own and are skipped.
        if (child->parentWidget() == form.get() && !child->objectName().startsWith(u"qt_"))
            QVERIFY2(form->rect().contains(child->geometry()), qPrintable(child->objectName()));
    }
}

void TestToneForm::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");

    // Each row is named after its control, so a failing row tells which control is wrong.
    const auto row = [](const char* name, const char* caption, const char* hint) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(caption)
                            << QString::fromLatin1(hint);
    };
    row("DataBx", "", "Enter Data Here");
    row("NumbBx", "", "Numerology - This field may be edited.");
    row("MthBtn", "Pythagorean", "Click to Change System");
    row("ClearBtn", "", "Clear Data Entry");
    row("PlayBtn", "Play ", "Play Data Entry Analysis");
    row("BitBtn10", "Stop Play", "Stop All Tone Play");
    row("StopBtn", "Stop Play", "Stop All Tone Play");
    row("NTime", "", "Time Range 0.01 to 30.0 Seconds");
    row("TrackBar25", "", "Octave");
    row("OctaveBx", "", "Octave");
    row("PlayAllBtn", "Play All", "Play All Tones in Order.");
    row("LoopBx", " Loop Play", "");
    row("SpaceBx", " Space as Tone 0", "");
    row("DBGrid1", "", "Click column heading to sort.");
    row("ToneDB", "Tones", "Select Tones");
    row("EditBtn", "Data ", "Maintain Tone Data");
    row("CalcBtn", "Calculator", "Math Calculator");
    row("NumCalcBtn", "Numerology", "Numerology Calculator");
    row("SaveBtn", "Save", "Save Data and Tone Settings");
    row("LoadBtn", "Load", "Load Data and Tone Settings");
    row("HelpBtn", " Help", "Open Help");
    row("CloseBtn", "Exit", "Close Program");
    // The twelve note buttons, ToolButton1 to ToolButton12, run in half steps from A. Some
    // captions carry a leading blank, as A# does, and captions are compared exactly.
    const char* notes[] = {"A", " A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#"};
    for (int i = 0; i < 12; ++i) {
        const QByteArray name = "ToolButton" + QByteArray::number(i + 1);
        row(name.constData(), notes[i], "Tempered Scale in half steps.");
    }
    // Slot 0 starts at 0 Hz, which sounds at the lowest frequency played.
    row("Tbx0", "", "Sounds at 20 Hz, the lowest frequency played");
    // One loop yields the ten slot play buttons BitBtn0 to BitBtn9 and the fields Tbx1 to Tbx9,
    // all without hints.
    for (int i = 0; i < 10; ++i) {
        if (i > 0)
            row(("Tbx" + QByteArray::number(i)).constData(), "", "");
        row(("BitBtn" + QByteArray::number(i)).constData(), "", "");
    }
    // The envelope sliders and the panels that show their values, in the order attack, hold,
    // decay, sustain, release that the other tests use too.
    for (const char* name : {"TrackBar1", "TrackBar7", "TrackBar2", "TrackBar3", "TrackBar4"})
        row(name, "", "");
    for (const char* name : {"Panel1", "Panel5", "Panel2", "Panel3", "Panel4"})
        row(name, "", "");
    row("RadioGroup3", "", "");
    row("DBNavigator1", "", "");
}

void TestToneForm::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    // Searches every descendant of the form, so the control must exist under exactly this object
    // name.
    const QWidget* widget = form->findChild<QWidget*>(name);
    QVERIFY2(widget, qPrintable(name));
    QCOMPARE(widget->toolTip(), hint);
    // Only buttons have a caption to compare; fields, sliders and panels are checked for their
    // hint alone.
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        QCOMPARE(button->text(), caption);
}

void TestToneForm::startupDefaults()
{
    QCOMPARE(field("DataBx")->text(), QStringLiteral("Enter Date Here"));
    QCOMPARE(field("NumbBx")->text(), QString());
    QCOMPARE(control<QPushButton>("MthBtn")->text(), QStringLiteral("Pythagorean"));
    // ConsoleMethod 0 is the Pythagorean table and 1 the Chaldean one, as
    // methodButtonSwitchesAndRewrites shows.
    QCOMPARE(form->ConsoleMethod(), 0);
    // Slot 0 starts at 0 Hz and slots 1 to 9 at these whole numbers of hertz, rising to 963 Hz in
    // slot 9.
    const int frequencies[] = {0, 174, 285, 396, 417, 528, 639, 741, 852, 963};
    for (int i = 0; i < 10; ++i)
        QCOMPARE(field(("Tbx" + QByteArray::number(i)).constData())->text().toInt(),
                 frequencies[i]);
    QCOMPARE(field("OctaveBx")->text(), QStringLiteral("4"));
    QCOMPARE(control<QSlider>("TrackBar25")->value(), 4);
    // Read through the locale, because the field shows the duration with the locale's decimal
    // point.
    QCOMPARE(QLocale().toDouble(field("NTime")->text()), 0.5);
    const std::pair<const char*, int> sliders[] = {{"TrackBar1", 90},
                                                   {"TrackBar7", 70},
                                                   {"TrackBar2", 80},
                                                   {"TrackBar3", 50},
                                                   {"TrackBar4", 90}};
    for (const auto& [name, position] : sliders)
        QCOMPARE(control<QSlider>(name)->value(), position);
    QVERIFY(control<QCheckBox>("LoopBx")->isChecked());
    QVERIFY(control<QCheckBox>("SpaceBx")->isChecked());
    // -1 means that no wave form button is checked at start-up.
    QCOMPARE(control<QButtonGroup>("WaveItems")->checkedId(), -1);
    QCOMPARE(form->CurrentSlot(), 0);
    // A set flag means the slot's generator is prepared from its field before the slot next
    // sounds. All ten flags start set.
    for (bool flag : form->ToneFlags())
        QVERIFY(flag);

    // The slot generators sound for the duration shown, with the envelope the sliders show.
    for (int i = 0; i < 10; ++i) {
        const auto* generator = form->findChild<TToneGen*>(QStringLiteral("Tg%1").arg(i));
        QVERIFY(generator);
        // 500 ms is the 0.5 s duration field. The shares 10, 30, 20, 50, 10 come from the start-up
        // slider positions 90, 70, 80, 50, 90: each share is 100 minus the position.
        QCOMPARE(generator->Duration(), 500);
        QCOMPARE((QList<int>{generator->Attack(), generator->Hold(), generator->Decay(),
                             generator->Sustain(), generator->Release()}),
                 (QList<int>{10, 30, 20, 50, 10}));
        QVERIFY(!generator->Async());
        // Each slot generator starts synchronous, with sawtooth as its first AM wave form.
        QCOMPARE(generator->AMWaveforms(0), tgSawtooth);
    }
}

void TestToneForm::foldersFollowTheWorkingFolder()
{
    // A local folder hides the member one, so the start-up folders lie in a place of their own.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString previous = QDir::currentPath();
    // The form takes its folders from the working folder while it is being built. The working
    // folder is switched just around construction and put back before any check can fail and leave
    // the run inside the temporary folder.
    QVERIFY(QDir::setCurrent(folder.path()));
    TToneFrm started;
    QDir::setCurrent(previous);

    // DataFolder reports the resolved path, so the expected value is resolved the same way.
    const QString dataFolder = QDir(folder.path()).canonicalPath();
    QCOMPARE(started.DataFolder(), dataFolder);
    // The settings folder is ToneData under the data folder, and the help file sits directly in
    // the data folder.
    QCOMPARE(started.SettingsFolder(), dataFolder + QStringLiteral("/ToneData"));
    QCOMPARE(started.HelpFilePath(), dataFolder + QStringLiteral("/Velnora.chm"));
}

void TestToneForm::typingConvertsAtOnce()
{
    // Each key typed in DataBx rewrites NumbBx at once using the Pythagorean table: m gives 4, a
    // gives 1, r gives 9, y gives 7. Backspace drops the last digit again.
    QLineEdit* data = field("DataBx");
    data->clear();
    QTest::keyClicks(data, QStringLiteral("ma"));
    QCOMPARE(field("NumbBx")->text(), QStringLiteral("41"));
    QTest::keyClicks(data, QStringLiteral("ry"));
    QCOMPARE(field("NumbBx")->text(), QStringLiteral("4197"));
    QTest::keyClick(data, Qt::Key_Backspace);
    QCOMPARE(field("NumbBx")->text(), QStringLiteral("419"));
    // A screen reader hears the digit string from the data field, after its hint.
    QCOMPARE(data->accessibleDescription(), QStringLiteral("Enter Data Here. Digit string: 4 1 9"));
    // Set directly in NumbBx, P is read aloud as pause and the blank is not read at all, so 4P 1
    // becomes 4 pause 1.
    field("NumbBx")->setText(QStringLiteral("4P 1"));
    QCOMPARE(data->accessibleDescription(),
             QStringLiteral("Enter Data Here. Digit string: 4 pause 1"));
    // With no digits left, the description falls back to the hint alone.
    data->clear();
    QCOMPARE(data->accessibleDescription(), QStringLiteral("Enter Data Here"));
}

void TestToneForm::dataFieldHoldsSixtyCharacters()
{
    // 61 characters are typed but the field keeps 60. Each a gives one 1, so the numerology text
    // is also 60 characters long.
    QLineEdit* data = field("DataBx");
    data->clear();
    QTest::keyClicks(data, QString(61, u'a'));
    QCOMPARE(data->text().size(), 60);
    QCOMPARE(field("NumbBx")->text(), QString(60, u'1'));
}

void TestToneForm::methodButtonSwitchesAndRewrites()
{
    auto* method = control<QPushButton>("MthBtn");
    field("DataBx")->setText(QStringLiteral("MARY"));
    field("NumbBx")->setText(QStringLiteral("P9 9"));  // a hand edit

    // Switching to Chaldean rewrites NumbBx from the data text. The hand edit P9 9 is lost, and
    // MARY becomes 4121.
    QTest::mouseClick(method, Qt::LeftButton);
    QCOMPARE(method->text(), QStringLiteral("Chaldean"));
    QCOMPARE(form->ConsoleMethod(), 1);
    QCOMPARE(field("NumbBx")->text(), QStringLiteral("4121"));

    // Typing now converts with the new table.
    QTest::keyClicks(field("DataBx"), QStringLiteral("F"));
    // F adds 8 under Chaldean, giving 41218.
    QCOMPARE(field("NumbBx")->text(), QStringLiteral("41218"));

    // Switching back rewrites NumbBx again from MARYF using the Pythagorean table, where F is 6.
    // The hand-typed P is replaced by 41976.
    field("NumbBx")->setText(QStringLiteral("P"));
    QTest::mouseClick(method, Qt::LeftButton);
    QCOMPARE(method->text(), QStringLiteral("Pythagorean"));
    QCOMPARE(form->ConsoleMethod(), 0);
    QCOMPARE(field("NumbBx")->text(), QStringLiteral("41976"));
}

void TestToneForm::spaceOptionRewrites()
{
    auto* space = control<QCheckBox>("SpaceBx");
    control<QPushButton>("MthBtn")->click();  // Chaldean
    field("DataBx")->setText(QStringLiteral("MARY ANN"));
    // With Space as Tone 0 checked, the blank in MARY ANN becomes a 0 between 4121 and 155.
    QCOMPARE(field("NumbBx")->text(), QStringLiteral("41210155"));

    // Unchecking by mouse rewrites the field with the blank kept as a blank.
    QTest::mouseClick(space, Qt::LeftButton);
    QVERIFY(!space->isChecked());
    QCOMPARE(field("NumbBx")->text(), QStringLiteral("4121 155"));

    space->setChecked(true);  // set by the program: the same reaction
    QCOMPARE(field("NumbBx")->text(), QStringLiteral("41210155"));
}

void TestToneForm::clearEmptiesBothAndFocusesData()
{
    // The window is shown so that focus can move. NumbBx takes focus first, to prove that Clear
    // moves focus to DataBx.
    showActive();
    field("NumbBx")->setFocus();
    field("DataBx")->setText(QStringLiteral("A B"));
    QTest::mouseClick(control<QPushButton>("ClearBtn"), Qt::LeftButton);
    QCOMPARE(field("DataBx")->text(), QString());
    QCOMPARE(field("NumbBx")->text(), QString());
    // QTRY_VERIFY waits for the focus change, which can arrive after the click returns.
    QTRY_VERIFY(field("DataBx")->hasFocus());
}

void TestToneForm::numerologyKeyFilter_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");

    const int none = Qt::NoModifier;
    // NumbBx accepts digits, a blank, P and p. Every other key is refused with one beep, including
    // an accented letter, Ctrl+V, Ctrl+C and Return.
    QTest::newRow("digit 0") << int(Qt::Key_0) << none << "0" << true;
    QTest::newRow("digit 9") << int(Qt::Key_9) << none << "9" << true;
    QTest::newRow("blank") << int(Qt::Key_Space) << none << " " << true;
    QTest::newRow("P") << int(Qt::Key_P) << int(Qt::ShiftModifier) << "P" << true;
    QTest::newRow("p") << int(Qt::Key_P) << none << "p" << true;
    QTest::newRow("q") << int(Qt::Key_Q) << none << "q" << false;
    QTest::newRow("minus") << int(Qt::Key_Minus) << none << "-" << false;
    QTest::newRow("accented letter") << int(Qt::Key_Eacute) << none << "\u00e9" << false;
    QTest::newRow("paste shortcut") << int(Qt::Key_V) << int(Qt::ControlModifier) << "" << false;
    QTest::newRow("copy shortcut") << int(Qt::Key_C) << int(Qt::ControlModifier) << "" << false;
    QTest::newRow("enter") << int(Qt::Key_Return) << none << "\r" << false;
}

void TestToneForm::numerologyKeyFilter()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);

    // The clipboard holds a digit, so if the text stays 12 after Ctrl+V, the paste itself was
    // refused.
    QApplication::clipboard()->setText(QStringLiteral("7"));
    QLineEdit* numbers = field("NumbBx");
    numbers->setText(QStringLiteral("12"));
    numbers->setCursorPosition(2);
    // The event is built by hand with its text, so the field receives both the key and the
    // characters that go with it, including the accented letter.
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), typed);
    QApplication::sendEvent(numbers, &press);

    // An accepted key appends its text at the cursor, which is placed at the end. A refused key
    // leaves 12 as it was.
    QCOMPARE(numbers->text(), accepted ? QStringLiteral("12") + typed : QStringLiteral("12"));
    QCOMPARE(services.beeps, accepted ? 0 : 1);
}

void TestToneForm::stopIsPerformed_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("method button") << "MthBtn";
    QTest::newRow("space option") << "SpaceBx";
    QTest::newRow("loop option") << "LoopBx";
    QTest::newRow("stop button") << "StopBtn";
    QTest::newRow("second stop button") << "BitBtn10";
    QTest::newRow("exit") << "CloseBtn";
    // No file answer is queued, so this row covers an export whose dialog yields no name; the Stop
    // is still expected.
    QTest::newRow("export sound, cancelled") << "ExportBtn";
}

void TestToneForm::stopIsPerformed()
{
    QFETCH(QString, control);
    // PlayBtnClick arms Timer1 and Timer2 is started by hand, so every row begins with both timers
    // armed and no Stop asked for.
    form->PlayBtnClick();
    timer("Timer2")->start();
    QVERIFY(!form->StopRequest());
    // Each listed button, Exit included, must both raise StopRequest and disarm both timers.
    QTest::mouseClick(form->findChild<QAbstractButton*>(control), Qt::LeftButton);
    QVERIFY(form->StopRequest());
    QVERIFY(!timer("Timer1")->isActive());
    QVERIFY(!timer("Timer2")->isActive());
}

void TestToneForm::anyKeyDisarmsTimers()
{
    showActive();
    form->PlayBtnClick();
    // Shift types nothing, so the key press alone must disarm the timers. Each control is tried
    // with both timers armed again first.
    for (const char* name : {"DataBx", "NumbBx", "MthBtn"}) {
        timer("Timer1")->start();
        timer("Timer2")->start();
        QTest::keyClick(control(name), Qt::Key_Shift);
        QVERIFY2(!timer("Timer1")->isActive(), name);
        QVERIFY2(!timer("Timer2")->isActive(), name);
    }
    // A key does not ask for a Stop: a pass in progress goes on.
    QVERIFY(!form->StopRequest());
}

// Escape is "Stop Play" from any control of the window; it types nothing and does not beep.
void TestToneForm::escapeStopsAndTypesNothing()
{
    showActive();
    field("NumbBx")->setText(QStringLiteral("12"));
    for (const char* name : {"DataBx", "NumbBx", "MthBtn"}) {
        // PlayBtnClick clears the Stop request, so each control starts from a pass that has not
        // been stopped.
        form->PlayBtnClick();
        QVERIFY(!form->StopRequest());
        QTest::keyClick(control(name), Qt::Key_Escape);
        QVERIFY2(form->StopRequest(), name);
        QVERIFY2(!timer("Timer1")->isActive(), name);
    }
    // Escape pressed in NumbBx neither added text nor counted as a refused key that beeps.
    QCOMPARE(field("NumbBx")->text(), QStringLiteral("12"));
    QCOMPARE(services.beeps, 0);
}

void TestToneForm::calculatorOpensModally()
{
    QDialog calculator;
    // When the form opens the given dialog, the opening is recorded in services.dialogs, which the
    // test reads back.
    form->SetCalculatorForm(&calculator);
    control<QPushButton>("CalcBtn")->click();
    QCOMPARE(services.dialogs, QList<QDialog*>{&calculator});
}

void TestToneForm::enterPressesTheFocusedButton()
{
    QDialog calculator;
    form->SetCalculatorForm(&calculator);
    showActive();
    auto* button = control<QPushButton>("CalcBtn");
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
    QCOMPARE(services.dialogs.size(), 1);
    // Keypad Enter carries KeypadModifier, as a real keypad key does, and presses the focused
    // button a second time.
    QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(services.dialogs.size(), 2);
    // Enter in a field is the field's: the data field does not press anything.
    field("DataBx")->setFocus();
    // Return in DataBx must press no button, so the count stays at two.
    QTest::keyClick(field("DataBx"), Qt::Key_Return);
    QCOMPARE(services.dialogs.size(), 2);
}

void TestToneForm::slotHighlightFollowsFocus()
{
    showActive();
    // The current slot's field has the window's base colour and every other slot field is yellow.
    // Any third colour adds -1, so the comparison fails.
    const QColor window = form->palette().color(QPalette::Base);
    const auto highlighted = [&] {
        QList<int> current;
        for (int i = 0; i < 10; ++i) {
            const QColor color = slotField(i)->palette().color(QPalette::Base);
            if (color == window)
                current << i;
            else if (color != QColor(Qt::yellow))
                current << -1;
        }
        return current;
    };
    QCOMPARE(highlighted(), QList<int>{0});
    // Focus alone makes slot 7 current and moves the highlight to it.
    slotField(7)->setFocus();
    QCOMPARE(form->CurrentSlot(), 7);
    QCOMPARE(highlighted(), QList<int>{7});
}

void TestToneForm::noteEntersCurrentSlot()
{
    showActive();
    // 10 ms tones keep the note's immediate sounding short.
    setDuration("0.010");
    slotField(3)->setFocus();
    auto* octave = control<QSlider>("TrackBar25");
    // Octave 4 is where A is 440 Hz.
    octave->setValue(4);
    QTest::mouseClick(control<QToolButton>("ToolButton1"), Qt::LeftButton);  // A
    QCOMPARE(slotField(3)->wholeValue(), 440);
    QCOMPARE(generator(3)->Frequency(), 440);
    // The cleared flag shows the generator was already prepared from the new value.
    QVERIFY(!form->ToneFlags()[3]);  // it sounded at once
    // Entering a note changes only the current slot: slot 0 keeps 0 Hz and slot 4 keeps 417 Hz.
    QCOMPARE(slotField(0)->wholeValue(), 0);
    QCOMPARE(slotField(4)->wholeValue(), 417);

    // A in octave 0 is 27.5 Hz and enters as 28. A# in octave 5 is about 932.3 Hz and enters as
    // 932.
    octave->setValue(0);
    control<QToolButton>("ToolButton1")->click();
    QCOMPARE(slotField(3)->wholeValue(), 28);
    octave->setValue(5);
    control<QToolButton>("ToolButton2")->click();  // " A#"
    QCOMPARE(slotField(3)->wholeValue(), 932);
}

void TestToneForm::octaveSliderAndField()
{
    auto* octave = control<QSlider>("TrackBar25");
    // One character per note button, from ToolButton1 to ToolButton12: 1 if the button is enabled,
    // 0 if not.
    const auto enabledNotes = [&] {
        QString notes;
        for (int i = 1; i <= 12; ++i)
            notes += control<QToolButton>(("ToolButton" + QByteArray::number(i)).constData())
                             ->isEnabled()
                         ? u'1'
                         : u'0';
        return notes;
    };
    QCOMPARE(enabledNotes(), QStringLiteral("111111111111"));
    // At octave 9 only the first seven note buttons, A to D#, stay enabled; moving back to 8
    // enables all twelve again.
    octave->setValue(9);
    QCOMPARE(field("OctaveBx")->text(), QStringLiteral("9"));
    QCOMPARE(enabledNotes(), QStringLiteral("111111100000"));
    octave->setValue(8);
    QCOMPARE(enabledNotes(), QStringLiteral("111111111111"));

    // Selecting the digit first lets the typed 9 replace it instead of being appended, because the
    // field holds a single digit.
    field("OctaveBx")->selectAll();  // typing over the digit
    QTest::keyClicks(field("OctaveBx"), QStringLiteral("9"));
    QCOMPARE(octave->value(), 9);
    QCOMPARE(enabledNotes(), QStringLiteral("111111100000"));
    QTest::keyClicks(field("OctaveBx"), QStringLiteral("7"));  // one digit only
    QCOMPARE(field("OctaveBx")->text(), QStringLiteral("9"));
}

void TestToneForm::fieldsRefuseBadValues_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");  // empty: accepted, shown as
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("refusedKeys");  // each one beeps

    // Every row first selects the field's start-up text with Ctrl+A and types over it. 25000 types
    // without a beep but is refused as out of range when the field is left.
    QTest::newRow("frequency too high") << "Tbx2"
                                        << "25000" << NumericEdit::kOutOfRange << "" << 0;
    QTest::newRow("frequency empty") << "Tbx2"
                                     << "\b" << NumericEdit::kNotValid << "" << 0;
    // 20000 is accepted and shown with the locale's digit grouping.
    QTest::newRow("frequency grouped") << "Tbx2"
                                       << "20000"
                                       << "" << QLocale().toString(20000) << 0;
    // The point is the one refused key, so 440.5 is kept as 4405.
    QTest::newRow("frequency with a point") << "Tbx2"
                                            << "440.5"
                                            << "" << QLocale().toString(4405) << 1;
    QTest::newRow("duration too long") << "NTime"
                                       << "45" << NumericEdit::kOutOfRange << "" << 0;
    QTest::newRow("duration too short") << "NTime"
                                        << "0" << NumericEdit::kOutOfRange << "" << 0;
    QTest::newRow("duration") << "NTime"
                              << "1.5"
                              << "" << QLocale().toString(1.5, 'f', 3) << 0;
    // A comma gives the same 1.5 s as a point does.
    QTest::newRow("duration with a comma") << "NTime"
                                           << "1,5"
                                           << "" << QLocale().toString(1.5, 'f', 3) << 0;
    // Letters are refused one key at a time, each with a beep, and the digits around them are
    // kept: 1x gives 1.000 with one beep, and x1.5y gives 1.500 with two beeps.
    QTest::newRow("duration with a letter") << "NTime"
                                            << "1x"
                                            << "" << QLocale().toString(1.0, 'f', 3) << 1;
    QTest::newRow("duration with letters around") << "NTime"
                                                  << "x1.5y"
                                                  << "" << QLocale().toString(1.5, 'f', 3) << 2;
    // abc beeps three times and leaves 45, which is then out of range.
    QTest::newRow("duration after letters") << "NTime"
                                            << "abc45" << NumericEdit::kOutOfRange << "" << 3;
}

void TestToneForm::fieldsRefuseBadValues()
{
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QFETCH(int, refusedKeys);

    showActive();
    auto* edit = form->findChild<NumericEdit*>(name);
    edit->setFocus();
    // Typed over the start-up text, as a user does.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, typed);
    QCOMPARE(services.beeps, refusedKeys);
    // The value is judged when focus moves to DataBx, that is, when the field is left.
    field("DataBx")->setFocus();
    if (message.isEmpty()) {
        QVERIFY(services.messages.isEmpty());
        QCOMPARE(edit->text(), shown);
        return;
    }
    QCOMPARE(services.messages.size(), 1);
    QCOMPARE(services.messages.front().text, message);
    // A refused value turns the field red with black text, and focus is taken back to it.
    QCOMPARE(edit->palette().color(QPalette::Base), QColor(Qt::red));
    QCOMPARE(edit->palette().color(QPalette::Text), QColor(Qt::black));
    QTRY_VERIFY(edit->hasFocus());  // the field is not left
}

void TestToneForm::slotPreparesOnlyWhenFlagged()
{
    setDuration("0.010");
    auto* play = control<QPushButton>("BitBtn0");
    // The flag is set at start-up, so the first click prepares the generator from the field and
    // then clears the flag.
    QVERIFY(form->ToneFlags()[0]);
    play->click();
    QCOMPARE(generator(0)->Frequency(), 20);  // a slot at 0 Hz sounds at 20 Hz
    QVERIFY(!form->ToneFlags()[0]);
    QVERIFY(!generator(0)->ToneChanged());

    // Changing the field sets the flag again, so the next click carries 300 Hz to the generator.
    slotField(0)->setNumber(300);
    QVERIFY(form->ToneFlags()[0]);
    play->click();
    QCOMPARE(generator(0)->Frequency(), 300);
    generator(0)->SetFrequency(301);  // changed behind the console's back:
    play->click();                    // no flag, so no new preparation from the field
    QCOMPARE(generator(0)->Frequency(), 301);
}

void TestToneForm::slidersSetPanelsAndGenerators_data()
{
    QTest::addColumn<QList<int>>("positions");  // Attack, Hold, Decay, Sustain, Release
    QTest::addColumn<QStringList>("panels");

    // Each panel shows 100 minus its slider's position. When the attack, hold, decay and release
    // shares add up to more than 100, they are scaled down.
    QTest::newRow("start-up") << QList<int>{90, 70, 80, 50, 90}
                              << QStringList{"10%", "30%", "20%", "50%", "10%"};
    // 60, 60, 60 and 80 give shares of 40, 40, 40 and 20, summing to 140. Each is scaled by
    // 100/140 and cut to a whole number: 28, 28, 28, 14. Sustain stays at 50.
    QTest::newRow("over 100 scaled")
        << QList<int>{60, 60, 60, 50, 80} << QStringList{"28%", "28%", "28%", "50%", "14%"};
    // Four shares of 100 sum to 400 and scale to 25 each.
    QTest::newRow("all full") << QList<int>{0, 0, 0, 50, 0}
                              << QStringList{"25%", "25%", "25%", "50%", "25%"};
}

void TestToneForm::slidersSetPanelsAndGenerators()
{
    QFETCH(QList<int>, positions);
    QFETCH(QStringList, panels);
    const char* sliders[] = {"TrackBar1", "TrackBar7", "TrackBar2", "TrackBar3", "TrackBar4"};
    const char* panelNames[] = {"Panel1", "Panel5", "Panel2", "Panel3", "Panel4"};
    control<QSlider>("TrackBar3")->setValue(0);  // a move from somewhere else
    // A pass is armed so the test can show that a slider move asks for a Stop and disarms Timer1.
    form->PlayBtnClick();
    for (int i = 0; i < 5; ++i)
        control<QSlider>(sliders[i])->setValue(positions[i]);
    QVERIFY(form->StopRequest());
    QVERIFY(!timer("Timer1")->isActive());
    // Every slot is flagged, so each generator is prepared again before it next sounds.
    for (bool flag : form->ToneFlags())
        QVERIFY(flag);
    QStringList shown;
    QStringList spoken;  // what a screen reader reads as each slider's value
    for (int i = 0; i < 5; ++i) {
        shown << control<QLabel>(panelNames[i])->text();
        // Each slider's accessible value is the share shown on its panel, not the raw position, so
        // a screen reader speaks the same percentage.
        QAccessibleInterface* slider =
            QAccessible::queryAccessibleInterface(control<QSlider>(sliders[i]));
        QVERIFY(slider && slider->valueInterface());
        spoken << QStringLiteral("%1%").arg(slider->valueInterface()->currentValue().toInt());
    }
    QCOMPARE(shown, panels);
    QCOMPARE(spoken, panels);
    // Slots 0 and 9, the two ends of the range, must already hold the new shares.
    for (int slot : {0, 9}) {
        const TToneGen* g = generator(slot);
        QCOMPARE((QStringList{
                     QStringLiteral("%1%").arg(g->Attack()), QStringLiteral("%1%").arg(g->Hold()),
                     QStringLiteral("%1%").arg(g->Decay()), QStringLiteral("%1%").arg(g->Sustain()),
                     QStringLiteral("%1%").arg(g->Release())}),
                 panels);
    }
}

void TestToneForm::waveChoiceSetsGeneratorsWithoutStop()
{
    form->PlayBtnClick();
    // Choosing a wave form sets every slot's generator at once and leaves the armed pass running.
    QTest::mouseClick(control<QAbstractButton>("WaveItem1"), Qt::LeftButton);
    for (int slot = 0; slot < 10; ++slot)
        QCOMPARE(generator(slot)->Waveform(), tgSquare);
    QVERIFY(!form->StopRequest());
    QVERIFY(timer("Timer1")->isActive());
    // Stopped by hand, since the wave choice left Timer1 armed.
    timer("Timer1")->stop();
}

// Schumann and EEG frequencies lie below what the generators play: the slot says so.
void TestToneForm::slotBelowTheLowestToneSaysWhatItPlays()
{
    const QString raised = QStringLiteral("Sounds at 20 Hz, the lowest frequency played");
    QCOMPARE(slotField(0)->toolTip(), raised);  // 0 Hz at start-up
    QCOMPARE(slotField(1)->toolTip(), QString());
    // 8 Hz is below the lowest played frequency, so the field gains the hint and the slot's button
    // plays 20 Hz.
    slotField(1)->setNumber(8);
    QCOMPARE(slotField(1)->toolTip(), raised);
    control<QPushButton>("BitBtn1")->click();
    QCOMPARE(generator(1)->Frequency(), 20);
    // At exactly 20 Hz the hint goes away again.
    slotField(1)->setNumber(20);
    QCOMPARE(slotField(1)->toolTip(), QString());
}

void TestToneForm::durationGoesToGenerators()
{

    showActive();
    form->PlayBtnClick();
    auto* duration = control<NumericEdit>("NTime");
    duration->setFocus();
    QVERIFY(form->StopRequest());  // entering the field stops
    duration->clear();
    // Typed with the locale's decimal point, so the text reads as 1.5 in any locale.
    QTest::keyClicks(duration,
                     QStringLiteral("1") + QLocale().decimalPoint() + QStringLiteral("5"));
    // Leaving the field applies 1500 ms to every generator and flags every slot.
    field("DataBx")->setFocus();
    for (int slot = 0; slot < 10; ++slot) {
        QCOMPARE(generator(slot)->Duration(), 1500);
        QVERIFY(form->ToneFlags()[slot]);
    }
}

void TestToneForm::envelopeDrawing_data()
{
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<QList<QPoint>>("points");
    QTest::addColumn<QList<QColor>>("colors");

    // Colours are given as exact RGB values because grabbed pixels are compared exactly.
    const QColor red(0xff, 0, 0), purple(0x80, 0, 0x80), blue(0, 0, 0xff), green(0, 0x80, 0),
        navy(0, 0, 0x80), white(Qt::white);
    // Bevel1 at 281, 101, 197 x 122: x0 282, y0 105, w 196, h 116, bottom 221.
    QTest::newRow("start-up: 10, 30, 20, sustain 50, 10")
        << QList<int>{90, 70, 80, 50, 90}
        << QList<QPoint>{{290, 110}, {299, 215}, {330, 150}, {380, 200}, {380, 120},
                         {430, 190}, {430, 150}, {470, 215}, {476, 170}}
        << QList<QColor>{white, red, purple, blue, white, green, white, navy, white};
    QTest::newRow("shares over 100: no sustain band")
        << QList<int>{0, 0, 0, 50, 0}
        << QList<QPoint>{{330, 215}, {350, 150}, {400, 200}, {450, 215}, {440, 170}}
        << QList<QColor>{red, purple, blue, navy, white};
    // Sustain position 0 is a sustain of 100, so the sustain band reaches the top of the drawing.
    QTest::newRow("sustain at the top")
        << QList<int>{90, 70, 80, 0, 90} << QList<QPoint>{{380, 107}, {430, 106}, {430, 221}}
        << QList<QColor>{blue, green, green};
}

void TestToneForm::envelopeDrawing()
{
    QFETCH(QList<int>, positions);
    QFETCH(QList<QPoint>, points);
    QFETCH(QList<QColor>, colors);
    const char* sliders[] = {"TrackBar1", "TrackBar7", "TrackBar2", "TrackBar3", "TrackBar4"};
    for (int i = 0; i < 5; ++i)
        control<QSlider>(sliders[i])->setValue(positions[i]);
    const QImage picture = form->grab().toImage();
    // The failure message names the point, its colour and the colour expected, so a shifted
    // drawing shows where it moved.
    for (qsizetype i = 0; i < points.size(); ++i)
        QVERIFY2(picture.pixelColor(points[i]) == colors[i],
                 qPrintable(QStringLiteral("(%1, %2) is %3, expected %4")
                                .arg(points[i].x())
                                .arg(points[i].y())
                                .arg(picture.pixelColor(points[i]).name(), colors[i].name())));
}

void TestToneForm::settingsRoundTrip()
{
    const QString path = folder.filePath(QStringLiteral("round.tns"));
    control<QPushButton>("MthBtn")->click();  // Chaldean
    control<QCheckBox>("SpaceBx")->setChecked(false);
    field("DataBx")->setText(QStringLiteral("Ann Lee"));
    field("NumbBx")->setText(QStringLiteral("15P 3"));  // edited by hand
    // The slots get 1000 to 1009, distinct values, so a line loaded into the wrong slot would
    // show.
    for (int i = 0; i < 10; ++i)
        slotField(i)->setNumber(1000 + i);
    field("NTime")->setText(QLocale().toString(1.25, 'f', 3));
    const char* sliders[] = {"TrackBar1", "TrackBar7", "TrackBar2", "TrackBar3", "TrackBar4"};
    // The sliders go to 10, 20, 30, 40 and 50, distinct values, so their lines cannot be mistaken
    // for one another.
    for (int i = 0; i < 5; ++i)
        control<QSlider>(sliders[i])->setValue(10 * (i + 1));
    control<QAbstractButton>("WaveItem2")->click();
    control<QSlider>("TrackBar25")->setValue(6);
    control<QCheckBox>("LoopBx")->setChecked(false);

    // The queued path is what the save dialog hands back.
    services.fileAnswers << path;
    control<QPushButton>("SaveBtn")->click();
    QCOMPARE(services.fileRequests.size(), 1);
    const UiServices::FileRequest& asked = services.fileRequests.front();
    QCOMPARE(asked.title, QStringLiteral("Save Tone Settings"));
    // The save dialog opens in ToneData under the data folder. After saving, the settings folder
    // follows the folder the file went to.
    QCOMPARE(asked.folder, form->DataFolder() + QStringLiteral("/ToneData"));
    QCOMPARE(asked.proposedName, QStringLiteral("Ann Lee"));
    QCOMPARE(asked.filter, QStringLiteral("Tone Settings  [*.tns]|*.tns"));
    QCOMPARE(asked.defaultSuffix, QStringLiteral("tns"));
    QCOMPARE(form->SettingsFolder(), folder.path());

    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // 24 CRLF breaks mean 24 lines, each ended by CRLF. They start with 1, the data text, the
    // numerology text as edited, 1, and slot 0's 1000.
    QCOMPARE(bytes.count("\r\n"), 24);
    QVERIFY(bytes.startsWith("1\r\nAnn Lee\r\n15P 3\r\n1\r\n1000\r\n"));

    // A second window reads the file back, so nothing it shows can come from the first window's
    // state.
    TToneFrm loaded;
    services.fileAnswers << path.chopped(4);  // the extension is added to a name without one
    loaded.findChild<QPushButton*>(QStringLiteral("LoadBtn"))->click();
    const auto text = [&](const char* name) {
        return loaded.findChild<QLineEdit*>(QLatin1String(name))->text();
    };
    QCOMPARE(text("DataBx"), QStringLiteral("Ann Lee"));
    QCOMPARE(text("NumbBx"), QStringLiteral("15P 3"));
    QCOMPARE(loaded.ConsoleMethod(), 1);
    QCOMPARE(loaded.findChild<QPushButton*>(QStringLiteral("MthBtn"))->text(),
             QStringLiteral("Chaldean"));
    for (int i = 0; i < 10; ++i)
        QCOMPARE(loaded.findChild<NumericEdit*>(QStringLiteral("Tbx%1").arg(i))->wholeValue(),
                 1000 + i);
    QCOMPARE(text("NTime"), QLocale().toString(1.25, 'f', 3));
    for (int i = 0; i < 5; ++i)
        QCOMPARE(loaded.findChild<QSlider*>(QLatin1String(sliders[i]))->value(), 10 * (i + 1));
    // Button 2 is the choice WaveItem2 made, and it sets every generator to tgTriangle.
    QCOMPARE(loaded.findChild<QButtonGroup*>(QStringLiteral("WaveItems"))->checkedId(), 2);
    QCOMPARE(text("OctaveBx"), QStringLiteral("6"));
    QCOMPARE(loaded.findChild<QSlider*>(QStringLiteral("TrackBar25"))->value(), 6);
    QVERIFY(!loaded.findChild<QCheckBox*>(QStringLiteral("LoopBx"))->isChecked());
    QVERIFY(!loaded.findChild<QCheckBox*>(QStringLiteral("SpaceBx"))->isChecked());
    // Loading flags every slot and gives each generator the 1.25 s duration as 1250 ms.
    for (int i = 0; i < 10; ++i) {
        QVERIFY(loaded.ToneFlags()[i]);
        const auto* g = loaded.findChild<TToneGen*>(QStringLiteral("Tg%1").arg(i));
        QCOMPARE(g->Duration(), 1250);
        QCOMPARE(g->Waveform(), tgTriangle);
    }
}

void TestToneForm::settingsSavedAfterStartup()
{
    // The proposed name is the start-up data text, unchanged.
    const QString path = folder.filePath(QStringLiteral("Enter Date Here.tns"));
    services.fileAnswers << path;
    control<QPushButton>("SaveBtn")->click();
    QCOMPARE(services.fileRequests.front().proposedName, QStringLiteral("Enter Date Here"));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QStringList lines = tonesettings::readLines(saved.readAll());
    QCOMPARE(lines.first(), QStringLiteral("1"));
    QCOMPARE(lines.mid(15), (QStringList{"90", "70", "80", "50", "90", "-1", "4", "1", "1"}));
}

void TestToneForm::settingsFileFailures_data()
{
    QTest::addColumn<int>("lines");         // lines kept of a full file
    QTest::addColumn<QString>("duration");  // line 15 when kept
    QTest::addColumn<QString>("message");

    QTest::newRow("empty file") << 0 << ""
                                << "Cannot load short.tns: line 15: '' is not a valid floating "
                                   "point value";
    QTest::newRow("fourteen lines") << 14 << ""
                                    << "Cannot load short.tns: line 15: '' is not a valid "
                                       "floating point value";
    QTest::newRow("bad duration") << 24 << "abc"
                                  << "Cannot load short.tns: line 15: 'abc' is not a valid "
                                     "floating point value";
    QTest::newRow("twenty lines") << 20 << "2.000"
                                  << "";
}

// A file that does not read whole changes nothing; one that does applies every line.
void TestToneForm::settingsFileFailures()
{
    QFETCH(int, lines);
    QFETCH(QString, duration);
    QFETCH(QString, message);

    // The file differs from the start-up state in its data, numerology and frequencies, so a
    // partial load would show.
    ConsoleSettings settings = ConsoleSettings::builtInDefaults();
    settings.dataText = QStringLiteral("ZZ");
    settings.numerologyText = QStringLiteral("12");
    for (int i = 0; i < 10; ++i)
        settings.frequencies[std::size_t(i)] = 500 + i;
    QStringList file = tonesettings::linesOf(settings);
    file[14] = duration;
    // Only the first lines entries are written: 0, 14, 24 or 20.
    const QString path = writeFile(QStringLiteral("short.tns"), file.mid(0, lines));
    const QStringList shownBefore{field("DataBx")->text(), field("NumbBx")->text(),
                                  field("NTime")->text(), slotField(5)->text(),
                                  slotField(9)->text()};
    form->loadSettingsFile(path);

    if (!message.isEmpty()) {
        QCOMPARE(services.messages.size(), 1);
        QCOMPARE(services.messages.front().text, message);
        QCOMPARE((QStringList{field("DataBx")->text(), field("NumbBx")->text(),
                              field("NTime")->text(), slotField(5)->text(), slotField(9)->text()}),
                 shownBefore);
        return;
    }
    QVERIFY(services.messages.isEmpty());
    // Missing whole-number lines count as 0: no wave chosen becomes sine, options unchecked.
    QCOMPARE(control<QButtonGroup>("WaveItems")->checkedId(), 0);
    QCOMPARE(field("OctaveBx")->text(), QStringLiteral("0"));
    QVERIFY(!control<QCheckBox>("LoopBx")->isChecked());
    QVERIFY(!control<QCheckBox>("SpaceBx")->isChecked());
    QCOMPARE(field("NumbBx")->text(), QStringLiteral("12"));
    QCOMPARE(slotField(9)->wholeValue(), 509);
    QCOMPARE(generator(0)->Duration(), 2000);
}

// Frequency lines that hold no frequency load as they always did, and the user is told which.
void TestToneForm::oddFrequencyLinesLoadAndAreTold()
{
    QStringList file = tonesettings::linesOf(ConsoleSettings::builtInDefaults());
    file[tonesettings::FirstFrequency + 2 - 1] = QStringLiteral("440.7");
    file[tonesettings::FirstFrequency + 4 - 1] = QStringLiteral("-300");
    form->loadSettingsFile(writeFile(QStringLiteral("odd.tns"), file));
    // 440.7 loads as 0 and -300 as -300, and the untouched lines load as written. One warning
    // lists both odd lines.
    QCOMPARE(slotField(2)->wholeValue(), 0);
    QCOMPARE(slotField(4)->wholeValue(), -300);
    QCOMPARE(slotField(5)->wholeValue(), 528);
    QCOMPARE(services.messages.size(), 1);
    QCOMPARE(services.messages.front().kind, UiServices::MessageKind::Warning);
    QCOMPARE(services.messages.front().text,
             QStringLiteral("odd.tns was loaded, but not every frequency in it is a whole number "
                            "of hertz:\nline 7 (digit 2): \"440.7\" read as 0 Hz\nline 9 (digit "
                            "4): \"-300\" read as -300 Hz\nSuch a digit sounds at 20 Hz, the "
                            "lowest frequency played."));
}

void TestToneForm::unreadableSettingsFile_data()
{
    QTest::addColumn<bool>("folder");  // a folder by the file's name; else a file nobody may read
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder") << true << "Is a directory";
    QTest::newRow("not readable") << false << "Permission denied";
}

// Load and the start-up read say why the system refused the file, and change nothing.
void TestToneForm::unreadableSettingsFile()
{
    QFETCH(bool, folder);
    QFETCH(QString, reason);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    const QString path = data.filePath(QStringLiteral("default.tns"));
    if (folder) {
        // A folder named default.tns cannot be opened as a file.
        QVERIFY(QDir(data.path()).mkdir(QStringLiteral("default.tns")));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(tonesettings::fileBytes(tonesettings::linesOf(ConsoleSettings())));
        file.close();
        // With every permission removed, a user who can still open the file skips the row, as the
        // check below finds out.
        QVERIFY(file.setPermissions(QFileDevice::Permissions()));
        if (QFile(path).open(QIODevice::ReadOnly))
            QSKIP("this user may read any file");
    }

    services.fileAnswers << path;
    control<QPushButton>("LoadBtn")->click();
    QCOMPARE(services.messages.size(), 1);
    QCOMPARE(services.messages.front().text,
             QStringLiteral("Cannot open file %1. %2").arg(path, reason));
    // The data field keeps its start-up text, so nothing from the file was applied.
    QCOMPARE(field("DataBx")->text(), QStringLiteral("Enter Date Here"));

    const QString previous = QDir::currentPath();
    // With this folder current, the new window reads default.tns from it while it is being built.
    QVERIFY(QDir::setCurrent(data.path()));
    TToneFrm started;
    QDir::setCurrent(previous);
    // No message appears while the window is built. The failure is reported only once the window
    // is shown, with the window as its parent.
    QCOMPARE(services.messages.size(), 1);
    started.show();
    QTRY_COMPARE(services.messages.size(), 2);
    QCOMPARE(services.messages.back().parent, &started);
    QCOMPARE(
        services.messages.back().text,
        QStringLiteral("Cannot open file %1/default.tns. %2").arg(started.DataFolder(), reason));
}

void TestToneForm::octaveLineGoesThroughTheField_data()
{
    QTest::addColumn<int>("before");  // the octave slider's position before the load
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("octave");

    // The octave line goes through the one-digit field and then the slider, which holds 0 to 9: 12
    // ends at 9 and -3 at 0.
    QTest::newRow("one digit") << 4 << "6" << 6;
    QTest::newRow("two digits: the slider's end") << 4 << "12" << 9;
    // The field still ends at 9 when the slider is already at its end and does not move.
    QTest::newRow("two digits, slider already at its end") << 9 << "12" << 9;
    QTest::newRow("below the slider") << 4 << "-3" << 0;
}

void TestToneForm::octaveLineGoesThroughTheField()
{
    QFETCH(int, before);
    QFETCH(QString, line);
    QFETCH(int, octave);
    control<QSlider>("TrackBar25")->setValue(before);
    QStringList lines = tonesettings::linesOf(ConsoleSettings::builtInDefaults());
    lines[tonesettings::Octave - 1] = line;
    form->loadSettingsFile(writeFile(QStringLiteral("octave.tns"), lines));
    QVERIFY(services.messages.isEmpty());
    QCOMPARE(control<QSlider>("TrackBar25")->value(), octave);
    QCOMPARE(field("OctaveBx")->text(), QString::number(octave));
    QCOMPARE(field("OctaveBx")->maxLength(), 1);  // typing still takes one digit
}

void TestToneForm::saveProposesAFileName_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("proposed");

    QTest::newRow("as typed") << "Enter Date Here"
                              << "Enter Date Here";
    // Slashes cannot be part of a file name, so they become dashes.
    QTest::newRow("a date's slashes") << "Born 12/25/1990"
                                      << "Born 12-25-1990";
    // Blanks and control characters at the ends are dropped, and each tab inside becomes a dash.
    QTest::newRow("blanks and control characters") << " \tAnn\tLee\x01 "
                                                   << "Ann-Lee";
}

// The name proposed is one the file can have: saved under it, the file is there.
void TestToneForm::saveProposesAFileName()
{
    QFETCH(QString, data);
    QFETCH(QString, proposed);
    field("DataBx")->setText(data);
    // The queued answer is the proposed name itself; saving adds .tns to it.
    services.fileAnswers << folder.filePath(proposed);
    control<QPushButton>("SaveBtn")->click();
    QCOMPARE(services.fileRequests.front().proposedName, proposed);
    QVERIFY2(services.messages.isEmpty(), qPrintable(services.messages.value(0).text));
    QVERIFY(QFileInfo(folder.filePath(proposed + QStringLiteral(".tns"))).isFile());
}

// A file whose space option differs: loaded, its numerology text stays; at start-up the
// numerology field is rewritten from the data text.
void TestToneForm::defaultSettingsAtStartup()
{
    ConsoleSettings settings = ConsoleSettings::builtInDefaults();
    settings.dataText = QStringLiteral("A B");
    settings.numerologyText = QStringLiteral("9 9");
    settings.spaceAsZero = false;
    settings.durationSeconds = 0.75;
    // Written as default.tns in the shared folder, the name the start-up read looks for.
    const QString path = writeFile(QStringLiteral("default.tns"), tonesettings::linesOf(settings));

    form->loadSettingsFile(path);
    // Load keeps the file's numerology text as written, though it does not match the data text.
    QCOMPARE(field("NumbBx")->text(), QStringLiteral("9 9"));

    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    // Built with the folder current, the window reads default.tns and rewrites NumbBx from A B
    // with the blank kept, giving 1 2.
    TToneFrm started;
    QDir::setCurrent(previous);
    QCOMPARE(started.findChild<QLineEdit*>(QStringLiteral("DataBx"))->text(),
             QStringLiteral("A B"));
    QCOMPARE(started.findChild<QLineEdit*>(QStringLiteral("NumbBx"))->text(),
             QStringLiteral("1 2"));
    // 0.75 s reaches the generators as 750 ms.
    QCOMPARE(started.findChild<TToneGen*>(QStringLiteral("Tg4"))->Duration(), 750);
}

void TestToneForm::exportedSoundIsTheRenderedPass_data()
{
    QTest::addColumn<bool>("edited");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QStringList>("cliInput");  // what the command line is given to play

    QTest::newRow("a name typed at start-up")
        << false << "Mary Lee"
        << "Mary Lee" << QStringList{QStringLiteral("Mary Lee")};
    // The edited row hands the command line the hand-edited digits through --digits, because its
    // data text would convert to other digits. The first row lets the command line convert the
    // data text itself.
    QTest::newRow("every setting changed, digits edited")
        << true << " Ann/Lee "
        << "Ann-Lee" << QStringList{QStringLiteral("--digits"), QStringLiteral("15P 3p90")};
}

// The file holds one pass of the numerology field, byte for byte what the command line renders
// from the settings "Save" writes for the same state.
void TestToneForm::exportedSoundIsTheRenderedPass()
{
    QFETCH(bool, edited);
    QFETCH(QString, data);
    QFETCH(QString, proposed);
    QFETCH(QStringList, cliInput);
    field("DataBx")->setText(data);
    if (edited) {
        control<QPushButton>("MthBtn")->click();  // Chaldean
        control<QCheckBox>("SpaceBx")->setChecked(false);
        field("NumbBx")->setText(QStringLiteral("15P 3p90"));
        for (int i = 0; i < 10; ++i)
            slotField(i)->setNumber(300 + 50 * i);
        setDuration("0.125");
        const char* sliders[] = {"TrackBar1", "TrackBar7", "TrackBar2", "TrackBar3", "TrackBar4"};
        for (int i = 0; i < 5; ++i)
            control<QSlider>(sliders[i])->setValue(15 * (i + 1));
        control<QAbstractButton>("WaveItem3")->click();
        control<QSlider>("TrackBar25")->setValue(7);
    }
    // Saving first moves the settings folder, where the export dialog then opens, and writes the
    // settings that the renderer and the command line read.
    const QString settings = folder.filePath(QStringLiteral("state.tns"));
    services.fileAnswers << settings;
    control<QPushButton>("SaveBtn")->click();
    const QString sound = folder.filePath(QStringLiteral("state"));  // ".wav" is added
    services.fileAnswers << sound;
    exportSound();
    QVERIFY2(services.messages.isEmpty(), qPrintable(services.messages.value(0).text));

    QCOMPARE(services.fileRequests.size(), 2);
    const UiServices::FileRequest& asked = services.fileRequests.back();
    QCOMPARE(asked.title, QStringLiteral("Export Sound"));
    QCOMPARE(asked.folder, folder.path());  // where the settings went
    QCOMPARE(asked.proposedName, proposed);
    // The filter splits into six entries; WAVE is first and preselected.
    QCOMPARE(UiServices::dialogFilters(asked.filter),
             (QStringList{"Wave Sound (*.wav)", "FLAC (*.flac)", "Ogg Vorbis (*.ogg)",
                          "Opus (*.opus)", "MP3 (*.mp3)", "MIDI (*.mid)"}));
    QCOMPARE(asked.selectedEntry, 0);
    QCOMPARE(asked.defaultSuffix, QStringLiteral("wav"));
    QCOMPARE(form->SettingsFolder(), folder.path());

    QFile exportedFile(sound + QStringLiteral(".wav"));
    QVERIFY(exportedFile.open(QIODevice::ReadOnly));
    const QByteArray exported = exportedFile.readAll();
    QVERIFY(exported.startsWith("RIFF"));

    QFile savedFile(settings);
    QVERIFY(savedFile.open(QIODevice::ReadOnly));
    QString error;
    const std::optional<ConsoleSettings> saved =
        tonesettings::settingsOf(tonesettings::readLines(savedFile.readAll()), &error);
    QVERIFY2(saved, qPrintable(error));
    // The numerology field rendered from the saved settings must equal the exported bytes exactly.
    const std::optional<QByteArray> rendered = renderPass(field("NumbBx")->text(), *saved, &error);
    QVERIFY2(rendered, qPrintable(error));
    QVERIFY2(exported == *rendered, qPrintable(QStringLiteral("%1 bytes exported, %2 rendered")
                                                   .arg(exported.size())
                                                   .arg(rendered->size())));

    const QString byCli = folder.filePath(QStringLiteral("cli.wav"));
    QProcess cli;
    // SONARITH_CLI is the command-line program's path, defined by the build. Its output must match
    // the export byte for byte.
    cli.start(QStringLiteral(SONARITH_CLI),
              QStringList{QStringLiteral("render"), QStringLiteral("--settings"), settings,
                          QStringLiteral("-o"), byCli} +
                  cliInput);
    // Waits up to a minute; a program that does not finish in that time fails here.
    QVERIFY(cli.waitForFinished(60000));
    QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
    QFile cliFile(byCli);
    QVERIFY(cliFile.open(QIODevice::ReadOnly));
    QVERIFY2(exported == cliFile.readAll(), "the command line renders another sound");
}

// A file with no wave form chosen leaves the slots sounding the one before; Export writes that
// one too.
void TestToneForm::exportSoundsAsPlayAfterAFileWithoutAWaveForm()
{
    ConsoleSettings settings = ConsoleSettings::builtInDefaults();
    settings.numerologyText = QStringLiteral("4197");
    settings.durationSeconds = 0.05;
    // waveItem 3 sets the generators to sawtooth, as the check below confirms.
    settings.waveItem = 3;
    form->loadSettingsFile(writeFile(QStringLiteral("saw.tns"), tonesettings::linesOf(settings)));
    // The second file chooses no wave form, so the generators keep the sawtooth from the first
    // file.
    settings.waveItem = -1;
    form->loadSettingsFile(writeFile(QStringLiteral("none.tns"), tonesettings::linesOf(settings)));
    QVERIFY2(services.messages.isEmpty(), qPrintable(services.messages.value(0).text));
    QCOMPARE(generator(4)->Waveform(), tgSawtooth);

    const QString sound = folder.filePath(QStringLiteral("none.wav"));
    services.fileAnswers << sound;
    exportSound();
    QVERIFY2(services.messages.isEmpty(), qPrintable(services.messages.value(0).text));
    QFile exported(sound);
    QVERIFY(exported.open(QIODevice::ReadOnly));
    // The expected sound is rendered with waveItem 3, the wave form the generators still use.
    settings.waveItem = 3;
    QString error;
    QVERIFY(exported.readAll() == renderPass(QStringLiteral("4197"), settings, &error));
}

// The entry chosen in the dialog gives a name without the extension of a sound its format and
// extension; an extension wins over the entry; the next export offers the format written last. A
// MIDI file tells of a frequency it could not hold.
void TestToneForm::exportOffersTheFormatChosenLast()
{
    field("NumbBx")->setText(QStringLiteral("4197"));
    // Slot 9 is set to 19000 Hz so the MIDI export meets a frequency it must report.
    slotField(9)->setNumber(19000);
    services.fileAnswers << folder.filePath(QStringLiteral("Dr. Smith"));
    // Entry 4 is MP3, so the name without an extension gets .mp3.
    services.entryAnswers << 4;  // "MP3 (*.mp3)"
    exportSound();
    QVERIFY2(services.messages.isEmpty(), qPrintable(services.messages.value(0).text));
    QString error;
    const std::optional<soundcheck::Decoded> mp3 =
        soundcheck::decode(folder.filePath(QStringLiteral("Dr. Smith.mp3")), &error);
    QVERIFY2(mp3, qPrintable(error));
    // The MP3 decodes at 48000 samples per second.
    QCOMPARE(mp3->rate, 48000);

    // This name ends in .mid, which wins over the MP3 entry still offered.
    services.fileAnswers << folder.filePath(QStringLiteral("tune.mid"));
    exportSound();
    // The second dialog offers MP3, the format written before.
    QCOMPARE(services.fileRequests.back().selectedEntry, 4);
    QCOMPARE(services.fileRequests.back().defaultSuffix, QStringLiteral("mp3"));
    QFile midi(folder.filePath(QStringLiteral("tune.mid")));
    QVERIFY(midi.open(QIODevice::ReadOnly));
    QVERIFY(midi.read(4) == "MThd");
    QCOMPARE(services.messages.size(), 1);
    QCOMPARE(services.messages[0].kind, UiServices::MessageKind::Warning);
    QCOMPARE(services.messages[0].text,
             folder.filePath(QStringLiteral("tune.mid")) +
                 QStringLiteral(" was written, but digit 9's frequency of 19000 Hz is out of "
                                "MIDI's reach; its notes sound at 14080 Hz."));

    // An empty answer cancels. The dialog after it offers MIDI, the format written last.
    services.fileAnswers << QString();
    exportSound();
    QCOMPARE(services.fileRequests.back().selectedEntry, 5);
    QCOMPARE(services.fileRequests.back().defaultSuffix, QStringLiteral("mid"));
}

// With no digit and no pause in Tone Entry, Export Sound says there is nothing to export and asks
// for no file.
void TestToneForm::exportOfNothingSaysSo()
{
    // A blank alone holds no digit and no pause.
    field("NumbBx")->setText(QStringLiteral(" "));
    exportSound();
    QVERIFY(services.fileRequests.isEmpty());
    QCOMPARE(services.messages.size(), 1);
    QCOMPARE(services.messages.front().text,
             QStringLiteral("There is nothing to export: Tone Entry holds no digit and no pause."));
}

// Closing the window while an export is written keeps the window (its progress shown) until the
// export has ended; then the window closes, the file whole.
void TestToneForm::closingDuringAnExportWaitsForIt()
{
    showActive();
    // Four tones of 30 s each make the export long enough to still be running when close is
    // called.
    field("NumbBx")->setText(QStringLiteral("1111"));
    setDuration("30.000");
    // A local folder that hides the member one.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("long.flac"));
    services.fileAnswers << path;
    control<QPushButton>("ExportBtn")->click();
    QVERIFY(form->Exporting());
    // close returns false while the export runs, and the window stays visible.
    QVERIFY(!form->close());
    QVERIFY(form->isVisible());
    // Once the export ends, the window closes itself; up to 60 s is allowed for that.
    QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), 60000);
    QVERIFY(!form->Exporting());
    QVERIFY(services.messages.isEmpty());
    QVERIFY(QFileInfo(path).size() > 0);
}

void TestToneForm::exportFailuresLeaveFilesAlone_data()
{
    QTest::addColumn<QString>("chosen");  // in the test's folder; empty: the dialog is cancelled
    QTest::addColumn<QString>("reason");  // empty: no message

    QTest::newRow("cancelled") << ""
                               << "";
    // The data is set below to a length that no WAVE file can hold.
    QTest::newRow("too long for a WAVE file")
        << "old.wav"
        << "The sound would be longer than a WAVE file can hold";
    // taken.wav is a folder, created below.
    QTest::newRow("a folder by that name") << "taken.wav"
                                           << "It is a folder";
    QTest::newRow("a folder nobody may write in") << "locked/old.wav"
                                                  << "Permission denied";
}

// An export that is cancelled or fails writes nothing, and a file it would have replaced keeps
// its content.
void TestToneForm::exportFailuresLeaveFilesAlone()
{
    QFETCH(QString, chosen);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QDir here(folder.path());
    // A folder named taken.wav and a folder named locked give the last two rows their targets. The
    // two old.wav files hold known text, to prove they are never replaced.
    QVERIFY(here.mkdir(QStringLiteral("taken.wav")));
    QVERIFY(here.mkdir(QStringLiteral("locked")));
    const QStringList earlierFiles{QStringLiteral("old.wav"), QStringLiteral("locked/old.wav")};
    for (const QString& name : earlierFiles) {
        QFile earlier(folder.filePath(name));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("the earlier sound");
    }
    // Lists each earlier file with its content, plus every entry under the folder with hidden ones
    // included, sorted so the listing order does not matter. A leftover temporary file shows as a
    // new entry.
    const auto contents = [&] {
        QStringList listing;
        for (const QString& name : earlierFiles) {
            QFile file(folder.filePath(name));
            listing << name + u'=' +
                           QString::fromLatin1(file.open(QIODevice::ReadOnly) ? file.readAll()
                                                                              : "unreadable");
        }
        QDirIterator all(folder.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                         QDirIterator::Subdirectories);
        while (all.hasNext())
            listing << all.next();
        listing.sort();
        return listing;
    };
    const QStringList before = contents();

    QFile locked(folder.filePath(QStringLiteral("locked")));
    if (chosen.startsWith(u"locked/")) {
        // The owner may only read and enter, so no file can be created in locked.
        QVERIFY(locked.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // A probe write tells whether this user can write anyway. If so, write permission is
        // restored before skipping, so the temporary folder can still be removed.
        QFile probe(folder.filePath(QStringLiteral("locked/probe")));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QVERIFY(locked.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner));
            QSKIP("this user may write in any folder");
        }
    }
    field("NumbBx")->setText(QStringLiteral("4197"));
    // 1700 tones of 30 s make 51,000 s of sound.
    if (reason.startsWith(u"The sound")) {
        // 1,700 tones of 30 seconds: more than 4 GiB of samples.
        field("NumbBx")->setText(QString(1700, u'1'));
        setDuration("30.000");
    }
    // The cancelled row queues no answer.
    if (!chosen.isEmpty())
        services.fileAnswers << folder.filePath(chosen);
    exportSound();
    // Write permission comes back before any check can fail, so the temporary folder can be
    // deleted.
    QVERIFY(locked.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner));

    // Every row asks for exactly one file.
    QCOMPARE(services.fileRequests.size(), 1);
    if (reason.isEmpty()) {
        QVERIFY(services.messages.isEmpty());
    } else {
        QCOMPARE(services.messages.size(), 1);
        QCOMPARE(services.messages.front().text,
                 QStringLiteral("Cannot create file %1. %2").arg(folder.filePath(chosen), reason));
        QCOMPARE(services.messages.front().kind, UiServices::MessageKind::Error);
    }
    // Nothing was added, removed or changed.
    QCOMPARE(contents(), before);
}

QTEST_MAIN(TestToneForm)
#include "tst_toneform.moc"
