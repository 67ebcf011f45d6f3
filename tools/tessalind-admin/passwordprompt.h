#pragma once
// Passwords of protected tables, as the administrator's commands ask for
// them: never from the command line, where other users could read them.
// On a terminal the prompt goes to standard error and nothing typed is
// echoed; otherwise each password is a line of standard input.
#include "platform/storage/common/storage.h"

#include <functional>
#include <string>

// Reads one password after showing `prompt`; raises when none can be read.
// The caller wipes what it gets (storage::Secret::wipe).
std::string readPassword(const std::string& prompt);

// Asks for the password of `table` and gives it to the engine when the
// table is protected, so that what follows may open it.
void givePasswordIfProtected(const std::string& alias, const std::string& table);

// When `error` is a server's request for a password (InsufficientRights
// naming a server), asks for it, gives it to the engine and says true; the
// command is then run again. Otherwise false.
bool giveServerPassword(const storage::EngineError& error);

// A table object's password handler: asks once, for the table named, and
// then gives up, so that a wrong password ends with the engine's error.
std::function<bool()> askPasswordOnce(const std::string& table);
