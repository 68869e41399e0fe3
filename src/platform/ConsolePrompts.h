#pragma once
// Prompts for the command-line front end: messages go to standard error with
// their title; questions take their default answer.
#include "Prompts.h"

namespace tarvel {

class ConsolePrompts final : public Prompts {
public:
    PromptAnswer ask(const Prompt& prompt) override;
    std::optional<QString> input(const QString& text, const QString& title,
                                 const QString& defaultText) override;
    std::optional<QString> saveFile(const QString& title, const QString& initialPath,
                                    const QString& filter, IfFileExists existing) override;
    int count() const { return count_; }

private:
    int count_ = 0;
};

}  // namespace tarvel
