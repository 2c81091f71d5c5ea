// How long a text box takes to answer a paste of another program's text: 10 MB of words, 15,000
// letters each followed by a zero character (UTF-16 read as UTF-8), and a letter under 100,000
// combining marks, into an empty single-line box (limit 40), Notes box (limit 15000) and editable
// combo box. Phases: reading the clipboard's text, and the box's answer (the rule, the edit and
// the layout, until the events are done); they add up to the total. Goal on the development
// machine: every paste answered within 200 ms.

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "TestTextBoxes.h"
#include "UserInput.h"
#include "platform/forms/ModalTakeOver.h"
#include "platform/forms/WChoiceControls.h"
#include "platform/forms/WControls.h"

namespace {

constexpr int Rounds = 3;   // the best round counts, so a busy moment does not
constexpr double GoalMs = 200;

QByteArray Repeated(const QByteArray& piece, qsizetype bytes) {
    QByteArray text;
    text.reserve(bytes + piece.size());
    while (text.size() < bytes) text += piece;
    return text;
}

struct Paste {
    const char* name;
    QByteArray bytes;
};

struct Timing {
    double read = 1e9, answer = 1e9;
    double Total() const { return read + answer; }
};

// One paste into the box. The box reads the clipboard's text itself while it answers Ctrl+V; the
// same read, timed before, is the first phase, the rest of the answer the second.
Timing PasteOnce(WWindow* box, const QByteArray& bytes) {
    box->SetText("");
    auto* data = new QMimeData;
    data->setData("text/plain;charset=utf-8", bytes);
    QApplication::clipboard()->setMimeData(data);
    QElapsedTimer clock;
    clock.start();
    const QString read = QApplication::clipboard()->text();
    const double readMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(KeyTarget(box->GetWidget()), &press);
    QApplication::processEvents();
    const double totalMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    return {readMs, std::max(0.0, totalMs - readMs)};
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir runtime(QDir::tempPath() + "/kvo-runtime-XXXXXX");
    if (runtime.isValid()) setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    const Paste pastes[] = {
        {"10 MB of words", Repeated("Zelt und Kocher ", 10'000'000)},
        {"15,000 letters and zeros", Repeated(QByteArray("a\0", 2), 30'000)},
        {"100,000 combining marks", "a" + Repeated("\xcc\x81", 200'000)},
    };
    const std::pair<const char*, int> boxes[] = {{"textb_Line", 40}, {"textb_Notes", 15000}, {"combo_Feeds", 0}};
    bool met = true;
    ModalTakeOver::Expect("TestTextBoxes", [&](WForm& form) {
        for (const auto& [name, limit] : boxes) {
            WWindow* box = form.FindControl(name);
            if (auto* text = dynamic_cast<WTextBox*>(box)) text->SetMaxLength(limit);
            box->GetWidget()->setFocus();
            for (const Paste& paste : pastes) {
                Timing best;
                for (int round = 0; round < Rounds; ++round) {
                    const Timing timing = PasteOnce(box, paste.bytes);
                    if (timing.Total() < best.Total()) best = timing;
                }
                met = met && best.Total() < GoalMs;
                std::printf("%-12s %-26s read %7.1f ms + answer %7.1f ms = %7.1f ms (goal < %.0f ms)\n", name,
                            paste.name, best.read, best.answer, best.Total(), GoalMs);
            }
        }
        form.GetWindow()->close();
    });
    TestTextBoxes form;
    form.Show();
    return met ? 0 : 1;
}
