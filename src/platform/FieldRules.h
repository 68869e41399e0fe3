#pragma once
// Input rules of text fields, per key press: a refused key is discarded whatever the
// field already holds, so a loaded value that breaks the rule stays as it was loaded.
#include <QChar>
#include <functional>

class QWidget;

namespace tarvel {

// accepts decides for every character a key would type; Backspace, Tab, Escape,
// access keys (Alt) and keys that type nothing (arrows, function keys) always pass.
void acceptKeys(QWidget* field, std::function<bool(QChar)> accepts);
bool isDigitKey(QChar c);
// The whole text is selected when the field gains the focus, by key or by mouse.
void selectAllOnFocus(QWidget* field);

}  // namespace tarvel
