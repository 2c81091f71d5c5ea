#pragma once
// Where the user's input lands, and a drop as the drag and drop machinery hands it over: keys on
// the box's focus widget (the line edit of a combo box or spin box), the mouse and drops on what
// shows the text (a multi-line box's viewport).

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

inline QWidget* KeyTarget(QWidget* box) { return box->focusProxy() ? box->focusProxy() : box; }

inline QWidget* MouseTarget(QWidget* box) {
    if (auto* area = qobject_cast<QAbstractScrollArea*>(box)) return area->viewport();
    return KeyTarget(box);
}

inline void DropOn(QWidget* box, const QMimeData& data) {
    QWidget* target = MouseTarget(box);
    const QPointF at = QRectF(target->rect()).center();
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}
