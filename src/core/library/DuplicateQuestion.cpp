#include "core/library/DuplicateQuestion.h"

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
    const QString of = known.inFile == 1 ? QStringLiteral("the 1 cache") : QStringLiteral("the %1 caches").arg(known.inFile);
    return QStringLiteral("%1 of %2 in %3 %4 in the library already.")
        .arg(known.inLibrary)
        .arg(of, known.file, known.inLibrary == 1 ? QStringLiteral("is") : QStringLiteral("are"));
}

} // namespace DuplicateQuestion
