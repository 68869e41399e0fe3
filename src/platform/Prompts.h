#pragma once
// Every message box, question, input box and save dialog of the program goes
// through this seam, so that windows and transfers run headless in tests.
#include <QString>
#include <optional>

namespace tarvel {

enum class PromptIcon { None, Critical, Question, Warning, Information };
enum class PromptButtons { Ok, YesNo, YesNoCancel, OkCancel };
enum class PromptAnswer { Ok, Yes, No, Cancel };

// What the save dialog does when the chosen file exists: ask before it is
// replaced, or take it as it is, for a file that collects saves and is added to.
enum class IfFileExists { AskToReplace, AddTo };

struct Prompt {
    QString text;
    QString title;  // empty: the application's title
    PromptIcon icon = PromptIcon::None;
    PromptButtons buttons = PromptButtons::Ok;
    PromptAnswer defaultAnswer = PromptAnswer::Ok;
    bool systemModal = false;
};

class Prompts {
public:
    virtual ~Prompts() = default;
    virtual PromptAnswer ask(const Prompt& prompt) = 0;
    // Input box: nullopt when cancelled.
    virtual std::optional<QString> input(const QString& text, const QString& title,
                                         const QString& defaultText) = 0;
    // Save dialog: the chosen path, nullopt when cancelled.
    virtual std::optional<QString> saveFile(const QString& title, const QString& initialPath,
                                            const QString& filter,
                                            IfFileExists existing = IfFileExists::AskToReplace) = 0;
    // Folder chooser (it stands for the drive and folder lists): the chosen folder,
    // nullopt when cancelled. A front end without one never chooses.
    virtual std::optional<QString> chooseFolder(const QString& title, const QString& initialFolder) {
        (void)title;
        (void)initialFolder;
        return std::nullopt;
    }

    // The common case: a message with the OK button only.
    void message(const QString& text, const QString& title = {},
                 PromptIcon icon = PromptIcon::None) {
        ask(Prompt{text, title, icon, PromptButtons::Ok, PromptAnswer::Ok, false});
    }
};

}  // namespace tarvel
