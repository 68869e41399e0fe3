/*
 * Gives window tests a fresh database, strict scripted prompts, a colour table and an AdminContext
 * built from them in SetUp. Helpers drive widgets with QTest key and mouse events, and others read
 * back list items, prompt texts and stored rows. The PrintTo overloads let googletest print
 * QString and QStringList values readably when an expectation fails.
 */
#pragma once
// The administration windows on a fresh database, with scripted prompts.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <ostream>

#include "AdminContext.h"
#include "AdminTestSupport.h"
#include "ColourTable.h"
#include "ScriptedPrompts.h"

// Declared in Qt's namespace so googletest finds them by argument-dependent lookup beside QString
// and QStringList.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << "{";
    for (const QString& s : l) *os << " \"" << s.toStdString() << "\"";
    *os << " }";
}
QT_END_NAMESPACE

namespace tarvel::test {

class WindowTest : public FreshDatabase {
  protected:
    void SetUp() override {
        FreshDatabase::SetUp();
        prompts.setStrict(true);
        // Built after the base SetUp and given *db, the prompts and the colours; its last argument
        // always answers "AU".
        context = std::make_unique<AdminContext>(
            AdminContext{*db, prompts, colours, [] { return QStringLiteral("AU"); }});
    }
    // Every item of a list, in order.
    static QStringList items(const QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }
    static void click(QPushButton* b) {
        // An ASSERT in a void helper only returns from click, so the test goes on after a disabled
        // button; the message names that button.
        ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString() << " is disabled";
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The field's text replaced by keys, typed one by one as a user would.
    static void type(QLineEdit* e, const QString& keys) {
        e->setFocus();
        e->selectAll();
        // Backspace is pressed only when there was text to select, so an empty field gets the keys
        // alone.
        if (e->hasSelectedText()) QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, keys);
    }
    static void clickRow(QListWidget* list, int row) {
        QListWidgetItem* item = list->item(row);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    }
    // The prompt texts so far, then forgotten.
    QStringList takePrompts() {
        const QStringList t = prompts.texts();
        prompts.clear();
        return t;
    }
    QStringList stored(const QString& table, const QStringList& columns) {
        return storedRows(folder.path(), table, columns);
    }

    ScriptedPrompts prompts;
    PigeonColourTable colours;
    std::unique_ptr<AdminContext> context;
};

}  // namespace tarvel::test
