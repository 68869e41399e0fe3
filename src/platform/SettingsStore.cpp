#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringDecoder>

#include "WholeFile.h"

namespace tarvel {

namespace {

struct IniLine {
    QString text;     // as read or as it will be written, without the line end
    QString section;  // the section the line stands in; empty before the first
    QString key;      // empty unless the line is an entry
    QString raw;      // the text after "=", outer blanks removed
    bool isSection = false;
};

struct IniFile {
    QList<IniLine> lines;
    QString lineEnd = QStringLiteral("\n");
};

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString decodeLine(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

IniLine parseLine(const QString& text, const QString& section) {
    IniLine line{text, section, {}, {}, false};
    const QString t = text.trimmed();
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#')) return line;
    if (t.startsWith(u'[')) {
        if (t.endsWith(u']')) {
            line.isSection = true;
            line.section = t.mid(1, t.size() - 2).trimmed();
        }
        return line;
    }
    const qsizetype equals = text.indexOf(u'=');
    if (equals < 0) return line;  // not ours to judge: kept, never read
    line.key = text.left(equals).trimmed();
    line.raw = text.mid(equals + 1).trimmed();
    return line;
}

// Position of the quote that closes the one at 0, passing over escaped characters.
qsizetype closingQuote(const QString& raw) {
    for (qsizetype i = 1; i < raw.size(); ++i) {
        if (raw.at(i) == u'\\') {
            ++i;
        } else if (raw.at(i) == u'"') {
            return i;
        }
    }
    return -1;
}

// The escapes the store writes; any other backslash is the user's own.
const QString kEscapeLetters = QStringLiteral("\\\"tnr");
const QString kEscaped = QStringLiteral("\\\"\t\n\r");

QString unescaped(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype e = text.at(i) == u'\\' && i + 1 < text.size()
                                ? kEscapeLetters.indexOf(text.at(i + 1))
                                : -1;
        if (e >= 0) {
            out += kEscaped.at(e);
            ++i;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

QString decodeValue(const QString& raw) {
    const bool quoted =
        raw.size() >= 2 && raw.startsWith(u'"') && closingQuote(raw) == raw.size() - 1;
    QString value = unescaped(quoted ? QStringView(raw).mid(1, raw.size() - 2) : QStringView(raw));
    // Qt's INI writer doubles a leading "@", which would otherwise mark a typed value.
    if (value.startsWith(QStringLiteral("@@"))) value.remove(0, 1);
    return value;
}

QString encodeValue(const QString& value) {
    QString out;
    if (value.startsWith(u'@')) out += u'@';
    // Other readers take these for list separators or comments unless quoted.
    static const QString needQuotes = QStringLiteral(",;=#");
    bool quote = !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
    for (QChar c : value) {
        const qsizetype e = kEscaped.indexOf(c);
        if (e >= 0) {
            out += u'\\';
            out += kEscapeLetters.at(e);
        } else {
            out += c;
            quote = quote || needQuotes.contains(c);
        }
    }
    return quote ? u'"' + out + u'"' : out;
}

QString describe(const QString& path, const QString& reason) {
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
}

// False only when a file that exists cannot be read: writing it then would lose it.
bool readIni(const QString& path, IniFile& ini, QString* error) {
    QFile file(path);
    if (!file.exists()) return true;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = describe(path, file.errorString());
        return false;
    }
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    QList<QByteArray> pieces = bytes.split('\n');
    if (!pieces.isEmpty() && pieces.last().isEmpty()) pieces.removeLast();
    if (!pieces.isEmpty() && pieces.first().endsWith('\r')) ini.lineEnd = QStringLiteral("\r\n");
    QString section;
    for (QByteArray& piece : pieces) {
        if (piece.endsWith('\r')) piece.chop(1);
        IniLine line = parseLine(decodeLine(piece), section);
        section = line.section;
        ini.lines.append(std::move(line));
    }
    return true;
}

// The last entry for the key in any section of the group: a later line wins.
qsizetype findEntry(const IniFile& ini, const QString& group, const QString& key) {
    qsizetype found = -1;
    for (qsizetype i = 0; i < ini.lines.size(); ++i) {
        const IniLine& l = ini.lines.at(i);
        if (!l.key.isEmpty() && sameName(l.section, group) && sameName(l.key, key)) found = i;
    }
    return found;
}

void putEntry(IniFile& ini, const QString& group, const QString& key, const QString& value) {
    const QString text = key + u'=' + encodeValue(value);
    const qsizetype found = findEntry(ini, group, key);
    if (found >= 0) {
        IniLine& l = ini.lines[found];
        l.text = text;
        l.key = key;
        // One entry per key, in the written spelling.
        for (qsizetype i = found - 1; i >= 0; --i) {
            const IniLine& other = ini.lines.at(i);
            if (!other.key.isEmpty() && sameName(other.section, group) && sameName(other.key, key))
                ini.lines.removeAt(i);
        }
        return;
    }
    // After the last non-blank line of the group's last section, or in a new section at the end.
    qsizetype after = -1;
    QString section = group;
    for (qsizetype i = 0; i < ini.lines.size(); ++i) {
        const IniLine& l = ini.lines.at(i);
        if (sameName(l.section, group) && (l.isSection || !l.text.trimmed().isEmpty())) {
            after = i;
            section = l.section;
        }
    }
    if (after < 0) {
        if (!ini.lines.isEmpty() && !ini.lines.last().text.trimmed().isEmpty())
            ini.lines.append(IniLine{});
        ini.lines.append(IniLine{u'[' + group + u']', group, {}, {}, true});
        after = ini.lines.size() - 1;
    }
    ini.lines.insert(after + 1, IniLine{text, section, key, {}, false});
}

}  // namespace

SettingsStore::SettingsStore()
    : path_(QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tarvel"),
                      QStringLiteral("Tarvel"))
                .fileName()) {}

SettingsStore::SettingsStore(const QString& iniPath) : path_(iniPath) {}

QString SettingsStore::value(const QString& group, const QString& key,
                             const QString& fallback) const {
    IniFile ini;
    if (!readIni(path_, ini, nullptr)) return fallback;
    const qsizetype found = findEntry(ini, group, key);
    return found < 0 ? fallback : decodeValue(ini.lines.at(found).raw);
}

bool SettingsStore::contains(const QString& group, const QString& key) const {
    IniFile ini;
    return readIni(path_, ini, nullptr) && findEntry(ini, group, key) >= 0;
}

QStringList SettingsStore::keys(const QString& group) const {
    IniFile ini;
    QStringList out;
    if (!readIni(path_, ini, nullptr)) return out;
    for (const IniLine& l : ini.lines) {
        if (l.key.isEmpty() || !sameName(l.section, group)) continue;
        if (!out.contains(l.key, Qt::CaseInsensitive)) out << l.key;
    }
    return out;
}

bool SettingsStore::setValue(const QString& group, const QString& key, const QString& value) {
    return setValues(group, {{key, value}});
}

bool SettingsStore::setValues(const QString& group, const Entries& entries) {
    error_.clear();
    IniFile ini;
    if (!readIni(path_, ini, &error_)) return false;
    for (const auto& [key, value] : entries) putEntry(ini, group, key, value);

    QString text;
    for (const IniLine& l : ini.lines) text += l.text + ini.lineEnd;
    const QByteArray bytes = text.toUtf8();

    // A folder that cannot be made is reported below, in the system's words.
    QDir().mkpath(QFileInfo(path_).absolutePath());
    // The user's own settings file may be a link into a folder of kept settings: the
    // file it names is the one written, and the link stays. Links are refused only for
    // files named by clock data or written into shared folders.
    if (const FileError e = writeWholeFile(realFilePath(path_), bytes)) {
        error_ = describe(path_, e.reason);
        return false;
    }
    return true;
}

}  // namespace tarvel
