#pragma once
// Numbers that another program stored as text in a number column ('1,5' for an appetite). SQL
// would compute with the number at the text's start (1), while the lists show the text: one
// value, two meanings. A text that reads as a number by the editors' rules is stored as that
// number; any other text is left as it stands, and is no number wherever the program reads it.

#include <functional>
#include <string>

class QObject;
class WThread;
class WTransaction;

// Every number column of the program's tables; false when a table could not be read or a row
// could not be written (the others are mended all the same), or there is no connection.
bool StoreNumberTextsAsNumbers(WTransaction* transaction);

// Whether a number column of the program's tables holds a text, read on a connection of its own.
// False also when the file cannot be read: the next start or restore looks again.
bool HoldsNumberTexts(const std::string& databasePath);

// Looking reads every number of the database, so at start-up a worker looks while the window
// starts, and the rare find is mended on the window's thread (the call is dropped with the
// window). Without a thread to look on, mends at once.
void LookForNumberTexts(WThread& search, const std::string& databasePath, QObject* window,
                        std::function<void()> mend);
