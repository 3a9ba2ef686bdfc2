#pragma once

#include "app/program.h"
#include "catalogue/tonesdatabase.h"
#include "catalogue/ui/addform.h"
#include "catalogue/ui/deleteform.h"
#include "catalogue/ui/reportsetupform.h"
#include "console/ui/toneform.h"
#include "report/ui/reportpreview.h"
#include "shell/ui/helpviewer.h"
#include "shell/ui/helpwindow.h"
#include "shell/ui/internetform.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>

// Every window of the program, as tests that look at all of them need them: the program's own
// windows, started in a data folder of its own with the shipped help file, and the windows made
// for one opening each, built here. Header-only: the tests that use it link the windows.
class EveryWindow
{
public:
    // Starts the program in a new data folder; the catalogue is made there from the shipped one
    // as the console shows. Empty when all went well, else what went wrong.
    QString start(const QString& helpFile)
    {
        if (!folder_.isValid())
            return QStringLiteral("no temporary folder");
        previous_ = QDir::currentPath();
        if (!QFile::copy(helpFile, folder_.filePath(QStringLiteral("Velnora.chm"))) ||
            !QDir::setCurrent(folder_.path()))
            return QStringLiteral("cannot set up the data folder");
        program_ = std::make_unique<Program>();
        program_->ToneFrm().show();
        if (!QTest::qWaitForWindowExposed(&program_->ToneFrm()))
            return QStringLiteral("the console did not show");
        return {};
    }

    ~EveryWindow()
    {
        program_.reset();
        if (!previous_.isEmpty())
            QDir::setCurrent(previous_);
    }

    // Shows each window in turn and gathers what check finds in it, each line after the
    // window's class name; none when a window would not show.
    std::optional<QStringList> findings(const std::function<QStringList(QWidget&)>& check)
    {
        TAddFrm maintenance(program_->ToneFrm().catalogueDatabase());
        TDeleteFrm deletion(maintenance.Table1());
        TInternetFrm links;
        TReportSetupFrm chooser;
        program_->ToneFrm().OpenHelpTopic(QStringLiteral("::/html/index.htm"));
        HelpWindow* help = program_->ToneFrm().helpViewer().window();
        if (!help)
            return std::nullopt;
        ReportPreview preview(report::PreparedReport{}, QString());
        QList<QWidget*> windows = program_->windows();
        windows << &maintenance << &deletion << &links << &chooser << help << &preview;
        QStringList found;
        for (QWidget* window : std::as_const(windows)) {
            window->show();
            if (!QTest::qWaitForWindowExposed(window))
                return std::nullopt;
            for (const QString& line : check(*window))
                found << QString::fromLatin1(window->metaObject()->className()) + u' ' + line;
            window->hide();
        }
        return found;
    }

private:
    QTemporaryDir folder_;
    QString previous_;
    std::unique_ptr<Program> program_;
};
