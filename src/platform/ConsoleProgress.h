#pragma once
#include "Progress.h"

namespace tarvel {

// Progress on standard error, one line rewritten in place.
class ConsoleProgress final : public Progress {
public:
    void show() override;
    void setDataText(const QString& text) override { data_ = text; }
    void setCountText(const QString& text) override { count_ = text; }
    void setProgress(int done, int total) override;
    void repaint() override;
    void hide() override;

private:
    QString data_;
    QString count_;
    QString ofTotal_;
    bool shown_ = false;
};

}  // namespace tarvel
