// The console's tone-settings files: the defaults and the lines of a file applied through the
// controls, Save and Load.
#include "console/tonesettings.h"
#include "console/ui/consolefiles.h"
#include "console/ui/toneform.h"
#include "controls/numericedit.h"
#include "controls/uiservices.h"
#include "fileio/files.h"
#include "numerology/letters.h"
#include "ui_toneform.h"

#include <QDir>
#include <QFileInfo>
#include <QSlider>
#include <algorithm>

using consolefiles::cannotCreate;
using consolefiles::fileNameOf;

namespace {

UiServices::FileRequest settingsRequest(const QString& title, const QString& folder)
{
    UiServices::FileRequest request;
    request.title = title;
    request.folder = folder;
    request.filter = QStringLiteral("Tone Settings  [*.tns]|*.tns");
    request.defaultSuffix = QStringLiteral("tns");
    return request;
}

// The message for a settings file that cannot be read, with the system's reason.
QString cannotOpen(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot open file %1. %2").arg(QDir::toNativeSeparators(path), reason);
}

// The default extension goes on a chosen name that has none.
QString withSuffix(const QString& path, const QString& suffix)
{
    return QFileInfo(path).suffix().isEmpty() ? path + u'.' + suffix : path;
}

QString withSettingsSuffix(const QString& path)
{
    return withSuffix(path, QStringLiteral("tns"));
}

}  // namespace

QString TToneFrm::frequencyNotesMessage(const QString& path, const QStringList& lines)
{
    const QStringList notes = tonesettings::frequencyNotes(lines);
    if (notes.isEmpty())
        return {};
    return QStringLiteral("%1 was loaded, but not every frequency in it is a whole number of "
                          "hertz:\n%2\nSuch a digit sounds at 20 Hz, the lowest frequency played.")
        .arg(QFileInfo(path).fileName(), notes.join(u'\n'));
}

// Values go in through the controls, so each control's change reaction runs when the value
// differs from what it shows.
void TToneFrm::applyDefaults(const ConsoleSettings& settings)
{
    consoleMethod_ = settings.method;
    ui->MthBtn->setText(numerology::MethodName(consoleMethod_));
    ui->DataBx->setText(settings.dataText);
    ui->NumbBx->setText(settings.numerologyText);
    for (int i = 0; i < kSlotCount; ++i)
        slotFields_[i]->setNumber(settings.frequencies[i]);
    ui->OctaveBx->setText(settings.octave);
    ui->NTime->setText(tonesettings::durationText(settings.durationSeconds));
    for (int i = 0; i < ConsoleSettings::SliderCount; ++i)
        sliders_[i]->setValue(settings.sliders[i]);
}

void TToneFrm::applyLines(const QStringList& lines)
{
    using namespace tonesettings;
    const auto line = [&](int number) { return lines.value(number - 1); };
    ui->DataBx->setText(line(DataText));
    ui->NumbBx->setText(line(NumerologyText));
    consoleMethod_ = wholeNumber(line(Method));
    ui->MthBtn->setText(numerology::MethodName(consoleMethod_));
    for (int i = 0; i < kSlotCount; ++i)
        slotFields_[i]->setNumber(wholeNumber(line(FirstFrequency + i)));
    ui->NTime->setNumber(seconds(line(Duration)).value_or(0));
    for (int i = 0; i < ConsoleSettings::SliderCount; ++i)
        sliders_[i]->setValue(std::clamp(wholeNumber(line(FirstSlider + i)), 0, 100));
    setWaveItem(std::clamp(wholeNumber(line(WaveItem)), -1, 3));
    // The octave field's change reaction reads the whole line ("12" moves the slider to its
    // end, 9); the field's one-digit limit applies only to what it shows afterwards.
    const int octaveLimit = ui->OctaveBx->maxLength();
    ui->OctaveBx->setMaxLength(std::max(octaveLimit, int(line(Octave).size())));
    ui->OctaveBx->setText(line(Octave));
    if (ui->OctaveBx->text().size() > octaveLimit)
        ui->OctaveBx->setText(QString::number(ui->TrackBar25->value()));
    ui->OctaveBx->setMaxLength(octaveLimit);
    ui->LoopBx->setChecked(wholeNumber(line(Loop)) != 0);
    ui->SpaceBx->setChecked(wholeNumber(line(SpaceAsZero)) != 0);
}

std::optional<QStringList> TToneFrm::readSettingsFile(const QString& path, QString* message) const
{
    QString error;
    const std::optional<QByteArray> bytes = fileio::readFile(path, &error);
    if (!bytes) {
        *message = cannotOpen(path, error);
        return std::nullopt;
    }
    const QStringList lines = tonesettings::readLines(*bytes);
    if (!tonesettings::settingsOf(lines, &error)) {
        *message = QStringLiteral("Cannot load %1: %2").arg(QFileInfo(path).fileName(), error);
        return std::nullopt;
    }
    return lines;
}

void TToneFrm::SaveBtnClick()
{
    UiServices::FileRequest request =
        settingsRequest(QStringLiteral("Save Tone Settings"), settingsFolder_);
    request.proposedName = fileNameOf(numerology::Trimmed(ui->DataBx->text()));
    const QString chosen = UiServices::instance().chooseSaveFile(this, request);
    if (chosen.isEmpty())
        return;
    const QString path = withSettingsSuffix(chosen);
    settingsFolder_ = QFileInfo(path).absolutePath();
    saveSettingsFile(path);
}

QStringList TToneFrm::settingsLines() const
{
    QStringList lines = tonesettings::linesOf(settingsFromControls());
    lines[tonesettings::Duration - 1] = ui->NTime->text();
    return lines;
}

bool TToneFrm::saveSettingsFile(const QString& path)
{
    QString error;
    if (!fileio::saveFile(path, tonesettings::fileBytes(settingsLines()), &error)) {
        UiServices::instance().showMessage(this, cannotCreate(path, error),
                                           UiServices::MessageKind::Error);
        return false;
    }
    return true;
}

void TToneFrm::LoadBtnClick()
{
    const QString chosen = UiServices::instance().chooseOpenFile(
        this, settingsRequest(QStringLiteral("Load Tone Settings"), settingsFolder_));
    if (chosen.isEmpty())
        return;
    const QString path = withSettingsSuffix(chosen);
    settingsFolder_ = QFileInfo(path).absolutePath();
    loadSettingsFile(path);
}

void TToneFrm::loadSettingsFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        return;
    QString message;
    const std::optional<QStringList> lines = readSettingsFile(path, &message);
    if (!lines) {
        UiServices::instance().showMessage(this, message, UiServices::MessageKind::Error);
        return;
    }
    // What plays was made of the settings being replaced.
    StopBtnClick();
    ui->DataBx->clear();
    applyLines(*lines);
    // The file's numerology text survives the reactions of the lines after it.
    ui->DataBx->setText(lines->value(tonesettings::DataText - 1));
    ui->NumbBx->setText(lines->value(tonesettings::NumerologyText - 1));
    setGeneratorDurations();
    setAllToneFlags();
    // Older files may hold such lines: they load as always, and the user is told.
    if (const QString notes = frequencyNotesMessage(path, *lines); !notes.isEmpty())
        UiServices::instance().showMessage(this, notes, UiServices::MessageKind::Warning);
}
