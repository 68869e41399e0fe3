#pragma once
// What the administration windows need of the running program, handed over by the
// shell that opens them: the database, the prompts, the colours and the configured
// national organisation (a setting the shell keeps).
#include <QString>
#include <functional>

namespace tarvel {

class AdminDatabase;
class PigeonColourTable;
class Prompts;

struct AdminContext {
    AdminDatabase& database;
    Prompts& prompts;
    const PigeonColourTable& colours;
    std::function<QString()> nationalOrg = [] { return QString(); };
};

}  // namespace tarvel
