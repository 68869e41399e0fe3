#pragma once
// A window whose button starts a transfer that belongs to a higher subsystem: the bird
// window's "Send Birds", the liberation window's "Send to Tarvel". The transfer does not
// know the window's widgets and the window does not know the transfer: the transfer
// tells the window where it has got to (begin, progress, end) and the window changes
// its own lists, fields, buttons and mode. It also says what the user chose to send.
#include <QString>
#include <QStringList>
#include <optional>

namespace tarvel {

struct DbError;

// What the user chose in the window before pressing the button.
struct SendChoice {
    // The flyer whose inventory goes out; empty when none is chosen.
    QString flyer;
    // Given: only the birds with these band keys go out ("send only selected"), and an
    // empty list means that none is selected. Not given: all of the flyer's birds.
    std::optional<QStringList> bandKeys;
};

class TransferSite {
public:
    // Where a transfer has got to, as far as the window shows it.
    enum class Step {
        NothingStored,  // there is nothing to send: the list says so and Add New is offered
        SendingAll,     // the whole list goes out: it is emptied until it is filled again
        Refused,        // refused before sending (too many birds): the choice is listed afresh
        Chosen,         // what goes out is settled: the current record is shown afresh
    };

    virtual ~TransferSite() = default;

    virtual SendChoice sendChoice() const { return {}; }
    // The clock is ready and the transfer starts from what is stored.
    virtual void transferBegins() {}
    virtual void transferProgress(Step step) = 0;
    // Sent, or stopped once something was sent or the list was read again: the window
    // goes back to idle, whatever mode the transfer found it in.
    virtual void transferEnds() = 0;
    // An unexpected database failure on the way; the window reports and counts it.
    virtual void transferFailed(const DbError& error) = 0;
};

}  // namespace tarvel
