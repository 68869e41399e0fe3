#pragma once
// A DOS club file of many generated flyers, each with a bird file of his own beside it, for
// the jobs that need more flyers than the fixture folders hold. Flyer f is called
// "<prefix> <f>"; his birds' bands are "AU21" + letters + a six-digit number, and with an
// overlap the last birds of each flyer carry the same bands as the first ones of the next,
// so that an import meets bands another flyer took.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace tarvel::test {

struct GeneratedClub {
    QString folder;
    QByteArray prefix = "FLYER";
    QByteArray letters = "FLTA";  // four characters
    int flyers = 10;
    int birdsEach = 10;
    int overlap = 0;  // bands each flyer shares with the next

    QString name(int f) const { return QString::fromLatin1(prefix + ' ' + QByteArray::number(f)); }
    int bandNumber(int f, int b) const { return f * (birdsEach - overlap) + b; }
    QByteArray band(int f, int b) const {
        return "AU21" + letters + QByteArray::number(bandNumber(f, b)).rightJustified(6, '0');
    }
    // How many of flyer f's birds come in when the flyers before him are in already.
    int newBirds(int f) const { return f == 0 ? birdsEach : birdsEach - overlap; }
    QString clubFile() const { return folder + QStringLiteral("/S0001AA.DAT"); }

    // Writes the club file and the bird files; false when a file cannot be written.
    bool write() const {
        QByteArray club = "\"S1\",\"GENERATED CLUB\"\r\n";
        for (int f = 0; f < flyers; ++f) {
            const QByteArray number = QByteArray::number(f).rightJustified(4, '0');
            club += "\"S3   " + number + "001" + name(f).toLatin1().leftJustified(20, ' ', true) +
                    "12345677654321\"\r\n";
            QByteArray birds;
            for (int b = 0; b < birdsEach; ++b)
                birds += "\"" + band(f, b) + "C" +
                         QByteArray::number(1000000000LL + bandNumber(f, b)) + "1\"\r\n";
            if (!writeFile(folder + QStringLiteral("/Z%1.001").arg(QString::fromLatin1(number)),
                           birds))
                return false;
        }
        return writeFile(clubFile(), club);
    }

  private:
    static bool writeFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
};

}  // namespace tarvel::test
