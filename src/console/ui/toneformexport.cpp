// Export Sound: one pass of the numerology field as a sound file of the chosen kind, sounding as
// Play sounds it, written in the background while the window goes on; nothing is put in place
// unless the whole file could be made.
#include "console/exportpass.h"
#include "console/sequence.h"
#include "console/slotsound.h"
#include "console/tonesettings.h"
#include "console/ui/consolefiles.h"
#include "console/ui/toneform.h"
#include "controls/backgroundwork.h"
#include "controls/numericedit.h"
#include "numerology/letters.h"
#include "tonegen/tonegen.h"
#include "ui_toneform.h"

#include <QFileInfo>
#include <memory>
#include <utility>

UiServices::FileRequest TToneFrm::ExportRequest() const
{
    UiServices::FileRequest request;
    request.title = QStringLiteral("Export Sound");
    request.folder = settingsFolder_;
    request.proposedName = consolefiles::fileNameOf(numerology::Trimmed(ui->DataBx->text()));
    request.filter = soundfile::dialogFilter();
    request.selectedEntry = soundfile::entryOf(exportFormat_);
    request.defaultSuffix = soundfile::suffixOf(exportFormat_);
    return request;
}

bool TToneFrm::Exporting() const
{
    return exportJob_ != nullptr;
}

void TToneFrm::ExportBtnClick()
{
    StopBtnClick();
    if (exportJob_)
        return;  // one export at a time
    if (!sequence::nextSound(ui->NumbBx->text(), 0)) {
        UiServices::instance().showMessage(
            this,
            QStringLiteral("There is nothing to export: Tone Entry holds no digit and no pause."),
            UiServices::MessageKind::Information);
        return;
    }
    UiServices::FileRequest request = ExportRequest();
    const QString chosen = UiServices::instance().chooseSaveFile(this, request);
    if (chosen.isEmpty())
        return;
    // The extension names the format; a name without a known one ("Dr. Smith") takes the
    // entry chosen and its extension.
    std::optional<soundfile::Format> format = soundfile::formatOfSuffix(QFileInfo(chosen).suffix());
    QString path = chosen;
    if (!format) {
        format = soundfile::kFormats[std::clamp(request.selectedEntry, 0,
                                                int(std::size(soundfile::kFormats)) - 1)];
        path += u'.' + soundfile::suffixOf(*format);
    }
    exportFormat_ = *format;

    const std::optional<double> duration = ui->NTime->number();
    if (!duration) {
        UiServices::instance().showMessage(this, tonesettings::notAFloat(ui->NTime->text()),
                                           UiServices::MessageKind::Error);
        return;
    }
    // What Play would sound: the controls, and with no wave form chosen the one the slots'
    // generators still hold.
    ConsoleSettings settings = settingsFromControls();
    settings.durationSeconds = *duration;
    if (settings.waveItem < 0)
        settings.waveItem = slotsound::itemOfWave(generators_[0]->Waveform());
    const QString digits = ui->NumbBx->text();
    exportpass::Request job;
    job.format = *format;
    job.tags = exportpass::tagsOf(ui->DataBx->text(), digits, consoleMethod_);

    auto written = std::make_shared<soundfile::Written>();
    exportJob_ =
        new BackgroundJob(this, QStringLiteral("Exporting Sound"),
                          QStringLiteral("Exporting %1 ...").arg(QFileInfo(path).fileName()),
                          [written, path, digits, settings, job](WorkProgress& progress) mutable {
                              // The file is put in place once it is whole, when Cancel was not
                              // pressed first.
                              job.progress = [&progress](double done) {
                                  return progress.report(done) && (done < 1 || progress.commit());
                              };
                              *written = exportpass::exportPassTo(path, digits, settings, job);
                          });
    connect(exportJob_, &BackgroundJob::finished, this, [this, written, path](bool cancelled) {
        exportJob_->deleteLater();
        exportJob_ = nullptr;
        exportEnded(path, *written, cancelled);
        if (std::exchange(closeAfterExport_, false))
            close();
    });
    exportJob_->start();
}

void TToneFrm::exportEnded(const QString& path, const soundfile::Written& written, bool cancelled)
{
    if (cancelled || written.cancelled) {
        // A file is replaced whole or not at all: one there now is the one there before.
        const QString shown = QDir::toNativeSeparators(path);
        UiServices::instance().showMessage(
            this,
            QFileInfo::exists(path)
                ? QStringLiteral("The export was cancelled; the earlier %1 is unchanged.")
                      .arg(shown)
                : QStringLiteral("The export was cancelled; %1 was not written.").arg(shown),
            UiServices::MessageKind::Information);
        return;
    }
    QString error = written.error;
    if (!written.ok()) {
        if (!error.isEmpty())
            error[0] = error[0].toUpper();
        UiServices::instance().showMessage(this, consolefiles::cannotCreate(path, error),
                                           UiServices::MessageKind::Error);
        return;
    }
    if (!written.warnings.isEmpty())
        UiServices::instance().showMessage(
            this,
            QStringLiteral("%1 was written, but %2.")
                .arg(QDir::toNativeSeparators(path), written.warnings.join(QStringLiteral("; "))),
            UiServices::MessageKind::Warning);
}
