// Fuzzes the reading of the DOS program's club and bird files: any bytes are cut into fields
// and records without a crash, within the files' limits, and no record reaches past the
// positions its layout gives it.
#include <cstdint>
#include <cstdlib>

#include "DosImport.h"

using namespace tarvel;

namespace {
void check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList fields = readDosFields(bytes);
    qsizetype total = 0;
    for (const QString& f : fields) {
        check(!f.contains(u'\r') && !f.contains(u'\n') && f.size() <= kDosFieldWidth);
        total += f.size();
    }
    check(total <= qsizetype(size));
    check(fields.size() <= qsizetype(size));

    const std::vector<DosFlyerRecord> flyers = flyerRecordsOf(fields).flyers;
    check(flyers.size() <= size_t(kMaxFlyerRecords));
    for (const DosFlyerRecord& f : flyers) {
        check(f.record.startsWith(QLatin1String("S3")));
        check(f.fileFirst.size() <= 2 && f.fileSecond.size() <= 2 && f.fileExtension.size() <= 3);
        check(f.name.size() <= 20 && f.longitude.size() <= 7 && f.latitude.size() <= 7);
        check(birdFileName(f).startsWith(u'Z') && birdFileName(f).size() <= 9);
    }
    const std::vector<DosBirdRecord> birds = birdRecordsOf(fields).birds;
    check(birds.size() <= size_t(kMaxBirdRecords));
    for (const DosBirdRecord& b : birds) {
        check(dosBandKey(b).size() <= 14);
        check(b.sex.size() <= 1 && b.elecnumber.size() <= 10 && b.type.size() <= 1);
    }
    return 0;
}
