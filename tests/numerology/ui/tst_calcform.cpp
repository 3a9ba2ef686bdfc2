/*
 * Drives the numerology calculator window (TCalcFrm) through its widgets, as a user would, and
 * checks what it shows, asks, exports and prints. A fresh calculator and Y-question window are
 * created and linked before each test. All dialogs, messages, beeps, file choices and print
 * requests go through a RecordingUiServices member, which records them and hands back answers the
 * test queues in advance. initTestCase installs a small icon theme in a temporary folder so that
 * the icon of each picture button can be checked. Private helpers find child widgets by object
 * name and read back exported RTF files.
 */
#include "console/ui/toneform.h"
#include "controls/datefield.h"
#include "controls/linklabel.h"
#include "numerology/ui/calcform.h"
#include "numerology/ui/calculatorform.h"
#include "numerology/ui/yform.h"
#include "support/documents.h"
#include "support/recordinguiservices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QIcon>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

class TestCalcForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void window();
    void analysisOnEveryChange();
    void methodButtonSwitchesAndBack();
    void clear();
    void longNamesScrollAllThreeRows();
    void handOverFromTheConsole();
    void typingUpperCasesAndAsksAboutY();
    void yWalk_data();
    void yWalk();
    void paste();
    void datePanelOpensAndStays();
    void dateCalculation_data();
    void dateCalculation();
    void dateFieldKeys();
    void dateOrderFollowsTheSystem_data();
    void dateOrderFollowsTheSystem();
    void enterPressesTheFocusedButton();
    void pictureButtons_data();
    void pictureButtons();
    void exportWritesTheReport();
    void exportDateLine_data();
    void exportDateLine();
    void exportCancelledOrRefused();
    void printWithoutPrinterOffersAFile();
    void printGoesToTheChosenPrinter();
    void internetOpensANewLinksWindowEachTime();

private:
    QLineEdit* field(const char* name) const
    {
        return form->findChild<QLineEdit*>(QLatin1String(name));
    }
    QString text(const char* name) const
    {
        // The name must belong to a line edit or a label: if neither exists, the label lookup
        // returns null and is dereferenced.
        if (const auto* edit = field(name))
            return edit->text();
        return form->findChild<QLabel*>(QLatin1String(name))->text();
    }
    void click(QWidget* window, const char* name)
    {
        window->findChild<QPushButton*>(QLatin1String(name))->click();
    }
    DateField* dateField() const
    {
        return form->findChild<DateField*>(QStringLiteral("EsDateEdit1"));
    }

    // The paragraphs of an exported file, tabs kept; empty when it cannot be read.
    QStringList exported(const QString& path) const
    {
        // An unreadable file and an RTF that fails to parse both yield an empty list, so a
        // comparison fails instead of the test crashing.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList texts;
        for (const documents::Paragraph& p :
             documents::rtfParagraphs(file.readAll()).value_or(QList<documents::Paragraph>{}))
            texts << p.text;
        return texts;
    }

    // Cleared in init, so counts such as beeps and dialogs start at zero in every test.
    RecordingUiServices services;
    std::unique_ptr<TCalcFrm> form;
    std::unique_ptr<TYFrm> yForm;
    // Must outlive the whole run, because the icon theme search path points into it.
    QTemporaryDir iconThemes;
};

void TestCalcForm::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // An icon theme with some of the picture buttons' icons, each a plain colour.
    QVERIFY(iconThemes.isValid());
    QDir theme(iconThemes.filePath(QStringLiteral("plain")));
    QVERIFY(theme.mkpath(QStringLiteral("16x16")));
    QFile index(theme.filePath(QStringLiteral("index.theme")));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=plain\nDirectories=16x16\n\n[16x16]\nSize=16\nType=Fixed\n");
    index.close();
    for (const char* name : {"edit-clear", "x-office-calendar", "help-browser", "window-close"}) {
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(theme.filePath(QStringLiteral("16x16/%1.png").arg(name))));
    }
    QIcon::setThemeSearchPaths({iconThemes.path()});
    QIcon::setThemeName(QStringLiteral("plain"));
}

void TestCalcForm::init()
{
    services.clear();
    form = std::make_unique<TCalcFrm>();
    // Both windows are rebuilt for each test so that no Y answer, date or method carries over.
    // SetYForm links the calculator to the question window it shows.
    yForm = std::make_unique<TYFrm>();
    form->SetYForm(yForm.get());
}

void TestCalcForm::cleanup()
{
    // Locale-changing tests set the default themselves; restoring it here keeps the next test in
    // US order.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The Y window is destroyed before the calculator that was given a pointer to it.
    yForm.reset();
    form.reset();
}

void TestCalcForm::window()
{
    QCOMPARE(form->windowTitle(), QStringLiteral("Numerology Calculator"));
    QCOMPARE(form->size(), QSize(474, 314));
    QCOMPARE(form->findChild<QPushButton*>(QStringLiteral("MthBtn"))->text(),
             QStringLiteral("Pythagorean"));
    QCOMPARE(text("VTotal"), QStringLiteral("0"));
    QCOMPARE(text("ttt"), QStringLiteral("0"));
    // The date panel starts hidden, and the window is 474 wide without it.
    QVERIFY(!form->findChild<QWidget*>(QStringLiteral("Panel3"))->isVisible());
    // Colour 16776176: the read-only fields and the count table.
    const QColor paleBlue(240, 251, 255);
    QCOMPARE(field("Vowels")->palette().color(QPalette::Base), paleBlue);
    QCOMPARE(field("NmDt")->palette().color(QPalette::Base), paleBlue);
    auto* table = form->findChild<QWidget*>(QStringLiteral("Panel2"));
    // The pixel is taken 3 pixels in from the bottom right of the count table, inside its
    // background.
    QCOMPARE(table->grab().toImage().pixelColor(table->width() - 3, table->height() - 3), paleBlue);
}

void TestCalcForm::analysisOnEveryChange()
{
    form->SetDataText(QStringLiteral("MARY"));
    QCOMPARE(text("Vowels"), QStringLiteral(" 1  "));
    QCOMPARE(text("Constants"), QStringLiteral("4 97"));
    QCOMPARE(text("VTotal"), QStringLiteral("1"));
    // M=4, R=9 and Y=7 give 20, and 2+0 = 2. The upper-case Y is a consonant here.
    QCOMPARE(text("CTotal"), QStringLiteral("20 / 2"));
    QCOMPARE(text("Total"), QStringLiteral("21 / 3"));
    QCOMPARE((QStringList{text("V1"), text("C4"), text("C7"), text("C9"), text("vvt"), text("cct"),
                          text("ttt")}),
             (QStringList{"1", "1", "1", "1", "1", "3", "4"}));
    QCOMPARE(form->NameTotal(), 21);
    // The count table is read out whole, as it shows.
    QCOMPARE(form->findChild<QWidget*>(QStringLiteral("Panel2"))->accessibleDescription(),
             QStringLiteral("Vowels: 1 once; 1 in all. Consonants: 4 once, 7 once, 9 once; 3 in "
                            "all. Total: 1 once, 4 once, 7 once, 9 once; 4 in all."));
    form->SetDataText(QStringLiteral("ANNA 7"));
    // The letters A, N, N, A give 1+5+5+1 = 12, and the digit 7 adds to make 19. That reduces to
    // 10 and then to 1, and every step is shown.
    QCOMPARE(text("Total"), QStringLiteral("19 / 10 / 1"));
    QCOMPARE(form->DigitSum(), 7);
    // The digit is part of the total but not of the letter count, which stays at the four letters.
    QCOMPARE(text("ttt"), QStringLiteral("4"));
}

void TestCalcForm::methodButtonSwitchesAndBack()
{
    form->SetDataText(QStringLiteral("MARY"));
    click(form.get(), "MthBtn");
    QCOMPARE(form->MethodFlag(), 1);
    QCOMPARE(form->findChild<QPushButton*>(QStringLiteral("MthBtn"))->text(),
             QStringLiteral("Chaldean"));
    // Under Chaldean values M=4, R=2 and Y=1, the same letters give A+M+R+Y = 1+4+2+1 = 8, which
    // needs no reduction.
    QCOMPARE(text("Constants"), QStringLiteral("4 21"));
    QCOMPARE(text("Total"), QStringLiteral("8"));
    // Two letters, A and Y, are worth 1 under this method.
    QCOMPARE(text("T1"), QStringLiteral("2"));
    click(form.get(), "MthBtn");
    QCOMPARE(form->MethodFlag(), 0);
    QCOMPARE(text("Total"), QStringLiteral("21 / 3"));
}

void TestCalcForm::clear()
{
    form->SetDataText(QStringLiteral("MARY"));
    click(form.get(), "Clearbtn");
    QCOMPARE(form->DataText(), QString());
    QCOMPARE((QStringList{text("Vowels"), text("Constants"), text("VTotal"), text("CTotal"),
                          text("Total"), text("vvt"), text("cct"), text("ttt"), text("C4")}),
             (QStringList{"", "", "0", "0", "0", "0", "0", "0", "0"}));
    QCOMPARE(form->findChild<QWidget*>(QStringLiteral("Panel2"))->accessibleDescription(),
             QStringLiteral("Vowels: 0 in all. Consonants: 0 in all. Total: 0 in all."));
    QCOMPARE(form->NameTotal(), 0);
}

// A name wider than the fields scrolls the vowel and consonant rows with it, so that each digit
// stays under its letter: the three show the same stretch of their text, wherever the caret
// goes in any of them.
void TestCalcForm::longNamesScrollAllThreeRows()
{
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QLineEdit* data = field("Data");
    data->setFocus();
    data->clear();
    // 40 characters, with a space, typed one key at a time.
    QTest::keyClicks(data, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWX ABCDEFGHIJKLMNO"));
    const auto shownStretches = [&] {
        // Each row's caret position and the x of its caret rectangle are collected; all three must
        // agree for the rows to show the same stretch of text.
        form->grab();  // paints the fields, which is when they scroll
        QStringList stretches;
        for (const char* name : {"Data", "Vowels", "Constants"}) {
            const QLineEdit* row = field(name);
            stretches
                << QStringLiteral("%1 at %2")
                       .arg(row->cursorPosition())
                       .arg(row->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x());
        }
        return stretches;
    };
    const auto same = [](const QStringList& stretches) {
        // True when every entry equals the first one.
        return stretches.count(stretches.front()) == stretches.size();
    };
    QVERIFY2(same(shownStretches()), qPrintable(shownStretches().join(u',')));
    QTest::keyClick(data, Qt::Key_Home);
    QVERIFY2(same(shownStretches()), qPrintable(shownStretches().join(u',')));
    // 37 steps from Home moves the caret to a point past the visible width, forcing a scroll.
    for (int i = 0; i < 37; ++i)
        QTest::keyClick(data, Qt::Key_Right);
    QVERIFY2(same(shownStretches()), qPrintable(shownStretches().join(u',')));
    // Moving the caret in a derived row must scroll the data row too, not only the other way
    // round.
    QTest::keyClick(field("Vowels"), Qt::Key_Home);
    QVERIFY2(same(shownStretches()), qPrintable(shownStretches().join(u',')));
}

void TestCalcForm::handOverFromTheConsole()
{
    TToneFrm console;
    console.SetNumerologyForm(form.get());
    // Surrounding blanks and a tab are trimmed, and the name arrives upper-cased.
    console.findChild<QLineEdit*>(QStringLiteral("DataBx"))->setText(QStringLiteral("  Mary \t"));
    console.findChild<QPushButton*>(QStringLiteral("MthBtn"))->click();  // Chaldean
    console.findChild<QPushButton*>(QStringLiteral("NumCalcBtn"))->click();
    // The calculator is the first dialog shown; the Y question comes after it.
    QCOMPARE(services.dialogs.value(0), form.get());
    QCOMPARE(form->DataText(), QStringLiteral("MARY"));
    QCOMPARE(form->MethodFlag(), 1);
    QCOMPARE(text("Total"), QStringLiteral("8"));  // analysed under the method handed over
    // The position of the Y counts from 1: the fourth letter of MARY.
    QCOMPARE(form->YPos(), 4);
    // Shown with a Y in its text, the window asks about it.
    QTRY_COMPARE(services.dialogs.value(1), yForm.get());
    QCOMPARE(yForm->findChild<QLineEdit*>(QStringLiteral("DataBx"))->text(),
             QStringLiteral("MARY"));
    click(yForm.get(), "YesBtn");
    QCOMPARE(form->DataText(), QStringLiteral("MARy"));
    // Under Chaldean A=1 and the marked y=1, so the vowels now total 2.
    QCOMPARE(text("VTotal"), QStringLiteral("2"));
}

void TestCalcForm::typingUpperCasesAndAsksAboutY()
{
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QLineEdit* data = field("Data");
    data->setFocus();
    QTest::keyClicks(data, QStringLiteral("mar"));
    // Typed letters are upper-cased as they arrive, and no question is asked until a Y is typed.
    QCOMPARE(data->text(), QStringLiteral("MAR"));
    QVERIFY(services.dialogs.isEmpty());
    QTest::keyClick(data, Qt::Key_Y);
    QCOMPARE(data->text(), QStringLiteral("MARY"));
    QCOMPARE(services.dialogs.value(0), yForm.get());
    QCOMPARE(form->YPos(), 4);
    QCOMPARE(form->YTyped(), 1);
    click(yForm.get(), "YesBtn");
    QCOMPARE(data->text(), QStringLiteral("MARy"));
    // Marking the y keeps the caret where it was, after the fourth letter, and resets the Y
    // position to 0.
    QCOMPARE(data->cursorPosition(), 4);
    QCOMPARE(form->YPos(), 0);

    // Typing stops at 40 characters; a set text may be longer.
    data->clear();
    QTest::keyClicks(data, QString(45, u'b'));
    // Only typed input is limited: 45 key presses leave 40 letters, while SetDataText below stores
    // all 50.
    QCOMPARE(data->text(), QString(40, u'B'));
    form->SetDataText(QString(50, u'B'));
    QCOMPARE(data->text().size(), 50);

    // Text an input method commits is typed text too.
    const auto commit = [&](const QString& text) {
        QInputMethodEvent composed;
        composed.setCommitString(text);
        QApplication::sendEvent(data, &composed);
    };
    data->clear();
    commit(QStringLiteral("ann"));
    QCOMPARE(data->text(), QStringLiteral("ANN"));
    data->setText(QString(38, u'B'));
    commit(QStringLiteral("lee"));
    // With 38 letters present, only two of the three committed letters fit; a further commit keeps
    // the length at 40.
    QCOMPARE(data->text(), QString(38, u'B') + QStringLiteral("LE"));
    commit(QStringLiteral("x"));
    QCOMPARE(data->text().size(), 40);
}

void TestCalcForm::yWalk_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("answers");
    // For each question, the text the Y window shows, which includes earlier answers up to the Y
    // being asked about.
    QTest::addColumn<QStringList>("asked");  // what DataBx shows at each question
    QTest::addColumn<QString>("result");

    QTest::newRow("yes then no") << "YVY" << QStringList{"YesBtn", "NoBtn"}
                                 << QStringList{"Y", "yVY"} << "yVY";
    QTest::newRow("no then yes") << "YVY" << QStringList{"NoBtn", "YesBtn"}
                                 << QStringList{"Y", "YVY"} << "YVy";
    QTest::newRow("yes then cancel")
        << "YVY" << QStringList{"YesBtn", "CancelBtn"} << QStringList{"Y", "yVY"} << "YVY";
    QTest::newRow("a marked y is not asked")
        << "yAY" << QStringList{"YesBtn"} << QStringList{"yAY"} << "yAy";
}

void TestCalcForm::yWalk()
{
    QFETCH(QString, text);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, asked);
    QFETCH(QString, result);

    form->SetDataText(text);
    // The Y position counts from 1, so a first Y at index 0 is position 1.
    form->SetYPos(int(text.indexOf(u'Y')) + 1);
    form->show();
    // Showing the window starts the questions, and the first appears asynchronously.
    QTRY_COMPARE(services.dialogs.value(0), yForm.get());
    auto* shown = yForm->findChild<QLineEdit*>(QStringLiteral("DataBx"));
    for (qsizetype i = 0; i < answers.size(); ++i) {
        QCOMPARE(shown->text(), asked[i]);
        // The label shows the whole text upper-cased, whatever has been answered so far.
        QCOMPARE(yForm->findChild<QLabel*>(QStringLiteral("DataLb"))->text(), text.toUpper());
        click(yForm.get(), answers[i].toLatin1().constData());
    }
    QCOMPARE(form->DataText(), result);
    QCOMPARE(form->YPos(), 0);
    QVERIFY(!yForm->isVisible());
    // In yVY the lower-case y is a vowel, so there is one vowel and two consonants.
    if (result == QStringLiteral("yVY"))
        QCOMPARE((QStringList{this->text("vvt"), this->text("cct")}), (QStringList{"1", "2"}));
}

void TestCalcForm::paste()
{
    QApplication::clipboard()->setText(QStringLiteral("abc"));
    click(form.get(), "PasteBtn");
    QCOMPARE(form->DataText(), QStringLiteral("ABC"));
    // Pasted text is upper-cased like typed text, and the Y question only opens when a Y is
    // present.
    QVERIFY(services.dialogs.isEmpty());  // no Y, no question

    QApplication::clipboard()->setText(QStringLiteral("yvy mary"));
    click(form.get(), "PasteBtn");
    QCOMPARE(form->DataText(), QStringLiteral("YVY MARY"));
    // The first Y of the pasted text is at position 1.
    QCOMPARE(form->YPos(), 1);
    QCOMPARE(services.dialogs.value(0), yForm.get());
    click(yForm.get(), "CancelBtn");

    // An empty clipboard pastes as an empty name, replacing what was there.
    QApplication::clipboard()->clear();
    click(form.get(), "PasteBtn");
    QCOMPARE(form->DataText(), QString());
}

void TestCalcForm::datePanelOpensAndStays()
{
    form->show();
    const QPoint at = form->pos();
    click(form.get(), "CalendarBtn");
    QVERIFY(form->findChild<QWidget*>(QStringLiteral("Panel3"))->isVisible());
    // Opening the date panel widens the window from 474 to 614 and shifts it 71 to the left.
    QCOMPARE(form->width(), 614);
    QCOMPARE(form->pos().x(), at.x() - 71);
    dateField()->setText(QStringLiteral("12/25/1990"));
    click(form.get(), "DtCalcBtn");
    click(form.get(), "ExitBtn");
    QVERIFY(!form->isVisible());
    form->show();
    // Hiding the window keeps the panel open and the date results in place.
    QVERIFY(form->findChild<QWidget*>(QStringLiteral("Panel3"))->isVisible());
    QCOMPARE(text("DtTot"), QStringLiteral("29 / 11 / 2"));
    form->findChild<QToolButton*>(QStringLiteral("frSpeedButton1"))->click();
    QVERIFY(!form->findChild<QWidget*>(QStringLiteral("Panel3"))->isVisible());
    // Closing the panel restores the narrow width.
    QCOMPARE(form->width(), 474);
}

void TestCalcForm::dateCalculation_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    // The four results are day, month and day, full date, and name and date. The last is empty
    // when no name is entered.
    QTest::addColumn<QStringList>("results");  // day, month and day, date, name and date

    QTest::newRow("MARY, 25 December 1990")
        << "MARY"
        << "12/25/1990" << QStringList{"25 / 7", "10 / 1", "29 / 11 / 2", "50 / 5"};
    QTest::newRow("other separators") << "MARY"
                                      << "3-5.2001" << QStringList{"5", "8", "11 / 2", "32 / 5"};
    QTest::newRow("29 November 1999")
        << ""
        << "11/29/1999" << QStringList{"29 / 11 / 2", "13 / 4", "41 / 5", ""};
    QTest::newRow("two-digit year") << ""
                                    << "3/5/05" << QStringList{"5", "8", "23 / 5", ""};
    QTest::newRow("not a date") << "MARY"
                                << "13/45/1990" << QStringList{"", "", "", ""};
    QTest::newRow("five-digit year") << "MARY"
                                     << "12/25/19900" << QStringList{"", "", "", ""};
}

void TestCalcForm::dateCalculation()
{
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QStringList, results);
    form->SetDataText(name);
    dateField()->setText(typed);
    click(form.get(), "DtCalcBtn");
    QCOMPARE((QStringList{text("DyTot"), text("MnTot"), text("DtTot"), text("NmDt")}), results);
    // A message appears only when the date is rejected, and then all four results stay empty.
    QCOMPARE(services.messages.isEmpty(), !results.front().isEmpty());
    if (results.front().isEmpty())
        QCOMPARE(services.messages.front().text,
                 QStringLiteral("'%1' is not a valid date").arg(typed));
    else
        QVERIFY(form->DateSum() > 0);
}

void TestCalcForm::dateFieldKeys()
{
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    click(form.get(), "CalendarBtn");
    form->SetDataText(QStringLiteral("MARY"));
    QLineEdit* editor = dateField()->editor();
    QTest::keyClicks(editor, QStringLiteral("12/25/1990"));
    // The letter is refused and beeps once; the text is unchanged.
    QTest::keyClick(editor, Qt::Key_A);
    QCOMPARE(editor->text(), QStringLiteral("12/25/1990"));
    QCOMPARE(services.beeps, 1);
    QTest::keyClick(editor, Qt::Key_Return);
    // Return in the date field calculates, giving 21 + 29 = 50, then 5.
    QCOMPARE(text("NmDt"), QStringLiteral("50 / 5"));
    // The name and date follow the name.
    form->SetDataText(QStringLiteral("MARYA"));
    // The extra A adds 1 to the name, so 22 + 29 = 51, then 5+1 = 6.
    QCOMPARE(text("NmDt"), QStringLiteral("51 / 6"));
    // Editing the date clears every result at once.
    QTest::keyClick(editor, Qt::Key_Backspace);
    QCOMPARE((QStringList{text("DyTot"), text("MnTot"), text("DtTot"), text("NmDt")}),
             (QStringList{"", "", "", ""}));
    // After an edit the stored date sum is 0 as well as the shown results.
    QCOMPARE(form->DateSum(), 0);
    // An empty field means today.
    editor->clear();
    click(form.get(), "DtCalcBtn");
    QVERIFY(!text("DtTot").isEmpty());

    // A two-digit year is shown with four once the field is left; Enter leaves it for "Calc".
    editor->clear();
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("3/5/05"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The year is expanded to four digits when Return moves on to the calculation, and it then
    // computes as 1905.
    QCOMPARE(editor->text(), QStringLiteral("3/5/1905"));
    QCOMPARE(text("DtTot"), QStringLiteral("23 / 5"));
    // Neither the calculation nor Escape beeps; the count stays at the one refused letter.
    QCOMPARE(services.beeps, 1);

    // Escape closes the window from the date field too.
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(!form->isVisible());
    QCOMPARE(services.beeps, 1);
}

void TestCalcForm::dateOrderFollowsTheSystem_data()
{
    QTest::addColumn<QLocale>("system");
    QTest::addColumn<QString>("label");
    // The date 25 December 1990 written in that locale's order.
    QTest::addColumn<QString>("written");  // 25 December 1990 in that order

    QTest::newRow("United States")
        << QLocale(QLocale::English, QLocale::UnitedStates) << "Month/Day/Year"
        << "12/25/1990";
    QTest::newRow("United Kingdom")
        << QLocale(QLocale::English, QLocale::UnitedKingdom) << "Day/Month/Year"
        << "25/12/1990";
    QTest::newRow("Japan") << QLocale(QLocale::Japanese, QLocale::Japan) << "Year/Month/Day"
                           << "1990/12/25";
}

// The label names the order the field reads, and the calendar writes in it.
void TestCalcForm::dateOrderFollowsTheSystem()
{
    QFETCH(QLocale, system);
    QFETCH(QString, label);
    QFETCH(QString, written);
    QLocale::setDefault(system);
    // A separate window built after the locale is set; it has no Y window attached.
    TCalcFrm calc;
    calc.show();
    calc.findChild<QPushButton*>(QStringLiteral("CalendarBtn"))->click();
    QCOMPARE(calc.findChild<QLabel*>(QStringLiteral("Label1"))->text(), label);

    auto* date = calc.findChild<DateField*>(QStringLiteral("EsDateEdit1"));
    date->setText(written);
    calc.findChild<QPushButton*>(QStringLiteral("DtCalcBtn"))->click();
    QVERIFY2(services.messages.isEmpty(), qPrintable(services.messages.value(0).text));
    QCOMPARE(calc.findChild<QLineEdit*>(QStringLiteral("DtTot"))->text(),
             QStringLiteral("29 / 11 / 2"));

    date->setText(QString());
    date->findChild<QToolButton*>(QStringLiteral("DropDown"))->click();
    auto* calendar = date->findChild<QCalendarWidget*>(QStringLiteral("Calendar"));
    QVERIFY(calendar && calendar->isVisible());
    // Choosing a day in the drop-down calendar writes the date back in the locale's order.
    Q_EMIT calendar->clicked(QDate(1990, 12, 25));
    QCOMPARE(date->text(), written);
}

void TestCalcForm::enterPressesTheFocusedButton()
{
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto* method = form->findChild<QPushButton*>(QStringLiteral("MthBtn"));
    method->setFocus();
    QTest::keyClick(method, Qt::Key_Return);
    // Return and keypad Enter each toggle the method once: Pythagorean to Chaldean and back.
    QCOMPARE(form->MethodFlag(), 1);
    QTest::keyClick(method, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(form->MethodFlag(), 0);

    // The Y question's buttons take Enter themselves: one press is one answer.
    QApplication::clipboard()->setText(QStringLiteral("mary"));
    click(form.get(), "PasteBtn");
    QCOMPARE(services.dialogs.value(0), yForm.get());
    yForm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(yForm.get()));
    auto* yes = yForm->findChild<QPushButton*>(QStringLiteral("YesBtn"));
    QSignalSpy answered(yes, &QPushButton::clicked);
    yes->setFocus();
    QTest::keyClick(yes, Qt::Key_Return);
    // The spy proves a single click, so the key press is not also handled by a default button.
    QCOMPARE(answered.size(), 1);
    QCOMPARE(form->DataText(), QStringLiteral("MARy"));
}

void TestCalcForm::pictureButtons_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("hint");
    // The theme icon's name expected, or empty when the style's standard icon must be used.
    QTest::addColumn<QString>("themeIcon");  // empty: the theme has none
    QTest::addColumn<int>("styleIcon");      // the fallback

    const auto row = [](const char* window, const char* button, const char* hint,
                        const char* themeIcon, QStyle::StandardPixmap styleIcon) {
        QTest::addRow("%s %s", window, button)
            << QString::fromLatin1(window) << QString::fromLatin1(button)
            << QString::fromLatin1(hint) << QString::fromLatin1(themeIcon) << int(styleIcon);
    };
    row("numerology", "Clearbtn", "Clear Data", "edit-clear", QStyle::SP_DialogResetButton);
    row("numerology", "CalendarBtn", "Open or Close Date Calculator", "x-office-calendar",
        QStyle::SP_FileDialogDetailedView);
    row("numerology", "PasteBtn", "Paste from Clipboard", "", QStyle::SP_DialogApplyButton);
    row("numerology", "DtClearBtn", "Clear Date", "edit-clear", QStyle::SP_DialogResetButton);
    row("numerology", "DtHelpBtn", "Open Help", "help-browser", QStyle::SP_DialogHelpButton);
    row("numerology", "frSpeedButton1", "Close Date Calculator", "window-close",
        QStyle::SP_TitleBarCloseButton);
    row("calculator", "HelpBtn", "Open Help", "help-browser", QStyle::SP_DialogHelpButton);
    row("console", "ClearBtn", "Clear Data Entry", "edit-clear", QStyle::SP_DialogResetButton);
}

// Picture buttons show the icon theme's picture for their role, else the style's.
void TestCalcForm::pictureButtons()
{
    QFETCH(QString, window);
    QFETCH(QString, button);
    QFETCH(QString, hint);
    QFETCH(QString, themeIcon);
    QFETCH(int, styleIcon);
    TCalculatorFrm calculator;
    TToneFrm console;
    // Picks which of the three windows owns the button under test.
    QWidget* owner = window == u"numerology"   ? static_cast<QWidget*>(form.get())
                     : window == u"calculator" ? static_cast<QWidget*>(&calculator)
                                               : &console;
    const auto* picture = owner->findChild<QAbstractButton*>(button);
    QVERIFY(picture);
    QCOMPARE(picture->toolTip(), hint);
    const QIcon icon = picture->icon();
    if (!themeIcon.isEmpty()) {
        QCOMPARE(icon.name(), themeIcon);
        // The centre pixel tells the theme's dark cyan picture from any other icon of the same
        // name.
        QCOMPARE(icon.pixmap(16).toImage().pixelColor(8, 8), QColor(Qt::darkCyan));
    } else {
        const QIcon standard =
            picture->style()->standardIcon(QStyle::StandardPixmap(styleIcon), nullptr, picture);
        // The fallback is checked by comparing rendered 16-pixel images with the style's standard
        // icon for that button.
        QCOMPARE(icon.pixmap(16).toImage(), standard.pixmap(16).toImage());
    }
}

void TestCalcForm::exportWritesTheReport()
{
    QTemporaryDir folder;
    form->SetDataText(QStringLiteral("MARy"));  // the Y marked as a vowel
    // The answer has no suffix; the default suffix "rtf" is expected to be added to it.
    services.fileAnswers << folder.filePath(QStringLiteral("mary"));
    click(form.get(), "ExportBtn");
    QCOMPARE(services.fileRequests.size(), 1);
    // The filter uses a "description|pattern" form rather than Qt's own filter syntax.
    QCOMPARE(services.fileRequests[0].filter, QStringLiteral("Rich Text File  (*.rtf)|*.rtf"));
    QCOMPARE(services.fileRequests[0].defaultSuffix, QStringLiteral("rtf"));
    const QString path = folder.filePath(QStringLiteral("mary.rtf"));
    QCOMPARE(exported(path).mid(0, 4),
             (QStringList{"\tPythagorean System\tTotal", "\t        Vowels:\t 1 7\t8",
                          "\t             Data:\tMARY\t21 / 3", "\tConsonants:\t4 9 \t13 / 4"}));

    // The same name again: replaced without a question.
    click(form.get(), "MthBtn");
    services.fileAnswers << path;
    click(form.get(), "ExportBtn");
    QVERIFY(services.questions.isEmpty());
    QVERIFY(services.messages.isEmpty());
    // No question and no message were recorded: the existing file was replaced silently.
    QCOMPARE(exported(path).value(0), QStringLiteral("\tChaldean System\tTotal"));
}

void TestCalcForm::exportDateLine_data()
{
    QTest::addColumn<bool>("panelOpen");
    // The date is retyped after the calculation, which clears the results before the export.
    QTest::addColumn<bool>("changedSince");  // the date typed anew after the calculation
    QTest::addColumn<QString>("line");
    QTest::newRow("a date") << true << false
                            << "\t12/25/1990:\t29 / 11 / 2\tName and Date:\t50 / 5\tDay:\t25 / 7";
    QTest::newRow("panel closed after a date") << false << false << "\t\t\t\t\t\t";
    QTest::newRow("panel open, no date calculated") << true << true << "\t\t\t\t\t\t";
}

void TestCalcForm::exportDateLine()
{
    QFETCH(bool, panelOpen);
    QFETCH(bool, changedSince);
    QFETCH(QString, line);
    form->show();
    form->SetDataText(QStringLiteral("MARY"));
    click(form.get(), "CalendarBtn");
    dateField()->setText(QStringLiteral("12/25/1990"));
    click(form.get(), "DtCalcBtn");
    if (changedSince)
        dateField()->setText(QStringLiteral("12/26/1990"));
    if (!panelOpen)
        click(form.get(), "CalendarBtn");
    // The window need not be on the screen to export.
    form->hide();
    QTemporaryDir folder;
    services.fileAnswers << folder.filePath(QStringLiteral("dated.rtf"));
    click(form.get(), "ExportBtn");
    // The date line is the ninth paragraph, after the eight rows of the name analysis.
    QCOMPARE(exported(folder.filePath(QStringLiteral("dated.rtf"))).value(8), line);
}

void TestCalcForm::exportCancelledOrRefused()
{
    QTemporaryDir folder;
    form->SetDataText(QStringLiteral("MARY"));
    // No file answer is queued, so the file request is cancelled: nothing is written and nothing
    // is reported.
    click(form.get(), "ExportBtn");  // cancelled
    QCOMPARE(services.fileRequests.size(), 1);
    QVERIFY(services.messages.isEmpty());
    QVERIFY(QDir(folder.path()).isEmpty());

    // The folder "missing" does not exist, so creating the file fails.
    const QString path = folder.filePath(QStringLiteral("missing/mary.rtf"));
    services.fileAnswers << path;
    click(form.get(), "ExportBtn");
    QCOMPARE(services.messages.size(), 1);
    QVERIFY2(services.messages[0].text.startsWith(QStringLiteral("Cannot create file ") + path),
             qPrintable(services.messages[0].text));
    QCOMPARE(services.messages[0].kind, UiServices::MessageKind::Error);
    // The failed export leaves nothing behind, not even the missing folder.
    QVERIFY(QDir(folder.path()).isEmpty());
}

void TestCalcForm::printWithoutPrinterOffersAFile()
{
    form->SetDataText(QStringLiteral("MARY"));
    QString offered;
    // With no printers listed, the printer given to the dialog must already be set to PDF output
    // with a file name; returning false cancels.
    services.printAnswer = [&](QPrinter& printer) {
        if (printer.outputFormat() == QPrinter::PdfFormat)
            offered = printer.outputFileName();
        return false;  // cancelled
    };
    click(form.get(), "PrintBtn");
    QCOMPARE(services.printRequests.size(), 1);
    QVERIFY2(offered.endsWith(QStringLiteral(".pdf")), qPrintable(offered));
    QVERIFY(services.messages.isEmpty());
}

void TestCalcForm::printGoesToTheChosenPrinter()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("printed.pdf"));
    form->SetDataText(QStringLiteral("MARY"));
    services.printers << QStringLiteral("Office");
    click(form.get(), "PrintBtn");  // the dialog cancelled
    QCOMPARE(services.printRequests.size(), 1);
    // The request asks for one collated copy of a one-page report.
    QCOMPARE(services.printRequests[0].copies, 1);
    QVERIFY(services.printRequests[0].collate);
    QCOMPARE(services.printRequests[0].pageCount, 1);
    // Cancelling the dialog prints nothing.
    QVERIFY(QDir(folder.path()).isEmpty());

    // The user prints to a file from the dialog.
    services.printAnswer = [&](QPrinter& printer) {
        // Printing to a file from the dialog: the callback switches the printer to PDF output at
        // the test's path and accepts.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    };
    click(form.get(), "PrintBtn");
    QVERIFY(services.messages.isEmpty());
    QString error;
    const std::optional<QString> text = documents::pdfText(path, &error);
    QVERIFY2(text, qPrintable(error));
    QCOMPARE(text->count(u'\f'), 1);
    for (const QString& expected :
         {QStringLiteral("MARY"), QStringLiteral("21 / 3"), QStringLiteral("Notes:"),
          QStringLiteral("Printed:"), QStringLiteral("https://sonarith.org")})
        QVERIFY2(text->contains(expected), qPrintable(expected + u'\n' + *text));
    // Placed from the paper's corner: the title starts 92 units (72.4 pt) from the left.
    const auto words = documents::pdfWords(path, &error);
    QVERIFY2(words && !words->isEmpty(), qPrintable(error));
    QVERIFY2(std::abs(words->front().box.left() - 72.4) < 1.5,
             qPrintable(QString::number(words->front().box.left())));
}

// "Internet" shows the links window modally over the calculator and destroys it when it
// closes: a link clicked in one opening is not visited in the next.
void TestCalcForm::internetOpensANewLinksWindowEachTime()
{
    QPointer<QDialog> links;
    QList<bool> visitedOnOpening;
    // Runs while the links window is shown modally. It records the window, checks its type and
    // parent, and clicks the update link once.
    services.whileShown = [&](QDialog* dialog) {
        links = dialog;
        QVERIFY(dialog->inherits("TInternetFrm"));
        QCOMPARE(dialog->parentWidget(), form.get());
        auto* update = dialog->findChild<LinkLabel*>(QStringLiteral("OvcURL6"));
        visitedOnOpening << update->visited();
        QTest::mouseClick(update, Qt::LeftButton, {}, update->rect().center());
    };
    form->show();
    click(form.get(), "InternetBtn");
    // The guarded pointer is null once the click returns, so the window was destroyed when it
    // closed.
    QVERIFY(links.isNull());
    click(form.get(), "InternetBtn");
    QVERIFY(links.isNull());
    QCOMPARE(services.dialogs.size(), 2);
    // The link is unvisited at both openings, so the second opening is a new window and not the
    // first one shown again.
    QCOMPARE(visitedOnOpening, QList<bool>({false, false}));
    QCOMPARE(services.openedAddresses,
             QStringList(2, QStringLiteral("https://sonarith.org/update")));
    QVERIFY(form->isVisible());
}

QTEST_MAIN(TestCalcForm)
#include "tst_calcform.moc"
