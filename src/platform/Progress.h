#pragma once
// The progress shown during long transfers. frmDataTrans is the window; the
// command-line front end writes to the terminal instead.
#include <QString>

namespace tarvel {

class Progress {
public:
    virtual ~Progress() = default;
    virtual void show() = 0;  // resets the labels to their defaults
    virtual void setDataText(const QString& text) = 0;   // lblDataTrans
    virtual void setCountText(const QString& text) = 0;  // lblBirdsTransferred
    virtual void repaint() = 0;
    virtual void hide() = 0;
    // The window's caption (the flyer a race export is writing for).
    virtual void setCaption(const QString&) {}
    // Where the whole is known: done of total, shown beside the texts as
    // "n of m". Until it is called after show() there is no such figure.
    // A total of 0: work goes on whose whole nobody can know beforehand (a module
    // tells no count of its blocks); the window shows it is busy, without figures.
    virtual void setProgress(int done, int total) {
        (void)done;
        (void)total;
    }
};

class NullProgress final : public Progress {
public:
    void show() override {}
    void setDataText(const QString&) override {}
    void setCountText(const QString&) override {}
    void repaint() override {}
    void hide() override {}
};

}  // namespace tarvel
