/*
 * Answers prompts without user input: each message is printed to standard error under its title,
 * and every question takes its default.
 */
#include "ConsolePrompts.h"

#include <cstdio>

namespace tarvel {

PromptAnswer ConsolePrompts::ask(const Prompt& p) {
    ++count_;
    const QString title = p.title.isEmpty() ? QStringLiteral("Tarvel") : p.title;
    QString text = p.text;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    std::fprintf(stderr, "[%s]\n%s\n", title.toLocal8Bit().constData(),
                 text.toLocal8Bit().constData());
    std::fflush(stderr);
    // An Ok-only prompt answers Ok; any other prompt returns its default answer without reading
    // input.
    return p.buttons == PromptButtons::Ok ? PromptAnswer::Ok : p.defaultAnswer;
}

std::optional<QString> ConsolePrompts::input(const QString& text, const QString& title,
                                             const QString& defaultText) {
    // The question is printed like a message, which also counts toward count(), and the default
    // text comes back unchanged.
    ask(Prompt{text, title});
    return defaultText;
}

std::optional<QString> ConsolePrompts::saveFile(const QString&, const QString& initialPath,
                                                const QString&, IfFileExists) {
    // The initial path is accepted as the save target without asking.
    return initialPath;
}

}  // namespace tarvel
