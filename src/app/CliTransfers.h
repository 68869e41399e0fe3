#pragma once
// tarvel-cli's sends to the clock, over the same code as the windows' buttons.
#include <QStringList>

namespace tarvel {

class ClockLink;
class Prompts;
class SettingsStore;

struct SendCommand {
    enum class Kind { None, BadUsage, Birds, Liberations };
    Kind kind = Kind::None;
    QString flyer;
    QStringList bands;  // band keys, 14 characters each
    bool yes = false;   // OK to "Different Names Detected"
};

// "send-birds NAME [--band KEY]... [--yes]" or "send-liberations"; Kind::None for
// anything else. BadUsage has been said on standard error.
SendCommand parseSendCommand(const QStringList& args);

// The exit status: 0 sent, 1 stopped (no module, a refusal, the safe answer, a
// clock or database failure).
int runSendCommand(const SendCommand& command, ClockLink& link, const QString& programFolder,
                   const SettingsStore& settings, Prompts& prompts);

}  // namespace tarvel
