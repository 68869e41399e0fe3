#pragma once
// Runs a ClockModel on a pseudo-terminal in real time: the program under test
// opens the slave device as its serial port.
#include <QString>

#include "ClockModel.h"
#include "Wire.h"

namespace tarvel::sim {

class PtyServer {
  public:
    explicit PtyServer(ClockModel& model) : model_(model), wire_(model) {}
    ~PtyServer();

    // Creates the pseudo-terminal in raw mode; false with *error on failure.
    bool open(QString* error);
    QString devicePath() const { return path_; }

    enum class End { Stopped, Disconnected, Failed };
    // Serves until stopFd becomes readable, the disconnect fault, or an I/O failure.
    End run(int stopFd);

    // How long the device stays after the last reply before a disconnect, so
    // that the program can read that reply.
    static constexpr int kLingerMs = 500;

  private:
    void closeAll();

    ClockModel& model_;
    Wire wire_;
    int master_ = -1;
    int slave_ = -1;  // held open so a client closing the device is no hang-up
    QString path_;
};

}  // namespace tarvel::sim
