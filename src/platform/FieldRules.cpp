#include "FieldRules.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace tarvel {

namespace {

class KeyRule final : public QObject {
public:
    KeyRule(QObject* parent, std::function<bool(QChar)> accepts)
        : QObject(parent), accepts_(std::move(accepts)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        // Moving between fields and access keys are not typing.
        switch (key->key()) {
            case Qt::Key_Backspace:
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_Escape:
                return false;
            default:
                break;
        }
        if (key->modifiers() & (Qt::AltModifier | Qt::MetaModifier)) return false;
        if (key->text().isEmpty()) return false;
        for (QChar c : key->text())
            if (!accepts_(c)) return true;  // discarded
        return false;
    }

private:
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
}

bool isDigitKey(QChar c) { return c >= u'0' && c <= u'9'; }

void selectAllOnFocus(QWidget* field) {
    auto* filter = new SelectAll(field);
    field->installEventFilter(filter);
}

}  // namespace tarvel
