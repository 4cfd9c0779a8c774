#include "core/smartlists/ShapeFileJob.h"

#include <QThread>
#include <memory>

ShapeFileJob::ShapeFileJob(QObject *parent) : QObject(parent) {}

void ShapeFileJob::take(quint64 number, const SmartListManager::SmartListRules::Rule &rule, const QString &path)
{
    struct Reading {
        SmartListManager::SmartListRules::Rule rule;
        QString path, refusal;
    };
    auto reading = std::make_shared<Reading>(Reading{rule, path, QString()});
    QThread *thread = QThread::create([reading] { reading->refusal = SmartListManager::takeShapeFile(reading->rule, reading->path); });
    // finished comes from the reading's thread: queued to this job's thread,
    // and dropped with the job.
    connect(thread, &QThread::finished, this, [this, number, reading] {
        --m_running;
        emit taken(number, reading->rule, reading->refusal);
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    ++m_running;
    thread->start();
}
