#pragma once
// The test Prompts: records every prompt and answers from a queue. A prompt
// that nobody queued an answer for is recorded as unexpected (and answered
// with OK or the default), so tests can fail on it.
#include <QStringList>
#include <deque>
#include <vector>

#include "Prompts.h"

namespace tarvel {

class ScriptedPrompts final : public Prompts {
public:
    PromptAnswer ask(const Prompt& prompt) override;
    std::optional<QString> input(const QString& text, const QString& title,
                                 const QString& defaultText) override;
    std::optional<QString> saveFile(const QString& title, const QString& initialPath,
                                    const QString& filter, IfFileExists existing) override;
    std::optional<QString> chooseFolder(const QString& title,
                                        const QString& initialFolder) override;

    // Answers for questions (Yes/No...), input boxes and save dialogs, in order.
    void queueAnswer(PromptAnswer a) { answers_.push_back(a); }
    void queueInput(std::optional<QString> v) { inputs_.push_back({v.has_value(), v.value_or(QString())}); }
    void queueSaveFile(std::optional<QString> v) { saves_.push_back({v.has_value(), v.value_or(QString())}); }
    void queueFolder(std::optional<QString> v) { folders_.push_back({v.has_value(), v.value_or(QString())}); }
    // OK-only messages need no queued answer unless strict.
    void setStrict(bool strict) { strict_ = strict; }

    const std::vector<Prompt>& prompts() const { return prompts_; }
    // How each save dialog was to treat a file that exists, in order.
    const std::vector<IfFileExists>& saveModes() const { return saveModes_; }
    QStringList texts() const;
    // Prompts that came without a scripted answer (strict mode, or questions).
    const QStringList& unexpected() const { return unexpected_; }
    void clear() { prompts_.clear(); saveModes_.clear(); unexpected_.clear(); }

private:
    std::vector<Prompt> prompts_;
    std::vector<IfFileExists> saveModes_;
    std::deque<PromptAnswer> answers_;
    // (answered, text): an unanswered entry is a cancel.
    std::deque<std::pair<bool, QString>> inputs_;
    std::deque<std::pair<bool, QString>> saves_;
    std::deque<std::pair<bool, QString>> folders_;
    QStringList unexpected_;
    bool strict_ = false;
};

}  // namespace tarvel
