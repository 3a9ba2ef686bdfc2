#include "support/everywindow.h"
#include "support/recordinguiservices.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QLineEdit>
#include <QMultiHash>
#include <QTest>
#include <algorithm>

// What a screen reader is told of each window's controls.
class TestAccessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyControlIsNamed();

private:
    RecordingUiServices services_;
    EveryWindow windows_;
};

void TestAccessibility::initTestCase()
{
    const QString failed = windows_.start(QStringLiteral(SONARITH_DATA "/Velnora.chm"));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QVERIFY2(services_.messages.isEmpty(), qPrintable(services_.messages.value(0).text));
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
        // What a hint tells the eye is told to the ear first (a description may go on).
        if (spoken && !control->toolTip().isEmpty() &&
            !spoken->text(QAccessible::Description).startsWith(control->toolTip()))
            silent << who + QStringLiteral(": its description does not begin with its hint");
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
    const std::optional<QStringList> silent = windows_.findings(silentControls);
    QVERIFY2(silent, "a window would not show");
    for (const QString& line : *silent)
        qWarning("%s", qPrintable(line));
    QVERIFY2(silent->isEmpty(), "controls a screen reader cannot tell apart (above)");
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
