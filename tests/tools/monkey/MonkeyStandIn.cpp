// A stand-in for the program in the tests of the monkey: a main window "Kestavo" with a text box
// and File > Exit, which puts one fault back on purpose at the first key or click it gets, as
// standin.conf in the current folder says: "crash", "sanitizer", "hang", "exit-code",
// "damage" (the database file beside it) or "write PATH". With no file it behaves.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

struct Fault {
    QString kind;
    QString argument;
};

Fault ReadFault() {
    QFile file("standin.conf");
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QString line = QTextStream(&file).readLine().trimmed();
    return {line.section(' ', 0, 0), line.section(' ', 1)};
}

void Damage(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) return;
    // Past the header: the pages of the tables and their indexes.
    for (qint64 at = 4096; at < file.size(); at += 4096) {
        file.seek(at + 8);
        file.write(QByteArray(64, '\x5a'));
    }
}

void Plant(const Fault& fault) {
    if (fault.kind == "crash") std::raise(SIGSEGV);
    if (fault.kind == "sanitizer") {
        std::fprintf(stderr, "==%d==ERROR: AddressSanitizer: heap-use-after-free on address 0x602000000010\n", getpid());
        std::fflush(stderr);
    }
    if (fault.kind == "hang")
        for (;;) pause();
    if (fault.kind == "damage") Damage("Kestavo.db");
    if (fault.kind == "write") {
        QFile file(fault.argument);
        if (file.open(QIODevice::WriteOnly)) file.write("written by the stand-in\n");
    }
}

class FirstInput : public QObject {
public:
    explicit FirstInput(Fault fault) : fault_(std::move(fault)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool input = event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress;
        if (input && !planted_) {
            planted_ = true;
            Plant(fault_);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Fault fault_;
    bool planted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const Fault fault = ReadFault();
    FirstInput filter(fault);
    app.installEventFilter(&filter);

    QMainWindow window;
    window.setWindowTitle("Kestavo");
    window.setCentralWidget(new QLineEdit(&window));
    QAction* exit = window.menuBar()->addMenu("&File")->addAction("E&xit");
    const int code = fault.kind == "exit-code" ? 3 : 0;
    QObject::connect(exit, &QAction::triggered, &app, [&app, code] { app.exit(code); });
    window.resize(640, 400);
    window.show();
    return app.exec();
}
