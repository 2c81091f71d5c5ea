#pragma once
// Numbers that another program stored as text in a number column ('1,5' for an appetite). SQL
// would compute with the number at the text's start (1), while the lists show the text: one
// value, two meanings. A text that reads as a number by the editors' rules is stored as that
// number; any other text is left as it stands, and is no number wherever the program reads it.

class WTransaction;

// Every number column of the program's tables; false when a table could not be read or a row
// could not be written (the others are mended all the same).
bool StoreNumberTextsAsNumbers(WTransaction* transaction);
