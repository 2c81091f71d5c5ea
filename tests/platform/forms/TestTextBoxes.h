#pragma once
// A form with one text box of every kind the platform has: single-line, multi-line, editable
// combo box and spin box.

#include "__TestTextBoxes_Base.h"

class TestTextBoxes : public __TestTextBoxes_Base {
public:
    void Show() { OpenModal(nullptr); }
};
