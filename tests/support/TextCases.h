#pragma once
// A table of texts and what a text rule makes of each, checked in one go.
#include <gtest/gtest.h>

#include <QString>
#include <vector>

namespace tarvel::test {

struct TextCase {
    QString have, want;
};

inline void expectAll(QString (*f)(const QString&), const std::vector<TextCase>& cases) {
    for (const TextCase& c : cases)
        EXPECT_EQ(f(c.have).toStdString(), c.want.toStdString()) << "for \"" << c.have.toStdString() << '"';
}

}  // namespace tarvel::test
