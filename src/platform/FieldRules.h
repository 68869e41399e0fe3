#pragma once
// Input rules of text fields, per key press: a refused key is discarded whatever the
// field already holds, so a loaded value that breaks the rule stays as it was loaded.
#include <QChar>
#include <functional>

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

}  // namespace tarvel
