/*
 * Drives the numerology calculator form through its calculator widget and its named buttons, and
 * checks what the display, the clipboard and the recorded messages show. Before every test
 * function, init builds a fresh form. The keys, click and shown helpers press key names, click a
 * button found by object name and read the display text. Computed results show two decimals while
 * typed entries show as typed. The Reduce and Sum buttons change the display one step per press
 * and copy their result to the clipboard.
 */
#include "controls/calculatorwidget.h"
#include "numerology/ui/calculatorform.h"
#include "support/recordinguiservices.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTest>
#include <memory>

class TestCalculatorForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void window();
    void arithmetic_data();
    void arithmetic();
    void reduceAndSumSteps();
    void resultsWithDecimalsAndSign();
    void tooLongForReduce();
    void memory();
    void keyboardAndPaste();
    void keepsItsDisplayBetweenOpenings();

private:
    // Feeds key names such as "7", "+", "Sqrt" or "MS" to the calculator's press, in order, as the
    // form's own keys would.
    void keys(const QStringList& pressed)
    {
        for (const QString& key : pressed)
            form->calculator().press(key);
    }
    void click(const char* name) { form->findChild<QPushButton*>(QLatin1String(name))->click(); }
    QString shown() const { return form->calculator().displayText(); }

    // The tests read the messages the form raises from services.messages.
    RecordingUiServices services;
    std::unique_ptr<TCalculatorFrm> form;
};

// QtTest runs this before every test function, so each one starts from a display of "0", empty
// memory and no recorded messages.
void TestCalculatorForm::init()
{
    services.clear();
    form = std::make_unique<TCalculatorFrm>();
}

void TestCalculatorForm::window()
{
    QCOMPARE(form->windowTitle(), QStringLiteral("Math Calculator"));
    QCOMPARE(form->size(), QSize(226, 203));
    const auto hint = [&](const char* name) {
        return form->findChild<QPushButton*>(QLatin1String(name))->toolTip();
    };
    // Reduce does one step a press (1234 gives 10, then 1).
    QCOMPARE(hint("ReduceBtn"),
             QStringLiteral("Numerology reduce number: one step per press, until a single digit."));
    QCOMPARE(hint("SumBtn"), QStringLiteral("Numerology - sum all integers."));
    QCOMPARE(hint("HelpBtn"), QStringLiteral("Open Help"));
    QCOMPARE(shown(), QStringLiteral("0"));
}

void TestCalculatorForm::arithmetic_data()
{
    QTest::addColumn<QStringList>("pressed");
    QTest::addColumn<QString>("display");
    QTest::newRow("typing") << QStringList{"1", "2", ".", "5"} << "12.5";
    QTest::newRow("leading zero replaced") << QStringList{"0", "7"} << "7";
    QTest::newRow("sum") << QStringList{"7", "+", "8", "="} << "15.00";
    QTest::newRow("chained") << QStringList{"2", "*", "3", "+", "4", "="} << "10.00";
    QTest::newRow("division") << QStringList{"1", "/", "3", "="} << "0.33";
    // The digits after an operator build the second operand, so 2 - 17 gives -15.00.
    QTest::newRow("negative") << QStringList{"2", "-", "1", "7", "="} << "-15.00";
    QTest::newRow("square root") << QStringList{"8", "1", "Sqrt"} << "9.00";
    QTest::newRow("back") << QStringList{"1", "2", "3", "Back"} << "12";
    // CE drops only the 9 being typed and keeps the pending "5 +", so the result is 5 + 2 = 7.00.
    QTest::newRow("clear entry") << QStringList{"5", "+", "9", "CE", "2", "="} << "7.00";
    QTest::newRow("clear") << QStringList{"5", "+", "9", "C"} << "0";
    // Dividing by zero does not fail here; the display falls back to "0".
    QTest::newRow("division by zero") << QStringList{"5", "/", "0", "="} << "0";
}

void TestCalculatorForm::arithmetic()
{
    QFETCH(QStringList, pressed);
    QFETCH(QString, display);
    keys(pressed);
    QCOMPARE(shown(), display);
}

void TestCalculatorForm::reduceAndSumSteps()
{
    keys({"1", "2", "3", "4"});
    QStringList reduced;
    // Each Reduce press adds the last digit to the number the other digits form: 123+4 = 127, 12+7
    // = 19, 1+9 = 10, 1+0 = 1, and a single digit stays as it is.
    for (int i = 0; i < 5; ++i) {
        click("ReduceBtn");
        reduced << shown();
    }
    QCOMPARE(reduced, (QStringList{"127", "19", "10", "1", "1"}));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1"));

    keys({"C", "1", "2", "3", "4"});
    // Sum adds every digit, 1+2+3+4 = 10, and a second press gives 1+0 = 1.
    click("SumBtn");
    QCOMPARE(shown(), QStringLiteral("10"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("10"));
    click("SumBtn");
    QCOMPARE(shown(), QStringLiteral("1"));

    keys({"C", "1", "9", "9"});
    // 19+9 = 28, so one Reduce press can leave two digits.
    click("ReduceBtn");
    QCOMPARE(shown(), QStringLiteral("28"));
}

void TestCalculatorForm::resultsWithDecimalsAndSign()
{
    // Reduce and Sum keep the sign and the two decimals of a computed result: 15.00 gives 1+5 =
    // 6.00 and -15.00 gives -6.00, with no message raised.
    keys({"7", "+", "8", "="});
    click("ReduceBtn");
    QCOMPARE(shown(), QStringLiteral("6.00"));
    keys({"C", "2", "-", "1", "7", "="});
    click("ReduceBtn");
    QCOMPARE(shown(), QStringLiteral("-6.00"));
    keys({"C", "2", "-", "1", "7", "="});
    click("SumBtn");
    QCOMPARE(shown(), QStringLiteral("-6.00"));
    QVERIFY(services.messages.isEmpty());
}

void TestCalculatorForm::tooLongForReduce()
{
    // The window must be shown and active so that focus can be checked after the message closes.
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // Types 21 digits (1 to 9, 1 to 9, then 1, 2, 3), one more than Reduce accepts.
    for (int i = 0; i < 21; ++i)
        keys({QString::number(i % 9 + 1)});
    const QString before = shown();
    auto* reduce = form->findChild<QPushButton*>(QStringLiteral("ReduceBtn"));
    QTest::mouseClick(reduce, Qt::LeftButton);
    QCOMPARE(services.messages.size(), 1);
    QCOMPARE(services.messages.front().text,
             QStringLiteral("Number must be twenty (20) integers or less."));
    QCOMPARE(shown(), before);
    // After the message, typing goes on in the calculator, not on the button clicked.
    QVERIFY(form->calculator().hasFocus());
    // Backspace leaves 20 digits, and typing 3 makes 21 again. Sum then adds 45+45+1+2+3 = 96 in
    // spite of the length.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    QCOMPARE(shown(), before.chopped(1));
    keys({QString::number(3)});
    click("SumBtn");  // no limit
    QCOMPARE(shown(), QStringLiteral("96"));
}

void TestCalculatorForm::memory()
{
    CalculatorWidget& calculator = form->calculator();
    QVERIFY(!calculator.hasMemory());
    QVERIFY(!form->findChild<QPushButton*>(QStringLiteral("KeyMR"))->isEnabled());
    // MS stores 4 and M+ adds 6, so MR shows 10.00. M- then takes 1 away, leaving 9.00.
    keys({"4", "MS", "C", "6", "M+", "C", "MR"});
    QCOMPARE(shown(), QStringLiteral("10.00"));
    keys({"1", "M-", "C", "MR"});
    QCOMPARE(shown(), QStringLiteral("9.00"));
    keys({"MC"});
    QVERIFY(!calculator.hasMemory());
    // Once memory is empty again, the MR button goes back to disabled.
    QVERIFY(!form->findChild<QPushButton*>(QStringLiteral("KeyMR"))->isEnabled());
}

void TestCalculatorForm::keyboardAndPaste()
{
    CalculatorWidget& calculator = form->calculator();
    // Typed characters reach the calculator as key presses, and Return acts as "=".
    QTest::keyClicks(&calculator, QStringLiteral("12+3"));
    QTest::keyClick(&calculator, Qt::Key_Return);
    QCOMPARE(shown(), QStringLiteral("15.00"));
    // Pasting keeps only the digits and the point, so "a1b2.5x" shows 12.5 and replaces the
    // earlier result.
    QApplication::clipboard()->setText(QStringLiteral("a1b2.5x"));
    QTest::keyClick(&calculator, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(shown(), QStringLiteral("12.5"));
    QTest::keyClick(&calculator, Qt::Key_Backspace);
    QCOMPARE(shown(), QStringLiteral("12."));
}

void TestCalculatorForm::keepsItsDisplayBetweenOpenings()
{
    keys({"4", "2", "MS"});
    form->show();
    // CloseBtn only hides the form, so the display and the memory survive a second show.
    click("CloseBtn");
    QVERIFY(!form->isVisible());
    form->show();
    QCOMPARE(shown(), QStringLiteral("42"));
    QVERIFY(form->calculator().hasMemory());
}

QTEST_MAIN(TestCalculatorForm)
#include "tst_calculatorform.moc"
