/*
 * Reads scenario text into a Scenario. Blank lines and '#' lines are skipped, each W or X line
 * adds one quoted block to the arrival or admin list in file order, and each of six identity keys
 * sets one Identity field at most once. The helpers validate a value and throw LineError, which
 * parseScenario catches to report the first bad line with its 1-based number and no scenario.
 * loadScenario adds the file path to that message, and escapeBytes writes bytes in the same quoted
 * escape form for logs.
 */
#include "Scenario.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringConverter>
#include <QStringDecoder>

namespace tarvel::sim {

namespace {

struct LineError {
    QString text;
};

// "1.23" -> "0123" for intDigits 2, "2.16" -> "216" for intDigits 1.
QByteArray versionDigits(const QString& value, int intDigits, const QString& key) {
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})\\.(\\d\\d)$"));
    const auto m = re.match(value);
    // An integer part longer than intDigits is refused rather than cut, so "12.34" fails for
    // intDigits 1. A shorter one is zero-padded on the left.
    if (!m.hasMatch() || m.captured(1).size() > intDigits) {
        throw LineError{
            QStringLiteral("%1 must be a number like %2, not \"%3\"")
                .arg(key, intDigits == 2 ? QStringLiteral("1.23") : QStringLiteral("2.16"), value)};
    }
    return m.captured(1).rightJustified(intDigits, QLatin1Char('0')).toLatin1() +
           m.captured(2).toLatin1();
}

QByteArray hexDigits(const QString& value, int count, const QString& key) {
    static const QRegularExpression re(QStringLiteral("^[0-9A-Fa-f]+$"));
    // The length must match exactly and letter case is kept as written, so "00ab12CD" passes
    // unchanged for count 8.
    if (value.size() != count || !re.match(value).hasMatch()) {
        throw LineError{QStringLiteral("%1 must be %2 hexadecimal digits, not \"%3\"")
                            .arg(key)
                            .arg(count)
                            .arg(value)};
    }
    return value.toLatin1();
}

// The quoted block text starting at rest[0] == '"'; what may follow is a comment.
QByteArray quotedBlock(const QString& rest) {
    if (!rest.startsWith(QLatin1Char('"')))
        throw LineError{QStringLiteral("a block must be written in double quotes")};
    QByteArray out;
    qsizetype i = 1;
    bool closed = false;
    while (i < rest.size()) {
        const QChar c = rest[i];
        if (c == QLatin1Char('"')) {
            closed = true;
            ++i;
            break;
        }
        if (c == QLatin1Char('\\')) {
            const QChar e = i + 1 < rest.size() ? rest[i + 1] : QChar();
            if (e == QLatin1Char('\\') || e == QLatin1Char('"')) {
                out.append(char(e.unicode()));
                i += 2;
                continue;
            }
            if (e == QLatin1Char('x')) {
                bool ok = false;
                const QString hex = rest.mid(i + 2, 2);
                const uint v = hex.size() == 2 ? hex.toUInt(&ok, 16) : 0;
                if (!ok)
                    throw LineError{
                        QStringLiteral("\\x must be followed by two hexadecimal digits")};
                out.append(char(v));
                // Skips the backslash, the x and both digits: "\x7F" consumes four characters and
                // appends one byte.
                i += 4;
                continue;
            }
            throw LineError{QStringLiteral("unknown escape \\%1 (use \\xNN, \\\\ or \\\")").arg(e)};
        }
        // Characters up to U+00FF map one to one onto bytes; anything above that has no single
        // byte.
        if (c.unicode() > 0xFF) {
            throw LineError{
                QStringLiteral("character '%1' is not Latin-1; write its byte as \\xNN").arg(c)};
        }
        out.append(char(c.unicode()));
        ++i;
    }
    if (!closed) throw LineError{QStringLiteral("the block's closing double quote is missing")};
    const QString after = rest.mid(i).trimmed();
    // Only whitespace or a '#' comment may follow the closing quote.
    if (!after.isEmpty() && !after.startsWith(QLatin1Char('#')))
        throw LineError{QStringLiteral("unexpected text after the block: \"%1\"").arg(after)};
    // An ETX inside a reply would end it early on the program's side.
    if (out.contains(char(3)))
        throw LineError{QStringLiteral("a block cannot hold the end byte \\x03")};
    if (out.size() > kMaxBlock)
        throw LineError{QStringLiteral("a block may hold at most %1 bytes, this one has %2")
                            .arg(kMaxBlock)
                            .arg(out.size())};
    return out;
}

}  // namespace

std::optional<Scenario> parseScenario(const QByteArray& bytes, QString* error) {
    // UTF-8 as editors write it; a file that is not UTF-8 is taken as Latin-1,
    // so every byte means its Latin-1 character either way.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) text = QString::fromLatin1(bytes);
    // A leading byte order mark would otherwise become part of the first key.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);

    Scenario s;
    QStringList seen;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        // A CRLF file leaves a '\r' at the end of each line after the split on '\n'.
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) continue;
        qsizetype sp = 0;
        while (sp < trimmed.size() && !trimmed[sp].isSpace()) ++sp;
        const QString key = trimmed.left(sp);
        const QString rest = trimmed.mid(sp).trimmed();
        try {
            // Block lines go to quotedBlock before any '#' is stripped, because '#' is valid
            // inside the quotes.
            if (key == QLatin1String("W") || key == QLatin1String("X")) {
                (key == QLatin1String("W") ? s.arrivalBlocks : s.adminBlocks) << quotedBlock(rest);
                continue;
            }
            const qsizetype hash = rest.indexOf(QLatin1Char('#'));
            const QString value = (hash < 0 ? rest : rest.left(hash)).trimmed();
            static const QStringList keys = {"module-version", "model",        "state",
                                             "module-serial",  "base-version", "base-serial"};
            if (!keys.contains(key)) {
                throw LineError{QStringLiteral("unknown key \"%1\" (expected %2, W or X)")
                                    .arg(key, keys.join(QStringLiteral(", ")))};
            }
            // A repeated identity key is an error. W and X lines may repeat freely and never reach
            // this check.
            if (seen.contains(key)) throw LineError{QStringLiteral("%1 is given twice").arg(key)};
            seen << key;
            Identity& id = s.identity;
            if (key == QLatin1String("module-version"))
                id.moduleVersion = versionDigits(value, 2, key);
            else if (key == QLatin1String("model"))
                id.modelCode = versionDigits(value, 2, key);
            else if (key == QLatin1String("base-version"))
                id.baseVersion = versionDigits(value, 1, key);
            else if (key == QLatin1String("module-serial"))
                id.moduleSerial = hexDigits(value, 8, key);
            else if (key == QLatin1String("base-serial"))
                id.baseSerial = hexDigits(value, 4, key);
            else {
                // isDigit also accepts digits of other scripts, whose code points lie above '9',
                // so the second test keeps the state an ASCII digit.
                if (value.size() != 1 || !value[0].isDigit() || value[0].unicode() > '9')
                    throw LineError{
                        QStringLiteral("state must be one digit, not \"%1\"").arg(value)};
                id.moduleState = char(value[0].unicode());
            }
        } catch (const LineError& e) {
            if (error) *error = QStringLiteral("line %1: %2").arg(n + 1).arg(e.text);
            return std::nullopt;
        }
    }
    return s;
}

std::optional<Scenario> loadScenario(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot open scenario %1: %2").arg(path, f.errorString());
        return std::nullopt;
    }
    QString why;
    auto s = parseScenario(f.readAll(), &why);
    if (!s && error) *error = QStringLiteral("scenario %1, %2").arg(path, why);
    return s;
}

QString escapeBytes(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const uchar c = uchar(ch);
        // A backslash or double quote gets a backslash before it, printable ASCII stays as is, and
        // every other byte becomes \xNN in uppercase hex. For example, byte 0x7F and '"' come out
        // as \x7F and \".
        if (c == '\\' || c == '"') {
            out += QLatin1Char('\\');
            out += QLatin1Char(ch);
        } else if (c >= 32 && c < 127) {
            out += QLatin1Char(ch);
        } else {
            out += QStringLiteral("\\x") +
                   QStringLiteral("%1").arg(c, 2, 16, QLatin1Char('0')).toUpper();
        }
    }
    return out;
}

}  // namespace tarvel::sim
