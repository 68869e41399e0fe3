#pragma once
#include "Progress.h"

namespace tarvel {

// Progress on standard error, one line rewritten in place.
class ConsoleProgress final : public Progress {
public:
    void show() override;
    void setDataText(const QString& text) override { data_ = text; }
    void setCountText(const QString& text) override { count_ = text; }
    void repaint() override;
    void hide() override;

private:
    QString data_;
    QString count_;
    bool shown_ = false;
};

}  // namespace tarvel
