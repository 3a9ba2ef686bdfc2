/*
 * Tests the report chooser TReportSetupFrm as a real window on screen. shown() builds, shows and
 * activates a fresh form for each test, so no state carries over from one test or data row to the
 * next. Each test then acts on it with clicks, keys, an accessibility action or resizes. marks()
 * reads the four check boxes into a string of ones and zeros, and the tests compare that string,
 * ReportKind(), ReportAction() and control geometry with expected values.
 */
#include "catalogue/ui/reportsetupform.h"
#include "support/controls.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <cmath>
#include <memory>

namespace {

// Object names of the four check boxes, in order. The order sets each box's character position in
// marks() and the box numbers 1..4 used by the data rows, with box n at index n-1.
const char* const kChecks[] = {"s1Chk", "s2chk", "s3chk", "s4chk"};

// Which of the four boxes are marked, as "1000".
QString marks(const TReportSetupFrm& form)
{
    QString marked;
    for (const char* name : kChecks)
        marked += findControl<QCheckBox>(form, name)->isChecked() ? u'1' : u'0';
    return marked;
}

// Keyboard rows send keys to QApplication::focusWidget(), so the form must be the active window
// first. If activation fails, qFatal stops the whole run rather than failing a single row.
std::unique_ptr<TReportSetupFrm> shown()
{
    auto form = std::make_unique<TReportSetupFrm>();
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get()))
        qFatal("the chooser did not show");
    return form;
}

}  // namespace

// Each private slot is one test; a slot ending in _data supplies the rows for the slot of the same
// name.
class TestReportSetupForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensOnCategoryAndTall();
    void checkBoxesChooseOne_data();
    void checkBoxesChooseOne();
    void closingGivesTheAction_data();
    void closingGivesTheAction();
    void controlsFollowTheWindowsSize();
};

// The first resize, as the window shows, makes it 268 pixels tall; the controls follow that
// height.
void TestReportSetupForm::opensOnCategoryAndTall()
{
    const auto form = shown();
    QCOMPARE(form->windowTitle(), QStringLiteral("Report"));
    QCOMPARE(form->size(), QSize(120, 268));
    // The form opens with only the first box, Category, marked. That gives kind 1, and no action
    // is chosen yet.
    QCOMPARE(marks(*form), QStringLiteral("1000"));
    QCOMPARE(form->ReportKind(), 1);
    QCOMPARE(form->ReportAction(), 0);
    QStringList captions;
    for (const char* name : kChecks)
        captions << findControl<QCheckBox>(*form, name)->text();
    QCOMPARE(captions, (QStringList{"  Category", "  Frequency", "  Source", "  SubCategory"}));
    const auto* heading = findControl<QLabel>(*form, "Label2");
    QCOMPARE(heading->text(), QStringLiteral("Select Report"));
    QVERIFY(heading->font().underline());
    const auto* exit = findControl<QLabel>(*form, "ExitLbl");
    QCOMPARE(exit->text(), QStringLiteral("Exit"));
    QVERIFY(exit->font().bold());
    QCOMPARE(findControl<QLabel>(*form, "PrVw")->text(), QStringLiteral("Preview"));
    QCOMPARE(findControl<QLabel>(*form, "Prnt")->text(), QStringLiteral("Print"));

    // The form is designed 169 pixels tall and opens 268 tall, so vertical values scale by about
    // 1.586. For s3chk, y 60 becomes lround(95.15) = 95 and height 15 becomes lround(23.79) = 24.
    // The width is the designed 120, so x 14 and width 102 are unscaled.
    const double vertical = 268.0 / 169.0;
    const auto* source = findControl<QCheckBox>(*form, "s3chk");
    QCOMPARE(source->geometry(),
             QRect(14, int(std::lround(60 * vertical)), 102, int(std::lround(15 * vertical))));
    // The window is as wide as designed: the text keeps its size, and every caption shows
    // whole.
    QCOMPARE(source->font().pointSize(), 8);
    // Any check box, and any label with text, must be at least as wide as its size hint so its
    // caption is not clipped. Labels without text have nothing to cut and are skipped; the object
    // name identifies the control that fails.
    for (const QWidget* control : form->findChildren<QWidget*>()) {
        const bool caption = qobject_cast<const QCheckBox*>(control) ||
                             (qobject_cast<const QLabel*>(control) &&
                              !qobject_cast<const QLabel*>(control)->text().isEmpty());
        if (caption)
            QVERIFY2(control->sizeHint().width() <= control->width(),
                     qPrintable(control->objectName()));
    }
    // QRect::bottom() is top + height - 1, so adding 1 gives the panel's lower edge, which must
    // meet the window's bottom.
    QCOMPARE(findControl(*form, "LowerPanel")->geometry().bottom() + 1, 268);
}

void TestReportSetupForm::checkBoxesChooseOne_data()
{
    QTest::addColumn<QList<int>>("clicked");  // box numbers 1..4
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("marked");
    QTest::newRow("frequency") << QList<int>{2} << 2 << "0100";
    QTest::newRow("source then subcategory") << QList<int>{3, 4} << 4 << "0001";
    // Clicking the box that is already marked leaves it marked instead of clearing it, so one box
    // stays chosen.
    QTest::newRow("the marked box again") << QList<int>{1} << 1 << "1000";
    QTest::newRow("back to category") << QList<int>{4, 1} << 1 << "1000";
    QTest::newRow("source twice") << QList<int>{3, 3} << 3 << "0010";
}

void TestReportSetupForm::checkBoxesChooseOne()
{
    QFETCH(QList<int>, clicked);
    QFETCH(int, kind);
    QFETCH(QString, marked);
    const auto form = shown();
    for (const int box : clicked) {
        auto* check = findControl<QCheckBox>(*form, kChecks[box - 1]);
        // The click lands 8 pixels from the left edge at half the control's height, on the box's
        // indicator side rather than the middle of its caption.
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
    }
    QCOMPARE(form->ReportKind(), kind);
    QCOMPARE(marks(*form), marked);
    // Choosing a kind must not close the chooser; only the commands do.
    QVERIFY(form->isVisible());
}

void TestReportSetupForm::closingGivesTheAction_data()
{
    // how picks the way of closing: "Esc", "close", "Tab n Key", "Alt L", "reader Name", or
    // otherwise an object name to click. action is the expected ReportAction: 1 Preview, 2 Print,
    // 0 for every way of leaving.
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("action");
    QTest::newRow("Preview") << "PrVw" << 1;
    QTest::newRow("Print") << "Prnt" << 2;
    QTest::newRow("Exit") << "ExitLbl" << 0;
    QTest::newRow("Esc") << "Esc" << 0;
    QTest::newRow("close button") << "close" << 0;
    // By keyboard alone: Tab on from the check box to the command, then Return or Space.
    QTest::newRow("Tab to Preview, Return") << "Tab 1 Return" << 1;
    QTest::newRow("Tab to Print, Space") << "Tab 2 Space" << 2;
    QTest::newRow("Tab to Exit, Enter") << "Tab 3 Enter" << 0;
    QTest::newRow("Alt+P") << "Alt P" << 1;
    QTest::newRow("Alt+R") << "Alt R" << 2;
    QTest::newRow("Alt+X") << "Alt X" << 0;
    // What a screen reader does: press the button it hears.
    QTest::newRow("Print pressed by a screen reader") << "reader Prnt" << 2;
}

void TestReportSetupForm::closingGivesTheAction()
{
    QFETCH(QString, how);
    QFETCH(int, action);
    const auto form = shown();
    auto* source = findControl<QCheckBox>(*form, "s3chk");
    // Source is marked before closing, so every row can check at the end that kind 3 survives
    // whichever way the form was closed. The click also leaves focus on s3chk, where the Tab rows
    // start.
    QTest::mouseClick(source, Qt::LeftButton, {}, QPoint(8, source->height() / 2));
    if (how == u"Esc") {
        // Pressed, the key does nothing yet; let go, it closes.
        QTest::keyPress(source, Qt::Key_Escape);
        QVERIFY(form->isVisible());
        QTest::keyRelease(source, Qt::Key_Escape);
    } else if (how == u"close") {
        form->close();
    } else if (how.startsWith(u"Tab ")) {
        // "Tab 2 Space" splits into Tab, 2 and Space. The loop below sends 1 + 2 = 3 Tabs: Source
        // to SubCategory, to Preview, to Print.
        const QStringList keys = how.split(u' ');
        // From "Source", past "SubCategory", to the n-th command.
        for (int tab = 0; tab < 1 + keys[1].toInt(); ++tab)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Only Return and Space are named; any other word sends Qt::Key_Enter.
        const Qt::Key key = keys[2] == u"Return"  ? Qt::Key_Return
                            : keys[2] == u"Space" ? Qt::Key_Space
                                                  : Qt::Key_Enter;
        QTest::keyClick(QApplication::focusWidget(), key);
    } else if (how.startsWith(u"Alt ")) {
        // The last character becomes the key code, which works because Qt::Key_A..Key_Z equal the
        // upper-case ASCII codes; the key goes to the form with Alt held.
        QTest::keyClick(form.get(), Qt::Key(how.back().unicode()), Qt::AltModifier);
    } else if (how.startsWith(u"reader ")) {
        // mid(7) drops the seven characters of "reader " and leaves the object name. The control
        // must present itself as a button named Print before its press action is done.
        QAccessibleInterface* button =
            QAccessible::queryAccessibleInterface(findControl(*form, how.mid(7).toLatin1()));
        QCOMPARE(button->role(), QAccessible::Button);
        QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Print"));
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    } else {
        // QTest::mouseClick without a position clicks the control's centre.
        QTest::mouseClick(findControl(*form, how.toLatin1().constData()), Qt::LeftButton);
    }
    QVERIFY(!form->isVisible());
    QCOMPARE(form->ReportAction(), action);
    QCOMPARE(form->ReportKind(), 3);
}

// At twice the designed size every control is twice as large; at the designed size each is
// back where the form puts it; fonts stay between 8 and 48 points.
void TestReportSetupForm::controlsFollowTheWindowsSize()
{
    const auto form = shown();
    auto* print = findControl<QLabel>(*form, "Prnt");
    auto* lower = findControl(*form, "LowerPanel");
    // Twice the designed 120 by 169. Prnt, designed at (28, 28, 60, 15), doubles to (56, 56, 120,
    // 30), and its 8-point font becomes 16.
    form->setFixedSize(240, 338);
    QCOMPARE(print->geometry(), QRect(56, 56, 120, 30));
    QCOMPARE(lower->geometry(), QRect(0, 210, 240, 128));
    QCOMPARE(print->font().pointSize(), 16);
    QCOMPARE(form->size(), QSize(240, 338));  // only the first resize sets the window's size

    form->setFixedSize(120, 169);
    QCOMPARE(print->geometry(), QRect(28, 28, 60, 15));
    QCOMPARE(print->font().pointSize(), 8);
    QVERIFY(findControl<QLabel>(*form, "ExitLbl")->font().bold());

    // Ten times the size would give 80 points; the font stops at 48.
    form->setFixedSize(1200, 1690);
    QCOMPARE(print->font().pointSize(), 48);
    // With width unchanged and height ten times, the font stays at 8. The larger height factor
    // does not raise it.
    form->setFixedSize(120, 1690);  // taller alone: the text cannot grow
    QCOMPARE(print->font().pointSize(), 8);
    // 100 pixels tall scales 8 points by 100/169, about 4.7; the font is held at the floor of 8.
    form->setFixedSize(120, 100);
    QCOMPARE(print->font().pointSize(), 8);
}

QTEST_MAIN(TestReportSetupForm)
#include "tst_reportsetupform.moc"
