#pragma once

#include <QString>

#include "core/platform/Notice.h"

// What the core tells goes to the standard error, each message once; a
// question is printed with the answer it got: its default answer, the one
// Return would give in the windows.
class PrintingSink : public Notice::Sink {
public:
    void tell(const Notice::Message &m) override;
    Notice::Answer ask(const Notice::Message &m) override;

    // How many messages and questions the core has given so far.
    int count() const { return m_count; }

    // A message of the program's own, as the core's are printed.
    static void say(const QString &text);

private:
    int m_count = 0;
};
