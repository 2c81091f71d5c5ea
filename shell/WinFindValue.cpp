/*
 * Gathers candidate texts from a list box, one column of a list view or a table query; OpenOver
 * then indexes each text by word under its position and runs the dialog modally. While the dialog
 * is open, UpdateResults refills lb_Results on each change of the match box and stores each
 * entry's position as its item data. OK or a double click reads that position back into result,
 * and Cancel sets -1. The table variant then maps the chosen position to the row's id.
 */
#include "shell/WinFindValue.h"

#include <cstdio>

#include "platform/db/WQuery.h"
#include "platform/forms/WListView.h"
#include "shell/WinStart.h"

namespace {

constexpr int kFindHelpTopic = 109;

std::string Printf(const char* format, const std::string& a, const std::string& b) {
    // The first call only measures the text. A negative count, from a format error, gives an empty
    // string.
    const int n = std::snprintf(nullptr, 0, format, a.c_str(), b.c_str());
    std::string text(n > 0 ? n : 0, '\0');
    std::snprintf(text.data(), text.size() + 1, format, a.c_str(), b.c_str());
    return text;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

int WinFindValue::FindInListBox(WWindow* parent, WListBox* list, const std::string& caption) {
    std::vector<std::string> texts;
    // A null list gives no texts, so the dialog opens over an empty list.
    const int count = list ? list->GetCount() : 0;
    texts.reserve(count);
    for (int i = 0; i < count; ++i) texts.push_back(list->GetItemText(i));
    return OpenOver(parent, std::move(texts), caption);
}

int WinFindValue::FindInControl(WWindow* parent, WListView* view, int column, const std::string& caption) {
    std::vector<std::string> texts;
    const int count = view ? view->GetCount() : 0;
    texts.reserve(count);
    for (int row = 0; row < count; ++row) texts.push_back(view->GetCellText(row, column));
    return OpenOver(parent, std::move(texts), caption);
}

long WinFindValue::FindInTable(WWindow* parent, const std::string& table, const std::string& nameColumn,
                               const std::string& caption) {
    WQuery query(MainWindow->GetTransaction());
    query.SetSQL(Printf("select %s, id from %s", nameColumn, table));
    // A failed open or an empty table shows the message and answers -1 without opening the dialog.
    if (!query.Open() || query.GetNumRows() <= 0) {
        MessageBox(parent, "No items to find", "The list of items is empty. No items to search!",
                   WMessageIcon::Stop, WMessageButtons::OK);
        return -1;
    }
    std::vector<std::string> texts;
    std::vector<long> ids;
    texts.reserve(query.GetNumRows());
    ids.reserve(query.GetNumRows());
    for (long row = 0; row < query.GetNumRows(); ++row) {
        texts.push_back(query.GetValue(row, 0).AsText());
        ids.push_back(query.GetValue(row, 1).AsLong());
    }
    query.Close();
    const int chosen = OpenOver(parent, std::move(texts), caption);
    // Positions in texts line up with ids because both were filled row by row. A chosen value of
    // -1, or one out of range, answers -1.
    return chosen >= 0 && chosen < static_cast<int>(ids.size()) ? ids[static_cast<std::size_t>(chosen)] : -1;
}

int WinFindValue::OpenOver(WWindow* parent, std::vector<std::string> texts, const std::string& caption) {
    itemTexts = std::move(texts);
    wordIndex.Clear();
    // Each text is indexed under its position, the same value UpdateResults stores as item data,
    // so a search hit maps straight back into itemTexts.
    for (std::size_t i = 0; i < itemTexts.size(); ++i) wordIndex.AddText(itemTexts[i], static_cast<std::int32_t>(i));
    wordIndex.SortNodeItems();
    // The reset makes a dialog closed by any path other than OK answer -1.
    result = -1;
    title = caption;
    OpenModal(parent);
    // The texts and their index belong to this opening only.
    const int chosen = result;
    itemTexts.clear();
    wordIndex.Clear();
    return chosen;
}

void WinFindValue::ShowAllTexts() {
    SetText(title);
    UpdateResults(std::string());
}

void WinFindValue::UpdateResults(const std::string& text) {
    lb_Results->Clear();
    std::size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) ++start;
    if (start == text.size()) {
        for (std::size_t i = 0; i < itemTexts.size(); ++i) lb_Results->AddItem(itemTexts[i], static_cast<std::int64_t>(i));
    } else {
        DocList found;
        wordIndex.Search(text.substr(start), found);
        for (std::int32_t item : found.Items()) lb_Results->AddItem(itemTexts[item], item);
    }
    // The first row is selected so that OK takes the top match. With no rows the selection is -1,
    // and TakeCurrentResult then answers -1.
    lb_Results->SetSelected(lb_Results->GetCount() > 0 ? 0 : -1);
}

void WinFindValue::TakeCurrentResult() {
    const int current = lb_Results->GetSelected();
    result = current >= 0 ? static_cast<std::int32_t>(lb_Results->GetItemData(current)) : -1;
}

bool WinFindValue::OnMatchChanged(WEventData&) {
    UpdateResults(textb_Match->GetText());
    return false;
}

bool WinFindValue::OnOK(WEventData&) {
    TakeCurrentResult();
    Close();
    return false;
}

bool WinFindValue::OnResultsDoubleClick(WEventData&) {
    TakeCurrentResult();
    Close();
    return false;
}

bool WinFindValue::OnCancel(WEventData&) {
    result = -1;
    Close();
    return false;
}

bool WinFindValue::OnHelp(WEventData&) {
    MainWindow->ShowHelp(kFindHelpTopic);
    return true;
}
