/*
 * Drives the console window TToneFrm through its catalogue browser. This covers the grid DBGrid1,
 * the navigator buttons, "Tones" (ToneDB), which copies the current record's CPS into the slot
 * being edited, and "Data " (EditBtn), which opens the TAddFrm maintenance window. Each test gets
 * a fresh temporary folder from init and may write a catalogue there; start then makes that folder
 * current and shows the console. cleanup destroys the console, restores the working folder and
 * removes the temporary one, in that order. RecordingUiServices collects the messages and dialogs
 * the console raises, and its whileShown hook lets a test act inside a shown dialog.
 */
#include "catalogue/tonesdatabase.h"
#include "catalogue/ui/addform.h"
#include "console/ui/toneform.h"
#include "controls/numericedit.h"
#include "support/controls.h"
#include "support/recordinguiservices.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

using catalogue::ToneRecord;

namespace {

// Five records whose orders all differ. By Category (then CPS): 100, 300, 200, 400, 50.
const QList<ToneRecord> kRecords{
    {QStringLiteral("Alpha"), QStringLiteral("a1"), 300, QStringLiteral("S3")},
    {QStringLiteral("alpha"), QStringLiteral("a2"), 100, QStringLiteral("S1")},
    {QStringLiteral("Beta"), QStringLiteral("b1"), 200, QStringLiteral("S2")},
    {QStringLiteral("Gamma"), QStringLiteral("g1"), 50, QStringLiteral("S4")},
    {QStringLiteral("Beta"), QStringLiteral("b2"), 400, QStringLiteral("S0")},
};

// Reads a whole file; a missing or unreadable file gives an empty array rather than failing.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// The catalogue on the console, in a data folder of the test's own: the console looks for
// "Tones.abs" in the working folder it starts in.
class TestBrowser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void gridShowsTheCatalogue();
    void titleClickSortsAndKeepsTheRecord_data();
    void titleClickSortsAndKeepsTheRecord();
    void navigatorMovesTheSelection_data();
    void navigatorMovesTheSelection();
    void tonesFillsTheSlotAndMovesBothOn_data();
    void tonesFillsTheSlotAndMovesBothOn();
    void tonesWithAnEmptyCatalogue();
    void orderSurvivesReopening();
    void dataMaintainsTheCatalogue();
    void catalogueFiles_data();
    void catalogueFiles();

private:
    // Makes the catalogue (none: no file), then starts and shows the console in the folder.
    void start(const std::optional<QList<ToneRecord>>& records = kRecords);
    // The catalogue file inside the temporary folder, which start makes the working folder.
    QString cataloguePath() const { return folder->filePath(QLatin1String(catalogue::kFileName)); }
    QTableView* grid() const { return findControl<QTableView>(*form, "DBGrid1"); }
    NumericEdit* slotField(int slot) const
    {
        // The slot fields are named Tbx followed by the slot number.
        return findControl<NumericEdit>(*form, ("Tbx" + QByteArray::number(slot)).constData());
    }
    // The CPS column from top to bottom, as the grid shows it.
    QStringList cpsColumn() const;
    // The one selected row; -1 when none or several are selected.
    int selectedRow() const;
    // Clicks the middle of the row's Category cell, in the viewport coordinates that visualRect
    // returns.
    void clickRow(int row);
    // Clicks the middle of the column's header section, which is what sorts the grid.
    void clickTitle(int column);

    // Collects the messages and dialogs; it is cleared in init so each test sees only its own.
    RecordingUiServices services;
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<TToneFrm> form;
    // The working folder from before start changed it; cleanup puts it back.
    QString previousFolder;
};

void TestBrowser::init()
{
    services.clear();
    // A new folder for each test, so no catalogue carries over from one test to the next.
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    previousFolder = QDir::currentPath();
}

void TestBrowser::cleanup()
{
    // The console goes first, while its folder still exists. The working folder is then put back,
    // so the temporary folder is not current when it is removed.
    form.reset();
    QDir::setCurrent(previousFolder);
    folder.reset();
}

void TestBrowser::start(const std::optional<QList<ToneRecord>>& records)
{
    // nullopt writes no file at all, while an empty list writes a catalogue with no records.
    if (records) {
        QString error;
        QVERIFY2(catalogue::createCatalogueFile(cataloguePath(), *records, false, &error),
                 qPrintable(error));
    }
    QVERIFY(QDir::setCurrent(folder->path()));
    form = std::make_unique<TToneFrm>();
    form->show();
    form->activateWindow();
    // Waits for activation so that clicks and focus changes reach the window.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

QStringList TestBrowser::cpsColumn() const
{
    const QAbstractItemModel* model = grid()->model();
    QStringList column;
    for (int row = 0; row < model->rowCount(); ++row)
        column << model->index(row, 0).data().toString();
    return column;
}

int TestBrowser::selectedRow() const
{
    const QModelIndexList rows = grid()->selectionModel()->selectedRows();
    // More than one selected row counts as none.
    return rows.size() == 1 ? rows.front().row() : -1;
}

void TestBrowser::clickRow(int row)
{
    const QRect cell = grid()->visualRect(grid()->model()->index(row, 1));
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
}

void TestBrowser::clickTitle(int column)
{
    QHeaderView* titles = grid()->horizontalHeader();
    const QPoint at(titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2,
                    titles->height() / 2);
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, at);
}

void TestBrowser::gridShowsTheCatalogue()
{
    start();
    QTableView* view = grid();
    const QAbstractItemModel* model = view->model();
    const QHeaderView* titles = view->horizontalHeader();
    QStringList names;
    for (int column = 0; column < model->columnCount(); ++column)
        names << model->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(names, QStringList({"CPS", "Category", "SubCategory", "Source"}));
    QVERIFY(titles->font().bold());
    // Titles are centred, CPS cells are centred and text cells are left-aligned.
    QCOMPARE(model->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::AlignCenter);
    QCOMPARE(model->index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::AlignCenter);
    QVERIFY(model->index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignLeft);
    // The first three columns have fixed starting widths, and the last column takes the remaining
    // room.
    QCOMPARE(view->columnWidth(0), 55);
    QCOMPARE(view->columnWidth(1), 252);
    QCOMPARE(view->columnWidth(2), 252);
    QVERIFY(titles->stretchLastSection());
    QCOMPARE(titles->sectionResizeMode(0), QHeaderView::Interactive);
    QVERIFY(!titles->sectionsMovable());
    QVERIFY(!titles->isSortIndicatorShown());
    QVERIFY(view->verticalHeader()->isVisible());
    QVERIFY(view->showGrid());
    QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!(model->index(0, 0).flags() & Qt::ItemIsEditable));
    QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(view->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(view->toolTip(), QStringLiteral("Click column heading to sort."));
    const char* hints[][2] = {{"NavFirst", "First record"},
                              {"NavPrior", "Prior record"},
                              {"NavNext", "Next record"},
                              {"NavLast", "Last record"}};
    for (const auto& [name, hint] : hints)
        QCOMPARE(findControl(*form, name)->toolTip(), QString::fromLatin1(hint));

    // Opened on the first record in the order of Category, CPS, SubCategory.
    QCOMPARE(cpsColumn(), QStringList({"100", "300", "200", "400", "50"}));
    QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("alpha"));
    QCOMPARE(model->index(0, 3).data().toString(), QStringLiteral("S1"));
    // The first record is selected when the console opens, and nothing has been reported.
    QCOMPARE(selectedRow(), 0);
    QVERIFY(services.messages.isEmpty());

    // A click on a row makes it the current record, which "Tones" reads.
    clickRow(3);
    QCOMPARE(selectedRow(), 3);
    findControl<QPushButton>(*form, "ToneDB")->click();
    // Row 3 in Category order is Beta b2 with CPS 400, and slot 0's field receives it.
    QCOMPARE(slotField(0)->text(), QStringLiteral("400"));
}

void TestBrowser::titleClickSortsAndKeepsTheRecord_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<int>("row");  // where the record of CPS 300 stands then

    // kRecords sorted by each column. The record with CPS 300 (Alpha, a1, S3) lands at rows 3, 1,
    // 0 and 3. In the Category order it comes after alpha because case is ignored and the tie is
    // broken by CPS 100 before 300.
    QTest::newRow("CPS") << 0 << QStringList{"50", "100", "200", "300", "400"} << 3;
    QTest::newRow("Category") << 1 << QStringList{"100", "300", "200", "400", "50"} << 1;
    QTest::newRow("SubCategory") << 2 << QStringList{"300", "100", "200", "400", "50"} << 0;
    QTest::newRow("Source") << 3 << QStringList{"400", "100", "200", "300", "50"} << 3;
}

void TestBrowser::titleClickSortsAndKeepsTheRecord()
{
    QFETCH(int, column);
    QFETCH(QStringList, order);
    QFETCH(int, row);
    start();
    clickRow(1);  // CPS 300, in the middle of the list
    clickTitle(column);
    QCOMPARE(cpsColumn(), order);
    QCOMPARE(selectedRow(), row);
    // After the sort, the selected record is also scrolled into view.
    QVERIFY(
        grid()->viewport()->rect().intersects(grid()->visualRect(grid()->model()->index(row, 0))));

    // Ascending only: the same title again changes nothing.
    clickTitle(column);
    QCOMPARE(cpsColumn(), order);
    QCOMPARE(selectedRow(), row);
}

void TestBrowser::navigatorMovesTheSelection_data()
{
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");

    // Most rows start from the middle row 2; the last two start at the ends to check that prior
    // and next stop there.
    QTest::newRow("first") << QByteArray("NavFirst") << 2 << 0;
    QTest::newRow("prior") << QByteArray("NavPrior") << 2 << 1;
    QTest::newRow("next") << QByteArray("NavNext") << 2 << 3;
    QTest::newRow("last") << QByteArray("NavLast") << 2 << 4;
    QTest::newRow("prior at the first") << QByteArray("NavPrior") << 0 << 0;
    QTest::newRow("next at the last") << QByteArray("NavNext") << 4 << 4;
}

void TestBrowser::navigatorMovesTheSelection()
{
    QFETCH(QByteArray, button);
    QFETCH(int, from);
    QFETCH(int, to);
    start();
    clickRow(from);
    QCOMPARE(selectedRow(), from);
    findControl<QToolButton>(*form, button.constData())->click();
    QCOMPARE(selectedRow(), to);
    // The current index follows the selection, not just the highlighted row.
    QCOMPARE(grid()->selectionModel()->currentIndex().row(), to);
}

void TestBrowser::tonesFillsTheSlotAndMovesBothOn_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("presses");
    QTest::addColumn<QStringList>("filled");  // the slots from slot on, after the presses
    QTest::addColumn<int>("nextSlot");
    QTest::addColumn<int>("nextRow");

    // Each row gives the focused slot, the clicked row, how many times Tones is pressed, the
    // values then in the slots from that slot on, and where the slot and row stand afterwards. One
    // press from slot 2 on row 1 writes 300 into slot 2 and moves both on by one, to slot 3 and
    // row 2.
    QTest::newRow("one press") << 2 << 1 << 1 << QStringList{"300"} << 3 << 2;
    QTest::newRow("presses in a row") << 0 << 0 << 3 << QStringList{"100", "300", "200"} << 3 << 3;
    QTest::newRow("slot 9 to slot 0") << 9 << 0 << 1 << QStringList{"100"} << 0 << 1;
    // On the last row the record stays, so both presses write 50, into slots 4 and 5, and the next
    // slot is 6.
    QTest::newRow("the last record stays") << 4 << 4 << 2 << QStringList{"50", "50"} << 6 << 4;
    // The slot already holds the value: it is flagged all the same.
    QTest::newRow("same value") << 3 << 1 << 1 << QStringList{"300"} << 4 << 2;
}

void TestBrowser::tonesFillsTheSlotAndMovesBothOn()
{
    QFETCH(int, slot);
    QFETCH(int, row);
    QFETCH(int, presses);
    QFETCH(QStringList, filled);
    QFETCH(int, nextSlot);
    QFETCH(int, nextRow);
    start();
    clickRow(row);
    slotField(slot)->setFocus();
    // Focusing a slot field makes it the console's current slot.
    QCOMPARE(form->CurrentSlot(), slot);
    if (QTest::currentDataTag() == QByteArray("same value"))
        slotField(slot)->setNumber(300);
    // Playing the slot clears its flag.
    findControl<QLineEdit>(*form, "NTime")->setText(QStringLiteral("0.010"));
    // Applies the duration just typed, so that playing the slot stays short.
    form->NTimeAfterExit();
    findControl<QPushButton>(*form, ("BitBtn" + QByteArray::number(slot)).constData())->click();
    // The flag is cleared first, so the later check can pass only if Tones set it.
    QVERIFY(!form->ToneFlags()[slot]);

    auto* tones = findControl<QPushButton>(*form, "ToneDB");
    for (int i = 0; i < presses; ++i)
        tones->click();
    for (int i = 0; i < presses; ++i)
        QCOMPARE(slotField((slot + i) % 10)->text(), filled[i]);
    // Only the first slot's flag is checked.
    QVERIFY(form->ToneFlags()[slot]);
    QCOMPARE(form->CurrentSlot(), nextSlot);
    // Keyboard focus moves with the current slot.
    QCOMPARE(QApplication::focusWidget(), slotField(nextSlot));
    QCOMPARE(selectedRow(), nextRow);
}

void TestBrowser::tonesWithAnEmptyCatalogue()
{
    start(QList<ToneRecord>{});
    // An empty catalogue still leaves the grid enabled, unlike a file that cannot be read as a
    // catalogue.
    QCOMPARE(grid()->model()->rowCount(), 0);
    QVERIFY(grid()->isEnabled());
    slotField(3)->setFocus();
    findControl<QPushButton>(*form, "ToneDB")->click();
    // With no record to read, Tones still writes 396 into the slot, flags it and moves on to slot
    // 4, all without a message.
    QCOMPARE(slotField(3)->text(), QStringLiteral("396"));
    QVERIFY(form->ToneFlags()[3]);
    QCOMPARE(form->CurrentSlot(), 4);
    QVERIFY(services.messages.isEmpty());
}

void TestBrowser::orderSurvivesReopening()
{
    start();
    // Selects row 2, sorts by CPS, then runs "Data " with no whileShown hook set.
    clickRow(2);
    clickTitle(0);
    findControl<QPushButton>(*form, "EditBtn")->click();
    QCOMPARE(cpsColumn(), QStringList({"50", "100", "200", "300", "400"}));
    // The CPS order is kept after "Data ", but the selection goes back to the first row.
    QCOMPARE(selectedRow(), 0);

    form->close();
    // Closing the console empties the grid.
    QCOMPARE(grid()->model()->rowCount(), 0);
}

// "Data " runs the maintenance window on the console's catalogue, with the console's cursor
// closed meanwhile; a record added there is in the console's grid afterwards, in the order the
// user had chosen.
void TestBrowser::dataMaintainsTheCatalogue()
{
    start();
    // Sorts by CPS first, to show that the new record lands in that order.
    clickTitle(0);
    QPointer<QDialog> shown;
    bool maintenanceWindow = false;
    int rowsWhileShown = -1;
    // Runs while the dialog is shown: it records the console's state at that moment, then types in
    // a new record and closes the dialog.
    services.whileShown = [&](QDialog* dialog) {
        shown = dialog;
        // The maintenance window must be a TAddFrm whose parent is the console.
        maintenanceWindow = qobject_cast<TAddFrm*>(dialog) && dialog->parentWidget() == form.get();
        // Zero rows here shows that the console's cursor is closed while the window is open.
        rowsWhileShown = grid()->model()->rowCount();
        dialog->activateWindow();
        // Activated so that the typed keys reach the dialog's edits.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        findControl<QPushButton>(*dialog, "AddBtn")->click();
        const std::pair<const char*, QString> typed[] = {{"CatBx", QStringLiteral("Delta")},
                                                         {"SubBx", QStringLiteral("d1")},
                                                         {"CpsBx", QStringLiteral("250")},
                                                         {"SrcBx", QStringLiteral("S9")}};
        for (const auto& [box, text] : typed) {
            auto* edit = findControl<QLineEdit>(*dialog, box);
            edit->setFocus();
            // Typed key by key into the focused box, as a user would type.
            QTest::keyClicks(edit, text);
        }
        findControl<QPushButton>(*dialog, "CloseBtn")->click();
        QVERIFY(!dialog->isVisible());
    };
    findControl<QPushButton>(*form, "EditBtn")->click();

    QCOMPARE(services.dialogs.size(), 1);
    QVERIFY(maintenanceWindow);
    QVERIFY(shown.isNull());  // destroyed once closed
    QCOMPARE(rowsWhileShown, 0);
    QVERIFY(services.messages.isEmpty());
    // CPS 250 lands at row 3, between 200 and 300, because the CPS order chosen earlier survives
    // the edit.
    QCOMPARE(cpsColumn(), QStringList({"50", "100", "200", "250", "300", "400"}));
    const QAbstractItemModel* model = grid()->model();
    QCOMPARE(model->index(3, 1).data().toString(), QStringLiteral("Delta"));
    QCOMPARE(model->index(3, 2).data().toString(), QStringLiteral("d1"));
    QCOMPARE(model->index(3, 3).data().toString(), QStringLiteral("S9"));
    QVERIFY(grid()->isEnabled());
}

void TestBrowser::catalogueFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("usable");

    // A missing catalogue is made from the shipped one.
    QTest::newRow("missing") << "missing" << 220 << true;
    // A read-only catalogue is still shown in full, and its file is left unchanged.
    QTest::newRow("read-only") << "read-only" << 5 << true;
    // A file that does not hold a catalogue shows no rows and disables the browser.
    QTest::newRow("not a catalogue") << "not a catalogue" << 0 << false;
}

void TestBrowser::catalogueFiles()
{
    QFETCH(QString, kind);
    QFETCH(int, rows);
    QFETCH(bool, usable);
    const QString path = cataloguePath();
    // Each kind prepares the file before start. The missing kind writes nothing, and start is
    // given nullopt so it writes nothing either.
    if (kind == QLatin1String("read-only")) {
        QString error;
        QVERIFY2(catalogue::createCatalogueFile(path, kRecords, false, &error), qPrintable(error));
        QVERIFY(
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    } else if (kind == QLatin1String("not a catalogue")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Comma-separated text with the catalogue's column names, repeated 40 times.
        file.write(QByteArray("Category,SubCategory,CPS,Source\nA,B,1,C\n").repeated(40));
    }
    // The contents before start, to check that the console leaves the file as it was; this is
    // empty when the file is missing.
    const QByteArray before = contentsOf(path);
    start(std::nullopt);

    QCOMPARE(grid()->model()->rowCount(), rows);
    for (const char* name : {"DBGrid1", "DBNavigator1", "ToneDB"})
        QVERIFY2(findControl(*form, name)->isEnabled() == usable, name);
    if (usable) {
        QVERIFY(services.messages.isEmpty());
        // A missing catalogue is created, so the file exists afterwards.
        QVERIFY(QFile::exists(path));
    } else {
        // Told once the window stands and has the keyboard (a second at most).
        QTRY_COMPARE(services.messages.size(), 1);
        QCOMPARE(services.messages[0].kind, UiServices::MessageKind::Error);
        // The error text names the catalogue file.
        QVERIFY2(services.messages[0].text.contains(QLatin1String(catalogue::kFileName)),
                 qPrintable(services.messages[0].text));
        // "Data " opens no maintenance window on it, and says why once at each press.
        for (int press = 1; press <= 2; ++press) {
            findControl<QPushButton>(*form, "EditBtn")->click();
            QCOMPARE(services.messages.size(), 1 + press);
            // Each press repeats the first message word for word.
            QCOMPARE(services.messages.back().text, services.messages.front().text);
        }
        QVERIFY(services.dialogs.isEmpty());
    }
    form->close();
    // The missing case is skipped, because the file it now has did not exist before.
    if (kind != QLatin1String("missing"))
        QCOMPARE(contentsOf(path), before);
}

QTEST_MAIN(TestBrowser)
#include "tst_browser.moc"
