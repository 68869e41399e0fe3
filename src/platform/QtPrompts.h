#pragma once
#include "Prompts.h"

class QWidget;

namespace tarvel {

// Qt's own dialogs. An empty title shows the application's title.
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

private:
    QWidget* parent_;
};

}  // namespace tarvel
