// The one input rule of every kind of text box, over random texts with fixed seeds: whatever comes
// in (a paste of a clipboard that offers several targets, a drop, keys, the program's Type), into
// an empty box, over the whole text (Ctrl+A), in the middle or at the end, the box holds no zero
// character and no broken character, never more than its limit, reads back exactly what it shows,
// and a paste or Type puts the admitted text in place of the selection and nothing else.

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTextDocument>
#include <functional>
#include <gtest/gtest.h>
#include <random>

#include "platform/forms/ModalTakeOver.h"
#include "platform/forms/TextInput.h"
#include "platform/forms/WChoiceControls.h"
#include "platform/forms/WControls.h"
#include "platform/forms/WPlainTextEdit.h"
#include "TestTextBoxes.h"
#include "UserInput.h"

namespace {

// Pieces of what a clipboard may hold, as raw bytes: letters, zero characters, controls, line
// ends of every kind, separators, no-break space, marks of direction and order, combining marks,
// a character beyond U+FFFF, and bytes that are no UTF-8.
const std::string Pieces[] = {
    "a", "b", "Zelt", " ", "é", "€", std::string("\0", 1), "\x01", "\x1b", "\x7f", "\t", "\n", "\r\n", "\r",
    "\xc2\xa0", "\xe2\x80\xa8", "\xe2\x80\xa9", "\xef\xbb\xbf", "\xef\xbf\xbe", "\xe2\x80\xae", "\xcc\x81",
    "\xf0\x9f\x98\x80", "\xff", "\xc3", "\xed\xa0\x80",
};

std::string RandomBytes(std::mt19937& random, std::size_t characters) {
    std::uniform_int_distribution<std::size_t> pick(0, std::size(Pieces) - 1);
    std::string bytes;
    while (bytes.size() < characters) bytes += Pieces[pick(random)];
    return bytes;
}

// Mostly short texts, some about the box's limit, a few far beyond it.
std::size_t RandomSize(std::mt19937& random, int limit) {
    const int kind = std::uniform_int_distribution<int>(0, 9)(random);
    if (kind < 6) return std::uniform_int_distribution<std::size_t>(0, 60)(random);
    if (kind < 9 && limit > 0) return std::uniform_int_distribution<std::size_t>(limit - 20, limit + 40)(random);
    return std::uniform_int_distribution<std::size_t>(0, 60000)(random);
}

QString Decoded(const std::string& bytes) { return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())); }

// A clipboard of another program: the text under several targets, raw, beside others; some
// programs offer it only as UTF-8.
QMimeData* Clipboard(const std::string& bytes) {
    auto* data = new QMimeData;
    const QByteArray raw(bytes.data(), static_cast<qsizetype>(bytes.size()));
    data->setData("text/plain;charset=utf-8", raw);
    if (bytes.size() % 2 == 0) data->setData("text/plain", raw);
    data->setData("text/html", "<p>" + raw + "</p>");
    data->setData("text/uri-list", "file:///tmp/notes.txt\r\n");
    return data;
}

bool HasBrokenCharacter(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
        else if (text[i].isSurrogate()) return true;
    }
    return false;
}

// What the box may take of a text, as the rule promises it.
QString Admitted(QString text, qsizetype room) {
    text.remove(QChar(0));
    if (room >= 0 && text.size() > room) text.truncate(room > 0 && text[room - 1].isHighSurrogate() ? room - 1 : room);
    return text;
}

enum class Place { Empty, All, Middle, End };
enum class Way { Paste, Type, Drop, Keys };

// One kind of box on the test form, seen through what the user sees of it.
struct Box {
    WWindow* control = nullptr;
    int limit = 0;
    QLineEdit* line = nullptr;      // a single-line box or an editable combo box
    WPlainTextEdit* multi = nullptr;

    QWidget* Widget() const { return control->GetWidget(); }
    bool IsTextBox() const { return dynamic_cast<WTextBox*>(control) != nullptr; }
    std::string Text() const { return control->GetText(); }
    // What the box shows, its lines joined by line feeds.
    QString Shown() const {
        if (line) return line->text();
        return multi->document()->toRawText().replace(QChar::ParagraphSeparator, QChar('\n'));
    }
    void Select(int start, int end) {
        if (line) line->setSelection(start, end - start);
        else static_cast<WTextBox*>(control)->SetSelection(start, end);
        if (line && start == end) line->setCursorPosition(start);
    }
};

// A line edit's own insert (an editable combo box's, set by the program) cuts at its cap before
// the rule sees it; the rule leaves out a half character that the cut may leave at the end.
QString AfterLineEditCap(const QString& text, qsizetype kept) {
    QString capped = text.left(LineEditLargest - kept);
    if (capped.size() < text.size() && !capped.isEmpty() && capped.back().isHighSurrogate()) capped.chop(1);
    return capped;
}

// What a single-line box may add: its limit's room, and no more than the line edit takes.
qsizetype LineRoom(qsizetype room, qsizetype kept) {
    const qsizetype lineEdit = LineEditLargest - kept;
    return room < 0 ? lineEdit : std::min(room, lineEdit);
}

// A multi-line box shows each line break, of whatever kind, as a break between its lines.
QString AsMultiLineShows(QString text) {
    text.replace("\r\n", "\n").replace(QChar('\r'), QChar('\n')).replace(QChar::ParagraphSeparator, QChar('\n'));
    return text;
}

void Give(Box& box, Way way, const std::string& bytes) {
    QWidget* widget = box.Widget();
    switch (way) {
    case Way::Paste: {
        QApplication::clipboard()->setMimeData(Clipboard(bytes));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(KeyTarget(widget), &press);
        break;
    }
    case Way::Type:   // the program's own typing: WTextBox::Type, or the line edit's insert
        if (auto* text = dynamic_cast<WTextBox*>(box.control)) text->Type(bytes);
        else box.line->insert(Decoded(bytes));
        break;
    case Way::Drop: {
        std::unique_ptr<QMimeData> data(Clipboard(bytes));
        DropOn(widget, *data);
        break;
    }
    case Way::Keys: {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, Decoded(bytes));
        QApplication::sendEvent(KeyTarget(widget), &press);
        break;
    }
    }
}

struct BoxCase {
    const char* name;
    const char* control;
    int limit;
    friend void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }
};

const BoxCase Boxes[] = {
    {"SingleLine", "textb_Line", 40},
    {"MultiLine", "textb_Notes", 15000},
    {"EditableCombo", "combo_Feeds", 0},
};

const std::pair<const char*, Place> Places[] = {
    {"Empty", Place::Empty}, {"All", Place::All}, {"Middle", Place::Middle}, {"End", Place::End}};
const std::pair<const char*, Way> Ways[] = {
    {"Paste", Way::Paste}, {"Type", Way::Type}, {"Drop", Way::Drop}, {"Keys", Way::Keys}};

// Runs check on one kind of box of the test form, once the form is up.
void OnTheBox(const BoxCase& kind, const std::function<void(Box&)>& check) {
    ModalTakeOver::Reset();
    ModalTakeOver::Expect("TestTextBoxes", [&](WForm& form) {
        Box box;
        box.control = form.FindControl(kind.control);
        ASSERT_NE(box.control, nullptr);
        box.limit = kind.limit;
        if (auto* text = dynamic_cast<WTextBox*>(box.control)) text->SetMaxLength(kind.limit);
        if (auto* combo = qobject_cast<QComboBox*>(box.Widget())) box.line = combo->lineEdit();
        else box.line = qobject_cast<QLineEdit*>(box.Widget());
        box.multi = qobject_cast<WPlainTextEdit*>(box.Widget());
        box.Widget()->setFocus();
        check(box);
        form.GetWindow()->close();
    });
    TestTextBoxes form;
    form.Show();
    ModalTakeOver::Reset();
}

using PlaceCase = std::pair<const char*, Place>;
using WayCase = std::pair<const char*, Way>;

class TextInputTest : public testing::TestWithParam<std::tuple<BoxCase, PlaceCase, WayCase>> {};

TEST_P(TextInputTest, TheRuleHoldsForEveryText) {
    const auto& [kind, place, way] = GetParam();
    OnTheBox(kind, [&, place = place.second, way = way.second](Box& box) {
        std::mt19937 random(20261213u + static_cast<unsigned>(place) * 7u + static_cast<unsigned>(way) * 31u);
        for (int round = 0; round < 40; ++round) {
            // The text before: plain letters, spaces and line breaks, shorter than the limit.
            const int limit = box.limit;
            const std::size_t beforeSize = place == Place::Empty ? 0 : std::uniform_int_distribution<std::size_t>(1, limit > 0 ? limit - 1 : 80)(random);
            std::string before;
            while (before.size() < beforeSize) before += "wort "[round % 5];
            if (box.multi && before.size() > 4) before[before.size() / 3] = '\n';
            box.control->SetText(before);
            const QString shownBefore = box.Shown();
            const int length = static_cast<int>(shownBefore.size());
            const int start = place == Place::Middle ? length / 2 : place == Place::End ? length : 0;
            const int end = place == Place::All ? length : start;
            box.Select(start, end);

            const std::string bytes = RandomBytes(random, RandomSize(random, limit));
            Give(box, way, bytes);
            QApplication::processEvents();

            const QString shown = box.Shown();
            const std::string stored = box.Text();
            SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(bytes.size()) + " bytes");
            ASSERT_FALSE(shown.contains(QChar(0)));
            ASSERT_FALSE(HasBrokenCharacter(shown));
            ASSERT_LE(shown.size(), std::max<qsizetype>(limit > 0 ? limit : LineEditLargest, length));
            ASSERT_EQ(stored, shown.toStdString()) << "read back is not what the box shows";
            if (way != Way::Paste && way != Way::Type) continue;

            const qsizetype kept = length - (end - start);
            const qsizetype room = limit > 0 ? std::max(limit, length) - kept : -1;
            QString in = Decoded(bytes);
            QString expected;
            if (box.line && way == Way::Type && !box.IsTextBox()) expected = Admitted(AfterLineEditCap(in, kept), room);
            else if (box.line) expected = Admitted(in, LineRoom(room, kept));
            else expected = AsMultiLineShows(Admitted(in.replace("\r\n", "\n"), room));
            const QString whole = shownBefore.left(start) + expected + shownBefore.mid(end);
            ASSERT_TRUE(shown == whole) << shown.size() << " characters shown, " << whole.size() << " expected, "
                                        << in.size() << " given";
        }
    });
}

// The pastes that once froze a box or broke its limit: megabytes, a text of UTF-16 read as
// UTF-8 (every other character a zero), a base letter under 100,000 combining marks.
struct BigText {
    const char* name;
    std::string bytes;
};

std::string Repeated(const std::string& piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

const BigText BigTexts[] = {
    {"OneMegabyte", Repeated("Zelt \xc2\xa0\xe2\x80\xa8", 1000000 / 11)},
    {"TenMegabytes", Repeated("Kocher ", 10000000 / 7)},
    {"EveryOtherAZero", Repeated(std::string("a\0", 2), 15000)},
    {"CombiningMarks", "a" + Repeated("\xcc\x81", 100000)},
};

class BigPasteTest : public testing::TestWithParam<std::tuple<BoxCase, PlaceCase>> {};

TEST_P(BigPasteTest, IsCutToTheLimitAtOnce) {
    const auto& [kind, place] = GetParam();
    OnTheBox(kind, [&, place = place.second](Box& box) {
        for (const BigText& big : BigTexts) {
            SCOPED_TRACE(big.name);
            const std::string before = place == Place::Empty ? "" : "Notiz über den Kocher";
            box.control->SetText(before);
            const int length = static_cast<int>(box.Shown().size());
            const int start = place == Place::Middle ? length / 2 : place == Place::End ? length : 0;
            const int end = place == Place::All ? length : start;
            box.Select(start, end);
            Give(box, Way::Paste, big.bytes);
            QApplication::processEvents();
            const QString shown = box.Shown();
            const qsizetype kept = length - (end - start);
            QString in = Decoded(big.bytes);
            const QString expected = box.line ? Admitted(in, LineRoom(box.limit > 0 ? box.limit - kept : -1, kept))
                                              : AsMultiLineShows(Admitted(in, box.limit - kept));
            ASSERT_LE(shown.size(), std::max(box.limit > 0 ? box.limit : LineEditLargest, length));
            const QString given = QString::fromStdString(before);
            ASSERT_TRUE(shown == given.left(start) + expected + given.mid(end));
            ASSERT_EQ(box.Text(), shown.toStdString());
        }
    });
}

INSTANTIATE_TEST_SUITE_P(EveryBox, TextInputTest,
                         testing::Combine(testing::ValuesIn(Boxes), testing::ValuesIn(Places), testing::ValuesIn(Ways)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).first +
                                    "_" + std::get<2>(info.param).first;
                         });

INSTANTIATE_TEST_SUITE_P(EveryBox, BigPasteTest, testing::Combine(testing::ValuesIn(Boxes), testing::ValuesIn(Places)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).first;
                         });

// A text the program sets stays whole however long, and a paste over part of it may fill only
// what it replaces: past the limit, and past what a line edit takes when the box has none.
struct LongTextCase {
    const char* name;
    BoxCase box;
    int length;
    friend void PrintTo(const LongTextCase& c, std::ostream* os) { *os << c.name; }
};

const LongTextCase LongTexts[] = {
    {"SingleLinePastItsLimit", Boxes[0], 60},
    {"SingleLinePastWhatALineEditTakes", {"SingleLine", "textb_Line", 0}, 40000},
    {"MultiLinePastItsLimit", Boxes[1], 15060},
};

class LongTextTest : public testing::TestWithParam<LongTextCase> {};

TEST_P(LongTextTest, APasteOverPartOfItFillsOnlyWhatItReplaces) {
    const LongTextCase& c = GetParam();
    OnTheBox(c.box, [&](Box& box) {
        const std::string given(static_cast<std::size_t>(c.length), 'g');
        box.control->SetText(given);
        box.Select(c.length - 10, c.length);
        Give(box, Way::Paste, std::string(30, 'p'));
        QApplication::processEvents();
        EXPECT_EQ(box.Text(), given.substr(0, c.length - 10) + std::string(10, 'p'));
    });
}

INSTANTIATE_TEST_SUITE_P(Boxes, LongTextTest, testing::ValuesIn(LongTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// A multi-line box reads back, character for character, the text it was given while the user
// leaves it alone (toPlainText would make a no-break space a space, a separator a line feed and
// every line end alike); once edited, every character as it shows, line breaks as the text had them.
struct ReadBackCase {
    const char* name;
    std::string given;
    std::string afterTyping;   // with "!" typed at the end, or where typeAt says
    int typeAt = -1;           // a position in the box's characters
    friend void PrintTo(const ReadBackCase& c, std::ostream* os) { *os << c.name; }
};

const ReadBackCase ReadBacks[] = {
    {"NoBreakSpaces", "5\u00a0\u20ac, \u00ab\u00a0bio\u00a0\u00bb", "5\u00a0\u20ac, \u00ab\u00a0bio\u00a0\u00bb!"},
    {"LineSeparator", "Zelt\u2028Kocher", "Zelt\u2028Kocher!"},
    {"ParagraphSeparator", "Zelt\u2029Kocher", "Zelt\u2029Kocher!"},
    {"LineFeeds", "one\ntwo\n", "one\ntwo\n!"},
    {"CrLf", "one\r\ntwo", "one\r\ntwo!"},
    {"MixedLineEnds", "one\r\ntwo\nthree\rfour", "one\r\ntwo\nthree\rfour!"},
    {"CarriageReturns", "one\rtwo\r", "one\rtwo\r!"},
    {"MixedLineEndsEditedInTheMiddle", "one\r\ntwo\nthree\rfour", "one\r\ntwo!\nthree\rfour", 7},
    {"TabsAndMarks", "\ttab \u202e\ufeffx\u0301", "\ttab \u202e\ufeffx\u0301!"},
};

class MultiLineReadBackTest : public testing::TestWithParam<ReadBackCase> {};

TEST_P(MultiLineReadBackTest, TheBoxReadsBackWhatItHolds) {
    const ReadBackCase& text = GetParam();
    OnTheBox(Boxes[1], [&](Box& box) {
        auto* notes = static_cast<WTextBox*>(box.control);
        notes->SetText(text.given);
        EXPECT_EQ(notes->GetText(), text.given) << "untouched";
        const int at = text.typeAt >= 0 ? text.typeAt : static_cast<int>(box.Shown().size());
        notes->SetSelection(at, at);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Exclam, Qt::NoModifier, "!");
        QApplication::sendEvent(box.multi, &press);
        EXPECT_EQ(notes->GetText(), text.afterTyping) << "typed";
    });
}

INSTANTIATE_TEST_SUITE_P(Texts, MultiLineReadBackTest, testing::ValuesIn(ReadBacks),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
