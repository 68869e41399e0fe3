#pragma once
#include <QWidget>

#include "Progress.h"

class QLabel;
class QProgressBar;

namespace tarvel {

// The small modeless progress window of every transfer. Repainting lets paint
// events through (never user input), so windows stay drawn while the UI
// thread is busy with the clock.
class frmDataTrans final : public QWidget, public Progress {
    Q_OBJECT
public:
    explicit frmDataTrans(QWidget* parent = nullptr);

    void show() override;
    void setDataText(const QString& text) override;
    void setCountText(const QString& text) override;
    void repaint() override;
    void hide() override;
    void setCaption(const QString& text) override;
    void setProgress(int done, int total) override;

    QLabel* lblDataTrans;
    QLabel* lblBirdsTransferred;
    // Hidden until a transfer knows its whole; its text reads "n of m".
    QProgressBar* barProgress;
};

}  // namespace tarvel
