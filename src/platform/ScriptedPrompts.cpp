/*
 * Answers dialogs from queues a test fills beforehand, one queue per kind of dialog, and records
 * every dialog in the order it was asked. A test can then check both what was shown and whether
 * any dialog went unscripted. Each call takes only the front of its own queue.
 */
#include "ScriptedPrompts.h"

namespace tarvel {

PromptAnswer ScriptedPrompts::ask(const Prompt& prompt) {
    prompts_.push_back(prompt);
    if (!answers_.empty()) {
        PromptAnswer a = answers_.front();
        answers_.pop_front();
        return a;
    }
    // With nothing queued, a question (any buttons but OK alone) is always recorded as unexpected,
    // and an OK-only message is recorded only in strict mode; the question gets its default answer
    // so the code under test goes on.
    if (strict_ || prompt.buttons != PromptButtons::Ok) unexpected_ << prompt.text;
    return prompt.buttons == PromptButtons::Ok ? PromptAnswer::Ok : prompt.defaultAnswer;
}

std::optional<QString> ScriptedPrompts::input(const QString& text, const QString& title,
                                              const QString&) {
    prompts_.push_back(Prompt{text, title, PromptIcon::None, PromptButtons::Ok, PromptAnswer::Ok, false});
    if (inputs_.empty()) {
        unexpected_ << text;
        return std::nullopt;
    }
    const auto [answered, value] = inputs_.front();
    inputs_.pop_front();
    if (!answered) return std::nullopt;
    return value;
}

std::optional<QString> ScriptedPrompts::saveFile(const QString& title, const QString&,
                                                 const QString&, IfFileExists existing) {
    // A save dialog has no message text, so texts() lists it as an empty string; its mode is
    // recorded even when no answer was queued.
    prompts_.push_back(Prompt{QString(), title, PromptIcon::None, PromptButtons::Ok, PromptAnswer::Ok, false});
    saveModes_.push_back(existing);
    if (saves_.empty()) {
        unexpected_ << title;
        return std::nullopt;
    }
    const auto [answered, value] = saves_.front();
    saves_.pop_front();
    if (!answered) return std::nullopt;
    return value;
}

std::optional<QString> ScriptedPrompts::chooseFolder(const QString& title, const QString&) {
    prompts_.push_back(Prompt{QString(), title, PromptIcon::None, PromptButtons::Ok, PromptAnswer::Ok, false});
    if (folders_.empty()) {
        unexpected_ << title;
        return std::nullopt;
    }
    const auto [answered, value] = folders_.front();
    folders_.pop_front();
    if (!answered) return std::nullopt;
    return value;
}

QStringList ScriptedPrompts::texts() const {
    QStringList out;
    for (const Prompt& p : prompts_) out << p.text;
    return out;
}

}  // namespace tarvel
