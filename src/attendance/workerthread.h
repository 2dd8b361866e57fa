#pragma once
#include <QMetaObject>
#include <QObject>
#include <QThread>

// Ends a worker living on a thread of its own: the worker is deleted on
// that thread (its connections close where they were opened), after what it
// is doing now, then the thread stops and is deleted.
inline void endWorkerThread(QObject* worker, QThread* thread)
{
    QMetaObject::invokeMethod(
        worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
    thread->quit();
    thread->wait();
    delete thread;
}
