#include "catalogue/tonesdatabase.h"
#include "catalogue/ui/addform.h"
#include "catalogue/ui/reportsetupform.h"
#include "numerology/ui/calcform.h"
#include "numerology/ui/yform.h"
#include "report/ui/reportpreview.h"
#include "support/controls.h"
#include "support/recordinguiservices.h"

#include <QCheckBox>
#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// With no printer installed every "Print" opens the print dialog on a PDF file, which is
// written whole when the dialog is accepted.
// The print server named to the program does not exist; it is named before anything in this
// process asks for printers, since the print library keeps the first server it was given.
class TestNoPrinter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void printOffersAFile_data();
    void printOffersAFile();

private:
    QTemporaryDir folder_;
};

void TestNoPrinter::initTestCase()
{
    QVERIFY(folder_.isValid());
    qputenv("CUPS_SERVER", QFile::encodeName(folder_.filePath(QStringLiteral("no-server.sock"))));
    QVERIFY(QPrinterInfo::availablePrinterNames().isEmpty());
    QVERIFY(QPrinterInfo::defaultPrinter().isNull());
}

void TestNoPrinter::printOffersAFile_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("numerology calculator") << "numerology";
    QTest::newRow("catalogue listing") << "catalogue";
    QTest::newRow("preview") << "preview";
}

void TestNoPrinter::printOffersAFile()
{
    QFETCH(QString, window);
    RecordingUiServices services;
    services.systemPrinters = true;
    // The dialog is shown on a PDF file; the user picks one in the folder.
    QString offered;
    services.printAnswer = [&](QPrinter& printer) {
        if (printer.outputFormat() == QPrinter::PdfFormat)
            offered = printer.outputFileName();
        printer.setOutputFileName(folder_.filePath(QStringLiteral("printed.pdf")));
        return true;
    };
    const QString working = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder_.path()));

    if (window == u"numerology") {
        TCalcFrm form;
        TYFrm yForm;
        form.SetYForm(&yForm);
        form.SetDataText(QStringLiteral("MARY"));
        findControl<QPushButton>(form, "PrintBtn")->click();
    } else if (window == u"catalogue") {
        const QString path = folder_.filePath(QLatin1String(catalogue::kFileName));
        QString error;
        QVERIFY2(
            catalogue::createCatalogueFile(path, {{"Body", "Heart", 528, "Puleo"}}, true, &error),
            qPrintable(error));
        catalogue::TonesDatabase database;
        QVERIFY2(database.open(path, catalogue::TonesDatabase::Missing::Refuse),
                 qPrintable(database.errorString()));
        TAddFrm form(database);
        services.whileShown = [](QDialog* dialog) {
            QTest::mouseClick(findControl(*dialog, "Prnt"), Qt::LeftButton);
        };
        findControl<QPushButton>(form, "ReportBtn")->click();
        QCOMPARE(form.ReportAction(), int(TReportSetupFrm::PrintAction));
    } else {
        report::PreparedReport prepared;
        prepared.pages = {report::Page{
            {{QRectF(100, 100, 400, 40), QStringLiteral("Alpha"), {}, report::Align::Left}}, {}}};
        ReportPreview preview(prepared, QStringLiteral("Greek"));
        findControl<QPushButton>(preview, "PrintBtn")->click();
    }
    QDir::setCurrent(working);

    QCOMPARE(services.printRequests.size(), 1);
    QVERIFY2(offered.endsWith(QStringLiteral(".pdf")), qPrintable(offered));
    QVERIFY2(services.messages.isEmpty(), qPrintable(services.messages.value(0).text));
    QFile printed(folder_.filePath(QStringLiteral("printed.pdf")));
    QVERIFY(printed.open(QIODevice::ReadOnly));
    QVERIFY(printed.readAll().startsWith("%PDF"));
}

QTEST_MAIN(TestNoPrinter)
#include "tst_noprinter.moc"
