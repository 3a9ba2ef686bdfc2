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
#include "support/recordinguiservices.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMultiHash>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>

// What a screen reader is told of each window's controls.
class TestAccessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void everyControlIsNamed();

private:
    RecordingUiServices services_;
    QTemporaryDir folder_;
    QString previous_;
    std::unique_ptr<Program> program_;
};

void TestAccessibility::initTestCase()
{
    QVERIFY(folder_.isValid());
    previous_ = QDir::currentPath();
    // The data folder: the catalogue is made there from the shipped one, and the help file put
    // there fills the help window's contents and index.
    QVERIFY(QFile::copy(QStringLiteral(SONARITH_DATA "/Velnora.chm"),
                        folder_.filePath(QStringLiteral("Velnora.chm"))));
    QVERIFY(QDir::setCurrent(folder_.path()));
    program_ = std::make_unique<Program>();
    // The console opens the catalogue (made from the shipped one) as it shows.
    program_->ToneFrm().show();
    QVERIFY(QTest::qWaitForWindowExposed(&program_->ToneFrm()));
    QVERIFY2(services_.messages.isEmpty(), qPrintable(services_.messages.value(0).text));
}

void TestAccessibility::cleanupTestCase()
{
    program_.reset();
    QDir::setCurrent(previous_);
}

namespace {

// The controls of a window that Tab reaches and a reader says nothing for, or says only what
// another control is called too (a field named by the group around it), or whose hint it does
// not tell; as "objectName (class): what is wrong".
QStringList silentControls(QWidget& window)
{
    QStringList silent;
    QMultiHash<QString, QWidget*> named;
    for (QWidget* control : window.findChildren<QWidget*>()) {
        // What Tab reaches, and the results a reader reads out whether or not Tab stops there.
        const auto* field = qobject_cast<QLineEdit*>(control);
        const bool result = field && field->isReadOnly();
        if (!control->isVisibleTo(&window) || control->window() != &window ||
            (!(control->focusPolicy() & Qt::TabFocus) && !result))
            continue;
        // A spin box's own line edit speaks through the spin box.
        if (qobject_cast<QAbstractSpinBox*>(control->parentWidget()))
            continue;
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(control);
        const QString who = QStringLiteral("%1 (%2)").arg(
            control->objectName(), QString::fromLatin1(control->metaObject()->className()));
        const QString name = spoken ? spoken->text(QAccessible::Name).trimmed() : QString();
        if (name.isEmpty())
            silent << who + QStringLiteral(": no name");
        else
            named.insert(name, control);
        if (spoken && !control->toolTip().isEmpty() &&
            spoken->text(QAccessible::Description) != control->toolTip())
            silent << who + QStringLiteral(": its hint is not its description");
    }
    // Two buttons with one caption do one thing (two "Stop Play"); any other shared name leaves
    // the listener guessing which control is meant.
    for (const QString& name : named.uniqueKeys()) {
        const QList<QWidget*> controls = named.values(name);
        const auto caption = [](QWidget* control) {
            const auto* button = qobject_cast<QAbstractButton*>(control);
            return button ? button->text() : QString();
        };
        const bool sameButtons = std::all_of(controls.begin(), controls.end(), [&](QWidget* c) {
            return !caption(c).isEmpty() && caption(c) == caption(controls.front());
        });
        if (controls.size() > 1 && !sameButtons)
            silent << QStringLiteral("%1 controls all named \"%2\"").arg(controls.size()).arg(name);
    }
    return silent;
}

}  // namespace

void TestAccessibility::everyControlIsNamed()
{
    catalogue::TonesDatabase& database = program_->ToneFrm().catalogueDatabase();
    TAddFrm maintenance(database);
    TDeleteFrm deletion(maintenance.Table1());
    TInternetFrm links;
    TReportSetupFrm chooser;
    program_->ToneFrm().OpenHelpTopic(QStringLiteral("::/html/index.htm"));
    HelpWindow* help = program_->ToneFrm().helpViewer().window();
    QVERIFY(help);
    ReportPreview preview(report::PreparedReport{}, QString());
    QList<QWidget*> windows = program_->windows();
    windows << &maintenance << &deletion << &links << &chooser << help << &preview;
    QStringList silent;
    for (QWidget* window : std::as_const(windows)) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        for (const QString& control : silentControls(*window))
            silent << QString::fromLatin1(window->metaObject()->className()) + u' ' + control;
        window->hide();
    }
    for (const QString& control : std::as_const(silent))
        qWarning("%s", qPrintable(control));
    QVERIFY2(silent.isEmpty(), "controls a screen reader cannot tell apart (above)");
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
