/*
 * Draws a heading's words at the x positions where given columns of a fixed-pitch list's lines
 * begin, taking one column as the width of "M" in the list's font. columnX computes that x, and
 * both sizeHint and paintEvent place words through it. alignOverColumns does the same for separate
 * labels by fixing their widths inside a zero-spacing row.
 */
#include "ColumnHeading.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>

namespace tarvel {

ColumnHeading::ColumnHeading(const QString& text, QList<int> columns, QListWidget* list, QWidget* parent)
    : QLabel(text, parent), columns_(std::move(columns)), list_(list) {
    setFont(list->font());
}

QStringList ColumnHeading::words() const {
    // Splits at runs of two or more blanks, so "Band  Sex" gives two words while "Band No" stays
    // one.
    static const QRegularExpression gap(QStringLiteral(" {2,}"));
    return text().trimmed().split(gap, Qt::SkipEmptyParts);
}

int ColumnHeading::columnX(int column) const {
    const QFontMetricsF lineFont(list_ ? list_->font() : font());
    // The item views draw their text this far inside the viewport.
    const int textMargin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list_) + 1;
    int origin = contentsMargins().left();
    // When the list shares this heading's window, the origin is the list viewport's left edge seen
    // from this heading, so the words follow wherever the layout puts the list; otherwise the
    // heading's own left margin is used.
    if (list_ && list_->window() == window())
        origin = list_->viewport()->mapTo(window(), QPoint(0, 0)).x() - mapTo(window(), QPoint(0, 0)).x();
    // Columns are 1-based: with an "M" 8 pixels wide, column 5 begins 32 pixels after the text
    // margin.
    return origin + textMargin + qRound(lineFont.horizontalAdvance(u'M') * (column - 1));
}

QSize ColumnHeading::sizeHint() const {
    const QStringList w = words();
    const QFontMetrics fm(font());
    int width = 0;
    // Words without a column, and columns without a word, are ignored.
    for (int i = 0; i < w.size() && i < columns_.size(); ++i)
        width = std::max(width, columnX(columns_[i]) + fm.horizontalAdvance(w[i]));
    return {width, fm.height()};
}

void ColumnHeading::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                   QPalette::WindowText));
    const QStringList w = words();
    // Centres the text vertically: a height of 20 with ascent 13 and descent 3 puts the baseline
    // at 15.
    const int baseline = (height() + QFontMetrics(font()).ascent() - QFontMetrics(font()).descent()) / 2;
    for (int i = 0; i < w.size() && i < columns_.size(); ++i)
        painter.drawText(columnX(columns_[i]), baseline, w[i]);
}

int listTextLeft(QListWidget* list) {
    list->ensurePolished();
    return list->frameWidth() +
           list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
}

void alignOverColumns(QHBoxLayout* row, QListWidget* list, const QList<QLabel*>& labels,
                      const QList<int>& columns) {
    const int column = list->fontMetrics().horizontalAdvance(u'M');
    row->setSpacing(0);
    // The row's left margin puts the first label over its column; each later label starts where
    // the previous label's fixed width ends, since the spacing is 0.
    row->setContentsMargins(listTextLeft(list) + (columns.value(0, 1) - 1) * column, 0, 0, 0);
    // Label i is as wide as the gap to the next column: columns 1 and 9 with an 8-pixel "M" give
    // 64 pixels. The last label keeps its own width.
    for (int i = 0; i + 1 < labels.size() && i + 1 < columns.size(); ++i)
        labels[i]->setFixedWidth((columns[i + 1] - columns[i]) * column);
}

}  // namespace tarvel
