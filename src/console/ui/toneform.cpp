/*
 * Builds and runs the tone console window. The constructor builds the designer form, gathers the
 * per-slot controls into arrays, connects their handlers and then runs FormCreate. FormCreate
 * loads default.tns or the built-in settings and pushes duration and envelope shares into the ten
 * generators. The catalogue browser opens on the first show. Problems met during startup collect
 * in startupProblems_ and are shown in one message once the window is active. Handlers that change
 * how the sound is made call StopBtnClick first, and closing the window stops timers, the pass and
 * queued sound, or waits for a running export.
 */
#include "console/ui/toneform.h"

#include "console/exportpass.h"
#include "console/sequence.h"
#include "console/slotsound.h"
#include "console/soundpass.h"
#include "console/tonesettings.h"
#include "console/ui/envelopedrawing.h"
#include "console/ui/tonebrowser.h"
#include "controls/backgroundwork.h"
#include "controls/numericedit.h"
#include "controls/shownvalue.h"
#include "controls/uiservices.h"
#include "controls/windowsetup.h"
#include "fileio/files.h"
#include "numerology/letters.h"
#include "numerology/ui/calcform.h"
#include "shell/helpaddress.h"
#include "shell/ui/helpviewer.h"
#include "shell/ui/hookhelpsystem.h"
#include "tonegen/notes.h"
#include "tonegen/soundoutput.h"
#include "tonegen/tonegen.h"
#include "ui_toneform.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <optional>
#include <utility>

namespace {

// Both timers tick every half second once started.
constexpr int kTimerIntervalMs = 500;

QString inFolder(const QString& folder, const QString& name)
{
    // Avoids a doubled slash: "/data/" and "/data" both give "/data/name".
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

}  // namespace

TToneFrm::TToneFrm(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TToneFrm>())
{
    ui->setupUi(this);
    // Controls must exist before handlers are connected to them, and the handlers are in place
    // before FormCreate sets the controls' values.
    setUpControls();
    connectHandlers();
    FormCreate();
    // Key preview: every key meant for a control of this window is seen here first.
    qApp->installEventFilter(this);
}

// The help windows close with the main window.
TToneFrm::~TToneFrm()
{
    // helpViewer_ is always made by FormCreate in the constructor, so it is set here.
    helpHook_.reset();
    helpViewer_->CloseAll();
}

void TToneFrm::setUpControls()
{
    setFixedWindow(this, kMinimizableButtons);

    QFont formFont(QStringLiteral("Arial"));
    formFont.setPixelSize(12);
    setFont(formFont);
    // Both fields share a fixed-pitch font so that each digit stands under its character.
    QFont fixed(QStringLiteral("Courier New"));
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setPixelSize(13);
    ui->DataBx->setFont(fixed);
    ui->NumbBx->setFont(fixed);
    QFont panelFont = formFont;
    panelFont.setPixelSize(11);
    for (QLabel* panel : {ui->Panel1, ui->Panel5, ui->Panel2, ui->Panel3, ui->Panel4})
        panel->setFont(panelFont);

    // Made before FormCreate, which closes the browser and gives it its file name.
    browser_ = std::make_unique<ToneBrowser>(
        ToneBrowser::Controls{ui->DBGrid1,
                              ui->NavFirst,
                              ui->NavPrior,
                              ui->NavNext,
                              ui->NavLast,
                              {ui->DBGrid1, ui->DBNavigator1, ui->ToneDB}});

    // Both timers are children of the window, so they go with it.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    for (QTimer* timer : {Timer1, Timer2})
        timer->setInterval(kTimerIntervalMs);

    slotFields_ = {ui->Tbx0, ui->Tbx1, ui->Tbx2, ui->Tbx3, ui->Tbx4,
                   ui->Tbx5, ui->Tbx6, ui->Tbx7, ui->Tbx8, ui->Tbx9};
    slotButtons_ = {ui->BitBtn0, ui->BitBtn1, ui->BitBtn2, ui->BitBtn3, ui->BitBtn4,
                    ui->BitBtn5, ui->BitBtn6, ui->BitBtn7, ui->BitBtn8, ui->BitBtn9};
    // The sliders and their panels are paired by index, in the order the envelope values use:
    // TrackBar1, TrackBar7, TrackBar2, TrackBar3, TrackBar4.
    sliders_ = {ui->TrackBar1, ui->TrackBar7, ui->TrackBar2, ui->TrackBar3, ui->TrackBar4};
    const std::array<QLabel*, ConsoleSettings::SliderCount> panels{
        ui->Panel1, ui->Panel5, ui->Panel2, ui->Panel3, ui->Panel4};
    for (std::size_t i = 0; i < sliders_.size(); ++i)
        speakShownValue(sliders_[i], panels[i]);
    noteButtons_ = {ui->ToolButton1, ui->ToolButton2,  ui->ToolButton3,  ui->ToolButton4,
                    ui->ToolButton5, ui->ToolButton6,  ui->ToolButton7,  ui->ToolButton8,
                    ui->ToolButton9, ui->ToolButton10, ui->ToolButton11, ui->ToolButton12};
    for (int i = 0; i < kSlotCount; ++i) {
        generators_[i] = new TToneGen(this);
        generators_[i]->setObjectName(QStringLiteral("Tg%1").arg(i));
        slotsound::configureSlotGenerator(*generators_[i]);
        slotFields_[i]->setPicture(5, 0, true);
        // Each slot field takes frequencies from 0 to 20000.
        slotFields_[i]->setRange(0, 20000);
    }
    ui->NTime->setPicture(2, 3, false);
    // The duration field takes 0.01 to 30 seconds; the octave field takes 0 to 9.
    ui->NTime->setRange(0.01, 30.0);
    ui->OctaveBx->setPicture(1, 0, false);
    ui->OctaveBx->setRange(0, 9);

    waveItems_ = new QButtonGroup(this);
    waveItems_->setObjectName(QStringLiteral("WaveItems"));
    const QList<QRadioButton*> items{ui->WaveItem0, ui->WaveItem1, ui->WaveItem2, ui->WaveItem3};
    // Button ids equal their index, so checkedId() gives the wave item directly, and -1 when none
    // is checked. This matches the -1..3 range settingsOf allows.
    for (qsizetype i = 0; i < items.size(); ++i)
        waveItems_->addButton(items[i], int(i));

    ui->ClearBtn->setIcon(pictureIcon(ui->ClearBtn, Picture::Clear));
    for (QPushButton* play : slotButtons_)
        play->setIcon(pictureIcon(play, Picture::Play));
    const QStyle* s = style();
    ui->ToneDB->setIcon(s->standardIcon(QStyle::SP_ArrowRight));
    ui->NavFirst->setIcon(s->standardIcon(QStyle::SP_MediaSkipBackward));
    ui->NavPrior->setIcon(s->standardIcon(QStyle::SP_MediaSeekBackward));
    ui->NavNext->setIcon(s->standardIcon(QStyle::SP_MediaSeekForward));
    ui->NavLast->setIcon(s->standardIcon(QStyle::SP_MediaSkipForward));
}

void TToneFrm::connectHandlers()
{
    connectPass();
    connect(ui->DataBx, &QLineEdit::textChanged, this, &TToneFrm::DataBxChange);
    connect(ui->NumbBx, &QLineEdit::textChanged, this, &TToneFrm::describeDigitString);
    connect(ui->MthBtn, &QPushButton::clicked, this, &TToneFrm::MthBtnClick);
    connect(ui->SpaceBx, &QCheckBox::toggled, this, &TToneFrm::SpaceBxClick);
    connect(ui->LoopBx, &QCheckBox::toggled, this, &TToneFrm::LoopBxClick);
    connect(ui->ClearBtn, &QPushButton::clicked, this, &TToneFrm::ClearBtnClick);
    connect(ui->StopBtn, &QPushButton::clicked, this, &TToneFrm::StopBtnClick);
    // BitBtn10 is a second stop button.
    connect(ui->BitBtn10, &QPushButton::clicked, this, &TToneFrm::StopBtnClick);
    connect(ui->PlayBtn, &QPushButton::clicked, this, &TToneFrm::PlayBtnClick);
    connect(ui->PlayAllBtn, &QPushButton::clicked, this, &TToneFrm::PlayAllBtnClick);
    connect(Timer1, &QTimer::timeout, this, &TToneFrm::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &TToneFrm::Timer2Timer);
    for (int i = 0; i < kSlotCount; ++i) {
        // Entering a value in a slot field loads that slot's tone. Any text change only marks the
        // slot's flag and refreshes the shown frequency.
        connect(slotFields_[i], &NumericEdit::entered, this, [this, i] { GetTone(i); });
        connect(slotFields_[i], &QLineEdit::textChanged, this, [this, i] {
            toneFlags_[i] = true;
            showPlayedFrequency(i);
        });
        connect(slotButtons_[i], &QPushButton::clicked, this, [this, i] { BitBtnClick(i); });
    }
    for (QToolButton* note : noteButtons_)
        connect(note, &QToolButton::clicked, this, &TToneFrm::ToolButton1Click);
    connect(ui->TrackBar25, &QSlider::valueChanged, this, &TToneFrm::TrackBar25Change);
    connect(ui->OctaveBx, &QLineEdit::textChanged, this, &TToneFrm::OctaveBxChange);
    for (QSlider* slider : sliders_)
        connect(slider, &QSlider::valueChanged, this, &TToneFrm::TrackBar1Change);
    connect(waveItems_, &QButtonGroup::idClicked, this, &TToneFrm::RadioGroup3Click);
    connect(ui->NTime, &NumericEdit::entered, this, &TToneFrm::NTimeAfterEnter);
    connect(ui->NTime, &NumericEdit::left, this, &TToneFrm::NTimeAfterExit);
    connect(ui->SaveBtn, &QPushButton::clicked, this, &TToneFrm::SaveBtnClick);
    connect(ui->LoadBtn, &QPushButton::clicked, this, &TToneFrm::LoadBtnClick);
    connect(ui->ExportBtn, &QPushButton::clicked, this, &TToneFrm::ExportBtnClick);
    connect(ui->CalcBtn, &QPushButton::clicked, this, &TToneFrm::CalcBtnClick);
    connect(ui->NumCalcBtn, &QPushButton::clicked, this, &TToneFrm::NumCalcBtnClick);
    connect(ui->CloseBtn, &QPushButton::clicked, this, &TToneFrm::CloseBtnClick);
    connect(ui->EditBtn, &QPushButton::clicked, this, &TToneFrm::EditBtnClick);
    connect(ui->DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TToneFrm::DBGrid1TitleClick);
    connect(ui->ToneDB, &QPushButton::clicked, this, &TToneFrm::ToneDBClick);
    connect(ui->HelpBtn, &QPushButton::clicked, this, &TToneFrm::HelpBtnClick);
}

void TToneFrm::FormCreate()
{
    // The browser stays closed until the first show opens it.
    browser_->close();
    setAllToneFlags();
    // Every path is based on the working folder at startup: settings go in its ToneData subfolder,
    // and the help and catalogue files sit beside it.
    dataFolder_ = QDir::currentPath();
    settingsFolder_ = inFolder(dataFolder_, QStringLiteral("ToneData"));
    helpFilePath_ = inFolder(dataFolder_, QLatin1String(shell::kHelpFileName));
    helpViewer_ = std::make_unique<HelpViewer>();
    helpHook_ = std::make_unique<THookHelpSystem>(helpFilePath_, *helpViewer_);
    browser_->setFileName(inFolder(dataFolder_, QLatin1String(catalogue::kFileName)));
    GetTone(currentSlot_);

    // A default file that cannot be used leaves the built-in defaults, and is told over the
    // window once it shows.
    const QString defaults = inFolder(dataFolder_, QStringLiteral("default.tns"));
    QString problem;
    const std::optional<QStringList> lines =
        QFileInfo::exists(defaults) ? readSettingsFile(defaults, &problem) : std::nullopt;
    if (!problem.isEmpty())
        startupProblems_ << problem;
    if (lines) {
        applyLines(*lines);
        // Frequency notes exist only for a file that read whole.
        if (const QString notes = frequencyNotesMessage(defaults, *lines); !notes.isEmpty())
            startupProblems_ << notes;
    } else
        applyDefaults(ConsoleSettings::builtInDefaults());

    // The generators sound as the controls show, whether or not a control moved above.
    for (int i = 0; i < kSlotCount; ++i)
        showPlayedFrequency(i);
    startupText_ = true;
    // Connected only after loading, so the text loading puts in does not clear startupText_; the
    // first later edit does.
    connect(ui->DataBx, &QLineEdit::textChanged, this, [this] { startupText_ = false; });
    setGeneratorDurations();
    // Envelope shares are worked out once from the slider positions and given to every generator.
    const slotsound::Shares shares = slotsound::sharesOf(sliderPositions());
    for (TToneGen* generator : generators_)
        slotsound::applyShares(*generator, shares);
    // Every slot is marked again after loading, whichever fields the load happened to change.
    setAllToneFlags();
    describeDigitString();
    describeWaveInUse();
}

ConsoleSettings TToneFrm::settingsFromControls() const
{
    ConsoleSettings s;
    s.dataText = ui->DataBx->text();
    s.numerologyText = ui->NumbBx->text();
    s.method = consoleMethod_;
    for (int i = 0; i < kSlotCount; ++i)
        s.frequencies[i] = slotFields_[i]->wholeValue();
    // An empty or unreadable duration field counts as 0 seconds.
    s.durationSeconds = ui->NTime->number().value_or(0);
    s.sliders = sliderPositions();
    s.waveItem = waveItems_->checkedId();
    s.octave = ui->OctaveBx->text();
    s.loop = ui->LoopBx->isChecked();
    s.spaceAsZero = ui->SpaceBx->isChecked();
    return s;
}

std::array<int, ConsoleSettings::SliderCount> TToneFrm::sliderPositions() const
{
    std::array<int, ConsoleSettings::SliderCount> positions{};
    for (int i = 0; i < ConsoleSettings::SliderCount; ++i)
        positions[i] = sliders_[i]->value();
    return positions;
}

void TToneFrm::setGeneratorDurations()
{
    // One conversion serves all ten generators. Leaving the duration field calls this again.
    const int ms = slotsound::milliseconds(ui->NTime->number().value_or(0));
    for (TToneGen* generator : generators_)
        generator->SetDuration(ms);
}

void TToneFrm::setAllToneFlags()
{
    toneFlags_.fill(true);
}

void TToneFrm::DataBxChange()
{
    ui->NumbBx->setText(
        numerology::TextToDigits(ui->DataBx->text(), consoleMethod_, ui->SpaceBx->isChecked()));
}

// The data field's description, after its hint, names its digit string, so that a screen
// reader's user hears it from the field being typed into (on coming back to it, or by asking
// where the caret is).
void TToneFrm::describeDigitString()
{
    // What sounds, as a pass reads it: each slot's digit, and "pause".
    QStringList spoken;
    const QString digits = ui->NumbBx->text();
    // Each search resumes after the sound just found; a slot below 0 is a pause.
    for (auto sound = sequence::nextSound(digits, 0); sound;
         sound = sequence::nextSound(digits, sound->index + 1))
        spoken << (sound->slot < 0 ? QStringLiteral("pause") : QString::number(sound->slot));
    const QString hint = ui->DataBx->toolTip();
    // The digit string is appended only when it holds something that sounds.
    ui->DataBx->setAccessibleDescription(
        spoken.isEmpty() ? hint : hint + QStringLiteral(". Digit string: ") + spoken.join(u' '));
}

void TToneFrm::MthBtnClick()
{
    // Toggles the method: Pythagorean becomes Chaldean, and any other method becomes Pythagorean.
    // The digit field is then recomputed.
    StopBtnClick();
    consoleMethod_ =
        consoleMethod_ != numerology::Pythagorean ? numerology::Pythagorean : numerology::Chaldean;
    ui->MthBtn->setText(numerology::MethodName(consoleMethod_));
    DataBxChange();
}

void TToneFrm::SpaceBxClick()
{
    // The space option changes how text turns into digits, so the digit field is recomputed.
    StopBtnClick();
    DataBxChange();
}

void TToneFrm::LoopBxClick()
{
    StopBtnClick();
}

void TToneFrm::ClearBtnClick()
{
    // Clearing fires textChanged, which recomputes the digit field through DataBxChange.
    ui->DataBx->clear();
    ui->DataBx->setFocus();
}

void TToneFrm::NTimeAfterEnter()
{
    // Editing the duration stops a pass. The new value reaches the generators only on leaving the
    // field.
    StopBtnClick();
}

void TToneFrm::NTimeAfterExit()
{
    setGeneratorDurations();
    setAllToneFlags();
}

void TToneFrm::CalcBtnClick()
{
    // Until a calculator form is set, the button does nothing; the numerology button behaves the
    // same way.
    if (calculatorForm_)
        UiServices::instance().execDialog(calculatorForm_);
}

void TToneFrm::CloseBtnClick()
{
    StopBtnClick();
    close();
}

void TToneFrm::NumCalcBtnClick()
{
    if (!numerologyForm_)
        return;
    numerologyForm_->HandOver(consoleMethod_, ui->DataBx->text());
    UiServices::instance().execDialog(numerologyForm_);
}

void TToneFrm::HelpBtnClick()
{
    OpenHelpTopic(QString());
}

void TToneFrm::OpenHelpTopic(const QString& topic)
{
    // The topic is appended as it is, so an empty topic opens the help file itself.
    helpViewer_->DisplayTopic(helpFilePath_ + topic);
}

void TToneFrm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Centring, activation and the startup work happen on the first show only.
    if (!shownOnce_) {
        shownOnce_ = true;
        centreOnScreen(this);
        // Typing goes to the data field from the start, also where no window manager hands
        // the new window the keyboard.
        activateWindow();
        FormShow();
    }
}

void TToneFrm::FormShow()
{
    QString problem;
    // A catalogue already given up returns false with an empty problem, so it is reported only
    // once.
    if (!browser_->open(&problem) && !problem.isEmpty())
        startupProblems_ << problem;
    // The window is not on the screen yet: the message waits until it is and has the keyboard
    // (changeEvent), or a second where a window manager does not hand it the keyboard.
    if (!startupProblems_.isEmpty())
        QTimer::singleShot(1000, this, &TToneFrm::tellStartupProblems);
}

void TToneFrm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Every activation while problems remain queues the message. tellStartupProblems empties the
    // list, so whichever of this path or the one-second timer comes second finds nothing to show.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
        !startupProblems_.isEmpty())
        QTimer::singleShot(0, this, &TToneFrm::tellStartupProblems);
}

void TToneFrm::tellStartupProblems()
{
    // Taken before the message's own loop runs, which may call this again.
    const QStringList problems = std::exchange(startupProblems_, {});
    // Both the timer and an activation can call this, so an empty list is normal.
    if (!problems.isEmpty())
        UiServices::instance().showMessage(this, problems.join(QStringLiteral("\n\n")),
                                           UiServices::MessageKind::Error);
}

// A pass still running ends after its tone in progress, so that a closed window plays on
// no longer than that.
void TToneFrm::closeEvent(QCloseEvent* event)
{
    // An export being written is shown with its Cancel; the window closes once it has ended.
    if (Exporting()) {
        // The close is refused for now, and closeAfterExport_ records that it was asked for.
        closeAfterExport_ = true;
        exportJob_->showNow();
        event->ignore();
        return;
    }
    browser_->close();
    // stopRequest_ is raised before the timers and the pass stop.
    stopRequest_ = true;
    Timer1->stop();
    Timer2->stop();
    // A running pass ends with the tone heard: the one queued after it is not heard.
    pass_->stop();
    // Drops whatever the output still has queued.
    SoundOutput::instance().dropQueued();
    // The console is hidden first, so the donation dialog shows without it.
    hide();
    // One close in four asks for a donation before the program ends.
    if (donateForm_ && UiServices::instance().randomDraw(4) == 3)
        UiServices::instance().execDialog(donateForm_);
    QWidget::closeEvent(event);
}

void TToneFrm::paintEvent(QPaintEvent*)
{
    FormPaint();
}

void TToneFrm::FormPaint()
{
    QPainter painter(this);
    // The envelope is drawn inside Bevel1's rectangle from the current slider positions.
    paintEnvelope(painter, ui->Bevel1->geometry(), sliderPositions());
}
