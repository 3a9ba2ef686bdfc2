/*
 * Drives the tone maintenance window, TAddFrm, over a real catalogue file in a temporary
 * directory, and checks what ends up stored. RecordingUiServices records the messages, questions,
 * beeps, dialogs and print requests the window produces. It answers them from answers, printers,
 * printAnswer and whileShown, the last being called with each dialog while it is shown. Each test
 * calls openWith first. init and cleanup build and tear down the directory, services, database and
 * window in an order that keeps the window from outliving the database it was given. stored reads
 * the file through a cursor of its own, so results reflect what was saved, not what the boxes
 * show.
 */
#include "catalogue/tonesdatabase.h"
#include "catalogue/ui/addform.h"
#include "catalogue/ui/deleteform.h"
#include "catalogue/ui/reportsetupform.h"
#include "report/ui/reportpreview.h"
#include "support/cataloguefaults.h"
#include "support/controls.h"
#include "support/documents.h"
#include "support/recordinguiservices.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace catalogue;

namespace {

// In the order "icategory": Body comes first and is current when the window opens.
const QList<ToneRecord> kRecords{
    {"Body", "Heart", 528, "Puleo"},
    {"Planets", "Earth", 136, "Cousto"},
    {"Solfeggio", "UT", 396, "Horowitz"},
};

// Every stored record as "CPS|Category|SubCategory|Source", sorted as text.
QStringList stored(TonesDatabase& database)
{
    // A cursor of its own on the primary key index reads every stored record, apart from the
    // window's cursor.
    TonesCursor reader(database);
    reader.setIndex(ToneIndex::PrimaryKey);
    // A single "unreadable" entry makes any comparison fail visibly instead of stopping the test.
    if (!reader.open())
        return {QStringLiteral("unreadable")};
    QStringList rows;
    for (int row = 0; row < reader.rowCount(); ++row) {
        const ToneRecord r = reader.record(row);
        // An empty CPS gives an empty first field, so a record with only a CPS of -7 reads
        // "-7|||".
        rows << QStringList{r.text(Field::Cps), r.category, r.subCategory, r.source}.join(u'|');
    }
    // Sorted as text, so lists compare equal whatever order the index returns.
    rows.sort();
    return rows;
}

// The stored list expected after one record is added or replaced: the given rows plus added,
// sorted as stored() sorts them.
QStringList storedWith(QStringList rows, const QString& added)
{
    rows << added;
    rows.sort();
    return rows;
}

QStringList sorted(QStringList rows)
{
    rows.sort();
    return rows;
}

}  // namespace

// Each test opens its own catalogue through openWith; the members hold what it creates until
// cleanup destroys them.
class TestAddForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void typedRecordsAreStored_data();
    void typedRecordsAreStored();
    void blankRecordsAreNotKept_data();
    void blankRecordsAreNotKept();
    void addNewRemembersForDitto();
    void dittoOutsideEditingIsRefused();
    void cpsBoxTakesOnlyANumber_data();
    void cpsBoxTakesOnlyANumber();
    void notANumberKeepsTheRecord();
    void duplicateKeepsTheWindowOpen();
    void highlightIsTheRecordActedOn_data();
    void highlightIsTheRecordActedOn();
    void ctrlDeleteAsksFirst_data();
    void ctrlDeleteAsksFirst();
    void ctrlDeleteOnAnEmptyGridSaysSoAtOnce();
    void deleteWindowDeletesOneAfterAnother();
    void readOnlyCatalogueRefusesEdits_data();
    void readOnlyCatalogueRefusesEdits();
    void lockTakenMeanwhile_data();
    void lockTakenMeanwhile();
    void reportsListTheCatalogue_data();
    void reportsListTheCatalogue();
    void typedRecordIsListed();
    void helpAndInternet();

private:
    // ReadOnly and Immutable both leave the file unwritable to this program; openWith checks that
    // the database reports it read-only either way.
    enum class Access { Writable, ReadOnly, Immutable };
    void openWith(const QList<ToneRecord>& records, Access access = Access::Writable);
    // The catalogue file inside the test's temporary directory.
    QString path() const { return dir_->filePath(QLatin1String(kFileName)); }
    // Finds a child of the window by object name, as a QWidget unless another type is asked for.
    template <typename T = QWidget> T* control(const char* name)
    {
        return findControl<T>(*form_, name);
    }
    // The box gets the focus first, as it would from a user; keyClicks inserts at the box's
    // cursor, which is why "Earth" plus "2" reads "Earth2".
    void type(const char* box, const QString& text)
    {
        QLineEdit* edit = control<QLineEdit>(box);
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }

    // Presses "Reports", picks a listing and a way to leave the chooser, and answers the print
    // dialog by printing to a PDF file; the lines printed, blanks folded, or none.
    std::optional<QStringList> report(const char* box, const QString& leave);

    // Collected by report() from the dialogs other than the report chooser.
    QStringList previews_;  // the titles of the preview windows shown
    std::unique_ptr<QTemporaryDir> dir_;
    // Keeps the catalogue file unwritable while set; set only for the read-only cases.
    std::unique_ptr<cataloguefaults::ReadOnlyFile> readOnly_;
    // Recreated for every test, so recorded messages and prepared answers never carry over.
    std::unique_ptr<RecordingUiServices> services_;
    std::unique_ptr<TonesDatabase> database_;
    std::unique_ptr<TAddFrm> form_;
    // Every stored record right after openWith, the base the expected lists are built on.
    QStringList before_;
};

void TestAddForm::init()
{
    previews_.clear();
    dir_ = std::make_unique<QTemporaryDir>();
    services_ = std::make_unique<RecordingUiServices>();
}

void TestAddForm::cleanup()
{
    // The window was built on *database_, so it is destroyed first; the read-only guard goes
    // before the directory that holds the file.
    form_.reset();
    database_.reset();
    services_.reset();
    readOnly_.reset();
    dir_.reset();
}

void TestAddForm::openWith(const QList<ToneRecord>& records, Access access)
{
    QString error;
    QVERIFY2(createCatalogueFile(path(), records, false, &error), qPrintable(error));
    // If the file cannot be made read-only here, the test is reported as skipped, not failed.
    if (access != Access::Writable) {
        readOnly_ =
            std::make_unique<cataloguefaults::ReadOnlyFile>(path(), access == Access::Immutable);
        if (!readOnly_->isReadOnly())
            QSKIP(qPrintable(readOnly_->errorString()));
    }
    database_ = std::make_unique<TonesDatabase>();
    QVERIFY2(database_->open(path(), TonesDatabase::Missing::Refuse),
             qPrintable(database_->errorString()));
    // The database must see the access that was set, or every later check would test the wrong
    // case.
    QCOMPARE(database_->isReadOnly(), access != Access::Writable);
    // Taken before the window opens, so any later change comes from the window.
    before_ = stored(*database_);
    form_ = std::make_unique<TAddFrm>(*database_);
    form_->show();
    form_->activateWindow();
    // Key clicks need the window active, so the test waits until it is.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

void TestAddForm::typedRecordsAreStored_data()
{
    QTest::addColumn<bool>("addNew");
    QTest::addColumn<QString>("cps");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("expected");

    const QStringList others{"136|Planets|Earth|Cousto", "396|Solfeggio|UT|Horowitz"};
    // A new record typed with Category alone; the three stored records stay as they were.
    QTest::newRow("new record") << true << "432"
                                << "Tuning"
                                << ""
                                << storedWith(sorted(others + QStringList{"528|Body|Heart|Puleo"}),
                                              "432|Tuning||");
    // A record with only a CPS is kept, unlike one that has none of Category, SubCategory and CPS.
    QTest::newRow("new record, CPS alone")
        << true << "-7"
        << ""
        << "" << storedWith(sorted(others + QStringList{"528|Body|Heart|Puleo"}), "-7|||");
    // Without Add New the current record, Body, is edited: "Lungs" goes after its Category, and
    // the edited record replaces the old one.
    QTest::newRow("current record edited") << false << ""
                                           << "Lungs"
                                           << "" << storedWith(others, "528|BodyLungs|Heart|Puleo");
    // "9" goes after the CPS 528, making 5289, and "!" after the Source.
    QTest::newRow("CPS and Source typed on") << false << "9"
                                             << ""
                                             << "!" << storedWith(others, "5289|Body|Heart|Puleo!");
}

// What the user types is stored when the window closes, by the button, Esc or the title bar.
void TestAddForm::typedRecordsAreStored()
{
    QFETCH(bool, addNew);
    QFETCH(QString, cps);
    QFETCH(QString, category);
    QFETCH(QString, source);
    QFETCH(QStringList, expected);
    openWith(kRecords);

    if (addNew)
        control<QPushButton>("AddBtn")->click();
    QLineEdit* cpsBox = control<QLineEdit>("CpsBx");
    // end(false) puts the cursor after the text without selecting it, so typing adds to what is
    // there and an empty string changes nothing.
    cpsBox->setFocus();
    cpsBox->end(false);
    QTest::keyClicks(cpsBox, cps);
    QLineEdit* catBox = control<QLineEdit>("CatBx");
    catBox->setFocus();
    catBox->end(false);
    QTest::keyClicks(catBox, category);
    QLineEdit* srcBox = control<QLineEdit>("SrcBx");
    srcBox->setFocus();
    srcBox->end(false);
    QTest::keyClicks(srcBox, source);
    // Esc in a box closes the window, and closing saves the record.
    QTest::keyClick(srcBox, Qt::Key_Escape);

    QVERIFY(!form_->isVisible());
    QVERIFY(services_->messages.isEmpty());
    // The window's cursor is closed once the window is.
    QVERIFY(!form_->Table1().isOpen());
    QCOMPARE(stored(*database_), expected);
}

void TestAddForm::blankRecordsAreNotKept_data()
{
    QTest::addColumn<bool>("blankStored");
    QTest::addColumn<bool>("addNew");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("removed");

    // Add New followed at once by closing stores nothing, and neither does a new record with only
    // a Source.
    QTest::newRow("Add New, closed at once") << false << true << "" << 0;
    QTest::newRow("Add New, a Source alone") << false << true << "Book" << 0;
    // A stored record with only a Source is removed on closing though it was never edited.
    QTest::newRow("stored record without Category, SubCategory, CPS") << true << false << "" << 1;
}

// A record without Category, SubCategory and CPS is not kept when the window closes.
void TestAddForm::blankRecordsAreNotKept()
{
    QFETCH(bool, blankStored);
    QFETCH(bool, addNew);
    QFETCH(QString, source);
    QFETCH(int, removed);
    QList<ToneRecord> records = kRecords;
    if (blankStored)
        records.prepend({"", "", std::nullopt, "Loose note"});
    openWith(records);

    if (addNew)
        control<QPushButton>("AddBtn")->click();
    if (!source.isEmpty())
        type("SrcBx", source);
    control<QPushButton>("CloseBtn")->click();

    QVERIFY(!form_->isVisible());
    QVERIFY(services_->messages.isEmpty());
    QCOMPARE(stored(*database_).size(), before_.size() - removed);
    if (removed)
        QVERIFY(!stored(*database_).contains(QStringLiteral("||Loose note")));
}

// Select a record, Add New, type a frequency and copy the rest from the record before.
void TestAddForm::addNewRemembersForDitto()
{
    openWith(kRecords);
    // The Ditto buttons stay disabled until an Add New has remembered something.
    auto* ditto1 = control<QPushButton>("Ditto1Btn");
    auto* ditto2 = control<QPushButton>("Ditto2Btn");
    auto* ditto3 = control<QPushButton>("Ditto3Btn");
    QVERIFY(!ditto1->isEnabled() && !ditto2->isEnabled() && !ditto3->isEnabled());

    control<QToolButton>("NavNext")->click();  // Planets, Earth, 136, Cousto
    // Add New remembers the boxes as typed, unsaved text included, and saves that record too.
    type("SubBx", "2");                        // typed, not yet saved, remembered too
    control<QPushButton>("AddBtn")->click();
    QCOMPARE(form_->PrevCategory(), QStringLiteral("Planets"));
    QCOMPARE(form_->PrevSubCategory(), QStringLiteral("Earth2"));
    QCOMPARE(form_->PrevSource(), QStringLiteral("Cousto"));
    QVERIFY(ditto1->isEnabled() && ditto2->isEnabled() && ditto3->isEnabled());
    // Add New leaves the cursor inserting a blank record, so the boxes are empty.
    QCOMPARE(form_->Table1().state(), TonesCursor::Insert);
    QCOMPARE(control<QLineEdit>("CatBx")->text(), QString());

    type("CpsBx", "194");
    ditto1->click();
    ditto3->click();
    // Each Ditto fills only its own box: after Category and Source, SubCategory is still empty.
    QCOMPARE(control<QLineEdit>("CatBx")->text(), QStringLiteral("Planets"));
    QCOMPARE(control<QLineEdit>("SrcBx")->text(), QStringLiteral("Cousto"));
    QCOMPARE(control<QLineEdit>("SubBx")->text(), QString());
    ditto2->click();
    control<QPushButton>("CloseBtn")->click();

    QVERIFY(services_->messages.isEmpty());
    const QStringList all = stored(*database_);
    QVERIFY(all.contains(QStringLiteral("136|Planets|Earth2|Cousto")));
    QVERIFY(all.contains(QStringLiteral("194|Planets|Earth2|Cousto")));
    // The edit to Earth replaced a record and 194 was added, so one record more than before.
    QCOMPARE(all.size(), before_.size() + 1);
}

// A Ditto writes only into a record being edited or added; a second Add New remembers empty
// texts, so the Ditto buttons stay enabled but copy nothing.
void TestAddForm::dittoOutsideEditingIsRefused()
{
    openWith(kRecords);
    control<QPushButton>("AddBtn")->click();
    // A record with only a CPS, saved by the next Add New.
    type("CpsBx", "11");
    control<QPushButton>("AddBtn")->click();  // the record of 11 Hz is saved
    // A blank record left by an Add New is dropped, and what it leaves remembered is its empty
    // texts.
    control<QPushButton>("AddBtn")->click();  // the blank one is dropped, empty texts remembered
    QVERIFY(control<QPushButton>("Ditto1Btn")->isEnabled());
    control<QPushButton>("Ditto1Btn")->click();
    QCOMPARE(control<QLineEdit>("CatBx")->text(), QString());
    QVERIFY(services_->messages.isEmpty());

    // Leaving the blank record by navigation drops it too and returns to browsing.
    control<QToolButton>("NavLast")->click();  // leaves the blank record: dropped
    QCOMPARE(form_->Table1().state(), TonesCursor::Browse);
    // The slot is called directly; NavFirst then leaves the new blank record, so the Ditto finds a
    // record that is only browsed.
    form_->AddBtnClick();
    control<QToolButton>("NavFirst")->click();
    // Remembered from the last record, but the record now current is only browsed.
    control<QPushButton>("Ditto1Btn")->click();
    QCOMPARE(services_->messages.size(), 1);
    // The refusal is a message and nothing more: the store holds only the CPS 11 record added.
    QCOMPARE(services_->messages.first().text, messages::notEditing());
    QCOMPARE(stored(*database_), storedWith(before_, "11|||"));
}

void TestAddForm::cpsBoxTakesOnlyANumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("beeps");

    // The box takes digits and both signs in any order; "+-09" is kept although it is no number,
    // which is checked only when the record is left.
    QTest::newRow("digits and signs") << "+-09"
                                      << "+-09" << 0;
    // "a", "." and the space are refused with one beep each, three in all, leaving "432".
    QTest::newRow("letters and a point refused") << "4a3.2 "
                                                 << "432" << 3;
    // The box holds five characters; the sixth and seventh are dropped without a beep.
    QTest::newRow("five characters at most") << "1234567"
                                             << "12345" << 0;
}

void TestAddForm::cpsBoxTakesOnlyANumber()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, beeps);
    openWith(kRecords);
    control<QPushButton>("AddBtn")->click();
    type("CpsBx", typed);
    QCOMPARE(control<QLineEdit>("CpsBx")->text(), shown);
    QCOMPARE(services_->beeps, beeps);
}

// A lone "-" is no number: leaving the record is refused and the box keeps the focus.
void TestAddForm::notANumberKeepsTheRecord()
{
    openWith(kRecords);
    QLineEdit* cpsBox = control<QLineEdit>("CpsBx");
    cpsBox->setFocus();
    // Selecting all first makes "-" replace "528" rather than add to it.
    cpsBox->selectAll();
    QTest::keyClicks(cpsBox, "-");
    control<QToolButton>("NavNext")->click();

    QCOMPARE(services_->messages.size(), 1);
    QCOMPARE(services_->messages.first().text,
             QStringLiteral("'-' is not a valid integer value for field 'CPS'"));
    // Still on the first row, with the bad text selected and the focus back in the box, ready to
    // be typed over.
    QCOMPARE(form_->Table1().currentRow(), 0);
    QCOMPARE(cpsBox->text(), QStringLiteral("-"));
    QCOMPARE(cpsBox->selectedText(), QStringLiteral("-"));
    QVERIFY(cpsBox->hasFocus());

    // A click on another row of the grid is refused once, in one message.
    auto* grid = control<QTableView>("DBGrid1");
    // Column 1 of row 2 is clicked, away from the current row.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(2, 1)).center());
    QCOMPARE(services_->messages.size(), 2);
    QCOMPARE(form_->Table1().currentRow(), 0);
    QCOMPARE(grid->currentIndex().row(), 0);
    // QTRY_VERIFY processes events until the condition holds or it times out; the highlight must
    // end on row 0 alone.
    QTRY_VERIFY(grid->selectionModel()->isRowSelected(0) &&
                !grid->selectionModel()->isRowSelected(2));
    QVERIFY(cpsBox->hasFocus());

    // Closing is refused the same way; an empty box leaves the field empty.
    control<QPushButton>("CloseBtn")->click();
    // Close is refused while the box holds "-".
    QVERIFY(form_->isVisible());
    // An empty box is a valid CPS: the record is stored with an empty first field.
    cpsBox->clear();
    control<QPushButton>("CloseBtn")->click();
    QVERIFY(!form_->isVisible());
    QVERIFY(stored(*database_).contains(QStringLiteral("|Body|Heart|Puleo")));
}

// A record equal to another in all four fields is refused with the store's message; the
// window stays open with the record in editing, and once corrected the record is saved.
void TestAddForm::duplicateKeepsTheWindowOpen()
{
    openWith(kRecords);
    control<QPushButton>("AddBtn")->click();
    type("CpsBx", "136");
    type("CatBx", "Planets");
    type("SubBx", "Earth");
    type("SrcBx", "Cousto");
    // All four fields equal the Planets record already stored.
    control<QPushButton>("CloseBtn")->click();

    QCOMPARE(services_->messages.size(), 1);
    QCOMPARE(services_->messages.first().text, messages::duplicate());
    QVERIFY(form_->isVisible());
    // The window stays inserting, keeps what was typed, and nothing was stored.
    QCOMPARE(form_->Table1().state(), TonesCursor::Insert);
    QCOMPARE(control<QLineEdit>("SrcBx")->text(), QStringLiteral("Cousto"));
    QCOMPARE(stored(*database_), before_);

    // Appending " 2" to the Source makes the record differ, and Close then saves it.
    type("SrcBx", " 2");
    control<QPushButton>("CloseBtn")->click();
    QVERIFY(!form_->isVisible());
    QCOMPARE(stored(*database_), storedWith(before_, "136|Planets|Earth|Cousto 2"));
}

void TestAddForm::ctrlDeleteAsksFirst_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void TestAddForm::ctrlDeleteAsksFirst()
{
    QFETCH(bool, answer);
    openWith(kRecords);
    // One answer for the one question Ctrl+Delete asks.
    services_->answers = {answer};
    auto* grid = control<QTableView>("DBGrid1");
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);

    // Asked before anything is deleted, whichever answer is given.
    QCOMPARE(services_->questions, QStringList{QStringLiteral("Delete record?")});
    QCOMPARE(stored(*database_).size(), before_.size() - int(answer));
    QCOMPARE(stored(*database_).contains(QStringLiteral("528|Body|Heart|Puleo")), !answer);
    // With OK the first record, Body, is deleted and the next, Planets, becomes current; with
    // Cancel Body stays. Either way row 0 is current.
    QCOMPARE(control<QLineEdit>("CatBx")->text(),
             answer ? QStringLiteral("Planets") : QStringLiteral("Body"));
    QCOMPARE(grid->currentIndex().row(), 0);
}

void TestAddForm::highlightIsTheRecordActedOn_data()
{
    QTest::addColumn<QString>("step");  // what moves the order before the click
    QTest::newRow("category edited") << "edit";
    QTest::newRow("record added") << "add";
    QTest::newRow("title clicked") << "title";
}

// Whatever re-sorted the grid, the row a click highlights is the record in the boxes, and the
// one Ctrl+Delete deletes.
void TestAddForm::highlightIsTheRecordActedOn()
{
    QFETCH(QString, step);
    // Two Acoustics records are added, which sort before Body, so row 0 is one of them.
    openWith(kRecords + QList<ToneRecord>{{"Acoustics", "Octave Band 63 Hz", 63, ""},
                                          {"Acoustics", "Hearing Range Lower Limit", 20, ""}});
    auto* grid = control<QTableView>("DBGrid1");
    // Clicks the Category cell of a row and lets the events it causes run before the next check.
    const auto clickRow = [&](int row) {
        const QRect cell = grid->visualRect(grid->model()->index(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QCoreApplication::processEvents();
    };
    // The Category of the single highlighted row, or "(none)" when none or several are
    // highlighted, so a bad selection still fails with a readable value.
    const auto highlighted = [&] {
        const QModelIndexList rows = grid->selectionModel()->selectedRows(1);
        return rows.size() == 1 ? rows.front().data().toString() : QStringLiteral("(none)");
    };
    // First row: Acoustics, "Hearing Range Lower Limit"; the 63 Hz band second.
    clickRow(0);
    QCOMPARE(control<QLineEdit>("SubBx")->text(), QStringLiteral("Hearing Range Lower Limit"));
    if (step == QLatin1String("edit")) {
        // Typing after "Acoustics" moves the record being edited after Body.
        type("CatBx", QStringLiteral("Z"));  // "AcousticsZ" sorts after Body
    } else if (step == QLatin1String("add")) {
        control<QPushButton>("AddBtn")->click();
        // The new record is saved when row 1 is clicked, and "Aardvark" sorts before every other
        // record.
        type("CatBx", QStringLiteral("Aardvark"));
    } else {
        const QHeaderView* titles = grid->horizontalHeader();
        // A click on the title of the first column re-sorts the grid.
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                          QPoint(titles->sectionViewportPosition(0) + 5, titles->height() / 2));
    }
    clickRow(1);
    // The highlighted row must be the record in the boxes, by Category and by SubCategory.
    QCOMPARE(highlighted(), control<QLineEdit>("CatBx")->text());
    const QString shown = control<QLineEdit>("SubBx")->text();
    QCOMPARE(grid->selectionModel()->selectedRows(2).value(0).data().toString(), shown);

    services_->answers = {true};
    grid->setFocus();
    // Every SubCategory here is different, so the deleted record is identified by the one the
    // boxes showed.
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    const QStringList left = stored(*database_);
    QVERIFY2(std::none_of(left.begin(), left.end(),
                          [&](const QString& row) { return row.split(u'|').value(2) == shown; }),
             qPrintable(shown + QStringLiteral(" was not deleted")));
    // The "add" case stored the Aardvark record first, so it ends with as many records as before;
    // the others end with one fewer.
    QCOMPARE(left.size(), before_.size() + (step == QLatin1String("add") ? 1 : 0) - 1);
}

void TestAddForm::ctrlDeleteOnAnEmptyGridSaysSoAtOnce()
{
    // An empty catalogue: Ctrl+Delete asks nothing and says so at once.
    openWith({});
    auto* grid = control<QTableView>("DBGrid1");
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    QVERIFY(services_->questions.isEmpty());
    QCOMPARE(services_->messages.size(), 1);
    QCOMPARE(services_->messages.first().text, messages::emptyDataset());
}

// The delete window deletes the shared current record at once, again and again, until the
// table is empty; the maintenance window shows what is left.
void TestAddForm::deleteWindowDeletesOneAfterAnother()
{
    // Two records, Body and Planets; NavLast makes Planets current before the delete window opens.
    openWith(kRecords.mid(0, 2));
    control<QToolButton>("NavLast")->click();
    bool ran = false;
    // Help asked for in the delete window is counted on the maintenance window's signal.
    QSignalSpy help(form_.get(), &TAddFrm::HelpRequested);
    services_->whileShown = [&](QDialog* dialog) {
        ran = true;
        auto* window = qobject_cast<TDeleteFrm*>(dialog);
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Delete Tone Data"));
        auto* cps = findControl<QLineEdit>(*window, "CpsBx");
        QVERIFY(cps->isReadOnly());
        QCOMPARE(cps->text(), QStringLiteral("136"));
        // The delete window moves the same current record the maintenance window shows, so
        // NavFirst brings Body into both.
        findControl<QToolButton>(*window, "NavFirst")->click();
        QCOMPARE(findControl<QLineEdit>(*window, "CatBx")->text(), QStringLiteral("Body"));

        auto* deleteBtn = findControl<QPushButton>(*window, "DeleteBtn");
        deleteBtn->click();
        // After a Delete the next record, Planets, is current in both windows.
        QCOMPARE(findControl<QLineEdit>(*window, "CatBx")->text(), QStringLiteral("Planets"));
        QCOMPARE(control<QLineEdit>("CatBx")->text(), QStringLiteral("Planets"));
        deleteBtn->click();
        // The last record deleted, the boxes are empty and nothing is said; only a Delete on the
        // empty table gives a message.
        QCOMPARE(cps->text(), QString());
        QVERIFY(services_->messages.isEmpty());
        deleteBtn->click();
        QCOMPARE(services_->messages.size(), 1);
        QCOMPARE(services_->messages.first().text, messages::emptyDataset());

        // F1 and the Help button each request help, two requests in all.
        QTest::keyClick(window, Qt::Key_F1);
        findControl<QPushButton>(*window, "HelpBtn")->click();
        // Esc in a box closes the delete window.
        QTest::keyClick(cps, Qt::Key_Escape);
        QVERIFY(!window->isVisible());
    };
    control<QPushButton>("DeleteBtn")->click();

    QVERIFY(ran);
    QCOMPARE(help.size(), 2);
    QCOMPARE(help.at(0).at(0).toString(), QStringLiteral("::/html/veln9eat.htm"));
    QCOMPARE(stored(*database_), QStringList());
    QCOMPARE(form_->Table1().rowCount(), 0);
    // Closing with the table empty discards nothing and says nothing.
    control<QPushButton>("CloseBtn")->click();
    QVERIFY(!form_->isVisible());
    // Still only the one message from the third Delete.
    QCOMPARE(services_->messages.size(), 1);
}

void TestAddForm::readOnlyCatalogueRefusesEdits_data()
{
    QTest::addColumn<Access>("access");
    QTest::newRow("nobody may write it") << Access::ReadOnly;
    QTest::newRow("immutable, writable by its mode") << Access::Immutable;
}

// A catalogue that may not be written is browsed; each change is refused in words, once for
// each try, and the file stays byte for byte as it was.
void TestAddForm::readOnlyCatalogueRefusesEdits()
{
    QFETCH(Access, access);
    openWith(kRecords, access);
    // A digest of the file taken before any attempt, compared once the database is closed.
    const QByteArray digest = cataloguefaults::digestOf(path());
    // count is the running total: each refused change adds exactly one message, every one of them
    // the database's read-only message, and the cursor stays browsing.
    const auto refusals = [&](int count) {
        QCOMPARE(services_->messages.size(), count);
        for (const auto& message : std::as_const(services_->messages))
            QCOMPARE(message.text, database_->readOnlyMessage());
        QCOMPARE(form_->Table1().state(), TonesCursor::Browse);
    };
    type("CatBx", "x");
    // The typed "x" is refused, and the box goes back to the stored Category.
    QCOMPARE(control<QLineEdit>("CatBx")->text(), QStringLiteral("Body"));
    refusals(1);
    control<QPushButton>("AddBtn")->click();
    refusals(2);
    services_->whileShown = [&](QDialog* dialog) {
        // The delete window's Delete is refused the same way, and Body is still shown.
        findControl<QPushButton>(*dialog, "DeleteBtn")->click();
        QCOMPARE(findControl<QLineEdit>(*dialog, "CatBx")->text(), QStringLiteral("Body"));
        dialog->close();
    };
    control<QPushButton>("DeleteBtn")->click();
    refusals(3);
    // The question is answered OK, so the refusal comes from the catalogue, not from the user.
    services_->answers = {true};
    control("DBGrid1")->setFocus();
    QTest::keyClick(control("DBGrid1"), Qt::Key_Delete, Qt::ControlModifier);
    refusals(4);

    // Browsing still works: NavLast reaches Solfeggio.
    control<QToolButton>("NavLast")->click();
    QCOMPARE(control<QLineEdit>("CatBx")->text(), QStringLiteral("Solfeggio"));
    control<QPushButton>("CloseBtn")->click();
    QVERIFY(!form_->isVisible());
    // Closing adds no message.
    QCOMPARE(services_->messages.size(), 4);
    QCOMPARE(stored(*database_), before_);
    // The database is closed first, so the digest is of the file as left on disk; the directory
    // must hold nothing but the catalogue file.
    database_->close();
    QCOMPARE(cataloguefaults::digestOf(path()), digest);
    QCOMPARE(cataloguefaults::entriesOf(dir_->path()), QStringList{QLatin1String(kFileName)});
}

void TestAddForm::lockTakenMeanwhile_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("writing");  // the other program has changed records, uncommitted
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("after");  // stored once the change goes through

    const QString notSaved =
        QStringLiteral("The record was not saved: the catalogue is locked by another program.");
    const QString notDeleted =
        QStringLiteral("The record was not deleted: the catalogue is locked by another program.");
    const QStringList others{"136|Planets|Earth|Cousto", "396|Solfeggio|UT|Horowitz"};
    const QStringList all = sorted(others + QStringList{"528|Body|Heart|Puleo"});
    // The edit of Body is refused under the lock and saved after it, so the Body record is
    // replaced by BodyLungs.
    QTest::newRow("edited record, Close")
        << "edit" << false << notSaved << storedWith(others, "528|BodyLungs|Heart|Puleo");
    QTest::newRow("new record, Close, other program writing")
        << "add" << true << notSaved << storedWith(all, "432|Tuning||");
    // Both delete cases remove the current record, Body.
    QTest::newRow("delete window") << "delete window" << true << notDeleted << others;
    QTest::newRow("Ctrl+Delete") << "Ctrl+Delete" << false << notDeleted << others;
}

// Another program locks the catalogue while the window is open: the change is refused after a
// moment with one message, the window keeps the record as it was typed, the file stays as it
// was, and once the lock is gone the same change goes through.
void TestAddForm::lockTakenMeanwhile()
{
    QFETCH(QString, change);
    QFETCH(bool, writing);
    QFETCH(QString, message);
    QFETCH(QStringList, after);
    openWith(kRecords);
    const QByteArray digest = cataloguefaults::digestOf(path());
    // The directory's entries are compared afterwards, so the refused change may leave no file
    // behind.
    const QStringList entries = cataloguefaults::entriesOf(dir_->path());

    // The edit and add cases type a change that the Close in makeChange will try to save; the
    // delete cases change nothing first.
    if (change == QLatin1String("edit")) {
        QLineEdit* box = control<QLineEdit>("CatBx");
        box->setFocus();
        box->end(false);
        QTest::keyClicks(box, "Lungs");
    } else if (change == QLatin1String("add")) {
        control<QPushButton>("AddBtn")->click();
        type("CpsBx", "432");
        type("CatBx", "Tuning");
    }
    // State, row count and boxes before the lock; the refused change must leave all of them as
    // they were.
    const TonesCursor::State state = form_->Table1().state();
    const int rows = form_->Table1().rowCount();
    QStringList boxes;
    for (const char* box : {"CpsBx", "CatBx", "SubBx", "SrcBx"})
        boxes << control<QLineEdit>(box)->text();
    // The delete window's own boxes, as it shows them just after its Delete.
    QStringList deleteWindowShows;
    // The same change is made twice, under the lock and after it is gone, so the second run shows
    // the first was refused only because of the lock.
    const auto makeChange = [&] {
        if (change == QLatin1String("delete window")) {
            // Reads the delete window's boxes right after its Delete, before it closes.
            services_->whileShown = [&](QDialog* dialog) {
                findControl<QPushButton>(*dialog, "DeleteBtn")->click();
                deleteWindowShows.clear();
                for (const char* box : {"CpsBx", "CatBx", "SubBx", "SrcBx"})
                    deleteWindowShows << findControl<QLineEdit>(*dialog, box)->text();
                dialog->close();
            };
            control<QPushButton>("DeleteBtn")->click();
        } else if (change == QLatin1String("Ctrl+Delete")) {
            services_->answers = {true};
            control("DBGrid1")->setFocus();
            QTest::keyClick(control("DBGrid1"), Qt::Key_Delete, Qt::ControlModifier);
        } else {
            control<QPushButton>("CloseBtn")->click();
        }
    };

    {
        // writing true makes the lock holder one with uncommitted changes to records.
        cataloguefaults::CatalogueLock lock(path(), writing);
        QVERIFY2(lock.isHeld(), qPrintable(lock.errorString()));
        QElapsedTimer waited;
        waited.start();
        makeChange();
        // However long the wait for the lock, the refusal must come within five seconds.
        QVERIFY2(waited.elapsed() < 5000, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(services_->messages.size(), 1);
        QCOMPARE(services_->messages.first().text, message);
        QCOMPARE(services_->messages.first().kind, UiServices::MessageKind::Error);
        QVERIFY(form_->isVisible());
        QCOMPARE(form_->Table1().state(), state);
        QCOMPARE(form_->Table1().rowCount(), rows);
        QStringList shown;
        for (const char* box : {"CpsBx", "CatBx", "SubBx", "SrcBx"})
            shown << control<QLineEdit>(box)->text();
        QCOMPARE(shown, boxes);
        if (change == QLatin1String("delete window"))
            QCOMPARE(deleteWindowShows, boxes);
        // Released inside the block so that a failure to release is reported; the change can then
        // go through.
        QVERIFY2(lock.release(), qPrintable(lock.errorString()));
    }
    // Nothing was written, and no file was left behind, while the lock was held.
    QCOMPARE(cataloguefaults::digestOf(path()), digest);
    QCOMPARE(cataloguefaults::entriesOf(dir_->path()), entries);

    makeChange();
    // The second try adds no message.
    QCOMPARE(services_->messages.size(), 1);
    QCOMPARE(stored(*database_), after);
    // The delete cases leave the window open; the Close cases have already closed it.
    if (form_->isVisible())
        control<QPushButton>("CloseBtn")->click();
    QVERIFY(!form_->isVisible());
    QCOMPARE(services_->messages.size(), 1);
    QCOMPARE(stored(*database_), after);
}

std::optional<QStringList> TestAddForm::report(const char* box, const QString& leave)
{
    // The PDF of an earlier call is removed, so a PDF existing after the click shows that this
    // call printed.
    const QString printed = dir_->filePath(QStringLiteral("printed.pdf"));
    QFile::remove(printed);
    // The print dialog is answered by printing to the PDF file and accepting.
    services_->printAnswer = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    };
    services_->whileShown = [&](QDialog* dialog) {
        auto* chooser = qobject_cast<TReportSetupFrm*>(dialog);
        if (!chooser) {
            // Any dialog other than the chooser has its title recorded and is left alone.
            previews_ << dialog->windowTitle();
            return;
        }
        auto* check = findControl<QCheckBox>(*chooser, box);
        // The click lands 8 pixels in from the check box's left edge, half way down.
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
        // leave names the chooser's control to click, or is "Esc" for pressing Escape instead.
        if (leave == u"Esc")
            QTest::keyClick(check, Qt::Key_Escape);
        else
            QTest::mouseClick(findControl(*chooser, leave.toLatin1().constData()), Qt::LeftButton);
    };
    control<QPushButton>("ReportBtn")->click();
    // The callback holds box, leave and printed by reference; cleared here, it cannot be called
    // after they are gone.
    services_->whileShown = nullptr;
    // No PDF means nothing was printed.
    if (!QFile::exists(printed))
        return std::nullopt;
    QString error;
    const std::optional<QString> text = documents::pdfText(printed, &error);
    // A read failure comes back as its error text, the only line, so the caller's comparison shows
    // it.
    if (!text)
        return QStringList{error};
    QStringList lines;
    for (const QString& line : text->split(u'\n')) {
        if (!line.simplified().isEmpty())
            lines << line.simplified();
    }
    return lines;
}

void TestAddForm::reportsListTheCatalogue_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("leave");
    // true puts one printer in the services' printer list; false leaves it empty.
    QTest::addColumn<bool>("printer");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("action");
    QTest::addColumn<QStringList>("printed");  // the lines above the footer
    QTest::addColumn<QString>("previewed");    // the preview's title

    const QStringList none;
    // Kind and action as the window records them: s1Chk gives kind 1 (category), s2chk 2
    // (frequency), s3chk 3 (source) and s4chk 4. Prnt gives action 2, PrVw 1, and ExitLbl or Esc
    // 0.
    QTest::newRow("frequency printed")
        << "s2chk"
        << "Prnt" << true << 2 << 2
        << QStringList{"Tones Listed by Frequency", "CPS Category SubCategory", "136 Planets Earth",
                       "396 Solfeggio UT", "528 Body Heart"}
        << "";
    const QStringList byCategory{"Tones Listed by Category",
                                 "CPS SubCategory",
                                 "Body",
                                 "528 Heart",
                                 "Planets",
                                 "136 Earth",
                                 "Solfeggio",
                                 "396 UT"};
    QTest::newRow("category printed") << "s1Chk"
                                      << "Prnt" << true << 1 << 2 << byCategory << "";
    // Without a printer the print dialog offers a PDF file, which is written.
    QTest::newRow("no printer: to a file") << "s1Chk"
                                           << "Prnt" << false << 1 << 2 << byCategory << "";
    QTest::newRow("source previewed")
        << "s3chk"
        << "PrVw" << true << 3 << 1 << none << "Preview - Tones Listed by Source";
    QTest::newRow("exit") << "s4chk"
                          << "ExitLbl" << true << 4 << 0 << none << "";
    QTest::newRow("Esc") << "s4chk"
                         << "Esc" << true << 4 << 0 << none << "";
}

// The chooser's listing and action: printed on the printer chosen (or into a file without
// one), shown in the preview, or nothing at all.
void TestAddForm::reportsListTheCatalogue()
{
    QFETCH(QString, box);
    QFETCH(QString, leave);
    QFETCH(bool, printer);
    QFETCH(int, kind);
    QFETCH(int, action);
    QFETCH(QStringList, printed);
    QFETCH(QString, previewed);
    openWith(kRecords);
    // A printer is listed unless the row tests printing with none.
    if (printer)
        services_->printers << QStringLiteral("Office");

    const std::optional<QStringList> lines = report(box.toLatin1().constData(), leave);
    QCOMPARE(form_->ReportKind(), kind);
    QCOMPARE(form_->ReportAction(), action);
    QVERIFY2(services_->messages.isEmpty(), qPrintable(services_->messages.value(0).text));
    // The print dialog is shown only for printing.
    QCOMPARE(services_->printRequests.size(), action == 2 ? 1 : 0);
    if (printed.isEmpty()) {
        QVERIFY(!lines);
    } else {
        QVERIFY(lines);
        QStringList body = *lines;
        // The footer's date comes from the time the listing was prepared, so only the end of the
        // footer is checked; the lines above it must equal the expected ones.
        QVERIFY2(body.takeLast().endsWith(QStringLiteral("https://sonarith.org 1 of 1")),
                 qPrintable(lines->join(u'\n')));
        QCOMPARE(body, printed);
    }
    // The chooser is always one dialog; a preview makes two.
    QCOMPARE(services_->dialogs.size(), previewed.isEmpty() ? 1 : 2);
    QCOMPARE(previews_, previewed.isEmpty() ? QStringList() : QStringList{previewed});
    QVERIFY(form_->isVisible());
    // Reports change nothing stored.
    QCOMPARE(stored(*database_), before_);
}

// A record typed and not yet saved is saved first and is in the listing.
void TestAddForm::typedRecordIsListed()
{
    openWith(kRecords);
    services_->printers << QStringLiteral("Office");
    control<QPushButton>("AddBtn")->click();
    // Typed into a new record and not saved.
    type("CpsBx", "1000");
    type("CatBx", "Zither");
    type("SubBx", "A string");
    const std::optional<QStringList> lines = report("s2chk", QStringLiteral("Prnt"));
    QVERIFY(lines);
    // The CPS typed as 1000 prints grouped, as "1,000".
    QVERIFY2(lines->contains(QStringLiteral("1,000 Zither A string")),
             qPrintable(lines->join(u'\n')));
    // The report saved the new record, so the cursor is browsing again.
    QCOMPARE(form_->Table1().state(), TonesCursor::Browse);
    QCOMPARE(stored(*database_), storedWith(before_, "1000|Zither|A string|"));

    // A new record nothing was typed into is not kept.
    control<QPushButton>("AddBtn")->click();
    QVERIFY(report("s2chk", QStringLiteral("Prnt")));
    QCOMPARE(stored(*database_), storedWith(before_, "1000|Zither|A string|"));
    // The blank record is dropped without a word.
    QVERIFY(services_->messages.isEmpty());
}

void TestAddForm::helpAndInternet()
{
    openWith(kRecords);
    QCOMPARE(form_->windowTitle(), QStringLiteral("Maintain Tone Database"));
    QSignalSpy help(form_.get(), &TAddFrm::HelpRequested);
    // F1 in a box and the Help button each emit HelpRequested.
    QTest::keyClick(control("CatBx"), Qt::Key_F1);
    control<QPushButton>("HelpBtn")->click();
    QCOMPARE(help.size(), 2);
    QCOMPARE(help.at(1).at(0).toString(), QStringLiteral("::/html/veln9eat.htm"));

    // "Internet" shows the links window modally over this one, for one opening.
    QPointer<QDialog> links;
    // QPointer clears itself when the dialog it points to is deleted.
    services_->whileShown = [&](QDialog* dialog) {
        links = dialog;
        QVERIFY(dialog->inherits("TInternetFrm"));
        // Shown modally, with the maintenance window as its parent.
        QCOMPARE(dialog->parentWidget(), form_.get());
    };
    control<QPushButton>("InternetBtn")->click();
    QCOMPARE(services_->dialogs.size(), 1);
    // Null after the click: the links window is deleted once it has been shown.
    QVERIFY(links.isNull());
    QVERIFY(services_->messages.isEmpty());
    QVERIFY(form_->isVisible());
}

QTEST_MAIN(TestAddForm)
#include "tst_addform.moc"
