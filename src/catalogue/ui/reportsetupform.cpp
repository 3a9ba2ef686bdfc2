/*
 * Lets the user pick one of four listings with check boxes that exclude each other, then Preview,
 * Print or Exit; each of these records its action and closes the window. The kind and the action
 * stay readable through ReportKind and ReportAction after closing: kind 1 and no action unless
 * changed. On screens wider than kNarrowScreen, a proportional resizer scales the window once,
 * when it is first shown.
 */
#include "catalogue/ui/reportsetupform.h"

#include "controls/labelbutton.h"
#include "controls/proportionalresizer.h"
#include "controls/windowsetup.h"
#include "ui_reportsetupform.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QShortcut>
#include <array>
#include <cmath>
#include <tuple>

namespace {

// Screens this wide or narrower keep the window at its designed size.
constexpr int kNarrowScreen = 640;

}  // namespace

TReportSetupFrm::TReportSetupFrm(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TReportSetupFrm>())
{
    ui->setupUi(this);
    setFixedWindow(this, kDialogButtons);
    // checks_ is indexed by kind minus one, so this order must match s1 to s4.
    checks_ = {ui->s1Chk, ui->s2chk, ui->s3chk, ui->s4chk};
    connect(ui->s1Chk, &QCheckBox::clicked, this, &TReportSetupFrm::s1ChkClick);
    connect(ui->s2chk, &QCheckBox::clicked, this, &TReportSetupFrm::s2chkClick);
    connect(ui->s3chk, &QCheckBox::clicked, this, &TReportSetupFrm::s3chkClick);
    connect(ui->s4chk, &QCheckBox::clicked, this, &TReportSetupFrm::s4chkClick);
    // Each command by click, by Tab and Return, and by Alt and a letter, as a menu has them.
    const std::array<std::tuple<QLabel*, Qt::Key, void (TReportSetupFrm::*)()>, 3> commands{
        {{ui->PrVw, Qt::Key_P, &TReportSetupFrm::PrVwClick},
         {ui->Prnt, Qt::Key_R, &TReportSetupFrm::PrntClick},
         {ui->ExitLbl, Qt::Key_X, &TReportSetupFrm::ExitLblClick}}};
    for (const auto& [label, key, click] : commands) {
        // Each label becomes clickable and gets an Alt shortcut to the same slot: Alt+P previews,
        // Alt+R prints, Alt+X exits.
        actAsButton(label, [this, click = click] { (this->*click)(); });
        connect(new QShortcut(QKeySequence(Qt::ALT | key), this), &QShortcut::activated, this,
                click);
    }
    FormCreate();
    centreOnScreen(this);
}

TReportSetupFrm::~TReportSetupFrm() = default;

void TReportSetupFrm::FormCreate()
{
    reportKind_ = 1;
    reportAction_ = NoAction;
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // A resizer is made only on a wide screen. Elsewhere formResizer1_ stays null and FormResize
    // does nothing.
    if (screen && screen->geometry().width() > kNarrowScreen) {
        formResizer1_ = new ProportionalResizer(this);
        connect(formResizer1_, &ProportionalResizer::PostResize, this,
                &TReportSetupFrm::FormResizer1PostResize);
    }
}

void TReportSetupFrm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

void TReportSetupFrm::FormResize()
{
    if (formResizer1_)
        formResizer1_->Resize();
}

// The first resize comes as the window is first shown: it then takes its shown height.
void TReportSetupFrm::FormResizer1PostResize(double horizontal, double vertical)
{
    if (resizedOnce_)
        return;
    resizedOnce_ = true;
    // The height is scaled from kShownHeight, not from the current height. Example: a vertical
    // factor of 1.5 gives round(268 × 1.5) = 402 pixels.
    setFixedSize(int(std::lround(width() * horizontal)), int(std::lround(kShownHeight * vertical)));
    // While the window is being shown its own resize does not come back as an event.
    FormResize();
    centreOnScreen(this);
}

void TReportSetupFrm::choose(int kind)
{
    for (QCheckBox* check : checks_)
        check->setChecked(false);
    reportKind_ = kind;
    // kind must be 1 to 4. Clicking the checked box makes Qt uncheck it first, and it is checked
    // again here, so it stays on.
    checks_[std::size_t(kind - 1)]->setChecked(true);
}

void TReportSetupFrm::s1ChkClick()
{
    choose(1);
}

void TReportSetupFrm::s2chkClick()
{
    choose(2);
}

void TReportSetupFrm::s3chkClick()
{
    choose(3);
}

void TReportSetupFrm::s4chkClick()
{
    choose(4);
}

void TReportSetupFrm::PrVwClick()
{
    reportAction_ = PreviewAction;
    close();
}

void TReportSetupFrm::PrntClick()
{
    reportAction_ = PrintAction;
    close();
}

void TReportSetupFrm::ExitLblClick()
{
    reportAction_ = NoAction;
    close();
}

void TReportSetupFrm::keyPressEvent(QKeyEvent* event)
{
    // Esc alone is eaten on the press, so QDialog does not reject on it. The window closes on the
    // release, in FormKeyUp.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TReportSetupFrm::keyReleaseEvent(QKeyEvent* event)
{
    FormKeyUp(event);
    if (!event->isAccepted())
        QDialog::keyReleaseEvent(event);
}

void TReportSetupFrm::FormKeyUp(QKeyEvent* event)
{
    // Auto-repeated releases are passed over, so only a real release of Esc closes.
    if (event->key() == Qt::Key_Escape && !event->isAutoRepeat()) {
        event->accept();
        close();
        return;
    }
    event->ignore();
}
