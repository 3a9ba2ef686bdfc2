/*
 * Implements the desktop side of the UI services, passing each request straight to Qt: message
 * boxes, OK/Cancel questions, file and print dialogs, the beep, random draws and web addresses.
 * instance() returns the services installed by install() when there are any, otherwise one static
 * DesktopUiServices. Both file choosers build their dialog through fileDialog, which turns the
 * request's "|"-joined filter into Qt name filters with dialogFilters. runDialog then reduces the
 * outcome to one path or an empty string. choosePrinter watches for the print dialog's page set-up
 * to decide whether the document's own page layout is put back afterwards.
 */
#include "controls/uiservices.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <memory>

namespace {

// Not owned; while null, instance() falls back to the static desktop services.
UiServices* installed = nullptr;

}  // namespace

std::unique_ptr<QFileDialog>
DesktopUiServices::fileDialog(QWidget* parent, const FileRequest& request, bool forSaving)
{
    auto dialog = std::make_unique<QFileDialog>(parent, request.title, request.folder);
    const QStringList filters = UiServices::dialogFilters(request.filter);
    dialog->setNameFilters(filters);
    // The first entry is already selected by setNameFilters, so only a later entry is selected
    // here; an index past the list is ignored and the first entry stays.
    if (request.selectedEntry > 0 && request.selectedEntry < filters.size())
        dialog->selectNameFilter(filters[request.selectedEntry]);
    dialog->setDefaultSuffix(request.defaultSuffix);
    // A name typed without an extension takes that of the kind of file chosen.
    QObject::connect(dialog.get(), &QFileDialog::filterSelected, dialog.get(),
                     [dialog = dialog.get()](const QString& chosen) {
                         // Takes the first "*.ext" in the chosen filter's text, so "Rich Text File
                         // (*.rtf)" gives "rtf". A filter without such a pattern, such as "All
                         // (*)", leaves the previous suffix. The expression is static so it is
                         // compiled once.
                         static const QRegularExpression extension(
                             QStringLiteral("\\*\\.([\\w]+)"));
                         const QRegularExpressionMatch match = extension.match(chosen);
                         if (match.hasMatch())
                             dialog->setDefaultSuffix(match.captured(1));
                     });
    if (!request.proposedName.isEmpty())
        dialog->selectFile(request.proposedName);
    if (forSaving) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        // The program's save dialogs replace an existing file without asking.
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
    }
    // A typed name of a file that does not exist is accepted too.
    dialog->setFileMode(QFileDialog::AnyFile);
    return dialog;
}

namespace {

QString runDialog(QFileDialog& dialog)
{
    // A cancelled dialog and one accepted with nothing selected both give an empty string, which
    // callers take as a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace

QStringList UiServices::dialogFilters(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    // A filter with no "|" is listed as it stands, as the only entry.
    if (parts.size() < 2)
        return {filter};
    QStringList filters;
    // Text and pattern come in pairs; a last part with no pattern after it is dropped.
    for (qsizetype k = 0; k + 1 < parts.size(); k += 2) {
        const QString pattern = parts[k + 1].trimmed();
        QString text = parts[k].trimmed();
        // The dialog adds the pattern itself.
        for (const QString& shown : {u'(' + pattern + u')', u'[' + pattern + u']'}) {
            if (text.endsWith(shown))
                text = text.chopped(shown.size()).trimmed();
        }
        filters << text + QStringLiteral(" (") + pattern + u')';
    }
    return filters;
}

UiServices& UiServices::instance()
{
    static DesktopUiServices desktop;
    // The pointer is read on each call, so a reference taken before an install keeps pointing to
    // the earlier services.
    return installed ? *installed : desktop;
}

void UiServices::install(UiServices* services)
{
    installed = services;
}

void DesktopUiServices::beep()
{
    QApplication::beep();
}

namespace {

// A message box whose text a screen reader reads out as its description when it opens.
int runMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                  QMessageBox::StandardButtons buttons, QMessageBox::StandardButton initial)
{
    // The box's title is the application's display name.
    QMessageBox box(icon, QApplication::applicationDisplayName(), text, buttons, parent);
    box.setDefaultButton(initial);
    box.setAccessibleDescription(text);
    return box.exec();
}

}  // namespace

void DesktopUiServices::showMessage(QWidget* parent, const QString& text, MessageKind kind)
{
    // Error, and any kind not named here, shows the critical icon.
    const QMessageBox::Icon icon = kind == MessageKind::Information ? QMessageBox::Information
                                   : kind == MessageKind::Warning   ? QMessageBox::Warning
                                                                    : QMessageBox::Critical;
    runMessageBox(parent, icon, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool DesktopUiServices::ask(QWidget* parent, const QString& text)
{
    // Cancel is the default button, so Enter without choosing, or closing the box, gives false;
    // only OK gives true.
    return runMessageBox(parent, QMessageBox::Question, text, QMessageBox::Ok | QMessageBox::Cancel,
                         QMessageBox::Cancel) == QMessageBox::Ok;
}

int DesktopUiServices::execDialog(QDialog* dialog)
{
    return dialog->exec();
}

int DesktopUiServices::randomDraw(int count)
{
    return int(QRandomGenerator::global()->bounded(count));
}

bool DesktopUiServices::openUrl(const QString& address)
{
    // The address is parsed leniently rather than rejected for small mistakes.
    return QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}

QString DesktopUiServices::chooseSaveFile(QWidget* parent, FileRequest& request)
{
    const auto dialog = fileDialog(parent, request, true);
    const QString chosen = runDialog(*dialog);
    if (!chosen.isEmpty())
        request.selectedEntry =
            std::max(int(dialog->nameFilters().indexOf(dialog->selectedNameFilter())), 0);
    return chosen;
}

QString DesktopUiServices::chooseOpenFile(QWidget* parent, const FileRequest& request)
{
    return runDialog(*fileDialog(parent, request, false));
}

QStringList DesktopUiServices::printerNames()
{
    return QPrinterInfo::availablePrinterNames();
}

namespace {

// Notices when the print dialog's page set-up (its "Properties") is shown.
class PageSetupWatch final : public QObject
{
public:
    explicit PageSetupWatch(QDialog* printDialog) : printDialog_(printDialog)
    {
        // Filters the whole application, because the page set-up is a separate dialog the print
        // dialog creates.
        qApp->installEventFilter(this);
    }
    bool opened() const { return opened_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Any dialog that is a child of the print dialog and becomes visible counts as the page
        // set-up. Returning false lets every event through unchanged.
        if (event->type() == QEvent::Show && watched != printDialog_ &&
            qobject_cast<QDialog*>(watched) && watched->parent() == printDialog_)
            opened_ = true;
        return false;
    }

private:
    QDialog* printDialog_;
    bool opened_ = false;
};

}  // namespace

// The dialog sets the paper to the printer's default whatever the document asks for: the
// document's own paper stays unless the user chose another in the page set-up.
bool DesktopUiServices::choosePrinter(QWidget* parent, QPrinter& printer, int pageCount)
{
    // Kept before the dialog replaces the paper with the printer's default.
    const QPageLayout asked = printer.pageLayout();
    QPrintDialog dialog(&printer, parent);
    // Limits the page range the user can enter to 1 through pageCount.
    dialog.setMinMax(1, pageCount);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies);
    const PageSetupWatch pageSetup(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Only the page layout is restored; copies, range and collation chosen in the dialog stay on
    // the printer.
    if (!pageSetup.opened())
        printer.setPageLayout(asked);
    return true;
}
