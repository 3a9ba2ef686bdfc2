/*
 * The name calculator window. A name typed, pasted or handed over into Data is analysed by the
 * current method, toggled between Pythagorean and Chaldean. The analysis fills the vowel and
 * consonant digit rows, their reduced totals and a table of digit counts, and the table's contents
 * are also written out as an accessible description. A date panel opened by the calendar button
 * widens the window; its calculation stores dateSum_, which with nameTotal_ gives the
 * name-and-date figure, so either calculation refreshes that figure. The fields' texts are
 * gathered into report values for printing and RTF export. An event filter on Data caps typing at
 * 40 characters, upper-cases it and, like a handover or a paste that brings a Y, opens the Y form
 * through UiServices.
 */
#include "numerology/ui/calcform.h"

#include "controls/datefield.h"
#include "controls/uiservices.h"
#include "controls/windowsetup.h"
#include "numerology/analysis.h"
#include "numerology/datecalc.h"
#include "numerology/letters.h"
#include "numerology/ui/yform.h"
#include "report/rtf.h"
#include "report/ui/printing.h"
#include "shell/ui/internetform.h"
#include "ui_calcform.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QShortcut>
#include <QTimer>
#include <algorithm>
#include <tuple>

namespace {

// Width without the date panel; opening the panel adds kDatePanelWidth.
constexpr int kClientWidth = 474;
constexpr int kDatePanelWidth = 140;
constexpr int kDataLength = 40;  // what can be typed; a text set otherwise may be longer

}  // namespace

TCalcFrm::TCalcFrm(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TCalcFrm>())
{
    ui->setupUi(this);
    setFixedWindow(this, kMinimizableButtons);
    QFont bold(QStringLiteral("Arial"));
    bold.setPixelSize(13);
    bold.setBold(true);
    setFont(bold);
    QFont fixed(QStringLiteral("Courier New"));
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setPixelSize(15);
    fixed.setBold(true);
    // A fixed-width font keeps each digit under its letter in the name row.
    for (QLineEdit* field : {ui->Vowels, ui->Data, ui->Constants})
        field->setFont(fixed);
    // The read-only fields are pale blue.
    for (QLineEdit* field : {ui->Vowels, ui->Constants, ui->VTotal, ui->Total, ui->CTotal,
                             ui->DtTot, ui->MnTot, ui->DyTot, ui->NmDt}) {
        QPalette pale = field->palette();
        pale.setColor(QPalette::Base, QColor(kPaleBlue));
        field->setPalette(pale);
    }

    ui->Clearbtn->setIcon(pictureIcon(ui->Clearbtn, Picture::Clear));
    ui->CalendarBtn->setIcon(pictureIcon(ui->CalendarBtn, Picture::Calendar));
    ui->PasteBtn->setIcon(pictureIcon(ui->PasteBtn, Picture::Paste));
    ui->DtClearBtn->setIcon(pictureIcon(ui->DtClearBtn, Picture::Clear));
    ui->DtHelpBtn->setIcon(pictureIcon(ui->DtHelpBtn, Picture::Help));
    ui->frSpeedButton1->setIcon(pictureIcon(ui->frSpeedButton1, Picture::Close));
    ui->frSpeedButton1->setIconSize(QSize(10, 10));
    // Keeps Exit from being the button Enter presses, so Enter in a field does not hide the
    // window.
    ui->ExitBtn->setDefault(false);
    // The date's order follows the locale, and the field is called what its label says.
    ui->Label1->setText(DateField::orderLabel());
    ui->EsDateEdit1->setAccessibleName(DateField::orderLabel());

    // Every change to Data's text, typed or set, reruns the calculation, so the setText calls in
    // HandOver and PasteBtnClick also recompute.
    connect(ui->Data, &QLineEdit::textChanged, ui->CalcBtn, &QPushButton::click);
    connect(ui->CalcBtn, &QPushButton::clicked, this, &TCalcFrm::CalcBtnClick);
    connect(ui->MthBtn, &QPushButton::clicked, this, &TCalcFrm::MthBtnClick);
    connect(ui->Clearbtn, &QPushButton::clicked, this, &TCalcFrm::ClearBtnClick);
    connect(ui->PasteBtn, &QPushButton::clicked, this, &TCalcFrm::PasteBtnClick);
    connect(ui->CalendarBtn, &QPushButton::clicked, this, &TCalcFrm::CalendarBtnClick);
    connect(ui->frSpeedButton1, &QToolButton::clicked, ui->CalendarBtn, &QPushButton::click);
    connect(ui->CalculatorBtn, &QPushButton::clicked, this, &TCalcFrm::CalculatorBtnClick);
    connect(ui->PrintBtn, &QPushButton::clicked, this, &TCalcFrm::PrintBtnClick);
    connect(ui->ExportBtn, &QPushButton::clicked, this, &TCalcFrm::ExportBtnClick);
    connect(ui->InternetBtn, &QPushButton::clicked, this, &TCalcFrm::InternetBtnClick);
    connect(ui->ExitBtn, &QPushButton::clicked, this, &TCalcFrm::ExitBtnClick);
    connect(ui->DtClearBtn, &QPushButton::clicked, this, &TCalcFrm::DtClearBtnClick);
    connect(ui->DtCalcBtn, &QPushButton::clicked, this, &TCalcFrm::DtCalcBtnClick);
    connect(ui->HelpBtn, &QPushButton::clicked, this, &TCalcFrm::HelpBtnClick);
    connect(ui->DtHelpBtn, &QPushButton::clicked, this, &TCalcFrm::DtHelpBtnClick);
    // F1 opens the window's topic whichever control has the focus, the date panel's too.
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
            &TCalcFrm::HelpBtnClick);
    // Any edit of the date clears the date results and the name-and-date field until the date is
    // calculated again.
    connect(ui->EsDateEdit1, &DateField::textChanged, ui->DtClearBtn, &QPushButton::click);
    // Enter in the date field runs the date calculation as if its button were pressed.
    connect(ui->EsDateEdit1, &DateField::entered, this, [this] {
        ui->DtCalcBtn->setFocus();
        ui->DtCalcBtn->click();
    });
    // The event filter below handles typing limits, upper case and the Y question for Data.
    ui->Data->installEventFilter(this);
    // The vowel and consonant rows stand digit under letter: the three scroll together, as the
    // caret moves in any of them.
    for (QLineEdit* row : {ui->Data, ui->Vowels, ui->Constants})
        connect(row, &QLineEdit::cursorPositionChanged, this,
                [this](int, int position) { alignRows(position); });
    // The results are read by the keyboard in the order they stand, after the name.
    QWidget* previous = ui->Data;
    // Tab order after the name: Vowels, Constants, VTotal, Total, CTotal, then the count table
    // Panel2.
    for (QWidget* result : std::initializer_list<QWidget*>{ui->Vowels, ui->Constants, ui->VTotal,
                                                           ui->Total, ui->CTotal, ui->Panel2}) {
        setTabOrder(previous, result);
        previous = result;
    }
    // Describes the table from the labels as first laid out, before any calculation.
    describeDigitCounts();
}

TCalcFrm::~TCalcFrm() = default;

// Null is allowed and simply stops the Y question; otherwise the Y form is told this window is its
// host.
void TCalcFrm::SetYForm(TYFrm* form)
{
    yForm_ = form;
    if (yForm_)
        yForm_->SetHost(this);
}

QString TCalcFrm::DataText() const
{
    return ui->Data->text();
}

void TCalcFrm::SetDataText(const QString& text)
{
    ui->Data->setText(text);
}

void TCalcFrm::HandOver(int method, const QString& text)
{
    // A method value that is neither of the two leaves the current method as it is.
    if (method == numerology::Pythagorean || method == numerology::Chaldean) {
        methodFlag_ = method;
        ui->MthBtn->setText(numerology::MethodName(method));
    }
    const QString prepared = numerology::UpperLetters(numerology::Trimmed(text));
    // The first Y's position counted from 1, or 0 when there is none: for "MARY", indexOf gives 3,
    // so yPos_ is 4.
    yPos_ = int(prepared.indexOf(u'Y')) + 1;
    ui->Data->setText(prepared);
    // The figures always belong to the method shown, even when the text did not change.
    CalcBtnClick();
}

void TCalcFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Deferred by a zero timer so this window is on screen before the modal Y form runs. yPos_ is
    // not cleared here, so each showing asks again until a key release in Data resets it.
    if (yPos_ > 0)
        QTimer::singleShot(0, this, &TCalcFrm::showYQuestion);
}

void TCalcFrm::showYQuestion()
{
    if (yForm_ && yPos_ > 0)
        UiServices::instance().execDialog(yForm_);
}

void TCalcFrm::CalcBtnClick()
{
    const numerology::NameAnalysis a = numerology::AnalyzeName(ui->Data->text(), methodFlag_);
    vowelSum_ = a.vowelSum;
    consonantSum_ = a.consonantSum;
    digitSum_ = a.digitSum;
    nameTotal_ = a.nameTotal;
    ui->Vowels->setText(a.vowels);
    ui->Constants->setText(a.consonants);
    ui->VTotal->setText(numerology::ReduceChain(std::uint64_t(a.vowelSum)));
    ui->CTotal->setText(numerology::ReduceChain(std::uint64_t(a.consonantSum)));
    ui->Total->setText(numerology::ReduceChain(std::uint64_t(a.nameTotal)));

    // The labels are found by name: V1 to V9, C1 to C9 and T1 to T9, digit k being element k - 1.
    const numerology::DigitCounts counts = numerology::CountDigits(a.vowels, a.consonants);
    for (int k = 1; k <= 9; ++k) {
        const std::size_t i = std::size_t(k - 1);
        findChild<QLabel*>(QStringLiteral("V%1").arg(k))
            ->setText(QString::number(counts.vowels[i]));
        findChild<QLabel*>(QStringLiteral("C%1").arg(k))
            ->setText(QString::number(counts.consonants[i]));
        findChild<QLabel*>(QStringLiteral("T%1").arg(k))
            ->setText(QString::number(counts.totals[i]));
    }
    ui->vvt->setText(QString::number(counts.vowelCount));
    ui->cct->setText(QString::number(counts.consonantCount));
    ui->ttt->setText(QString::number(counts.letterCount));
    // The description is rebuilt after the labels change. The rows are realigned to the name's
    // caret, and the name-and-date figure is recomputed from the new nameTotal_ and the current
    // dateSum_.
    describeDigitCounts();
    alignRows(ui->Data->cursorPosition());
    showNameAndDate();
}

void TCalcFrm::alignRows(int position)
{
    // All three rows share one font, so one caret position scrolls each to the same column.
    for (QLineEdit* row : {ui->Data, ui->Vowels, ui->Constants})
        row->setCursorPosition(position);
}

// The count table is one stop of the keyboard: a screen reader reads its rows from its
// description, as the table shows them ("Vowels: 1 twice, 5 twice; 4 in all.").
void TCalcFrm::describeDigitCounts()
{
    // For example, 1 gives "once", 2 gives "twice" and 3 gives "3 times".
    const auto times = [](int n) {
        return n == 1   ? QStringLiteral("once")
               : n == 2 ? QStringLiteral("twice")
                        : QStringLiteral("%1 times").arg(n);
    };
    QStringList rows;
    for (const auto& [title, prefix, total] :
         {std::tuple{QStringLiteral("Vowels"), u'V', ui->vvt},
          std::tuple{QStringLiteral("Consonants"), u'C', ui->cct},
          std::tuple{QStringLiteral("Total"), u'T', ui->ttt}}) {
        QStringList digits;
        for (int k = 1; k <= 9; ++k) {
            // Reads the labels back, so the description follows whatever they show. A text that is
            // not a number reads as 0 and, like a real 0, is left out; a row with nothing counted
            // reads just its title and total, such as "Total: 0 in all.".
            const int n = findChild<QLabel*>(QString(prefix) + QString::number(k))->text().toInt();
            if (n > 0)
                digits << QStringLiteral("%1 %2").arg(k).arg(times(n));
        }
        rows << QStringLiteral("%1: %2%3 in all.")
                    .arg(title,
                         digits.isEmpty()
                             ? QString()
                             : digits.join(QStringLiteral(", ")) + QStringLiteral("; "),
                         total->text());
    }
    ui->Panel2->setAccessibleDescription(rows.join(u' '));
}

void TCalcFrm::showNameAndDate()
{
    ui->NmDt->setText(numerology::NameAndDate(nameTotal_, dateSum_));
}

void TCalcFrm::MthBtnClick()
{
    // Any method other than Chaldean becomes Chaldean; the click on CalcBtn recomputes with the
    // new method.
    methodFlag_ =
        methodFlag_ == numerology::Chaldean ? numerology::Pythagorean : numerology::Chaldean;
    ui->MthBtn->setText(numerology::MethodName(methodFlag_));
    ui->CalcBtn->click();
}

void TCalcFrm::ClearBtnClick()
{
    // Clearing a non-empty Data already recalculates through textChanged. The direct call below
    // covers a Data that was already empty and so sends no signal.
    vowelSum_ = consonantSum_ = digitSum_ = nameTotal_ = 0;
    ui->Data->clear();
    CalcBtnClick();
    ui->Data->setFocus();
}

void TCalcFrm::PasteBtnClick()
{
    // The pasted text is upper-cased but neither trimmed nor cut to 40 characters. setText
    // triggers the calculation.
    ui->Data->setText(numerology::UpperLetters(QApplication::clipboard()->text()));
    yPos_ = int(ui->Data->text().indexOf(u'Y')) + 1;
    // The window is already shown, so the Y question is asked at once rather than through
    // showEvent.
    yTyped_ = 0;
    showYQuestion();
}

void TCalcFrm::CalendarBtnClick()
{
    // Each click toggles the date panel.
    const bool opening = !ui->Panel3->isVisible();
    const int width = opening ? kClientWidth + kDatePanelWidth : kClientWidth;
    ui->Panel3->setVisible(opening);
    // The window's size is fixed, so the width is changed through setFixedSize.
    setFixedSize(width, height());
    // Moves 71 pixels left on opening and back on closing, spreading the 140-pixel change over
    // both sides.
    move(x() + (opening ? -71 : 71), y());
    if (opening)
        ui->EsDateEdit1->setFocus();
    else
        ui->Data->setFocus();
}

void TCalcFrm::CalculatorBtnClick()
{
    // Without a calculator form, nothing happens.
    if (calculatorForm_)
        UiServices::instance().execDialog(calculatorForm_);
}

numerology::ReportValues TCalcFrm::ReportValues() const
{
    numerology::ReportValues values;
    values.method = ui->MthBtn->text();
    values.data = ui->Data->text();
    values.vowels = ui->Vowels->text();
    values.consonants = ui->Constants->text();
    values.vowelTotal = ui->VTotal->text();
    values.consonantTotal = ui->CTotal->text();
    values.total = ui->Total->text();
    for (int k = 1; k <= 9; ++k) {
        const std::size_t i = std::size_t(k - 1);
        values.vowelCounts[i] = findChild<QLabel*>(QStringLiteral("V%1").arg(k))->text();
        values.consonantCounts[i] = findChild<QLabel*>(QStringLiteral("C%1").arg(k))->text();
        values.totalCounts[i] = findChild<QLabel*>(QStringLiteral("T%1").arg(k))->text();
    }
    values.vowelCount = ui->vvt->text();
    values.consonantCount = ui->cct->text();
    values.letterCount = ui->ttt->text();
    // Hidden by the user, not merely because the window is.
    values.datePanelShown = !ui->Panel3->isHidden();
    values.dateSum = dateSum_;
    QString unused;
    // The date is read relative to today. A date that cannot be read gives an invalid QDate, and
    // its error text is discarded.
    values.date = ui->EsDateEdit1->date(QDate::currentDate(), &unused).value_or(QDate());
    values.dayTotal = ui->DyTot->text();
    values.dateTotal = ui->DtTot->text();
    values.nameAndDate = ui->NmDt->text();
    return values;
}

void TCalcFrm::PrintBtnClick()
{
    report::printReport(this, numerology::PrepareReport(numerology::frReport1(), ReportValues()),
                        numerology::UpperLetters(ui->Data->text()));
}

void TCalcFrm::ExportBtnClick()
{
    UiServices::FileRequest request;
    request.title = QStringLiteral("Save As");
    request.filter = QStringLiteral("Rich Text File  (*.rtf)|*.rtf");
    request.defaultSuffix = QStringLiteral("rtf");
    QString path = UiServices::instance().chooseSaveFile(this, request);
    if (path.isEmpty())
        return;
    // A name such as "notes" gets ".rtf"; "notes.txt" keeps its own extension.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".rtf");
    QString error;
    // The desktop save dialog does not confirm overwrites, so an existing file is replaced without
    // a question. On failure, the message shows the path in native form and the reason.
    if (!report::writeRtf(numerology::PrepareReport(numerology::frReport2(), ReportValues()), path,
                          &error))
        UiServices::instance().showMessage(
            this,
            QStringLiteral("Cannot create file %1. %2").arg(QDir::toNativeSeparators(path), error),
            UiServices::MessageKind::Error);
}

void TCalcFrm::ExitBtnClick()
{
    // Only hidden, so the window keeps its contents for its next showing.
    hide();
}

void TCalcFrm::DtClearBtnClick()
{
    dateSum_ = 0;
    for (QLineEdit* result : {ui->DyTot, ui->MnTot, ui->DtTot, ui->NmDt})
        result->clear();
}

void TCalcFrm::DtCalcBtnClick()
{
    // Clears first, so a date that cannot be read leaves the date results empty and dateSum_ at 0.
    ui->DtClearBtn->click();
    QString error;
    const std::optional<QDate> date = ui->EsDateEdit1->date(QDate::currentDate(), &error);
    if (!date) {
        UiServices::instance().showMessage(this, error, UiServices::MessageKind::Error);
        return;
    }
    const numerology::DateAnalysis d = numerology::AnalyzeDate(*date);
    ui->DyTot->setText(d.dayTotal);
    ui->MnTot->setText(d.monthDayTotal);
    dateSum_ = d.dateSum;
    ui->DtTot->setText(d.dateTotal);
    showNameAndDate();
}

void TCalcFrm::InternetBtnClick()
{
    TInternetFrm links(this);
    UiServices::instance().execDialog(&links);
}

void TCalcFrm::HelpBtnClick()
{
    // The owner of this window decides how the topic is shown.
    Q_EMIT HelpRequested(QLatin1String(kHelpTopic));
}

void TCalcFrm::DtHelpBtnClick()
{
    Q_EMIT HelpRequested(QLatin1String(kDateHelpTopic));
}

bool TCalcFrm::eventFilter(QObject* watched, QEvent* event)
{
    // Only Data is filtered here; anything else goes to the base class.
    if (watched != ui->Data)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString typed = key->text();
        // Ctrl combinations such as copy and paste shortcuts pass to the field. Each printable
        // character is inserted by the filter itself, replacing any selection. The limit counts
        // the text left after the selection: with 40 characters and 3 selected, typing replaces
        // them.
        if (typed.size() == 1 && typed[0].isPrint() && !(key->modifiers() & Qt::ControlModifier)) {
            // Typing stops at 40 characters; typed letters go in upper case.
            if (ui->Data->text().size() - ui->Data->selectedText().size() >= kDataLength)
                return true;
            ui->Data->insert(numerology::UpperLetters(typed));
            return true;
        }
    } else if (event->type() == QEvent::InputMethod) {
        // Text an input method commits is typed too: the same limit, the same upper case.
        const auto* input = static_cast<QInputMethodEvent*>(event);
        const QString committed = input->commitString();
        // The length left once the selection and the input method's replacement are removed. With
        // 38 characters kept, only the first two characters of the upper-cased commit are allowed.
        const qsizetype kept =
            ui->Data->text().size() - ui->Data->selectedText().size() - input->replacementLength();
        const QString allowed =
            numerology::UpperLetters(committed).left(std::max<qsizetype>(0, kDataLength - kept));
        // An unchanged commit passes through as it is. Otherwise a rebuilt event with the same
        // preedit, attributes and replacement is sent to Data in its place, and the original is
        // swallowed.
        if (allowed != committed) {
            QInputMethodEvent filtered(input->preeditString(), input->attributes());
            filtered.setCommitString(allowed, input->replacementStart(),
                                     input->replacementLength());
            QCoreApplication::sendEvent(ui->Data, &filtered);
            return true;
        }
    } else if (event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Any key release in Data drops a Y still pending from a handover or paste, so the Y form
        // is no longer shown for it.
        yPos_ = 0;
        yTyped_ = 0;
        const int caret = ui->Data->cursorPosition();
        // Ask only about a Y that was just typed.
        if (key->key() == Qt::Key_Y && !key->isAutoRepeat() && caret > 0 &&
            ui->Data->text()[caret - 1] == u'Y') {
            yPos_ = caret;
            yTyped_ = 1;
            showYQuestion();
            // Puts the caret back where the Y was typed once the question closes.
            ui->Data->setCursorPosition(caret);
        }
    }
    // Every event not swallowed above reaches Data as usual.
    return QDialog::eventFilter(watched, event);
}
