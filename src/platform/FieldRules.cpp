#include "FieldRules.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

namespace tarvel {

namespace {

QString clipboardText() { return QGuiApplication::clipboard()->text(); }

class KeyRule final : public QObject {
public:
    KeyRule(QObject* parent, std::function<bool(QChar)> accepts)
        : QObject(parent), accepts_(std::move(accepts)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
                return refusesKey(*static_cast<QKeyEvent*>(event));
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                if (drop->mimeData() && refuses(drop->mimeData()->text())) {
                    drop->ignore();
                    return true;
                }
                break;
            }
            case QEvent::ContextMenu:
                if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
                    showMenu(edit, static_cast<QContextMenuEvent*>(event)->globalPos());
                    return true;
                }
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Judged by what they would type: only printable characters are typing.
    bool refuses(const QString& text) const {
        for (QChar c : text)
            if (c.isPrint() && !accepts_(c)) return true;
        return false;
    }

    bool refusesKey(const QKeyEvent& key) const {
        // A paste types the clipboard, many keys at once.
        if (key.matches(QKeySequence::Paste)) return refuses(clipboardText());
        // Moving between fields, shortcuts and access keys are not typing.
        switch (key.key()) {
            case Qt::Key_Backspace:
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_Escape:
                return false;
            default:
                break;
        }
        if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        return refuses(key.text());
    }

    // The field's own menu, with Paste offered only for a clipboard the rule takes.
    void showMenu(QLineEdit* edit, const QPoint& at) const {
        QMenu* menu = edit->createStandardContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        if (refuses(clipboardText())) {
            // Found by its caption, in the field's own translation: the action has no name.
            const QString paste = QLineEdit::tr("&Paste");
            for (QAction* a : menu->actions())
                if (a->text().section(u'\t', 0, 0) == paste) a->setEnabled(false);
        }
        menu->popup(at);
    }

    std::function<bool(QChar)> accepts_;
};

QLineEdit* lineEditOf(QWidget* field) {
    if (auto* e = qobject_cast<QLineEdit*>(field)) return e;
    if (auto* c = qobject_cast<QComboBox*>(field)) return c->lineEdit();
    return nullptr;
}

class SelectAll final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            // After the mouse press that gave the focus, which would place the cursor.
            QPointer<QLineEdit> edit = lineEditOf(qobject_cast<QWidget*>(watched));
            if (edit) {
                edit->selectAll();
                QTimer::singleShot(0, edit, [edit] {
                    if (edit && edit->hasFocus()) edit->selectAll();
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void acceptKeys(QWidget* field, std::function<bool(QChar)> accepts) {
    auto* rule = new KeyRule(field, std::move(accepts));
    field->installEventFilter(rule);
    if (QLineEdit* inner = lineEditOf(field); inner && inner != field) inner->installEventFilter(rule);
    // An open list takes the keys itself, and would pick an entry by its letters.
    if (auto* combo = qobject_cast<QComboBox*>(field)) combo->view()->installEventFilter(rule);
}

bool isDigitKey(QChar c) { return c >= u'0' && c <= u'9'; }

void selectAllOnFocus(QWidget* field) {
    auto* filter = new SelectAll(field);
    field->installEventFilter(filter);
}

void setFieldTips(std::initializer_list<std::pair<QWidget*, QString>> tips) {
    for (const auto& [field, tip] : tips) field->setToolTip(tip);
}

}  // namespace tarvel
