// Writes the empty administration database that the build places beside the programs.
// Usage: tarvel_make_empty_db [--replace] <path>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include "AdminDatabase.h"
#include "WholeFile.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool replace = args.removeAll(QStringLiteral("--replace")) > 0;
    QTextStream err(stderr);
    if (args.size() != 1) {
        err << "usage: tarvel_make_empty_db [--replace] <path>\n";
        return 2;
    }
    const QString path = args.first();
    if (!replace) {
        const tarvel::DbError e = tarvel::createAdminDatabase(path);
        if (e) err << e.description << '\n';
        return e ? 1 : 0;
    }
    // Build into a side file, so a failed run leaves the previous database in place.
    const QString fresh = path + QStringLiteral(".new");
    QFile::remove(fresh);
    if (const tarvel::DbError e = tarvel::createAdminDatabase(fresh)) {
        err << e.description << '\n';
        return 1;
    }
    if (tarvel::renameOver(fresh, path)) {
        err << "cannot move " << fresh << " to " << path << '\n';
        return 1;
    }
    return 0;
}
