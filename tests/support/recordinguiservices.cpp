/*
 * Implements a UiServices for tests that installs itself on construction and uninstalls itself on
 * destruction. Each request is recorded, and each answer is taken from a queue the test filled
 * beforehand, one answer per request. clear returns every queue and setting to its initial value.
 */
#include "support/recordinguiservices.h"

#include <QDialog>
#include <QPrinter>

RecordingUiServices::RecordingUiServices()
{
    UiServices::install(this);
}

RecordingUiServices::~RecordingUiServices()
{
    UiServices::install(nullptr);
}

void RecordingUiServices::showMessage(QWidget* parent, const QString& text, MessageKind kind)
{
    messages.append({text, kind, parent});
}

bool RecordingUiServices::ask(QWidget*, const QString& text)
{
    questions.append(text);
    // An empty queue answers no; each answer is used once.
    return !answers.isEmpty() && answers.takeFirst();
}

QString RecordingUiServices::chooseSaveFile(QWidget*, FileRequest& request)
{
    // The request is kept as asked, before an entry answer changes it for the caller.
    fileRequests.append(request);
    if (!entryAnswers.isEmpty())
        request.selectedEntry = entryAnswers.takeFirst();
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

QString RecordingUiServices::chooseOpenFile(QWidget*, const FileRequest& request)
{
    fileRequests.append(request);
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

QStringList RecordingUiServices::printerNames()
{
    return systemPrinters ? DesktopUiServices().printerNames() : printers;
}

bool RecordingUiServices::choosePrinter(QWidget*, QPrinter& printer, int pageCount)
{
    printRequests.append({printer.copyCount(), printer.collateCopies(), pageCount});
    // With no printAnswer set the answer is Cancel.
    return printAnswer && printAnswer(printer);
}

int RecordingUiServices::execDialog(QDialog* dialog)
{
    // Kept as a pointer only; nothing here deletes the dialog.
    dialogs.append(dialog);
    dialog->show();
    if (whileShown)
        whileShown(dialog);
    return QDialog::Rejected;
}

void RecordingUiServices::clear()
{
    // Back to the values of a new object; it stays installed.
    beeps = 0;
    messages.clear();
    questions.clear();
    answers.clear();
    fileRequests.clear();
    fileAnswers.clear();
    entryAnswers.clear();
    printers.clear();
    systemPrinters = false;
    printRequests.clear();
    printAnswer = nullptr;
    dialogs.clear();
    whileShown = nullptr;
    drawAnswer = 0;
    openedAddresses.clear();
    openAnswer = true;
}
