/*
 * Keeps two list boxes in step: the right one lists the entries that can be chosen and the left
 * one the chosen entries. SelListsData holds the names and keys of the items, in parallel arrays,
 * plus the keys already chosen. Fill copies them into the lists and stores each key in keys; every
 * list entry's item data is an index into that vector. Without duplicates an entry sits in exactly
 * one list and moves between them. With duplicates the right list keeps every entry and adding
 * copies it to the left. BindControls routes double clicks, drags, selection changes and button
 * clicks to these operations. The lists are stored by Fill and used by everything after it.
 */
#include "shell/SelLists.h"

#include <algorithm>
#include <cstdio>

#include "platform/forms/WControls.h"
#include "platform/forms/WDragImage.h"
#include "platform/forms/WListBox.h"
#include "platform/forms/WPrompter.h"
#include "shell/WinStart.h"

namespace {

// Keeps the old growth of the arrays: ten more entries whenever an append finds one full.
template <class T>
void AppendGrowingByTen(std::vector<T>& array, T value) {
    // Capacity grows by ten only when the array is full, for example from 10 to 20, instead of by
    // push_back's own growth factor.
    if (array.size() == array.capacity()) array.reserve(array.capacity() + 10);
    array.push_back(std::move(value));
}

}  // namespace

SelItemKey MakeSelItemKey(std::int64_t id, std::int32_t kind) { return {id, kind}; }
std::int64_t SelItemKeyLow(SelItemKey key) { return key.id; }
std::int32_t SelItemKeyHigh(SelItemKey key) { return key.kind; }

// ---- SelListsData

void SelListsData::Init(bool allow) {
    // The arrays keep their storage for the next filling.
    itemNames.clear();
    itemKeys.clear();
    selectedKeys.clear();
    allowDuplicates = allow;
}

// Returns the index of the new item. alsoSelect goes through AddSelected, so the duplicate rule
// still applies.
int SelListsData::AddItem(const std::string& name, std::int64_t keyLow, std::int32_t keyHigh, bool alsoSelect) {
    const SelItemKey key = MakeSelItemKey(keyLow, keyHigh);
    AppendGrowingByTen(itemNames, name);
    AppendGrowingByTen(itemKeys, key);
    if (alsoSelect) AddSelected(keyLow, keyHigh);
    return ItemCount() - 1;
}

bool SelListsData::AddSelected(std::int64_t keyLow, std::int32_t keyHigh) {
    const SelItemKey key = MakeSelItemKey(keyLow, keyHigh);
    // Without duplicates, a key that is already chosen is refused and false is returned. The check
    // is a linear search.
    if (!allowDuplicates && IsSelected(key)) return false;
    AppendGrowingByTen(selectedKeys, key);
    return true;
}

std::optional<SelItemKey> SelListsData::ItemKey(int index) const {
    // An index out of range gives no key instead of reading past the array.
    if (index < 0 || index >= ItemCount()) return std::nullopt;
    return itemKeys[index];
}

bool SelListsData::IsSelected(SelItemKey key) const {
    return std::find(selectedKeys.begin(), selectedKeys.end(), key) != selectedKeys.end();
}

int SelListsData::FindItem(SelItemKey key) const {
    const auto it = std::find(itemKeys.begin(), itemKeys.end(), key);
    // Returns the first matching position, or -1 when the key is absent.
    return it == itemKeys.end() ? -1 : static_cast<int>(it - itemKeys.begin());
}

// ---- SelLists

SelLists::SelLists() = default;
SelLists::~SelLists() = default;

bool SelLists::Fill(WListBox* left, WListBox* right, const SelListsData& data, const std::string& entryNoun,
                    WWindow* owner, WWindow* selectionTextControl) {
    leftList = left;
    rightList = right;
    noun = entryNoun;
    parent = owner;
    selectionText = selectionTextControl;
    allowDuplicates = data.AllowDuplicates();

    leftList->Clear();
    rightList->Clear();
    keys.clear();
    for (int i = 0; i < data.ItemCount(); ++i) {
        // keys is filled for every item, even one kept off the right list, so that item data i
        // always names item i.
        keys.push_back(data.ItemKeyAt(i));
        // Without duplicates, a chosen item is left off the right list.
        if (!allowDuplicates && data.IsSelected(data.ItemKeyAt(i))) continue;
        rightList->AddItem(data.ItemName(i), i);
    }
    for (int i = 0; i < data.SelectedCount(); ++i) {
        const SelItemKey key = data.SelectedKeyAt(i);
        int item = data.FindItem(key);
        const std::string name = item >= 0 ? data.ItemName(item) : std::string();
        // A chosen key with no matching item is appended to keys with an empty name, so its index
        // lies past the item count.
        if (item < 0) {
            item = static_cast<int>(keys.size());
            keys.push_back(key);
        }
        leftList->AddItem(name, item);
    }
    leftList->SetSelected(leftList->GetCount() > 0 ? 0 : -1);
    rightList->SetSelected(rightList->GetCount() > 0 ? 0 : -1);
    return true;
}

void SelLists::ShowSelectionError(const char* format) {
    const char* article = !noun.empty() && WinStart::IsVowel(noun[0]) ? "n" : "";
    // The first call, with a null buffer, only measures the text. The second writes n characters
    // plus a terminator into the null slot that std::string keeps after its characters. A negative
    // n gives an empty message.
    const int n = std::snprintf(nullptr, 0, format, article, noun.c_str());
    std::string text(n > 0 ? n : 0, '\0');
    std::snprintf(text.data(), text.size() + 1, format, article, noun.c_str());
    MessageBox(parent, "Selection error", text, WMessageIcon::Stop, WMessageButtons::OK);
}

// After a delete the entry now at the same position is current, or the last one when the
// deleted entry was the last; an emptied list has none.
void SelLists::DeleteAndSelectNext(WListBox* list, int index) {
    list->DeleteItem(index);
    // With three entries, deleting index 2 leaves two and selects min(2, 1) = 1. Emptying the list
    // gives min(0, -1) = -1, so nothing is selected.
    list->SetSelected(std::min(index, list->GetCount() - 1));
}

bool SelLists::Add() {
    const int current = rightList ? rightList->GetSelected() : -1;
    if (current < 0) {
        ShowSelectionError("You must select a%s %s from the list on the right to add");
        return false;
    }
    // The item data, an index into keys, moves with the text, so SelectedKey still finds the
    // entry's key.
    leftList->SetSelected(leftList->AddItem(rightList->GetItemText(current), rightList->GetItemData(current)));
    // With duplicates, the right list keeps its entry.
    if (allowDuplicates) return true;
    DeleteAndSelectNext(rightList, current);
    return true;
}

bool SelLists::Remove() {
    const int current = leftList ? leftList->GetSelected() : -1;
    if (current < 0) {
        ShowSelectionError("You must select a%s %s from the list on the left to remove");
        return false;
    }
    // The entry returns to the end of the right list, not to its old position.
    if (!allowDuplicates)
        rightList->SetSelected(rightList->AddItem(leftList->GetItemText(current), leftList->GetItemData(current)));
    DeleteAndSelectNext(leftList, current);
    return true;
}

void SelLists::ClearAll() {
    if (!leftList) return;
    // With duplicates, clearing only empties the left list, since the right one already holds
    // every entry.
    if (!allowDuplicates) {
        for (int i = 0; i < leftList->GetCount(); ++i)
            rightList->AddItem(leftList->GetItemText(i), leftList->GetItemData(i));
        rightList->SetSelected(rightList->GetCount() > 0 ? 0 : -1);
    }
    leftList->Clear();
}

int SelLists::SelectedCount() const { return leftList ? leftList->GetCount() : 0; }
// index must be a valid position in the left list; the entry's item data picks its key.
SelItemKey SelLists::SelectedKey(int index) const { return keys[static_cast<std::size_t>(leftList->GetItemData(index))]; }
std::int64_t SelLists::SelectedId(int index) const { return SelectedKey(index).id; }
int SelLists::AvailableCount() const { return rightList ? rightList->GetCount() : 0; }

int SelLists::AddAvailable(const std::string& name, SelItemKey key) {
    keys.push_back(key);
    // The new key's position in keys becomes the entry's item data.
    return rightList->AddItem(name, static_cast<std::int64_t>(keys.size() - 1));
}
std::int64_t SelLists::AvailableId(int index) const {
    return keys[static_cast<std::size_t>(rightList->GetItemData(index))].id;
}

void SelLists::BindControls(WListBox* left, WListBox* right, WCommandButton* add, WCommandButton* remove,
                            WCommandButton* clearAll) {
    // Every handler answers false, so that the framework's own processing goes on.
    auto forward = [this](void (SelLists::*operation)(WEventData&)) {
        return [this, operation](WEventData& event) {
            (this->*operation)(event);
            return false;
        };
    };
    for (WListBox* list : {left, right}) {
        if (!list) continue;
        list->AddEventHandler(DoubleClickEvent, forward(&SelLists::DoubleClick), this);
        list->AddEventHandler(DragStartEvent, forward(&SelLists::BeginDrag), this);
        list->AddEventHandler(DragFeedbackEvent, forward(&SelLists::DragMove), this);
        list->AddEventHandler(DragDropEvent, forward(&SelLists::Drop), this);
        list->AddEventHandler(DragEndEvent, forward(&SelLists::EndDrag), this);
        list->AddEventHandler(SelectEvent, forward(&SelLists::SelectionChanged), this);
    }
    auto click = [this](WCommandButton* button, auto operation) {
        if (!button) return;
        button->AddEventHandler(ClickEvent, [this, operation](WEventData&) {
            operation(*this);
            return false;
        }, this);
    };
    click(add, [](SelLists& lists) { lists.Add(); });
    click(remove, [](SelLists& lists) { lists.Remove(); });
    click(clearAll, [](SelLists& lists) { lists.ClearAll(); });
}

void SelLists::DoubleClick(WEventData& event) {
    // A double click on an entry moves it out of the list it is in.
    if (event.source == rightList) Add();
    else if (event.source == leftList) Remove();
}

void SelLists::BeginDrag(WEventData& event) {
    auto* list = dynamic_cast<WListBox*>(event.source);
    if (!list) return;
    const int current = list->GetSelected();
    std::string text = current >= 0 ? list->GetItemText(current) : std::string();
    // The drag image shows the current entry's text, which is empty when no entry is current.
    dragImage = MainWindow->MakeDragImage(text, parent);
    if (dragImage) dragShadow.Begin(*dragImage, list, event.x, event.y);
    event.accept = true;
}

void SelLists::DragMove(WEventData& event) {
    if (dragImage) dragShadow.Move(event.source, event.x, event.y);
}

void SelLists::Drop(WEventData& event) {
    // Both moves act on the current entry of the list the drag began in: the dragged one.
    if (event.dragSource == rightList) Add();
    else Remove();
}

void SelLists::EndDrag(WEventData&) {
    // Ends the drag shadow and drops the image so that the next drag makes a fresh one.
    dragShadow.End();
    dragImage.reset();
}

void SelLists::SelectionChanged(WEventData& event) {
    // Events from any other control are ignored, which is what makes the static_cast to WListBox
    // below hold.
    if (!selectionText || (event.source != rightList && event.source != leftList)) return;
    auto* list = static_cast<WListBox*>(event.source);
    const int current = list->GetSelected();
    selectionText->SetText(current >= 0 ? list->GetItemText(current) : std::string());
}
