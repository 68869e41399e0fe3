#pragma once
#include "Prompts.h"

class QWidget;

namespace tarvel {

// Qt's own dialogs. An empty title shows the application's title.
//
// A dialog belongs to the window that asked: the application's active window
// at the moment of asking, so it is centred on that window and the window
// manager keeps the window order as it was (a dialog of the main window would
// raise the main window over the form being worked in). The progress window is
// never the owner: its dialogs go to the window it shows progress for. The
// parent given here stands in when no window of the program is active.
class QtPrompts final : public Prompts {
public:
    explicit QtPrompts(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    PromptAnswer ask(const Prompt& prompt) override;
    std::optional<QString> input(const QString& text, const QString& title,
                                 const QString& defaultText) override;
    std::optional<QString> saveFile(const QString& title, const QString& initialPath,
                                    const QString& filter, IfFileExists existing) override;
    std::optional<QString> chooseFolder(const QString& title,
                                        const QString& initialFolder) override;

    // The window a dialog asked now belongs to.
    QWidget* owner() const;

private:
    QWidget* parent_;
};

}  // namespace tarvel
