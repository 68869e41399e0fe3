/*
 * Works out where the administration database is and sets up a server connection from its URI.
 * parse chooses server or file by the URI scheme. databaseAddressFor tries three sources in turn:
 * the choice stored by chooseDatabaseForProcess, then the settings, then the folder's file, so
 * that choice must be made before the later lookups. A password in a URI never reaches the shown
 * text or the connection.
 */
#include "DatabaseAddress.h"

#include <QSqlDatabase>
#include <QUrl>
#include <QUrlQuery>

#include "AdminDatabase.h"
#include "SettingsStore.h"

namespace tarvel {

namespace {

// A function-local static, shared by every call in the process; empty means nothing was chosen.
QString& processChoice() {
    static QString choice;
    return choice;
}

bool isServerUri(const QString& text) {
    return text.startsWith(QStringLiteral("postgresql://"), Qt::CaseInsensitive) ||
           text.startsWith(QStringLiteral("postgres://"), Qt::CaseInsensitive);
}

// A value of the driver's options: quoted as the client library reads it.
QString optionValue(const QString& value) {
    QString quoted = value;
    quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + quoted + u'\'';
}

}  // namespace

DatabaseAddress DatabaseAddress::parse(const QString& text) {
    const QString trimmed = text.trimmed();
    return isServerUri(trimmed) ? server(trimmed) : file(trimmed);
}

QString DatabaseAddress::shown() const {
    if (engine == Engine::File) return location;
    QUrl url(location);
    url.setPassword(QString());
    QUrlQuery query(url);
    // Removes a password given as a query item; setPassword above only clears the one in the user
    // part.
    query.removeAllQueryItems(QStringLiteral("password"));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

DatabaseAddress databaseAddressFor(const QString& programFolder) {
    // The process choice goes through parse, so it may name a file or a server, while the settings
    // value is always taken as a server.
    if (!processChoice().isEmpty()) return DatabaseAddress::parse(processChoice());
    const QString server =
        SettingsStore().value(QStringLiteral("Database"), QStringLiteral("Server")).trimmed();
    if (!server.isEmpty()) return DatabaseAddress::server(server);
    return DatabaseAddress::file(DatabasePathFor(programFolder));
}

void chooseDatabaseForProcess(const QString& address) { processChoice() = address.trimmed(); }

void configureServerConnection(QSqlDatabase& db, const QString& uri) {
    const QUrl url(uri);
    QUrlQuery query(url);
    QString host = url.host(QUrl::FullyDecoded);
    QString name = url.path(QUrl::FullyDecoded);
    // A path of "/club" gives the database name "club".
    if (name.startsWith(u'/')) name.remove(0, 1);
    QString user = url.userName(QUrl::FullyDecoded);
    // -1 when the URI names no port; a port query item that is not a number becomes 0 through
    // toInt.
    int port = url.port(-1);
    QStringList options;
    for (const auto& [key, value] :
         query.queryItems(QUrl::FullyDecoded)) {
        // Keys match in any case, and a later item overrides an earlier one and the URI's own
        // parts; for ?host=/run/postgresql&sslmode=require the host becomes the socket folder and
        // the options get sslmode='require'.
        const QString k = key.toLower();
        if (k == QStringLiteral("host")) host = value;
        else if (k == QStringLiteral("port")) port = value.toInt();
        else if (k == QStringLiteral("dbname")) name = value;
        else if (k == QStringLiteral("user")) user = value;
        else if (k != QStringLiteral("password")) options << key + u'=' + optionValue(value);
    }
    db.setHostName(host);
    db.setPort(port);
    db.setDatabaseName(name);
    db.setUserName(user);
    // Clears any password set on db before, so only the client library's own sources supply one.
    db.setPassword(QString());
    db.setConnectOptions(options.join(u';'));
}

QString serverKeepsItsOwnDatabase(const DatabaseAddress& address) {
    return QStringLiteral("The database on the server '%1' is repaired, backed up and restored "
                          "by the server's administrator.")
        .arg(address.shown());
}

DbError serverUnreachable(const QString& shownAddress, const QString& reason) {
    return {kServerUnreachable, QStringLiteral("The database server '%1' cannot be used: %2")
                                    .arg(shownAddress, reason.trimmed())};
}

}  // namespace tarvel
