#pragma once
// The entry fields of a window, those a user types a value into, and which of them do not
// say what they take.
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

namespace tarvel::test {

struct EntryFields {
    QStringList all;        // object names of every entry field found
    QStringList untipped;   // those without a tooltip
};

// Text fields (not the inner one of a combo or spin box, which shows its owner's tooltip),
// combo boxes that take typing, and spin, date and time edits.
inline EntryFields entryFields(const QWidget* window) {
    EntryFields out;
    auto note = [&out](const QWidget* field) {
        out.all << field->objectName();
        if (field->toolTip().trimmed().isEmpty()) out.untipped << field->objectName();
    };
    for (const QLineEdit* e : window->findChildren<QLineEdit*>()) {
        const QObject* owner = e->parent();
        if (!qobject_cast<const QComboBox*>(owner) && !qobject_cast<const QAbstractSpinBox*>(owner))
            note(e);
    }
    for (const QComboBox* c : window->findChildren<QComboBox*>())
        if (c->isEditable()) note(c);
    for (const QAbstractSpinBox* s : window->findChildren<QAbstractSpinBox*>()) note(s);
    return out;
}

}  // namespace tarvel::test
