#pragma once
// A heading over a fixed-pitch list whose words must stand over given columns of the
// list lines. Spacing the words with blanks fails as soon as the heading font's blank
// is not exactly one column wide, or the text engine adds word spacing per run rather
// than per blank; so each word is drawn at its column's position in the list itself.
#include <QLabel>
#include <QList>
#include <QPointer>

class QHBoxLayout;
class QListWidget;

namespace tarvel {

class ColumnHeading : public QLabel {
    Q_OBJECT
public:
    // text keeps its blanks (it is what the heading says); its words, the runs between
    // two or more blanks, stand over the 1-based columns of list's lines.
    ColumnHeading(const QString& text, QList<int> columns, QListWidget* list, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Where a column's first character starts, in this heading's coordinates.
    int columnX(int column) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList words() const;
    QList<int> columns_;
    QPointer<QListWidget> list_;
};

// The same for headings that are labels of their own: row holds labels[i] starting
// over column columns[i] of list's lines (row and list must start at the same x).
// The list's frame and item margins are the style's, known once it is polished: run it
// again when the window is shown and when its style or font changes.
void alignOverColumns(QHBoxLayout* row, QListWidget* list, const QList<QLabel*>& labels,
                      const QList<int>& columns);
// Where the text of list's items begins, inside the list widget.
int listTextLeft(QListWidget* list);

}  // namespace tarvel
