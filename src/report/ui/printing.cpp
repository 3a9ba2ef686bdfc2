#include "report/ui/printing.h"

#include "controls/uiservices.h"
#include "fileio/files.h"
#include "report/render.h"

#include <QDir>
#include <QPrinter>
#include <QStandardPaths>

namespace report {

void printReport(QWidget* parent, const PreparedReport& report, const QString& documentName)
{
    UiServices& services = UiServices::instance();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(documentName);
    // Without a printer the dialog opens on its other choice, a PDF file, in the user's
    // documents.
    if (services.printerNames().isEmpty()) {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty() || !QDir(folder).exists())
            folder = QDir::homePath();
        QString name = documentName;
        name.replace(u'/', u'-');
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QDir(folder).filePath(name + QStringLiteral(".pdf")));
    }
    printer.setPageSize(report.setup.paper);
    printer.setPageOrientation(QPageLayout::Portrait);
    // Report positions are measured from the paper's corner.
    printer.setFullPage(true);
    printer.setCopyCount(1);
    printer.setCollateCopies(true);
    if (!services.choosePrinter(parent, printer, int(report.pages.size())))
        return;
    int first = 1;
    int last = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        first = printer.fromPage();
        last = printer.toPage();
    }
    // Printing to a file would have the printer write straight over it: a full disk would
    // leave it cut short. The document is made whole first and then replaces the file.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        const QString path = printer.outputFileName();
        QString error;
        if (!fileio::saveFile(
                path, pdfDocument(report, printer.docName(), printer.pageLayout(), first, last),
                &error))
            services.showMessage(parent,
                                 QStringLiteral("Cannot create file %1. %2")
                                     .arg(QDir::toNativeSeparators(path), error),
                                 UiServices::MessageKind::Error);
        return;
    }
    if (!paintReport(printer, report, first, last))
        services.showMessage(parent,
                             QStringLiteral("Cannot print on %1").arg(printer.printerName()),
                             UiServices::MessageKind::Error);
}

}  // namespace report
