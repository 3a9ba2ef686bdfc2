#include "catalogue/ui/addform.h"
#include "console/ui/tonebrowser.h"
#include "console/ui/toneform.h"
#include "controls/numericedit.h"
#include "controls/uiservices.h"
#include "ui_toneform.h"

// The catalogue's grid and its maintenance window, as the console uses them.

catalogue::TonesDatabase& TToneFrm::catalogueDatabase()
{
    return browser_->database();
}

void TToneFrm::openCatalogue(bool quiet)
{
    QString problem;
    if (!browser_->open(&problem) && !problem.isEmpty() && !quiet)
        UiServices::instance().showMessage(this, problem, UiServices::MessageKind::Error);
}

// The cursor is closed while the catalogue is maintained, so that the grid shows every change
// when it opens again; the order chosen stays. A catalogue that cannot be browsed is not
// maintained either: a file that is no catalogue is named again at each press. One that cannot
// be read for the moment (another program locks it) is reported by the maintenance window,
// which then is not shown: nothing typed into it could be kept.
void TToneFrm::EditBtnClick()
{
    browser_->close();
    bool reported = false;
    if (catalogueDatabase().isOpen()) {
        TAddFrm form(catalogueDatabase(), this);
        if (form.Table1().isOpen()) {
            connect(&form, &TAddFrm::HelpRequested, this, &TToneFrm::OpenHelpTopic);
            UiServices::instance().execDialog(&form);
        } else {
            reported = true;
        }
    } else if (const QString reason = browser_->unusableReason(); !reason.isEmpty()) {
        UiServices::instance().showMessage(this, reason, UiServices::MessageKind::Error);
        reported = true;
    }
    openCatalogue(reported);
}

void TToneFrm::DBGrid1TitleClick(int column)
{
    browser_->sortByColumn(column);
}

// Copies the current record's frequency into the current slot and moves both on by one, so
// that presses in a row fill consecutive slots with consecutive records.
void TToneFrm::ToneDBClick()
{
    const int slot = currentSlot_;
    bool isNumber = false;
    const int cps = browser_->cursor().fieldText(catalogue::Field::Cps).toInt(&isNumber);
    // An empty text is no entry: the field keeps its value.
    if (isNumber)
        slotFields_[slot]->setNumber(cps);
    toneFlags_[slot] = true;
    const int following = (slot + 1) % kSlotCount;
    slotFields_[following]->setFocus();
    GetTone(following);
    browser_->cursor().next();
}
