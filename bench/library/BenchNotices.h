#pragma once

#include <cstdio>
#include <sys/resource.h>

#include "core/platform/Notice.h"

// The peak resident memory of the process so far, in MB.
inline double peakMB()
{
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// What the core tells goes to the standard error, counted; a question gets its action answer.
struct Printer : Notice::Sink {
    int told = 0;
    void tell(const Notice::Message &m) override
    {
        ++told;
        std::fprintf(stderr, "told: %s\n", qPrintable(m.message));
    }
    Notice::Answer ask(const Notice::Message &m) override
    {
        tell(m);
        return Notice::Answer::Action;
    }
};
