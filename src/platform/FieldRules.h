#pragma once
// Input rules of text fields, per key press: a refused key is discarded whatever the
// field already holds, so a loaded value that breaks the rule stays as it was loaded.
#include <QChar>
#include <QString>
#include <functional>
#include <initializer_list>
#include <utility>

class QWidget;

namespace tarvel {

// accepts decides for every printable character a key would type; Backspace, Tab,
// Escape, shortcuts (Ctrl), access keys (Alt) and keys that type nothing (arrows,
// Enter, function keys) always pass. A paste or a drop is refused whole when the
// rule refuses any of its characters. On a combo box the rule also holds while
// its list is open.
void acceptKeys(QWidget* field, std::function<bool(QChar)> accepts);
bool isDigitKey(QChar c);
// The whole text is selected when the field gains the focus, by key or by mouse.
void selectAllOnFocus(QWidget* field);
// What each entry field takes (how many characters, which ones, the form of a date), as
// the field's tooltip: every window gives its fields' rules in one table.
void setFieldTips(std::initializer_list<std::pair<QWidget*, QString>> tips);

}  // namespace tarvel
