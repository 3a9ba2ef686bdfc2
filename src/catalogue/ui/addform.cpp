/*
 * Lets the user add and browse tone records. Four line edits show the cursor's current record, and
 * a grid shows all rows through a model over the same cursor. Typing in a box puts the cursor into
 * editing. Each box's text is written to its field when the box loses the focus, and before any
 * move, sort, delete, report or close; a refused box keeps the focus and stops the step. The
 * cursor's signals refresh the boxes and the grid selection, and the flags holdBoxes_, syncing_
 * and refusedJustNow_ stop those updates from feeding back into each other.
 */
#include "catalogue/ui/addform.h"

#include "catalogue/cataloguereports.h"
#include "catalogue/ui/deleteform.h"
#include "catalogue/ui/reportsetupform.h"
#include "catalogue/ui/tonegrid.h"
#include "controls/uiservices.h"
#include "controls/windowsetup.h"
#include "report/ui/printing.h"
#include "report/ui/reportpreview.h"
#include "shell/ui/internetform.h"
#include "ui_addform.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <algorithm>

using catalogue::Field;
using catalogue::TonesCursor;
using catalogue::TonesModel;

namespace {

// The keys the CPS box accepts: digits and either sign. The event filter swallows any other single
// printable key with a beep.
bool isCpsCharacter(QChar c)
{
    return c.isDigit() || c == u'+' || c == u'-';
}

}  // namespace

// Sets up the form, then opens the cursor. A failed open is reported against the parent. The boxes
// and the selection are still filled from whatever the cursor holds, and with no current row the
// selection is cleared.
TAddFrm::TAddFrm(catalogue::TonesDatabase& database, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TAddFrm>()), database_(database), table1_(database),
      model_(table1_)
{
    ui->setupUi(this);
    // The labels were measured in an 11-pixel Arial; the stand-in font has its metrics.
    QFont formFont(QStringLiteral("Arial"));
    formFont.setPixelSize(11);
    setFont(formFont);
    setFixedWindow(this, kMinimizableButtons);
    // Each box pairs an edit with its field. This is the order in which storeBoxes writes them,
    // and it stops at the first refusal, so CPS is checked first.
    boxes_ = {Box{ui->CpsBx, Field::Cps}, Box{ui->CatBx, Field::Category},
              Box{ui->SubBx, Field::SubCategory}, Box{ui->SrcBx, Field::Source}};
    // The ditto buttons stay disabled until Add has remembered a non-empty value for them.
    for (QPushButton* ditto : {ui->Ditto1Btn, ui->Ditto2Btn, ui->Ditto3Btn})
        ditto->setEnabled(false);
    ui->HelpBtn->setIcon(pictureIcon(ui->HelpBtn, Picture::Help));
    ui->CloseBtn->setIcon(pictureIcon(ui->CloseBtn, Picture::Close));
    setUpGrid();
    connectControls();
    move(7, 1);

    // The signals are connected before the open, so anything the open emits already reaches the
    // handlers.
    if (!table1_.open())
        UiServices::instance().showMessage(parent, table1_.errorString(),
                                           UiServices::MessageKind::Error);
    showRecord();
    selectCurrent();
}

// Closes the cursor even when the window goes away without FormClose having run.
TAddFrm::~TAddFrm()
{
    table1_.close();
}

void TAddFrm::setUpGrid()
{
    QTableView* grid = ui->DBGrid1;
    // The Category and SubCategory columns are 248 pixels wide; setUpToneGrid gives CPS 55.
    setUpToneGrid(grid, &model_, 248);

    const QStyle* s = style();
    ui->NavFirst->setIcon(s->standardIcon(QStyle::SP_MediaSkipBackward));
    ui->NavPrior->setIcon(s->standardIcon(QStyle::SP_MediaSeekBackward));
    ui->NavNext->setIcon(s->standardIcon(QStyle::SP_MediaSeekForward));
    ui->NavLast->setIcon(s->standardIcon(QStyle::SP_MediaSkipForward));
}

// Every navigation button first stores the boxes. It moves only when all four were accepted, and
// moved reports a move the cursor refused.
void TAddFrm::connectControls()
{
    connect(ui->AddBtn, &QPushButton::clicked, this, &TAddFrm::AddBtnClick);
    connect(ui->Ditto1Btn, &QPushButton::clicked, this, &TAddFrm::Ditto1BtnClick);
    connect(ui->Ditto2Btn, &QPushButton::clicked, this, &TAddFrm::Ditto2BtnClick);
    connect(ui->Ditto3Btn, &QPushButton::clicked, this, &TAddFrm::Ditto3BtnClick);
    connect(ui->DeleteBtn, &QPushButton::clicked, this, &TAddFrm::DeleteBtnClick);
    connect(ui->ReportBtn, &QPushButton::clicked, this, &TAddFrm::ReportBtnClick);
    connect(ui->InternetBtn, &QPushButton::clicked, this, &TAddFrm::InternetBtnClick);
    connect(ui->HelpBtn, &QPushButton::clicked, this, &TAddFrm::HelpBtnClick);
    connect(ui->CloseBtn, &QPushButton::clicked, this, &TAddFrm::CloseBtnClick);
    connect(ui->DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TAddFrm::DBGrid1TitleClick);
    connect(ui->NavFirst, &QToolButton::clicked, this, [this] {
        if (storeBoxes())
            moved(table1_.first());
    });
    connect(ui->NavPrior, &QToolButton::clicked, this, [this] {
        if (storeBoxes())
            moved(table1_.prior());
    });
    connect(ui->NavNext, &QToolButton::clicked, this, [this] {
        if (storeBoxes())
            moved(table1_.next());
    });
    connect(ui->NavLast, &QToolButton::clicked, this, [this] {
        if (storeBoxes())
            moved(table1_.last());
    });
    // Clicks and arrow keys in the grid move the cursor. An invalid index, as after the selection
    // is cleared, is ignored.
    connect(ui->DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    gridRowChosen(current.row());
            });

    // The window sees F1 before its controls; Ctrl+Delete belongs to the grid alone.
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
            &TAddFrm::HelpBtnClick);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete), ui->DBGrid1, nullptr, nullptr,
                          Qt::WidgetShortcut),
            &QShortcut::activated, this, &TAddFrm::deleteAsked);

    // The cursor resets the model before it names its current row, so the boxes and the
    // selection follow the new rows.
    connect(&table1_, &TonesCursor::rowsReset, this, [this] {
        showRecord();
        selectCurrent();
    });
    connect(&table1_, &TonesCursor::currentRowChanged, this, [this] {
        showRecord();
        selectCurrent();
    });
    // Back in Browse, the boxes are reloaded from the cursor, so text left from a posted or
    // cancelled edit is replaced.
    connect(&table1_, &TonesCursor::stateChanged, this, [this](TonesCursor::State state) {
        if (state == TonesCursor::Browse)
            showRecord();
    });

    for (const Box& box : boxes_) {
        box.edit->installEventFilter(this);
        // Typing clears refusedJustNow_, so the next grid click is acted on again, and starts
        // editing the record.
        connect(box.edit, &QLineEdit::textEdited, this, [this, edit = box.edit] {
            refusedJustNow_ = false;
            beginEditing(edit);
        });
    }
}

// Copies the current record's fields into the four boxes. It does nothing while holdBoxes_ is set,
// as it is while beginEditing calls edit(); otherwise a signal from the cursor would overwrite the
// text just typed.
void TAddFrm::showRecord()
{
    if (holdBoxes_)
        return;
    for (const Box& box : boxes_)
        box.edit->setText(table1_.fieldText(box.field));
}

// syncing_ is raised for the whole call, so the currentRowChanged that this selection emits is
// ignored by gridRowChosen and not taken as the user's choice.
void TAddFrm::selectCurrent()
{
    syncing_ = true;
    const int row = table1_.currentRow();
    if (row < 0) {
        ui->DBGrid1->selectionModel()->clearSelection();
    } else {
        const QModelIndex index = model_.index(row, 0);
        ui->DBGrid1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
        ui->DBGrid1->scrollTo(index);
    }
    syncing_ = false;
}

// Moves the cursor to a row chosen in the grid. It ignores changes made by selectCurrent and the
// row already current. When a box refuses its text, the cursor stays where it is. In every case
// the scroll position is restored and the selection is put back on the cursor's row.
void TAddFrm::gridRowChosen(int row)
{
    if (syncing_ || row == table1_.currentRow())
        return;
    // A record saved on the way re-sorts the rows, and the grid followed it wherever it went:
    // the grid goes back to where it was, so that the record clicked stays near the pointer.
    QScrollBar* scrolling = ui->DBGrid1->verticalScrollBar();
    const int scrolled = scrolling->value();
    bool left = false;
    // Example: a box refused its text as the click took the focus away, which set refusedJustNow_.
    // The move is skipped, and the highlight returns to the unchanged current row.
    if (!refusedJustNow_ && storeBoxes()) {
        left = table1_.moveTo(row);
        if (!left)
            refuse(table1_.errorString());
    }
    scrolling->setValue(scrolled);
    selectCurrent();
    // A click selects the row under the pointer after it made its row current, and a record
    // saved on the way may have re-sorted the rows meanwhile: the highlight goes back to the
    // current record once the click is done.
    QTimer::singleShot(0, this, &TAddFrm::selectCurrent);
}

// Switches the cursor into editing at the first keystroke in Browse; in Edit or Insert it does
// nothing. If edit() fails, the message is shown, the boxes are reloaded and the focus goes back
// to the box typed in.
void TAddFrm::beginEditing(QLineEdit* box)
{
    if (table1_.state() != TonesCursor::Browse)
        return;
    // In an empty table editing adds a record; the typed text stays in the box.
    holdBoxes_ = true;
    const bool editing = table1_.edit();
    holdBoxes_ = false;
    if (!editing) {
        refuse(table1_.errorString());
        showRecord();
        box->setFocus();
    }
}

// Writes one box to its field while the cursor edits or inserts. It returns true without writing
// in Browse, or when the text already equals the field's text, so an unchanged box is not written.
bool TAddFrm::storeBox(const Box& box)
{
    const TonesCursor::State state = table1_.state();
    if (state != TonesCursor::Edit && state != TonesCursor::Insert)
        return true;
    const QString text = box.edit->text();
    if (text == table1_.fieldText(box.field))
        return true;
    if (table1_.setFieldText(box.field, text))
        return true;
    refuse(table1_.errorString());
    // The box keeps the focus with its text selected, so that typing replaces what was
    // refused; again once the focus change that was under way when it was refused is done.
    const auto keep = [edit = box.edit] {
        edit->setFocus();
        edit->selectAll();
    };
    keep();
    QTimer::singleShot(0, box.edit, keep);
    return false;
}

// Stops at the first refused box. Later boxes stay unwritten, and the refused one keeps the focus.
bool TAddFrm::storeBoxes()
{
    for (const Box& box : boxes_) {
        if (!storeBox(box))
            return false;
    }
    return true;
}

// Reports a navigation that the cursor refused, with the cursor's error text.
void TAddFrm::moved(bool done)
{
    if (!done)
        refuse(table1_.errorString());
}

void TAddFrm::refuse(const QString& message)
{
    UiServices::instance().showMessage(this, message, UiServices::MessageKind::Error);
}

// Watches only the four boxes; any other object goes straight to QDialog. In the CPS box it
// swallows printable keys other than digits and signs. Ctrl combinations, non-printable keys such
// as Backspace, and multi-character input pass. When a box loses the focus, its text is stored.
bool TAddFrm::eventFilter(QObject* watched, QEvent* event)
{
    const auto box = std::find_if(boxes_.begin(), boxes_.end(),
                                  [watched](const Box& b) { return b.edit == watched; });
    if (box == boxes_.end())
        return QDialog::eventFilter(watched, event);
    // Example: 'a' gives the text "a". It is one printable character with no Control and is no CPS
    // character, so it beeps and the key is eaten; '5' or '-' goes on to the box.
    if (event->type() == QEvent::KeyPress && box->field == Field::Cps) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString typed = key->text();
        if (typed.size() == 1 && typed[0].isPrint() && !(key->modifiers() & Qt::ControlModifier) &&
            !isCpsCharacter(typed[0])) {
            UiServices::instance().beep();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // A message box or a menu taking the focus does not leave the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            !storeBox(*box)) {
            // The click that took the focus away must not also move to another record.
            refusedJustNow_ = true;
            // Cleared on the next pass of the event loop, once the click that moved the focus has
            // been handled.
            QTimer::singleShot(0, this, [this] { refusedJustNow_ = false; });
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Remembers Category, SubCategory and Source as shown before the new record, for the ditto
// buttons. It then stores the boxes and appends. A ditto button once enabled stays enabled; an
// empty remembered value leaves its button as it was.
void TAddFrm::AddBtnClick()
{
    prevCategory_ = ui->CatBx->text();
    prevSubCategory_ = ui->SubBx->text();
    prevSource_ = ui->SrcBx->text();
    if (!prevCategory_.isEmpty())
        ui->Ditto1Btn->setEnabled(true);
    if (!prevSubCategory_.isEmpty())
        ui->Ditto2Btn->setEnabled(true);
    if (!prevSource_.isEmpty())
        ui->Ditto3Btn->setEnabled(true);
    if (storeBoxes() && !table1_.append())
        refuse(table1_.errorString());
}

// Writes the remembered value into the field and shows in the matching box what the cursor then
// holds. An empty value does nothing, and a refused value leaves the box unchanged.
void TAddFrm::ditto(Field field, const QString& remembered)
{
    if (remembered.isEmpty())
        return;
    if (!table1_.setFieldText(field, remembered)) {
        refuse(table1_.errorString());
        return;
    }
    for (const Box& box : boxes_) {
        if (box.field == field)
            box.edit->setText(table1_.fieldText(field));
    }
}

void TAddFrm::Ditto1BtnClick()
{
    ditto(Field::Category, prevCategory_);
}

void TAddFrm::Ditto2BtnClick()
{
    ditto(Field::SubCategory, prevSubCategory_);
}

void TAddFrm::Ditto3BtnClick()
{
    ditto(Field::Source, prevSource_);
}

// Stores the boxes first. The delete form then works on the same cursor, and its help requests are
// passed on as this form's.
void TAddFrm::DeleteBtnClick()
{
    if (!storeBoxes())
        return;
    TDeleteFrm form(table1_, this);
    connect(&form, &TDeleteFrm::HelpRequested, this, &TAddFrm::HelpRequested);
    UiServices::instance().execDialog(&form);
}

void TAddFrm::deleteAsked()
{
    // Nothing to delete is said without asking first.
    const bool nothingThere = table1_.isEmpty() && table1_.state() != TonesCursor::Insert;
    // With an empty table outside Insert, deleteRecord is called without a question and its error
    // is reported. Answering no to the question ends without deleting.
    if ((nothingThere || UiServices::instance().ask(this, QStringLiteral("Delete record?"))) &&
        !table1_.deleteRecord())
        refuse(table1_.errorString());
}

// Asks which listing to make and what to do with it, saves the edited record, then prepares the
// listing from the database and previews or prints it. The chooser is destroyed in its own scope;
// its choice survives in reportKind_ and reportAction_.
void TAddFrm::ReportBtnClick()
{
    {
        TReportSetupFrm chooser(this);
        UiServices::instance().execDialog(&chooser);
        reportKind_ = chooser.ReportKind();
        reportAction_ = chooser.ReportAction();
    }
    if (reportAction_ == TReportSetupFrm::NoAction)
        return;
    // The listing includes the record on screen.
    if (!saveEditedRecord())
        return;
    // The chooser counts kinds from 1, as catalogue::ReportOrder does.
    const auto kind = catalogue::ReportOrder(reportKind_);
    QString error;
    const std::optional<report::PreparedReport> listing =
        catalogue::prepareListing(database_, kind, &error);
    if (!listing) {
        refuse(error);
        return;
    }
    const QString title = catalogue::listingTitle(kind);
    if (reportAction_ == TReportSetupFrm::PreviewAction) {
        ReportPreview preview(*listing, title, this);
        UiServices::instance().execDialog(&preview);
    } else {
        report::printReport(this, *listing, title);
    }
}

// Stores the boxes and posts any edit. A new record that nothing was written into is cancelled,
// not posted, so no empty row enters the listing. It returns false only when a box or the post was
// refused.
bool TAddFrm::saveEditedRecord()
{
    if (!storeBoxes())
        return false;
    const TonesCursor::State state = table1_.state();
    if (state == TonesCursor::Insert && !table1_.isModified()) {
        table1_.cancel();
        return true;
    }
    if ((state == TonesCursor::Edit || state == TonesCursor::Insert) && !table1_.post()) {
        refuse(table1_.errorString());
        return false;
    }
    return true;
}

void TAddFrm::InternetBtnClick()
{
    TInternetFrm links(this);
    UiServices::instance().execDialog(&links);
}

void TAddFrm::HelpBtnClick()
{
    Q_EMIT HelpRequested(QLatin1String(kHelpTopic));
}

// A header click stores the boxes, then sets the cursor's index to the one TonesModel gives for
// that column. A refusal is reported.
void TAddFrm::DBGrid1TitleClick(int column)
{
    if (storeBoxes() && !table1_.setIndex(TonesModel::indexOfColumn(column)))
        refuse(table1_.errorString());
}

void TAddFrm::CloseBtnClick()
{
    close();
}

// Escape and any other reject go through the Close button, so they pass through FormClose and can
// be refused like it.
void TAddFrm::reject()
{
    ui->CloseBtn->click();
}

// The window closes only when FormClose succeeds. Otherwise the event is ignored and the form
// stays open.
void TAddFrm::closeEvent(QCloseEvent* event)
{
    if (!FormClose()) {
        event->ignore();
        return;
    }
    event->accept();
    // Ends a modal run; the owner destroys the window.
    done(QDialog::Rejected);
}

// Stores the boxes and discards a record whose Category, SubCategory and CPS are all empty: an
// insert is cancelled, a stored record is deleted. It then posts any edit that remains and closes
// the cursor. Source alone does not keep a record. A failed delete is reported but closing goes
// on, while a failed post keeps the window open.
bool TAddFrm::FormClose()
{
    if (!storeBoxes())
        return false;
    // A record without Category, SubCategory and CPS is no tone: it is not kept.
    if (!table1_.isEmpty() && table1_.fieldText(Field::Category).isEmpty() &&
        table1_.fieldText(Field::SubCategory).isEmpty() &&
        table1_.fieldText(Field::Cps).isEmpty()) {
        if (table1_.state() == TonesCursor::Insert)
            table1_.cancel();
        else if (!table1_.deleteRecord())
            refuse(table1_.errorString());
    }
    const TonesCursor::State state = table1_.state();
    if ((state == TonesCursor::Edit || state == TonesCursor::Insert) && !table1_.post()) {
        refuse(table1_.errorString());
        return false;
    }
    table1_.close();
    return true;
}
