#pragma once
// Damage as a failing disk or a faulty copy leaves it, the same on every run: for the repair
// tests and the repair measurement in bench/.
#include <QFile>
#include <QString>
#include <random>

namespace tarvel::test {

// count bytes past the header page set to values of a generator with a fixed seed (its
// sequence is fixed by the standard, unlike the distributions'). False when the file cannot
// be changed.
inline bool damageBytes(const QString& path, quint32 seed, int count, int pageSize = 4096) {
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || f.size() <= pageSize) return false;
    const quint64 span = quint64(f.size() - pageSize);
    std::mt19937 random(seed);
    for (int i = 0; i < count; ++i) {
        const qint64 offset = pageSize + qint64(random() % span);
        const char value = char(random() & 0xff);
        if (!f.seek(offset) || f.write(&value, 1) != 1) return false;
    }
    return true;
}

}  // namespace tarvel::test
