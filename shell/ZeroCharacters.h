#pragma once
// Stored texts that hold a zero character, as another program or an older file may have left
// them. The driver hands a text back only up to its first zero character, so such a text would
// show cut off and the next save would store it cut off for good. Each is stored once more
// without its zero characters, whole otherwise.

#include <string>

class WTransaction;

// Whether a text column of the program's tables holds a zero character, read on a connection of
// its own so that a worker can look while the window starts. False also when the file cannot be
// read: the next start or restore looks again.
bool HoldsZeroCharacters(const std::string& databasePath);

// Every text column of the program's tables; false when a table could not be read or a row
// could not be written (the others are mended all the same).
bool DropZeroCharacters(WTransaction* transaction);
