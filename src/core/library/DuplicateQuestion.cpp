#include "core/library/DuplicateQuestion.h"

#include <QCoreApplication>

namespace DuplicateQuestion {

namespace {
Asker &asker()
{
    static Asker a;
    return a;
}
Known &asked()
{
    static Known k;
    return k;
}
} // namespace

void setAsker(Asker a) { asker() = std::move(a); }

Answer ask(const Known &known)
{
    asked() = known;
    return asker() ? asker()() : SkipDuplicates;
}

const Known &known() { return asked(); }

QString knownText(const Known &known)
{
    if (known.inFile <= 0)
        return QString();
    const QString inLibrary = QString::number(known.inLibrary), inFile = QString::number(known.inFile);
    const bool one = known.inLibrary == 1;
    if (known.inFile == 1)
        return (one ? QCoreApplication::translate("DuplicateQuestion", "%1 of the 1 cache in %2 is in the library already.")
                    : QCoreApplication::translate("DuplicateQuestion", "%1 of the 1 cache in %2 are in the library already."))
            .arg(inLibrary, known.file);
    return (one ? QCoreApplication::translate("DuplicateQuestion", "%1 of the %2 caches in %3 is in the library already.")
                : QCoreApplication::translate("DuplicateQuestion", "%1 of the %2 caches in %3 are in the library already."))
        .arg(inLibrary, inFile, known.file);
}

} // namespace DuplicateQuestion
