/*
 * Runs the writer script under python3 with its stdin and stdout on pipes, then blocks in the
 * constructor until the script prints "ready\n" or closes its output. The object keeps the pid and
 * the write end of the script's stdin. LetGo closes that end and waits for the process, and it can
 * be called more than once.
 */
#include "tests/support/SecondWriter.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

extern char** environ;

SecondWriter::SecondWriter(const std::filesystem::path& database, Hold hold) {
    int input[2], output[2];
    // O_CLOEXEC keeps the parent's pipe ends out of the child. Only the copies dup2'd onto 0 and 1
    // reach it.
    if (::pipe2(input, O_CLOEXEC) != 0) return;
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    const std::string script = KVO_SECOND_WRITER_SCRIPT;
    const char* const modes[] = {"spill", "exclusive", "read", "reserved", "wal", "killed"};
    // Indexed by the enum's value, so this list must keep the order of Hold.
    const std::string mode = modes[static_cast<int>(hold)];
    const std::string path = database.string();
    char* const argv[] = {const_cast<char*>("/usr/bin/python3"), const_cast<char*>(script.c_str()),
                          const_cast<char*>(path.c_str()), const_cast<char*>(mode.c_str()), nullptr};
    const bool started = posix_spawn(&pid_, argv[0], &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    // This end stays open while the lock is held. Closing it in LetGo is the only signal sent to
    // the script.
    toWriter_ = input[1];
    if (!started) pid_ = -1;
    // "ready\n" once the lock is held; nothing when the writer failed.
    char said[16] = "";
    std::size_t got = 0;
    // Reads until six bytes have come in. The parent closed its copy of the output's write end
    // above, so a script that exits without answering gives end of file here instead of a hang.
    while (started && got < 6) {
        const ssize_t n = ::read(output[0], said + got, 6 - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(output[0]);
    holding_ = std::string(said, got) == "ready\n";
}

void SecondWriter::LetGo() {
    // Reset to -1 so that the destructor's LetGo, after an explicit one, neither closes again nor
    // waits again.
    if (toWriter_ >= 0) ::close(toWriter_);
    toWriter_ = -1;
    if (pid_ > 0) {
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    holding_ = false;
}
