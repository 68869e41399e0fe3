#pragma once
// tarvel-cli receive-birds: the bird window's "Receive Birds" without windows.
#include <QString>

namespace tarvel {

class ClockLink;
class Prompts;

// Merges the module's inventory into the database of programFolder. An owner who is
// not a flyer is added (first club) only with addOwner. The exit status: 0 when the
// receive completed, 1 when it stopped.
int runReceiveBirds(ClockLink& link, const QString& programFolder, Prompts& prompts,
                    bool addOwner);

}  // namespace tarvel
