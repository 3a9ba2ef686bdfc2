/*
 * A keypad calculator: a read-only display over a grid of buttons built from kKeys. Every click,
 * typed key and paste is funnelled into press() as the key's caption. press() keeps the number
 * being typed in entry_, the left operand in accumulator_ and the chosen operator in pending_.
 * typing_ tells whether the next digit extends entry_ or starts a new number. Results pass through
 * showResult, which formats them to two decimals and sends non-finite ones to showError. A
 * separate memory value, when set, enables the MC and MR buttons.
 */
#include "controls/calculatorwidget.h"

#include "controls/uiservices.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace {

struct Key
{
    // The caption is both the button text and the key name press() compares against.
    const char* caption;
    int row;
    int column;
    const char* color;
};

// Digits blue, operators red, memory red, edit buttons maroon, functions navy.
constexpr std::array kKeys{
    Key{"MC", 0, 0, "#ff0000"}, Key{"Back", 0, 1, "#800000"}, Key{"CE", 0, 2, "#800000"},
    Key{"C", 0, 3, "#800000"},  Key{"Sqrt", 0, 4, "#000080"}, Key{"MR", 1, 0, "#ff0000"},
    Key{"7", 1, 1, "#0000ff"},  Key{"8", 1, 2, "#0000ff"},    Key{"9", 1, 3, "#0000ff"},
    Key{"/", 1, 4, "#ff0000"},  Key{"MS", 2, 0, "#ff0000"},   Key{"4", 2, 1, "#0000ff"},
    Key{"5", 2, 2, "#0000ff"},  Key{"6", 2, 3, "#0000ff"},    Key{"*", 2, 4, "#ff0000"},
    Key{"M+", 3, 0, "#ff0000"}, Key{"1", 3, 1, "#0000ff"},    Key{"2", 3, 2, "#0000ff"},
    Key{"3", 3, 3, "#0000ff"},  Key{"-", 3, 4, "#ff0000"},    Key{"M-", 4, 0, "#ff0000"},
    Key{"0", 4, 1, "#0000ff"},  Key{".", 4, 2, "#0000ff"},    Key{"=", 4, 3, "#ff0000"},
    Key{"+", 4, 4, "#ff0000"},
};

}  // namespace

CalculatorWidget::CalculatorWidget(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    display_ = new QLineEdit(this);
    display_->setObjectName(QStringLiteral("Display"));
    display_->setAccessibleName(QStringLiteral("Display"));
    display_->setReadOnly(true);
    display_->setFocusPolicy(Qt::NoFocus);
    display_->setAlignment(Qt::AlignRight);
    grid->addWidget(display_, 0, 0, 1, 5);
    // The keys are pressed with the calculator in focus, so it says what its display shows: a
    // screen reader speaks each number typed and each result as the name changes.
    connect(display_, &QLineEdit::textChanged, this,
            [this] { setAccessibleName(QStringLiteral("Calculator: %1").arg(displayText())); });
    for (const Key& key : kKeys) {
        auto* button = new QPushButton(QString::fromLatin1(key.caption), this);
        button->setObjectName(QStringLiteral("Key") + QString::fromLatin1(key.caption));
        // Buttons take no focus, so keystrokes keep reaching this widget's keyPressEvent.
        button->setFocusPolicy(Qt::NoFocus);
        button->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; } QPushButton:disabled { color: grey; }")
                .arg(QLatin1String(key.color)));
        button->setMinimumSize(20, 20);
        // Grid row is key.row + 1 because row 0 holds the display, spanning all five columns.
        grid->addWidget(button, key.row + 1, key.column);
        connect(button, &QPushButton::clicked, this,
                [this, caption = button->text()] { press(caption); });
        if (button->text() == QStringLiteral("MC") || button->text() == QStringLiteral("MR"))
            memoryRecall_ << button;
    }
    display_->setText(entry_);
    updateMemoryButtons();
}

QString CalculatorWidget::displayText() const
{
    return display_->text().trimmed();
}

double CalculatorWidget::value() const
{
    return entry_.toDouble();
}

void CalculatorWidget::showResult(double result)
{
    if (!std::isfinite(result)) {
        showError();
        return;
    }
    // Example: 1 / 3 shows "0.33", and entry_ becomes that text, so the next operation works on
    // 0.33, not the full quotient.
    entry_ = QString::number(result, 'f', 2);
    typing_ = false;
    display_->setText(entry_);
}

void CalculatorWidget::showError()
{
    UiServices::instance().beep();
    entry_ = QStringLiteral("0");
    typing_ = false;
    pending_.clear();
    accumulator_ = 0;
    display_->setText(entry_);
}

void CalculatorWidget::applyPending()
{
    const double operand = value();
    // With no pending operator the result is the operand itself.
    double result = operand;
    if (pending_ == QStringLiteral("+"))
        result = accumulator_ + operand;
    else if (pending_ == QStringLiteral("-"))
        result = accumulator_ - operand;
    else if (pending_ == QStringLiteral("*"))
        result = accumulator_ * operand;
    else if (pending_ == QStringLiteral("/"))
        result = operand == 0 ? NAN : accumulator_ / operand;
    // The operator is used up, so a second "=" shows the same value rather than repeating the
    // operation.
    pending_.clear();
    showResult(result);
}

void CalculatorWidget::press(const QString& key)
{
    if (key.size() == 1 && key[0].isDigit()) {
        // A new number starts after a result or an operator, and a lone leading zero is dropped,
        // so "0" then "5" gives "5".
        if (!typing_ || entry_ == QStringLiteral("0"))
            entry_.clear();
        entry_ += key;
        typing_ = true;
    } else if (key == QStringLiteral(".")) {
        if (!typing_) {
            entry_ = QStringLiteral("0");
            typing_ = true;
        }
        if (!entry_.contains(u'.'))
            entry_ += u'.';
    } else if (key == QStringLiteral("+") || key == QStringLiteral("-") ||
               key == QStringLiteral("*") || key == QStringLiteral("/")) {
        // Chained operators: in 2 + 3 *, the + is applied first, showing 5, which becomes the
        // accumulator. Two operators in a row only replace pending_, because typing_ is false.
        if (!pending_.isEmpty() && typing_)
            applyPending();
        accumulator_ = value();
        pending_ = key;
        typing_ = false;
        // Returns before refreshing the display, which keeps showing the left operand until a
        // digit comes.
        return;
    } else if (key == QStringLiteral("=")) {
        if (!pending_.isEmpty())
            applyPending();
        else
            showResult(value());
        return;
    } else if (key == QStringLiteral("Sqrt")) {
        // A negative root goes to the error path with a beep instead of producing NaN.
        if (value() < 0) {
            showError();
            return;
        }
        showResult(std::sqrt(value()));
        return;
    } else if (key == QStringLiteral("Back")) {
        // Back edits only a number being typed, so a shown result stays whole. A lone "-" left by
        // chopping "-5" turns back into "0".
        if (typing_) {
            entry_.chop(1);
            if (entry_.isEmpty() || entry_ == QStringLiteral("-"))
                entry_ = QStringLiteral("0");
        }
    } else if (key == QStringLiteral("CE")) {
        entry_ = QStringLiteral("0");
        typing_ = false;
    } else if (key == QStringLiteral("C")) {
        entry_ = QStringLiteral("0");
        typing_ = false;
        pending_.clear();
        accumulator_ = 0;
    } else if (key == QStringLiteral("MC")) {
        memory_ = 0;
        hasMemory_ = false;
    } else if (key == QStringLiteral("MR")) {
        // Recalls only when something was stored. showResult makes the recalled value a finished
        // result, so a following digit starts a new number.
        if (hasMemory_)
            showResult(memory_);
        updateMemoryButtons();
        return;
    } else if (key == QStringLiteral("MS") || key == QStringLiteral("M+") ||
               key == QStringLiteral("M-")) {
        const double shown = value();
        // Example: with memory 10 and 4 shown, MS stores 4, M+ makes 14 and M- makes 6.
        memory_ = key == QStringLiteral("MS")   ? shown
                  : key == QStringLiteral("M+") ? memory_ + shown
                                                : memory_ - shown;
        hasMemory_ = true;
        typing_ = false;
    }
    display_->setText(entry_);
    updateMemoryButtons();
}

void CalculatorWidget::updateMemoryButtons()
{
    for (QPushButton* button : memoryRecall_)
        button->setEnabled(hasMemory_);
}

void CalculatorWidget::paste(const QString& text)
{
    // Starts from a cleared state and feeds only digits and points, so "1,234.5" enters 1234.5.
    // Signs and operators are dropped, and press ignores a second point.
    press(QStringLiteral("C"));
    for (const QChar c : text) {
        if (c.isDigit() || c == u'.')
            press(QString(c));
    }
}

void CalculatorWidget::enterNumber(const QString& number)
{
    const bool negative = number.startsWith(u'-');
    paste(number);
    // The sign is added afterwards because paste drops '-'; a result of zero stays unsigned.
    if (negative && entry_ != QStringLiteral("0")) {
        entry_.prepend(u'-');
        display_->setText(entry_);
    }
}

void CalculatorWidget::keyPressEvent(QKeyEvent* event)
{
    // The paste shortcut is checked before the key switch, so it never reaches the typed-text path
    // below.
    if (event->matches(QKeySequence::Paste)) {
        paste(QApplication::clipboard()->text());
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        press(QStringLiteral("="));
        return;
    case Qt::Key_Backspace:
        press(QStringLiteral("Back"));
        return;
    case Qt::Key_Delete:
        press(QStringLiteral("CE"));
        return;
    default:
        break;
    }
    const QString text = event->text();
    static const QString keys = QStringLiteral("0123456789.+-*/=");
    // Only a single character from this set is pressed directly; each is a caption press() knows.
    if (text.size() == 1 && keys.contains(text)) {
        press(text);
        return;
    }
    if (text == QStringLiteral(","))  // a decimal comma on the keypad
        press(QStringLiteral("."));
    else
        QWidget::keyPressEvent(event);
}
