#pragma once
// Where an unpacked entry is written: a new file strictly inside a folder, whatever already
// stands on the way.

// Creates the file of the relative name (parts separated by '/' or '\\') inside the folder, making
// the folders between them, and answers its descriptor open for writing, or -1. The folder itself
// is taken as the caller gave it, links and all; below it no symbolic link is followed, no part
// may be "..", an empty or "." part names the folder it stands in (but the name may not start
// with a separator, nor end in one or in "."), and the file's real path is checked to lie inside
// the folder's real path before it is answered. What stands at the file's place inside the folder
// (a file, a link) is removed first, never written through; a folder there is a failure.
int CreateFileInside(const char* folder, const char* relativeName);
