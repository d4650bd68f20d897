#pragma once
// Long work (a backup, a restore) off the thread that paints the windows: the work runs on a
// pool thread through QtConcurrent, a QFutureWatcher owned by `owner` hands the outcome back to
// the owner's thread, and the event loop goes on meanwhile, so the form keeps painting and a
// second click is the form's to refuse (TBaseForm::setBusy).
//
//     setBusy(true);
//     RunInBackground(this, [db, file] { BackupDatabase(db, file); },
//                     [this](const TWorkOutcome &o) {
//                         setBusy(false);
//                         o.ok ? ShowInfo(this, ...) : ShowError(this, o.error);
//                     });
//
// The work must not touch widgets or the owner; whatever it reports on the way goes through a
// queued call (QMetaObject::invokeMethod with Qt::QueuedConnection), which reaches the owner
// before the outcome does. When the owner is gone before the work ends, `done` does not run.
#include "pDBOperator.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <functional>

struct TWorkOutcome {
    bool ok = false;
    QString error; // the failure in the system's words, empty when ok
};

template <typename Work>
void RunInBackground(QObject *owner, Work work, std::function<void(const TWorkOutcome &)> done)
{
    auto *watcher = new QFutureWatcher<TWorkOutcome>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner, [watcher, done = std::move(done)] {
        const TWorkOutcome outcome = watcher->result();
        watcher->deleteLater();
        if (done)
            done(outcome);
    });
    watcher->setFuture(QtConcurrent::run([work = std::move(work)]() -> TWorkOutcome {
        try {
            work();
            return {true, QString()};
        } catch (const DbError &e) {
            return {false, e.message()};
        } catch (const std::exception &e) {
            return {false, QString::fromLocal8Bit(e.what())};
        } catch (...) {
            return {false, QStringLiteral("未知错误")};
        }
    }));
}
