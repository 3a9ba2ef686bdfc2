/*
 * Checks TDonateFrm: its size, texts and control positions, and the query fields of its donation
 * address, which must match TInternetFrm. It also checks that its links and Donate button hand
 * addresses to RecordingUiServices' openedAddresses, and that Exit and Enter hide it. The services
 * object is one member kept across tests and cleared in init, while the form is built anew for
 * each test. Link colours are followed through LinkLabel's visited and hover state.
 */
#include "controls/linklabel.h"
#include "shell/ui/donateform.h"
#include "shell/ui/internetform.h"
#include "support/controls.h"
#include "support/recordinguiservices.h"

#include <QCursor>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <memory>

// The donation window as the end of the program shows it.
class TestDonateForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void window();
    void donationAddress();
    void linksOpenTheirPages_data();
    void linksOpenTheirPages();
    void donateOpensTheDonationPageAndStays();
    void exitHides();
    void enterPressesExit();

private:
    QPushButton* button(const char* name) const { return findControl<QPushButton>(*form_, name); }
    LinkLabel* link(const char* name) const { return findControl<LinkLabel>(*form_, name); }

    RecordingUiServices services_;
    std::unique_ptr<TDonateFrm> form_;
};

void TestDonateForm::init()
{
    // services_ outlives each test, so what the previous one recorded is cleared first.
    services_.clear();
    form_ = std::make_unique<TDonateFrm>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

void TestDonateForm::cleanup()
{
    form_.reset();
}

void TestDonateForm::window()
{
    QCOMPARE(form_->windowTitle(), QStringLiteral("Kindlyware - Good Karma for All of Us."));
    QCOMPARE(form_->size(), QSize(397, 368));
    // The window keeps a close button in its title bar.
    QVERIFY(form_->windowFlags() & Qt::WindowCloseButtonHint);
    QCOMPARE(findControl<QLabel>(*form_, "Label3")->text(), QStringLiteral("Sonarith"));
    QCOMPARE(button("DonateBtn")->geometry(), QRect(56, 328, 75, 25));
    QCOMPARE(button("ExitBtn")->geometry(), QRect(256, 328, 75, 25));
    QCOMPARE(button("DonateBtn")->text(), QStringLiteral("Donate"));
    QCOMPARE(button("ExitBtn")->text(), QStringLiteral("Exit"));

    auto* memo = findControl<QPlainTextEdit>(*form_, "Memo1");
    QVERIFY(memo->isReadOnly());
    QCOMPARE(memo->frameShape(), QFrame::NoFrame);
    // Split on line breaks into 11 rows: nine fixed, an empty tenth and a non-blank eleventh not
    // pinned here. Rows five and six keep their trailing space.
    const QStringList rows = memo->toPlainText().split(u'\n');
    QCOMPARE(rows.size(), 11);
    QCOMPARE(rows.first(9), (QStringList{
                                "This program is offered as Kindlyware.  The",
                                "intent is to generate and foster good karma",
                                "for all of us.",
                                "",
                                "If you find this program useful, please consider ",
                                "making a donation to support our programming ",
                                "efforts and operation of the web site.",
                                "",
                                "Thank you for your continued support.",
                            }));
    QCOMPARE(rows[9], QString());
    QVERIFY(!rows[10].trimmed().isEmpty());
    // Every row is seen whole: none is wider than the field, and all of them fit its height.
    for (const QString& row : rows)
        QVERIFY2(memo->fontMetrics().horizontalAdvance(row) < memo->viewport()->width(),
                 qPrintable(row));
    // Eleven rows times the line spacing must fit the viewport's height.
    QVERIFY(memo->fontMetrics().lineSpacing() * rows.size() <= memo->viewport()->height());
}

// The payment page's request fields, the same address in both windows.
void TestDonateForm::donationAddress()
{
    const QString address = link("OvcURL1")->address();
    // QUrlQuery reads '+' as itself, not as a space, so the expected values keep it.
    const QUrlQuery fields(QUrl(address).query());
    const std::pair<const char*, const char*> expected[] = {
        {"item_name", "Software+Donation"},
        {"item_number", "DN-101"},
        {"no_shipping", "1"},
        {"cn", "Optional+Note"},
        {"tax", "0"},
        {"currency_code", "USD"},
    };
    for (const auto& [field, value] : expected)
        QCOMPARE(fields.queryItemValue(QLatin1String(field)), QLatin1String(value));
    // The business field is only required to be present and non-empty.
    QVERIFY(!fields.queryItemValue(QStringLiteral("business")).isEmpty());
    QVERIFY(address.startsWith(QLatin1String("https://sonarith.org/")));
    // The other window's OvcURL1 must hold the very same address.
    TInternetFrm links;
    QCOMPARE(findControl<LinkLabel>(links, "OvcURL1")->address(), address);
}

void TestDonateForm::linksOpenTheirPages_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("page");
    QTest::newRow("donation") << "OvcURL1" << QPoint(88, 229) << "Make PayPal Donation"
                              << "https://sonarith.org/donate/pay";
    QTest::newRow("the scheme") << "OvcURL2" << QPoint(88, 261) << "Kindlyware"
                                << "https://sonarith.org/kindlyware";
}

void TestDonateForm::linksOpenTheirPages()
{
    QFETCH(QString, name);
    QFETCH(QPoint, at);
    QFETCH(QString, caption);
    QFETCH(QString, page);
    LinkLabel* label = link(name.toLatin1().constData());
    QCOMPARE(label->text(), caption);
    QCOMPARE(label->pos(), at);
    QCOMPARE(label->font().pixelSize(), 16);
    QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(caption));
    // A click in the middle of the label records one address. Its query is dropped before
    // comparing, so only the page is checked here.
    QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
    QCOMPARE(services_.openedAddresses.size(), 1);
    QCOMPARE(QUrl(services_.openedAddresses[0]).adjusted(QUrl::RemoveQuery).toString(), page);
    QVERIFY(form_->isVisible());
}

// "Donate" twice hands the donation page to the browser twice; the window stays, and the
// donation link, visited, turns maroon once the pointer has been over it and left.
void TestDonateForm::donateOpensTheDonationPageAndStays()
{
    const QString donation = link("OvcURL1")->address();
    button("DonateBtn")->click();
    button("DonateBtn")->click();
    // Two clicks give two openings of the same address; neither is merged into the other.
    QCOMPARE(services_.openedAddresses, QStringList({donation, donation}));
    QVERIFY(form_->isVisible());
    QVERIFY(link("OvcURL1")->visited());
    QVERIFY(!link("OvcURL2")->visited());

    LinkLabel* label = link("OvcURL1");
    // The real pointer is moved, and QTRY_COMPARE waits for the enter and leave events to change
    // the colour.
    QCursor::setPos(label->mapToGlobal(label->rect().center()));
    QTRY_COMPARE(label->colour(), LinkLabel::kHover);
    QCursor::setPos(form_->mapToGlobal(QPoint(4, 4)));
    QTRY_COMPARE(label->colour(), LinkLabel::kVisited);

    // With no browser "Donate" beeps and the window still stays.
    services_.openAnswer = false;
    button("DonateBtn")->click();
    QCOMPARE(services_.beeps, 1);
    QVERIFY(form_->isVisible());
}

// The end of the program waits for the window: "Exit" hides it and ends the wait.
void TestDonateForm::exitHides()
{
    // Hidden first so that exec() shows it afresh and waits in its own loop.
    form_->hide();
    // Once the loop runs, Exit is clicked. If that did not end the loop, the 5000 ms timer would
    // end it with -1, which differs from Rejected (0) and fails the check.
    QTimer::singleShot(0, button("ExitBtn"), &QPushButton::click);
    QTimer::singleShot(5000, form_.get(), [this] { form_->done(-1); });
    QCOMPARE(form_->exec(), int(QDialog::Rejected));
    QVERIFY(!form_->isVisible());
    QVERIFY(services_.openedAddresses.isEmpty());
}

// Enter, pressed to be done with the window, presses "Exit", also after a Tab to "Donate"
// the last time it showed.
void TestDonateForm::enterPressesExit()
{
    // Two rounds. The second begins after focus was moved to Donate and the window hidden, and
    // shows that focus is back on Exit when the window reappears.
    form_->hide();
    for (int time = 0; time < 2; ++time) {
        form_->show();
        QCOMPARE(form_->focusWidget(), button("ExitBtn"));
        // Return on the focused Exit hides the window and opens no address.
        QTest::keyClick(form_->focusWidget(), Qt::Key_Return);
        QVERIFY(!form_->isVisible());
        QVERIFY(services_.openedAddresses.isEmpty());
        form_->show();
        button("DonateBtn")->setFocus();
        form_->hide();
    }
}

QTEST_MAIN(TestDonateForm)
#include "tst_donateform.moc"
