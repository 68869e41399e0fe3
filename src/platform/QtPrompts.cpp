/*
 * Each Prompts call becomes a modal Qt dialog owned by the window the user is looking at, falling
 * back to parent_ when no window is active. ask maps the enums onto a QMessageBox and maps the
 * clicked button back. input, saveFile and chooseFolder use Qt's static dialogs and turn their
 * cancel signals (ok false or an empty path) into nullopt.
 */
#include "QtPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace tarvel {

namespace {
QString titleOrApp(const QString& title) {
    // An empty title is replaced by the application name, so no box is shown with a blank caption.
    return title.isEmpty() ? QApplication::applicationName() : title;
}
QMessageBox::StandardButton toButton(PromptAnswer a) {
    switch (a) {
        case PromptAnswer::Yes: return QMessageBox::Yes;
        case PromptAnswer::No: return QMessageBox::No;
        case PromptAnswer::Cancel: return QMessageBox::Cancel;
        // Ok leaves the switch here and returns Ok below, together with any other value.
        case PromptAnswer::Ok: break;
    }
    return QMessageBox::Ok;
}
}  // namespace

QWidget* QtPrompts::owner() const {
    QWidget* active = QApplication::activeWindow();
    // A tool window (the progress window) stands for the window beneath it.
    while (active && active->windowType() == Qt::Tool && active->parentWidget())
        active = active->parentWidget()->window();
    // With no active window (the application in the background), parent_ owns the dialog and may
    // be null.
    return active ? active : parent_;
}

PromptAnswer QtPrompts::ask(const Prompt& p) {
    QMessageBox box(owner());
    box.setWindowTitle(titleOrApp(p.title));
    box.setText(p.text);
    switch (p.icon) {
        case PromptIcon::Critical: box.setIcon(QMessageBox::Critical); break;
        case PromptIcon::Question: box.setIcon(QMessageBox::Question); break;
        case PromptIcon::Warning: box.setIcon(QMessageBox::Warning); break;
        case PromptIcon::Information: box.setIcon(QMessageBox::Information); break;
        case PromptIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    }
    switch (p.buttons) {
        case PromptButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
        case PromptButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        case PromptButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        case PromptButtons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
    }
    // The default answer is set as given, whichever buttons were chosen above.
    box.setDefaultButton(toButton(p.defaultAnswer));
    // Only systemModal prompts get application modality set here.
    if (p.systemModal) box.setWindowModality(Qt::ApplicationModal);
    // Any result other than Yes, No or Cancel, OK included, is reported as Ok.
    switch (box.exec()) {
        case QMessageBox::Yes: return PromptAnswer::Yes;
        case QMessageBox::No: return PromptAnswer::No;
        case QMessageBox::Cancel: return PromptAnswer::Cancel;
        default: return PromptAnswer::Ok;
    }
}

std::optional<QString> QtPrompts::input(const QString& text, const QString& title,
                                        const QString& defaultText) {
    bool ok = false;
    QString value = QInputDialog::getText(owner(), titleOrApp(title), text, QLineEdit::Normal,
                                          defaultText, &ok);
    // Only Cancel gives nullopt; OK on an empty field gives an empty string.
    if (!ok) return std::nullopt;
    return value;
}

std::optional<QString> QtPrompts::saveFile(const QString& title, const QString& initialPath,
                                           const QString& filter, IfFileExists existing) {
    // AddTo turns off the overwrite confirmation so an existing collection file can be chosen
    // without a question.
    const QFileDialog::Options options = existing == IfFileExists::AddTo
                                             ? QFileDialog::DontConfirmOverwrite
                                             : QFileDialog::Options();
    QString path =
        QFileDialog::getSaveFileName(owner(), title, initialPath, filter, nullptr, options);
    // getSaveFileName returns an empty path when cancelled, so an empty path means cancelled.
    if (path.isEmpty()) return std::nullopt;
    return path;
}

std::optional<QString> QtPrompts::chooseFolder(const QString& title, const QString& initialFolder) {
    // An empty folder from the dialog likewise means the user cancelled.
    const QString folder = QFileDialog::getExistingDirectory(owner(), title, initialFolder);
    if (folder.isEmpty()) return std::nullopt;
    return folder;
}

}  // namespace tarvel
