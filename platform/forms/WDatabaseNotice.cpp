/*
 * Turns database-layer callbacks into what the user sees. The first statement of an event-loop
 * turn on the GUI thread sets a wait cursor, and a queued call restores it once the loop runs
 * again. A failed change shows one error box, and a flag holds back further boxes until the next
 * turn. A lost connection shows its own box on every call.
 */
#include "platform/forms/WDatabaseNotice.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QThread>

#include "platform/forms/WPrompter.h"

namespace {

// Cursor calls need a GUI application and its own thread; a core-only application or a worker
// thread fails this test.
bool OnGuiThread() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Runs once control is back in an event loop of the GUI thread.
template <class Work>
void AtNextTurn(Work work) {
    // With no application object there is no loop to queue on, so the work runs at once.
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), work, Qt::QueuedConnection);
    else
        work();
}

}  // namespace

void WDatabaseNotice::Install() {
    static WDatabaseNotice notice;
    WDbObserver::Install(&notice);
}

void WDatabaseNotice::StatementStarts() {
    // exchange lets only the first statement of a turn push the override cursor, so each push has
    // exactly one matching restore.
    if (!OnGuiThread() || cursorShown_.exchange(true)) return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    AtNextTurn([this] { RestoreCursor(); });
}

void WDatabaseNotice::RestoreCursor() {
    if (cursorShown_.exchange(false)) QGuiApplication::restoreOverrideCursor();
}

void WDatabaseNotice::ChangeNotStored(const WDbFailure& failure) {
    if (messageShown_.exchange(true)) return;
    // The cursor is restored first so that the modal box does not open under a wait cursor.
    if (OnGuiThread()) RestoreCursor();
    MessageBox(nullptr, "Database Error",
               "Kestavo could not store the change:\r\n" + failure.reason + "\r\nNothing of it was kept.",
               WMessageIcon::Stop, WMessageButtons::OK);
    // The other statements of the same action fail for the same reason: one message says it.
    AtNextTurn([this] { messageShown_ = false; });
}

void WDatabaseNotice::NotConnected(const WDbFailure& failure) {
    if (OnGuiThread()) RestoreCursor();
    MessageBox(nullptr, "Database Error",
               "Kestavo is not connected to its database:\r\n" + failure.reason +
                   "\r\nRestart Kestavo once no other program uses the database.",
               WMessageIcon::Stop, WMessageButtons::OK);
}
