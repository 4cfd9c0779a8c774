#pragma once

#include <QString>

// A failure that ends the import walk: the job shows the message and runs its end steps.
class ImportError {
public:
    explicit ImportError(const QString &message) : m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};
