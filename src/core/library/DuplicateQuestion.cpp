#include "core/library/DuplicateQuestion.h"

namespace DuplicateQuestion {

namespace {
Asker &asker()
{
    static Asker a;
    return a;
}
} // namespace

void setAsker(Asker a) { asker() = std::move(a); }

Answer ask() { return asker() ? asker()() : SkipDuplicates; }

} // namespace DuplicateQuestion
