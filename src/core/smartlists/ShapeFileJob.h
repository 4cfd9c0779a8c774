#pragma once

#include <QObject>
#include <QString>

#include "core/database/SmartSql.h"

// Takes a place rule's polygon or route from its file (SmartListManager::
// takeShapeFile) on a thread of its own, so that a window goes on answering
// while a large file is read and thinned. Each reading has a number; its end
// comes back on the thread that owns the job as `taken`. Readings may overlap;
// each one's answer comes. A job destroyed before a reading ends lets the
// reading finish on its thread and drops the answer.
class ShapeFileJob : public QObject {
    Q_OBJECT
public:
    explicit ShapeFileJob(QObject *parent = nullptr);

    // Starts reading `path` into a copy of `rule` (its noun says polygon or route).
    void take(quint64 number, const SmartListManager::SmartListRules::Rule &rule, const QString &path);
    // Readings started and not yet answered.
    int running() const { return m_running; }

signals:
    // The rule as the file made it, or why the file cannot be used (`refusal`
    // not empty; the rule is then as it was given).
    void taken(quint64 number, const SmartListManager::SmartListRules::Rule &rule, const QString &refusal);

private:
    int m_running = 0;
};
