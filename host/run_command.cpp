// zelphost run FILE: plays many zelphost commands in one program.  Each
// command runs in a process forked from this one, so that it starts as a
// fresh program would (no state of an earlier command is left in it) while
// the program's start-up and the libraries loaded before the fork are paid
// once.  Reading the commands from standard input lets a caller look at the
// machine (or put it back as it was) between two commands.
#include "host/host.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zelp::host {
namespace {

// The line that comes before each command's output and the one after it.
constexpr const char* kCommandMark = "@@ ";
constexpr const char* kExitMark = "@@ exit ";

// Splits a command line into words as a shell does for plain words and
// quotes: blanks separate words; '...' keeps everything; "..." keeps all but
// \" and \\, which stand for the character.  False with the reason on an
// unclosed quote.
bool SplitWords(const std::string& line, std::vector<std::string>* words, std::string* why) {
    words->clear();
    std::string word;
    bool inWord = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            if (inWord)
                words->push_back(word);
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c != '\'' && c != '"') {
            word.push_back(c);
            continue;
        }
        std::size_t end = i + 1;
        for (; end < line.size() && line[end] != c; ++end) {
            if (c == '"' && line[end] == '\\' && end + 1 < line.size() &&
                (line[end + 1] == '"' || line[end + 1] == '\\'))
                ++end;
            word.push_back(line[end]);
        }
        if (end >= line.size()) {
            *why = std::string("no closing ") + c;
            return false;
        }
        i = end;
    }
    if (inWord)
        words->push_back(word);
    return true;
}

// Runs one command in a child process; its exit code.
int RunForked(const std::vector<std::string>& words) {
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0)
        return Fail(std::string("cannot start the command: ") + std::strerror(errno));
    if (child == 0) {
        const int rc = RunHostCommand(words);
        std::fflush(stdout);
        std::fflush(stderr);
        std::exit(rc);
    }
    int status = 0;
    pid_t waited = -1;
    while ((waited = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    if (waited != child)
        return Fail(std::string("cannot wait for the command: ") + std::strerror(errno));
    if (WIFSIGNALED(status))
        return Fail("the command ended by signal " + std::to_string(WTERMSIG(status)));
    return WIFEXITED(status) ? WEXITSTATUS(status) : kExitFailure;
}

int Run(const HostArgs& args) {
    const std::string& file = args.operands[0];
    // (a file of the machine is read under the user's rights)
    std::string text;
    if (file != "-") {
        std::string why;
        if (!ReadWholeFile(file, text, why))
            return Fail(why);
    }
    std::istringstream named(text);
    std::istream& in = file == "-" ? std::cin : named;
    int result = kExitOk;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        std::vector<std::string> words;
        std::string why;
        if (!SplitWords(line, &words, &why)) {
            std::printf("%s%s\n", kCommandMark, line.c_str());
            UsageError(*args.verb, file + ": line " + std::to_string(number) + ": " + why);
            std::printf("%s%d\n", kExitMark, kExitUsage);
            std::fflush(stdout);
            result = kExitFailure;
            continue;
        }
        if (words.empty() || words[0][0] == '#')
            continue;
        std::printf("%s%s\n", kCommandMark, line.c_str());
        const int rc = words[0] == "run" ? UsageError(*args.verb, "a run cannot hold a run")
                                         : RunForked(words);
        std::printf("%s%d\n", kExitMark, rc);
        std::fflush(stdout);
        if (rc != kExitOk)
            result = kExitFailure;
    }
    return result;
}

} // namespace

const HostVerb kRunVerb = {
    "run",
    "FILE",
    1,
    1,
    {},
    "play many zelphost commands in one program",
    "Plays the zelphost commands of FILE (\"-\": standard input), one a line\n"
    "without the word zelphost, its words as a shell splits plain words and\n"
    "quotes; blank lines and lines starting with # are skipped.  Each command\n"
    "runs in a process of its own forked from this one, so it starts as a\n"
    "fresh program does and one command's state never reaches the next, while\n"
    "the program starts only once.  Before each command its line is shown\n"
    "after \"@@ \", after it \"@@ exit N\" with its exit code, and the output is\n"
    "flushed: a program writing the commands to standard input may read each\n"
    "command's answer, and look at the machine, before it sends the next.\n"
    "Exits 0 when every command did, else 1.",
    Run};

} // namespace zelp::host
