#pragma once
// The process's private folder for the files of embedded objects that other
// programs open: made at the first need in the system's temporary directory
// as "tessalind-objects-<pid>-XXXXXX", which only its user may enter. Each
// rich edit control keeps its files in a folder of its own inside it.
//
// The folder goes when the process ends normally (a return from main or
// exit()) and when SIGTERM, SIGINT or SIGHUP ends it (a signal the process
// ignored stays ignored). What a process ended otherwise left (SIGKILL, a
// crash) is removed by the next one that calls removeStale(), as the
// program does at start: while its process lives, a folder holds a file
// that process keeps locked.
#include <QString>

class ObjectFolder {
public:
    // The folder's path, made at the first call; raises Exception when it
    // cannot be made.
    static QString path();
    // Removes the folders this user's processes left when they ended
    // without removing them; never one of another user, nor what a
    // symbolic link of that name leads to.
    static void removeStale();
};
